// The loop that drives a model's built-in packages through one phase: which rows it calls, in
// which order, and that each call runs under an activity record naming its package, so that a
// floating-point trap inside it names the package and its file.
#include "simulation/model_step.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulation/numerical_package.hpp"
#include "utilities/run_limits.hpp"

namespace qv {
namespace {

struct Call {
  std::string package;   // the package called
  std::string recorded;  // the package of the activity record during the call
  std::string phase;     // the phase of the record during the call
  int unit = 0;          // the unit of the record during the call
  int kiter = 0;         // the outer iteration the call was given
};

class LoggingPackage : public NumericalPackageType {
 public:
  LoggingPackage(std::string name, int unit, std::vector<Call>& log) : log_(log), unit_(unit) {
    packName = std::move(name);
    inunit = &unit_;
  }
  void npkg_fc(const ModelStep& s) override { record(s); }
  void npkg_cq(const ModelStep& s) override { record(s); }

 private:
  void record(const ModelStep& s) {
    const RunActivity& a = run_activity();
    log_.push_back({packName, a.package ? a.package : "", a.phase ? a.phase : "", a.unit, s.kiter});
  }
  std::vector<Call>& log_;
  int unit_;
};

struct RowsCase {
  const char* label;
  std::uint32_t bit;
  std::vector<std::string> called;  // in order
};

class BuiltinRun : public ::testing::TestWithParam<RowsCase> {};

TEST_P(BuiltinRun, CallsTheActiveRowsOfThePhaseInTableOrder) {
  namespace ph = builtin_phase;
  std::vector<Call> log;
  LoggingPackage a("A", 11, log), b("B", 12, log), c("C", 0, log), d("D", 14, log);
  int on = 1, off = 0;
  const std::vector<BuiltinRow> rows = {
      {&d, &on, ph::cq},                                        // a package may come before another in one phase ...
      {&a, &on, ph::fc | ph::cq}, {&b, &off, ph::fc | ph::cq},  // listed without a file: never called
      {&c, nullptr, ph::fc},                                    // active whenever it exists
      {nullptr, &on, ph::fc},                                   // not created: skipped
      {&d, &on, ph::fc},                                        // ... and after it in another
  };
  ModelStep step;
  step.kiter = 3;
  builtin_run(rows, GetParam().bit, &NumericalPackageType::npkg_fc, step);
  std::vector<std::string> called;
  for (const Call& k : log) called.push_back(k.package);
  EXPECT_EQ(called, GetParam().called);
  for (const Call& k : log) EXPECT_EQ(k.kiter, 3);
}

INSTANTIATE_TEST_SUITE_P(Phases, BuiltinRun,
                         ::testing::Values(RowsCase{"fc", builtin_phase::fc, {"A", "C", "D"}},
                                           RowsCase{"cq", builtin_phase::cq, {"D", "A"}},
                                           RowsCase{"ar", builtin_phase::ar, {}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(BuiltinRunActivity, EachCallIsRecordedUnderItsPackageAndTheRecordIsPutBack) {
  std::vector<Call> log;
  LoggingPackage a("A", 11, log), c("C", 0, log);
  int on = 1;
  const std::vector<BuiltinRow> rows = {{&a, &on, builtin_phase::cq}, {&c, nullptr, builtin_phase::cq}};
  ActivityScope model(phase::flows, owner::model, "GWF_1");
  builtin_run(rows, builtin_phase::cq, &NumericalPackageType::npkg_cq, ModelStep{});
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].recorded, "A");
  EXPECT_EQ(log[0].unit, 11);
  EXPECT_EQ(log[0].phase, phase::flows);  // no phase given: the model's stays
  EXPECT_EQ(log[1].recorded, "C");
  EXPECT_EQ(log[1].unit, 0);
  builtin_run(rows, builtin_phase::cq, &NumericalPackageType::npkg_cq, ModelStep{}, phase::newton);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[2].phase, phase::newton);
  // After the loop the record is the model's again.
  EXPECT_EQ(run_activity().package, nullptr);
  EXPECT_STREQ(run_activity().phase, phase::flows);
}

}  // namespace
}  // namespace qv
