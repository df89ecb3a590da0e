/*
 * Drives the outer iterations of a solution over its models and exchanges, from the advance to the
 * final flows and budgets. sln_ca prepares the step, repeats sln_solve until ICNVG is 1 or MXITER
 * iterations are spent, and then finalizes the step either way. Each outer iteration may
 * backtrack, then fills the matrix, solves it, tests the largest change and the packages, and
 * under-relaxes when not converged. All of this works in place on the shared vectors X, XTEMP,
 * DXOLD, RHS and AMAT, with ICNVG carrying the verdict from one stage to the next. The iteration
 * counts gathered on the way also steer the adaptive time step length.
 */
#include "solution/numerical_solution.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "model/numerical_exchange.hpp"
#include "model/numerical_model.hpp"
#include "simulation/ats.hpp"
#include "simulation/lists.hpp"
#include "simulation/sim_control.hpp"
#include "simulation/tdis.hpp"
#include "solution/ims_linear.hpp"
#include "solution/ims_linear_base.hpp"
#include "solution/numerical_solution_listing.hpp"
#include "solution/solution_matrix.hpp"
#include "utilities/general.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/run_limits.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/table.hpp"
#include "utilities/timer.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

using slnlst::lst;
using slnlst::sim_iout;

// The package text of a convergence check split at its last "-": the part before it and the
// part from it to the last non-blank. A text without "-" is all head and no tail.
void split_package_text(const std::string& cpak, std::string& head, std::string& tail) {
  // Trailing blanks go first, so they never end up in the tail. "SFR-1-stage" gives the head
  // "SFR-1" and the tail "-stage".
  const std::string t = rtrim(cpak);
  const std::size_t p = t.rfind('-');
  if (p == std::string::npos) {
    head = t;
    tail.clear();
  } else {
    head = t.substr(0, p);
    tail = t.substr(p);
  }
}

// The IALLOWPTC setting in stress period kper: 1 when pseudo-transient continuation may apply,
// 0 when not (a setting of -1 allows it from the second period on).
int ptc_allowed(int iallowptc, int kper) {
  // Callers multiply the result by a model's iptc, so only zero or non-zero matters to them.
  if (iallowptc < 0) return kper > 1 ? 1 : 0;
  return iallowptc;
}

// x := xtemp + f * (x - xtemp) on the active rows, keeping the change x - xtemp in dxold.
void relax_rows(int neq, const int* active, double f, double* x, const double* xtemp, double* dxold) {
  // dxold receives the full change, not the relaxed one: with xtemp 10, x 14 and f 0.5, dxold
  // becomes 4 and x becomes 12. The change has to be taken before x is overwritten. Rows that are
  // not active keep both values.
  for (int n = 0; n < neq; ++n) {
    if (active[n] <= 0) continue;
    const double d = x[n] - xtemp[n];
    dxold[n] = d;
    x[n] = xtemp[n] + f * d;
  }
}

constexpr const char* kValidateMessage = "mode=\"validation\" -- Skipping matrix assembly and solution.";

}  // namespace

NumericalSolutionType::NumericalSolutionType() = default;
NumericalSolutionType::~NumericalSolutionType() = default;

// ---------------------------------------------------------------------------------------------
// Release.

void NumericalSolutionType::sln_da() {
  if (imslinear) {
    imslinear->imslinear_da();
    imslinear.reset();
  }
  modellist.list_clear();
  exchangelist.list_clear();
  caccel.clear();
  table_release(outertab);
  table_release(innertab);
  sparse.reset();

  // IA and JA may be the grid's own rows: by name, only the solution's own storage is freed.
  if (JA.data()) mem_deallocate(JA, "JA", memoryPath);
  mem_deallocate(AMAT);
  if (IA.data()) mem_deallocate(IA, "IA", memoryPath);
  mem_deallocate(X);
  mem_deallocate(RHS);
  mem_deallocate(IACTIVE);
  mem_deallocate(XTEMP);
  mem_deallocate(DXOLD);
  mem_deallocate(HNCG);
  mem_deallocate(LRCH);
  mem_deallocate(WSAVE);
  mem_deallocate(HCHOLD);
  mem_deallocate(DEOLD);
  mem_deallocate(CONVMODSTART);
  mem_deallocate(LOCDV);
  mem_deallocate(LOCDR);
  mem_deallocate(ITINNER);
  mem_deallocate(CONVLOCDV);
  mem_deallocate(CONVLOCDR);
  mem_deallocate(DVMAX);
  mem_deallocate(DRMAX);
  mem_deallocate(CONVDVMAX);
  mem_deallocate(CONVDRMAX);

  // The scalars go last. Nearly every other method reads them through these pointers, so none of
  // those may be called once this has run.
  for (int** p : {&ID,           &IU,           &NEQ,      &NJA,      &ICNVG,     &ITERTOT_TIMESTEP, &IOUTTOT_TIMESTEP,
                  &INNERTOT_SIM, &MXITER,       &LINMETH,  &NONMETH,  &IPRIMS,    &NUMTRACK,         &IBFLAG,
                  &ICSVOUTEROUT, &ICSVINNEROUT, &NITERMAX, &CONVNMOD, &IALLOWPTC, &IPTCOPT,          &IPTCOUT})
    mem_deallocate(*p);
  for (double** p : {&TTFORM, &TTSOLN,  &DVCLOSE, &BIGCHOLD,  &BIGCH,  &RELAXOLD, &RES_PREV, &RES_NEW,
                     &THETA,  &AKAPPA,  &GAMMA,   &AMOMENTUM, &BREDUC, &BTOL,     &RES_LIM,  &L2NORM0,
                     &PTCDEL, &PTCDEL0, &PTCEXP,  &PTCTHRESH, &PTCRAT, &ATSFRAC})
    mem_deallocate(*p);
}

