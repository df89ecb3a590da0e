// The water mover gives nothing to a receiver that takes no water: an inactive lake, stream
// reach or well, or an unsaturated-zone cell over a cell that is not solved (here a constant
// head). The provider keeps what it offered, as if the mover line did not exist: the mover's
// budget is 0, the receiver's FROM-MVR is 0, and every budget closes in every step.
#include <cmath>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

struct Edit {
  const char* file;
  const char* from;  // "" appends `to` to the file
  const char* to;
};

struct ReceiverCase {
  const char* name;
  const char* base;
  std::vector<Edit> edits;
  const char* receiver_budget;  // the receiving package's budget file
  const char* provider_budget;  // the providing package's budget file
  const char* to_term;          // the provider's term of what the mover takes
  const char* kept_term;        // the provider's term that carries the water it keeps
  double kept;                  // that term's rate once the steps settle (negative: out)
};

class MoverInactiveReceiver : public test::ModelCase, public ::testing::WithParamInterface<ReceiverCase> {};

TEST_P(MoverInactiveReceiver, ProviderKeepsTheWater) {
  const ReceiverCase& c = GetParam();
  copy_case(c.base);
  for (const Edit& e : c.edits) {
    if (std::string(e.from).empty()) {
      dir.write(e.file, read_text(e.file) + e.to);
    } else {
      edit(e.file, e.from, e.to);
    }
  }
  const test::RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;

  const auto moved = read_budget("flow.mvr.cbc");
  ASSERT_FALSE(moved.empty());
  for (const auto& step : moved) {
    for (const auto& t : step.terms) {
      for (double q : t.flows) EXPECT_EQ(q, 0.0) << t.text << " step " << step.kstp;
    }
  }
  const auto received = read_budget(c.receiver_budget);
  ASSERT_FALSE(received.empty());
  for (const auto& step : received) {
    const test::BudgetTerm* from = step.find("FROM-MVR");
    ASSERT_NE(from, nullptr);
    for (double q : from->flows) EXPECT_EQ(q, 0.0) << "step " << step.kstp;
  }
  const auto provided = read_budget(c.provider_budget);
  ASSERT_FALSE(provided.empty());
  const test::BudgetTerm* to = provided.back().find(c.to_term);
  const test::BudgetTerm* kept = provided.back().find(c.kept_term);
  ASSERT_TRUE(to && kept);
  EXPECT_EQ(to->flows.at(0), 0.0);
  EXPECT_NEAR(kept->flows.at(0), c.kept, 1e-6 * std::fabs(c.kept));
  expect_budget_file_closes(c.receiver_budget);
  expect_budget_file_closes(c.provider_budget);
  expect_budget_file_closes("flow.cbc");
}

const char* const kFlowBudget =
    "\nBEGIN OPTIONS\n  BUDGET  FILEOUT  flow.cbc\nEND OPTIONS\n\nBEGIN PERIOD 1\n  SAVE  BUDGET  ALL\nEND PERIOD\n";
const char* const kSaveFlows = "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\n\nBEGIN PACKAGES";

// Each row: the stream of 2 given to the lake or the well leaves the stream network instead;
// the well's pumping of 2 and the unsaturated cell's outflow to the mover stay theirs.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoverInactiveReceiver,
    ::testing::Values(ReceiverCase{"StreamToInactiveLake",
                                   "stream_mover_lake",
                                   {{"flow.mvr", "BEGIN DIMENSIONS",
                                     "BEGIN OPTIONS\n  BUDGET  FILEOUT  flow.mvr.cbc\nEND OPTIONS\n\n"
                                     "BEGIN DIMENSIONS"},
                                    {"flow.lak", "  1  WITHDRAWAL  2.0\n", "  1  STATUS  INACTIVE\n"},
                                    {"flow.nam", "  MVR6  flow.mvr\n", "  MVR6  flow.mvr\n  OC6   flow.oc\n"},
                                    {"flow.oc", "", kFlowBudget},
                                    {"flow.nam", "BEGIN PACKAGES", kSaveFlows}},
                                   "flow.lak.cbc",
                                   "flow.sfr.cbc",
                                   "TO-MVR",
                                   "EXT-OUTFLOW",
                                   -2.0},
                      ReceiverCase{"WellToInactiveReach",
                                   "maw_mover_stream",
                                   {{"flow.mvr", "BEGIN OPTIONS\n", "BEGIN OPTIONS\n  BUDGET  FILEOUT  flow.mvr.cbc\n"},
                                    {"flow.maw", "  MOVER\n", "  MOVER\n  BUDGET  FILEOUT  flow.maw.cbc\n"},
                                    {"flow.sfr", "", "\nBEGIN PERIOD 1\n  1  STATUS  INACTIVE\nEND PERIOD\n"},
                                    {"flow.nam", "  MVR6  flow.mvr\n", "  MVR6  flow.mvr\n  OC6   flow.oc\n"},
                                    {"flow.oc", "", kFlowBudget},
                                    {"flow.nam", "BEGIN PACKAGES", kSaveFlows}},
                                   "flow.sfr.cbc",
                                   "flow.maw.cbc",
                                   "RATE-TO-MVR",
                                   "RATE",
                                   -2.0},
                      ReceiverCase{"StreamToInactiveWell",
                                   "maw_mover_stream",
                                   {{"flow.mvr", "BEGIN OPTIONS\n", "BEGIN OPTIONS\n  BUDGET  FILEOUT  flow.mvr.cbc\n"},
                                    {"flow.mvr", "wells  1  stream  1", "stream  1  wells  1"},
                                    {"flow.maw", "  MOVER\n", "  MOVER\n  BUDGET  FILEOUT  flow.maw.cbc\n"},
                                    {"flow.maw", "  1  RATE  -2.0\n", "  1  STATUS  INACTIVE\n"},
                                    {"flow.sfr", "", "\nBEGIN PERIOD 1\n  1  INFLOW  2.0\nEND PERIOD\n"},
                                    {"flow.nam", "  MVR6  flow.mvr\n", "  MVR6  flow.mvr\n  OC6   flow.oc\n"},
                                    {"flow.oc", "", kFlowBudget},
                                    {"flow.nam", "BEGIN PACKAGES", kSaveFlows}},
                                   "flow.maw.cbc",
                                   "flow.sfr.cbc",
                                   "TO-MVR",
                                   "EXT-OUTFLOW",
                                   -2.0},
                      ReceiverCase{"StreamToUnsolvedCell",
                                   "uzf_mover_stream",
                                   {{"flow.mvr", "BEGIN OPTIONS\n", "BEGIN OPTIONS\n  BUDGET  FILEOUT  flow.mvr.cbc\n"},
                                    {"flow.mvr", "uzf  1  stream  1", "stream  1  uzf  1"},
                                    {"flow.uzf", "  MOVER\n", "  MOVER\n  BUDGET  FILEOUT  flow.uzf.cbc\n"},
                                    {"flow.chd", "  1 1 2  5.0\n", "  1 1 1  5.0\n"},
                                    {"flow.sfr", "", "\nBEGIN PERIOD 1\n  1  INFLOW  2.0\nEND PERIOD\n"},
                                    {"flow.nam", "  MVR6  flow.mvr\n", "  MVR6  flow.mvr\n  OC6   flow.oc\n"},
                                    {"flow.oc", "", kFlowBudget},
                                    {"flow.nam", "BEGIN PACKAGES", kSaveFlows}},
                                   "flow.uzf.cbc",
                                   "flow.sfr.cbc",
                                   "TO-MVR",
                                   "EXT-OUTFLOW",
                                   -2.0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
