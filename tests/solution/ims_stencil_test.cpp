#include "solution/ims_stencil.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "solution/ims_linear.hpp"
#include "solution/ims_test_systems.hpp"
#include "utilities/input_fixture.hpp"
#include "utilities/sim_messages.hpp"

namespace qv {
namespace {

using test::Csr;
using test::view;

// A 7-point (or 5-point) grid like laplacian_grid, with conductances that vary from face to face
// (the same both ways) by a factor up to e^spread, and `shift` off the diagonal.
Csr varied_grid(int nx, int ny, int nz, double shift, double spread = 2.0) {
  auto cond = [=](int a, int b) { return std::exp(spread * (std::fmod(0.37 * a + 0.61 * b, 1.7) / 1.7 - 0.5)); };
  return test::csr_from_rows(nx * ny * nz, [=](int i, std::vector<std::pair<int, double>>& row, double& diag) {
    const int c = i - 1;
    const int ix = c % nx, iy = (c / nx) % ny, iz = c / (nx * ny);
    double sum = 0.0;
    auto add = [&](int j) {
      const double v = cond(std::min(c, j), std::max(c, j));
      row.push_back({j + 1, v});
      sum += v;
    };
    if (iz > 0) add(c - nx * ny);
    if (iy > 0) add(c - nx);
    if (ix > 0) add(c - 1);
    if (ix < nx - 1) add(c + 1);
    if (iy < ny - 1) add(c + nx);
    if (iz < nz - 1) add(c + nx * ny);
    diag = -sum - shift;
  });
}

// A 1-D chain of n cells with neighbours at the offsets given (both ways), unit conductances.
Csr chain(int n, std::vector<int> offsets) {
  return test::csr_from_rows(n, [=](int i, std::vector<std::pair<int, double>>& row, double& diag) {
    std::vector<int> cols;
    for (int o : offsets) {
      if (i - o >= 1) cols.push_back(i - o);
      if (i + o <= n) cols.push_back(i + o);
    }
    std::sort(cols.begin(), cols.end());
    for (int c : cols) row.push_back({c, 1.0});
    diag = -static_cast<double>(cols.size()) - 0.5;
  });
}

struct DetectCase {
  const char* name;
  Csr m;
  bool fit;
  int o1, o2, o3;
};

std::vector<DetectCase> detect_cases() {
  std::vector<DetectCase> v;
  v.push_back({"Grid3d", test::laplacian_grid(5, 4, 3, 0.1), true, 1, 5, 20});
  v.push_back({"Grid2d", test::laplacian_grid(6, 4, 1, 0.1), true, 1, 6, 0});
  v.push_back({"Column", chain(9, {1}), true, 1, 0, 0});
  // Identity rows at the ends: row 2 is connected to row 1, row 1 to nothing.
  v.push_back({"OneSidedRows", test::laplacian_1d_fixed_ends(9), false, 0, 0, 0});
  // Two columns: offsets 1 and 2 = 1 + 1, yet no triangle (the end of a row is no neighbour of
  // the start of the next).
  v.push_back({"TwoColumns", test::laplacian_grid(2, 5, 1, 0.1), true, 1, 2, 0});
  // Neighbours at 1 and 2: cells i, i+1, i+2 are a triangle.
  v.push_back({"Triangle", chain(12, {1, 2}), false, 0, 0, 0});
  // Odd offsets never close a triangle, but four are too many.
  v.push_back({"FourOffsets", chain(20, {1, 3, 5, 7}), false, 0, 0, 0});
  v.push_back({"ThreeOddOffsets", chain(20, {1, 3, 7}), true, 1, 3, 7});
  Csr unsorted = test::laplacian_grid(4, 3, 2, 0.1);
  std::swap(unsorted.ja[unsorted.ia[5]], unsorted.ja[unsorted.ia[5] + 1]);  // row 6's first two off-diagonals
  v.push_back({"UnsortedRow", unsorted, false, 0, 0, 0});
  Csr diag_second = test::laplacian_grid(4, 3, 2, 0.1);
  std::swap(diag_second.ja[diag_second.ia[3] - 1], diag_second.ja[diag_second.ia[3]]);
  v.push_back({"DiagonalNotFirst", diag_second, false, 0, 0, 0});
  // Row 1 connected to row 3 but not row 3 to row 1.
  std::vector<std::vector<double>> d(4, std::vector<double>(4, 0.0));
  for (int i = 0; i < 4; ++i) d[i][i] = -3.0;
  d[0][1] = d[1][0] = d[1][2] = d[2][1] = d[2][3] = d[3][2] = 1.0;
  d[0][2] = 1.0;
  v.push_back({"AsymmetricPattern", test::csr_from_dense(d), false, 0, 0, 0});
  // Row 3 connected to row 1 but not row 1 to row 3: a lower entry without its upper twin.
  d[0][2] = 0.0;
  d[2][0] = 1.0;
  v.push_back({"LowerEntryWithoutTwin", test::csr_from_dense(d), false, 0, 0, 0});
  // A 4 x 3 grid whose first two cells are not connected: the first rows meet the offsets 4,
  // then 1, out of their order.
  std::vector<std::vector<double>> g(12, std::vector<double>(12, 0.0));
  for (int c = 0; c < 12; ++c) {
    g[c][c] = -4.0;
    if (c % 4 < 3 && c != 0) g[c][c + 1] = g[c + 1][c] = 1.0;
    if (c + 4 < 12) g[c][c + 4] = g[c + 4][c] = 1.0;
  }
  v.push_back({"OffsetsMetOutOfOrder", test::csr_from_dense(g), true, 1, 4, 0});
  return v;
}

class StencilDetect : public ::testing::TestWithParam<DetectCase> {};

TEST_P(StencilDetect, AcceptsTriangleFreeGridsOfThreeOffsetsAtMost) {
  DetectCase c = GetParam();
  std::vector<int> flags(static_cast<std::size_t>(c.m.neq), -1);
  ImsStencil s;
  s.flags = view(flags);
  const bool fit = ims_stencil_detect(c.m.neq, c.m.IA(), c.m.JA(), s);
  EXPECT_EQ(fit, c.fit);
  if (!fit) return;
  EXPECT_EQ(s.o1, c.o1);
  EXPECT_EQ(s.o2, c.o2);
  EXPECT_EQ(s.o3, c.o3);
  // The flags are the pattern: one bit per off-diagonal, named by its offset's place among the
  // offsets in ascending order.
  const int o[3] = {c.o1, c.o2, c.o3};
  for (int i = 1; i <= c.m.neq; ++i) {
    int expected = 0;
    for (int k = c.m.ia[i - 1] + 1; k < c.m.ia[i]; ++k) {
      const int col = c.m.ja[k - 1];
      const int slot = static_cast<int>(std::find(o, o + 3, std::abs(col - i)) - o);
      ASSERT_LT(slot, 3) << "row " << i;
      expected |= col > i ? STENCIL_UP1 << slot : STENCIL_LO1 >> slot;
    }
    EXPECT_EQ(flags[i - 1], expected) << "row " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Patterns, StencilDetect, ::testing::ValuesIn(detect_cases()),
                         [](const ::testing::TestParamInfo<DetectCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------------------------

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// One solver on a system of its own, solved for a sequence of matrices of one pattern.
struct SolveRun {
  std::vector<double> x;
  std::vector<int> inner;
  std::vector<bool> stencil;  // whether each solve was in stencil layout
  long long factorizations = 0;
  bool lower_kept = false;  // whether the stencil keeps its lower entries at the end
};

class StencilSolves : public test::InputFixture {
 protected:
  SolveRun solve_all(ImsLayout layout, const std::string& linear, std::vector<Csr> matrices) {
    ImsLayoutScope scope(layout);
    Csr m = matrices.front();
    int neq = m.neq;
    int nja = m.nja(), iprims = 0, imslinear = 0, nitermax = 0;
    std::vector<double> rhs(neq), x(neq, 0.0);
    for (int i = 0; i < neq; ++i) rhs[i] = std::sin(0.3 * i) - 0.2;
    ImsLinearDataType sol;
    const int iu = open_input("s" + std::to_string(++files_) + ".ims", "BEGIN LINEAR\n" + linear + "END LINEAR\n");
    sol.imslinear_ar("SLN_" + std::to_string(files_), iu, LST, iprims, 25, 1, imslinear, neq, nja, m.IA(), m.JA(),
                     m.A(), view(rhs), view(x), nitermax);
    SolveRun r;
    int kiter = 0;
    for (const Csr& next : matrices) {
      m.a = next.a;
      int icnvg = 0, in = 0;
      test::Track tr(neq);
      sol.imslinear_solve(icnvg, 1, ++kiter, in, tr.get());
      r.inner.push_back(in);
      r.stencil.push_back(sol.uses_stencil());
    }
    r.x = x;
    r.factorizations = sol.factorizations();
    r.lower_kept = sol.ST.keeps_lower();
    sol.imslinear_da();
    return r;
  }
  // Both layouts give the same numbers; returns the stencil run.
  SolveRun expect_same(const std::string& linear, const std::vector<Csr>& matrices) {
    const SolveRun rows = solve_all(ImsLayout::compressed_rows, linear, matrices);
    const SolveRun st = solve_all(ImsLayout::stencil_unfused, linear, matrices);
    EXPECT_TRUE(same_bits(rows.x, st.x)) << linear;
    EXPECT_EQ(rows.inner, st.inner) << linear;
    EXPECT_EQ(rows.factorizations, st.factorizations) << linear;
    for (bool b : rows.stencil) EXPECT_FALSE(b);
    return st;
  }
  int files_ = 0;
};

constexpr const char* kTight = "INNER_DVCLOSE 1e-12\nINNER_RCLOSE 1e-12\nINNER_MAXIMUM 60\n";

TEST_F(StencilSolves, GiveTheNumbersOfTheCompressedRowsForEachSetting) {
  const std::vector<Csr> ms = {varied_grid(6, 5, 4, 0.01), varied_grid(6, 5, 4, 0.01), varied_grid(6, 5, 4, 0.3)};
  for (const char* extra :
       {"", "RELAXATION_FACTOR 0.97\n", "LINEAR_ACCELERATION BICGSTAB\n", "SCALING_METHOD DIAGONAL\n",
        "SCALING_METHOD L2NORM\nLINEAR_ACCELERATION BICGSTAB\n", "NUMBER_ORTHOGONALIZATIONS 4\n"}) {
    const SolveRun st = expect_same(std::string(kTight) + extra, ms);
    for (bool b : st.stencil) EXPECT_TRUE(b) << extra;
    EXPECT_EQ(st.factorizations, 2) << extra;  // the repeated matrix keeps its factors
  }
}

TEST_F(StencilSolves, AsymmetricMatricesKeepTheirLowerEntries) {
  // Convection-diffusion for BiCGSTAB; for CG a symmetric matrix, then one made asymmetric.
  expect_same(std::string(kTight) + "LINEAR_ACCELERATION BICGSTAB\n",
              {test::convection_diffusion(7, 6, 0.8), test::convection_diffusion(7, 6, 0.3)});
  Csr asym = varied_grid(5, 4, 3, 0.2);
  asym.a[asym.ia[7] - 1 + 1] *= 1.25;  // a lower entry of row 8
  const SolveRun st = expect_same(kTight, {varied_grid(5, 4, 3, 0.2), asym, asym});
  EXPECT_EQ(st.stencil, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(st.factorizations, 2);
  // After a solve of the same matrix again, whose check leaves the symmetry out.
  const SolveRun again = expect_same(kTight, {varied_grid(5, 4, 3, 0.2), varied_grid(5, 4, 3, 0.2), asym, asym});
  EXPECT_EQ(again.stencil, (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(again.factorizations, 2);
}

// Rows with all six neighbours are checked on a path of their own: an asymmetric entry, and a
// fixed cell (a row with zeros off the diagonal, which counts as symmetric), inside the grid.
TEST_F(StencilSolves, InnerRowsAreCheckedForSymmetryLikeTheOthers) {
  const int inner = 2 + 5 * 1 + 20 * 1;       // the cell (2, 1, 1), 0-based, of a 5 x 4 x 3 grid
  for (int entry = 1; entry <= 3; ++entry) {  // its lower entries of offsets 20, 5, 1
    Csr asym = varied_grid(5, 4, 3, 0.2);
    asym.a[asym.ia[inner] - 1 + entry] *= 1.25;
    const SolveRun a = expect_same(kTight, {asym, asym});
    EXPECT_EQ(a.stencil, (std::vector<bool>{true, true})) << entry;
    EXPECT_TRUE(a.lower_kept) << entry;
  }
  Csr fixed = varied_grid(5, 4, 3, 0.2);
  for (int k = fixed.ia[inner]; k < fixed.ia[inner + 1] - 1; ++k) fixed.a[k] = 0.0;
  const SolveRun f = expect_same(kTight, {fixed, fixed});
  EXPECT_EQ(f.stencil, (std::vector<bool>{true, true}));
  EXPECT_EQ(f.factorizations, 1);
  EXPECT_FALSE(f.lower_kept);
  EXPECT_FALSE(expect_same(kTight, {varied_grid(5, 4, 3, 0.2)}).lower_kept);
}

// A matrix that differs from the one held in one entry of a row with all six neighbours, or in
// one connection both ways (both ends having all six), is factored again, by CG and by BiCGSTAB.
TEST_F(StencilSolves, AChangeInAnInnerRowIsSeen) {
  const int inner = 2 + 6 * 2 + 36 * 2;  // the cell (2, 2, 2), 0-based, of a 6 x 6 x 6 grid
  const Csr held = varied_grid(6, 6, 6, 0.2);
  auto scale = [](Csr& m, int i, int j) {
    for (int k = m.ia[i]; k < m.ia[i + 1] - 1; ++k)
      if (m.ja[k] == j + 1) m.a[k] *= 1.25;
  };
  for (int offset : {-36, -6, -1, 1, 6, 36}) {
    for (bool both_ways : {false, true}) {
      Csr changed = held;
      scale(changed, inner, inner + offset);
      if (both_ways) scale(changed, inner + offset, inner);
      for (const char* extra : {"", "LINEAR_ACCELERATION BICGSTAB\n"}) {
        const SolveRun st = expect_same(std::string(kTight) + extra, {held, changed, changed});
        EXPECT_EQ(st.factorizations, 2) << offset << " " << both_ways << " " << extra;
      }
    }
  }
}

// Relaxation under diagonal scaling: the first matrix (diagonally dominant) factors through, the
// second meets a bad pivot part-way and is factored again without relaxation, in both layouts
// alike; the solver stays in the stencil layout.
TEST_F(StencilSolves, ARelaxedFactorizationThatMeetsABadPivotIsDoneAgainUnrelaxed) {
  const std::string scaled = std::string(kTight) + "SCALING_METHOD DIAGONAL\n";
  const std::string relaxed = scaled + "RELAXATION_FACTOR 0.97\n";
  const int warnings = sim_count_warnings();
  const SolveRun st = expect_same(relaxed, {varied_grid(6, 5, 4, 5.0, 1.0), varied_grid(6, 5, 4, 0.0, 7.0),
                                            varied_grid(6, 5, 4, 0.0, 7.0), varied_grid(6, 5, 4, 0.5, 6.0)});
  EXPECT_EQ(st.stencil, (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(sim_count_warnings(), warnings + 2);  // one warning per solver, its count updated
  // Each such matrix gets the factors, and so the numbers, of the unrelaxed factorization.
  const SolveRun a = solve_all(ImsLayout::stencil_unfused, relaxed, {varied_grid(6, 5, 4, 0.0, 7.0)});
  const SolveRun b = solve_all(ImsLayout::stencil_unfused, scaled, {varied_grid(6, 5, 4, 0.0, 7.0)});
  EXPECT_TRUE(same_bits(a.x, b.x));
  EXPECT_EQ(a.inner, b.inner);
}

// A matrix whose second pivot cancels exactly, so that no factorization takes it, relaxed or
// not (the first cell's other faces carry nothing, so no fill is dropped into it): the solver
// turns to the compressed rows, whose factors start as those of the last matrix that factored
// through, exactly as if it had held the compressed rows from the start.
Csr zero_second_pivot(Csr m, int nx, int nxy) {
  auto at = [&](int i, int j) -> double& {
    for (int k = m.ia[i] - 1; k < m.ia[i + 1] - 1; ++k)
      if (m.ja[k] == j + 1) return m.a[k];
    throw std::logic_error("no such entry");
  };
  for (int j : {nx, nxy}) at(0, j) = at(j, 0) = 0.0;
  at(1, 1) = at(0, 1) * ((0.0 + at(1, 0)) * (1.0 / at(0, 0)));
  return m;
}

TEST_F(StencilSolves, AMatrixNoFactorizationTakesLeavesTheStencilLayout) {
  const Csr good = varied_grid(6, 5, 4, 5.0, 1.0);
  const Csr zero = zero_second_pivot(varied_grid(6, 5, 4, 0.5, 2.0), 6, 30);
  for (const char* extra : {"", "RELAXATION_FACTOR 0.97\n"}) {
    const SolveRun st = expect_same(std::string(kTight) + extra, {good, zero, zero, varied_grid(6, 5, 4, 0.5, 6.0)});
    EXPECT_EQ(st.stencil, (std::vector<bool>{true, false, false, false})) << extra;
  }
}

// The fused loops (rho from the forward sweep, p formed in the back sweep) solve the same
// systems to the closure in about as many iterations.
TEST_F(StencilSolves, FusedLoopsSolveToTheClosure) {
  const std::vector<Csr> ms = {varied_grid(8, 7, 5, 0.001)};
  for (const char* extra : {"", "RELAXATION_FACTOR 0.99\n", "SCALING_METHOD DIAGONAL\n"}) {
    const std::string linear = std::string("INNER_DVCLOSE 1e-11\nINNER_RCLOSE 1e-10\nINNER_MAXIMUM 200\n") + extra;
    const SolveRun rows = solve_all(ImsLayout::compressed_rows, linear, ms);
    const SolveRun fused = solve_all(ImsLayout::automatic, linear, ms);
    ASSERT_EQ(rows.x.size(), fused.x.size());
    double worst = 0.0;
    for (std::size_t i = 0; i < rows.x.size(); ++i) worst = std::fmax(worst, std::fabs(rows.x[i] - fused.x[i]));
    EXPECT_LT(worst, 1e-8) << extra;
    EXPECT_LT(rows.inner[0], 200) << extra;
    EXPECT_NEAR(fused.inner[0], rows.inner[0], 1) << extra;
  }
}

}  // namespace
}  // namespace qv