// ---------------------------------------------------------------------------------------------
// The time step.

void NumericalSolutionType::sln_calculate_delt() {
  // Suggests a longer or shorter next step from the number of outer iterations the last pass took.
  // With MXITER 100 and ATSFRAC 0.25 the limits are 25 and 75: fewer than 25 iterations submit
  // direction 1, more than 75 submit -1, and 25 to 75 submit 0. Without a positive ATSFRAC nothing
  // is submitted.
  if (!(*ATSFRAC > 0.0)) return;
  const double frac = *MXITER * *ATSFRAC;
  // Both limits are cut to whole iterations: MXITER 50 and ATSFRAC 0.33 give 16.5 and 33.5, hence
  // 16 and 33.
  const int low = static_cast<int>(frac);
  const int high = static_cast<int>(*MXITER - frac);
  const int n = *IOUTTOT_TIMESTEP;
  int idir = 0;
  if (n < low)
    idir = 1;
  else if (n > high)
    idir = -1;
  const auto& t = tdis();
  ats_submit_delt(*t.KSTP, *t.KPER, *t.DELT, memoryPath, idir);
}

void NumericalSolutionType::sln_ca(int& isgcnvg, int isuppress_output) {
  // The advance is done in validation mode too; only the iterations and the finalizing are left
  // out there, and isgcnvg stays as the caller set it.
  sln_prepare_step();
  if (simvars().sim_mode == 0) {
    for (int i = 1; i <= modellist.list_count(); ++i) model(i)->model_message(kValidateMessage, "(/,1x,a,/)");
    return;
  }
  // Declared outside the loop because its end value is used: the number of the converging
  // iteration, or MXITER + 1 when none converged.
  int kiter = 1;
  for (; kiter <= *MXITER; ++kiter) {
    sln_solve(kiter);
    if (*ICNVG == 1) break;
  }
  sln_finalize_timestep(kiter, isgcnvg, isuppress_output);
}

template <class F>
void NumericalSolutionType::each_model(const char* p, F&& f) {
  // The scope object is a named local so that it lives until f returns, and whatever happens
  // inside f falls under this phase and model.
  for (int i = 1; i <= modellist.list_count(); ++i) {
    NumericalModelType* m = model(i);
    ActivityScope a(p, owner::model, m->name.c_str());
    f(*m);
  }
}

template <class F>
void NumericalSolutionType::each_exchange(const char* p, F&& f) {
  for (int i = 1; i <= exchangelist.list_count(); ++i) {
    NumericalExchangeType* e = exchange(i);
    ActivityScope a(p, owner::exchange, e->name.c_str());
    f(*e);
  }
}

void NumericalSolutionType::sln_prepare_step() {
  // The order carries the retry scheme. A repeated attempt must get its old state back before
  // anything advances, and the copy must be taken after the advance but before the first iteration
  // alters the state. On a first attempt the restore returns at once, and on a repeated one the
  // keeping does.
  restore_step_start();
  each_exchange(phase::advancing, [](NumericalExchangeType& e) { e.numexg_ad(); });
  each_model(phase::advancing, [](NumericalModelType& m) { m.nummodel_ad(); });
  keep_step_start();
  sln_ad();
}

// A failed attempt may have changed any state of the models, their packages and the exchanges
// (cell status and wetting, lake stages, stream depths, well heads, waves, compaction, the
// mover's buffers ...); the state right after the first attempt's advance holds the step's
// start and what that advance read (a flow run's flows), and a repeated attempt's advance then
// takes its shorter length from there. The copy holds every variable the models and exchanges
// own and the models' rows of this solution's vectors (X, RHS, IBOUND). It is taken only where
// a failure would be retried, and put back once per attempt: the later passes of a solution
// group's Picard loop go on from the pass before.
void NumericalSolutionType::restore_step_start() {
  const SimControl& sc = simctl();
  // Three cases need no restore: a first attempt, a copy that belongs to another step, and an
  // attempt that has already been restored. The last one is what lets the second Picard pass of an
  // attempt build on its first.
  if (sc.retry_count == 0 || step_start_serial_ != sc.step_serial || step_start_attempt_ == sc.retry_count) return;
  step_start_attempt_ = sc.retry_count;
  step_start_.snap_restore();
}

