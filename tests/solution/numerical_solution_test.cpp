/*
 * Drives a nonlinear solution over small chain models and exchanges, from its IMS6 input text to
 * finished time steps, and judges it by its public state, the recorded order of model calls and
 * the exact text of the listing. Most tests define the solution, let sln_ar read the input and
 * then run a step; others fill the matrix or the iterate by hand and call one stage alone, such as
 * sln_underrelax, sln_backtracking or sln_solve_linear. The closing tests go through run_main with
 * input files in a temporary directory. Simulation state outlives a single case, so a loop over
 * several inputs starts each pass with restart or run_state_reset.
 */
#include "solution/numerical_solution.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "run/run_driver.hpp"
#include "run/sim_create.hpp"
#include "solution/solution_doubles.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/table.hpp"

namespace qv {
namespace {

using test::SlnChainModel;

// Fixture of the tests that hold the solution object directly. define leaves the IMS6 blocks
// unread, which is why a test that expects bad input calls define first and then wraps
// sln->sln_ar() in stops.
class NumericalSolution : public test::SlnFixture {
 protected:
  // The listing lines from the first that equals `from` (none when absent).
  std::vector<std::string> listing_from(const std::string& from) {
    const std::vector<std::string> l = listing();
    // The match is on the whole line, blanks included, so a heading with one more trailing blank
    // is not found. The result is then empty, and callers assert a minimum size before they index
    // into it.
    auto it = std::find(l.begin(), l.end(), from);
    return std::vector<std::string>(it, l.end());
  }
  int count_in(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
  }
  // Status of the run stopped inside f (-1 when it goes on).
  int stops(const std::function<void()>& f) { return stop_status(f); }
};

// ---------------------------------------------------------------------------------------------
// Set-up: creation, define, the IMS6 file.

TEST_F(NumericalSolution, CreationNamesTheSolutionAndOpensItsFile) {
  add_model("GWF_1", 3);
  NumericalSolutionType& s = define("");
  EXPECT_EQ(s.name, "SLN_1");
  EXPECT_EQ(s.memoryPath, "SLN_1");
  EXPECT_EQ(*s.ID, 1);
  EXPECT_GE(*s.IU, 1000);
  EXPECT_EQ(unit_file_name(*s.IU), "sim.ims");
  EXPECT_EQ(solution_list().list_count(), 1);
  EXPECT_EQ(sln_get_from_list(solution_list(), 1), &s);
  const std::vector<std::string> l = listing();
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[0], "");
  // The trailing blanks belong to the expected text: the name is written in a padded field, and
  // the comparison is exact.
  EXPECT_EQ(l[1], " Creating solution: SLN_1           ");
}

TEST_F(NumericalSolution, NoBlocksGiveTheSimpleDefaults) {
  add_model("GWF_1", 3);
  NumericalSolutionType& s = read("");
  EXPECT_EQ(sim_count_errors(), 0);
  EXPECT_EQ(*s.DVCLOSE, 0.001);
  EXPECT_EQ(*s.MXITER, 25);
  EXPECT_EQ(*s.NONMETH, 0);
  EXPECT_EQ(*s.IPRIMS, 0);
  EXPECT_EQ(*s.NUMTRACK, 0);
  EXPECT_EQ(s.complexity(), 1);
  EXPECT_EQ(s.linear_acceleration(), 1);
  EXPECT_EQ(*s.imslinear->ITER1, 50);
  EXPECT_EQ(*s.NITERMAX, 1);  // no inner report asked for
  // The outer-iteration history is dimensioned by MXITER, 25 here. The override test further down
  // sets OUTER_MAXIMUM 7 and finds a size of 7, so the arrays are sized after the NONLINEAR block
  // has been read.
  EXPECT_EQ(s.HNCG.size(), 25);
  EXPECT_EQ(s.LRCH.size2(), 25);
  // A line of one single blank opens the solver heading, while the empty line further on has no
  // characters at all. The indices below count from that one-blank line, so a line added to the
  // heading shifts all that follow.
  const std::vector<std::string> l = listing_from(" ");
  ASSERT_GE(l.size(), 12u);
  EXPECT_EQ(l[1], " IMS -- ITERATIVE MODEL SOLUTION PACKAGE, VERSION 6, 4/28/2017");
  EXPECT_EQ(l[2], "         INPUT READ FROM UNIT" + fmt_i(*s.IU, 5));
  EXPECT_EQ(l[3], " NO IMS OPTION BLOCK DETECTED.");
  EXPECT_EQ(l[4], " ***UNDER-RELAXATION WILL NOT BE USED***");
  EXPECT_EQ(l[5], "");
  EXPECT_EQ(l[6], " ***IMS LINEAR SOLVER WILL BE USED***");
  const std::vector<std::string> sum =
      listing_from(" OUTER ITERATION CONVERGENCE CRITERION    (DVCLOSE) = " + fmt_e(0.001, 15, 6));
  ASSERT_GE(sum.size(), 5u);
  EXPECT_EQ(sum[1], " MAXIMUM NUMBER OF OUTER ITERATIONS        (MXITER) = 25");
  EXPECT_EQ(sum[2], " SOLVER PRINTOUT INDEX                     (IPRIMS) = 0");
  EXPECT_EQ(sum[3], " NONLINEAR ITERATION METHOD            (NONLINMETH) = 0");
  EXPECT_EQ(sum[4], " LINEAR SOLUTION METHOD                   (LINMETH) = 1");
  // The parser is done with the file.
  EXPECT_FALSE(unit_is_open(*s.IU));
}

// One COMPLEXITY level with all the defaults it brings. The instances below fill it by position,
// so a field added or moved here must be added or moved in each of them; many neighbours share a
// type, and the compiler would not notice a swap.
struct Preset {
  std::string word;
  int level;
  double dvclose;
  int mxiter, nonmeth;
  double theta, akappa, gamma;
  int numtrack;
  double btol, breduc, res_lim;
  // The inner iteration limit and the accelerator: 1 is conjugate gradient and 2 is BiCGSTAB, as
  // the tests that name the method in the LINEAR block confirm.
  int iter1, ilinmeth;
  std::vector<std::string> echo;
};

// WithParamInterface supplies only the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one the fixture already has.
class ComplexityPresets : public NumericalSolution, public ::testing::WithParamInterface<Preset> {};

// Checks both what a level stores and what it echoes. Exact comparison of doubles holds because
// the expected values are the same literals, with no arithmetic in between.
TEST_P(ComplexityPresets, SetTheNonlinearAndLinearDefaults) {
  const Preset& p = GetParam();
  add_model("GWF_1", 3);
  NumericalSolutionType& s = read(options("  COMPLEXITY " + p.word + "\n"));
  EXPECT_EQ(sim_count_errors(), 0);
  EXPECT_EQ(s.complexity(), p.level);
  EXPECT_EQ(*s.DVCLOSE, p.dvclose);
  EXPECT_EQ(*s.MXITER, p.mxiter);
  EXPECT_EQ(*s.NONMETH, p.nonmeth);
  EXPECT_EQ(*s.THETA, p.theta);
  EXPECT_EQ(*s.AKAPPA, p.akappa);
  EXPECT_EQ(*s.GAMMA, p.gamma);
  EXPECT_EQ(*s.AMOMENTUM, 0.0);
  EXPECT_EQ(*s.NUMTRACK, p.numtrack);
  EXPECT_EQ(*s.BTOL, p.btol);
  EXPECT_EQ(*s.BREDUC, p.breduc);
  EXPECT_EQ(*s.RES_LIM, p.res_lim);
  EXPECT_EQ(*s.imslinear->ITER1, p.iter1);
  EXPECT_EQ(s.linear_acceleration(), p.ilinmeth);
  // Delta-bar-delta keeps a weight and a history per row.
  EXPECT_EQ(s.WSAVE.size(), p.nonmeth == 3 ? 3 : 0);
  const std::vector<std::string> l = listing_from(" PROCESSING IMS OPTIONS");
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(l[1], p.echo[0]);
  EXPECT_EQ(l[2], p.echo[1]);
  EXPECT_EQ(l[3], " END OF IMS OPTIONS");
}

// The echoed lines must match the listing letter for letter, spelling included. The word
// "moderate" is written to the input in lower case, so this case also covers keywords that are not
// typed in capitals; only the test name is raised with upper.
INSTANTIATE_TEST_SUITE_P(
    Levels, ComplexityPresets,
    ::testing::Values(Preset{"SIMPLE",
                             1,
                             0.001,
                             25,
                             0,
                             1.0,
                             0.0,
                             1.0,
                             0,
                             0.0,
                             0.0,
                             0.0,
                             50,
                             1,
                             {" SIMPLE OPTION:", " DEFAULT SOLVER INPUT VALUES FOR FAST SOLUTIONS"}},
                      Preset{"moderate",
                             2,
                             0.01,
                             50,
                             3,
                             0.9,
                             0.0001,
                             0.0,
                             0,
                             0.0,
                             0.0,
                             0.0,
                             100,
                             2,
                             {" MODERATE OPTION:", " DEFAULT SOLVER INPUT VALUES REFLECT MODERETELY NONLINEAR MODEL"}},
                      Preset{"COMPLEX",
                             3,
                             0.1,
                             100,
                             3,
                             0.8,
                             0.0001,
                             0.0,
                             20,
                             1.05,
                             0.1,
                             0.002,
                             500,
                             2,
                             {" COMPLEX OPTION:", " DEFAULT SOLVER INPUT VALUES REFLECT STRONGLY NONLINEAR MODEL"}}),
    [](const auto& info) { return upper(info.param.word); });

// Starts from the COMPLEX preset so that each override is visible: NUMTRACK goes from 20 to 3,
// MXITER from 100 to 7, the accelerator from 2 to 1. A keyword that was read but then overwritten
// by the preset would show up here as the preset's value.
TEST_F(NumericalSolution, NonlinearKeywordsOverrideThePreset) {
  add_model("GWF_1", 3);
  NumericalSolutionType& s =
      read(options("COMPLEXITY COMPLEX\n") +
           nonlinear("OUTER_MAXIMUM 7\nOUTER_DVCLOSE 1e-4\nUNDER_RELAXATION cooley\nUNDER_RELAXATION_GAMMA "
                     "0.3\n"
                     "UNDER_RELAXATION_THETA 0.0\nUNDER_RELAXATION_KAPPA 0.2\nUNDER_RELAXATION_MOMENTUM 0.01\n"
                     "BACKTRACKING_NUMBER 3\nBACKTRACKING_TOLERANCE 2.0\nBACKTRACKING_REDUCTION_FACTOR 0.5\n"
                     "BACKTRACKING_RESIDUAL_LIMIT 0.01\nLINEAR_SOLVER default\n") +
           linear("INNER_MAXIMUM 30\nLINEAR_ACCELERATION CG\n"));
  EXPECT_EQ(sim_count_errors(), 0);
  EXPECT_EQ(*s.MXITER, 7);
  EXPECT_EQ(*s.DVCLOSE, 1e-4);
  EXPECT_EQ(*s.NONMETH, 2);
  EXPECT_EQ(*s.GAMMA, 0.3);
  EXPECT_EQ(*s.THETA, 0.001);  // raised to its floor
  EXPECT_EQ(*s.AKAPPA, 0.2);
  EXPECT_EQ(*s.AMOMENTUM, 0.01);
  EXPECT_EQ(*s.NUMTRACK, 3);
  // Set because both conditions hold, a backtracking number above 0 and an under-relaxation
  // scheme. The next test takes the scheme away and gets 0.
  EXPECT_EQ(*s.IBFLAG, 1);
  EXPECT_EQ(*s.BTOL, 2.0);
  EXPECT_EQ(*s.BREDUC, 0.5);
  EXPECT_EQ(*s.RES_LIM, 0.01);
  EXPECT_EQ(*s.LINMETH, 1);
  EXPECT_EQ(*s.imslinear->ITER1, 30);
  EXPECT_EQ(s.linear_acceleration(), 1);
  EXPECT_EQ(s.HNCG.size(), 7);
  EXPECT_TRUE(listing_has(" **UNDER-RELAXATION WILL BE USED***"));
  EXPECT_TRUE(listing_has(" PROCESSING IMS NONLINEAR"));
  EXPECT_TRUE(listing_has(" END OF IMS NONLINEAR DATA"));
  EXPECT_TRUE(listing_has(" UNDER-RELAXATION PREVIOUS HISTORY FACTOR   (GAMMA) = " + fmt_e(0.3, 15, 6)));
  EXPECT_TRUE(listing_has(" MAXIMUM NUMBER OF BACKTRACKS            (NUMTRACK) = 3"));
  EXPECT_TRUE(listing_has(" BACKTRACKING RESIDUAL LIMIT              (RES_LIM) = " + fmt_e(0.01, 15, 6)));
}

// The flag does not decide whether backtracking runs. BacktrackingReassemblesBeforeTheIteration
// gives only a BACKTRACKING_NUMBER, with no under-relaxation, and still sees the extra assembly
// that backtracking makes.
TEST_F(NumericalSolution, BacktrackingNeedsUnderRelaxationForItsFlag) {
  add_model("GWF_1", 3);
  NumericalSolutionType& s = read(nonlinear("BACKTRACKING_NUMBER 5\nUNDER_RELAXATION NONE\n"));
  EXPECT_EQ(*s.NUMTRACK, 5);
  EXPECT_EQ(*s.IBFLAG, 0);
}

TEST_F(NumericalSolution, OptionKeywords) {
  add_model("GWF_1", 3);
  NumericalSolutionType& s = read(options("PRINT_OPTION summary\nNO_PTC FIRST\nATS_OUTER_MAXIMUM_FRACTION 0.25\n"));
  EXPECT_EQ(*s.IPRIMS, 1);
  // IALLOWPTC has three values in these tests: 1 is the default and allows pseudo-transient
  // continuation, -1 withholds it in the first stress period only, and 0 withholds it throughout.
  EXPECT_EQ(*s.IALLOWPTC, -1);
  EXPECT_EQ(*s.ATSFRAC, 0.25);
  EXPECT_TRUE(listing_has(" PSEUDO-TRANSIENT CONTINUATION DISABLED FOR THE FIRST STRESS-PERIOD(S)"));
  EXPECT_TRUE(
      listing_has(" ADAPTIVE TIME STEP SETTING FOUND.  FRACTION OF OUTER MAXIMUM USED TO INCREASE OR "
                  "DECREASE TIME STEP SIZE IS 0.25"));
}

TEST_F(NumericalSolution, NoPtcWithoutAWordOrWithAllDisablesItEverywhere) {
  // A word that is not FIRST is not an error: " other" ends in the same 0 as ALL or no word. The
  // restart in each pass keeps the listing line of an earlier word from satisfying the check of a
  // later one.
  for (const char* word : {"", " ALL", " other"}) {
    restart();
    add_model("GWF_1", 2);
    NumericalSolutionType& s = read(options(std::string("NO_PTC") + word + "\n"));
    EXPECT_EQ(*s.IALLOWPTC, 0) << word;
    EXPECT_TRUE(listing_has(" PSEUDO-TRANSIENT CONTINUATION DISABLED FOR ALL STRESS-PERIOD(S)")) << word;
  }
}

TEST_F(NumericalSolution, DefaultAtsFractionIsOneThird) {
  add_model("GWF_1", 2);
  NumericalSolutionType& s = read("");
  // Compared with the same division, not with a rounded decimal, so the equality is exact. With
  // MXITER 25 the fraction puts the limit for longer adaptive steps at about 8.3 outer iterations,
  // which the last test of whole runs relies on.
  EXPECT_EQ(*s.ATSFRAC, 1.0 / 3.0);
  EXPECT_EQ(*s.PTCTHRESH, 0.001);
  EXPECT_EQ(*s.PTCEXP, 1.0);
  EXPECT_EQ(*s.IALLOWPTC, 1);
}

TEST_F(NumericalSolution, DeprecatedKeywordsWarnAndStillWork) {
  add_model("GWF_1", 2);
  NumericalSolutionType& s =
      read(options("CSV_OUTPUT FILEOUT Outer.csv\n") + nonlinear("OUTER_HCLOSE 0.02\nOUTER_RCLOSEBND 5.0 extra\n"));
  EXPECT_EQ(sim_count_errors(), 0);
  // The value comes from OUTER_HCLOSE. OUTER_RCLOSEBND follows it in the block with 5.0 and leaves
  // DVCLOSE alone, and the extra word behind its number raises no error.
  EXPECT_EQ(*s.DVCLOSE, 0.02);
  EXPECT_GT(*s.ICSVOUTEROUT, 0);
  EXPECT_EQ(unit_file_name(*s.ICSVOUTEROUT), "Outer.csv");
  // The whole list is compared, so the warnings must come in input order, OPTIONS before
  // NONLINEAR, and one additional warning fails the test. The file name keeps its mixed case
  // although keywords are raised to capitals.
  EXPECT_EQ(texts(sim_messages().sim_warnings),
            (std::vector<std::string>{"OPTIONS BLOCK VARIABLE 'CSV_OUTPUT' IN FILE 'sim.ims' WAS "
                                      "DEPRECATED IN VERSION 6.1.1. OUTER "
                                      "ITERATION INFORMATION WILL BE SAVED TO Outer.csv.",
                                      "NONLINEAR BLOCK VARIABLE 'OUTER_HCLOSE' IN FILE 'sim.ims' "
                                      "WAS DEPRECATED IN VERSION 6.1.1. SETTING "
                                      "OUTER_DVCLOSE TO OUTER_HCLOSE VALUE.",
                                      "NONLINEAR BLOCK VARIABLE 'OUTER_RCLOSEBND' IN FILE "
                                      "'sim.ims' WAS DEPRECATED IN VERSION 6.1.1. "
                                      "OUTER_DVCLOSE IS USED TO EVALUATE PACKAGE CONVERGENCE."}));
  EXPECT_TRUE(listing_has("    CSV OUTPUT WILL BE SAVED TO FILE: Outer.csv"));
  EXPECT_TRUE(listing_has("    OPENED ON UNIT: " + fmt_i(*s.ICSVOUTEROUT, 7)));
}

// An input with one mistake and the message it must leave. The label becomes part of the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct BadInput {
  std::string label, ims, error;
};

