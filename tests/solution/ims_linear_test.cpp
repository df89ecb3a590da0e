/*
 * Runs the linear solver object through its life: settings text is parsed with a complexity level,
 * work arrays are sized, the system is solved, and the object is released. The fixture owns the
 * matrix, right-hand side and start vector; reading the settings also hands the solver access to
 * them, so a later solve passes nothing but counters and a convergence flag and leaves its result
 * in the fixture's x. A test therefore sets the system first, reads the settings second and solves
 * last. The checks cover the parsed settings, listing and error texts, array sizes, reuse of
 * factors, and whether the caller's system comes back intact.
 */
#include "solution/ims_linear.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "solution/ims_test_systems.hpp"
#include "utilities/input_fixture.hpp"
#include "utilities/number_format.hpp"

namespace qv {
namespace {

using test::Csr;
using test::Track;
using test::view;

// The solution's side of the linear solver: its system, the IMS6 file and the solver object.
class ImsLinearTest : public test::InputFixture {
 protected:
  Csr m;
  // The -1 values are markers: the tests that check imslinear and nitermax expect positive
  // numbers, so a value the read did not write shows up.
  int neq = 0, nja = 0, iprims = 0, imslinear = -1, nitermax = -1;
  std::vector<double> rhs, x;
  ImsLinearDataType sol;

