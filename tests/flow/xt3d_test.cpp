#include "flow/xt3d.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "flow/npf_fixture.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/sparse.hpp"

namespace qv {
namespace {

using test::near;

constexpr double kDeg = std::numbers::pi / 180.0;

// The conductivity tensor of principal values k1, k2, k3 whose axes are turned by the angles
// a1, a2, a3 (radians): K = sum k_i e_i e_i^T with the principal axes of the node-property-flow
// package.
struct Tensor {
  double k[3][3] = {};
  Tensor(double k1, double k2, double k3, double a1, double a2, double a3) {
    const double c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2), c3 = std::cos(a3),
                 s3 = std::sin(a3);
    const double e[3][3] = {{c1 * c2, s1 * c2, s2},
                            {c1 * s2 * s3 - s1 * c3, s1 * s2 * s3 + c1 * c3, -c2 * s3},
                            {-c1 * s2 * c3 - s1 * s3, c1 * s3 - s1 * s2 * c3, c2 * c3}};
    const double kv[3] = {k1, k2, k3};
    for (int a = 0; a < 3; ++a)
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) k[i][j] += kv[a] * e[a][i] * e[a][j];
  }
  // (K g) . v
  double flux_along(const double g[3], const double v[3]) const {
    double s = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) s += v[i] * k[i][j] * g[j];
    return s;
  }
};

// A flow package of model "GWF" driving the model's full-tensor object, on a structured grid,
// with the solution's pattern built as the solution builds it (every diagonal first, the grid's
// rows and the package's extended stencil, sorted) and the model's position map into it.
class Xt3dTest : public test::NpfFixture {
 protected:
  void TearDown() override {
    if (npf) npf->npf_da();
    npf.reset();
    if (xt3d) xt3d->xt3d_da();
    NpfFixture::TearDown();
  }
  // The package on an NPF6 file of that text, defined with the object, and the pattern.
  void read_xt3d(const std::string& text, int ingnc = 0) {
    const int u = open_input("model.npf", text);
    npf_cr(npf, "GWF", u, LST);
    xt3d_cr(xt3d, "GWF", u, LST);
    npf->npf_df(*dis, xt3d.get(), ingnc);
    const int n = nodes();
    SparseMatrix sp;
    sp.sparse_init(n, n, 4);
    for (int r = 1; r <= n; ++r) sp.sparse_addconnection(r, r, 1);
    dis->dis_ac(0, sp);
    npf->npf_ac(0, sp);
    sp.sparse_sort();
    sia.assign(static_cast<std::size_t>(n + 1), 0);
    sja.assign(static_cast<std::size_t>(sp.nnz), 0);
    int ierr = 0;
    sp.sparse_filliaja(sia, sja, ierr);
    ASSERT_EQ(ierr, 0);
    iasln.reset(sia.data(), n + 1);
    jasln.reset(sja.data(), sp.nnz);
    gidx.assign(static_cast<std::size_t>(nja()), 0);
    gmap.reset(gidx.data(), nja());
    dis->dis_mc(0, gmap, iasln, jasln);
    npf->npf_mc(0, iasln, jasln);
  }
  // The whole set-up: NPF file text and starting heads (an IC6 constant or array lines).
  void setup_xt3d(const std::string& text, const std::string& strt) {
    read_xt3d(text);
    start(strt);
    ar();
  }
  // Starting heads from a function of the cell centre (x, y, z).
  void heads_from(const std::function<double(double, double, double)>& f) {
    for (int n = 1; n <= nodes(); ++n) {
      double cx = 0.0, cy = 0.0;
      dis->get_cellxy(n, cx, cy);
      x(n) = f(cx, cy, 0.5 * (dis->top(n) + dis->bot(n)));
    }
  }
  int nnz() const { return static_cast<int>(sja.size()); }
  // The fill of one outer iteration (the saturations first), with the Newton terms when asked.
  void sfill(const Array1<double>& h, bool newton_terms = false) {
    npf->npf_cf(1, nodes(), h);
    sa.assign(static_cast<std::size_t>(nnz()), 0.0);
    sr.assign(static_cast<std::size_t>(nodes()), 0.0);
    samat.reset(sa.data(), nnz());
    srhs.reset(sr.data(), nodes());
    npf->npf_fc(1, nnz(), samat, gmap, srhs, h);
    if (newton_terms) npf->npf_fn(1, nnz(), samat, gmap, srhs, h);
  }
  // Row r of the filled system applied to h, less its right-hand side.
  double residual(int r, const Array1<double>& h) const {
    double s = -sr[static_cast<std::size_t>(r - 1)];
    for (int p = iasln(r); p < iasln(r + 1); ++p) s += sa[static_cast<std::size_t>(p - 1)] * h(jasln(p));
    return s;
  }
  double entry(int r, int c) const {
    for (int p = iasln(r); p < iasln(r + 1); ++p)
      if (jasln(p) == c) return sa[static_cast<std::size_t>(p - 1)];
    return 0.0;
  }
  std::vector<double> sflows(const Array1<double>& h) {
    npf->npf_cf(1, nodes(), h);
    return flows(h);
  }
  // Net inflow of every cell from its connection flows.
  std::vector<double> net(const std::vector<double>& f) {
    std::vector<double> q(static_cast<std::size_t>(nodes()), 0.0);
    for (int n = 1; n <= nodes(); ++n)
      for (int p = con().ia(n) + 1; p < con().ia(n + 1); ++p) q[static_cast<std::size_t>(n - 1)] += f[p - 1];
    return q;
  }
  // A cell none of whose faces is on the edge of the grid.
  bool interior(int n) {
    std::array<int, 3> kij{};
    dis->nodeu_to_array(dis->get_nodeuser(n), kij);
    const auto [k, i, j] = kij;
    const int nlay = *g().nlay;
    const bool inner_layer = nlay == 1 || (k > 1 && k < nlay);
    return inner_layer && i > 1 && i < *g().nrow && j > 1 && j < *g().ncol;
  }

