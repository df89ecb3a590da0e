/*
 * Checks the drain package on a row of three cells, mostly with one drain at elevation 5 and
 * conductance 10 in cell 2. An optional depth turns the on/off drain into a ramp, and the tests
 * follow its factor into the flow terms, the matrix row and the water offered to the mover. A test
 * writes the head into x_ first and then asks for new terms. Refused options stop the run in make,
 * drains set too low in the first step.
 */
#include "boundary/drn.hpp"

#include <gtest/gtest.h>

#include "boundary/bnd_fixture.hpp"

namespace qv {
namespace {

using test::bnd_dims;
using test::bnd_opts;
using test::bnd_period;

class DrnTest : public test::BndFixture {
 protected:
  DrnType& drn() { return static_cast<DrnType&>(*pkg); }
  // A drain at elevation 5 with conductance 10 on cell 2 and the given depth (none when 0).
  void make_drain(double depth, int newton) {
    *model_inewton = newton;
    grid(3);
    const std::string aux = depth != 0.0 ? "  AUXILIARY depth\n  AUXDEPTHNAME depth\n" : "";
    const std::string row = "1 1 2 5.0 10.0" + (depth != 0.0 ? " " + std::to_string(depth) : std::string()) + "\n";
    make(drn_cr, bnd_opts(aux) + bnd_dims(1) + bnd_period(1, row));
    period(1);
    step(1.0);
  }
  // Returns HCOF * h - RHS, negative when water leaves the cell. It leaves h in x_ and the terms
  // of that head in the package, so later code must set its own head again.
  double rate_at(double h) {
    x_[1] = h;
    pkg->bnd_cf(true);
    return pkg->hcof(1) * h - pkg->rhs(1);
  }
};

struct FactorCase {
  double depth;
  int newton;  // cubic ramp under the Newton formulation
  double head;
  double factor;
};

class DrnFactor : public DrnTest, public ::testing::WithParamInterface<FactorCase> {};

TEST_P(DrnFactor, RampsTheConductanceOverTheDepth) {
  const FactorCase& c = GetParam();
  make_drain(c.depth, c.newton);
  EXPECT_EQ(*drn().icubic_scaling, c.newton);
  // drn_get_factor takes no head argument, so the head has to be in x_ before the call.
  x_[1] = c.head;
  double f = 0.0, bot = 0.0;
  drn().drn_get_factor(1, f, bot);
  EXPECT_DOUBLE_EQ(f, c.factor);
  // The head difference counts from the ramp's bottom, not from the drain elevation: depth -2 and
  // head 4 give bot = 3 and, on the cubic ramp, -0.375 * 10 * (4 - 3) = -3.75.
  EXPECT_DOUBLE_EQ(rate_at(c.head), -c.factor * 10.0 * (c.head - bot));
}

// Depth -2 puts the ramp from 3 to 5, so head 4 is half way up: 0.5 on the linear ramp, 0.375 on
// the cubic one. Depth 2 puts it from 5 to 7, and head 6.5 gives 1.5 / 2 = 0.75. Without a depth
// the factor jumps from 0 to 1 above the elevation.
INSTANTIATE_TEST_SUITE_P(Cases, DrnFactor,
                         ::testing::Values(FactorCase{0.0, 0, 7.0, 1.0}, FactorCase{0.0, 0, 5.0, 0.0},
                                           FactorCase{0.0, 0, 4.0, 0.0}, FactorCase{-2.0, 1, 4.0, 0.375},
                                           FactorCase{-2.0, 0, 4.0, 0.5}, FactorCase{-2.0, 1, 5.0, 1.0},
                                           FactorCase{-2.0, 0, 6.0, 1.0}, FactorCase{-2.0, 1, 3.0, 0.0},
                                           FactorCase{-2.0, 0, 2.0, 0.0}, FactorCase{2.0, 1, 6.0, 0.375},
                                           FactorCase{2.0, 0, 6.5, 0.75}));

TEST_F(DrnTest, PositiveDepthReachesAboveTheElevation) {
  make_drain(2.0, 0);
  double depth = 0.0, top = 0.0, bot = 0.0;
  drn().drn_get_elevations(1, depth, top, bot);
  EXPECT_EQ(depth, 2.0);
  EXPECT_EQ(top, 7.0);
  EXPECT_EQ(bot, 5.0);
}

// The Newton term makes the row's terms the tangent of the rate: the diagonal is its derivative
// (compared with a central difference) and diagonal * h - rhs the rate itself.
TEST_F(DrnTest, NewtonTermsMatchAFiniteDifference) {
  make_drain(-2.0, 1);
  for (double h : {3.3, 3.9, 4.5, 4.95}) {
    const double eps = 1.0e-6;
    const double slope = (rate_at(h + eps) - rate_at(h - eps)) / (2.0 * eps);
    const double q = rate_at(h);
    x_[1] = h;
    fill(true);
    EXPECT_TRUE(test::near(slope, diag(2), 1.0e-6, 1.0e-6)) << h;
    EXPECT_TRUE(test::near(q, diag(2) * h - rhs(2), 1.0e-10, 1.0e-10)) << h;
  }
  // Below the ramp the factor stays 0 and above it 1, so its derivative is zero and the Newton
  // fill must leave the row exactly as the plain fill did.
  for (double h : {2.0, 6.0}) {
    x_[1] = h;
    fill(false);
    const double d0 = diag(2), r0 = rhs(2);
    fill(true);
    EXPECT_EQ(diag(2), d0) << h;
    EXPECT_EQ(rhs(2), r0) << h;
  }
}

TEST_F(DrnTest, NoNewtonTermWithoutDepth) {
  make_drain(0.0, 1);
  x_[1] = 7.0;
  fill(false);
  const double d0 = diag(2);
  fill(true);
  EXPECT_EQ(diag(2), d0);
}

TEST_F(DrnTest, MoverIsOfferedTheOutflowOfTheSameFactor) {
  *model_inewton = 1;
  grid(3);
  make(drn_cr, bnd_opts("  AUXILIARY depth\n  AUXDEPTHNAME depth\n  MOVER\n") + bnd_dims(1) +
                   bnd_period(1, "1 1 2 5.0 10.0 -2.0\n"));
  period(1);
  step(1.0);
  // Head 4 stands 1 above the ramp's bottom at 3. The package rate is -3.75, and the mover is
  // offered the same amount with a positive sign.
  x_[1] = 4.0;
  fill();
  EXPECT_DOUBLE_EQ(pkg->mover_buffers->qformvr(1), -(pkg->hcof(1) * 4.0 - pkg->rhs(1)));
  EXPECT_DOUBLE_EQ(pkg->mover_buffers->qformvr(1), 0.375 * 10.0 * 1.0);
}

struct DrnError {
  // Used as the suffix of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string options;
  std::vector<std::string> errors;
};

class DrnOptionErrors : public DrnTest, public ::testing::WithParamInterface<DrnError> {};

TEST_P(DrnOptionErrors, StopTheRun) {
  grid(3);
  EXPECT_EQ(stop_status([&] { make(drn_cr, bnd_opts(GetParam().options) + bnd_dims(1)); }), 2);
  EXPECT_EQ(errors(), GetParam().errors);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrnOptionErrors,
    ::testing::Values(DrnError{"DepthNameBeforeAux",
                               "  AUXDEPTHNAME d\n  AUXILIARY d\n",
                               {"AUXDDRNNAME WAS SPECIFIED AS D BUT NO AUX VARIABLES SPECIFIED.",
                                "AUXDDRNNAME WAS SPECIFIED AS D BUT NO AUX VARIABLE FOUND WITH THIS NAME.",
                                "AUXILIARY VARIABLES OF PACKAGE DRN-1: none."}},
                      DrnError{"DepthNameUnknown",
                               "  AUXILIARY a\n  AUXDEPTHNAME d\n",
                               {"AUXDDRNNAME WAS SPECIFIED AS D BUT NO AUX VARIABLE FOUND WITH THIS NAME.",
                                "AUXILIARY VARIABLES OF PACKAGE DRN-1: A."}},
                      DrnError{"CubicScalingRefused",
                               "  DEV_CUBIC_SCALING\n",
                               {"Invalid keyword 'DEV_CUBIC_SCALING' detected in block 'OPTIONS'.",
                                "KEYWORDS OF THE OPTIONS BLOCK: AUX, AUXILIARY, SAVE_FLOWS, PRINT_INPUT, PRINT_FLOWS, "
                                "BOUNDNAMES, TS6, AUXMULTNAME, OBS6, MOVER, AUXDEPTHNAME."}}),
    [](const auto& info) { return std::string(info.param.name); });

// A drain below the bottom of a convertible cell stops the run once all drains are checked; in a
// confined cell it is accepted.
TEST_F(DrnTest, DrainBelowTheBottomOfAConvertibleCell) {
  grid(3);
  set_icelltype(3, 0);
  // Drain 1 lies at -1 itself. Drain 2 lies at 1, but its depth of -2 takes its bottom to 1 - 2 =
  // -1. Drain 3 repeats drain 1 in the confined cell and adds no message. Reading the period
  // succeeds; the check comes with the step.
  make(drn_cr, bnd_opts("  AUXILIARY depth\n  AUXDEPTHNAME depth\n") + bnd_dims(3) +
                   bnd_period(1, "1 1 1 -1.0 1.0 0.0\n1 1 2 1.0 1.0 -2.0\n1 1 3 -1.0 1.0 0.0\n"));
  period(1);
  EXPECT_EQ(stop_status([&] { step(1.0); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{
                          "DRN BOUNDARY (1) ELEVATION (    -1.000) IS LESS THAN CELL BOTTOM (     0.000)",
                          "SCALED-CONDUCTANCE DRN BOUNDARY (2) BOTTOM ELEVATION (    -1.000) IS LESS THAN CELL "
                          "BOTTOM (     0.000)"}));
}

TEST_F(DrnTest, ListLabelNamesItsColumns) {
  grid(3);
  make(drn_cr, bnd_opts("  BOUNDNAMES\n") + bnd_dims(1));
  EXPECT_EQ(*pkg->listlabel, "DRN NO.  LAYER    ROW    COL       DRAIN EL.     CONDUCTANCE   BOUNDARY NAME");
}

}  // namespace
}  // namespace qv
