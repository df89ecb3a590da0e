// Constant concentrations (CNC6) and mass sources (SRC6) in whole transport runs on a row of
// cells exchanging solute by diffusion alone: the rates a constant cell supplies, the budget
// rows, the marks in IBOUND over several periods and packages, and the input errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundary/bnd.hpp"
#include "discretization/dis_base.hpp"
#include "transport/gwt.hpp"
#include "transport/gwt_cnc.hpp"
#include "transport/gwt_fmi.hpp"
#include "transport/transport_fixture.hpp"
#include "utilities/constants.hpp"

namespace qv::gwt_test {
namespace {

using test::near;

const char* const kMst = "BEGIN GRIDDATA\n  POROSITY\n    CONSTANT 0.25\nEND GRIDDATA\n";
const char* const kDsp =
    "BEGIN OPTIONS\n  XT3D_OFF\nEND OPTIONS\nBEGIN GRIDDATA\n  DIFFC\n    CONSTANT 0.4\nEND GRIDDATA\n";

std::string list_file(const std::string& options, int maxbound, const std::vector<std::string>& periods) {
  std::string s;
  if (!options.empty()) s += "BEGIN OPTIONS\n" + options + "END OPTIONS\n";
  s += "BEGIN DIMENSIONS\n  MAXBOUND " + std::to_string(maxbound) + "\nEND DIMENSIONS\n";
  for (std::size_t k = 0; k < periods.size(); ++k) {
    if (periods[k] == "-") continue;  // no block: the list is kept
    s += "BEGIN PERIOD " + std::to_string(k + 1) + "\n" + periods[k] + "END PERIOD\n";
  }
  return s;
}

class GwtCnc : public TransportCase {
 protected:
  // A row of ncol unit cells starting at 0 with diffusion, the further packages given.
  void write_row(int ncol, const std::string& packages, const std::vector<std::string>& tdis_periods) {
    write_transport_alone(Row{ncol, 1.0, 1.0, 1.0, 0.0}, grid_array("STRT", {0.0}), kMst,
                          "  DSP6 tran.dsp\n" + packages, tdis_periods);
    dir.write("tran.dsp", kDsp);
  }
  static BndType& package(GwtModelType& m, int k) { return *m.packages[static_cast<std::size_t>(k)]; }
};

TEST_F(GwtCnc, ConstantCellAmongActiveCellsSuppliesWhatItsNeighboursReceive) {
  write_row(3, "  CNC6 tran.cnc\n", {"2.0 2 1.0"});
  dir.write("tran.cnc", list_file("", 1, {"  1 1 2 1.5\n"}));
  double simval = 0.0, in = 0.0, out = 0.0;
  std::vector<double> held;
  const auto r = run_stepwise({}, [&](GwtModelType& m) {
    auto& cnc = dynamic_cast<GwtCncType&>(package(m, 0));
    simval = cnc.simvals(1);
    in = cnc.ratecncin(1);
    out = cnc.ratecncout(1);
    held.push_back(m.x(2));
  });
  ASSERT_EQ(r.status, 0) << r.screen;
  for (double c : held) EXPECT_EQ(c, 1.5);
  EXPECT_GT(in, 0.0);
  EXPECT_EQ(out, 0.0);
  EXPECT_TRUE(near(in - out, simval, 1e-14, 0.0));
  EXPECT_LT(state.ibound[1], 0);
  // The budget row carries the same sums; the model's balance closes on it.
  EXPECT_TRUE(near(in - out, state.rate("CNC"), 1e-14, 0.0));
  EXPECT_TRUE(near(0.0, state.cumulative("CNC") + state.cumulative("STORAGE-AQUEOUS"), 1e-12, 0.0));
  // The diagonal of the constant cell's row closes on the boundary's rate.
  EXPECT_TRUE(near(0.0, state.flowja[static_cast<std::size_t>(2)], 0.0, 1e-14));  // ia(2) = 3 in a row
}

TEST_F(GwtCnc, FlowBetweenTwoConstantCellsEntersTheirRatesButNotTheBudget) {
  write_row(3, "  CNC6 tran.cnc\n", {"1.0 1 1.0"});
  dir.write("tran.cnc", list_file("", 2, {"  1 1 1 2.0\n  1 1 2 1.0\n"}));
  std::vector<double> simvals, ins, outs;
  const auto r = run_stepwise({}, [&](GwtModelType& m) {
    auto& cnc = dynamic_cast<GwtCncType&>(package(m, 0));
    simvals = {cnc.simvals(1), cnc.simvals(2)};
    ins = {cnc.ratecncin(1), cnc.ratecncin(2)};
    outs = {cnc.ratecncout(1), cnc.ratecncout(2)};
  });
  ASSERT_EQ(r.status, 0) << r.screen;
  // Cell 1 exchanges only with the constant cell 2: its whole rate is left out of the budget.
  EXPECT_GT(simvals[0], 0.0);
  EXPECT_EQ(ins[0], 0.0);
  EXPECT_EQ(outs[0], 0.0);
  // Cell 2 passes on to cell 3 what it does not take from cell 1.
  EXPECT_GT(ins[1], 0.0);
  EXPECT_TRUE(near(simvals[0] + simvals[1], ins[1], 1e-12, 0.0));
  EXPECT_TRUE(near(ins[1], state.rate("CNC"), 1e-14, 0.0));
}

struct CncError {
  const char* name;
  std::string packages;
  std::vector<std::pair<std::string, std::string>> files;
  std::string error;
  std::string file;  // the file the error names
};

class GwtCncError : public GwtCnc, public ::testing::WithParamInterface<CncError> {};

TEST_P(GwtCncError, EndsTheRunNamingTheFile) {
  const CncError& c = GetParam();
  write_row(3, c.packages, {"1.0 1 1.0", "2.0 2 1.0"});
  for (const auto& [name, text] : c.files) dir.write(name, text);
  const auto r = run_stepwise();
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(stored(c.error)) << r.screen;
  EXPECT_NE(r.screen.find("FILE '" + c.file + "'"), std::string::npos) << r.screen;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GwtCncError,
    ::testing::Values(CncError{"listed_twice",
                               "  CNC6 tran.cnc\n",
                               {{"tran.cnc", list_file("", 2, {"  1 1 2 1.0\n  1 1 2 2.0\n"})}},
                               "Error.  Cell is already a constant concentration: (1,1,2)",
                               "tran.cnc"},
                      CncError{"held_by_two_packages_in_one_period",
                               "  CNC6 tran.cnc\n  CNC6 other.cnc\n",
                               {{"tran.cnc", list_file("", 1, {"  1 1 3 1.0\n"})},
                                {"other.cnc", list_file("", 1, {"  1 1 3 1.0\n"})}},
                               "Error.  Cell is already a constant concentration: (1,1,3)",
                               "other.cnc"},
                      CncError{
                          "series_turns_negative",
                          "  CNC6 tran.cnc\n",
                          {{"tran.cnc", list_file("  TS6 FILEIN tran.ts\n", 1, {"  1 1 1 inlet\n"})},
                           {"tran.ts",
                            "BEGIN ATTRIBUTES\n  NAMES inlet\n  METHOD LINEAREND\nEND ATTRIBUTES\nBEGIN TIMESERIES\n"
                            "  0.0 1.0\n  1.0 0.5\n  3.0 -0.5\nEND TIMESERIES\n"}},
                          "CNC BOUNDARY 1 CONC (-0.5) IS LESS THAN ZERO FOR CELL(1,1,1)",
                          "tran.cnc"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GwtCnc, CellDroppedFromTheListIsSolvedFromItsHeldValue) {
  write_row(3, "  CNC6 tran.cnc\n", {"1.0 1 1.0", "1.0 1 1.0"});
  dir.write("tran.cnc", list_file("", 1, {"  1 1 1 1.0\n", ""}));
  std::vector<double> c1;
  std::vector<int> ib1;
  const auto r = run_stepwise({}, [&](GwtModelType& m) {
    c1.push_back(m.x(1));
    ib1.push_back(m.ibound(1));
  });
  ASSERT_EQ(r.status, 0) << r.screen;
  ASSERT_EQ(c1.size(), 2u);
  EXPECT_EQ(c1[0], 1.0);
  EXPECT_LT(ib1[0], 0);
  EXPECT_GT(ib1[1], 0);
  // Free again, it loses solute to its neighbour from the value it was held at.
  EXPECT_LT(c1[1], 1.0);
  EXPECT_GT(c1[1], 0.5);
}

struct Handover {
  const char* name;
  std::vector<std::string> first, second;  // the PERIOD texts of the two packages, periods 1 and 2
  std::vector<int> ibound2;                // IBOUND of cell 2 in periods 1 and 2
};

class GwtCncHandover : public GwtCnc, public ::testing::WithParamInterface<Handover> {};

// Whichever package comes first in the model, a cell may pass from one to the other between
// two periods: every package releases its marks before any of them reads.
TEST_P(GwtCncHandover, CellPassesBetweenPackages) {
  const Handover& h = GetParam();
  write_row(3, "  CNC6 tran.cnc\n  CNC6 other.cnc\n", {"1.0 1 1.0", "1.0 1 1.0"});
  dir.write("tran.cnc", list_file("", 1, h.first));
  dir.write("other.cnc", list_file("", 1, h.second));
  std::vector<int> ib;
  const auto r = run_stepwise({}, [&](GwtModelType& m) { ib.push_back(m.ibound(2)); });
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_EQ(ib, h.ibound2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GwtCncHandover,
    ::testing::Values(Handover{"earlier_to_later", {"  1 1 2 1.0\n", ""}, {"", "  1 1 2 1.0\n"}, {-1, -2}},
                      Handover{"later_to_earlier", {"", "  1 1 2 1.0\n"}, {"  1 1 2 1.0\n", ""}, {-2, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GwtCnc, ConstantCellIsNeverMadeDryInactive) {
  write_row(3, "  CNC6 tran.cnc\n", {"1.0 1 1.0"});
  dir.write("tran.cnc", list_file("", 1, {"  1 1 1 1.0\n"}));
  const auto r = run_stepwise([](GwtModelType& m) {
    m.fmi->gwfhead(1) = DHDRY;
    m.fmi->gwfhead(3) = DHDRY;
  });
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_LT(state.ibound[0], 0);
  EXPECT_EQ(state.conc[0], 1.0);
  EXPECT_EQ(state.ibound[2], 0);  // the ordinary dry cell is
  EXPECT_EQ(state.conc[2], DHDRY);
}

// ---- mass sources ---------------------------------------------------------------------------

TEST_F(GwtCnc, SourceRatesAndTheirBudgetRow) {
  write_row(3, "  CNC6 tran.cnc\n  SRC6 tran.src\n", {"2.0 2 1.0"});
  dir.write("tran.cnc", list_file("", 1, {"  1 1 1 0.0\n"}));
  dir.write("tran.src", list_file("", 2, {"  1 1 3 -5.0\n  1 1 1 7.0\n"}));
  std::vector<double> simvals;
  const auto r = run_stepwise({}, [&](GwtModelType& m) {
    simvals = {package(m, 1).simvals(1), package(m, 1).simvals(2)};
  });
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_EQ(simvals[0], -5.0);
  EXPECT_EQ(simvals[1], 0.0);  // into a constant cell: nothing
  const auto row = std::find(state.rows.begin(), state.rows.end(), "SRC");
  ASSERT_NE(row, state.rows.end());
  const auto k = static_cast<std::size_t>(row - state.rows.begin());
  EXPECT_EQ(state.rate_out[k], 5.0);
  EXPECT_EQ(state.rate_in[k], 0.0);
  EXPECT_TRUE(near(-10.0, state.cumulative("SRC"), 1e-12, 0.0));
}

TEST_F(GwtCnc, SourceObservationsSumTheEntriesOfABoundaryName) {
  write_row(3, "  SRC6 tran.src\n", {"1.0 1 1.0"});
  dir.write("tran.src", list_file("  BOUNDNAMES\n  OBS6 FILEIN tran.src.obs\n", 4,
                                  {"  1 1 1 1.0 feed\n  1 1 2 2.5 feed\n  1 1 3 4.0 feed\n  1 1 3 -1.0 drain\n"}));
  dir.write("tran.src.obs",
            "BEGIN CONTINUOUS FILEOUT src.csv\n  all src feed\n  mvr to-mvr feed\n  one src 1 1 3\nEND CONTINUOUS\n");
  const auto r = run_stepwise();
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string csv = read_text("src.csv");
  // Three "feed" entries summed, no mover, and both entries of cell 3 by its cell id.
  EXPECT_EQ(csv, "time,ALL,MVR,ONE\n1.000000000000,7.5000,0.30000E+31,3.0000\n");
}

}  // namespace
}  // namespace qv::gwt_test
