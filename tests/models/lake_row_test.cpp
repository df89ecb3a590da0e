// End-to-end run of a lake: its stage closes its own balance (rainfall in, lakebed leakage and
// a weir out), the aquifer receives the leakage, recharge skips the cell under the lake, and the
// lake's budget file, stage file, convergence file and observations report the same values.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "models/model_run.hpp"
#include "utilities/strings.hpp"

namespace qv {
namespace {

using test::RunResult;

class LakeRow : public test::ModelCase {
 protected:
  std::vector<std::string> csv_last(const std::string& file) {
    const auto lines = test::split_lines(read_text(file));
    std::vector<std::string> out;
    if (lines.empty()) return out;
    std::string line = lines.back() + ",";
    for (std::size_t p = line.find(','); p != std::string::npos; p = line.find(',')) {
      out.push_back(line.substr(0, p));
      line = line.substr(p + 1);
    }
    return out;
  }
  // The rows of the last per-lake flow table of the listing, as numbers (NUMBER first, then the
  // columns of the heading in `heading`).
  std::vector<std::vector<double>> flow_table(const std::string& lst, std::string* heading = nullptr) {
    const auto lines = test::split_lines(lst);
    std::vector<std::vector<double>> rows;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find("SUMMARY OF FLOWS FOR EACH CONTROL VOLUME") == std::string::npos) continue;
      rows.clear();
      if (heading && i + 3 < lines.size()) *heading = lines[i + 3];
      for (std::size_t k = i + 5; k < lines.size() && lines[k].find("-----") == std::string::npos; ++k) {
        std::istringstream words(lines[k]);
        std::vector<double> row;
        for (double v; words >> v;) row.push_back(v);
        rows.push_back(row);
      }
    }
    return rows;
  }
  // Two lakes side by side over cells 3 and 4; lake 2 spills over its weir at 10.7 into lake 1,
  // whose weir at 10.5 leaves the package.
  void two_lake_chain() {
    copy_case("lake_row");
    edit("row.lak", "NLAKES    1\n  NOUTLETS  1", "NLAKES    2\n  NOUTLETS  2");
    edit("row.lak", "  1  10.6  1  pond\n", "  1  10.6  1  pond\n  2  10.8  1  upper\n");
    edit("row.lak", "  1  1  1 1 3  VERTICAL  0.01  0.0 0.0 0.0 0.0\n",
         "  1  1  1 1 3  VERTICAL  0.01  0.0 0.0 0.0 0.0\n  2  1  1 1 4  VERTICAL  0.01  0.0 0.0 0.0 0.0\n");
    edit("row.lak", "  1  1  0  WEIR  10.5  2.0  0.0  0.0\n",
         "  1  2  1  WEIR  10.7  2.0  0.0  0.0\n  2  1  0  WEIR  10.5  2.0  0.0  0.0\n");
    edit("row.lak", "  1  RAINFALL  0.01\n", "  1  RAINFALL  0.01\n  2  RAINFALL  0.03\n");
  }
};

