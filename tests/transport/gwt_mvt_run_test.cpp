// Whole runs of a transport model with the transport mover: a flow model whose well (with
// MOVER) gives its pumping to a stream reach through the water mover, the transport model on
// the same row with MVT6.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "transport/gwt.hpp"
#include "transport/transport_fixture.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv::gwt_test {
namespace {

const char* const kPorosity = "BEGIN GRIDDATA\n  POROSITY\n    CONSTANT 0.3\nEND GRIDDATA\n";
const char* const kNote =
    " MOVER PACKAGE REQUIRES AT LEAST TWO OUTER ITERATIONS. CONVERGE FLAG HAS BEEN RESET TO FALSE.";

// Three cells, constant heads at both ends, a well pumping 2 from cell 2 and a stream reach
// over cell 2; with a water mover the well's pumping goes into the reach.
class MvtRun : public TransportCase {
 protected:
  void write_row(bool water_mover, double strt, const std::string& mvt, const std::vector<std::string>& periods) {
    const Row row{3, 10.0, 10.0, 10.0, 0.0};
    write_coupled(
        row,
        std::string("  WEL6 flow.wel\n  CHD6 flow.chd\n  SFR6 flow.sfr\n") + (water_mover ? "  MVR6 flow.mvr\n" : ""),
        grid_array("STRT", {strt}), kPorosity,
        "  SSM6 tran.ssm\n  OC6 tran.oc\n" + std::string(mvt.empty() ? "" : "  MVT6 tran.mvt\n"), periods);
    dir.write("flow.ic", "BEGIN GRIDDATA\n" + grid_array("STRT", {10.0}) + "END GRIDDATA\n");
    dir.write("flow.npf",
              "BEGIN GRIDDATA\n" + grid_array("ICELLTYPE", {0}) + grid_array("K", {5.0}) + "END GRIDDATA\n");
    dir.write("flow.wel", std::string("BEGIN OPTIONS\n") + (water_mover ? "  MOVER\n" : "") +
                              "END OPTIONS\nBEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\n"
                              "BEGIN PERIOD 1\n  1 1 2 -2.0\nEND PERIOD\n");
    dir.write(
        "flow.chd",
        "BEGIN DIMENSIONS\n  MAXBOUND 2\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 1 10.0\n  1 1 3 10.0\nEND PERIOD\n");
    dir.write("flow.sfr", std::string("BEGIN OPTIONS\n") + (water_mover ? "  MOVER\n" : "") +
                              "END OPTIONS\nBEGIN DIMENSIONS\n  NREACHES 1\nEND DIMENSIONS\n"
                              "BEGIN PACKAGEDATA\n  1 1 1 2 10.0 1.0 1.0e-3 9.0 1.0 1.0e-9 0.03 0 1.0 0\n"
                              "END PACKAGEDATA\nBEGIN CONNECTIONDATA\n  1\nEND CONNECTIONDATA\n");
    dir.write("flow.mvr",
              "BEGIN OPTIONS\n  PRINT_FLOWS\nEND OPTIONS\nBEGIN DIMENSIONS\n  MAXMVR 1\n  MAXPACKAGES 2\n"
              "END DIMENSIONS\nBEGIN PACKAGES\n  WEL-1\n  SFR-1\nEND PACKAGES\n"
              "BEGIN PERIOD 1\n  WEL-1 1 SFR-1 1 FACTOR 1.0\nEND PERIOD\n");
    dir.write("tran.ssm", "BEGIN SOURCES\nEND SOURCES\n");
    dir.write("tran.oc",
              "BEGIN OPTIONS\n  BUDGET FILEOUT tran.cbc\nEND OPTIONS\n"
              "BEGIN PERIOD 1\n  PRINT BUDGET ALL\n  SAVE BUDGET ALL\nEND PERIOD\n");
    if (!mvt.empty()) dir.write("tran.mvt", mvt);
  }
  // The rows of the transport mover's flow tables whose provider is WEL-1, as words.
  std::vector<std::vector<std::string>> well_rows() const {
    std::istringstream in(dir.read("tran.lst"));
    std::vector<std::vector<std::string>> rows;
    for (std::string l; std::getline(in, l);) {
      std::istringstream words(l);
      std::vector<std::string> w;
      for (std::string x; words >> x;) w.push_back(x);
      if (w.size() == 9 && w[1] == "FLOW" && w[2] == "WEL-1") rows.push_back(w);
    }
    return rows;
  }
  static int count(const std::string& text, const std::string& line) {
    std::istringstream in(text);
    int n = 0;
    for (std::string l; std::getline(in, l);) n += l == line ? 1 : 0;
    return n;
  }
};

TEST_F(MvtRun, TransportMoverWithoutAFlowMoverEndsTheRun) {
  write_row(false, 0.0, "BEGIN OPTIONS\nEND OPTIONS\n", {"1.0 1 1.0"});
  const auto r = run_stepwise();
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(
      stored("    GWF WATER MOVER TERMS ARE NOT AVAILABLE BUT THE GWT MVT PACKAGE HAS BEEN ACTIVATED.  GWF-GWT "
             "EXCHANGE OR SPECIFY GWFMOVER IN FMI PACKAGEDATA."))
      << r.screen;
}

TEST_F(MvtRun, FlowMoverWithoutTransportMoverEndsTheRun) {
  write_row(true, 0.0, "", {"1.0 1 1.0"});
  const auto r = run_stepwise();
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(stored(
      "    GWF WATER MOVER IS ACTIVE BUT THE GWT MVT PACKAGE HAS NOT BEEN SPECIFIED.  ACTIVATE GWT MVT PACKAGE."))
      << r.screen;
}

// Concentrations of 0 everywhere stay 0: every step's first outer iteration finds itself
// converged, and the transport mover asks for a second one each time.
TEST_F(MvtRun, NoStepConvergesInItsFirstOuterIteration) {
  write_row(true, 0.0, "BEGIN OPTIONS\nEND OPTIONS\n", {"1.0 2 1.0", "1.0 1 1.0"});
  // Outer iterations of each step of the transport model's solution (the second).
  std::vector<int> outer;
  const auto r = run_stepwise({}, [&](GwtModelType&) {
    int* n = nullptr;
    mem_setptr(n, "IOUTTOT_TIMESTEP", "SLN_2");
    outer.push_back(n ? *n : -1);
  });
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_EQ(outer, (std::vector<int>{2, 2, 2}));
  const std::string lst = dir.read("tran.lst");
  EXPECT_EQ(count(lst, kNote), 3) << lst;
}

// The reach has no transport package: the well's water goes into it without solute, the
// mover's flow table shows the water rate, and every MVT-FLOW entry is 0.
TEST_F(MvtRun, ReceiverWithoutTransportPackageGetsNoSolute) {
  write_row(true, 5.0, "BEGIN OPTIONS\n  PRINT_FLOWS\n  BUDGET FILEOUT tran.mvt.cbc\nEND OPTIONS\n", {"1.0 1 1.0"});
  const auto r = run_stepwise();
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string lst = dir.read("tran.lst");
  EXPECT_NE(lst.find("TRANSPORT MOVER PACKAGE (MVT) FLOW RATES"), std::string::npos) << lst;
  const auto rows = well_rows();
  ASSERT_EQ(rows.size(), 1u) << lst;
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "FLOW", "WEL-1", "1", "2.00", "0.00", "FLOW", "SFR-1", "1"}));
  EXPECT_NE(lst.find("TRANSPORT MOVER BUDGET FOR ENTIRE MODEL AT END OF TIME STEP    1, STRESS PERIOD   1"),
            std::string::npos);
  const auto steps = read_budget("tran.mvt.cbc");
  ASSERT_EQ(steps.size(), 1u);
  ASSERT_EQ(steps[0].terms.size(), 4u);
  for (const auto& t : steps[0].terms) {
    EXPECT_EQ(t.text, "MVT-FLOW");
    for (double q : t.flows) EXPECT_EQ(q, 0.0);
  }
  EXPECT_EQ(steps[0].terms[1].flows.size(), 1u);
}

