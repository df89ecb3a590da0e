// Whole runs of the unsaturated-zone package on a row of confined cells between two fixed
// heads: input checks, recharge of a steady cell, the arrival of a wetting front in transient
// periods, the model-budget rows, the package's budget object, its water-content and
// convergence files, the mover split and the observations.
#include "flow/advanced/gwf_uzf.hpp"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "model/gwf.hpp"
#include "models/model_run.hpp"
#include "run/command_line.hpp"
#include "run/run_driver.hpp"
#include "run/run_state.hpp"
#include "simulation/lists.hpp"
#include "simulation/sim_control.hpp"
#include "simulation/tdis.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/strings.hpp"
#include "utilities/version.hpp"

namespace qv {
namespace {

using test::RunResult;

// One row of NCOL confined cells of 10 x 10, top 10, bottom 0 (NLAY 2: bottoms 5 and 0), K 100
// (the head under a UZF cell hardly moves with its recharge),
// fixed heads of `head` at both ends. The UZF cells are given as PACKAGEDATA rows.
struct Case {
  int ncol = 3;
  int nlay = 1;
  double head = 2.0;
  std::string tdis_periods = "  1.0 1 1.0\n";
  std::string sto;  // STO6 file, none when empty
  std::string uzf_options;
  std::string dimensions = "  NUZFCELLS 1\n  NTRAILWAVES 7\n  NWAVESETS 40\n";
  std::string packagedata = "  1 1 1 2 1 0 1.0 0.5 0.05 0.35 0.1 4.0\n";
  std::string periods = "BEGIN PERIOD 1\n  1 0.1 0.0 0.0 0.0 0.0 0.0 0.0\nEND PERIOD\n";
  std::string oc_period = "  SAVE HEAD ALL\n  SAVE BUDGET ALL\n  PRINT BUDGET ALL\n";
  std::string extra_packages;  // more lines of the name file
};

const char* kIms =
    "BEGIN NONLINEAR\n  OUTER_DVCLOSE 1.0e-9\n  OUTER_MAXIMUM 200\nEND NONLINEAR\nBEGIN LINEAR\n"
    "  INNER_MAXIMUM 200\n  INNER_DVCLOSE 1.0e-11\n  INNER_RCLOSE 1.0e-9\n  LINEAR_ACCELERATION BICGSTAB\n"
    "END LINEAR\n";

// The end of a listing, where its error report stands.
std::string tail(const std::string& s) {
  return s.size() > 1500 ? s.substr(s.size() - 1500) : s;
}

// The text with every run of blanks and line ends as one blank: the error report wraps its
// long messages.
std::string flat(const std::string& s) {
  std::string out;
  for (char c : s) {
    const bool space = c == ' ' || c == '\n';
    if (space && !out.empty() && out.back() == ' ') continue;
    out += space ? ' ' : c;
  }
  return out;
}

// True when the run's listing holds the message (wrapped or not).
bool reports(const RunResult& r, const std::string& message) {
  return flat(r.listing).find(flat(message)) != std::string::npos;
}

int count_lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

class UzfRun : public test::ModelCase {
 protected:
  void write_case(const Case& c) {
    dir.write("qvsim.nam",
              "BEGIN TIMING\n  TDIS6 sim.tdis\nEND TIMING\nBEGIN MODELS\n  GWF6 flow.nam flow\nEND MODELS\n"
              "BEGIN EXCHANGES\nEND EXCHANGES\nBEGIN SOLUTIONGROUP 1\n  IMS6 sim.ims flow\nEND SOLUTIONGROUP\n");
    dir.write("sim.tdis", "BEGIN DIMENSIONS\n  NPER " + std::to_string(count_lines(c.tdis_periods)) +
                              "\nEND DIMENSIONS\nBEGIN PERIODDATA\n" + c.tdis_periods + "END PERIODDATA\n");
    dir.write("sim.ims", kIms);
    std::string nam =
        "BEGIN PACKAGES\n  DIS6 flow.dis\n  IC6 flow.ic\n  NPF6 flow.npf\n  CHD6 flow.chd\n"
        "  OC6 flow.oc\n  UZF6 flow.uzf UZF-1\n" +
        c.extra_packages;
    if (!c.sto.empty()) nam += "  STO6 flow.sto\n";
    dir.write("flow.nam", nam + "END PACKAGES\n");
    std::string botm =
        c.nlay == 1 ? "    CONSTANT 0.0\n" : "    INTERNAL\n      5.0 5.0 5.0 5.0\n      0.0 0.0 0.0 0.0\n";
    if (c.nlay == 2 && c.ncol != 4) botm = "    INTERNAL\n      5.0 5.0 5.0\n      0.0 0.0 0.0\n";
    dir.write("flow.dis", "BEGIN DIMENSIONS\n  NLAY " + std::to_string(c.nlay) + "\n  NROW 1\n  NCOL " +
                              std::to_string(c.ncol) +
                              "\nEND DIMENSIONS\nBEGIN GRIDDATA\n  DELR\n    CONSTANT 10.0\n  DELC\n    CONSTANT 10.0\n"
                              "  TOP\n    CONSTANT 10.0\n  BOTM\n" +
                              botm + "END GRIDDATA\n");
    dir.write("flow.ic", "BEGIN GRIDDATA\n  STRT\n    CONSTANT " + std::to_string(c.head) + "\nEND GRIDDATA\n");
    dir.write("flow.npf",
              "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\nBEGIN GRIDDATA\n  ICELLTYPE\n    CONSTANT 0\n  K\n    "
              "CONSTANT 100.0\nEND GRIDDATA\n");
    const std::string h = std::to_string(c.head);
    const std::string lay = std::to_string(c.nlay);
    dir.write(
        "flow.chd",
        "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\nBEGIN DIMENSIONS\n  MAXBOUND 2\nEND DIMENSIONS\nBEGIN PERIOD 1\n  " +
            lay + " 1 1 " + h + "\n  " + lay + " 1 " + std::to_string(c.ncol) + " " + h + "\nEND PERIOD\n");
    dir.write("flow.oc",
              "BEGIN OPTIONS\n  HEAD FILEOUT flow.hds\n  BUDGET FILEOUT flow.cbc\nEND OPTIONS\n"
              "BEGIN PERIOD 1\n" +
                  c.oc_period + "END PERIOD\n");
    if (!c.sto.empty()) dir.write("flow.sto", c.sto);
    dir.write("flow.uzf", "BEGIN OPTIONS\n  SAVE_FLOWS\n" + c.uzf_options + "END OPTIONS\nBEGIN DIMENSIONS\n" +
                              c.dimensions + "END DIMENSIONS\nBEGIN PACKAGEDATA\n" + c.packagedata +
                              "END PACKAGEDATA\n" + c.periods);
  }
  RunResult run_case(const Case& c) {
    write_case(c);
    return run();
  }
  // The flow of the one entry of a term of a budget step.
  static double flow_of(const test::BudgetStep& b, const std::string& text, std::size_t k = 0) {
    const test::BudgetTerm* t = b.find(text);
    EXPECT_NE(t, nullptr) << text;
    if (!t || k >= t->flows.size()) return std::nan("");
    return t->flows[k];
  }
  static double sum_of(const test::BudgetStep& b, const std::string& text) {
    const test::BudgetTerm* t = b.find(text);
    EXPECT_NE(t, nullptr) << text;
    double s = 0.0;
    if (t)
      for (double q : t->flows) s += q;
    return s;
  }
  // Rows of a CSV file, the header first.
  std::vector<std::vector<std::string>> csv(const std::string& file) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(read_text(file));
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> cells;
      std::string cell;
      std::istringstream ls(line);
      while (std::getline(ls, cell, ',')) {
        const auto e = cell.find_last_not_of(' ');
        cells.push_back(e == std::string::npos ? std::string() : cell.substr(0, e + 1));
      }
      rows.push_back(cells);
    }
    return rows;
  }
};

