// Lakes whose outlets feed each other. lake_row made into two lakes over cells 3 and 4 (bottoms
// at 10, lakebed conductance 10000 / 105), steady, with rainfall 100 on lake 1 the only water of
// the system: what a lake's outlet sends is limited by what that lake really receives, outlets
// of the other lake included, so every lake's own budget closes and the lakebeds leak the 100
// between them. A lake that stands above its bottom leaks cond * (stage - 10); a dry one passes
// on what it receives.
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

constexpr double kCond = 10000.0 / 105.0;

struct LoopCase {
  const char* name;
  const char* outlet1;    // OUTLETS row of outlet 1 (from lake 1)
  const char* outlet2;    // OUTLETS row of outlet 2 (from lake 2)
  const char* period;     // PERIOD lines besides lake 1's rainfall
  double leak1, leak2;    // each lake's loss through its lakebed; 0: dry at its bottom
  double sent1, sent2;    // what outlets 1 and 2 carry (outlet 1's mover share included)
  bool mover = false;     // outlet 1 leads out of the package and the mover gives it to lake 2
  double ext_out = 0.0;   // what leaves the package over outlets (a loss of the system)
  double supply = 100.0;  // the rainfall on lake 1
};

void PrintTo(const LoopCase& c, std::ostream* os) {
  *os << c.name;
}

class LakeLoop : public test::ModelCase, public ::testing::WithParamInterface<LoopCase> {
 protected:
  void make_loop(const LoopCase& c);
};

void LakeLoop::make_loop(const LoopCase& c) {
  copy_case("lake_row");
  edit("row.lak", "NLAKES    1\n  NOUTLETS  1", "NLAKES    2\n  NOUTLETS  2");
  edit("row.lak", "  1  10.6  1  pond\n", "  1  10.6  1  pond\n  2  10.6  1  upper\n");
  edit("row.lak", "  1  1  1 1 3  VERTICAL  0.01  0.0 0.0 0.0 0.0\n",
       "  1  1  1 1 3  VERTICAL  0.01  0.0 0.0 0.0 0.0\n  2  1  1 1 4  VERTICAL  0.01  0.0 0.0 0.0 0.0\n");
  edit("row.lak", "  1  1  0  WEIR  10.5  2.0  0.0  0.0\n", std::string("  ") + c.outlet1 + "\n  " + c.outlet2 + "\n");
  edit("row.lak", "  1  RAINFALL  0.01\n", std::string("  1  RAINFALL  0.01\n") + c.period);
  if (c.mover) {
    edit("row.lak", "  OBS6", "  MOVER\n  OBS6");
    edit("row.nam", "  LAK6  row.lak  lake\n", "  LAK6  row.lak  lake\n  MVR6  row.mvr\n");
    dir.write("row.mvr",
              "BEGIN DIMENSIONS\n  MAXMVR 1\n  MAXPACKAGES 1\nEND DIMENSIONS\nBEGIN PACKAGES\n  LAKE\nEND PACKAGES\n"
              "BEGIN PERIOD 1\n  LAKE 1 LAKE 2 FACTOR 1.0\nEND PERIOD\n");
  }
}

// The sum of each lake's entries (first id) of a lake budget step and of their magnitudes.
std::map<int, std::pair<double, double>> per_lake(const test::BudgetStep& step) {
  std::map<int, std::pair<double, double>> lake;
  for (const auto& t : step.terms) {
    for (std::size_t i = 0; i < t.flows.size(); ++i) {
      lake[t.nodes.at(i)].first += t.flows[i];
      lake[t.nodes.at(i)].second += std::fabs(t.flows[i]);
    }
  }
  return lake;
}

