/*
 * Checks the observations of the multi-aquifer well package: how an ID given as a well number, a
 * connection number or a boundname selects wells, and which errors a bad ID raises. The tests
 * write wells.obs first, because the OPTIONS block in kNamedWells names it, and then make the
 * package. In the valid case the values are filled by bnd_bd_obs after a solved step, and they are
 * compared with the package's own arrays.
 */
#include <gtest/gtest.h>

#include <string>

#include "flow/advanced/maw_fixture.hpp"

namespace qv {
namespace {

using test::bnd_period;
using test::maw_block;
using test::maw_dims;

// Wells 1 and 2 named WEST, well 3 EAST; well 2 has three connections, one to each cell.
const std::string kNamedWells =
    maw_block("OPTIONS", "  BOUNDNAMES\n  OBS6 FILEIN wells.obs\n") + maw_dims(3) +
    maw_block(
        "PACKAGEDATA",
        "  1 0.5 0.0 5.0 SPECIFIED 1 west\n  2 0.5 0.0 5.0 SPECIFIED 3 west\n  3 0.5 0.0 5.0 SPECIFIED 1 east\n") +
    maw_block("CONNECTIONDATA",
              "  1 1 1 1 1 0 0 1.0 0\n  2 1 1 1 1 0 0 2.0 0\n  2 2 1 1 2 0 0 3.0 0\n  2 3 1 1 3 0 0 4.0 0\n"
              "  3 1 1 1 3 0 0 5.0 0\n") +
    bnd_period(1, "  1 RATE -1.0\n  2 RATE -2.0\n  3 STATUS INACTIVE\n");

std::string obs_file(const std::string& rows) {
  return "BEGIN CONTINUOUS FILEOUT wells.obs.csv\n" + rows + "END CONTINUOUS\n";
}

class MawObs : public test::MawFixture {
 protected:
  void SetUp() override {
    MawFixture::SetUp();
    *tdis().NPER = 1;
    maw_grid(3);
  }
  // Observations are numbered from 1 in the order of their rows in the file.
  ObserveType& observation(int i) { return *maw().obs->obs_get_item(i); }
};

TEST_F(MawObs, ObservationsByNumberAndBoundname) {
  // One ID selects a well or a name, two IDs select a well and one of its connections. The rows
  // are mixed on purpose with a constant order, since the checks below refer to them by position.
  dir.write("wells.obs", obs_file("  rw rate west\n  c23 maw 2 3\n  cw maw west\n  h1 head 1\n  h3 head 3\n"
                                  "  tm rate-to-mvr 1\n  k22 conductance 2 2\n  s1 storage 1\n"));
  make_maw(kNamedWells);
  pattern();
  period(1);
  ibound_[0] = ibound_[1] = ibound_[2] = -1;
  step(1.0);
  iterate();
  iterate();
  flows();
  pkg->bnd_bd_obs();
  // WEST stands for wells 1 and 2, so the observation is the sum of their rates: -1 + -2 = -3.
  EXPECT_NEAR(observation(1).step_value, -3.0, 1e-12);
  // Connections are numbered through all the wells: well 1 has one, so connection 3 of well 2 is 1
  // + 3 = 4.
  EXPECT_EQ(observation(2).step_value, maw().qleak(4));
  EXPECT_NE(maw().qleak(4), 0.0);
  double west = 0.0;
  // Connections 1 to 4 belong to the two WEST wells; connection 5 is that of EAST and stays out of
  // the sum.
  for (int k = 1; k <= 4; ++k) west += maw().qleak(k);
  EXPECT_NEAR(observation(3).step_value, west, 1e-12);
  EXPECT_EQ(observation(4).step_value, maw().head(1));
  EXPECT_EQ(observation(5).step_value, 3.0e30);  // inactive well
  EXPECT_EQ(observation(6).step_value, 3.0e30);  // no mover
  EXPECT_EQ(observation(7).step_value, 3.0);
  EXPECT_EQ(observation(8).step_value, maw().qsto(1));
}

struct ObsErrorCase {
  const char* name;
  std::string rows;
  std::string message;
};

class MawObsError : public MawObs, public ::testing::WithParamInterface<ObsErrorCase> {};

TEST_P(MawObsError, StopsNamingTheWellFile) {
  const ObsErrorCase& c = GetParam();
  dir.write("wells.obs", obs_file(c.rows));
  // Both calls are inside the lambda, so the test holds whether the ID is rejected while the
  // package is made or at the start of the period.
  EXPECT_EQ(stop_status([&] {
              make_maw(kNamedWells);
              period(1);
            }),
            2);
  EXPECT_TRUE(has_error(c.message)) << ::testing::PrintToString(errors());
}

// The limits in the messages follow from kNamedWells: well 1 has one connection, so number 5 is
// too high, and there are three wells, so number 7 is. WEST names two wells, and a head cannot be
// summed over them.
INSTANTIATE_TEST_SUITE_P(
    Cases, MawObsError,
    ::testing::Values(
        ObsErrorCase{"HeadOfTwoWells", "  hw head west\n",
                     "HEAD for observation HW must be assigned to a multi-aquifer well with a unique boundname."},
        ObsErrorCase{"ConnectionNumber", "  c maw 1 5\n",
                     "MAW multi-aquifer well connection number must be greater than 0 and less than 1 (specified "
                     "value is 5)."},
        ObsErrorCase{"WellOfAConnectionOutOfRange", "  c conductance 7 1\n",
                     "CONDUCTANCE multi-aquifer well must be greater than 0  and less than or equal to 3 (specified "
                     "value is 7)."},
        ObsErrorCase{"WellNumber", "  r rate 7\n",
                     "RATE multi-aquifer well must be greater than 0  and less than or equal to 3 (specified value "
                     "is 7)."},
        ObsErrorCase{"MissingConnection", "  c maw 2\n", "but ID2 (icon) is missing.  Either change ID to valid"},
        ObsErrorCase{"UnknownName", "  s head north\n",
                     "Boundary \"NORTH\" for observation \"S\" is invalid in package \"MAW-1\""}),
    [](const ::testing::TestParamInfo<ObsErrorCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qv