class ImsInputErrors : public NumericalSolution, public ::testing::WithParamInterface<BadInput> {};

// The message is searched for among all stored errors, since some mistakes also store a second
// line that lists the accepted keywords. The unit error, by contrast, must be the only one and
// must name the input file.
TEST_P(ImsInputErrors, AreStoredThenStopTheRunNamingTheFile) {
  add_model("GWF_1", 3);
  define(GetParam().ims);
  EXPECT_EQ(stops([&] { sln->sln_ar(); }), 2);
  const std::vector<std::string> e = errors();
  // The text printed on failure is the first stored error. The empty check guards front(), which
  // is undefined on an empty vector.
  EXPECT_NE(std::find(e.begin(), e.end(), GetParam().error), e.end()) << (e.empty() ? "" : e.front());
  EXPECT_EQ(unit_errors(), (std::vector<std::string>{read_error_of("sim.ims")}));
}

// Some cases mark a boundary between inputs. DEV_OTHER is an ordinary unknown option, so the DEV_
// prefix alone does not make a developer keyword. COMPLEXITY is valid under OPTIONS yet unknown
// under NONLINEAR. A GAMMA of 0 is refused for SIMPLE only; the under-relaxation cases below read
// 0 for COOLEY and DBD.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImsInputErrors,
    ::testing::Values(
        BadInput{"print", "BEGIN OPTIONS\nPRINT_OPTION loud\nEND OPTIONS\n", "UNKNOWN IMS PRINT OPTION (LOUD)."},
        BadInput{"complexity", "BEGIN OPTIONS\nCOMPLEXITY hard\nEND OPTIONS\n",
                 "UNKNOWN IMS COMPLEXITY OPTION (HARD)."},
        BadInput{"csv_outer", "BEGIN OPTIONS\nCSV_OUTER_OUTPUT out.csv\nEND OPTIONS\n",
                 "OPTIONAL CSV_OUTER_OUTPUT KEYWORD MUST BE FOLLOWED BY FILEOUT"},
        BadInput{"csv_outer_without_name", "BEGIN OPTIONS\nCSV_OUTER_OUTPUT FILEOUT\nEND OPTIONS\n",
                 "OPTIONAL CSV_OUTER_OUTPUT KEYWORD MUST BE FOLLOWED BY FILEOUT"},
        BadInput{"csv_inner", "BEGIN OPTIONS\nCSV_INNER_OUTPUT\nEND OPTIONS\n",
                 "OPTIONAL CSV_INNER_OUTPUT KEYWORD MUST BE FOLLOWED BY FILEOUT"},
        BadInput{"csv_old", "BEGIN OPTIONS\nCSV_OUTPUT FILEIN x.csv\nEND OPTIONS\n",
                 "OPTIONAL CSV_OUTPUT KEYWORD MUST BE FOLLOWED BY FILEOUT"},
        BadInput{"ats", "BEGIN OPTIONS\nATS_OUTER_MAXIMUM_FRACTION 0.7\nEND OPTIONS\n",
                 "VALUE FOR ATS_OUTER_MAXIMUM_FRAC MUST BE BETWEEN 0 AND 0.5.  FOUND 0.7"},
        BadInput{"option", "BEGIN OPTIONS\nFAST\nEND OPTIONS\n", "UNKNOWN IMS OPTION  ( FAST )."},
        BadInput{"dev_other", "BEGIN OPTIONS\nDEV_OTHER\nEND OPTIONS\n", "UNKNOWN IMS OPTION  ( DEV_OTHER )."},
        BadInput{"relaxation", "BEGIN NONLINEAR\nUNDER_RELAXATION strong\nEND NONLINEAR\n",
                 "UNKNOWN UNDER_RELAXATION SPECIFIED (STRONG)."},
        BadInput{"linear_solver", "BEGIN NONLINEAR\nLINEAR_SOLVER direct\nEND NONLINEAR\n",
                 "UNKNOWN LINEAR_SOLVER SPECIFIED (DIRECT)."},
        BadInput{"nonlinear", "BEGIN NONLINEAR\nCOMPLEXITY SIMPLE\nEND NONLINEAR\n",
                 "UNKNOWN IMS NONLINEAR KEYWORD (COMPLEXITY)."},
        BadInput{"mxiter", "BEGIN NONLINEAR\nOUTER_MAXIMUM 0\nEND NONLINEAR\n", "OUTER ITERATION NUMBER MUST BE > 0."},
        BadInput{"gamma", "BEGIN NONLINEAR\nUNDER_RELAXATION SIMPLE\nUNDER_RELAXATION_GAMMA 0\nEND NONLINEAR\n",
                 "GAMMA must be greater than zero if SIMPLE under-relaxation is used."}),
    [](const auto& info) { return info.param.label; });