TEST_P(LakeLoop, EveryLakeClosesItsOwnBudget) {
  const LoopCase& c = GetParam();
  make_loop(c);
  // With the program's floating-point traps on.
  const test::RunResult r = run_as_program();
  EXPECT_FALSE(r.trapped) << r.screen;
  ASSERT_EQ(r.status, 0) << r.listing << read_text("row.lst");
  expect_budget_file_closes("row.cbc");

  const auto lb = read_budget("row.lak.cbc");
  ASSERT_EQ(lb.size(), 1u);
  // Each lake's entries add to 0, to 1e-6 % of their magnitudes.
  const auto lake = per_lake(lb[0]);
  ASSERT_EQ(lake.size(), 2u);
  for (const auto& [n, s] : lake) EXPECT_LE(std::fabs(s.first), 1e-8 * s.second) << "lake " << n;

  // The lakebeds leak the rainfall less what leaves over outlets; a lake stands where its
  // lakebed takes its share, or is dry at its bottom.
  const test::BudgetTerm* gwf = lb[0].find("GWF");
  ASSERT_NE(gwf, nullptr);
  ASSERT_EQ(gwf->flows.size(), 2u);
  EXPECT_NEAR(-gwf->flows[0], c.leak1, 1e-6);
  EXPECT_NEAR(-gwf->flows[1], c.leak2, 1e-6);
  EXPECT_NEAR(-(gwf->flows[0] + gwf->flows[1]), c.supply - c.ext_out, 1e-6);
  const auto stages = read_heads("row.lak.stg");
  ASSERT_EQ(stages.size(), 1u);
  const double leaks[] = {c.leak1, c.leak2};
  for (std::size_t n = 0; n < 2; ++n) {
    const double s = stages[0].values.at(n);
    if (leaks[n] == 0.0) {
      EXPECT_EQ(s, -1.0e30) << "lake " << n + 1;
    } else {
      EXPECT_NEAR(s, 10.0 + leaks[n] / kCond, 1e-6) << "lake " << n + 1;
    }
  }

  // What the outlets carry: outlet 1 to lake 2 (or to the mover, which gives it to lake 2),
  // outlet 2 to lake 1.
  if (c.mover) {
    const test::BudgetTerm* to = lb[0].find("TO-MVR");
    const test::BudgetTerm* from = lb[0].find("FROM-MVR");
    ASSERT_TRUE(to && from);
    EXPECT_NEAR(-to->flows.at(0), c.sent1, 1e-6 + 1e-12 * c.sent1);
    EXPECT_NEAR(from->flows.at(1), c.sent1, 1e-6 + 1e-12 * c.sent1);
    const test::BudgetTerm* ja = lb[0].find("FLOW-JA-FACE");
    ASSERT_NE(ja, nullptr);
    EXPECT_NEAR(-ja->flows.at(0), c.sent2, 1e-6 + 1e-12 * c.sent2);
  } else {
    const test::BudgetTerm* ja = lb[0].find("FLOW-JA-FACE");
    ASSERT_NE(ja, nullptr);
    std::vector<double> sent;
    for (std::size_t i = 0; i < ja->flows.size(); i += 2) sent.push_back(-ja->flows[i]);
    EXPECT_NEAR(sent.at(0), c.sent1, 1e-6 + 1e-12 * c.sent1);
    if (sent.size() > 1) {
      EXPECT_NEAR(sent.at(1), c.sent2, 1e-6 + 1e-12 * c.sent2);
    }
  }
  const test::BudgetTerm* ext = lb[0].find("EXT-OUTFLOW");
  ASSERT_NE(ext, nullptr);
  EXPECT_NEAR(-(ext->flows.at(0) + ext->flows.at(1)), c.ext_out, 1e-6);
}

