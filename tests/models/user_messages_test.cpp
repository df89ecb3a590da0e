// Messages a user can act on, each through a whole run: a file a name file lists that cannot be
// opened is reported with the name file that lists it; a run that did not converge names the
// solution, its models, the period and the step, and says "Premature termination" once; a
// transport source naming a flow package the flow model lacks lists the names it has; a FIFO
// named as an input is refused, not waited on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "models/model_run.hpp"

namespace qv::test {
namespace {

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct MissingFile {
  const char* label;
  const char* file;  // the file that lists it
  const char* from;
  const char* to;  // the name of a file that is not there
};

class MissingListedFiles : public CaseFolder, public ::testing::WithParamInterface<MissingFile> {};

TEST_P(MissingListedFiles, ReportTheOpeningAndTheNameFile) {
  const auto& c = GetParam();
  base("exchange_1d");
  change(c.file, c.from, c.to);
  const RunResult r = run();
  EXPECT_EQ(r.status, 2);
  for (const std::string* out : {&r.screen, &r.listing}) {
    EXPECT_NE(out->find(std::string("*** ERROR OPENING FILE \"") + c.to + "\""), std::string::npos) << *out;
    EXPECT_NE(out->find("REASON FOR THE ERROR: No such file or directory"), std::string::npos) << *out;
    EXPECT_NE(out->find("-- STOP EXECUTION (openfile)"), std::string::npos) << *out;
    EXPECT_NE(out->find(std::string("UNIT ERROR REPORT:\n\n  1. ERROR OCCURRED WHILE READING FILE '") + c.file + "'"),
              std::string::npos)
        << *out;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingListedFiles,
                         ::testing::Values(MissingFile{"time_discretization", "qvsim.nam", "sim.tdis", "none.tdis"},
                                           MissingFile{"model_name_file", "qvsim.nam", "right.nam", "none.nam"},
                                           MissingFile{"exchange_file", "qvsim.nam", "left_right.exg", "none.exg"},
                                           MissingFile{"solution_file", "qvsim.nam", "sim.ims", "none.ims"},
                                           MissingFile{"package_file", "right.nam", "right.chd", "none.chd"}),
                         [](const auto& info) { return std::string(info.param.label); });

struct Unconverged {
  const char* label;
  const char* base;
  const char* failure;  // the text after the count, every run of blanks as one
};

class ConvergenceFailures : public CaseFolder, public ::testing::WithParamInterface<Unconverged> {};

// One outer iteration of two inner ones cannot reach the closure: the run ends after the step.
TEST_P(ConvergenceFailures, NameWhereTheRunFailedAndEndOnce) {
  const auto& c = GetParam();
  base(c.base);
  change("sim.ims", "OUTER_MAXIMUM  50", "OUTER_MAXIMUM  1");
  change("sim.ims", "INNER_MAXIMUM        500", "INNER_MAXIMUM        2");
  const RunResult r = run();
  EXPECT_EQ(r.status, 1);
  for (const std::string* out : {&r.screen, &r.listing}) {
    const std::string said = listing_words(*out);
    EXPECT_NE(said.find(std::string("1. Simulation convergence failure occurred 1 time(s). 2. Failure: ") + c.failure +
                        " Premature termination of simulation."),
              std::string::npos)
        << *out;
    EXPECT_EQ(count_of(*out, "Premature termination of simulation."), 1u) << *out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvergenceFailures,
    ::testing::Values(Unconverged{"one_model", "confined_1d",
                                  "Solution 1 of model FLOW did not converge for stress period 1 and time step 1."},
                      Unconverged{
                          "two_models", "exchange_1d",
                          "Solution 1 of models LEFT, RIGHT did not converge for stress period 1 and time step 1. The "
                          "largest change of its last outer iteration was in model RIGHT."}),
    [](const auto& info) { return std::string(info.param.label); });

// The run that converges ends normally, with the line once.
TEST_F(ModelCase, ConvergedRunEndsNormallyOnce) {
  copy_case("exchange_1d");
  const RunResult r = run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_of(r.screen, "Normal termination of simulation."), 1u) << r.screen;
  EXPECT_EQ(r.screen.find("Failure"), std::string::npos) << r.screen;
}

TEST_F(ModelCase, SourceOfAFlowPackageNotThereListsThePackagesThere) {
  copy_case("ogata_banks");
  edit("tran.ssm", "BEGIN SOURCES\n", "BEGIN SOURCES\n  WEL-1  AUX  CONCENTRATION\n");
  const RunResult r = run();
  EXPECT_EQ(r.status, 2);
  const std::string said = listing_words(r.listing);
  EXPECT_NE(said.find("1. FLOW PACKAGE CANNOT BE FOUND: WEL-1 2. FLOW PACKAGES OF THE FLOW MODEL: CHD-1."),
            std::string::npos)
      << r.listing;
  EXPECT_NE(r.listing.find("ERROR OCCURRED WHILE READING FILE 'tran.ssm'"), std::string::npos) << r.listing;
}

// A file named after FILEIN that is a FIFO is refused with the open's reason, naming the file
// that names it; nothing waits for a writer (before, noting the files it names opened it).
TEST_F(ModelCase, FifoNamedAfterFileinIsRefusedWithoutWaiting) {
  copy_case("confined_1d");
  edit("flow.nam", "  OC6  flow.oc\n", "  OC6  flow.oc\n  WEL6  flow.wel\n");
  dir.write("flow.wel",
            "BEGIN OPTIONS\n  TS6 FILEIN rates.ts\nEND OPTIONS\nBEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\n"
            "BEGIN PERIOD 1\n  1 2 20 pump\nEND PERIOD\n");
  ASSERT_EQ(::mkfifo((dir.path() / "rates.ts").c_str(), 0600), 0);
  const RunResult r = run();
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(listing_words(r.listing).find("REASON FOR THE ERROR: The file is a FIFO (named pipe), not a regular file"),
            std::string::npos)
      << r.listing;
  EXPECT_NE(r.listing.find("ERROR OCCURRED WHILE READING FILE 'flow.wel'"), std::string::npos) << r.listing;
}

}  // namespace
}  // namespace qv::test
