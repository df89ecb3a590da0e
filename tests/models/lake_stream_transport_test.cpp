// End-to-end runs of lake transport (LKT6) and stream transport (SFT6), each coupled to its
// flow package in one simulation. A lake of constant volume V, fed by an inflow Q of
// concentration Cin and drained by a withdrawal Q, follows c(n+1) = (c(n) + r Cin) / (1 + r)
// with r = Q dt / V; so does a stream reach whose inflow leaves as its outflow. The package
// budgets close in every step; bad input stops the run naming the file.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "models/model_run.hpp"
#include "utilities/strings.hpp"

namespace qv {
namespace {

using test::RunResult;

class LakeStreamTransport : public test::ModelCase {
 protected:
  // Concentrations of the one feature, step by step.
  std::vector<double> feature_concentrations(const std::string& file) {
    std::vector<double> c;
    for (const auto& rec : read_heads(file)) {
      EXPECT_EQ(rec.values.size(), 1u);
      if (!rec.values.empty()) c.push_back(rec.values[0]);
    }
    return c;
  }
  // Every step of a package budget file: the feature's terms sum to zero.
  void expect_budget_closes(const std::string& file, std::size_t steps) {
    const auto budget = read_budget(file);
    ASSERT_EQ(budget.size(), steps);
    for (const auto& step : budget) {
      double sum = 0.0, scale = 0.0;
      for (const auto& t : step.terms) {
        for (double q : t.flows) {
          sum += q;
          scale += std::fabs(q);
        }
      }
      EXPECT_GT(scale, 0.0);
      EXPECT_LE(std::fabs(sum), 1e-10 * scale) << "step " << step.kstp;
    }
  }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }
};

constexpr double kCin = 100.0;

TEST_F(LakeStreamTransport, LakeFollowsItsMixingRecursionAndItsBudgetCloses) {
  copy_case("lake_transport");
  const RunResult r = run();
  QV_SKIP_IF_UNBUILT(r);
  ASSERT_EQ(r.status, 0) << r.listing << read_text("tran.lst");
  // V = 10000 (area 10000, depth 1), Q = 1000, dt = 1.
  const double rr = 1000.0 * 1.0 / 10000.0;
  const auto c = feature_concentrations("tran.lkt.ucn");
  ASSERT_EQ(c.size(), 10u);
  double expect = 0.0;
  for (std::size_t n = 0; n < c.size(); ++n) {
    expect = (expect + rr * kCin) / (1.0 + rr);
    EXPECT_NEAR(c[n], expect, 1e-10) << "step " << n + 1;
  }
  expect_budget_closes("tran.lkt.cbc", 10);
  // The package budget of the last step: the inflow at Cin, the withdrawal at the lake's
  // concentration, nothing with the aquifer.
  const auto lb = read_budget("tran.lkt.cbc");
  const test::BudgetTerm* inflow = lb.back().find("EXT-INFLOW");
  const test::BudgetTerm* wdrl = lb.back().find("WITHDRAWAL");
  const test::BudgetTerm* gwf = lb.back().find("GWF");
  ASSERT_TRUE(inflow && wdrl && gwf);
  EXPECT_NEAR(inflow->flows.at(0), 1000.0 * kCin, 1e-6);
  EXPECT_NEAR(wdrl->flows.at(0), -1000.0 * c.back(), 1e-6);
  EXPECT_EQ(gwf->flows.at(0), 0.0);
  // The observations give the same values.
  const auto lines = test::split_lines(read_text("tran.lkt.obs.csv"));
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "time,CONC,INFLOW,WDRL,STORE");
  EXPECT_NEAR(std::stod(lines.back().substr(lines.back().find(',') + 1)), c.back(), 1e-10);
  // The listing names each term of the lake's flow budget once.
  const std::string lst = read_text("tran.lst");
  EXPECT_EQ(count(lst, "\n  TERM "), 9);
  EXPECT_EQ(count(lst, "\n   MAX NO. OF ENTRIES = "), 9);
  EXPECT_NE(lst.find("  TERM 9 = CONSTANT\n"), std::string::npos);
  EXPECT_NE(lst.find("LKT PACKAGE (LAKE-SOLUTE) CONCENTRATION FOR EACH CONTROL VOLUME"), std::string::npos);
}

