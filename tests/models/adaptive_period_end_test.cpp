// An adaptive stress period lasts its length, whatever its steps were: a period ends only when
// its time is used up, also when a failed last step was retried shorter and less than DTMIN is
// left (that rest is one more step, shorter than DTMIN). Every later time, the time series read
// at it and the cumulative budget follow from there.
//
// A row of ten cells drained by a well at its end; one outer iteration with a head-change limit
// of 0.25 m fails a step of 10 d (0.27 m) and takes one of 6.67 d (0.21 m). Two periods of
// 10 d; the well's rate is a stepwise time series, 1 m3/d until day 15 and 1.2 m3/d after, so
// the cumulative outflow is 10 m3 at day 10 and 21 m3 at day 20 when the periods keep their
// lengths.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv::test {
namespace {

struct PeriodEndCase {
  const char* label;
  std::vector<const char*> ats;      // the ATS6 records
  std::vector<double> period1_ends;  // the period time at the end of each step of period 1
  std::vector<double> period2_ends;  // the same for period 2
  const char* retried;               // a text the listing holds: the retry the case is about
};

void PrintTo(const PeriodEndCase& c, std::ostream* os) {
  *os << c.label;
}

class AdaptivePeriodEnd : public ModelCase, public ::testing::WithParamInterface<PeriodEndCase> {
 protected:
  void build(const std::vector<const char*>& ats) {
    dir.write("qvsim.nam",
              "BEGIN TIMING\n  TDIS6  sim.tdis\nEND TIMING\nBEGIN MODELS\n  GWF6  flow.nam  flow\nEND MODELS\n"
              "BEGIN EXCHANGES\nEND EXCHANGES\nBEGIN SOLUTIONGROUP 1\n  IMS6  flow.ims  flow\nEND SOLUTIONGROUP\n");
    dir.write("sim.tdis",
              "BEGIN OPTIONS\n  TIME_UNITS  days\n  ATS6  FILEIN  sim.ats\nEND OPTIONS\n"
              "BEGIN DIMENSIONS\n  NPER  2\nEND DIMENSIONS\n"
              "BEGIN PERIODDATA\n  10.0  1  1.0\n  10.0  1  1.0\nEND PERIODDATA\n");
    std::string records;
    for (const char* r : ats) records += "  " + std::string(r) + "\n";
    dir.write("sim.ats", "BEGIN DIMENSIONS\n  MAXATS  " + std::to_string(ats.size()) +
                             "\nEND DIMENSIONS\nBEGIN PERIODDATA\n" + records + "END PERIODDATA\n");
    dir.write("flow.nam",
              "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\nBEGIN PACKAGES\n  DIS6  flow.dis\n  NPF6  flow.npf\n"
              "  IC6   flow.ic\n  STO6  flow.sto\n  CHD6  flow.chd\n  WEL6  flow.wel\n  OC6   flow.oc\nEND PACKAGES\n");
    dir.write(
        "flow.dis",
        "BEGIN DIMENSIONS\n  NLAY 1\n  NROW 1\n  NCOL 10\nEND DIMENSIONS\nBEGIN GRIDDATA\n  DELR\n    CONSTANT 10.0\n"
        "  DELC\n    CONSTANT 10.0\n  TOP\n    CONSTANT 10.0\n  BOTM\n    CONSTANT 0.0\nEND GRIDDATA\n");
    dir.write("flow.npf", "BEGIN GRIDDATA\n  ICELLTYPE\n    CONSTANT 0\n  K\n    CONSTANT 1.0\nEND GRIDDATA\n");
    dir.write("flow.ic", "BEGIN GRIDDATA\n  STRT\n    CONSTANT 5.0\nEND GRIDDATA\n");
    dir.write("flow.sto",
              "BEGIN GRIDDATA\n  ICONVERT\n    CONSTANT 0\n  SS\n    CONSTANT 1.0e-2\n  SY\n    CONSTANT 0.0\n"
              "END GRIDDATA\nBEGIN PERIOD 1\n  TRANSIENT\nEND PERIOD\n");
    dir.write("flow.chd", "BEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 1 5.0\nEND PERIOD\n");
    dir.write("flow.wel",
              "BEGIN OPTIONS\n  TS6  FILEIN  flow.wel.ts\nEND OPTIONS\n"
              "BEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 10  rate\nEND PERIOD\n");
    dir.write("flow.wel.ts",
              "BEGIN ATTRIBUTES\n  NAME  rate\n  METHOD  STEPWISE\nEND ATTRIBUTES\n"
              "BEGIN TIMESERIES\n  0.0  -1.0\n  15.0  -1.2\n  100.0  -1.2\nEND TIMESERIES\n");
    // The heads at the last step of each period only, the budget at every step.
    dir.write("flow.oc",
              "BEGIN OPTIONS\n  HEAD FILEOUT flow.hds\n  BUDGET FILEOUT flow.cbc\nEND OPTIONS\n"
              "BEGIN PERIOD 1\n  SAVE HEAD LAST\n  SAVE BUDGET ALL\n  PRINT BUDGET LAST\nEND PERIOD\n");
    dir.write("flow.ims", "BEGIN NONLINEAR\n  OUTER_MAXIMUM 1\n  OUTER_DVCLOSE 0.25\nEND NONLINEAR\n");
  }
};

TEST_P(AdaptivePeriodEnd, PeriodsKeepTheirLengths) {
  const PeriodEndCase& c = GetParam();
  build(c.ats);
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  EXPECT_NE(r.listing.find(c.retried), std::string::npos) << r.listing;

  // Every step's end in its period, and the cumulative outflow of the well at each period's end.
  const std::vector<BudgetStep> steps = read_budget("flow.cbc");
  std::vector<double> ends[2];
  double totim = 0.0, cumulative = 0.0, cumulative_at[2] = {0.0, 0.0}, totim_at[2] = {0.0, 0.0};
  double pertim = 0.0;
  for (const BudgetStep& s : steps) {
    ASSERT_GE(s.kper, 1);
    ASSERT_LE(s.kper, 2);
    if (s.kstp == 1) pertim = 0.0;
    pertim += s.delt;
    totim += s.delt;
    ends[s.kper - 1].push_back(pertim);
    const BudgetTerm* wel = s.find("WEL");
    ASSERT_NE(wel, nullptr);
    cumulative += wel->out() * s.delt;
    EXPECT_NEAR(s.totim, totim, 1e-12 * totim) << "step " << s.kstp << " of period " << s.kper;
    cumulative_at[s.kper - 1] = cumulative;
    totim_at[s.kper - 1] = s.totim;
  }
  const std::vector<double>* want[2] = {&c.period1_ends, &c.period2_ends};
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(ends[k].size(), want[k]->size()) << "period " << k + 1;
    for (std::size_t i = 0; i < ends[k].size(); ++i)
      EXPECT_NEAR(ends[k][i], (*want[k])[i], 1e-6) << "step " << i + 1 << " of period " << k + 1;
  }
  EXPECT_DOUBLE_EQ(totim_at[0], 10.0);
  EXPECT_DOUBLE_EQ(totim_at[1], 20.0);
  // The rate of 1.2 from day 15 on: half of period 2 at the higher rate.
  EXPECT_NEAR(cumulative_at[0], 10.0, 1e-9);
  EXPECT_NEAR(cumulative_at[1], 21.0, 1e-9);