TEST_F(LakeRow, LakeBalanceAquiferAndOutputsAgree) {
  copy_case("lake_row");
  const RunResult r = run();
  QV_SKIP_IF_UNBUILT(r);
  ASSERT_EQ(r.status, 0) << r.listing << read_text("row.lst");

  // The lake's stage: rainfall 100 = leakage C (s - 10) + weir 0.40667 * 2 * d * sqrt(2 g d).
  const auto stages = read_heads("row.lak.stg");
  ASSERT_EQ(stages.size(), 1u);
  ASSERT_EQ(stages[0].values.size(), 1u);
  const double s = stages[0].values[0];
  const double cond = 10000.0 / (100.0 + 5.0);
  const double d = s - 10.5;
  const double weir = 0.4066666666666666 * 2.0 * d * std::sqrt(d * 2.0 * 9.80665);
  ASSERT_GT(d, 0.0);
  EXPECT_NEAR(cond * (s - 10.0) + weir, 100.0, 1e-6);

  // The model's budget: the lake's cell receives the leakage; recharge falls on four cells.
  const auto budget = read_budget("row.cbc");
  ASSERT_EQ(budget.size(), 1u);
  const test::BudgetStep& b = budget[0];
  EXPECT_LT(std::fabs(b.percent_discrepancy()), 1e-6);
  const test::BudgetTerm* lak = b.find("LAK");
  ASSERT_NE(lak, nullptr);
  EXPECT_EQ(lak->nodes, (std::vector<int>{3}));
  EXPECT_NEAR(lak->flows.at(0), cond * (s - 10.0), 1e-6);
  const test::BudgetTerm* rch = b.find("RCH");
  ASSERT_NE(rch, nullptr);
  // Cells 2 and 4: cell 3 is under the lake and cells 1 and 5 hold constant heads.
  EXPECT_NEAR(rch->in(), 20.0, 1e-9);

  // The lake's own budget file closes on the lake.
  const auto lb = read_budget("row.lak.cbc");
  ASSERT_EQ(lb.size(), 1u);
  double sum = 0.0;
  for (const auto& t : lb[0].terms) {
    for (double q : t.flows) sum += q;
  }
  EXPECT_NEAR(sum, 0.0, 1e-6);
  expect_budget_file_closes("row.cbc");
  expect_budget_file_closes("row.lak.cbc");
  const test::BudgetTerm* rain = lb[0].find("RAINFALL");
  ASSERT_NE(rain, nullptr);
  EXPECT_NEAR(rain->flows.at(0), 100.0, 1e-9);
  const test::BudgetTerm* out = lb[0].find("EXT-OUTFLOW");
  ASSERT_NE(out, nullptr);
  EXPECT_NEAR(out->flows.at(0), -weir, 1e-6);

  // Observations, and the last row of the convergence file.
  const auto obs = csv_last("row.lak.obs.csv");
  ASSERT_EQ(obs.size(), 4u);
  EXPECT_NEAR(std::stod(obs[1]), s, 1e-9);
  EXPECT_NEAR(std::stod(obs[2]), cond * (s - 10.0), 1e-6);
  EXPECT_NEAR(std::stod(obs[3]), -weir, 1e-6);
  const auto csv = test::split_lines(read_text("row.lak.csv"));
  ASSERT_GE(csv.size(), 2u);
  EXPECT_EQ(trim(csv[0]).substr(0, 23), "total_inner_iterations,");
  EXPECT_EQ(csv_last("row.lak.csv").size(), 11u);

  // The stage table of the listing.
  const std::string lst = read_text("row.lst");
  EXPECT_NE(lst.find("LAK PACKAGE (LAKE) STAGES FOR EACH CONTROL VOLUME"), std::string::npos);
  EXPECT_NE(lst.find("LAKE PACKAGE - SUMMARY OF FLOWS FOR EACH CONTROL VOLUME"), std::string::npos);
}

// The weir's water goes through the water mover to a second lake, which leaks it all.
TEST_F(LakeRow, OutletWaterMovesToAnotherLake) {
  copy_case("lake_row");
  edit("row.lak", "  OBS6", "  MOVER\n  OBS6");
  edit("row.lak", "NLAKES    1", "NLAKES    2");
  edit("row.lak", "  1  10.6  1  pond\n", "  1  10.6  1  pond\n  2  10.2  1  low\n");
  edit("row.lak", "  1  1  1 1 3  VERTICAL  0.01  0.0 0.0 0.0 0.0\n",
       "  1  1  1 1 3  VERTICAL  0.01  0.0 0.0 0.0 0.0\n  2  1  1 1 4  VERTICAL  0.01  0.0 0.0 0.0 0.0\n");
  edit("row.nam", "  LAK6  row.lak  lake\n", "  LAK6  row.lak  lake\n  MVR6  row.mvr\n");
  dir.write("row.mvr",
            "BEGIN DIMENSIONS\n  MAXMVR 1\n  MAXPACKAGES 1\nEND DIMENSIONS\nBEGIN PACKAGES\n  LAKE\nEND PACKAGES\n"
            "BEGIN PERIOD 1\n  LAKE 1 LAKE 2 FACTOR 1.0\nEND PERIOD\n");
  const RunResult r = run();
  QV_SKIP_IF_UNBUILT(r);
  ASSERT_EQ(r.status, 0) << r.listing << read_text("row.lst");
  const auto lb = read_budget("row.lak.cbc");
  ASSERT_EQ(lb.size(), 1u);
  const test::BudgetTerm* from = lb[0].find("FROM-MVR");
  const test::BudgetTerm* to = lb[0].find("TO-MVR");
  const test::BudgetTerm* gwf = lb[0].find("GWF");
  const test::BudgetTerm* ext = lb[0].find("EXT-OUTFLOW");
  ASSERT_TRUE(from && to && gwf && ext);
  ASSERT_EQ(from->flows.size(), 2u);
  EXPECT_GT(from->flows[1], 0.0);
  EXPECT_NEAR(from->flows[1], -to->flows.at(0), 1e-9);
  // What the mover takes does not leave the package, and lake 2 leaks what it receives.
  EXPECT_NEAR(ext->flows[0], 0.0, 1e-9);
  EXPECT_NEAR(gwf->flows.at(1), -from->flows[1], 1e-6);
  double sum = 0.0;
  for (const auto& t : lb[0].terms) {
    for (double q : t.flows) sum += q;
  }
  EXPECT_NEAR(sum, 0.0, 1e-6);
}

