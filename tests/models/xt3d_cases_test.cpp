// End-to-end cases of the full-tensor formulation (XT3D) of the node-property-flow package: a
// rotated anisotropic tensor under a uniform gradient held on the edge of the grid, and a
// heterogeneous isotropic aquifer on which the full tensor must give the heads of the standard
// formulation, with and without barriers and Newton; and the input errors of a grid without
// the geometry the formulation needs.
#include <cmath>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

using test::RunResult;

class Xt3dCase : public test::ModelCase {
 protected:
  std::vector<double> solve(const std::string& what) {
    const RunResult r = run_keeping_heads();
    EXPECT_EQ(r.status, 0) << what << "\n" << r.listing;
    const auto it = r.heads.find("FLOW");
    if (it == r.heads.end()) {
      ADD_FAILURE() << what << ": no heads";
      return {};
    }
    return it->second;
  }
  static double worst_difference(const std::vector<double>& a, const std::vector<double>& b) {
    double w = 0.0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) w = std::max(w, std::fabs(a[i] - b[i]));
    return a.size() == b.size() ? w : 1e30;
  }
};

// The tensor case: 11 x 11 cells of 10 m, K 2 at 45 degrees with K22 0.2, h = 100 + 0.3 x - 0.2 y
// held in the edge cells.
constexpr int kN = 11;
constexpr double kDx = 10.0;
double linear_head(int i, int j) {
  return 100.0 + 0.3 * (j - 0.5) * kDx - 0.2 * (kN - i + 0.5) * kDx;
}

TEST_F(Xt3dCase, RotatedTensorHoldsTheLinearFieldAndPassesItsFlux) {
  copy_case("xt3d_tensor");
  const auto h = solve("matrix variant");
  ASSERT_EQ(h.size(), static_cast<std::size_t>(kN * kN));
  double worst = 0.0;
  for (int i = 1; i <= kN; ++i)
    for (int j = 1; j <= kN; ++j) {
      const double e = linear_head(i, j);
      worst = std::max(worst, std::fabs(e - h[(i - 1) * kN + j - 1]));
      EXPECT_NEAR(e, h[(i - 1) * kN + j - 1], 1e-8) << "row " << i << " column " << j;
    }
  RecordProperty("worst_head_error", worst);
  EXPECT_NE(read_text("flow.lst").find(" XT3D is active."), std::string::npos);

  // q = -K grad h with K = [[1.1, 0.9], [0.9, 1.1]] (x east, y north); a face 10 m wide and
  // 10 m thick passes 100 q . n.
  const double gx = 0.3, gy = -0.2;
  const double qx = -(1.1 * gx + 0.9 * gy), qy = -(0.9 * gx + 1.1 * gy);
  const auto steps = read_budget("flow.cbc");
  ASSERT_EQ(steps.size(), 1u);
  const auto& f = steps[0].flowja;
  ASSERT_FALSE(f.empty());
  // Rows of the connection structure: each cell, then its north, west, east and south
  // neighbours where they exist.
  int p = 0;
  for (int i = 1; i <= kN; ++i)
    for (int j = 1; j <= kN; ++j) {
      ++p;  // the cell itself
      struct Nb {
        bool there;
        double nx, ny;
      };
      const Nb nbs[4] = {{i > 1, 0.0, 1.0}, {j > 1, -1.0, 0.0}, {j < kN, 1.0, 0.0}, {i < kN, 0.0, -1.0}};
      const bool inner = i > 1 && i < kN && j > 1 && j < kN;
      for (const Nb& nb : nbs) {
        if (!nb.there) continue;
        ++p;
        // Flow into the cell through the face whose outward normal is n: -100 q . n.
        if (inner) {
          EXPECT_NEAR(-100.0 * (qx * nb.nx + qy * nb.ny), f[p - 1], 1e-7) << "cell " << i << "," << j;
        }
      }
    }
  EXPECT_EQ(static_cast<std::size_t>(p), f.size());
}

