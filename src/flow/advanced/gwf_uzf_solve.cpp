// UZF solution: the coefficients, the cells' own solution and the convergence check.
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

// Solves the uzf cells against the current heads and adds their effect to the equations of the
// model. bnd_cf saves the flows of the previous solution, bnd_fc solves again and adds hcof and
// rhs, and bnd_fn adds the Newton terms that the same solve left in deriv, so it must follow
// bnd_fc. bnd_cc then measures how far the flows moved between the saved and the new solution.
void UzfType::bnd_cf(bool reset_mover) {
  if (*nodes == 0) return;
  for (int i = 1; i <= *maxbound; ++i) {
    rejinf0(i) = rejinf(i);
    rch0(i) = rch(i);
    gwd0(i) = gwd(i);
  }
  if (*imover == 1 && reset_mover) mover_buffers->pakmvr_cf();
  if (*imover == 1) {
    for (int i = 1; i <= *nodes && i <= static_cast<int>(mover_receiver_status.size()); ++i) {
      mover_receiver_status[static_cast<std::size_t>(i - 1)] = ibound(nodelist(i)) > 0 ? 1 : 0;
    }
  }
}

void UzfType::bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia_model, const Array1<int>& idxglo,
                     const Array1<double>& amatsln) {
  if (*imover == 1) mover_buffers->pakmvr_fc();
  // A trial solution, which can be repeated in each iteration; bnd_bd_obs makes the one call that
  // moves the waves on.
  uzf_solve(true);
  for (int i = 1; i <= *nodes; ++i) {
    const int n = nodelist(i);
    rhs_model(n) += rhs(i);
    // ia_model(n) is the position of the diagonal of row n, and idxglo leads from there to the
    // solution matrix. Terms are added, not assigned, because several uzf cells may share a model
    // cell.
    amatsln(idxglo(ia_model(n))) += hcof(i);
  }
}

void UzfType::bnd_fn(const Array1<double>& rhs_model, const Array1<int>& ia_model, const Array1<int>& idxglo,
                     const Array1<double>& amatsln) {
  for (int i = 1; i <= *nodes; ++i) {
    const int n = nodelist(i);
    // The two additions cancel when the head stays at xnew: with deriv -2 and a head of 10, the
    // left side gains -2 x 10 and the right side -20. They steer the iteration without changing
    // the converged answer.
    amatsln(idxglo(ia_model(n))) += deriv(i);
    rhs_model(n) += deriv(i) * xnew(n);
  }
}

double uzf_calc_unsat_storage_change(double celtop, double celbot, double uzfarea, double watabold, double watab,
                                     double wcold, double wcnew, double thtr, double delt, int issflag) {
  if (issflag != 0) return 0.0;
  // Thickness above the water table, with a table below the cell taken at its bottom. For a cell
  // from 0 to 10, a table rising from 4 to 5, contents going from 0.20 to 0.22 and thtr 0.05, the
  // sum is 0.17 x 5 - 0.15 x 6 = -0.05; over an area of 100 and a step of 1 the rate is -5, a
  // loss.
  const double dnew = celtop - std::max(celbot, watab);
  const double dold = celtop - std::max(celbot, watabold);
  double s = 0.0;
  if (dnew > 0.0) s += (wcnew - thtr) * dnew;
  if (dold > 0.0) s -= (wcold - thtr) * dold;
  return s * uzfarea / delt;
}