// Transient periods of one-day steps with a small confined storage.
const char* kStoTransient =
    "BEGIN GRIDDATA\n  ICONVERT\n    CONSTANT 0\n  SS\n    CONSTANT 1.0e-5\nEND GRIDDATA\nBEGIN PERIOD 1\n  "
    "TRANSIENT\nEND PERIOD\n";
const char* kStoSteadyThenTransient =
    "BEGIN GRIDDATA\n  ICONVERT\n    CONSTANT 0\n  SS\n    CONSTANT 1.0e-5\nEND GRIDDATA\nBEGIN PERIOD 1\n  "
    "STEADY-STATE\nEND PERIOD\n"
    "BEGIN PERIOD 2\n  TRANSIENT\nEND PERIOD\n";

// ---- input checks ---------------------------------------------------------------------------

struct InputCase {
  const char* name;
  std::string packagedata;  // empty: the default row
  std::string dimensions;   // empty: the default
  std::string periods;      // empty: the default
  int ncol;
  std::vector<std::string> messages;  // empty: the run is accepted
};

class UzfInput : public UzfRun, public ::testing::WithParamInterface<InputCase> {};

TEST_P(UzfInput, ChecksEveryRowAndReportsNamingTheFile) {
  const InputCase& p = GetParam();
  Case c;
  c.ncol = p.ncol;
  if (!p.packagedata.empty()) c.packagedata = p.packagedata;
  if (!p.dimensions.empty()) c.dimensions = p.dimensions;
  if (!p.periods.empty()) c.periods = p.periods;
  const RunResult r = run_case(c);
  if (p.messages.empty()) {
    EXPECT_EQ(r.status, 0) << tail(r.listing);
    return;
  }
  EXPECT_EQ(r.status, 2);
  for (const std::string& m : p.messages) EXPECT_TRUE(reports(r, m)) << m << "\n" << tail(r.listing);
  EXPECT_TRUE(reports(r, "ERROR OCCURRED WHILE READING FILE 'flow.uzf'")) << tail(r.listing);
}

