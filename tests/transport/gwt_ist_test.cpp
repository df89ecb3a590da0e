// The immobile domain (IST6) in whole runs of cells without flow: the transfer between the
// domains against its closed form, the conservation of the mass of both domains, the immobile
// budget, the cases without coupling, the immobile concentration file, the input checks, and
// what a repeated time step starts from.
#include "transport/gwt_ist.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "simulation/sim_control.hpp"
#include "transport/gwt.hpp"
#include "transport/gwt_fmi.hpp"
#include "transport/transport_fixture.hpp"
#include "utilities/constants.hpp"

namespace qv::gwt_test {
namespace {

using test::near;

constexpr double kTheta = 0.3;

std::string mst_file(const std::string& options = "") {
  return (options.empty() ? "" : "BEGIN OPTIONS\n" + options + "END OPTIONS\n") + "BEGIN GRIDDATA\n" +
         grid_array("POROSITY", {kTheta}) + "END GRIDDATA\n";
}

class GwtIst : public TransportCase {
 protected:
  // One cell of volume 2 at concentration c0 and the IST6 file given; nstp steps of 0.5.
  void write_cell(double c0, const std::string& ist, int nstp = 6, const std::string& mst = mst_file()) {
    write_transport_alone(Row{1, 1.0, 2.0, 1.0, 0.0}, grid_array("STRT", {c0}), mst, "  IST6 tran.ist\n",
                          {std::to_string(0.5 * nstp) + " " + std::to_string(nstp) + " 1.0"});
    dir.write("tran.ist", ist);
  }
  static GwtIstType& ist(GwtModelType& m) { return dynamic_cast<GwtIstType&>(*m.packages[0]); }
};

struct Step {
  double c, cim, cimold, sat, budget_sum, budget_in, budget_out;
};

TEST_F(GwtIst, BatchCellExchangesTowardsEquilibriumAndKeepsItsMass) {
  const double thetaim = 0.2, zeta = 0.8, dt = 0.5, vol = 2.0;
  write_cell(1.0, "BEGIN GRIDDATA\n" + grid_array("THETAIM", {thetaim}) + grid_array("ZETAIM", {zeta}) +
                      grid_array("CIM", {0.0}) + "END GRIDDATA\n");
  std::vector<Step> steps;
  const auto r = run_stepwise({}, [&](GwtModelType& m) {
    GwtIstType& p = ist(m);
    double sum = 0.0, in = 0.0, out = 0.0;
    for (const auto& b : p.budterm) {
      sum += b[0] - b[1];
      in += b[0];
      out += b[1];
    }
    steps.push_back({m.x(1), p.cimnew(1), p.cimold(1), m.fmi->gwfsat(1), sum, in, out});
  });
  ASSERT_EQ(r.status, 0) << r.screen;
  ASSERT_EQ(steps.size(), 6u);
  const double mass0 = vol * kTheta * 1.0;
  for (const Step& s : steps) {
    // The closed form of the immobile concentration without decay or sorption.
    const double expect = (thetaim * s.cimold / dt + zeta * s.sat * s.c) / (thetaim / dt + zeta * s.sat);
    EXPECT_TRUE(near(expect, s.cim, 1e-12, 0.0));
    EXPECT_TRUE(near(mass0, vol * (kTheta * s.c + thetaim * s.cim), 1e-12, 0.0));
    EXPECT_TRUE(near(0.0, s.budget_sum, 0.0, 1e-13));
    EXPECT_GT(s.budget_in, 0.0);
    EXPECT_TRUE(near(s.budget_in, s.budget_out, 1e-12, 0.0));
  }
  // The immobile water gains what the mobile water loses, approaching equal concentrations.
  EXPECT_GT(steps.front().cim, 0.0);
  EXPECT_LT(steps.back().c - steps.back().cim, steps.front().c - steps.front().cim);
  EXPECT_TRUE(near(0.0, state.cumulative("STORAGE-AQUEOUS") + state.cumulative("IMMOBILE DOMAIN"), 0.0, 1e-12));
  EXPECT_LT(state.cumulative("IMMOBILE DOMAIN"), 0.0);  // mass leaves the mobile domain
}

struct Uncoupled {
  const char* name;
  double thetaim, zeta, cim0;
};

class GwtIstUncoupled : public GwtIst, public ::testing::WithParamInterface<Uncoupled> {};

// ZETAIM 0 couples nothing; with THETAIM 0 as well nothing acts on the immobile domain at all,
// and its concentration stays what it was (not 0/0).
TEST_P(GwtIstUncoupled, LeavesBothDomainsAlone) {
  const Uncoupled& u = GetParam();
  write_cell(1.0, "BEGIN GRIDDATA\n" + grid_array("THETAIM", {u.thetaim}) + grid_array("ZETAIM", {u.zeta}) +
                      grid_array("CIM", {u.cim0}) + "END GRIDDATA\n");
  std::vector<double> c, cim;
  const auto r = run_stepwise({}, [&](GwtModelType& m) {
    c.push_back(m.x(1));
    cim.push_back(ist(m).cimnew(1));
  });
  ASSERT_EQ(r.status, 0) << r.screen;
  for (std::size_t k = 0; k < c.size(); ++k) {
    EXPECT_EQ(c[k], 1.0);
    EXPECT_TRUE(near(u.cim0, cim[k], 1e-15, 0.0));
  }
  EXPECT_EQ(state.rate("IMMOBILE DOMAIN"), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, GwtIstUncoupled,
                         ::testing::Values(Uncoupled{"no_transfer", 0.2, 0.0, 0.4},
                                           Uncoupled{"nothing_acts", 0.0, 0.0, 0.7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GwtIst, ImmobileConcentrationsAreSavedWithTheModelsConcentrations) {
  write_cell(1.0,
             "BEGIN OPTIONS\n  SAVE_FLOWS\n  CIM FILEOUT tran.cim\nEND OPTIONS\nBEGIN GRIDDATA\n" +
                 grid_array("THETAIM", {0.2}) + grid_array("ZETAIM", {0.8}) + "END GRIDDATA\n",
             4);
  write_tran_nam("", "  IST6 tran.ist\n  OC6 tran.oc\n");
  dir.write("tran.oc",
            "BEGIN OPTIONS\n  CONCENTRATION FILEOUT tran.ucn\n  BUDGET FILEOUT tran.cbc\nEND OPTIONS\n"
            "BEGIN PERIOD 1\n  SAVE CONCENTRATION STEPS 1 3\n  SAVE BUDGET LAST\n  PRINT BUDGET LAST\nEND PERIOD\n");
  std::vector<double> cim, strg;
  const auto r = run_stepwise({}, [&](GwtModelType& m) {
    cim.push_back(ist(m).cimnew(1));
    strg.push_back(ist(m).strg(1));
  });
  ASSERT_EQ(r.status, 0) << r.screen;
  const auto saved = read_heads("tran.cim");
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].kstp, 1);
  EXPECT_EQ(saved[1].kstp, 3);
  EXPECT_EQ(saved[0].values.at(0), cim[0]);
  EXPECT_EQ(saved[1].values.at(0), cim[2]);
  EXPECT_EQ(read_heads("tran.ucn").size(), 2u);
  // The transfer rate of the last step in the budget file, and the immobile budget table.
  const auto budget = read_budget("tran.cbc");
  ASSERT_EQ(budget.size(), 1u);
  const test::BudgetTerm* term = budget[0].find("IMMOBILE DOMAIN");
  ASSERT_NE(term, nullptr);
  ASSERT_EQ(term->flows.size(), 1u);
  EXPECT_EQ(term->flows[0], strg.back());
  EXPECT_LT(strg.back(), 0.0);  // mass moves into the immobile water
  EXPECT_NE(read_text("tran.lst").find("MOBILE-DOMAIN"), std::string::npos);
}

// The advance of a repeated step, driven by hand before the run's first step: the retry of a
// step starts from the concentrations, IBOUND and immobile concentrations of its start.
TEST_F(GwtIst, RepeatedStepStartsFromTheStartOfTheStep) {
  write_transport_alone(Row{3, 1.0, 1.0, 1.0, 0.0}, grid_array("STRT", {1.0, 2.0, 3.0}), mst_file(),
                        "  IST6 tran.ist\n", {"1.0 1 1.0"});
  dir.write("tran.ist", "BEGIN GRIDDATA\n" + grid_array("THETAIM", {0.2}) + grid_array("ZETAIM", {0.8}) +
                            grid_array("CIM", {0.5}) + "END GRIDDATA\n");
  std::vector<int> ibound2;
  std::vector<double> x2, x3, cim1;
  const auto r = run_stepwise([&](GwtModelType& m) {
    GwtFmiType& fmi = *m.fmi;
    simctl().retry_count = 0;
    fmi.gwfhead(2) = DHDRY;  // cell 2 dries in the first step
    m.nummodel_ad();
    fmi.gwfhead(3) = DHDRY;  // the next step starts with cell 2 dry; its first attempt dries cell 3
    m.nummodel_ad();
    ist(m).cimnew(1) = 9.0;  // as a failed attempt may leave it
    simctl().retry_count = 1;
    fmi.gwfhead(2) = 1.0;  // the repeated attempt's flows rewet cell 2 and keep cell 3 wet
    fmi.gwfhead(3) = 1.0;
    m.nummodel_ad();
    simctl().retry_count = 0;
    ibound2 = {m.ibound(2), m.ibound(3)};
    x2 = {m.x(2)};
    x3 = {m.x(3)};
    cim1 = {ist(m).cimnew(1)};
  });
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_EQ(ibound2, (std::vector<int>{1, 1}));
  EXPECT_NE(x2[0], DHDRY);  // rewet, from the water flowing in (none here: 0)
  EXPECT_EQ(x3[0], 3.0);
  EXPECT_EQ(cim1[0], 0.5);
}

struct IstError {
  const char* name;
  std::string mst_options, ist;
  std::string error;
};

class GwtIstError : public GwtIst, public ::testing::WithParamInterface<IstError> {};

TEST_P(GwtIstError, EndsTheRunNamingTheFile) {
  const IstError& e = GetParam();
  std::string mst = mst_file(e.mst_options);
  if (e.mst_options.find("SORPTION") != std::string::npos) {
    mst = "BEGIN OPTIONS\n" + e.mst_options + "END OPTIONS\nBEGIN GRIDDATA\n" + grid_array("POROSITY", {kTheta}) +
          grid_array("BULK_DENSITY", {1.0}) + grid_array("DISTCOEF", {0.1}) + grid_array("SP2", {0.5}) +
          "END GRIDDATA\n";
  }
  write_cell(1.0, e.ist, 1, mst);
  const auto r = run_stepwise();
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(stored(e.error)) << r.screen;
  EXPECT_NE(r.screen.find("tran.ist"), std::string::npos) << r.screen;
}

const std::string kSorbedGrid = "BEGIN GRIDDATA\n" + grid_array("THETAIM", {0.2}) + grid_array("ZETAIM", {0.8}) +
                                grid_array("BULK_DENSITY", {1.0}) + grid_array("DISTCOEF", {0.1}) + "END GRIDDATA\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, GwtIstError,
    ::testing::Values(
        IstError{"sorption_against_freundlich", "  SORPTION FREUNDLICH\n",
                 "BEGIN OPTIONS\n  SORPTION\nEND OPTIONS\n" + kSorbedGrid,
                 "SORPTION MUST BE ACTIVATED CONSISTENTLY BETWEEN THE MST AND IST PACKAGES.  TURN SORPTION ON OR OFF "
                 "FOR BOTH PACKAGES."},
        IstError{"decay_only_in_ist", "",
                 "BEGIN OPTIONS\n  FIRST_ORDER_DECAY\nEND OPTIONS\nBEGIN GRIDDATA\n" + grid_array("THETAIM", {0.2}) +
                     grid_array("ZETAIM", {0.8}) + grid_array("DECAY", {0.1}) + "END GRIDDATA\n",
                 "DECAY MUST BE ACTIVATED CONSISTENTLY BETWEEN THE MST AND IST PACKAGES.  TURN DECAY ON OR OFF FOR "
                 "BOTH PACKAGES."},
        IstError{"no_zetaim", "", "BEGIN GRIDDATA\n" + grid_array("THETAIM", {0.2}) + "END GRIDDATA\n",
                 " DUAL DOMAIN IS ACTIVE BUT DUAL DOMAIN MASS TRANSFER RATE (ZETAIM) WAS NOT SPECIFIED.  ZETAIM MUST "
                 "BE SPECIFIED IN GRIDDATA BLOCK."},
        IstError{"auxiliary_option", "", "BEGIN OPTIONS\n  AUXILIARY c\nEND OPTIONS\n" + kSorbedGrid,
                 "    ****ERROR. UNKNOWN IST OPTION: AUXILIARY"},
        IstError{"unknown_griddata", "", "BEGIN GRIDDATA\n  POROSITY\n    CONSTANT 0.1\nEND GRIDDATA\n",
                 "    Unknown GRIDDATA tag: POROSITY"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv::gwt_test
