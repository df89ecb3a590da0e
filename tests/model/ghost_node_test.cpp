// The ghost-node correction inside one flow model and across two: its pattern entries, matrix
// and right-hand-side terms, Newton terms, correction flows, table, and the input errors of the
// GNC6 file (each ends the run naming the file).
#include "model/ghost_node.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/solution_fixture.hpp"
#include "utilities/sim_messages.hpp"

namespace qv {
namespace {

// A 2 x 2 grid: cells 1 (row 1, col 1), 2 (1, 2), 3 (2, 1), 4 (2, 2); connections 1-2, 1-3,
// 2-4, 3-4. The correction of the connection 1-2 interpolates from cell 3, which is connected to
// cell 1 only.
class GhostNode : public test::SolutionFixture {
 protected:
  // The counts are written independently of the data rows, so a test can make the two disagree.
  // Options and data must bring their own line ends; empty options leave out the whole OPTIONS
  // block.
  static std::string gnc_file(const std::string& options, const std::string& data, int numgnc = 1, int numalphaj = 1) {
    std::string s;
    if (!options.empty()) s += "BEGIN OPTIONS\n" + options + "END OPTIONS\n";
    s += "BEGIN DIMENSIONS\n  NUMGNC " + std::to_string(numgnc) + "\n  NUMALPHAJ " + std::to_string(numalphaj) +
         "\nEND DIMENSIONS\nBEGIN GNCDATA\n" + data + "END GNCDATA\n";
    return s;
  }
  // Cell n is (1,1,1) = 1, cell m is (1,1,2) = 2 and the contributing cell j is (1,2,1) = 3, with
  // the weight 0.25.
  static constexpr const char* kOneRow = "  1 1 1  1 1 2  1 2 1  0.25\n";
  // Both input files are written before the model is added. Errors in the GNC6 file end the run
  // somewhere inside this call, which is why the error cases wrap the whole of it in stop_status.
  GwfModelType& model_with(const std::string& gnc, const std::string& idomain = "") {
    dir.write("gwf.gnc", gnc);
    write_grid_model("gwf", 2, 2, "  GNC6 gwf.gnc\n", idomain);
    GwfModelType& m = add_model("gwf", "GWF_1");
    place();
    connect();
    return m;
  }
  GhostNodeType& gnc(GwfModelType& m) { return *m.gnc; }
};

TEST_F(GhostNode, ImplicitCorrectionAddsEntriesAndMakesTheMatrixAsymmetric) {
  GwfModelType& m = model_with(gnc_file("", kOneRow));
  // Cell 3 is joined to row 2 by the correction only.
  ASSERT_GT(pos(2, 3), 0);
  // The pattern is kept symmetric: row 3 gets the matching position although the correction puts
  // no value there. The values in rows 1 and 2 alone are what make the matrix asymmetric.
  ASSERT_GT(pos(3, 2), 0);
  EXPECT_EQ(*gnc(m).iasym, 1);
  EXPECT_EQ(m.nummodel_get_iasym(), 1);
  fill_grid_conductance(m, 5.0);
  const std::vector<double> before(amat.data(), amat.data() + amat.size());
  m.nummodel_fc(1, amat, amat.size(), 1);
  // The correction is t (h1 - h3) with t = 0.25 * 5 = 1.25, added to row 1 and taken from row 2.
  // Within each row the two terms cancel, so equal heads in cells 1 and 3 give no correction. pos
  // counts from 1, hence the - 1 on the vector index.
  const double t = 0.25 * 5.0;
  std::vector<double> expect = before;
  expect[pos(1, 1) - 1] += t;
  expect[pos(1, 3) - 1] -= t;
  expect[pos(2, 1) - 1] -= t;
  expect[pos(2, 3) - 1] += t;
  EXPECT_TRUE(test::near(expect, std::vector<double>(amat.data(), amat.data() + amat.size()), 1e-12, 0.0));
  EXPECT_DOUBLE_EQ(gnc(m).cond(1), 5.0);
}

TEST_F(GhostNode, ExplicitCorrectionMovesToTheRightHandSide) {
  GwfModelType& m = model_with(gnc_file("  EXPLICIT\n", kOneRow));
  EXPECT_EQ(pos(2, 3), 0);  // no entries of its own
  EXPECT_EQ(*gnc(m).iasym, 0);
  EXPECT_EQ(gnc(m).jposinrown.size(), 0);
  set_heads({10.0, 8.0, 6.0, 4.0});
  fill_grid_conductance(m, 5.0);
  const std::vector<double> before(amat.data(), amat.data() + amat.size());
  m.nummodel_fc(1, amat, amat.size(), 1);
  // Zero tolerance: the explicit form must leave every matrix value exactly as it was.
  EXPECT_TRUE(test::near(before, std::vector<double>(amat.data(), amat.data() + amat.size()), 0.0, 0.0));
  // Here t is the whole flow, 1.25 * (10 - 6) = 5. Moving it from the left side to the right flips
  // its sign, so row 1 gets -5 and row 2 gets 5. Cell 3 only lends its head and its own balance
  // stays untouched.
  const double t = 0.25 * 5.0 * (10.0 - 6.0);
  EXPECT_DOUBLE_EQ(rhssln(1), -t);
  EXPECT_DOUBLE_EQ(rhssln(2), t);
  EXPECT_DOUBLE_EQ(rhssln(3), 0.0);
}

TEST_F(GhostNode, CorrectionFlowEntersFlowjaOfTheConnection) {
  GwfModelType& m = model_with(gnc_file("", kOneRow));
  set_heads({10.0, 8.0, 6.0, 4.0});
  fill_grid_conductance(m, 5.0);
  // The fill comes first because it sets the conductance from which the correction flow is
  // computed.
  m.nummodel_fc(1, amat, amat.size(), 1);
  const double dq = 5.0 * 0.25 * (10.0 - 6.0);
  EXPECT_DOUBLE_EQ(gnc(m).gnc_conn_correction(1), dq);
  m.nummodel_cq(1, 0);
  const auto& con = *m.dis->con;
  // The two directions of the connection carry 5 and -5, so what one cell gains the other loses.
  // Connection 1-3 stays at zero, although cell 3 supplies the interpolated head.
  EXPECT_DOUBLE_EQ(m.flowja(con.con_get_jaindex(1, 2)), dq);
  EXPECT_DOUBLE_EQ(m.flowja(con.con_get_jaindex(2, 1)), -dq);
  EXPECT_DOUBLE_EQ(m.flowja(con.con_get_jaindex(1, 3)), 0.0);
}

TEST_F(GhostNode, InactiveContributingCellIsLeftOutOfFillAndFlow) {
  GwfModelType& m = model_with(gnc_file("", kOneRow));
  // Deactivated only after the matrix pattern was built, so the entries for cell 3 exist and the
  // fill itself has to skip them.
  iactive(3) = 0;
  // The huge head of cell 3 would swamp the correction flow if the cell were not left out.
  set_heads({10.0, 8.0, 1.0e30, 4.0});
  fill_grid_conductance(m, 5.0);
  const std::vector<double> before(amat.data(), amat.data() + amat.size());
  m.nummodel_fc(1, amat, amat.size(), 1);
  EXPECT_TRUE(test::near(before, std::vector<double>(amat.data(), amat.data() + amat.size()), 0.0, 0.0));
  EXPECT_DOUBLE_EQ(gnc(m).gnc_conn_correction(1), 0.0);
}

TEST_F(GhostNode, ZeroWeightAndZeroCellAddNothing) {
  // With two contributing cells per row, both cells come first and then both weights. Cell 3 has
  // the weight 0, and "0 0 0" stands for no cell, stored as node 0, so its weight of 0.5 must have
  // no effect.
  GwfModelType& m = model_with(gnc_file("", "  1 1 1  1 1 2  1 2 1  0 0 0  0.0 0.5\n", 1, 2));
  EXPECT_EQ(gnc(m).nodesj(2, 1), 0);
  fill_grid_conductance(m, 5.0);
  const std::vector<double> before(amat.data(), amat.data() + amat.size());
  m.nummodel_fc(1, amat, amat.size(), 1);
  EXPECT_TRUE(test::near(before, std::vector<double>(amat.data(), amat.data() + amat.size()), 0.0, 0.0));
}

TEST_F(GhostNode, NewtonTermsOfAConvertibleUpstreamCell) {
  GwfModelType& m = model_with(gnc_file("", kOneRow));
  // Cell 2 (m) is upstream, half saturated: dS/dh = 1 / 10.
  set_heads({4.0, 5.0, 2.0, 0.0});
  Array1<double> condsat;
  mem_allocate(condsat, *m.dis->njas, "CONDSAT", "TEST");
  for (double& c : condsat) c = 5.0;
  Array1<int> icelltype;
  mem_allocate(icelltype, 4, "ICELLTYPE", "TEST");
  for (int& c : icelltype) c = 1;
  GhostNodeType& g = gnc(m);
  // Called directly, without the ordinary fill, so that the matrix and right-hand side hold the
  // Newton terms alone.
  g.gnc_fn(1, amat.size(), amat, condsat, nullptr, 0, &icelltype, &icelltype);
  // dS/dh times weight times saturated conductance times (h1 - h3): 0.1 * 0.25 * 5 * 2 = 0.25. It
  // belongs to the column of the upstream cell 2, negative in row 2 and positive in row 1. The
  // right-hand side holds the same coefficient times the head of cell 2, 0.25 * 5 = 1.25.
  const double t = 0.1 * 0.25 * 5.0 * (4.0 - 2.0);
  EXPECT_NEAR(amat(pos(2, 2)), -t, 1e-5 * t);
  EXPECT_NEAR(amat(pos(1, 2)), t, 1e-5 * t);
  EXPECT_NEAR(rhssln(1), t * 5.0, 1e-5 * t);
  EXPECT_NEAR(rhssln(2), -t * 5.0, 1e-5 * t);

  // A confined upstream cell gives no Newton term.
  for (double& a : amat) a = 0.0;
  for (double& r : rhssln) r = 0.0;
  // The saturation of a confined cell does not change with head, so the derivative vanishes. Both
  // arrays were cleared first, or the earlier terms would still be there.
  icelltype(2) = 0;
  g.gnc_fn(1, amat.size(), amat, condsat, nullptr, 0, &icelltype, &icelltype);
  for (double a : amat) EXPECT_EQ(a, 0.0);
  for (double r : rhssln) EXPECT_EQ(r, 0.0);
}

TEST_F(GhostNode, TableOfCorrectionsWithPrintFlows) {
  GwfModelType& m = model_with(gnc_file("  PRINT_FLOWS\n", kOneRow));
  set_heads({10.0, 8.0, 6.0, 4.0});
  fill_grid_conductance(m, 5.0);
  m.nummodel_fc(1, amat, amat.size(), 1);
  // The call with 0 must print nothing; the count of one heading at the end checks this.
  gnc(m).gnc_ot(0);
  gnc(m).gnc_ot(1);
  const auto lines = model_listing();
  std::size_t k = 0;
  while (k < lines.size() && lines[k] != "GHOST NODE CORRECTION RESULTS") ++k;
  // If the heading is missing, k equals the number of lines, and this stops the test before it
  // indexes past the end.
  ASSERT_LT(k + 2, lines.size());
  EXPECT_EQ(lines[k - 1], "");
  EXPECT_EQ(lines[k + 1], "   GNC NUM     NODEN     NODEM      DELTAQGNC         CONDNM");
  // DELTAQGNC is 5 * 0.25 * (10 - 6) = 5, which happens to equal the conductance in the last
  // column.
  EXPECT_EQ(lines[k + 2], "         1   (1,1,1)   (1,1,2)    5.00000        5.00000    ");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "GHOST NODE CORRECTION RESULTS"), 1);
}

