// The lake package's PERIOD blocks and the advance of a time step.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "flow/advanced/gwf_adv_shared.hpp"
#include "flow/advanced/gwf_lak.hpp"
#include "simulation/sim_control.hpp"
#include "timeseries/time_series_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

// ---- PERIOD ---------------------------------------------------------------------------------

int LakType::lak_check_period_ids(int number, bool outlet) {
  // Lakes and outlets are numbered separately, each from 1. With no outlets the limit is 0 and
  // every outlet number is refused.
  const int limit = outlet ? *noutlets : *nlakes;
  if (number >= 1 && number <= limit) return 0;
  sim_store_error(std::string(outlet ? "IOUTLET" : "LAKENO") + " " + itoa(number) +
                  " must be greater than 0 and less than or equal to " + itoa(limit) + ".");
  // Callers must stop on a nonzero result before they use the number as an index.
  return 1;
}

void LakType::lak_check_duplicate_value(int number, std::string_view keyword, std::string_view message) {
  sim_store_error(std::string(keyword) + "  for LAKE " + fmt_i(number, 6) + " " +
                  (message.empty() ? std::string("has already been set.") : std::string(message)));
}

void LakType::lak_set_stressperiod(int number) {
  std::string keyword;
  // The keyword decides whether the number already read is a lake or an outlet, so the number can
  // be checked only after the keyword is known.
  parser.parser_get_string_caps(keyword);
  const std::string t = rtrim(package_text());
  struct LakeValue {
    const char* keyword;
    Array1<double>* member;
    const char* tsname;
    const char* check;  // the rate's word in the message of a negative value; nullptr: none
    const char* article;
  };
  // A stage has no sign check, since an elevation may lie below 0. The other rates must not be
  // negative.
  const LakeValue lake_values[] = {{"STAGE", &stage, "STAGE", nullptr, ""},
                                   {"RAINFALL", &rainfall, "RAINFALL", "rainfall", "a"},
                                   {"EVAPORATION", &evaporation, "EVAPORATION", "evaporation", "an"},
                                   {"RUNOFF", &runoff, "RUNOFF", "runoff", "a"},
                                   {"INFLOW", &inflow, "INFLOW", "inflow", "an"},
                                   {"WITHDRAWAL", &withdrawal, "WITHDRAWL", "withdrawal", "a"}};
  const std::pair<const char*, Array1<double>*> outlet_values[] = {
      {"RATE", &outrate}, {"INVERT", &outinvert}, {"WIDTH", &outwidth}, {"ROUGH", &outrough}, {"SLOPE", &outslope}};
  if (keyword == "STATUS") {
    if (lak_check_period_ids(number, false) != 0) return;
    std::string word;
    parser.parser_get_string_caps(word);
    // Only the first eight characters are kept, which is just enough for CONSTANT; the full word
    // is what gets tested below.
    lakestatus[static_cast<std::size_t>(number - 1)] = word.substr(0, 8);
    if (!bnd_status_ibound(word, iboundpak(number))) {
      sim_store_error("Unknown " + t + " lak status keyword: " + rtrim(word) + ".");
      sim_store_error(bnd_status_note());
    }
    return;
  }
  for (const LakeValue& v : lake_values) {
    if (keyword != v.keyword) continue;
    if (lak_check_period_ids(number, false) != 0) return;
    double* elem = &(*v.member)(number);
    adv_read_row_value(*this, elem, number, 1, "BND", v.tsname);
    // This sees the value as it stands on reading, and zero passes. bnd_ad repeats the test in
    // each step, after the time series have been advanced.
    if (v.check && *elem < 0.0) lak_store_negative_rate(number, v.check, v.article, *elem);
    return;
  }
  for (const auto& [kw, member] : outlet_values) {
    if (keyword != kw) continue;
    if (lak_check_period_ids(number, true) != 0) return;
    adv_read_row_value(*this, &(*member)(number), number, 1, "BND", kw);
    // The address of the member tells which array was filled; width and rate are the two with a
    // rule on their sign.
    if (member == &outwidth) lak_check_outlet_width(number);
    if (member == &outrate) lak_check_outlet_rate(number);
    return;
  }
  if (keyword == "AUXILIARY") {
    // Auxiliary values are kept by lake; bnd_ad hands them on to the connections.
    if (lak_check_period_ids(number, false) == 0) bnd_read_item_aux(number, lauxvar);
    return;
  }
  sim_store_error("Unknown " + t + " lak data keyword: " + rtrim(keyword) + ".");
  // The note is built from the same tables the keywords are matched against, so a new row there
  // appears in it without further change.
  std::vector<std::string> words = {"STATUS"};
  for (const LakeValue& v : lake_values) words.emplace_back(v.keyword);
  for (const auto& [kw, member] : outlet_values) words.emplace_back(kw);
  words.emplace_back("AUXILIARY");
  parser.parser_store_keywords_note(words);
}

