// Whole runs of the water mover: a drain's outflow moved into another cell closes the budgets
// of the model, of both packages and of the mover; the mover makes a step that converged in
// its first outer iteration take a second one; an exchange's mover moves water from a package
// of one model to a package of the other; bad mover input ends the run naming the mover file.
//
// Most runs put a small receiving package in the flow model's table in place of the
// multi-aquifer wells, so that what the mover delivers is injected into its cell as it stands,
// without a well's own equation: each of its entries injects into its cell what the mover
// delivered to it. The last run moves the water into a real multi-aquifer well.
#include <cmath>
#include <string>
#include <vector>

#include "boundary/api_entries.hpp"
#include "boundary/bnd.hpp"
#include "model/gwf.hpp"
#include "models/model_run.hpp"
#include "run/command_line.hpp"
#include "run/run_driver.hpp"
#include "simulation/tdis.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/version.hpp"

namespace qv {
namespace {

using test::RunResult;

class InjectionReceiver : public BndType {
 public:
  void bnd_options(const std::string& option, bool& found) override { found = bnd_mover_option(option); }
  void bnd_ar() override {
    // Receivers instead of providers; its inflow is its own budget row, without a TO-MVR row.
    const int imover_given = *imover;
    *imover = 0;
    BndType::bnd_ar();
    *imover = imover_given;
    if (*imover == 1) {
      mover_buffers = std::make_unique<PackageMoverType>();
      mover_buffers->pakmvr_ar(0, *maxbound, memoryPath);
    }
    *isadvpak = 1;
  }
  void bnd_cf(bool reset_mover) override {
    if (!bnd_cf_begin(reset_mover)) return;
    for (int i = 1; i <= *nbound; ++i) set_terms(i);
  }
  void bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
              const Array1<double>& amatsln) override {
    for (int i = 1; i <= *nbound; ++i) {
      set_terms(i);
      bnd_fc_entry(i, rhs_model, ia, idxglo, amatsln);
    }
  }
  void bnd_cq(const Array1<double>& x, const Array1<double>& flowja_model) override {
    BndType::bnd_cq(x, flowja_model, 1);
  }

 private:
  void set_terms(int i) {
    if (!bnd_cf_active(i)) return;
    hcof(i) = 0.0;
    rhs(i) = mover_buffers ? -mover_buffers->pakmvr_get_qfrommvr(i) : 0.0;
  }
};

void injection_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout,
                  std::string_view namemodel, std::string_view pakname) {
  bnd_make<InjectionReceiver>(packobj, id, ibcnum, inunit, iout, namemodel, pakname, "INJ", 1, 0);
}

// One row of seven confined cells of 10 x 10, top 10, bottom 0, K 1, between constant heads of
// 10 at both ends, a drain at column 3 and the receiving package at column 5.
const char* kSim =
    "BEGIN TIMING\n  TDIS6 sim.tdis\nEND TIMING\nBEGIN MODELS\n  GWF6 flow.nam flow\nEND MODELS\n"
    "BEGIN EXCHANGES\nEND EXCHANGES\nBEGIN SOLUTIONGROUP 1\n  IMS6 sim.ims flow\nEND SOLUTIONGROUP\n";
const char* kIms =
    "BEGIN OPTIONS\n  PRINT_OPTION SUMMARY\nEND OPTIONS\nBEGIN NONLINEAR\n  OUTER_DVCLOSE 1.0e-10\n"
    "  OUTER_MAXIMUM 200\nEND NONLINEAR\nBEGIN LINEAR\n  INNER_MAXIMUM 200\n  INNER_DVCLOSE 1.0e-12\n"
    "  INNER_RCLOSE 1.0e-10\n  LINEAR_ACCELERATION BICGSTAB\nEND LINEAR\n";
const char* kDis =
    "BEGIN DIMENSIONS\n  NLAY 1\n  NROW 1\n  NCOL 7\nEND DIMENSIONS\nBEGIN GRIDDATA\n  DELR\n    CONSTANT 10.0\n"
    "  DELC\n    CONSTANT 10.0\n  TOP\n    CONSTANT 10.0\n  BOTM\n    CONSTANT 0.0\nEND GRIDDATA\n";