const std::string kDefaultPeriod = "BEGIN PERIOD 1\n  1 0.1 0.0 0.0 0.0 0.0 0.0 0.0\nEND PERIOD\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, UzfInput,
    ::testing::Values(InputCase{"thti_equals_thts", "  1 1 1 2 1 0 1.0 0.5 0.05 0.35 0.35 4.0\n", "", "", 3, {}},
                      InputCase{"thti_equals_thtr", "  1 1 1 2 1 0 1.0 0.5 0.05 0.35 0.05 4.0\n", "", "", 3, {}},
                      InputCase{"thts_equals_thtr",
                                "  1 1 1 2 1 0 1.0 0.5 0.05 0.05 0.05 4.0\n",
                                "",
                                "",
                                3,
                                {"THTS for uzf cell 1 must be greater than THTR (specified value is 0.05)."}},
                      InputCase{"eps_3_5", "  1 1 1 2 1 0 1.0 0.5 0.05 0.35 0.1 3.5\n", "", "", 3, {}},
                      InputCase{"eps_14", "  1 1 1 2 1 0 1.0 0.5 0.05 0.35 0.1 14.0\n", "", "", 3, {}},
                      InputCase{"surfdep_0_land",
                                "  1 1 1 2 1 0 0.0 0.5 0.05 0.35 0.1 4.0\n",
                                "",
                                "",
                                3,
                                {"SURFDEP for uzf cell 1 must be greater than 0 (specified value is 0)."}},
                      InputCase{"surfdep_thickness",
                                "  1 1 1 2 1 0 10.0 0.5 0.05 0.35 0.1 4.0\n",
                                "",
                                "",
                                3,
                                {"SURFDEP for uzf cell 1 cannot be greater than the cell thickness."}},
                      InputCase{"landflag_minus_1",
                                "  1 1 1 2 -1 0 1.0 0.5 0.05 0.35 0.1 4.0\n",
                                "",
                                "",
                                3,
                                {"LANDFLAG for uzf cell 1 must be 0 or 1 (specified value is -1)."}},
                      InputCase{"two_cells_one_model_cell",
                                "  1 1 1 2 1 0 1.0 0.5 0.05 0.35 0.1 4.0\n  2 1 1 2 1 0 1.0 0.5 0.05 0.35 0.1 4.0\n",
                                "  NUZFCELLS 2\n  NTRAILWAVES 7\n  NWAVESETS 40\n",
                                "",
                                3,
                                {"Total uzf cell area ( 200 ) exceeds the gwf cell area ( 100 ) of cell",
                                 "which includes uzf cell(s): 1 2."}},
                      InputCase{"cell_missing_and_twice",
                                "  1 1 1 2 1 0 1.0 0.5 0.05 0.35 0.1 4.0\n  1 1 1 3 1 0 1.0 0.5 0.05 0.35 0.1 4.0\n",
                                "  NUZFCELLS 2\n  NTRAILWAVES 7\n  NWAVESETS 40\n",
                                "",
                                4,
                                {"No data specified for uzf cell 2.", "Data for uzf cell 1 specified 2 times."}},
                      InputCase{"ivertcon_itself",
                                "  1 1 1 2 1 1 1.0 0.5 0.05 0.35 0.1 4.0\n",
                                "",
                                "",
                                3,
                                {"IVERTCON for uzf cell 1 cannot name the cell itself."}},
                      InputCase{"ivertcon_loop",
                                "  1 1 1 2 1 2 1.0 0.5 0.05 0.35 0.1 4.0\n  2 1 1 3 0 3 1.0 0.5 0.05 0.35 0.1 4.0\n"
                                "  3 1 1 4 0 1 1.0 0.5 0.05 0.35 0.1 4.0\n",
                                "  NUZFCELLS 3\n  NTRAILWAVES 7\n  NWAVESETS 40\n",
                                "BEGIN PERIOD 1\n  1 0.1 0.0 0.0 0.0 0.0 0.0 0.0\nEND PERIOD\n",
                                5,
                                {"IVERTCON of uzf cells 1 2 3 leads back to uzf cell 1."}},
                      InputCase{"ivertcon_beyond_nodes",
                                "  1 1 1 2 1 2 1.0 0.5 0.05 0.35 0.1 4.0\n",
                                "",
                                "",
                                3,
                                {"IVERTCON for uzf cell 1 must be 0 or less than NUZFCELLS (specified value is 2)."}},
                      InputCase{"only_nuzfcells",
                                "",
                                "  NUZFCELLS 1\n",
                                "",
                                3,
                                {"NTRAILWAVES was not specified or was specified incorrectly.",
                                 "NWAVESETS was not specified or was specified incorrectly."}},
                      InputCase{"negative_finf",
                                "",
                                "",
                                "BEGIN PERIOD 1\n  1 -0.1 0.0 0.0 0.0 0.0 0.0 0.0\nEND PERIOD\n",
                                3,
                                {"FINF for uzf cell 1 must be greater than or equal to 0 (specified value is -0.1)."}},
                      InputCase{"negative_pet_and_extdp_accepted",
                                "",
                                "",
                                "BEGIN PERIOD 1\n  1 0.1 -1.0 -1.0 0.0 0.0 0.0 0.0\nEND PERIOD\n",
                                3,
                                {}},
                      InputCase{"period_cell_0",
                                "",
                                "",
                                "BEGIN PERIOD 1\n  0 0.1 0.0 0.0 0.0 0.0 0.0 0.0\nEND PERIOD\n",
                                3,
                                {"DATA FOR PERIOD 1: UZFNO 0 must be greater than 0 and less than or equal to 1."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UzfRun, NegativeInfiltrationFromATimeSeriesEndsTheRunNamingTheFile) {
  Case c;
  c.tdis_periods = "  2.0 2 1.0\n";
  c.sto = kStoTransient;
  c.uzf_options = "  TS6 FILEIN flow.uzf.ts\n";
  c.periods = "BEGIN PERIOD 1\n  1 rain 0.0 0.0 0.0 0.0 0.0 0.0\nEND PERIOD\n";
  write_case(c);
  dir.write("flow.uzf.ts",
            "BEGIN ATTRIBUTES\n  NAMES rain\n  METHOD STEPWISE\nEND ATTRIBUTES\nBEGIN TIMESERIES\n  0.0 0.1\n"
            "  1.0 -0.2\n  2.0 -0.2\nEND TIMESERIES\n");
  const RunResult r = run();
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(reports(r, "FINF for uzf cell 1 must be greater than or equal to 0 (specified value is -0.2)."))
      << tail(r.listing);
  EXPECT_TRUE(reports(r, "ERROR OCCURRED WHILE READING FILE 'flow.uzf'"));
}

TEST_F(UzfRun, DimensionsAndOptionsAreEchoed) {
  Case c;
  c.uzf_options = "  SIMULATE_ET\n  SQUARE_GWET\n";
  ASSERT_EQ(run_case(c).status, 0) << tail(read_text("qvsim.lst"));
  const std::string lst = read_text("flow.lst");
  EXPECT_NE(lst.find("\n    NTRAILSETS = 40\n"), std::string::npos);
  EXPECT_NE(lst.find("\n    GROUNDWATER ET FUNCTION WILL BE SQUARE WITH SMOOTHING.\n"), std::string::npos);
  // Groundwater ET on: its row is in the model budget.
  const auto b = read_budget("flow.cbc");
  ASSERT_EQ(b.size(), 1u);
  EXPECT_NE(b[0].find("UZF-GWET"), nullptr);
}

TEST_F(UzfRun, SimulateEtAfterSquareGwetTurnsGroundwaterEtOff) {
  Case c;
  c.uzf_options = "  SQUARE_GWET\n  SIMULATE_ET\n";
  ASSERT_EQ(run_case(c).status, 0) << tail(read_text("qvsim.lst"));
  const auto b = read_budget("flow.cbc");
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].find("UZF-GWET"), nullptr);
}