  // Replaces the whole system and zeroes rhs and x, so a test that needs other values fills them
  // after this call. Call it before ar, because assigning the vectors can move the storage that ar
  // gives to the solver.
  void use(Csr c) {
    m = std::move(c);
    neq = m.neq;
    nja = m.nja();
    rhs.assign(neq, 0.0);
    x.assign(neq, 0.0);
  }
  // Reads `text` as the IMS6 file with complexity level `level`.
  void ar(const std::string& text, int level = 1) {
    // A test that has set no system gets a 4x3 grid of 12 rows; the array sizes expected further
    // down rest on that count.
    if (neq == 0) use(test::laplacian_grid(4, 3, 1, 0.5));
    const int iu = open_input("model.ims", text);
    sol.imslinear_ar("SLN_1", iu, LST, iprims, 25, level, imslinear, neq, nja, m.IA(), m.JA(), m.A(), view(rhs),
                     view(x), nitermax);
  }
  // Returns the inner iteration count and leaves the solution in x, which is not reset, so a
  // second call starts from where the first one stopped. The tracking arrays are new for each call
  // and must stay alive until the solver returns, since t is obtained from them.
  int solve(int& icnvg, int kstp = 1, int kiter = 1) {
    Track tr(neq);
    auto t = tr.get();
    int inner = -1;
    sol.imslinear_solve(icnvg, kstp, kiter, inner, t);
    return inner;
  }
  // The body is joined directly to the END line, so a body that is not empty has to finish with
  // its own newline. An empty body gives a block with no settings, which leaves the complexity
  // defaults in force.
  static std::string linear(const std::string& body) { return "BEGIN LINEAR\n" + body + "END LINEAR\n"; }
};

// One row of expected defaults. The rows of the table are brace-initialized by position, so the
// order of these fields must match the columns there.
struct Defaults {
  int level, iter1, ilinmeth, ipc, north, lev;
  double dvclose, rclose, relax, droptol;
};

TEST_F(ImsLinearTest, ComplexityDefaultsStandWithoutALinearBlock) {
  const Defaults table[] = {{1, 50, 1, 1, 0, 0, 0.001, 0.1, 0.0, 0.0},
                            {2, 100, 2, 2, 0, 0, 0.01, 0.1, 0.97, 0.0},
                            {3, 500, 2, 3, 2, 5, 0.1, 0.1, 0.0, 0.0001}};
  for (const Defaults& d : table) {
    // Each level gets its own solver, input file and solution name. That keeps values from one
    // level out of the next and lets the memory path be checked per name.
    ImsLinearDataType s;
    const int iu = open_input("d" + std::to_string(d.level) + ".ims", "BEGIN OPTIONS\nEND OPTIONS\n");
    use(test::laplacian_grid(4, 3, 1, 0.5));
    s.imslinear_ar("SLN_" + std::to_string(d.level), iu, LST, iprims, 25, d.level, imslinear, neq, nja, m.IA(), m.JA(),
                   m.A(), view(rhs), view(x), nitermax);
    // The settings are reached through pointers that become null on deallocation, so they are read
    // before imslinear_da. ITER1 and ILINMETH are also returned through nitermax and imslinear,
    // hence the paired checks.
    EXPECT_EQ(*s.ITER1, d.iter1);
    EXPECT_EQ(nitermax, d.iter1);
    EXPECT_EQ(*s.ILINMETH, d.ilinmeth);
    EXPECT_EQ(imslinear, d.ilinmeth);
    EXPECT_EQ(*s.IPC, d.ipc);
    EXPECT_EQ(*s.NORTH, d.north);
    EXPECT_EQ(*s.LEVEL, d.lev);
    EXPECT_EQ(*s.DVCLOSE, d.dvclose);
    EXPECT_EQ(*s.RCLOSE, d.rclose);
    EXPECT_EQ(*s.RELAX, d.relax);
    EXPECT_EQ(*s.DROPTOL, d.droptol);
    EXPECT_EQ(*s.ISCL, 0);
    EXPECT_EQ(*s.IORD, 0);
    EXPECT_EQ(*s.ICNVGOPT, 0);
    EXPECT_EQ(s.memory_path, "SLN_" + std::to_string(d.level) + "/IMSLinear");
    s.imslinear_da();
  }
  const std::vector<std::string> head = {" ",
                                         " IMSLINEAR -- UNSTRUCTURED LINEAR SOLUTION PACKAGE, VERSION 8, 04/28/2017"};
  // Three reads give three headings and nothing else: without a LINEAR block the lines that
  // announce its processing are absent.
  EXPECT_EQ(listing(), (std::vector<std::string>{head[0], head[1], head[0], head[1], head[0], head[1]}));
}

// A complexity level, the settings that override its defaults, and the preconditioner code that
// results from both together.
struct PcCase {
  int level;
  std::string body;
  int ipc;
};

// The fixture already derives from the test base class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in that base a second time.
class ImsPreconditionerChoice : public ImsLinearTest, public ::testing::WithParamInterface<PcCase> {};

TEST_P(ImsPreconditionerChoice, FollowsRelaxationLevelsAndDropTolerance) {
  ar(linear(GetParam().body), GetParam().level);
  EXPECT_EQ(*sol.IPC, GetParam().ipc);
}

// The cases follow one rule. With levels and drop tolerance both zero the code is 1 for zero
// relaxation and 2 for a positive one; if either is positive the code is 3 or 4 in the same way.
// For example, level 2 brings a relaxation of 0.97, so adding PRECONDITIONER_LEVELS 1 gives 4,
// while level 1 has a relaxation of 0 and PRECONDITIONER_LEVELS 2 gives 3.
INSTANTIATE_TEST_SUITE_P(
    Settings, ImsPreconditionerChoice,
    ::testing::Values(PcCase{3, "RELAXATION_FACTOR 0\nPRECONDITIONER_LEVELS 0\nPRECONDITIONER_DROP_TOLERANCE 0\n", 1},
                      PcCase{2, "RELAXATION_FACTOR 0.0\n", 1}, PcCase{1, "RELAXATION_FACTOR 0.5\n", 2},
                      PcCase{1, "PRECONDITIONER_DROP_TOLERANCE 1e-5\n", 3}, PcCase{1, "PRECONDITIONER_LEVELS 2\n", 3},
                      PcCase{2, "PRECONDITIONER_LEVELS 1\n", 4}, PcCase{3, "RELAXATION_FACTOR 1.0\n", 4},
                      PcCase{3, "", 3}, PcCase{2, "", 2}, PcCase{1, "", 1}));

TEST_F(ImsLinearTest, EveryKeywordIsRead) {
  // The text mixes upper and lower case and writes one number with a Fortran d exponent, so 1d-3
  // has to be read as 0.001. The values differ from the level 1 defaults, so a keyword that was
  // skipped would fail its check.
  ar(
      linear("  inner_dvclose 1.5e-3\n  INNER_RCLOSE 2.5 strict\n  INNER_MAXIMUM 77\n  LINEAR_ACCELERATION bicgstab\n"
             "  SCALING_METHOD L2NORM\n  RED_BLACK_ORDERING\n  REORDERING_METHOD MD\n  NUMBER_ORTHOGONALIZATIONS 3\n"
             "  RELAXATION_FACTOR 0.25\n  PRECONDITIONER_LEVELS 4\n  PRECONDITIONER_DROP_TOLERANCE 1d-3\n"));
  EXPECT_EQ(*sol.DVCLOSE, 1.5e-3);
  EXPECT_EQ(*sol.RCLOSE, 2.5);
  EXPECT_EQ(*sol.ICNVGOPT, 1);
  EXPECT_EQ(*sol.ITER1, 77);
  EXPECT_EQ(nitermax, 77);
  EXPECT_EQ(*sol.ILINMETH, 2);
  EXPECT_EQ(imslinear, 2);
  EXPECT_EQ(*sol.ISCL, 2);
  EXPECT_EQ(*sol.IORD, 2);
  EXPECT_EQ(*sol.NORTH, 3);
  EXPECT_EQ(*sol.RELAX, 0.25);
  EXPECT_EQ(*sol.LEVEL, 4);
  EXPECT_EQ(*sol.DROPTOL, 1e-3);
  EXPECT_EQ(*sol.IPC, 4);
  // Work-array sizes: ILUT rows of 2*LEVEL+1 entries, BiCGSTAB vectors, reordering copies.
  EXPECT_EQ(*sol.NJAPC, 9 * neq);
  // With LEVEL 4 a row takes 2*4+1 = 9 entries, so the 12 rows of the default grid need 108.
  EXPECT_EQ(*sol.NJLU, 9 * neq);
  EXPECT_EQ(*sol.NJW, 2 * neq);
  EXPECT_EQ(*sol.NWLU, neq + 1);
  EXPECT_EQ(*sol.NIABCGS, neq);
  EXPECT_EQ(sol.DSCALE.size(), neq);
  EXPECT_EQ(sol.JARO.size(), nja);
  EXPECT_EQ(sol.T.size(), neq);
  const std::vector<std::string> l = listing();
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[2], "");
  EXPECT_EQ(l[3], " PROCESSING LINEAR DATA");
  EXPECT_EQ(l[4], " END OF LINEAR DATA");
  EXPECT_EQ(sim_count_errors(), 0);
}

TEST_F(ImsLinearTest, ConvergenceOptionWords) {
  const std::pair<std::string, int> cases[] = {
      {"", 0},       {" BOGUS", 0}, {" L2NORM_RCLOSE", 2}, {" relative_rclose", 3}, {" L2NORM_RELATIVE_RCLOSE", 4},
      {" STRICT", 1}};
  int k = 0;
  // An unrecognized word after the number is not an error: BOGUS leaves the option at 0, as no
  // word does, and the error count stays zero. The lower-case entry shows that case does not
  // matter.
  for (const auto& [word, opt] : cases) {
    ImsLinearDataType s;
    const int iu = open_input("c" + std::to_string(++k) + ".ims", linear("INNER_RCLOSE 0.5" + word + "\n"));
    use(test::laplacian_grid(3, 3, 1, 0.5));
    s.imslinear_ar("SLN_1", iu, LST, iprims, 25, 1, imslinear, neq, nja, m.IA(), m.JA(), m.A(), view(rhs), view(x),
                   nitermax);
    EXPECT_EQ(*s.ICNVGOPT, opt) << word;
    // Released before the next pass reads its settings under the same solution name.
    s.imslinear_da();
  }
  EXPECT_EQ(sim_count_errors(), 0);
}

TEST_F(ImsLinearTest, ZeroRcloseIsAcceptedOnlyAsARelativeCriterion) {
  ar(linear("INNER_RCLOSE 0.0 RELATIVE_RCLOSE\nRELAXATION_FACTOR 1.0\nINNER_RCLOSE -1.0\n"));
  EXPECT_EQ(sim_count_errors(), 0);  // a negative value passes; so does RELAX = 1
  // INNER_RCLOSE appears twice in the block and the later line replaces the earlier value.
  EXPECT_EQ(*sol.RCLOSE, -1.0);
}

TEST_F(ImsLinearTest, HcloseSetsDvcloseWithADeprecationWarning) {
  // The old keyword writes the same variable as INNER_DVCLOSE. The read still returns normally, so
  // the message is a warning and not an error.
  ar(linear("INNER_HCLOSE 0.004\n"));
  EXPECT_EQ(*sol.DVCLOSE, 0.004);
  EXPECT_EQ(texts(sim_messages().sim_warnings),
            (std::vector<std::string>{"LINEAR BLOCK VARIABLE 'INNER_HCLOSE' IN FILE 'model.ims' WAS DEPRECATED IN "
                                      "VERSION 6.1.1. SETTING INNER_DVCLOSE TO INNER_HCLOSE VALUE."}));
}

TEST_F(ImsLinearTest, InvalidValuesAreReportedTogetherThenTheRunStops) {
  // The block holds nine bad lines, and the messages for them come out in the order of the lines.
  // An unknown word yields two messages, the word in upper case and then the accepted ones; a
  // number out of range yields one. The run stops with status 2 after they have been collected.
  const int status = stop_status([&] {
    ar(
        linear("FOO 1\nSCALING_METHOD diag\nLINEAR_ACCELERATION GMRES\nREORDERING_METHOD amd\n"
               "PRECONDITIONER_LEVELS -1\nPRECONDITIONER_DROP_TOLERANCE -0.1\nNUMBER_ORTHOGONALIZATIONS -2\n"
               "INNER_RCLOSE 0.0\nRELAXATION_FACTOR 1.01\n"));
  });
  EXPECT_EQ(status, 2);
  EXPECT_EQ(errors(),
            (std::vector<std::string>{
                "UNKNOWN IMSLINEAR KEYWORD (FOO).",
                "KEYWORDS OF THE LINEAR BLOCK: INNER_DVCLOSE, INNER_RCLOSE, INNER_MAXIMUM, LINEAR_ACCELERATION, "
                "SCALING_METHOD, RED_BLACK_ORDERING, REORDERING_METHOD, NUMBER_ORTHOGONALIZATIONS, "
                "RELAXATION_FACTOR, PRECONDITIONER_LEVELS, PRECONDITIONER_DROP_TOLERANCE, INNER_HCLOSE.",
                "UNKNOWN IMSLINEAR SCALING_METHOD (DIAG).",
                "KEYWORDS AFTER SCALING_METHOD: NONE, DIAGONAL, L2NORM.",
                "UNKNOWN IMSLINEAR LINEAR_ACCELERATION METHOD (GMRES).",
                "KEYWORDS AFTER LINEAR_ACCELERATION: CG, BICGSTAB.",
                "UNKNOWN IMSLINEAR REORDERING_METHOD (AMD).",
                "KEYWORDS AFTER REORDERING_METHOD: NONE, RCM, MD.",
                "IMSLINEAR PRECONDITIONER_LEVELS MUST BE GREATER THAN OR EQUAL TO ZERO",
                "IMSLINEAR PRECONDITIONER_DROP_TOLERANCE MUST BE GREATER THAN OR EQUAL TO ZERO",
                "IMSLINEAR7AR NORTH MUST >= 0",
                "IMSLINEAR7AR RCLOSE MUST > 0.0",
                "IMSLINEAR7AR RELAX MUST BE <= 1.0",
            }));
  EXPECT_EQ(unit_errors(), (std::vector<std::string>{read_error_of("model.ims")}));
  // State left behind by the failed read: the unknown acceleration word leaves ILINMETH at 0 and
  // not at the level 1 default of 1, while the rejected level is stored as it was read.
  EXPECT_EQ(*sol.ISCL, 0);
  EXPECT_EQ(*sol.ILINMETH, 0);
  EXPECT_EQ(*sol.LEVEL, -1);
}

TEST_F(ImsLinearTest, NegativeRelaxationIsAnError) {
  EXPECT_EQ(stop_status([&] { ar(linear("RELAXATION_FACTOR -0.1\n")); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"IMSLINEAR7AR RELAX MUST BE >= 0.0"}));
}

TEST_F(ImsLinearTest, IlutRowWidthWithoutLevelsIsTheLongestRow) {
  // Setting the levels to zero overrides the default of 5, but the drop tolerance remains positive
  // and keeps the type at 3. The row width can then no longer come from the level and is taken
  // from the matrix: 5 entries for 12 rows, 60 in total.
  ar(linear("PRECONDITIONER_LEVELS 0\n"), 3);  // COMPLEX: a drop tolerance of 1e-4
  EXPECT_EQ(*sol.IPC, 3);
  EXPECT_EQ(*sol.NJAPC, 5 * neq);  // an interior cell of the 4x3 grid: itself and 4 neighbours
  EXPECT_EQ(*sol.NJLU, 5 * neq);
}

TEST_F(ImsLinearTest, SummaryOfTheModerateDefaults) {
  // An empty file with level 2 keeps the moderate defaults. Their preconditioner has no fill
  // settings, so the expected text ends at the relaxation factor, without rows for levels or drop
  // tolerance.
  ar("", 2);
  sol.imslinear_summary(25);
  const std::vector<std::string> l = listing();
  const std::vector<std::string> expect = {
      " ",
      " IMSLINEAR -- UNSTRUCTURED LINEAR SOLUTION PACKAGE, VERSION 8, 04/28/2017",
      " ",
      "       SOLUTION BY THE BICONJUGATE-GRADIENT STABILIZED METHOD",
      " " + std::string(66, '-'),
      " MAXIMUM OF 25 CALLS OF SOLUTION ROUTINE",
      " MAXIMUM OF 100 INTERNAL ITERATIONS PER CALL TO SOLUTION ROUTINE",
      " LINEAR ACCELERATION METHOD            = BCGS      ",
      " MATRIX PRECONDITIONING TYPE           = MOD. INCOMPLETE LU  ",
      " MATRIX SCALING APPROACH               = NO SCALING          ",
      " MATRIX REORDERING APPROACH            = ORIGINAL ORDERING        ",
      " NUMBER OF ORTHOGONALIZATIONS          = 0",
      " HEAD CHANGE CRITERION FOR CLOSURE     =" + fmt_e(0.01, 15, 5),
      " RESIDUAL CHANGE CRITERION FOR CLOSURE =" + fmt_e(0.1, 15, 5),
      " RESIDUAL CONVERGENCE OPTION           = 0",
      " RESIDUAL CONVERGENCE NORM             = INFINITY NORM   ",
      " RELAXATION FACTOR                     =" + fmt_e(0.97, 15, 5),
      "",
      "",
      "",
  };
  EXPECT_EQ(l, expect);
  // Entries 7 to 16 are the rows from the acceleration method to the relaxation factor; their
  // equals signs must line up in one column.
  for (std::size_t i = 7; i <= 16; ++i) EXPECT_EQ(l[i].find('='), 39u) << l[i];
  // The expected rows above are built with fmt_e, so a change in that function alone could go
  // unnoticed there. This literal pins its output.
  EXPECT_EQ(fmt_e(0.01, 15, 5), "    1.00000E-02");
}

TEST_F(ImsLinearTest, SummaryWithFillSettingsAndTheOrderingTable) {
  // Seven cells in a line are one more than a block of the ordering table holds, so the table must
  // continue in a second block with a single entry.
  use(test::laplacian_grid(7, 1, 1, 0.5));
  iprims = 2;
  ar(linear("LINEAR_ACCELERATION CG\nSCALING_METHOD DIAGONAL\nREORDERING_METHOD RCM\nINNER_RCLOSE 1e-3 "
            "L2NORM_RELATIVE_RCLOSE\nPRECONDITIONER_DROP_TOLERANCE 1e-3\n"),
     1);
  sol.imslinear_summary(10);
  const std::vector<std::string> l = listing();
  const auto at = std::find(l.begin(), l.end(), " LINEAR ACCELERATION METHOD            = CG        ");
  // This has to stop the test on failure, because the next statement steps one past the iterator,
  // which is undefined at the end of the vector.
  ASSERT_NE(at, l.end());
  const std::vector<std::string> tail(at + 1, l.end());
  // The rule under the node numbers has six column marks even in the last block, where just one
  // column is filled.
  const std::string rule = " " + std::string(20, '-') + " " + [] {
    std::string s;
    for (int k = 0; k < 6; ++k) s += "------ ";
    return s;
  }();
  // The drop tolerance alone selects the LUT type, so the fill rows appear; with the level at zero
  // its value is printed as 15 blanks. RCM turns the chain around, so node 1 maps to 7 and node 7
  // to 1. A reversal is its own inverse, which is why the index and node rows are identical here.
  const std::vector<std::string> expect = {
      " MATRIX PRECONDITIONING TYPE           = INCOMPLETE LUT      ",
      " MATRIX SCALING APPROACH               = SYMMETRIC SCALING   ",
      " MATRIX REORDERING APPROACH            = RCM ORDERING             ",
      " NUMBER OF ORTHOGONALIZATIONS          = 0",
      " HEAD CHANGE CRITERION FOR CLOSURE     =" + fmt_e(0.001, 15, 5),
      " RESIDUAL CHANGE CRITERION FOR CLOSURE =" + fmt_e(0.001, 15, 5),
      " RESIDUAL CONVERGENCE OPTION           = 4",
      " RESIDUAL CONVERGENCE NORM             = L2 NORM W. REL. ",
      " RELAXATION FACTOR                     =" + fmt_e(0.0, 15, 5),
      " NUMBER OF LEVELS                      =" + std::string(15, ' '),
      " DROP TOLERANCE                        =" + fmt_e(0.001, 15, 5),
      "",
      "",
      " ORIGINAL NODE      :      1      2      3      4      5      6 ",
      rule,
      " REORDERED INDEX    :      7      6      5      4      3      2 ",
      " REORDERED NODE     :      7      6      5      4      3      2 ",
      " " + std::string(62, '-'),
      "",
      " ORIGINAL NODE      :      7 ",
      rule,
      " REORDERED INDEX    :      1 ",
      " REORDERED NODE     :      1 ",
      " " + std::string(62, '-'),
      "",
  };
  EXPECT_EQ(tail, expect);
}

// ---------------------------------------------------------------------------------------------
// Solving

TEST_F(ImsLinearTest, CgIlu0SolvesTheLaplacianWithFixedEnds) {
  use(test::laplacian_1d_fixed_ends(30));
  rhs[0] = 3.0;
  rhs[29] = -3.0;
  ar(linear("INNER_DVCLOSE 1e-10\nINNER_RCLOSE 1e-10\n"));
  // A start value the solver is not expected to return, so the check below proves that the flag
  // was written.
  int icnvg = -5;
  const int inner = solve(icnvg);
  EXPECT_EQ(icnvg, 1);
  EXPECT_GE(inner, 1);
  // With the ends fixed at 3 and -3 the solution is a straight line over 29 intervals, falling by
  // 6/29 per cell.
  for (int i = 0; i < 30; ++i) EXPECT_NEAR(x[i], 3.0 - 6.0 * i / 29.0, 1e-9);
}

// A matrix unchanged since the last factorization keeps its factors, and the solve gives what a
// solver that factors it afresh gives, bit for bit; a changed matrix is factored again. With
// scaling and reordering the matrix as factored is the scaled, reordered copy.
class ImsFactorReuse : public ImsLinearTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ImsFactorReuse, AnUnchangedMatrixKeepsItsFactorsWithTheSameResults) {
  const std::string block =
      linear(std::string("INNER_DVCLOSE 1e-12\nINNER_RCLOSE 1e-12\nINNER_MAXIMUM 7\n") + GetParam());
  use(test::convection_diffusion(6, 5, 0.0));
  for (int i = 0; i < neq; ++i) rhs[i] = std::sin(0.7 * i);
  ar(block);
  int icnvg = 0;
  solve(icnvg, 1, 1);
  EXPECT_EQ(sol.factorizations(), 1);
  // Copied before the second solve overwrites x, because the comparison solver has to start from
  // the same point.
  const std::vector<double> first = x;
  solve(icnvg, 1, 2);  // the same matrix, from where the first solve stopped
  EXPECT_EQ(sol.factorizations(), 1);