// Reading goes on past a bad line, so one run reports everything. The order shows when each check
// is made: OUTER_MAXIMUM -2 stands before FOO in the input, but its error comes after FOO's,
// because the value is tested once the block has been read.
TEST_F(NumericalSolution, ErrorsOfBothBlocksAreReportedTogether) {
  add_model("GWF_1", 3);
  define(options("PRINT_OPTION loud\n") + nonlinear("OUTER_MAXIMUM -2\nFOO 1\n"));
  EXPECT_EQ(stops([&] { sln->sln_ar(); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{
                          "UNKNOWN IMS PRINT OPTION (LOUD).", "KEYWORDS AFTER PRINT_OPTION: NONE, SUMMARY, ALL.",
                          "UNKNOWN IMS NONLINEAR KEYWORD (FOO).",
                          "KEYWORDS OF THE NONLINEAR BLOCK: OUTER_DVCLOSE, OUTER_MAXIMUM, UNDER_RELAXATION, "
                          "LINEAR_SOLVER, UNDER_RELAXATION_THETA, UNDER_RELAXATION_KAPPA, "
                          "UNDER_RELAXATION_GAMMA, UNDER_RELAXATION_MOMENTUM, BACKTRACKING_NUMBER, "
                          "BACKTRACKING_TOLERANCE, BACKTRACKING_REDUCTION_FACTOR, "
                          "BACKTRACKING_RESIDUAL_LIMIT, OUTER_HCLOSE, OUTER_RCLOSEBND.",
                          "OUTER ITERATION NUMBER MUST BE > 0."}));
}

// Unlike other input mistakes, which are stored until the end of reading, these keywords stop on
// the spot. The last word is given in lower case and must still be recognised and reported in
// capitals.
TEST_F(NumericalSolution, DeveloperKeywordsEndTheRunAtOnce) {
  for (const char* kw :
       {"DEV_PTC", "DEV_PTC_OUTPUT", "DEV_PTC_OPTION", "DEV_PTC_EXPONENT", "DEV_PTC_THRESHOLD", "dev_ptc_del0"}) {
    restart();
    add_model("GWF_1", 3);
    define(options(std::string(kw) + " 2.0\nPRINT_OPTION ALL\n"));
    EXPECT_EQ(stops([&] { sln->sln_ar(); }), 2) << kw;
    EXPECT_EQ(errors(), (std::vector<std::string>{"Invalid keyword '" + upper(kw) + "' detected in block 'OPTIONS'.",
                                                  "KEYWORDS OF THE OPTIONS BLOCK: PRINT_OPTION, COMPLEXITY, "
                                                  "CSV_OUTER_OUTPUT, CSV_INNER_OUTPUT, CSV_OUTPUT, NO_PTC, "
                                                  "ATS_OUTER_MAXIMUM_FRACTION."}));
    EXPECT_EQ(unit_errors(), (std::vector<std::string>{read_error_of("sim.ims")}));
    // The run ended at the keyword: the line after it was not read.
    EXPECT_EQ(*sln->IPRIMS, 0);
  }
}

// GWF_1 keeps its default symmetry and is not named; GWF_2 and the exchange are marked asymmetric
// and each gets its own message, models first. Both are collected before the stop, so the user
// sees the full list at once.
TEST_F(NumericalSolution, ConjugateGradientRefusesAnAsymmetricModelOrExchange) {
  SlnChainModel& m1 = add_model("GWF_1", 3);
  SlnChainModel& m2 = add_model("GWF_2", 2);
  m2.iasym = 1;
  add_exchange(m1, 3, m2, 1, 1.0).iasym = 1;
  define(linear("LINEAR_ACCELERATION CG\n"));
  EXPECT_EQ(stops([&] { sln->sln_ar(); }), 2);
  const std::string tail =
      "** PRODUCES AN ASYMMETRIC COEFFICIENT MATRIX, BUT THE       CONJUGATE GRADIENT METHOD WAS "
      "SELECTED. USE "
      "BICGSTAB INSTEAD.";
  EXPECT_EQ(errors(), (std::vector<std::string>{"MODEL **GWF_2" + tail, "EXCHANGE **GWF-GWF_1" + tail}));
  // The summaries are written before the run stops.
  EXPECT_TRUE(listing_has(" MAXIMUM NUMBER OF OUTER ITERATIONS        (MXITER) = 25"));
}

TEST_F(NumericalSolution, BicgstabAcceptsAnAsymmetricModel) {
  // The method has to be named in the input, because the default preset selects conjugate
  // gradient, which the preceding test shows being refused for such a model.
  add_model("GWF_1", 3).iasym = 1;
  read(linear("LINEAR_ACCELERATION BICGSTAB\n"));
  EXPECT_EQ(sim_count_errors(), 0);
  EXPECT_EQ(sln->linear_acceleration(), 2);
}

// Rows are handed out in the order the models were added, 100 and then 50, giving 150 equations.
// The pointer comparisons prove that a model's x, rhs and ibound are windows into the solution's
// arrays and not copies: what the linear solve writes to X(101) is what GWF_2 reads as its first
// cell.
TEST_F(NumericalSolution, DefineLendsEachModelItsRows) {
  SlnChainModel& a = add_model("GWF_1", 100);
  SlnChainModel& b = add_model("GWF_2", 50);
  NumericalSolutionType& s = define("");
  EXPECT_EQ(*s.NEQ, 150);
  EXPECT_EQ(*s.CONVNMOD, 2);
  EXPECT_EQ(s.CONVMODSTART(1), 1);
  EXPECT_EQ(s.CONVMODSTART(2), 101);
  // One entry past the last model, so that the rows of model k are always CONVMODSTART(k) to
  // CONVMODSTART(k+1) - 1. For model 2 that is 101 to 150.
  EXPECT_EQ(s.CONVMODSTART(3), 151);
  EXPECT_EQ(*a.moffset, 0);
  EXPECT_EQ(*b.moffset, 100);
  EXPECT_EQ(*a.idsoln, 1);
  EXPECT_EQ(*b.idsoln, 1);
  ASSERT_EQ(b.x.size(), 50);
  EXPECT_EQ(b.x.data(), s.X.data() + 100);
  EXPECT_EQ(b.rhs.data(), s.RHS.data() + 100);
  EXPECT_EQ(b.ibound.data(), s.IACTIVE.data() + 100);
  for (int n = 1; n <= 150; ++n) EXPECT_EQ(s.IACTIVE(n), 1);
  // The models find their views under their own paths.
  Array1<double> xv;
  mem_setptr(xv, "X", "GWF_2");
  EXPECT_EQ(xv.data(), s.X.data() + 100);
  EXPECT_EQ(s.sln_model_count(), 2);
  EXPECT_EQ(s.sln_get_model(2), &b);
  // Asking for an index past the end gives a null pointer and does not stop the run, so a caller
  // has to test the result.
  EXPECT_EQ(s.sln_get_model(3), nullptr);
  EXPECT_EQ(&s.sln_get_models(), &s.modellist);
}

// Both local classes derive straight from the base types, without the numerical layer. Adding them
// raises no error: the model list stays at the one chain model from add_model, and the exchange
// list stays empty.
TEST_F(NumericalSolution, OnlyNumericalModelsAndExchangesAreKept) {
  class PlainModel : public BaseModelType {};
  class PlainExchange : public BaseExchangeType {
    void exg_df() override {}
    void exg_ar() override {}
  };
  add_model("GWF_1", 2);
  define("");
  PlainModel pm;
  PlainExchange pe;
  sln->sln_add_model(pm);
  sln->sln_add_exchange(pe);
  EXPECT_EQ(sln->modellist.list_count(), 1);
  EXPECT_EQ(sln->exchangelist.list_count(), 0);
}

// The history needs one record for each possible inner iteration of a time step, outer maximum
// times inner maximum. The SIMPLE preset allows 50 inner iterations, so 4 outer ones give 200 and
// 3 give 150. A summary alone needs no inner records, and the size stays 1.
TEST_F(NumericalSolution, InnerHistoryIsKeptOnlyWhenReported) {
  struct Case {
    std::string ims;
    int nitermax;
  };
  const Case cases[] = {{options("PRINT_OPTION SUMMARY\n"), 1},
                        {options("PRINT_OPTION ALL\n") + nonlinear("OUTER_MAXIMUM 4\n"), 200},
                        {options("CSV_INNER_OUTPUT FILEOUT in.csv\n") + nonlinear("OUTER_MAXIMUM 3\n"), 150}};
  for (const Case& c : cases) {
    restart();
    add_model("GWF_1", 2);
    add_model("GWF_2", 2);
    NumericalSolutionType& s = read(c.ims);
    EXPECT_EQ(*s.NITERMAX, c.nitermax) << c.ims;
    EXPECT_EQ(static_cast<int>(s.caccel.size()), c.nitermax);
    EXPECT_EQ(s.ITINNER.size(), c.nitermax);
    // The first dimension counts models, the second counts records. Two models are used so that
    // swapped dimensions would be noticed.
    EXPECT_EQ(s.CONVDVMAX.size1(), 2);
    EXPECT_EQ(s.CONVDVMAX.size2(), c.nitermax);
  }
}

// A step is solved first so that the summary table has been created and its release is really
// tested. The solution only refers to its models: after sln_da its list is empty, but the
// reference m can still be read.
TEST_F(NumericalSolution, DeallocationReleasesEverythingAndLeavesTheModels) {
  SlnChainModel& m = add_model("GWF_1", 3);
  NumericalSolutionType& s = read(options("PRINT_OPTION SUMMARY\n"));
  solve_step();
  s.sln_da();
  EXPECT_EQ(s.modellist.list_count(), 0);
  EXPECT_EQ(s.imslinear, nullptr);
  EXPECT_EQ(s.outertab, nullptr);
  EXPECT_EQ(s.AMAT.data(), nullptr);
  EXPECT_EQ(s.NEQ, nullptr);
  EXPECT_EQ(*m.neq, 3);  // the model is still there
}

// ---------------------------------------------------------------------------------------------
// The time step.

// A linear row of cells: one outer iteration moves the solution, the next finds no change.
TEST_F(NumericalSolution, LinearModelConvergesInTheSecondOuterIteration) {
  SlnChainModel& m = add_model("GWF_1", 4);
  m.b = {1.0, 0.0, 0.0, 2.0};
  NumericalSolutionType& s = read(options("PRINT_OPTION SUMMARY\n"));
  EXPECT_EQ(solve_step(), 1);
  EXPECT_EQ(*s.ICNVG, 1);
  EXPECT_EQ(*s.IOUTTOT_TIMESTEP, 2);
  EXPECT_EQ(m.kiter_cc, (std::vector<int>{1, 2}));
  // The heads solve the system: x1 - (x2 - x1) = 1 ... with unit diagonal terms.
  std::vector<double> x(s.X.begin(), s.X.end());
  // Recomputes the balance of each cell from the finished heads, independently of the solver: the
  // cell's own unit term minus its source, plus the difference to each neighbour. End cells have
  // one neighbour, hence the two guards. The tolerance of 1e-2 is loose because the solver only
  // closes the change in head to 0.001.
  for (int i = 0; i < 4; ++i) {
    double r = 1.0 * x[i] - m.b[static_cast<std::size_t>(i)];
    if (i > 0) r += x[i] - x[i - 1];
    if (i < 3) r += x[i] - x[i + 1];
    EXPECT_NEAR(r, 0.0, 1e-2) << i;
  }
  EXPECT_TRUE(listing_has(" 2 CALLS TO NUMERICAL SOLUTION IN TIME STEP 1 STRESS PERIOD 1"));
  EXPECT_TRUE(listing_has(" " + itoa(*s.ITERTOT_TIMESTEP) + " TOTAL ITERATIONS"));
}

// The comparison covers the complete sequence, so any call added, dropped or moved fails it.
// OUTER_MAXIMUM 1 keeps it to a single pass through the iteration; the change is then still above
// DVCLOSE, and the step returns 0.
TEST_F(NumericalSolution, OuterIterationCallsInOrder) {
  SlnChainModel& m = add_model("GWF_1", 2);
  SlnChainModel& m2 = add_model("GWF_2", 2);
  m.b = {1.0, 0.0};
  add_exchange(m, 2, m2, 1, 1.0);
  read(nonlinear("OUTER_MAXIMUM 1\n"));
  EXPECT_EQ(solve_step(1), 0);
  // In most phases the exchange, recorded as X, goes before the models, so that they already find
  // its contribution. The exceptions are at the end: its late flow call follows the models' flows,
  // and its budget follows theirs.
  const std::vector<std::string> expected = {
      "X ad", "GWF_1 ad", "GWF_2 ad",                            // advance
      "X cf 1", "GWF_1 cf 1", "GWF_2 cf 1",                      // coefficients
      "X fc 1 1", "GWF_1 fc 1 1", "GWF_2 fc 1 1",                // fill
      "X fn 1",                                                  // exchange Newton terms
      "GWF_1 ptc 1", "GWF_2 ptc 1", "GWF_1 fn 1", "GWF_2 fn 1",  // PTC, model Newton terms
      "X cc 0", "GWF_1 cc 1", "GWF_2 cc 1",                      // convergence checks
      "GWF_1 nur", "GWF_2 nur",                                  // Newton under-relaxation
      // the exchange's flows before the models' (their constant heads take them in), then
      // what the exchange hands to the models' flows, then the budgets
      "X cq 0 1 1", "GWF_1 cq 0 1", "GWF_2 cq 0 1", "X cq_late 0 1 1", "GWF_1 bd 0 1", "GWF_2 bd 0 1", "X bd 0 1 1"};
  EXPECT_EQ(calls, expected);
}

TEST_F(NumericalSolution, BacktrackingReassemblesBeforeTheIteration) {
  SlnChainModel& m = add_model("GWF_1", 2);
  m.b = {1.0, 0.0};
  read(nonlinear("OUTER_MAXIMUM 1\nBACKTRACKING_NUMBER 2\n"));
  solve_step();
  // The iterator arithmetic below needs at least four recorded calls; without a fatal assertion a
  // shorter list would be read past its end.
  ASSERT_GE(calls.size(), 4u);
  const std::vector<std::string> head(calls.begin(), calls.begin() + 4);
  // Backtracking's own assembly has no Newton and no pseudo-transient terms.
  EXPECT_EQ(head, (std::vector<std::string>{"GWF_1 ad", "GWF_1 cf 1", "GWF_1 fc 1 0", "GWF_1 cf 1"}));
}

// One iteration cannot close this system: the first change is 2/3 and DVCLOSE is 0.001. The step
// therefore fails by construction, and the period and step numbers given to set_step, 3 and 2,
// must reappear in the message.
TEST_F(NumericalSolution, FailedStepWritesTheListingLineAndClearsTheGroupFlag) {
  SlnChainModel& m = add_model("GWF_1", 2);
  m.b = {1.0, 0.0};
  NumericalSolutionType& s = read(nonlinear("OUTER_MAXIMUM 1\n"));
  set_step(3, 2, 1.0, 5.0);
  EXPECT_EQ(solve_step(), 0);
  EXPECT_EQ(*s.ICNVG, 0);
  EXPECT_TRUE(listing_has(" Solution 1 did not converge for stress period 3 and time step 2"));
  // Flows and budgets are still calculated, with the failure.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "GWF_1 cq 0 0"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "GWF_1 bd 0 0"), calls.end());
}

struct PackageCase {
  std::string label;
  double dpak;
  int converged;
};

class PackageChange : public NumericalSolution, public ::testing::WithParamInterface<PackageCase> {};

TEST_P(PackageChange, AboveDvcloseBlocksConvergence) {
  SlnChainModel& m = add_model("GWF_1", 2);
  m.b = {1.0, 0.0};
  const double dpak = GetParam().dpak;
  // Reports the same change in each iteration. A package above the limit therefore blocks all
  // three outer iterations, while one within it lets the linear model finish in the second as
  // usual.
  m.cc = [dpak](int, int&, std::string& cpak, int& ipak, double& d) {
    cpak = "WEL-1";
    ipak = 7;
    d = dpak;
  };
  NumericalSolutionType& s =
      read(options("PRINT_OPTION SUMMARY\n") + nonlinear("OUTER_MAXIMUM 3\nOUTER_DVCLOSE 0.01\n"));
  EXPECT_EQ(solve_step(), GetParam().converged);
  const std::vector<std::string> l = listing();
  int rows = 0;
  for (const std::string& line : l)
    if (line.rfind(" Package", 0) == 0) {
      ++rows;
      // The location is pieced together from several sources: model number and type, then the
      // package text "WEL-1" split at its dash with the index 7 put in between, which gives
      // 1_GWF-WEL-(7)-1.
      EXPECT_NE(line.find("1_GWF-WEL-(7)-1"), std::string::npos) << line;
    }
  EXPECT_GE(rows, 1);
  if (GetParam().converged == 0) {
    EXPECT_EQ(*s.IOUTTOT_TIMESTEP, 3);
    EXPECT_NE(screen.str().find("PACKAGE (1_GWF-WEL-(7)-1) CAUSED CONVERGENCE FAILURE"), std::string::npos);
  } else {
    EXPECT_EQ(*s.IOUTTOT_TIMESTEP, 2);
    EXPECT_EQ(screen.str().find("CAUSED CONVERGENCE FAILURE"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PackageChange,
                         ::testing::Values(PackageCase{"equal", 0.01, 1}, PackageCase{"below", -0.005, 1},
                                           PackageCase{"above", 0.0100001, 0}, PackageCase{"negative", -0.5, 0}),
                         [](const auto& info) { return info.param.label; });

TEST_F(NumericalSolution, PackageRowMarkerFollowsTheConvergenceFlag) {
  SlnChainModel& m = add_model("GWF_1", 2);
  m.b = {1.0, 0.0};
  // The package moves by 1.0 in the first outer iteration and by nothing afterwards, so the first
  // package row must lack the success marker and the second must carry it.
  m.cc = [](int k, int&, std::string& cpak, int& ipak, double& d) {
    cpak = "MAW-2";
    ipak = 3;
    d = k == 1 ? 1.0 : 0.0;
  };
  read(options("PRINT_OPTION SUMMARY\n") + nonlinear("OUTER_MAXIMUM 3\n"));
  EXPECT_EQ(solve_step(), 1);
  std::vector<std::string> pkg;
  for (const std::string& line : listing())
    if (line.rfind(" Package", 0) == 0) pkg.push_back(line);
  ASSERT_EQ(pkg.size(), 2u);
  // Cells: step (25), outer (10), inner (10), change (15), success (7), location (34).
  EXPECT_EQ(pkg[0].substr(0, 47), " Package" + std::string(18, ' ') + " " + fmt_i(1, 10) + std::string(10, ' '));
  // Offset 64 follows from the widths: a leading blank, then cells of 25, 10, 10 and 15 with a
  // blank between them, 1+25+1+10+1+10+1+15 = 64 characters. The eight taken here are the next
  // separator and the success cell of width 7.
  EXPECT_EQ(pkg[0].substr(64, 8), "        ");
  EXPECT_EQ(pkg[1].substr(64, 8), "       *");
  // The location is right-aligned in its cell, so it is read from the end of the trimmed line; 15
  // is the length of the expected text.
  EXPECT_EQ(rtrim(pkg[1]).substr(rtrim(pkg[1]).size() - 15), "1_GWF-MAW-(3)-2");
}

TEST_F(NumericalSolution, LinearSolveConvergenceAloneIsNotEnough) {
  // The first outer iteration's linear solve converges, but the change is far above DVCLOSE.
  SlnChainModel& m = add_model("GWF_1", 2);
  // With a source of 10 the first cell moves from 0 to about 6.67 in the first iteration, far
  // beyond DVCLOSE, although the linear solver itself has closed. The marker may appear only in
  // the second row, where nothing moves any more.
  m.b = {10.0, 0.0};
  NumericalSolutionType& s = read(options("PRINT_OPTION SUMMARY\n"));
  solve_step();
  EXPECT_GT(std::fabs(s.HNCG(1)), *s.DVCLOSE);
  std::vector<std::string> rows;
  for (const std::string& line : listing())
    if (line.rfind(" Model", 0) == 0) rows.push_back(line);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].substr(64, 8), "        ");
  EXPECT_EQ(rows[1].substr(64, 8), "       *");
}

TEST_F(NumericalSolution, PseudoTransientContinuationRefusesConvergence) {
  SlnChainModel& m = add_model("GWF_1", 2);
  m.b = {1.0, 0.0};
  m.ptc_ask = 1;
  m.ptc_factor = 4.0;
  // With a wide DVCLOSE every iteration passes the change test; PTC refuses each of them.
  NumericalSolutionType& s = read(options("PRINT_OPTION SUMMARY\n") + nonlinear("OUTER_MAXIMUM 3\nOUTER_DVCLOSE 10\n"));
  EXPECT_EQ(solve_step(), 0);
  EXPECT_GT(*s.PTCRAT, *s.PTCTHRESH);
  int refused = 0;
  for (const std::string& line : listing())
    if (line.rfind(" Model", 0) == 0 && line.substr(64, 8) == "    *PTC") ++refused;
  EXPECT_EQ(refused, 3);
  EXPECT_NE(screen.str().find("PSEUDO-TRANSIENT CONTINUATION CAUSED CONVERGENCE FAILURE"), std::string::npos);
  EXPECT_TRUE(
      listing_has(" PSEUDO-TRANSIENT CONTINUATION WILL BE APPLIED TO MODEL 1 (\"GWF_1\") DURING "
                  "THIS TIME STEP"));
}

// The model asks for continuation, but a factor of zero or below offers no usable pseudo time
// step. The request is then ignored: no term is added, PTCDEL and PTCRAT remain 0, and the step
// converges normally.
TEST_F(NumericalSolution, PseudoTransientFactorThatIsNotPositiveIsSkipped) {
  for (double factor : {0.0, -2.0}) {
    restart();
    SlnChainModel& m = add_model("GWF_1", 2);
    m.b = {1.0, 0.0};
    m.ptc_ask = 1;
    m.ptc_factor = factor;
    NumericalSolutionType& s = read(nonlinear("OUTER_MAXIMUM 3\n"));
    EXPECT_EQ(solve_step(), 1) << factor;
    EXPECT_EQ(*s.PTCDEL, 0.0);
    EXPECT_EQ(*s.PTCRAT, 0.0);
  }
}

TEST_F(NumericalSolution, NoPtcFirstAllowsItFromTheSecondPeriod) {
  SlnChainModel& m = add_model("GWF_1", 2);
  m.b = {1.0, 0.0};
  m.ptc_ask = 1;
  m.ptc_factor = 4.0;
  NumericalSolutionType& s = read(options("NO_PTC FIRST\n") + nonlinear("OUTER_MAXIMUM 3\n"));
  EXPECT_EQ(solve_step(), 1);
  EXPECT_FALSE(
      listing_has(" PSEUDO-TRANSIENT CONTINUATION WILL BE APPLIED TO MODEL 1 (\"GWF_1\") DURING "
                  "THIS TIME STEP"));
  EXPECT_EQ(*s.PTCDEL, 0.0);
  // Moving to period 2 is what lifts the restriction; the model asked for continuation in period 1
  // as well. The new source gives the second step something to solve. Its return value is not
  // checked, since continuation may now refuse convergence.
  set_step(2, 1, 1.0, 2.0);
  m.b = {3.0, 0.0};
  solve_step();
  EXPECT_TRUE(
      listing_has(" PSEUDO-TRANSIENT CONTINUATION WILL BE APPLIED TO MODEL 1 (\"GWF_1\") DURING "
                  "THIS TIME STEP"));
  EXPECT_GT(*s.PTCDEL, 0.0);
}

TEST_F(NumericalSolution, NewtonUnderRelaxationCanDeclareConvergence) {
  // Pseudo-transient continuation refuses the first iteration; the model's Newton
  // under-relaxation then puts the previous iterate back with no change left, and with every
  // change within DVCLOSE the iteration converges after all.
  SlnChainModel& m = add_model("GWF_1", 2);
  m.b = {1.0, 0.0};
  m.ptc_ask = 1;
  m.ptc_factor = 4.0;
  // Stands in for a model that undoes the step: it restores the previous iterate through the
  // views, zeroes the change and raises the flag. The two last arguments, the largest change and
  // its location, are left as they were passed in.
  m.nur = [](const Array1<double>& x, const Array1<double>& xt, const Array1<double>& dx, int& flag, double&, int&) {
    for (int i = 1; i <= x.size(); ++i) {
      x(i) = xt(i);
      dx(i) = 0.0;
    }
    flag = 1;
  };
  NumericalSolutionType& s = read(options("PRINT_OPTION SUMMARY\n") + nonlinear("OUTER_MAXIMUM 5\nOUTER_DVCLOSE 10\n"));
  EXPECT_EQ(solve_step(), 1);
  EXPECT_EQ(*s.IOUTTOT_TIMESTEP, 1);
  EXPECT_EQ(s.HNCG(1), 0.0);
  std::vector<std::string> rows;
  for (const std::string& line : listing())
    if (line.rfind(" Model", 0) == 0 || line.rfind(" Newton under-relaxation", 0) == 0) rows.push_back(line);
  ASSERT_EQ(rows.size(), 2u);
  // The order of the rows is the point: the model row records the refusal with its *PTC marker,
  // and the Newton row of the same outer iteration then records success. HNCG(1) ends as 0 because
  // the change was taken back.
  EXPECT_EQ(rows[0].substr(64, 8), "    *PTC");
  EXPECT_EQ(rows[1].substr(0, 37), " Newton under-relaxation   " + fmt_i(1, 10));
  EXPECT_EQ(rows[1].substr(64, 8), "       *");
}

// Without under-relaxation the change a model's Newton under-relaxation sees is the new iterate
// minus the previous one on active rows and 0 on inactive ones, whatever DXOLD held before.
TEST_F(NumericalSolution, UnrelaxedChangeIsTheStepOfTheIterate) {
  SlnChainModel& m = add_model("GWF_1", 3);
  m.b = {1.0, -2.0, 0.5};
  std::vector<double> seen_x, seen_xt, seen_dx;
  m.nur = [&](const Array1<double>& x, const Array1<double>& xt, const Array1<double>& dx, int&, double&, int&) {
    seen_x.assign(x.begin(), x.end());
    seen_xt.assign(xt.begin(), xt.end());
    seen_dx.assign(dx.begin(), dx.end());
  };
  NumericalSolutionType& s = read(nonlinear("OUTER_MAXIMUM 1\nOUTER_DVCLOSE 1e-12\n"));
  // Row 2 is held at 3.0, and the marker value 99 in DXOLD would show through if the change were
  // not written anew. With the rows decoupled by the fixed cell, row 1 solves 2x - 3 = 1 and row 3
  // solves 2x - 3 = 0.5, so the heads move from 0 to about 2 and 1.75.
  s.IACTIVE(2) = 0;
  s.X(2) = 3.0;
  for (int n = 1; n <= 3; ++n) s.DXOLD(n) = 99.0;
  EXPECT_EQ(solve_step(), 0);
  ASSERT_EQ(seen_dx.size(), 3u);
  EXPECT_EQ(seen_dx[1], 0.0);
  for (int n : {0, 2}) {
    EXPECT_NE(seen_x[static_cast<std::size_t>(n)], seen_xt[static_cast<std::size_t>(n)]) << n;
    EXPECT_EQ(seen_dx[static_cast<std::size_t>(n)],
              seen_x[static_cast<std::size_t>(n)] - seen_xt[static_cast<std::size_t>(n)])
        << n;
  }
  // The recorded maximum keeps its sign and is chosen by absolute value; on a tie the later row
  // wins. Here the change of row 1, about 2, is the larger.
  EXPECT_EQ(s.HNCG(1), std::fabs(seen_dx[2]) >= std::fabs(seen_dx[0]) ? seen_dx[2] : seen_dx[0]);
}

TEST_F(NumericalSolution, ValidateModeSkipsAssembly) {
  add_model("GWF_1", 2);
  NumericalSolutionType& s = read(options("PRINT_OPTION SUMMARY\n"));
  // Set after the input has been read, so that only the time step runs in this mode. The step
  // advances the models, assembles nothing and reports success, which lets a validation run
  // continue to the next step. No table is created even though PRINT_OPTION SUMMARY asks for one.
  simvars().sim_mode = 0;
  EXPECT_EQ(solve_step(), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"GWF_1 ad"}));
  EXPECT_EQ(s.outertab, nullptr);
  const std::vector<std::string> ml = file_lines("gwf_1.lst");
  EXPECT_EQ(ml, (std::vector<std::string>{"", " mode=\"validation\" -- Skipping matrix assembly and solution.", ""}));
}

