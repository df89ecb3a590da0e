// Transport on the budget and head files of an earlier flow run: the column case run coupled,
// then the transport model alone on the files the flow model wrote, and the step matching and
// errors of the files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "transport/gwt.hpp"
#include "transport/gwt_fmi.hpp"
#include "transport/transport_fixture.hpp"

namespace qv::gwt_test {
namespace {

using test::near;

class GwtFmiFiles : public TransportCase {
 protected:
  // The column case coupled, its flow model saving heads and budgets (NPF saturation unless
  // asked not to), over the periods given.
  test::RunResult flow_run(const std::vector<std::string>& periods, bool saturation = true) {
    if (!std::filesystem::exists(dir.path() / "flow.nam")) copy_case("ogata_banks");
    dir.write("sim.tdis", tdis_file(periods));
    edit("flow.nam", "BEGIN PACKAGES", "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\n\nBEGIN PACKAGES");
    edit("flow.nam", "  CHD6  flow.chd\n", "  CHD6  flow.chd\n  OC6   flow.oc\n");
    if (saturation) edit("flow.npf", "  SAVE_SPECIFIC_DISCHARGE", "  SAVE_SPECIFIC_DISCHARGE\n  SAVE_SATURATION");
    dir.write("flow.oc",
              "BEGIN OPTIONS\n  HEAD FILEOUT flow.hds\n  BUDGET FILEOUT flow.cbc\nEND OPTIONS\n"
              "BEGIN PERIOD 1\n  SAVE HEAD ALL\n  SAVE BUDGET ALL\nEND PERIOD\n");
    return run();
  }
  // Every saved concentration of got within 1e-10 of expect's, record for record.
  static void expect_same_concentrations(const std::vector<test::HeadRecord>& expect,
                                         const std::vector<test::HeadRecord>& got) {
    ASSERT_EQ(got.size(), expect.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
      ASSERT_EQ(got[k].values.size(), expect[k].values.size());
      for (std::size_t n = 0; n < got[k].values.size(); ++n)
        EXPECT_TRUE(near(expect[k].values[n], got[k].values[n], 0.0, 1e-10)) << k << " " << n;
    }
  }
  // The transport model alone on the flow model's files, over the periods given.
  void transport_alone(const std::vector<std::string>& periods) {
    dir.write("sim.tdis", tdis_file(periods));
    dir.write("qvsim.nam",
              "BEGIN TIMING\n  TDIS6 sim.tdis\nEND TIMING\nBEGIN MODELS\n  GWT6 tran.nam tran\nEND MODELS\n"
              "BEGIN EXCHANGES\nEND EXCHANGES\nBEGIN SOLUTIONGROUP 1\n  IMS6 tran.ims tran\nEND SOLUTIONGROUP\n");
    edit("tran.nam", "  OC6   tran.oc\n", "  OC6   tran.oc\n  FMI6  tran.fmi\n");
    dir.write("tran.fmi",
              "BEGIN PACKAGEDATA\n  GWFBUDGET FILEIN flow.cbc\n  GWFHEAD FILEIN flow.hds\nEND PACKAGEDATA\n");
  }
};

TEST_F(GwtFmiFiles, GivesTheConcentrationsOfTheCoupledRun) {
  const auto coupled = flow_run({"5.0 50 1.0"});
  ASSERT_EQ(coupled.status, 0) << coupled.screen;
  const auto expect = read_heads("tran.ucn");
  ASSERT_EQ(expect.size(), 50u);
  transport_alone({"5.0 50 1.0"});
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.screen;
  const auto got = read_heads("tran.ucn");
  expect_same_concentrations(expect, got);
  EXPECT_GT(got.back().values[3], 0.5);  // the front has passed cell 4
  const std::string lst = read_text("tran.lst");
  EXPECT_NE(lst.find(" FMI READING BUDGET TERMS FOR KSTP 50 KPER 1"), std::string::npos);
  EXPECT_NE(lst.find(" FMI READING HEAD FOR KSTP 50 KPER 1"), std::string::npos);
}

TEST_F(GwtFmiFiles, OneFlowStepPerPeriodFeedsEveryTransportStep) {
  ASSERT_EQ(flow_run({"1.0 1 1.0", "1.0 1 1.0"}).status, 0);
  transport_alone({"1.0 10 1.0", "1.0 10 1.0"});
  std::vector<int> updated;
  const auto r = run_stepwise({}, [&](GwtModelType& m) { updated.push_back(*m.fmi->iflowsupdated); });
  ASSERT_EQ(r.status, 0) << r.screen;
  ASSERT_EQ(updated.size(), 20u);
  for (std::size_t k = 0; k < updated.size(); ++k) EXPECT_EQ(updated[k], k % 10 == 0 ? 1 : 0) << k;
  const std::string lst = read_text("tran.lst");
  EXPECT_NE(lst.find(" FMI SETTING BUDGET TERMS FOR KSTP 2 AND KPER 1 TO BUDGET FILE TERMS FROM KSTP 1 AND KPER 1"),
            std::string::npos);
  EXPECT_NE(lst.find(" FMI SETTING HEAD FOR KSTP 10 AND KPER 2 TO BINARY FILE HEADS FROM KSTP 1 AND KPER 2"),
            std::string::npos);
  EXPECT_NE(lst.find(" FMI READING BUDGET TERMS FOR KSTP 1 KPER 2"), std::string::npos);
}

TEST_F(GwtFmiFiles, BudgetFileWithoutSaturationNamesTheInterfaceFile) {
  ASSERT_EQ(flow_run({"1.0 1 1.0"}, false).status, 0);
  transport_alone({"1.0 1 1.0"});
  const auto r = run_stepwise();
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(
      stored("    ***ERROR. SATURATION NOT FOUND IN BUDGET FILE. SAVE_SATURATION AND SAVE_FLOWS MUST BE "
             "ACTIVATED IN THE NPF PACKAGE."))
      << r.screen;
  EXPECT_NE(r.screen.find("FILE 'tran.fmi'"), std::string::npos) << r.screen;
}

// The flow run's first step ends halfway through the transport's: its flows belong to another
// step, and the run stops before solving with them.
TEST_F(GwtFmiFiles, MoreFlowStepsThanTransportStepsEndAtTheFirstStep) {
  ASSERT_EQ(flow_run({"1.0 2 1.0", "1.0 1 1.0"}).status, 0);
  transport_alone({"1.0 1 1.0", "1.0 1 1.0"});
  std::vector<int> steps;
  const auto r = run_stepwise({}, [&](GwtModelType& m) { steps.push_back(*m.fmi->iflowsupdated); });
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(steps.size(), 0u);
  EXPECT_TRUE(
      stored("    ***ERROR.  BUDGET FILE 'flow.cbc' HOLDS MORE THAN ONE TIME STEP IN STRESS PERIOD 1, SO ITS "
             "TIME STEPS MUST MATCH THOSE OF TRANSPORT MODEL TRAN ONE FOR ONE: ITS TIME STEP 1 ENDS AT PERIOD "
             "TIME 0.5, TRANSPORT TIME STEP 1 AT 1."))
      << r.screen;
  EXPECT_NE(r.screen.find("flow.cbc"), std::string::npos) << r.screen;
}

// What follows from the flows alone (the TVD faces, the dispersion tensors and conductances) is
// kept while the interface reuses a step's records and made again when new flows come: the
// run on the files of a flow run whose second period has other heads at the boundary gives
// the concentrations of the coupled run in both periods.
TEST_F(GwtFmiFiles, KeptFlowsLastUntilTheFileGivesNewOnes) {
  copy_case("ogata_banks");
  edit("tran.adv", "SCHEME  CENTRAL", "SCHEME  TVD");
  edit("flow.chd", "END PERIOD\n", "END PERIOD\n\nBEGIN PERIOD 2\n  1 1 1    31.0\n  1 1 101   1.0\nEND PERIOD\n");
  const std::vector<std::string> flow_periods = {"5.0 1 1.0", "5.0 1 1.0"};
  const std::vector<std::string> periods = {"5.0 25 1.0", "5.0 25 1.0"};
  // The coupled run, one flow step per transport step.
  ASSERT_EQ(flow_run(periods).status, 0);
  const auto expect = read_heads("tran.ucn");
  ASSERT_EQ(expect.size(), 50u);
  // The flow run alone, one step per period, then the transport model on its files.
  dir.write("qvsim.nam",
            "BEGIN TIMING\n  TDIS6 sim.tdis\nEND TIMING\nBEGIN MODELS\n  GWF6 flow.nam flow\nEND MODELS\n"
            "BEGIN EXCHANGES\nEND EXCHANGES\nBEGIN SOLUTIONGROUP 1\n  IMS6 flow.ims flow\nEND SOLUTIONGROUP\n");
  dir.write("sim.tdis", tdis_file(flow_periods));
  ASSERT_EQ(run().status, 0);
  transport_alone(periods);
  std::vector<bool> kept;
  std::vector<long long> changes;
  const auto r = run_stepwise({}, [&](GwtModelType& m) {
    kept.push_back(m.fmi->flows_kept());
    changes.push_back(m.fmi->flow_changes());
  });
  ASSERT_EQ(r.status, 0) << r.screen;
  ASSERT_EQ(kept.size(), 50u);
  for (std::size_t k = 0; k < kept.size(); ++k) {
    EXPECT_EQ(kept[k], k % 25 != 0) << k;
    EXPECT_EQ(changes[k], k < 25 ? 1 : 2) << k;
  }
  const auto got = read_heads("tran.ucn");
  expect_same_concentrations(expect, got);
}

// A budget file whose second period holds the package terms in another order: the first
// period of one flow run and the second of another that lists its two wells the other way round.
TEST_F(GwtFmiFiles, PackageTermsInAnotherOrderEndTheRun) {
  const std::string wel = "BEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 50 0.0\nEND PERIOD\n";
  const std::vector<std::string> periods = {"1.0 1 1.0", "1.0 1 1.0"};
  copy_case("ogata_banks");
  dir.write("flow.wel", wel);
  dir.write("flow2.wel", wel);
  // Within a package type the name file's order is the budget file's.
  edit("flow.nam", "  CHD6  flow.chd\n", "  CHD6  flow.chd\n  WEL6  flow.wel  east\n  WEL6  flow2.wel  west\n");
  ASSERT_EQ(flow_run(periods).status, 0);
  const std::string first = read_text("flow.cbc");
  edit("flow.nam", "  WEL6  flow.wel  east\n  WEL6  flow2.wel  west\n",
       "  WEL6  flow2.wel  west\n  WEL6  flow.wel  east\n");
  ASSERT_EQ(run().status, 0);
  const std::string second = read_text("flow.cbc");
  ASSERT_EQ(first.size(), second.size());
  ASSERT_EQ(first.size() % 2, 0u);
  dir.write("flow.cbc", first.substr(0, first.size() / 2) + second.substr(second.size() / 2));
  transport_alone(periods);
  const auto r = run_stepwise();
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(
      stored("    ***ERROR.  BUDGET FILE TERM WEL WEST FOUND WHERE WEL EAST WAS EXPECTED: THE TERMS OF EVERY "
             "TIME STEP MUST BE THOSE OF THE FIRST."))
      << r.screen;
  EXPECT_NE(r.screen.find("FILE 'flow.cbc'"), std::string::npos) << r.screen;
}

struct FileMismatch {
  const char* name;
  std::string file, from, to;  // the edit of the transport input after the flow run
  std::string error;
  std::string named;  // the file the error names
};

class GwtFmiFilesMismatch : public GwtFmiFiles, public ::testing::WithParamInterface<FileMismatch> {};

// Files of another grid or another layout are errors naming the file, never copied.
TEST_P(GwtFmiFilesMismatch, EndsTheRunNamingTheFile) {
  const FileMismatch& c = GetParam();
  ASSERT_EQ(flow_run({"1.0 1 1.0"}).status, 0);
  transport_alone({"1.0 1 1.0"});
  edit(c.file, c.from, c.to);
  {
    // One head record of three cells: step 1 of period 1.
    std::ofstream f(dir.path() / "short.hds", std::ios::binary);
    auto i32 = [&](std::int32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto f64 = [&](double v) { f.write(reinterpret_cast<const char*>(&v), 8); };
    i32(1);
    i32(1);
    f64(1.0);
    f64(1.0);
    f.write("            HEAD", 16);
    i32(3);
    i32(1);
    i32(1);
    for (double v : {1.0, 2.0, 3.0}) f64(v);
  }
  const auto r = run_stepwise();
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(stored(c.error)) << r.screen;
  EXPECT_NE(r.screen.find("FILE '" + c.named + "'"), std::string::npos) << r.screen;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GwtFmiFilesMismatch,
    ::testing::Values(
        FileMismatch{"fewer_cells", "tran.dis", "NCOL  101", "NCOL  100",
                     "    ***ERROR.  FLOW-JA-FACE RECORD OF THE BUDGET FILE HOLDS 301 VALUES; THE TRANSPORT GRID HAS "
                     "298 CONNECTION POSITIONS.",
                     "flow.cbc"},
        FileMismatch{"heads_of_another_run", "tran.fmi", "GWFHEAD FILEIN flow.hds", "GWFHEAD FILEIN short.hds",
                     "    HEAD RECORD OF THE HEAD FILE HOLDS 3 VALUES; 1 SUCH RECORDS DO NOT MAKE THE 101 CELLS OF "
                     "THE TRANSPORT GRID.",
                     "short.hds"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv::gwt_test