const char* kNpf = "BEGIN GRIDDATA\n  ICELLTYPE\n    CONSTANT 0\n  K\n    CONSTANT 1.0\nEND GRIDDATA\n";
const char* kIc = "BEGIN GRIDDATA\n  STRT\n    CONSTANT 10.0\nEND GRIDDATA\n";
const char* kOc =
    "BEGIN OPTIONS\n  HEAD FILEOUT flow.hds\n  BUDGET FILEOUT flow.cbc\nEND OPTIONS\n"
    "BEGIN PERIOD 1\n  SAVE HEAD ALL\n  SAVE BUDGET ALL\n  PRINT BUDGET ALL\nEND PERIOD\n";
const char* kChd =
    "BEGIN DIMENSIONS\n  MAXBOUND 2\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 1 10.0\n  1 1 7 10.0\nEND PERIOD\n";
const char* kInj =
    "BEGIN OPTIONS\n  MOVER\nEND OPTIONS\nBEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\n"
    "BEGIN PERIOD 1\n  1 1 5 0.0\nEND PERIOD\n";

std::string drain(double elevation, const std::string& options = "  MOVER\n") {
  return "BEGIN OPTIONS\n" + options + "END OPTIONS\nBEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\n" +
         "BEGIN PERIOD 1\n  1 1 3 " + std::to_string(elevation) + " 1.0\nEND PERIOD\n";
}

std::string mover_file(const std::string& options, const std::string& packages, const std::string& periods,
                       int maxmvr = 1) {
  int np = 0;
  for (char c : packages) np += c == '\n';
  return "BEGIN OPTIONS\n" + options + "END OPTIONS\nBEGIN DIMENSIONS\n  MAXMVR " + std::to_string(maxmvr) +
         "\n  MAXPACKAGES " + std::to_string(np) + "\nEND DIMENSIONS\nBEGIN PACKAGES\n" + packages + "END PACKAGES\n" +
         periods;
}

const char* kDrainToInjection = "BEGIN PERIOD 1\n  DRN-1 1 INJ-1 1 FACTOR 1.0\nEND PERIOD\n";

class MoverRun : public test::ModelCase {
 protected:
  void SetUp() override {
    test::ModelCase::SetUp();
    gwf_package_factory()["MAW6"] = gwf_stress_entry(injection_cr);
  }
  // The next test starts from the program's own table.
  void TearDown() override {
    gwf_package_factory_fill(gwf_package_factory());
    test::ModelCase::TearDown();
  }
  // The single-model case with the given drain and mover files (no MVR6 line when mvr is "").
  void write_case(const std::string& drn, const std::string& mvr, const std::string& tdis = "") {
    dir.write("qvsim.nam", kSim);
    dir.write("sim.tdis", tdis.empty() ? "BEGIN DIMENSIONS\n  NPER 1\nEND DIMENSIONS\nBEGIN PERIODDATA\n  1.0 1 1.0\n"
                                         "END PERIODDATA\n"
                                       : tdis);
    dir.write("sim.ims", kIms);
    dir.write("flow.dis", kDis);
    dir.write("flow.npf", kNpf);
    dir.write("flow.ic", kIc);
    dir.write("flow.oc", kOc);
    dir.write("flow.chd", kChd);
    dir.write("flow.drn", drn);
    dir.write("flow.inj", kInj);
    std::string nam =
        "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\nBEGIN PACKAGES\n  DIS6 flow.dis\n  IC6 flow.ic\n"
        "  NPF6 flow.npf\n  OC6 flow.oc\n  CHD6 flow.chd\n  DRN6 flow.drn\n  MAW6 flow.inj\n";
    if (!mvr.empty()) {
      dir.write("flow.mvr", mvr);
      nam += "  MVR6 flow.mvr\n";
    }
    dir.write("flow.nam", nam + "END PACKAGES\n");
  }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }
  static double only_flow(const test::BudgetStep& b, const std::string& text) {
    const test::BudgetTerm* t = b.find(text);
    EXPECT_NE(t, nullptr) << text;
    if (!t) return 0.0;
    EXPECT_EQ(t->flows.size(), 1u) << text;
    return t->flows.empty() ? 0.0 : t->flows[0];
  }
};