TEST_F(NumericalSolution, OuterIterationSummaryTable) {
  SlnChainModel& m = add_model("GWF_1", 2);
  m.b = {1.0, 0.0};
  read(options("PRINT_OPTION SUMMARY\n"));
  solve_step();
  const std::vector<std::string> t = listing_from(" SLN_1 OUTER ITERATION SUMMARY");
  // Six column widths plus the five blanks between them. The numbers in the rows can be checked by
  // hand: 2a - b = 1 and 2b - a = 0 give a = 2/3 and b = 1/3, so the largest first change is
  // 0.66666667 in cell 1. The inner counts 2 and 1 add up to the 3 total iterations of the last
  // line.
  const std::string sep = " " + std::string(25 + 10 + 10 + 15 + 7 + 34 + 5, '-');
  const std::vector<std::string> expected = {
      " SLN_1 OUTER ITERATION SUMMARY",
      sep,
      "                                OUTER      INNER                    STEP   MAXIMUM CHANGE "
      "MODEL-(CELLID) OR",
      " OUTER ITERATION STEP       ITERATION  ITERATION  MAXIMUM CHANGE SUCCESS             "
      "MODEL-PACKAGE-(NUMBER)",
      sep,
      " Model                              1          2      0.66666667                            "
      "      1_GWF-(1)",
      " Model                              2          1       0.0000000       *                    "
      "      1_GWF-(2)",
      sep,
      "",
      "",
      " 2 CALLS TO NUMERICAL SOLUTION IN TIME STEP 1 STRESS PERIOD 1",
      " 3 TOTAL ITERATIONS"};
  ASSERT_GE(t.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(t.begin(), t.begin() + static_cast<long>(expected.size())), expected);
}