void NumericalSolutionType::keep_step_start() {
  const SimControl& sc = simctl();
  // Later passes of the first attempt find the step's serial already recorded, so they cannot
  // overwrite the copy with a state that has been iterated on.
  if (sc.retry_count != 0 || step_start_serial_ == sc.step_serial) return;
  const auto& t = tdis();
  if (simvars().sim_mode == 0 || !ats_retry_possible(*t.KPER, *t.DELT)) {
    step_start_.snap_clear();
    // A serial of -1 marks that no copy is held, which makes restore_step_start leave the state
    // alone.
    step_start_serial_ = -1;
    return;
  }
  std::vector<std::string> owners;
  for (int i = 1; i <= modellist.list_count(); ++i) owners.push_back(model(i)->memoryPath);
  for (int i = 1; i <= exchangelist.list_count(); ++i) owners.push_back(exchange(i)->memoryPath);
  // The copy passes the memory guard before it is taken: a copy that does not fit turns the
  // period's retries off with a warning (a failed step then stands), since the run itself fits
  // without it. Its storage is kept from step to step, so only a copy larger than the last one
  // is weighed.
  const std::size_t need = MemorySnapshot::snap_measure(owners, {name});
  if (need > step_start_.snap_capacity()) {
    // The smaller copy is let go first: the room is measured without it.
    step_start_.snap_clear();
    if (const auto shortfall = mem_room_short(need)) {
      step_start_serial_ = -1;
      ats_retries_off(*t.KPER, need, shortfall->left, shortfall->under);
      return;
    }
  }
  step_start_.snap_take(owners, {name}, "STEP_START");
  step_start_serial_ = sc.step_serial;
  // Zero is the first attempt's own number, so the first retry, numbered 1, differs from it and
  // restores.
  step_start_attempt_ = 0;
}

// Starts the counts for this pass. INNERTOT_SIM is not among those set to zero: it runs on through
// the simulation and numbers the inner iterations in the CSV output.
void NumericalSolutionType::sln_ad() {
  const auto& t = tdis();
  if (*t.KPER == 1 && *t.KSTP == 1) sln_write_csv();
  sln_write_ptc_info(*t.KPER);
  *ICNVG = 0;
  *ITERTOT_TIMESTEP = 0;
  *IOUTTOT_TIMESTEP = 0;
}

void NumericalSolutionType::add_outer_row(std::string_view step, int kiter, int inner, double change,
                                          std::string_view marker, std::string_view location) {
  // The cells must follow the column order of create_outer_table and fill a whole row, 6 cells or
  // 10 with backtracking. A negative inner leaves the inner iteration cell blank, as package rows
  // do.
  outertab->table_add_term_str(step);
  outertab->table_add_term_int(kiter);
  if (inner >= 0)
    outertab->table_add_term_int(inner);
  else
    outertab->table_add_term_str(" ");
  if (*NUMTRACK >= 1) {
    // Fills the four backtracking columns, which have a value only in the rows sln_backtracking
    // writes.
    for (int i = 0; i < 4; ++i) outertab->table_add_term_str(" ");
  }
  outertab->table_add_term_real(change);
  outertab->table_add_term_str(marker);
  outertab->table_add_term_str(location);
}

void NumericalSolutionType::sln_solve(int kiter) {
  const auto& t = tdis();
  const int kper = *t.KPER, kstp = *t.KSTP;
  // Both start numbers are taken before the solve raises the counters. With INNERTOT_SIM at 40 and
  // 7 inner iterations, istart is 41 while the counter ends at 47.
  const int istart = *INNERTOT_SIM + 1;
  const int kstart = *ITERTOT_TIMESTEP + 1;
  // Set in the last iteration allowed; the convergence tests then report what stands in the way of
  // convergence.
  const int iend = kiter == *MXITER ? 1 : 0;

  if (*IPRIMS >= 1 && !outertab) create_outer_table();
  // Backtracking comes before the assembly because it can pull X back, and the equations have to
  // be formed at the X that is kept. It overwrites AMAT and RHS, which assemble then fills afresh.
  if (*NUMTRACK >= 1) sln_backtracking(kiter);
  int iptc = 0;
  double ptcf = 0.0;
  assemble(kiter, iptc, ptcf);
  // iptc goes by reference: the linear step may clear it, and test_largest_change must see the
  // cleared value.
  const int inner = solve_linear_timed(kiter, kstp, kper, iptc, ptcf);
  test_largest_change(kiter, inner, iptc, iend);
  each_exchange(phase::convergence, [&](NumericalExchangeType& e) { e.numexg_cc(*ICNVG); });
  const PackageChange pkg = test_package_convergence(kiter, iend);
  // A converged iterate is left as it was solved. Otherwise this step may still set ICNVG to 1,
  // through the Newton under-relaxation check, so it has to run before the CSV rows are written.
  if (*ICNVG != 1) under_relax_step(kiter, inner, pkg.dpak);
  if (*ICSVOUTEROUT > 0) write_outer_csv_row(kiter, inner, pkg);
  if (*ICSVINNEROUT > 0) {
    sln_write_model_convergence(*ICSVINNEROUT, *t.TOTIM, kper, kstp, kiter, inner, istart, kstart);
  }
}

