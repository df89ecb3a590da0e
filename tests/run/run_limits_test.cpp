// How a run ends at the edge of the machine: stopped by a signal, starved of disk or of file
// size, given counts it cannot hold, numbers beyond the range of reals, a floating-point trap.
// Runs that need a signal, a resource limit or the process's own end run in a child process
// (fork, then the program's entry point); the parent reads what they left through the
// program's own readers.
#include "utilities/run_limits.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <new>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "models/model_run.hpp"
#include "run/run_driver.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::split_lines;

// The last line of a text that is not blank.
std::string last_line(const std::string& text) {
  const auto lines = split_lines(text);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (it->find_first_not_of(' ') != std::string::npos) return *it;
  return "";
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// How a child ended: its exit status, or 128 + the signal that ended it.
int status_of(int wstatus) {
  if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) return 128 + WTERMSIG(wstatus);
  return -1;
}

class RunLimits : public test::ModelCase {
 protected:
  // Starts the program's entry point in a child process in the case folder; `prepare` runs in
  // the child first. The screen goes to screen.txt.
  pid_t start_child(const std::function<void()>& prepare = [] {}) {
    std::cout.flush();
    std::cerr.flush();
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int fd = ::open("screen.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      set_screen_stream(nullptr);
      prepare();
      static const char* const argv[] = {"qvsim"};
      const int status = run_program(1, argv);
      std::cout.flush();
      ::_exit(status);
    }
    return pid;
  }
  // Waits for the child; one that does not end within a long grace is killed and fails the test.
  int wait_child(pid_t pid) {
    int wstatus = 0;
    for (int i = 0; i < 120000; ++i) {
      if (::waitpid(pid, &wstatus, WNOHANG) == pid) return status_of(wstatus);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &wstatus, 0);
    ADD_FAILURE() << "the run did not end";
    return -1;
  }
  // Waits until the file has at least `lines` complete lines; false when the child ended first.
  bool wait_for_lines(pid_t pid, const std::string& file, int lines) {
    for (int i = 0; i < 120000; ++i) {
      if (count_of(dir.read(file), "\n") >= lines) return true;
      int wstatus = 0;
      if (::waitpid(pid, &wstatus, WNOHANG) == pid) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

// ---- stop requests ---------------------------------------------------------------------

struct SignalCase {
  int signal;
  int status;
  bool stop_message;  // SIGKILL cannot be caught: the files end on the last finished step
};

class StopSignals : public RunLimits, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(StopSignals, RunEndsBetweenRecordsAndEveryFileReadsToItsLastRecord) {
  const auto& c = GetParam();
  copy_case("pumping_1000");
  const pid_t pid = start_child();
  // The observation file gains a row a step: the run is in its stride after a few.
  ASSERT_TRUE(wait_for_lines(pid, "aquifer.heads.csv", 5)) << "the run ended before it could be stopped";
  ::kill(pid, c.signal);
  EXPECT_EQ(wait_child(pid), c.status);

  // Every finished step is in every file, and each file ends on a finished step.
  const auto csv = split_lines(read_text("aquifer.heads.csv"));
  const std::string csv_text = read_text("aquifer.heads.csv");
  ASSERT_FALSE(csv_text.empty());
  EXPECT_EQ(csv_text.back(), '\n');
  const std::size_t rows = csv.size() - 1;
  ASSERT_GE(rows, 4u);
  ASSERT_LT(rows, 1000u) << "the run was not stopped";
  for (const auto& row : csv) EXPECT_EQ(count_of(row, ","), 5) << row;
  const std::string sim_listing = read_text("qvsim.lst"), model_listing = read_text("aquifer.lst");
  EXPECT_EQ(sim_listing.back(), '\n');
  EXPECT_EQ(model_listing.back(), '\n');
  if (!c.stop_message) return;

  // The steps finished: one in period 1, then rows - 1 in period 2.
  const int kstp = static_cast<int>(rows) - 1;
  const std::string name = c.signal == SIGTERM ? "SIGTERM" : "SIGINT";
  const std::string stop =
      "Run stopped by " + name + " after time step " + std::to_string(kstp) + " of stress period 2.";
  EXPECT_EQ(last_line(sim_listing), " " + stop);
  EXPECT_EQ(last_line(model_listing), stop);
  EXPECT_NE(read_text("screen.txt").find(stop), std::string::npos);
  const auto heads = read_heads("aquifer.hds");
  ASSERT_EQ(heads.size(), rows);
  EXPECT_EQ(heads.back().kper, 2);
  EXPECT_EQ(heads.back().kstp, kstp);
  const auto budget = read_budget("aquifer.cbc");
  ASSERT_EQ(budget.size(), rows);
  EXPECT_EQ(budget.back().kper, 2);
  EXPECT_EQ(budget.back().kstp, kstp);
  EXPECT_NE(budget.back().find("WEL"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, StopSignals,
    ::testing::Values(SignalCase{SIGTERM, 143, true}, SignalCase{SIGINT, 130, true}, SignalCase{SIGKILL, 137, false}),
    [](const auto& info) {
      return std::string(info.param.signal == SIGTERM ? "SIGTERM" : info.param.signal == SIGINT ? "SIGINT" : "SIGKILL");
    });

// A stream buffer that raises a signal once the screen shows a given text.
class RaiseOnText : public std::streambuf {
 public:
  RaiseOnText(std::string text, int signal) : text_(std::move(text)), signal_(signal) {}
  std::string seen;
  RaiseOnText* then = nullptr;  // raises its signal too, right after this one

 protected:
  int overflow(int c) override {
    if (c != traits_type::eof()) note(std::string(1, static_cast<char>(c)));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    note(std::string(s, static_cast<std::size_t>(n)));
    return n;
  }

 private:
  void note(const std::string& s) {
    seen += s;
    if (!raised_ && seen.find(text_) != std::string::npos) {
      raised_ = true;
      std::raise(signal_);
      if (then) then->note(text_);
    }
  }
  std::string text_;
  int signal_;
  bool raised_ = false;
};

TEST_F(RunLimits, StopWhileReadingTheInputEndsAtTheNextLine) {
  copy_case("pumping_1000");
  const pid_t pid = start_child([] {
    // The signal comes as the run names its simulation name file, before it reads it.
    static RaiseOnText buf("Using Simulation name file", SIGINT);
    static std::ostream screen(&buf);
    set_screen_stream(&screen);
  });
  EXPECT_EQ(wait_child(pid), 130);
  EXPECT_EQ(last_line(read_text("qvsim.lst")), " Run stopped by SIGINT while reading the input.");
  EXPECT_FALSE(fs::exists(dir.path() / "aquifer.hds"));
}

TEST_F(RunLimits, SecondSignalEndsAtOnce) {
  copy_case("pumping_1000");
  const pid_t pid = start_child([] {
    // Two requests before the first is taken: the second does not wait for the next line.
    static RaiseOnText first("Using Simulation name file", SIGTERM), second("Using Simulation name file", SIGTERM);
    static std::ostream screen(&first);
    set_screen_stream(&screen);
    first.then = &second;
  });
  int wstatus = 0;
  ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(wstatus)) << "exited with " << WEXITSTATUS(wstatus);
  EXPECT_EQ(WTERMSIG(wstatus), SIGTERM);
  EXPECT_EQ(read_text("qvsim.lst").find("Run stopped"), std::string::npos);
}

// ---- lost output ---------------------------------------------------------------------------

TEST_F(RunLimits, FailedWritesEndTheRunInTheStepOfTheFirstFailure) {
  // The budget file grows by the same number of bytes every step of period 2; from two short
  // runs, the step in which it passes a limit follows.
  copy_case("pumping_1000");
  const auto budget_bytes = [&](int nstp) {
    edit("sim.tdis", "999.0  999  1.0", std::to_string(nstp) + ".0  " + std::to_string(nstp) + "  1.0");
    const auto r = run();
    EXPECT_EQ(r.status, 0) << r.listing;
    const auto size = static_cast<long long>(fs::file_size(dir.path() / "aquifer.cbc"));
    edit("sim.tdis", std::to_string(nstp) + ".0  " + std::to_string(nstp) + "  1.0", "999.0  999  1.0");
    return size;
  };
  const long long two = budget_bytes(2), three = budget_bytes(3);
  const long long per_step = three - two, first = two - 2 * per_step;
  ASSERT_GT(per_step, 0);
  const long long limit = first + 5 * per_step + per_step / 2;  // passed in the seventh step
  const int failing_step = 7;

  struct Case {
    std::string what;
    std::function<void()> prepare;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"file-size limit",
       [limit] {
         const rlimit rl{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
         ::setrlimit(RLIMIT_FSIZE, &rl);
       },
       "aquifer.cbc"},
      {"full device", [] {}, "/dev/full"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.file == "/dev/full" && !fs::exists("/dev/full")) continue;
    if (c.file == "/dev/full") edit("aquifer.oc", "BUDGET  FILEOUT  aquifer.cbc", "BUDGET  FILEOUT  /dev/full");
    const pid_t pid = start_child(c.prepare);
    EXPECT_EQ(wait_child(pid), 2);
    const std::string listing = read_text("qvsim.lst");
    EXPECT_NE(listing.find("Error writing file '" + c.file + "': not all of its output could be written."),
              std::string::npos)
        << last_line(listing);
    // The run ended in the step of the first failed write, not after the last step.
    EXPECT_EQ(count_of(listing, "Solving:  Stress period:"), c.file == "/dev/full" ? 1 : failing_step);
    if (c.file == "/dev/full") edit("aquifer.oc", "BUDGET  FILEOUT  /dev/full", "BUDGET  FILEOUT  aquifer.cbc");
  }
}

// ---- counts beyond the machine -------------------------------------------------------------

TEST_F(RunLimits, CountsTheMachineCannotHoldEndWithTheAllocationErrorBeforeAnythingIsFilled) {
  struct Case {
    std::string what, file, from, to, error;
    bool limit_memory;  // an address-space limit stands for a machine with less memory
  };
  const std::vector<Case> cases = {
      {"MAXBOUND", "aquifer.wel", "MAXBOUND  1", "MAXBOUND  2000000000",
       "MAXBOUND = 2000000000 needs 68664 MB of storage, more than the", true},
      {"grid", "aquifer.dis", "NLAY  1\n  NROW  37\n  NCOL  37", "NLAY  10\n  NROW  30000\n  NCOL  30000",
       "ERROR.  NLAY x NROW x NCOL = 9000000000 EXCEEDS THE LARGEST NUMBER OF CELLS, 2147483647.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer reserves its shadow memory, so no address-space limit can stand for a
    // smaller machine there.
    if (c.limit_memory) continue;
#endif
    copy_case("pumping_1000");
    edit(c.file, c.from, c.to);
    const pid_t pid = start_child([&] {
      if (!c.limit_memory) return;
      // Room for the run's own storage, far from the 8 GB the count asks.
      rlimit rl{};
      ::getrlimit(RLIMIT_AS, &rl);
      const std::string statm = [] {
        std::ifstream in("/proc/self/statm");
        std::string s;
        in >> s;
        return s;
      }();
      const rlim_t used = static_cast<rlim_t>(std::stoll(statm)) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
      rl.rlim_cur = used + (rlim_t{2} << 30);
      ::setrlimit(RLIMIT_AS, &rl);
    });
    EXPECT_EQ(wait_child(pid), 2);
    // The error report wraps long messages: compare with every run of blanks as one blank.
    const std::string listing = read_text("qvsim.lst");
    const std::string flat = std::regex_replace(listing, std::regex("\\s+"), " ");
    EXPECT_NE(flat.find(std::regex_replace(c.error, std::regex("\\s+"), " ")), std::string::npos)
        << listing.substr(listing.size() > 1500 ? listing.size() - 1500 : 0);
    // The count is refused, as a whole, by the file that holds it.
    EXPECT_NE(listing.find("ERROR OCCURRED WHILE READING FILE '" + c.file + "'"), std::string::npos);
  }
}

// ---- numbers beyond the range of reals -----------------------------------------------------

TEST_F(RunLimits, RealsBeyondTheRangeOfRealsAreConversionErrorsNamingTheFile) {
  // The value as an array's constant, and as the last of the array's values (a reader of many
  // values holds the traps around all of them).
  for (const std::string word : {"1e400", "-1.0E+999", "1d400", "Inf", "NaN"})
    for (const std::string form : {"CONSTANT  ", "INTERNAL\n      1368*20.0  "}) {
      SCOPED_TRACE(form + word);
      copy_case("pumping_1000");
      edit("aquifer.npf", "CONSTANT  20.0", form + word);
      // In a child: the conversion runs under the program's traps, as in a run.
      const pid_t pid = start_child();
      EXPECT_EQ(wait_child(pid), 2);
      const std::string listing = read_text("qvsim.lst");
      EXPECT_EQ(listing.find("Floating-point exception"), std::string::npos);
      EXPECT_NE(listing.find("ERROR OCCURRED WHILE READING FILE 'aquifer.npf'"), std::string::npos)
          << last_line(listing);
    }
}

// ---- the floating-point trap -----------------------------------------------------------------

TEST_F(RunLimits, TrapIsAnInputErrorNamingWhatWasRunningAndItsFile) {
  // K as a constant, and as values read with the traps held (they are back on after the read).
  for (const std::string form : {"CONSTANT  1.0e300", "INTERNAL\n      1369*1.0e300"}) {
    SCOPED_TRACE(form);
    copy_case("pumping_1000");
    edit("aquifer.npf", "CONSTANT  20.0", form);
    const pid_t pid = start_child();
    EXPECT_EQ(wait_child(pid), 2);
    const std::string listing = read_text("qvsim.lst");
    // K 1e300 overflows where the node-property flow package turns it into conductances: the
    // error report holds the trap and the unit error report the package's file.
    const auto errors = listing.rfind("\nERROR REPORT:");
    ASSERT_NE(errors, std::string::npos) << last_line(listing);
    EXPECT_EQ(std::regex_replace(listing.substr(errors), std::regex("\\s+"), " "),
              " ERROR REPORT: 1. Floating-point exception (invalid operation, division by zero or overflow) while "
              "reading the input of package NPF of model AQUIFER. UNIT ERROR REPORT: 1. ERROR OCCURRED WHILE "
              "READING FILE 'aquifer.npf' ");
    // The one line written before the report, and the report itself, on the screen.
    const std::string screen = read_text("screen.txt");
    EXPECT_NE(screen.find(" Floating-point exception (invalid operation, division by zero or overflow) while reading "
                          "the input of package NPF of model AQUIFER: the run ends.\n"),
              std::string::npos);
    EXPECT_NE(screen.find("ERROR OCCURRED WHILE READING FILE 'aquifer.npf'"), std::string::npos);
    EXPECT_EQ(listing.back(), '\n');
  }
}

class ActivityRecord : public test::CleanRun {};

TEST_F(ActivityRecord, ScopesNestAndPutBackWhatWasThere) {
  char buf[256];
  EXPECT_EQ(activity_describe(buf, sizeof buf), 0u);
  EXPECT_STREQ(buf, "");
  const std::string model = "FLOW", package = "NPF             ";
  {
    ActivityScope m(phase::calculating, owner::model, model.c_str());
    activity_describe(buf, sizeof buf);
    EXPECT_STREQ(buf, " while calculating the coefficients of model FLOW");
    {
      ActivityScope p(phase::filling, nullptr, nullptr, package.c_str());
      activity_describe(buf, sizeof buf);
      EXPECT_STREQ(buf, " while filling the matrix of package NPF of model FLOW");
    }
    activity_describe(buf, sizeof buf);
    EXPECT_STREQ(buf, " while calculating the coefficients of model FLOW");
  }
  activity_describe(buf, sizeof buf);
  EXPECT_STREQ(buf, "");
  // A short buffer is cut, never overrun.
  ActivityScope m(phase::filling, owner::solution, "SLN_1");
  char small[12];
  EXPECT_EQ(activity_describe(small, sizeof small), 11u);
  EXPECT_STREQ(small, " while fill");
}

// A refusal of storage outside the memory manager, caught at the top of the run, names what was
// being made and how much, and what was running: the notes stay when an exception leaves their
// scopes, and go with their scopes otherwise.
TEST(AllocationNotes, ARefusedAllocationNamesWhatWasBeingMadeAndWhatWasRunning) {
  run_limits_reset();
  {
    ActivityScope a("solving", "model", "FLOW", "NPF", 0);
    AllocationNote n("the sparse pattern of the solution's matrix", 123456);
    EXPECT_EQ(allocation_describe(),
              " while making the sparse pattern of the solution's matrix (123456 bytes) while solving of package NPF "
              "of model FLOW");
  }
  EXPECT_EQ(allocation_describe(), "");
  try {
    ActivityScope a("solving", "model", "FLOW", "NPF", 0);
    AllocationNote outer("the columns of a listing table", 10);
    {
      AllocationNote inner("the sparse pattern of the solution's matrix", 99);
      throw std::bad_alloc();
    }
  } catch (const std::bad_alloc&) {
  }
  EXPECT_EQ(allocation_describe(),
            " while making the sparse pattern of the solution's matrix (99 bytes) while solving of package NPF of "
            "model FLOW");
  run_limits_reset();
  EXPECT_EQ(allocation_describe(), "");
}

}  // namespace
}  // namespace qv
