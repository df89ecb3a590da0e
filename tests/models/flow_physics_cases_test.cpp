// End-to-end cases of the flow physics (storage, wetting and drying, specific discharge,
// barriers): whole simulations written into a temporary folder, run in-process through the run
// driver, checked as a user would check them, from the head file, the budget file and the
// listing. (The Theis drawdown is among the verification cases.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "models/model_run.hpp"
#include "output/budget_file_reader.hpp"
#include "run/run_state.hpp"
#include "utilities/file_units.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {
namespace {

std::string array(const std::vector<double>& v) {
  std::ostringstream s;
  s.precision(17);
  s << "    INTERNAL\n     ";
  for (double x : v) s << " " << x;
  s << "\n";
  return s.str();
}

std::string block(const std::string& name, const std::string& body) {
  return "BEGIN " + name + "\n" + body + "END " + name.substr(0, name.find(' ')) + "\n";
}

std::string constant(const std::string& name, double v) {
  std::ostringstream s;
  s.precision(17);
  s << "  " << name << "\n    CONSTANT " << v << "\n";
  return s.str();
}

class FlowCase : public test::ModelCase {
 protected:
  // The simulation: one flow model "GWF_1" with the given packages (type and file text), the
  // time discretization and a solution tight enough for budgets closed to 1e-8.
  void write(const std::vector<std::pair<std::string, std::string>>& packages, const std::string& periods, int nper) {
    dir.write("qvsim.nam", block("TIMING", "  TDIS6 sim.tdis\n") + block("MODELS", "  GWF6 gwf.nam GWF_1\n") +
                               block("EXCHANGES", "") + block("SOLUTIONGROUP 1", "  IMS6 sim.ims GWF_1\n"));
    dir.write("sim.tdis", block("DIMENSIONS", "  NPER " + std::to_string(nper) + "\n") + block("PERIODDATA", periods));
    dir.write("sim.ims", block("NONLINEAR", "  OUTER_DVCLOSE 1e-11\n  OUTER_MAXIMUM 200\n") +
                             block("LINEAR",
                                   "  INNER_DVCLOSE 1e-12\n  INNER_RCLOSE 1e-10\n  INNER_MAXIMUM 500\n"
                                   "  LINEAR_ACCELERATION BICGSTAB\n"));
    std::string list;
    for (const auto& [type, text] : packages) {
      const std::string file = "gwf." + lower(type.substr(0, type.size() - 1));
      dir.write(file, text);
      list += "  " + type + " " + file + "\n";
    }
    dir.write("gwf.oc", block("OPTIONS", "  BUDGET FILEOUT gwf.cbc\n  HEAD FILEOUT gwf.hds\n") +
                            block("PERIOD 1", "  SAVE HEAD ALL\n  SAVE BUDGET ALL\n  PRINT BUDGET ALL\n"));
    list += "  OC6 gwf.oc\n";
    dir.write("gwf.nam", block("OPTIONS", "  SAVE_FLOWS\n") + block("PACKAGES", list));
  }
  static std::string dis(int nlay, int nrow, int ncol, const std::vector<double>& delr, const std::vector<double>& delc,
                         double top, const std::vector<double>& botm) {
    std::string g = "  DELR\n" + array(delr) + "  DELC\n" + array(delc) + "  TOP\n    CONSTANT " + std::to_string(top) +
                    "\n  BOTM LAYERED\n";
    for (double b : botm) g += "    CONSTANT " + std::to_string(b) + "\n";
    return block("DIMENSIONS", "  NLAY " + std::to_string(nlay) + "\n  NROW " + std::to_string(nrow) + "\n  NCOL " +
                                   std::to_string(ncol) + "\n") +
           block("GRIDDATA", g);
  }
  // The auxiliary values of the first record of that text in the budget file (entry after entry).
  std::vector<double> data_record(const std::string& text) {
    std::vector<double> out;
    test::ScreenCapture screen;
    run_state_reset();
    sim_init_messages();
    BudgetFileReaderType r;
    openfile(r.unit, 0, "gwf.cbc", "DATA(BINARY)", "UNFORMATTED", "STREAM", "OLD");
    while (r.bfr_read_record()) {
      if (trim(r.text) == text) {
        out = r.aux_values;
        break;
      }
    }
    unit_close(r.unit);
    run_state_reset();
    return out;
  }
  std::vector<std::string> model_listing() { return test::split_lines(dir.read("gwf.lst")); }
};

// ---- storage ---------------------------------------------------------------------------------

struct PumpCase {
  const char* name;
  int icelltype;
  std::string sto;
  double drop;
};

class IsolatedCell : public FlowCase, public ::testing::WithParamInterface<PumpCase> {};

// One cell of area 100 between 0 and 10, head 5, pumped at 1 for one step of 10.
TEST_P(IsolatedCell, DropsByThePumpedVolumeOverItsStorage) {
  const PumpCase& c = GetParam();
  write({{"DIS6", dis(1, 1, 1, {10.0}, {10.0}, 10.0, {0.0})},
         {"IC6", block("GRIDDATA", constant("STRT", 5.0))},
         {"NPF6", block("GRIDDATA", constant("ICELLTYPE", c.icelltype) + constant("K", 1.0))},
         {"STO6", c.sto},
         {"WEL6", block("DIMENSIONS", "  MAXBOUND 1\n") + block("PERIOD 1", "  1 1 1 -1.0\n")}},
        "  10.0 1 1.0\n", 1);
  ASSERT_EQ(run().status, 0);
  const auto h = read_heads("gwf.hds");
  ASSERT_EQ(h.size(), 1u);
  EXPECT_TRUE(test::near(5.0 - c.drop, h[0].values[0], 1e-9, 1e-12));
  const auto b = read_budget("gwf.cbc");
  ASSERT_EQ(b.size(), 1u);
  EXPECT_TRUE(test::near(1.0, b[0].total_in(), 1e-9, 1e-9));
  EXPECT_TRUE(test::near(1.0, b[0].total_out(), 1e-9, 1e-9));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IsolatedCell,
    ::testing::Values(
        // Specific yield 0.2: Q dt / (SY A) = 10 / 20.
        PumpCase{"convertible", 1,
                 block("GRIDDATA", constant("ICONVERT", 1) + constant("SS", 0.0) + constant("SY", 0.2)), 0.5},
        // Confined, SS 0.001 over a thickness of 10: Q dt / (SS b A) = 10 / 1.
        PumpCase{"confined", 0, block("GRIDDATA", constant("ICONVERT", 0) + constant("SS", 0.001)), 10.0},
        // A storage coefficient 0.004 whatever the thickness: Q dt / (S A) = 10 / 0.4.
        PumpCase{"storage_coefficient", 0,
                 block("OPTIONS", "  STORAGECOEFFICIENT\n") +
                     block("GRIDDATA", constant("ICONVERT", 0) + constant("SS", 0.004)),
                 25.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlowCase, SteadyAndTransientPeriodsWithAClosedBudget) {
  // A row of ten convertible cells: a constant head of 8 at one end, a well at the other.
  write({{"DIS6", dis(1, 1, 10, std::vector<double>(10, 10.0), {10.0}, 10.0, {0.0})},
         {"IC6", block("GRIDDATA", constant("STRT", 8.0))},
         {"NPF6", block("GRIDDATA", constant("ICELLTYPE", 1) + constant("K", 5.0))},
         {"STO6", block("GRIDDATA", constant("ICONVERT", 1) + constant("SS", 1.0e-4) + constant("SY", 0.15)) +
                      block("PERIOD 1", "  STEADY-STATE\n") + block("PERIOD 3", "  TRANSIENT\n")},
         {"CHD6", block("DIMENSIONS", "  MAXBOUND 1\n") + block("PERIOD 1", "  1 1 1 8.0\n")},
         {"WEL6", block("DIMENSIONS", "  MAXBOUND 1\n") + block("PERIOD 1", "  1 1 10 -0.5\n") +
                      block("PERIOD 3", "  1 1 10 -2.0\n")}},
        "  1.0 1 1.0\n  1.0 1 1.0\n  10.0 5 1.2\n", 3);
  ASSERT_EQ(run().status, 0);
  const auto lst = model_listing();
  for (const char* line :
       {" STRESS PERIOD 1 IS STEADY-STATE", " STRESS PERIOD 2 IS STEADY-STATE", " STRESS PERIOD 3 IS TRANSIENT"}) {
    EXPECT_NE(std::find(lst.begin(), lst.end(), line), lst.end()) << line;
  }
  const auto b = read_budget("gwf.cbc");
  ASSERT_EQ(b.size(), 7u);
  for (std::size_t s = 0; s < b.size(); ++s) {
    SCOPED_TRACE("step " + std::to_string(s + 1));
    const test::BudgetTerm* ss = b[s].find("STO-SS");
    const test::BudgetTerm* sy = b[s].find("STO-SY");
    ASSERT_NE(ss, nullptr);
    ASSERT_NE(sy, nullptr);
    const double in = b[s].total_in(), out = b[s].total_out();
    EXPECT_LE(std::fabs(in - out), 1e-8 * (in + out) / 2.0) << in << " " << out;
    double sto_ss = 0.0, sto_sy = 0.0;
    for (double v : ss->flows) sto_ss += v;
    for (double v : sy->flows) sto_sy += v;
    if (s < 2) {
      EXPECT_EQ(sto_ss, 0.0);
      EXPECT_EQ(sto_sy, 0.0);
    } else {
      // The falling water table releases water from both kinds of storage.
      EXPECT_GT(sto_ss, 0.0);
      EXPECT_GT(sto_sy, 0.0);
    }
  }
}

// ---- wetting and drying ------------------------------------------------------------------------

TEST_F(FlowCase, PumpedCellGoesDryAndIsWettedAgainFromItsNeighbour) {
  // Three cells from 10 down to 0: a constant head at cell 1, a confined cell 2, a convertible
  // cell 3 with a well that the row cannot feed in period 1; in period 2 the well stops and the
  // constant head rises. A constant head wets no cell, a confined cell never dries.
  write(
      {{"DIS6", dis(1, 1, 3, {10.0, 10.0, 10.0}, {10.0}, 10.0, {0.0})},
       {"IC6", block("GRIDDATA", constant("STRT", 1.0))},
       {"NPF6", block("OPTIONS", "  REWET WETFCT 1.0 IWETIT 2 IHDWET 0\n") +
                    block("GRIDDATA",
                          "  ICELLTYPE\n    INTERNAL\n      0 0 1\n" + constant("K", 1.0) + constant("WETDRY", 0.1))},
       {"CHD6", block("DIMENSIONS", "  MAXBOUND 1\n") + block("PERIOD 1", "  1 1 1 1.0\n") +
                    block("PERIOD 2", "  1 1 1 8.0\n")},
       {"WEL6", block("DIMENSIONS", "  MAXBOUND 1\n") + block("PERIOD 1", "  1 1 3 -10.0\n") + block("PERIOD 2", "")}},
      "  1.0 1 1.0\n  1.0 1 1.0\n", 2);
  ASSERT_EQ(run().status, 0);
  const auto h = read_heads("gwf.hds");
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].values[2], -1.0e30);
  EXPECT_TRUE(test::near(1.0, h[0].values[1], 1e-9, 0.0));
  for (int c = 0; c < 3; ++c) EXPECT_TRUE(test::near(8.0, h[1].values[static_cast<std::size_t>(c)], 1e-8, 0.0)) << c;
  // The conversions are listed with the iteration that made them; wetting only in even ones.
  const auto lst = model_listing();
  std::vector<std::string> conv;
  for (std::size_t i = 0; i + 1 < lst.size(); ++i) {
    if (lst[i].rfind(" CELL CONVERSIONS FOR ITER.=", 0) == 0) conv.push_back(lst[i] + "|" + trim(lst[i + 1]));
  }
  ASSERT_FALSE(conv.empty());
  bool dried = false, wetted = false;
  for (const auto& c : conv) {
    if (c.find("DRY             (1,1,3)") != std::string::npos && c.find("PERIOD=1") != std::string::npos) dried = true;
    if (c.find("WET             (1,1,3)") != std::string::npos) {
      wetted = true;
      EXPECT_NE(c.find("PERIOD=2"), std::string::npos) << c;
      const int iter = std::stoi(c.substr(std::string(" CELL CONVERSIONS FOR ITER.=").size()));
      EXPECT_EQ(iter % 2, 0) << c;
    }
  }
  EXPECT_TRUE(dried);
  EXPECT_TRUE(wetted);
}

// ---- specific discharge --------------------------------------------------------------------------

TEST_F(FlowCase, UniformGradientGivesMinusKGradientInEveryCellRecord) {
  // Three rows of six confined cells between constant heads 10 and 6 at the first and last
  // columns: a uniform gradient of -4 / 50 along x.
  std::string chd;
  for (int i = 1; i <= 3; ++i) chd += "  1 " + std::to_string(i) + " 1 10.0\n  1 " + std::to_string(i) + " 6 6.0\n";
  write({{"DIS6", dis(1, 3, 6, std::vector<double>(6, 10.0), std::vector<double>(3, 20.0), 10.0, {0.0})},
         {"IC6", block("GRIDDATA", constant("STRT", 8.0))},
         {"NPF6", block("OPTIONS", "  SAVE_SPECIFIC_DISCHARGE\n  SAVE_SATURATION\n") +
                      block("GRIDDATA", constant("ICELLTYPE", 0) + constant("K", 2.5))},
         {"CHD6", block("DIMENSIONS", "  MAXBOUND 6\n") + block("PERIOD 1", chd)}},
        "  1.0 1 1.0\n", 1);
  ASSERT_EQ(run().status, 0);
  const auto spdis = data_record("DATA-SPDIS");
  const auto sat = data_record("DATA-SAT");
  ASSERT_EQ(spdis.size(), 3u * 18u);
  ASSERT_EQ(sat.size(), 18u);
  for (std::size_t n = 0; n < 18; ++n) {
    EXPECT_TRUE(test::near(2.5 * 4.0 / 50.0, spdis[3 * n], 1e-10, 1e-9)) << n;
    EXPECT_TRUE(test::near(0.0, spdis[3 * n + 1], 1e-12, 0.0)) << n;
    EXPECT_EQ(spdis[3 * n + 2], 0.0) << n;
    EXPECT_EQ(sat[n], 1.0) << n;
  }
}

// ---- barriers --------------------------------------------------------------------------------------

TEST_F(FlowCase, BarrierOnAConfinedConnectionActsInSeries) {
  // Four cells 10 x 10 x 10 of K 2 (conductance 20) between heads 9 and 1; a barrier of
  // characteristic 0.1 (conductance 10) between cells 2 and 3: series conductance 4.
  write({{"DIS6", dis(1, 1, 4, std::vector<double>(4, 10.0), {10.0}, 10.0, {0.0})},
         {"IC6", block("GRIDDATA", constant("STRT", 5.0))},
         {"NPF6", block("GRIDDATA", constant("ICELLTYPE", 0) + constant("K", 2.0))},
         {"HFB6", block("DIMENSIONS", "  MAXHFB 1\n") + block("PERIOD 1", "  1 1 2  1 1 3  0.1\n")},
         {"CHD6", block("DIMENSIONS", "  MAXBOUND 2\n") + block("PERIOD 1", "  1 1 1 9.0\n  1 1 4 1.0\n")}},
        "  1.0 1 1.0\n", 1);
  ASSERT_EQ(run().status, 0);
  const auto h = read_heads("gwf.hds");
  ASSERT_EQ(h.size(), 1u);
  EXPECT_TRUE(test::near(9.0 - 32.0 / 20.0, h[0].values[1], 1e-8, 0.0));
  EXPECT_TRUE(test::near(1.0 + 32.0 / 20.0, h[0].values[2], 1e-8, 0.0));
  const auto b = read_budget("gwf.cbc");
  const test::BudgetTerm* chd = b[0].find("CHD");
  ASSERT_NE(chd, nullptr);
  ASSERT_EQ(chd->flows.size(), 2u);
  EXPECT_TRUE(test::near(32.0, chd->flows[0], 1e-7, 1e-9));
  EXPECT_TRUE(test::near(-32.0, chd->flows[1], 1e-7, 1e-9));
}

}  // namespace
}  // namespace qv