TEST_F(LakeStreamTransport, StreamReachFollowsItsMixingRecursionAndItsBudgetCloses) {
  copy_case("stream_transport");
  const RunResult r = run();
  QV_SKIP_IF_UNBUILT(r);
  ASSERT_EQ(r.status, 0) << r.listing << read_text("tran.lst");
  const auto c = feature_concentrations("tran.sft.ucn");
  ASSERT_EQ(c.size(), 10u);
  // The reach's volume comes from its depth: r from the first step, c(1) = r Cin / (1 + r).
  ASSERT_GT(c[0], 0.0);
  const double rr = c[0] / (kCin - c[0]);
  for (std::size_t n = 1; n < c.size(); ++n)
    EXPECT_NEAR(c[n], (c[n - 1] + rr * kCin) / (1.0 + rr), 1e-10) << "step " << n + 1;
  expect_budget_closes("tran.sft.cbc", 10);
  const auto sb = read_budget("tran.sft.cbc");
  const test::BudgetTerm* inflow = sb.back().find("EXT-INFLOW");
  const test::BudgetTerm* outflow = sb.back().find("EXT-OUTFLOW");
  ASSERT_TRUE(inflow && outflow);
  EXPECT_NEAR(inflow->flows.at(0), 2.0 * kCin, 1e-9);
  EXPECT_NEAR(outflow->flows.at(0), -2.0 * c.back(), 1e-9);
}