TEST_F(MoverRun, DrainOutflowMovedIntoAnotherCellClosesEveryBudget) {
  write_case(drain(8.0), mover_file("  PRINT_INPUT\n  PRINT_FLOWS\n  BUDGET FILEOUT flow.mvr.bud\n",
                                    "  DRN-1\n  INJ-1\n", kDrainToInjection));
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;

  const auto heads = read_heads("flow.hds");
  ASSERT_EQ(heads.size(), 1u);
  const std::vector<double>& h = heads[0].values;
  ASSERT_EQ(h.size(), 7u);
  const auto budget = read_budget("flow.cbc");
  ASSERT_EQ(budget.size(), 1u);
  const test::BudgetStep& b = budget[0];
  const double drn = only_flow(b, "DRN");
  const double to_mvr = only_flow(b, "DRN-TO-MVR");
  const double inj = only_flow(b, "INJ");
  // The drain takes C (h - d) out of its cell; all of it goes to the mover and into cell 5.
  const double outflow = 1.0 * (h[2] - 8.0);
  ASSERT_GT(outflow, 0.1);
  EXPECT_TRUE(test::near(-outflow, drn + to_mvr, 1e-9, 1e-9));
  EXPECT_TRUE(test::near(0.0, drn, 1e-8, 0.0));
  EXPECT_TRUE(test::near(-to_mvr, inj, 1e-8, 1e-8));
  EXPECT_GT(h[4], 10.0);  // the injected water raises the receiving cell
  EXPECT_LT(std::fabs(b.percent_discrepancy()), 1e-6);

  // The mover's own budget file: one MOVER-FLOW term per pair of packages, the drain's water in
  // the (DRN-1, INJ-1) term with a negative sign, every other term empty.
  const auto mvr = read_budget("flow.mvr.bud");
  ASSERT_EQ(mvr.size(), 1u);
  ASSERT_EQ(mvr[0].terms.size(), 4u);
  int with_entries = 0;
  for (const auto& t : mvr[0].terms) {
    EXPECT_EQ(t.text, "MOVER-FLOW");
    if (t.flows.empty()) continue;
    ++with_entries;
    EXPECT_EQ(t.nodes, (std::vector<int>{1}));
    EXPECT_EQ(t.nodes2, (std::vector<int>{1}));
    EXPECT_TRUE(test::near(-inj, t.flows[0], 1e-12, 1e-12));
  }
  EXPECT_EQ(with_entries, 1);

  // Listing: the echo, the flow table and the mover's budget, whose IN and OUT agree.
  const std::string lst = read_text("flow.lst");
  EXPECT_NE(lst.find(" MVR -- WATER MOVER PACKAGE, VERSION 8, 1/29/2016 INPUT READ FROM UNIT "), std::string::npos);
  EXPECT_NE(lst.find("    FROM PACKAGE: FLOW/DRN-1 FROM ID: 1"), std::string::npos);
  EXPECT_NE(lst.find("    MOVER TYPE: FACTOR     1.00000    "), std::string::npos);
  EXPECT_NE(lst.find("    1 MOVERS READ FOR PERIOD 1"), std::string::npos);
  EXPECT_NE(lst.find("WATER MOVER PACKAGE (MVR) FLOW RATES"), std::string::npos);
  const auto at = lst.find("WATER MOVER BUDGET FOR ENTIRE MODEL AT END OF TIME STEP    1, STRESS PERIOD   1");
  ASSERT_NE(at, std::string::npos);
  const std::string table = lst.substr(at, lst.find("PERCENT DISCREPANCY", at) + 60 - at);
  EXPECT_NE(table.find("           DRN-1 ="), std::string::npos) << table;
  EXPECT_NE(table.find("           INJ-1 ="), std::string::npos) << table;
  EXPECT_NE(table.find(" PERCENT DISCREPANCY =           0.00"), std::string::npos) << table;
}

