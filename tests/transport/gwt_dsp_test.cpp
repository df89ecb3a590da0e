/*
 * Checks the dispersion package first in isolation and then inside whole transport runs. The
 * isolated tests build a row of cells, let the package compute its tensors and face conductances
 * from the flows of the step, and compare coefficients, matrix terms and fluxes with hand-worked
 * or analytical values. A test that changes saturations or flows afterwards must call dsp_ad again
 * before it reads any coefficient. Bad input is run through the same setup and must stop with the
 * expected messages. The last suite repeats one two-cell run under three option blocks.
 */
#include "transport/gwt_dsp.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "transport/gwt.hpp"
#include "transport/package_fixture.hpp"
#include "transport/transport_fixture.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv::gwt_test {
namespace {

using test::near;

// std::to_string writes six decimals, so 1.0e-3 becomes 0.001000, but a coefficient below about
// 5e-7 would reach the input as zero.
std::string diffc(double d) {
  return "BEGIN GRIDDATA\n  DIFFC\n    CONSTANT " + std::to_string(d) + "\nEND GRIDDATA\n";
}

constexpr const char* kOff = "BEGIN OPTIONS\n  XT3D_OFF\nEND OPTIONS\n";

class GwtDsp : public GwtPackageFixture {
 protected:
  std::unique_ptr<GwtDspType> dsp;
  std::vector<double> por_store;
  // Set over por_store's memory, so por_store must not be resized without resetting this too.
  Array1<double> por;