void NumericalSolutionType::create_outer_table() {
  // The count has to agree with the cells that add_outer_row and sln_backtracking add per row.
  const int ncol = *NUMTRACK >= 1 ? 10 : 6;
  table_cr(outertab, name, rtrim(memoryPath) + " OUTER ITERATION SUMMARY");
  outertab->table_df(1, ncol, sim_iout(), false, true, ' ', false);
  outertab->table_initialize_column("OUTER ITERATION STEP", 25, 0);
  outertab->table_initialize_column("OUTER ITERATION", 10, 2);
  outertab->table_initialize_column("INNER ITERATION", 10, 2);
  if (*NUMTRACK >= 1) {
    outertab->table_initialize_column("BACKTRACK FLAG", 10, 2);
    outertab->table_initialize_column("BACKTRACK ITERATIONS", 10, 2);
    outertab->table_initialize_column("INCOMING RESIDUAL", 15, 2);
    outertab->table_initialize_column("OUTGOING RESIDUAL", 15, 2);
  }
  outertab->table_initialize_column("MAXIMUM CHANGE", 15, 2);
  outertab->table_initialize_column("STEP SUCCESS", 7, 2);
  outertab->table_initialize_column("MAXIMUM CHANGE MODEL-(CELLID) OR MODEL-PACKAGE-(NUMBER)", 34, 2);
}

void NumericalSolutionType::calculate_and_fill(int kiter, int inwtflag) {
  // Every exchange and model finishes calculating before the first one fills, so no filling call
  // runs while another still has its calculation to do.
  each_exchange(phase::calculating, [&](NumericalExchangeType& e) { e.numexg_cf(kiter); });
  each_model(phase::calculating, [&](NumericalModelType& m) { m.nummodel_cf(kiter); });
  each_exchange(phase::filling, [&](NumericalExchangeType& e) { e.numexg_fc(kiter, IA, AMAT, RHS, inwtflag); });
  each_model(phase::filling, [&](NumericalModelType& m) { m.nummodel_fc(kiter, AMAT, *NJA, inwtflag); });
  // Holds until something alters AMAT after the fill. sln_solve_linear takes it back when
  // prepare_rows returns non-zero, when a pseudo-transient term is added and when the linear
  // solver scales.
  amat_as_filled_ = true;
}

void NumericalSolutionType::assemble(int kiter, int& iptc, double& ptcf) {
  sln_reset();
  double tstart = 0.0;
  timer_cpu_stamp(0, tstart, *TTFORM);
  // The flag 1 asks for the Newton form of the fill, where assemble_residual passes 0. The models'
  // pseudo-transient call comes before their own Newton terms but after those of the exchanges,
  // and all models share one iptc and one ptcf.
  calculate_and_fill(kiter, 1);
  each_exchange(phase::newton, [&](NumericalExchangeType& e) { e.numexg_fn(kiter, IA, AMAT); });
  each_model(phase::filling,
             [&](NumericalModelType& m) { m.nummodel_ptc(kiter, *NEQ, *NJA, IA, JA, X, RHS, AMAT, iptc, ptcf); });
  each_model(phase::newton, [&](NumericalModelType& m) { m.nummodel_fn(kiter, AMAT, *NJA, 1); });
  timer_cpu_stamp(1, tstart, *TTFORM);
}

int NumericalSolutionType::solve_linear_timed(int kiter, int kstp, int kper, int& iptc, double ptcf) {
  int inner = 0;
  double tstart = 0.0;
  timer_cpu_stamp(0, tstart, *TTSOLN);
  sln_solve_linear(kiter, kstp, kper, inner, iptc, ptcf);
  timer_cpu_stamp(1, tstart, *TTSOLN);
  *ITERTOT_TIMESTEP += inner;
  *IOUTTOT_TIMESTEP += 1;
  *INNERTOT_SIM += inner;
  return inner;
}

void NumericalSolutionType::test_largest_change(int kiter, int inner, int iptc, int iend) {
  // HNCG gets the signed largest change and LRCH its row; the tests below therefore compare
  // magnitudes.
  if (*NONMETH > 0) {
    sln_get_dxmax(HNCG(kiter), LRCH(1, kiter));
  } else {
    // Without under-relaxation the change of an iteration that does not converge is X - XTEMP
    // as it stands now (the convergence checks in between only read the iterate): it is formed
    // in the same pass.
    slnmat::dxmax_change(*NEQ, IACTIVE.data(), X.data(), XTEMP.data(), DXOLD.data(), HNCG(kiter), LRCH(1, kiter));
  }
  std::string marker = " ";
  // ICNVG arrives as the linear solver left it. Outer convergence needs both: a linear solve that
  // converged and a largest change within DVCLOSE. A small change after a failed linear solve does
  // not count.
  if (*ICNVG != 0) {
    *ICNVG = 0;
    if (std::fabs(HNCG(kiter)) <= *DVCLOSE) {
      *ICNVG = 1;
      marker = "*";
    }
  }
  // While the pseudo-transient term still weighs more than PTCTHRESH, the solved equations are not
  // yet the real ones, so convergence is refused. The marker then reads "*PTC".
  if (iptc > 0 && *ICNVG != 0 && *PTCRAT > *PTCTHRESH) {
    *ICNVG = 0;
    marker = rtrim(marker) + "PTC";
    if (iend == 1) util_write_message("PSEUDO-TRANSIENT CONTINUATION CAUSED CONVERGENCE FAILURE");
  }
  if (*IPRIMS >= 1) {
    std::string rowtext;
    sln_get_row_string(LRCH(1, kiter), rowtext);
    add_outer_row("Model", kiter, inner, HNCG(kiter), marker, rtrim(fixed_len(rowtext, 34)));
  }
}

