// Output-control lines that carry their step numbers: `STEPS i j ...` and `FREQUENCY k` run and
// select those steps, for every item of a flow model and a transport model (the same lines
// without their numbers are refused, see missing_values_test.cpp); every form may end with a
// note, which selects nothing.
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv::test {
namespace {

struct NumberedLine {
  const char* label;
  const char* base;        // the case folder
  const char* file;        // its OC6 file
  const char* from;        // the line replaced
  const char* to;          // by this line
  const char* saved;       // the binary file whose records the line selects ("" for a print)
  const char* listing;     // the listing whose printed array headings it selects ("" for a save)
  const char* heading;     // the printed array's name
  std::vector<int> steps;  // the steps selected, of the four of the period
};

void PrintTo(const NumberedLine& c, std::ostream* os) {
  *os << c.label;
}

class OcStepNumbers : public ModelCase, public ::testing::WithParamInterface<NumberedLine> {};

TEST_P(OcStepNumbers, RunAndSelectTheSteps) {
  const NumberedLine& c = GetParam();
  copy_case(c.base);
  const std::string tdis = read_text("sim.tdis");
  const std::regex period_line(R"(\n  [0-9.]+ +[0-9]+ +1\.0\n)");
  ASSERT_TRUE(std::regex_search(tdis, period_line)) << tdis;
  dir.write("sim.tdis", std::regex_replace(tdis, period_line, "\n  4.0  4  1.0\n"));
  edit(c.file, c.from, c.to);
  if (HasFatalFailure()) return;
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << error_report(r.listing);
  std::vector<int> got;
  if (*c.saved) {
    const std::string name = c.saved;
    if (name.find(".cbc") != std::string::npos) {
      for (const BudgetStep& s : read_budget(name)) got.push_back(s.kstp);
    } else {
      for (const HeadRecord& h : read_heads(name))
        if (h.layer == 1) got.push_back(h.kstp);
    }
  } else {
    const std::string lst = read_text(c.listing);
    const std::regex heading(std::string(c.heading) + R"( IN LAYER +1 AT END OF TIME STEP +(\d+) IN STRESS PERIOD +1)");
    for (auto it = std::sregex_iterator(lst.begin(), lst.end(), heading); it != std::sregex_iterator(); ++it)
      got.push_back(std::stoi((*it)[1]));
  }
  EXPECT_EQ(got, c.steps);
}

const NumberedLine kLines[] = {
    {"save_head_steps",
     "confined_1d",
     "flow.oc",
     "  SAVE   HEAD    ALL\n",
     "  SAVE   HEAD    STEPS 1 3\n",
     "flow.hds",
     "",
     "",
     {1, 3}},
    {"save_head_frequency",
     "confined_1d",
     "flow.oc",
     "  SAVE   HEAD    ALL\n",
     "  SAVE   HEAD    FREQUENCY 2\n",
     "flow.hds",
     "",
     "",
     {2, 4}},
    {"print_head_steps",
     "confined_1d",
     "flow.oc",
     "  PRINT  HEAD    ALL\n",
     "  PRINT  HEAD    STEPS 1 3\n",
     "",
     "flow.lst",
     "HEAD",
     {1, 3}},
    {"save_budget_steps",
     "confined_1d",
     "flow.oc",
     "  SAVE   BUDGET  ALL\n",
     "  SAVE   BUDGET  STEPS 1 3\n",
     "flow.cbc",
     "",
     "",
     {1, 3}},
    {"save_concentration_steps",
     "ogata_banks",
     "tran.oc",
     "  SAVE  CONCENTRATION  ALL\n",
     "  SAVE  CONCENTRATION  STEPS 1 3\n",
     "tran.ucn",
     "",
     "",
     {1, 3}},
    {"print_concentration_frequency",
     "ogata_banks",
     "tran.oc",
     "  PRINT  BUDGET  LAST\n",
     "  PRINT  BUDGET  LAST\n  PRINT  CONCENTRATION  FREQUENCY 2\n",
     "",
     "tran.lst",
     "CONCENTRATION",
     {2, 4}},
    {"save_mass_budget_steps",
     "ogata_banks",
     "tran.oc",
     "  SAVE  BUDGET  ALL\n",
     "  SAVE  BUDGET  STEPS 1 3\n",
     "tran.cbc",
     "",
     "",
     {1, 3}},
    // Every form with a note after it: the note is no part of the selection.
    {"save_head_steps_note",
     "confined_1d",
     "flow.oc",
     "  SAVE   HEAD    ALL\n",
     "  SAVE   HEAD    STEPS 1  # the first step only\n",
     "flow.hds",
     "",
     "",
     {1}},
    {"print_head_steps_note",
     "confined_1d",
     "flow.oc",
     "  PRINT  HEAD    ALL\n",
     "  PRINT  HEAD    STEPS 1 3  # two steps\n",
     "",
     "flow.lst",
     "HEAD",
     {1, 3}},
    {"save_budget_steps_note",
     "confined_1d",
     "flow.oc",
     "  SAVE   BUDGET  ALL\n",
     "  SAVE   BUDGET  STEPS 2 then 4\n",
     "flow.cbc",
     "",
     "",
     {2}},
    {"save_head_frequency_note",
     "confined_1d",
     "flow.oc",
     "  SAVE   HEAD    ALL\n",
     "  SAVE   HEAD    FREQUENCY 2  # every other step\n",
     "flow.hds",
     "",
     "",
     {2, 4}},
    {"save_head_all_note",
     "confined_1d",
     "flow.oc",
     "  SAVE   HEAD    ALL\n",
     "  SAVE   HEAD    ALL  # 4 steps\n",
     "flow.hds",
     "",
     "",
     {1, 2, 3, 4}},
    {"save_head_first_note",
     "confined_1d",
     "flow.oc",
     "  SAVE   HEAD    ALL\n",
     "  SAVE   HEAD    FIRST  # 1\n",
     "flow.hds",
     "",
     "",
     {1}},
    {"save_head_last_note",
     "confined_1d",
     "flow.oc",
     "  SAVE   HEAD    ALL\n",
     "  SAVE   HEAD    LAST  # 4\n",
     "flow.hds",
     "",
     "",
     {4}},
    {"save_concentration_steps_note",
     "ogata_banks",
     "tran.oc",
     "  SAVE  CONCENTRATION  ALL\n",
     "  SAVE  CONCENTRATION  STEPS 3  # the third\n",
     "tran.ucn",
     "",
     "",
     {3}},
    {"print_concentration_steps_note",
     "ogata_banks",
     "tran.oc",
     "  PRINT  BUDGET  LAST\n",
     "  PRINT  BUDGET  LAST  # the end\n  PRINT  CONCENTRATION  STEPS 2 4 # two\n",
     "",
     "tran.lst",
     "CONCENTRATION",
     {2, 4}},
    {"save_mass_budget_frequency_note",
     "ogata_banks",
     "tran.oc",
     "  SAVE  BUDGET  ALL\n",
     "  SAVE  BUDGET  FREQUENCY 3  # third\n",
     "tran.cbc",
     "",
     "",
     {3}},
};

INSTANTIATE_TEST_SUITE_P(Lines, OcStepNumbers, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::test