// Heads that start at the solution converge in the first outer iteration; with movers in force
// the mover clears that convergence once per step. Its movers start in period 2 here.
TEST_F(MoverRun, MoverForcesSecondOuterIterationWhileItHasMovers) {
  const std::string tdis =
      "BEGIN DIMENSIONS\n  NPER 2\nEND DIMENSIONS\nBEGIN PERIODDATA\n  1.0 1 1.0\n  1.0 1 1.0\nEND PERIODDATA\n";
  // A drain above every head moves nothing but is a mover in force all the same.
  write_case(drain(20.0),
             mover_file("", "  DRN-1\n  INJ-1\n", "BEGIN PERIOD 2\n  DRN-1 1 INJ-1 1 UPTO 5.0\nEND PERIOD\n"), tdis);
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const std::string lst = read_text("flow.lst");
  const std::string line =
      " MOVER PACKAGE REQUIRES AT LEAST TWO OUTER ITERATIONS. CONVERGE FLAG HAS BEEN RESET TO FALSE.";
  EXPECT_EQ(count(lst, line), 1);
  EXPECT_GT(lst.find(line), lst.find("READING WATER MOVERS FOR PERIOD 2"));
  EXPECT_NE(lst.find(" REUSING MVRS FROM LAST STRESS PERIOD"), std::string::npos);
  EXPECT_NE(r.listing.find(" 1 CALLS TO NUMERICAL SOLUTION IN TIME STEP 1 STRESS PERIOD 1"), std::string::npos);
  EXPECT_NE(r.listing.find(" 2 CALLS TO NUMERICAL SOLUTION IN TIME STEP 1 STRESS PERIOD 2"), std::string::npos);
}

// Two such rows joined end to end by an exchange whose mover takes the west model's drain water
// into the east model's receiving cell.
TEST_F(MoverRun, ExchangeMoverMovesWaterBetweenTheTwoModels) {
  dir.write("qvsim.nam",
            "BEGIN TIMING\n  TDIS6 sim.tdis\nEND TIMING\nBEGIN MODELS\n  GWF6 west.nam west\n  GWF6 east.nam east\n"
            "END MODELS\nBEGIN EXCHANGES\n  GWF6-GWF6 we.exg west east\nEND EXCHANGES\n"
            "BEGIN SOLUTIONGROUP 1\n  IMS6 sim.ims west east\nEND SOLUTIONGROUP\n");
  dir.write("sim.tdis", "BEGIN DIMENSIONS\n  NPER 1\nEND DIMENSIONS\nBEGIN PERIODDATA\n  1.0 1 1.0\nEND PERIODDATA\n");
  dir.write("sim.ims", kIms);
  for (const std::string m : {"west", "east"}) {
    dir.write(m + ".dis", kDis);
    dir.write(m + ".npf", kNpf);
    dir.write(m + ".ic", kIc);
    std::string oc = kOc;
    oc.replace(oc.find("flow.hds"), 8, m + ".hds");
    oc.replace(oc.find("flow.cbc"), 8, m + ".cbc");
    dir.write(m + ".oc", oc);
    const std::string stress =
        m == "west" ? "  CHD6 west.chd\n  DRN6 west.drn\n" : "  CHD6 east.chd\n  MAW6 east.inj\n";
    dir.write(m + ".nam", "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\nBEGIN PACKAGES\n  DIS6 " + m + ".dis\n  IC6 " + m +
                              ".ic\n  NPF6 " + m + ".npf\n  OC6 " + m + ".oc\n" + stress + "END PACKAGES\n");
  }
  dir.write("west.chd", "BEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 1 10.0\nEND PERIOD\n");
  dir.write("east.chd", "BEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 7 10.0\nEND PERIOD\n");
  dir.write("west.drn", drain(8.0));
  dir.write("east.inj", kInj);
  dir.write(
      "we.exg",
      "BEGIN OPTIONS\n  SAVE_FLOWS\n  MVR6 FILEIN we.mvr\nEND OPTIONS\nBEGIN DIMENSIONS\n  NEXG 1\nEND DIMENSIONS\n"
      "BEGIN EXCHANGEDATA\n  1 1 7  1 1 1  1  5.0 5.0 10.0\nEND EXCHANGEDATA\n");
  dir.write("we.mvr", mover_file("  MODELNAMES\n", "  west DRN-1\n  east INJ-1\n",
                                 "BEGIN PERIOD 1\n  west DRN-1 1 east INJ-1 1 FACTOR 1.0\nEND PERIOD\n"));
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;

  const auto west = read_budget("west.cbc");
  const auto east = read_budget("east.cbc");
  ASSERT_EQ(west.size(), 1u);
  ASSERT_EQ(east.size(), 1u);
  const double to_mvr = only_flow(west[0], "DRN-TO-MVR");
  const double inj = only_flow(east[0], "INJ");
  EXPECT_GT(inj, 0.1);
  EXPECT_TRUE(test::near(-to_mvr, inj, 1e-8, 1e-8));
  EXPECT_LT(std::fabs(west[0].percent_discrepancy()), 1e-6);
  EXPECT_LT(std::fabs(east[0].percent_discrepancy()), 1e-6);
  // The exchange's mover reports in the simulation listing, its packages by model and name.
  EXPECT_NE(r.listing.find("   INCLUDING PACKAGE: EAST/INJ-1"), std::string::npos);
  const auto at = r.listing.find("WATER MOVER BUDGET FOR ENTIRE MODEL");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(r.listing.find("      WEST/DRN-1 =", at), std::string::npos);
}