// A sealed steady lake fed 1 from outside stands where a weir of width 1 takes the 1: a depth
// d over the invert with 0.4067 * 1 * d * sqrt(2 g d) = 1.
TEST_F(LakeRow, SteadyLakeStandsWhereItsWeirTakesTheInflow) {
  copy_case("lake_row");
  edit("row.lak", "VERTICAL  0.01", "VERTICAL  0.0");
  edit("row.lak", "WEIR  10.5  2.0", "WEIR  10.5  1.0");
  edit("row.lak", "1  RAINFALL  0.01", "1  INFLOW  1.0");
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing << read_text("row.lst");
  const auto stages = read_heads("row.lak.stg");
  ASSERT_EQ(stages.size(), 1u);
  ASSERT_EQ(stages[0].values.size(), 1u);
  RecordProperty("stage_error", test::figure(std::fabs(stages[0].values[0] - 10.5 - 0.675550)));
  EXPECT_NEAR(stages[0].values[0], 10.5 + 0.675550, 1e-5);
  const auto lb = read_budget("row.lak.cbc");
  ASSERT_EQ(lb.size(), 1u);
  const test::BudgetTerm* in = lb[0].find("EXT-INFLOW");
  const test::BudgetTerm* out = lb[0].find("EXT-OUTFLOW");
  const test::BudgetTerm* gwf = lb[0].find("GWF");
  ASSERT_TRUE(in && out && gwf);
  EXPECT_NEAR(in->flows.at(0), 1.0, 1e-12);
  EXPECT_NEAR(out->flows.at(0), -1.0, 1e-8);
  EXPECT_EQ(gwf->flows.at(0), 0.0);
  expect_budget_file_closes("row.lak.cbc");
  expect_budget_file_closes("row.cbc");
}

// A Manning outlet given a negative slope, in its OUTLETS row or a PERIOD row, lets nothing out
// (as a roughness of 0 does): the run, with the program's floating-point traps on, goes to its
// end and the lake's budget closes.
TEST_F(LakeRow, ManningOutletOfNegativeSlopeLetsNothingOut) {
  for (const bool in_period : {false, true}) {
    copy_case("lake_row");
    if (in_period) {
      edit("row.lak", "WEIR  10.5  2.0  0.0  0.0", "MANNING  10.5  2.0  0.03  0.001");
      edit("row.lak", "  1  RAINFALL  0.01\n", "  1  RAINFALL  0.01\n  1  SLOPE  -0.5\n");
    } else {
      edit("row.lak", "WEIR  10.5  2.0  0.0  0.0", "MANNING  10.5  2.0  0.03  -0.001");
    }
    const RunResult r = run_as_program();
    EXPECT_FALSE(r.trapped) << r.screen;
    ASSERT_EQ(r.status, 0) << r.listing;
    const auto lb = read_budget("row.lak.cbc");
    ASSERT_EQ(lb.size(), 1u);
    const test::BudgetTerm* out = lb[0].find("EXT-OUTFLOW");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->flows.at(0), 0.0);
    expect_budget_file_closes("row.lak.cbc");
  }
}

