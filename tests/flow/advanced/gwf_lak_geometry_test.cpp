/*
 * Checks how a lake turns its connection data into areas, conductances, volumes and flows. Most
 * tests let one_connection build a grid and then a package from a single CONNECTIONDATA line, and
 * query the lak_ functions directly at chosen stages and heads, without running a simulation. Two
 * parameterised suites, for the conductance and for the exchange flow, run through the special
 * cases of dry, confined by the bottom, or resistance-free connections.
 */
#include <gtest/gtest.h>

#include "flow/advanced/lak_fixture.hpp"

namespace qv {
namespace {

using test::lak_block;
using test::lak_dims;

class LakGeometry : public test::LakFixture {
 protected:
  // One lake starting at strt with one connection (the rest of a CONNECTIONDATA line after the
  // lake and connection numbers), on the grid with conductivity k.
  void one_connection(const std::string& conn, double k = 1.0, const std::string& options = "",
                      const std::string& strt = "12.0") {
    // The first argument 1 makes the cells convertible, so conductance follows the wet thickness;
    // the test over a confined cell passes 0 instead.
    lake_grid(1, k, k);
    make_lak(options + lak_dims(1) + lak_block("PACKAGEDATA", "  1 " + strt + " 1\n") +
             lak_block("CONNECTIONDATA", "  1 1 " + conn + "\n"));
  }
};

struct CondCase {
  const char* name;
  std::string conn;
  double k;
  double satcond;
};

class LakSatcond : public LakGeometry, public ::testing::WithParamInterface<CondCase> {};

// The conductance is area / (1 / bedleak + length / K). Vertical with leakance 0.1 gives 100 / (10
// + 5); with NONE the first part drops out, 100 / 5 = 20. HorizontalFace has an area of (6 - 2) *
// 10 = 40 over 1 + 4 / 2 = 3, while equal elevations take the whole cell, 100 / (5 / 2) = 40. With
// K or the leakance at 0 the result is 0, not a division by zero.
TEST_P(LakSatcond, CombinesLakebedAndAquifer) {
  const CondCase& c = GetParam();
  one_connection(c.conn, c.k);
  EXPECT_NEAR(lak().satcond(1), c.satcond, 1e-12);
}

// Cell (1, 1, 2): 10 x 10, 10 thick (half thickness 5).
INSTANTIATE_TEST_SUITE_P(
    Cases, LakSatcond,
    ::testing::Values(CondCase{"VerticalLakebed", "1 1 2 VERTICAL 0.1 0 0 0 0", 1.0, 100.0 / 15.0},
                      CondCase{"VerticalNoLakebed", "1 1 2 VERTICAL NONE 0 0 0 0", 1.0, 20.0},
                      CondCase{"VerticalZeroLeakance", "1 1 2 VERTICAL 0.0 0 0 0 0", 1.0, 0.0},
                      CondCase{"VerticalNoConductivity", "1 1 2 VERTICAL 0.1 0 0 0 0", 0.0, 0.0},
                      CondCase{"NoLakebedNoConductivity", "1 1 2 HORIZONTAL NONE 0 0 0 10", 0.0, 0.0},
                      CondCase{"HorizontalFace", "1 1 1 HORIZONTAL 1.0 2 6 4 10", 2.0, 40.0 / 3.0},
                      CondCase{"HorizontalNoLakebed", "1 1 1 HORIZONTAL NONE 0 0 5 10", 2.0, 40.0}),
    [](const ::testing::TestParamInfo<CondCase>& i) { return std::string(i.param.name); });

TEST_F(LakGeometry, VerticalConnectionAreasAndStartingStage) {
  one_connection("1 1 2 VERTICAL 0.1 0 0 0 0", 1.0, "", "12.3456789");
  EXPECT_EQ(lak().sarea(1), 100.0);
  EXPECT_EQ(lak().warea(1), 100.0);
  EXPECT_EQ(lak().sareamax(1), 100.0);
  EXPECT_EQ(lak().xnewpak(1), 12.3456789);
  // The stage keeps seven significant digits of the input, while xnewpak keeps it in full.
  EXPECT_EQ(lak().stage(1), 12.34568);
  EXPECT_EQ(lak().iboundpak(1), 1);
  EXPECT_EQ(*lak().iss, 0);
}

TEST_F(LakGeometry, NoLakebedAndNoAquiferLengthIsAnInputError) {
  lake_grid(1, 2.0, 2.0);
  // Connection 1 is valid, so the message must name connection 2. With no lakebed and length 0
  // there is no resistance left to divide by; when K is 0, as in NoLakebedNoConductivity, the same
  // pair gives 0 instead of an error.
  EXPECT_EQ(make_fails(lak_dims(1) + lak_block("PACKAGEDATA", "  1 5.0 2\n") +
                       lak_block("CONNECTIONDATA",
                                 "  1 1 1 1 1 HORIZONTAL 1.0 0 0 5 10\n"
                                 "  1 2 1 1 3 HORIZONTAL NONE 0 0 0 10\n")),
            2);
  EXPECT_TRUE(has_error("LAKE 1 CONNECTION 2 HAS NO LAKEBED (BEDLEAK NONE) AND A CONNECTION LENGTH OF 0"));
  EXPECT_EQ(unit_errors().back(), read_error_of("model.lak"));
}

TEST_F(LakGeometry, LeakanceWithoutAquiferLengthWarnsAndHasNoConductance) {
  one_connection("1 1 1 HORIZONTAL 1.0 0 0 0 10", 2.0);
  EXPECT_EQ(lak().satcond(1), 0.0);
  ASSERT_EQ(sim_count_warnings(), 1);
  EXPECT_NE(texts(sim_messages().sim_warnings)[0].find("LAKE 1 CONNECTION 1 HAS A POSITIVE LAKEBED LEAKANCE"),
            std::string::npos);
}

TEST_F(LakGeometry, HorizontalConnectionOverAConfinedCellUsesItsSaturation) {
  lake_grid(0, 2.0, 2.0);
  Array1<double> s;
  mem_setptr(s, "SAT", "GWF/NPF");
  // s points at the stored SAT array and must be set before make_lak, which fixes the area from
  // it: 0.5 * 10 * 10 = 50, and 50 / (5 / 2) = 20.
  s(1) = 0.5;
  make_lak(lak_dims(1) + lak_block("PACKAGEDATA", "  1 5.0 1\n") +
           lak_block("CONNECTIONDATA", "  1 1 1 1 1 HORIZONTAL NONE 0 0 5 10\n"));
  EXPECT_EQ(lak().warea(1), 50.0);
  EXPECT_EQ(lak().satcond(1), 20.0);
  // A confined cell keeps the full conductance at any stage and head.
  EXPECT_EQ(lak().lak_calc_conn_conductance(1, 1, -5.0, -5.0), 20.0);
  EXPECT_EQ(lak().lak_calc_conn_wetted_area(1, 1, -5.0, -5.0), 50.0);
}

TEST_F(LakGeometry, HorizontalConnectionOfAConvertibleCellFollowsTheWetThickness) {
  one_connection("1 1 1 HORIZONTAL NONE 0 0 5 10", 2.0);
  EXPECT_EQ(lak().warea(1), 100.0);
  // The conductance scales with the wet part of the 10 thick cell: full at 10, half at 5, none at
  // -1, below its bottom. The lake totals further down equal the values of this one connection.
  EXPECT_DOUBLE_EQ(lak().lak_calc_conn_conductance(1, 1, 10.0, 10.0), 40.0);
  EXPECT_DOUBLE_EQ(lak().lak_calc_conn_conductance(1, 1, 5.0, 5.0), 20.0);
  EXPECT_EQ(lak().lak_calc_conn_conductance(1, 1, -1.0, -1.0), 0.0);
  EXPECT_DOUBLE_EQ(lak().lak_calc_total_conductance(1, 5.0), 20.0);
  EXPECT_DOUBLE_EQ(lak().lak_calc_wetted_area(1, 5.0, 5.0), 50.0);
}

TEST_F(LakGeometry, VolumeAndAreaWithoutATable) {
  one_connection("1 1 2 VERTICAL 0.1 0 0 0 0", 1.0, lak_block("OPTIONS", "  SURFDEP 1.0\n"));
  EXPECT_EQ(lak().lak_calc_volume(1, 9.0), 0.0);
  EXPECT_EQ(lak().lak_calc_volume(1, 10.0), 0.0);
  EXPECT_EQ(lak().lak_calc_surface_area(1, 12.0), 100.0);
  EXPECT_DOUBLE_EQ(lak().lak_calc_volume(1, 13.0), 300.0);
  EXPECT_EQ(lak().lak_calc_surface_area(1, 9.0), 0.0);
  // Between the bottom 10 and 10 + SURFDEP the lake fills gradually, so half a unit of depth holds
  // less than 0.5 * 100 = 50.
  const double v = lak().lak_calc_volume(1, 10.5);
  EXPECT_GT(v, 0.0);
  EXPECT_LT(v, 50.0);
  EXPECT_NEAR(lak().lak_vol2stage(1, 300.0), 13.0, 1e-6);
  EXPECT_NEAR(lak().lak_vol2stage(1, v), 10.5, 1e-6);
  EXPECT_EQ(lak().lak_vol2stage(1, -1.0), 10.0);
  // Above the top the volume grows with the surface area there.
  const double vtop = lak().lak_calc_volume(1, lak().laketop(1));
  EXPECT_NEAR(lak().lak_vol2stage(1, vtop + 1000.0), lak().laketop(1) + 10.0, 1e-9);
}

// Cell 2's head 5 is below the connection bottom 10: the flow is explicit.
struct ExchangeCase {
  const char* name;
  double stage, head, flow, hcof, rhs;
};

class LakExchange : public LakGeometry, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(LakExchange, FlowAndCellTerms) {
  const ExchangeCase& e = GetParam();
  one_connection("1 1 2 VERTICAL 0.1 0 0 0 0");
  const double c = 100.0 / 15.0;
  double hcof = 1.0, r = 1.0;
  const double q = lak().lak_calc_conn_exchange(1, 1, e.stage, e.head, &hcof, &r);
  EXPECT_NEAR(q, e.flow * c, 1e-12);
  EXPECT_NEAR(hcof, e.hcof * c, 1e-12);
  EXPECT_NEAR(r, e.rhs * c, 1e-12);
  // The rate into the cell is hcof * head - rhs, the opposite of the flow into the lake.
  if (e.head >= 10.0) {
    EXPECT_NEAR(hcof * e.head - r, -q, 1e-12);
  }
}

// The last three numbers are multiples of c, with the flow positive into the lake. A stage or head
// below the connection bottom counts as 10: stage 8 and head 13 give 13 - 10 = 3, stage 12 and
// head 5 give 10 - 12 = -2. With the head below the bottom hcof is 0 and the flow is in rhs alone.
// In LakeLosing -1 * 11 + 12 = 1 goes into the cell, the opposite of -1.
INSTANTIATE_TEST_SUITE_P(Cases, LakExchange,
                         ::testing::Values(ExchangeCase{"HeadBelowBottom", 12.0, 5.0, -2.0, 0.0, -2.0},
                                           ExchangeCase{"BothBelowBottom", 8.0, 5.0, 0.0, 0.0, 0.0},
                                           ExchangeCase{"LakeLosing", 12.0, 11.0, -1.0, -1.0, -12.0},
                                           ExchangeCase{"LakeGaining", 11.0, 13.0, 2.0, -1.0, -11.0},
                                           ExchangeCase{"DryLakeOverAHighHead", 8.0, 13.0, 3.0, -1.0, -10.0}),
                         [](const ::testing::TestParamInfo<ExchangeCase>& i) { return std::string(i.param.name); });

TEST_F(LakGeometry, EstimatedExchangeCutsAnOutflowToTheWaterAvailable) {
  one_connection("1 1 2 VERTICAL 0.1 0 0 0 0");
  const double c = 100.0 / 15.0;
  double source = 5.0, hcof = 0.0, r = 0.0;
  int cut = 7;
  // The connection would take 2 * c = 13.33 from the lake, but just 5 is available: the flow is
  // cut to that, source drops to 0 and cut becomes 1. With 100 available the flow stands, 86.67 is
  // left and cut goes back to 0.
  double q = lak().lak_estimate_conn_exchange(2, 1, 1, 12.0, 5.0, source, cut, &hcof, &r);
  EXPECT_EQ(q, -5.0);
  EXPECT_EQ(source, 0.0);
  EXPECT_EQ(cut, 1);
  source = 100.0;
  q = lak().lak_estimate_conn_exchange(2, 1, 1, 12.0, 5.0, source, cut);
  EXPECT_NEAR(q, -2.0 * c, 1e-12);
  EXPECT_NEAR(source, 100.0 - 2.0 * c, 1e-12);
  EXPECT_EQ(cut, 0);
  // Mode 1 collects inflows only.
  source = 1.0;
  lak().lak_estimate_conn_exchange(1, 1, 1, 12.0, 5.0, source, cut);
  EXPECT_EQ(source, 1.0);
  lak().lak_estimate_conn_exchange(1, 1, 1, 11.0, 13.0, source, cut);
  EXPECT_NEAR(source, 1.0 + 2.0 * c, 1e-12);
}

TEST_F(LakGeometry, DensityTermsCorrectTheExchangeOnceFilled) {
  one_connection("1 1 2 VERTICAL 0.1 0 0 0 0");
  const double c = 100.0 / 15.0;
  lak().lak_activate_density();
  EXPECT_EQ(*lak().idense, 1);
  EXPECT_EQ(lak().denseterms.size(), 3);
  EXPECT_TRUE(listing_has(" DENSITY TERMS HAVE BEEN ACTIVATED FOR LAKE PACKAGE: LAK-1"));
  double hcof = 0.0, r = 0.0;
  // Not filled yet: no correction.
  EXPECT_NEAR(lak().lak_calc_conn_exchange(1, 1, 12.0, 11.0, &hcof, &r), -c, 1e-12);
  // The rows hold two relative densities and an elevation. The mean density less 1 is (1.01 + 1.0)
  // / 2 - 1 = 0.005, the mean of stage and head is 11.5, and the mean of the elevations 10 and 5
  // is 7.5. So q = c * (-1 - 0.005 - 0.04) = -1.045 * c.
  lak().denseterms(1, 1) = 1.01;
  lak().denseterms(2, 1) = 1.0;
  lak().denseterms(3, 1) = 5.0;
  const double d1 = c * 0.005;
  const double d2 = c * (11.5 - 7.5) * (1.0 - 1.01);
  const double q = lak().lak_calc_conn_exchange(1, 1, 12.0, 11.0, &hcof, &r);
  EXPECT_NEAR(hcof, -c - d1, 1e-12);
  EXPECT_NEAR(r, -c * 12.0 - d1 * 12.0 + d2, 1e-12);
  EXPECT_NEAR(q, -c - d1 + d2, 1e-12);
  // Both below the bottom: nothing flows, dense or not.
  EXPECT_EQ(lak().lak_calc_conn_exchange(1, 1, 8.0, 5.0), 0.0);
}

TEST_F(LakGeometry, PrintInputWritesTheConductanceAndStageVolumeTables) {
  one_connection("1 1 2 VERTICAL 0.1 0 0 0 0", 1.0, lak_block("OPTIONS", "  PRINT_INPUT\n"));
  const auto lines = listing_from(std::string(29, ' ') + "INTERFACE CONDUCTANCE BETWEEN LAKE AND AQUIFER CELLS");
  ASSERT_GT(lines.size(), 8u);
  EXPECT_EQ(lines[4], " " + std::string(108, '-'));
  EXPECT_EQ(lines[5].substr(0, 23), "          1          1 ");
  // The lakebed, 0.1 * 100 = 10, and the aquifer, 100 / 5 = 20, act in series: 10 * 20 / 30 =
  // 6.6667.
  EXPECT_NE(lines[5].find("VERTICAL      0.10000         10.000         20.000         6.6667"), std::string::npos)
      << lines[5];
  int tables = 0;
  for (const auto& l : lines) {
    if (l == " STAGE/VOLUME RELATION FOR LAKE            1") ++tables;
  }
  EXPECT_EQ(tables, 2);
}

}  // namespace
}  // namespace qv
