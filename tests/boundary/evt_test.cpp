/*
 * Runs the evapotranspiration package from input text to matrix terms, rates, budget sums and
 * observations. A test builds a grid, makes the package from a block of text, begins the period,
 * sets heads and only then fills, because the terms depend on the head. Rates are entered per unit
 * area and come out multiplied by the cell area, and water leaving a cell is negative. The last
 * table feeds in input that must stop the run, either in make or when the first period is read.
 */
#include "boundary/evt.hpp"

#include <gtest/gtest.h>

#include "areal_fixture.hpp"

namespace qv {
namespace {

using test::ArealFixture;

class EvtTest : public ArealFixture {};

// r = 0.01 per unit area on 100 m2 cells: a volumetric maximum rate of 1.
TEST_F(EvtTest, TwoSegmentsThroughThePackage) {
  grid(1, 1, 3);
  make(evt_cr,
       "BEGIN DIMENSIONS\n  MAXBOUND 3\n  NSEG 2\nEND DIMENSIONS\nBEGIN PERIOD 1\n"
       "  1 1 1  10.0 0.01 2.0  0.5  0.2\n  1 1 2  10.0 0.01 2.0  0.5  0.2\n  1 1 3  10.0 0.01 2.0  0.5  0.2\n"
       "END PERIOD\n");
  // Three columns for surface, rate and depth, plus one PXDP and one PETM for each segment after
  // the first: 3 + 2 * (2 - 1) = 5.
  EXPECT_EQ(*pkg->ncolbnd, 5);
  EXPECT_TRUE(listing_has("    NSEG = 2"));
  begin_period(1);
  set_head(1, 9.5);
  set_head(2, 9.0);
  set_head(3, 8.5);
  fill();
  // The head-dependent part is on the diagonal.
  EXPECT_TRUE(test::near(-0.8, diag(1), 1e-15, 1e-12));
  // The rate falls from 1 to 0.2 between heads 10 and 9 and from 0.2 to 0 between 9 and 8, hence
  // the slopes -0.8 and -0.2. Cell 2 sits on the joint, where the slope changes, so only its rate
  // is compared.
  EXPECT_TRUE(test::near(-0.2, diag(3), 1e-15, 1e-12));
  const auto [in, out] = in_out();
  EXPECT_TRUE(test::near(std::vector<double>{-0.6, -0.2, -0.1}, rates(), 1e-12, 1e-12));
  EXPECT_EQ(in, 0.0);
  EXPECT_TRUE(test::near(0.9, out, 1e-12, 1e-12));
}

TEST_F(EvtTest, ListAndArrayFormsAgreeForOneSegment) {
  const std::string list =
      "BEGIN DIMENSIONS\n  MAXBOUND 4\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 1 10.0 0.01 2.0\n  1 1 2 9.0 0.02 1.0\n"
      "  1 2 1 10.0 0.03 4.0\n  1 2 2 8.0 0.04 3.0\nEND PERIOD\n";
  const std::string arrays =
      "BEGIN OPTIONS\n  READASARRAYS\nEND OPTIONS\nBEGIN PERIOD 1\n  SURFACE\n    INTERNAL\n      10 9\n      10 8\n"
      "  RATE\n    INTERNAL\n      0.01 0.02\n      0.03 0.04\n  DEPTH\n    INTERNAL\n      2 1\n      4 3\n"
      "END PERIOD\n";
  const std::vector<double> heads = {9.0, 8.5, 11.0, 4.0};
  std::vector<std::vector<double>> terms;
  grid(1, 2, 2);
  // The grid is built once and serves both forms; only the package is dropped and made again,
  // under a file name of its own.
  for (const std::string* text : {&list, &arrays}) {
    drop_package();
    make(evt_cr, *text, text == &list ? "list.evt" : "arrays.evt");
    begin_period(1);
    for (int n = 1; n <= 4; ++n) set_head(n, heads[static_cast<std::size_t>(n - 1)]);
    fill();
    std::vector<double> t;
    // Each entry adds its HCOF and then its RHS, so entry i is found at 2 * (i - 1) and 2 * i - 1:
    // index 5 below is the RHS of entry 3. That one is positive because the rate is HCOF * h -
    // RHS, here 0 - 3.
    for (int i = 1; i <= 4; ++i) {
      t.push_back(pkg->hcof(i));
      t.push_back(pkg->rhs(i));
    }
    terms.push_back(t);
  }
  EXPECT_TRUE(test::near(terms[0], terms[1], 1e-15, 1e-12));
  // Entry 1: half way down, -r/2; entry 3 above the surface, -r; entry 4 below extinction, 0.
  EXPECT_TRUE(test::near(-1.0 / 2.0, terms[1][0], 1e-15, 1e-12));
  EXPECT_EQ(terms[1][4], 0.0);
  EXPECT_TRUE(test::near(3.0, terms[1][5], 1e-15, 1e-12));
  EXPECT_EQ(terms[1][6], 0.0);
  EXPECT_EQ(terms[1][7], 0.0);
}

TEST_F(EvtTest, SurfaceRateProportionIsTheLastColumn) {
  grid(1, 1, 1);
  make(evt_cr,
       "BEGIN OPTIONS\n  SURF_RATE_SPECIFIED\nEND OPTIONS\nBEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\n"
       "BEGIN PERIOD 1\n  1 1 1 10.0 0.01 2.0 0.5\nEND PERIOD\n");
  EXPECT_EQ(*pkg->ncolbnd, 4);
  begin_period(1);
  // The head must be exactly at the surface or above it. With a single segment the proportion does
  // not enter the curve below the surface, where the rate starts again from its full value.
  set_head(1, 10.0);
  fill();
  flows();
  EXPECT_TRUE(test::near(std::vector<double>{-0.5}, rates(), 1e-15, 1e-12));
}

TEST_F(EvtTest, ListLabelCarriesTheSegmentColumns) {
  grid(1, 1, 1);
  make(evt_cr,
       "BEGIN OPTIONS\n  BOUNDNAMES\n  SURF_RATE_SPECIFIED\nEND OPTIONS\nBEGIN DIMENSIONS\n  MAXBOUND 1\n  NSEG 3\n"
       "END DIMENSIONS\n");
  // Right-aligns a heading in 16 characters. The text must not be longer than that, or the
  // unsigned subtraction wraps around.
  auto r16 = [](const std::string& s) { return std::string(16 - s.size(), ' ') + s; };
  EXPECT_EQ(*pkg->listlabel, "EVT NO.  LAYER    ROW    COL" + r16("SURFACE") + r16("MAX. RATE") + r16("EXT. DEPTH") +
                                 r16("PXDP") + r16("PXDP") + r16("PETM") + r16("PETM") + r16("PETM0") +
                                 r16("BOUNDARY NAME"));
  // 3 + 2 PXDP + 2 PETM + 1 PETM0; the boundary name has a heading but is not counted as a column.
  EXPECT_EQ(*pkg->ncolbnd, 8);
}

TEST_F(EvtTest, RateTimeSeriesInTheListIsMultipliedByTheArea) {
  grid(1, 1, 1);
  dir.write("evt.ts",
            "BEGIN ATTRIBUTES\n  NAME maxet\n  METHOD STEPWISE\nEND ATTRIBUTES\nBEGIN TIMESERIES\n  0.0 0.02\n"
            "  10.0 0.0\nEND TIMESERIES\n");
  make(evt_cr,
       "BEGIN OPTIONS\n  TS6 FILEIN evt.ts\nEND OPTIONS\nBEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\n"
       "BEGIN PERIOD 1\n  1 1 1 10.0 maxet 2.0\nEND PERIOD\n");
  begin_period(1);
  set_head(1, 12.0);
  // The series gives 0.02 per unit area and the column already holds 0.02 * 100 = 2. The head of
  // 12 is above the surface, so the whole rate leaves the cell.
  EXPECT_TRUE(test::near(std::vector<double>{2.0}, column(2), 1e-15, 1e-12));
  fill();
  EXPECT_TRUE(test::near(2.0, in_out().second, 1e-15, 1e-12));
}

TEST_F(EvtTest, ObservationReportsTheRate) {
  grid(1, 1, 2);
  dir.write("evt.obs", "BEGIN CONTINUOUS FILEOUT evt.obs.csv\n  et evt 1 1 2\nEND CONTINUOUS\n");
  make(evt_cr,
       "BEGIN OPTIONS\n  OBS6 FILEIN evt.obs\nEND OPTIONS\nBEGIN DIMENSIONS\n  MAXBOUND 2\nEND DIMENSIONS\n"
       "BEGIN PERIOD 1\n  1 1 1 10.0 0.01 2.0\n  1 1 2 10.0 0.01 2.0\nEND PERIOD\n");
  begin_period(1);
  // Only the observed cell needs a head: 9 is half of the depth of 2 below the surface, so half
  // the maximum rate of 1 is reported.
  set_head(2, 9.0);
  fill();
  flows();
  pkg->bnd_bd_obs();
  EXPECT_TRUE(test::near(-0.5, pkg->obs->obs_get_item(1)->step_value, 1e-15, 1e-12));
}

struct EvtError {
  const char* name;
  std::string text;
  std::string error;
  bool in_period;  // raised while the first stress period is read
};

class EvtErrors : public ArealFixture, public ::testing::WithParamInterface<EvtError> {};

TEST_P(EvtErrors, StopTheRunNamingTheFile) {
  const EvtError& c = GetParam();
  grid(1, 1, 2);
  // For a period error, make stands outside the check and has to succeed, which shows that the
  // error comes from reading the period and not from an earlier block.
  if (c.in_period) {
    make(evt_cr, c.text);
    EXPECT_TRUE(stops_naming([&] { begin_period(1); })) << c.name;
  } else {
    EXPECT_TRUE(stops_naming([&] { make(evt_cr, c.text); })) << c.name;
  }
  EXPECT_TRUE(has_error(c.error)) << c.name;
}

const char* kConflict = "READASARRAYS option is not compatible with the SURF_RATE_SPECIFIED option.";

// NSEG 2000000000 still fits a 32-bit integer, but a row of 3 + 2 * (NSEG - 1) columns would not.
// The array cases give no NSEG and so have one segment, which is why PXDP and PETM are refused
// there.
INSTANTIATE_TEST_SUITE_P(
    Cases, EvtErrors,
    ::testing::Values(
        EvtError{"SurfThenArrays", "BEGIN OPTIONS\n  SURF_RATE_SPECIFIED\n  READASARRAYS\nEND OPTIONS\n", kConflict,
                 false},
        EvtError{"ArraysThenSurf", "BEGIN OPTIONS\n  READASARRAYS\n  SURF_RATE_SPECIFIED\nEND OPTIONS\n", kConflict,
                 false},
        EvtError{"NsegZero", "BEGIN DIMENSIONS\n  MAXBOUND 1\n  NSEG 0\nEND DIMENSIONS\n",
                 "Error: In EVT, NSEG must be > 0 but is specified as 0", false},
        EvtError{"NsegWhoseRowsNoArrayHolds", "BEGIN DIMENSIONS\n  MAXBOUND 1\n  NSEG 2000000000\nEND DIMENSIONS\n",
                 "Error: In EVT, NSEG is too large: 2000000000", false},
        EvtError{"UnknownDimension", "BEGIN DIMENSIONS\n  MAXBOUND 1\n  NSEGS 2\nEND DIMENSIONS\n",
                 "    Unknown EVT DIMENSION: NSEGS", false},
        EvtError{"MoverIsNotAnOption", "BEGIN OPTIONS\n  MOVER\nEND OPTIONS\n", "UNKNOWN EVT OPTION: MOVER", false},
        EvtError{"PxdpInArrays",
                 "BEGIN OPTIONS\n  READASARRAYS\nEND OPTIONS\nBEGIN PERIOD 1\n  PXDP\n    CONSTANT 0.5\nEND PERIOD\n",
                 "EVT input: PXDP cannot be specified when NSEG < 2", true},
        EvtError{"PetmInArrays",
                 "BEGIN OPTIONS\n  READASARRAYS\nEND OPTIONS\nBEGIN PERIOD 1\n  PETM\n    CONSTANT 0.5\nEND PERIOD\n",
                 "EVT input: PETM cannot be specified when NSEG < 2", true},
        EvtError{"LayerIndexNotFirst",
                 "BEGIN OPTIONS\n  READASARRAYS\nEND OPTIONS\nBEGIN PERIOD 1\n  RATE\n    CONSTANT 0.5\n  IEVT\n"
                 "    CONSTANT 1\nEND PERIOD\n",
                 "****ERROR. IEVT IS NOT FIRST VARIABLE IN PERIOD BLOCK OR IT IS SPECIFIED MORE THAN ONCE.", true},
        EvtError{"AnotherBlockForAPeriod",
                 "BEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\nBEGIN OPTIONS\nEND OPTIONS\n",
                 "Error.  Looking for BEGIN PERIOD iper.  Found BEGIN OPTIONS instead.", true}),
    [](const ::testing::TestParamInfo<EvtError>& i) { return i.param.name; });

}  // namespace
}  // namespace qv