TEST_F(UzfRun, PrintInputTablesShowTheColumnsOfTheOptions) {
  Case c;
  c.uzf_options = "  PRINT_INPUT\n  BOUNDNAMES\n  UNSAT_ETAE\n";
  c.packagedata = "  1 1 1 2 1 0 1.0 0.5 0.05 0.35 0.1 4.0 field\n";
  ASSERT_EQ(run_case(c).status, 0) << tail(read_text("qvsim.lst"));
  const std::string lst = read_text("flow.lst");
  EXPECT_NE(lst.find(" UZF CELLS PACKAGE (UZF-1) STATIC UZF CELL DATA"), std::string::npos);
  EXPECT_NE(lst.find(" UZF CELLS PACKAGE (UZF-1) DATA FOR PERIOD      1"), std::string::npos);
  for (const char* h : {"LANDFLAG", "IVERTCON", "SURFDEP", "EPS", "EXTDEP", "HROOT", "ROOTACT", "BOUNDNAME", "FIELD"})
    EXPECT_NE(lst.find(h), std::string::npos) << h;
  c.uzf_options = "  PRINT_INPUT\n";
  c.packagedata = "  1 1 1 2 1 0 1.0 0.5 0.05 0.35 0.1 4.0\n";
  ASSERT_EQ(run_case(c).status, 0);
  const std::string plain = read_text("flow.lst");
  EXPECT_NE(plain.find("FINF"), std::string::npos);
  EXPECT_EQ(plain.find("EXTDEP"), std::string::npos);
  EXPECT_EQ(plain.find("BOUNDNAME"), std::string::npos);
}

// ---- recharge and the model budget ----------------------------------------------------------

