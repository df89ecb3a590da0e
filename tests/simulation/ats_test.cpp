/*
 * Exercises adaptive time stepping from both sides: whole periods driven through the tdis
 * counters, and single calls on the ats functions. make_ats fills the shared ats() state from a
 * list of records, and adaptive_steps adds a one-period tdis() set-up and collects the step
 * lengths. Both states are global, so tests that loop over cases call run_state_reset before
 * building the next one. Within a step, tdis_set_counters comes before tdis_set_timestep, and a
 * retry goes through tdis_delt_reset or ats_reset_delt after the length has been chosen.
 */
#include "simulation/ats.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "simulation/tdis.hpp"
#include "test_support.hpp"
#include "utilities/sim_messages.hpp"

namespace qv {
namespace {

// One line of ATS perioddata. The member order matters, since the tests fill it by position:
// period number, first length, smallest, largest, adjustment factor, divider after a failure.
struct Record {
  int iperats;
  double dt0, dtmin, dtmax, dtadj, dtfailadj;
};

// The adaptive records as the ATS6 reader leaves them, for nper periods.
void make_ats(int nper, const std::vector<Record>& recs) {
  // The counts NPER and MAXATS must stand between the two allocation calls, because the array
  // allocation takes no arguments and needs them for its sizes.
  ats_allocate_scalars();
  auto& a = ats();
  *a.NPER = nper;
  *a.MAXATS = static_cast<int>(recs.size());
  ats_allocate_arrays();
  // The package arrays are indexed from 1 while the vector starts at 0, so record n comes from
  // element n - 1.
  for (int n = 1; n <= *a.MAXATS; ++n) {
    const Record& r = recs[static_cast<std::size_t>(n - 1)];
    a.IPERATS(n) = r.iperats;
    a.DT0(n) = r.dt0;
    a.DTMIN(n) = r.dtmin;
    a.DTMAX(n) = r.dtmax;
    a.DTADJ(n) = r.dtadj;
    a.DTFAILADJ(n) = r.dtfailadj;
  }
  // The index from period to record is built last, as it depends on IPERATS being filled.
  ats_build_period_index();
}

// One period of the given length, adaptive with the record; returns the step lengths.
std::vector<double> adaptive_steps(double perlen, const Record& r) {
  // NSTP 1 with TSMULT 1.0 would give a single step of the whole period, so more than one step in
  // the result comes from the adaptive record.
  tdis_allocate_scalars();
  auto& t = tdis();
  *t.NPER = 1;
  tdis_allocate_arrays();
  t.PERLEN(1) = perlen;
  t.NSTP(1) = 1;
  t.TSMULT(1) = 1.0;
  *t.TOTALSIMTIME = perlen;
  *t.INATS = 1;
  make_ats(1, {r});
  std::vector<double> steps;
  // The cap of 100 steps ends the loop when time does not advance, so that a broken step length
  // shows as a wrong count and not as a hang.
  while (*t.TOTALSIMTIME > *t.TOTIM && steps.size() < 100) {
    tdis_set_counters();
    tdis_set_timestep();
    steps.push_back(*t.DELT);
  }
  return steps;
}

class Ats : public test::CleanRun {};

TEST_F(Ats, StepsAreBoundedAndEndAtThePeriodEnd) {
  struct Case {
    double dt0, dtmax;
    std::vector<double> steps;
  };
  // With DTMIN 1 and a period of 10: lengths of 4 leave 2 for the last step. After 4.6, another
  // 4.6 would leave 0.8, less than DTMIN, so the step is stretched to 5.4, beyond DTMAX. After two
  // steps of 4.5 the rest is 1.0, not below DTMIN, and stays a step of its own.
  const Case cases[] = {{4.0, 4.0, {4.0, 4.0, 2.0}}, {4.6, 4.6, {4.6, 5.4}}, {4.5, 4.5, {4.5, 4.5, 1.0}}};
  for (const Case& c : cases) {
    run_state_reset();
    const auto steps = adaptive_steps(10.0, {1, c.dt0, 1.0, c.dtmax, 0.0, 0.0});
    ASSERT_EQ(steps.size(), c.steps.size()) << "DT0 " << c.dt0;
    for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_TRUE(test::near(c.steps[i], steps[i], 1e-12, 0));
    // Compared exactly: the last step has to land on the period end without a rounding remainder,
    // or the loop condition on TOTIM would ask for another tiny step.
    EXPECT_EQ(*tdis().TOTIM, 10.0);
  }
}

// A period ends when its time is used up (to the rounding of the sum), not when less than DTMIN
// of it is left: a retry that shortened the last step leaves one more, shorter than DTMIN.
TEST_F(Ats, PeriodEndsOnlyWhenItsTimeIsUsedUp) {
  make_ats(1, {{1, 10.0, 6.0, 10.0, 1.0, 1.5}});
  // The nearest doubles below and above 10.0 stand for a sum of steps that missed the period
  // length by rounding. Both count as the end, while 9.999 is a real remainder.
  const double below = std::nextafter(10.0, 0.0);
  const struct {
    double pertim;
    bool ends;
  } cases[] = {{20.0 / 3.0, false}, {9.999, false}, {10.0, true}, {below, true}, {std::nextafter(10.0, 20.0), true}};
  for (const auto& c : cases) {
    bool end = false;
    ats_set_endofperiod(1, c.pertim, 10.0, end);
    EXPECT_EQ(end, c.ends) << c.pertim;
  }
  // After a retry to 6.67 d the rest, 3.33 d, is the next step.
  tdis_allocate_scalars();
  auto& t = tdis();
  *t.NPER = 1;
  tdis_allocate_arrays();
  t.PERLEN(1) = 10.0;
  t.NSTP(1) = 1;
  t.TSMULT(1) = 1.0;
  *t.TOTALSIMTIME = 10.0;
  *t.INATS = 1;
  // The first step takes DT0 = 10 and fills the period, which raises the end flags that the retry
  // then has to clear.
  tdis_set_counters();
  tdis_set_timestep();
  EXPECT_TRUE(*t.ENDOFPERIOD);
  // Shortening the step to 6.67 must also withdraw ENDOFPERIOD and ENDOFSIMULATION, otherwise the
  // remaining 3.33 would never be simulated.
  tdis_delt_reset(10.0 / 1.5);
  EXPECT_FALSE(*t.ENDOFPERIOD);
  EXPECT_FALSE(*t.ENDOFSIMULATION);
  tdis_set_counters();
  tdis_set_timestep();
  EXPECT_EQ(*t.KSTP, 2);
  // The rest is taken whole although 3.33 is below the DTMIN of 6.
  EXPECT_TRUE(test::near(*t.DELT, 10.0 - 10.0 / 1.5, 1e-12, 0));
  EXPECT_TRUE(*t.ENDOFPERIOD);
  EXPECT_EQ(*t.PERTIM, 10.0);
  EXPECT_EQ(*t.TOTIM, 10.0);
}

TEST_F(Ats, FirstStepWithoutDt0IsTheMinimum) {
  // A DT0 of 0 means no first length was given, so the step starts from DTMIN, here 0.5.
  const auto steps = adaptive_steps(3.0, {1, 0.0, 0.5, 2.0, 0.0, 0.0});
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps[0], 0.5);
}

TEST_F(Ats, SmallestProposalWins) {
  make_ats(1, {{1, 1.0, 0.1, 10.0, 2.0, 0.0}});
  *ats().DTSTABLE = ATS_NOTHING_PROPOSED;
  // The last argument is the direction of the proposal: 1 multiplies the length by DTADJ, -1
  // divides by it and 0 proposes nothing. With DTADJ 2.0 and a length of 1.0 that gives 2.0 and
  // 0.5.
  ats_submit_delt(2, 1, 1.0, "SLN_1", 1);   // 2.0
  ats_submit_delt(2, 1, 1.0, "SLN_2", -1);  // 0.5
  ats_submit_delt(2, 1, 1.0, "SLN_3", 0);   // nothing
  double delt = 1.0;
  ats_set_delt(2, 1, 1.0, 100.0, delt);
  EXPECT_EQ(delt, 0.5);
  // Choosing a length also clears the proposals, so an old one cannot hold down later steps.
  EXPECT_EQ(*ats().DTSTABLE, ATS_NOTHING_PROPOSED);
  // Nothing proposed: the previous length stays, within the bounds.
  ats_set_delt(3, 1, 1.5, 100.0, delt);
  EXPECT_EQ(delt, 0.5);
}

TEST_F(Ats, ProposalsIgnoredWithoutAdjustment) {
  // A DTADJ of 1.0 would leave a length unchanged in either direction, so nothing is stored even
  // for a request to shorten.
  make_ats(1, {{1, 1.0, 0.1, 10.0, 1.0, 0.0}});
  ats_submit_delt(2, 1, 1.0, "SLN_1", -1);
  EXPECT_EQ(*ats().DTSTABLE, ATS_NOTHING_PROPOSED);
}

TEST_F(Ats, FailedStepIsRetriedWhileAboveMinimum) {
  // The first failure halves 1.0 to 0.5. The second would give 0.25, below the DTMIN of 0.3, so
  // the length stays 0.5 and the attempt is final.
  make_ats(1, {{1, 1.0, 0.3, 10.0, 0.0, 2.0}});
  double delt = 1.0;
  bool done = true;
  ats_reset_delt(1, 1, 1, delt, done);
  EXPECT_FALSE(done);
  EXPECT_EQ(delt, 0.5);
  // The flag goes in as true, and a call that wants a retry turns it to false.
  done = true;
  ats_reset_delt(1, 1, 1, delt, done);
  EXPECT_TRUE(done);
  EXPECT_EQ(delt, 0.5);
  // A converged attempt is never retried.
  ats_reset_delt(1, 1, 0, delt, done);
  EXPECT_TRUE(done);
}

TEST_F(Ats, RetriesAreBoundedByTheMinimum) {
  struct Case {
    double delt, dtmin, dtfailadj;
  };
  // Worked bounds: 1.0 over 0.3 halves once, 10 over 0.01 divides by 3 six times, and 5.0 goes
  // 3.33, 2.22, 1.48 in three. A start already below DTMIN gives a negative logarithm and no
  // retry. In the last case 1.0, 0.5, 0.25 shows that a retry may land exactly on DTMIN.
  const Case cases[] = {{1.0, 0.3, 2.0}, {10.0, 0.01, 3.0}, {5.0, 1.0, 1.5}, {1.0, 2.0, 2.0}, {1.0, 0.25, 2.0}};
  for (const Case& c : cases) {
    run_state_reset();
    make_ats(1, {{1, 1.0, c.dtmin, 100.0, 0.0, c.dtfailadj}});
    double delt = c.delt;
    int retries = 0;
    bool done = false;
    while (!done && retries < 1000) {
      done = true;
      ats_reset_delt(1, 1, 1, delt, done);
      if (!done) ++retries;
    }
    const int bound = static_cast<int>(std::floor(std::log(c.delt / c.dtmin) / std::log(c.dtfailadj)));
    EXPECT_EQ(retries, std::max(bound, 0)) << c.delt << " " << c.dtmin << " " << c.dtfailadj;
  }
}

TEST_F(Ats, NoRetryWithoutDivider) {
  // Neither 0.0 nor 1.0 can shorten a step, and a retry with the same length would only fail
  // again.
  for (double adj : {0.0, 1.0}) {
    run_state_reset();
    make_ats(1, {{1, 1.0, 0.1, 10.0, 0.0, adj}});
    double delt = 1.0;
    bool done = true;
    ats_reset_delt(1, 1, 1, delt, done);
    EXPECT_TRUE(done);
  }
}

TEST_F(Ats, LaterRecordWinsAndOutOfRangeIsUnused) {
  // Records 1 and 2 both name period 3 and the index keeps the later one. Record 3 names period 5
  // of 3, which must neither be indexed nor make the query for period 5 read out of range.
  make_ats(3, {{3, 1.0, 0.1, 10.0, 0.0, 0.0}, {3, 2.0, 0.1, 10.0, 0.0, 0.0}, {5, 1.0, 0.1, 10.0, 0.0, 0.0}});
  EXPECT_EQ(ats().KPERATS(3), 2);
  EXPECT_FALSE(ats_is_adaptive_period(1));
  EXPECT_TRUE(ats_is_adaptive_period(3));
  EXPECT_FALSE(ats_is_adaptive_period(5));
}

TEST_F(Ats, CheckOfRecords) {
  test::ScreenCapture screen;
  sim_init_messages();
  // Record 1 breaks each rule for its values at once, to show that checking goes on after an
  // error. The index is built in make_ats before the check runs, so it has to cope with the period
  // numbers 0 and 3 when NPER is 2.
  make_ats(2, {{0, -1.0, 0.0, -2.0, 0.5, 0.5}, {3, 0.0, 2.0, 1.0, 0.0, 0.0}});
  ats_check_input();
  std::vector<std::string> errors;
  for (int k = 1; k <= sim_count_errors(); ++k) errors.push_back(sim_messages().sim_errors.text(k));
  const std::vector<std::string> expected = {
      "IPERATS MUST BE GREATER THAN ZERO.  FOUND 0 FOR ATS PERIODDATA RECORD 1",
      "DT0 MUST BE >= ZERO.  FOUND   -1.000000     FOR ATS PERIODDATA RECORD 1",
      "DTMIN MUST BE > ZERO.  FOUND    0.000000     FOR ATS PERIODDATA RECORD 1",
      "DTMAX MUST BE > ZERO.  FOUND   -2.000000     FOR ATS PERIODDATA RECORD 1",
      "DTMIN MUST BE < DTMAX.  FOUND    0.000000      -2.000000     FOR ATS PERIODDATA RECORD 1",
      "DTADJ MUST BE 0 or >= 1.0.  FOUND   0.5000000     FOR ATS PERIODDATA RECORD 1",
      "DTFAILADJ MUST BE 0 or >= 1.0.  FOUND   0.5000000     FOR ATS PERIODDATA RECORD 1",
      "DTMIN MUST BE < DTMAX.  FOUND    2.000000       1.000000     FOR ATS PERIODDATA RECORD 2",
  };
  EXPECT_EQ(errors, expected);
  // A period beyond NPER is only a warning, since such a record is merely unused.
  ASSERT_EQ(sim_count_warnings(), 1);
  EXPECT_EQ(sim_messages().sim_warnings.text(1), "IPERATS GREATER THAN NPER.  FOUND 3 FOR ATS PERIODDATA RECORD 2");
}

}  // namespace
}  // namespace qv
