// The multi-aquifer well package's PERIOD blocks: per-well settings, their echo and checks, and
// the list of connections the well equations start from, and the start of a time step.
#include <algorithm>

#include "flow/advanced/gwf_adv_shared.hpp"
#include "flow/advanced/gwf_maw.hpp"
#include "simulation/sim_control.hpp"
#include "timeseries/time_series_manager.hpp"
#include "utilities/input_output.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

// Turns PERIOD input into well state and prepares each time step. When a block applies to the
// current period, bnd_rp passes its well numbers to maw_set_stressperiod, which takes a keyword
// and its values from the shared parser into the per-well arrays; the settings are then checked
// and printed. The connection list is rebuilt in every period, also when old settings are reused.
// bnd_ad later saves or restores the heads and resets the shutoff counter that the rate limits
// rely on. Input errors are collected while reading, so that several can be reported together.
void MawType::maw_set_stressperiod(int n, int& ibotcnt) {
  std::string keyword;
  parser.parser_get_string_caps(keyword);
  const std::string t = rtrim(text);
  if (keyword == "STATUS") {
    std::string word;
    parser.parser_get_string_caps(word);
    // Cut to 8 characters, which still holds "CONSTANT" whole; the rate table compares against
    // that word. The uncut word is what sets well_ibound.
    status[static_cast<std::size_t>(n - 1)] = word.substr(0, 8);
    if (!bnd_status_ibound(word, well_ibound(n))) {
      sim_store_error("Unknown " + t + " maw status keyword: '" + word + "'.");
      sim_store_error(bnd_status_note());
    }
  } else if (keyword == "RATE") {
    adv_read_row_value(*this, &rate(n), n, 1, "BND", "RATE");
  } else if (keyword == "WELL_HEAD") {
    adv_read_row_value(*this, &well_head(n), n, 1, "BND", "WELL_HEAD");
    // The specified head becomes the current head at once, whatever the well's status, so the
    // connection list built at the end of bnd_rp already carries it.
    head(n) = well_head(n);
    if (bot(n) > well_head(n)) {
      maw_check_duplicate_value(
          n, "WELL HEAD",
          "well head (" + fmt_g0(well_head(n)) + ") must be >= BOTTOM_ELEVATION (" + fmt_g0(bot(n)) + ").");
    }
  } else if (keyword == "FLOWING_WELL") {
    fwelev(n) = parser.parser_get_double();
    fwconds(n) = parser.parser_get_double();
    fwrlen(n) = parser.parser_get_double();
    // A negative conductance would draw water into the well above its flowing elevation.
    if (fwconds(n) < 0.0) {
      maw_check_duplicate_value(
          n, "FLOWING_WELL",
          "conductance must be greater than or equal to 0 (specified value is " + fmt_g0(fwconds(n)) + ").");
    }
    // The value -1 records that data came without the option. The tables and the matrix fill test
    // for > 0, so they treat such wells as not flowing, and later rows do not enter this branch
    // again.
    if (*iflowingwells == 0) {
      *iflowingwells = -1;
      if (!warned_flowing_) {
        warned_flowing_ = true;
        sim_store_warning("Flowing well data is specified in the " + rtrim(packName) +
                          " package but FLOWING_WELL was not specified in the OPTIONS block.");
      }
    }
  } else if (keyword == "RATE_SCALING") {
    pumpelev(n) = parser.parser_get_double();
    reduction_length(n) = parser.parser_get_double();
    if (reduction_length(n) < 0.0) {
      maw_check_duplicate_value(n, "RATE_SCALING", "must be greater than or equal to 0.");
    }
  } else if (keyword == "HEAD_LIMIT") {
    std::string w;
    parser.parser_get_string(w);
    if (w == "OFF") {
      // 1.0e20 stands for "no limit" and is compared exactly elsewhere, so it must be stored
      // unchanged. Returning here also skips the comparison with the well bottom.
      shutofflevel(n) = 1.0e20;
      return;
    }
    double v = 0.0;
    if (io_convert_real(w, v)) {
      shutofflevel(n) = v;
    } else {
      sim_store_error("Could not read HEAD_LIMIT value. " + w);
    }
    // Only counted here: bnd_rp issues a single warning for all rows. After an unreadable value
    // the comparison uses the limit the well had before.
    if (bot(n) >= shutofflevel(n)) ++ibotcnt;
  } else if (keyword == "SHUT_OFF") {
    shutoffmin(n) = parser.parser_get_double();
    shutoffmax(n) = parser.parser_get_double();
  } else if (keyword == "AUXILIARY") {
    bnd_read_item_aux(n, mauxvar);
  } else {
    sim_store_error("Unknown " + t + " maw data keyword: '" + keyword + "'.");
    parser.parser_store_keywords_note(
        {"STATUS", "RATE", "WELL_HEAD", "FLOWING_WELL", "RATE_SCALING", "HEAD_LIMIT", "SHUT_OFF", "AUXILIARY"});
  }
}

