/*
 * Runs boundary packages (RIV, GHB, DRN, WEL, CHD) through the model's phases on a small grid and
 * compares listing lines, arrays, rates, budget entries and output files with exact expected
 * values. A test that needs a package builds the grid, creates the package from an input text,
 * then starts a stress period, advances a step, fills the matrix and computes the flows, stopping
 * at the phase it is about. The phases share the heads, cell status and time state held by the
 * fixture, so a test changes those between two phases to set up its situation. The tests on the
 * less-than message at the end need no grid or package.
 */
#include "boundary/bnd.hpp"

#include <gtest/gtest.h>

#include "boundary/bnd_fixture.hpp"
#include "boundary/chd.hpp"
#include "boundary/drn.hpp"
#include "boundary/ghb.hpp"
#include "boundary/riv.hpp"
#include "boundary/wel.hpp"
#include "output/budget_file_reader.hpp"
#include "utilities/file_units.hpp"
#include "utilities/unit_table.hpp"

namespace qv {
namespace {

using test::BndCreator;
using test::BndFixture;

// The default of 3 gives one entry per cell of the three-cell grids used here. Tests about the
// limit itself, or that rely on a tighter one, pass their own number.
std::string dims(int maxbound = 3) {
  return test::bnd_dims(maxbound);
}
std::string opts(const std::string& lines) {
  return test::bnd_opts(lines);
}
std::string per(int kper, const std::string& rows) {
  return test::bnd_period(kper, rows);
}

// Compares whole lines, so a trailing blank or a missing indent makes the match fail. Tests on
// printed tables trim the right end of the listing lines first for this reason.
bool has_line(const std::vector<std::string>& lines, const std::string& want) {
  return std::find(lines.begin(), lines.end(), want) != lines.end();
}

// Adds nothing to the fixture; it gives the tests without parameters their own suite name.
class BndBase : public BndFixture {};

// ---- options and dimensions -----------------------------------------------------------------

struct PackageCase {
  const char* ftype;  // file type as the listing writes it
  BndCreator cr;
  const char* row;  // the values of one row after the cell id
};

// The fixture already brings the test base class, so only the parameter interface is added to it.
// Each test body below then runs once per package of the list further down.
class BndEveryPackage : public BndFixture, public ::testing::WithParamInterface<PackageCase> {};

// Every package reads the common options the same way and names itself by its budget text.
TEST_P(BndEveryPackage, CommonOptionsAreReadAndEchoed) {
  const PackageCase& c = GetParam();
  grid(3);
  // The names are written in lower case while the expected echoes are in upper case, so folding on
  // input is checked too. There is no PERIOD block, because only the define and allocate-and-read
  // phases are run.
  make(c.cr,
       opts("  AUXILIARY mult other\n  AUXMULTNAME OTHER\n  SAVE_FLOWS\n  PRINT_INPUT\n  PRINT_FLOWS\n  BOUNDNAMES\n") +
           dims(2));
  const std::string t = c.ftype;
  const auto l = listing();
  // The unit number is taken from the package because it is only known once the input file has
  // been opened. The leading blanks are part of the expected text.
  for (const std::string& want : std::vector<std::string>{
           " " + t + "   -- " + t + " PACKAGE, VERSION 8, 2/22/2014 INPUT READ FROM UNIT " +
               std::to_string(*pkg->inunit),
           " PROCESSING " + t + " OPTIONS", "    AUXILIARY " + t + " VARIABLE: MULT",
           "    AUXILIARY " + t + " VARIABLE: OTHER", "    AUXILIARY MULTIPLIER NAME: OTHER",
           "    FLOWS WILL BE SAVED TO BUDGET FILE SPECIFIED IN OUTPUT CONTROL",
           "    LISTS OF " + t + " CELLS WILL BE PRINTED.", "    " + t + " FLOWS WILL BE PRINTED TO LISTING FILE.",
           "    " + t + " BOUNDARIES HAVE NAMES IN LAST COLUMN.", " END OF " + t + " OPTIONS",
           " PROCESSING " + t + " DIMENSIONS", "    MAXBOUND =       2", " END OF " + t + " DIMENSIONS"}) {
    EXPECT_TRUE(has_line(l, want)) << want;
  }
  EXPECT_EQ(*pkg->naux, 2);
  EXPECT_EQ(pkg->auxname(2), "OTHER");
  // The multiplier is kept as a position counted from 1 in the auxiliary names: OTHER is the
  // second of MULT, OTHER, which gives 2.
  EXPECT_EQ(*pkg->iauxmultcol, 2);
  // The fixture leaves the model's own IPAKCB at 0, so the -1 can only come from SAVE_FLOWS. The
  // test without options expects 0 here.
  EXPECT_EQ(*pkg->ipakcb, -1);
  EXPECT_EQ(*pkg->iprpak, 1);
  EXPECT_EQ(*pkg->iprflow, 1);
  EXPECT_EQ(*pkg->inamedbound, 1);
  // Budget texts are right-aligned in sixteen characters: 13 blanks and the three letters here,
  // and 6 blanks, three letters and the seven of "-TO-MVR" for the mover. A file type of another
  // length would need other blank counts.
  EXPECT_EQ(pkg->text, std::string(13, ' ') + t);
  EXPECT_EQ(pkg->mover_text(), std::string(6, ' ') + t + "-TO-MVR");
  EXPECT_TRUE(errors().empty());
}

// Without an OPTIONS block every option keeps its default.
TEST_P(BndEveryPackage, NoOptionsBlockKeepsTheDefaults) {
  const PackageCase& c = GetParam();
  grid(3);
  make(c.cr, dims(1));
  EXPECT_TRUE(has_line(listing(), std::string(" NO ") + c.ftype + " OPTION BLOCK DETECTED."));
  EXPECT_EQ(*pkg->naux, 0);
  EXPECT_EQ(*pkg->ipakcb, 0);
  EXPECT_EQ(*pkg->iprpak, 0);
  EXPECT_EQ(*pkg->iprflow, 0);
  EXPECT_EQ(*pkg->inamedbound, 0);
  EXPECT_EQ(*pkg->imover, 0);
}

// A first PERIOD block for period 3: periods 1 and 2 reuse (nothing), 3 reads, 4 reuses it.
TEST_P(BndEveryPackage, PeriodsBeforeTheFirstBlockAddNothingAndLaterOnesReuseIt) {
  const PackageCase& c = GetParam();
  grid(3);
  // The single row lies on cell 2, so the node number found after period 3 shows that the row was
  // read and not left at a first-cell default.
  make(c.cr, dims(2) + per(3, std::string("1 1 2 ") + c.row + "\n"));
  const std::string reusing = std::string(" REUSING ") + c.ftype + "S FROM LAST STRESS PERIOD";
  for (int kper : {1, 2}) {
    period(kper);
    EXPECT_EQ(*pkg->nbound, 0);
  }
  auto l = listing();
  // Periods 1 and 2 each report a reuse although there is no earlier list. Period 3 reads its
  // block and adds no such line, so the total after period 4 is three and not four.
  EXPECT_EQ(std::count(l.begin(), l.end(), reusing), 2);
  period(3);
  EXPECT_EQ(*pkg->nbound, 1);
  EXPECT_EQ(pkg->nodelist(1), 2);
  period(4);
  EXPECT_EQ(*pkg->nbound, 1);
  l = listing();
  EXPECT_EQ(std::count(l.begin(), l.end(), reusing), 3);
}

// Each row holds as many values as its package has columns, three for RIV, two for GHB and DRN,
// one for WEL and CHD. The file type also serves as the test name, so it has to stay unique and
// free of characters that are not allowed in test names.
INSTANTIATE_TEST_SUITE_P(Packages, BndEveryPackage,
                         ::testing::Values(PackageCase{"RIV", riv_cr, "10.0 2.0 8.0"},
                                           PackageCase{"GHB", ghb_cr, "10.0 2.0"},
                                           PackageCase{"DRN", drn_cr, "1.0 2.0"}, PackageCase{"WEL", wel_cr, "-5.0"},
                                           PackageCase{"CHD", chd_cr, "7.0"}),
                         [](const auto& info) { return std::string(info.param.ftype); });

struct OptionError {
  const char* name;
  std::string text;                 // the package file
  std::vector<std::string> errors;  // the stored errors, in order
};

class BndInputErrors : public BndFixture, public ::testing::WithParamInterface<OptionError> {};

TEST_P(BndInputErrors, StopTheRunNamingTheFile) {
  const OptionError& c = GetParam();
  grid(3);
  // The stop has to come from creating, defining or allocating the package, as no period is
  // started. The grid is built outside the lambda, so a failure there is not taken for the
  // expected stop.
  EXPECT_EQ(stop_status([&] { make(riv_cr, c.text); }), 2);
  // The whole list is compared, so an additional message, a missing one or a changed order fails
  // the test.
  EXPECT_EQ(errors(), c.errors);
  EXPECT_EQ(unit_errors(), (std::vector<std::string>{read_error_of("pkg.txt")}));
}

// One mistake can store several messages, and reading goes on after an unknown keyword: FOO and
// BAR are both reported, each followed by the keyword list. AUXMULTNAME without any auxiliary
// variable fails two checks, the missing variables and the missing name, before the list of names
// is given as "none".
INSTANTIATE_TEST_SUITE_P(
    Riv, BndInputErrors,
    ::testing::Values(
        OptionError{"AuxMultNameWithoutAux",
                    opts("  AUXMULTNAME mult\n") + dims(),
                    {"AUXMULTNAME WAS SPECIFIED AS MULT BUT NO AUX VARIABLES SPECIFIED.",
                     "AUXMULTNAME WAS SPECIFIED AS MULT BUT NO AUX VARIABLE FOUND WITH THIS NAME.",
                     "AUXILIARY VARIABLES OF PACKAGE RIV-1: none."}},
        OptionError{"AuxMultNameNotAmongAux",
                    opts("  AUX a b\n  AUXMULTNAME c\n") + dims(),
                    {"AUXMULTNAME WAS SPECIFIED AS C BUT NO AUX VARIABLE FOUND WITH THIS NAME.",
                     "AUXILIARY VARIABLES OF PACKAGE RIV-1: A, B."}},
        OptionError{"UnknownOption",
                    opts("  FOO\n  BAR 1\n") + dims(),
                    {"UNKNOWN RIV OPTION: FOO",
                     "KEYWORDS OF THE OPTIONS BLOCK: AUX, AUXILIARY, SAVE_FLOWS, PRINT_INPUT, "
                     "PRINT_FLOWS, BOUNDNAMES, TS6, AUXMULTNAME, OBS6, MOVER.",
                     "UNKNOWN RIV OPTION: BAR",
                     "KEYWORDS OF THE OPTIONS BLOCK: AUX, AUXILIARY, SAVE_FLOWS, PRINT_INPUT, "
                     "PRINT_FLOWS, BOUNDNAMES, TS6, AUXMULTNAME, OBS6, MOVER."}},
        OptionError{"MaxboundZero", dims(0), {"MAXBOUND MUST BE AN INTEGER GREATER THAN ZERO."}},
        OptionError{"UnknownDimensionKeepsTheBudgetTextsBlanks",
                    "BEGIN DIMENSIONS\n  MAXBOUND 2\n  NCOL 3\nEND DIMENSIONS\n",
                    {"UNKNOWN              RIV DIMENSION: NCOL", "KEYWORDS OF THE DIMENSIONS BLOCK: MAXBOUND."}},
        OptionError{"NoDimensions", opts("  PRINT_INPUT\n"), {"REQUIRED DIMENSIONS BLOCK NOT FOUND."}},
        OptionError{"Tas6NotForRivers",
                    opts("  TAS6 FILEIN a.tas\n") + dims(),
                    {"The RIV package does not support TIMEARRAYSERIESFILE"}},
        OptionError{"Obs6WithoutFilein",
                    opts("  OBS6 a.obs\n") + dims(),
                    {"OBS6 keyword must be followed by \"FILEIN\" then by filename."}},
        OptionError{"Obs6WithoutFileName",
                    opts("  OBS6 FILEIN\n") + dims(),
                    {"OBS6 keyword must be followed by \"FILEIN\" then by filename."}},
        OptionError{"Ts6WithoutFileName",
                    opts("  TS6 FILEIN\n") + dims(),
                    {"TS6 keyword must be followed by \"FILEIN\" then by filename."}},
        OptionError{"DeveloperOptionRefused",
                    opts("  DEV_NO_NEWTON\n") + dims(),
                    {"Invalid keyword 'DEV_NO_NEWTON' detected in block 'OPTIONS'.",
                     "KEYWORDS OF THE OPTIONS BLOCK: AUX, AUXILIARY, SAVE_FLOWS, PRINT_INPUT, PRINT_FLOWS, "
                     "BOUNDNAMES, TS6, AUXMULTNAME, OBS6, MOVER."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BndBase, AuxiliaryMultiplierScalesTheConductanceColumn) {
  grid(3);
  // The row holds stage 5, conductance 10, bottom 0.5 and then the two auxiliary values 7 and 2.
  // The multiplier is a2 = 2, so only the conductance changes, to 10 * 2 = 20. Arrays are indexed
  // by column first and entry second.
  make(riv_cr, opts("  AUXILIARY a1 a2\n  AUXMULTNAME a2\n") + dims(1) + per(1, "1 1 1 5.0 10.0 0.5 7.0 2.0\n"));
  period(1);
  EXPECT_EQ(pkg->bound(1, 1), 5.0);
  EXPECT_EQ(pkg->bound(2, 1), 20.0);
  EXPECT_EQ(pkg->bound(3, 1), 0.5);
  EXPECT_EQ(pkg->auxvar(1, 1), 7.0);
}

// ---- stress periods -------------------------------------------------------------------------

TEST_F(BndBase, ListsOfPeriodsOneAndFourHoldUntilTheNextBlock) {
  grid(3);
  make(ghb_cr, dims(3) + per(1, "1 1 1 3.0 1.0\n1 1 2 4.0 1.0\n") + per(4, "1 1 3 5.0 1.0\n"));
  // The block of period 1 holds through period 3, and that of period 4 through the last period, 6.
  // The count falls from 2 to 1 because a new block replaces the list and does not add to it.
  const std::vector<int> want_nbound = {2, 2, 2, 1, 1, 1};
  for (int kper = 1; kper <= 6; ++kper) {
    period(kper);
    EXPECT_EQ(*pkg->nbound, want_nbound[static_cast<std::size_t>(kper - 1)]) << kper;
  }
  EXPECT_EQ(pkg->nodelist(1), 3);
  // IONPER is the period of the next block to use. With no block left it becomes one more than the
  // fixture's six periods, so no later period can match it.
  EXPECT_EQ(*pkg->ionper, 7);  // the file is exhausted
}

TEST_F(BndBase, PeriodRowsFromAnOpenCloseFile) {
  grid(3);
  dir.write("rows.txt", "1 1 1 3.0 1.0\n1 1 3 4.0 2.0\n");
  // Period 2 is given inline after the period whose rows come from another file, which checks that
  // reading returns to the package file once the rows are taken.
  make(ghb_cr, dims(3) + per(1, "  OPEN/CLOSE rows.txt\n") + per(2, "1 1 2 5.0 1.0\n"));
  period(1);
  EXPECT_EQ(*pkg->nbound, 2);
  EXPECT_EQ(pkg->bound(2, 2), 2.0);
  period(2);
  EXPECT_EQ(*pkg->nbound, 1);
  EXPECT_EQ(pkg->nodelist(1), 2);
}

TEST_F(BndBase, PrintInputEchoesTheListUnderThePackagesHeadings) {
  grid(3);
  make(riv_cr, opts("  PRINT_INPUT\n  BOUNDNAMES\n") + dims(1) + per(1, "1 1 2 10.0 2.0 8.0 north\n"));
  period(1);
  auto l = listing();
  // The expected lines below are written without trailing blanks, and the search compares whole
  // lines.
  for (auto& line : l) line = rtrim(line);
  EXPECT_TRUE(
      has_line(l, "  RIV NO.    LAYER    ROW     COL        STAGE         CONDUCTANCE       BOTTOM EL.    BOUNDNAME"));
  EXPECT_TRUE(
      has_line(l, "     1         1       1       2     10.0000000       2.00000000       8.00000000      NORTH"));
}

TEST_F(BndBase, EmptyPeriodBlockLeavesNoEntries) {
  grid(3);
  // A block without rows differs from an absent block: the absent one keeps the previous list, the
  // empty one clears it, so the count goes from 1 to 0.
  make(ghb_cr, dims(3) + per(1, "1 1 1 3.0 1.0\n") + per(2, ""));
  period(1);
  EXPECT_EQ(*pkg->nbound, 1);
  period(2);
  EXPECT_EQ(*pkg->nbound, 0);
}

TEST_F(BndBase, PeriodBlockBeyondTheLastPeriodIsAWarning) {
  grid(3);
  *tdis().NPER = 2;
  // The number of periods is lowered to 2 before the package is made, so the block for period 9
  // can never be reached. The list of period 1 therefore still holds in period 2.
  make(ghb_cr, dims(3) + per(1, "1 1 1 3.0 1.0\n") + per(9, "1 1 2 3.0 1.0\n"));
  period(1);
  period(2);
  EXPECT_EQ(*pkg->nbound, 1);
  ASSERT_EQ(texts(sim_messages().sim_warnings).size(), 1u);
  EXPECT_EQ(texts(sim_messages().sim_warnings)[0],
            "PERIOD 9 block of the GHB package (GHB-1) lies beyond the last stress period (2) and is not used, "
            "in file 'pkg.txt'.");
  EXPECT_TRUE(errors().empty());
}

TEST_F(BndBase, AnotherBlockWherePeriodIsExpectedStopsTheRun) {
  grid(3);
  make(ghb_cr, dims(3) + "BEGIN FOO\nEND FOO\n");
  // The package is made outside the lambda: the wrong block is only met when the first period
  // looks for its header, after the dimensions have been accepted.
  EXPECT_EQ(stop_status([&] { period(1); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"Looking for BEGIN PERIOD iper.  Found BEGIN FOO instead."}));
}

TEST_F(BndBase, MoreRowsThanMaxboundStopTheRun) {
  grid(3);
  make(ghb_cr, dims(1) + per(1, "1 1 1 3.0 1.0\n1 1 2 3.0 1.0\n"));
  EXPECT_EQ(stop_status([&] { period(1); }), 2);
  ASSERT_FALSE(errors().empty());
  // Only a part of the message is compared, as the stored text holds more than this. The record
  // count of 2 shows that the row past the limit is counted before the run stops.
  EXPECT_NE(errors()[0].find("TRY INCREASING MAXBOUND FOR THIS LIST.  NUMBER OF RECORDS: 2 MAXBOUND: 1"),
            std::string::npos)
      << errors()[0];
}

// ---- rates, fill, budget --------------------------------------------------------------------

struct RateCase {
  const char* name;
  BndCreator cr;
  std::string row;  // values after the cell id
  double head;
  // Positive is flow into the cell, negative is flow out of it.
  double rate;
};

class BndRates : public BndFixture, public ::testing::WithParamInterface<RateCase> {};

// The rate at a head, and the matrix terms that give it: rate = -(diag * h - rhs) of the row's
// equation is the rate HCOF * h - RHS.
TEST_P(BndRates, RateAtAHeadAndTheTermsThatGiveIt) {
  const RateCase& c = GetParam();
  grid(3);
  make(c.cr, dims(1) + per(1, "1 1 2 " + c.row + "\n"));
  period(1);
  step(1.0);
  // The entry is on cell 2, and the head vector counts from 0. The head is set after the advance
  // and before the fill, since the coefficients of rivers and drains depend on it.
  x_[1] = c.head;
  fill();
  // For GeneralHeadBelow (level 10, conductance 3, head 7) the diagonal is -3 and the right-hand
  // side -30, so -3 * 7 + 30 = 9, the rate into the cell.
  EXPECT_DOUBLE_EQ(diag(2) * c.head - rhs(2), c.rate);
  flows();
  EXPECT_DOUBLE_EQ(pkg->simvals(1), c.rate);
  // The diagonal position of a cell's row in the flow array collects its boundary flow. IA counts
  // from 1, hence the subtraction.
  EXPECT_DOUBLE_EQ(flowja_[static_cast<std::size_t>(dis->con->ia(2) - 1)], c.rate);
  // The budget splits the rate by its sign into two amounts that are both non-negative; a rate of
  // zero leaves both at zero.
  EXPECT_DOUBLE_EQ(budget.rate_in(1), c.rate > 0 ? c.rate : 0.0);
  EXPECT_DOUBLE_EQ(budget.rate_out(1), c.rate < 0 ? -c.rate : 0.0);
}

// A river above its bottom gives conductance * (stage - head): 2 * (10 - 12) = -4. At or below the
// bottom the head no longer counts, and the rate stays 2 * (10 - 8) = 4 for heads 8 and 5 alike. A
// drain only removes water: 10 * (5 - 7) = -20 above its elevation, and 0 at or below it. The
// well's rate does not depend on the head.
INSTANTIATE_TEST_SUITE_P(Packages, BndRates,
                         ::testing::Values(RateCase{"RiverAboveStage", riv_cr, "10.0 2.0 8.0", 12.0, -4.0},
                                           RateCase{"RiverBelowStage", riv_cr, "10.0 2.0 8.0", 9.0, 2.0},
                                           RateCase{"RiverBelowBottom", riv_cr, "10.0 2.0 8.0", 5.0, 4.0},
                                           RateCase{"RiverAtBottom", riv_cr, "10.0 2.0 8.0", 8.0, 4.0},
                                           RateCase{"GeneralHeadBelow", ghb_cr, "10.0 3.0", 7.0, 9.0},
                                           RateCase{"GeneralHeadAbove", ghb_cr, "10.0 3.0", 12.0, -6.0},
                                           RateCase{"DrainAbove", drn_cr, "5.0 10.0", 7.0, -20.0},
                                           RateCase{"DrainAt", drn_cr, "5.0 10.0", 5.0, 0.0},
                                           RateCase{"DrainBelow", drn_cr, "5.0 10.0", 3.0, 0.0},
                                           RateCase{"Well", wel_cr, "-100.0", 0.5, -100.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BndBase, EntriesOnInactiveOrConstantHeadCellsHaveNoRate) {
  grid(3);
  make(ghb_cr, dims(3) + per(1, "1 1 1 10.0 3.0\n1 1 2 10.0 3.0\n1 1 3 10.0 3.0\n"));
  period(1);
  step(1.0);
  // Zero marks an inactive cell, a negative value a constant head, and any positive value an
  // active cell, which is why 10000 must act like 1. At the default head of 5 the active entry
  // gives 3 * (10 - 5) = 15.
  ibound_[0] = 0;
  ibound_[1] = -1;
  ibound_[2] = 10000;
  fill();
  EXPECT_EQ(diag(1), 0.0);
  EXPECT_EQ(diag(2), 0.0);
  EXPECT_EQ(diag(3), -3.0);
  flows();
  EXPECT_EQ(rates(), (std::vector<double>{0.0, 0.0, 15.0}));
  EXPECT_EQ(flowja_[static_cast<std::size_t>(dis->con->ia(1) - 1)], 0.0);
}

// An entry left without a cell (node 0) is skipped by every phase instead of indexing row 0.
TEST_F(BndBase, EntryWithoutACellIsSkipped) {
  grid(3);
  make(ghb_cr, dims(2) + per(1, "1 1 1 10.0 3.0\n1 1 2 10.0 3.0\n"));
  period(1);
  step(1.0);
  // The cell is removed after the period has been read, so the fill and flow phases have to cope
  // with it themselves. The entry keeps its place in the list with rate 0, and the second one is
  // still computed as 3 * (10 - 5) = 15.
  pkg->nodelist(1) = 0;
  fill();
  EXPECT_EQ(diag(2), -3.0);
  flows();
  EXPECT_EQ(rates(), (std::vector<double>{0.0, 15.0}));
}

// ---- flow table and budget-file records -------------------------------------------------------

TEST_F(BndBase, FlowTableAndBudgetRecordCarryThePackagesLabels) {
  grid(3);
  make(riv_cr,
       opts("  AUXILIARY depth\n  BOUNDNAMES\n  PRINT_FLOWS\n  SAVE_FLOWS\n") + dims(2) +
           per(1, "1 1 1 10.0 2.0 8.0 1.5 reach1\n1 1 3 10.0 2.0 8.0 2.5 reach2\n"),
       "pkg.txt", "MYRIV");
  period(1);
  step(1.0);
  x_[0] = 12.0;
  x_[2] = 9.0;
  // No fill is needed before this, because the flow phase computes the coefficients again at the
  // current heads. The rates are 2 * (10 - 12) = -4 and 2 * (10 - 9) = 2.
  flows();
  // The budget entry carries the package type, although the package itself was given the name
  // MYRIV. That name shows up in the table title and in the record's target package.
  EXPECT_EQ(budget.entry_names[0], "             RIV");
  int cbc = 0;
  openfile(cbc, 0, "gwf.cbc", "DATA(BINARY)", "UNFORMATTED", "STREAM", "REPLACE");
  // The first call has the open budget file and writes the record. The second sets the print flag
  // and passes unit 0, which gives the table in the listing.
  pkg->bnd_ot_model_flows(1, 0, cbc);
  pkg->bnd_ot_model_flows(1, 1, 0);
  // The file has to be closed before it is opened again for reading, so that the record is on
  // disk.
  unit_close(cbc);

  auto l = listing_from(" RIV PACKAGE (MYRIV) FLOW RATES   PERIOD      1   STEP        1");
  ASSERT_GE(l.size(), 6u);
  for (auto& line : l) line = rtrim(line);
  EXPECT_EQ(l[2], "   NUMBER   CELLID                    RATE       NAME");
  EXPECT_EQ(l[4], "     1      (1,1,1)              -4.0000000      REACH1");
  EXPECT_EQ(l[5], "     2      (1,1,3)               2.0000000      REACH2");

  int u = 0;
  openfile(u, 0, "gwf.cbc", "DATA(BINARY)", "UNFORMATTED", "STREAM", "OLD");
  BudgetFileReaderType r;
  r.bfr_initialize(u, 0);
  ASSERT_TRUE(r.bfr_read_record());
  EXPECT_EQ(r.text, "             RIV");
  EXPECT_EQ(r.source_model, "GWF             ");
  EXPECT_EQ(r.target_package, "MYRIV           ");
  EXPECT_EQ(r.aux_names, (std::vector<std::string>{"DEPTH           "}));
  EXPECT_EQ(r.source_nodes, (std::vector<int>{1, 3}));
  // Source nodes are cell numbers, here 1 and 3, while target nodes are the positions of the
  // entries in the package's list, 1 and 2.
  EXPECT_EQ(r.target_nodes, (std::vector<int>{1, 2}));
  EXPECT_EQ(r.flows, (std::vector<double>{-4.0, 2.0}));
  EXPECT_EQ(r.aux(1, 2), 2.5);
  r.bfr_finalize();
}

// Without SAVE_FLOWS (and no unit of the package's own) nothing is saved; with it, nothing in a
// step where output control does not save.
class BndNoRecord : public BndFixture, public ::testing::WithParamInterface<std::pair<const char*, int>> {};

TEST_P(BndNoRecord, NothingIsWritten) {
  const auto [options, icbcfl] = GetParam();
  grid(3);
  make(ghb_cr, opts(options) + dims(1) + per(1, "1 1 1 10.0 3.0\n"));
  period(1);
  step(1.0);
  flows();
  int cbc = 0;
  openfile(cbc, 0, "gwf.cbc", "DATA(BINARY)", "UNFORMATTED", "STREAM", "REPLACE");
  pkg->bnd_ot_model_flows(icbcfl, 0, cbc);
  unit_close(cbc);
  // Opening with REPLACE has already created the file, so an empty content means that not even a
  // record header was written.
  EXPECT_TRUE(dir.read("gwf.cbc").empty());
}

// The first case allows saving in the step but lacks the option; the second has the option but a
// step flag of 0. Both conditions are needed for a record.
INSTANTIATE_TEST_SUITE_P(Cases, BndNoRecord,
                         ::testing::Values(std::pair<const char*, int>{"", 1},
                                           std::pair<const char*, int>{"  SAVE_FLOWS\n", 0}));

// ---- time series ----------------------------------------------------------------------------

// A stage given by a series follows it at every advance; the conductance, a number, stays.
TEST_F(BndBase, ValuesNamedBySeriesFollowThemEachStep) {
  grid(3);
  dir.write(
      "stage.ts6",
      "BEGIN ATTRIBUTES\nNAME stage\nMETHOD linear\nEND ATTRIBUTES\nBEGIN TIMESERIES\n0 10\n10 20\nEND TIMESERIES\n");
  make(riv_cr, opts("  TS6 FILEIN stage.ts6\n") + dims(1) + per(1, "1 1 1 stage 2.0 1.0\n"));
  EXPECT_TRUE(has_line(listing(), "    TIME-SERIES DATA WILL BE READ FROM FILE: stage.ts6"));
  period(1);
  // Only the stage is given by a name. The two plain numbers in the row make no link, so the count
  // is 1 and not 3.
  ASSERT_EQ(pkg->ts_manager->tsmgr_count_links("BND"), 1);
  EXPECT_EQ(pkg->ts_manager->tsmgr_get_link("BND", 1)->text, "STAGE");
  step(1.0);
  EXPECT_DOUBLE_EQ(pkg->bound(1, 1), 10.5);  // the average over [0, 1]
  step(3.0, 2.0);
  // The series is 10 + t, so a step takes its average over the step and not the value at its end.
  // Over [1, 3] that is 12, where the end value would be 13.
  EXPECT_DOUBLE_EQ(pkg->bound(1, 1), 12.0);
  EXPECT_EQ(pkg->bound(2, 1), 2.0);
}

// ---- mover part of the rates ----------------------------------------------------------------

struct MoverCase {
  double taken;
  double rate;      // SIMVALS after the mover's part
  // Negative, as it is water leaving the cell, whereas the amount taken is given as a positive
  // number.
  double to_mover;  // SIMTOMVR
};

class BndMoverPart : public BndFixture, public ::testing::WithParamInterface<MoverCase> {};

// An outflow of 10 of which the mover took part, all, or more than all: the mover's part never
// exceeds the outflow, so no water appears from nowhere.
TEST_P(BndMoverPart, SplitsTheOutflow) {
  const MoverCase& c = GetParam();
  grid(3);
  make(ghb_cr, opts("  MOVER\n") + dims(1) + per(1, "1 1 1 10.0 2.0\n"));
  EXPECT_TRUE(has_line(listing(), "    MOVER OPTION ENABLED"));
  period(1);
  step(1.0);
  // The outflow is 2 * (15 - 10) = 10, the amount the mover can draw on.
  x_[0] = 15.0;
  fill();
  fill();  // the first iteration's offer is available in the second
  EXPECT_EQ(pkg->mover_buffers->qtformvr(1), 10.0);
  // Stands in for the mover's answer, as no mover runs here. It is set after the fills and before
  // the flow phase, which splits the rate by it.
  pkg->mover_buffers->qtomvr(1) = c.taken;
  flows();
  EXPECT_DOUBLE_EQ(pkg->simvals(1), c.rate);
  EXPECT_DOUBLE_EQ(pkg->simtomvr(1), c.to_mover);
  EXPECT_EQ(budget.entry_names[1], "      GHB-TO-MVR");
  EXPECT_DOUBLE_EQ(budget.rate_out(2), -c.to_mover);
  EXPECT_DOUBLE_EQ(budget.rate_out(1), -c.rate);
}

// Taking 4 of 10 leaves -6 for the boundary and -4 for the mover. A take of 12 is cut to the 10
// available, so the two parts add up to -10 in each case.
INSTANTIATE_TEST_SUITE_P(Takes, BndMoverPart,
                         ::testing::Values(MoverCase{4.0, -6.0, -4.0}, MoverCase{10.0, 0.0, -10.0},
                                           MoverCase{12.0, 0.0, -10.0}, MoverCase{0.0, -10.0, 0.0}));

// Inactive cells offer nothing to the mover, whatever their head.
TEST_F(BndBase, OnlyActiveCellsOfferToTheMover) {
  grid(3);
  make(riv_cr, opts("  MOVER\n") + dims(2) + per(1, "1 1 1 10.0 2.0 8.0\n1 1 2 10.0 2.0 8.0\n"));
  period(1);
  step(1.0);
  x_[0] = 12.0;
  x_[1] = 12.0;
  ibound_[1] = 0;
  fill();
  // The offer is the outflow turned positive: 2 * (12 - 10) = 4. Both cells have the same head, so
  // only the cell status explains the zero of the second entry.
  EXPECT_EQ(pkg->mover_buffers->qformvr(1), 4.0);
  EXPECT_EQ(pkg->mover_buffers->qformvr(2), 0.0);
}

// ---- observations ---------------------------------------------------------------------------

class BndObservations : public BndFixture {
 protected:
  // A river package with four entries (two named REACH1, rates -3 and -5 at head 11.5 and 12.5
  // with conductance 1 and 1; two on cell 3, rates 1 and 2) and the given observations.
  void make_rivers(const std::string& obs_lines, bool names = true, const std::string& more = "") {
    grid(3);
    dir.write("riv.obs", "BEGIN CONTINUOUS FILEOUT riv.obs.csv\n" + obs_lines + "END CONTINUOUS\n");
    const std::string nm1 = names ? " reach1" : "", nm2 = names ? " other" : "";
    make(riv_cr, opts(std::string(names ? "  BOUNDNAMES\n" : "") + "  OBS6 FILEIN riv.obs\n" + more) + dims(4) +
                     per(1, "1 1 1 8.5 1.0 0.0" + nm1 + "\n1 1 2 7.5 1.0 0.0" + nm1 + "\n1 1 3 11.0 1.0 0.0" + nm2 +
                                "\n1 1 3 12.0 1.0 0.0" + nm2 + "\n"));
    period(1);
    step(1.0);
    // With conductance 1 each rate is stage minus head: 8.5 - 11.5 = -3, 7.5 - 12.5 = -5, 11 - 10
    // = 1 and 12 - 10 = 2. The heads must be set before the flow phase, and the observations taken
    // after it, as they sum its rates.
    x_ = {11.5, 12.5, 10.0};
    flows();
    pkg->bnd_bd_obs();
  }
  // Items count from 1 in the order of the lines in the observation file.
  double value(int i) { return pkg->obs->obs_get_item(i)->step_value; }
};

TEST_F(BndObservations, ByCellAndByNameSumTheirEntries) {
  // REACH1 sums entries 1 and 2 to -8, and cell 3 sums its two entries to 3. The observation
  // called "none" is an ordinary one on cell 2 with -5; the one without a matching name gets the
  // no-data value 3.0e30.
  make_rivers("r1 riv reach1\nc3 riv 1 1 3\nnone riv 1 1 2\nmissing riv nosuch\n");
  EXPECT_EQ(rates(), (std::vector<double>{-3.0, -5.0, 1.0, 2.0}));
  EXPECT_EQ(value(1), -8.0);
  EXPECT_EQ(value(2), 3.0);
  EXPECT_EQ(value(3), -5.0);
  EXPECT_EQ(value(4), 3.0e30);
  pkg->bnd_ot_obs();
  // The output file is still open here, so its buffered lines must be flushed before the file is
  // read from disk.
  unit_flush(unit_find_by_name("riv.obs.csv"));
  const auto lines = test::split_lines(dir.read("riv.obs.csv"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "time,R1,C3,NONE,MISSING");
}

// Without BOUNDNAMES no entry has a name: a name observation is an error of the observation file.
TEST_F(BndObservations, NameWithoutBoundnamesIsAnErrorOfTheObservationFile) {
  // The second observation is given by cell and stays valid without names, so exactly one error is
  // expected.
  EXPECT_EQ(stop_status([&] { make_rivers("r1 riv reach1\nc1 riv 1 1 1\n", false); }), 2);
  EXPECT_EQ(errors(),
            std::vector<std::string>{"Boundary \"REACH1\" for observation \"R1\" is invalid in package \"RIV-1\""});
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("riv.obs")});
}

// A name that matches no entry in a period reports no data there; one that has matched no entry
// by the last period never will, and is the error.
TEST_F(BndObservations, NameMatchingNoEntryInAnyPeriodStopsInTheLastPeriod) {
  grid(3);
  dir.write("ghb.obs", "BEGIN CONTINUOUS FILEOUT ghb.obs.csv\ng ghb wset\nEND CONTINUOUS\n");
  make(ghb_cr, opts("  BOUNDNAMES\n  OBS6 FILEIN ghb.obs\n") + dims(1) + per(1, "1 1 1 10.0 1.0 west\n"));
  *tdis().NPER = 2;
  // The observation asks for WSET while the entry is named WEST. Period 1 lets this pass, since a
  // later block could still bring the name; period 2 is the last and ends the run.
  period(1);
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(stop_status([&] { period(2); }), 2);
  EXPECT_EQ(errors(),
            std::vector<std::string>{"Boundary \"WSET\" for observation \"G\" is invalid in package \"GHB-1\""});
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("ghb.obs")});
}

TEST_F(BndObservations, ToMoverWithoutTheMoverOptionIsNoData) {
  make_rivers("m1 to-mvr reach1\n");
  EXPECT_EQ(value(1), 3.0e30);
}

TEST_F(BndObservations, ToMoverReportsWhatTheMoverTook) {
  make_rivers("m1 to-mvr reach1\nr1 riv reach1\n", true, "  MOVER\n");
  pkg->bnd_ad();
  pkg->mover_buffers->qtomvr(1) = 3.0;
  pkg->mover_buffers->qtomvr(2) = 5.0;
  flows();
  pkg->bnd_bd_obs();
  // The takes of 3 and 5 are the full outflows of the two REACH1 entries. The mover observation
  // sums them as -8, and nothing is left for the river observation.
  EXPECT_EQ(value(1), -8.0);
  EXPECT_EQ(value(2), 0.0);
}

// A period that drops the named entries leaves the observation without data.
TEST_F(BndObservations, EntriesResolvedAgainEachPeriod) {
  grid(3);
  dir.write("ghb.obs", "BEGIN CONTINUOUS FILEOUT ghb.obs.csv\ng ghb west\nEND CONTINUOUS\n");
  make(ghb_cr, opts("  BOUNDNAMES\n  OBS6 FILEIN ghb.obs\n") + dims(1) + per(1, "1 1 1 10.0 1.0 west\n") +
                   per(2, "1 1 1 10.0 1.0 east\n"));
  *tdis().NPER = 2;  // a name that matched in an earlier period is no error in the last
  for (int kper : {1, 2}) {
    period(kper);
    step(kper);
    flows();
    pkg->bnd_bd_obs();
  }
  // WEST matched in period 1 but the list of period 2 only has EAST. The no-data value and the
  // zero count show that the entry found earlier is not carried over.
  EXPECT_EQ(pkg->obs->obs_get_item(1)->step_value, 3.0e30);
  EXPECT_EQ(pkg->obs->obs_get_item(1)->index_count, 0);
}

// The check message puts both numbers in ten characters with the decimals asked for; a number too
// wide for its field shows as stars.
struct LessThanCase {
  std::string_view entry, value_name;
  double value;
  std::string_view limit_name;
  double limit;
  int decimals;
  std::string_view expected;
};

class BndLessThanText : public ::testing::TestWithParam<LessThanCase> {};

TEST_P(BndLessThanText, NamesBothValuesInFixedFields) {
  const LessThanCase& c = GetParam();
  EXPECT_EQ(bnd_less_than_text(c.entry, c.value_name, c.value, c.limit_name, c.limit, c.decimals), c.expected);
}

// -1234567.00 needs eleven characters and becomes stars, while 123456.79 fits with one blank in
// front. With 0 decimals the point is still written, so 0.0625 shows as "0.". Empty names leave
// their separating blanks in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, BndLessThanText,
    ::testing::Values(LessThanCase{"GHB BOUNDARY (7)", "HEAD", -2.5, "CELL BOTTOM", 0.0, 3,
                                   "GHB BOUNDARY (7) HEAD (    -2.500) IS LESS THAN CELL BOTTOM (     0.000)"},
                      LessThanCase{"RIV BOUNDARY (12)", "RIVER STAGE", 4.0, "RIVER BOTTOM", 5.25, 4,
                                   "RIV BOUNDARY (12) RIVER STAGE (    4.0000) IS LESS THAN RIVER BOTTOM (    5.2500)"},
                      LessThanCase{"E", "V", 123456.789, "L", -1234567.0, 2,
                                   "E V ( 123456.79) IS LESS THAN L (**********)"},
                      LessThanCase{"", "", 0.0625, "", 1.0, 0, "  (        0.) IS LESS THAN  (        1.)"}));
}  // namespace
}  // namespace qv