// The package fed from outside: its file has options, dimensions and observations (and a PERIOD
// block that is never read); its entries are written through the memory manager after the
// allocate-and-read phase, as an outside caller would. Entry 1 acts like a general head of 5
// with conductance 1 at column 3; entry 2 takes 4 out of column 6, which the mover injects at
// column 5.
TEST_F(MoverRun, PackageFedFromOutsideTakesItsEntriesFromTheMemoryManager) {
  write_case(drain(20.0),
             mover_file("", "  API-1\n  INJ-1\n", "BEGIN PERIOD 1\n  API-1 2 INJ-1 1 FACTOR 1.0\nEND PERIOD\n"));
  dir.write("flow.api",
            "BEGIN OPTIONS\n  MOVER\n  PRINT_FLOWS\n  OBS6 FILEIN flow.api.obs\nEND OPTIONS\n"
            "BEGIN DIMENSIONS\n  MAXBOUND 2\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 2 9.0 9.0\nEND PERIOD\n");
  dir.write("flow.api.obs",
            "BEGIN OPTIONS\n  DIGITS 12\nEND OPTIONS\nBEGIN CONTINUOUS FILEOUT flow.api.csv\n"
            "  ghb api 1 1 3\n  pumped to-mvr 1 1 6\nEND CONTINUOUS\n");
  std::string nam = dir.read("flow.nam");
  nam.replace(nam.find("END PACKAGES"), 12, "  API6 flow.api\nEND PACKAGES");
  dir.write("flow.nam", nam);

  int status = -1;
  std::vector<double> h;
  {
    test::ScreenCapture screen;
    run_state_reset();
    set_command_line_text("qvsim");
    try {
      const char* const argv[] = {"qvsim"};
      cli_read_arguments(1, argv);
      run_initialize();
      test::api_write_entries("FLOW/API-1", {{3, -1.0, -5.0}, {6, 0.0, 4.0}});
      const auto& t = tdis();
      while (*t.TOTALSIMTIME > *t.TOTIM)
        if (!run_do_timestep()) break;
      Array1<double> x;
      mem_setptr(x, "X", "FLOW");
      h.assign(x.begin(), x.end());
      run_finalize();
    } catch (const StopRun& stop) {
      status = stop.process_status();
    }
  }
  const std::string listing = dir.read("qvsim.lst");
  run_state_reset();
  ASSERT_EQ(status, 0) << listing;
  ASSERT_EQ(h.size(), 7u);

  const auto budget = read_budget("flow.cbc");
  ASSERT_EQ(budget.size(), 1u);
  const test::BudgetStep& b = budget[0];
  const test::BudgetTerm* api = b.find("API");
  const test::BudgetTerm* to_mvr = b.find("API-TO-MVR");
  ASSERT_TRUE(api && to_mvr);
  ASSERT_EQ(api->nodes, (std::vector<int>{3, 6}));
  // Entry 1: HCOF h - RHS; entry 2 pumps 4, all of it passed to the mover.
  EXPECT_TRUE(test::near(5.0 - h[2], api->flows[0], 1e-9, 1e-9));
  EXPECT_TRUE(test::near(0.0, api->flows[1], 1e-9, 0.0));
  EXPECT_TRUE(test::near(-4.0, to_mvr->flows[1], 1e-9, 1e-9));
  EXPECT_TRUE(test::near(4.0, only_flow(b, "INJ"), 1e-9, 1e-9));
  EXPECT_LT(std::fabs(b.percent_discrepancy()), 1e-6);

  const auto lines = test::split_lines(read_text("flow.api.csv"));
  ASSERT_EQ(lines.size(), 2u);
  const std::string& row = lines[1];
  const double obs_ghb = std::stod(row.substr(row.find(',') + 1));
  const double obs_pumped = std::stod(row.substr(row.rfind(',') + 1));
  EXPECT_TRUE(test::near(5.0 - h[2], obs_ghb, 1e-9, 1e-9));
  EXPECT_TRUE(test::near(-4.0, obs_pumped, 1e-9, 1e-9));
  EXPECT_NE(read_text("flow.lst").find(" API PACKAGE (API-1) FLOW RATES"), std::string::npos);
}