// The same from the files of the flow run: its budget, head and mover budget files through the
// interface's PACKAGEDATA.
struct FileCase {
  const char* name;
  std::vector<std::string> periods;
  std::string movers;     // the PERIOD blocks of the flow mover
  std::vector<int> rows;  // table rows of the well in each step
};

class MvtFileRun : public MvtRun, public ::testing::WithParamInterface<FileCase> {};

TEST_P(MvtFileRun, FlowMoverFromTheFlowRunsMoverFile) {
  const FileCase& c = GetParam();
  const std::string mvt = "BEGIN OPTIONS\n  PRINT_FLOWS\nEND OPTIONS\n";
  write_row(true, 5.0, mvt, c.periods);
  dir.write(
      "flow.nam",
      "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\nBEGIN PACKAGES\n  DIS6 flow.dis\n  IC6 flow.ic\n  NPF6 flow.npf\n"
      "  OC6 flow.oc\n  WEL6 flow.wel\n  CHD6 flow.chd\n  SFR6 flow.sfr\n  MVR6 flow.mvr\nEND PACKAGES\n");
  dir.write("flow.npf", "BEGIN OPTIONS\n  SAVE_SPECIFIC_DISCHARGE\n  SAVE_SATURATION\nEND OPTIONS\nBEGIN GRIDDATA\n" +
                            grid_array("ICELLTYPE", {0}) + grid_array("K", {5.0}) + "END GRIDDATA\n");
  dir.write("flow.oc",
            "BEGIN OPTIONS\n  HEAD FILEOUT flow.hds\n  BUDGET FILEOUT flow.cbc\nEND OPTIONS\n"
            "BEGIN PERIOD 1\n  SAVE HEAD ALL\n  SAVE BUDGET ALL\nEND PERIOD\n");
  dir.write("flow.mvr",
            "BEGIN OPTIONS\n  BUDGET FILEOUT flow.mvr.cbc\nEND OPTIONS\nBEGIN DIMENSIONS\n  MAXMVR 1\n  MAXPACKAGES 2\n"
            "END DIMENSIONS\nBEGIN PACKAGES\n  WEL-1\n  SFR-1\nEND PACKAGES\n" +
                c.movers);
  dir.write("qvsim.nam",
            "BEGIN TIMING\n  TDIS6 sim.tdis\nEND TIMING\nBEGIN MODELS\n  GWF6 flow.nam flow\nEND MODELS\n"
            "BEGIN EXCHANGES\nEND EXCHANGES\nBEGIN SOLUTIONGROUP 1\n  IMS6 flow.ims flow\nEND SOLUTIONGROUP\n");
  const auto flow_run = run();
  ASSERT_EQ(flow_run.status, 0) << flow_run.screen;

  dir.write("qvsim.nam",
            "BEGIN TIMING\n  TDIS6 sim.tdis\nEND TIMING\nBEGIN MODELS\n  GWT6 tran.nam tran\nEND MODELS\n"
            "BEGIN EXCHANGES\nEND EXCHANGES\nBEGIN SOLUTIONGROUP 1\n  IMS6 tran.ims tran\nEND SOLUTIONGROUP\n");
  write_tran_nam("", "  FMI6 tran.fmi\n  SSM6 tran.ssm\n  OC6 tran.oc\n  MVT6 tran.mvt\n");
  dir.write(
      "tran.fmi",
      "BEGIN PACKAGEDATA\n  GWFBUDGET FILEIN flow.cbc\n  GWFHEAD FILEIN flow.hds\n  GWFMOVER FILEIN flow.mvr.cbc\n"
      "END PACKAGEDATA\n");
  std::vector<int> outer;
  const auto r = run_stepwise({}, [&](GwtModelType&) {
    int* n = nullptr;
    mem_setptr(n, "IOUTTOT_TIMESTEP", "SLN_1");
    outer.push_back(n ? *n : -1);
  });
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_EQ(outer, std::vector<int>(c.rows.size(), 2));
  const std::vector<std::string> row{"1", "FLOW", "WEL-1", "1", "2.00", "0.00", "FLOW", "SFR-1", "1"};
  int nrows = 0;
  for (int n : c.rows) nrows += n;
  EXPECT_EQ(well_rows(), std::vector<std::vector<std::string>>(static_cast<std::size_t>(nrows), row));
}

// The mover file's terms hold as many entries as each step moved: none before the movers of a
// later period start.
INSTANTIATE_TEST_SUITE_P(Cases, MvtFileRun,
                         ::testing::Values(FileCase{"from_the_start",
                                                    {"1.0 2 1.0"},
                                                    "BEGIN PERIOD 1\n  WEL-1 1 SFR-1 1 FACTOR 1.0\nEND PERIOD\n",
                                                    {1, 1}},
                                           FileCase{"from_period_2",
                                                    {"1.0 1 1.0", "1.0 1 1.0"},
                                                    "BEGIN PERIOD 2\n  WEL-1 1 SFR-1 1 FACTOR 1.0\nEND PERIOD\n",
                                                    {0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv::gwt_test
