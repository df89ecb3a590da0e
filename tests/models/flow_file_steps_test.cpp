// A transport run on the files of an earlier flow run takes each step's flows from the step of
// the files that belongs to it. A file that holds one step in a period, whatever its number,
// serves every transport step of that period: silently when the step ends where the period
// ends (a steady flow period of one step, a flow run that saved the LAST step), with a warning
// naming the file, the period and the step's end otherwise (a flow run that saved its FIRST
// step, or stopped after it). A file that holds more must hold the transport's steps one for
// one, by number and by period time, or the run stops with status 2 naming the file, the
// period and the two steps. A reuse past the last step a file shows is warned of too.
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
  // What run_flow saves in every period (the step word of the output control: ALL, FIRST,
  // LAST, STEPS 2), and whether its flow is transient: storage from a start of 10 everywhere,
  // so that the flows fall through each period as the heads settle.
  std::string save_steps = "ALL";
  bool transient = false;
  // The column's flow model alone over the periods given, saving heads and budgets every step;
  // `oc_periods` are further PERIOD blocks of its output control.
  void run_flow(const std::vector<std::string>& periods, const std::string& oc_periods = "") {
    copy_case("ogata_banks");
    copy_case("ogata_banks_saved");
    edit("flow.oc", "SAVE  HEAD    ALL\n  SAVE  BUDGET  ALL",
         "SAVE  HEAD    " + save_steps + "\n  SAVE  BUDGET  " + save_steps);
    if (transient) {
      edit("flow.nam", "  OC6   flow.oc\n", "  OC6   flow.oc\n  STO6  flow.sto\n");
      dir.write("flow.sto",
                "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\nBEGIN GRIDDATA\n  ICONVERT\n    CONSTANT  0\n  SS\n"
                "    CONSTANT  0.001\nEND GRIDDATA\nBEGIN PERIOD 1\n  TRANSIENT\nEND PERIOD\n");
    }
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
       {"50.0  1  1.0", "20.0  1  1.0"},
       {"50.0  5  1.0", "20.0  4  1.0"},
       " FMI SETTING BUDGET TERMS FOR KSTP 4 AND KPER 2 TO BUDGET FILE TERMS FROM KSTP 1 AND KPER 2"},
      {"one steady step, then a period of every step",
       {"50.0  1  1.0", "20.0  2  1.0"},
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

// The only step of a period that a file holds serves every transport step of the period; where
// it ends says whether that needs a word. A step that ends where the period ends is the
// period's (a steady period of one step, the LAST step of a period saved), and its flows give
// the concentrations the files of a flow run of one step per period give. One that ends inside
// the period (the FIRST step saved, or a flow run stopped after it) or past it holds the flows
// of another time: the budget and head files are each named once, with the first such period,
// where its step ends, and the count of such periods.
TEST_F(FlowFileSteps, OnlyStepOfAPeriodServesItWithAWarningWhenItEndsElsewhere) {
  struct Case {
    const char* name;
    bool transient;
    std::vector<std::string> flow;
    const char* save;  // the flow run's output control step word
    bool cut;          // the files cut after their first step: a flow run that stopped there
    std::vector<std::string> transport;
    std::string warning;               // the words after each file's name ("" for no warning)
    std::vector<std::string> same_as;  // a steady flow run of one step per period that gives the same
  };
  const std::string lone = " HOLDS ONE TIME STEP OF STRESS PERIOD 1, TIME STEP ";
  const std::vector<Case> cases{
      {"the LAST step of a steady period of four",
       false,
       {"0.5  4  1.0"},
       "LAST",
       false,
       {"0.5  20  1.0"},
       "",
       {"0.5  1  1.0"}},
      {"the LAST step of each of two steady periods",
       false,
       {"0.5  4  1.0", "1.0  2  1.0"},
       "LAST",
       false,
       {"0.5  20  1.0", "1.0  5  1.0"},
       "",
       {"0.5  1  1.0", "1.0  1  1.0"}},
      {"the one step of a steady period of one", false, {"0.5  1  1.0"}, "ALL", false, {"0.5  20  1.0"}, "", {}},
      {"every step of a transient period", true, {"2.0  4  1.0"}, "ALL", false, {"2.0  4  1.0"}, "", {}},
      {"the FIRST step of a transient period of four",
       true,
       {"2.0  4  1.0"},
       "FIRST",
       false,
       {"2.0  20  1.0"},
       lone + "1, WHICH ENDS AT PERIOD TIME 0.5 BEFORE THE PERIOD ENDS AT 2: TRANSPORT MODEL TRAN USES THAT STEP "
              "FOR THE WHOLE PERIOD, IN 1 STRESS PERIOD(S).",
       {}},
      {"the FIRST step of each of two transient periods",
       true,
       {"2.0  4  1.0", "2.0  4  1.0"},
       "FIRST",
       false,
       {"2.0  20  1.0", "2.0  10  1.0"},
       lone + "1, WHICH ENDS AT PERIOD TIME 0.5 BEFORE THE PERIOD ENDS AT 2: TRANSPORT MODEL TRAN USES THAT STEP "
              "FOR THE WHOLE PERIOD, IN 2 STRESS PERIOD(S).",
       {}},
      {"a transient flow run stopped after its first step",
       true,
       {"2.0  4  1.0"},
       "ALL",
       true,
       {"2.0  20  1.0"},
       lone + "1, WHICH ENDS AT PERIOD TIME 0.5 BEFORE THE PERIOD ENDS AT 2: TRANSPORT MODEL TRAN USES THAT STEP "
              "FOR THE WHOLE PERIOD, IN 1 STRESS PERIOD(S).",
       {}},
      {"the second step of a transient period of four",
       true,
       {"2.0  4  1.0"},
       "STEPS 2",
       false,
       {"2.0  20  1.0"},
       lone + "2, WHICH ENDS AT PERIOD TIME 1 BEFORE THE PERIOD ENDS AT 2: TRANSPORT MODEL TRAN USES THAT STEP "
              "FOR THE WHOLE PERIOD, IN 1 STRESS PERIOD(S).",
       {}},
      {"a steady step of shorter periods",
       false,
       {"1.0  1  1.0", "1.0  1  1.0"},
       "ALL",
       false,
       {"50.0  5  1.0", "20.0  4  1.0"},
       lone + "1, WHICH ENDS AT PERIOD TIME 1 BEFORE THE PERIOD ENDS AT 50: TRANSPORT MODEL TRAN USES THAT STEP "
              "FOR THE WHOLE PERIOD, IN 2 STRESS PERIOD(S).",
       {}},
      {"a steady step of a longer period",
       false,
       {"100.0  1  1.0"},
       "ALL",
       false,
       {"50.0  5  1.0"},
       lone + "1, WHICH ENDS AT PERIOD TIME 100 AFTER THE PERIOD ENDS AT 50: TRANSPORT MODEL TRAN USES THAT STEP "
              "FOR THE WHOLE PERIOD, IN 1 STRESS PERIOD(S).",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    transient = c.transient;
    std::string cbc_step, hds_step;  // the files of the first step alone
    if (c.cut) {
      save_steps = "FIRST";
      run_flow({c.flow.front()});
      cbc_step = read_text("flow.cbc");
      hds_step = read_text("flow.hds");
    }
    save_steps = c.save;
    run_flow(c.flow);
    if (c.cut) {
      ASSERT_EQ(read_text("flow.cbc").substr(0, cbc_step.size()), cbc_step);
      ASSERT_EQ(read_text("flow.hds").substr(0, hds_step.size()), hds_step);
      ASSERT_GT(read_text("flow.cbc").size(), cbc_step.size());
      dir.write("flow.cbc", cbc_step);
      dir.write("flow.hds", hds_step);
    }
    const RunResult r = run_transport(c.transport);
    EXPECT_EQ(r.status, 0) << test::error_report(r.listing);
    if (r.status != 0) continue;
    const std::string listing = test::listing_words(r.listing);
    if (c.warning.empty()) {
      EXPECT_EQ(r.listing.find("WARNING REPORT:"), std::string::npos) << r.listing;
    }
    for (const char* file : {"BUDGET FILE 'flow.cbc'", "HEAD FILE 'flow.hds'"}) {
      const std::string want = test::listing_words(file + lone);
      if (c.warning.empty()) continue;
      const std::string whole = test::listing_words(file + c.warning);
      EXPECT_NE(listing.find(whole), std::string::npos) << whole << "\n" << r.listing;
      EXPECT_NE(test::listing_words(r.screen).find(whole), std::string::npos) << r.screen;
      // One warning per file, whatever the number of periods.
      EXPECT_EQ(listing.find(want, listing.find(want) + 1), std::string::npos) << r.listing;
    }
    if (c.same_as.empty()) continue;
    const auto got = read_heads("tran.ucn");
    save_steps = "ALL";
    transient = false;
    run_flow(c.same_as);
    const RunResult one = run_transport(c.transport);
    ASSERT_EQ(one.status, 0) << test::error_report(one.listing);
    const auto expect = read_heads("tran.ucn");
    ASSERT_EQ(got.size(), expect.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
      ASSERT_EQ(got[k].values.size(), expect[k].values.size());
      for (std::size_t n = 0; n < got[k].values.size(); ++n)
        EXPECT_TRUE(test::near(expect[k].values[n], got[k].values[n], 1e-12, 1e-10)) << k << " " << n;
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
  void run_flow_alone(const std::string& period, const std::string& save = "ALL") {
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
              "BEGIN PERIOD 1\n  SAVE  HEAD  " +
                  save + "\n  SAVE  BUDGET  " + save + "\nEND PERIOD\n");
    dir.write("sim.tdis", tdis({period}));
    dir.write("qvsim.nam",
              "BEGIN TIMING\n  TDIS6  sim.tdis\nEND TIMING\nBEGIN MODELS\n  GWF6  flow.nam  flow\nEND MODELS\n"
              "BEGIN EXCHANGES\nEND EXCHANGES\nBEGIN SOLUTIONGROUP 1\n  IMS6  flow.ims  flow\nEND SOLUTIONGROUP\n");
    const RunResult r = run();
    ASSERT_EQ(r.status, 0) << r.listing;
  }
  RunResult run_transport_on(const std::string& mover, const std::string& stream,
                             const std::string& period = "50.0  1  1.0") {
    dir.write("qvsim.nam",
              "BEGIN TIMING\n  TDIS6  sim.tdis\nEND TIMING\nBEGIN MODELS\n  GWT6  tran.nam  tran\nEND MODELS\n"
              "BEGIN EXCHANGES\nEND EXCHANGES\nBEGIN SOLUTIONGROUP 1\n  IMS6  tran.ims  tran\nEND SOLUTIONGROUP\n");
    if (read_text("tran.nam").find("FMI6") == std::string::npos)
      edit("tran.nam", "  DIS6  tran.dis\n", "  DIS6  tran.dis\n  FMI6  tran.fmi\n");
    dir.write("tran.fmi",
              "BEGIN PACKAGEDATA\n  GWFBUDGET  FILEIN  flow.cbc\n  GWFHEAD  FILEIN  flow.hds\n  GWFMOVER  FILEIN  " +
                  mover + "\n  stream  FILEIN  " + stream + "\nEND PACKAGEDATA\n");
    dir.write("sim.tdis", tdis({period}));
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

// The mover's and the stream's budget files follow the rule of the budget and head files: the
// LAST of five steps serves the transport's ten steps of the period silently, with the
// concentrations of files of one step; the FIRST has each of the four files named.
TEST_F(PackageFileSteps, OnlyStepOfAPeriodOfEveryFileIsWarnedOfWhenItEndsInside) {
  run_flow_alone("50.0  1  1.0");
  const RunResult one = run_transport_on("flow.mvr.cbc", "flow.sfr.cbc", "50.0  10  1.0");
  ASSERT_EQ(one.status, 0) << test::error_report(one.listing);
  const auto expect = read_heads("tran.ucn");
  run_flow_alone("50.0  5  1.0", "LAST");
  const RunResult last = run_transport_on("flow.mvr.cbc", "flow.sfr.cbc", "50.0  10  1.0");
  ASSERT_EQ(last.status, 0) << test::error_report(last.listing);
  EXPECT_EQ(last.listing.find("WARNING REPORT:"), std::string::npos) << last.listing;
  const auto got = read_heads("tran.ucn");
  ASSERT_EQ(got.size(), expect.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    ASSERT_EQ(got[k].values.size(), expect[k].values.size());
    for (std::size_t n = 0; n < got[k].values.size(); ++n)
      EXPECT_TRUE(test::near(expect[k].values[n], got[k].values[n], 1e-12, 1e-10)) << k << " " << n;
  }
  run_flow_alone("50.0  5  1.0", "FIRST");
  const RunResult first = run_transport_on("flow.mvr.cbc", "flow.sfr.cbc", "50.0  10  1.0");
  ASSERT_EQ(first.status, 0) << test::error_report(first.listing);
  const std::string listing = test::listing_words(first.listing);
  for (const char* file :
       {"BUDGET FILE 'flow.cbc'", "HEAD FILE 'flow.hds'", "BUDGET FILE 'flow.mvr.cbc'", "BUDGET FILE 'flow.sfr.cbc'"}) {
    const std::string want = std::string(file) +
                             " HOLDS ONE TIME STEP OF STRESS PERIOD 1, TIME STEP 1, WHICH ENDS AT PERIOD TIME 10 "
                             "BEFORE THE PERIOD ENDS AT 50: TRANSPORT MODEL TRAN USES THAT STEP FOR THE WHOLE "
                             "PERIOD, IN 1 STRESS PERIOD(S).";
    EXPECT_NE(listing.find(want), std::string::npos) << want << "\n" << first.listing;
  }
}

}  // namespace
}  // namespace qv