// A transient lake over a storing aquifer, starting below its weir: rainfall fills it, it leaks
// and then spills; the lake's budget and the model's close at every step.
TEST_F(LakeRow, TransientLakeWithRainfallClosesItsBudgetEveryStep) {
  copy_case("lake_row");
  edit("row.nam", "  OC6   row.oc\n", "  OC6   row.oc\n  STO6  row.sto\n");
  dir.write("row.sto",
            "BEGIN GRIDDATA\n  ICONVERT\n    CONSTANT  0\n  SS\n    CONSTANT  1.0e-4\n  SY\n    CONSTANT  0.1\n"
            "END GRIDDATA\n\nBEGIN PERIOD 1\n  TRANSIENT\nEND PERIOD\n");
  dir.write("sim.tdis",
            "BEGIN DIMENSIONS\n  NPER  1\nEND DIMENSIONS\n\nBEGIN PERIODDATA\n  20.0  10  1.2\nEND PERIODDATA\n");
  edit("row.lak", "  1  10.6  1  pond", "  1  10.2  1  pond");
  edit("row.lak", "1  RAINFALL  0.01", "1  RAINFALL  0.05");
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing << read_text("row.lst");
  const auto stages = read_heads("row.lak.stg");
  ASSERT_EQ(stages.size(), 10u);
  EXPECT_LT(stages.front().values.at(0), 10.5);
  EXPECT_GT(stages.back().values.at(0), 10.5);
  const auto lb = read_budget("row.lak.cbc");
  ASSERT_EQ(lb.size(), 10u);
  // The storage term is the loss of the lake's volume over the step: on 10000 of area over the
  // cell's top at 10, 2000 at the start.
  bool spilled = false;
  double volume = 2000.0;
  for (std::size_t k = 0; k < lb.size(); ++k) {
    const test::BudgetTerm* sto = lb[k].find("STORAGE");
    const test::BudgetTerm* out = lb[k].find("EXT-OUTFLOW");
    ASSERT_TRUE(sto && out);
    ASSERT_EQ(sto->aux_count, 1);
    const double now = sto->aux.at(0);
    EXPECT_TRUE(test::near(10000.0 * (stages[k].values.at(0) - 10.0), now, 1e-9, 1e-12)) << k;
    EXPECT_TRUE(test::near(-(now - volume) / lb[k].delt, sto->flows.at(0), 1e-9, 1e-9)) << k;
    volume = now;
    spilled = spilled || out->flows.at(0) < 0.0;
  }
  EXPECT_TRUE(spilled);
  expect_budget_file_closes("row.lak.cbc");
  expect_budget_file_closes("row.cbc");
}

// The per-lake flow table of a chain whose upper lake is the higher-numbered one: lake 1 shows
// the inflow from lake 2's weir (the second entry of the outlet's pair in the face-flow term),
// and every row closes as the lake budget file does.
TEST_F(LakeRow, FlowTableOfATwoLakeChainClosesPerLake) {
  two_lake_chain();
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing << read_text("row.lst");
  expect_budget_file_closes("row.lak.cbc");
  const auto lb = read_budget("row.lak.cbc");
  ASSERT_EQ(lb.size(), 1u);
  const test::BudgetTerm* ja = lb[0].find("FLOW-JA-FACE");
  ASSERT_NE(ja, nullptr);
  ASSERT_EQ(ja->flows.size(), 2u);
  const double spill = -ja->flows[0];  // lake 2's loss over its weir
  ASSERT_GT(spill, 1.0);
  std::string heading;
  const auto rows = flow_table(read_text("row.lst"), &heading);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(heading.find("INFLOW      OUTFLOW        GWF"), std::string::npos) << heading;
  for (std::size_t n = 0; n < 2; ++n) {
    SCOPED_TRACE(n + 1);
    ASSERT_EQ(rows[n].size(), 14u);
    EXPECT_EQ(rows[n][0], static_cast<double>(n + 1));
    // Every flow column adds to the table's IN - OUT, which is nought to its five figures.
    double sum = 0.0, gross = 0.0;
    for (std::size_t k = 1; k <= 11; ++k) {
      sum += rows[n][k];
      gross += std::fabs(rows[n][k]);
    }
    EXPECT_NEAR(sum, rows[n][12], 1e-4 * gross);
    EXPECT_NEAR(rows[n][12], 0.0, 1e-6 * gross);
  }
  EXPECT_TRUE(test::near(spill, rows[0][1], 0.0, 1e-4));   // lake 1's INFLOW
  EXPECT_TRUE(test::near(-spill, rows[1][2], 0.0, 1e-4));  // lake 2's OUTFLOW
  EXPECT_EQ(rows[0][2], 0.0);
  EXPECT_EQ(rows[1][1], 0.0);
}

// Lake 2 of the chain spills into lake 1 over one weir and through the mover over another; in
// period 2 it is INACTIVE. From then on it passes no water: its outlets, its lakebed and its
// rainfall are 0 in the lake budget file, the model budget, the mover budget, the flow table
// and lake 1's observations, and every budget closes. Observations of the inactive lake itself
// report the no-value 3e30.
TEST_F(LakeRow, InactiveLakePassesNoWater) {
  two_lake_chain();
  edit("row.lak", "NOUTLETS  2", "NOUTLETS  3");
  edit("row.lak", "  OBS6", "  MOVER\n  OBS6");
  edit("row.lak", "  2  1  0  WEIR  10.5  2.0  0.0  0.0\n",
       "  2  1  0  WEIR  10.5  2.0  0.0  0.0\n  3  2  0  WEIR  10.75  1.0  0.0  0.0\n");
  dir.write("row.lak", read_text("row.lak") + "\nBEGIN PERIOD 2\n  2  STATUS  INACTIVE\nEND PERIOD\n");
  edit("row.nam", "  LAK6  row.lak  lake\n", "  LAK6  row.lak  lake\n  MVR6  row.mvr\n");
  dir.write("row.mvr",
            "BEGIN OPTIONS\n  BUDGET  FILEOUT  row.mvr.cbc\nEND OPTIONS\n"
            "BEGIN DIMENSIONS\n  MAXMVR 1\n  MAXPACKAGES 1\nEND DIMENSIONS\nBEGIN PACKAGES\n  LAKE\nEND PACKAGES\n"
            "BEGIN PERIOD 1\n  LAKE 3 LAKE 1 FACTOR 1.0\nEND PERIOD\n");
  dir.write("sim.tdis",
            "BEGIN DIMENSIONS\n  NPER  2\nEND DIMENSIONS\n\nBEGIN PERIODDATA\n  1.0  1  1.0\n  1.0  1  1.0\n"
            "END PERIODDATA\n");
  edit("row.lak.obs", "END CONTINUOUS",
       "  inflow1  outlet-inflow  1\n  from1  from-mvr  1\n  to3  to-mvr  3\n  leak2  lak  2 1\n"
       "  stage2  stage  2\nEND CONTINUOUS");
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing << read_text("row.lst");
  expect_budget_file_closes("row.lak.cbc");
  expect_budget_file_closes("row.cbc");

  const auto lb = read_budget("row.lak.cbc");
  ASSERT_EQ(lb.size(), 2u);
  // Period 1: lake 2 gives water over both its weirs.
  ASSERT_NE(lb[0].find("FLOW-JA-FACE"), nullptr);
  EXPECT_LT(lb[0].find("FLOW-JA-FACE")->flows.at(0), -1.0);
  EXPECT_GT(lb[0].find("FROM-MVR")->flows.at(0), 1.0);
  // Period 2: every entry of lake 2, and lake 1's inflows from it, are 0.
  for (const test::BudgetTerm& t : lb[1].terms) {
    SCOPED_TRACE(t.text);
    ASSERT_EQ(t.flows.size(), t.nodes.size());
    for (std::size_t i = 0; i < t.flows.size(); ++i) {
      if (t.text == "FLOW-JA-FACE" || t.text == "FROM-MVR" || t.nodes[i] == 2) {
        EXPECT_EQ(t.flows[i], 0.0) << i;
      }
    }
  }
  const auto model = read_budget("row.cbc");
  ASSERT_EQ(model.size(), 2u);
  const test::BudgetTerm* lak = model[1].find("LAK");
  ASSERT_NE(lak, nullptr);
  ASSERT_EQ(lak->nodes, (std::vector<int>{3, 4}));
  EXPECT_EQ(lak->flows[1], 0.0);
  const auto mover = read_budget("row.mvr.cbc");
  ASSERT_EQ(mover.size(), 2u);
  double moved = 0.0;
  for (const auto& t : mover[1].terms) {
    for (double q : t.flows) moved += std::fabs(q);
  }
  EXPECT_EQ(moved, 0.0);

  // Observations of period 2: lake 1's inflows from lake 2 are 0; lake 2's own have no value.
  const auto obs = csv_last("row.lak.obs.csv");
  ASSERT_EQ(obs.size(), 9u);
  EXPECT_EQ(std::stod(obs[4]), 0.0);  // outlet-inflow of lake 1
  EXPECT_EQ(std::stod(obs[5]), 0.0);  // from-mvr of lake 1
  for (std::size_t k : {6u, 7u, 8u}) EXPECT_EQ(std::stod(obs[k]), 3.0e30) << k;

  // The flow table: lake 2's row is all 0 and lake 1's closes.
  const auto rows = flow_table(read_text("row.lst"));
  ASSERT_EQ(rows.size(), 2u);
  for (std::size_t k = 1; k < rows[1].size(); ++k) EXPECT_EQ(rows[1][k], 0.0) << k;
  double gross = 0.0;
  for (double v : rows[0]) gross += std::fabs(v);
  EXPECT_NEAR(rows[0].at(rows[0].size() - 2), 0.0, 1e-6 * gross);
}

