// Lakes whose losses outrun their water. A steady lake loses no more than its inflows bring: one
// whose losses exceed them is dry, exchanging nothing with the aquifer. A transient lake drained
// by a loss that stays at its bottom (evaporation over a bottom of full area, a specified
// outlet, a withdrawal) loses what it held and then only what it receives, standing at its
// bottom; its budget closes in every step.
#include <cmath>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

// The sum of every flow of a lake budget step and the sum of their magnitudes.
struct StepSums {
  double net = 0.0, gross = 0.0;
};
StepSums sums(const test::BudgetStep& s) {
  StepSums out;
  for (const auto& t : s.terms) {
    for (double q : t.flows) {
      out.net += q;
      out.gross += std::fabs(q);
    }
  }
  return out;
}

struct SteadyCase {
  const char* name;
  const char* period;                                         // the lake's PERIOD line in place of the rainfall
  const char* outlet = "1  1  0  WEIR  10.5  2.0  0.0  0.0";  // the OUTLETS row
};

class SteadyLakeLosses : public test::ModelCase, public ::testing::WithParamInterface<SteadyCase> {};

// lake_row without rainfall: nothing reaches the lake (the aquifer under it stands below its
// bottom at 10), so whatever it is asked to lose, it is dry at 10 and the aquifer sees no lake:
// recharge on cells 2 and 4 between heads of 8 gives 8 + 10 / 100 = 8.10 in cells 2 to 4.
TEST_P(SteadyLakeLosses, LakeWithMoreLossesThanInflowsIsDry) {
  copy_case("lake_row");
  edit("row.lak", "  1  RAINFALL  0.01\n", std::string("  ") + GetParam().period + "\n");
  edit("row.lak", "  1  1  0  WEIR  10.5  2.0  0.0  0.0\n", std::string("  ") + GetParam().outlet + "\n");
  const test::RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing << read_text("row.lst");
  const auto lb = read_budget("row.lak.cbc");
  ASSERT_EQ(lb.size(), 1u);
  for (const auto& t : lb[0].terms) {
    SCOPED_TRACE(t.text);
    for (double q : t.flows) EXPECT_EQ(q, 0.0);
  }
  const test::BudgetTerm* sto = lb[0].find("STORAGE");
  ASSERT_NE(sto, nullptr);
  EXPECT_EQ(sto->aux.at(0), 0.0);  // the volume: none
  const auto stages = read_heads("row.lak.stg");
  ASSERT_EQ(stages.size(), 1u);
  EXPECT_EQ(stages[0].values.at(0), -1.0e30);  // at its bottom
  const auto heads = read_heads("row.hds");
  ASSERT_EQ(heads.size(), 1u);
  ASSERT_EQ(heads[0].values.size(), 5u);
  for (int c : {1, 2, 3}) EXPECT_NEAR(heads[0].values[static_cast<std::size_t>(c)], 8.10, 1e-4) << c;
  const auto model = read_budget("row.cbc");
  ASSERT_EQ(model.size(), 1u);
  const test::BudgetTerm* lak = model[0].find("LAK");
  ASSERT_NE(lak, nullptr);
  EXPECT_EQ(lak->flows.at(0), 0.0);
  expect_budget_file_closes("row.cbc");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SteadyLakeLosses,
    ::testing::Values(SteadyCase{"Evaporation", "1  EVAPORATION  1.0"},
                      SteadyCase{"HalfEvaporation", "1  EVAPORATION  0.5"},
                      SteadyCase{"Withdrawal", "1  WITHDRAWAL  1.0e300"}, SteadyCase{"NoRainfall", "1  RAINFALL  0.0"},
                      // A weir whose invert lies below the lake's bottom.
                      SteadyCase{"LowWeir", "1  RAINFALL  0.0", "1  1  0  WEIR  9.0  2.0  0.0  0.0"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RainCase {
  const char* name;
  const char* line;  // a loss added to the rainfall
  bool dry;
};

class SteadyLakeWithRain : public test::ModelCase, public ::testing::WithParamInterface<RainCase> {};

// A steady lake with rainfall 100 (0.01 on 10000) and a larger evaporation or withdrawal loses
// the 100 and no more, and is dry; with a smaller one the rest leaks and spills.
TEST_P(SteadyLakeWithRain, LossesShareTheRainfall) {
  copy_case("lake_row");
  edit("row.lak", "  1  RAINFALL  0.01\n", std::string("  1  RAINFALL  0.01\n  ") + GetParam().line + "\n");
  const test::RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing << read_text("row.lst");
  const auto lb = read_budget("row.lak.cbc");
  ASSERT_EQ(lb.size(), 1u);
  const StepSums s = sums(lb[0]);
  EXPECT_LE(std::fabs(s.net), 1e-8 * s.gross);
  const test::BudgetTerm* rain = lb[0].find("RAINFALL");
  const test::BudgetTerm* evap = lb[0].find("EVAPORATION");
  const test::BudgetTerm* wr = lb[0].find("WITHDRAWAL");
  const test::BudgetTerm* gwf = lb[0].find("GWF");
  ASSERT_TRUE(rain && evap && wr && gwf);
  EXPECT_NEAR(rain->flows.at(0), 100.0, 1e-9);
  const auto stages = read_heads("row.lak.stg");
  ASSERT_EQ(stages.size(), 1u);
  if (GetParam().dry) {
    EXPECT_EQ(stages[0].values.at(0), -1.0e30);
    EXPECT_NEAR(evap->flows.at(0) + wr->flows.at(0), -100.0, 1e-9);
    EXPECT_EQ(gwf->flows.at(0), 0.0);
  } else {
    EXPECT_GT(stages[0].values.at(0), 10.0);
    EXPECT_NEAR(wr->flows.at(0), -40.0, 1e-12);
    EXPECT_LT(gwf->flows.at(0), 0.0);
  }
  expect_budget_file_closes("row.cbc");
}

INSTANTIATE_TEST_SUITE_P(Cases, SteadyLakeWithRain,
                         ::testing::Values(RainCase{"Evaporation", "1  EVAPORATION  0.02", true},
                                           RainCase{"Withdrawal", "1  WITHDRAWAL  250.0", true},
                                           RainCase{"SmallWithdrawal", "1  WITHDRAWAL  40.0", false}),
                         [](const auto& info) { return std::string(info.param.name); });

class ConstantStageLake : public test::ModelCase, public ::testing::WithParamInterface<bool> {};

// A lake held at 10.6 loses what it is asked to, whatever comes in: the CONSTANT term supplies
// it. Evaporation 0.01 on 10000 and a withdrawal of 50, and a weir of width 2000 whose invert at
// 9 lies below the lake's bottom (more than the 6000 the lake holds, in a transient step).
TEST_P(ConstantStageLake, LosesWhatItIsAsked) {
  const bool transient = GetParam();
  copy_case("lake_row");
  if (transient) {
    edit("row.nam", "  OC6   row.oc\n", "  OC6   row.oc\n  STO6  row.sto\n");
    dir.write("row.sto",
              "BEGIN GRIDDATA\n  ICONVERT\n    CONSTANT  0\n  SS\n    CONSTANT  1.0e-4\n  SY\n    CONSTANT  0.1\n"
              "END GRIDDATA\n\nBEGIN PERIOD 1\n  TRANSIENT\nEND PERIOD\n");
  }
  edit("row.lak", "  1  1  0  WEIR  10.5  2.0  0.0  0.0\n", "  1  1  0  WEIR  9.0  2000.0  0.0  0.0\n");
  edit("row.lak", "  1  RAINFALL  0.01\n",
       "  1  STATUS  CONSTANT\n  1  STAGE  10.6\n  1  EVAPORATION  0.01\n  1  WITHDRAWAL  50.0\n");
  const test::RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing << read_text("row.lst");
  const auto lb = read_budget("row.lak.cbc");
  ASSERT_EQ(lb.size(), 1u);
  const double d = 1.6;
  const double weir = 0.4066666666666666 * 2000.0 * d * std::sqrt(d * 2.0 * 9.80665);
  EXPECT_NEAR(lb[0].find("EVAPORATION")->flows.at(0), -100.0, 1e-9);
  EXPECT_NEAR(lb[0].find("WITHDRAWAL")->flows.at(0), -50.0, 1e-12);
  EXPECT_NEAR(lb[0].find("EXT-OUTFLOW")->flows.at(0), -weir, 1e-9 * weir);
  const StepSums s = sums(lb[0]);
  EXPECT_LE(std::fabs(s.net), 1e-8 * s.gross);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConstantStageLake, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Transient" : "Steady"); });

struct DrainCase {
  const char* name;
  const char* outlet;        // the OUTLETS row
  const char* period;        // the lake's PERIOD lines
  const char* option = "";   // an added lake option
  std::size_t dry_from = 3;  // the first step (from 0) that ends empty
};

class LakeThatEmpties : public test::ModelCase, public ::testing::WithParamInterface<DrainCase> {};

// A sealed transient lake over its bottom at 10 with 10000 of area (over a depression of
// SURFDEP 0.1, from 10.1 up), starting at 10.2 (2000 of water), drained at 500 a day: it is
// empty after four days and then stands at its bottom. Over seven days it loses exactly the
// 2000 it held, and every step's budget closes.
TEST_P(LakeThatEmpties, LosesWhatItHeldAndNoMore) {
  copy_case("lake_row");
  edit("row.nam", "  OC6   row.oc\n", "  OC6   row.oc\n  STO6  row.sto\n");
  dir.write("row.sto",
            "BEGIN GRIDDATA\n  ICONVERT\n    CONSTANT  0\n  SS\n    CONSTANT  1.0e-4\n  SY\n    CONSTANT  0.1\n"
            "END GRIDDATA\n\nBEGIN PERIOD 1\n  TRANSIENT\nEND PERIOD\n");
  dir.write("sim.tdis",
            "BEGIN DIMENSIONS\n  NPER  1\nEND DIMENSIONS\n\nBEGIN PERIODDATA\n  7.0  7  1.0\nEND PERIODDATA\n");
  edit("row.lak", "VERTICAL  0.01", "VERTICAL  0.0");
  edit("row.lak", "  1  10.6  1  pond", "  1  10.2  1  pond");
  edit("row.lak", "  1  1  0  WEIR  10.5  2.0  0.0  0.0\n", std::string("  ") + GetParam().outlet + "\n");
  edit("row.lak", "  1  RAINFALL  0.01\n", GetParam().period);
  edit("row.lak", "  BOUNDNAMES\n", std::string("  BOUNDNAMES\n") + GetParam().option);
  const test::RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing << read_text("row.lst");
  const auto lb = read_budget("row.lak.cbc");
  const auto stages = read_heads("row.lak.stg");
  ASSERT_EQ(lb.size(), 7u);
  ASSERT_EQ(stages.size(), 7u);
  double lost = 0.0;
  for (std::size_t k = 0; k < lb.size(); ++k) {
    SCOPED_TRACE(k + 1);
    const StepSums s = sums(lb[k]);
    EXPECT_LE(std::fabs(s.net), 1e-8 * 2000.0) << s.gross;
    const test::BudgetTerm* sto = lb[k].find("STORAGE");
    ASSERT_NE(sto, nullptr);
    lost += sto->flows.at(0) * lb[k].delt;
    if (k >= GetParam().dry_from) {
      EXPECT_EQ(stages[k].values.at(0), -1.0e30);
      EXPECT_EQ(sto->aux.at(0), 0.0);
    }
    if (k > GetParam().dry_from) {
      EXPECT_EQ(s.gross, 0.0);
    }
  }
  EXPECT_NEAR(lost, 2000.0, 1e-8 * 2000.0);
  expect_budget_file_closes("row.lak.cbc");
  expect_budget_file_closes("row.cbc");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LakeThatEmpties,
    ::testing::Values(DrainCase{"Evaporation", "1  1  0  WEIR  10.5  2.0  0.0  0.0", "  1  EVAPORATION  0.05\n"},
                      DrainCase{"SpecifiedOutlet", "1  1  0  SPECIFIED  10.0  0.0  0.0  0.0", "  1  RATE  -500.0\n"},
                      DrainCase{"Withdrawal", "1  1  0  WEIR  10.5  2.0  0.0  0.0", "  1  WITHDRAWAL  500.0\n"},
                      DrainCase{"EvaporationAndWithdrawal", "1  1  0  WEIR  10.5  2.0  0.0  0.0",
                                "  1  EVAPORATION  0.03\n  1  WITHDRAWAL  200.0\n"},
                      // Its surface leaves the cell once it is empty: from then on recharge falls on the
                      // cell, and the model's budget closes in the step the lake empties too.
                      DrainCase{"WithdrawalOverADepression", "1  1  0  WEIR  10.5  2.0  0.0  0.0",
                                "  1  WITHDRAWAL  500.0\n", "  SURFDEP  0.1\n"},
                      // A weir of width 200 whose invert lies below the lake's bottom: 447 on the
                      // first day, less as the stage falls, empty on the fifth.
                      DrainCase{"LowWeir", "1  1  0  WEIR  9.0  200.0  0.0  0.0", "  1  RAINFALL  0.0\n", "", 4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