  ImsLinearDataType fresh;
  // The second solver reads the same matrix but gets its own copies of rhs and x; sharing x would
  // overwrite the result it is compared with.
  std::vector<double> x2 = first, rhs2 = rhs;
  int iprims2 = 0, imslinear2 = 0, nitermax2 = 0, inner = 0;
  fresh.imslinear_ar("SLN_2", open_input("fresh.ims", block), LST, iprims2, 25, 1, imslinear2, neq, nja, m.IA(), m.JA(),
                     m.A(), view(rhs2), view(x2), nitermax2);
  Track tr(neq);
  fresh.imslinear_solve(icnvg, 1, 2, inner, tr.get());
  // Exact equality is intended: reused factors must lead to the same operations as new ones, so no
  // tolerance is allowed.
  EXPECT_EQ(x2, x);
  fresh.imslinear_da();

  // The value is changed in place and the solver is not told, so it has to notice the difference
  // by itself at the next solve.
  m.a[0] *= 1.5;
  solve(icnvg, 1, 3);
  EXPECT_EQ(sol.factorizations(), 2);
}

INSTANTIATE_TEST_SUITE_P(Settings, ImsFactorReuse,
                         ::testing::Values("", "SCALING_METHOD DIAGONAL\nREORDERING_METHOD RCM\n",
                                           "LINEAR_ACCELERATION BICGSTAB\nRELAXATION_FACTOR 0.9\n"));

