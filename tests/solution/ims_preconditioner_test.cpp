#include "solution/ims_preconditioner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "solution/ims_test_systems.hpp"
#include "utilities/input_fixture.hpp"

namespace qv {
namespace {

using test::Csr;
using test::KernelRun;
using test::view;

using Dense = std::vector<std::vector<double>>;

// L (unit lower) times U from factors in the modified-sparse-row layout: positions 1..n the
// reciprocal pivots, row i's entries from lo(i) to hi(i), columns in idx.
Dense lu_product(int n, const std::vector<double>& f, const std::vector<int>& idx, const std::vector<int>& lo,
                 const std::vector<int>& hi) {
  Dense l(n, std::vector<double>(n, 0.0)), u = l, p = l;
  for (int i = 0; i < n; ++i) {
    l[i][i] = 1.0;
    u[i][i] = 1.0 / f[i];
    for (int k = lo[i]; k < hi[i]; ++k) {
      const int c = idx[k - 1] - 1;
      (c < i ? l[i][c] : u[i][c]) = f[k - 1];
    }
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) p[i][j] += l[i][k] * u[k][j];
  return p;
}

Dense ilu0_product(KernelRun& k, int n) {
  std::vector<int> lo(n), hi(n);
  for (int i = 0; i < n; ++i) {
    lo[i] = k.iapc[i];
    hi[i] = k.iapc[i + 1];
  }
  return lu_product(n, k.apc, k.japc, lo, hi);
}

Dense ilut_product(KernelRun& k, int n) {
  std::vector<int> lo(n), hi(n);
  for (int i = 0; i < n; ++i) {
    lo[i] = k.jlu[i];
    hi[i] = k.jlu[i + 1];
  }
  return lu_product(n, k.apc, k.jlu, lo, hi);
}

TEST(ImsPreconditioner, RowListsSortColumnsAndMarkTheUpperPart) {
  // Row 1 with unsorted columns, row 2 without off-diagonals, row 3 with a lower entry only.
  Csr m;
  m.neq = 3;
  m.ia = {1, 4, 5, 7};
  m.ja = {1, 3, 2, 2, 3, 1};
  m.a = {4, 1, 1, 4, 4, 1};
  std::vector<int> iapc(4), japc(6);
  ims_row_lists(3, 6, m.IA(), m.JA(), view(iapc), view(japc));
  EXPECT_EQ(iapc, (std::vector<int>{4, 6, 6, 7}));
  EXPECT_EQ(japc, (std::vector<int>{4, 6, 7, 2, 3, 1}));
}

TEST(ImsPreconditioner, SplitFactorsSeparateTheTrianglesAndPutTheNextRowLast) {
  // Row 1: upper columns 2 (the next row) and 3; row 2 without off-diagonals; row 3 a lower
  // entry only.
  Csr m;
  m.neq = 3;
  m.ia = {1, 4, 5, 7};
  m.ja = {1, 3, 2, 2, 3, 1};
  m.a = {4, 1, 1, 4, 4, 1};
  KernelRun k;
  k.factor(m);
  k.make_split(3);
  EXPECT_EQ(k.il, (std::vector<int>{1, 1, 1, 2}));
  EXPECT_EQ(k.jl, (std::vector<int>{1}));
  EXPECT_EQ(k.iu, (std::vector<int>{1, 3, 3, 3}));
  EXPECT_EQ(k.ju, (std::vector<int>{3, 2}));
  // APC positions 4, 5 hold row 1's columns 2 and 3, position 6 row 3's column 1.
  EXPECT_EQ(k.au, (std::vector<double>{k.apc[4], k.apc[3]}));
  EXPECT_EQ(k.al, (std::vector<double>{k.apc[5]}));
}

struct SplitCase {
  int ipc;
  double relax;
  bool symmetric;
};

class ImsSplitApply : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ImsSplitApply, GivesTheNumbersOfTheCompressedRowFactors) {
  const SplitCase c = GetParam();
  Csr m = c.symmetric ? test::laplacian_grid(5, 4, 3, 0.2) : test::convection_diffusion(7, 6, 1.5);
  KernelRun k;
  k.ipc = c.ipc;
  k.relax = c.relax;
  k.factor(m);
  const ImsIlu0Split lu = k.make_split(m.neq);
  std::vector<double> r(m.neq), z1(m.neq, 0.0), z2(m.neq, 0.0);
  for (int i = 0; i < m.neq; ++i) r[i] = std::cos(0.9 * i) - 0.3;
  ims_pc_ilu0_apply(m.nja(), m.neq, view(k.apc), view(k.iapc), view(k.japc), view(r), view(z1));
  ims_ilu0_split_apply(m.neq, view(k.apc), lu, view(r), view(z2));
  EXPECT_EQ(z1, z2);
  // And they are the incomplete factors' solve: L U z = r on a tridiagonal chain is exact.
  Csr chain = test::laplacian_1d_fixed_ends(8);
  KernelRun kc;
  kc.ipc = c.ipc;
  kc.factor(chain);
  const ImsIlu0Split lc = kc.make_split(8);
  std::vector<double> rc = {1, -2, 3, 0.5, 0, 7, -1, 2}, zc(8, 0.0);
  ims_ilu0_split_apply(8, view(kc.apc), lc, view(rc), view(zc));
  EXPECT_TRUE(test::near(test::dense_solve(chain.dense(), rc), zc, 1e-13, 0.0));
}

INSTANTIATE_TEST_SUITE_P(Factors, ImsSplitApply,
                         ::testing::Values(SplitCase{IPC_ILU0, 0.0, true}, SplitCase{IPC_MILU0, 0.97, true},
                                           SplitCase{IPC_ILU0, 0.0, false}, SplitCase{IPC_MILU0, 0.5, false}));

// The factorization straight into the solve-order layout is the compressed-row one copied
// over, bit for bit: with fill that the pattern keeps (a 9-point grid: every update of an upper
// entry), fill that MILU0 drops into the pivot, unsorted rows, and a bad pivot that stops it.
struct DirectCase {
  const char* name;
  int ipc;
  double relax;
};

class ImsDirectSplitFactor : public ::testing::TestWithParam<DirectCase> {};

Csr nine_point(int nx, int ny) {
  return test::csr_from_rows(nx * ny, [&](int i, std::vector<std::pair<int, double>>& row, double& diag) {
    const int x = (i - 1) % nx, y = (i - 1) / nx;
    diag = 9.0 + 0.1 * (i % 5);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int xx = x + dx, yy = y + dy;
        if ((dx || dy) && xx >= 0 && xx < nx && yy >= 0 && yy < ny)
          row.push_back({yy * nx + xx + 1, -1.0 - 0.05 * ((i + xx) % 3)});
      }
  });
}

