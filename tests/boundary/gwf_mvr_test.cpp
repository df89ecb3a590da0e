/*
 * Runs the water mover against two small packages, a drain that provides water and an injector
 * that receives it, registered in the memory manager as a model would leave them. A test composes
 * an input file as text, creates the mover on it and allocates and reads, then steps through
 * stress periods in rising order. Iterations follow, then the budget call, then the budget
 * summary, since later calls use what earlier ones stored. Results are checked in the package
 * buffers, the budget object, the budget table and the listing. Parameterised tables cover the
 * convergence override and the input errors that end the run.
 */
#include "boundary/gwf_mvr.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "simulation/tdis.hpp"
#include "utilities/constants.hpp"
#include "utilities/input_fixture.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv {
namespace {

// Each argument must be empty or end in a newline, because the next END line is appended directly
// to it. Periods go in whole, with their own BEGIN and END lines, and may be left out to get a
// file without movers.
std::string mover_text(const std::string& options, const std::string& dims, const std::string& packages,
                       const std::string& periods = "") {
  return "BEGIN OPTIONS\n" + options + "END OPTIONS\nBEGIN DIMENSIONS\n" + dims + "END DIMENSIONS\nBEGIN PACKAGES\n" +
         packages + "END PACKAGES\n" + periods;
}

// Two packages give 2 x 2 = 4 provider and receiver pairs, the number the tests expect for maxcomb
// and for the budget terms.
const char* kDims = "  MAXMVR 3\n  MAXPACKAGES 2\n";
const char* kPackages = "  DRN-1\n  INJ-1\n";

// The packages of model GWF as the mover finds them through the memory manager: DRN-1 with two
// providers and INJ-1 with two receivers (both with MOVER), CHD-1 without MOVER and NPF, a
// package that has no mover option at all. The time state has four periods.
class WaterMover : public test::InputFixture {
 protected:
  PackageMoverType drn, inj;
  // Stays null until make() runs and is null again after an error test, so TearDown has to check
  // it.
  std::unique_ptr<GwfMvrType> mvr;

