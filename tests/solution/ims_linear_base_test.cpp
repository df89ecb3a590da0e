#include "solution/ims_linear_base.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solution/ims_test_systems.hpp"
#include "test_support.hpp"
#include "utilities/number_format.hpp"

namespace qv {
namespace {

using test::Csr;
using test::KernelRun;
using test::Track;
using test::view;

std::vector<double> test_rhs(int n) {
  std::vector<double> b(n);
  for (int i = 0; i < n; ++i) b[i] = std::sin(1.0 + 0.7 * i) * 3.0 - 1.0;
  return b;
}

TEST(ImsKrylov, CgWithIlu0SolvesLaplacianWithFixedEnds) {
  const int n = 40;
  Csr m = test::laplacian_1d_fixed_ends(n);
  std::vector<double> rhs(n, 0.0), x(n, 0.0);
  rhs[0] = 10.0;
  rhs[n - 1] = 2.0;
  Track tr(n);
  KernelRun k;
  k.method = 1;
  k.ipc = IPC_ILU0;
  k.dvclose = 1e-9;
  k.rclose = 1e-9;
  k.run(m, x, rhs, tr);
  EXPECT_EQ(k.icnvg, 1);
  // The incomplete factors of a tridiagonal matrix are exact: one step solves it, the next
  // confirms the change is below the criterion.
  EXPECT_LE(k.innerit, 2);
  std::vector<double> expected(n);
  for (int i = 0; i < n; ++i) expected[i] = 10.0 + (2.0 - 10.0) * i / (n - 1);
  EXPECT_TRUE(test::near(expected, x, 1e-9, 0.0));
}

struct MethodCase {
  int method;
  int ipc;
  double relax;
  int level;
  double droptol;
  bool symmetric;
};

class ImsKrylovConverges : public ::testing::TestWithParam<MethodCase> {};

TEST_P(ImsKrylovConverges, ToTheDenseSolution) {
  const MethodCase c = GetParam();
  Csr m = c.symmetric ? test::laplacian_grid(7, 6, 3, 0.5) : test::convection_diffusion(9, 8, 2.5);
  const int n = m.neq;
  std::vector<double> rhs = test_rhs(n), x(n, 0.5);
  const std::vector<double> expected = test::dense_solve(m.dense(), rhs);
  Track tr(n);
  KernelRun k;
  k.method = c.method;
  k.ipc = c.ipc;
  k.relax = c.relax;
  k.level = c.level;
  k.droptol = c.droptol;
  k.dvclose = 1e-10;
  k.rclose = 1e-9;
  k.run(m, x, rhs, tr);
  EXPECT_EQ(k.icnvg, 1);
  EXPECT_GT(k.innerit, 1);
  EXPECT_EQ(k.niterc, k.innerit);
  EXPECT_TRUE(test::near(expected, x, 1e-8, 0.0));
}

INSTANTIATE_TEST_SUITE_P(
    Preconditioners, ImsKrylovConverges,
    ::testing::Values(MethodCase{1, IPC_ILU0, 0.0, 0, 0.0, true}, MethodCase{1, IPC_MILU0, 0.97, 0, 0.0, true},
                      MethodCase{1, IPC_ILUT, 0.0, 5, 1e-4, true}, MethodCase{2, IPC_ILU0, 0.0, 0, 0.0, false},
                      MethodCase{2, IPC_MILU0, 0.97, 0, 0.0, false}, MethodCase{2, IPC_ILUT, 0.0, 5, 1e-4, false},
                      MethodCase{2, IPC_MILUT, 0.5, 2, 1e-3, false}, MethodCase{2, IPC_ILUT, 0.0, 0, 1e-4, false}));

// The factors in solve order change no number: same iterations, solution, residual and figures.
class ImsKrylovSplitFactors : public ::testing::TestWithParam<MethodCase> {};

TEST_P(ImsKrylovSplitFactors, GiveTheSameIterations) {
  const MethodCase c = GetParam();
  const Csr m0 = c.symmetric ? test::laplacian_grid(7, 6, 3, 0.05) : test::convection_diffusion(9, 8, 2.5);
  const int n = m0.neq;
  // Two models, a residual recomputed every fourth iteration.
  auto run = [&](bool split, std::vector<double>& x, Track& tr) {
    Csr m = m0;
    std::vector<double> rhs = test_rhs(n);
    x.assign(n, 0.5);
    KernelRun k;
    k.method = c.method;
    k.ipc = c.ipc;
    k.relax = c.relax;
    k.level = c.level;
    k.droptol = c.droptol;
    k.dvclose = 1e-10;
    k.rclose = 1e-9;
    k.north = 4;
    k.split = split;
    k.run(m, x, rhs, tr);
    EXPECT_EQ(k.icnvg, 1);
    return std::make_pair(k.innerit, k.d);
  };
  std::vector<double> x1, x2;
  Track t1(n, 1, {1, n / 2, n + 1}), t2(n, 1, {1, n / 2, n + 1});
  const auto r1 = run(false, x1, t1);
  const auto r2 = run(true, x2, t2);
  EXPECT_GT(r1.first, 2);
  EXPECT_EQ(r1.first, r2.first);
  EXPECT_EQ(r1.second, r2.second);
  EXPECT_EQ(x1, x2);
  EXPECT_EQ(t1.dvmax, t2.dvmax);
  EXPECT_EQ(t1.locdv, t2.locdv);
  EXPECT_EQ(t1.drmax, t2.drmax);
  EXPECT_EQ(t1.locdr, t2.locdr);
}

INSTANTIATE_TEST_SUITE_P(Preconditioners, ImsKrylovSplitFactors,
                         ::testing::Values(MethodCase{1, IPC_ILU0, 0.0, 0, 0.0, true},
                                           MethodCase{1, IPC_MILU0, 0.97, 0, 0.0, true},
                                           MethodCase{2, IPC_ILU0, 0.0, 0, 0.0, false},
                                           MethodCase{2, IPC_MILU0, 0.97, 0, 0.0, false},
                                           MethodCase{2, IPC_ILUT, 0.0, 5, 1e-4, false}));

// ---------------------------------------------------------------------------------------------
// The inner convergence options, checked against the table applied to the recorded sequence of
// changes and residuals of the same iteration.

struct Step {
  double dx, rmax, l2;
};

// The figures after each of the first kmax iterations, from runs that never meet a criterion.
std::vector<Step> iteration_sequence(int method, int kmax) {
  std::vector<Step> seq;
  for (int k = 1; k <= kmax; ++k) {
    Csr m = test::laplacian_grid(6, 6, 1, 0.1);
    std::vector<double> rhs = test_rhs(m.neq), x(m.neq, 0.0);
    Track tr(m.neq);
    KernelRun r;
    r.method = method;
    r.itmax = k;
    r.dvclose = -1.0;
    r.rclose = -1.0;
    r.run(m, x, rhs, tr);
    EXPECT_EQ(r.innerit, k);
    double ss = 0.0;
    for (double v : r.d) ss += v * v;
    seq.push_back({tr.dvmax[0], tr.drmax[0], std::sqrt(ss)});
  }
  return seq;
}

// The table: returns the iteration that stops and the flag it returns.
std::pair<int, int> table_outcome(int opt, const std::vector<Step>& seq, double dvclose, double rclose, double l2norm0,
                                  double epfact, int itmax) {
  for (int k = 1; k <= itmax; ++k) {
    const Step& s = seq[k - 1];
    const double dv = std::fabs(s.dx);
    const bool crit0 = dv <= dvclose && std::fabs(s.rmax) <= rclose;
    int res = 0;
    switch (opt) {
      case 0:
        res = crit0 ? 1 : 0;
        break;
      case 1:
        res = crit0 ? (k == 1 ? 1 : -1) : 0;
        break;
      case 2:
        res = (dv <= dvclose || s.l2 <= rclose) ? 1 : (s.l2 <= l2norm0 * epfact ? -1 : 0);
        break;
      case 3:
        res = dv <= dvclose ? 1 : (s.l2 <= rclose * l2norm0 ? -1 : 0);
        break;
      case 4:
        res = (dv <= dvclose && s.l2 <= rclose) ? 1 : (s.l2 <= l2norm0 * epfact ? -1 : 0);
        break;
      default:
        break;
    }
    if (res != 0) return {k, res > 0 ? 1 : 0};
  }
  return {itmax, 0};
}

struct OptionCase {
  int opt;
  int dv_at;         // dvclose = |change| of this iteration (0: never met)
  int r_at;          // rclose = the residual measure of this iteration (0: never met, -1: always met)
  int ep_at;         // epfact = the relative L2 norm of this iteration (0: never met)
  int expect_stop;   // where the table stops on this system, as a check that the case means
  int expect_icnvg;  // what it is meant to show
};

class ImsInnerConvergence : public ::testing::TestWithParam<std::tuple<int, OptionCase>> {};

TEST_P(ImsInnerConvergence, FollowsTheTable) {
  const int method = std::get<0>(GetParam());
  const OptionCase c = std::get<1>(GetParam());
  const int itmax = 12;
  const std::vector<Step> seq = iteration_sequence(method, itmax);
  Csr m = test::laplacian_grid(6, 6, 1, 0.1);
  std::vector<double> rhs = test_rhs(m.neq), x(m.neq, 0.0);
  double l2norm0 = 0.0;
  for (double v : rhs) l2norm0 += v * v;
  l2norm0 = std::sqrt(l2norm0);
  const double up = 1.0 + 1e-12;  // a relative threshold met at its own iteration despite rounding
  const double dvclose = c.dv_at > 0 ? std::fabs(seq[c.dv_at - 1].dx) : -1.0;
  double rclose = c.r_at < 0 ? 1e30 : -1.0;
  if (c.r_at > 0) {
    rclose = c.opt >= 2 ? seq[c.r_at - 1].l2 : std::fabs(seq[c.r_at - 1].rmax);
    if (c.opt == 3) rclose = rclose / l2norm0 * up;
  }
  const double epfact = c.ep_at > 0 ? seq[c.ep_at - 1].l2 / l2norm0 * up : 1e-30;
  const auto expected = table_outcome(c.opt, seq, dvclose, rclose, l2norm0, epfact, itmax);
  EXPECT_EQ(expected.first, c.expect_stop);
  EXPECT_EQ(expected.second, c.expect_icnvg);

  Track tr(m.neq);
  KernelRun r;
  r.method = method;
  r.itmax = itmax;
  r.icnvgopt = c.opt;
  r.dvclose = dvclose;
  r.rclose = rclose;
  r.epfact = epfact;
  r.run(m, x, rhs, tr);
  EXPECT_EQ(r.innerit, expected.first);
  EXPECT_EQ(r.icnvg, expected.second);
}

INSTANTIATE_TEST_SUITE_P(
    Options, ImsInnerConvergence,
    ::testing::Combine(::testing::Values(1, 2),
                       ::testing::Values(
                           // 0: both criteria, the later of the two decides; no stop without them
                           OptionCase{0, 3, 5, 0, 5, 1}, OptionCase{0, 6, 2, 0, 6, 1}, OptionCase{0, 0, -1, 0, 12, 0},
                           // 1 STRICT: met on the first iteration converges, met later does not
                           OptionCase{1, 1, -1, 0, 1, 1}, OptionCase{1, 3, 3, 0, 3, 0},
                           // 2: either criterion converges; the reduction factor stops unconverged
                           OptionCase{2, 4, 0, 0, 4, 1}, OptionCase{2, 0, 5, 0, 5, 1}, OptionCase{2, 0, 0, 4, 4, 0},
                           OptionCase{2, 6, 0, 4, 4, 0},
                           // 3: the change converges; the relative residual stops unconverged
                           OptionCase{3, 5, 0, 0, 5, 1}, OptionCase{3, 0, 4, 0, 4, 0}, OptionCase{3, 7, 3, 0, 3, 0},
                           // 4: both criteria converge; the reduction factor stops unconverged
                           OptionCase{4, 3, 6, 0, 6, 1}, OptionCase{4, 0, 2, 3, 3, 0}, OptionCase{4, 2, 0, 5, 5, 0})));

TEST(ImsInnerConvergence, Option0StopsOnlyAtTheLimitWithoutCriteria) {
  Csr m = test::laplacian_grid(6, 6, 1, 0.1);
  std::vector<double> rhs = test_rhs(m.neq), x(m.neq, 0.0);
  Track tr(m.neq);
  KernelRun r;
  r.itmax = 4;
  r.dvclose = 0.0;
  r.rclose = 0.0;
  r.run(m, x, rhs, tr);
  EXPECT_EQ(r.innerit, 4);
  EXPECT_EQ(r.icnvg, 0);
}

TEST(ImsInnerConvergence, TestRoutineAssignsOnlyWhenACriterionIsMet) {
  struct Row {
    int opt, iiter;
    double dv, rn;
    int expect;
  };
  // dvclose 0.1, rclose 1.0, l2norm0 10, epfact 0.5; icnvg starts at 7 (untouched marker).
  const Row rows[] = {
      {0, 1, 0.1, -1.0, 1},  {0, 2, 0.11, 0.5, 7},  {0, 2, -0.05, 1.01, 7}, {1, 1, 0.05, 1.0, 1}, {1, 3, 0.05, 1.0, -1},
      {1, 3, 0.5, 1.0, 7},   {2, 4, 0.1, 99.0, 1},  {2, 4, 9.0, 1.0, 1},    {2, 4, 9.0, 5.0, -1}, {2, 4, 9.0, 5.1, 7},
      {3, 4, -0.1, 99.0, 1}, {3, 4, 9.0, 10.0, -1}, {3, 4, 9.0, 10.1, 7},   {4, 4, 0.1, 1.0, 1},  {4, 4, 0.1, 5.0, -1},
      {4, 4, 0.2, 0.5, -1},  {4, 4, 0.2, 6.0, 7},   {5, 1, 0.0, 0.0, 7},
  };
  for (const Row& r : rows) {
    int icnvg = 7;
    ims_test_cnvg(r.opt, icnvg, r.iiter, r.dv, r.rn, 10.0, 0.5, 0.1, 1.0);
    EXPECT_EQ(icnvg, r.expect) << "option " << r.opt << " dv " << r.dv << " rn " << r.rn;
  }
}

TEST(ImsKrylov, ZeroIterationLimitReturnsAtOnce) {
  for (int method : {1, 2}) {
    Csr m = test::laplacian_1d_fixed_ends(5);
    std::vector<double> x = {1, 2, 3, 4, 5};
    std::vector<double> rhs = m.times(x);  // the start vector solves the system exactly
    Track tr(5);
    KernelRun r;
    r.method = method;
    r.run(m, x, rhs, tr);
    EXPECT_EQ(r.icnvg, 1);
    EXPECT_EQ(r.innerit, 0);
    EXPECT_EQ(r.niterc, 0);
    EXPECT_EQ(x, (std::vector<double>{1, 2, 3, 4, 5}));
  }
}

TEST(ImsKrylov, EqualChangesKeepTheFirstRowAndItsSign) {
  // A diagonal system solved in one step: the changes are +-1 in every row.
  for (int method : {1, 2}) {
    Csr m = test::csr_from_dense({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    std::vector<double> rhs = {-1, 1, 1, -1}, x(4, 0.0);
    Track tr(4, 1, {1, 3, 5});  // two models of two rows
    KernelRun r;
    r.method = method;
    r.run(m, x, rhs, tr);
    EXPECT_EQ(tr.dvmax[0], -1.0);
    EXPECT_EQ(tr.locdv[0], 1);
    EXPECT_EQ(tr.dvmax[1], 1.0);
    EXPECT_EQ(tr.locdv[1], 3);
    EXPECT_EQ(r.icnvg, 1);
  }
}

TEST(ImsKrylov, PerModelFiguresFollowTheModelRows) {
  Csr m = test::laplacian_grid(4, 4, 1, 0.2);
  std::vector<double> rhs(16, 0.0), x(16, 0.0);
  rhs[2] = 5.0;    // model 1 (rows 1..10) gets the large residual
  rhs[13] = -0.5;  // model 2 (rows 11..16) a small one
  Track tr(16, 1, {1, 11, 17});
  KernelRun r;
  r.itmax = 1;
  r.run(m, x, rhs, tr);
  for (int mod = 0; mod < 2; ++mod) {
    const int lo = tr.start[mod], hi = tr.start[mod + 1] - 1;
    double best = 0.0;
    int loc = 0;
    for (int i = lo; i <= hi; ++i) {
      if (std::fabs(r.d[i - 1]) > std::fabs(best)) {
        best = r.d[i - 1];
        loc = i;
      }
    }
    EXPECT_EQ(tr.drmax[mod], best);
    EXPECT_EQ(tr.locdr[mod], loc);
  }
}

TEST(ImsKrylov, RecordsAreKeptOnlyWithMoreThanOneSlot) {
  for (int method : {1, 2}) {
    Csr m = test::laplacian_grid(5, 5, 1, 0.1);
    std::vector<double> rhs = test_rhs(25), x(25, 0.0);
    Track none(25, 1);
    KernelRun r0;
    r0.method = method;
    r0.itmax = 3;
    r0.dvclose = -1;
    r0.run(m, x, rhs, none);
    EXPECT_EQ(none.caccel[0], "");
    EXPECT_EQ(none.itinner[0], 0);

    std::fill(x.begin(), x.end(), 0.0);
    Track rec(25, 10);
    KernelRun r;
    r.method = method;
    r.itmax = 3;
    r.dvclose = -1;
    r.niterc = 4;  // earlier outer iterations of the step used records 1..4
    r.run(m, x, rhs, rec);
    EXPECT_EQ(r.niterc, 7);
    EXPECT_EQ(rec.caccel[3], "");
    for (int k = 5; k <= 7; ++k) {
      EXPECT_EQ(rec.itinner[k - 1], k - 4);
      EXPECT_EQ(rec.caccel[k - 1].size(), 31u);
      EXPECT_EQ(rec.cdvmax[k - 1], k == 7 ? rec.dvmax[0] : rec.cdvmax[k - 1]);
    }
    EXPECT_EQ(rec.clocdr[6], rec.locdr[0]);
    EXPECT_EQ(rec.cdrmax[6], rec.drmax[0]);
    const std::string& txt = rec.caccel[4];
    if (method == 1) {
      EXPECT_EQ(txt.substr(0, 15), txt.substr(0, 15));
      EXPECT_NE(txt.find_first_not_of(' '), std::string::npos);
      EXPECT_EQ(txt.substr(15), std::string(16, ' '));
      EXPECT_EQ(txt[0], ' ');  // G15.7 is right-justified in its 15 characters
    } else {
      const auto comma = txt.find(',');
      ASSERT_NE(comma, std::string::npos);
      EXPECT_NE(txt[0], ' ');  // each part left-adjusted
      EXPECT_NE(txt[comma + 1], ' ');
    }
  }
}

TEST(ImsKrylov, CgRecordTextIsTheStepLengthInGeneralNotation) {
  // One step on a diagonal system: alpha is exactly 1 with an exact preconditioner.
  Csr m = test::csr_from_dense({{2, 0}, {0, 2}});
  std::vector<double> rhs = {2, 4}, x(2, 0.0);
  Track rec(2, 5);
  KernelRun r;
  r.run(m, x, rhs, rec);
  EXPECT_EQ(rec.caccel[0], fmt_g(1.0, 15, 7) + std::string(16, ' '));
  Track rec2(2, 5);
  std::fill(x.begin(), x.end(), 0.0);
  KernelRun b;
  b.method = 2;
  b.run(m, x, rhs, rec2);
  EXPECT_EQ(rec2.caccel[0].substr(0, 4), "1.00");
  EXPECT_NE(rec2.caccel[0].find(','), std::string::npos);
}

TEST(ImsKrylov, OrthogonalizationRecomputesTheResidual) {
  // With NORTH 2 the residual after iteration 3 is recomputed from the matrix: it then equals
  // rhs - A x exactly.
  Csr m = test::laplacian_grid(6, 5, 2, 0.1);
  std::vector<double> rhs = test_rhs(m.neq), x(m.neq, 0.0);
  Track tr(m.neq);
  KernelRun r;
  r.itmax = 3;
  r.dvclose = -1;
  r.north = 2;
  r.run(m, x, rhs, tr);
  ASSERT_EQ(r.innerit, 3);
  std::vector<double> ax(m.neq);
  ims_matvec(m.nja(), m.neq, m.A(), view(x), view(ax), m.IA(), m.JA());
  for (int i = 0; i < m.neq; ++i) EXPECT_EQ(r.d[i], rhs[i] - ax[i]) << "row " << i + 1;
}

TEST(ImsKrylov, BicgstabReportsUnscaledFiguresAndCgScaledOnes) {
  // diag(4, 9): symmetric scaling gives factors 1/2 and 1/3 and the identity matrix.
  for (int method : {1, 2}) {
    Csr m = test::csr_from_dense({{4, 0}, {0, 9}});
    std::vector<double> rhs = {4, 18}, x(2, 0.0);
    std::vector<double> d1(2), d2(2);
    ims_scale(0, 1, 2, m.nja(), m.IA(), m.JA(), m.A(), view(x), view(rhs), view(d1), view(d2));
    EXPECT_EQ(m.a, (std::vector<double>{1.0, 1.0}));
    Track tr(2);
    KernelRun r;
    r.method = method;
    r.iscl = 1;
    r.dscale = d1;
    r.dscale2 = d2;
    r.itmax = 1;
    r.run(m, x, rhs, tr);
    // Scaled solution (2, 6), unscaled (1, 2).
    EXPECT_DOUBLE_EQ(tr.dvmax[0], method == 1 ? 6.0 : 2.0);
    ims_scale(1, 1, 2, m.nja(), m.IA(), m.JA(), m.A(), view(x), view(rhs), view(d1), view(d2));
    EXPECT_TRUE(test::near(std::vector<double>{1.0, 2.0}, x, 1e-14, 0.0));
  }
}

// ---------------------------------------------------------------------------------------------

TEST(ImsScale, ScaleThenUnscaleRestoresTheSystem) {
  for (int iscl : {1, 2}) {
    Csr m = test::convection_diffusion(5, 4, 1.5);
    const std::vector<double> a0 = m.a;
    std::vector<double> rhs = test_rhs(m.neq), x(m.neq, 0.25);
    const std::vector<double> rhs0 = rhs, x0 = x;
    std::vector<double> d1(m.neq), d2(m.neq);
    ims_scale(0, iscl, m.neq, m.nja(), m.IA(), m.JA(), m.A(), view(x), view(rhs), view(d1), view(d2));
    // The scaled system: A_s = D1 A D2, x_s = x / D2, b_s = D1 b.
    for (int i = 0; i < m.neq; ++i) {
      for (int k = m.ia[i] - 1; k < m.ia[i + 1] - 1; ++k)
        EXPECT_TRUE(test::near(a0[k] * d1[i] * d2[m.ja[k] - 1], m.a[k], 0.0, 1e-15));
      EXPECT_TRUE(test::near(x0[i] / d2[i], x[i], 0.0, 1e-15));
      EXPECT_TRUE(test::near(rhs0[i] * d1[i], rhs[i], 0.0, 1e-15));
    }
    if (iscl == 1) {
      for (int i = 0; i < m.neq; ++i) EXPECT_TRUE(test::near(1.0, std::fabs(m.a[m.ia[i] - 1]), 0.0, 1e-15));
    } else {
      for (int i = 0; i < m.neq; ++i) {  // unit column norms
        double s = 0.0;
        for (int r = 0; r < m.neq; ++r)
          for (int k = m.ia[r] - 1; k < m.ia[r + 1] - 1; ++k)
            if (m.ja[k] == i + 1) s += m.a[k] * m.a[k];
        EXPECT_TRUE(test::near(1.0, s, 0.0, 1e-14));
      }
    }
    ims_scale(1, iscl, m.neq, m.nja(), m.IA(), m.JA(), m.A(), view(x), view(rhs), view(d1), view(d2));
    EXPECT_TRUE(test::near(a0, m.a, 0.0, 1e-14));
    EXPECT_TRUE(test::near(rhs0, rhs, 0.0, 1e-14));
    EXPECT_TRUE(test::near(x0, x, 0.0, 1e-14));
  }
}

TEST(ImsScale, ZeroRowsColumnsAndDiagonalsKeepFactorOne) {
  // Row 2 and column 2 are all zero; row 3 has a zero diagonal.
  Csr m = test::csr_from_dense({{2, 0, 1}, {0, 0, 0}, {1, 0, 0}});
  std::vector<double> x(3, 1.0), rhs(3, 1.0), d1(3), d2(3);
  ims_scale(0, 2, 3, m.nja(), m.IA(), m.JA(), m.A(), view(x), view(rhs), view(d1), view(d2));
  EXPECT_EQ(d1[1], 1.0);
  EXPECT_EQ(d2[1], 1.0);
  Csr m1 = test::csr_from_dense({{4, 0, 1}, {0, 0, 0}, {1, 0, 0}});
  ims_scale(0, 1, 3, m1.nja(), m1.IA(), m1.JA(), m1.A(), view(x), view(rhs), view(d1), view(d2));
  EXPECT_EQ(d1[0], 0.5);
  EXPECT_EQ(d1[1], 1.0);
  EXPECT_EQ(d1[2], 1.0);
  for (double v : m1.a) EXPECT_TRUE(std::isfinite(v));
}

// The residual formed in the fingerprint's pass is the product's, and the fingerprint that of
// the values alone, whatever the count of values past the last group of four; a change of one
// value's bits anywhere changes it.
TEST(ImsVectorKernels, ResidualFingerprintIsTheFingerprintAndTheResidual) {
  // 3 nx - 2 entries: every remainder by 4.
  for (int nx : {3, 4, 5, 6, 40}) {
    Csr m = test::laplacian_grid(nx, 1, 1, 0.3);
    for (std::size_t k = 0; k < m.a.size(); ++k) m.a[k] *= 1.0 + 0.01 * static_cast<double>(k % 7);
    const int n = m.neq;
    std::vector<double> x(n), rhs(n), y(n), d(n, -1.0);
    for (int i = 0; i < n; ++i) {
      x[i] = std::cos(0.7 * i);
      rhs[i] = std::sin(0.4 * i) - 0.1;
    }
    ims_matvec(m.nja(), n, m.A(), view(x), view(y), m.IA(), m.JA());
    double sumsq = 0.0, rmax = 0.0, want_sumsq = 0.0, want_rmax = 0.0;
    for (int i = 0; i < n; ++i) {
      y[i] = rhs[i] - y[i];
      want_sumsq += y[i] * y[i];
      want_rmax = std::fmax(want_rmax, std::fabs(y[i]));
    }
    const std::uint64_t h =
        ims_residual_fingerprint(n, m.ia.data(), m.ja.data(), m.a.data(), x.data(), rhs.data(), d.data(), sumsq, rmax);
    EXPECT_EQ(h, ims_fingerprint(m.nja(), m.a.data())) << "nja " << m.nja();
    EXPECT_EQ(d, y);
    EXPECT_EQ(sumsq, want_sumsq);
    EXPECT_EQ(rmax, want_rmax);
    for (int k : {0, m.nja() / 2, m.nja() - 1}) {
      Csr c = m;
      c.a[k] = std::nextafter(c.a[k], 1e300);
      EXPECT_NE(ims_fingerprint(c.nja(), c.a.data()), h) << k;
    }
  }
}

TEST(ImsVectorKernels, NormResistsOverflowAndSkipsZeros) {
  std::vector<double> big = {3e200, 0.0, 4e200};
  EXPECT_TRUE(test::near(5e200, ims_norm2(3, view(big)), 0.0, 1e-15));
  std::vector<double> one = {-2.5};
  EXPECT_EQ(ims_norm2(1, view(one)), 2.5);
  EXPECT_EQ(ims_norm2(0, view(one)), 0.0);
  std::vector<int> ints = {5, -1, 3, 3, 0};
  ims_sort_int(5, view(ints));
  EXPECT_EQ(ints, (std::vector<int>{-1, 0, 3, 3, 5}));
}

}  // namespace
}  // namespace qv