TEST_F(NumericalSolution, BacktrackingAddsItsColumnsAndRows) {
  SlnChainModel& m = add_model("GWF_1", 2);
  m.b = {1.0, 0.0};
  read(options("PRINT_OPTION SUMMARY\n") + nonlinear("BACKTRACKING_NUMBER 3\nBACKTRACKING_TOLERANCE 1.05\n"
                                                     "BACKTRACKING_REDUCTION_FACTOR 0.1\n"));
  solve_step();
  const std::vector<std::string> t = listing_from(" SLN_1 OUTER ITERATION SUMMARY");
  ASSERT_GE(t.size(), 2u);
  // Backtracking inserts four columns, of widths 10, 10, 15 and 15, behind the inner iteration,
  // which makes ten columns and nine blanks between them.
  EXPECT_EQ(t[1], " " + std::string(25 + 10 + 10 + 10 + 10 + 15 + 15 + 15 + 7 + 34 + 9, '-'));
  int bt = 0, model_rows = 0;
  for (const std::string& line : t) {
    if (line.rfind(" Backtracking", 0) == 0) {
      ++bt;
      // No step was needed: flag 0, 0 steps, marker "*" at the left of its cell.
      EXPECT_EQ(line.substr(49, 21), fmt_i(0, 10) + " " + fmt_i(0, 10)) << line;
      // The success cell has moved: the four new cells and their separators take 54 characters, so
      // offset 64 becomes 118. The same 54 characters must be blank in the model rows, starting at
      // offset 48.
      EXPECT_EQ(line.substr(118, 8), "       *") << line;
    }
    if (line.rfind(" Model", 0) == 0) {
      ++model_rows;
      EXPECT_EQ(line.substr(48, 54), std::string(54, ' ')) << line;
    }
  }
  EXPECT_EQ(bt, 2);
  EXPECT_EQ(model_rows, 2);
}