NumericalSolutionType::PackageChange NumericalSolutionType::test_package_convergence(int kiter, int iend) {
  const int nmod = modellist.list_count();
  // Each model may replace the package text, number and change with a worse one; the model
  // whose check last changed them is the one they belong to, and it is that model the location
  // and the outer record name.
  PackageChange pkg;
  // The models get a copy, so their checks cannot change ICNVG themselves. Only the size of
  // pkg.dpak against DVCLOSE, tested below, can withdraw convergence.
  int icnvgmod = *ICNVG;
  std::string cpak;
  std::string cmod;
  std::string reporter_text;
  for (int i = 1; i <= nmod; ++i) {
    NumericalModelType* mp = model(i);
    mp->nummodel_get_node_string(0, cmod);
    // The values before the call are kept because a model gives no other sign that it has put in
    // its own, worse change.
    const std::string cpak0 = cpak;
    const int ipak0 = pkg.ipak;
    const double dpak0 = pkg.dpak;
    ActivityScope a(phase::convergence, owner::model, mp->name.c_str());
    mp->nummodel_cc(*INNERTOT_SIM, kiter, iend, icnvgmod, cpak, pkg.ipak, pkg.dpak);
    if (cpak != cpak0 || pkg.ipak != ipak0 || pkg.dpak != dpak0) {
      pkg.reporter = mp;
      reporter_text = cmod;
    }
  }
  // When no model changed anything, the last one stands in as reporter; cmod still holds its text
  // from the loop.
  if (!pkg.reporter && nmod > 0) {
    pkg.reporter = model(nmod);
    reporter_text = cmod;
  }
  std::string paktail, location;
  split_package_text(cpak, pkg.pakhead, paktail);
  // The number goes between head and tail: "SFR-1-stage" with ipak 12 becomes "SFR-1-(12)-stage",
  // with the reporting model's text in front. With ipak 0 the location stays blank and no table
  // row is written.
  if (pkg.ipak != 0) location = rtrim(reporter_text) + pkg.pakhead + "-(" + itoa(pkg.ipak) + ")" + paktail;

  if (std::fabs(pkg.dpak) > *DVCLOSE) {
    *ICNVG = 0;
    if (iend == 1) util_write_message("PACKAGE (" + rtrim(location) + ") CAUSED CONVERGENCE FAILURE");
  }
  if (*IPRIMS >= 1 && !is_blank(location)) {
    add_outer_row("Package", kiter, -1, pkg.dpak, *ICNVG == 1 ? "*" : " ", rtrim(fixed_len(location, 34)));
  }
  return pkg;
}

void NumericalSolutionType::under_relax_step(int kiter, int inner, double dpak) {
  // Without under-relaxation DXOLD already holds the change (test_largest_change).
  if (*NONMETH > 0) sln_underrelax(kiter, HNCG(kiter), *NEQ, IACTIVE, X, XTEMP);
  int inewtonur = 0, locmax_nur = 0;
  double dxmax_nur = 0.0;
  for (int i = 1; i <= modellist.list_count(); ++i) {
    NumericalModelType* mp = model(i);
    const int off = *mp->moffset, n = *mp->neq;
    // Windows onto the model's rows of the solution's vectors: an offset of 100 with 50 rows
    // covers the zero-based rows 100 to 149. Changes made through them land directly in X and
    // DXOLD.
    const Array1<double> xs(X.data() + off, n), xt(XTEMP.data() + off, n), dx(DXOLD.data() + off, n);
    ActivityScope a(phase::newton, owner::model, mp->name.c_str());
    mp->nummodel_nur(n, xs, xt, dx, inewtonur, dxmax_nur, locmax_nur);
  }
  if (inewtonur == 0) return;
  double dxold_max = 0.0;
  sln_get_absmax(*NEQ, DXOLD, dxold_max);
  // All three must be within DVCLOSE: the change after under-relaxation, the largest change of the
  // linear solve and the package change.
  if (std::fabs(dxold_max) <= *DVCLOSE && std::fabs(HNCG(kiter)) <= *DVCLOSE && std::fabs(dpak) <= *DVCLOSE) {
    *ICNVG = 1;
    // The models may have moved X since HNCG was formed, so the largest change and its row are
    // worked out again.
    sln_get_dxmax(HNCG(kiter), LRCH(1, kiter));
    if (*IPRIMS >= 1) {
      std::string rowtext;
      sln_get_row_string(LRCH(1, kiter), rowtext);
      add_outer_row("Newton under-relaxation", kiter, inner, HNCG(kiter), "*", rtrim(fixed_len(rowtext, 34)));
    }
  }
}

