// The water mover refuses a line only when its provider and its receiver are one feature: a
// reach, a well or an unsaturated-zone cell into itself, or a lake's outlet into the lake it
// drains. A lake package numbers its providers by outlet and its receivers by lake, so outlet 1
// and lake 1 are different features unless outlet 1 drains lake 1; an outlet of lake 2 moved
// into lake 1 is an ordinary move, in a model's mover and in an exchange's alike.
//
// The two lakes stand over cells 1 and 2 with sealed beds and a stage of 11; each has an outlet
// of specified rate 1000, and the lake whose outlet the mover takes is fed 1000 from outside, so
// both stages stay put: the mover gives the receiving lake 1000, which its own outlet sends out
// of the package.
#include <ostream>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

using test::RunResult;

struct SameFeatureCase {
  const char* name;
  int outlet1_lake;  // the lake each outlet drains (lakein)
  int outlet2_lake;
  const char* line;  // the mover line of period 1
  // For a run: the outlet the line takes and the lake that receives; 0 for a refused line.
  int outlet = 0;
  int receiver = 0;
};
void PrintTo(const SameFeatureCase& c, std::ostream* os) {
  *os << c.name;
}

// The lake package of the two lakes of model `model`; `fed` is the lake fed from outside.
std::string two_lakes(const std::string& model, int outlet1_lake, int outlet2_lake, int fed) {
  return "BEGIN OPTIONS\n  MOVER\n  BUDGET  FILEOUT  " + model +
         ".lak.cbc\nEND OPTIONS\n\n"
         "BEGIN DIMENSIONS\n  NLAKES    2\n  NOUTLETS  2\nEND DIMENSIONS\n\n"
         "BEGIN PACKAGEDATA\n  1  11.0  1\n  2  11.0  1\nEND PACKAGEDATA\n\n"
         "BEGIN CONNECTIONDATA\n  1  1  1 1 1  VERTICAL  0.0  0.0 0.0 0.0 0.0\n"
         "  2  1  1 1 2  VERTICAL  0.0  0.0 0.0 0.0 0.0\nEND CONNECTIONDATA\n\n"
         "BEGIN OUTLETS\n  1  " +
         std::to_string(outlet1_lake) + "  0  SPECIFIED  0.0  0.0  0.0  0.0\n  2  " + std::to_string(outlet2_lake) +
         "  0  SPECIFIED  0.0  0.0  0.0  0.0\nEND OUTLETS\n\n"
         "BEGIN PERIOD 1\n  " +
         std::to_string(fed) + "  INFLOW  1000.0\n  1  RATE  -1000.0\n  2  RATE  -1000.0\nEND PERIOD\n";
}

std::string mover_file(const std::string& options, const std::string& packages, const std::string& line) {
  return options + "BEGIN DIMENSIONS\n  MAXMVR  1\n  MAXPACKAGES  1\nEND DIMENSIONS\n\nBEGIN PACKAGES\n" + packages +
         "END PACKAGES\n\nBEGIN PERIOD 1\n  " + line + "\nEND PERIOD\n";
}

class MoverSameFeature : public test::ModelCase {
 protected:
  // The flow model `name` over four cells, its head fixed at the last; with the lakes when
  // `lakes` is not empty. Its starting heads, conductivity and storage are those of flow.*.
  void write_model(const std::string& name, const std::string& lakes, bool model_mover) {
    dir.write(name + ".dis",
              "BEGIN DIMENSIONS\n  NLAY  1\n  NROW  1\n  NCOL  4\nEND DIMENSIONS\n\nBEGIN GRIDDATA\n"
              "  DELR\n    CONSTANT  100.0\n  DELC\n    CONSTANT  100.0\n  TOP\n    CONSTANT  10.0\n"
              "  BOTM\n    CONSTANT  0.0\nEND GRIDDATA\n");
    dir.write(name + ".chd",
              "BEGIN DIMENSIONS\n  MAXBOUND  1\nEND DIMENSIONS\n\nBEGIN PERIOD 1\n  1 1 4  5.0\nEND PERIOD\n");
    dir.write(name + ".oc", "BEGIN OPTIONS\n  BUDGET  FILEOUT  " + name +
                                ".cbc\nEND OPTIONS\n\nBEGIN PERIOD 1\n"
                                "  SAVE  BUDGET  ALL\nEND PERIOD\n");
    for (const char* ext : {".ic", ".npf", ".sto"}) {
      if (name != "flow") dir.write(name + ext, read_text(std::string("flow") + ext));
    }
    std::string packages = "  DIS6  " + name + ".dis\n  IC6   " + name + ".ic\n  NPF6  " + name + ".npf\n  STO6  " +
                           name + ".sto\n  OC6   " + name + ".oc\n  CHD6  " + name + ".chd\n";
    if (!lakes.empty()) {
      dir.write(name + ".lak", lakes);
      packages += "  LAK6  " + name + ".lak  lake\n";
    }
    if (model_mover) packages += "  MVR6  flow.mvr\n";
    dir.write(name + ".nam",
              "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\n\nBEGIN PACKAGES\n" + packages + "END PACKAGES\n");
  }

