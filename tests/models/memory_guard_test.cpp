// The memory guard in whole runs: a count whose storage does not fit is refused before anything
// is filled, naming the limit it measured and the file that holds the count. Runs under an
// address-space limit run in a child process (fork, the limit, then the program's entry point).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "models/model_run.hpp"
#include "run/run_driver.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

constexpr long long kMiB = 1LL << 20;

// A figure of /proc/self/status in bytes ("VmSize", "VmPeak", "VmRSS", "VmHWM"); -1 when absent.
long long status_bytes(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + ":", 0) == 0) return std::stoll(line.substr(key.size() + 1)) * 1024;
  return -1;
}

// What a child run left: its status, the growth of its resident memory over the run and the
// peak of its address space.
struct ChildRun {
  int status = -1;
  long long grown = -1;  // bytes
  long long peak = -1;   // bytes
  double seconds = 0.0;
};

class MemoryGuard : public ModelCase {
 protected:
  void copy_example(const std::string& name) {
    const fs::path src = fs::path(QVSIM_EXAMPLES_DIR) / name;
    ASSERT_TRUE(fs::is_directory(src)) << src;
    fs::copy(src, dir.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }

  // Runs the program's entry point in a child process in the case folder, under an
  // address-space limit of `limit` bytes (0: none); the screen goes to screen.txt.
  ChildRun run_child(long long limit) {
    std::cout.flush();
    std::cerr.flush();
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int fd = ::open("screen.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      set_screen_stream(nullptr);
      if (limit > 0) {
        rlimit rl{};
        ::getrlimit(RLIMIT_AS, &rl);
        rl.rlim_cur = static_cast<rlim_t>(limit);
        ::setrlimit(RLIMIT_AS, &rl);
      }
      const long long before = status_bytes("VmRSS");
      static const char* const argv[] = {"qvsim"};
      const int status = run_program(1, argv);
      if (FILE* f = std::fopen("memory.txt", "w")) {
        std::fprintf(f, "%lld %lld\n", status_bytes("VmHWM") - before, status_bytes("VmPeak"));
        std::fclose(f);
      }
      std::cout.flush();
      ::_exit(status);
    }
    ChildRun r;
    int wstatus = 0;
    for (int i = 0; i < 600000 && ::waitpid(pid, &wstatus, WNOHANG) != pid; ++i) {
      if (i == 600000 - 1) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &wstatus, 0);
        ADD_FAILURE() << "the run did not end";
        return r;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    std::ifstream in(dir.path() / "memory.txt");
    in >> r.grown >> r.peak;
    return r;
  }

  // Expects the listing to end with the refusal: the message and the file.
  void expect_refused(const std::string& message, const std::string& file) {
    const std::string listing = read_text("qvsim.lst");
    EXPECT_NE(listing_words(listing).find(listing_words(message)), std::string::npos) << message << "\n" << listing;
    EXPECT_NE(listing.find("ERROR OCCURRED WHILE READING FILE '" + file + "'"), std::string::npos) << listing;
  }
};

// ---- counts that do not fit ------------------------------------------------------------------

// Counts refused as a whole by the file that holds them, before anything is filled: the run
// grows by far less than the count asks.
TEST_F(MemoryGuard, CountsBeyondTheLimitAreRefusedByTheirFileBeforeAnythingIsFilled) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves terabytes of address space: no address-space limit stands for a machine";
#else
  struct Case {
    const char* label;
    std::function<void()> setup;
    long long room;  // the address space the run gets beyond what it has at the start
    const char* message;
    const char* file;
  };
  const std::vector<Case> cases = {
      // The list arrays of the base alone (36 bytes an entry) fit in 8 GiB, with the
      // package's own rates and its mover they do not.
      {"chd",
       [this] {
         copy_case("pumping_1000");
         edit("aquifer.chd", "MAXBOUND  74", "MAXBOUND  180000000");
       },
       8LL << 30, "MAXBOUND = 180000000 needs 9613 MB of storage, more than the", "aquifer.chd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.setup();
    const ChildRun r = run_child(status_bytes("VmSize") + c.room);
    EXPECT_EQ(r.status, 2);
    expect_refused(c.message, c.file);
    EXPECT_LT(r.grown, 100 * kMiB) << "the run filled storage before the refusal";
    EXPECT_LT(r.seconds, 30.0);  // generous: the refusal itself takes milliseconds
  }
#endif
}

}  // namespace
}  // namespace qv::test