TEST_F(ImsLinearTest, AStartThatSolvesTheSystemTakesNoIteration) {
  use(test::laplacian_grid(4, 4, 1, 0.5));
  for (int i = 0; i < neq; ++i) x[i] = 0.5 * i;
  // The vector is replaced before ar gives the solver access to it. The start values are multiples
  // of 0.5, exact in binary, and the initial residual norm is expected to be exactly zero and not
  // merely small.
  rhs = m.times(x);
  ar(linear("LINEAR_ACCELERATION BICGSTAB\n"));
  int icnvg = 0;
  EXPECT_EQ(solve(icnvg), 0);
  EXPECT_EQ(icnvg, 1);
  EXPECT_EQ(*sol.NITERC, 0);
  EXPECT_EQ(*sol.L2NORM0, 0.0);
}

TEST_F(ImsLinearTest, InnerIterationsAreCountedOverTheOuterIterationsOfAStep) {
  use(test::laplacian_grid(5, 4, 2, 0.2));
  rhs = std::vector<double>(neq, 1.0);
  ar(linear("INNER_DVCLOSE 1e-9\nINNER_RCLOSE 1e-9\nINNER_MAXIMUM 3\n"));
  int icnvg = 0;
  // NITERC adds up over the outer iterations of one step and starts again when the outer iteration
  // number is 1. With the limit of 3, two full solves in step 1 would give 3 and then 6; the first
  // solve of step 2 brings it back to that solve's own count.
  const int n1 = solve(icnvg, 1, 1);
  EXPECT_EQ(*sol.NITERC, n1);
  const int n2 = solve(icnvg, 1, 2);
  EXPECT_EQ(*sol.NITERC, n1 + n2);
  const int n3 = solve(icnvg, 2, 1);
  EXPECT_EQ(*sol.NITERC, n3);
}

