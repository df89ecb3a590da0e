// The value an auxiliary multiplier (AUXMULTNAME) scales, in every list package of flow and
// transport that takes one: whether the value and the multiplier are numbers or follow time
// series, every step applies value(step) x multiplier(step). Each case reads the scaled value
// back from what the run wrote (a rate from the budget file, a conductance from a flow and the
// head, a fixed head or concentration from the head or concentration file).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr int kSteps = 5;  // two periods: four steps of one day, then one
// The multiplier's series over step k (1-based), and the factors of the value's series.
constexpr double kMult[kSteps] = {1.0, 2.0, 3.0, 4.0, 5.0};
constexpr double kValueFactor[kSteps] = {1.0, 0.5, 2.0, 1.5, 1.0};
constexpr double kNumberMult = 3.0;

enum class Form { NumberTimesSeries, SeriesTimesSeries, NumberTimesNumber, SeriesTimesNumber, NoMultiplier };

const char* form_name(Form f) {
  switch (f) {
    case Form::NumberTimesSeries:
      return "NumberTimesSeries";
    case Form::SeriesTimesSeries:
      return "SeriesTimesSeries";
    case Form::NumberTimesNumber:
      return "NumberTimesNumber";
    case Form::SeriesTimesNumber:
      return "SeriesTimesNumber";
    case Form::NoMultiplier:
      return "NoMultiplier";
  }
  return "";
}

bool value_is_series(Form f) {
  return f == Form::SeriesTimesSeries || f == Form::SeriesTimesNumber;
}

std::string number(double v) {
  std::ostringstream o;
  o.precision(17);
  o << v;
  return o.str();
}

// What one step's outputs say of the scaled value.
struct StepOutputs {
  const test::BudgetStep* budget = nullptr;
  const test::HeadRecord* heads = nullptr;  // layer 1 (flow) or the only layer (transport)
};

struct Package {
  const char* what;
  bool transport;
  const char* ftype;                                                 // name-file type
  const char* before;                                                // the row up to the scaled value
  double value;                                                      // the scaled value
  const char* after;                                                 // the row's values after it
  const char* budget;                                                // the budget text of its flows
  std::function<double(const StepOutputs&, const Package&)> scaled;  // from one step's outputs
};

// confined_1d: cell (1, 2, 20) is position 60 of layer 1, 15 m x 20 m.
constexpr int kFlowCell = 60;
constexpr double kFlowArea = 300.0;
// ogata_banks: one row of 101 cells of 1 m x 1 m.

double flow_of(const StepOutputs& s, const Package& p) {
  const test::BudgetTerm* t = s.budget->find(p.budget);
  EXPECT_NE(t, nullptr) << p.budget;
  if (t == nullptr || t->flows.size() != 1u) {
    ADD_FAILURE() << p.budget << ": not one entry";
    return 0.0;
  }
  return t->flows[0];
}
double head_at(const StepOutputs& s, int position) {
  return s.heads->values[static_cast<std::size_t>(position - 1)];
}
// A conductance from the flow and the difference it drives, against the reference level.
std::function<double(const StepOutputs&, const Package&)> conductance(double level) {
  return [level](const StepOutputs& s, const Package& p) { return flow_of(s, p) / (level - head_at(s, kFlowCell)); };
}

const Package kPackages[] = {
    {"Wel", false, "WEL6", "1 2 20", -5.0, "", "WEL", flow_of},
    {"Drn", false, "DRN6", "1 2 20  40.0", 0.5, "", "DRN", conductance(40.0)},
    {"Riv", false, "RIV6", "1 2 20  60.0", 0.5, "40.0", "RIV", conductance(60.0)},
    {"Ghb", false, "GHB6", "1 2 20  60.0", 0.5, "", "GHB", conductance(60.0)},
    {"Chd", false, "CHD6", "1 2 20", 20.0, "", "CHD",
     [](const StepOutputs& s, const Package&) { return head_at(s, kFlowCell); }},
    {"RchList", false, "RCH6", "1 2 20", 0.001, "", "RCH",
     [](const StepOutputs& s, const Package& p) { return flow_of(s, p) / kFlowArea; }},
    {"EvtList", false, "EVT6", "1 2 20  -50.0", 0.001, "1.0", "EVT",
     [](const StepOutputs& s, const Package& p) { return -flow_of(s, p) / kFlowArea; }},
    {"Src", true, "SRC6", "1 1 50", 0.01, "", "SRC", flow_of},
    {"Cnc", true, "CNC6", "1 1 1", 1.0, "", "CNC", [](const StepOutputs& s, const Package&) { return head_at(s, 1); }},
};

struct Case {
  const Package* package;
  Form form;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.package->what << form_name(c.form);
}

