// The transport base's period input and the start of each step.
#include <algorithm>
#include <cmath>
#include <utility>

#include "discretization/dis_base.hpp"
#include "simulation/sim_control.hpp"
#include "timeseries/time_series_manager.hpp"
#include "transport/advanced/gwt_apt.hpp"
#include "transport/gwt_fmi.hpp"
#include "utilities/binary_records.hpp"
#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/input_output.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

// Reads period settings for features and prepares the concentrations each time step starts from.
// At the start of a period, feature lines are passed one by one to the keyword handler, which
// writes into per-feature arrays or ties their elements to time series. At the start of each step
// those series are evaluated, the results checked, and prescribed values copied to the solution
// array. Settings stay in force until a later block changes them.
void GwtAptType::bnd_rp() {
  *nbound = *maxbound;
  if (*inunit == 0) return;
  const int kper = npkg_kper();
  npkg_next_period_block();
  // A block applies only in the period that ionper names. With ionper 3 in period 2, the earlier
  // settings are kept and only the message is written.
  if (*ionper == kper) {
    bnd_read_feature_period(short_name(), 2, [this](int number) {
      apt_set_stressperiod(number);
      return true;
    });
  } else {
    unit_write(*iout, " ");
    unit_write(*iout, " REUSING " + trim(filtyp) + "S FROM LAST STRESS PERIOD");
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  const BudgetTermType& gwf = flow_term(*idxbudgwf);
  // The second number of an exchange entry is the model cell, so nodelist follows the flow budget
  // whether or not a block was read.
  for (int j = 1; j <= gwf.budterm_get_nlist(); ++j) nodelist(j) = gwf.budterm_get_id2(j);
}

void GwtAptType::bnd_ad() {
  // A flow run's files give this step's flows: they are checked before anything reads them.
  apt_check_flow_budget();
  // A repeated step starts again from the concentrations at the start of the step.
  if (simctl().retry_count == 0) {
    for (int n = 1; n <= *ncv; ++n) xoldpak(n) = xnewpak(n);
  } else {
    for (int n = 1; n <= *ncv; ++n) xnewpak(n) = xoldpak(n);
  }
  // Series come before the check and the copies below, which must see this step's values.
  if (ts_manager) ts_manager->tsmgr_ad();
  // Numbers or series beyond what the solution takes are input errors of this file.
  int nerr = 0;
  auto check = [&](double v, int n, std::string_view what) {
    if (std::abs(v) > DMAXSOLVABLE) {
      ++nerr;
      sim_store_error(trim(text) + " " + std::string(what) + " of feature " + itoa(n) + " (" + fmt_g0(v) +
                      ") is beyond 1e150 in magnitude, more than the solution can take.");
    }
  };
  // concfeat matters here only where iboundfeat is negative, so an unused value elsewhere raises
  // no error.
  for (int n = 1; n <= *ncv; ++n) {
    if (iboundfeat(n) < 0) check(concfeat(n), n, "CONCENTRATION");
    for (const VariantConc& v : variant_concs_) check((*v.conc)(n), n, v.keyword);
  }
  // Only this package's own errors name its file.
  if (nerr > 0) sim_store_error_unit(*inunit);
  // This comes after xoldpak is saved, so a prescribed change enters the storage term: going from
  // 5 to 8 leaves 5 in xoldpak and 8 in xnewpak.
  for (int n = 1; n <= *ncv; ++n)
    if (iboundfeat(n) < 0) xnewpak(n) = concfeat(n);
  // Auxiliary values are held per feature but used per connection, so all entries of one feature
  // receive the same values.
  for (int j = 1; j <= flow_nlist(*idxbudgwf); ++j) {
    const int n = flow_term(*idxbudgwf).budterm_get_id1(j);
    for (int i = 1; i <= *naux; ++i) auxvar(i, j) = lauxvar(i, n);
  }
  if (obs) obs->obs_ad();
}

// Returns 0 for a valid number and 1 after storing an error, so callers test for zero. Feature
// arrays may be indexed only after that.
int GwtAptType::apt_check_valid(int itemno) {
  if (itemno >= 1 && itemno <= *ncv) return 0;
  sim_store_error("    ****ERROR. FEATURENO  " + fmt_i(itemno, 6) + " MUST BE > 0 and <=  " + fmt_i(*ncv, 6));
  return 1;
}

// Handles the rest of one feature line; the words are taken from the parser in order, so each
// branch must read just its own.
void GwtAptType::apt_set_stressperiod(int itemno) {
  const std::string keyword = parser.parser_get_string_caps();
  const std::string btext = trim(text);
  if (keyword == "STATUS") {
    if (apt_check_valid(itemno) == 0) {
      const std::string word = parser.parser_get_string_caps();
      // Only the first eight characters are kept for status, while the whole word decides
      // iboundfeat.
      status(itemno) = word.substr(0, 8);
      if (!bnd_status_ibound(word, iboundfeat(itemno))) {
        sim_store_error("Unknown " + btext + " status keyword: " + trim(word) + ".");
        sim_store_error(bnd_status_note());
      }
    }
  } else if (keyword == "CONCENTRATION" || keyword == "AUXILIARY") {
    if (apt_check_valid(itemno) == 0) {
      int col = 1;
      // The element's address is passed on, so that a number or a time series can fill it in
      // place.
      double* element = &concfeat(itemno);
      if (keyword == "AUXILIARY") {
        const std::string name = trim(parser.parser_get_string_caps());
        // Zero means that no auxiliary name has matched yet; col then becomes the row of lauxvar
        // to fill.
        col = 0;
        for (int j = 1; j <= *naux && col == 0; ++j)
          if (trim(auxname(j)) == name) col = j;
        element = col > 0 ? &lauxvar(col, itemno) : nullptr;
      }
      if (element) {
        const std::string word = parser.parser_get_value_word();
        read_value_or_time_series_adv(word, itemno, col, element, packName,
                                      col > 0 && keyword == "AUXILIARY" ? "AUX" : "BND", ts_manager.get(), *iprpak,
                                      keyword == "AUXILIARY" ? trim(auxname(col)) : keyword);
      }
    }
  } else {
    // The variant's hook sees the keyword before it is called unknown, and its keywords are then
    // listed in the note.
    bool found = false;
    pak_set_stressperiod(itemno, keyword, found);
    if (!found) {
      sim_store_error("Unknown " + btext + " data keyword: " + trim(keyword) + ".");
      std::vector<std::string> words = {"STATUS", "CONCENTRATION", "AUXILIARY"};
      for (const VariantConc& v : variant_concs_) words.emplace_back(v.keyword);
      parser.parser_store_keywords_note(words);
    }
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

}  // namespace qv
