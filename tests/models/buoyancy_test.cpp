// Whole runs of a flow model with buoyancy, its concentrations from a transport model of the
// same run (no advection: the concentrations stay at their starting values).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/gwf.hpp"
#include "simulation/lists.hpp"
#include "transport/gwt.hpp"
#include "transport/transport_fixture.hpp"

namespace qv {
namespace {

using gwt_test::grid_array;
using gwt_test::ims_file;
using gwt_test::Row;

// A vertical slice of two layers of five cells 10 x 10, 10..5 over 5..0, with saline water in
// the lower layer: fixed heads at the left column (10) and a general head on the right (6) with
// its own density, a drain in the upper layer.
class BuoyancyCase : public gwt_test::TransportCase {
 protected:
  void write_slice(const std::string& buy_text, const std::string& npf_options = "", bool with_buy = true,
                   const std::string& ghb_density = "1025.0") {
    write_coupled(Row{5},
                  std::string("  CHD6 flow.chd\n  GHB6 flow.ghb\n  DRN6 flow.drn\n  OC6 flow.oc\n") +
                      (with_buy ? "  BUY6 flow.buy\n" : ""),
                  grid_array("STRT", {0.0, 0.0, 0.0, 0.0, 0.0, 35.0, 35.0, 35.0, 35.0, 35.0}),
                  "BEGIN GRIDDATA\n" + grid_array("POROSITY", {0.3}) + "END GRIDDATA\n", "  SSM6 tran.ssm\n",
                  {"1.0 1 1.0"});
    const std::string dis =
        "BEGIN DIMENSIONS\n  NLAY 2\n  NROW 1\n  NCOL 5\nEND DIMENSIONS\nBEGIN GRIDDATA\n  DELR\n    CONSTANT 10.0\n"
        "  DELC\n    CONSTANT 10.0\n  TOP\n    CONSTANT 10.0\n  BOTM LAYERED\n    CONSTANT 5.0\n    CONSTANT 0.0\n"
        "END GRIDDATA\n";
    dir.write("flow.dis", dis);
    dir.write("tran.dis", dis);
    dir.write("flow.ims", ims_file(false));
    dir.write("flow.ic", "BEGIN GRIDDATA\n" + grid_array("STRT", {9.0}) + "END GRIDDATA\n");
    dir.write("flow.npf", (npf_options.empty() ? "" : "BEGIN OPTIONS\n" + npf_options + "END OPTIONS\n") +
                              "BEGIN GRIDDATA\n" + grid_array("ICELLTYPE", {0}) + grid_array("K", {2.0}) +
                              "END GRIDDATA\n");
    dir.write(
        "flow.chd",
        "BEGIN DIMENSIONS\n  MAXBOUND 2\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 1 10.0\n  2 1 1 10.0\nEND PERIOD\n");
    dir.write("flow.ghb",
              "BEGIN OPTIONS\n  AUXILIARY DENSITY\nEND OPTIONS\nBEGIN DIMENSIONS\n  MAXBOUND 2\nEND DIMENSIONS\n"
              "BEGIN PERIOD 1\n  1 1 5 6.0 50.0 1000.0\n  2 1 5 6.0 50.0 " +
                  ghb_density + "\nEND PERIOD\n");
    dir.write("flow.drn",
              "BEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 3 7.0 5.0\nEND PERIOD\n");
    dir.write("flow.oc",
              "BEGIN OPTIONS\n  HEAD FILEOUT flow.hds\nEND OPTIONS\nBEGIN PERIOD 1\n  SAVE HEAD ALL\nEND PERIOD\n");
    dir.write("flow.buy", buy_text);
    dir.write("tran.ssm", "BEGIN SOURCES\nEND SOURCES\n");
  }
  static std::string buy(const std::string& options, double drhodc, const std::string& model = "tran") {
    return (options.empty() ? "" : "BEGIN OPTIONS\n" + options + "END OPTIONS\n") +
           "BEGIN DIMENSIONS\n  NRHOSPECIES 1\nEND DIMENSIONS\nBEGIN PACKAGEDATA\n  1 " + std::to_string(drhodc) +
           " 0.0 " + model + " salt\nEND PACKAGEDATA\n";
  }
  // The flow model's heads at the end of the run.
  std::vector<double> run_heads(test::RunResult& r) {
    std::vector<double> h;
    r = run_stepwise({}, [&](GwtModelType&) {
      auto* gwf = dynamic_cast<GwfModelType*>(model_list().list_get_item(1));
      if (!gwf) return;
      h.assign(gwf->x.begin(), gwf->x.end());
      flows.assign(gwf->flowja.begin(), gwf->flowja.end());
    });
    return h;
  }
  std::vector<double> flows;  // the flow model's FLOWJA at the end of the last run_heads
};

TEST_F(BuoyancyCase, ZeroDensityChangeGivesTheHeadsWithoutThePackage) {
  test::RunResult r;
  // Every density is the reference density, the general head's water too.
  write_slice("", "", false, "1000.0");
  const auto plain = run_heads(r);
  ASSERT_EQ(r.status, 0) << r.screen;
  const auto plain_flows = flows;
  write_slice(buy("", 0.0), "", true, "1000.0");
  const auto with_buy = run_heads(r);
  ASSERT_EQ(r.status, 0) << r.screen;
  ASSERT_EQ(plain.size(), with_buy.size());
  for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_NEAR(with_buy[i], plain[i], 1e-12) << i;
  ASSERT_EQ(flows.size(), plain_flows.size());
  ASSERT_FALSE(flows.empty());
  for (std::size_t i = 0; i < flows.size(); ++i) EXPECT_NEAR(flows[i], plain_flows[i], 1e-12) << i;
}

TEST_F(BuoyancyCase, RightHandSideFormulationConvergesToTheDefaultHeads) {
  test::RunResult r;
  write_slice(buy("", 0.7));
  const auto matrix = run_heads(r);
  ASSERT_EQ(r.status, 0) << r.screen;
  write_slice(buy("  HHFORMULATION_RHS\n", 0.7));
  const auto rhs = run_heads(r);
  ASSERT_EQ(r.status, 0) << r.screen;
  write_slice("", "", false);
  const auto plain = run_heads(r);
  ASSERT_EQ(matrix.size(), rhs.size());
  double effect = 0.0;
  for (std::size_t i = 0; i < matrix.size(); ++i) {
    EXPECT_NEAR(rhs[i], matrix[i], 1e-8) << i;
    effect = std::max(effect, std::fabs(matrix[i] - plain[i]));
  }
  EXPECT_GT(effect, 1e-3);
}

TEST_F(BuoyancyCase, DefaultTermsAreRefusedByTheConjugateGradientSolver) {
  write_slice(buy("", 0.7));
  dir.write("flow.ims", ims_file(true));
  const auto r = run_stepwise();
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(
      stored("MODEL **FLOW** PRODUCES AN ASYMMETRIC COEFFICIENT MATRIX, BUT THE       CONJUGATE GRADIENT "
             "METHOD WAS SELECTED. USE BICGSTAB INSTEAD."))
      << r.screen;
  // The right-hand-side formulation keeps the matrix symmetric.
  write_slice(buy("  HHFORMULATION_RHS\n", 0.7));
  dir.write("flow.ims", ims_file(true));
  EXPECT_EQ(run_stepwise().status, 0);
}

TEST_F(BuoyancyCase, UnlinkedSpeciesStopsTheFirstStep) {
  write_slice(buy("", 0.7, "other"));
  const auto r = run_stepwise();
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(
      stored("BUOYANCY PACKAGE DOES NOT HAVE HAVE A CONCENTRATION SET FOR SPECIES 1. ONE OR MORE MODEL "
             "NAMES MAY BE SPECIFIED INCORRECTLY IN THE PACKAGEDATA BLOCK OR A GWF-GWT EXCHANGE MAY NEED "
             "TO BE ACTIVATED."))
      << r.screen;
}

TEST_F(BuoyancyCase, FullTensorFormulationIsRefused) {
  write_slice(buy("", 0.7), "  XT3D\n");
  const auto r = run_stepwise();
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(stored("Error in model FLOW.  The XT3D option cannot be used with the BUY Package.")) << r.screen;
}

TEST_F(BuoyancyCase, DensityFileHoldsOneRecordPerLayerAndSavedStep) {
  write_slice(buy("  DENSITY FILEOUT flow.dens\n", 0.7));
  dir.write("sim.tdis", gwt_test::tdis_file({"2.0 2 1.0"}));
  const auto r = run_stepwise();
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string bytes = read_text("flow.dens");
  // Header: KSTP, KPER, PERTIM, TOTIM, the text, NCOL, NROW, ILAY; then NCOL values.
  const std::size_t record = 4 + 4 + 8 + 8 + 16 + 4 + 4 + 4 + 5 * 8;
  ASSERT_EQ(bytes.size(), 4 * record);
  const std::vector<double> want = {1000.0, 1024.5};
  for (std::size_t k = 0; k < 4; ++k) {
    const char* rec = bytes.data() + k * record;
    int kstp = 0, ilay = 0;
    std::memcpy(&kstp, rec, 4);
    std::memcpy(&ilay, rec + 48, 4);
    EXPECT_EQ(kstp, static_cast<int>(k / 2 + 1));
    EXPECT_EQ(ilay, static_cast<int>(k % 2 + 1));
    EXPECT_EQ(std::string(rec + 24, 16), "         DENSITY");
    // In the second step the general head's fresh inflow has diluted the last saline cell.
    const int ncheck = k == 3 ? 4 : 5;
    for (int j = 0; j < ncheck; ++j) {
      double v = 0.0;
      std::memcpy(&v, rec + 52 + 8 * j, 8);
      EXPECT_DOUBLE_EQ(v, want[k % 2]) << k << " " << j;
    }
  }
}

// A step that adaptive time stepping retries runs again from the concentrations of its start:
// its densities are those of the step that never failed. Fresh water from the fixed heads
// advects into the saline slice, so the failed attempt ends with other concentrations than the
// step starts with. The transport solution takes one outer iteration, enough to close only
// when the concentrations change by less than its closure: at length 1 they change by more
// and the step is retried at 0.5.
TEST_F(BuoyancyCase, RetriedStepGivesTheHeadsOfTheStepThatNeverFailed) {
  auto write = [&](double dt0) {
    write_slice(buy("", 0.7));
    edit("tran.nam", "  SSM6 tran.ssm\n", "  SSM6 tran.ssm\n  ADV6 tran.adv\n  OC6 tran.oc\n");
    dir.write("tran.adv", "BEGIN OPTIONS\n  SCHEME UPSTREAM\nEND OPTIONS\n");
    dir.write("tran.oc",
              "BEGIN OPTIONS\n  CONCENTRATION FILEOUT tran.ucn\nEND OPTIONS\n"
              "BEGIN PERIOD 1\n  SAVE CONCENTRATION ALL\nEND PERIOD\n");
    dir.write("sim.tdis",
              "BEGIN OPTIONS\n  ATS6 FILEIN sim.ats\nEND OPTIONS\nBEGIN DIMENSIONS\n  NPER 1\nEND DIMENSIONS\n"
              "BEGIN PERIODDATA\n  1.0 1 1.0\nEND PERIODDATA\n");
    dir.write("sim.ats", "BEGIN DIMENSIONS\n  MAXATS 1\nEND DIMENSIONS\nBEGIN PERIODDATA\n  1 " + std::to_string(dt0) +
                             " 0.1 1.0 0.0 2.0\nEND PERIODDATA\n");
    dir.write("tran.ims",
              "BEGIN NONLINEAR\n  OUTER_DVCLOSE 2.0\n  OUTER_MAXIMUM 1\nEND NONLINEAR\n"
              "BEGIN LINEAR\n  INNER_MAXIMUM 500\n  INNER_DVCLOSE 1.0e-12\n  INNER_RCLOSE 1.0e-9\n"
              "  LINEAR_ACCELERATION BICGSTAB\nEND LINEAR\n");
  };
  write(1.0);
  test::RunResult r = run_stepwise();
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string retried = r.listing;
  ASSERT_NE(retried.find("Failed solution for step 1 and period 1 will be retried using time step of"),
            std::string::npos)
      << retried;
  const auto heads_retried = read_heads("flow.hds");
  const auto conc_retried = read_heads("tran.ucn");

  write(0.5);
  r = run_stepwise();
  ASSERT_EQ(r.status, 0) << r.screen;
  ASSERT_EQ(r.listing.find("Failed solution"), std::string::npos) << r.listing;
  const auto heads = read_heads("flow.hds");
  const auto conc = read_heads("tran.ucn");

  // Two steps of 0.5, two layers each.
  ASSERT_EQ(heads.size(), 4u);
  ASSERT_EQ(heads_retried.size(), heads.size());
  ASSERT_EQ(conc_retried.size(), conc.size());
  for (std::size_t k = 0; k < heads.size(); ++k) {
    EXPECT_DOUBLE_EQ(heads_retried[k].totim, heads[k].totim);
    ASSERT_EQ(heads_retried[k].values.size(), heads[k].values.size());
    for (std::size_t j = 0; j < heads[k].values.size(); ++j)
      EXPECT_NEAR(heads_retried[k].values[j], heads[k].values[j], 1e-10) << "record " << k << " cell " << j;
  }
  for (std::size_t k = 0; k < conc.size(); ++k)
    for (std::size_t j = 0; j < conc[k].values.size(); ++j)
      EXPECT_NEAR(conc_retried[k].values[j], conc[k].values[j], 1e-10) << "record " << k << " cell " << j;
}

}  // namespace
}  // namespace qv