void NumericalSolutionType::write_outer_csv_row(int kiter, int inner, const PackageChange& pkg) {
  const auto& t = tdis();
  double dv = 0.0;
  int im = 0, node = 0;
  std::string paktext;
  // The larger magnitude supplies the row, and a tie goes to the package. A model change leaves
  // the package text empty; a package change puts the package's number in the node column.
  if (std::fabs(HNCG(kiter)) > std::fabs(pkg.dpak)) {
    dv = HNCG(kiter);
    sln_get_row_model(LRCH(1, kiter), im, node);
  } else {
    dv = pkg.dpak;
    im = pkg.reporter ? *pkg.reporter->id : 0;
    node = pkg.ipak;
    paktext = pkg.pakhead;
  }
  unit_write(*ICSVOUTEROUT, itoa(*INNERTOT_SIM) + "," + fmt_g0(*t.TOTIM) + "," + itoa(*t.KPER) + "," + itoa(*t.KSTP) +
                                "," + itoa(kiter) + "," + itoa(inner) + "," + fmt_g0(dv) + "," + itoa(im) + "," +
                                paktext + "," + itoa(node));
}

std::string NumericalSolutionType::failure_text(int kiter) {
  const auto& t = tdis();
  const int nmod = modellist.list_count();
  std::string names;
  for (int i = 1; i <= nmod; ++i) names += (i > 1 ? ", " : "") + trim(model(i)->name);
  std::string text = "Solution " + itoa(*ID) + " of model" + (nmod > 1 ? "s " : " ") + names +
                     " did not converge for stress period " + itoa(*t.KPER) + " and time step " + itoa(*t.KSTP) + ".";
  // After a failed loop kiter is one past the end: with MXITER 50 it arrives as 51, and the last
  // entry of HNCG and LRCH is 50. The test for last >= 1 covers an MXITER of 0, where no iteration
  // ran.
  const int last = std::min(kiter, *MXITER);
  if (nmod > 1 && last >= 1) {
    int im = 0, node = 0;
    sln_get_row_model(LRCH(1, last), im, node);
    if (im >= 1 && im <= nmod)
      text += " The largest change of its last outer iteration was in model " + trim(model(im)->name) + ".";
  }
  return text;
}

void NumericalSolutionType::sln_finalize_timestep(int kiter, int& isgcnvg, int isuppress_output) {
  const auto& t = tdis();
  const int kper = *t.KPER, kstp = *t.KSTP;
  // Runs for a failed step as well, so flows and budgets are formed whether or not the solution
  // converged.
  if (*IPRIMS > 0 && outertab) outertab->table_finalize();
  if (*ICNVG == 0) {
    lst(" Solution " + itoa(*ID) + " did not converge for stress period " + itoa(kper) + " and time step " +
        itoa(kstp));
    sim_note_convergence_failure(failure_text(kiter));
  } else if (*IPRIMS > 0) {
    lst(" " + itoa(kiter) + " CALLS TO NUMERICAL SOLUTION IN TIME STEP " + itoa(kstp) + " STRESS PERIOD " + itoa(kper));
    lst(" " + itoa(*ITERTOT_TIMESTEP) + " TOTAL ITERATIONS");
  }
  const int nmod = modellist.list_count();
  if (*IPRIMS == 2) {
    for (int i = 1; i <= nmod; ++i) sln_write_inner_table(*model(i)->iout, i, *ITERTOT_TIMESTEP);
    sln_write_inner_table(sim_iout(), *CONVNMOD + 1, *ITERTOT_TIMESTEP);
  }
  // isgcnvg is only ever lowered here, so one failing solution marks the whole group. It must be
  // set before the exchanges' calls below, which receive it; the models receive this solution's
  // own ICNVG.
  if (*ICNVG == 0) isgcnvg = 0;
  // The exchanges' flows first: a model's constant heads take in what crosses its exchanges.
  each_exchange(phase::flows, [&](NumericalExchangeType& e) { e.numexg_cq(isgcnvg, isuppress_output, *ID); });
  each_model(phase::flows, [&](NumericalModelType& m) { m.nummodel_cq(*ICNVG, isuppress_output); });
  // The late exchange flows need the models' flows of the call before, and the budgets follow once
  // all flows are done.
  each_exchange(phase::flows, [&](NumericalExchangeType& e) { e.numexg_cq_late(isgcnvg, isuppress_output, *ID); });
  each_model(phase::budget, [&](NumericalModelType& m) { m.nummodel_bd(*ICNVG, isuppress_output); });
  each_exchange(phase::budget, [&](NumericalExchangeType& e) { e.numexg_bd(isgcnvg, isuppress_output, *ID); });
}

// ---------------------------------------------------------------------------------------------
// Pseudo-transient continuation and the linear step.