  std::unique_ptr<Xt3dType> xt3d;
  std::vector<int> sia, sja, gidx;
  std::vector<double> sa, sr;
  Array1<int> iasln, jasln, gmap;
  Array1<double> samat, srhs;
};

std::string npf_options(const std::string& lines) {
  return "BEGIN OPTIONS\n" + lines + "END OPTIONS\n";
}

// ---- options and set-up -----------------------------------------------------------------------

struct OptionCase {
  const char* line;
  int ixt3d;
};

class Xt3dOption : public Xt3dTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(Xt3dOption, SelectsTheVariantAndHandsItToTheObject) {
  register_model();
  make_grid(1, 1, 3, 10.0, 10.0, {0.0});
  setup_xt3d(npf_options(GetParam().line) + test::npf_griddata(0, 1.0), "5.0");
  EXPECT_EQ(*npf->ixt3d, GetParam().ixt3d);
  EXPECT_EQ(*xt3d->ixt3d, GetParam().ixt3d);
  const auto lst = listing();
  EXPECT_NE(std::find(lst.begin(), lst.end(), "    XT3D FORMULATION IS SELECTED."), lst.end());
  // Without ANGLE1 the formulation turns the tensor by a zero first angle.
  EXPECT_NE(std::find(lst.begin(), lst.end(), "    XT3D IN USE, BUT ANGLE1 NOT SPECIFIED. SETTING ANGLE1 TO ZERO."),
            lst.end());
  EXPECT_EQ(*npf->iangle1, 1);
  EXPECT_EQ(values(npf->angle1), (std::vector<double>{0.0, 0.0, 0.0}));
  const auto active = listing_from(" XT3D is active.");
  ASSERT_GE(active.size(), 3u);
  EXPECT_EQ(active[1], "");
  EXPECT_EQ(active[2], "");
  EXPECT_TRUE(*xt3d->nozee);
  EXPECT_EQ(*xt3d->nbrmax, 2);
}

INSTANTIATE_TEST_SUITE_P(Table, Xt3dOption,
                         ::testing::Values(OptionCase{"  XT3D\n", 1}, OptionCase{"  xt3d rhs\n", 2},
                                           OptionCase{"  XT3D LATER\n", 1}));

TEST_F(Xt3dTest, IncompatibleOptionsAreAllReportedBeforeTheRunStops) {
  register_model();
  make_grid(1, 1, 3, 10.0, 10.0, {0.0});
  EXPECT_EQ(stop_status([&] {
              read_xt3d(npf_options("  XT3D\n  ALTERNATIVE_CELL_AVERAGING LOGARITHMIC\n  THICKSTRT\n  PERCHED\n"
                                    "  VARIABLECV\n") +
                        test::npf_griddata(0, 1.0));
            }),
            2);
  EXPECT_EQ(errors(), (std::vector<std::string>{
                          "ERROR IN NPF OPTIONS. ALTERNATIVE_CELL_AVERAGING OPTION CANNOT BE USED WITH XT3D OPTION.",
                          "ERROR IN NPF OPTIONS. THICKSTRT OPTION CANNOT BE USED WITH XT3D OPTION.",
                          "ERROR IN NPF OPTIONS. PERCHED OPTION CANNOT BE USED WITH XT3D OPTION.",
                          "ERROR IN NPF OPTIONS. VARIABLECV OPTION CANNOT BE USED WITH XT3D OPTION."}));
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.npf")});
}

