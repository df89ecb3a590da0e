/*
 * Runs a small lake package through one period and one step and checks what it reports: the
 * convergence CSV, the binary stage record, the listing and the observations. make_lak reads input
 * built as text blocks, period and step open the time step, fill solves the lakes and flows works
 * out the rates. Output and observation calls follow, since they report stored stages and rates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "flow/advanced/lak_fixture.hpp"

namespace qv {
namespace {

using test::bnd_period;
using test::lak_block;
using test::lak_dims;

class LakOutput : public test::LakFixture {
 protected:
  void SetUp() override {
    LakFixture::SetUp();
    lake_grid();
  }
  void one_step() {
    period(1);
    step(1.0);
    for (int k = 0; k < 10; ++k) fill();
    flows();
  }
  // The package still has the file open for writing, so its unit is flushed first; otherwise the
  // last bytes could sit in a buffer and the size checks would fail.
  std::string text_of(const std::string& name, int unit) {
    unit_flush(unit);
    return dir.read(name);
  }
  ObserveType& observation(int i) { return *lak().obs->obs_get_item(i); }
};

class LakConvergenceCsv : public LakOutput, public ::testing::WithParamInterface<int> {};

// The two outlet columns come together: no outlet gives nine names and eight commas in the data
// row, one outlet gives eleven names and ten commas. One bnd_cc call leaves a header and one row.
TEST_P(LakConvergenceCsv, HasNineColumnsWithoutOutletsAndElevenWith) {
  const int noutlets = GetParam();
  make_lak(lak_block("OPTIONS", "  PACKAGE_CONVERGENCE FILEOUT lak.csv\n") + lak_dims(1, noutlets) +
           lak_block("PACKAGEDATA", "  1 12.0 1\n") +
           lak_block("CONNECTIONDATA", "  1 1 1 1 2 VERTICAL 0.1 0 0 0 0\n") +
           (noutlets > 0 ? lak_block("OUTLETS", "  1 1 0 WEIR 11.0 1.0 0 0\n") : std::string()) + bnd_period(1, ""));
  period(1);
  step(1.0);
  fill();
  int icnvg = 1, ipak = 0;
  double dpak = 0.0;
  std::string cpak;
  pkg->bnd_cc(3, 1, 1, icnvg, cpak, ipak, dpak);
  const auto lines = test::split_lines(text_of("lak.csv", *lak().ipakcsv));
  ASSERT_EQ(lines.size(), 2u);
  std::string header = "total_inner_iterations,totim,kper,kstp,nouter,dvmax,dvmax_loc,dgwfmax,dgwfmax_loc";
  if (noutlets > 0) header += ",dqoutmax,dqoutmax_loc";
  std::string h = lines[0];
  h.erase(std::remove(h.begin(), h.end(), ' '), h.end());
  EXPECT_EQ(h, header);
  EXPECT_EQ(std::count(lines[1].begin(), lines[1].end(), ','), noutlets > 0 ? 10 : 8);
  // The stage changed in the solve of the iteration: the largest change is that of lake 1.
  EXPECT_EQ(ipak, 1);
  EXPECT_NE(dpak, 0.0);
  EXPECT_EQ(cpak.substr(0, 6), "LAK-1-");
}

INSTANTIATE_TEST_SUITE_P(Cases, LakConvergenceCsv, ::testing::Values(0, 1));

// The unconverged call comes first, on zeroed outputs, so the zeros show that nothing was written
// to them. The second call differs in icnvg alone and reports lake 1, so the stage change was
// there all along.
TEST_F(LakOutput, ConvergedModelWithoutCsvSkipsNothingAndUnconvergedSkipsAll) {
  make_lak(lak_dims(1) + lak_block("PACKAGEDATA", "  1 12.0 1\n") +
           lak_block("CONNECTIONDATA", "  1 1 1 1 2 VERTICAL 0.1 0 0 0 0\n") + bnd_period(1, ""));
  period(1);
  step(1.0);
  fill();
  int icnvg = 0, ipak = 0;
  double dpak = 0.0;
  std::string cpak;
  pkg->bnd_cc(3, 1, 0, icnvg, cpak, ipak, dpak);
  EXPECT_EQ(ipak, 0);
  EXPECT_EQ(dpak, 0.0);
  icnvg = 1;
  pkg->bnd_cc(3, 1, 0, icnvg, cpak, ipak, dpak);
  EXPECT_EQ(ipak, 1);
  EXPECT_EQ(cpak, "LAK-1-stage");
}

// A bed leakance of 0 stops the exchange with the cells, so lake 1 keeps exactly 12.0. Lake 2 is
// inactive and is written as 1.0e30; lake 3 starts at 8.0, below its bottom, and is written as
// -1.0e30.
TEST_F(LakOutput, StageRecordMarksInactiveAndDryLakes) {
  make_lak(lak_block("OPTIONS", "  STAGE FILEOUT lake.stg\n  PRINT_STAGE\n") + lak_dims(3) +
           lak_block("PACKAGEDATA", "  1 12.0 1\n  2 12.0 1\n  3 8.0 1\n") +
           lak_block("CONNECTIONDATA",
                     "  1 1 1 1 1 VERTICAL 0.0 0 0 0 0\n  2 1 1 1 2 VERTICAL 0.0 0 0 0 0\n"
                     "  3 1 1 1 3 VERTICAL 0.0 0 0 0 0\n") +
           bnd_period(1, "  2 STATUS INACTIVE\n"));
  one_step();
  pkg->bnd_ot_dv(1, 1);
  const std::string b = text_of("lake.stg", *lak().istageout);
  // The values follow a header of 52 bytes, which holds the 16 character name at byte 24 and the
  // column count at byte 40. Three lakes of 8 bytes each make 76 in all.
  ASSERT_EQ(b.size(), 52u + 3 * 8u);
  EXPECT_EQ(b.substr(24, 16), "           STAGE");
  int32_t ncol = 0;
  std::memcpy(&ncol, b.data() + 40, 4);
  EXPECT_EQ(ncol, 3);
  double v[3];
  // Byte 52 is not a multiple of 8, so the doubles are copied out instead of read through a cast
  // pointer.
  std::memcpy(v, b.data() + 52, sizeof v);
  EXPECT_EQ(v[0], 12.0);
  EXPECT_EQ(v[1], 1.0e30);
  EXPECT_EQ(v[2], -1.0e30);
  // The table prints the stored stages.
  bool found = false;
  for (const auto& l : listing()) {
    if (l.find("LAK PACKAGE (LAK-1) STAGES FOR EACH CONTROL VOLUME") != std::string::npos) found = true;
  }
  EXPECT_TRUE(found);
}

// Two lakes named WEST (1 and 2) and one named EAST, each with an outlet leaving the package.
const std::string kNamedLakes =
    lak_block("OPTIONS", "  BOUNDNAMES\n  OBS6 FILEIN lake.obs\n") + lak_dims(3, 3) +
    lak_block("PACKAGEDATA", "  1 12.0 1 west\n  2 11.0 1 west\n  3 12.0 1 east\n") +
    lak_block("CONNECTIONDATA",
              "  1 1 1 1 1 VERTICAL 0.1 0 0 0 0\n  2 1 1 1 2 VERTICAL 0.1 0 0 0 0\n"
              "  3 1 1 1 3 VERTICAL 0.1 0 0 0 0\n") +
    lak_block("OUTLETS", "  1 1 0 WEIR 11.5 1.0 0 0\n  2 2 0 WEIR 11.5 1.0 0 0\n  3 3 0 WEIR 11.5 1.0 0 0\n") +
    bnd_period(1, "  1 RAINFALL 0.01\n  2 RAINFALL 0.02\n  3 STATUS INACTIVE\n");

std::string obs_file(const std::string& rows) {
  return "BEGIN CONTINUOUS FILEOUT lake.obs.csv\n" + rows + "END CONTINUOUS\n";
}

// Row n of the file becomes observation(n), so a row added in the middle shifts the checks below.
// A boundname sums over its lakes in either case: WEST and west both mean lakes 1 and 2. Inactive
// lake 3 has no stage and the input has no MOVER option, so s3 and tm give 3.0e30.
TEST_F(LakOutput, ObservationsByNumberAndBoundname) {
  dir.write("lake.obs", obs_file("  s1 stage 1\n  sw storage WEST\n  rw rainfall WEST\n  s3 stage 3\n"
                                 "  c12 lak 1 1\n  cw lak west\n  o1 outlet 1\n  v1 volume 1\n  tm to-mvr 1\n"));
  make_lak(kNamedLakes);
  one_step();
  pkg->bnd_bd_obs();
  EXPECT_EQ(observation(1).step_value, lak().xnewpak(1));
  EXPECT_NEAR(observation(2).step_value, lak().qsto(1) + lak().qsto(2), 1e-12);
  EXPECT_NEAR(observation(3).step_value, lak().precip(1) + lak().precip(2), 1e-12);
  EXPECT_EQ(observation(4).step_value, 3.0e30);
  // Lake to aquifer is positive for the connection observation.
  EXPECT_GT(lak().simvals(1), 0.0);
  EXPECT_NEAR(observation(5).step_value, lak().simvals(1), 1e-9);
  EXPECT_NEAR(observation(6).step_value, lak().simvals(1) + lak().simvals(2), 1e-9);
  EXPECT_EQ(observation(7).step_value, lak().simoutrate(1));
  EXPECT_NEAR(observation(8).step_value, lak().lak_calc_volume(1, lak().xnewpak(1)), 1e-12);
  EXPECT_EQ(observation(9).step_value, 3.0e30);
}

struct ObsErrorCase {
  const char* name;
  std::string rows;
  std::string message;
};

class LakObsError : public LakOutput, public ::testing::WithParamInterface<ObsErrorCase> {};

// The observation file holds the line in error: it is the file named.
TEST_P(LakObsError, StopsNamingTheObservationFile) {
  const ObsErrorCase& c = GetParam();
  dir.write("lake.obs", obs_file(c.rows));
  make_lak(kNamedLakes);
  EXPECT_EQ(stop_status([&] { period(1); }), 2);
  EXPECT_TRUE(has_error(c.message)) << ::testing::PrintToString(errors());
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("lake.obs")});
}

// WEST covers lakes 1 and 2: rates can be added up over them but a stage cannot, so that row is
// refused. The numbers lie past their limits: outlet 4 of 3, lake 7 of 3, and connection 2 of lake
// 2, which has one.
INSTANTIATE_TEST_SUITE_P(
    Cases, LakObsError,
    ::testing::Values(ObsErrorCase{"StageOfTwoLakes", "  sw stage west\n",
                                   "STAGE for observation SW  must be assigned to a lake with a unique boundname."},
                      ObsErrorCase{"OutletNumber", "  o4 outlet 4\n",
                                   "OUTLET  outlet must be > 0 and <= 3 (specified value is  4)"},
                      ObsErrorCase{"LakeNumberOfAConnection", "  c lak 7 1\n", "LAK  lake must be > 0 and <= 3"},
                      ObsErrorCase{"ConnectionNumber", "  c lak 2 2\n",
                                   "LAK lake connection number must be > 0 and <= 1 (specified value is  2)"},
                      ObsErrorCase{"UnknownName", "  s stage north\n",
                                   "Boundary \"NORTH\" for observation \"S\" is invalid in package \"LAK-1\""}),
    [](const ::testing::TestParamInfo<ObsErrorCase>& i) { return std::string(i.param.name); });

TEST_F(LakOutput, VolumeAboveATopWithoutSurfaceAreaStaysAtTheTop) {
  // A lake whose only connection is HORIZONTAL has no surface area.
  make_lak(lak_dims(1) + lak_block("PACKAGEDATA", "  1 5.0 1\n") +
           lak_block("CONNECTIONDATA", "  1 1 1 1 1 HORIZONTAL 1.0 0 0 5 10\n"));
  // Volume above the top would have to be spread over the surface area. That area is 0 here, so
  // the stage for a volume of 50 must stop at the top.
  EXPECT_EQ(lak().lak_calc_surface_area(1, lak().laketop(1)), 0.0);
  EXPECT_EQ(lak().lak_vol2stage(1, 50.0), lak().laketop(1));
}

}  // namespace
}  // namespace qv
