/*
 * Checks the equations of the multi-aquifer well package against results that can be worked out by
 * hand: drawdown, bore storage, retried steps, well status, the Newton form and the limits on the
 * rate. one_well builds a well on cell 1, sets the matrix pattern and starts period 1; step and
 * iterate then advance the solution vector. Holding cell 1 with ibound_ at -1 leaves the well head
 * as the unknown. The MawLimits tests call the rate functions directly and set the iteration
 * counter themselves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "flow/advanced/maw_fixture.hpp"
#include "simulation/sim_control.hpp"

namespace qv {
namespace {

using test::bnd_period;
using test::maw_block;
using test::maw_dims;

constexpr double kPi = 3.141592653589793;

class MawSolve : public test::MawFixture {
 protected:
  void SetUp() override {
    MawFixture::SetUp();
    *tdis().NPER = 1;
  }
  // A well of radius r with one connection to cell 1, a period-1 line, then the pattern.
  void one_well(double r, const std::string& eqn, double cond, const std::string& period_lines,
                const std::string& options = "") {
    make_maw((options.empty() ? "" : maw_block("OPTIONS", options)) + maw_dims(1) +
             maw_block("PACKAGEDATA", "  1 " + std::to_string(r) + " 0.0 5.0 " + eqn + " 1\n") +
             maw_block("CONNECTIONDATA", "  1 1 1 1 1 0 0 " + std::to_string(cond) + " 0\n") +
             bnd_period(1, period_lines));
    pattern();
    period(1);
  }
  // The first well's unknown follows the cells, so its zero-based position is the number of cells.
  double hwell() const { return x_[static_cast<std::size_t>(*dis->nodes)]; }
};

TEST_F(MawSolve, ThiemWellDrawsDownByRateOverConductance) {
  maw_grid(1);
  // The conductance of 0 in the connection line has no effect, since THIEM computes its own.
  one_well(0.1, "THIEM", 0.0, "  1 RATE -100.0\n", "  NO_WELL_STORAGE\n");
  ibound_[0] = -1;  // the cell holds its head of 5
  step(1.0);
  for (int k = 0; k < 3; ++k) iterate();
  // The conductance is 118.648, so a rate of -100 lowers the well by 100 / 118.648 = 0.843 below
  // the cell.
  const double c = 6.283185307179586 * 100.0 / std::log(std::sqrt(1.0e4 / (8.0 * kPi)) / 0.1);
  EXPECT_NEAR(hwell() - x_[0], -100.0 / c, 1e-8);
  EXPECT_NEAR(hwell() - x_[0], -100.0 / 118.648, 1e-5);
  EXPECT_EQ(maw().ratesim(1), -100.0);
  // The counter has advanced once for each of the three iterations.
  EXPECT_EQ(*maw().ishutoffcnt, 3);
}

TEST_F(MawSolve, WellStorageAloneLowersTheHeadByRateTimesStepOverArea) {
  maw_grid(1);
  // A conductance of 0 cuts the well off from the cell, so the pumped water can come from the bore
  // alone: 0.1 * 1 / (pi * 0.25) = 0.1273 per step.
  one_well(0.5, "SPECIFIED", 0.0, "  1 RATE -0.1\n");
  ibound_[0] = -1;
  double h0 = hwell();
  EXPECT_EQ(h0, 5.0);
  for (int s = 1; s <= 3; ++s) {
    step(s);
    iterate();
    iterate();
    EXPECT_NEAR(h0 - hwell(), 0.1 / (kPi * 0.25), 1e-10) << "step " << s;
    EXPECT_NEAR(h0 - hwell(), 0.127324, 1e-6);
    // The next step is measured from here, because each step starts from the head the last one
    // ended with.
    h0 = hwell();
  }
}

TEST_F(MawSolve, RetriedStepStartsAgainFromTheHeadsOfItsStart) {
  maw_grid(1);
  one_well(0.5, "SPECIFIED", 0.0, "  1 RATE -0.1\n");
  ibound_[0] = -1;
  step(1.0);
  iterate();
  const double failed = hwell();
  EXPECT_LT(failed, 5.0);
  // Must be set before step, which then goes back to the heads at the start of the failed attempt
  // instead of taking the current ones as old heads.
  simctl().retry_count = 1;
  step(1.0, 0.5);
  simctl().retry_count = 0;
  EXPECT_EQ(hwell(), 5.0);
  EXPECT_EQ(maw().xoldsto(1), 5.0);
  iterate();
  // The retry is half as long, so half the water leaves the bore: 0.05 / 0.7854 = 0.0637, counted
  // from 5 and not from the failed head.
  EXPECT_NEAR(5.0 - hwell(), 0.05 / (kPi * 0.25), 1e-10);
}

TEST_F(MawSolve, InactiveWellAddsNothingAndConstantWellKeepsItsHead) {
  maw_grid(2);
  make_maw(maw_dims(2) + maw_block("PACKAGEDATA", "  1 0.1 0.0 5.0 SPECIFIED 1\n  2 0.1 0.0 5.0 SPECIFIED 1\n") +
           maw_block("CONNECTIONDATA", "  1 1 1 1 1 0 0 2.0 0\n  2 1 1 1 2 0 0 3.0 0\n") +
           bnd_period(1, "  1 STATUS INACTIVE\n  1 RATE -5.0\n  2 STATUS CONSTANT\n  2 WELL_HEAD 8.0\n"));
  pattern();
  period(1);
  ibound_[0] = ibound_[1] = -1;
  step(1.0);
  iterate();
  EXPECT_EQ(maw().ratesim(1), 0.0);
  EXPECT_EQ(maw().hcof(1), 0.0);
  // Positions 0 and 1 are the cells and position 2 is well 1, so position 3 is well 2.
  EXPECT_EQ(x_[3], 8.0);
  // The cell of the constant well receives its exchange: -C h_cell + C h_well.
  EXPECT_EQ(amat_[static_cast<std::size_t>(maw().idxsymdglo(2) - 1)], -3.0);
  EXPECT_EQ(amat_[static_cast<std::size_t>(maw().idxsymoffdglo(2) - 1)], 3.0);
  EXPECT_EQ(maw().hcof(2), -3.0);
  // With the well head fixed at 8, the right-hand side is -3 * 8 = -24.
  EXPECT_EQ(maw().rhs(2), -24.0);
}

TEST_F(MawSolve, NewtonFillConvergesToTheUpstreamSaturatedExchange) {
  maw_grid(1, 100.0, 1);  // a convertible cell, top 10, bottom 0, held at 5
  // With a full screen the head would settle at 5 - 1 / 2 = 4.5; the half-filled screen halves the
  // conductance and gives 4.
  one_well(0.1, "SPECIFIED", 2.0, "  1 RATE -1.0\n", "  NO_WELL_STORAGE\n");
  *maw().inewton = 1;
  ibound_[0] = -1;
  step(1.0);
  // Upstream head 5 fills half the screen: the exchange is 2 * 0.5 * (5 - h) = 1.
  for (int k = 0; k < 8; ++k) iterate(true);
  EXPECT_NEAR(hwell(), 4.0, 1e-8);
}

class MawLimits : public MawSolve {
 protected:
  void SetUp() override {
    MawSolve::SetUp();
    maw_grid(1);
  }
};

TEST_F(MawLimits, RateScalingRampsBetweenThePumpElevationAndOneLengthAbove) {
  one_well(0.1, "SPECIFIED", 1.0, "  1 RATE -2.0\n  1 RATE_SCALING 3.0 1.5\n");
  // The ramp starts at the pump elevation 3 and ends at 3 + 1.5 = 4.5; halfway, at 3.75, half of
  // the rate is left.
  EXPECT_EQ(maw().maw_calc_rate_reduction(1, 3.0), 0.0);
  EXPECT_EQ(maw().maw_calc_rate_reduction(1, 4.5), -2.0);
  EXPECT_NEAR(maw().maw_calc_rate_reduction(1, 3.75), -1.0, 1e-12);
  // For injection the ramp runs the other way: the full rate at the pump elevation and none at the
  // upper end.
  maw().rate(1) = 2.0;
  EXPECT_EQ(maw().maw_calc_rate_reduction(1, 3.0), 2.0);
  EXPECT_EQ(maw().maw_calc_rate_reduction(1, 4.5), 0.0);
}

TEST_F(MawLimits, HeadLimitWithoutHistoryReturnsTheAvailableFlowInTheFirstIteration) {
  one_well(0.5, "SPECIFIED", 2.0, "  1 RATE -10.0\n  1 HEAD_LIMIT 4.0\n");
  step(1.0);
  *maw().ishutoffcnt = 1;
  // Storage from 5 down to 4 and the cell at 5 above the limit: qa = -(5 - 4) A + 2 (5 - 4).
  const double qa = -(5.0 - 4.0) * kPi * 0.25 + 2.0 * (5.0 - 4.0);
  EXPECT_NEAR(maw().maw_calc_available_flow(1), qa, 1e-12);
  // The available flow is -0.785 + 2 = 1.215, less than the 10 requested, so the well pumps 1.215.
  EXPECT_NEAR(maw().maw_calc_rate_reduction(1, 5.0), -std::min(10.0, std::max(0.0, qa)), 1e-12);
  EXPECT_EQ(maw().shutoffweight(1), 1.0);
}

TEST_F(MawLimits, ShutOffSwitchesOffFromTheThirdIterationAndOnOnlyInTheFirstTwo) {
  // SHUT_OFF gives a minimum of 5 and a maximum of 6 for the rate; the available 1.215 is under
  // the minimum.
  one_well(0.5, "SPECIFIED", 2.0, "  1 RATE -10.0\n  1 HEAD_LIMIT 4.0\n  1 SHUT_OFF 5.0 6.0\n");
  step(1.0);
  // Available flow 2 - pi/4 is below the minimum: no rate, but no switch in iterations 1 and 2.
  for (int it = 1; it <= 2; ++it) {
    *maw().ishutoffcnt = it;
    EXPECT_EQ(maw().maw_calc_rate_reduction(1, 3.0), 0.0);
    EXPECT_EQ(maw().ishutoff(1), 0);
  }
  *maw().ishutoffcnt = 3;
  EXPECT_EQ(maw().maw_calc_rate_reduction(1, 3.0), 0.0);
  EXPECT_EQ(maw().ishutoff(1), 1);
  // Plenty of water above the limit switches it on again only in iterations 1 and 2.
  x_[0] = 20.0;
  *maw().ishutoffcnt = 3;
  // With the cell at 20 the available flow is -0.785 + 2 * (20 - 4) = 31.2, well over the maximum
  // of 6, yet the well stays off because the counter is at 3.
  EXPECT_EQ(maw().maw_calc_rate_reduction(1, 4.5), 0.0);
  EXPECT_EQ(maw().ishutoff(1), 1);
  *maw().ishutoffcnt = 1;
  EXPECT_LT(maw().maw_calc_rate_reduction(1, 4.5), -6.0);
  EXPECT_EQ(maw().ishutoff(1), 0);
}

}  // namespace
}  // namespace qv