  // The lakes' flows of the last step: the outlet's water given to the mover, what the
  // receiving lake got from it and what the lakes' outlets sent out of the package; every
  // budget closes in every step.
  void expect_moved(const std::string& lake_budget, const std::string& model_budget, int receiver) {
    const auto lb = read_budget(lake_budget);
    ASSERT_FALSE(lb.empty());
    const test::BudgetStep& last = lb.back();
    const test::BudgetTerm* from = last.find("FROM-MVR");
    const test::BudgetTerm* to = last.find("TO-MVR");
    const test::BudgetTerm* out = last.find("EXT-OUTFLOW");
    ASSERT_TRUE(from && to && out);
    ASSERT_EQ(from->flows.size(), 2u);
    for (int n = 1; n <= 2; ++n) {
      const double expected = n == receiver ? 1000.0 : 0.0;
      EXPECT_NEAR(from->flows.at(static_cast<std::size_t>(n - 1)), expected, 1e-6) << "lake " << n;
    }
    // Each outlet's water is reported under the lake it drains.
    double taken = 0.0, leaving = 0.0;
    for (double q : to->flows) taken += q;
    for (double q : out->flows) leaving += q;
    EXPECT_NEAR(taken, -1000.0, 1e-6);
    EXPECT_NEAR(leaving, -1000.0, 1e-6);
    expect_budget_file_closes(lake_budget);
    expect_budget_file_closes(model_budget);
  }
};

class MoverSameFeatureLines : public MoverSameFeature, public ::testing::WithParamInterface<SameFeatureCase> {};

TEST_P(MoverSameFeatureLines, RefusedOnlyWhenProviderAndReceiverAreOneFeature) {
  const SameFeatureCase& c = GetParam();
  copy_case("lake_mover_stream");
  dir.write("qvsim.nam",
            "BEGIN TIMING\n  TDIS6  sim.tdis\nEND TIMING\n\nBEGIN MODELS\n  GWF6  flow.nam  flow\nEND MODELS\n\n"
            "BEGIN EXCHANGES\nEND EXCHANGES\n\nBEGIN SOLUTIONGROUP 1\n  IMS6  flow.ims  flow\nEND SOLUTIONGROUP\n");
  const int fed = c.outlet == 0 ? 1 : (c.outlet == 1 ? c.outlet1_lake : c.outlet2_lake);
  write_model("flow", two_lakes("flow", c.outlet1_lake, c.outlet2_lake, fed), true);
  dir.write("flow.mvr",
            mover_file("BEGIN OPTIONS\n  BUDGET  FILEOUT  flow.mvr.cbc\nEND OPTIONS\n\n", "  lake\n", c.line));
  const RunResult r = run();
  if (c.outlet == 0) {
    EXPECT_EQ(r.status, 2) << r.listing;
    const std::string report = test::listing_words(test::error_report(r.listing));
    EXPECT_NE(report.find(test::listing_words("PROVIDER AND RECEIVER ARE THE SAME: " + std::string(c.line))),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("ERROR OCCURRED WHILE READING FILE 'flow.mvr'"), std::string::npos) << report;
    return;
  }
  ASSERT_EQ(r.status, 0) << test::error_report(r.listing) << read_text("flow.lst");
  expect_moved("flow.lak.cbc", "flow.cbc", c.receiver);
  // The mover's own budget: one entry per step, from the outlet's lake to the receiving lake.
  const auto moved = read_budget("flow.mvr.cbc");
  ASSERT_FALSE(moved.empty());
  const test::BudgetTerm* t = moved.back().find("MOVER-FLOW");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->flows.size(), 1u);
  EXPECT_NEAR(t->flows.at(0), -1000.0, 1e-6);
  EXPECT_EQ(t->nodes.at(0), c.outlet == 1 ? c.outlet1_lake : c.outlet2_lake);
  EXPECT_EQ(t->nodes2.at(0), c.receiver);
}