void MawType::bnd_rp() {
  *imawiss = *iss;
  // The package option forces steady state for the wells even in a transient period; without it
  // they follow the model.
  if (*imawissopt == 1) *imawiss = 1;
  *nbound = *maxbound;
  const int kper = npkg_kper();
  int ibotcnt = 0;
  if (*inunit != 0) {
    npkg_next_period_block({.error_label = false});
    if (*ionper == kper) {
      *check_attr = 1;
      bnd_read_feature_period(package_text(), 3, [&](int n) {
        // maw_set_stressperiod indexes the well arrays without a check of its own, so a bad number
        // has to be turned away here.
        if (n < 1 || n > *nmawwells) {
          sim_store_error("IMAW must be greater than 0 and less than or equal to  " + itoa(*nmawwells) + ".");
          return false;
        }
        maw_set_stressperiod(n, ibotcnt);
        return true;
      });
    }
  }
  if (*ionper != kper) {
    unit_write(*iout, " ");
    unit_write(*iout, " REUSING " + rtrim(filtyp) + "S FROM LAST STRESS PERIOD");
  }
  if (ibotcnt > 0) {
    const std::string w = "HEAD_LIMIT in '" + rtrim(packName) +
                          "' was below the well bottom for one or more multi-aquifer well(s). This may result in "
                          "convergence failures for some models.";
    sim_store_warning(w, std::string_view(w).substr(0, 50));
  }
  // Reading errors are reported before the attribute checks, which would otherwise work on
  // half-read settings.
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  if (*check_attr == 1) {
    maw_check_attributes();
    // Invalid settings stop the run before the period is solved with them.
    if (sim_count_errors() > 0) parser.parser_store_error_unit();
    // A conductance of 0 is allowed, but a well whose every connection has it cannot take or
    // give a rate: its head has no value that balances.
    for (int n = 1; n <= *nmawwells; ++n) {
      // Limited to active wells with a nonzero rate and ieqn 0, the case the warning calls
      // SPECIFIED. One connection with conductance above 0 is enough to avoid the warning.
      if (ieqn(n) != 0 || well_ibound(n) < 1 || rate(n) == 0.0) continue;
      bool connected = false;
      for (int j = 1; j <= ngwfnodes(n); ++j) connected = connected || satcond(maw_get_conn_index(n, j)) > 0.0;
      if (!connected) {
        sim_store_warning("MAW well " + itoa(n) + " in file '" + trim(unit_file_name(*inunit)) + "' has a rate of " +
                          fmt_g0(rate(n)) + " but a SPECIFIED conductance of 0 on every connection: no head of the " +
                          "well can balance the rate.");
      }
    }
    if (*iprpak != 0) maw_print_period_tables();
  }
  // Numbers the connections through all wells in order. maw_update_well_terms later overwrites
  // bound(2) by maw_get_conn_index, so i must run in the same order as that index.
  int i = 0;
  for (int n = 1; n <= *nmawwells; ++n) {
    for (int j = 1; j <= ngwfnodes(n); ++j) {
      ++i;
      const int p = maw_get_conn_index(n, j);
      nodelist(i) = maw_get_conn_node(n, j);
      bound(1, i) = head(n);
      bound(2, i) = satcond(p);
      bound(3, i) = botscrn(p);
      // Inactive wells and constant-head wells, whose well_ibound is below 1, carry no rate here,
      // although rate(n) itself is kept.
      bound(4, i) = well_ibound(n) >= 1 ? rate(n) : 0.0;
    }
  }
}

