// The memory guard in whole runs: a run that fits is never refused, whatever limit it runs
// under (an address-space limit, the memory limit of its control group or of a group above it,
// with the group's page cache counted as free), and a count whose storage does not fit is
// refused before anything is filled, naming the limit it measured and the file that holds the
// count. Runs under an address-space limit run in a child process (fork, the limit, then the
// program's entry point); the control groups are made-up files the guard is pointed at.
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
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "../../bench/model_generator.hpp"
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
  void TearDown() override {
    mem_set_system_root("");
    ModelCase::TearDown();
  }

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

// ---- an address-space limit ------------------------------------------------------------------

TEST_F(MemoryGuard, ASmallRunRunsUnderAnAddressSpaceLimitOf256MBAndAHugeCountIsStillRefused) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves terabytes of address space: no address-space limit can hold a run";
#else
  // The run's own storage is a few megabytes: a limit far below what the machine has must not
  // refuse any of it.
  constexpr long long limit = 256 * kMiB;
  if (status_bytes("VmSize") > limit - 64 * kMiB) GTEST_SKIP() << "this test program already takes the address space";
  copy_example("steady_confined");
  ChildRun r = run_child(limit);
  EXPECT_EQ(r.status, 0) << read_text("qvsim.lst");
  EXPECT_NE(read_text("qvsim.lst").find("Normal termination of simulation."), std::string::npos);
  EXPECT_TRUE(fs::exists(dir.path() / "flow.hds"));

  // The same run with a count that no such limit holds: refused at once, naming the limit.
  edit("flow.chd", "MAXBOUND  84", "MAXBOUND  2000000000");
  r = run_child(limit);
  EXPECT_EQ(r.status, 2);
  expect_refused("MAXBOUND = 2000000000 needs 106811 MB of storage, more than the", "flow.chd");
  expect_refused("MB the address-space limit (ulimit -v) still leaves the run.", "flow.chd");
  EXPECT_LT(r.seconds, 30.0);  // generous: the refusal itself takes milliseconds
#endif
}

TEST_F(MemoryGuard, AMillionCellModelRunsUnderAnAddressSpaceLimitOfItsOwnPeakAndAThird) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves terabytes of address space: no address-space limit can hold a run";
#else
  bench::GeneratedModel g;     // 100 x 100 x 100 cells
  bench::generate_model(dir.path(), g);
  const ChildRun free_run = run_child(0);
  ASSERT_EQ(free_run.status, 0) << read_text("qvsim.lst");
  ASSERT_GT(free_run.peak, 0);
  const long long limit = free_run.peak * 13 / 10;
  RecordProperty("peak_address_space_mb", std::to_string(free_run.peak / kMiB));
  fs::remove(dir.path() / "big.hds");
  const ChildRun r = run_child(limit);
  EXPECT_EQ(r.status, 0) << "limit " << limit / kMiB << " MB\n" << read_text("qvsim.lst");
  EXPECT_NE(read_text("qvsim.lst").find("Normal termination of simulation."), std::string::npos);
  EXPECT_TRUE(fs::exists(dir.path() / "big.hds"));