TEST_F(ImsLinearTest, L2NormReductionFactorDependsOnTheTimeStep) {
  use(test::laplacian_grid(4, 4, 1, 0.5));
  rhs = std::vector<double>(neq, 1.0);
  ar(linear("INNER_RCLOSE 1e-6 L2NORM_RCLOSE\n"));
  int icnvg = 0;
  solve(icnvg, 1);
  // The value is 0.01 in single precision widened to double, and the one for step 2 is 0.1 treated
  // likewise. Writing plain 0.01 or 0.1 here would fail the exact comparison.
  EXPECT_EQ(*sol.EPFACT, 0.009999999776482582);
  solve(icnvg, 2);
  EXPECT_EQ(*sol.EPFACT, 0.10000000149011612);
  ImsLinearDataType s4;
  const int iu = open_input("o4.ims", linear("INNER_RCLOSE 1e-6 L2NORM_RELATIVE_RCLOSE\n"));
  s4.imslinear_ar("SLN_2", iu, LST, iprims, 25, 1, imslinear, neq, nja, m.IA(), m.JA(), m.A(), view(rhs), view(x),
                  nitermax);
  Track tr(neq);
  int inner = 0;
  s4.imslinear_solve(icnvg, 1, 1, inner, tr.get());
  // Option 4 uses a plain double-precision factor, so the literal matches exactly, unlike the two
  // for option 2.
  EXPECT_EQ(*s4.EPFACT, 1.0e-4);
}