TEST_F(GhostNode, ExtraRowsAreAWarningAndNotRead) {
  // NUMGNC stays at its default of 1 while the data hold two rows; the surplus row costs a
  // warning, not the run.
  GwfModelType& m = model_with(gnc_file("", std::string(kOneRow) + "  1 2 1  1 2 2  1 1 1  0.5\n"));
  EXPECT_EQ(*gnc(m).nexg, 1);
  EXPECT_EQ(sim_count_warnings(), 1);
  EXPECT_NE(sim_messages().sim_warnings.text(1).find("1 rows beyond NUMGNC = 1"), std::string::npos);
}

TEST_F(GhostNode, EchoOfTheRowsWithPrintInput) {
  model_with(gnc_file("  PRINT_INPUT\n", kOneRow));
  const auto lines = model_listing();
  // The echo shows the node numbers 1, 2 and 3 instead of the layer, row and column that were
  // read.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "         1         2         3   0.250000    "), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "    NUMGNC =       1"), lines.end());
  // The label is compared letter by letter, so NUMAPHAJ has to match the listing as spelled here.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "    NUMAPHAJ =       1"), lines.end());
}

// error is matched as a part of a message, not as the whole of it. An empty idomain is the default
// of model_with.
struct GncErrorCase {
  const char* label;
  std::string gnc;
  const char* idomain;
  const char* error;
};