TEST_F(UzfRun, SteadyCellRechargesItsInfiltrationAndTheBudgetCloses) {
  Case c;
  c.uzf_options = "  BUDGET FILEOUT flow.uzf.cbc\n  PACKAGE_CONVERGENCE FILEOUT flow.uzf.csv\n";
  const RunResult r = run_case(c);
  ASSERT_EQ(r.status, 0) << tail(r.listing);
  const auto b = read_budget("flow.cbc");
  ASSERT_EQ(b.size(), 1u);
  // 0.1 over 100: 10 into the model cell, all of it to the fixed heads.
  EXPECT_TRUE(test::near(10.0, flow_of(b[0], "UZF-GWRCH"), 1e-12, 1e-12));
  EXPECT_TRUE(test::near(-10.0, sum_of(b[0], "CHD"), 1e-7, 1e-7));
  EXPECT_LT(std::fabs(b[0].percent_discrepancy()), 1e-6);
  // Without seepage and groundwater ET the package's only model-budget row.
  EXPECT_EQ(b[0].find("UZF-GWD"), nullptr);
  EXPECT_EQ(b[0].find("UZF-GWET"), nullptr);
  EXPECT_EQ(b[0].find("UZF-GWD TO-MVR"), nullptr);
  const std::string lst = read_text("flow.lst");
  EXPECT_NE(lst.find("UZF-GWRCH"), std::string::npos);
  EXPECT_EQ(lst.find("UZF-GWD"), std::string::npos);

  // The package's own budget: GWF, INFILTRATION, REJ-INF, STORAGE.
  const auto u = read_budget("flow.uzf.cbc");
  ASSERT_EQ(u.size(), 1u);
  ASSERT_EQ(u[0].terms.size(), 4u);
  const char* texts[] = {"GWF", "INFILTRATION", "REJ-INF", "STORAGE"};
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(u[0].terms[k].text, texts[k]);
  EXPECT_TRUE(test::near(-10.0, flow_of(u[0], "GWF"), 1e-12, 1e-12));
  EXPECT_TRUE(test::near(10.0, flow_of(u[0], "INFILTRATION"), 1e-12, 1e-12));
  EXPECT_EQ(flow_of(u[0], "REJ-INF"), 0.0);
  EXPECT_EQ(flow_of(u[0], "STORAGE"), 0.0);

  // The convergence file: the header and one row per outer iteration, 9 columns.
  const auto rows = csv("flow.uzf.csv");
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0].size(), 9u);
  EXPECT_EQ(trim(rows[0][0]), "total_inner_iterations");
  EXPECT_EQ(rows[0][8], "drchmax_loc");
  for (std::size_t k = 1; k < rows.size(); ++k) EXPECT_EQ(rows[k].size(), 9u);
}

TEST_F(UzfRun, ConvergenceFileHasElevenColumnsWithSeepage) {
  Case c;
  c.uzf_options = "  SIMULATE_GWSEEP\n  PACKAGE_CONVERGENCE FILEOUT flow.uzf.csv\n";
  ASSERT_EQ(run_case(c).status, 0) << tail(read_text("qvsim.lst"));
  const auto rows = csv("flow.uzf.csv");
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0].size(), 11u);
  EXPECT_EQ(rows[0][10], "dseepmax_loc");
  // Seepage on: its model-budget row too, without the mover row.
  const auto b = read_budget("flow.cbc");
  EXPECT_NE(b[0].find("UZF-GWD"), nullptr);
  EXPECT_EQ(b[0].find("UZF-GWD TO-MVR"), nullptr);
}

// A front of 0.1 into water content 0.1 (VKS 0.5, THTR 0.05, THTS 0.35, EPS 4) moves at
// (0.1 - q0) / (theta(0.1) - 0.1) = 0.661 per day through the 7.5 between the cell's top
// (10 - SURFDEP / 2) and the water table at 2: it arrives after about 11 days. Before then the
// water table gets only the drainage of the initial profile, q0 = 0.5 (1/6)^4 = 3.9e-4.
TEST_F(UzfRun, TransientFirstPeriodStartsTheWavesAndMovesThemOncePerStep) {
  Case c;
  c.tdis_periods = "  20.0 20 1.0\n";
  c.sto = kStoTransient;
  c.uzf_options = "  BUDGET FILEOUT flow.uzf.cbc\n  WATER_CONTENT FILEOUT flow.uzf.wc\n";
  c.oc_period = "  SAVE HEAD LAST\n  SAVE BUDGET ALL\n";
  ASSERT_EQ(run_case(c).status, 0) << tail(read_text("qvsim.lst"));
  const auto b = read_budget("flow.cbc");
  ASSERT_EQ(b.size(), 20u);
  const double q0 = 0.5 * std::pow(1.0 / 6.0, 4.0) * 100.0;
  for (std::size_t k = 0; k < 10; ++k) EXPECT_TRUE(test::near(q0, flow_of(b[k], "UZF-GWRCH"), 0.02, 1e-6)) << k;
  for (std::size_t k = 13; k < 20; ++k) EXPECT_TRUE(test::near(10.0, flow_of(b[k], "UZF-GWRCH"), 0.0, 0.01)) << k;
  // Each step of the package's budget closes: infiltration = recharge + storage gain.
  const auto u = read_budget("flow.uzf.cbc");
  ASSERT_EQ(u.size(), 20u);
  for (const auto& s : u) {
    EXPECT_TRUE(test::near(
        0.0, flow_of(s, "INFILTRATION") + flow_of(s, "GWF") + flow_of(s, "REJ-INF") + flow_of(s, "STORAGE"), 1e-6, 0.0))
        << s.kstp;
  }
  EXPECT_LT(flow_of(u[0], "STORAGE"), -9.0);  // the first step stores nearly all of it
  // One water-content record, in the one step whose heads are saved.
  const std::string wc = read_text("flow.uzf.wc");
  EXPECT_EQ(wc.size(), 52u + 8u);
  EXPECT_EQ(wc.substr(24, 16), "   WATER-CONTENT");
}

