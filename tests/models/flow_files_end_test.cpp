// A transport run on the files of a flow run that holds fewer time steps than the transport
// run: past the end of each file the transport model goes on with the file's last step, and
// the run's warning report names each such file, the step it ends with, the step the reuse
// starts at and how many steps reused it. A file that ends inside the records of a step (the
// step holds fewer terms than the steps before it) stops the run naming the file.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

using test::RunResult;

class FlowFilesEnd : public test::ModelCase {
 protected:
  // The simulation name file of one model run alone.
  static std::string simulation(const std::string& type, const std::string& model) {
    return "BEGIN TIMING\n  TDIS6  sim.tdis\nEND TIMING\nBEGIN MODELS\n  " + type + "6  " + model + ".nam  " + model +
           "\nEND MODELS\nBEGIN EXCHANGES\nEND EXCHANGES\nBEGIN SOLUTIONGROUP 1\n  IMS6  " + model + ".ims  " + model +
           "\nEND SOLUTIONGROUP\n";
  }
  static std::string tdis(const std::vector<std::string>& periods) {
    std::string s =
        "BEGIN DIMENSIONS\n  NPER  " + std::to_string(periods.size()) + "\nEND DIMENSIONS\n\nBEGIN PERIODDATA\n";
    for (const auto& p : periods) s += "  " + p + "\n";
    return s + "END PERIODDATA\n";
  }
  // The well pumps into a stream reach through the water mover: the flow run alone over the
  // periods given saves its budget, heads, mover budget and stream budget.
  void run_flow(const std::vector<std::string>& periods) {
    copy_case("well_mover_stream");
    edit("flow.nam", "BEGIN PACKAGES\n",
         "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\n\nBEGIN PACKAGES\n  OC6  flow.oc\n");
    edit("flow.npf", "BEGIN GRIDDATA\n",
         "BEGIN OPTIONS\n  SAVE_SPECIFIC_DISCHARGE\n  SAVE_SATURATION\nEND OPTIONS\n\nBEGIN GRIDDATA\n");
    edit("flow.mvr", "END OPTIONS\n", "  BUDGET  FILEOUT  flow.mvr.cbc\nEND OPTIONS\n");
    dir.write("flow.oc",
              "BEGIN OPTIONS\n  HEAD  FILEOUT  flow.hds\n  BUDGET  FILEOUT  flow.cbc\nEND OPTIONS\n"
              "BEGIN PERIOD 1\n  SAVE  HEAD  ALL\n  SAVE  BUDGET  ALL\nEND PERIOD\n");
    dir.write("sim.tdis", tdis(periods));
    dir.write("qvsim.nam", simulation("GWF", "flow"));
    const RunResult r = run();
    ASSERT_EQ(r.status, 0) << r.listing;
  }
  // The transport model alone over the periods given, on the flow run's files.
  RunResult run_transport(const std::vector<std::string>& periods) {
    edit("tran.nam", "  DIS6  tran.dis\n", "  DIS6  tran.dis\n  FMI6  tran.fmi\n");
    dir.write("tran.fmi",
              "BEGIN PACKAGEDATA\n  GWFBUDGET  FILEIN  flow.cbc\n  GWFHEAD  FILEIN  flow.hds\n"
              "  GWFMOVER  FILEIN  flow.mvr.cbc\n  stream  FILEIN  flow.sfr.cbc\nEND PACKAGEDATA\n");
    dir.write("sim.tdis", tdis(periods));
    dir.write("qvsim.nam", simulation("GWT", "tran"));
    return run();
  }
  // The warning report of a listing, each wrapped message on one line.
  static std::string warning_report(const std::string& listing) {
    const auto at = listing.find("WARNING REPORT:");
    if (at == std::string::npos) return "";
    std::string report = listing.substr(at, listing.find("ERROR REPORT:", at) - at);
    for (auto p = report.find("\n     "); p != std::string::npos; p = report.find("\n     ", p))
      report.replace(p, 6, " ");
    return report;
  }
  // Byte offsets at which the records of a budget file end.
  std::vector<std::size_t> record_ends(const std::string& file) {
    const std::string b = read_text(file);
    auto i32 = [&](std::size_t at) {
      std::int32_t v = 0;
      std::memcpy(&v, b.data() + at, 4);
      return static_cast<long long>(v);
    };
    std::vector<std::size_t> ends;
    std::size_t at = 0;
    while (at + 64 <= b.size()) {
      const long long d1 = i32(at + 24), d2 = i32(at + 28), d3 = i32(at + 32), method = i32(at + 36);
      at += 64;
      if (method == 1) {
        at += static_cast<std::size_t>(d1 * d2 * (d3 < 0 ? -d3 : d3) * 8);
      } else {
        const long long ndat = i32(at + 64);
        at += 68 + static_cast<std::size_t>((ndat - 1) * 16);
        const long long nlist = i32(at);
        at += 4 + static_cast<std::size_t>(nlist * (8 + 8 * ndat));
      }
      ends.push_back(at);
    }
    EXPECT_EQ(at, b.size()) << file;
    return ends;
  }
  // Keeps the first `bytes` bytes of a file.
  void cut(const std::string& file, std::size_t bytes) { dir.write(file, read_text(file).substr(0, bytes)); }
};

