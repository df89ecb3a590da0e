// UZF period input and the start of each step.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

#include "discretization/connections.hpp"
#include "discretization/dis_base.hpp"
#include "flow/advanced/gwf_adv_convergence.hpp"
#include "flow/advanced/gwf_adv_shared.hpp"
#include "flow/advanced/gwf_uzf.hpp"
#include "output/budget.hpp"
#include "simulation/sim_control.hpp"
#include "timeseries/time_series_manager.hpp"
#include "utilities/binary_records.hpp"
#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

// Brings the rates of a stress period into the package arrays and passes them to the cells at the
// start of each step. bnd_rp reads a PERIOD block when one begins in the current period and
// otherwise leaves the last values in force; it also starts the waves once, at the first or second
// period. bnd_ad then lets the time series renew the same arrays, checks them again and only after
// that hands them to cellgroup, so the solution does not see a rate that failed the check.
void UzfType::bnd_rp() {
  if (*inunit == 0) return;
  const int kper = npkg_kper();
  npkg_next_period_block({.error_label = false});
  *issflag = *iss;
  if (*ionper == kper) {
    const std::string title_text = package_text() + " PACKAGE (" + ltrim(rtrim(packName)) + ") DATA FOR PERIOD";
    if (*iprpak != 0) {
      // NUMBER, CELLID and FINF make 3 columns, the three ET values 6 and the three root values 9;
      // with ietflag 2 and boundnames the table has 10.
      int ntabcol = *ietflag == 0 ? 3 : (*ietflag == 1 ? 6 : 9);
      if (*inamedbound == 1) ++ntabcol;
      table_cr(input_table, packName, title_text + " " + fmt_i(kper, 6));
      input_table->table_df(*nodes, ntabcol, *iout, false, true, ' ', false);
      input_table->table_initialize_column("NUMBER", 10);
      input_table->table_initialize_column("CELLID", 20, 0);
      input_table->table_initialize_column("FINF", 12);
      if (*ietflag != 0) {
        for (const char* c : {"PET", "EXTDEP", "EXTWC"}) input_table->table_initialize_column(c, 12);
      }
      if (*ietflag == 2) {
        for (const char* c : {"HA", "HROOT", "ROOTACT"}) input_table->table_initialize_column(c, 12);
      }
      if (*inamedbound == 1) input_table->table_initialize_column("BOUNDNAME", LENBOUNDNAME, 0);
    }
    for (int i = 0; parser.parser_next_numbered_line(i, *nodes, [&](int bad) {
           return title_text + " " + itoa(kper) + ": UZFNO " + itoa(bad) +
                  " must be greater than 0 and less than or equal to " + itoa(*nodes) + ".";
         });) {
      const std::pair<Array1<double>*, const char*> fields[] = {{&sinf, "SINF"},      {&pet, "PET"}, {&exdp, "EXTDP"},
                                                                {&extwc, "EXTWC"},    {&ha, "HA"},   {&hroot, "HROOT"},
                                                                {&rootact, "ROOTACT"}};
      // A row holds all seven values even when ET is off, because the auxiliary values follow them
      // and would otherwise be read from the wrong words. The address of the array element is
      // passed, so that a time series can renew the value at later steps.
      for (const auto& [arr, link] : fields) {
        const std::string word = parser.parser_get_value_word();
        read_value_or_time_series_adv(word, i, 1, &(*arr)(i), packName, "BND", ts_manager.get(), *iprpak, link);
      }
      for (int j = 1; j <= *naux; ++j) {
        const std::string word = parser.parser_get_value_word();
        read_value_or_time_series_adv(word, i, j, &uauxvar(j, i), packName, "AUX", ts_manager.get(), *iprpak,
                                      auxname(j));
      }
      // A negative infiltration rate would start a wave of water content below residual.
      uzf_check_rates(i);
      if (*iprpak != 0) {
        input_table->table_add_term(i);
        std::string cid = "none";
        if (igwfnode(i) >= 1) dis->noder_to_string(igwfnode(i), cid);
        input_table->table_add_term(std::string_view(cid));
        input_table->table_add_term(sinf(i));
        if (*ietflag != 0) {
          for (double v : {pet(i), exdp(i), extwc(i)}) input_table->table_add_term(v);
        }
        if (*ietflag == 2) {
          for (double v : {ha(i), hroot(i), rootact(i)}) input_table->table_add_term(v);
        }
        if (*inamedbound == 1) input_table->table_add_term(std::string_view(boundname(i)));
      }
    }
    if (*iprpak != 0) input_table->table_finalize();
  } else {
    unit_write(*iout, " ");
    unit_write(*iout, " REUSING " + rtrim(filtyp) + "S FROM LAST STRESS PERIOD");
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  // The waves start in period 1 if it is transient, or in period 2 if period 1 was steady.
  // issflagold must still hold the flag of the previous period here, so it is updated at the end
  // of the method.
  if ((*issflag == 0 && kper == 1) || (kper == 2 && *issflagold == 1)) {
    for (int i = 1; i <= *nodes; ++i) cellgroup.uzc_init_waves(i);
  }
  // Gives wcnew its first value, which bnd_ad copies to wcold at the first step.
  if (kper == 1) {
    for (int i = 1; i <= *nodes; ++i) wcnew(i) = cellgroup.uzc_get_avg_water_content(i);
  }
  *issflagold = *issflag;
}

// Stores an error for each negative rate of cell i and leaves it to the caller to act, so both
// callers can go through further cells first. Zero passes.
void UzfType::uzf_check_rates(int i) {
  auto check = [&](double v, const char* name) {
    if (v < 0.0) {
      sim_store_error(std::string(name) + " for uzf cell " + itoa(i) +
                      " must be greater than or equal to 0 (specified value is " + fmt_g0(v) + ").");
    }
  };
  check(sinf(i), "FINF");
  // A negative potential rate or extinction depth would take water up from nowhere.
  if (*ietflag != 0) {
    check(pet(i), "PET");
    check(exdp(i), "EXTDP");
  }
}

// The series must be advanced first, since the checks and the transfers below read the arrays they
// fill.
void UzfType::bnd_ad() {
  ts_manager->tsmgr_ad();
  // A series may take a rate below 0; that is the same input error as a negative number in a
  // PERIOD row.
  for (int i = 1; i <= *nodes; ++i) uzf_check_rates(i);
  if (sim_count_errors() > 0) sim_store_error_unit(*inunit);
  bnd_copy_item_aux(uauxvar, *maxbound);
  for (int i = 1; i <= *nodes; ++i) {
    // A repeated step goes back to the water content at its start. If a failed try moved it from
    // 0.10 to 0.14, wcnew returns to 0.10; copying the other way would make 0.14 the new start and
    // falsify the storage change.
    if (simctl().retry_count != 0) {
      wcnew(i) = wcold(i);
    } else {
      wcold(i) = wcnew(i);
    }
  }
  for (int i = 1; i <= *nodes; ++i) cellgroup.uzc_zero_surfseep(i);
  for (int i = 1; i <= *nodes; ++i) {
    const int ivc = cellgroup.ivertcon(i);
    if (*iauxmultcol > 0) cellgroup.uzc_set_area_mult(i, uauxvar(*iauxmultcol, i));
    cellgroup.uzc_set_finf(i, sinf(i));
    cellgroup.uzc_set_pet_extdp(i, ivc, pet(i), exdp(i));
    cellgroup.uzc_set_extwc(i, ivc, extwc(i));
    cellgroup.uzc_set_root_params(i, ivc, ha(i), hroot(i), rootact(i));
  }
  // The check compares cells with each other, so it waits until each cell has its new multiplier.
  if (*iauxmultcol > 0) uzf_check_cell_area();
  if (*imover == 1) mover_buffers->pakmvr_ad();
  obs->obs_ad();
}

}  // namespace qv
