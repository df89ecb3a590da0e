// The stream package in a stress period and a time step: the PERIOD blocks and the upstream-
// fraction check, and the advance.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <tuple>
#include <utility>

#include "discretization/dis_base.hpp"
#include "flow/advanced/gwf_adv_shared.hpp"
#include "flow/advanced/gwf_sfr.hpp"
#include "timeseries/time_series_manager.hpp"
#include "utilities/names_note.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// A roughness of a PERIOD row or of a time series divides the reach's conveyance as the
// PACKAGEDATA value does, and is checked as that value is.
void check_roughness(const Array1<double>& rough, int nreaches) {
  // The test is written as not greater than zero, so NaN is caught as well as zero and negative
  // values. The loop runs on after a failure so that each bad reach gets its own message.
  for (int n = 1; n <= nreaches; ++n) {
    if (!(rough(n) > 0.0))
      sim_store_error("Reach " + fmt_i(n, 5) + " Manning's roughness coefficient must be greater than 0.0.");
  }
}

// External inflow, rainfall and evaporation name water added to or taken from the reach; below
// 0 each stands for its opposite. The reach solution takes them as given (a reach whose sources
// sum below 0 goes dry), so such a value is kept, with a warning, once per reach and keyword.
void warn_negative_rate(const Array1<double>& rate, int n, std::string_view name, int inunit) {
  if (rate(n) >= 0.0) return;
  // The value is left out of this text, which is also passed on its own as the part that
  // identifies the warning. A series that gives -0.1 in one step and -0.2 in the next therefore
  // yields the same text.
  const std::string head =
      "Reach " + fmt_i(n, 5) + " " + std::string(name) + " in file '" + trim(unit_file_name(inunit)) + "' is below 0.0";
  sim_store_warning(head + " (specified value is " + fmt_g0(rate(n)) + "); it is used as given.", head);
}

}  // namespace

// ---- stress period --------------------------------------------------------------------------