void UzfType::uzf_solve(bool trial_solve) {
  const double delt = npkg_delt();
  // Restored for all cells before the loop, because the passing of PET from cell to cell works on
  // these values and a repeated solve must not start from what the last one left.
  for (int k = 1; k <= *nodes; ++k) cellgroup.pet(k) = cellgroup.petmax(k);
  for (int i = 1; i <= *nodes; ++i) {
    // Cleared before the ibound test, since bnd_fc adds these terms for skipped cells as well.
    hcof(i) = 0.0;
    rhs(i) = 0.0;
    double trhs1 = 0.0, thcof1 = 0.0, deriv1 = 0.0, wc = 0.0;
    double trhs2 = 0.0, thcof2 = 0.0, deriv2 = 0.0;
    int ierr = 0;
    const int n = nodelist(i);
    const int ivc = cellgroup.ivertcon(i);
    // Taken before uzc_solve changes the state of the cell, and paired below with the watab read
    // after it.
    const double watabold = cellgroup.watabold(i);
    if (ibound(n) <= 0) {
      // The cell is not solved: it gives its model cell nothing, and no Newton term either.
      deriv(i) = 0.0;
      rejinf(i) = 0.0;
      rch(i) = 0.0;
      gwd(i) = 0.0;
      qsto(i) = 0.0;
      continue;
    }
    const double qfrommvr = *imover == 1 ? mover_buffers->pakmvr_get_qfrommvr(i) : 0.0;
    cellgroup.uzc_solve(workgroup, ivc, i, *totfluxtot, *ietflag, *issflag, *iseepflag, xnew(n), qfrommvr, ierr,
                        trial_solve, &trhs1, &thcof1, &deriv1, &wc);
    if (ierr > 0) {
      sim_store_error("UZF variable NWAVESETS needs to be increased.");
      parser.parser_store_error_unit();
    }
    if (*igwetflag > 0) {
      cellgroup.uzc_calc_gwpet(i);
      cellgroup.uzc_gwet(*igwetflag, i, xnew(n), trhs2, thcof2, deriv2);
    }
    // Comes after both uptake calculations of this cell, so that they have drawn on its PET before
    // the cell below is served.
    if (*ietflag > 0 && ivc > 0) cellgroup.uzc_pass_pet_below(i, ivc);
    deriv(i) = deriv1 + deriv2;
    rejinf(i) = cellgroup.uzfarea(i) * cellgroup.finf_rej(i);
    // totflux is a depth over the whole step: an area of 100, a depth of 0.02 and a step of 2 give
    // a rate of 1.
    rch(i) = cellgroup.uzfarea(i) * cellgroup.totflux(i) / delt;
    gwd(i) = cellgroup.surfseep(i);
    hcof(i) = thcof1 + thcof2;
    // The two calculations return their right-hand terms with opposite signs, hence the
    // subtraction.
    rhs(i) = trhs2 - trhs1;
    // Seepage and rejected infiltration are offered to the mover as one amount.
    if (*imover == 1) mover_buffers->pakmvr_accumulate_qformvr(i, gwd(i) + rejinf(i));
    wcnew(i) = wc;
    qsto(i) = uzf_calc_unsat_storage_change(cellgroup.celtop(i), cellgroup.celbot(i), cellgroup.uzfarea(i), watabold,
                                            cellgroup.watab(i), wcold(i), wcnew(i), cellgroup.thtr(i), delt, *issflag);
  }
}

void UzfType::bnd_cc(int innertot, int kiter, int iend, int& icnvgmod, std::string& cpak, int& ipak, double& dpak) {
  if (*ipakcsv == 0 && icnvgmod == 0) return;
  const bool seep = *iseepflag == 1;
  if (*ipakcsv != 0 && !csvtable) {
    table_cr(csvtable, packName, "");
    // Five counters and two pairs of value and location make 9 columns; the seepage pair makes 11.
    csvtable->table_df(1, seep ? 11 : 9, *ipakcsv, false, false, ',', false);
    for (const char* c : {"total_inner_iterations", "totim", "kper", "kstp", "nouter"}) {
      adv_csv_column(*csvtable, c, 10);
    }
    for (const char* c : {"drejinfmax", "drejinfmax_loc", "drchmax", "drchmax_loc"}) adv_csv_column(*csvtable, c, 15);
    if (seep) {
      adv_csv_column(*csvtable, "dseepmax", 15);
      adv_csv_column(*csvtable, "dseepmax_loc", 15);
    }
  }
  const double delt = npkg_delt();
  LargestChange drej, drch, dseep;
  for (int i = 1; i <= *nodes; ++i) {
    // A cell without area (an area multiplier of 0) holds no depth of water to change.
    const double a = cellgroup.uzfarea(i) > 0.0 ? cellgroup.uzfarea(i) : 1.0;
    // Changes of flow are compared as depths over the step, so that large and small cells weigh
    // alike: a change of 1 over a step of 2 and an area of 100 counts as 0.02.
    const double dr = (rejinf0(i) - rejinf(i)) * delt / a;
    const double dc = (rch0(i) - rch(i)) * delt / a;
    const double ds = seep ? (gwd0(i) - gwd(i)) * delt / a : 0.0;
    drej.track(i, dr);
    drch.track(i, dc);
    dseep.track(i, ds);
  }
  const AdvChange changes[] = {{drej, "-rejinf"}, {drch, "-rech"}, {dseep, "-seep", seep}};
  adv_offer_changes(changes, trim(packName), ipak, dpak, cpak);
  if (*ipakcsv != 0)
    adv_csv_row(*csvtable, changes, innertot, npkg_totim(), npkg_kper(), npkg_kstp(), kiter, iend == 1);
}

}  // namespace qv