TEST_F(UzfRun, SteadyFirstPeriodStartsTheWavesInPeriodTwo) {
  Case c;
  c.tdis_periods = "  1.0 1 1.0\n  3.0 3 1.0\n";
  c.sto = kStoSteadyThenTransient;
  ASSERT_EQ(run_case(c).status, 0) << tail(read_text("qvsim.lst"));
  const auto b = read_budget("flow.cbc");
  ASSERT_EQ(b.size(), 4u);
  EXPECT_TRUE(test::near(10.0, flow_of(b[0], "UZF-GWRCH"), 1e-12, 1e-12));
  // The transient period starts from the initial profile: its front has not arrived, and the
  // water table gets about the drainage of the initial water content.
  const double q0 = 0.5 * std::pow(1.0 / 6.0, 4.0) * 100.0;
  for (std::size_t k = 1; k < 4; ++k) {
    EXPECT_GT(flow_of(b[k], "UZF-GWRCH"), 0.0) << k;
    EXPECT_LT(flow_of(b[k], "UZF-GWRCH"), 2.0 * q0) << k;
  }
}

// A step that is tried again starts from the water contents of the start of the step; a new
// step starts from those of the end of the last one.
TEST_F(UzfRun, RetriedStepRestoresTheWaterContent) {
  Case c;
  c.tdis_periods = "  3.0 3 1.0\n";
  c.sto = kStoTransient;
  write_case(c);
  const char* const argv[] = {"qvsim"};
  test::ScreenCapture screen;
  run_state_reset();
  set_command_line_text("qvsim");
  try {
    cli_read_arguments(1, argv);
    run_initialize();
    ASSERT_TRUE(run_do_timestep());
    auto* m = dynamic_cast<GwfModelType*>(model_list().list_get_item(1));
    ASSERT_NE(m, nullptr);
    UzfType* uzf = nullptr;
    for (auto& p : m->packages)
      if (!uzf) uzf = dynamic_cast<UzfType*>(p.get());
    ASSERT_NE(uzf, nullptr);
    const double start = uzf->wcold(1), end = uzf->wcnew(1);
    EXPECT_NE(start, end);  // the first step wetted the profile
    uzf->wcnew(1) = 0.3;    // what a failed attempt of the next step would leave
    simctl().retry_count = 1;
    uzf->bnd_ad();
    EXPECT_EQ(uzf->wcnew(1), start);
    EXPECT_EQ(uzf->wcold(1), start);
    simctl().retry_count = 0;
    uzf->wcnew(1) = end;
    uzf->bnd_ad();
    EXPECT_EQ(uzf->wcold(1), end);
    run_finalize();
  } catch (const StopRun& stop) {
    // The final phase ends the run through the normal termination.
    EXPECT_EQ(stop.process_status(), 0);
  }
  run_state_reset();
}

TEST_F(UzfRun, TooManyWavesEndTheRun) {
  Case c;
  c.tdis_periods = "  1.0 1 1.0\n  1.0 1 1.0\n  1.0 1 1.0\n";
  c.sto = kStoTransient;
  c.dimensions = "  NUZFCELLS 1\n  NTRAILWAVES 1\n  NWAVESETS 1\n";
  c.periods =
      "BEGIN PERIOD 1\n  1 0.1 0.0 0.0 0.0 0.0 0.0 0.0\nEND PERIOD\nBEGIN PERIOD 2\n  1 0.3 0.0 0.0 0.0 0.0 0.0 0.0\n"
      "END PERIOD\nBEGIN PERIOD 3\n  1 0.01 0.0 0.0 0.0 0.0 0.0 0.0\nEND PERIOD\n";
  const RunResult r = run_case(c);
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(reports(r, "UZF variable NWAVESETS needs to be increased.")) << tail(r.listing);
}

TEST_F(UzfRun, StackedCellsAddFlowJaFacePairs) {
  Case c;
  c.nlay = 2;
  c.uzf_options = "  BUDGET FILEOUT flow.uzf.cbc\n";
  c.dimensions = "  NUZFCELLS 2\n  NTRAILWAVES 7\n  NWAVESETS 40\n";
  c.packagedata = "  1 1 1 2 1 2 1.0 0.5 0.05 0.35 0.1 4.0\n  2 2 1 2 0 0 1.0 0.5 0.05 0.35 0.1 4.0\n";
  ASSERT_EQ(run_case(c).status, 0) << tail(read_text("qvsim.lst"));
  const auto u = read_budget("flow.uzf.cbc");
  ASSERT_EQ(u.size(), 1u);
  ASSERT_EQ(u[0].terms.size(), 5u);
  EXPECT_EQ(u[0].terms[0].text, "FLOW-JA-FACE");
  const auto& f = u[0].terms[0].flows;
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(u[0].terms[0].nodes, (std::vector<int>{1, 2}));
  EXPECT_EQ(u[0].terms[0].nodes2, (std::vector<int>{2, 1}));
  EXPECT_EQ(f[1], -f[0]);
  // A steady cell sends its water straight to its own model cell: all of it recharges.
  const auto b = read_budget("flow.cbc");
  EXPECT_TRUE(test::near(10.0, sum_of(b[0], "UZF-GWRCH"), 1e-12, 1e-12));
  EXPECT_LT(std::fabs(b[0].percent_discrepancy()), 1e-6);
}

