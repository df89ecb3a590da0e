// Output control in adaptive stress periods: the step that ends a period is the step the run
// takes last in it, whatever NSTP the TDIS6 file gives (which steps only the fixed periods).
// A column of 101 cells with flow and transport: period 1 (10 d) is adaptive and takes 25
// steps of 0.4 d; period 2 (2 d) keeps its two fixed steps. Heads, concentrations and both
// budgets are saved and printed by one selection, and the records and printed tables are
// compared with the steps the selection names.
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "models/model_run.hpp"

namespace qv::test {
namespace {

using Steps = std::vector<std::pair<int, int>>;  // (kstp, kper)

// The steps of the run: 25 steps in period 1, then 2.
Steps every_step() {
  Steps s;
  for (int k = 1; k <= 25; ++k) s.emplace_back(k, 1);
  s.emplace_back(1, 2);
  s.emplace_back(2, 2);
  return s;
}

struct Selection {
  const char* label;
  int nstp;                         // NSTP of the adaptive period in the TDIS6 file
  std::vector<const char*> select;  // the step words of the PRINT and SAVE lines
  Steps selected;
};

void PrintTo(const Selection& c, std::ostream* os) {
  *os << c.label;
}

// (kstp, kper) of every heading that matches `heading` (its two groups) in a listing.
Steps printed(const std::string& listing, const std::regex& heading) {
  Steps s;
  for (auto it = std::sregex_iterator(listing.begin(), listing.end(), heading); it != std::sregex_iterator(); ++it)
    s.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
  return s;
}

Steps of_records(const std::vector<HeadRecord>& records) {
  Steps s;
  for (const HeadRecord& r : records) s.emplace_back(r.kstp, r.kper);
  return s;
}

Steps of_budget(const std::vector<BudgetStep>& steps) {
  Steps s;
  for (const BudgetStep& b : steps) s.emplace_back(b.kstp, b.kper);
  return s;
}

// The selected steps together with each period's last (the budget tables are printed there
// whatever the selection).
Steps with_period_ends(const Steps& selected) {
  Steps s;
  for (const auto& step : every_step()) {
    const bool end = step == std::pair{25, 1} || step == std::pair{2, 2};
    bool chosen = false;
    for (const auto& x : selected) chosen = chosen || x == step;
    if (chosen || end) s.push_back(step);
  }
  return s;
}

class AdaptivePeriodOutput : public ModelCase, public ::testing::WithParamInterface<Selection> {
 protected:
  void build(int nstp, const std::vector<const char*>& select) {
    copy_case("ogata_banks");
    dir.write("sim.tdis",
              "BEGIN OPTIONS\n  TIME_UNITS  days\n  ATS6  FILEIN  sim.ats\nEND OPTIONS\n\n"
              "BEGIN DIMENSIONS\n  NPER  2\nEND DIMENSIONS\n\nBEGIN PERIODDATA\n  10.0  " +
                  std::to_string(nstp) + "  1.0\n  2.0  2  1.0\nEND PERIODDATA\n");
    // Steps of 0.4 d: the proposals are not taken (DTADJ 0) and no step is retried.
    dir.write("sim.ats",
              "BEGIN DIMENSIONS\n  MAXATS  1\nEND DIMENSIONS\n\n"
              "BEGIN PERIODDATA\n  1  0.4  0.1  0.4  0.0  0.0\nEND PERIODDATA\n");
    edit("flow.nam", "BEGIN PACKAGES\n", "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\n\nBEGIN PACKAGES\n");
    edit("flow.nam", "  CHD6  flow.chd\n", "  CHD6  flow.chd\n  OC6   flow.oc\n");
    std::string flow =
        "BEGIN OPTIONS\n  HEAD  FILEOUT  flow.hds\n  BUDGET  FILEOUT  flow.cbc\nEND OPTIONS\n\n"
        "BEGIN PERIOD 1\n";
    std::string tran =
        "BEGIN OPTIONS\n  CONCENTRATION  FILEOUT  tran.ucn\n  BUDGET  FILEOUT  tran.cbc\n"
        "END OPTIONS\n\nBEGIN PERIOD 1\n";
    for (const char* s : select) {
      for (const char* action : {"SAVE", "PRINT"}) {
        for (const char* item : {"HEAD", "BUDGET"}) flow += "  " + std::string(action) + "  " + item + "  " + s + "\n";
        for (const char* item : {"CONCENTRATION", "BUDGET"})
          tran += "  " + std::string(action) + "  " + item + "  " + s + "\n";
      }
    }
    dir.write("flow.oc", flow + "END PERIOD\n");
    dir.write("tran.oc", tran + "END PERIOD\n");
  }
};

TEST_P(AdaptivePeriodOutput, SelectsTheStepsTaken) {
  const Selection& c = GetParam();
  build(c.nstp, c.select);
  if (HasFatalFailure()) return;
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  ASSERT_NE(r.listing.find("ATS: time step set to"), std::string::npos);

  const std::vector<HeadRecord> heads = read_heads("flow.hds");
  const std::vector<HeadRecord> conc = read_heads("tran.ucn");
  EXPECT_EQ(of_records(heads), c.selected);
  EXPECT_EQ(of_records(conc), c.selected);
  EXPECT_EQ(of_budget(read_budget("flow.cbc")), c.selected);
  EXPECT_EQ(of_budget(read_budget("tran.cbc")), c.selected);

  // A record at a period's last step carries the period's end as its time.
  for (const auto* records : {&heads, &conc}) {
    for (const HeadRecord& h : *records) {
      if (h.kper == 1 && h.kstp == 25) {
        EXPECT_EQ(h.pertim, 10.0);
        EXPECT_EQ(h.totim, 10.0);
      }
      if (h.kper == 2 && h.kstp == 2) {
        EXPECT_EQ(h.pertim, 2.0);
        EXPECT_EQ(h.totim, 12.0);
      }
    }
  }

  const std::string flow_lst = read_text("flow.lst"), tran_lst = read_text("tran.lst");
  EXPECT_EQ(printed(flow_lst, std::regex(R"(HEAD IN LAYER +1 AT END OF TIME STEP +(\d+) IN STRESS PERIOD +(\d+))")),
            c.selected);
  EXPECT_EQ(
      printed(tran_lst, std::regex(R"(CONCENTRATION IN LAYER +1 AT END OF TIME STEP +(\d+) IN STRESS PERIOD +(\d+))")),
      c.selected);
  const Steps tables = with_period_ends(c.selected);
  EXPECT_EQ(printed(flow_lst,
                    std::regex(R"(VOLUME BUDGET FOR ENTIRE MODEL AT END OF TIME STEP +(\d+), STRESS PERIOD +(\d+))")),
            tables);
  EXPECT_EQ(
      printed(tran_lst, std::regex(R"(MASS BUDGET FOR ENTIRE MODEL AT END OF TIME STEP +(\d+), STRESS PERIOD +(\d+))")),
      tables);
}

const Selection kSelections[] = {
    // LAST is the step that ends the period, for NSTP below, equal to and above the 25 steps.
    {"last_nstp_below", 1, {"LAST"}, {{25, 1}, {2, 2}}},
    {"last_nstp_equal", 25, {"LAST"}, {{25, 1}, {2, 2}}},
    {"last_nstp_above", 50, {"LAST"}, {{25, 1}, {2, 2}}},
    {"first_and_last", 1, {"FIRST", "LAST"}, {{1, 1}, {25, 1}, {1, 2}, {2, 2}}},
    // The other selections count the steps taken; NSTP plays no part.
    {"first", 50, {"FIRST"}, {{1, 1}, {1, 2}}},
    {"all", 1, {"ALL"}, every_step()},
    {"frequency", 1, {"FREQUENCY 10"}, {{10, 1}, {20, 1}}},
    {"steps", 1, {"STEPS 2 24 30"}, {{2, 1}, {24, 1}, {2, 2}}},
};

INSTANTIATE_TEST_SUITE_P(Selections, AdaptivePeriodOutput, ::testing::ValuesIn(kSelections),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::test
