// End-to-end run of the unsaturated zone: a kinematic wave from a constant infiltration into a
// zone at its residual water content reaches the water table when its front has travelled the
// zone's thickness, and the model's recharge jumps from nothing to the infiltration then.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "models/model_run.hpp"
#include "utilities/strings.hpp"

namespace qv {
namespace {

class UzfColumn : public test::ModelCase {};

// THTR 0.05, THTS 0.35, VKS 1, EPS 4 and FINF 0.1: the wetting front carries the water content
// at which the flux is 0.1 and moves at 0.1 over the rise of water content, 0.592760; it
// covers the 10 down to the water table at t = 16.870240, in step 17 of the steps of 1. The
// general head's conductance of 1e9 keeps the water table within 1e-8 of 0 whatever arrives; the
// water the rise of the water table takes from the zone (0.17 of 1e-8 over the 100 of area)
// adds its 1e-8 of the recharge.
TEST_F(UzfColumn, WettingFrontArrivesInStepSeventeen) {
  copy_case("uzf_column");
  const test::RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const double area = 100.0, finf = 0.1;
  const double theta = 0.05 + 0.3 * std::pow(finf, 0.25);
  const double arrival = 10.0 / (finf / (theta - 0.05));
  ASSERT_NEAR(arrival, 16.870240, 5e-7);

  const auto budget = read_budget("column.cbc");
  ASSERT_EQ(budget.size(), 22u);
  for (const auto& step : budget) {
    const test::BudgetTerm* rch = step.find("UZF-GWRCH");
    ASSERT_NE(rch, nullptr) << step.kstp;
    ASSERT_EQ(rch->flows.size(), 1u);
    const double got = rch->flows[0];
    if (step.kstp <= 16) {
      EXPECT_EQ(got, 0.0) << step.kstp;
    } else if (step.kstp == 17) {
      EXPECT_NEAR(got, 0.012976 * area, 5e-7 * area);
      // Of the step's infiltration, what came after the arrival.
      EXPECT_TRUE(test::near(finf * area * (17.0 - arrival), got, 0.0, 1e-7));
      RecordProperty("step_17_recharge", test::figure(got));
    } else {
      EXPECT_TRUE(test::near(finf * area, got, 0.0, 1e-7)) << step.kstp;
    }
  }
  expect_budget_file_closes("column.cbc");
  // The package's own budget: what infiltrates and is not yet recharge is stored in the zone.
  const auto uzf = read_budget("column.uzf.cbc");
  ASSERT_EQ(uzf.size(), 22u);
  for (const auto& step : uzf) {
    const test::BudgetTerm* inf = step.find("INFILTRATION");
    ASSERT_NE(inf, nullptr);
    EXPECT_TRUE(test::near(finf * area, inf->flows.at(0), 1e-12, 1e-12)) << step.kstp;
  }
  expect_budget_file_closes("column.uzf.cbc");
}

// The column with its water table driven up through the extinction depth and above land
// surface: a general head of 14 fills the cell from 5, so that in turn groundwater ET, rejected
// infiltration and groundwater seepage come in, each with its Newton derivative. The Newton run
// solves the same equations, so it reaches the heads and the package budget of the Picard run
// to the solver's closure.
class UzfColumnWaterTable : public test::ModelCase {
 protected:
  void make_case(bool newton) {
    copy_case("uzf_column");
    edit("column.ic", "CONSTANT  0.0", "CONSTANT  5.0");
    edit("column.ghb", "1 1 1  0.0  1.0e9", "1 1 1  14.0  10.0");
    edit("column.sto", "CONSTANT  1.0e-5", "CONSTANT  0.05");
    edit("column.uzf", "  SAVE_FLOWS\n", "  SAVE_FLOWS\n  SIMULATE_ET\n  LINEAR_GWET\n  SIMULATE_GWSEEP\n");
    edit("column.uzf", "  1      0.1   0.0  0.0    0.0 ", "  1      0.3   0.05 3.0    0.06");
    edit("sim.tdis", "22.0  22  1.0", "40.0  40  1.0");
    if (newton) edit("column.nam", "  SAVE_FLOWS\n", "  SAVE_FLOWS\n  NEWTON\n");
  }
  struct Result {
    std::vector<double> heads;
    std::vector<test::BudgetStep> model, uzf;
  };
  Result solve(bool newton) {
    make_case(newton);
    const test::RunResult r = run();
    EXPECT_EQ(r.status, 0) << r.listing;
    EXPECT_EQ(r.listing.find("convergence failure"), std::string::npos);
    Result out;
    for (const auto& h : read_heads("column.hds")) out.heads.push_back(h.values.at(0));
    out.model = read_budget("column.cbc");
    out.uzf = read_budget("column.uzf.cbc");
    return out;
  }
};

TEST_F(UzfColumnWaterTable, NewtonRunReachesThePicardHeadsAndBudget) {
  const Result picard = solve(false);
  const std::string picard_listing = read_text("column.lst");
  EXPECT_EQ(picard_listing.find("NEWTON-RAPHSON"), std::string::npos);
  const Result newton = solve(true);
  EXPECT_NE(read_text("column.lst").find("NEWTON-RAPHSON method enabled for the model."), std::string::npos);
  ASSERT_EQ(picard.heads.size(), 40u);
  ASSERT_EQ(newton.heads.size(), 40u);
  // The water table passes the extinction depth (7.5) and ends above land surface (10.5).
  EXPECT_LT(picard.heads.front(), 7.5);
  EXPECT_GT(picard.heads.back(), 10.5);
  double worst = 0.0;
  for (std::size_t i = 0; i < picard.heads.size(); ++i) {
    EXPECT_NEAR(picard.heads[i], newton.heads[i], 1e-9) << "step " << i + 1;
    worst = std::max(worst, std::fabs(picard.heads[i] - newton.heads[i]));
  }
  RecordProperty("worst_head_difference", test::figure(worst));

  // Every UZF term of the model budget and of the package budget, step by step; the three
  // head-dependent terms each carry water in some step.
  ASSERT_EQ(picard.model.size(), newton.model.size());
  ASSERT_EQ(picard.uzf.size(), newton.uzf.size());
  std::map<std::string, double> largest;
  const auto compare = [&](const std::vector<test::BudgetStep>& a, const std::vector<test::BudgetStep>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      ASSERT_EQ(a[i].terms.size(), b[i].terms.size()) << i;
      for (std::size_t t = 0; t < a[i].terms.size(); ++t) {
        const test::BudgetTerm& x = a[i].terms[t];
        const test::BudgetTerm& y = b[i].terms[t];
        ASSERT_EQ(x.text, y.text);
        ASSERT_EQ(x.flows.size(), y.flows.size()) << x.text;
        for (std::size_t k = 0; k < x.flows.size(); ++k) {
          EXPECT_NEAR(x.flows[k], y.flows[k], 1e-8 * std::max(1.0, std::fabs(x.flows[k])))
              << x.text << " step " << i + 1;
          largest[trim(x.text)] = std::max(largest[trim(x.text)], std::fabs(x.flows[k]));
        }
      }
    }
  };
  compare(picard.model, newton.model);
  compare(picard.uzf, newton.uzf);
  for (const char* t : {"UZF-GWET", "UZF-GWD", "UZF-GWRCH", "REJ-INF", "UZET"}) EXPECT_GT(largest[t], 1.0) << t;
  for (const auto* steps : {&newton.model, &newton.uzf}) test::expect_budget_closes(*steps, "newton", 1e-8);
}

}  // namespace
}  // namespace qv