TEST_F(Xt3dTest, GhostNodeCorrectionIsRefusedInTheDefinePhase) {
  register_model();
  make_grid(1, 1, 3, 10.0, 10.0, {0.0});
  EXPECT_EQ(stop_status([&] { read_xt3d(npf_options("  XT3D\n") + test::npf_griddata(0, 1.0), 1); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{"Error in model GWF.  The XT3D option cannot be used with the GNC "
                                               "Package."});
}

// The grid checks of the allocate-and-read step, each with a grid that lacks what it needs.
struct GridCheckCase {
  const char* name;
  bool no_vertices;
  bool no_angles;
  const char* error;
};

class Xt3dGridCheck : public Xt3dTest, public ::testing::WithParamInterface<GridCheckCase> {};

TEST_P(Xt3dGridCheck, EndsTheRunNamingTheFile) {
  const GridCheckCase& c = GetParam();
  register_model();
  make_grid(1, 2, 2, 10.0, 10.0, {0.0});
  if (c.no_vertices) *dis->icondir = 0;
  if (c.no_angles) *dis->con->ianglex = 0;
  read_xt3d(npf_options("  XT3D\n") + test::npf_griddata(0, 1.0));
  start("5.0");
  EXPECT_EQ(stop_status([&] { ar(); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{c.error});
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.npf")});
}

INSTANTIATE_TEST_SUITE_P(
    Table, Xt3dGridCheck,
    ::testing::Values(GridCheckCase{"vertices", true, true,
                                    "Vertices not specified for discretization package, but XT3D is active: GWF/XT3D. "
                                    "Vertices must be specified in discretization package in order to use XT3D."},
                      GridCheckCase{"angles", false, true,
                                    "ANGLDEGX is not specified in the DIS package, but XT3D is active: GWF/XT3D. "
                                    "ANGLDEGX must be provided in discretization package in order to use XT3D."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- extended stencil and permanent cells ------------------------------------------------------

TEST_F(Xt3dTest, ChainOfThreeCellsGetsTheNeighboursOfItsNeighbours) {
  register_model();
  make_grid(1, 1, 3, 10.0, 10.0, {0.0});
  setup_xt3d(npf_options("  XT3D\n") + test::npf_griddata(0, 1.0), "5.0");
  EXPECT_EQ(*xt3d->numextnbrs, 2);
  EXPECT_EQ(sja, (std::vector<int>{1, 2, 3, 2, 1, 3, 3, 1, 2}));
  EXPECT_EQ(values(xt3d->iax), (std::vector<int>{1, 2, 2, 3}));
  EXPECT_EQ(values(xt3d->jax), (std::vector<int>{3, 1}));
  EXPECT_EQ(values(xt3d->idxglox), (std::vector<int>{3, 8}));
  EXPECT_TRUE(*xt3d->lamatsaved);
  EXPECT_EQ(values(xt3d->iallpc), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(xt3d->amatpcx.size(), 2);
}

TEST_F(Xt3dTest, RightHandSideVariantKeepsTheGridPattern) {
  register_model();
  make_grid(1, 1, 3, 10.0, 10.0, {0.0});
  setup_xt3d(npf_options("  XT3D RHS\n") + test::npf_griddata(0, 1.0), "5.0");
  EXPECT_EQ(*xt3d->numextnbrs, 0);
  EXPECT_EQ(sja, (std::vector<int>{1, 2, 2, 1, 3, 3, 2}));
  EXPECT_TRUE(xt3d->iax.empty());
  EXPECT_TRUE(xt3d->jax.empty());
  EXPECT_FALSE(*xt3d->lamatsaved);
  EXPECT_TRUE(xt3d->iallpc.empty());
  EXPECT_TRUE(xt3d->amatpc.empty());
}

struct PermanentCase {
  const char* icelltype;
  std::vector<int> iallpc;  // empty: nothing is saved
};

class Xt3dPermanent : public Xt3dTest, public ::testing::WithParamInterface<PermanentCase> {};

TEST_P(Xt3dPermanent, CellsWithinTwoConnectionsOfAConvertibleCellAreComputedAnew) {
  register_model();
  const std::string types = GetParam().icelltype;
  make_grid(1, 1, static_cast<int>(std::count(types.begin(), types.end(), ' ')) + 1, 10.0, 10.0, {0.0});
  setup_xt3d(npf_options("  XT3D\n") + "BEGIN GRIDDATA\n  ICELLTYPE\n    INTERNAL\n      " + GetParam().icelltype +
                 "\n  K\n    CONSTANT 1.0\nEND GRIDDATA\n",
             "5.0");
  EXPECT_EQ(values(xt3d->iallpc), GetParam().iallpc);
  EXPECT_EQ(*xt3d->lamatsaved, !GetParam().iallpc.empty());
  EXPECT_EQ(xt3d->amatpc.size(), GetParam().iallpc.empty() ? 0 : nja());
}

INSTANTIATE_TEST_SUITE_P(Table, Xt3dPermanent,
                         ::testing::Values(PermanentCase{"0 0 0 0", {1, 1, 1, 1}},
                                           // A lower-numbered convertible neighbour counts as well.
                                           PermanentCase{"1 0 0 0", {0, 0, 1, 1}},
                                           PermanentCase{"0 0 1 0 0 0", {0, 0, 0, 0, 1, 1}},
                                           PermanentCase{"1 1 1 1", {}}));

// Two layers of 2 x 2 cells and a tensor dipping with the second angle (so that horizontal
// connection vectors follow the saturations); only cell 1 is convertible, half full. Every
// cell's row of the filled matrix must pass the flows that the flow step computes at the same
// heads: no saved coefficient may lag the saturation of a convertible neighbour.
TEST_F(Xt3dTest, SavedCoefficientsNeverLagAConvertibleNeighbour) {
  register_model();
  make_grid(2, 2, 2, 10.0, 10.0, {0.0, -10.0}, 10.0);
  read_xt3d(npf_options("  XT3D\n") +
            "BEGIN GRIDDATA\n  ICELLTYPE\n    INTERNAL\n      1 0 0 0 0 0 0 0\n  K\n    CONSTANT 3.0\n"
            "  K22\n    CONSTANT 1.0\n  K33\n    CONSTANT 0.5\n  ANGLE1\n    CONSTANT 30.0\n  ANGLE2\n"
            "    CONSTANT 25.0\n  ANGLE3\n    CONSTANT 10.0\nEND GRIDDATA\n");
  start("0.0");
  const std::vector<double> h = {5.0, 12.0, 11.0, 13.0, 9.0, 10.5, 8.0, 12.5};
  for (int n = 1; n <= nodes(); ++n) x(n) = h[n - 1];
  ar();
  EXPECT_EQ(values(xt3d->iallpc), (std::vector<int>{0, 0, 0, 1, 0, 1, 1, 1}));
  const auto q = net(sflows(x));
  sfill(x);
  for (int r = 1; r <= nodes(); ++r) EXPECT_TRUE(near(q[r - 1], residual(r, x), 1e-10, 1e-10)) << "row " << r;
}

// A dispersion object saves every coefficient; in its right-hand-side variant it still gets the
// extended stencil, so its fill is the whole matrix of the flow object's matrix variant.
TEST_F(Xt3dTest, DispersionObjectSavesEveryCoefficientInBothVariants) {
  register_model();
  make_grid(2, 3, 3, 10.0, 8.0, {0.0, -10.0}, 10.0);
  setup_xt3d(npf_options("  XT3D\n") +
                 "BEGIN GRIDDATA\n  ICELLTYPE\n    CONSTANT 0\n  K\n    CONSTANT 3.0\n  K22\n    CONSTANT 1.0\n"
                 "  K33\n    CONSTANT 0.5\n  ANGLE1\n    CONSTANT 30.0\n  ANGLE2\n    CONSTANT 25.0\n  ANGLE3\n"
                 "    CONSTANT 10.0\nEND GRIDDATA\n",
             "5.0");
  sfill(x);
  const std::vector<double> flow = sa;

  std::unique_ptr<Xt3dType> disp;
  xt3d_cr(disp, "GWT", 0, LST, true);
  *disp->ixt3d = 2;
  disp->xt3d_df(*dis);
  SparseMatrix sp;
  sp.sparse_init(nodes(), nodes(), 4);
  for (int r = 1; r <= nodes(); ++r) sp.sparse_addconnection(r, r, 1);
  dis->dis_ac(0, sp);
  disp->xt3d_ac(0, sp);
  sp.sparse_sort();
  std::vector<int> ia2(static_cast<std::size_t>(nodes() + 1)), ja2(static_cast<std::size_t>(sp.nnz));
  int ierr = 0;
  sp.sparse_filliaja(ia2, ja2, ierr);
  EXPECT_EQ(ja2, sja);
  disp->xt3d_mc(0, iasln, jasln);
  disp->xt3d_ar(ibound, npf->k11, npf->ik33, npf->k33, npf->sat, npf->ik22, npf->k22, npf->iangle1, npf->iangle2,
                npf->iangle3, npf->angle1, npf->angle2, npf->angle3);
  EXPECT_TRUE(*disp->lamatsaved);
  EXPECT_EQ(values(disp->iallpc), std::vector<int>(static_cast<std::size_t>(nodes()), 1));
  disp->xt3d_fcpc(nodes(), false);
  std::vector<double> a(static_cast<std::size_t>(nnz()), 0.0), r(static_cast<std::size_t>(nodes()), 0.0);
  disp->xt3d_fc(1, nnz(), Array1<double>(a.data(), nnz()), gmap, Array1<double>(r.data(), nodes()), x);
  EXPECT_TRUE(near(flow, a, 1e-12, 1e-12));
  EXPECT_EQ(r, std::vector<double>(static_cast<std::size_t>(nodes()), 0.0));
  disp->xt3d_da();
}

// ---- flux terms of one connection ---------------------------------------------------------------

// A side with one neighbour straight along the connection (a two-point flux).
struct OneNeighbourSide {
  std::vector<int> ib{2};
  std::vector<double> u{1.0, 0.0, 0.0}, nv{1.0, 0.0, 0.0}, d{0.5}, dn{0.5};
  Xt3dSide s;
  explicit OneNeighbourSide(double k) {
    s.nconn = 1;
    s.i1 = 1;
    s.nb.reset(ib.data(), 1);
    s.u.reset(u.data(), 3, 1);
    s.nv.reset(nv.data(), 3, 1);
    s.d.reset(d.data(), 1);
    s.dn.reset(dn.data(), 1);
    for (int i = 0; i < 3; ++i) s.k[i][i] = k;
  }
};

struct Work {
  std::vector<double> buf = std::vector<double>(12, 0.0);
  Xt3dScratch w;
  std::vector<double> c0 = {9.0}, c1 = {9.0};
  Work() {
    w.r.reset(buf.data(), 1, 3);
    for (auto [a, i] :
         {std::pair<Array1<double>*, int>{&w.w2, 3}, {&w.w3, 4}, {&w.a2, 5}, {&w.a3, 6}, {&w.b0, 7}, {&w.b1, 8}})
      a->reset(buf.data() + i, 1);
  }
};

struct TermsCase {
  const char* name;
  double k0, k1, ar01, ar10;
  double c01;
};

class Xt3dTerms : public ::testing::TestWithParam<TermsCase> {};

TEST_P(Xt3dTerms, TwoPointCases) {
  const TermsCase& c = GetParam();
  OneNeighbourSide s0(c.k0), s1(c.k1);
  Work w;
  double c01 = -1.0;
  xt3d_qnm_terms(1, s0.s, s1.s, c.ar01, c.ar10, 1.0e-10, c01, Array1<double>(w.c0.data(), 1),
                 Array1<double>(w.c1.data(), 1), w.w);
  EXPECT_TRUE(near(c.c01, c01, 1e-14, 1e-14));
  EXPECT_EQ(w.c0[0], 0.0);
  EXPECT_EQ(w.c1[0], 0.0);
}

INSTANTIATE_TEST_SUITE_P(Table, Xt3dTerms,
                         ::testing::Values(
                             // Unit cells side by side: A0 = A1 = 2, the two-point conductance k area / length.
                             TermsCase{"unit_cells", 1.0, 1.0, 1.0, 1.0, 1.0},
                             // Isotropic: the series conductance A0 A1 / (A0 + A1) of A = area k / d.
                             TermsCase{"series", 2.0, 6.0, 3.0, 1.5, (12.0 * 18.0) / (12.0 + 18.0)},
                             // A dry side without Newton: nothing, whatever the other side's area.
                             TermsCase{"dry_side", 1.0, 1.0, 0.0, 1.0, 0.0},
                             // A vanishing sum of the two normal coefficients: all weight on side 0, C01 = A1.
                             TermsCase{"vanishing_sum", 1.0, -1.0, 1.0, 1.0, -2.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the full tensor on a uniform gradient ----------------------------------------------------

// A grid, a rotated tensor and a linear head field: every face of a cell away from the grid's
// edges passes (K grad h) . n times its area, and the cell's equation balances.
struct GradientCase {
  const char* name;
  int nlay, nrow, ncol;
  double delr, delc;
  std::vector<double> botm;
  double top;
  double k1, k2, k3, a1, a2, a3;  // angles in degrees; a2 < 0: no second or third angle given
  double gx, gy, gz;
  int icelltype;
  const char* variant;  // "XT3D" or "XT3D RHS"
  int inewton;
};

class Xt3dGradient : public Xt3dTest, public ::testing::WithParamInterface<GradientCase> {};

TEST_P(Xt3dGradient, InteriorFacesPassTheFullTensorFlux) {
  const GradientCase& c = GetParam();
  register_model(c.inewton);
  make_grid(c.nlay, c.nrow, c.ncol, c.delr, c.delc, c.botm, c.top);
  std::string grid = "BEGIN GRIDDATA\n  ICELLTYPE\n    CONSTANT " + std::to_string(c.icelltype) +
                     "\n  K\n    CONSTANT " + std::to_string(c.k1) + "\n  K22\n    CONSTANT " + std::to_string(c.k2) +
                     "\n  K33\n    CONSTANT " + std::to_string(c.k3) + "\n  ANGLE1\n    CONSTANT " +
                     std::to_string(c.a1) + "\n";
  if (c.a2 >= 0.0)
    grid +=
        "  ANGLE2\n    CONSTANT " + std::to_string(c.a2) + "\n  ANGLE3\n    CONSTANT " + std::to_string(c.a3) + "\n";
  grid += "END GRIDDATA\n";
  read_xt3d(npf_options("  " + std::string(c.variant) + "\n  SAVE_SPECIFIC_DISCHARGE\n") + grid);
  start("0.0");
  heads_from([&](double px, double py, double pz) { return 100.0 + c.gx * px + c.gy * py + c.gz * pz; });
  ar();
  EXPECT_EQ(*xt3d->lamatsaved, c.icelltype == 0 && std::string(c.variant) == "XT3D");

  const Tensor kt(c.k1, c.k2, c.k3, c.a1 * kDeg, std::max(c.a2, 0.0) * kDeg, std::max(c.a3, 0.0) * kDeg);
  const double grad[3] = {c.gx, c.gy, c.gz};
  const std::vector<double> f = sflows(x);
  sfill(x, c.inewton != 0);
  npf->npf_calc_spdis(Array1<double>(const_cast<double*>(f.data()), nja()));
  int checked = 0;
  for (int n = 1; n <= nodes(); ++n) {
    if (!interior(n)) continue;
    ++checked;
    double xn, yn, xm, ym;
    dis->get_cellxy(n, xn, yn);
    const double zn = 0.5 * (dis->top(n) + dis->bot(n));
    for (int p = con().ia(n) + 1; p < con().ia(n + 1); ++p) {
      const int m = con().ja(p);
      dis->get_cellxy(m, xm, ym);
      const double zm = 0.5 * (dis->top(m) + dis->bot(m));
      double v[3] = {xm - xn, ym - yn, zm - zn};
      const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      for (double& vi : v) vi /= len;
      const int jj = con().jas(p);
      const double area = con().ihc(jj) == 0 ? con().hwva(jj) : con().hwva(jj) * (dis->top(n) - dis->bot(n));
      EXPECT_TRUE(near(kt.flux_along(grad, v) * area, f[p - 1], 1e-11, 1e-10)) << "cell " << n << " to " << m;
    }
    EXPECT_TRUE(near(0.0, residual(n, x), 1e-9, 0.0)) << "cell " << n;
    for (int i = 0; i < 3; ++i) {
      const double e[3] = {i == 0 ? 1.0 : 0.0, i == 1 ? 1.0 : 0.0, i == 2 ? 1.0 : 0.0};
      const double q = -kt.flux_along(grad, e);
      if (i < 2 || c.nlay > 1) {
        // The vertical average weighs its faces with a relative margin of 1e-10.
        EXPECT_TRUE(near(q, npf->spdis(i + 1, n), 1e-11, 1e-9)) << "cell " << n << " q" << i;
      }
    }
  }
  EXPECT_GT(checked, 0);
  // Each connection's flow is seen with opposite signs from its two cells.
  for (int n = 1; n <= nodes(); ++n)
    for (int p = con().ia(n) + 1; p < con().ia(n + 1); ++p) EXPECT_EQ(f[p - 1], -f[con().isym(p) - 1]);
}

const std::vector<double> kOneLayer = {0.0};
const std::vector<double> kThreeLayers = {20.0, 10.0, 0.0};

INSTANTIATE_TEST_SUITE_P(
    Table, Xt3dGradient,
    ::testing::Values(
        // One layer, the first axis at 45 degrees, K22/K11 = 0.1; saved coefficients.
        GradientCase{
            "plane_confined", 1, 7, 7, 10.0, 6.0, kOneLayer, 10.0, 2.0, 0.2, 2.0, 45.0, -1.0, -1.0, 0.3, -0.2, 0.0, 0,
            "XT3D",           0},
        // The same with convertible cells full of water: computed anew in every fill.
        GradientCase{"plane_convertible",
                     1,
                     7,
                     7,
                     10.0,
                     6.0,
                     kOneLayer,
                     10.0,
                     2.0,
                     0.2,
                     2.0,
                     45.0,
                     -1.0,
                     -1.0,
                     0.3,
                     -0.2,
                     0.0,
                     1,
                     "XT3D",
                     0},
        GradientCase{"plane_rhs", 1,    7,    7,    10.0, 6.0,  kOneLayer, 10.0, 2.0,        0.2,
                     2.0,         45.0, -1.0, -1.0, 0.3,  -0.2, 0.0,       0,    "XT3D RHS", 0},
        GradientCase{"plane_newton", 1,    7,    7,   10.0, 6.0, kOneLayer, 10.0,   2.0, 0.2, 2.0,
                     45.0,           -1.0, -1.0, 0.3, -0.2, 0.0, 1,         "XT3D", 1},
        // Three layers and a tensor turned by all three angles.
        GradientCase{"block_confined",
                     3,
                     5,
                     5,
                     10.0,
                     8.0,
                     kThreeLayers,
                     30.0,
                     3.0,
                     1.0,
                     0.5,
                     30.0,
                     20.0,
                     10.0,
                     0.3,
                     -0.2,
                     0.1,
                     0,
                     "XT3D",
                     0},
        GradientCase{"block_convertible",
                     3,
                     5,
                     5,
                     10.0,
                     8.0,
                     kThreeLayers,
                     30.0,
                     3.0,
                     1.0,
                     0.5,
                     30.0,
                     20.0,
                     10.0,
                     0.3,
                     -0.2,
                     0.1,
                     1,
                     "XT3D",
                     0},
        GradientCase{"block_rhs", 3,    5,    5,    10.0, 8.0,  kThreeLayers, 30.0, 3.0,        1.0,
                     0.5,         30.0, 20.0, 10.0, 0.3,  -0.2, 0.1,          0,    "XT3D RHS", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Newton terms -----------------------------------------------------------------------------

// Two layers of convertible cells with their heads inside the cells, a rotated anisotropic
// tensor: the filled matrix with its Newton terms is the Jacobian of the cells' net inflows.
TEST_F(Xt3dTest, NewtonTermsMatchAFiniteDifferenceJacobian) {
  register_model(1);
  make_grid(2, 3, 4, 10.0, 8.0, {0.0, -10.0}, 10.0);
  read_xt3d(npf_options("  XT3D\n") +
            "BEGIN GRIDDATA\n  ICELLTYPE\n    CONSTANT 1\n  K\n    CONSTANT 3.0\n  K22\n    CONSTANT 0.6\n"
            "  K33\n    CONSTANT 0.4\n  ANGLE1\n    CONSTANT 30.0\nEND GRIDDATA\n");
  start("0.0");
  for (int n = 1; n <= nodes(); ++n) {
    const double mid = 0.5 * (dis->top(n) + dis->bot(n));
    x(n) = mid + 3.7 * std::sin(1.3 * n) + 0.01 * n;
  }
  ar();
  sfill(x, true);
  const std::vector<double> h0(x.begin(), x.end());
  const double dh = 1.0e-6;
  double worst = 0.0;
  for (int k = 1; k <= nodes(); ++k) {
    x(k) = h0[k - 1] + dh;
    const auto up = net(sflows(x));
    x(k) = h0[k - 1] - dh;
    const auto dn = net(sflows(x));
    x(k) = h0[k - 1];
    for (int r = 1; r <= nodes(); ++r) {
      const double fd = (up[r - 1] - dn[r - 1]) / (2.0 * dh);
      const double a = entry(r, k);
      worst = std::max(worst, std::fabs(fd - a));
      EXPECT_TRUE(near(fd, a, 1e-6, 1e-6)) << "row " << r << " column " << k;
    }
  }
  RecordProperty("worst_jacobian_error", worst);
}

struct ConfinedUpstreamCase {
  const char* variant;
  bool newton_term;
};

class Xt3dConfinedUpstream : public Xt3dTest, public ::testing::WithParamInterface<ConfinedUpstreamCase> {};

TEST_P(Xt3dConfinedUpstream, GetsANewtonTermOnlyInTheRightHandSideVariant) {
  register_model(1);
  make_grid(1, 1, 3, 10.0, 10.0, {0.0});
  read_xt3d(npf_options("  " + std::string(GetParam().variant) + "\n") + test::npf_griddata(0, 2.0));
  start("6.0");
  x(1) = 7.0;
  x(3) = 5.0;
  ar();
  sfill(x);
  const std::vector<double> a = sa, r = sr;
  sfill(x, true);
  EXPECT_EQ(sa != a || sr != r, GetParam().newton_term);
}

INSTANTIATE_TEST_SUITE_P(Table, Xt3dConfinedUpstream,
                         ::testing::Values(ConfinedUpstreamCase{"XT3D", false},
                                           ConfinedUpstreamCase{"XT3D RHS", true}));

// ---- barriers ---------------------------------------------------------------------------------

struct BarrierCase {
  const char* name;
  double condhfb;  // > 0 a conductance, <= 0 a factor
  double kept;     // expected fraction of the connection's flow
};

class Xt3dBarrier : public Xt3dTest, public ::testing::WithParamInterface<BarrierCase> {};

// An anisotropic plane under a gradient, a barrier on one interior connection: the connection's
// flow keeps its fraction, no other flow changes, and the barrier-corrected matrix balances the
// corrected flows in every row.
TEST_P(Xt3dBarrier, ScalesEveryCoefficientOfTheConnection) {
  const BarrierCase& c = GetParam();
  register_model();
  make_grid(1, 5, 5, 10.0, 10.0, {0.0});
  read_xt3d(npf_options("  XT3D\n") +
            "BEGIN GRIDDATA\n  ICELLTYPE\n    CONSTANT 0\n  K\n    CONSTANT 2.0\n  K22\n    CONSTANT 0.2\n"
            "  ANGLE1\n    CONSTANT 45.0\nEND GRIDDATA\n");
  start("0.0");
  heads_from([](double px, double py, double) { return 50.0 + 0.3 * px - 0.2 * py + 0.002 * px * py; });
  ar();
  const int n = 13, m = 14;  // row 3, columns 3 and 4
  const int p = pos(n, m);
  const std::vector<double> f0 = sflows(x);
  std::vector<double> f1 = f0;
  xt3d->xt3d_flowjahfb(n, m, x, Array1<double>(f1.data(), nja()), c.condhfb);
  sfill(x);
  xt3d->xt3d_fhfb(1, nodes(), nja(), nnz(), samat, gmap, srhs, x, n, m, c.condhfb);
  for (int q = 1; q <= nja(); ++q) {
    const double want = (q == p || q == con().isym(p)) ? c.kept * f0[q - 1] : f0[q - 1];
    EXPECT_TRUE(near(want, f1[q - 1], 1e-12, 1e-12)) << "position " << q;
  }
  const auto q1 = net(f1);
  for (int r = 1; r <= nodes(); ++r) EXPECT_TRUE(near(q1[r - 1], residual(r, x), 1e-10, 1e-10)) << "row " << r;
}

INSTANTIATE_TEST_SUITE_P(Table, Xt3dBarrier,
                         // A factor f <= 0 removes the fraction |f| of every coefficient.
                         ::testing::Values(BarrierCase{"zero_changes_nothing", 0.0, 1.0},
                                           BarrierCase{"quarter_removed", -0.25, 0.75},
                                           BarrierCase{"all_removed", -1.0, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Isotropic unit cells: the connection's coefficient is its two-point conductance, and a
// barrier of equal conductance halves the flow (the series combination).
TEST_F(Xt3dTest, BarrierConductanceActsInSeries) {
  register_model();
  make_grid(1, 1, 3, 1.0, 1.0, {0.0}, 1.0);
  read_xt3d(npf_options("  XT3D\n") + test::npf_griddata(0, 1.0));
  start("0.0");
  x(1) = 3.0;
  x(2) = 2.0;
  x(3) = 0.5;
  ar();
  std::vector<double> f = sflows(x);
  EXPECT_TRUE(near(1.0, f[pos(2, 1) - 1], 1e-14, 1e-14));
  for (double c : {1.0, 3.0}) {
    f = sflows(x);
    xt3d->xt3d_flowjahfb(1, 2, x, Array1<double>(f.data(), nja()), c);
    EXPECT_TRUE(near(c / (1.0 + c), f[pos(2, 1) - 1], 1e-14, 1e-14)) << "barrier " << c;
    EXPECT_TRUE(near(1.5, f[pos(3, 2) - 1], 1e-14, 1e-14));
  }
}

}  // namespace
}  // namespace qv