// ---------------------------------------------------------------------------------------------
// Under-relaxation and backtracking on one row.

struct RelaxStep {
  int kiter;
  double xtemp, x;  // before the call
  double x_after, dx_after;
};

// A sequence of calls on a single row. The steps of one case belong together, because the change
// and the weight kept from one call feed the next; they cannot be reordered or run alone.
struct RelaxCase {
  std::string label, nonlinear;
  double dxold0;  // DXOLD before the first call
  std::vector<RelaxStep> steps;
};

class UnderRelaxation : public NumericalSolution, public ::testing::WithParamInterface<RelaxCase> {};

TEST_P(UnderRelaxation, ScalesTheChange) {
  add_model("GWF_1", 1);
  NumericalSolutionType& s = read(nonlinear(GetParam().nonlinear));
  s.DXOLD(1) = GetParam().dxold0;
  for (const RelaxStep& st : GetParam().steps) {
    s.XTEMP(1) = st.xtemp;
    s.X(1) = st.x;
    // With one row, the largest change passed in is simply that row's own change, x - xtemp. DXOLD
    // afterwards holds the change before relaxation: SIMPLE with 0.5 moves 0 to 1 instead of 2,
    // yet stores 2.
    s.sln_underrelax(st.kiter, st.x - st.xtemp, 1, s.IACTIVE, s.X, s.XTEMP);
    EXPECT_TRUE(test::near(st.x_after, s.X(1), 1e-14, 1e-12)) << GetParam().label << " kiter " << st.kiter;
    EXPECT_TRUE(test::near(st.dx_after, s.DXOLD(1), 1e-14, 1e-12)) << GetParam().label << " kiter " << st.kiter;
  }
}

const RelaxCase kRelaxCases[] = {
    // SIMPLE: a fixed fraction of every change.
    RelaxCase{"simple",
              "UNDER_RELAXATION SIMPLE\nUNDER_RELAXATION_GAMMA 0.5\n",
              9.0,
              {{1, 0.0, 2.0, 1.0, 2.0}, {2, 1.0, -1.0, 0.0, -2.0}}},
    // COOLEY: changes 1 then -2 give es = -2 and relax 0.25; DXOLD is written only then.
    RelaxCase{"cooley_reversal",
              "UNDER_RELAXATION COOLEY\nUNDER_RELAXATION_GAMMA 0.0\n",
              9.0,
              {{1, 0.0, 1.0, 1.0, 9.0}, {2, 1.0, -1.0, 0.5, -2.0}}},
    // COOLEY: changes 1 and 1 give es = 1 and relax 1: X and DXOLD stay.
    RelaxCase{"cooley_same",
              "UNDER_RELAXATION COOLEY\nUNDER_RELAXATION_GAMMA 0.0\n",
              9.0,
              {{1, 0.0, 1.0, 1.0, 9.0}, {2, 1.0, 2.0, 2.0, 9.0}}},
    // COOLEY after a first change of 0: no ratio, no division, the step is kept.
    RelaxCase{"cooley_zero_history",
              "UNDER_RELAXATION COOLEY\nUNDER_RELAXATION_GAMMA 1.0\n",
              9.0,
              {{1, 0.0, 0.0, 0.0, 9.0}, {2, 0.0, -3.0, -3.0, 9.0}, {3, -3.0, -4.0, -4.0, 9.0}}},
    // COOLEY: es between -1 and 1 gives (es + 3) / (3 + |es|): changes 2 then -1 give 5/7.
    RelaxCase{"cooley_small_reversal",
              "UNDER_RELAXATION COOLEY\nUNDER_RELAXATION_GAMMA 0.0\n",
              9.0,
              {{1, 0.0, 2.0, 2.0, 9.0}, {2, 2.0, 1.0, 2.0 - 5.0 / 7.0, -1.0}}},
    // DBD: weight 1 at the first iteration (kappa does not lift it above 1); a reversed
    // change gets THETA times the weight; momentum only from the fifth iteration.
    RelaxCase{"dbd",
              "UNDER_RELAXATION DBD\nUNDER_RELAXATION_THETA 0.5\nUNDER_RELAXATION_KAPPA 0.0001\n"
              "UNDER_RELAXATION_GAMMA 0.0\nUNDER_RELAXATION_MOMENTUM 0.1\n",
              0.0,
              {{1, 0.0, 1.0, 1.0, 1.0},
               {2, 1.0, 0.0, 0.5, -1.0},
               {3, 0.5, -0.5, 0.5 - 0.5001, -1.0},
               {4, 1.0, 0.0, 1.0 - 0.5002, -1.0},
               {5, 2.0, 1.0, 2.0 - 0.5003 - 0.1, -1.0}}}};

INSTANTIATE_TEST_SUITE_P(Schemes, UnderRelaxation, ::testing::ValuesIn(kRelaxCases),
                         [](const auto& info) { return info.param.label; });