  void SetUp() override {
    InputFixture::SetUp();
    // Has to come before the assignments below, which write through the pointers it allocates.
    tdis_allocate_scalars();
    *tdis().NPER = 4;
    *tdis().DELT = 1.0;
    *tdis().KSTP = 1;
    // Both names that make() can give the mover's parent get these scalars, so the same setup
    // serves a model mover and an exchange mover.
    for (const char* parent : {"GWF", "GWF-GWF_1"}) {
      for (const char* name : {"IPRPAK", "IPRFLOW", "INEWTON", "IPAKCB"}) scalar(name, parent, 0);
    }
    // The first element is spelled std::pair to fix the type of the list; the bare braces after it
    // convert to that type.
    for (const auto& [path, imover] : {std::pair{"GWF/DRN-1", 1}, {"GWF/INJ-1", 1}, {"GWF/CHD-1", 0}}) {
      scalar("ID", path, 1);
      scalar("IMOVER", path, imover);
    }
    // NPF has an ID but no IMOVER. That sets it apart from CHD-1, whose IMOVER is 0, and from
    // LAK-1, which has no entry at all; the error table expects a different message for each of
    // the three.
    scalar("ID", "GWF/NPF", 1);
    drn.pakmvr_ar(2, 0, "GWF/DRN-1");
    inj.pakmvr_ar(0, 2, "GWF/INJ-1");
  }
  // The mover is deallocated while the fixture's environment still stands, so the base TearDown
  // comes last.
  void TearDown() override {
    if (mvr) mvr->mvr_da();
    mvr.reset();
    InputFixture::TearDown();
  }
  // The local pointer is dropped on return; from then on the value is reached through the memory
  // manager by name and path.
  static void scalar(const char* name, const char* path, int value) {
    int* p = nullptr;
    mem_allocate(p, name, path);
    *p = value;
  }
  // Creates the mover on the text and runs its allocate-and-read phase.
  void make(const std::string& text, std::optional<int> iexg = std::nullopt) {
    // The file name matters: the error tests expect the closing read error to name gwf.mvr.
    const int u = open_input("gwf.mvr", text);
    // A value in iexg makes this an exchange mover and changes its parent name, so its memory path
    // becomes GWF-GWF_1/MVR instead of GWF/MVR.
    mvr_cr(mvr, iexg ? "GWF-GWF_1" : "GWF", u, LST, nullptr, iexg);
    mvr->mvr_ar();
  }
  // Call with rising numbers starting at 1, since the mover reads its file forward and compares
  // KPER with the period of the block it found.
  void period(int kper) {
    *tdis().KPER = kper;
    mvr->mvr_rp();
  }
  // One outer iteration: the drain offered `offers` in the last one; the mover moves them.
  void iterate(double offer1, double offer2) {
    // The order matters: offers are added after the drain's pakmvr_fc and before its pakmvr_cf,
    // and the mover runs once both packages are prepared. Offers do not pile up between calls:
    // after 3, 5 and 7 the cumulative test still expects a rate of 7.
    drn.pakmvr_fc();
    drn.pakmvr_accumulate_qformvr(1, offer1);
    drn.pakmvr_accumulate_qformvr(2, offer2);
    drn.pakmvr_cf();
    inj.pakmvr_cf();
    mvr->mvr_fc();
  }
  // Compares whole lines, so leading blanks and the padding of numbers count.
  bool in_listing(const std::string& line) {
    const auto l = listing();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
};

TEST_F(WaterMover, ReadsItsBlocksAndKeepsThePeriodsMoversUntilTheNextBlock) {
  make(mover_text("  PRINT_INPUT\n", kDims, kPackages,
                  "BEGIN PERIOD 1\n  DRN-1 1 INJ-1 1 FACTOR 0.5\n  DRN-1 2 INJ-1 2 UPTO 10\nEND PERIOD\n"
                  "BEGIN PERIOD 3\n  DRN-1 2 INJ-1 1 EXCESS 1.0\nEND PERIOD\n"));
  EXPECT_EQ(*mvr->maxmvr, 3);
  EXPECT_EQ(*mvr->maxpackages, 2);
  EXPECT_EQ(*mvr->maxcomb, 4);
  EXPECT_EQ(mvr->package_paths, (std::vector<std::string>{"GWF/DRN-1", "GWF/INJ-1"}));
  EXPECT_EQ(trim(mvr->package_names[1]), "INJ-1");
  EXPECT_EQ(mvr->memoryPath, "GWF/MVR");
  for (const char* n :
       {"IBUDGETOUT", "MAXMVR", "MAXPACKAGES", "MAXCOMB", "NMVR", "IEXGMVR", "IMODELNAMES", "IENTRIES"}) {
    MemoryType* mt = nullptr;
    bool found = false;
    mem_get_record(n, "GWF/MVR", mt, found, false);
    EXPECT_TRUE(found) << n;
  }

  period(1);
  EXPECT_EQ(*mvr->nmvr, 2);
  // Entries are counted per pair, at (provider - 1) * 2 + (receiver - 1) from zero. DRN-1 to INJ-1
  // is (1 - 1) * 2 + (2 - 1) = 1, so both movers land in the second slot.
  EXPECT_EQ(std::vector<int>(mvr->ientries.begin(), mvr->ientries.end()), (std::vector<int>{0, 2, 0, 0}));
  EXPECT_TRUE(in_listing("  READING WATER MOVERS FOR PERIOD 1"));
  EXPECT_TRUE(in_listing("    FROM PACKAGE: GWF/DRN-1 FROM ID: 2"));
  EXPECT_TRUE(in_listing(" END OF DATA FOR PERIOD      1"));
  EXPECT_TRUE(in_listing("    2 MOVERS READ FOR PERIOD 1"));

  // The next block in the file is for period 3, so the two movers of period 1 stay in force.
  period(2);
  EXPECT_EQ(*mvr->nmvr, 2);
  EXPECT_TRUE(in_listing(" REUSING MVRS FROM LAST STRESS PERIOD"));

  // A new block replaces the earlier movers instead of adding to them: one mover, not three.
  period(3);
  EXPECT_EQ(*mvr->nmvr, 1);
  EXPECT_EQ(std::vector<int>(mvr->ientries.begin(), mvr->ientries.end()), (std::vector<int>{0, 1, 0, 0}));
  period(4);
  // With NPER at 4 the value is 4 + 1 = 5, a period the run never reaches, so the last movers stay
  // in force to the end.
  EXPECT_EQ(*mvr->ionper, 5);  // the file ended: no further block is sought
  EXPECT_EQ(*mvr->nmvr, 1);
}

// The moved rates reach the receiver's buffers, the budget object (one term per package pair,
// flows negative, the provider under its reporting number) and the budget table (IN is what the
// mover took from a package, OUT what it gave).
TEST_F(WaterMover, MovesWaterAndReportsItInItsBudgets) {
  make(mover_text("", kDims, kPackages,
                  "BEGIN PERIOD 1\n  DRN-1 1 INJ-1 1 FACTOR 0.5\n  DRN-1 2 INJ-1 2 UPTO 10\nEND PERIOD\n"));
  period(1);
  // Affects reporting only: water is still taken from provider 2, as qtomvr(2) shows, but the
  // budget term lists it as 1.
  drn.iprmap(2) = 1;  // an owner may report a provider under another number
  // FACTOR 0.5 takes 0.5 * 6 = 3 from the first provider. UPTO 10 is capped by what is offered, so
  // the second gives min(10, 4) = 4.
  iterate(6.0, 4.0);
  EXPECT_EQ(mvr->movers[0].rate_provided, 3.0);
  EXPECT_EQ(mvr->movers[1].rate_provided, 4.0);
  EXPECT_EQ(inj.qfrommvr(1), 3.0);
  EXPECT_EQ(inj.qfrommvr(2), 4.0);
  EXPECT_EQ(drn.qformvr(1), 3.0);  // left over
  EXPECT_EQ(drn.qtomvr(2), 4.0);

  mvr->mvr_bd();
  const auto& terms = mvr->budget_object->terms;
  ASSERT_EQ(terms.size(), 4u);
  // A term exists for each of the four pairs, even those without movers; just the DRN-1 to INJ-1
  // pair has entries.
  for (int k : {0, 2, 3}) EXPECT_EQ(terms[static_cast<std::size_t>(k)].entry_count, 0) << k;
  const BudgetTermType& t = terms[1];
  EXPECT_EQ(trim(t.term_text), "MOVER-FLOW");
  EXPECT_EQ(trim(t.source_package), "DRN-1");
  EXPECT_EQ(trim(t.target_package), "INJ-1");
  ASSERT_EQ(t.entry_count, 2);
  EXPECT_EQ(t.budterm_get_id1(1), 1);
  EXPECT_EQ(t.budterm_get_id1(2), 1);
  // The receiver keeps its own number; the remapping above applies to the provider side.
  EXPECT_EQ(t.budterm_get_id2(2), 2);
  EXPECT_EQ(t.budterm_get_flow(1), -3.0);
  EXPECT_EQ(t.budterm_get_flow(2), -4.0);

  mvr->mvr_ot_bdsummary();
  const BudgetType& b = mvr->budget;
  // Rows follow the PACKAGES block: 1 is DRN-1, with 3 + 4 = 7 taken from it, and 2 is INJ-1,
  // which was given the same 7.
  EXPECT_EQ(b.rate_in(1), 7.0);
  EXPECT_EQ(b.rate_out(1), 0.0);
  EXPECT_EQ(b.rate_in(2), 0.0);
  EXPECT_EQ(b.rate_out(2), 7.0);
  EXPECT_TRUE(in_listing("  WATER MOVER BUDGET FOR ENTIRE MODEL AT END OF TIME STEP    1, STRESS PERIOD   1"));
}

// The budget table adds every step's moved volume to its cumulative column, whether or not the
// step's table is printed: three steps of 1, 2 and 4 moving 3, 5 and 7, one table at the end.
TEST_F(WaterMover, BudgetTableCumulatesEveryStepPrintedOrNot) {
  make(mover_text("", kDims, kPackages, "BEGIN PERIOD 1\n  DRN-1 1 INJ-1 1 FACTOR 1.0\nEND PERIOD\n"));
  period(1);
  double moved = 0.0;
  for (const auto& [delt, offer] : {std::pair{1.0, 3.0}, {2.0, 5.0}, {4.0, 7.0}}) {
    *tdis().DELT = delt;
    iterate(offer, 0.0);
    mvr->mvr_bd();
    // Volume is rate times step length: 1 * 3 + 2 * 5 + 4 * 7 = 41.
    moved += delt * offer;
  }
  // Called once, after the last step, so the volumes of the first two steps must have been added
  // without it.
  mvr->mvr_ot_bdsummary();
  // The rate column holds the last step alone, 7, while the cumulative column holds 41.
  EXPECT_EQ(mvr->budget.rate_in(1), 7.0);
  EXPECT_EQ(mvr->budget.cumulative_in(1), moved);
  EXPECT_EQ(mvr->budget.cumulative_out(2), moved);
  EXPECT_EQ(mvr->budget.cumulative_out(1), 0.0);
}

TEST_F(WaterMover, WithoutMoversNothingMovesAndTheReportsAreEmpty) {
  make(mover_text("  PRINT_FLOWS\n", kDims, kPackages));
  period(1);
  EXPECT_EQ(*mvr->nmvr, 0);
  EXPECT_EQ(*mvr->ionper, 5);
  iterate(6.0, 4.0);
  EXPECT_EQ(inj.qfrommvr(1), 0.0);
  EXPECT_EQ(drn.qtomvr(1), 0.0);
  int icnvg = 1, ipak = 0;
  std::string cpak;
  double dpak = 0.0;
  // First iteration with the convergence flag set, which would force another iteration if there
  // were movers; with none, dpak stays as it was.
  mvr->mvr_cc(0, 1, 0, icnvg, cpak, ipak, dpak);
  EXPECT_EQ(dpak, 0.0);
  mvr->mvr_bd();
  for (const auto& t : mvr->budget_object->terms) EXPECT_EQ(t.entry_count, 0);
  mvr->mvr_ot_print_flows(0, 1);
  mvr->mvr_ot_bdsummary();
  EXPECT_EQ(mvr->budget.rate_in(1), 0.0);
  EXPECT_EQ(mvr->budget.rate_out(2), 0.0);
}

// One row of the convergence table: movers decides whether the file has a period block, and forced
// is whether the mover is expected to demand another iteration.
struct CcCase {
  const char* label;
  bool movers;
  int kiter;
  int icnvg;
  bool forced;
};

// Adds the parameter through WithParamInterface because WaterMover already brings the test base
// class; TestWithParam would bring a second one.
class WaterMoverConvergence : public WaterMover, public ::testing::WithParamInterface<CcCase> {};

TEST_P(WaterMoverConvergence, ClearsAFirstIterationConvergence) {
  const CcCase& c = GetParam();
  make(mover_text("", kDims, kPackages, c.movers ? "BEGIN PERIOD 1\n  DRN-1 1 INJ-1 1 FACTOR 1.0\nEND PERIOD\n" : ""));
  period(1);
  // Recognisable starting values, so that an output the mover leaves alone can be told from one it
  // writes.
  int icnvg = c.icnvg, ipak = 7;
  std::string cpak = "before";
  double dpak = 0.25;
  mvr->mvr_cc(0, c.kiter, 0, icnvg, cpak, ipak, dpak);
  EXPECT_EQ(dpak, c.forced ? DNODATA : 0.25);
  EXPECT_EQ(cpak, c.forced ? "MVR" : "before");
  EXPECT_EQ(ipak, 7);
  EXPECT_EQ(icnvg, c.icnvg);  // the solution clears its own flag from the change
  EXPECT_EQ(in_listing(" MOVER PACKAGE REQUIRES AT LEAST TWO OUTER ITERATIONS. CONVERGE FLAG HAS BEEN RESET TO FALSE."),
            c.forced);
}

// The first row meets all three conditions: movers present, first outer iteration, flag set. Each
// other row breaks exactly one of them. Labels become test names, so they must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, WaterMoverConvergence,
                         ::testing::Values(CcCase{"first_converged", true, 1, 1, true},
                                           CcCase{"second_iteration", true, 2, 1, false},
                                           CcCase{"first_not_converged", true, 1, 0, false},
                                           CcCase{"no_movers", false, 1, 1, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// Package names are given in mixed case, yet the paths come out in upper case. Period lines carry
// a model name before each package too.
TEST_F(WaterMover, ExchangeMoverReadsTheModelOfEveryPackage) {
  make(mover_text("  MODELNAMES\n", kDims, "  GWF DRN-1\n  gwf inj-1\n",
                  "BEGIN PERIOD 1\n  GWF DRN-1 2 GWF INJ-1 1 THRESHOLD 1.0\nEND PERIOD\n"),
       1);
  EXPECT_EQ(mvr->memoryPath, "GWF-GWF_1/MVR");
  EXPECT_EQ(mvr->package_paths, (std::vector<std::string>{"GWF/DRN-1", "GWF/INJ-1"}));
  period(1);
  iterate(0.0, 1.5);
  // THRESHOLD moves the threshold itself once the offer reaches it: 1.0, neither the 1.5 offered
  // nor the 0.5 above it.
  EXPECT_EQ(inj.qfrommvr(1), 1.0);
}

// One faulty input and the messages it must leave. Errors are compared as whole strings, blanks
// included.
struct BadFile {
  const char* label;
  std::string text;
  int last_period;  // periods read before the error (0: allocate and read only)
  std::optional<int> iexg;
  std::string error;    // the last error stored, or the one before `names`
  std::string names{};  // the line listing the names taken there, when the error has one
};

class WaterMoverErrors : public WaterMover, public ::testing::WithParamInterface<BadFile> {};

TEST_P(WaterMoverErrors, EndTheRunNamingTheMoverFile) {
  const BadFile& c = GetParam();
  // The file is read inside the callable, so the stop may come from make() or from a later period;
  // status 2 is expected either way.
  EXPECT_EQ(stop_status([&] {
              make(c.text, c.iexg);
              for (int k = 1; k <= c.last_period; ++k) period(k);
            }),
            2);
  const auto e = errors();
  ASSERT_FALSE(e.empty());
  if (c.names.empty()) {
    EXPECT_EQ(e.back(), c.error);
  } else {
    // Where a line of valid names follows, it is the last error stored and the message itself is
    // the one before it.
    ASSERT_GE(e.size(), 2u);
    EXPECT_EQ(e[e.size() - 2], c.error);
    EXPECT_EQ(e.back(), c.names);
  }
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("gwf.mvr")});
  // Leaves the pointer null, so TearDown skips mvr_da on a mover that may have stopped halfway
  // through its setup.
  mvr.reset();  // the run ended; nothing to release phase by phase
}

// Holds a single mover, enough to exceed a MAXMVR of 0: zero is accepted as a dimension, unlike a
// missing MAXMVR, and the error comes when the line is read.
const std::string kPeriod1 = "BEGIN PERIOD 1\n  DRN-1 1 INJ-1 1 FACTOR 1.0\nEND PERIOD\n";

// Rows with last_period 0 must fail while allocating and reading. The decreasing case runs to
// period 4 because the block for period 2 is sought only once period 3 has been used. Rows without
// names rely on that member's empty default, which makes the test look for the message in last
// place.
INSTANTIATE_TEST_SUITE_P(
    Table, WaterMoverErrors,
    ::testing::Values(
        BadFile{"no_dimensions", "BEGIN OPTIONS\nEND OPTIONS\n", 0, std::nullopt,
                "Required DIMENSIONS block not found."},
        BadFile{"no_packages", "BEGIN DIMENSIONS\n  MAXMVR 1\n  MAXPACKAGES 1\nEND DIMENSIONS\n", 0, std::nullopt,
                "ERROR.  REQUIRED PACKAGES BLOCK NOT FOUND."},
        BadFile{"fewer_packages", mover_text("", kDims, "  DRN-1\n"), 0, std::nullopt,
                "ERROR.  NUMBER OF PACKAGES (1) DOES NOT EQUAL MAXPACKAGES (2)."},
        BadFile{"more_packages", mover_text("", "  MAXMVR 1\n  MAXPACKAGES 1\n", kPackages), 0, std::nullopt,
                "ERROR.  MAXPACKAGES NOT SET LARGE ENOUGH."},
        BadFile{"no_maxmvr", mover_text("", "  MAXPACKAGES 2\n", kPackages), 0, std::nullopt,
                " MAXMVR was not specified or was specified incorrectly."},
        BadFile{"no_maxpackages", mover_text("", "  MAXMVR 2\n", kPackages), 0, std::nullopt,
                " MAXPACKAGES was not specified or was specified incorrectly."},
        BadFile{"option", mover_text("  PRINT_EVERYTHING\n", kDims, kPackages), 0, std::nullopt,
                "    Unknown MVR option: PRINT_EVERYTHING",
                "KEYWORDS OF THE OPTIONS BLOCK: PRINT_INPUT, PRINT_FLOWS, MODELNAMES, BUDGET."},
        BadFile{"dimension", mover_text("", "  NMVR 2\n", kPackages), 0, std::nullopt,
                "    Unknown MVR dimension: NMVR", "KEYWORDS OF THE DIMENSIONS BLOCK: MAXMVR, MAXPACKAGES."},
        BadFile{"budget_without_fileout", mover_text("  BUDGET FILE x.bud\n", kDims, kPackages), 0, std::nullopt,
                "OPTIONAL BUDGET KEYWORD MUST BE FOLLOWED BY FILEOUT"},
        BadFile{"model_names", mover_text("  MODELNAMES\n", kDims, kPackages), 0, std::nullopt,
                "    MODELNAMES CANNOT BE SPECIFIED UNLESS THE MOVER PACKAGE IS FOR AN EXCHANGE."},
        BadFile{"exchange_without_model_names", mover_text("", kDims, "  GWF DRN-1\n  GWF INJ-1\n"), 0, 1,
                "    ****ERROR. MODELNAMES OPTION MUST BE SPECIFIED BECAUSE MOVER PACKAGE IS FOR AN EXCHANGE."},
        BadFile{"without_mover", mover_text("", kDims, "  DRN-1\n  CHD-1\n"), 0, std::nullopt,
                "ERROR.  MODEL AND PACKAGE \"GWF/CHD-1\" DOES NOT HAVE MOVER SPECIFIED IN OPTIONS BLOCK."},
        BadFile{"not_a_mover_package", mover_text("", kDims, "  DRN-1\n  NPF\n"), 0, std::nullopt,
                "ERROR.  MODEL AND PACKAGE \"GWF/NPF\" IS NOT A PACKAGE THAT CAN MOVE WATER."},
        BadFile{"no_such_package", mover_text("", kDims, "  DRN-1\n  LAK-1\n"), 0, std::nullopt,
                "ERROR.  MODEL AND PACKAGE \"GWF/LAK-1\" DOES NOT EXIST.",
                "PACKAGES WITH THE MOVER OPTION: GWF/DRN-1, GWF/INJ-1."},
        BadFile{"exchange_no_such_package", mover_text("  MODELNAMES\n", kDims, "  GWF DRN-1\n  OTHER INJ-1\n"), 0, 1,
                "ERROR.  MODEL AND PACKAGE \"OTHER/INJ-1\" DOES NOT EXIST.",
                "PACKAGES WITH THE MOVER OPTION: GWF/DRN-1, GWF/INJ-1."},
        BadFile{"name_too_long", mover_text("", kDims, "  DRN-1\n  A_NAME_OF_NINETEEN\n"), 0, std::nullopt,
                "ERROR.  MODEL AND PACKAGE \"GWF/A_NAME_OF_NINETEEN\" DOES NOT EXIST.",
                "PACKAGES WITH THE MOVER OPTION: GWF/DRN-1, GWF/INJ-1."},
        BadFile{"listed_twice", mover_text("", kDims, "  DRN-1\n  drn-1\n"), 0, std::nullopt,
                "ERROR.  PACKAGE LISTED MORE THAN ONCE: GWF/DRN-1"},
        BadFile{"maxmvr_zero", mover_text("", "  MAXMVR 0\n  MAXPACKAGES 2\n", kPackages, kPeriod1), 1, std::nullopt,
                "    MOVERS EXCEED MAXMVR ON LINE: DRN-1 1 INJ-1 1 FACTOR 1.0"},
        BadFile{"periods_decreasing",
                mover_text("", kDims, kPackages, "BEGIN PERIOD 3\nEND PERIOD\nBEGIN PERIOD 2\nEND PERIOD\n"), 4,
                std::nullopt, "BUT LAST PERIOD BLOCK WAS ASSIGNED 3"},
        BadFile{"other_block", mover_text("", kDims, kPackages, "BEGIN MOVERS 1\nEND MOVERS\n"), 1, std::nullopt,
                "Error: Required block \"PERIOD\" not found. Found block \"MOVERS\" instead."},
        BadFile{"unlisted_in_line",
                mover_text("", kDims, kPackages, "BEGIN PERIOD 1\n  DRN-1 1 MAW-1 1 UPTO 1\nEND PERIOD\n"), 1,
                std::nullopt, "NO PACKAGE NAMED GWF/MAW-1 IN THE PACKAGES BLOCK OF THE MVR FILE.",
                "PACKAGES OF THE MVR PACKAGES BLOCK: GWF/DRN-1, GWF/INJ-1."}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv
