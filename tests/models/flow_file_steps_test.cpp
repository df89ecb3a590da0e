// A transport run on the files of an earlier flow run takes each step's flows from the step of
// the files that belongs to it. A file that holds one step in a period (a steady flow period)
// serves every transport step of that period; a file that holds more must hold the transport's
// steps one for one, by number and by period time, or the run stops with status 2 naming the
// file, the period and the two steps. Only a reuse past the last step a file shows (a flow run
// that stopped early) is warned of.
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

using test::RunResult;

std::string tdis(const std::vector<std::string>& periods) {
  std::string s =
      "BEGIN DIMENSIONS\n  NPER  " + std::to_string(periods.size()) + "\nEND DIMENSIONS\n\nBEGIN PERIODDATA\n";
  for (const auto& p : periods) s += "  " + p + "\n";
  return s + "END PERIODDATA\n";
}

class FlowFileSteps : public test::ModelCase {
 protected:
  // The column's flow model alone over the periods given, saving heads and budgets every step;
  // `oc_periods` are further PERIOD blocks of its output control.
  void run_flow(const std::vector<std::string>& periods, const std::string& oc_periods = "") {
    copy_case("ogata_banks");
    copy_case("ogata_banks_saved");
    dir.write("flow.oc", read_text("flow.oc") + oc_periods);
    dir.write("sim.tdis", tdis(periods));
    dir.write("qvsim.nam",
              "BEGIN TIMING\n  TDIS6  sim.tdis\nEND TIMING\n\nBEGIN MODELS\n  GWF6  flow.nam  flow\nEND MODELS\n\n"
              "BEGIN EXCHANGES\nEND EXCHANGES\n\nBEGIN SOLUTIONGROUP 1\n  IMS6  flow.ims  flow\nEND SOLUTIONGROUP\n");
    const RunResult r = run();
    ASSERT_EQ(r.status, 0) << r.listing;
  }
  // The transport model alone on the files named, over the periods given (the TDIS6 file's
  // text given whole when `tdis_text` is not empty).
  RunResult run_transport(const std::vector<std::string>& periods, const std::string& budget = "flow.cbc",
                          const std::string& heads = "flow.hds", const std::string& tdis_text = "") {
    dir.write("qvsim.nam", test::kTransportAloneSim);
    if (read_text("tran.nam").find("FMI6") == std::string::npos)
      edit("tran.nam", "  OC6   tran.oc\n", "  OC6   tran.oc\n  FMI6  tran.fmi\n");
    dir.write("tran.fmi", "BEGIN PACKAGEDATA\n  GWFBUDGET  FILEIN  " + budget + "\n  GWFHEAD    FILEIN  " + heads +
                              "\nEND PACKAGEDATA\n");
    dir.write("sim.tdis", tdis_text.empty() ? tdis(periods) : tdis_text);
    return run();
  }
  void rename(const std::string& from, const std::string& to) { dir.write(to, read_text(from)); }
};

// The start of every refusal: the file, the period, and the rule.
std::string one_for_one(const std::string& file, int kper) {
  return "***ERROR.  " + file + " HOLDS MORE THAN ONE TIME STEP IN STRESS PERIOD " + std::to_string(kper) +
         ", SO ITS TIME STEPS MUST MATCH THOSE OF TRANSPORT MODEL TRAN ONE FOR ONE: ";
}

TEST_F(FlowFileSteps, FilesOfOtherStepsStopTheRunNamingTheFileThePeriodAndTheSteps) {
  struct Case {
    const char* name;
    std::vector<std::string> flow, transport;
    std::string message;  // words of the error report
    const char* file;     // the file the unit error names
  };
  const std::vector<Case> cases{
      {"four flow steps read by twenty transport steps",
       {"200.0  4  1.0"},
       {"200.0  20  1.0"},
       one_for_one("BUDGET FILE 'flow.cbc'", 1) +
           "ITS TIME STEP 1 ENDS AT PERIOD TIME 50, TRANSPORT TIME STEP 1 AT 10.",
       "flow.cbc"},
      {"twenty flow steps read by ten transport steps",
       {"30.0  20  1.0"},
       {"30.0  10  1.0"},
       one_for_one("BUDGET FILE 'flow.cbc'", 1) +
           "ITS TIME STEP 1 ENDS AT PERIOD TIME 1.5, TRANSPORT TIME STEP 1 AT 3.",
       "flow.cbc"},
      {"as many steps, growing in the flow run",
       {"70.0  3  2.0"},
       {"70.0  3  1.0"},
       one_for_one("BUDGET FILE 'flow.cbc'", 1) +
           "ITS TIME STEP 1 ENDS AT PERIOD TIME 10, TRANSPORT TIME STEP 1 AT 23.33",
       "flow.cbc"},
      {"as many steps, growing in the transport run from the second on",
       {"30.0  3  1.0"},
       {"70.0  3  2.0"},
       one_for_one("BUDGET FILE 'flow.cbc'", 1) +
           "ITS TIME STEP 2 ENDS AT PERIOD TIME 20, TRANSPORT TIME STEP 2 AT 30.",
       "flow.cbc"},
      {"fewer flow steps than transport steps in a period, the file going on",
       {"20.0  2  1.0", "10.0  1  1.0"},
       {"40.0  4  1.0", "10.0  1  1.0"},
       "***ERROR.  BUDGET FILE 'flow.cbc' HOLDS 2 TIME STEPS IN STRESS PERIOD 1, SO ITS TIME STEPS MUST MATCH THOSE OF "
       "TRANSPORT MODEL TRAN ONE FOR ONE: THE TRANSPORT MODEL HAS A TIME STEP 3 IN THAT PERIOD.",
       "flow.cbc"},
      {"more flow steps than transport steps in a period",
       {"40.0  4  1.0", "10.0  1  1.0"},
       {"20.0  2  1.0", "10.0  1  1.0"},
       one_for_one("BUDGET FILE 'flow.cbc'", 1) +
           "ITS TIME STEP 3 FOLLOWS, BUT THE TRANSPORT MODEL HAS 2 TIME STEPS IN THAT PERIOD.",
       "flow.cbc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_flow(c.flow);
    const RunResult r = run_transport(c.transport);
    EXPECT_EQ(r.status, 2) << r.listing;
    const std::string report = test::listing_words(test::error_report(r.listing));
    EXPECT_NE(report.find(test::listing_words(c.message)), std::string::npos) << c.message << "\n" << report;
    EXPECT_NE(report.find("ERROR OCCURRED WHILE READING FILE '" + std::string(c.file) + "'"), std::string::npos)
        << report;
  }
}

// The head file is held to the same rule as the budget file: heads of a flow run of four steps
// with the budget of a steady run of one.
TEST_F(FlowFileSteps, HeadFileOfOtherStepsStopsTheRunNamingIt) {
  run_flow({"40.0  4  1.0"});
  rename("flow.hds", "four.hds");
  run_flow({"40.0  1  1.0"});
  const RunResult r = run_transport({"40.0  1  1.0"}, "flow.cbc", "four.hds");
  EXPECT_EQ(r.status, 2) << r.listing;
  const std::string report = test::listing_words(test::error_report(r.listing));
  EXPECT_NE(report.find(test::listing_words(one_for_one("HEAD FILE 'four.hds'", 1) +
                                            "ITS TIME STEP 1 ENDS AT PERIOD TIME 10, TRANSPORT TIME STEP 1 AT 40.")),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("ERROR OCCURRED WHILE READING FILE 'four.hds'"), std::string::npos) << report;
  // The nearest valid run: both files of the steady run.
  const RunResult ok = run_transport({"40.0  1  1.0"});
  EXPECT_EQ(ok.status, 0) << ok.listing;
}

// A flow run whose output control saves nothing in period 2 leaves files without that period:
// the transport model would take period 1's flows for it.
TEST_F(FlowFileSteps, FileWithoutAStepOfAPeriodStopsTheRun) {
  const std::vector<std::string> periods{"10.0  1  1.0", "10.0  1  1.0", "10.0  1  1.0"};
  run_flow(periods, "BEGIN PERIOD 2\nEND PERIOD\nBEGIN PERIOD 3\n  SAVE  HEAD  ALL\n  SAVE  BUDGET  ALL\nEND PERIOD\n");
  const RunResult r = run_transport(periods);
  EXPECT_EQ(r.status, 2) << r.listing;
  const std::string report = test::listing_words(test::error_report(r.listing));
  EXPECT_NE(report.find(test::listing_words(
                "***ERROR.  BUDGET FILE 'flow.cbc' HOLDS NO TIME STEP OF STRESS PERIOD 2 OF TRANSPORT MODEL TRAN: "
                "TIME STEP 1 OF STRESS PERIOD 3 FOLLOWS TIME STEP 1 OF STRESS PERIOD 1.")),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("ERROR OCCURRED WHILE READING FILE 'flow.cbc'"), std::string::npos) << report;
}

TEST_F(FlowFileSteps, FilesThatServeEveryStepRunWithoutAWarning) {
  struct Case {
    const char* name;
    std::vector<std::string> flow, transport;
    const char* reused;  // a listing line of a reused step ("" when none is)
  };
  const std::vector<Case> cases{
      {"every step of the transport run", {"50.0  5  1.0"}, {"50.0  5  1.0"}, ""},
      {"the same steps growing", {"70.0  3  2.0", "30.0  3  1.0"}, {"70.0  3  2.0", "30.0  3  1.0"}, ""},
      {"a transport run that ends before the flow run", {"50.0  5  1.0"}, {"30.0  3  1.0"}, ""},
      {"one steady step per period for periods of many steps",
       {"1.0  1  1.0", "1.0  1  1.0"},
       {"50.0  5  1.0", "20.0  4  1.0"},
       " FMI SETTING BUDGET TERMS FOR KSTP 4 AND KPER 2 TO BUDGET FILE TERMS FROM KSTP 1 AND KPER 2"},
      {"one steady step, then a period of every step",
       {"1.0  1  1.0", "20.0  2  1.0"},
       {"50.0  5  1.0", "20.0  2  1.0"},
       " FMI SETTING HEAD FOR KSTP 5 AND KPER 1 TO BINARY FILE HEADS FROM KSTP 1 AND KPER 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_flow(c.flow);
    const RunResult r = run_transport(c.transport);
    ASSERT_EQ(r.status, 0) << test::error_report(r.listing);
    EXPECT_EQ(r.listing.find("WARNING REPORT:"), std::string::npos) << r.listing;
    EXPECT_EQ(r.screen.find("ENDS WITH"), std::string::npos) << r.screen;
    if (*c.reused) {
      EXPECT_NE(read_text("tran.lst").find(c.reused), std::string::npos);
    }
  }
}

// A step that adaptive time stepping retries with a shorter length keeps the flows its first
// attempt read: from a file of the transport's steps those belong to the longer step, and the
// run stops. On the files of a steady run of one step the retry runs on.
TEST_F(FlowFileSteps, RetriedStepOnAFileOfManyStepsStopsTheRun) {
  for (const bool steady : {false, true}) {
    SCOPED_TRACE(steady ? "one steady step" : "two steps of 1");
    run_flow({steady ? "2.0  1  1.0" : "2.0  2  1.0"});
    // One outer iteration closes only when the concentrations change by less than 0.45: at
    // length 1 they change by more, at 0.5 by less.
    edit("tran.ims", "OUTER_DVCLOSE  1.0e-10\n  OUTER_MAXIMUM  50", "OUTER_DVCLOSE  0.45\n  OUTER_MAXIMUM  1");
    dir.write("sim.ats",
              "BEGIN DIMENSIONS\n  MAXATS  1\nEND DIMENSIONS\nBEGIN PERIODDATA\n  1  1.0  0.1  1.0  0.0  2.0\n"
              "END PERIODDATA\n");
    const RunResult r = run_transport({}, "flow.cbc", "flow.hds",
                                      "BEGIN OPTIONS\n  ATS6  FILEIN  sim.ats\nEND OPTIONS\n" + tdis({"2.0  1  1.0"}));
    EXPECT_NE(r.listing.find("Failed solution for step 1 and period 1 will be retried using time step of"),
              std::string::npos)
        << r.listing;
    const std::string report = test::listing_words(test::error_report(r.listing));
    if (steady) {
      EXPECT_EQ(r.status, 0) << report;
      continue;
    }
    EXPECT_EQ(r.status, 2) << r.listing;
    EXPECT_NE(report.find(test::listing_words(one_for_one("BUDGET FILE 'flow.cbc'", 1) +
                                              "ITS TIME STEP 1 ENDS AT PERIOD TIME 1, TRANSPORT TIME STEP 1, RETRIED "
                                              "WITH A SHORTER LENGTH, AT 0.5.")),
              std::string::npos)
        << report;
  }
}

// The mover's and an advanced package's budget files are held to the same rule: a well pumping
// into a stream reach through the water mover, its files of five steps read with the budget and
// heads of a steady run of one.
class PackageFileSteps : public FlowFileSteps {
 protected:
  void run_flow_alone(const std::string& period) {
    copy_case("well_mover_stream");
    if (read_text("flow.nam").find("OC6") == std::string::npos) {
      edit("flow.nam", "BEGIN PACKAGES\n",
           "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\n\nBEGIN PACKAGES\n  OC6  flow.oc\n");
      edit("flow.npf", "BEGIN GRIDDATA\n",
           "BEGIN OPTIONS\n  SAVE_SPECIFIC_DISCHARGE\n  SAVE_SATURATION\nEND OPTIONS\n\nBEGIN GRIDDATA\n");
      edit("flow.mvr", "END OPTIONS\n", "  BUDGET  FILEOUT  flow.mvr.cbc\nEND OPTIONS\n");
    }
    dir.write("flow.oc",
              "BEGIN OPTIONS\n  HEAD  FILEOUT  flow.hds\n  BUDGET  FILEOUT  flow.cbc\nEND OPTIONS\n"
              "BEGIN PERIOD 1\n  SAVE  HEAD  ALL\n  SAVE  BUDGET  ALL\nEND PERIOD\n");
    dir.write("sim.tdis", tdis({period}));
    dir.write("qvsim.nam",
              "BEGIN TIMING\n  TDIS6  sim.tdis\nEND TIMING\nBEGIN MODELS\n  GWF6  flow.nam  flow\nEND MODELS\n"
              "BEGIN EXCHANGES\nEND EXCHANGES\nBEGIN SOLUTIONGROUP 1\n  IMS6  flow.ims  flow\nEND SOLUTIONGROUP\n");
    const RunResult r = run();
    ASSERT_EQ(r.status, 0) << r.listing;
  }
  RunResult run_transport_on(const std::string& mover, const std::string& stream) {
    dir.write("qvsim.nam",
              "BEGIN TIMING\n  TDIS6  sim.tdis\nEND TIMING\nBEGIN MODELS\n  GWT6  tran.nam  tran\nEND MODELS\n"
              "BEGIN EXCHANGES\nEND EXCHANGES\nBEGIN SOLUTIONGROUP 1\n  IMS6  tran.ims  tran\nEND SOLUTIONGROUP\n");
    if (read_text("tran.nam").find("FMI6") == std::string::npos)
      edit("tran.nam", "  DIS6  tran.dis\n", "  DIS6  tran.dis\n  FMI6  tran.fmi\n");
    dir.write("tran.fmi",
              "BEGIN PACKAGEDATA\n  GWFBUDGET  FILEIN  flow.cbc\n  GWFHEAD  FILEIN  flow.hds\n  GWFMOVER  FILEIN  " +
                  mover + "\n  stream  FILEIN  " + stream + "\nEND PACKAGEDATA\n");
    dir.write("sim.tdis", tdis({"50.0  1  1.0"}));
    return run();
  }
};

TEST_F(PackageFileSteps, MoverAndStreamFilesOfOtherStepsStopTheRunNamingThem) {
  run_flow_alone("50.0  5  1.0");
  rename("flow.mvr.cbc", "five.mvr.cbc");
  rename("flow.sfr.cbc", "five.sfr.cbc");
  run_flow_alone("50.0  1  1.0");
  struct Case {
    const char* mover;
    const char* stream;
    const char* named;  // the file the run stops on ("" for none)
  };
  for (const Case& c :
       {Case{"five.mvr.cbc", "flow.sfr.cbc", "five.mvr.cbc"}, Case{"flow.mvr.cbc", "five.sfr.cbc", "five.sfr.cbc"},
        Case{"flow.mvr.cbc", "flow.sfr.cbc", ""}}) {
    SCOPED_TRACE(std::string(c.mover) + " " + c.stream);
    const RunResult r = run_transport_on(c.mover, c.stream);
    if (!*c.named) {
      EXPECT_EQ(r.status, 0) << test::error_report(r.listing);
      continue;
    }
    EXPECT_EQ(r.status, 2) << r.listing;
    const std::string report = test::listing_words(test::error_report(r.listing));
    EXPECT_NE(report.find(test::listing_words(one_for_one("BUDGET FILE '" + std::string(c.named) + "'", 1) +
                                              "ITS TIME STEP 1 ENDS AT PERIOD TIME 10, TRANSPORT TIME STEP 1 AT 50.")),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("ERROR OCCURRED WHILE READING FILE '" + std::string(c.named) + "'"), std::string::npos)
        << report;
  }
}

}  // namespace
}  // namespace qv
