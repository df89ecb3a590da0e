/*
 * Runs the storage package through its life: input text is read, periods switch it between steady
 * and transient, and its terms go into a matrix row and come back as flows, budget rows and saved
 * records. The make method writes the text to a file, creates the package and reads it; the tests
 * then call the package's methods directly. The sto_fc and sto_fn methods fill amat and rhs, while
 * sto_cq computes the rates into strgss and strgsy, which sto_bd and sto_save_model_flows report,
 * so sto_cq has to come before them. The model's steady flag, its Newton flag and the time step
 * data are shared state that tests set by hand. The last tests reach the package through a whole
 * flow model.
 */
#include "flow/gwf_sto.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/flow_package_fixture.hpp"
#include "model/gwf_fixture.hpp"
#include "output/budget.hpp"
#include "output/budget_file_reader.hpp"

namespace qv {
namespace {

// The text of a STO6 file.
std::string sto_file(const std::string& options, const std::string& griddata, const std::string& periods = "") {
  // Empty options leave out the OPTIONS block altogether, while GRIDDATA is written even when it
  // is empty.
  std::string s;
  if (!options.empty()) s += "BEGIN OPTIONS\n" + options + "END OPTIONS\n";
  s += "BEGIN GRIDDATA\n" + griddata + "END GRIDDATA\n";
  return s + periods;
}

// std::to_string keeps six decimals: 1e-5 becomes 0.000010, but a value below about 5e-7 would be
// written as zero. Tests that need smaller or negative values per cell write their own text.
std::string constant_griddata(int iconvert, double ss, double sy) {
  return "  ICONVERT\n    CONSTANT " + std::to_string(iconvert) + "\n  SS\n    CONSTANT " + std::to_string(ss) +
         "\n  SY\n    CONSTANT " + std::to_string(sy) + "\n";
}

// The grid, ibound, the matrix row and the time data come from the fixture; this class adds the
// package and ways to read its results. What make() reads, such as a grid, ibound or the Newton
// flag, has to be set before it is called.
class StoTest : public test::FlowPackageFixture {
 protected:
  // One cell of area 100 between 0 and 10, unless a grid was made.
  GwfStoType& make(const std::string& text, const std::string& name = "model.sto") {
    // A grid made earlier by the test, or by an earlier call of make(), is kept.
    if (!dis) grid(1, 1, 1, 10.0, 10.0, {10.0}, {0.0});
    unit = open_input(name, text);
    // Creation comes first, as it fills the pointer through which sto_ar then allocates and reads.
    sto_cr(sto, "GWF", unit, LST);
    sto->sto_ar(*dis, ibound);
    return *sto;
  }
  // Lines of the listing from `first` up to and including `last`.
  std::vector<std::string> section(const std::string& first, const std::string& last) {
    // If the first line is missing the result is empty; if only the last one is missing,
    // everything up to the end of the listing is returned, so a comparison fails in both cases.
    const auto all = listing();
    auto b = std::find(all.begin(), all.end(), first);
    auto e = std::find(b, all.end(), last);
    return std::vector<std::string>(b, e == all.end() ? e : e + 1);
  }
  // Storage inflow of cell 1 from its matrix terms at head h.
  double row_inflow(double h) const { return amat(1) * h - rhs(1); }
  // Specific storage and specific yield together. Positive means water released from storage,
  // which is an inflow to the cell.
  double cell_flows() const { return sto->strgss(1) + sto->strgsy(1); }