// Row 2 is set up with a change like that of row 1, so only its inactive state can protect it.
// Both its head and its stored change must survive each scheme. Iteration 2 is used because COOLEY
// leaves the step whole in iteration 1.
TEST_F(NumericalSolution, UnderRelaxationLeavesInactiveRowsAlone) {
  for (const char* scheme : {"SIMPLE", "COOLEY", "DBD"}) {
    restart();
    add_model("GWF_1", 2);
    NumericalSolutionType& s =
        read(nonlinear(std::string("UNDER_RELAXATION ") + scheme + "\nUNDER_RELAXATION_GAMMA 0.5\n"));
    s.IACTIVE(2) = 0;
    s.X(1) = 4.0;
    s.X(2) = 4.0;
    s.DXOLD(2) = 7.0;
    s.sln_underrelax(2, 4.0, 2, s.IACTIVE, s.X, s.XTEMP);
    EXPECT_EQ(s.X(2), 4.0) << scheme;
    EXPECT_EQ(s.DXOLD(2), 7.0) << scheme;
  }
}

// One call of backtracking on a single equation, with the state before and after it. The previous
// residual is part of the outcome: it must be replaced by the residual of the accepted iterate.
struct BacktrackCase {
  std::string label;
  int numtrack;
  double res_prev, x, xtemp;
  // Flag 0 means that no step was needed or that the residual fell below its limit, 1 that the
  // tolerance was met after stepping, 2 that the allowed number of steps ran out, and 4 that the
  // next step would be smaller than DVCLOSE.
  int flag, steps;
  double x_after, res_prev_after;
};

class Backtracking : public NumericalSolution, public ::testing::WithParamInterface<BacktrackCase> {};

// One row with diagonal 1 and right-hand side 0: the residual is |x|.
TEST_P(Backtracking, PullsTheSolutionBack) {
  const BacktrackCase& c = GetParam();
  add_model("GWF_1", 1);
  NumericalSolutionType& s = read(options("PRINT_OPTION SUMMARY\n") +
                                  nonlinear("BACKTRACKING_NUMBER " + itoa(c.numtrack) +
                                            "\nBACKTRACKING_TOLERANCE 1.05\nBACKTRACKING_REDUCTION_FACTOR 0.1\n"
                                            "BACKTRACKING_RESIDUAL_LIMIT 0.002\nOUTER_DVCLOSE 0.001\n"));
  // The table exists from the first outer iteration on.
  solve_step();
  *s.RES_PREV = c.res_prev;
  s.X(1) = c.x;
  s.XTEMP(1) = c.xtemp;
  // The step solved above has already written backtracking rows of its own. Only lines from this
  // index on are searched, so an old row cannot be mistaken for the new one.
  const std::size_t before = listing().size();
  // Each step keeps a tenth of the distance from xtemp. From x = 10 the residual 10 exceeds 1.05,
  // and one step gives x = 1, which passes. With xtemp = 9.995 the shortened change would be
  // 0.0005, below DVCLOSE, so x stays at 10. From 0.015 one step gives 0.0015: still above the
  // tolerance of 0.000105, but under the limit of 0.002.
  s.sln_backtracking(2);
  EXPECT_TRUE(test::near(c.x_after, s.X(1), 1e-15, 1e-12)) << c.label;
  EXPECT_TRUE(test::near(c.res_prev_after, *s.RES_PREV, 1e-15, 1e-12)) << c.label;
  s.outertab->table_finalize();
  const std::vector<std::string> l = listing();
  ASSERT_GT(l.size(), before);
  std::string row;
  for (std::size_t i = before; i < l.size(); ++i)
    if (l[i].rfind(" Backtracking", 0) == 0) row = l[i];
  ASSERT_FALSE(row.empty()) << c.label;
  EXPECT_EQ(row.substr(49, 21), fmt_i(c.flag, 10) + " " + fmt_i(c.steps, 10)) << c.label;
  // The marker depends on the number of steps, not on the flag. The case too_small ends with flag
  // 4 and still gets it, because its iterate was left unchanged.
  EXPECT_EQ(row.substr(118, 8), c.steps == 0 ? "       *" : "        ") << c.label;
}

INSTANTIATE_TEST_SUITE_P(Cases, Backtracking,
                         ::testing::Values(
                             // Within tolerance: no step, the residual becomes the previous one.
                             BacktrackCase{"no_step", 20, 1.0, 1.04, 0.0, 0, 0, 1.04, 1.04},
                             // One step of 0.1 brings the residual below 1.05 times the previous one.
                             BacktrackCase{"tolerance", 20, 1.0, 10.0, 0.0, 1, 1, 1.0, 1.0},
                             // The last allowed step ends with flag 2 even though the tolerance is met.
                             BacktrackCase{"limit", 1, 1.0, 10.0, 0.0, 2, 1, 1.0, 1.0},
                             // A step smaller than DVCLOSE is refused: flag 4, nothing moves.
                             BacktrackCase{"too_small", 20, 1.0, 10.0, 9.995, 4, 0, 10.0, 10.0},
                             // Below the residual limit backtracking stops with flag 0.
                             BacktrackCase{"residual_limit", 20, 0.0001, 0.015, 0.0, 0, 1, 0.0015, 0.0015}),
                         [](const auto& info) { return info.param.label; });

// ---------------------------------------------------------------------------------------------
// The linear step.

TEST_F(NumericalSolution, InactiveAndZeroDiagonalRowsAreMadeSolvable) {
  // Rows 1 and 2 belong to the first model, rows 3 and 4 to the second, whose zero conductance
  // leaves its rows without coupling. The matrix is filled by hand and then damaged, since the
  // chain models would not produce such diagonals themselves.
  SlnChainModel& m1 = add_model("GWF_1", 2);
  SlnChainModel& m2 = add_model("GWF_2", 2);
  m2.c = 0.0;
  NumericalSolutionType& s = read(linear("LINEAR_ACCELERATION BICGSTAB\n"));
  s.sln_reset();
  m1.nummodel_fc(1, s.AMAT, *s.NJA, 1);
  m2.nummodel_fc(1, s.AMAT, *s.NJA, 1);
  // Row 1 inactive, with its neighbour entry; row 3 keeps a diagonal of exactly 1e-15,
  // row 4 gets 1e-16.
  s.IACTIVE(1) = 0;
  s.X(1) = 5.0;
  s.X(4) = 2.0;
  s.AMAT(s.IA(3)) = 1e-15;
  s.AMAT(s.IA(4)) = 1e-16;
  s.RHS(4) = 1.0;
  // Makes sure that row 1 has a neighbour entry to clear. If it were already zero, the loop over
  // the off-diagonals below would prove nothing.
  ASSERT_NE(s.AMAT(s.IA(1) + 1), 0.0);
  int inner = 0, iptc = 0;
  s.sln_solve_linear(1, 1, 1, inner, iptc, 0.0);
  EXPECT_EQ(s.XTEMP(1), 5.0);
  EXPECT_EQ(s.XTEMP(4), 2.0);
  EXPECT_EQ(s.AMAT(s.IA(1)), 1.0);
  for (int p = s.IA(1) + 1; p < s.IA(2); ++p) EXPECT_EQ(s.AMAT(p), 0.0);
  // An inactive row becomes the identity with its current head on the right, 1 * x = 5, so the
  // solve returns the head it was given and the neighbours see a fixed value.
  EXPECT_EQ(s.RHS(1), 5.0);
  EXPECT_NEAR(s.X(1), 5.0, 1e-9);
  EXPECT_EQ(s.AMAT(s.IA(3)), 1e-15);
  EXPECT_EQ(s.AMAT(s.IA(4)), -1.0);
  // The replacement diagonal of -1 is balanced on the right-hand side by the same term times the
  // current head: 1.0 + (-1.0) * 2.0 = -1.0. Row 3 shows the boundary, as a diagonal of exactly
  // 1e-15 is left alone.
  EXPECT_EQ(s.RHS(4), -1.0);
}