// A lake of 2000 over its bottom at 10 (10000 of area) drawn by a withdrawal of 500 a day: it is
// empty after four days. From then on the stage stays at the bottom, the withdrawal takes only
// what comes in (the rainfall), and the lake's budget closes in every step, the drying one too.
TEST_F(LakeRow, DryLakeWithdrawsOnlyWhatItHas) {
  struct Case {
    const char* leakance;
    double rainfall;  // per unit area
    bool dries;
  };
  // The last case loses 500 a day and more through its lakebed, but gains 600 of rainfall.
  for (const Case& c :
       {Case{"0.0", 0.0, true}, Case{"0.0", 0.001, true}, Case{"0.001", 0.0, true}, Case{"0.001", 0.06, false}}) {
    SCOPED_TRACE(std::string(c.leakance) + " " + std::to_string(c.rainfall));
    copy_case("lake_row");
    edit("row.nam", "  OC6   row.oc\n", "  OC6   row.oc\n  STO6  row.sto\n");
    dir.write("row.sto",
              "BEGIN GRIDDATA\n  ICONVERT\n    CONSTANT  0\n  SS\n    CONSTANT  1.0e-4\n  SY\n    CONSTANT  0.1\n"
              "END GRIDDATA\n\nBEGIN PERIOD 1\n  TRANSIENT\nEND PERIOD\n");
    dir.write("sim.tdis",
              "BEGIN DIMENSIONS\n  NPER  1\nEND DIMENSIONS\n\nBEGIN PERIODDATA\n  7.0  7  1.0\nEND PERIODDATA\n");
    edit("row.lak", "VERTICAL  0.01", std::string("VERTICAL  ") + c.leakance);
    edit("row.lak", "  1  10.6  1  pond", "  1  10.2  1  pond");
    edit("row.lak", "1  RAINFALL  0.01", "1  WITHDRAWAL  500.0\n  1  RAINFALL  " + std::to_string(c.rainfall));
    const RunResult r = run();
    ASSERT_EQ(r.status, 0) << r.listing << read_text("row.lst");
    expect_budget_file_closes("row.lak.cbc");
    const auto stages = read_heads("row.lak.stg");
    const auto lb = read_budget("row.lak.cbc");
    ASSERT_EQ(stages.size(), 7u);
    ASSERT_EQ(lb.size(), 7u);
    const double rain_rate = c.rainfall * 10000.0;
    double volume = 2000.0;  // without leakage: what the step starts with
    bool dry = false;
    for (std::size_t k = 0; k < lb.size(); ++k) {
      SCOPED_TRACE(k + 1);
      const test::BudgetTerm* w = lb[k].find("WITHDRAWAL");
      const test::BudgetTerm* sto = lb[k].find("STORAGE");
      const test::BudgetTerm* rain = lb[k].find("RAINFALL");
      ASSERT_TRUE(w && sto && rain);
      EXPECT_NEAR(rain->flows.at(0), rain_rate, 1e-9);
      double sum = 0.0;
      for (const auto& t : lb[k].terms) {
        for (double q : t.flows) sum += q;
      }
      EXPECT_NEAR(sum, 0.0, 1e-6);
      if (c.leakance == std::string("0.0")) {
        // A day's withdrawal is 500 or what the lake holds and receives, whichever is less.
        const double taken = std::min(500.0, volume + rain_rate);
        EXPECT_NEAR(w->flows.at(0), -taken, 1e-6);
        volume += rain_rate - taken;
        EXPECT_NEAR(sto->aux.at(0), volume, 1e-6);
      }
      // Once empty the lake stays at its bottom (marked -1e30 in the stage file), holding 0.
      if (dry) {
        EXPECT_EQ(stages[k].values.at(0), -1.0e30);
      }
      dry = stages[k].values.at(0) == -1.0e30;
      if (dry) {
        EXPECT_EQ(sto->aux.at(0), 0.0);
        if (k > 0 && stages[k - 1].values.at(0) == -1.0e30) {
          EXPECT_EQ(sto->flows.at(0), 0.0);
        }
      }
    }
    EXPECT_EQ(dry, c.dries);
  }
}