TEST_F(LakeStreamTransport, BadInputStopsTheRunNamingTheFile) {
  struct Edit {
    std::string file, from, to;
  };
  struct Case {
    const char* name;
    const char* folder;
    std::vector<Edit> edits;
    std::string error;
    std::string named;  // the file the unit error names
    std::string then;   // the line that follows the error, when one does
  };
  // A PERIOD line that would be refused shows that the run stopped before reading periods.
  const Edit bad_period{"tran.lkt", "  1  EXT-INFLOW  100.0\n", "  1  INFLOW  100.0\n"};
  const std::vector<Case> cases{
      {"no flow package of that name",
       "lake_transport",
       {{"tran.lkt", "FLOW_PACKAGE_NAME  lake", "FLOW_PACKAGE_NAME  pond"}, bad_period},
       "COULD NOT FIND FLOW PACKAGE WITH NAME POND.",
       "tran.lkt",
       "LAK PACKAGES OF THE FLOW MODEL: LAKE."},
      {"a flow package of another type",
       "lake_transport",
       {{"tran.lkt", "FLOW_PACKAGE_NAME  lake", "FLOW_PACKAGE_NAME  chd-1"}, bad_period},
       "COULD NOT FIND FLOW PACKAGE WITH NAME CHD-1.",
       "tran.lkt",
       "LAK PACKAGES OF THE FLOW MODEL: LAKE."},
      {"a stream package followed by lake transport",
       "stream_transport",
       {{"tran.nam", "SFT6  tran.sft  stream-solute", "LKT6  tran.sft  stream-solute"}},
       "COULD NOT FIND FLOW PACKAGE WITH NAME STREAM.",
       "tran.sft",
       "LAK PACKAGES OF THE FLOW MODEL: none."},
      {"a lake over a cell beyond the transport grid",
       "lake_transport",
       {{"flow.dis", "NCOL  2", "NCOL  4"}, {"flow.lak", "1  1  1 1 1  VERTICAL", "1  1  1 1 4  VERTICAL"}, bad_period},
       "Flow package budget of LAKE-SOLUTE: entry 1 of term GWF has the id 4, outside 1 to 2.",
       "tran.lkt",
       ""},
      {"lake transport given the stream keyword",
       "lake_transport",
       {bad_period},
       "Unknown LKT data keyword: INFLOW.",
       "tran.lkt",
       "KEYWORDS OF THE PERIOD BLOCK: STATUS, CONCENTRATION, AUXILIARY, RAINFALL, EVAPORATION, RUNOFF, EXT-INFLOW."},
      {"stream transport given the lake keyword",
       "stream_transport",
       {{"tran.sft", "  1  INFLOW  100.0\n", "  1  EXT-INFLOW  100.0\n"}},
       "Unknown SFT data keyword: EXT-INFLOW.",
       "tran.sft",
       "KEYWORDS OF THE PERIOD BLOCK: STATUS, CONCENTRATION, AUXILIARY, RAINFALL, EVAPORATION, RUNOFF, INFLOW."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    copy_case(c.folder);
    for (const Edit& e : c.edits) edit(e.file, e.from, e.to);
    const RunResult r = run();
    QV_SKIP_IF_UNBUILT(r);
    EXPECT_EQ(r.status, 2);
    const std::string report = qv::test::error_report(r.listing);
    ASSERT_FALSE(report.empty()) << r.listing;
    const auto unit_at = report.find("UNIT ERROR REPORT:");
    ASSERT_NE(unit_at, std::string::npos) << report;
    // One error (and the line that follows it): the run stopped before it read a PERIOD block.
    EXPECT_NE(report.find("1. " + c.error), std::string::npos) << report;
    if (!c.then.empty()) {
      EXPECT_NE(report.find("2. " + c.then), std::string::npos) << report;
    }
    EXPECT_EQ(report.substr(0, unit_at).find(c.then.empty() ? "2. " : "3. "), std::string::npos) << report;
    EXPECT_NE(report.find("ERROR OCCURRED WHILE READING FILE '" + c.named + "'", unit_at), std::string::npos) << report;
  }
}

TEST_F(LakeStreamTransport, WaterHoldingAConstantStageLakeIsWarnedOnce) {
  copy_case("lake_transport");
  // The stage is held: the lake's CONSTANT term supplies the water withdrawn in every step.
  edit("flow.lak", "  1  INFLOW      1000.0\n", "  1  STATUS  CONSTANT\n  1  STAGE  11.0\n");
  const RunResult r = run();
  QV_SKIP_IF_UNBUILT(r);
  ASSERT_EQ(r.status, 0) << r.listing;
  EXPECT_EQ(count(r.listing, "LKT package LAKE-SOLUTE: the water of term CONSTANT of flow package LAKE"), 1)
      << r.listing;
  EXPECT_NE(r.listing.find("carries no solute in this package, so the solute budget leaves it out."),
            std::string::npos);
  // Without that water the lake keeps no solute.
  for (double c : feature_concentrations("tran.lkt.ucn")) EXPECT_EQ(c, 0.0);
}

// A reach loses its water to the aquifer, which carries it to a lake: both packages in one
// transport model, the reach's rows after the lake's.
TEST_F(LakeStreamTransport, StreamSoluteReachesALakeThroughTheAquifer) {
  copy_case("stream_lake_transport");
  const RunResult r = run();
  QV_SKIP_IF_UNBUILT(r);
  ASSERT_EQ(r.status, 0) << r.listing << read_text("tran.lst");
  expect_budget_closes("tran.lkt.cbc", 10);
  expect_budget_closes("tran.sft.cbc", 10);
  const auto model = read_budget("tran.cbc");
  const auto lake = read_budget("tran.lkt.cbc");
  const auto reach = read_budget("tran.sft.cbc");
  ASSERT_EQ(model.size(), 10u);
  for (std::size_t n = 0; n < model.size(); ++n) {
    SCOPED_TRACE("step " + std::to_string(n + 1));
    EXPECT_LT(std::fabs(model[n].percent_discrepancy()), 1e-8);
    // What the reach gives its cell the model receives; what the lake takes from its cell the
    // model loses.
    const test::BudgetTerm* sft = model[n].find("SFT");
    const test::BudgetTerm* lkt = model[n].find("LKT");
    const test::BudgetTerm* reach_gwf = reach[n].find("GWF");
    const test::BudgetTerm* lake_gwf = lake[n].find("GWF");
    ASSERT_TRUE(sft && lkt && reach_gwf && lake_gwf);
    EXPECT_EQ(sft->nodes, std::vector<int>{1});
    EXPECT_EQ(lkt->nodes, std::vector<int>{3});
    EXPECT_NEAR(sft->flows.at(0), -reach_gwf->flows.at(0), 1e-9 * std::fabs(sft->flows.at(0)));
    EXPECT_NEAR(lkt->flows.at(0), -lake_gwf->flows.at(0), 1e-12 + 1e-9 * std::fabs(lkt->flows.at(0)));
    EXPECT_GT(sft->flows.at(0), 0.0);
  }
  // The solute has reached the lake, below the reach's concentration.
  const auto cl = feature_concentrations("tran.lkt.ucn");
  const auto cs = feature_concentrations("tran.sft.ucn");
  ASSERT_EQ(cl.size(), 10u);
  ASSERT_EQ(cs.size(), 10u);
  EXPECT_GT(cl.back(), 0.0);
  EXPECT_LT(cl.back(), cs.back());
  EXPECT_LT(model.back().find("LKT")->flows.at(0), 0.0);  // out of the cells, into the lake
}

// Two lakes of constant volume: lake 2 is fed 1000 of concentration 100 and gives it through a
// specified outlet to lake 1, which withdraws it. The lake-transport flow table shows lake 1's
// inflow of solute from lake 2 (the second entry of the outlet's pair), and each of its rows
// closes as the transport budget file does.
TEST_F(LakeStreamTransport, FlowTableOfALakeChainClosesPerLake) {
  copy_case("lake_transport");
  edit("flow.lak", "  NLAKES  1\n", "  NLAKES  2\n  NOUTLETS  1\n");
  edit("flow.lak", "  1  11.0  1\n", "  1  11.0  1\n  2  11.0  1\n");
  edit("flow.lak", "  1  1  1 1 1  VERTICAL  0.0  0.0 0.0 0.0 0.0\n",
       "  1  1  1 1 1  VERTICAL  0.0  0.0 0.0 0.0 0.0\n  2  1  1 1 2  VERTICAL  0.0  0.0 0.0 0.0 0.0\n");
  edit("flow.lak", "BEGIN PERIOD 1\n  1  INFLOW      1000.0\n",
       "BEGIN OUTLETS\n  1  2  1  SPECIFIED  0.0  0.0  0.0  0.0\nEND OUTLETS\n\n"
       "BEGIN PERIOD 1\n  2  INFLOW      1000.0\n  1  RATE  -1000.0\n");
  edit("tran.lkt", "  1  0.0\n", "  1  0.0\n  2  0.0\n");
  edit("tran.lkt", "  1  EXT-INFLOW  100.0", "  2  EXT-INFLOW  100.0");
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing << read_text("tran.lst");
  expect_budget_closes("tran.lkt.cbc", 10);
  const auto budget = read_budget("tran.lkt.cbc");
  const test::BudgetTerm* ja = budget.back().find("FLOW-JA-FACE");
  ASSERT_NE(ja, nullptr);
  ASSERT_EQ(ja->flows.size(), 2u);
  const double passed = ja->flows[1];  // into lake 1
  ASSERT_GT(passed, 1.0);

  // The rows of the last flow table.
  const auto lines = test::split_lines(read_text("tran.lst"));
  std::vector<std::vector<double>> rows;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("SUMMARY OF FLOWS FOR EACH CONTROL VOLUME") == std::string::npos) continue;
    rows.clear();
    for (std::size_t k = i + 5; k < lines.size() && lines[k].find("-----") == std::string::npos; ++k) {
      std::istringstream words(lines[k]);
      std::vector<double> row;
      for (double v; words >> v;) row.push_back(v);
      rows.push_back(row);
    }
  }
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& row : rows) {
    ASSERT_GE(row.size(), 5u);
    double gross = 0.0;
    for (std::size_t k = 1; k + 2 < row.size(); ++k) gross += std::fabs(row[k]);
    EXPECT_NEAR(row[row.size() - 2], 0.0, 1e-9 * gross) << row[0];
  }
  EXPECT_TRUE(test::near(passed, rows[0][1], 0.0, 1e-4));   // lake 1's INFLOW
  EXPECT_TRUE(test::near(-passed, rows[1][2], 0.0, 1e-4));  // lake 2's OUTFLOW
}

}  // namespace
}  // namespace qv