// The same lakes over a storing aquifer, transient over ten steps from their start at 10.6:
// every lake's budget closes in every step.
TEST_P(LakeLoop, EveryLakeClosesItsOwnBudgetInEveryTransientStep) {
  make_loop(GetParam());
  edit("row.nam", "  OC6   row.oc\n", "  OC6   row.oc\n  STO6  row.sto\n");
  dir.write("row.sto",
            "BEGIN GRIDDATA\n  ICONVERT\n    CONSTANT  0\n  SS\n    CONSTANT  1.0e-4\n  SY\n    CONSTANT  0.1\n"
            "END GRIDDATA\n\nBEGIN PERIOD 1\n  TRANSIENT\nEND PERIOD\n");
  dir.write("sim.tdis",
            "BEGIN DIMENSIONS\n  NPER  1\nEND DIMENSIONS\n\nBEGIN PERIODDATA\n  20.0  10  1.0\nEND PERIODDATA\n");
  const test::RunResult r = run_as_program();
  EXPECT_FALSE(r.trapped) << r.screen;
  ASSERT_EQ(r.status, 0) << r.listing << read_text("row.lst");
  expect_budget_file_closes("row.cbc");
  const auto lb = read_budget("row.lak.cbc");
  ASSERT_EQ(lb.size(), 10u);
  for (std::size_t k = 0; k < lb.size(); ++k) {
    for (const auto& [n, s] : per_lake(lb[k]))
      EXPECT_LE(std::fabs(s.first), 1e-8 * s.second) << "lake " << n << " step " << k + 1;
  }
}

// A weir or Manning outlet whose invert (9) lies below its lake's bottom is limited like a
// specified one; above the bottom it discharges by its equation at the lake's stage.
double weir_at(double stage) {
  const double d = stage - 9.0;
  return 0.4066666666666666 * 2.0 * d * std::sqrt(d * 2.0 * 9.80665);
}
double manning_at(double stage) {
  const double d = stage - 9.0;
  return std::sqrt(0.001) * 2.0 * std::pow(d, 1.6666666666666667) / 0.03;
}
const double kStand = 10.0 + 100.0 / kCond;  // a lake that leaks all the rainfall