  std::unique_ptr<GwfStoType> sto;
  int unit = 0;
};

TEST_F(StoTest, HeaderAndTransientFromAllocation) {
  make(sto_file("", constant_griddata(1, 1e-5, 0.1)));
  const auto lst = listing();
  // Stops the test here if the listing is short, since the next lines index it.
  ASSERT_GE(lst.size(), 4u);
  EXPECT_EQ(lst[0], " ");
  EXPECT_EQ(lst[1], " STO -- STORAGE PACKAGE, VERSION 1, 5/19/2014 INPUT READ FROM UNIT " + std::to_string(unit));
  EXPECT_EQ(lst[2], "");
  EXPECT_EQ(lst[3], "");
  // Having the package is enough to make the model transient, with no period block read.
  EXPECT_EQ(*model_iss, 0);
  // Compares pointers: the package works on the model's own flag and keeps no copy of it.
  EXPECT_EQ(sto->iss, model_iss);
  EXPECT_EQ(*sto->iusesy, 1);
  EXPECT_EQ(*sto->satomega, 0.0);
}

// One set of option lines, with the flags they must set and the text they must leave in the
// listing.
struct OptionCase {
  const char* name;
  const char* options;
  int istor_coef, iconf_ss, iorig_ss, ipakcb;
  std::vector<std::string> echo;  // between the frame lines
};

class StoOptions : public StoTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(StoOptions, SetFlagsAndEcho) {
  const OptionCase& c = GetParam();
  make(sto_file(c.options, constant_griddata(1, 1e-5, 0.1)));
  EXPECT_EQ(*sto->istor_coef, c.istor_coef);
  EXPECT_EQ(*sto->iconf_ss, c.iconf_ss);
  EXPECT_EQ(*sto->iorig_ss, c.iorig_ss);
  EXPECT_EQ(*sto->ipakcb, c.ipakcb);
  // The frame lines are the same in each case, so the cases hold just the lines between them.
  std::vector<std::string> want = {" PROCESSING STORAGE OPTIONS"};
  want.insert(want.end(), c.echo.begin(), c.echo.end());
  want.push_back(" END OF STORAGE OPTIONS");
  EXPECT_EQ(section(" PROCESSING STORAGE OPTIONS", " END OF STORAGE OPTIONS"), want);
}

// The order of the two formulation keywords matters. SS_CONFINED_ONLY sets iconf_ss and clears
// iorig_ss, while DEV_ORIGINAL_SPECIFIC_STORAGE sets iorig_ss and leaves iconf_ss alone. Confined
// first therefore ends with 1 and 1, confined last with 1 and 0. The echo follows the order of the
// file in both cases. SAVE_FLOWS is stored as ipakcb -1, and a keyword in lower case is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoOptions,
    ::testing::Values(
        OptionCase{"save_flows",
                   "  SAVE_FLOWS\n",
                   0,
                   0,
                   0,
                   -1,
                   {"    CELL-BY-CELL FLOW INFORMATION WILL BE SAVED TO BINARY FILE WHENEVER ICBCFL IS NOT ZERO."}},
        OptionCase{"storage_coefficient",
                   "  storagecoefficient\n",
                   1,
                   0,
                   0,
                   0,
                   {"    STORAGECOEFFICIENT OPTION:", " Read storage coefficient rather than specific storage"}},
        OptionCase{"confined_only",
                   "  SS_CONFINED_ONLY\n",
                   0,
                   1,
                   0,
                   0,
                   {"    SS_CONFINED_ONLY OPTION:", " Specific storage changes only occur under confined conditions"}},
        OptionCase{
            "original",
            "  DEV_ORIGINAL_SPECIFIC_STORAGE\n",
            0,
            0,
            1,
            0,
            {"    ORIGINAL_SPECIFIC_STORAGE OPTION:", " The original specific storage formulation will be used"}},
        OptionCase{
            "confined_then_original",
            "  SS_CONFINED_ONLY\n  DEV_ORIGINAL_SPECIFIC_STORAGE\n",
            0,
            1,
            1,
            0,
            {"    SS_CONFINED_ONLY OPTION:", " Specific storage changes only occur under confined conditions",
             "    ORIGINAL_SPECIFIC_STORAGE OPTION:", " The original specific storage formulation will be used"}},
        OptionCase{"original_then_confined",
                   "  DEV_ORIGINAL_SPECIFIC_STORAGE\n  SS_CONFINED_ONLY\n",
                   0,
                   1,
                   0,
                   0,
                   {"    ORIGINAL_SPECIFIC_STORAGE OPTION:", " The original specific storage formulation will be used",
                    "    SS_CONFINED_ONLY OPTION:", " Specific storage changes only occur under confined conditions"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoTest, EmptyOptionsBlockIsFramed) {
  // sto_file gets no options and so adds no second block; the empty one has to be put in front by
  // hand.
  make("BEGIN OPTIONS\nEND OPTIONS\n" + sto_file("", constant_griddata(0, 1e-5, 0.1)));
  EXPECT_EQ(section(" PROCESSING STORAGE OPTIONS", " END OF STORAGE OPTIONS"),
            (std::vector<std::string>{" PROCESSING STORAGE OPTIONS", " END OF STORAGE OPTIONS"}));
}

TEST_F(StoTest, NewtonSetsTheSmoothingIntervalWithoutOptions) {
  *model_inewton = 1;
  // The Newton flag has to be set before this call, because the interval is chosen while the
  // package is set up.
  make(sto_file("", constant_griddata(1, 1e-5, 0.1)));
  EXPECT_EQ(*sto->satomega, 1.0e-6);
}

// Used by two suites: in StoInputErrors the text is the whole file, in StoPeriodErrors only the
// period blocks that follow a valid GRIDDATA block.
struct ErrorCase {
  const char* name;
  std::string text;
  std::vector<std::string> errors;
};

class StoInputErrors : public StoTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(StoInputErrors, EndTheRunNamingTheFile) {
  const ErrorCase& c = GetParam();
  // The whole of make() is wrapped, so the run may end in either creation or reading.
  EXPECT_EQ(stop_status([&] { make(c.text); }), 2);
  EXPECT_EQ(errors(), c.errors);
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.sto")});
}

// Missing arrays are collected before the run ends, so an empty block reports both ICONVERT and
// SS. SY is asked for only when a cell is convertible, which is why the empty block does not
// report it. An unknown keyword brings a second line that lists the keywords allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoInputErrors,
    ::testing::Values(ErrorCase{"unknown_option",
                                sto_file("  SAVE_HEADS\n", constant_griddata(1, 1, 1)),
                                {"    Unknown STO option: SAVE_HEADS",
                                 "KEYWORDS OF THE OPTIONS BLOCK: SAVE_FLOWS, STORAGECOEFFICIENT, SS_CONFINED_ONLY."}},
                      ErrorCase{"old_formulation",
                                sto_file("  DEV_OLDSTORAGEFORMULATION\n", constant_griddata(1, 1, 1)),
                                {"Invalid keyword 'DEV_OLDSTORAGEFORMULATION' detected in block 'OPTIONS'.",
                                 "KEYWORDS OF THE OPTIONS BLOCK: SAVE_FLOWS, STORAGECOEFFICIENT, SS_CONFINED_ONLY."}},
                      ErrorCase{"no_griddata", "BEGIN OPTIONS\nEND OPTIONS\n", {"Required GRIDDATA block not found."}},
                      ErrorCase{"unknown_tag",
                                sto_file("", "  SZ\n    CONSTANT 1.0\n"),
                                {"    Unknown GRIDDATA tag: SZ", "KEYWORDS OF THE GRIDDATA BLOCK: ICONVERT, SS, SY."}},
                      ErrorCase{"no_iconvert",
                                sto_file("", "  SS\n    CONSTANT 1.0\n  SY\n    CONSTANT 1.0\n"),
                                {"Error in GRIDDATA block: ICONVERT not found."}},
                      ErrorCase{"nothing",
                                sto_file("", ""),
                                {"Error in GRIDDATA block: ICONVERT not found.",
                                 "Error in GRIDDATA block: SPECIFIC STORAGE not found."}},
                      ErrorCase{"convertible_without_sy",
                                sto_file("", "  ICONVERT\n    CONSTANT 1\n  SS\n    CONSTANT 1.0\n"),
                                {"Error in GRIDDATA block: SPECIFIC YIELD not found."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoTest, NegativeValuesAreReportedCellByCellThenTheRunEnds) {
  grid(1, 1, 3, 10.0, 10.0, {10.0, 10.0, 10.0}, {0.0, 0.0, 0.0});
  const std::string gd =
      "  ICONVERT\n    CONSTANT 1\n  SS\n    INTERNAL\n      -0.5 1.0 -2.5E-6\n  SY\n    INTERNAL\n      0.1 -0.25 "
      "0.2\n";
  EXPECT_EQ(stop_status([&] { make(sto_file("", gd)); }), 2);
  // The order is by cell and not by array: SS of cell 1, SY of cell 2, SS of cell 3. One bad value
  // does not stop the check, so a user sees them all in one run.
  EXPECT_EQ(errors(), (std::vector<std::string>{
                          "Error in SS DATA: SS value in cell (1,1,1) is less than zero ( -0.5 ).",
                          "Error in SY DATA: SY value in cell (1,1,2) is less than zero ( -0.25 ).",
                          "Error in SS DATA: SS value in cell (1,1,3) is less than zero ( -2.5E-06 ).",
                      }));
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.sto")});
}

TEST_F(StoTest, ConfinedGridNeedsNoSpecificYield) {
  make(sto_file("", "  ICONVERT\n    CONSTANT 0\n  SS\n    CONSTANT 1e-5\n"));
  // With no convertible cell and no SY in the file, specific yield is switched off, and its budget
  // row goes with it.
  EXPECT_EQ(*sto->iusesy, 0);
  EXPECT_EQ(errors(), std::vector<std::string>{});
  BudgetType budget;
  budget.budget_df(10, "VOLUME", "L**3");
  // The new heads come first here and the old ones second, the reverse of sto_fc. The temporary
  // Heads live until the end of this statement.
  sto->sto_cq(flowja, Heads({1.0}).a, Heads({2.0}).a);
  sto->sto_bd(0, budget);
  // next_entry points one past the last row, so one less is the number of rows: only STO-SS is
  // there.
  ASSERT_EQ(budget.next_entry - 1, 1);
  EXPECT_EQ(budget.entry_names[0], "          STO-SS");
}

// ---- periods ---------------------------------------------------------------------------------

TEST_F(StoTest, PeriodStatesHoldUntilTheNextBlock) {
  *tdis().NPER = 4;
  // Periods 2 and 4 have no block and keep the state before them. Period 3 names both states, and
  // the later line wins, so the states run 1, 1, 0, 0.
  make(sto_file(
      "", constant_griddata(1, 1e-5, 0.1),
      "BEGIN PERIOD 1\n  STEADY-STATE\nEND PERIOD\nBEGIN PERIOD 3\n  STEADY-STATE\n  TRANSIENT\nEND PERIOD\n"));
  std::vector<int> states;
  for (int kper = 1; kper <= 4; ++kper) {
    *tdis().KPER = kper;
    sto->sto_rp();
    states.push_back(*model_iss);
  }
  EXPECT_EQ(states, (std::vector<int>{1, 1, 0, 0}));
  // With no block left to read, the next period is set to NPER + 1, here 4 + 1, which none of the
  // periods can reach.
  EXPECT_EQ(*sto->ionper, 5);
  EXPECT_EQ(section(" PROCESSING STORAGE PERIOD DATA", " STRESS PERIOD 1 IS STEADY-STATE"),
            (std::vector<std::string>{" PROCESSING STORAGE PERIOD DATA", " END PROCESSING STORAGE PERIOD DATA", "", "",
                                      " STRESS PERIOD 1 IS STEADY-STATE"}));
  const auto lst = listing();
  auto at = std::find(lst.begin(), lst.end(), " STRESS PERIOD 2 IS STEADY-STATE");
  // The lines below look around this position, so the test stops here if the line was not found.
  ASSERT_NE(at, lst.end());
  // Period 2 reads no block: only its state line, framed by empty lines.
  EXPECT_EQ(*(at - 1), "");
  EXPECT_EQ(*(at - 2), "");
  EXPECT_EQ(*(at - 3), "");
  EXPECT_EQ(*(at + 1), "");
  EXPECT_NE(std::find(lst.begin(), lst.end(), " STRESS PERIOD 3 IS TRANSIENT"), lst.end());
  EXPECT_NE(std::find(lst.begin(), lst.end(), " STRESS PERIOD 4 IS TRANSIENT"), lst.end());
}

TEST_F(StoTest, WithoutPeriodBlocksEveryPeriodIsTransient) {
  *tdis().NPER = 3;
  make(sto_file("", constant_griddata(1, 1e-5, 0.1)));
  for (int kper = 1; kper <= 3; ++kper) {
    *tdis().KPER = kper;
    sto->sto_rp();
    EXPECT_EQ(*model_iss, 0) << kper;
  }
  // Again NPER + 1 = 4, here because the file has no period block at all.
  EXPECT_EQ(*sto->ionper, 4);
}

class StoPeriodErrors : public StoTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(StoPeriodErrors, EndTheRunNamingTheFile) {
  const ErrorCase& c = GetParam();
  *tdis().NPER = 3;
  // Kept outside stop_status: these files pass creation, and the error has to come from reading a
  // period.
  make(sto_file("", constant_griddata(1, 1e-5, 0.1), c.text));
  const int status = stop_status([&] {
    // Runs through all the periods, since the block at fault may be met later than period 1: in
    // other_block the first period block is valid.
    for (int kper = 1; kper <= 3; ++kper) {
      *tdis().KPER = kper;
      sto->sto_rp();
    }
  });
  EXPECT_EQ(status, 2);
  EXPECT_EQ(errors(), c.errors);
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.sto")});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoPeriodErrors,
    ::testing::Values(ErrorCase{"unknown_tag",
                                "BEGIN PERIOD 1\n  STEADY\nEND PERIOD\n",
                                {"    Unknown STORAGE data tag: STEADY",
                                 "KEYWORDS OF THE PERIOD BLOCK: STEADY-STATE, TRANSIENT."}},
                      ErrorCase{"other_block",
                                "BEGIN PERIOD 1\nEND PERIOD\nBEGIN OPTIONS\nEND OPTIONS\n",
                                {"Error.  Looking for BEGIN PERIOD iper.  Found BEGIN OPTIONS instead."}}),
    [](const auto& info) { return std::string(info.param.name); });

// Blocks out of order end the run when the package is created, before any period is read.
TEST_F(StoTest, PeriodBlocksOutOfOrderEndTheRunAtCreation) {
  *tdis().NPER = 3;
  const int status = stop_status([&] {
    // No sto_rp is called, so the order of the blocks has to be checked within make().
    make(sto_file("", constant_griddata(1, 1e-5, 0.1), "BEGIN PERIOD 2\nEND PERIOD\nBEGIN PERIOD 1\nEND PERIOD\n"));
  });
  EXPECT_EQ(status, 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"PERIOD NUMBERS NOT INCREASING.  FOUND 1",
                                                "BUT LAST PERIOD BLOCK WAS ASSIGNED 2"}));
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.sto")});
}

// ---- terms, flows and budget -------------------------------------------------------------------

TEST_F(StoTest, CapacitiesOfSpecificStorageAndStorageCoefficient) {
  // Specific storage is multiplied by thickness and area: 0.001 * (10 - 4) * 50 = 0.3. A storage
  // coefficient already includes the thickness, so 0.001 * 50 = 0.05. Specific yield gives 0.2 *
  // 50 = 10. None of them is divided by the step length.
  EXPECT_DOUBLE_EQ(sto_ss_capacity(0, 10.0, 4.0, 50.0, 1e-3), 0.3);
  EXPECT_DOUBLE_EQ(sto_ss_capacity(1, 10.0, 4.0, 50.0, 1e-3), 0.05);
  EXPECT_DOUBLE_EQ(sto_sy_capacity(50.0, 0.2), 10.0);
}

// Input for one isolated cell and the head drop worked out by hand, independent of the package's
// own formulas.
struct PumpCase {
  const char* name;
  std::string options;
  int iconvert;
  double ss, sy;
  double drop;  // expected drop of the head for Q = -1 over a step of 10
};

class StoIsolatedCell : public StoTest, public ::testing::WithParamInterface<PumpCase> {};

// One cell pumped at Q = -1 for a step of 10: the storage terms alone balance the well.
TEST_P(StoIsolatedCell, HeadDropsByTheReleasedVolume) {
  const PumpCase& c = GetParam();
  make(sto_file(c.options, constant_griddata(c.iconvert, c.ss, c.sy)));
  *tdis().DELT = 10.0;
  const double q = -1.0;
  Heads hold({5.0}), hnew({5.0});
  // Old and new head are both 5, so the row holds the storage terms before any change. In the
  // convertible case the diagonal is -0.2 * 100 / 10 = -2 and the right-hand side -2 * 5 = -10.
  sto->sto_fc(1, hold.a, hnew.a, 1, amat, idxglo, rhs);
  // The row reads amat * h = rhs with inflows positive on the left, so a known flow Q moves to the
  // right as -Q. In the convertible case rhs goes from -10 to -9.
  rhs(1) += -q;  // the well's right-hand side
  // One cell has no neighbours, so a division solves the system: -9 / -2 = 4.5, a drop of 0.5.
  const double h = rhs(1) / amat(1);
  EXPECT_TRUE(test::near(5.0 - c.drop, h, 1e-12, 1e-12));
  Heads solved({h});
  // Computes the rates again from the solved head; storage has to give up exactly what the well
  // takes.
  sto->sto_cq(flowja, solved.a, hold.a);
  EXPECT_TRUE(test::near(-q, cell_flows(), 1e-12, 1e-12));
  // The storage rate also goes into the cell's diagonal position of flowja, where the flows of a
  // cell are summed.
  EXPECT_TRUE(test::near(-q, flowja(1), 1e-12, 1e-12));
  BudgetType budget;
  budget.budget_df(10, "VOLUME", "L**3");
  sto->sto_bd(0, budget);
  double in = 0.0, out = 0.0;
  // Adds up all the rows, as the release may be in the SS or the SY row depending on the case.
  for (int i = 1; i < budget.next_entry; ++i) {
    in += budget.rate_in(i);
    out += budget.rate_out(i);
  }
  EXPECT_TRUE(test::near(1.0, in, 1e-12, 1e-12));
  EXPECT_EQ(out, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoIsolatedCell,
                         ::testing::Values(
                             // Specific yield 0.2 over an area of 100: -Q dt / (SY A) = 0.5.
                             PumpCase{"convertible", "", 1, 0.0, 0.2, 0.5},
                             // Confined: -Q dt / (SS b A) = 10 / (0.01 * 10 * 100) = 1.
                             PumpCase{"confined", "", 0, 0.01, 0.0, 1.0},
                             // A storage coefficient does not scale with the thickness: 10 / (0.02 * 100) = 5.
                             PumpCase{"storage_coefficient", "  STORAGECOEFFICIENT\n", 0, 0.02, 0.0, 5.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Options and convertibility are the two inputs that choose the storage formula.
struct Formulation {
  const char* options;
  int iconvert;
};

// The storage terms put into the matrix row equal the rates of the flow calculation at the
// same heads, in every formulation and for heads on either side of the cell's top and bottom.
TEST_F(StoTest, MatrixTermsEqualTheStorageRatesAtTheSameHeads) {
  const std::vector<Formulation> forms = {
      {"", 0},
      {"", 1},
      {"  SS_CONFINED_ONLY\n", 1},
      {"  DEV_ORIGINAL_SPECIFIC_STORAGE\n", 1},
      {"  SS_CONFINED_ONLY\n  DEV_ORIGINAL_SPECIFIC_STORAGE\n", 1},
      {"  STORAGECOEFFICIENT\n", 1},
  };
  // Pairs of old and new head for a cell from 0 to 10: both inside, falling and rising through the
  // top, falling and rising through the bottom, both above, both below. Each branch on saturation
  // is met from both sides.
  const std::vector<std::pair<double, double>> heads = {{5.0, 4.0},  {12.0, 8.0},  {8.0, 12.0}, {3.0, -1.0},
                                                        {-2.0, 3.0}, {11.0, 12.0}, {-3.0, -1.0}};
  int k = 0;
  for (const auto& f : forms) {
    for (const auto& [ho, hn] : heads) {
      // Names the formulation and the heads in a failure message, which the loops would otherwise
      // hide.
      SCOPED_TRACE(std::string("options '") + f.options + "' iconvert " + std::to_string(f.iconvert) + " hold " +
                   std::to_string(ho) + " hnew " + std::to_string(hn));
      // row_inflow reads the whole row, so terms left from the round before would enter the
      // comparison.
      clear_system();
      // A new file name for each round; the grid made in the first one is used again.
      make(sto_file(f.options, constant_griddata(f.iconvert, 1e-3, 0.1)), "m" + std::to_string(++k) + ".sto");
      *tdis().DELT = 2.0;
      Heads hold({ho}), hnew({hn});
      sto->sto_fc(1, hold.a, hnew.a, 1, amat, idxglo, rhs);
      sto->sto_cq(flowja, hnew.a, hold.a);
      // Compared at the same new head that sto_fc was given, since the terms are built for that
      // head.
      EXPECT_TRUE(test::near(row_inflow(hn), cell_flows(), 1e-12, 1e-12));
      EXPECT_TRUE(test::near(cell_flows(), flowja(1), 1e-15, 1e-15));
      // The next round creates the package again for the same model name, so this one has to be
      // released first.
      sto->sto_da();
    }
  }
}

// With Newton the filled terms still give the rates at the iterate, and their diagonal is the
// derivative of the rates by the head.
TEST_F(StoTest, NewtonTermsAreTheDerivativeOfTheRates) {
  const std::vector<const char*> forms = {"", "  DEV_ORIGINAL_SPECIFIC_STORAGE\n", "  SS_CONFINED_ONLY\n",
                                          "  SS_CONFINED_ONLY\n  DEV_ORIGINAL_SPECIFIC_STORAGE\n"};
  // The new heads keep clear of 0 and 10, where the storage formula changes and a difference taken
  // across the point would not be the slope on either side.
  const std::vector<std::pair<double, double>> heads = {{5.0, 4.0}, {9.0, 2.5}, {3.0, 7.5}, {11.0, 13.0}};
  *model_inewton = 1;
  int k = 0;
  for (const char* f : forms) {
    for (const auto& [ho, hn] : heads) {
      SCOPED_TRACE(std::string("options '") + f + "' hold " + std::to_string(ho) + " hnew " + std::to_string(hn));
      clear_system();
      make(sto_file(f, constant_griddata(1, 1e-3, 0.1)), "m" + std::to_string(++k) + ".sto");
      *tdis().DELT = 2.0;
      Heads hold({ho}), hnew({hn});
      sto->sto_fc(1, hold.a, hnew.a, 1, amat, idxglo, rhs);
      // Has to follow sto_fc: the checks below are on the row as both calls leave it.
      sto->sto_fn(1, hold.a, hnew.a, 1, amat, idxglo, rhs);
      // Storage rate at any head with the old head fixed. Each call overwrites the package's
      // stored flows, which does no harm to amat and rhs.
      auto rate = [&](double h) {
        Heads x({h});
        sto->sto_cq(flowja, x.a, hold.a);
        return cell_flows();
      };
      const double e = 1e-6;
      EXPECT_TRUE(test::near(rate(hn), row_inflow(hn), 1e-10, 1e-10));
      // A central difference has no truncation error for a rate up to quadratic in the head, so
      // mostly rounding is left and 1e-6 is enough.
      EXPECT_TRUE(test::near((rate(hn + e) - rate(hn - e)) / (2.0 * e), amat(1), 1e-6, 1e-6));
      sto->sto_da();
    }
  }
}

TEST_F(StoTest, ConfinedOnlyCellBelowItsTopHasNoSpecificStorageDiagonal) {
  // Specific yield is zero, so the row holds specific storage alone.
  make(sto_file("  SS_CONFINED_ONLY\n", constant_griddata(1, 1e-3, 0.0)));
  *tdis().DELT = 2.0;
  // The head falls from 12 to 8 through the top at 10. Only the part from 12 to 10 is under
  // confined conditions.
  Heads hold({12.0}), hnew({8.0});
  sto->sto_fc(1, hold.a, hnew.a, 1, amat, idxglo, rhs);
  // Capacity divided by the step length: 0.001 * 100 * 10 / 2 = 0.5. The right-hand side is then
  // 0.5 * (10 - 12) = -1, an inflow of 1.
  const double rho1 = 1e-3 * 100.0 * 10.0 / 2.0;
  // The release ends at the top, so it no longer depends on the new head and the diagonal stays
  // zero.
  EXPECT_EQ(amat(1), 0.0);
  EXPECT_TRUE(test::near(rho1 * (10.0 - 12.0), rhs(1), 1e-14, 1e-14));
}

TEST_F(StoTest, SteadyPeriodAddsNothingAndReportsZeroRows) {
  make(sto_file("", constant_griddata(1, 1e-3, 0.1), "BEGIN PERIOD 1\n  STEADY-STATE\nEND PERIOD\n"));
  // make() leaves the model transient; the steady state takes effect only when the period is read.
  sto->sto_rp();
  ASSERT_EQ(*model_iss, 1);
  // The head drops by 1, which would release water in a transient period.
  Heads hold({5.0}), hnew({4.0});
  sto->sto_fc(1, hold.a, hnew.a, 1, amat, idxglo, rhs);
  sto->sto_fn(1, hold.a, hnew.a, 1, amat, idxglo, rhs);
  EXPECT_EQ(amat(1), 0.0);
  EXPECT_EQ(rhs(1), 0.0);
  // Values as if left from an earlier transient period: sto_cq has to clear them and not just skip
  // the cell.
  sto->strgss(1) = sto->strgsy(1) = 7.0;
  sto->sto_cq(flowja, hnew.a, hold.a);
  EXPECT_EQ(cell_flows(), 0.0);
  EXPECT_EQ(flowja(1), 0.0);
  BudgetType budget;
  budget.budget_df(10, "VOLUME", "L**3");
  sto->sto_bd(0, budget);
  // Both rows are entered even though the package is at rest.
  ASSERT_EQ(budget.next_entry - 1, 2);
  EXPECT_EQ(budget.entry_names[0], "          STO-SS");
  EXPECT_EQ(budget.entry_names[1], "          STO-SY");
  for (int i = 1; i <= 2; ++i) EXPECT_EQ(budget.rate_in(i) + budget.rate_out(i), 0.0);
}

TEST_F(StoTest, ZeroStepLengthInATransientPeriodEndsTheRun) {
  make(sto_file("", constant_griddata(1, 1e-3, 0.1)));
  *tdis().DELT = 0.0;
  Heads h({5.0});
  // make() has already returned, so the zero length is found when the terms are filled and not
  // when the input is read.
  EXPECT_EQ(stop_status([&] { sto->sto_fc(1, h.a, h.a, 1, amat, idxglo, rhs); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{"DETECTED TIME STEP LENGTH OF ZERO.  GWF STORAGE PACKAGE CANNOT BE "
                                               "USED UNLESS DELT IS NON-ZERO."});
}

TEST_F(StoTest, InactiveCellsTakeNoPart) {
  grid(1, 1, 2, 10.0, 10.0, {10.0, 10.0}, {0.0, 0.0});
  // Set before make(), which hands ibound to the package.
  ibound(2) = 0;
  make(sto_file("", constant_griddata(1, 1e-3, 0.1)));
  // Both cells get the same drop, so ibound is the only difference between them.
  Heads hold({5.0, 5.0}), hnew({4.0, 4.0});
  sto->sto_fc(1, hold.a, hnew.a, 1, amat, idxglo, rhs);
  sto->sto_cq(flowja, hnew.a, hold.a);
  // ia(n) is the position of the diagonal of row n in amat, so the two lines compare the diagonals
  // of the two cells.
  EXPECT_NE(amat(dis->con->ia(1)), 0.0);
  EXPECT_EQ(amat(dis->con->ia(2)), 0.0);
  EXPECT_EQ(rhs(2), 0.0);
  EXPECT_GT(sto->strgsy(1), 0.0);
  EXPECT_EQ(sto->strgsy(2) + sto->strgss(2), 0.0);
}

TEST_F(StoTest, BudgetRowsSplitInflowAndOutflow) {
  grid(1, 1, 2, 10.0, 10.0, {10.0, 10.0}, {0.0, 0.0});
  make(sto_file("", constant_griddata(1, 1e-3, 0.1)));
  *tdis().DELT = 2.0;
  // Equal and opposite changes: a net sum would cancel to zero, so the rows have to keep inflow
  // and outflow apart.
  Heads hold({5.0, 5.0}), hnew({4.0, 6.0});  // cell 1 releases, cell 2 takes in
  sto->sto_cq(flowja, hnew.a, hold.a);
  BudgetType budget;
  budget.budget_df(10, "VOLUME", "L**3");
  sto->sto_bd(0, budget);
  ASSERT_EQ(budget.next_entry - 1, 2);
  EXPECT_EQ(trim(budget.row_labels[0]), "STORAGE");
  // SY: rho2 * THK * dS = 0.1 * 100 / 2 * 10 * 0.1 = 5 each way.
  EXPECT_TRUE(test::near(5.0, budget.rate_in(2), 1e-12, 1e-12));
  EXPECT_TRUE(test::near(5.0, budget.rate_out(2), 1e-12, 1e-12));
  // The cumulative volume is the rate times the step length: 5 * 2 = 10.
  EXPECT_TRUE(test::near(10.0, budget.cumulative_in(2), 1e-12, 1e-12));
  // Row 1 is specific storage, row 2 specific yield.
  EXPECT_GT(budget.rate_in(1), 0.0);
  EXPECT_GT(budget.rate_out(1), 0.0);
}

TEST_F(StoTest, SavedRecordsReadBack) {
  grid(1, 1, 2, 10.0, 10.0, {10.0, 10.0}, {0.0, 0.0});
  make(sto_file("  SAVE_FLOWS\n", constant_griddata(1, 1e-3, 0.1)));
  *tdis().DELT = 2.0;
  Heads hold({5.0, 5.0}), hnew({4.0, 6.0});
  sto->sto_cq(flowja, hnew.a, hold.a);
  const int u = open_out("model.cbc");
  sto->sto_save_model_flows(0, u);  // output control does not ask: nothing written
  sto->sto_save_model_flows(1, u);
  // Closed before reading, so that everything written has reached the file.
  unit_close(u);
  BudgetFileReaderType r;
  r.unit = open_in("model.cbc");
  for (const char* text : {"          STO-SS", "          STO-SY"}) {
    ASSERT_TRUE(r.bfr_read_record());
    EXPECT_EQ(r.text, text);
    // The record's name decides which array it is compared with.
    const Array1<double>& want = std::string(text).find("SS") != std::string::npos ? sto->strgss : sto->strgsy;
    // Exact equality is right here: the binary file holds the same doubles that sto_cq computed.
    EXPECT_EQ(r.flows, (std::vector<double>{want(1), want(2)}));
  }
  // Two records and no more, which also shows that the call with 0 wrote none.
  EXPECT_FALSE(r.bfr_read_record());
}

TEST_F(StoTest, NoSavedRecordsWithoutABinaryUnit) {
  // No SAVE_FLOWS, so ipakcb stays 0, and no SY, so there is one array to save at most.
  make(sto_file("", "  ICONVERT\n    CONSTANT 0\n  SS\n    CONSTANT 1e-5\n"));
  const int u = open_out("model.cbc");
  sto->sto_save_model_flows(1, u);  // IPAKCB 0
  *sto->ipakcb = -1;
  sto->sto_save_model_flows(1, u);  // the model's unit: STO-SS only
  unit_close(u);
  BudgetFileReaderType r;
  r.unit = open_in("model.cbc");
  ASSERT_TRUE(r.bfr_read_record());
  EXPECT_EQ(r.text, "          STO-SS");
  // The single record accounts for both calls: the first wrote nothing, and the second wrote no
  // STO-SY.
  EXPECT_FALSE(r.bfr_read_record());
}

TEST_F(StoTest, DeallocationReleasesEverythingButTheModelsFlag) {
  make(sto_file("", constant_griddata(1, 1e-3, 0.1)));
  // Releases the package's own memory, but the steady flag belongs to the model and is only let go
  // of.
  sto->sto_da();
  EXPECT_EQ(sto->iss, nullptr);
  EXPECT_EQ(sto->ss.data(), nullptr);
  EXPECT_EQ(sto->id, nullptr);
  int* iss = nullptr;
  // Looks the flag up by name in the model's memory: it is still there at the same address.
  mem_setptr(iss, "ISS", "GWF");
  EXPECT_EQ(iss, model_iss);
}

// ---- the flow model's part -----------------------------------------------------------------------

class StoInModel : public test::GwfFixture {
 protected:
  // The base class goes first. The shipped creators go into a local table and only the STO6 entry
  // is copied over, so the other packages stay as the base fixture registered them. The call at()
  // throws if STO6 is not among the shipped ones.
  void SetUp() override {
    GwfFixture::SetUp();
    GwfPackageFactory shipped;
    gwf_package_factory_fill(shipped);
    gwf_package_factory()["STO6"] = shipped.at("STO6");
  }
};

TEST_F(StoInModel, ListedStorageIsCreatedAndMakesTheModelTransient) {
  write_model(std::string(kRequired) + "  STO6 gwf.sto\n");
  dir.write("gwf.sto", "BEGIN GRIDDATA\n  ICONVERT\n    CONSTANT 0\n  SS\n    CONSTANT 1e-5\nEND GRIDDATA\n");
  GwfModelType& m = create();
  ASSERT_TRUE(m.sto);
  // A listed file gets a unit number above 0; an unlisted one keeps 0.
  EXPECT_GT(*m.insto, 0);
  EXPECT_EQ(*m.sto.get()->inunit, *m.insto);
  EXPECT_EQ(m.sto->memoryPath, "GWF_1/STO");
  // Creating the model leaves it steady. The flag turns transient only in the calls below.
  EXPECT_EQ(*m.iss, 1);
  m.model_df();
  m.model_ar();
  EXPECT_EQ(*m.iss, 0);
  // Package and model share one flag, so a period read by the package changes the whole model.
  EXPECT_EQ(m.sto.get()->iss, m.iss);
  m.model_da();
}

TEST_F(StoInModel, UnlistedStorageIsCreatedWithoutInputAndReleased) {
  write_model(kRequired);
  GwfModelType& m = create();
  ASSERT_TRUE(m.sto);
  // The object exists even without an input file, and unit 0 tells the model that it is not in
  // use.
  EXPECT_EQ(*m.sto.get()->inunit, 0);
  m.model_df();
  m.model_ar();
  // Without storage input the model stays steady through both calls.
  EXPECT_EQ(*m.iss, 1);
  m.model_da();
  // The scalars of an unused package are released too, as they were allocated at creation.
  EXPECT_EQ(m.sto.get()->id, nullptr);
}

}  // namespace
}  // namespace qv