  // The package on a row of cells, porosity theta everywhere, flows of the step updated.
  void make_dsp(const Row& row, const std::string& text, double theta = 0.3) {
    // Grid and flow interface come first: the porosity array is sized from the grid, and the
    // package is created with the interface pointer.
    make_grid(row);
    make_fmi();
    por_store.assign(static_cast<std::size_t>(*grid->nodes), theta);
    por.reset(por_store.data(), *grid->nodes);
    const int u = open_input("tran.dsp", text);
    dsp_cr(dsp, "TRAN", u, LST, fmi.get());
    dsp->dsp_df(*grid);
    dsp->dsp_ar(ibound, por);
    dsp->dsp_ad();
  }
  // Returns the flux at each connection position for the given concentrations. Positions count
  // from 1 and the vector from 0, so the entry for cells n and m is f[pos(n, m) - 1].
  std::vector<double> cq(const std::vector<double>& c) {
    concentrations(c);
    std::vector<double> f(static_cast<std::size_t>(*grid->nja), 0.0);
    Array1<double> flowja(f.data(), *grid->nja);
    dsp->dsp_cq(conc, flowja);
    return f;
  }
};

TEST_F(GwtDsp, DiffusionBetweenTwoCellsIsDThetaAreaOverLength) {
  // Cells 10 long, 5 wide, 2 thick: face area 10, centre distance 10.
  make_dsp(Row{2, 10.0, 5.0, 2.0, 0.0}, std::string(kOff) + diffc(1.0e-3), 0.3);
  const double expected = 1.0e-3 * 0.3 * 10.0 / 10.0;
  EXPECT_TRUE(near(dsp->dispcoef(1), expected, 1e-14, 1e-12));
  for (int n : {1, 2}) {
    // Area over length is 1 here, so D times theta and the conductance are both 3.0e-4; the tensor
    // itself holds no geometry.
    EXPECT_TRUE(near(dsp->d11(n), 3.0e-4, 1e-15, 1e-12));
    EXPECT_TRUE(near(dsp->d22(n), 3.0e-4, 1e-15, 1e-12));
    EXPECT_EQ(dsp->angle1(n), 0.0);
  }
  auto r = rows();
  concentrations({1.0, 0.0});
  dsp->dsp_fc(1, 2, *grid->nja, *grid->nja, r.amat, r.idxglo, r.rhs, conc);
  // Each row holds the flow into its cell, conductance times (neighbour minus own concentration),
  // so the diagonal is negative and the row sums to zero.
  EXPECT_TRUE(near(r.amat(pos(1, 1)), -expected, 1e-15, 1e-12));
  EXPECT_TRUE(near(r.amat(pos(1, 2)), expected, 1e-15, 1e-12));
  EXPECT_TRUE(near(r.amat(pos(2, 1)), expected, 1e-15, 1e-12));
  EXPECT_TRUE(near(r.amat(pos(2, 2)), -expected, 1e-15, 1e-12));
  EXPECT_EQ(r.rhs(1), 0.0);
  const auto f = cq({1.0, 0.0});
  EXPECT_TRUE(near(f[pos(1, 2) - 1], -expected, 1e-15, 1e-12));  // mass leaves the higher concentration
  EXPECT_TRUE(near(f[pos(2, 1) - 1], expected, 1e-15, 1e-12));
}

TEST_F(GwtDsp, DryNeighbourTakesPartInNoExchange) {
  make_dsp(Row{3, 1.0, 1.0, 1.0, 0.0}, std::string(kOff) + diffc(1.0));
  // make_dsp has already computed coefficients for a wet cell 3, hence the second dsp_ad.
  // Connection 2, between cells 2 and 3, must drop to zero while connection 1 keeps its value.
  fmi->gwfsat(3) = 0.0;
  fmi->ibdgwfsat0(3) = 0;
  dsp->dsp_ad();
  EXPECT_GT(dsp->dispcoef(1), 0.0);
  EXPECT_EQ(dsp->dispcoef(2), 0.0);
  EXPECT_EQ(dsp->d11(3), 0.0);
}

TEST_F(GwtDsp, DispersionFollowsTheVelocity) {
  // ALH and ATH1 only: the others take their values; q along -y must give the longitudinal
  // value along y.
  make_dsp(Row{2, 1.0, 1.0, 1.0, 0.0},
           std::string(kOff) + "BEGIN GRIDDATA\n  ALH\n    CONSTANT 2.0\n  ATH1\n    CONSTANT 0.5\nEND GRIDDATA\n");
  EXPECT_EQ(*dsp->idisp, 2);
  for (int n : {1, 2}) {
    fmi->gwfspdis(1, n) = 0.0;
    fmi->gwfspdis(2, n) = -0.1;
    fmi->gwfspdis(3, n) = 0.0;
  }
  dsp->dsp_ad();
  // Dispersivity times the size of q: 2.0 * 0.1 = 0.2 along the flow and 0.5 * 0.1 = 0.05 across
  // it. Porosity does not enter.
  EXPECT_TRUE(near(dsp->d11(1), 0.2, 1e-14, 1e-12));
  EXPECT_TRUE(near(dsp->d22(1), 0.05, 1e-14, 1e-12));
  EXPECT_TRUE(near(dsp->d33(1), 0.05, 1e-14, 1e-12));
  // Comparing the sine accepts -90 and 270 degrees alike.
  EXPECT_TRUE(near(std::sin(dsp->angle1(1)), -1.0, 1e-14, 1e-12));
  // The face between the cells is normal to x: it sees the transverse value.
  EXPECT_TRUE(near(dsp->dispcoef(1), 0.05 * 1.0 / 1.0, 1e-14, 1e-12));
}

TEST_F(GwtDsp, StepProfileSpreadsAsTheErrorFunctionAndKeepsItsMass) {
  const int ncol = 101;
  const double dcoef = 0.1, theta = 0.3, dt = 0.1;
  const int nsteps = 1000;
  make_dsp(Row{ncol, 1.0, 1.0, 1.0, 0.0}, std::string(kOff) + diffc(dcoef), theta);
  std::vector<double> c(ncol, 0.0);
  for (int i = 0; i < 50; ++i) c[static_cast<std::size_t>(i)] = 1.0;
  double mass0 = 0.0;
  for (double v : c) mass0 += theta * v;
  // Implicit steps: (theta V / dt)(c - c_old) = dispersion terms, one tridiagonal solve each.
  auto r = rows();
  concentrations(c);
  dsp->dsp_fc(1, ncol, *grid->nja, *grid->nja, r.amat, r.idxglo, r.rhs, conc);
  // s = 0.3 / 0.1 = 3 and each face conducts 0.03, so an inner diagonal becomes -0.06 - 3 = -3.06
  // and an end one -3.03. The flows never change, so one assembled matrix serves all the steps.
  const double s = theta / dt;
  std::vector<double> lo(ncol, 0.0), di(ncol, 0.0), up(ncol, 0.0);
  for (int n = 1; n <= ncol; ++n) {
    di[n - 1] = r.amat(pos(n, n)) - s;
    if (n > 1) lo[n - 1] = r.amat(pos(n, n - 1));
    if (n < ncol) up[n - 1] = r.amat(pos(n, n + 1));
  }
  for (int step = 0; step < nsteps; ++step) {
    std::vector<double> b(ncol), cp(ncol), dp(ncol);
    for (int i = 0; i < ncol; ++i) b[i] = -s * c[i];
    // Forward elimination and back substitution without pivoting, which the dominant diagonal
    // allows: 3.06 against off-diagonals summing to 0.06.
    cp[0] = up[0] / di[0];
    dp[0] = b[0] / di[0];
    for (int i = 1; i < ncol; ++i) {
      const double m = di[i] - lo[i] * cp[i - 1];
      cp[i] = up[i] / m;
      dp[i] = (b[i] - lo[i] * dp[i - 1]) / m;
    }
    c[ncol - 1] = dp[ncol - 1];
    // Must run downwards, since each cell needs the new value of the cell after it.
    for (int i = ncol - 2; i >= 0; --i) c[i] = dp[i] - cp[i] * c[i + 1];
  }
  const double t = dt * nsteps;
  for (int n = 44; n <= 57; ++n) {
    const double x = n - 0.5;  // the cell centre; the step was at x = 50
    const double exact = 0.5 * std::erfc((x - 50.0) / (2.0 * std::sqrt(dcoef * t)));
    // The tolerance is 3% of the larger of the profile and its complement, so it never falls below
    // 0.015 even where the concentration is small.
    EXPECT_NEAR(c[n - 1], exact, 0.03 * std::max(exact, 1.0 - exact)) << "cell " << n;
  }
  double mass = 0.0;
  for (double v : c) mass += theta * v;
  EXPECT_TRUE(near(mass, mass0, 1e-10, 1e-12));
  // The fluxes of every connection cancel in the pair: nothing is made or lost between cells.
  const auto f = cq(c);
  double total = 0.0;
  for (double v : f) total += v;
  EXPECT_NEAR(total, 0.0, 1e-14);
}

struct BadCase {
  const char* name;
  std::string text;
  std::string error;
};

class GwtDspBad : public GwtDsp, public ::testing::WithParamInterface<BadCase> {};

TEST_P(GwtDspBad, EndsTheRunNamingTheFile) {
  const BadCase& c = GetParam();
  // The stop may come from any setup call in make_dsp; only the status and the messages are
  // checked.
  EXPECT_EQ(stop_status([&] { make_dsp(Row{2, 1.0, 1.0, 1.0, 0.0}, c.text); }), 2);
  const auto e = errors();
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(trim(e.front()), c.error);
  ASSERT_FALSE(unit_errors().empty());
  EXPECT_EQ(unit_errors().back(), read_error_of("tran.dsp"));
}

// Each text has a single thing wrong, so the first stored error is the one under test; the unknown
// option, for instance, comes with a valid DIFFC.
INSTANTIATE_TEST_SUITE_P(
    Input, GwtDspBad,
    ::testing::Values(BadCase{"unknown_tag",
                              std::string(kOff) + "BEGIN GRIDDATA\n  POROSITY\n    CONSTANT 1.0\nEND GRIDDATA\n",
                              "Unknown GRIDDATA tag: POROSITY"},
                      BadCase{"no_griddata", kOff, "Required GRIDDATA block not found."},
                      BadCase{"alh_without_ath1",
                              std::string(kOff) + "BEGIN GRIDDATA\n  ALH\n    CONSTANT 1.0\nEND GRIDDATA\n",
                              "IF DISPERSIVITIES ARE SPECIFIED THEN ATH1 IS REQUIRED."},
                      BadCase{"unknown_option", "BEGIN OPTIONS\n  XT3D_ON\nEND OPTIONS\n" + diffc(1.0),
                              "UNKNOWN DISPERSION OPTION: XT3D_ON"}),
    [](const auto& info) { return std::string(info.param.name); });

// The pair of cells with the two-point form, the full tensor and its right-hand-side variant:
// an isotropic tensor on a row of equal cells gives every form the same exchange.
class GwtDspRun : public TransportCase, public ::testing::WithParamInterface<const char*> {
 protected:
  void write(const std::string& dsp_text) {
    // Fifty steps over a time of 50 give dt = 1, which the storage term 0.3 * 1 / 1 in the test
    // relies on.
    write_transport_alone(Row{2, 1.0, 1.0, 1.0, 0.0}, grid_array("STRT", {1.0, 0.0}),
                          "BEGIN GRIDDATA\n" + grid_array("POROSITY", {0.3, 0.3}) + "END GRIDDATA\n",
                          "  DSP6 tran.dsp\n", {"50.0 50 1.0"});
    dir.write("tran.dsp", dsp_text);
  }
};

TEST_P(GwtDspRun, TwoCellsEvenOutAndKeepTheirMass) {
  write(std::string(GetParam()) + diffc(0.1));
  std::vector<std::pair<double, double>> conc;
  const auto r = run_stepwise({}, [&](GwtModelType& m) { conc.emplace_back(m.x(1), m.x(2)); });
  ASSERT_EQ(r.status, 0) << r.screen;
  ASSERT_EQ(conc.size(), 50u);
  // Implicit steps of the pair: conductance D theta A / L = 0.03, storage theta V / dt = 0.3,
  // so the difference shrinks by 1 + 2 * 0.03 / 0.3 each step.
  double diff = 1.0;
  for (std::size_t k = 0; k < conc.size(); ++k) {
    // The factor is 1.2, as what one cell loses the other gains and the gap closes from both
    // sides. After one step the difference is 0.8333, with the cells at 0.9167 and 0.0833.
    diff /= 1.0 + 2.0 * 0.03 / 0.3;
    EXPECT_TRUE(near(conc[k].first - conc[k].second, diff, 1e-9, 1e-8)) << k;
    EXPECT_TRUE(near(conc[k].first + conc[k].second, 1.0, 1e-10, 0.0)) << k;
  }
}

// The empty string leaves out the OPTIONS block, so that run uses the package's default form.
INSTANTIATE_TEST_SUITE_P(Forms, GwtDspRun, ::testing::Values(kOff, "", "BEGIN OPTIONS\n  XT3D_RHS\nEND OPTIONS\n"));

}  // namespace
}  // namespace qv::gwt_test
