/*
 * Checks the input tests of the river and general-head packages together, then the labels of the
 * river package. A table supplies the creator, the list rows and the exact errors, so both
 * packages go through one test body. The checks run at the time step rather than when the period
 * is read, and they depend on whether the cell is convertible.
 */
#include "boundary/riv.hpp"

#include <gtest/gtest.h>

#include "boundary/bnd_fixture.hpp"
#include "boundary/ghb.hpp"

namespace qv {
namespace {

using test::bnd_dims;
using test::bnd_period;

struct CheckCase {
  const char* name;
  test::BndCreator cr;
  std::string rows;  // on cells 1 (convertible) and 2 (confined)
  // The complete list in order, since the test compares the whole store and not just its end.
  std::vector<std::string> errors;
};

class BoundaryChecks : public test::BndFixture, public ::testing::WithParamInterface<CheckCase> {};

// Every offending entry of the step is reported before the run stops; what lies below the
// bottom of a confined cell is accepted.
TEST_P(BoundaryChecks, ReportEveryEntryThenStop) {
  const CheckCase& c = GetParam();
  grid(3);
  // Makes cell 2 confined, which turns off the comparison with the cell bottom there.
  set_icelltype(2, 0);
  make(c.cr, bnd_dims(3) + bnd_period(1, c.rows));
  period(1);
  // Reading the period must succeed; the run stops only once the step checks the values.
  EXPECT_EQ(stop_status([&] { step(1.0); }), 2);
  EXPECT_EQ(errors(), c.errors);
  EXPECT_EQ(unit_errors(), (std::vector<std::string>{read_error_of("pkg.txt")}));
}

// River entry 1 has stage -2, river bottom -1 and cell bottom 0, so it fails three comparisons.
// Entry 2 has the same values in the confined cell and fails only stage against river bottom.
// Entry 3 lies above the cell bottom but has 4 below 5. For general heads, -2.5 is refused in cell
// 1 and accepted in cell 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundaryChecks,
    ::testing::Values(CheckCase{"River",
                                riv_cr,
                                "1 1 1 -2.0 1.0 -1.0\n1 1 2 -2.0 1.0 -1.0\n1 1 3 4.0 1.0 5.0\n",
                                {"RIV BOUNDARY (1) RIVER BOTTOM (   -1.0000) IS LESS THAN CELL BOTTOM (    0.0000)",
                                 "RIV BOUNDARY (1) RIVER STAGE (   -2.0000) IS LESS THAN RIVER BOTTOM (   -1.0000)",
                                 "RIV BOUNDARY (1) RIVER STAGE (   -2.0000) IS LESS THAN CELL BOTTOM (    0.0000)",
                                 "RIV BOUNDARY (2) RIVER STAGE (   -2.0000) IS LESS THAN RIVER BOTTOM (   -1.0000)",
                                 "RIV BOUNDARY (3) RIVER STAGE (    4.0000) IS LESS THAN RIVER BOTTOM (    5.0000)"}},
                      CheckCase{"GeneralHead",
                                ghb_cr,
                                "1 1 1 -2.5 1.0\n1 1 2 -2.5 1.0\n",
                                {"GHB BOUNDARY (1) HEAD (    -2.500) IS LESS THAN CELL BOTTOM (     0.000)"}}),
    [](const auto& info) { return std::string(info.param.name); });

class RivTest : public test::BndFixture {};

TEST_F(RivTest, LabelsOfListAndSeries) {
  grid(3);
  dir.write("s.ts6",
            "BEGIN ATTRIBUTES\nNAMES s c b\nMETHODS stepwise stepwise stepwise\nEND ATTRIBUTES\n"
            "BEGIN TIMESERIES\n0 9 1 2\n10 9 1 2\nEND TIMESERIES\n");
  // Names in place of numbers tie the three columns to the series, which creates the links
  // examined below.
  make(riv_cr, test::bnd_opts("  TS6 FILEIN s.ts6\n") + bnd_dims(1) + bnd_period(1, "1 1 1 s c b\n"));
  EXPECT_EQ(*pkg->listlabel, "RIV NO.  LAYER    ROW    COL           STAGE     CONDUCTANCE      BOTTOM EL.");
  period(1);
  std::vector<std::string> texts;
  // Links are counted from 1 and come in the order of the columns.
  for (int i = 1; i <= pkg->ts_manager->tsmgr_count_links("BND"); ++i)
    texts.push_back(pkg->ts_manager->tsmgr_get_link("BND", i)->text);
  EXPECT_EQ(texts, (std::vector<std::string>{"STAGE", "COND", "RBOT"}));
}

}  // namespace
}  // namespace qv