// Extra settings for one run; scaled tells whether the matrix and right-hand side come back with
// rounding differences or must be unchanged to the last bit.
struct DriverCase {
  std::string settings;
  bool scaled;
};

class ImsLinearSolve : public ImsLinearTest, public ::testing::WithParamInterface<DriverCase> {};

TEST_P(ImsLinearSolve, ReorderingAndScalingGiveTheSameSolutionAndKeepTheSystem) {
  use(test::convection_diffusion(6, 5, 1.5));
  for (int i = 0; i < neq; ++i) rhs[i] = std::cos(0.3 * i) + 0.5;
  // A start vector that is not zero and not uniform makes scaling and reordering act on x too, so
  // a mistake in transforming it would not be hidden.
  for (int i = 0; i < neq; ++i) x[i] = 0.1 * (i % 3);
  const std::vector<double> expected = test::dense_solve(m.dense(), rhs);
  const std::vector<int> ia0 = m.ia, ja0 = m.ja;
  const std::vector<double> a0 = m.a, rhs0 = rhs;
  ar(linear("LINEAR_ACCELERATION BICGSTAB\nINNER_DVCLOSE 1e-10\nINNER_RCLOSE 1e-9\nINNER_MAXIMUM 200\n" +
            GetParam().settings));
  int icnvg = 0;
  const int inner = solve(icnvg);
  EXPECT_EQ(icnvg, 1) << inner;
  EXPECT_TRUE(test::near(expected, x, 1e-8, 0.0));
  EXPECT_EQ(m.ia, ia0);
  EXPECT_EQ(m.ja, ja0);
  // Scaling multiplies the caller's values and later divides them out again, which can change the
  // last bits, so a relative tolerance of 1e-14 is used. Reordering alone must leave the system
  // exactly as it was.
  if (GetParam().scaled) {
    EXPECT_TRUE(test::near(a0, m.a, 0.0, 1e-14));
    EXPECT_TRUE(test::near(rhs0, rhs, 0.0, 1e-14));
  } else {
    EXPECT_EQ(m.a, a0);
    EXPECT_EQ(rhs, rhs0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Variants, ImsLinearSolve,
    ::testing::Values(DriverCase{"", false}, DriverCase{"REORDERING_METHOD RCM\n", false},
                      DriverCase{"REORDERING_METHOD MD\n", false},
                      DriverCase{"REORDERING_METHOD MD\nRELAXATION_FACTOR 0.9\n", false},
                      DriverCase{"REORDERING_METHOD RCM\nPRECONDITIONER_LEVELS 3\n", false},
                      DriverCase{"SCALING_METHOD DIAGONAL\n", true}, DriverCase{"SCALING_METHOD L2NORM\n", true},
                      DriverCase{"SCALING_METHOD L2NORM\nREORDERING_METHOD MD\n", true},
                      DriverCase{"SCALING_METHOD DIAGONAL\nREORDERING_METHOD RCM\nPRECONDITIONER_LEVELS 2\n"
                                 "PRECONDITIONER_DROP_TOLERANCE 1e-4\n",
                                 true}));

TEST_F(ImsLinearTest, ReorderedIlu0IsTheFactorizationOfTheReorderedMatrix) {
  // With a useful ordering the incomplete factors of a tridiagonal chain stay exact: one
  // iteration solves it whatever numbering the chain was given.
  use(test::csr_from_rows(6, [](int i, std::vector<std::pair<int, double>>& row, double& diag) {
    // The chain 1-4-2-5-3-6 numbered out of order.
    const int order[6] = {1, 4, 2, 5, 3, 6};
    // pos is the place of node i along the chain, and its neighbours are the nodes before and
    // after it there. Node 4 is at position 1, between 1 and 2; nodes 1 and 6 are the ends and
    // have one neighbour. In the given numbering, eliminating node 2 would couple 4 and 5, an
    // entry that zero-fill factors drop, so they are exact only after a useful reordering.
    int pos = 0;
    while (order[pos] != i) ++pos;
    diag = -2.5;
    std::vector<int> nb;
    if (pos > 0) nb.push_back(order[pos - 1]);
    if (pos < 5) nb.push_back(order[pos + 1]);
    // Position along the chain does not give ascending node numbers: node 3 has neighbours 5 and
    // 6, but node 5 has 2 before 3 and node 4 has 1 before 2 only by the layout chosen. Sorting
    // keeps the columns of a row ascending for any order array.
    std::sort(nb.begin(), nb.end());
    for (int j : nb) row.push_back({j, 1.0});
  }));
  for (int i = 0; i < neq; ++i) rhs[i] = 1.0 + i;
  const std::vector<double> expected = test::dense_solve(m.dense(), rhs);
  ar(linear("REORDERING_METHOD RCM\nINNER_DVCLOSE 1e-9\nINNER_RCLOSE 1e-9\n"));
  int icnvg = 0;
  const int inner = solve(icnvg);
  EXPECT_EQ(icnvg, 1);
  EXPECT_LE(inner, 2);
  EXPECT_TRUE(test::near(expected, x, 1e-10, 0.0));
}

TEST_F(ImsLinearTest, IlutOnTinyAndDiagonalSystems) {
  // Storage for w*NEQ entries alone would not hold the NEQ+1 leading positions of these.
  for (int n : {1, 2}) {
    ImsLinearDataType s;
    Csr c = test::csr_from_dense(n == 1 ? std::vector<std::vector<double>>{{4.0}}
                                        : std::vector<std::vector<double>>{{4.0, 0.0}, {0.0, 2.0}});
    use(c);
    for (int i = 0; i < neq; ++i) rhs[i] = 8.0;
    // The file is empty, so the level 3 defaults apply and select the drop-tolerance
    // preconditioner checked below.
    const int iu = open_input("t" + std::to_string(n) + ".ims", "");
    s.imslinear_ar("SLN_T", iu, LST, iprims, 25, 3, imslinear, neq, nja, m.IA(), m.JA(), m.A(), view(rhs), view(x),
                   nitermax);
    EXPECT_EQ(*s.IPC, 3);
    Track tr(neq);
    int icnvg = 0, inner = 0;
    s.imslinear_solve(icnvg, 1, 1, inner, tr.get());
    EXPECT_EQ(icnvg, 1);
    // Dividing the right-hand side of 8 by the diagonals 4 and 2 gives 2 and 4. The second value
    // exists only for the larger system, hence the condition on n.
    EXPECT_DOUBLE_EQ(x[0], 2.0);
    if (n == 2) {
      EXPECT_DOUBLE_EQ(x[1], 4.0);
    }
    s.imslinear_da();
  }
  EXPECT_EQ(sim_count_errors(), 0);
}

TEST_F(ImsLinearTest, DeallocationReleasesEverythingAndForgetsTheSolution) {
  // BICGSTAB and a reordering are chosen so that the work arrays those settings need are in use
  // before the release.
  ar(linear("LINEAR_ACCELERATION BICGSTAB\nREORDERING_METHOD RCM\n"));
  sol.imslinear_da();
  EXPECT_EQ(sol.IOUT, nullptr);
  EXPECT_EQ(sol.DVCLOSE, nullptr);
  EXPECT_EQ(sol.NEQ, nullptr);
  EXPECT_EQ(sol.APC.data(), nullptr);
  EXPECT_EQ(sol.QHAT.data(), nullptr);
  // AMAT refers to the matrix owned by the fixture, so releasing the solver must drop the
  // reference without freeing or shrinking the data behind it.
  EXPECT_EQ(sol.AMAT.data(), nullptr);
  EXPECT_EQ(m.a.size(), static_cast<std::size_t>(nja));  // the solution's data stays
}

}  // namespace
}  // namespace qv