#endif
}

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
    long long growth = 100 * kMiB;  // the most the run may grow before the refusal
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
      {"tab6",
       [this] {
         copy_case("lake_row");
         edit("row.lak", "  NOUTLETS  1\n", "  NOUTLETS  1\n  NTABLES   1\n");
         edit("row.lak", "BEGIN OUTLETS", "BEGIN TABLES\n  1  TAB6  FILEIN  row.tab\nEND TABLES\n\nBEGIN OUTLETS");
         dir.write("row.tab",
                   "BEGIN DIMENSIONS\n  NROW  1073741824\n  NCOL  3\nEND DIMENSIONS\n\nBEGIN TABLE\n"
                   "  10.0  0.0  1000.0\n  10.5  500.0  1000.0\n  11.0  1000.0  1000.0\nEND TABLE\n");
       },
       4LL << 30, "NROW = 1073741824 needs 57344 MB of storage, more than the", "row.tab"},
      // The exchange's auxiliary values by connection count too (10 of them: 148 bytes a
      // connection, of which 88 were counted).
      {"exchange",
       [this] {
         copy_case("exchange_1d");
         edit("left_right.exg", "  SAVE_FLOWS\n", "  SAVE_FLOWS\n  AUXILIARY  a1 a2 a3 a4 a5 a6 a7 a8 a9 a10\n");
         edit("left_right.exg", "NEXG  3", "NEXG  20000000");
       },
       2LL << 30, "NEXG = 20000000 needs 2822 MB of storage, more than the", "left_right.exg"},
      // The solver's factors, sized by PRECONDITIONER_LEVELS, were checked against the largest
      // array only.
      {"ims_levels",
       [this] {
         copy_example("steady_confined");
         edit("sim.ims", "  LINEAR_ACCELERATION  CG\n",
              "  LINEAR_ACCELERATION  CG\n  PRECONDITIONER_LEVELS  1000000\n");
       },
       4LL << 30, "IMSLINEAR PRECONDITIONER STORAGE = 1764000882 needs 26916 MB of storage, more than the", "sim.ims"},
      // Readers that had no check of their counts at all.
      {"hfb",
       [this] {
         copy_case("pumping_1000");
         edit("aquifer.nam", "END PACKAGES", "  HFB6  aquifer.hfb\nEND PACKAGES");
         dir.write("aquifer.hfb",
                   "BEGIN DIMENSIONS\n  MAXHFB  2000000000\nEND DIMENSIONS\n\nBEGIN PERIOD 1\n  1 1 2  1 1 3  0.1\n"
                   "END PERIOD\n");
       },
       4LL << 30, "MAXHFB = 2000000000 needs 68664 MB of storage, more than the", "aquifer.hfb"},
      {"gnc",
       [this] {
         copy_case("pumping_1000");
         edit("aquifer.nam", "END PACKAGES", "  GNC6  aquifer.gnc\nEND PACKAGES");
         dir.write("aquifer.gnc",
                   "BEGIN DIMENSIONS\n  NUMGNC  2000000000\n  NUMALPHAJ  1\nEND DIMENSIONS\n\nBEGIN GNCDATA\n"
                   "  1 1 2  1 1 3  1 1 4  0.5\nEND GNCDATA\n");
       },
       4LL << 30, "NUMGNC = 2000000000 needs 61035 MB of storage, more than the", "aquifer.gnc"},
      {"gnc_product",
       [this] {
         copy_case("pumping_1000");
         edit("aquifer.nam", "END PACKAGES", "  GNC6  aquifer.gnc\nEND PACKAGES");
         dir.write("aquifer.gnc",
                   "BEGIN DIMENSIONS\n  NUMGNC  40000\n  NUMALPHAJ  100000\nEND DIMENSIONS\n\nBEGIN GNCDATA\n"
                   "  1 1 2  1 1 3  1 1 4  0.5\nEND GNCDATA\n");
       },
       4LL << 30, "NUMGNC x NUMALPHAJ = 4000000000 exceeds the largest array size, 2147483647.", "aquifer.gnc"},
      // A table of 2000000 rows that fits, then one whose 9300000 rows fit alone in what is
      // left (about 550 MiB): the rows of both do not.
      {"tab6_sum",
       [this] {
         copy_case("lake_row");
         edit("row.lak", "  NLAKES    1\n  NOUTLETS  1\n", "  NLAKES    2\n  NOUTLETS  1\n  NTABLES   2\n");
         edit("row.lak", "  1  10.6  1  pond\n", "  1  10.6  1  pond\n  2  10.6  1  pond2\n");
         edit("row.lak", "  1  1  1 1 3  VERTICAL  0.01  0.0 0.0 0.0 0.0\n",
              "  1  1  1 1 3  VERTICAL  0.01  0.0 0.0 0.0 0.0\n  2  1  1 1 5  VERTICAL  0.01  0.0 0.0 0.0 0.0\n");
         edit("row.lak", "BEGIN OUTLETS",
              "BEGIN TABLES\n  1  TAB6  FILEIN  row.tab\n  2  TAB6  FILEIN  row2.tab\nEND TABLES\n\nBEGIN OUTLETS");
         std::string rows = "BEGIN DIMENSIONS\n  NROW  2000000\n  NCOL  3\nEND DIMENSIONS\n\nBEGIN TABLE\n";
         for (int i = 1; i <= 2000000; ++i) rows += std::to_string(i) + " " + std::to_string(i) + " 1000.0\n";
         dir.write("row.tab", rows + "END TABLE\n");
         dir.write("row2.tab",
                   "BEGIN DIMENSIONS\n  NROW  9300000\n  NCOL  3\nEND DIMENSIONS\n\nBEGIN TABLE\n"
                   "  10.0  0.0  1000.0\nEND TABLE\n");
       },
       600 * kMiB, "The sum of NROW over all lake tables = 11300000 needs 603 MB of storage, more than the", "row2.tab",
       // the first table's rows fit and are made
       200 * kMiB},
      // The stress rows of the compaction package (NODELISTSIG0 fits, SIG0 with it does not).
      {"csub_maxsig0",
       [this] {
         copy_case("csub_pumped");
         edit("cell.csub", "  NINTERBEDS  0\n", "  NINTERBEDS  0\n  MAXSIG0     200000000\n");
       },
       2LL << 30, "MAXSIG0 = 200000000 needs 2288 MB of storage, more than the", "cell.csub"},
      // The solver's outer-iteration history (HNCG fits, LRCH with it does not) ...
      {"ims_outer",
       [this] {
         copy_example("steady_confined");
         edit("sim.ims", "OUTER_MAXIMUM  25", "OUTER_MAXIMUM  250000000");
       },
       4LL << 30, "OUTER_MAXIMUM = 250000000 needs 4768 MB of storage, more than the", "sim.ims"},
      // ... and the history of every inner iteration that PRINT_OPTION ALL keeps: its labels
      // were filled (1.5 GB) before the rest was refused.
      {"ims_inner",
       [this] {
         copy_example("steady_confined");
         edit("sim.ims", "PRINT_OPTION  SUMMARY", "PRINT_OPTION  ALL");
         edit("sim.ims", "OUTER_MAXIMUM  25", "OUTER_MAXIMUM  2500");
         edit("sim.ims", "INNER_MAXIMUM        200", "INNER_MAXIMUM        10000");
       },
       2LL << 30, "INNER_MAXIMUM x OUTER_MAXIMUM = 25000000 needs 2193 MB of storage, more than the", "sim.ims"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.setup();
    const ChildRun r = run_child(status_bytes("VmSize") + c.room);
    EXPECT_EQ(r.status, 2);
    expect_refused(c.message, c.file);
    EXPECT_LT(r.grown, c.growth) << "the run filled storage before the refusal";
    EXPECT_LT(r.seconds, 30.0);  // generous: the refusal itself takes milliseconds
  }