// Without outside writes the package has no entries: the model runs and its row is 0 and 0.
TEST_F(MoverRun, PackageFedFromOutsideWithoutEntriesAddsNothing) {
  write_case(drain(8.0, ""), "");
  dir.write("flow.api", "BEGIN OPTIONS\n  PRINT_INPUT\nEND OPTIONS\nBEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\n");
  std::string nam = dir.read("flow.nam");
  nam.replace(nam.find("END PACKAGES"), 12, "  API6 flow.api\nEND PACKAGES");
  dir.write("flow.nam", nam);
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const std::string lst = read_text("flow.lst");
  EXPECT_NE(lst.find("                 API =           0.0000                   API =           0.0000     API-1"),
            std::string::npos)
      << lst;
}

struct BadMover {
  const char* label;
  std::string drn;
  std::string mvr;
  std::vector<std::string> errors;  // each of them among the stored errors
};

class MoverRunErrors : public MoverRun, public ::testing::WithParamInterface<BadMover> {};

TEST_P(MoverRunErrors, EndTheRunNamingTheMoverFile) {
  const BadMover& c = GetParam();
  write_case(c.drn, c.mvr);
  const RunResult r = run();
  EXPECT_EQ(r.status, 2) << c.label;
  // The error report wraps long messages: compare with every run of blanks and line ends as one blank.
  auto squeeze = [](const std::string& t) {
    std::string out;
    for (char ch : t) {
      const bool blank = ch == ' ' || ch == '\n';
      if (!blank || out.empty() || out.back() != ' ') out += blank ? ' ' : ch;
    }
    return out;
  };
  const std::string listing = squeeze(r.listing);
  for (const auto& e : c.errors)
    EXPECT_NE(listing.find(squeeze(e)), std::string::npos) << c.label << ": " << e << "\n" << r.listing;
  EXPECT_NE(r.listing.find("ERROR OCCURRED WHILE READING FILE 'flow.mvr'"), std::string::npos) << c.label << "\n"
                                                                                               << r.listing;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MoverRunErrors,
    ::testing::Values(
        // The advanced packages are not built: a name that is no package of the model.
        BadMover{"unknown package",
                 drain(8.0),
                 mover_file("", "  DRN-1\n  MAW-1\n", kDrainToInjection),
                 {"ERROR.  MODEL AND PACKAGE \"FLOW/MAW-1\" DOES NOT EXIST."}},
        BadMover{"package without mover",
                 drain(8.0, ""),
                 mover_file("", "  DRN-1\n  INJ-1\n", kDrainToInjection),
                 {"ERROR.  MODEL AND PACKAGE \"FLOW/DRN-1\" DOES NOT HAVE MOVER SPECIFIED IN OPTIONS BLOCK."}},
        BadMover{"package that cannot move water",
                 drain(8.0),
                 mover_file("", "  DRN-1\n  NPF\n", kDrainToInjection),
                 {"ERROR.  MODEL AND PACKAGE \"FLOW/NPF\" IS NOT A PACKAGE THAT CAN MOVE WATER."}},
        // A list package gives water but takes none; the receiving package gives none.
        BadMover{"drain as receiver",
                 drain(8.0),
                 mover_file("", "  DRN-1\n  INJ-1\n", "BEGIN PERIOD 1\n  DRN-1 1 DRN-1 2 FACTOR 1.0\nEND PERIOD\n"),
                 {"RECEIVER ID < 1 OR GREATER THAN PACKAGE SIZE ", "    RECEIVER ID = 2; PACKAGE SIZE = 0"}},
        BadMover{"receiver as provider",
                 drain(8.0),
                 mover_file("", "  DRN-1\n  INJ-1\n", "BEGIN PERIOD 1\n  INJ-1 1 DRN-1 1 FACTOR 1.0\nEND PERIOD\n"),
                 {"PROVIDER ID < 1 OR GREATER THAN PACKAGE SIZE ", "    PROVIDER ID = 1; PACKAGE SIZE = 0"}},
        BadMover{"same provider and receiver",
                 drain(8.0),
                 mover_file("", "  DRN-1\n  INJ-1\n", "BEGIN PERIOD 1\n  DRN-1 1 DRN-1 1 FACTOR 1.0\nEND PERIOD\n"),
                 {"PROVIDER AND RECEIVER ARE THE SAME: DRN-1 1 DRN-1 1 FACTOR 1.0"}},
        BadMover{"provider not listed",
                 drain(8.0),
                 mover_file("", "  INJ-1\n", kDrainToInjection),
                 {"NO PACKAGE NAMED FLOW/DRN-1 IN THE PACKAGES BLOCK OF THE MVR FILE."}},
        BadMover{"provider id out of range",
                 drain(8.0),
                 mover_file("", "  DRN-1\n  INJ-1\n", "BEGIN PERIOD 1\n  DRN-1 2 INJ-1 1 FACTOR 1.0\nEND PERIOD\n"),
                 {"    PROVIDER ID = 2; PACKAGE SIZE = 1"}},
        BadMover{"too many movers",
                 drain(8.0),
                 mover_file("", "  DRN-1\n  INJ-1\n",
                            "BEGIN PERIOD 1\n  DRN-1 1 INJ-1 1 FACTOR 0.5\n  DRN-1 1 INJ-1 1 FACTOR 0.5\nEND PERIOD\n"),
                 {"    MOVERS EXCEED MAXMVR ON LINE: DRN-1 1 INJ-1 1 FACTOR 0.5"}},
        BadMover{"model names in a model's mover",
                 drain(8.0),
                 mover_file("  MODELNAMES\n", "  DRN-1\n  INJ-1\n", kDrainToInjection),
                 {"    MODELNAMES CANNOT BE SPECIFIED UNLESS THE MOVER PACKAGE IS FOR AN EXCHANGE."}}),
    [](const auto& info) {
      std::string s = info.param.label;
      for (char& ch : s)
        if (ch == ' ' || ch == '\'') ch = '_';
      return s;
    });