void MawType::maw_print_period_tables() {
  const int nw = *nmawwells;
  const int kper = npkg_kper();
  const std::string head_title =
      package_text() + " PACKAGE (" + trim(packName) + ") " + (*imawiss != 0 ? "STEADY-STATE" : "TRANSIENT");
  std::unique_ptr<TableType> tab;
  table_cr(tab, packName, head_title + " RATE DATA FOR PERIOD " + fmt_i(kper, 6));
  // The table is sized before it is filled: one row per well and 6 columns, NUMBER plus the five
  // named below. Each row must therefore add 6 terms, which is why values that do not apply are
  // printed as a blank instead of being left out.
  tab->table_df(nw, 6, *iout);
  tab->table_initialize_column("NUMBER", 10, 1);
  for (const char* h : {"STATUS", "RATE", "SPECIFIED HEAD", "PUMP ELEVATION", "REDUCTION LENGTH"}) {
    tab->table_initialize_column(h, 12, 1);
  }
  for (int n = 1; n <= nw; ++n) {
    const std::string& s = status[static_cast<std::size_t>(n - 1)];
    tab->table_add_term(n);
    tab->table_add_term(s);
    tab->table_add_term(rate(n));
    if (s == "CONSTANT") {
      tab->table_add_term(well_head(n));
    } else {
      tab->table_add_term(" ");
    }
    tab->table_add_term(pumpelev(n));
    if (reduction_length(n) != 1.0e20) {
      tab->table_add_term(reduction_length(n));
    } else {
      tab->table_add_term(" ");
    }
  }
  tab->table_da();
  int nfw = 0;
  // Counts with the opposite of the test that skips wells in the row loop below. The two must stay
  // in step, or the table gets more or fewer rows than it was sized for.
  for (int n = 1; n <= nw; ++n) nfw += fwconds(n) > 0.0 ? 1 : 0;
  if (*iflowingwells > 0 && nfw > 0) {
    table_cr(tab, packName, head_title + " FLOWING WELL DATA FOR PERIOD " + fmt_i(kper, 6));
    tab->table_df(nfw, 4, *iout);
    tab->table_initialize_column("NUMBER", 10, 1);
    for (const char* h : {"ELEVATION", "CONDUCT.", "REDUCTION LENGTH"}) tab->table_initialize_column(h, 12, 1);
    for (int n = 1; n <= nw; ++n) {
      if (fwconds(n) <= 0.0) continue;
      tab->table_add_term(n);
      tab->table_add_term(fwelev(n));
      tab->table_add_term(fwconds(n));
      tab->table_add_term(fwrlen(n));
    }
    tab->table_da();
  }
  int nso = 0;
  // The same pairing as for flowing wells: wells counted here are those with a limit other than
  // the 1.0e20 marker, and the row loop skips the rest.
  for (int n = 1; n <= nw; ++n) nso += shutofflevel(n) != 1.0e20 ? 1 : 0;
  if (nso > 0) {
    table_cr(tab, packName, head_title + " WELL SHUTOFF DATA FOR PERIOD " + fmt_i(kper, 6));
    tab->table_df(nso, 4, *iout);
    tab->table_initialize_column("NUMBER", 10, 1);
    for (const char* h : {"ELEVATION", "MINIMUM. Q", "MAXIMUM Q"}) tab->table_initialize_column(h, 12, 1);
    for (int n = 1; n <= nw; ++n) {
      if (shutofflevel(n) == 1.0e20) continue;
      tab->table_add_term(n);
      tab->table_add_term(shutofflevel(n));
      tab->table_add_term(shutoffmin(n));
      tab->table_add_term(shutoffmax(n));
    }
    tab->table_da();
  }
}

// ---- start of a step ------------------------------------------------------------------------

void MawType::bnd_ad() {
  // Time series move to the new step before the well settings below, such as well_head, are read.
  ts_manager->tsmgr_ad();
  bnd_copy_item_aux(mauxvar, *nmawwells, &iaconn);
  // A repeated step starts again from the well heads and storage heads of the step's start,
  // not from the failed iterate.
  const bool retry = simctl().retry_count > 0;
  for (int n = 1; n <= *nmawwells; ++n) {
    if (retry) {
      head(n) = xoldpak(n);
      xsto(n) = xoldsto(n);
    } else {
      // Saves the state that a retry of this step would go back to.
      xoldpak(n) = head(n);
      xoldsto(n) = xsto(n);
    }
    // Applied after either branch, so a constant-head well starts from its specified head on a
    // retry too, while xoldpak keeps the head from before.
    if (well_ibound(n) < 0) head(n) = well_head(n);
  }
  if (npkg_kper() == 1 && npkg_kstp() == 1) {
    for (int n = 1; n <= *nmawwells; ++n) {
      // Water standing above the flowing elevation at the start is not counted as stored. With a
      // flowing elevation of 10 and a starting head of 12 the old storage head becomes 10;
      // otherwise the first step would release 2 units of depth that are not there. Later steps
      // need no cut, because bnd_fc stores the flowing elevation whenever the well discharges.
      if (fwconds(n) > 0.0) xoldsto(n) = std::min(fwelev(n), xoldsto(n));
    }
  }
  *ishutoffcnt = 0;
  if (*imover == 1) mover_buffers->pakmvr_ad();
  obs->obs_ad();
}

}  // namespace qv