void LakType::bnd_rp() {
  *nbound = *maxbound;
  if (*inunit == 0) return;
  const int kper = npkg_kper();
  npkg_next_period_block({.error_label = false});
  // A block applies from its period until the next one: with blocks for periods 1 and 4, periods 2
  // and 3 keep the values of period 1.
  if (*ionper == kper) {
    *check_attr = 1;
    bnd_read_feature_period(trim(package_text()), 2, [this](int number) {
      lak_set_stressperiod(number);
      return true;
    });
  } else {
    unit_write(*iout, " ");
    unit_write(*iout, " REUSING " + rtrim(filtyp) + "S FROM LAST STRESS PERIOD");
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  for (int n = 1; n <= *nlakes; ++n) {
    // The connections of a lake are the half-open range between two starts: starts 1 and 4 give
    // connections 1, 2 and 3. The last lake needs an entry at nlakes + 1.
    for (int j = idxlakeconn(n); j < idxlakeconn(n + 1); ++j) {
      nodelist(j) = cellid(j);
      // The stage and conductance set here are starting values, which lak_fill_bound_values
      // replaces with those of the current stage.
      bound(1, j) = xnewpak(n);
      bound(2, j) = satcond(j);
      // lak_fill_bound_hcof_rhs reads this bottom back and uses the higher of it and the stage.
      bound(3, j) = belev(j);
    }
  }
}

void LakType::lak_store_negative_rate(int number, const char* name, const char* article, double value) {
  std::string rate = name;
  // The cast to unsigned char is needed because toupper is undefined for a negative char. The name
  // must not be empty.
  rate[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(rate[0])));
  sim_store_error("Lake " + itoa(number) + " was assigned " + article + " " + name + " value of " + fmt_g0(value) +
                  ". " + rate + " must be positive.");
}

void LakType::lak_check_outlet_width(int k) {
  // Manning's and the weir's flows are proportional to the width: a negative one would carry
  // water up into the lake.
  if (iouttype(k) != 0 && outwidth(k) < 0.0) {
    sim_store_error("width FOR OUTLET  " + fmt_i(k, 4) + " MUST BE >= 0 (specified value is " + fmt_g0(outwidth(k)) +
                    ").");
  }
}

void LakType::lak_check_outlet_rate(int k) {
  // A specified outlet takes water out of its lake: a positive rate would add water no one
  // gives and send negative water to the lake or the mover it leads to.
  if (iouttype(k) == 0 && outrate(k) > 0.0) {
    sim_store_error("rate FOR OUTLET  " + fmt_i(k, 4) + " MUST BE <= 0 (specified value is " + fmt_g0(outrate(k)) +
                    "): a SPECIFIED outlet takes water out of its lake.");
  }
}

// ---- advance --------------------------------------------------------------------------------

void LakType::bnd_ad() {
  // The series come first, because the checks and the constant stages below must see the values of
  // this step.
  ts_manager->tsmgr_ad();
  // A series may take a rate or an outlet width below 0, or a specified outlet's rate above 0,
  // the input errors of the PERIOD block.
  const std::pair<Array1<double>*, std::pair<const char*, const char*>> rates[] = {
      {&rainfall, {"rainfall", "a"}},
      {&evaporation, {"evaporation", "an"}},
      {&runoff, {"runoff", "a"}},
      {&inflow, {"inflow", "an"}},
      {&withdrawal, {"withdrawal", "a"}}};
  for (int n = 1; n <= *nlakes; ++n) {
    for (const auto& [a, word] : rates) {
      if ((*a)(n) < 0.0) lak_store_negative_rate(n, word.first, word.second, (*a)(n));
    }
  }
  for (int k = 1; k <= *noutlets; ++k) {
    lak_check_outlet_width(k);
    lak_check_outlet_rate(k);
  }
  if (sim_count_errors() > 0) sim_store_error_unit(*inunit);
  bnd_copy_item_aux(lauxvar, *nlakes, &idxlakeconn);
  const bool retry = simctl().retry_count > 0;
  for (int n = 1; n <= *nlakes; ++n) {
    if (!retry) {
      // The old stage is saved on the first try only. If a step starts at 10 and fails at 7,
      // saving again would make 7 the start, and the storage term would lose the water between.
      xoldpak(n) = xnewpak(n);
      stageiter(n) = xnewpak(n);
    } else {
      // A repeated step starts again from the stages at the start of the step.
      xnewpak(n) = xoldpak(n);
      stageiter(n) = xoldpak(n);
    }
    // A constant-stage lake takes its given stage after the old one is saved, on a first try and
    // on a repeat alike, so xoldpak still holds the stage before the change.
    if (iboundpak(n) < 0) xnewpak(n) = stage(n);
    seep0(n) = 0.0;
  }
  // The mover buffers are used only when the mover is on.
  if (*imover == 1) mover_buffers->pakmvr_ad();
  obs->obs_ad();
}

}  // namespace qv