void NumericalSolutionType::sln_solve_linear(int kiter, int kstp, int kper, int& in_iter, int& iptc, double ptcf) {
  const int neq = *NEQ;
  if (slnmat::prepare_rows(neq, IA.data(), IACTIVE.data(), AMAT.data(), RHS.data(), X.data(), XTEMP.data()) != 0)
    amat_as_filled_ = false;
  const int iallowptc = ptc_allowed(*IALLOWPTC, kper);
  bool applied = false;
  double v = 1.0, diagmin = 1.0e20;
  if (iallowptc * iptc != 0) {
    // The residual is taken before the pseudo-transient term enters the matrix, so it measures the
    // real equations.
    const double r = slnmat::residual_l2(neq, IA.data(), JA.data(), IACTIVE.data(), AMAT.data(), RHS.data(), X.data());
    // L2NORM0 is the residual from the last time the term was added. A first iteration that starts
    // no worse than that goes without the term, except in the very first step, which has no
    // earlier norm. In later iterations an unchanged residual drops it.
    if (kiter == 1) {
      if ((kper > 1 || kstp > 1) && *L2NORM0 >= r) iptc = 0;
    } else if (util_is_same(r, *L2NORM0)) {
      iptc = 0;
    }
    // A factor that is not positive gives no pseudo time step (the first one is its
    // reciprocal): such an iteration gets no pseudo-transient term and no refusal.
    if (!(ptcf > 0.0)) iptc = 0;
    if (iallowptc * iptc != 0) {
      // The pseudo time step starts at 1 / ptcf and grows as the residual falls. With ptcf 0.01 it
      // is 100; if the residual then drops from 80 to 40 with PTCEXP 1 it becomes 200, and the
      // term v shrinks from 0.01 to 0.005. A zero residual gives a step of 0, for which v is 1.
      if (kiter == 1) {
        *PTCDEL = 1.0 / ptcf;
      } else if (r > 0.0) {
        *PTCDEL = std::pow(*L2NORM0 / r, *PTCEXP) * *PTCDEL;
      } else {
        *PTCDEL = 0.0;
      }
      v = *PTCDEL > 0.0 ? 1.0 / *PTCDEL : 1.0;
      diagmin = slnmat::add_ptc_term(neq, IA.data(), IACTIVE.data(), v, AMAT.data(), RHS.data(), X.data());
      amat_as_filled_ = false;
      *L2NORM0 = r;
      applied = true;
    }
  }
  ImsConvergenceTrack track;
  track.nitermax = *NITERMAX;
  track.convnmod = *CONVNMOD;
  track.convmodstart = CONVMODSTART;
  track.locdv = LOCDV;
  track.locdr = LOCDR;
  track.dvmax = DVMAX;
  track.drmax = DRMAX;
  // This view points into the storage of caccel, which must not be resized while the solve runs.
  track.caccel = Array1<std::string>(caccel.data(), static_cast<int>(caccel.size()));
  track.itinner = ITINNER;
  track.convlocdv = CONVLOCDV;
  track.convlocdr = CONVLOCDR;
  track.convdvmax = CONVDVMAX;
  track.convdrmax = CONVDRMAX;
  ActivityScope a(phase::solving, owner::solution, name.c_str());
  imslinear->imslinear_solve(*ICNVG, kstp, kiter, in_iter, track);
  // Scaling and unscaling the matrix in place need not give back its bits.
  if (*imslinear->ISCL != 0) amat_as_filled_ = false;
  // Updated only when the term was added; test_largest_change compares it with PTCTHRESH.
  if (applied) *PTCRAT = v / diagmin;
}

void NumericalSolutionType::sln_write_ptc_info(int kper) {
  const int iallowptc = ptc_allowed(*IALLOWPTC, kper);
  bool first = true;
  for (int i = 1; i <= modellist.list_count(); ++i) {
    NumericalModelType* mp = model(i);
    int iptc = 0;
    mp->nummodel_ptcchk(iptc);
    // A model is listed only if it asks for the continuation and the period allows it. The blank
    // lines are written once, before the first such model.
    if (iptc * iallowptc == 0) continue;
    if (first) {
      lst("");
      lst("");
      lst("");
      first = false;
    }
    lst(" PSEUDO-TRANSIENT CONTINUATION WILL BE APPLIED TO MODEL " + itoa(i) + " (\"" + trim(mp->name) +
        "\") DURING THIS TIME STEP");
  }
}

// ---------------------------------------------------------------------------------------------
// Backtracking and under-relaxation.

double NumericalSolutionType::assemble_residual(int kiter) {
  // Forms the residual at the current X from a fill without the Newton form and without the
  // pseudo-transient and Newton calls of assemble. It leaves AMAT and RHS holding that fill.
  sln_reset();
  calculate_and_fill(kiter, 0);
  double r = 0.0;
  sln_calc_residual(*NEQ, *NJA, IA, JA, IACTIVE, AMAT, RHS, X, r);
  return r;
}