#endif
}

// The nearest counts that fit run under the same limits as the refused ones above: the whole
// of what a count sizes is weighed, not more.
TEST_F(MemoryGuard, CountsThatFitTheLimitRun) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves terabytes of address space: no address-space limit stands for a machine";
#else
  struct Case {
    const char* label;
    std::function<void()> setup;
    long long room;
    const char* output;  // a file the run writes
  };
  const std::vector<Case> cases = {
      {"csub_maxsig0",
       [this] {
         copy_case("csub_pumped");
         edit("cell.csub", "  NINTERBEDS  0\n", "  NINTERBEDS  0\n  MAXSIG0     100000000\n");
         dir.write("cell.csub", read_text("cell.csub") + "\nBEGIN PERIOD 1\n  1 1 1  0.0\nEND PERIOD\n");
       },
       2LL << 30, "cell.hds"},
      {"ims_outer",
       [this] {
         copy_example("steady_confined");
         edit("sim.ims", "OUTER_MAXIMUM  25", "OUTER_MAXIMUM  50000000");
       },
       2LL << 30, "flow.hds"},
      {"ims_inner",
       [this] {
         copy_example("steady_confined");
         edit("sim.ims", "PRINT_OPTION  SUMMARY", "PRINT_OPTION  ALL");
         edit("sim.ims", "OUTER_MAXIMUM  25", "OUTER_MAXIMUM  1000");
         edit("sim.ims", "INNER_MAXIMUM        200", "INNER_MAXIMUM        10000");
       },
       2LL << 30, "flow.hds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.setup();
    fs::remove(dir.path() / c.output);
    const ChildRun r = run_child(status_bytes("VmSize") + c.room);
    const std::string listing = read_text("qvsim.lst");
    EXPECT_EQ(r.status, 0) << listing;
    EXPECT_NE(listing.find("Normal termination of simulation."), std::string::npos) << listing;
    EXPECT_TRUE(fs::exists(dir.path() / c.output)) << c.output;
  }
#endif
}

// ---- control groups ------------------------------------------------------------------------

// Where the limit of 1 GiB stands: the group seen as the root (a group namespace), the
// process's own group, or a group above it; version 1 or 2 of the groups.
struct GroupLayout {
  const char* label;
  int version;
  const char* own;      // the process's own group, as /proc/self/cgroup names it
  const char* limited;  // the group that holds the limit
};