  // The head records of LAST are the steps that end the periods, at the periods' ends.
  const std::vector<HeadRecord> heads = read_heads("flow.hds");
  ASSERT_EQ(heads.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(heads[static_cast<std::size_t>(k)].kper, k + 1);
    EXPECT_EQ(heads[static_cast<std::size_t>(k)].kstp, static_cast<int>(want[k]->size()));
    EXPECT_DOUBLE_EQ(heads[static_cast<std::size_t>(k)].pertim, 10.0);
    EXPECT_DOUBLE_EQ(heads[static_cast<std::size_t>(k)].totim, 10.0 * (k + 1));
  }

  // The last printed table holds the same cumulative outflow of the well.
  const std::string lst = read_text("flow.lst");
  std::smatch m;
  std::string last;
  const std::regex row(R"(\n +WEL = +([0-9.]+) +WEL = +[0-9.]+ +WEL-1)");
  for (auto it = std::sregex_iterator(lst.begin(), lst.end(), row); it != std::sregex_iterator(); ++it) last = (*it)[1];
  ASSERT_FALSE(last.empty()) << lst;
  EXPECT_EQ(last, "21.0000");
}

const PeriodEndCase kCases[] = {
    // 10 d fails, 6.67 d stands and less than DTMIN (6) is left: 3.33 d more.
    {"retried_last_step_rest_below_dtmin",
     {"1  10.0  6.0  10.0  1.0  1.5"},
     {20.0 / 3.0, 10.0},
     {10.0},
     "will be retried using time step of    6.666667"},
    // The same with more than DTMIN (2) left.
    {"retried_last_step_rest_above_dtmin",
     {"1  10.0  2.0  10.0  1.0  1.5"},
     {20.0 / 3.0, 10.0},
     {10.0},
     "will be retried using time step of    6.666667"},
    // Both periods adaptive: the second starts at day 10, its one step of 10 d stands.
    {"retried_last_step_both_periods_adaptive",
     {"1  10.0  6.0  10.0  1.0  1.5", "2  10.0  6.0  10.0  1.0  1.5"},
     {20.0 / 3.0, 10.0},
     {10.0},
     "will be retried using time step of    6.666667"},
    // A retried first step that is not the last: 9 d fails, 4.5 d twice, then the 1 d left.
    {"retried_step_not_last",
     {"1  9.0  0.5  9.0  1.0  2.0"},
     {4.5, 9.0, 10.0},
     {10.0},
     "will be retried using time step of    4.500000"},
    // No retry: a step that would leave less than DTMIN is stretched to the period's end.
    {"stretched_last_step", {"1  4.6  1.0  4.6  0.0  0.0"}, {4.6, 10.0}, {10.0}, "time step set to    5.400000"},
    // Three steps a little short of a third: their sum falls short of 10 by one rounding, with
    // a DTMIN far below it. The period ends there, not after a fourth step of 2e-15 d.
    {"thirds_short_by_rounding",
     {"1  3.3333333333333326  1.0e-300  3.3333333333333326  0.0  0.0"},
     {10.0 / 3.0, 20.0 / 3.0, 10.0},
     {10.0},
     "time step set to    3.333333     for step 3"},
};

INSTANTIATE_TEST_SUITE_P(Cases, AdaptivePeriodEnd, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::test