std::vector<Case> all_cases() {
  std::vector<Case> out;
  for (const Package& p : kPackages) {
    for (Form f : {Form::NumberTimesSeries, Form::SeriesTimesSeries, Form::NumberTimesNumber, Form::SeriesTimesNumber,
                   Form::NoMultiplier})
      out.push_back({&p, f});
  }
  return out;
}

class SeriesMultiplier : public test::ModelCase, public ::testing::WithParamInterface<Case> {
 protected:
  // The package's file: one row, its value and its multiplier in the case's form, and a TS6
  // file holding both series.
  std::string package_file(const Case& c) {
    const Package& p = *c.package;
    std::string options = "BEGIN OPTIONS\n  SAVE_FLOWS\n  AUXILIARY  mult\n";
    if (c.form != Form::NoMultiplier) options += "  AUXMULTNAME  mult\n";
    options += "  TS6  FILEIN  pkg.ts\nEND OPTIONS\n";
    const std::string value = value_is_series(c.form) ? "vser" : number(p.value);
    const bool mult_series = c.form != Form::NumberTimesNumber && c.form != Form::SeriesTimesNumber;
    const std::string mult = mult_series ? "mser" : number(kNumberMult);
    return options + "BEGIN DIMENSIONS\n  MAXBOUND  1\nEND DIMENSIONS\nBEGIN PERIOD 1\n  " + p.before + "  " + value +
           "  " + p.after + "  " + mult + "\nEND PERIOD\n";
  }
  std::string series_file(const Package& p) {
    std::string t = "BEGIN ATTRIBUTES\n  NAMES  mser  vser\n  METHODS  STEPWISE  STEPWISE\nEND ATTRIBUTES\n";
    t += "BEGIN TIMESERIES\n";
    for (int k = 0; k <= kSteps; ++k) {
      const int i = k < kSteps ? k : kSteps - 1;  // the last record closes the last step
      t += "  " + std::to_string(k) + ".0  " + number(kMult[i]) + "  " + number(p.value * kValueFactor[i]) + "\n";
    }
    return t + "END TIMESERIES\n";
  }
  static double expected(const Case& c, int k) {
    const double value = value_is_series(c.form) ? c.package->value * kValueFactor[k] : c.package->value;
    switch (c.form) {
      case Form::NumberTimesSeries:
      case Form::SeriesTimesSeries:
        return value * kMult[k];
      case Form::NumberTimesNumber:
      case Form::SeriesTimesNumber:
        return value * kNumberMult;
      case Form::NoMultiplier:
        return value;
    }
    return 0.0;
  }
};

TEST_P(SeriesMultiplier, EveryStepScalesTheValueByThatStepsMultiplier) {
  const Case& c = GetParam();
  const Package& p = *c.package;
  const char* tdis_from;
  if (p.transport) {
    copy_case("ogata_banks");
    tdis_from = "  30.0  600  1.0\n";
    if (std::string(p.ftype) == "CNC6") {
      dir.write("tran.cnc", package_file(c));
    } else {
      edit("tran.nam", "  OC6   tran.oc\n", "  OC6   tran.oc\n  " + std::string(p.ftype) + "  pkg.file\n");
      dir.write("pkg.file", package_file(c));
    }
  } else {
    copy_case("confined_1d");
    tdis_from = "  1.0  1  1.0\n";
    edit("flow.nam", "  OC6  flow.oc\n", "  OC6  flow.oc\n  " + std::string(p.ftype) + "  pkg.file\n");
    dir.write("pkg.file", package_file(c));
  }
  edit("sim.tdis", "NPER  1", "NPER  2");
  edit("sim.tdis", tdis_from, "  4.0  4  1.0\n  1.0  1  1.0\n");
  dir.write("pkg.ts", series_file(p));

  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto budget = read_budget(p.transport ? "tran.cbc" : "flow.cbc");
  const auto heads = read_heads(p.transport ? "tran.ucn" : "flow.hds");
  ASSERT_EQ(budget.size(), static_cast<std::size_t>(kSteps));
  const std::size_t layers = p.transport ? 1u : 2u;
  ASSERT_EQ(heads.size(), kSteps * layers);
  for (int k = 0; k < kSteps; ++k) {
    SCOPED_TRACE("step " + std::to_string(k + 1));
    const StepOutputs s{&budget[static_cast<std::size_t>(k)], &heads[static_cast<std::size_t>(k) * layers]};
    const double want = expected(c, k);
    EXPECT_NEAR(p.scaled(s, p), want, 1e-10 * std::abs(want));
    // The saved auxiliary column is the multiplier as the step has it.
    const test::BudgetTerm* t = s.budget->find(p.budget);
    ASSERT_NE(t, nullptr);
    if (t->aux_count == 1) {
      const double m = c.form == Form::NumberTimesNumber || c.form == Form::SeriesTimesNumber ? kNumberMult : kMult[k];
      EXPECT_EQ(t->aux, std::vector<double>{m});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Packages, SeriesMultiplier, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.package->what) + form_name(info.param.form);
                         });