// PERIOD values given by time-series names: a sealed lake of 10000 area over its bottom at 10
// gets an INFLOW rising linearly from 0 at day 0 to 400 at day 4 (each day's value the line's
// average over the day, 50 + 100 k) and a WITHDRAWAL of 50 that steps to 150 at day 2. Its
// stage is 10.2 plus what came in less what went out, over its area, at the end of every day.
TEST_F(LakeRow, TimeSeriesValuesDriveTheLake) {
  copy_case("lake_row");
  edit("row.nam", "  OC6   row.oc\n", "  OC6   row.oc\n  STO6  row.sto\n");
  dir.write("row.sto",
            "BEGIN GRIDDATA\n  ICONVERT\n    CONSTANT  0\n  SS\n    CONSTANT  1.0e-4\n  SY\n    CONSTANT  0.1\n"
            "END GRIDDATA\n\nBEGIN PERIOD 1\n  TRANSIENT\nEND PERIOD\n");
  dir.write("sim.tdis",
            "BEGIN DIMENSIONS\n  NPER  1\nEND DIMENSIONS\n\nBEGIN PERIODDATA\n  4.0  4  1.0\nEND PERIODDATA\n");
  edit("row.lak", "VERTICAL  0.01", "VERTICAL  0.0");
  edit("row.lak", "  1  10.6  1  pond", "  1  10.2  1  pond");
  edit("row.lak", "  OBS6", "  TS6                  FILEIN   row.lak.ts\n  OBS6");
  edit("row.lak", "1  RAINFALL  0.01", "1  INFLOW  feed\n  1  WITHDRAWAL  draw");
  dir.write("row.lak.ts",
            "BEGIN ATTRIBUTES\n  NAMES  feed  draw\n  METHODS  LINEAR  STEPWISE\nEND ATTRIBUTES\n"
            "BEGIN TIMESERIES\n  0.0  0.0  50.0\n  2.0  200.0  150.0\n  4.0  400.0  150.0\nEND TIMESERIES\n");
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing << read_text("row.lst");
  expect_budget_file_closes("row.lak.cbc");
  const auto stages = read_heads("row.lak.stg");
  const auto lb = read_budget("row.lak.cbc");
  ASSERT_EQ(stages.size(), 4u);
  ASSERT_EQ(lb.size(), 4u);
  double volume = 2000.0;
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k + 1);
    const double in = 50.0 + 100.0 * static_cast<double>(k);
    const double out = k < 2 ? 50.0 : 150.0;
    const test::BudgetTerm* inflow = lb[k].find("EXT-INFLOW");
    const test::BudgetTerm* withdrawal = lb[k].find("WITHDRAWAL");
    const test::BudgetTerm* sto = lb[k].find("STORAGE");
    ASSERT_TRUE(inflow && withdrawal && sto);
    EXPECT_TRUE(test::near(in, inflow->flows.at(0), 1e-12, 1e-12));
    EXPECT_TRUE(test::near(-out, withdrawal->flows.at(0), 1e-12, 1e-12));
    volume += in - out;
    EXPECT_TRUE(test::near(volume, sto->aux.at(0), 1e-9, 1e-12));
    EXPECT_TRUE(test::near(10.0 + volume / 10000.0, stages[k].values.at(0), 1e-12, 1e-12));
  }
}

}  // namespace
}  // namespace qv
