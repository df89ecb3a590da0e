/*
 * Tests the well package, above all the automatic reduction of extraction as a cell dries. The
 * helpers build one well on cell 2, set its head and read back the rate that the package computes.
 * From this the tests check the shape of the reduction, its derivative for Newton, and what the
 * report, the observation and the mover see of it. Input errors, labels and time series close the
 * file.
 */
#include "boundary/wel.hpp"

#include <gtest/gtest.h>

#include "boundary/bnd_fixture.hpp"
#include "utilities/unit_table.hpp"

namespace qv {
namespace {

using test::bnd_dims;
using test::bnd_opts;
using test::bnd_period;

class WelTest : public test::BndFixture {
 protected:
  // Valid only after make has run with wel_cr, since the cast is not checked.
  WelType& wel() { return static_cast<WelType&>(*pkg); }
  // One well of the given rate on cell 2 (bottom 0, top 10) with the given options.
  void make_well(const std::string& options, double q = -100.0) {
    grid(3);
    make(wel_cr, bnd_opts(options) + bnd_dims(1) + bnd_period(1, "1 1 2 " + std::to_string(q) + "\n"));
    period(1);
    step(1.0);
  }
  // x_ counts from 0, so x_[1] is the head of cell 2, while rhs(1) is the first entry. The package
  // stores the rate negated there, hence the minus sign.
  double rate_at(double h) {
    x_[1] = h;
    pkg->bnd_cf(true);
    return -pkg->rhs(1);
  }
};

struct ReduceOption {
  const char* value;
  double flowred;
  const char* line;
};

class WelReduceOption : public WelTest, public ::testing::WithParamInterface<ReduceOption> {};

TEST_P(WelReduceOption, FractionIsKeptWithinZeroToOne) {
  make_well(std::string("  AUTO_FLOW_REDUCE ") + GetParam().value + "\n");
  EXPECT_EQ(*wel().iflowred, 1);
  EXPECT_EQ(*wel().flowred, GetParam().flowred);
  const auto l = listing();
  EXPECT_NE(std::find(l.begin(), l.end(), "    AUTOMATIC FLOW REDUCTION OF WELLS IMPLEMENTED."), l.end());
  EXPECT_NE(std::find(l.begin(), l.end(), GetParam().line), l.end());
}

// Zero is replaced by 0.1, a value above 1 is cut to 1, and a value between them is kept.
INSTANTIATE_TEST_SUITE_P(
    Values, WelReduceOption,
    ::testing::Values(ReduceOption{"0", 0.1, "    AUTOMATIC FLOW REDUCTION FRACTION (  0.1000000    )."},
                      ReduceOption{"2.5", 1.0, "    AUTOMATIC FLOW REDUCTION FRACTION (   1.000000    )."},
                      ReduceOption{"0.5", 0.5, "    AUTOMATIC FLOW REDUCTION FRACTION (  0.5000000    )."}));

// -100 with a reduction fraction of 0.1 in a cell from 0 to 10: full rate from head 1 up,
// nothing below 0, the cubic ramp between.
TEST_F(WelTest, ExtractionIsReducedInADryingCell) {
  make_well("  AUTO_FLOW_REDUCE 0.1\n");
  // The ramp is 0.1 * 10 = 1 high, so the head itself is the ramp variable s. The factor 3s^2 -
  // 2s^3 is 0.5 at head 0.5, giving -50, and 0.15625 at 0.25, giving -15.625.
  const double s = 0.25;
  for (const auto& [h, q] : std::vector<std::pair<double, double>>{
           {5.0, -100.0}, {1.0, -100.0}, {0.5, -50.0}, {0.25, -100.0 * (3 * s * s - 2 * s * s * s)}, {-0.1, 0.0}}) {
    EXPECT_DOUBLE_EQ(rate_at(h), q) << h;
  }
}

TEST_F(WelTest, InjectionAndConfinedCellsAreNeverReduced) {
  make_well("  AUTO_FLOW_REDUCE 0.1\n", 100.0);
  EXPECT_EQ(rate_at(0.5), 100.0);
  // With cell type 0 the same low head must leave the extraction whole, so the rate is switched to
  // -100 directly in the bound array.
  set_icelltype(2, 0);
  pkg->bound(1, 1) = -100.0;
  EXPECT_EQ(rate_at(0.5), -100.0);
}

TEST_F(WelTest, NewtonTermOfTheReductionMatchesAFiniteDifference) {
  make_well("  AUTO_FLOW_REDUCE 0.1\n");
  // The heads lie inside the ramp, with room for eps on both sides; outside it the slope is zero.
  for (double h : {0.2, 0.5, 0.9}) {
    const double eps = 1.0e-6;
    const double slope = (rate_at(h + eps) - rate_at(h - eps)) / (2.0 * eps);
    const double q = rate_at(h);
    x_[1] = h;
    fill(true);
    EXPECT_TRUE(test::near(slope, diag(2), 1.0e-5, 1.0e-6)) << h;
    // The linear form must give back the rate at the current head. At 0.5 the slope is -150 and
    // the rate -50, so diag * h is -75 and the right-hand side has to be -25.
    EXPECT_TRUE(test::near(q, diag(2) * h - rhs(2), 1.0e-9, 1.0e-12)) << h;
  }
}

// The report lists the reduced wells of each step after the flows; a step without reductions
// writes no line. The observation of the reduction reports the same difference.
TEST_F(WelTest, ReductionReportAndObservation) {
  grid(3);
  dir.write("wel.obs", "BEGIN CONTINUOUS FILEOUT wel.csv\nred wel-reduction 1 1 2\nq wel 1 1 2\nEND CONTINUOUS\n");
  make(wel_cr, bnd_opts("  AUTO_FLOW_REDUCE 0.1\n  AUTO_FLOW_REDUCE_CSV FILEOUT afr.csv\n  OBS6 FILEIN wel.obs\n") +
                   bnd_dims(1) + bnd_period(1, "1 1 2 -100.0\n"));
  const auto l = listing();
  EXPECT_NE(std::find(l.begin(), l.end(), "    AUTO FLOW REDUCE INFORMATION WILL BE SAVED TO FILE: afr.csv"), l.end());
  period(1);
  // Head 0.5 halves the rate in step 1; head 3 lies above the ramp, so step 2 must leave no line
  // in the report.
  for (const auto& [t, h] : std::vector<std::pair<double, double>>{{1.0, 0.5}, {2.0, 3.0}}) {
    step(t);
    x_[1] = h;
    flows();
    pkg->bnd_bd_obs();
  }
  EXPECT_EQ(pkg->obs->obs_get_item(1)->step_value, 0.0);  // no reduction at head 3
  // The report may still sit in the stream's buffer, so it is flushed before the file is read
  // back.
  unit_flush(*wel().ioutafrcsv);
  EXPECT_EQ(
      test::split_lines(dir.read("afr.csv")),
      (std::vector<std::string>{"time,period,step,boundnumber,cellnumber,rate-requested,rate-actual,wel-reduction",
                                "1,1,1,1,2,-100,-50,-50"}));
}

TEST_F(WelTest, ReductionObservationWithoutTheOptionIsNoData) {
  grid(3);
  dir.write("wel.obs", "BEGIN CONTINUOUS FILEOUT wel.csv\nred wel-reduction 1 1 2\nEND CONTINUOUS\n");
  make(wel_cr, bnd_opts("  OBS6 FILEIN wel.obs\n") + bnd_dims(1) + bnd_period(1, "1 1 2 -100.0\n"));
  period(1);
  step(1.0);
  flows();
  pkg->bnd_bd_obs();
  // 3.0e30 marks no data, which keeps a well without the option apart from one whose reduction
  // happens to be 0.
  EXPECT_EQ(pkg->obs->obs_get_item(1)->step_value, 3.0e30);
}

TEST_F(WelTest, MoverIsOfferedTheActualExtractionOnly) {
  make_well("  AUTO_FLOW_REDUCE 0.1\n  MOVER\n");
  x_[1] = 0.5;
  fill();
  // Half of the 100 asked for is really extracted at head 0.5, and the mover is offered that
  // amount as a positive number.
  EXPECT_EQ(pkg->mover_buffers->qformvr(1), 50.0);
  pkg->bound(1, 1) = 100.0;
  fill();
  // Injection takes no water from the cell, so the offer must fall to 0 and not keep the earlier
  // 50.
  EXPECT_EQ(pkg->mover_buffers->qformvr(1), 0.0);
}

TEST_F(WelTest, ReportKeywordWithoutFileoutIsAnError) {
  grid(3);
  // The options are read by make, so the run already stops there.
  EXPECT_EQ(stop_status([&] { make(wel_cr, bnd_opts("  AUTO_FLOW_REDUCE_CSV afr.csv\n") + bnd_dims(1)); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"OPTIONAL AUTO_FLOW_REDUCE_CSV KEYWORD MUST BE FOLLOWED BY FILEOUT"}));
}

TEST_F(WelTest, ListLabelAndSeriesText) {
  grid(3);
  dir.write(
      "q.ts6",
      "BEGIN ATTRIBUTES\nNAME q\nMETHOD stepwise\nEND ATTRIBUTES\nBEGIN TIMESERIES\n0 -7\n10 -9\nEND TIMESERIES\n");
  make(wel_cr, bnd_opts("  TS6 FILEIN q.ts6\n") + bnd_dims(1) + bnd_period(1, "1 1 2 q\n"));
  EXPECT_EQ(*pkg->listlabel, "WEL NO.  LAYER    ROW    COL     STRESS RATE");
  period(1);
  EXPECT_EQ(pkg->ts_manager->tsmgr_get_link("BND", 1)->text, "Q");
  step(1.0);
  // A stepwise series holds its value until the next time, so time 1 gives -7; linear
  // interpolation would give -7.2.
  EXPECT_EQ(pkg->bound(1, 1), -7.0);
}

}  // namespace
}  // namespace qv
