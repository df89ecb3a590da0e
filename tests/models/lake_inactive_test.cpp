// An inactive lake receives nothing and stores nothing. An outlet or a mover entry that would
// deliver to it carries 0, so the lake that provides keeps the water (as if the receiver did not
// exist); the inactive lake's storage rate is 0, so lake transport sees its volume stand still.
// Every lake's budget closes in every step.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

// Per lake (the first id of every entry): the net of its entries and their magnitudes.
struct LakeSums {
  double net = 0.0, gross = 0.0;
};
std::map<int, LakeSums> per_lake(const test::BudgetStep& s) {
  std::map<int, LakeSums> out;
  for (const auto& t : s.terms) {
    for (std::size_t i = 0; i < t.flows.size(); ++i) {
      LakeSums& l = out[t.nodes.at(i)];
      l.net += t.flows[i];
      l.gross += std::fabs(t.flows[i]);
    }
  }
  return out;
}

const char* const kTwoPeriods =
    "BEGIN DIMENSIONS\n  NPER  2\nEND DIMENSIONS\n\nBEGIN PERIODDATA\n  1.0  1  1.0\n  1.0  1  1.0\nEND PERIODDATA\n";

struct ReceiverCase {
  const char* name;
  bool mover;  // lake 2's water reaches lake 1 through the mover, else over a weir into it
};

class InactiveLakeReceiver : public test::ModelCase, public ::testing::WithParamInterface<ReceiverCase> {
 protected:
  // Lakes side by side over cells 3 and 4 of lake_row; lake 2 (rainfall 0.03, 300) spills into
  // lake 1 over outlet 2, a weir at 10.7, or, with the mover, over that weir out of the package
  // while the mover gives its water to lake 1. Lake 1 spills over outlet 1, a weir at 10.5, out
  // of the package, and is INACTIVE in period 2.
  void chain(bool mover) {
    copy_case("lake_row");
    edit("row.lak", "NLAKES    1\n  NOUTLETS  1", "NLAKES    2\n  NOUTLETS  2");
    edit("row.lak", "  1  10.6  1  pond\n", "  1  10.6  1  pond\n  2  10.8  1  upper\n");
    edit("row.lak", "  1  1  1 1 3  VERTICAL  0.01  0.0 0.0 0.0 0.0\n",
         "  1  1  1 1 3  VERTICAL  0.01  0.0 0.0 0.0 0.0\n  2  1  1 1 4  VERTICAL  0.01  0.0 0.0 0.0 0.0\n");
    edit("row.lak", "  1  1  0  WEIR  10.5  2.0  0.0  0.0\n",
         std::string("  1  1  0  WEIR  10.5  2.0  0.0  0.0\n  2  2  ") + (mover ? "0" : "1") +
             "  WEIR  10.7  2.0  0.0  0.0\n");
    edit("row.lak", "  1  RAINFALL  0.01\n", "  1  RAINFALL  0.01\n  2  RAINFALL  0.03\n");
    dir.write("row.lak", read_text("row.lak") + "\nBEGIN PERIOD 2\n  1  STATUS  INACTIVE\nEND PERIOD\n");
    dir.write("sim.tdis", kTwoPeriods);
    if (mover) {
      edit("row.lak", "  OBS6", "  MOVER\n  OBS6");
      edit("row.nam", "  LAK6  row.lak  lake\n", "  LAK6  row.lak  lake\n  MVR6  row.mvr\n");
      dir.write("row.mvr",
                "BEGIN OPTIONS\n  BUDGET  FILEOUT  row.mvr.cbc\nEND OPTIONS\n"
                "BEGIN DIMENSIONS\n  MAXMVR 1\n  MAXPACKAGES 1\nEND DIMENSIONS\nBEGIN PACKAGES\n  LAKE\nEND PACKAGES\n"
                "BEGIN PERIOD 1\n  LAKE 2 LAKE 1 FACTOR 1.0\nEND PERIOD\n");
    }
  }
};