TEST_F(Xt3dCase, RightHandSideVariantReachesTheSameHeads) {
  copy_case("xt3d_tensor");
  const auto matrix = solve("matrix variant");
  edit("flow.npf", "  XT3D\n", "  XT3D RHS\n");
  const auto rhs = solve("right-hand-side variant");
  EXPECT_LT(worst_difference(matrix, rhs), 1e-8);
}

struct IsotropicCase {
  const char* name;
  bool barriers;
  bool newton;
};

class Xt3dIsotropic : public Xt3dCase, public ::testing::WithParamInterface<IsotropicCase> {};

// Isotropic cells on an orthogonal grid have no transverse terms: the full tensor's heads are
// those of the standard formulation, barriers and the Newton formulation included.
TEST_P(Xt3dIsotropic, FullTensorGivesTheHeadsOfTheStandardFormulation) {
  const IsotropicCase& c = GetParam();
  copy_case("xt3d_isotropic");
  if (c.barriers) edit("flow.nam", "END PACKAGES", "  HFB6  flow.hfb\nEND PACKAGES");
  if (c.newton) edit("flow.nam", "BEGIN OPTIONS\n", "BEGIN OPTIONS\n  NEWTON\n");
  const auto standard = solve("standard");
  edit("flow.npf", "  SAVE_FLOWS\n", "  SAVE_FLOWS\n  XT3D\n");
  const auto full = solve("full tensor");
  const double w = worst_difference(standard, full);
  RecordProperty("worst_head_difference", w);
  EXPECT_LT(w, 1e-8);
  // The layer-1 heads lie inside the convertible cells, so their saturated thickness counts.
  for (std::size_t n = 0; n < 48 && n < full.size(); ++n) {
    EXPECT_GT(full[n], 0.0);
    EXPECT_LT(full[n], 10.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Xt3dIsotropic,
                         ::testing::Values(IsotropicCase{"plain", false, false}, IsotropicCase{"barriers", true, false},
                                           IsotropicCase{"newton", false, true},
                                           IsotropicCase{"newton_barriers", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The wall between columns 4 and 5 of layer 1 lowers the flow across it and raises the head
// difference between its two sides.
TEST_F(Xt3dCase, BarriersReduceTheFlowAcrossTheWall) {
  copy_case("xt3d_isotropic");
  edit("flow.npf", "  SAVE_FLOWS\n", "  SAVE_FLOWS\n  XT3D\n");
  auto across = [&]() {
    EXPECT_EQ(run().status, 0);
    const auto steps = read_budget("flow.cbc");
    const auto h = read_heads("flow.hds");
    if (steps.empty() || h.empty()) return std::pair<double, double>{0.0, 0.0};
    const auto& f = steps[0].flowja;
    // Cells are numbered layer by layer, row by row; each row of the connection structure
    // holds the cell, then its neighbours above, north, west, east, south and below.
    double q = 0.0, dh = 0.0;
    int p = 0;
    for (int n = 1; n <= 96; ++n) {
      const int k = (n - 1) / 48 + 1, r = (n - 1) % 48 / 8 + 1, j = (n - 1) % 8 + 1;
      ++p;
      const int neighbours[6] = {k > 1 ? n - 48 : 0, r > 1 ? n - 8 : 0, j > 1 ? n - 1 : 0,
                                 j < 8 ? n + 1 : 0,  r < 6 ? n + 8 : 0, k < 2 ? n + 48 : 0};
      for (int m : neighbours) {
        if (m == 0) continue;
        ++p;
        if (k == 1 && j == 4 && m == n + 1) q -= f[p - 1];  // out of (r, 4) into (r, 5)
      }
    }
    EXPECT_EQ(static_cast<std::size_t>(p), f.size());
    for (int r = 1; r <= 6; ++r) dh += h[0].values[(r - 1) * 8 + 3] - h[0].values[(r - 1) * 8 + 4];
    return std::pair<double, double>{q, dh};
  };
  const auto open = across();
  edit("flow.nam", "END PACKAGES", "  HFB6  flow.hfb\nEND PACKAGES");
  const auto walled = across();
  EXPECT_GT(open.first, 0.0);
  EXPECT_LT(walled.first, 0.5 * open.first);
  EXPECT_GT(walled.second, 2.0 * open.second);
}

// A grid without cell vertices, or without connection angles, cannot give the formulation its
// geometry: the run ends with the error naming the NPF file.
struct GridCase {
  const char* name;
  const char* extra;  // vertex blocks (with NVERT in DIMENSIONS when given)
  const char* error;
};

class Xt3dGrid : public Xt3dCase, public ::testing::WithParamInterface<GridCase> {};

TEST_P(Xt3dGrid, WithoutGeometryEndsTheRun) {
  const GridCase& c = GetParam();
  copy_case("xt3d_tensor");
  const bool vertices = std::string(c.extra).size() > 0;
  dir.write("flow.disu", std::string("BEGIN DIMENSIONS\n  NODES 2\n  NJA 4\n") + (vertices ? "  NVERT 6\n" : "") +
                             "END DIMENSIONS\nBEGIN GRIDDATA\n  TOP\n    CONSTANT 0.0\n  BOT\n    CONSTANT -10.0\n"
                             "  AREA\n    CONSTANT 100.0\nEND GRIDDATA\nBEGIN CONNECTIONDATA\n  IAC\n    CONSTANT 2\n"
                             "  JA\n    INTERNAL\n      1 2 2 1\n  IHC\n    CONSTANT 1\n  CL12\n    CONSTANT 5.0\n"
                             "  HWVA\n    CONSTANT 10.0\nEND CONNECTIONDATA\n" +
                             c.extra);
  edit("flow.nam", "  DIS6  flow.dis\n", "  DISU6  flow.disu\n");
  edit("flow.nam", "  CHD6  flow.chd\n", "");
  dir.write("flow.npf",
            "BEGIN OPTIONS\n  XT3D\nEND OPTIONS\nBEGIN GRIDDATA\n  ICELLTYPE\n    CONSTANT 0\n  K\n"
            "    CONSTANT 1.0\nEND GRIDDATA\n");
  const RunResult r = run();
  EXPECT_EQ(r.status, 2);
  // The report wraps long messages: compared with their blanks and line ends collapsed.
  auto collapse = [](const std::string& t) {
    std::string o;
    for (char ch : t) {
      const bool blank = ch == ' ' || ch == '\n';
      if (!(blank && !o.empty() && o.back() == ' ')) o += blank ? ' ' : ch;
    }
    return o;
  };
  EXPECT_NE(collapse(r.listing).find(collapse(c.error)), std::string::npos) << r.listing;
  EXPECT_NE(r.listing.find("ERROR OCCURRED WHILE READING FILE 'flow.npf'"), std::string::npos) << r.listing;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Xt3dGrid,
    ::testing::Values(
        GridCase{"no_vertices", "",
                 "Vertices not specified for discretization package, but XT3D is active: FLOW/XT3D. Vertices must be "
                 "specified in discretization package in order to use XT3D."},
        GridCase{"no_angles",
                 "BEGIN VERTICES\n  1 0.0 10.0\n  2 10.0 10.0\n  3 20.0 10.0\n  4 0.0 0.0\n  5 10.0 0.0\n"
                 "  6 20.0 0.0\nEND VERTICES\nBEGIN CELL2D\n  1 5.0 5.0 4 1 2 5 4\n  2 15.0 5.0 4 2 3 6 5\n"
                 "END CELL2D\n",
                 "ANGLDEGX is not specified in the DIS package, but XT3D is active: FLOW/XT3D. ANGLDEGX must be "
                 "provided in discretization package in order to use XT3D."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