void NumericalSolutionType::sln_backtracking(int kiter) {
  const double r = assemble_residual(kiter);
  int btflag = 0, nbtrack = 0;
  const double incoming = r;
  if (kiter == 1) {
    *RES_PREV = r;
  } else {
    *RES_NEW = r;
    // With BTOL 1.1 and a previous residual of 10, backtracking starts above 11. Each try shrinks
    // the change and fills again. The flag tells how it ended: 4 when the change was too small to
    // shrink, 2 when the tries were used up, 1 when the residual came under the tolerance, and 0
    // when it fell below RES_LIM or no backtracking was needed.
    if (*RES_NEW > *BTOL * *RES_PREV && *NUMTRACK > 0) {
      for (int s = 1; s <= *NUMTRACK; ++s) {
        int moved = 0;
        sln_backtracking_xupdate(moved);
        // X was not moved, so another fill would only give the same residual.
        if (moved == 0) {
          btflag = 4;
          break;
        }
        nbtrack = s;
        *RES_NEW = assemble_residual(kiter);
        if (s == *NUMTRACK) {
          btflag = 2;
          break;
        }
        if (*BTOL * *RES_PREV > *RES_NEW) {
          btflag = 1;
          break;
        }
        if (*RES_LIM > *RES_NEW) break;
      }
    }
    *RES_PREV = *RES_NEW;
  }
  if (*IPRIMS > 0 && outertab) {
    outertab->table_add_term_str("Backtracking");
    outertab->table_add_term_int(kiter);
    outertab->table_add_term_str(" ");
    outertab->table_add_term_int(btflag);
    outertab->table_add_term_int(nbtrack);
    outertab->table_add_term_real(incoming);
    // RES_PREV now belongs to the X that is kept, which makes it both the outgoing residual and
    // the reference for the next outer iteration.
    outertab->table_add_term_real(*RES_PREV);
    outertab->table_add_term_str(" ");
    outertab->table_add_term_str(nbtrack == 0 ? "*      " : "       ");
    outertab->table_add_term_str(" ");
  }
}

void NumericalSolutionType::sln_backtracking_xupdate(int& btflag) {
  btflag = 0;
  const int neq = *NEQ;
  const double c = slnmat::largest_scaled_change(neq, IACTIVE.data(), *BREDUC, X.data(), XTEMP.data());
  // The change is shrunk only while c, worked out with BREDUC, is at least DVCLOSE; below that X
  // stays untouched and the caller stops trying.
  if (c >= *DVCLOSE) {
    btflag = 1;
    slnmat::scale_change(neq, IACTIVE.data(), *BREDUC, X.data(), XTEMP.data());
  }
}

void NumericalSolutionType::sln_underrelax(int kiter, double bigch, int neq, const Array1<int>& active,
                                           const Array1<double>& x_, const Array1<double>& xtemp_) {
  const int* ib = active.data();
  double* x = x_.data();
  const double* xt = xtemp_.data();
  double* dxold = DXOLD.data();
  if (*NONMETH == 1) {
    relax_rows(neq, ib, *GAMMA, x, xt, dxold);
  } else if (*NONMETH == 2) {
    *BIGCH = bigch;
    // One factor for all rows, judged by how this largest change relates to the previous one.
    // After a change of 4 at full step, -8 gives es -2 and relax 0.25, -2 gives es -0.5 and relax
    // 2.5 / 3.5, about 0.71, and 2 gives exactly 1. So only a change of sign is damped, and both
    // formulas meet at 0.5 for es -1.
    double relax = 1.0;
    if (kiter == 1) {
      *RELAXOLD = 1.0;
      *BIGCHOLD = bigch;
    } else {
      // Without a previous change there is no ratio to judge the step by: it is not relaxed.
      const double denom = *RELAXOLD * *BIGCHOLD;
      if (denom != 0.0) {
        const double es = *BIGCH / denom;
        relax = es < -1.0 ? 0.5 / std::fabs(es) : (es + 3.0) / (3.0 + std::fabs(es));
      }
    }
    *RELAXOLD = relax;
    *BIGCHOLD = (1.0 - *GAMMA) * *BIGCH + *GAMMA * *BIGCHOLD;
    if (relax < 1.0) relax_rows(neq, ib, relax, x, xt, dxold);
  } else if (*NONMETH == 3) {
    double* wsave = WSAVE.data();
    double* hchold = HCHOLD.data();
    double* deold = DEOLD.data();
    const double theta = *THETA, akappa = *AKAPPA, gamma = *GAMMA;
    // Momentum is held back until the fifth iteration, when hchold has gathered some history.
    const double amom = kiter >= 5 ? *AMOMENTUM : 0.0;
    for (int n = 0; n < neq; ++n) {
      if (ib[n] <= 0) continue;
      const double d = x[n] - xt[n];
      if (kiter == 1) {
        // With a weight of 1 and no old change, the first iteration takes the full step: the
        // product below is 0, so w is akappa + 1, cut back to 1 for an akappa of zero or more.
        wsave[n] = 1.0;
        hchold[n] = 1.0e-20;
        deold[n] = 0.0;
      }
      // Each row has its own weight, cut when its change turns sign and raised slowly otherwise.
      // With theta 0.7 and akappa 0.1, a reversal takes 1 to 0.7, and a following change in the
      // same direction takes it to 0.8. The cap at 1 keeps w from lengthening the step.
      double w = deold[n] * d < 0.0 ? theta * wsave[n] : akappa + wsave[n];
      if (w > 1.0) w = 1.0;
      wsave[n] = w;
      // A running mean of the changes, in which gamma is the weight of the past; the first change
      // is taken whole.
      hchold[n] = kiter == 1 ? d : (1.0 - gamma) * d + gamma * hchold[n];
      deold[n] = d;
      dxold[n] = d;
      x[n] = xt[n] + w * d + amom * hchold[n];
    }
  }
}

}  // namespace qv