// The drain's water moved into a multi-aquifer well over cell 5 that pumps nothing: the well
// takes it as FROM-MVR and passes all of it to the aquifer through its one connection, so the
// drain's TO-MVR, the mover's flow, the well's FROM-MVR and the cell's inflow from the well are
// one rate, and the mover's, the well's and the model's budgets close.
class MoverIntoWell : public test::ModelCase {};

TEST_F(MoverIntoWell, DrainWaterMovedIntoAWellReachesTheAquifer) {
  dir.write("qvsim.nam", kSim);
  dir.write("sim.tdis", "BEGIN DIMENSIONS\n  NPER 1\nEND DIMENSIONS\nBEGIN PERIODDATA\n  1.0 1 1.0\nEND PERIODDATA\n");
  dir.write("sim.ims", kIms);
  dir.write("flow.dis", kDis);
  dir.write("flow.npf", kNpf);
  dir.write("flow.ic", kIc);
  dir.write("flow.oc", kOc);
  dir.write("flow.chd", kChd);
  dir.write("flow.drn", drain(8.0));
  dir.write("flow.maw",
            "BEGIN OPTIONS\n  MOVER\n  HEAD FILEOUT flow.maw.hds\n  BUDGET FILEOUT flow.maw.bud\nEND OPTIONS\n"
            "BEGIN DIMENSIONS\n  NMAWWELLS 1\nEND DIMENSIONS\nBEGIN PACKAGEDATA\n  1 0.1 0.0 10.0 SPECIFIED 1\n"
            "END PACKAGEDATA\nBEGIN CONNECTIONDATA\n  1 1 1 1 5 10.0 0.0 2.0 0.0\nEND CONNECTIONDATA\n"
            "BEGIN PERIOD 1\n  1 RATE 0.0\nEND PERIOD\n");
  dir.write("flow.mvr", mover_file("  PRINT_FLOWS\n  BUDGET FILEOUT flow.mvr.bud\n", "  DRN-1\n  MAW-1\n",
                                   "BEGIN PERIOD 1\n  DRN-1 1 MAW-1 1 FACTOR 1.0\nEND PERIOD\n"));
  dir.write("flow.nam",
            "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\nBEGIN PACKAGES\n  DIS6 flow.dis\n  IC6 flow.ic\n"
            "  NPF6 flow.npf\n  OC6 flow.oc\n  CHD6 flow.chd\n  DRN6 flow.drn\n  MAW6 flow.maw\n  MVR6 flow.mvr\n"
            "END PACKAGES\n");
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;

  const auto heads = read_heads("flow.hds");
  ASSERT_EQ(heads.size(), 1u);
  const std::vector<double>& h = heads[0].values;
  ASSERT_EQ(h.size(), 7u);
  const double moved = 1.0 * (h[2] - 8.0);  // the drain's C (h - d), all of it to the mover
  ASSERT_GT(moved, 0.1);
  EXPECT_GT(h[4], 10.0);  // the well's water raises the cell below it

  const auto budget = read_budget("flow.cbc");
  ASSERT_EQ(budget.size(), 1u);
  test::expect_budget_closes(budget, "model", 1e-9);
  const test::BudgetTerm* to_mvr = budget[0].find("DRN-TO-MVR");
  const test::BudgetTerm* maw = budget[0].find("MAW");
  ASSERT_TRUE(to_mvr && maw);
  ASSERT_EQ(to_mvr->flows.size(), 1u);
  ASSERT_EQ(maw->flows.size(), 1u);
  EXPECT_TRUE(test::near(-moved, to_mvr->flows[0], 1e-9, 1e-9));
  EXPECT_EQ(maw->nodes, std::vector<int>{5});
  EXPECT_TRUE(test::near(moved, maw->flows[0], 1e-9, 1e-9));

  // The well's own budget: FROM-MVR in, the same out through its connection (GWF, signed from
  // the well); the well head stands above the cell by the rate over the conductance.
  const auto wells = read_budget("flow.maw.bud");
  ASSERT_EQ(wells.size(), 1u);
  test::expect_budget_closes(wells, "well", 1e-9);
  const test::BudgetTerm* from_mvr = wells[0].find("FROM-MVR");
  const test::BudgetTerm* gwf = wells[0].find("GWF");
  ASSERT_TRUE(from_mvr && gwf);
  ASSERT_EQ(from_mvr->flows.size(), 1u);
  ASSERT_EQ(gwf->flows.size(), 1u);
  EXPECT_TRUE(test::near(moved, from_mvr->flows[0], 1e-9, 1e-9));
  EXPECT_TRUE(test::near(-moved, gwf->flows[0], 1e-9, 1e-9));
  const auto well_head = read_heads("flow.maw.hds");
  ASSERT_EQ(well_head.size(), 1u);
  EXPECT_TRUE(test::near(h[4] + moved / 2.0, well_head[0].values.at(0), 1e-9, 1e-9));

  // The mover's budget: the one pair (DRN-1, MAW-1) carries the rate.
  const auto mvr = read_budget("flow.mvr.bud");
  ASSERT_EQ(mvr.size(), 1u);
  double carried = 0.0;
  int with_entries = 0;
  for (const auto& t : mvr[0].terms) {
    if (t.flows.empty()) continue;
    ++with_entries;
    carried += t.flows[0];
  }
  EXPECT_EQ(with_entries, 1);
  EXPECT_TRUE(test::near(moved, std::fabs(carried), 1e-9, 1e-9));
  const std::string lst = read_text("flow.lst");
  EXPECT_NE(lst.find("WATER MOVER PACKAGE (MVR) FLOW RATES"), std::string::npos);
  const auto at = lst.find("WATER MOVER BUDGET FOR ENTIRE MODEL AT END OF TIME STEP    1, STRESS PERIOD   1");
  ASSERT_NE(at, std::string::npos);
  const std::string table = lst.substr(at, lst.find("PERCENT DISCREPANCY", at) + 60 - at);
  EXPECT_NE(table.find("           MAW-1 ="), std::string::npos) << table;
  EXPECT_NE(table.find(" PERCENT DISCREPANCY =           0.00"), std::string::npos) << table;
  // The well's listing budget shows the moved water as its inflow.
  EXPECT_NE(lst.find("MAW-1 BUDGET FOR ENTIRE MODEL AT END OF TIME STEP    1, STRESS PERIOD   1"), std::string::npos);
}

}  // namespace
}  // namespace qv