// Four cells between heads of 9.9: the two UZF cells' model cells stand above SURFDEP below
// land surface, so each seeps and rejects infiltration; the mover takes half of what cell 1
// offers and gives it to cell 2.
TEST_F(UzfRun, MoverTakeIsSplitInProportionToWhatTheCellOffered) {
  Case c;
  c.ncol = 4;
  c.head = 9.9;
  c.uzf_options = "  SIMULATE_GWSEEP\n  MOVER\n  BUDGET FILEOUT flow.uzf.cbc\n  OBS6 FILEIN flow.uzf.obs\n";
  c.dimensions = "  NUZFCELLS 2\n  NTRAILWAVES 7\n  NWAVESETS 40\n";
  c.packagedata = "  1 1 1 2 1 0 1.0 0.5 0.05 0.35 0.1 4.0\n  2 1 1 3 1 0 1.0 0.5 0.05 0.35 0.1 4.0\n";
  c.periods = "BEGIN PERIOD 1\n  1 0.2 0.0 0.0 0.0 0.0 0.0 0.0\n  2 0.2 0.0 0.0 0.0 0.0 0.0 0.0\nEND PERIOD\n";
  c.extra_packages = "  MVR6 flow.mvr\n";
  write_case(c);
  dir.write("flow.mvr",
            "BEGIN DIMENSIONS\n  MAXMVR 1\n  MAXPACKAGES 1\nEND DIMENSIONS\nBEGIN PACKAGES\n  UZF-1\nEND PACKAGES\n"
            "BEGIN PERIOD 1\n  UZF-1 1 UZF-1 2 FACTOR 0.5\nEND PERIOD\n");
  dir.write("flow.uzf.obs",
            "BEGIN CONTINUOUS FILEOUT flow.uzf.obs.csv\n  gwd uzf-gwd 1\n  rej rej-inf 1\n  gwdmvr uzf-gwd-to-mvr 1\n"
            "  rejmvr rej-inf-to-mvr 1\n  from from-mvr 2\nEND CONTINUOUS\n");
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << tail(r.listing);
  const auto b = read_budget("flow.cbc");
  ASSERT_EQ(b.size(), 1u);
  const double gwd1 = -flow_of(b[0], "UZF-GWD", 0);
  const double gwdmvr1 = -flow_of(b[0], "UZF-GWD TO-MVR", 0);
  const auto u = read_budget("flow.uzf.cbc");
  ASSERT_EQ(u.size(), 1u);
  const double rej1 = -flow_of(u[0], "REJ-INF", 0);
  const double rejmvr1 = -flow_of(u[0], "REJ-INF-TO-MVR", 0);
  ASSERT_GT(gwd1 + gwdmvr1, 0.0);
  ASSERT_GT(rej1 + rejmvr1, 0.0);
  // Half of each part of the offer went to the mover.
  EXPECT_TRUE(test::near(gwdmvr1, gwd1, 1e-6, 1e-6));
  EXPECT_TRUE(test::near(rejmvr1, rej1, 1e-6, 1e-6));
  // Cell 2 received what was taken from cell 1.
  EXPECT_TRUE(test::near(gwdmvr1 + rejmvr1, flow_of(u[0], "FROM-MVR", 1), 1e-6, 1e-6));
  EXPECT_EQ(flow_of(u[0], "FROM-MVR", 0), 0.0);
  EXPECT_LT(std::fabs(b[0].percent_discrepancy()), 1e-5);
  // The observations report what the budgets report: the discharge and the rejection left
  // after the mover's share, and the shares.
  const auto rows = csv("flow.uzf.obs.csv");
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[1].size(), 6u);
  EXPECT_TRUE(test::near(-gwd1, std::stod(rows[1][1]), 1e-4, 1e-4));
  EXPECT_TRUE(test::near(-rej1, std::stod(rows[1][2]), 1e-4, 1e-4));
  EXPECT_TRUE(test::near(-gwdmvr1, std::stod(rows[1][3]), 1e-4, 1e-4));
  EXPECT_TRUE(test::near(-rejmvr1, std::stod(rows[1][4]), 1e-4, 1e-4));
  EXPECT_TRUE(test::near(gwdmvr1 + rejmvr1, std::stod(rows[1][5]), 1e-4, 1e-4));
}