INSTANTIATE_TEST_SUITE_P(
    Cases, LakeLoop,
    ::testing::Values(
        // Both ask 1000: lake 1 sends its 1000 and gets 1000 back, lake 2 passes them on dry.
        LoopCase{"Rates1000And1000", "1 1 2 SPECIFIED 10.5 2.0 0.0 0.0", "2 2 1 SPECIFIED 10.5 2.0 0.0 0.0",
                 "  1 RATE -1000.0\n  2 RATE -1000.0\n", 100.0, 0.0, 1000.0, 1000.0},
        // Outlets that ask a million times the rainfall: the loop carries what they ask.
        LoopCase{"LargeRates", "1 1 2 SPECIFIED 10.5 2.0 0.0 0.0", "2 2 1 SPECIFIED 10.5 2.0 0.0 0.0",
                 "  1 RATE -1.0e9\n  2 RATE -1.0e9\n", 100.0, 0.0, 1.0e9, 1.0e9},
        // Lake 2 asks 1000 but receives 50: it returns 50, and lake 1 stands where it leaks 100.
        LoopCase{"Rates50And1000", "1 1 2 SPECIFIED 10.5 2.0 0.0 0.0", "2 2 1 SPECIFIED 10.5 2.0 0.0 0.0",
                 "  1 RATE -50.0\n  2 RATE -1000.0\n", 100.0, 0.0, 50.0, 50.0},
        // Lake 1 sends all it has; lake 2 leaks 100 and its low weir returns the rest.
        LoopCase{"LowWeir", "1 1 2 SPECIFIED 10.5 2.0 0.0 0.0", "2 2 1 WEIR 9.0 2.0 0.0 0.0", "  1 RATE -1000.0\n", 0.0,
                 100.0, 100.0 + weir_at(kStand), weir_at(kStand)},
        LoopCase{"LowManning", "1 1 2 SPECIFIED 10.5 2.0 0.0 0.0", "2 2 1 MANNING 9.0 2.0 0.03 0.001",
                 "  1 RATE -1000.0\n", 0.0, 100.0, 100.0 + manning_at(kStand), manning_at(kStand)},
        // Outlet 1 leaves the package, and the mover gives its water to lake 2, which returns it.
        LoopCase{"MoverLoop", "1 1 0 SPECIFIED 10.5 2.0 0.0 0.0", "2 2 1 SPECIFIED 10.5 2.0 0.0 0.0",
                 "  1 RATE -1000.0\n  2 RATE -1000.0\n", 100.0, 0.0, 1000.0, 1000.0, true},
        // Nearest valid cases: a chain (lake 2 passes its 50 out of the package) ...
        LoopCase{"Chain", "1 1 2 SPECIFIED 10.5 2.0 0.0 0.0", "2 2 0 SPECIFIED 10.5 2.0 0.0 0.0",
                 "  1 RATE -50.0\n  2 RATE -1000.0\n", 50.0, 0.0, 50.0, 50.0, false, 50.0},
        // ... and a loop whose outlets both have the water they ask.
        LoopCase{"NoOutletLimited", "1 1 2 SPECIFIED 10.5 2.0 0.0 0.0", "2 2 1 SPECIFIED 10.5 2.0 0.0 0.0",
                 "  1 RATE -10.0\n  2 RATE -5.0\n", 95.0, 5.0, 10.0, 5.0},
        // Without rainfall no water moves: both lakes are dry, whatever their outlets ask.
        LoopCase{"NoWater", "1 1 2 SPECIFIED 10.5 2.0 0.0 0.0", "2 2 1 SPECIFIED 10.5 2.0 0.0 0.0",
                 "  1 RATE -1000.0\n  2 RATE -1000.0\n  1 RAINFALL 0.0\n", 0.0, 0.0, 0.0, 0.0, false, 0.0, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// The nearest valid rates of a specified outlet to the refused positive one: 0 and -4, its
// water given half to a stream reach by the mover (FACTOR 0.5). The mover moves 0 and 2, never
// less; the reach books what the mover gives, and the lake's budget closes.
class LakeSpecifiedOutlet : public test::ModelCase {};

TEST_F(LakeSpecifiedOutlet, GivesTheMoverWhatItTakes) {
  for (const double rate : {0.0, -4.0}) {
    SCOPED_TRACE(rate);
    copy_case("lake_mover_stream");
    edit("flow.lak", "  1  RATE   -1000.0\n", "  1  RATE   " + std::to_string(rate) + "\n");
    edit("flow.mvr", "FACTOR  1.0", "FACTOR  0.5");
    edit("flow.nam", "BEGIN PACKAGES\n", "BEGIN PACKAGES\n  OC6  flow.oc\n");
    dir.write("flow.oc",
              "BEGIN OPTIONS\n  BUDGET  FILEOUT  flow.cbc\nEND OPTIONS\n\nBEGIN PERIOD 1\n  SAVE  BUDGET  ALL\n"
              "END PERIOD\n");
    const test::RunResult r = run();
    ASSERT_EQ(r.status, 0) << r.listing;
    const auto lb = read_budget("flow.lak.cbc");
    const auto sb = read_budget("flow.sfr.cbc");
    ASSERT_FALSE(lb.empty());
    ASSERT_EQ(sb.size(), lb.size());
    for (std::size_t k = 0; k < lb.size(); ++k) {
      const test::BudgetTerm* to = lb[k].find("TO-MVR");
      const test::BudgetTerm* from = sb[k].find("FROM-MVR");
      ASSERT_TRUE(to && from);
      EXPECT_NEAR(-to->flows.at(0), -0.5 * rate, 1e-9) << k;
      EXPECT_NEAR(from->flows.at(0), -0.5 * rate, 1e-9) << k;
      EXPECT_GE(from->flows.at(0), 0.0) << k;
    }
    expect_budget_file_closes("flow.lak.cbc");
  }
}

}  // namespace
}  // namespace qv