TEST_P(ImsDirectSplitFactor, GivesTheFactorsOfTheCompressedRowPathBitForBit) {
  const DirectCase c = GetParam();
  std::vector<Csr> systems = {nine_point(6, 5), test::convection_diffusion(7, 6, 1.5),
                              test::laplacian_grid(5, 4, 3, 0.2)};
  // Rows with their columns out of order (as a reordered copy has them).
  Csr shuffled = nine_point(4, 4);
  for (int i = 0; i < shuffled.neq; ++i) {
    const int k0 = shuffled.ia[i] - 1, k1 = shuffled.ia[i + 1] - 1;
    std::reverse(shuffled.ja.begin() + k0, shuffled.ja.end() - (shuffled.nja() - k1));
    std::reverse(shuffled.a.begin() + k0, shuffled.a.end() - (shuffled.nja() - k1));
  }
  systems.push_back(shuffled);
  // A zero pivot in row 2: the factorization stops there.
  systems.push_back(test::csr_from_dense({{1, 1, 0, 0}, {1, 1, 3, 0}, {0, 3, 1, 1}, {0, 0, 1, 5}}));
  for (Csr& m : systems) {
    KernelRun k;
    k.ipc = c.ipc;
    k.relax = c.relax;
    k.factor(m);
    k.make_split(m.neq);
    const std::vector<double> old_l = k.al, old_u = k.au;

    int nl = 0, nu = 0;
    ims_ilu0_matrix_split_sizes(m.neq, m.IA(), m.JA(), nl, nu);
    ASSERT_EQ(nl, static_cast<int>(k.jl.size()));
    ASSERT_EQ(nu, static_cast<int>(k.ju.size()));
    std::vector<int> il(m.neq + 1), jl(nl), iu(m.neq + 1), ju(nu), iw(m.neq, 7);
    // The compressed-row path starts from zeros; a bad pivot leaves the later rows as they were.
    std::vector<double> al(nl, 0.0), au(nu, 0.0), piv(m.neq, 0.0), w(m.neq, 3.0);
    const ImsIlu0Split lu{view(il), view(jl), view(iu), view(ju), view(al), view(au)};
    ims_ilu0_matrix_split_pattern(m.neq, m.IA(), m.JA(), lu);
    EXPECT_EQ(il, k.il);
    EXPECT_EQ(jl, k.jl);
    EXPECT_EQ(iu, k.iu);
    EXPECT_EQ(ju, k.ju);
    int flag = 0;
    ims_ilu0_split_factor(m.neq, m.A(), m.IA(), m.JA(), view(piv), lu, view(iw), view(w), c.relax, flag, 0.0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(piv, std::vector<double>(k.apc.begin(), k.apc.begin() + m.neq)) << c.name;
    EXPECT_EQ(al, old_l) << c.name;
    EXPECT_EQ(au, old_u) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImsDirectSplitFactor,
                         ::testing::Values(DirectCase{"ILU0", IPC_ILU0, 0.0}, DirectCase{"MILU0", IPC_MILU0, 0.97},
                                           DirectCase{"MILU0 full", IPC_MILU0, 1.0}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

TEST(ImsPreconditioner, Ilu0MatchesTheMatrixOnItsPattern) {
  Csr m = test::convection_diffusion(5, 4, 1.0);
  KernelRun k;
  k.ipc = IPC_ILU0;
  k.factor(m);
  const Dense lu = ilu0_product(k, m.neq);
  const Dense a = m.dense();
  for (int i = 0; i < m.neq; ++i)
    for (int kk = m.ia[i] - 1; kk < m.ia[i + 1] - 1; ++kk) {
      const int j = m.ja[kk] - 1;
      EXPECT_NEAR(lu[i][j], a[i][j], 1e-13) << "entry " << i + 1 << "," << j + 1;
    }
}

TEST(ImsPreconditioner, Milu0WithFullRelaxationKeepsRowSums) {
  Csr m = test::laplacian_grid(4, 4, 2, 0.3);
  KernelRun k;
  k.ipc = IPC_MILU0;
  k.relax = 1.0;
  k.factor(m);
  const Dense lu = ilu0_product(k, m.neq);
  const Dense a = m.dense();
  bool some_fill = false;
  for (int i = 0; i < m.neq; ++i) {
    double sa = 0.0, slu = 0.0;
    for (int j = 0; j < m.neq; ++j) {
      sa += a[i][j];
      slu += lu[i][j];
      if (a[i][j] == 0.0 && std::fabs(lu[i][j]) > 1e-12) some_fill = true;
    }
    EXPECT_NEAR(sa, slu, 1e-12) << "row " << i + 1;
  }
  EXPECT_TRUE(some_fill);  // the fill was dropped from the pattern and moved to the diagonal
}

TEST(ImsPreconditioner, Ilu0OfATridiagonalMatrixIsExact) {
  Csr m = test::laplacian_1d_fixed_ends(9);
  KernelRun k;
  k.factor(m);
  std::vector<double> r = {1, -2, 3, 0.5, 0, 7, -1, 2, 4}, z(9, 0.0);
  ims_pc_apply(IPC_ILU0, m.nja(), 9, view(k.apc), view(k.iapc), view(k.japc), view(k.jlu), view(k.iw), view(r),
               view(z));
  EXPECT_TRUE(test::near(test::dense_solve(m.dense(), r), z, 1e-13, 0.0));
}

TEST(ImsPreconditioner, Milu0BadPivotStopsAtThatRowAndIsFactoredAgainUnrelaxed) {
  // Row 2 loses the fill of column 3; relaxing it onto the diagonal turns the pivot negative.
  Csr m = test::csr_from_dense({{1, 1, 1}, {1, 1.5, 0}, {1, 0, 5}});
  KernelRun k;
  k.ipc = IPC_MILU0;
  k.relax = 0.97;
  k.factor(m);  // sizes and pattern
  std::fill(k.apc.begin(), k.apc.end(), 42.0);
  int flag = 0;
  EXPECT_EQ(ims_pc_ilu0(m.nja(), 3, m.A(), m.IA(), m.JA(), view(k.apc), view(k.iapc), view(k.japc), view(k.iw),
                        view(k.w), 0.97, flag, 0.0),
            2);
  // Row 1 (pivot and its two upper entries at positions 4, 5) is refreshed; rows 2 and 3 are not.
  EXPECT_EQ(k.apc, (std::vector<double>{1.0, 42.0, 42.0, 1.0, 1.0, 42.0, 42.0}));
  // The factorization of the solver does the matrix again without relaxation, which takes it.
  std::fill(k.apc.begin(), k.apc.end(), 42.0);
  imslinearsub_pcu(0, m.nja(), 3, 3, m.nja(), IPC_MILU0, 0.97, m.A(), m.IA(), m.JA(), view(k.apc), view(k.iapc),
                   view(k.japc), view(k.iw), view(k.w), 0, 0.0, 1, 1, 1, view(k.jlu), view(k.jw), view(k.wlu));
  const std::vector<double> relaxed = k.apc;
  imslinearsub_pcu(0, m.nja(), 3, 3, m.nja(), IPC_ILU0, 0.0, m.A(), m.IA(), m.JA(), view(k.apc), view(k.iapc),
                   view(k.japc), view(k.iw), view(k.w), 0, 0.0, 1, 1, 1, view(k.jlu), view(k.jw), view(k.wlu));
  EXPECT_EQ(relaxed, k.apc);
  EXPECT_DOUBLE_EQ(k.apc[1], 1.0 / 0.5);
}

TEST(ImsPreconditioner, IlutWithoutDroppingIsTheExactFactorization) {
  Dense a = {{6, 1, 0, 2, 0}, {1, 7, 1, 0, 0}, {0, 2, 8, 1, 1}, {3, 0, 1, 9, 1}, {0, 1, 0, 2, 5}};
  Csr m = test::csr_from_dense(a);
  KernelRun k;
  k.ipc = IPC_ILUT;
  k.level = 5;
  k.droptol = 0.0;
  k.factor(m);
  const Dense lu = ilut_product(k, 5);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) EXPECT_NEAR(lu[i][j], a[i][j], 1e-13) << i + 1 << "," << j + 1;
  std::vector<double> r = {1, 2, 3, 4, 5}, z(5, 0.0);
  ilut_solve(5, view(r), view(z), view(k.apc), view(k.jlu), view(k.iw));
  EXPECT_TRUE(test::near(test::dense_solve(a, r), z, 1e-13, 0.0));
}

TEST(ImsPreconditioner, IlutLevelZeroIsADiagonalPreconditioner) {
  Csr m = test::convection_diffusion(4, 3, 1.0);
  KernelRun k;
  k.ipc = IPC_ILUT;
  k.level = 0;
  k.droptol = 1e-4;
  k.factor(m);
  std::vector<double> r(m.neq), z(m.neq, 0.0);
  for (int i = 0; i < m.neq; ++i) r[i] = 1.0 + i;
  ims_pc_apply(IPC_ILUT, m.nja(), m.neq, view(k.apc), view(k.iapc), view(k.japc), view(k.jlu), view(k.iw), view(r),
               view(z));
  for (int i = 0; i < m.neq; ++i) EXPECT_DOUBLE_EQ(z[i], r[i] / m.a[m.ia[i] - 1]);
}

TEST(ImsPreconditioner, SplitByMagnitudePutsTheLargestFirst) {
  std::vector<double> a = {0.1, -5.0, 2.0, 0.0, 3.0, -0.5};
  std::vector<int> ind = {1, 2, 3, 4, 5, 6};
  ilut_split_by_magnitude(6, a.data(), ind.data(), 3);
  std::vector<int> first(ind.begin(), ind.begin() + 3);
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (std::vector<int>{2, 3, 5}));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(std::vector<double>({0.1, -5.0, 2.0, 0.0, 3.0, -0.5})[ind[i] - 1], a[i]);
  const std::vector<double> before = a;
  ilut_split_by_magnitude(6, a.data(), ind.data(), 7);  // out of range: nothing
  EXPECT_EQ(a, before);
}

class ImsPcuTest : public test::InputFixture {};

TEST_F(ImsPcuTest, MilutRetriesWithAGrowingShiftAndReportsTheCount) {
  // Row 2 drops its lower entry (-1.002 against a pivot of 1e6); relaxing it onto the diagonal
  // leaves 1 - 1.002 + delta, bad until delta reaches about 0.0025: two retries.
  Csr m;
  m.neq = 2;
  m.ia = {1, 2, 4};
  m.ja = {1, 2, 1};
  m.a = {1e6, 1.0, -1.002};
  KernelRun k;
  k.ipc = IPC_MILUT;
  k.level = 1;
  k.droptol = 1e-4;
  k.relax = 1.0;
  k.factor(m);
  const int njapc = static_cast<int>(k.apc.size());
  imslinearsub_pcu(LST, 3, 2, 2, njapc, IPC_MILUT, 1.0, m.A(), m.IA(), m.JA(), view(k.apc), view(k.iapc), view(k.japc),
                   view(k.iw), view(k.w), 1, 1e-4, njapc, 4, 3, view(k.jlu), view(k.jw), view(k.wlu));
  const double delta = 1.5 * 0.0010000000474974513 + 0.0010000000474974513;
  EXPECT_DOUBLE_EQ(k.apc[1], 1.0 / (-1.002 + (delta + 1.0)));
  EXPECT_DOUBLE_EQ(k.apc[0], 1.0 / ((delta + 1.0) * 1e6));
  const std::vector<std::string> expect = {"", " MATRIX IS SEVERELY NON-DIAGONALLY DOMINANT.",
                                           " ADDED SMALL VALUE TO PIVOT 2 TIMES IN IMSLINEARSUB_PCU."};
  EXPECT_EQ(listing(), expect);
}

TEST_F(ImsPcuTest, IlutZeroRowEndsTheRun) {
  Csr m = test::csr_from_dense({{2, 1, 0}, {0, 0, 0}, {0, 1, 3}});
  KernelRun k;
  k.ipc = IPC_ILUT;
  k.level = 2;
  k.droptol = 1e-3;
  EXPECT_EQ(stop_status([&] { k.factor(m); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"ILUT ERROR:  ZERO ROW ENCOUNTERED."}));
  EXPECT_EQ(unit_errors(), (std::vector<std::string>{read_error_of("")}));
}

TEST(ImsPreconditioner, IlutStorageShortfallIsReported) {
  Csr m = test::convection_diffusion(3, 3, 1.0);
  std::vector<double> alu(12), wlu(10);
  std::vector<int> jlu(12), ju(9), jw(18);
  int ierr = 0, izero = 0;
  ilut_factor(9, m.A(), m.JA(), m.IA(), 3, 0.0, 0.0, view(alu), view(jlu), view(ju), 12, view(wlu), view(jw), ierr,
              izero, 0.0);
  EXPECT_EQ(ierr, -3);  // the first row's upper part already needs more than 12 positions
  ilut_factor(9, m.A(), m.JA(), m.IA(), -1, 0.0, 0.0, view(alu), view(jlu), view(ju), 12, view(wlu), view(jw), ierr,
              izero, 0.0);
  EXPECT_EQ(ierr, -4);
}

}  // namespace
}  // namespace qv