class GhostNodeErrors : public GhostNode, public ::testing::WithParamInterface<GncErrorCase> {};

TEST_P(GhostNodeErrors, EndTheRunNamingTheFile) {
  const GncErrorCase& c = GetParam();
  EXPECT_EQ(stop_status([&] { model_with(c.gnc, c.idomain); }), 2);
  const auto e = errors();
  bool found = false;
  // One run can report several errors, so any of them may match. The cases "inactive m" and
  // "summary" use this: they share one input and look for different messages.
  for (const auto& t : e) found = found || t.find(c.error) != std::string::npos;
  EXPECT_TRUE(found) << c.label << ": no error containing '" << c.error << "'";
  // back() on an empty vector is undefined, so the test has to stop here when no unit error was
  // recorded.
  ASSERT_FALSE(unit_errors().empty());
  EXPECT_EQ(unit_errors().back(), read_error_of("gwf.gnc"));
}

// Valid dimensions for one correction with one contributing cell, so that a case built on them
// fails for its options or data only.
const std::string kBlocks = "BEGIN DIMENSIONS\n  NUMGNC 1\n  NUMALPHAJ 1\nEND DIMENSIONS\n";

// The IDOMAIN "1 0 1 1" switches off cell 2, which is cell m of the row. In "not connected",
// (1,2,2) is cell 4, diagonal to cell 1 and so without a shared face.
INSTANTIATE_TEST_SUITE_P(
    Table, GhostNodeErrors,
    ::testing::Values(
        GncErrorCase{"option", "BEGIN OPTIONS\n  FOO\nEND OPTIONS\n" + kBlocks, "",
                     "****ERROR. UNKNOWN GNC OPTION: FOO"},
        GncErrorCase{"empty", "# nothing\n", "", "Required DIMENSIONS block not found."},
        GncErrorCase{"dimension", "BEGIN DIMENSIONS\n  NUMX 1\nEND DIMENSIONS\n", "",
                     "****ERROR. UNKNOWN GNC DIMENSION: NUMX"},
        GncErrorCase{"no dimensions", "BEGIN GNCDATA\nEND GNCDATA\n", "", "Required block \"DIMENSIONS\" not found"},
        GncErrorCase{"no data", kBlocks, "", "ERROR.  REQUIRED GNCDATA BLOCK NOT FOUND."},
        GncErrorCase{"short data", kBlocks + "BEGIN GNCDATA\nEND GNCDATA\n", "",
                     "ERROR.  GNCDATA BLOCK HAS 0 ROWS BUT NUMGNC IS 1."},
        GncErrorCase{"negative count", "BEGIN DIMENSIONS\n  NUMGNC -1\nEND DIMENSIONS\n", "",
                     "NUMGNC MUST NOT BE NEGATIVE: -1"},
        GncErrorCase{"j is n", kBlocks + "BEGIN GNCDATA\n  1 1 1  1 1 2  1 1 1  0.5\nEND GNCDATA\n", "",
                     "GWF_1 GNC contributing cell (1,1,1) of correction 1 is cell n of the correction."},
        GncErrorCase{"j is m", kBlocks + "BEGIN GNCDATA\n  1 1 1  1 1 2  1 1 2  0.5\nEND GNCDATA\n", "",
                     "is cell m of the correction."},
        GncErrorCase{"inactive m", kBlocks + "BEGIN GNCDATA\n  1 1 1  1 1 2  1 2 1  0.5\nEND GNCDATA\n", "1 0 1 1",
                     "GWF_1 Cell is outside active grid domain: (1,1,2)"},
        GncErrorCase{"summary", kBlocks + "BEGIN GNCDATA\n  1 1 1  1 1 2  1 2 1  0.5\nEND GNCDATA\n", "1 0 1 1",
                     "Errors encountered in GNC input file."},
        GncErrorCase{"not connected", kBlocks + "BEGIN GNCDATA\n  1 1 1  1 2 2  1 2 1  0.5\nEND GNCDATA\n", "",
                     "GHOST NODE ERROR.  Cell 1 in model GWF_1 is not connected to cell 4 in model GWF_1"}));

}  // namespace
}  // namespace qv