// The cell under the UZF cell becomes a fixed head in period 2: the UZF cell is no longer
// solved and gives the model budget nothing (its recharge of period 1 is not carried on).
TEST_F(UzfRun, CellOverAnInactiveModelCellGivesTheBudgetNothing) {
  Case c;
  c.tdis_periods = "  1.0 1 1.0\n  1.0 1 1.0\n";
  write_case(c);
  dir.write("flow.chd",
            "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\nBEGIN DIMENSIONS\n  MAXBOUND 3\nEND DIMENSIONS\n"
            "BEGIN PERIOD 1\n  1 1 1 2.0\n  1 1 3 2.0\nEND PERIOD\nBEGIN PERIOD 2\n  1 1 1 2.0\n  1 1 2 2.0\n"
            "  1 1 3 2.0\nEND PERIOD\n");
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << tail(r.listing);
  const auto b = read_budget("flow.cbc");
  ASSERT_EQ(b.size(), 2u);
  EXPECT_TRUE(test::near(10.0, flow_of(b[0], "UZF-GWRCH"), 1e-12, 1e-12));
  EXPECT_EQ(flow_of(b[1], "UZF-GWRCH"), 0.0);
  EXPECT_LT(std::fabs(b[1].percent_discrepancy()), 1e-6);
  const auto tables = read_text("flow.lst");
  EXPECT_EQ(flat(tables).find("PERCENT DISCREPANCY = 200"), std::string::npos);
}

// ---- observations ---------------------------------------------------------------------------

class UzfObs : public UzfRun {
 protected:
  RunResult run_obs(const std::string& continuous, const std::string& options = "") {
    Case c;
    c.ncol = 4;
    c.uzf_options = "  BOUNDNAMES\n  OBS6 FILEIN flow.uzf.obs\n" + options;
    c.dimensions = "  NUZFCELLS 2\n  NTRAILWAVES 7\n  NWAVESETS 40\n";
    c.packagedata = "  1 1 1 2 1 0 1.0 0.5 0.05 0.35 0.1 4.0 field\n  2 1 1 3 1 0 1.0 0.5 0.05 0.35 0.1 4.0 field\n";
    c.periods = "BEGIN PERIOD 1\n  1 0.1 0.0 0.0 0.0 0.0 0.0 0.0\n  2 0.2 0.0 0.0 0.0 0.0 0.0 0.0\nEND PERIOD\n";
    c.tdis_periods = "  2.0 2 1.0\n";
    c.sto = kStoTransient;
    write_case(c);
    dir.write("flow.uzf.obs", "BEGIN CONTINUOUS FILEOUT flow.uzf.obs.csv\n" + continuous + "END CONTINUOUS\n");
    return run();
  }
};

TEST_F(UzfObs, CumulativeTypesSumOverABoundaryName) {
  const RunResult r = run_obs(
      "  rall uzf-gwrch field\n  r1 uzf-gwrch 1\n  r2 uzf-gwrch 2\n  inf infiltration field\n  et uzet 1\n"
      "  sto storage 1\n  wc water-content 1 8.5\n");
  ASSERT_EQ(r.status, 0) << tail(r.listing);
  const auto rows = csv("flow.uzf.obs.csv");
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_EQ(rows[0].size(), 8u);
  const auto u = read_budget("flow.cbc");
  ASSERT_EQ(u.size(), 2u);
  for (std::size_t k = 1; k <= 2; ++k) {
    const auto& v = rows[k];
    EXPECT_TRUE(test::near(std::stod(v[1]), std::stod(v[2]) + std::stod(v[3]), 1e-4, 1e-4));
    EXPECT_TRUE(test::near(30.0, std::stod(v[4]), 1e-4, 0.0));  // (0.1 + 0.2) x 100
    EXPECT_EQ(std::stod(v[5]), 3.0e30);                         // no unsaturated-zone ET
    // Storage gain is negative, recharge positive; water content between THTR and THTS.
    EXPECT_LT(std::stod(v[6]), 0.0);
    EXPECT_GT(std::stod(v[7]), 0.05);
    EXPECT_LE(std::stod(v[7]), 0.35);
  }
}

// A boundary name that names no cell is an input error, not a column of zeros.
TEST_F(UzfObs, BoundaryNameOfNoCellIsAnError) {
  const RunResult r = run_obs("  rall uzf-gwrch feild\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(reports(r, "Boundary \"FEILD\" for observation \"RALL\" is invalid in package \"UZF-1\""))
      << tail(r.listing);
  EXPECT_TRUE(reports(r, "flow.uzf")) << tail(r.listing);
}

TEST_F(UzfObs, WaterContentChecksItsCellAndDepth) {
  // A depth equal to the cell thickness (10 - SURFDEP / 2 - 0) is accepted.
  EXPECT_EQ(run_obs("  wc water-content 1 9.5\n").status, 0);
  RunResult r = run_obs("  wc water-content 1 0.0\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(reports(r, "WATER-CONTENT for observation WC specified depth ( 0 ) must be greater than 0.0"))
      << tail(r.listing);
  r = run_obs("  wc water-content field 1.0\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(reports(r, "must be assigned to a UZF cell with a unique boundname.")) << tail(r.listing);
}

}  // namespace
}  // namespace qv