// After an outer iteration the models hear whether the matrix is as their fill left it, but
// for inactive rows made identity rows: not when a zero diagonal was fixed, the matrix was
// scaled in place or a reset came first; and never before a fill.
TEST_F(NumericalSolution, ModelsHearWhetherTheMatrixIsAsTheirFillLeftIt) {
  struct Case {
    const char* label;
    std::string linear;
    bool zero_diagonal, reset_between, told;
  };
  const Case cases[] = {
      {"plain", "LINEAR_ACCELERATION BICGSTAB\n", false, false, true},
      {"scaled", "LINEAR_ACCELERATION BICGSTAB\nSCALING_METHOD DIAGONAL\n", false, false, false},
      {"zero diagonal fixed", "LINEAR_ACCELERATION BICGSTAB\n", true, false, false},
      {"a reset between", "LINEAR_ACCELERATION BICGSTAB\n", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    restart();
    SlnChainModel& m = add_model("GWF_1", 3);
    // Without conductance the middle cell has only its own term, which is 0, so its diagonal is
    // exactly zero and has to be replaced before the solve.
    if (c.zero_diagonal) {
      m.c = 0.0;
      m.d0 = {1.0, 0.0, 1.0};
    }
    NumericalSolutionType& s = read(linear(c.linear));
    s.sln_reset();
    EXPECT_FALSE(m.as_filled_told);
    // The solve fills the matrix, and the reset that follows it tells the models how the matrix
    // fared. In the last case the extra reset already delivers that message and clears the matrix,
    // so the final one has no new fill to report and must say false. The test reads only what was
    // told last.
    s.sln_solve(1);
    if (c.reset_between) s.sln_reset();
    s.sln_reset();
    EXPECT_EQ(m.as_filled_told, c.told);
  }
}

TEST_F(NumericalSolution, PtcTermOfTheFirstAndLaterIterations) {
  SlnChainModel& m = add_model("GWF_1", 2);
  m.c = 0.0;
  m.d0 = {2.0, 3.0};
  m.b = {2.0, 3.0};
  NumericalSolutionType& s = read("");
  // The matrix has to be built again before each call, because the solve leaves its
  // pseudo-transient term on the diagonal, and a second call would add to it.
  auto assemble = [&] {
    s.sln_reset();
    m.nummodel_fc(1, s.AMAT, *s.NJA, 1);
  };
  // First outer iteration, factor 4: pseudo time step 0.25, term 4, ratio 4 / 2.
  assemble();
  int inner = 0, iptc = 1;
  s.sln_solve_linear(1, 1, 1, inner, iptc, 4.0);
  EXPECT_EQ(iptc, 1);
  EXPECT_EQ(*s.PTCDEL, 0.25);
  EXPECT_EQ(*s.PTCRAT, 2.0);
  EXPECT_EQ(s.AMAT(s.IA(1)), -2.0 - 4.0);
  // The starting heads are 0, so the residual is the source vector (2, 3) and its norm is the root
  // of 4 + 9. It is kept as the reference against which the next iteration scales the pseudo time
  // step.
  EXPECT_EQ(*s.L2NORM0, std::sqrt(13.0));
  // Second iteration with L2NORM0 10, residual 5 and PTCDEL 0.1: PTCDEL 0.2, term 5.
  assemble();
  s.X(1) = 0.0;
  s.X(2) = 0.0;
  // With both heads set back to 0, the residual norm is that of (-3, -4), which is 5. Half of the
  // stored 10, it doubles the pseudo time step from 0.1 to 0.2, and the term is the reciprocal, 5.
  s.RHS(1) = -3.0;
  s.RHS(2) = -4.0;
  *s.L2NORM0 = 10.0;
  *s.PTCDEL = 0.1;
  // The argument is passed by reference and may come back as 0 when continuation is dropped, so it
  // is set again before each call.
  iptc = 1;
  s.sln_solve_linear(2, 1, 1, inner, iptc, 4.0);
  EXPECT_EQ(iptc, 1);
  EXPECT_DOUBLE_EQ(*s.PTCDEL, 0.2);
  EXPECT_DOUBLE_EQ(s.AMAT(s.IA(2)), -3.0 - 5.0);
  EXPECT_DOUBLE_EQ(*s.PTCRAT, 5.0 / 2.0);
  EXPECT_EQ(*s.L2NORM0, 5.0);
}

TEST_F(NumericalSolution, PtcIsDroppedWhenTheResidualDidNotGrow) {
  SlnChainModel& m = add_model("GWF_1", 1);
  m.d0 = {1.0};
  m.b = {1.0};
  NumericalSolutionType& s = read("");
  // A later time step whose first residual (1) is not above the last PTC residual.
  s.sln_reset();
  m.nummodel_fc(1, s.AMAT, *s.NJA, 1);
  *s.L2NORM0 = 1.0;
  *s.PTCRAT = 0.7;
  int inner = 0, iptc = 1;
  s.sln_solve_linear(1, 2, 1, inner, iptc, 4.0);
  EXPECT_EQ(iptc, 0);
  // When continuation is dropped, the stored ratio is not touched and the diagonal carries no
  // extra term; the caller learns of it only through the cleared iptc. Equality counts as not
  // having grown, as both residuals here are 1.
  EXPECT_EQ(*s.PTCRAT, 0.7);
  EXPECT_EQ(s.AMAT(s.IA(1)), -1.0);
  // A later iteration with the same residual as the last PTC one.
  s.sln_reset();
  m.nummodel_fc(2, s.AMAT, *s.NJA, 1);
  // The first call moved the head to the solution x = 1, where the residual would vanish. Back at
  // 0 it is again 1, equal to the stored norm.
  s.X(1) = 0.0;
  *s.L2NORM0 = 1.0;
  iptc = 1;
  s.sln_solve_linear(2, 2, 1, inner, iptc, 4.0);
  EXPECT_EQ(iptc, 0);
}

// ---------------------------------------------------------------------------------------------
// Whole runs: the run driver, simulation creation and the IMS6 solution over chain models.

class NumericalSolutionRun : public test::CleanRun {
 protected:
  test::TempDir dir;
  // The factories are one table shared by the whole process. This copy is taken when the test
  // object is built, before SetUp replaces the GWF6 entry, and TearDown puts it back so that later
  // tests get the regular models.
  SimFactories saved_ = sim_factories();
  std::string screen;

  void SetUp() override {
    test::CleanRun::SetUp();
    // Builds a three-cell chain model wherever the name file asks for GWF6. The model's input file
    // name is ignored, so a.nam need not exist. The listing is named after the model, which is why
    // tests read gwf_1.lst, and ownership of the model passes to the global model list.
    sim_factories().models["GWF6"] = [](const std::string&, int id, const std::string& mname) {
      int u = 0;
      openfile(u, 0, lower(trim(mname)) + ".lst", "LIST", std::nullopt, std::nullopt, "REPLACE");
      auto m = std::make_unique<SlnChainModel>(trim(mname), id, 3, nullptr, u);
      m->b = {1.0, 0.0, 0.5};
      model_list().list_add(std::move(m));
    };
    dir.write("qvsim.nam",
              "BEGIN TIMING\n TDIS6 sim.tdis\nEND TIMING\nBEGIN MODELS\n GWF6 a.nam GWF_1\nEND MODELS\n"
              "BEGIN EXCHANGES\nEND EXCHANGES\nBEGIN SOLUTIONGROUP 1\n IMS6 sim.ims GWF_1\nEND "
              "SOLUTIONGROUP\n");
  }
  void TearDown() override {
    sim_factories() = saved_;
    test::CleanRun::TearDown();
  }
  // Writes the time discretization. nper must equal the number of lines in periods; each line
  // gives the length, the number of steps and the step multiplier. The options text is needed only
  // to switch on adaptive steps.
  void tdis(const std::string& periods, int nper, const std::string& options = "") {
    dir.write("sim.tdis", "BEGIN OPTIONS\n" + options + "END OPTIONS\nBEGIN DIMENSIONS\n  NPER " + itoa(nper) +
                              "\nEND DIMENSIONS\nBEGIN PERIODDATA\n" + periods + "END PERIODDATA\n");
  }
  int run() {
    // Must be in place before run_main starts, and its text is copied out before it goes out of
    // scope, so that the tests can still inspect the screen afterwards.
    test::ScreenCapture cap;
    const char* argv[] = {"qvsim"};
    const int status = run_main(1, argv);
    screen = cap.str();
    return status;
  }
  std::vector<std::string> lines(const std::string& f) { return test::split_lines(dir.read(f)); }
  int count_with(const std::vector<std::string>& l, const std::string& part) {
    return static_cast<int>(
        std::count_if(l.begin(), l.end(), [&](const std::string& x) { return x.find(part) != std::string::npos; }));
  }
};

TEST_F(NumericalSolutionRun, ConvergedRunEndsNormally) {
  tdis("  1.0 2 1.0\n  1.0 1 1.0\n", 2);
  dir.write("sim.ims", "BEGIN OPTIONS\n PRINT_OPTION SUMMARY\nEND OPTIONS\n");
  ASSERT_EQ(run(), 0) << screen;
  const std::vector<std::string> sim = lines("qvsim.lst");
  EXPECT_EQ(count_with(sim, " Creating solution: SLN_1"), 1);
  // One summary table per time step: two steps in the first period and one in the second make
  // three.
  EXPECT_EQ(count_with(sim, "SLN_1 OUTER ITERATION SUMMARY"), 3);
  EXPECT_EQ(count_with(sim, "did not converge"), 0);
  EXPECT_NE(screen.find("Normal termination of simulation."), std::string::npos);
}

TEST_F(NumericalSolutionRun, StepThatDoesNotConvergeEndsTheRunWithStatusOne) {
  tdis("  1.0 2 1.0\n", 1);
  dir.write("sim.ims", "BEGIN NONLINEAR\n OUTER_MAXIMUM 1\nEND NONLINEAR\n");
  ASSERT_EQ(run(), 1) << screen;
  const std::vector<std::string> sim = lines("qvsim.lst");
  EXPECT_EQ(count_with(sim, " Solution 1 did not converge for stress period 1 and time step 1"), 1);
  // The period has two steps, and the absence of a line for the second shows that the run ended at
  // the first failure. Status 1 stands for this outcome; the next test gets 2 for refused input.
  EXPECT_EQ(count_with(sim, "did not converge for stress period 1 and time step 2"), 0);
}

TEST_F(NumericalSolutionRun, DeveloperKeywordEndsTheRunWithStatusTwo) {
  tdis("  1.0 1 1.0\n", 1);
  dir.write("sim.ims", "BEGIN OPTIONS\n DEV_PTC\nEND OPTIONS\n");
  ASSERT_EQ(run(), 2) << screen;
  EXPECT_NE(screen.find("Invalid keyword 'DEV_PTC' detected in block 'OPTIONS'."), std::string::npos) << screen;
  EXPECT_NE(screen.find("sim.ims"), std::string::npos);
}

TEST_F(NumericalSolutionRun, FewOuterIterationsProposeLongerAdaptiveSteps) {
  const std::string ats =
      "BEGIN DIMENSIONS\n MAXATS 1\nEND DIMENSIONS\nBEGIN PERIODDATA\n 1 1.0 0.3 10.0 2.0 2.0\n"
      "END PERIODDATA\n";
  struct Case {
    std::string ims;
    int steps, proposals;
  };
  // Two outer iterations a step are below a third of 25: each step proposes twice its length.
  // With the fraction 0 nothing is proposed and the steps keep their first length.
  for (const Case& c : {Case{"", 3, 2}, Case{"BEGIN OPTIONS\n ATS_OUTER_MAXIMUM_FRACTION 0.0\nEND OPTIONS\n", 7, 0}}) {
    // Two complete runs take place in one process, so the state left by the first has to be
    // cleared before the second reads its input.
    run_state_reset();
    tdis("  7.0 1 1.0\n", 1, "  ATS6 FILEIN sim.ats\n");
    dir.write("sim.ats", ats);
    dir.write("sim.ims", c.ims);
    ASSERT_EQ(run(), 0) << screen;
    EXPECT_EQ(count_with(lines("gwf_1.lst"), "start timestep"), c.steps) << c.ims;
    EXPECT_EQ(count_with(lines("qvsim.lst"), " ATS: SLN_1 submitted a preferred time step size of"), c.proposals)
        << c.ims;
  }
}

}  // namespace
}  // namespace qv