void PrintTo(const GroupLayout& g, std::ostream* os) {
  *os << g.label;
}

class GroupLimits : public MemoryGuard, public ::testing::WithParamInterface<GroupLayout> {
 protected:
  // The made-up system: the group's limit of 1 GiB, `used` MiB charged to it of which `cache`
  // MiB is file cache; every group between the own one and the limited one has no limit.
  void make_groups(long long used, long long cache) {
    const GroupLayout& g = GetParam();
    const fs::path root = dir.path() / "system";
    const bool v1 = g.version == 1;
    const fs::path mount = root / (v1 ? "sys/fs/cgroup/memory" : "sys/fs/cgroup");
    fs::create_directories(root / "proc/self");
    std::ofstream(root / "proc/self/cgroup")
        << (v1 ? std::string("12:cpu,cpuacct:/elsewhere\n4:memory:") + g.own + "\n0::/\n"
               : std::string("0::") + g.own + "\n");
    const std::string half = std::to_string(cache * kMiB / 2);
    const std::string stat =
        v1 ? "cache " + std::to_string(cache * kMiB) + "\nrss 1\ninactive_file 0\nactive_file 0\n" + "total_cache " +
                 std::to_string(cache * kMiB) + "\ntotal_rss 1\ntotal_inactive_file " + half + "\ntotal_active_file " +
                 half + "\n"
           : "anon 1\nfile " + std::to_string(cache * kMiB) + "\nfile_mapped 0\nactive_anon 1\ninactive_file " + half +
                 "\nactive_file " + half + "\n";
    for (std::string group = g.own;; group = group.substr(0, std::max<std::size_t>(group.rfind('/'), 1))) {
      const fs::path d = mount / group.substr(1);
      fs::create_directories(d);
      const bool limited = group == g.limited;
      std::ofstream(d / (v1 ? "memory.limit_in_bytes" : "memory.max")) << (limited ? std::to_string(1LL << 30)
                                                                           : v1    ? "9223372036854771712"
                                                                                   : "max")
                                                                       << "\n";
      std::ofstream(d / (v1 ? "memory.usage_in_bytes" : "memory.current")) << used * kMiB << "\n";
      std::ofstream(d / "memory.stat") << stat;
      if (group == "/") break;
    }
    mem_set_system_root(root.string());
  }
};

std::string group_words(const GroupLayout& g) {
  return std::string("the memory limit of control group ") + g.limited + " still leaves the run.";
}

TEST_P(GroupLimits, TheLimitIsMeasuredWhereItStandsWithTheGroupsFileCacheCountedAsFree) {
  copy_example("steady_confined");
  // 900 MiB of the 1 GiB charged to the group, 800 MiB of it file cache the system takes back:
  // the run fits, and so does a count whose storage (213 MiB) fits in the 924 MiB left, not in
  // the 124 MiB the group would have without its cache.
  make_groups(900, 800);
  RunResult r = run();
  EXPECT_EQ(r.status, 0) << r.listing;
  edit("flow.chd", "MAXBOUND  84", "MAXBOUND  4000000");
  r = run();
  EXPECT_EQ(r.status, 0) << r.listing;

  // Without the cache the count is refused, naming the group and the file; the small storage of
  // the run itself is still never refused.
  make_groups(900, 0);
  r = run();
  EXPECT_EQ(r.status, 2);
  expect_refused("MAXBOUND = 4000000 needs 213 MB of storage, more than the", "flow.chd");
  expect_refused(group_words(GetParam()), "flow.chd");
  edit("flow.chd", "MAXBOUND  4000000", "MAXBOUND  84");
  r = run();
  EXPECT_EQ(r.status, 0) << r.listing;
}

const GroupLayout kLayouts[] = {
    {"v2_seen_as_root", 2, "/", "/"},
    {"v2_own_group", 2, "/user.slice/job-7", "/user.slice/job-7"},
    {"v2_parent_group", 2, "/user.slice/job-7", "/user.slice"},
    {"v1_seen_as_root", 1, "/", "/"},
    {"v1_own_group", 1, "/process_api/job-7", "/process_api/job-7"},
    {"v1_parent_group", 1, "/process_api/job-7", "/process_api"},
};

INSTANTIATE_TEST_SUITE_P(MemoryGuard, GroupLimits, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<GroupLayout>& i) { return i.param.label; });

}  // namespace
}  // namespace qv::test