INSTANTIATE_TEST_SUITE_P(
    Lakes, MoverSameFeatureLines,
    ::testing::Values(
        // Outlet 1 drains lake 2: moving it into lake 1 is a move between two lakes.
        SameFeatureCase{"OutletOfLake2IntoLake1", 2, 1, "LAKE  1  LAKE  1  FACTOR  1.0", 1, 1},
        SameFeatureCase{"OutletOfLake1IntoLake2", 1, 2, "LAKE  1  LAKE  2  FACTOR  1.0", 1, 2},
        SameFeatureCase{"SecondOutletOfLake2IntoLake1", 1, 2, "LAKE  2  LAKE  1  FACTOR  1.0", 2, 1},
        // An outlet that drains the lake of the number it is moved into.
        SameFeatureCase{"OutletOfLake1IntoLake1", 1, 2, "LAKE  1  LAKE  1  FACTOR  1.0"},
        // Two numbers are two features to the mover, as they always were: an outlet moved back
        // into the lake it drains runs, the water going round through the mover.
        SameFeatureCase{"SecondOutletOfLake1BackIntoLake1", 2, 1, "LAKE  2  LAKE  1  FACTOR  1.0", 2, 1},
        SameFeatureCase{"OutletOfLake2BackIntoLake2", 2, 1, "LAKE  1  LAKE  2  FACTOR  1.0", 1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A reach, a well and an unsaturated-zone cell give and take under one number: the same number
// on both sides is the same feature.
struct SelfCase {
  const char* name;
  const char* base;
  const char* from;  // the mover line of the case
  const char* line;  // put in its place
};
void PrintTo(const SelfCase& c, std::ostream* os) {
  *os << c.name;
}

class MoverSameFeatureSelf : public test::ModelCase, public ::testing::WithParamInterface<SelfCase> {};

TEST_P(MoverSameFeatureSelf, IsRefusedNamingTheMoverFile) {
  const SelfCase& c = GetParam();
  copy_case(c.base);
  edit("flow.mvr", c.from, c.line);
  const RunResult r = run();
  EXPECT_EQ(r.status, 2) << r.listing;
  const std::string report = test::listing_words(test::error_report(r.listing));
  EXPECT_NE(report.find(test::listing_words("PROVIDER AND RECEIVER ARE THE SAME: " + std::string(c.line))),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("ERROR OCCURRED WHILE READING FILE 'flow.mvr'"), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(
    Packages, MoverSameFeatureSelf,
    ::testing::Values(SelfCase{"Reach", "lake_mover_stream", "lake  1  stream  1", "STREAM  1  STREAM  1"},
                      SelfCase{"Well", "maw_mover_stream", "wells  1  stream  1", "WELLS  1  WELLS  1"},
                      SelfCase{"UnsaturatedCell", "uzf_mover_stream", "uzf  1  stream  1", "UZF  1  UZF  1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The exchange's mover: the lakes stand in the west model, the east model is a row of cells
// joined to it; the lines name the west model's lake package.
struct ExchangeCase {
  const char* name;
  int outlet1_lake;
  const char* line;
  bool runs;
};
void PrintTo(const ExchangeCase& c, std::ostream* os) {
  *os << c.name;
}

class MoverSameFeatureExchange : public MoverSameFeature, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(MoverSameFeatureExchange, RefusedOnlyWhenProviderAndReceiverAreOneFeature) {
  const ExchangeCase& c = GetParam();
  copy_case("lake_mover_stream");
  dir.write("qvsim.nam",
            "BEGIN TIMING\n  TDIS6  sim.tdis\nEND TIMING\n\nBEGIN MODELS\n  GWF6  west.nam  west\n"
            "  GWF6  east.nam  east\nEND MODELS\n\nBEGIN EXCHANGES\n  GWF6-GWF6  we.exg  west  east\n"
            "END EXCHANGES\n\nBEGIN SOLUTIONGROUP 1\n  IMS6  flow.ims  west  east\nEND SOLUTIONGROUP\n");
  // Outlet 1 drains lake outlet1_lake and the other lake's outlet is outlet 2; the line moves
  // outlet 1 into lake 1.
  const int other = c.outlet1_lake == 1 ? 2 : 1;
  write_model("west", two_lakes("west", c.outlet1_lake, other, c.outlet1_lake), false);
  write_model("east", "", false);
  dir.write("we.exg",
            "BEGIN OPTIONS\n  MVR6  FILEIN  we.mvr\nEND OPTIONS\n\nBEGIN DIMENSIONS\n  NEXG  1\nEND DIMENSIONS\n\n"
            "BEGIN EXCHANGEDATA\n  1 1 4  1 1 1  1  50.0 50.0 100.0\nEND EXCHANGEDATA\n");
  dir.write("we.mvr", mover_file("BEGIN OPTIONS\n  MODELNAMES\nEND OPTIONS\n\n", "  west  lake\n", c.line));
  const RunResult r = run();
  if (!c.runs) {
    EXPECT_EQ(r.status, 2) << r.listing;
    const std::string report = test::listing_words(test::error_report(r.listing));
    EXPECT_NE(report.find(test::listing_words("PROVIDER AND RECEIVER ARE THE SAME: " + std::string(c.line))),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("ERROR OCCURRED WHILE READING FILE 'we.mvr'"), std::string::npos) << report;
    return;
  }
  ASSERT_EQ(r.status, 0) << test::error_report(r.listing) << read_text("west.lst");
  expect_moved("west.lak.cbc", "west.cbc", 1);
  expect_budget_file_closes("east.cbc");
}

INSTANTIATE_TEST_SUITE_P(
    Lakes, MoverSameFeatureExchange,
    ::testing::Values(ExchangeCase{"OutletOfLake2IntoLake1", 2, "WEST  LAKE  1  WEST  LAKE  1  FACTOR  1.0", true},
                      ExchangeCase{"OutletOfLake1IntoLake1", 1, "WEST  LAKE  1  WEST  LAKE  1  FACTOR  1.0", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