TEST_P(InactiveLakeReceiver, ProviderKeepsTheWater) {
  const bool mover = GetParam().mover;
  chain(mover);
  const test::RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing << read_text("row.lst");
  const auto lb = read_budget("row.lak.cbc");
  ASSERT_EQ(lb.size(), 2u);
  for (const auto& step : lb) {
    SCOPED_TRACE(step.kper);
    for (const auto& [lake, s] : per_lake(step)) EXPECT_LE(std::fabs(s.net), 1e-8 * s.gross) << "lake " << lake;
  }
  // Period 1: lake 2's water reaches lake 1.
  const test::BudgetTerm* from = lb[0].find(mover ? "FROM-MVR" : "FLOW-JA-FACE");
  ASSERT_NE(from, nullptr);
  EXPECT_GT(std::fabs(from->flows.at(0)), 1.0);
  // Period 2: lake 1 gets nothing; lake 2's weir sends its water out of the package when the
  // mover would have taken it, and carries none when it leads into lake 1.
  for (const test::BudgetTerm& t : lb[1].terms) {
    SCOPED_TRACE(t.text);
    for (std::size_t i = 0; i < t.flows.size(); ++i) {
      if (t.nodes[i] == 1 || t.text == "FLOW-JA-FACE" || t.text == "TO-MVR") {
        EXPECT_EQ(t.flows[i], 0.0) << i;
      }
    }
  }
  const test::BudgetTerm* out = lb[1].find("EXT-OUTFLOW");
  ASSERT_NE(out, nullptr);
  if (mover) {
    EXPECT_LT(out->flows.at(1), -1.0);
    const auto moved = read_budget("row.mvr.cbc");
    ASSERT_EQ(moved.size(), 2u);
    for (const auto& t : moved[1].terms) {
      for (double q : t.flows) EXPECT_EQ(q, 0.0) << t.text;
    }
  } else {
    EXPECT_EQ(out->flows.at(1), 0.0);
  }
  expect_budget_file_closes("row.lak.cbc");
  expect_budget_file_closes("row.cbc");
}

INSTANTIATE_TEST_SUITE_P(Cases, InactiveLakeReceiver,
                         ::testing::Values(ReceiverCase{"Outlet", false}, ReceiverCase{"Mover", true}),
                         [](const auto& info) { return std::string(info.param.name); });

class InactiveLake : public test::ModelCase {};

// A sealed transient lake fed 100 a day in period 1 gains 100 of volume; INACTIVE in period 2
// it stores nothing, its volume stands, and every entry of its budget is 0.
TEST_F(InactiveLake, StoresNothing) {
  copy_case("lake_row");
  edit("row.nam", "  OC6   row.oc\n", "  OC6   row.oc\n  STO6  row.sto\n");
  dir.write("row.sto",
            "BEGIN GRIDDATA\n  ICONVERT\n    CONSTANT  0\n  SS\n    CONSTANT  1.0e-4\n  SY\n    CONSTANT  0.1\n"
            "END GRIDDATA\n\nBEGIN PERIOD 1\n  TRANSIENT\nEND PERIOD\n");
  dir.write("sim.tdis",
            "BEGIN DIMENSIONS\n  NPER  2\nEND DIMENSIONS\n\nBEGIN PERIODDATA\n  1.0  1  1.0\n  2.0  2  1.0\n"
            "END PERIODDATA\n");
  edit("row.lak", "VERTICAL  0.01", "VERTICAL  0.0");
  edit("row.lak", "  1  10.6  1  pond", "  1  10.2  1  pond");
  edit("row.lak", "  1  RAINFALL  0.01\n", "  1  INFLOW  100.0\n");
  dir.write("row.lak", read_text("row.lak") + "\nBEGIN PERIOD 2\n  1  STATUS  INACTIVE\nEND PERIOD\n");
  const test::RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing << read_text("row.lst");
  const auto lb = read_budget("row.lak.cbc");
  ASSERT_EQ(lb.size(), 3u);
  const test::BudgetTerm* sto = lb[0].find("STORAGE");
  ASSERT_NE(sto, nullptr);
  EXPECT_NEAR(sto->flows.at(0), -100.0, 1e-9);
  EXPECT_NEAR(sto->aux.at(0), 2100.0, 1e-9);
  for (std::size_t k = 1; k < 3; ++k) {
    SCOPED_TRACE(k);
    for (const auto& t : lb[k].terms) {
      for (double q : t.flows) EXPECT_EQ(q, 0.0) << t.text;
    }
    EXPECT_EQ(lb[k].find("STORAGE")->aux.at(0), sto->aux.at(0));
  }
  expect_budget_file_closes("row.lak.cbc");
}

// lake_transport with the lake fed 1000 at a concentration of 100 and nothing withdrawn in
// period 1, and INACTIVE over the three days of period 2: lake transport sees its volume stand
// and no water move, so its concentration stays what period 1 left.
TEST_F(InactiveLake, TransportedConcentrationStands) {
  copy_case("lake_transport");
  edit("flow.lak", "  1  WITHDRAWAL  1000.0\n", "");
  dir.write("flow.lak", read_text("flow.lak") + "\nBEGIN PERIOD 2\n  1  STATUS  INACTIVE\nEND PERIOD\n");
  dir.write("sim.tdis",
            "BEGIN DIMENSIONS\n  NPER  2\nEND DIMENSIONS\n\nBEGIN PERIODDATA\n  1.0  1  1.0\n  3.0  3  1.0\n"
            "END PERIODDATA\n");
  const test::RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto c = read_heads("tran.lkt.ucn");
  ASSERT_EQ(c.size(), 4u);
  const double c1 = c[0].values.at(0);
  EXPECT_GT(c1, 1.0);
  for (std::size_t k = 1; k < 4; ++k) EXPECT_NEAR(c[k].values.at(0), c1, 1e-12 * c1) << k;
  expect_budget_file_closes("tran.lkt.cbc");
}

}  // namespace
}  // namespace qv