TEST_F(FlowFilesEnd, ReuseOfTheLastStepPastTheEndIsWarnedWithItsCount) {
  struct Case {
    const char* name;
    std::vector<std::string> flow, transport;
    std::string ends, from, steps;  // as the warning words them
  };
  const std::vector<Case> cases{
      {"a flow run stopped after two of five steps",
       {"20.0  2  1.0"},
       {"50.0  5  1.0"},
       "TIME STEP 2 OF STRESS PERIOD 1",
       "TIME STEP 3 OF STRESS PERIOD 1",
       "3"},
      {"a flow run of one period feeding two",
       {"10.0  1  1.0"},
       {"10.0  1  1.0", "20.0  2  1.0"},
       "TIME STEP 1 OF STRESS PERIOD 1",
       "TIME STEP 1 OF STRESS PERIOD 2",
       "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_flow(c.flow);
    const RunResult r = run_transport(c.transport);
    ASSERT_EQ(r.status, 0) << r.listing;
    const std::string report = warning_report(r.listing);
    for (const char* file : {"BUDGET FILE 'flow.cbc'", "HEAD FILE 'flow.hds'", "BUDGET FILE 'flow.mvr.cbc'",
                             "BUDGET FILE 'flow.sfr.cbc'"}) {
      const std::string want = std::string(file) + " ENDS WITH " + c.ends +
                               ": TRANSPORT MODEL TRAN REUSES THAT STEP FROM " + c.from + " ON, IN " + c.steps +
                               " TIME STEP(S).";
      EXPECT_NE(report.find(want), std::string::npos) << want << "\n" << report;
    }
    // The report reaches the screen too.
    EXPECT_NE(r.screen.find("ENDS WITH " + c.ends), std::string::npos) << r.screen;
  }
  // Files that hold every step of the transport run give no warning, nor do files of a steady
  // flow run of one step of the period's length, which serves every step of its period.
  for (const char* flow : {"50.0  5  1.0", "50.0  1  1.0"}) {
    SCOPED_TRACE(flow);
    run_flow({flow});
    const RunResult r = run_transport({"50.0  5  1.0"});
    ASSERT_EQ(r.status, 0) << r.listing;
    EXPECT_EQ(r.listing.find("WARNING REPORT:"), std::string::npos) << warning_report(r.listing);
  }
}

TEST_F(FlowFilesEnd, FileThatEndsInsideAStepStopsTheRunNamingIt) {
  for (const char* file : {"flow.cbc", "flow.mvr.cbc", "flow.sfr.cbc"}) {
    SCOPED_TRACE(file);
    run_flow({"50.0  5  1.0"});
    // The last step loses its last record.
    const auto ends = record_ends(file);
    ASSERT_GE(ends.size(), 10u);
    cut(file, ends[ends.size() - 2]);
    const RunResult r = run_transport({"50.0  5  1.0"});
    EXPECT_EQ(r.status, 2);
    const std::string report = test::error_report(r.listing);
    EXPECT_NE(report.find("ERROR OCCURRED WHILE READING FILE '" + std::string(file) + "'"), std::string::npos)
        << report;
    EXPECT_NE(report.find(std::string(file) == "flow.cbc"
                              ? "***ERROR.  GWF BUDGET READ NOT SUCCESSFUL"
                              : "***ERROR.  BUDGET FILE ENDS INSIDE TIME STEP 5 OF STRESS PERIOD 1: THE STEP HOLDS "),
              std::string::npos)
        << report;
  }
}

}  // namespace
}  // namespace qv