void SfrType::bnd_rp() {
  // The first period forces the fraction check even without a block, because the check also sets
  // up routing data. Later periods run it only if a row raises the flag.
  int check_fractions = npkg_kper() == 1 ? 1 : 0;
  *nbound = *maxbound;
  const int kper = npkg_kper();
  // A stored period ahead of the current one means the next block belongs to a later period, so
  // nothing is read and the present settings stay in force.
  if (*ionper < kper) npkg_next_period_block({.error_label = false});
  if (*ionper == kper) {
    if (*iprpak != 0) {
      const std::string title = trim(text) + " PACKAGE (" + trim(packName) + ") DATA FOR PERIOD " + fmt_i(kper, 6);
      table_cr(input_table, packName, title);
      input_table->table_df(1, 4, *iout);
      input_table->table_initialize_column("NUMBER", 10, 1);
      input_table->table_initialize_column("KEYWORD", 20, 0);
      input_table->table_initialize_column("VALUE 1", 15, 1);
      input_table->table_initialize_column("VALUE 2", 15, 1);
    }
    for (int n = 0; parser.parser_next_numbered_line(n, *maxbound, [&](int) {
           return "Reach number (RNO) must be greater than 0 and less than or equal to " + itoa(*maxbound) + ".";
         });) {
      sfr_set_stressperiod(n, check_fractions);
      if (*iprpak != 0) input_table->table_line_to_columns(parser.line);
    }
    if (*iprpak != 0) input_table->table_finalize();
  } else {
    unit_write(*iout, " ");
    unit_write(*iout, " REUSING " + rtrim(filtyp) + "S FROM LAST STRESS PERIOD");
  }
  // This waits until the whole block is read, since fractions are judged as a sum over several
  // reaches and would look wrong while only some rows are in.
  if (check_fractions == 1) sfr_check_ustrf();
  if (*ionper == kper) check_roughness(rough, *maxbound);
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

// The range applies to FRACTION alone, where the value multiplies the flow; the other priorities
// use it as a flow. Both ends, 0.0 and 1.0, are accepted. The index j counts from 1, the priority
// vector from 0.
void SfrType::check_fraction_value(int j) {
  if (diversion_priority[static_cast<std::size_t>(j - 1)] != "FRACTION") return;
  if (divflow(j) < 0.0 || divflow(j) > 1.0) {
    sim_store_error("cprior is type FRACTION for diversion no. " + itoa(j) +
                    ", but divflow not within the range 0.0 to 1.0");
  }
}

// Handles one row for reach n by its keyword. The flag check_fractions is only ever raised here,
// so one row's request survives the rows after it.
void SfrType::sfr_set_stressperiod(int n, int& check_fractions) {
  const std::string keyword = parser.parser_get_string_caps();
  // A value of the line: a number, or the name of a series that the element then follows.
  auto value = [this](double* elem, int row, std::string_view var) {
    // The name in var is the one bnd_ad later looks up to find linked series, so the two must
    // agree: RAIN and EVAP there, not the keywords RAINFALL and EVAPORATION.
    adv_read_row_value(*this, elem, row, 1, "BND", var);
  };
  // The settings that take one value of the reach: the keyword, its array and its variable name.
  const std::tuple<std::string_view, const Array1<double>*, std::string_view> reach_values[] = {
      {"MANNING", &rough, "MANNING"}, {"STAGE", &sstage, "STAGE"},   {"RAINFALL", &rain, "RAIN"},
      {"EVAPORATION", &evap, "EVAP"}, {"RUNOFF", &runoff, "RUNOFF"}, {"INFLOW", &inflow, "INFLOW"}};
  for (const auto& [kw, array, var] : reach_values) {
    if (keyword != kw) continue;
    value(&(*array)(n), n, var);
    // The arrays are told apart by address. Runoff may be negative without a warning, and
    // roughness is checked once the block is complete.
    if (array == &rain || array == &evap || array == &inflow) warn_negative_rate(*array, n, kw, *inunit);
    return;
  }
  if (keyword == "STATUS") {
    const std::string word = parser.parser_get_string_caps();
    // Switching a reach on or off changes which downstream fractions count in its upstream
    // neighbours' sums, so they must be summed again.
    check_fractions = 1;
    const FlagOption statuses[] = {
        {"ACTIVE", &iboundpak(n), 1, {}}, {"INACTIVE", &iboundpak(n), 0, {}}, {"SIMPLE", &iboundpak(n), -1, {}}};
    if (!parser.parser_flag_keyword(word, statuses, *iout)) {
      sim_store_error("Unknown " + text + " sfr status keyword: " + trim(word));
      sim_store_error(keywords_after_note("STATUS", keywords_of(statuses)));
    }
  } else if (keyword == "DIVERSION") {
    const int i = parser.parser_get_integer();
    // Tested apart from the range below, which for a reach without diversions would read "between
    // 1 and 0".
    if (ndiv(n) < 1) {
      sim_store_error("diversions cannot be specified for reach " + itoa(n));
    } else if (i < 1 || i > ndiv(n)) {
      sim_store_error("Reach  " + itoa(n) + " diversion number should be between 1 " + "and " + itoa(ndiv(n)) + ".");
    } else {
      // Diversions of all reaches share one numbering, and iadiv(n) is the first of reach n: with
      // iadiv(n) = 4, its second diversion is j = 5.
      const int j = iadiv(n) + i - 1;
      value(&divflow(j), j, "DIVFLOW");
      check_fraction_value(j);
    }
  } else if (keyword == "UPSTREAM_FRACTION") {
    value(&ustrf(n), n, "USTRF");
    check_fractions = 1;
  } else if (keyword == "AUXILIARY") {
    bnd_read_item_aux(n, rauxvar);
  } else {
    sim_store_error("Unknown " + text + " sfr data keyword: " + keyword + ".");
    std::vector<std::string> words;
    for (const auto& [kw, array, var] : reach_values) words.emplace_back(kw);
    for (const char* w : {"STATUS", "DIVERSION", "UPSTREAM_FRACTION", "AUXILIARY"}) words.emplace_back(w);
    parser.parser_store_keywords_note(words);
  }
}

// Besides checking, this fills idiv, clears qconn and sets ftotnd, all of which
// sfr_route_downstream relies on when it splits a reach's outflow.
void SfrType::sfr_check_ustrf() {
  const int nr = *maxbound;
  // Whether reach m is the target of one of the diversions of reach n.
  auto diversion_target = [&](int n, int m) {
    for (int j = iadiv(n); j < iadiv(n + 1); ++j)
      if (divreach(j) == m) return true;
    return false;
  };
  std::unique_ptr<TableType> tab;
  int ndown = 0;
  if (*iprpak != 0) {
    // The widest row fixes the column count, so this must count connections by the same conditions
    // as the loop that fills the rows. With at most two active downstream reaches the table has 1
    // + 2 * 2 = 5 columns.
    for (int n = 1; n <= nr; ++n) {
      int c = 0;
      for (int p = ia(n) + 1; p < ia(n + 1); ++p)
        if (idir(p) <= 0 && iboundpak(ja(p)) != 0) ++c;
      ndown = std::max(ndown, c);
    }
    table_cr(tab, packName,
             trim(text) + " PACKAGE (" + trim(packName) + ") CONNECTED REACH UPSTREAM " + "FRACTION DATA");
    tab->table_df(nr, 1 + 2 * ndown, *iout);
    tab->table_initialize_column("REACH", 10, 1);
    for (int k = 1; k <= ndown; ++k) {
      tab->table_initialize_column("DOWNSTREAM REACH " + itoa(k), 10, 1);
      tab->table_initialize_column("FRACTION " + itoa(k), 12, 1);
    }
  }
  for (int n = 1; n <= nr; ++n) {
    // Marks each connection that carries a diversion with the diversion's number within the reach,
    // which routing uses to tell it from an ordinary downstream connection.
    for (int i = 1; i <= ndiv(n); ++i) {
      const int target = divreach(iadiv(n) + i - 1);
      for (int p = ia(n) + 1; p < ia(n + 1); ++p) {
        if (ja(p) == target) {
          idiv(p) = i;
          break;
        }
      }
    }
  }
  for (int n = 1; n <= nr; ++n) {
    int nd = 0;
    for (int p = ia(n) + 1; p < ia(n + 1); ++p)
      if (idir(p) < 0) ++nd;
    for (int i = 1; i <= ndiv(n); ++i) {
      const int m = divreach(iadiv(n) + i - 1);
      // The bounds come first because ustrf(m) may only be read for a valid reach number.
      if (m < 1 || m > nr || ustrf(m) == 0.0) continue;
      const std::string msg = "Reach " + itoa(n) + " is connected to reach " + itoa(m) +
                              " by a diversion but the upstream fraction is not equal to zero (" + fmt_g0(ustrf(m)) +
                              "). Check " + trim(packName) + " package diversion and package data.";
      // With several downstream connections a nonzero fraction on a diversion target is an error;
      // with a single one it is only a warning.
      if (nd > 1) {
        sim_store_error(msg);
      } else {
        sim_store_warning(msg + " A warning instead of an error is issued because" +
                          " the reach is only connected to the diversion reach in the " + " downstream direction.");
      }
    }
  }
  for (int n = 1; n <= nr; ++n) {
    double sum = 0.0, total = 0.0;
    int count = 0;
    for (int p = ia(n); p < ia(n + 1); ++p) qconn(p) = 0.0;
    if (tab) tab->table_add_term(n);
    for (int p = ia(n) + 1; p < ia(n + 1); ++p) {
      if (idir(p) > 0) continue;
      const int m = ja(p);
      if (iboundpak(m) == 0) continue;
      // The sum takes in all active downstream reaches, while total omits diversion targets.
      // Fractions 0.6 and 0.4 sum to 1.0, but if the second reach is inactive the sum is 0.6 and
      // the check below fails.
      sum += ustrf(m);
      if (!diversion_target(n, m)) total += ustrf(m);
      ++count;
      if (tab) {
        tab->table_add_term(m);
        tab->table_add_term(ustrf(m));
      }
    }
    // Routing divides each ordinary reach's fraction by this total; zero means there is no
    // ordinary share to route.
    ftotnd(n) = total;
    if (tab) {
      // Short rows are padded to full width: with ndown = 3 and one active connection, four blank
      // cells follow.
      for (int k = count + 1; k <= ndown; ++k) {
        tab->table_add_term(" ");
        tab->table_add_term(" ");
      }
    }
    // A reach with no active downstream connection is exempt, as its sum is necessarily zero.
    if (count > 0 && std::abs(sum - 1.0) > 1.0e-6) {
      sim_store_error("Upstream fractions for reach  " + itoa(n) + " is not equal to one (" + fmt_g0(sum) +
                      "). Check " + trim(packName) + " package reach connectivity and package data.");
    }
  }
  if (tab) tab->table_da();
}

// ---- time step ------------------------------------------------------------------------------

void SfrType::bnd_ad() {
  // The series must advance first, because the checks and the stage assignment below read the
  // values they supply.
  ts_manager->tsmgr_ad();
  // Values that follow a time series are checked as the values read are.
  if (tsmgr_has_link(*ts_manager, packName, "USTRF")) sfr_check_ustrf();
  for (int j = 1; j <= divflow.size(); ++j) check_fraction_value(j);
  if (tsmgr_has_link(*ts_manager, packName, "MANNING")) check_roughness(rough, *maxbound);
  const std::tuple<const Array1<double>*, std::string_view, std::string_view> rates[] = {
      {&rain, "RAIN", "RAINFALL"}, {&evap, "EVAP", "EVAPORATION"}, {&inflow, "INFLOW", "INFLOW"}};
  for (const auto& [array, var, kw] : rates) {
    // Unlinked rates were already examined when their rows were read, so only arrays that follow a
    // series are looked at again.
    if (!tsmgr_has_link(*ts_manager, packName, var)) continue;
    for (int n = 1; n <= *maxbound; ++n) warn_negative_rate(*array, n, kw, *inunit);
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  bnd_copy_item_aux(rauxvar, *maxbound);
  for (int n = 1; n <= *maxbound; ++n) {
    // Inflow starts each step at zero and is rebuilt from the upstream reaches' qconn when the
    // reach is solved. Simple reaches take their prescribed stage here, after any series has
    // updated it.
    usflow(n) = 0.0;
    if (iboundpak(n) < 0) stage(n) = sstage(n);
  }
  if (*imover == 1 && mover_buffers) mover_buffers->pakmvr_ad();
  obs->obs_ad();
}

}  // namespace qv