// The steady confined example with its well's rate scaled by a multiplier that follows a
// series over five days: the well pumps 500, 1000, 1500, 2000 and 2500 m3/d.
class MultiplierRuns : public test::ModelCase {};

TEST_F(MultiplierRuns, ExampleWellPumpsFiveHundredTimesEachDaysMultiplier) {
  const fs::path src = fs::path(QVSIM_EXAMPLES_DIR) / "steady_confined";
  fs::copy(src, dir.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  edit("sim.tdis", "NPER  1", "NPER  2");
  edit("sim.tdis", "  1.0     1     1.0\n", "  4.0     4     1.0\n  1.0     1     1.0\n");
  dir.write("flow.wel",
            "BEGIN OPTIONS\n  AUXILIARY mult\n  AUXMULTNAME mult\n  TS6 FILEIN flow.ts\nEND OPTIONS\n"
            "BEGIN DIMENSIONS\n  MAXBOUND  1\nEND DIMENSIONS\n"
            "BEGIN PERIOD 1\n  2 11 11 -500.0 mser\nEND PERIOD\n");
  dir.write("flow.ts",
            "BEGIN ATTRIBUTES\n  NAME mser\n  METHOD STEPWISE\nEND ATTRIBUTES\n"
            "BEGIN TIMESERIES\n  0.0 1.0\n  1.0 2.0\n  2.0 3.0\n  3.0 4.0\n  4.0 5.0\n  5.0 5.0\nEND TIMESERIES\n");
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto steps = read_budget("flow.cbc");
  ASSERT_EQ(steps.size(), 5u);
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const test::BudgetTerm* wel = steps[k].find("WEL");
    ASSERT_NE(wel, nullptr);
    ASSERT_EQ(wel->flows.size(), 1u);
    EXPECT_EQ(wel->flows[0], -500.0 * static_cast<double>(k + 1)) << "step " << k + 1;
    EXPECT_EQ(wel->out(), 500.0 * static_cast<double>(k + 1)) << "step " << k + 1;
  }
}

// Recharge read as arrays: a multiplier that follows a time-array series in period 1 is 0 in
// period 2, whose block gives only the rates, so period 2 recharges nothing; the run says so.
TEST_F(MultiplierRuns, ArrayMultiplierLeftAtZeroRechargesNothingWithAWarning) {
  copy_case("confined_1d");
  edit("sim.tdis", "NPER  1", "NPER  2");
  edit("sim.tdis", "  1.0  1  1.0\n", "  1.0  1  1.0\n  1.0  1  1.0\n");
  edit("flow.nam", "  OC6  flow.oc\n", "  OC6  flow.oc\n  RCH6  flow.rch\n");
  dir.write("flow.rch",
            "BEGIN OPTIONS\n  READASARRAYS\n  SAVE_FLOWS\n  AUXILIARY mult\n  AUXMULTNAME mult\n"
            "  TAS6 FILEIN mult.tas\nEND OPTIONS\n"
            "BEGIN PERIOD 1\n  RECHARGE\n    CONSTANT 0.001\n  mult TIMEARRAYSERIES mser\nEND PERIOD\n"
            "BEGIN PERIOD 2\n  RECHARGE\n    CONSTANT 0.002\nEND PERIOD\n");
  dir.write("mult.tas",
            "BEGIN ATTRIBUTES\n  NAME mser\n  METHOD STEPWISE\nEND ATTRIBUTES\n"
            "BEGIN TIME 0.0\n  CONSTANT 2.0\nEND TIME\nBEGIN TIME 5.0\n  CONSTANT 2.0\nEND TIME\n");
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto steps = read_budget("flow.cbc");
  ASSERT_EQ(steps.size(), 2u);
  const test::BudgetTerm* first = steps[0].find("RCH");
  const test::BudgetTerm* second = steps[1].find("RCH");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_GT(first->in(), 0.0);
  EXPECT_EQ(second->in(), 0.0);
  EXPECT_NE(test::listing_words(r.listing).find(
                test::listing_words("The auxiliary multiplier MULT of the RCH package (RCH-1) followed a "
                                    "time-array series that stress period 2 does not name again: every rate of "
                                    "stress period 2 is multiplied by 0, in file 'flow.rch'.")),
            std::string::npos)
      << r.listing;
}

}  // namespace
}  // namespace qv
