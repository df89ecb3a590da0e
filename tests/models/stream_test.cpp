// End-to-end run of the stream package: a reach that loses water to a cell held below its bed
// by a constant head, and a reach without a cell downstream of it.
#include <cmath>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

using test::RunResult;

class StreamCase : public test::ModelCase {
 protected:
  // The columns of the last line of a CSV file after the time.
  std::vector<double> last_csv_row(const std::string& file) {
    const auto lines = test::split_lines(read_text(file));
    std::vector<double> v;
    if (lines.size() < 2) return v;
    std::string line = lines.back() + ",";
    line = line.substr(line.find(',') + 1);
    for (std::size_t p = line.find(','); p != std::string::npos; p = line.find(',')) {
      v.push_back(std::stod(line.substr(0, p)));
      line = line.substr(p + 1);
    }
    return v;
  }
};

constexpr double kLoss = 1.825341;     // (depth + thickness) x conductance 1
constexpr double kOutflow = 1.507992;  // 10/3 less the loss

TEST_F(StreamCase, LosingReachOverACellBelowItsBed) {
  copy_case("stream_losing");
  const RunResult r = run();
  QV_SKIP_IF_UNBUILT(r);
  ASSERT_EQ(r.status, 0) << r.listing;

  // The model budget: the reach's loss is a fixed inflow to cell 1, which the constant head
  // takes out again.
  const auto budget = read_budget("flow.cbc");
  ASSERT_EQ(budget.size(), 2u);
  for (const auto& step : budget) {
    const test::BudgetTerm* sfr = step.find("SFR");
    ASSERT_NE(sfr, nullptr);
    ASSERT_EQ(sfr->flows.size(), 1u);
    EXPECT_NEAR(sfr->flows[0], kLoss, 1e-5);
    EXPECT_NEAR(step.percent_discrepancy(), 0.0, 1e-6);
  }
  const auto heads = read_heads("flow.hds");
  ASSERT_FALSE(heads.empty());
  EXPECT_LT(heads.back().values[0], 4.0);  // below the streambed bottom

  // The package's budget object: 8 terms, FLOW-JA-FACE first and STORAGE last; the package
  // balance closes.
  const auto pkgbud = read_budget("flow.sfr.cbc");
  ASSERT_EQ(pkgbud.size(), 2u);
  const auto& terms = pkgbud.back().terms;
  ASSERT_EQ(terms.size(), 8u);
  EXPECT_EQ(terms.front().text, "FLOW-JA-FACE");
  EXPECT_EQ(terms.back().text, "STORAGE");
  const test::BudgetTerm* fja = pkgbud.back().find("FLOW-JA-FACE");
  ASSERT_NE(fja, nullptr);
  ASSERT_EQ(fja->flows.size(), 2u);
  EXPECT_NEAR(fja->flows[0], -kOutflow, 1e-5);
  EXPECT_DOUBLE_EQ(fja->flows[0], -fja->flows[1]);
  const test::BudgetTerm* gwf = pkgbud.back().find("GWF");
  ASSERT_NE(gwf, nullptr);
  ASSERT_EQ(gwf->flows.size(), 1u);  // the reach without a cell has no entry
  EXPECT_NEAR(gwf->flows[0], -kLoss, 1e-5);
  for (const auto& step : pkgbud) {
    double sum = 0.0;
    for (const auto& t : step.terms)
      if (t.text != "FLOW-JA-FACE")
        for (double q : t.flows) sum += q;
    EXPECT_NEAR(sum, 0.0, 1e-8);
  }
  const test::BudgetTerm* ext = pkgbud.back().find("EXT-OUTFLOW");
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->flows[0], 0.0);
  EXPECT_NEAR(ext->flows[1], -kOutflow, 1e-5);

  // Stages: one record per step of two values.
  const auto stages = read_heads("flow.stage");
  ASSERT_EQ(stages.size(), 2u);
  ASSERT_EQ(stages.back().values.size(), 2u);
  EXPECT_NEAR(stages.back().values[0], 5.825341, 1e-5);
  EXPECT_GT(stages.back().values[1], 4.0);

  // Observations.
  const auto obs = last_csv_row("flow.sfr.csv");
  ASSERT_EQ(obs.size(), 6u);
  EXPECT_NEAR(obs[0], 5.825341, 1e-5);
  EXPECT_NEAR(obs[1], kLoss, 1e-5);
  EXPECT_NEAR(obs[2], -kOutflow, 1e-5);
  EXPECT_NEAR(obs[3], -kOutflow, 1e-5);
  EXPECT_EQ(obs[4], 0.0);
  EXPECT_EQ(obs[5], 3.0e30);

  // The stage table and the package budget table in the listing.
  const std::string lst = read_text("flow.lst");
  EXPECT_NE(lst.find("SFR PACKAGE (STREAM) STAGES FOR EACH CONTROL VOLUME"), std::string::npos);
  EXPECT_NE(lst.find("--"), std::string::npos);
}

// The loss does not depend on the cell head while it stays below the bed.
TEST_F(StreamCase, LossIsFixedWhateverTheHeadBelowTheBed) {
  copy_case("stream_losing");
  edit("flow.chd", "1 1 2  3.0", "1 1 2  -7.0");
  const RunResult r = run();
  QV_SKIP_IF_UNBUILT(r);
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto budget = read_budget("flow.cbc");
  ASSERT_FALSE(budget.empty());
  const test::BudgetTerm* sfr = budget.back().find("SFR");
  ASSERT_NE(sfr, nullptr);
  EXPECT_NEAR(sfr->flows[0], kLoss, 1e-5);
}

// A negative inflow leaves the reach without depth: the run (with the program's floating-point
// traps on) goes to its end, the reach holds no water and gives the cell nothing, and the
// package budget closes.
TEST_F(StreamCase, NegativeInflowLeavesTheReachDry) {
  copy_case("stream_losing");
  edit("flow.sfr", "  1  INFLOW  3.3333333333333335", "  1  INFLOW  -5.0");
  const RunResult r = run_as_program();
  EXPECT_FALSE(r.trapped) << r.screen;
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto stages = read_heads("flow.stage");
  ASSERT_FALSE(stages.empty());
  EXPECT_EQ(stages.back().values.at(0), -1.0e30);
  const auto budget = read_budget("flow.cbc");
  ASSERT_FALSE(budget.empty());
  const test::BudgetTerm* sfr = budget.back().find("SFR");
  ASSERT_NE(sfr, nullptr);
  EXPECT_EQ(sfr->flows.at(0), 0.0);
  expect_budget_file_closes("flow.sfr.cbc");
}

// The upper cell under the reach is dry, so the reach's loss goes to the cell below it.
TEST_F(StreamCase, ReachOverADryCellUsesTheCellBelow) {
  copy_case("stream_dry_cell");
  const RunResult r = run();
  QV_SKIP_IF_UNBUILT(r);
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto budget = read_budget("flow.cbc");
  ASSERT_FALSE(budget.empty());
  const test::BudgetTerm* sfr = budget.back().find("SFR");
  ASSERT_NE(sfr, nullptr);
  ASSERT_EQ(sfr->flows.size(), 1u);
  EXPECT_EQ(sfr->nodes[0], 3);  // layer 2, column 1
  EXPECT_NEAR(sfr->flows[0], kLoss, 1e-5);
  EXPECT_NEAR(budget.back().percent_discrepancy(), 0.0, 1e-6);
}

}  // namespace
}  // namespace qv
