// Source-sink mixing: solute carried by the flow model's boundary flows in a linked run, the
// concentration an outflow takes away, and the errors of the SOURCES block.
#include "transport/gwt_ssm.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transport/gwt.hpp"
#include "transport/transport_fixture.hpp"

namespace qv::gwt_test {
namespace {

using test::near;

// The whole MST6 input of these runs: one uniform porosity and nothing else.
const char* const kPorosity = "BEGIN GRIDDATA\n  POROSITY\n    CONSTANT 0.3\nEND GRIDDATA\n";

// A row of five cells: a well in cell 1 (with a CONCENTRATION auxiliary), a constant head in
// cell 5, the transport model with an SSM6 file of the given text.
class SsmCase : public TransportCase {
 protected:
  // Writes every input of the linked run. The rate q and the auxiliary value c0 end up on the
  // well's line, strt is the starting concentration of all cells, and each string of periods is
  // one TDIS line: length, steps, multiplier. A test that needs another well list or output
  // control overwrites the file after this call and before run_stepwise reads it.
  void write_row(double q, double c0, double strt, const std::string& ssm, const std::vector<std::string>& periods) {
    // Each cell has a volume of 10 * 1 * 10 = 100, so with porosity 0.3 it holds 30 of water. The
    // step lengths of the tests are chosen against that number.
    const Row row{5, 10.0, 1.0, 10.0, 0.0};
    write_coupled(row, "  WEL6 flow.wel\n  CHD6 flow.chd\n", grid_array("STRT", {strt}), kPorosity,
                  "  ADV6 tran.adv\n  SSM6 tran.ssm\n", periods);
    dir.write("flow.ic", "BEGIN GRIDDATA\n" + grid_array("STRT", {1.0}) + "END GRIDDATA\n");
    dir.write("flow.npf",
              "BEGIN GRIDDATA\n" + grid_array("ICELLTYPE", {0}) + grid_array("K", {5.0}) + "END GRIDDATA\n");
    dir.write("flow.wel",
              "BEGIN OPTIONS\n  AUXILIARY CONCENTRATION\nEND OPTIONS\nBEGIN DIMENSIONS\n  MAXBOUND 1\n"
              "END DIMENSIONS\nBEGIN PERIOD 1\n  1 1 1 " +
                  std::to_string(q) + " " + std::to_string(c0) + "\nEND PERIOD\n");
    dir.write("flow.chd", "BEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 5 1.0\nEND PERIOD\n");
    dir.write("tran.adv", "");
    dir.write("tran.ssm", ssm);
  }
};

// The constant head has no line here, yet the tests below still expect its outflow in the budget
// and in the listing.
const char* const kSources =
    "BEGIN OPTIONS\n  PRINT_FLOWS\nEND OPTIONS\nBEGIN SOURCES\n  WEL-1 AUX CONCENTRATION\nEND SOURCES\n";

// Over 1.0e6 time units the well pushes 2.0e6 of water through a row that holds 150, so nothing of
// the starting 0 is left and every cell must sit at c0.
TEST_F(SsmCase, InjectionCarriesItsConcentrationEverywhereAndTheBudgetCloses) {
  const double q = 2.0, c0 = 2.5;
  write_row(q, c0, 0.0, kSources, {"1.0e6 4 1.0"});
  const auto r = run_stepwise();
  ASSERT_EQ(r.status, 0) << r.screen;
  ASSERT_EQ(state.conc.size(), 5u);
  for (double c : state.conc) EXPECT_TRUE(near(c0, c, 1e-8, 1e-8)) << c;
  // The well brings q c0, the constant head takes q c at its cell: one SSM row per flow package.
  ASSERT_GE(state.rows.size(), 2u) << r.screen;
  // All budget rows are summed, not just those of the two flow packages. Inflow can equal 2 * 2.5
  // = 5 and match the outflow only if no other row still carries a noticeable rate.
  double in = 0.0, out = 0.0;
  for (std::size_t i = 0; i < state.rows.size(); ++i) {
    in += state.rate_in[i];
    out += state.rate_out[i];
  }
  EXPECT_TRUE(near(q * c0, in, 1e-6, 1e-6));
  EXPECT_TRUE(near(in, out, 1e-6, 1e-6));
}

// Cell 5 holds the constant head: the water it takes leaves at the cell's concentration.
TEST_F(SsmCase, OutflowTakesTheCellConcentration) {
  // The well adds 1 of water without solute during a single step of length 1. That is little
  // against the 30 in a cell, so cell 5 stays close to its starting 4 and the outflow rate is
  // clearly above 0.
  write_row(1.0, 0.0, 4.0, "BEGIN SOURCES\n  WEL-1 AUX CONCENTRATION\nEND SOURCES\n", {"1.0 1 1.0"});
  const auto r = run_stepwise();
  ASSERT_EQ(r.status, 0) << r.screen;
  // Keeps -1 when no budget row has CHD in its name, and both checks below then fail.
  double chd_out = -1.0;
  for (std::size_t i = 0; i < state.rows.size(); ++i)
    if (state.rows[i].find("CHD") != std::string::npos) chd_out = state.rate_out[i];
  // The constant head takes the same 1 per unit time that the well injects, so its mass rate is 1
  // times the concentration of cell 5 (index 4).
  EXPECT_TRUE(near(1.0 * state.conc[4], chd_out, 1e-8, 1e-8)) << r.screen;
  EXPECT_GT(chd_out, 0.0);
}

// The well pumps from cell 1 for a short first period, then from cell 3: the water the
// constant head brings then flows only to cell 3, and cells 1 and 2 keep what the first period
// left them, the well now taking its water at cell 3's concentration.
TEST_F(SsmCase, AWellThatMovesTakesItsWaterFromItsNewCell) {
  // In the second period 100 of water passes through cells 5, 4 and 3, which together hold 90.
  // That is enough to pull cell 3 visibly below its starting 4.
  write_row(-1.0, 0.0, 4.0, "BEGIN SOURCES\n  WEL-1 AUX CONCENTRATION\nEND SOURCES\n", {"0.01 1 1.0", "100.0 2 1.0"});
  // Replaces the well file from write_row, which has a block for period 1 only.
  dir.write("flow.wel",
            "BEGIN OPTIONS\n  AUXILIARY CONCENTRATION\nEND OPTIONS\nBEGIN DIMENSIONS\n  MAXBOUND 1\n"
            "END DIMENSIONS\nBEGIN PERIOD 1\n  1 1 1 -1.0 0.0\nEND PERIOD\n"
            "BEGIN PERIOD 2\n  1 1 3 -1.0 0.0\nEND PERIOD\n");
  std::vector<std::vector<double>> conc;
  // The values are copied after each step because the next step changes m.x in place.
  const auto r = run_stepwise({}, [&](GwtModelType& m) { conc.emplace_back(m.x.begin(), m.x.begin() + 5); });
  ASSERT_EQ(r.status, 0) << r.screen;
  // One step in period 1 and two in period 2: conc[0] is the end of the first period and conc[2]
  // the end of the run.
  ASSERT_EQ(conc.size(), 3u);
  // With the well in cell 3 no water moves between cells 1, 2 and 3's far side, so these two must
  // not change. If the well still drew from cell 1, clean water would reach them.
  for (int n : {0, 1}) {
    EXPECT_TRUE(near(conc[0][n], conc[2][n], 1e-9, 0.0)) << n;
    EXPECT_GT(conc[0][n], 3.9);
  }
  EXPECT_LT(conc[2][2], 3.0);
  double wel_out = -1.0;
  for (std::size_t i = 0; i < state.rows.size(); ++i)
    if (state.rows[i] == "WEL-1") wel_out = state.rate_out[i];
  // The well pumps at rate 1, so its mass rate has the same number as the concentration of cell 3.
  EXPECT_TRUE(near(conc[2][2], wel_out, 1e-8, 1e-8)) << wel_out;
}

// A well pumping 1 from cell 1, whose concentration starts at 4: what the water takes away
// depends on the source type and the auxiliary value.
struct OutflowCase {
  // Becomes the end of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  const char* srctype;
  double aux;
  bool at_cell;  // leaves at the cell concentration, else at the auxiliary one
};

class SsmOutflow : public SsmCase, public ::testing::WithParamInterface<OutflowCase> {};

TEST_P(SsmOutflow, RemovesTheConcentrationOfItsSourceType) {
  const OutflowCase& c = GetParam();
  // The step of 0.01 removes 0.01 of the 30 in cell 1, so its concentration hardly leaves 4 and
  // stays well apart from the auxiliary values 0, 1 and 10.
  write_row(-1.0, c.aux, 4.0, std::string("BEGIN SOURCES\n  WEL-1 ") + c.srctype + " CONCENTRATION\nEND SOURCES\n",
            {"0.01 1 1.0"});
  const auto r = run_stepwise();
  ASSERT_EQ(r.status, 0) << r.screen;
  double wel_in = -1.0, wel_out = -1.0;
  for (std::size_t i = 0; i < state.rows.size(); ++i) {
    if (state.rows[i] == "WEL-1") {
      wel_in = state.rate_in[i];
      wel_out = state.rate_out[i];
    }
  }
  // Both tolerances are 0: a pumping well must not show any mass inflow at all.
  EXPECT_TRUE(near(0.0, wel_in, 0.0, 0.0)) << r.screen;
  // Guards the next check, which could not tell the cell value from the auxiliary one if the two
  // had come close.
  ASSERT_GT(state.conc[0], 3.9);
  EXPECT_TRUE(near(c.at_cell ? state.conc[0] : c.aux, wel_out, 1e-10, 1e-10)) << wel_out;
}

// AUXMIXED takes the lower of the two concentrations: with the cell near 4, an auxiliary value of
// 0 gives 0, 1 gives 1, and 10 gives the cell's 4. AUX leaves at the cell value even with 10.
INSTANTIATE_TEST_SUITE_P(Cases, SsmOutflow,
                         ::testing::Values(OutflowCase{"aux_ignores_its_value", "AUX", 10.0, true},
                                           OutflowCase{"mixed_clean_water", "AUXMIXED", 0.0, false},
                                           OutflowCase{"mixed_below_the_cell", "AUXMIXED", 1.0, false},
                                           OutflowCase{"mixed_above_the_cell", "AUXMIXED", 10.0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SsmCase, PrintsOneRowPerEntryWithItsCellAndPackage) {
  write_row(2.0, 3.0, 0.0, kSources, {"1.0 1 1.0"});
  // The name file from write_row lists no OC6, so it is written again with the output control that
  // prints the budget.
  write_tran_nam("", "  ADV6 tran.adv\n  SSM6 tran.ssm\n  OC6 tran.oc\n");
  dir.write("tran.oc", "BEGIN PERIOD 1\n  PRINT BUDGET ALL\nEND PERIOD\n");
  const auto r = run_stepwise();
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string lst = read_text("tran.lst");
  EXPECT_NE(lst.find("SSM PACKAGE (SSM) FLOW RATES"), std::string::npos) << lst;
  const auto rows = test::split_lines(lst);
  // The counts run over the whole listing. The run has one step, so a second match would mean a
  // row printed twice.
  int wel = 0, chd = 0;
  for (const auto& line : rows) {
    if (line.find("(1,1,1)") != std::string::npos && line.find("WEL-1") != std::string::npos) ++wel;
    if (line.find("(1,1,5)") != std::string::npos && line.find("CHD-1") != std::string::npos) ++chd;
  }
  EXPECT_EQ(wel, 1) << lst;
  EXPECT_EQ(chd, 1) << lst;
  EXPECT_NE(lst.find("6.0000"), std::string::npos);  // the well brings 2 * 3
}

TEST_F(SsmCase, SavesOneListEntryPerEntryWithTheUserCellAndTheEntryNumber) {
  const double q = 2.0, c0 = 3.0;
  write_row(q, c0, 0.0,
            "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\nBEGIN SOURCES\n  WEL-1 AUX CONCENTRATION\nEND SOURCES\n",
            {"1.0 1 1.0"});
  write_tran_nam("", "  ADV6 tran.adv\n  SSM6 tran.ssm\n  OC6 tran.oc\n");
  dir.write("tran.oc",
            "BEGIN OPTIONS\n  BUDGET FILEOUT tran.cbc\nEND OPTIONS\nBEGIN PERIOD 1\n  SAVE BUDGET ALL\nEND PERIOD\n");
  const auto r = run_stepwise();
  ASSERT_EQ(r.status, 0) << r.screen;
  const auto bud = read_budget("tran.cbc");
  ASSERT_EQ(bud.size(), 1u);
  // Points into bud, which has to outlive it.
  const test::BudgetTerm* t = nullptr;
  for (const auto& term : bud[0].terms)
    if (term.text.find("SOURCE-SINK MIX") != std::string::npos) t = &term;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->nodes, (std::vector<int>{1, 5}));
  // The second number is the entry's place within its own package. Both packages have one entry,
  // hence 1 and 1 rather than 1 and 2.
  EXPECT_EQ(t->nodes2, (std::vector<int>{1, 1}));
  ASSERT_EQ(t->flows.size(), 2u);
  // Flows are signed from the model's side: the well adds 2 * 3 = 6, and the constant head's term
  // is negative.
  EXPECT_TRUE(near(q * c0, t->flows[0], 1e-10, 1e-10));
  EXPECT_TRUE(near(-q * state.conc[4], t->flows[1], 1e-8, 1e-8));
}

struct SourcesCase {
  const char* name;
  std::string ssm;
  // Compared as a whole with each stored message, so its leading blanks count.
  std::string error;
};

class SsmSourcesError : public SsmCase, public ::testing::WithParamInterface<SourcesCase> {};

TEST_P(SsmSourcesError, StopsWithTheErrorNamingTheFile) {
  const SourcesCase& c = GetParam();
  // Everything but the SSM6 text is valid, so the stop can be put down to that text.
  write_row(1.0, 1.0, 0.0, c.ssm, {"1.0 1 1.0"});
  const auto r = run_stepwise();
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(stored(c.error)) << r.screen;
  // The file name may come with a stored message or on the screen, and either is accepted.
  bool names_file = false;
  for (const auto& e : errors) names_file = names_file || e.find("tran.ssm") != std::string::npos;
  EXPECT_TRUE(names_file || r.screen.find("tran.ssm") != std::string::npos) << r.screen;
}

// In named_twice the source types differ, so the package and auxiliary name alone make the
// duplicate. The unknown_option text has no SOURCES block either, and the option is still the
// error expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, SsmSourcesError,
    ::testing::Values(SourcesCase{"unknown_package", "BEGIN SOURCES\n  RIV_9 AUX CONCENTRATION\nEND SOURCES\n",
                                  " FLOW PACKAGE CANNOT BE FOUND: RIV_9"},
                      SourcesCase{"bad_type", "BEGIN SOURCES\n  WEL-1 MIXED CONCENTRATION\nEND SOURCES\n",
                                  " SRCTYPE MUST BE AUX OR AUXMIXED.  FOUND: MIXED"},
                      SourcesCase{"unknown_aux", "BEGIN SOURCES\n  WEL-1 AUX SALINITY\nEND SOURCES\n",
                                  " AUXILIARY NAME CANNOT BE FOUND: SALINITY"},
                      SourcesCase{
                          "named_twice",
                          "BEGIN SOURCES\n  WEL-1 AUX CONCENTRATION\n  WEL-1 AUXMIXED CONCENTRATION\nEND SOURCES\n",
                          " PACKAGE and AUXNAME ALREADY SPECIFIED: WEL-1 CONCENTRATION"},
                      SourcesCase{"no_sources_block", "BEGIN OPTIONS\n  PRINT_FLOWS\nEND OPTIONS\n",
                                  " ERROR.  REQUIRED SOURCES BLOCK NOT FOUND."},
                      SourcesCase{"unknown_option", "BEGIN OPTIONS\n  PRINT_ALL\nEND OPTIONS\n",
                                  "    UNKNOWN SSM OPTION: PRINT_ALL"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv::gwt_test
