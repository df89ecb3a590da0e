#include "utilities/memory/memory_manager.hpp"

#include <sys/mman.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "test_support.hpp"
#include "utilities/run_limits.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {
namespace {

// Runs f, which must stop the run with status 2; returns the last stored error.
std::string stop_message(const std::function<void()>& f) {
  test::ScreenCapture quiet;
  try {
    f();
  } catch (const StopRun& s) {
    EXPECT_EQ(s.status(), 2);
    const auto& e = sim_messages().sim_errors;
    return e.msg_count() ? e.text(e.msg_count()) : std::string("(no error stored)");
  }
  ADD_FAILURE() << "the run did not stop";
  return "";
}

MemoryType* record(std::string_view name, std::string_view path) {
  MemoryType* mt = nullptr;
  bool found = false;
  mem_get_record(name, path, mt, found, false);
  return mt;
}

// Of the whole pages inside n reals from data, how many are resident, and how many there are.
std::pair<long, long> resident_pages(const double* data, int n) {
  const auto p = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + p - 1) & ~(p - 1);
  const std::uintptr_t last = (start + sizeof(double) * static_cast<std::size_t>(n)) & ~(p - 1);
  std::vector<unsigned char> resident((last - first) / p);
  EXPECT_EQ(::mincore(reinterpret_cast<void*>(first), last - first, resident.data()), 0);
  const long taken = std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return (r & 1) != 0; });
  return {taken, static_cast<long>(resident.size())};
}

using MemoryManagerTest = test::CleanRun;

// Packages rely on fresh storage being zero (the boundary base does not clear BOUND, HCOF, RHS):
// storage released dirty and allocated again still comes back zero.
TEST_F(MemoryManagerTest, FreshArraysAreZeroEvenOverReleasedStorage) {
  const std::string path = create_mem_path("GWF_1", "WEL");
  for (int pass = 0; pass < 2; ++pass) {
    Array2<double> bound;
    Array1<double> rhs;
    Array1<int> nodelist;
    mem_allocate(bound, 3, 50, "BOUND", path);
    mem_allocate(rhs, 50, "RHS", path);
    mem_allocate(nodelist, 50, "NODELIST", path);
    EXPECT_TRUE(std::all_of(bound.data(), bound.data() + bound.size(), [](double v) { return v == 0.0; }));
    EXPECT_TRUE(std::all_of(rhs.begin(), rhs.end(), [](double v) { return v == 0.0; }));
    EXPECT_TRUE(std::all_of(nodelist.begin(), nodelist.end(), [](int v) { return v == 0; }));
    std::fill(bound.data(), bound.data() + bound.size(), 7.5);
    std::fill(rhs.begin(), rhs.end(), -1.0);
    std::fill(nodelist.begin(), nodelist.end(), 9);
    mem_deallocate(bound, "BOUND", path);
    mem_deallocate(rhs, "RHS", path);
    mem_deallocate(nodelist, "NODELIST", path);
    mem_da();
  }
}

// The pages of a populated array are all there before it is written, and what it held stays.
TEST_F(MemoryManagerTest, PopulatedArraysKeepTheirValuesAndHaveTheirPages) {
  const std::string path = create_mem_path("GWF_1", "CON");
  const int n = 3 << 20;  // 24 MiB of reals
  Array1<double> a;
  Array1<int> small;
  mem_allocate(a, n, "CL1", path);
  mem_allocate(small, 100, "IHC", path);
  for (int i : {1, 2, 512, 513, n / 2, n}) a(i) = 0.5 * i;
  small(7) = 3;
  mem_populate(a);
  mem_populate(small);
  mem_populate(Array1<double>{});
  for (int i = 1; i <= n; ++i) {
    const bool set = i == 1 || i == 2 || i == 512 || i == 513 || i == n / 2 || i == n;
    if (a(i) != (set ? 0.5 * i : 0.0)) {
      ADD_FAILURE() << "value " << i << " changed to " << a(i);
      break;
    }
  }
  EXPECT_EQ(small(7), 3);
  // Where the system takes the request, every whole page inside the block is now resident.
  const long page = ::sysconf(_SC_PAGESIZE);
  void* probe =
      ::mmap(nullptr, static_cast<std::size_t>(page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(probe, MAP_FAILED);
#ifdef MADV_POPULATE_WRITE
  const bool supported = ::madvise(probe, static_cast<std::size_t>(page), MADV_POPULATE_WRITE) == 0;
#else
  const bool supported = false;
#endif
  ::munmap(probe, static_cast<std::size_t>(page));
  if (supported) {
    const auto [taken, pages] = resident_pages(a.data(), n);
    EXPECT_EQ(taken, pages);
  }
  mem_deallocate(a, "CL1", path);
  mem_deallocate(small, "IHC", path);
}

// Small blocks come from the C heap, large ones straight from the system: on either side of the
// size where that changes, storage comes zeroed, keeps its leading values through a reallocation
// up or down and through a copy, and is freed whole.
TEST_F(MemoryManagerTest, BlocksOnEitherSideOfTheMappedSizeBehaveAlike) {
  const std::string path = create_mem_path("GWF_1", "DIS");
  const int mib_reals = (1 << 20) / static_cast<int>(sizeof(double));
  for (const int n : {1, 1000, mib_reals - 1, mib_reals, mib_reals + 1, 3 * mib_reals + 17}) {
    SCOPED_TRACE(n);
    Array1<double> a;
    Array1<int> b;
    mem_allocate(a, n, "TOP", path);
    mem_allocate(b, 2 * n, "IDOMAIN", path);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.data()) % alignof(std::max_align_t), 0U);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.data()) % alignof(std::max_align_t), 0U);
    EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](double v) { return v == 0.0; }));
    EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](int v) { return v == 0; }));
    for (int i = 1; i <= n; ++i) a(i) = 0.25 * i;
    for (int i = 1; i <= 2 * n; ++i) b(i) = -i;
    Array1<double> copy;
    mem_copyptr(copy, "TOP", path, create_mem_path("GWF_1", "IC"));
    ASSERT_EQ(copy.size(), n);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), copy.begin()));
    for (const int m : {2 * n + 5, n / 2 + 1}) {
      mem_reallocate(a, m, "TOP", path);
      ASSERT_EQ(a.size(), m);
      for (int i = 1; i <= m; ++i) {
        if (a(i) != (i <= n ? 0.25 * i : 0.0)) {
          ADD_FAILURE() << "value " << i << " of " << m << " is " << a(i);
          break;
        }
      }
    }
    mem_reallocate(b, n + 3, "IDOMAIN", path);
    for (int i = 1; i <= n + 3; ++i) {
      if (b(i) != (i <= 2 * n ? -i : 0)) {
        ADD_FAILURE() << "integer " << i << " is " << b(i);
        break;
      }
    }
    mem_deallocate(copy, "TOP", create_mem_path("GWF_1", "IC"));
    mem_deallocate(a, "TOP", path);
    mem_deallocate(b, "IDOMAIN", path);
    mem_da();
  }
}

// Storage never written costs no memory, even after a large block was written and released
// (the C heap would give the new block from memory it took back and clear it page by page).
TEST_F(MemoryManagerTest, LargeBlocksOverReleasedStorageTakeNoPagesUntilWritten) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitized build keeps every block on the checked heap";
#endif
  const std::string path = create_mem_path("GWF_1", "NPF");
  for (const int n : {4 << 20, 2 << 20, 1 << 20}) {  // 32, 16, 8 MiB of reals
    SCOPED_TRACE(n);
    Array1<double> used;
    mem_allocate(used, 2 * n, "K11", path);
    std::fill(used.begin(), used.end(), 1.5);
    mem_deallocate(used, "K11", path);
    Array1<double> fresh;
    mem_allocate(fresh, n, "K22", path);
    const auto [taken, pages] = resident_pages(fresh.data(), n);
    EXPECT_EQ(taken, 0) << "of " << pages << " pages";
    EXPECT_EQ(fresh(n), 0.0);
    mem_deallocate(fresh, "K22", path);
    mem_da();
  }
}

TEST_F(MemoryManagerTest, AllocatesArraysAndRegistersThem) {
  const std::string path = create_mem_path("GWF_1", "NPF");
  EXPECT_EQ(path, "GWF_1/NPF");
  Array2<double> k;
  Array1<int> ib;
  mem_allocate(k, 3, 100, "K", path);
  mem_allocate(ib, 0, "IB", path);
  ASSERT_EQ(k.size1(), 3);
  ASSERT_EQ(k.size2(), 100);
  k(2, 1) = 7.5;
  EXPECT_EQ(k.data()[1], 7.5);
  EXPECT_EQ(ib.size(), 0);
  const MemoryType* mk = record("K", path);
  ASSERT_NE(mk, nullptr);
  EXPECT_EQ(mk->type_text, "DOUBLE (3,100)");
  EXPECT_EQ(mk->element_count, 300);
  EXPECT_TRUE(mk->owned);
  EXPECT_EQ(mk->associated_name, "none");
  EXPECT_EQ(mem_get_type_text("IB", path), "INTEGER (0)");
  EXPECT_EQ(mem_get_element_count("IB", path), 0);
  EXPECT_EQ(mem_state().total_dbl, 300);
  EXPECT_EQ(mem_state().total_int, 0);
  Array2<double> again;
  mem_setptr(again, "K", path);
  EXPECT_EQ(again.data(), k.data());
  EXPECT_EQ(again(2, 1), 7.5);
  std::array<int, 3> shape{-1, -1, -1};
  mem_get_shape("K", path, shape);
  EXPECT_EQ(shape, (std::array<int, 3>{3, 100, -1}));
  EXPECT_EQ(mem_get_rank("K", path), 2);
  EXPECT_EQ(mem_get_elem_size("K", path), 8);
  mem_deallocate(k);
  mem_deallocate(ib);
  EXPECT_EQ(k.data(), nullptr);
  EXPECT_EQ(mem_get_rank("K", path), -1);
  EXPECT_EQ(mem_state().total_dbl, 300);  // deallocation keeps the totals
  EXPECT_EQ(mem_state().memory_list.memlist_count(), 2);
}

TEST_F(MemoryManagerTest, ScalarsAndTexts) {
  int* iout = nullptr;
  double* delt = nullptr;
  bool* flag = nullptr;
  long long* big = nullptr;
  std::string* title = nullptr;
  Array1<std::string> names;
  mem_allocate(iout, "IOUT", "SLN_1");
  mem_allocate(delt, "DELT", "TDIS");
  mem_allocate(flag, "INEWTON", "GWF_1");
  mem_allocate(big, "NCOUNT", "GWF_1");
  mem_allocate(title, 20, "TITLE", "GWF_1");
  mem_allocate(names, 16, 4, "AUXNAME", "GWF_1/WEL");
  *iout = 6;
  *big = 1LL << 40;
  EXPECT_EQ(*title, std::string(20, ' '));
  ASSERT_EQ(names.size(), 4);
  EXPECT_EQ(names(4), std::string(16, ' '));
  const auto& st = mem_state();
  EXPECT_EQ(st.total_int, 3);  // a 64-bit integer counts as two
  EXPECT_EQ(st.total_dbl, 1);
  EXPECT_EQ(st.total_logical, 1);
  EXPECT_EQ(st.total_char, 20 + 64);
  EXPECT_EQ(mem_get_type_text("AUXNAME", "GWF_1/WEL"), "STRING LEN=16 (4)");
  EXPECT_EQ(mem_get_type_text("TITLE", "GWF_1"), "STRING LEN=20");
  EXPECT_EQ(mem_get_type_text("NCOUNT", "GWF_1"), "LONG INTEGER");
  EXPECT_EQ(mem_get_element_count("AUXNAME", "GWF_1/WEL"), 64);
  EXPECT_EQ(mem_get_rank("AUXNAME", "GWF_1/WEL"), -1);
  EXPECT_EQ(mem_get_rank("IOUT", "SLN_1"), 0);
  EXPECT_EQ(mem_get_elem_size("AUXNAME", "GWF_1/WEL"), 1);
  EXPECT_EQ(mem_get_elem_size("INEWTON", "GWF_1"), 4);
  EXPECT_EQ(mem_get_elem_size("NCOUNT", "GWF_1"), 8);
  EXPECT_FALSE(record("TITLE", "GWF_1")->memtype_mt_associated());
  EXPECT_TRUE(record("IOUT", "SLN_1")->memtype_mt_associated());
  int* shared = nullptr;
  mem_setptr(shared, "IOUT", "SLN_1");
  EXPECT_EQ(shared, iout);
  mem_deallocate(iout);
  mem_deallocate(delt);
  mem_deallocate(flag);
  mem_deallocate(big);
  mem_deallocate(title, "TITLE", "GWF_1");
  mem_deallocate(names, "AUXNAME", "GWF_1/WEL");
  EXPECT_EQ(iout, nullptr);
  EXPECT_EQ(title, nullptr);
  EXPECT_EQ(names.size(), 0);
  EXPECT_FALSE(record("IOUT", "SLN_1")->memtype_mt_associated());
  mem_setptr(shared, "IOUT", "SLN_1");
  EXPECT_EQ(shared, nullptr);  // deallocated: an empty reference
  std::string* none = nullptr;
  mem_deallocate(none, "NOTHERE", "X");  // a text handle referring to nothing returns at once
}

TEST_F(MemoryManagerTest, LengthAndLookupErrorsStopWithStatusTwo) {
  Array1<int> a;
  EXPECT_EQ(stop_message([&] { mem_allocate(a, 5, "ABCDEFGHIJKLMNOPQ", "GWF_1"); }),
            "Fatal error in Memory Manager, length of variable must be 16 characters or less: "
            "ABCDEFGHIJKLMNOPQ(len=17)");
  EXPECT_EQ(mem_state().memory_list.memlist_count(), 0);
  EXPECT_EQ(stop_message([&] { mem_setptr(a, "K11", "GWF_1"); }),
            "Programming error in memory manager. Variable 'K11' in 'GWF_1' cannot be assigned because it does not "
            "exist in memory manager.");
  EXPECT_EQ(stop_message([&] { create_mem_path("ABCDEFGHIJKLMNOPQ"); }),
            "Fatal error in Memory Manager, length of solution/model/exchange must be 16 characters or less: "
            "ABCDEFGHIJKLMNOPQ(len=17)");
  EXPECT_EQ(stop_message([&] { create_mem_path("GWF_1", "PACKAGENAMEISLONG"); }),
            "Fatal error in Memory Manager, length of package must be 16 characters or less: "
            "PACKAGENAMEISLONG(len=17)");
  const std::string path34(34, 'P');
  EXPECT_EQ(
      stop_message([&] { mem_allocate(a, 5, "X", path34); }),
      "Fatal error in Memory Manager, length of memory path must be 33 characters or less: " + path34 + "(len=34)");
  std::string* s = nullptr;
  EXPECT_EQ(stop_message([&] { mem_allocate(s, 0, "T", "GWF_1"); }),
            "Programming error in allocate_str. ILEN must be greater than 0.");
  Array1<std::string> ss;
  EXPECT_EQ(stop_message([&] { mem_allocate(ss, 0, 3, "T", "GWF_1"); }),
            "Programming error in allocate_str1d. ILEN must be greater than 0.");
  std::string comp, sub;
  EXPECT_EQ(stop_message([&] { split_mem_path("GWF_1/", comp, sub); }),
            "Fatal error in Memory Manager, cannot split invalid memory path: GWF_1/");
}

TEST_F(MemoryManagerTest, SizeBeyondTheMachinesMemoryIsRefusedBeforeAnythingIsAllocated) {
  // A count read from input (MAXBOUND, NCOL, NPER ...) that no machine here can hold must end the
  // run with the allocation error instead of a kill by the system once the storage is filled.
  const long long n = std::numeric_limits<int>::max();
  struct sysinfo si {};
  ASSERT_EQ(sysinfo(&si), 0);
  const long double machine = (static_cast<long double>(si.totalram) + si.totalswap) * si.mem_unit;
  if (machine >= static_cast<long double>(n) * sizeof(std::string)) GTEST_SKIP() << "this machine could hold it";
  Array1<std::string> names;
  EXPECT_EQ(stop_message([&] { mem_allocate(names, 1, static_cast<int>(n), "BOUNDNAME", "GWF_1/WEL"); }),
            "Error trying to allocate memory. Path 'GWF_1/WEL' variable name 'BOUNDNAME' size '2147483647'. Error "
            "message is 'the size exceeds the memory available on this machine'. Status code is 1.");
}

TEST_F(MemoryManagerTest, CountsFromInputAreCheckedAgainstTheLargestArrayAndTheMachine) {
  // A count is refused with a stored error (the caller names its file), never by a stop here;
  // small storage is not checked against the machine at all.
  struct Case {
    long long count, bytes_each, largest;
    const char* error;  // "" when the count passes
  };
  const Case cases[] = {
      {0, 8, kLargestArray, ""},
      {-5, 8, kLargestArray, ""},
      {60, 1 << 20, kLargestArray, ""},   // under 64 MiB: not asked
      {100, 1 << 20, kLargestArray, ""},  // 100 MiB: fits any machine that runs the tests
      {2147483647, 8, kLargestArray - 1, "N = 2147483647 exceeds the largest array size, 2147483646."},
      {2147483648LL, 1, kLargestArray, "N = 2147483648 exceeds the largest array size, 2147483647."},
      {4294967294LL, 0, kLargestArray, "N = 4294967294 exceeds the largest array size, 2147483647."},
      // 2 PiB: more than any machine.
      {2147483647, 1 << 20, kLargestArray, "N = 2147483647 needs 2147483647 MB of storage, more than the "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    sim_messages_reset();
    const bool fits = mem_check_count("N", c.count, c.bytes_each, c.largest);
    const auto& e = sim_messages().sim_errors;
    EXPECT_EQ(fits, *c.error == '\0');
    if (*c.error) {
      ASSERT_EQ(e.msg_count(), 1);
      EXPECT_EQ(e.text(1).rfind(c.error, 0), 0u) << e.text(1);
    } else {
      EXPECT_EQ(e.msg_count(), 0);
    }
  }
  sim_messages_reset();
}

// The available memory the guard goes by, as the system reports it (MemAvailable), in bytes.
[[maybe_unused]] long long mem_available_now() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  long long kb = 0;
  std::string unit;
  while (in >> key >> kb >> unit)
    if (key == "MemAvailable:") return kb * 1024;
  return -1;
}

TEST_F(MemoryManagerTest, StorageAlreadyHeldCountsAgainstTheAvailableMemoryBeforeAnythingIsTouched) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator maps the storage it hands out";
#else
  // Two blocks of 0.6 of the available memory each: the first is handed out untouched (so the
  // system still reports the memory as available), the second must be refused all the same.
  const long long avail = mem_available_now();
  if (avail <= 0) GTEST_SKIP() << "no memory report";
  const long long n = std::min<long long>(avail / 8 * 6 / 10, std::numeric_limits<int>::max());
  if (n * 8 * 2 < avail) GTEST_SKIP() << "the largest array is too small to fill this machine";
  Array1<double> a, b;
  // A system that does not hand out storage before it is used (no overcommit) refuses the first.
  try {
    test::ScreenCapture quiet;
    mem_allocate(a, static_cast<int>(n), "FIRST", "GWF_1");
  } catch (const StopRun&) {
    GTEST_SKIP() << "this system does not hand out storage it has not got";
  }
  EXPECT_EQ(a.size(), n);
  EXPECT_EQ(stop_message([&] { mem_allocate(b, static_cast<int>(n), "SECOND", "GWF_1"); }),
            "Error trying to allocate memory. Path 'GWF_1' variable name 'SECOND' size '" + std::to_string(n) +
                "'. Error message is 'the size exceeds the memory available on this machine'. Status code is 1.");
  mem_deallocate(a);
#endif
}

// A made-up system for the guard: a machine, control groups and the process's own group.
class MemoryGuardFiles : public test::CleanRun {
 protected:
  test::TempDir root;
  void SetUp() override {
    CleanRun::SetUp();
    mem_set_system_root(root.path().string());
  }
  void TearDown() override {
    mem_set_system_root("");
    CleanRun::TearDown();
  }
  // A machine with this many kilobytes available and no swap.
  void machine(long long kb) {
    root.write("proc/meminfo", "MemTotal: 99999999 kB\nMemAvailable: " + std::to_string(kb) + " kB\nSwapFree: 0 kB\n");
  }
  // Version 2: the own group `path` with a limit, a usage and a memory.stat.
  void group_v2(const std::string& path, const std::string& limit, long long usage, const std::string& stat) {
    root.write("proc/self/cgroup", "0::" + path + "\n");
    const std::string d = "sys/fs/cgroup" + (path == "/" ? std::string() : path);
    root.write(d + "/memory.max", limit + "\n");
    root.write(d + "/memory.current", std::to_string(usage) + "\n");
    root.write(d + "/memory.stat", stat);
  }
  // Whether 128 MiB (a count of 16 MiB elements of 8 bytes) fits; clears the stored errors.
  bool fits_128_mib() {
    const bool fits = mem_check_count("N", 16LL << 20, 8);
    sim_messages_reset();
    return fits;
  }
};

TEST_F(MemoryGuardFiles, SmallBlocksAreNeverRefusedAndLargeOnesNameTheLimit) {
  // A group with nothing left: blocks under 64 MiB are still given, and the system's own
  // refusal would be their error; a large block is refused naming the group.
  group_v2("/job", "1073741824", 1073741824, "anon 1073741824\nfile 0\n");
  Array1<double> small, large;
  mem_allocate(small, 1 << 20, "SMALL", "GWF_1");  // 8 MiB
  EXPECT_EQ(small.size(), 1 << 20);
  EXPECT_TRUE(mem_check_count("N", 1000000, 60));  // 57 MiB: not checked
  EXPECT_EQ(stop_message([&] { mem_allocate(large, 10 << 20, "LARGE", "GWF_1"); }),
            "Error trying to allocate memory. Path 'GWF_1' variable name 'LARGE' size '10485760'. Error message is "
            "'the size exceeds the memory available under the memory limit of control group /job'. Status code is 1.");
  mem_deallocate(small);
}

// Many blocks under 64 MiB each: the guard measures again once they have grown by 64 MiB, so a
// run that outgrows its group's limit in small blocks gets the allocation error naming the group
// (the system would end it without a word); with room for them all, none is refused.
TEST_F(MemoryGuardFiles, GrowthInSmallBlocksIsMeasuredEvery64MiB) {
  constexpr long long mib = 1LL << 20;
  constexpr int block = 1 << 20;  // 8 MiB of doubles, never written
  struct Case {
    const char* label;
    long long room_mib;  // what the group leaves beyond what the process holds already
    bool refused;
  };
  // The group that is outgrown leaves less than one block: the refusal comes at the first
  // measurement, once 64 MiB have been given, whatever part of them the process has touched (a
  // sanitized build's resident size, all its checked heap, may exceed the blocks held).
  for (const Case& c : {Case{"outgrows the group", 4, true}, Case{"fits the group", 4096, false}}) {
    SCOPED_TRACE(c.label);
    mem_reset();
    // The usage the files report stays as written: the blocks held but not written count
    // against the room, so the room shrinks by each block given.
    group_v2("/job", std::to_string(8192 * mib), (8192 - c.room_mib) * mib, "anon 1\nfile 0\n");
    std::vector<Array1<double>> blocks(200);  // 1600 MiB in all
    std::size_t given = 0;
    auto allocate_all = [&] {
      for (auto& b : blocks) {
        mem_allocate(b, block, "B" + std::to_string(given), "GWF_1");
        ++given;
      }
    };
    if (c.refused) {
      const std::string msg = stop_message(allocate_all);
      EXPECT_NE(msg.find("the size exceeds the memory available under the memory limit of control group /job"),
                std::string::npos)
          << msg;
      // Refused at the first measurement: the eighth block brings the growth to 64 MiB.
      EXPECT_EQ(given, 7u);
    } else {
      allocate_all();
      EXPECT_EQ(given, blocks.size());
    }
    sim_messages_reset();
  }
}

// Without the kernel's memory file there is no figure of the machine's room that counts its
// page cache as free: the machine's limit is not weighed, and a count that fits is given.
TEST_F(MemoryGuardFiles, WithoutMeminfoTheMachineLimitIsNotWeighed) {
  root.write("proc/self/cgroup", "0::/\n");
  EXPECT_TRUE(fits_128_mib());
  // The nearest case that is weighed: a machine file with too little left refuses it.
  machine(64 * 1024);
  EXPECT_FALSE(fits_128_mib());
  machine(256 * 1024);
  EXPECT_TRUE(fits_128_mib());
}

TEST_F(MemoryGuardFiles, TheRoomIsMeasuredAgainEachTimeAndTheFileCacheIsFree) {
  struct Case {
    const char* label;
    const char* limit;
    long long usage_mib;
    std::string stat;
    bool fits;
  };
  const long long mib = 1LL << 20;
  auto bytes = [&](long long m) { return std::to_string(m * mib); };
  const Case cases[] = {
      {"no limit", "max", 5000, "anon 1\nfile 0\n", true},
      {"little left", "1073741824", 950, "anon 1\nfile 0\n", false},
      {"active and inactive file pages", "1073741824", 950,
       "file " + bytes(9) + "\nactive_file " + bytes(200) + "\ninactive_file " + bytes(200) + "\n", true},
      {"file pages alone", "1073741824", 950, "anon 1\nfile " + bytes(400) + "\nfile_mapped 0\n", true},
      {"file_mapped is no cache", "1073741824", 950, "anon 1\nfile_mapped " + bytes(400) + "\n", false},
      {"the limit passed", "1073741824", 2000, "anon 1\nfile " + bytes(100) + "\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    group_v2("/job", c.limit, c.usage_mib * mib, c.stat);
    EXPECT_EQ(fits_128_mib(), c.fits);
  }
  // A group at its limit moves pages to swap: the machine's free swap is room, within the
  // group's own limit of swap.
  root.write("proc/meminfo", "MemTotal: 99999999 kB\nMemAvailable: 5000000 kB\nSwapFree: 512000 kB\n");
  group_v2("/job", "1073741824", 1024 * mib, "anon 1\n");
  EXPECT_TRUE(fits_128_mib());
  root.write("sys/fs/cgroup/job/memory.swap.max", "max\n");
  root.write("sys/fs/cgroup/job/memory.swap.current", "0\n");
  EXPECT_TRUE(fits_128_mib());
  root.write("sys/fs/cgroup/job/memory.swap.max", std::to_string(100 * mib) + "\n");
  EXPECT_FALSE(fits_128_mib());
  root.write("sys/fs/cgroup/job/memory.swap.max", std::to_string(400 * mib) + "\n");
  root.write("sys/fs/cgroup/job/memory.swap.current", std::to_string(300 * mib) + "\n");
  EXPECT_FALSE(fits_128_mib());
  // Version 1: within the group's limit of memory and swap together.
  root.write("proc/self/cgroup", "4:memory:/job1\n");
  const std::string v1 = "sys/fs/cgroup/memory/job1/";
  root.write(v1 + "memory.limit_in_bytes", "1073741824\n");
  root.write(v1 + "memory.usage_in_bytes", "1073741824\n");
  root.write(v1 + "memory.stat", "total_inactive_file 0\ntotal_active_file 0\n");
  EXPECT_TRUE(fits_128_mib());
  root.write(v1 + "memory.memsw.usage_in_bytes", "1073741824\n");
  root.write(v1 + "memory.memsw.limit_in_bytes", std::to_string(1024 * mib + 200 * mib) + "\n");
  EXPECT_TRUE(fits_128_mib());
  root.write(v1 + "memory.memsw.limit_in_bytes", std::to_string(1024 * mib + 100 * mib) + "\n");
  EXPECT_FALSE(fits_128_mib());
  root.write(v1 + "memory.memsw.limit_in_bytes", "9223372036854771712\n");
  EXPECT_TRUE(fits_128_mib());
  std::filesystem::remove(root.path() / "proc/meminfo");
  root.write("proc/self/cgroup", "0::/job\n");
  std::filesystem::remove(root.path() / "sys/fs/cgroup/job/memory.swap.max");
  std::filesystem::remove(root.path() / "sys/fs/cgroup/job/memory.swap.current");

  // After a refusal the room comes back as soon as the group has it again.
  group_v2("/job", "1073741824", 1000 * mib, "anon 1\n");
  EXPECT_FALSE(fits_128_mib());
  group_v2("/job", "1073741824", 100 * mib, "anon 1\n");
  EXPECT_TRUE(fits_128_mib());
}

TEST_F(MemoryGuardFiles, TheSmallestRoomDecidesAndTheMessageNamesItsLimit) {
  struct Case {
    long long machine_mib;
    long long group_left_mib;
    const char* words;
  };
  const Case cases[] = {
      {100, 900, "MB this machine can still give the run."},
      {5000, 100, "MB the memory limit of control group /a/b still leaves the run."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    machine(c.machine_mib * 1024);
    group_v2("/a/b", "1073741824", (1024 - c.group_left_mib) << 20, "anon 1\n");
    sim_messages_reset();
    EXPECT_FALSE(mem_check_count("N", 16LL << 20, 8));
    const auto& e = sim_messages().sim_errors;
    ASSERT_EQ(e.msg_count(), 1);
    EXPECT_NE(e.text(1).find(c.words), std::string::npos) << e.text(1);
    EXPECT_EQ(e.text(1).rfind("N = 16777216 needs 128 MB of storage, more than the ", 0), 0u) << e.text(1);
  }
  sim_messages_reset();
}

TEST_F(MemoryGuardFiles, ARefusedAllocationNamesTheFileBeingRead) {
  // A group with nothing left refuses a large block; the error report names the file: the
  // running package's own, else the one of the last line read while the input is read, else
  // none.
  group_v2("/job", "1073741824", 1073741824, "anon 1073741824\n");
  root.write("pkg.wel", "BEGIN OPTIONS\nEND OPTIONS\n");
  root.write("sub.tab", "BEGIN DIMENSIONS\n");
  ASSERT_EQ(unit_open(1001, "pkg.wel", "FORMATTED", "SEQUENTIAL", "OLD", "READ"), 0);
  ASSERT_EQ(unit_open(1002, "sub.tab", "FORMATTED", "SEQUENTIAL", "OLD", "READ"), 0);
  std::string line;
  unit_read_record(1001, line);
  unit_read_record(1002, line);
  struct Case {
    const char* label;
    bool reading_input;
    int package_unit;
    const char* file;  // "" for none
  };
  const Case cases[] = {
      {"in a package's phase", false, 1001, "pkg.wel"},
      {"reading the input", true, 0, "sub.tab"},
      {"in a package's phase while reading", true, 1001, "pkg.wel"},
      {"after the input is read", false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    sim_messages_reset();
    stop_set_reading_input(c.reading_input);
    Array1<double> large;
    {
      ActivityScope scope(phase::reading_input, owner::model, "GWF_1", c.package_unit ? "WEL-1" : nullptr,
                          c.package_unit);
      EXPECT_NE(stop_message([&] { mem_allocate(large, 10 << 20, "LARGE", "GWF_1"); }).find("control group /job"),
                std::string::npos);
    }
    const auto& u = sim_messages().sim_unit_errors;
    if (*c.file) {
      ASSERT_EQ(u.msg_count(), 1);
      EXPECT_EQ(u.text(1), std::string("ERROR OCCURRED WHILE READING FILE '") + c.file + "'");
    } else {
      EXPECT_EQ(u.msg_count(), 0);
    }
  }
  stop_set_reading_input(false);
}

TEST_F(MemoryManagerTest, PathsAndAddresses) {
  EXPECT_EQ(create_mem_path("GWF_1  "), "GWF_1");
  EXPECT_EQ(create_mem_path("ABCDEFGHIJKLMNOP", "QRSTUVWXYZABCDEF").size(), 33u);
  EXPECT_EQ(create_mem_address("GWF_1/NPF", "K11"), "GWF_1/NPF/K11");
  struct Case {
    const char* path;
    const char* component;
    const char* sub;
  };
  for (const Case& c : {Case{"SLN_1", "SLN_1", ""}, Case{"GWF_1/NPF", "GWF_1", "NPF"}, Case{"A/B/C", "A/B", "C"}}) {
    std::string comp, sub;
    split_mem_path(c.path, comp, sub);
    EXPECT_EQ(comp, c.component) << c.path;
    EXPECT_EQ(sub, c.sub) << c.path;
  }
  std::string p, n;
  EXPECT_TRUE(split_mem_address("GWF_1/NPF/K11", p, n));
  EXPECT_EQ(p, "GWF_1/NPF");
  EXPECT_EQ(n, "K11");
  EXPECT_FALSE(split_mem_address("K11", p, n));
  EXPECT_EQ(p, "");
  EXPECT_EQ(n, "");
  EXPECT_FALSE(split_mem_address("GWF_1/", p, n));
}

TEST_F(MemoryManagerTest, LookupIgnoresTrailingBlanksNotCase) {
  Array1<double> k1, k2;
  mem_allocate(k1, 4, "K11", "GWF_1/NPF");
  mem_allocate(k2, 4, "K11", "GWF_1/NPF");  // a second record of the same name
  EXPECT_EQ(mem_state().memory_list.memlist_count(), 2);
  Array1<double> v;
  mem_setptr(v, "K11   ", "GWF_1/NPF  ");
  EXPECT_EQ(v.data(), k1.data());  // the first registered
  EXPECT_EQ(record("k11", "GWF_1/NPF"), nullptr);
  EXPECT_EQ(record("K11", "GWF_1"), nullptr);
  EXPECT_TRUE(sim_messages().sim_errors.msg_count() == 0);  // the lookup without check stores nothing
  EXPECT_EQ(stop_message([&] { mem_setptr(v, "k11", "GWF_1/NPF"); }),
            "Programming error in memory manager. Variable 'k11' in 'GWF_1/NPF' cannot be assigned because it does "
            "not exist in memory manager.");
}

TEST_F(MemoryManagerTest, PointerOfAnotherKindOrRankIsAProgrammingError) {
  double* d = nullptr;
  Array2<int> t;
  mem_allocate(d, "DELT", "TDIS");
  mem_allocate(t, 3, 4, "ITAB", "GWF_1");
  const std::string want_d =
      "Programming error in memory manager. Variable 'DELT' in 'TDIS' is stored as DOUBLE and cannot be assigned "
      "to a pointer of another kind or rank.";
  int* ip = nullptr;
  EXPECT_EQ(stop_message([&] { mem_setptr(ip, "DELT", "TDIS"); }), want_d);
  Array1<int> a1;
  EXPECT_EQ(stop_message([&] { mem_setptr(a1, "ITAB", "GWF_1"); }),
            "Programming error in memory manager. Variable 'ITAB' in 'GWF_1' is stored as INTEGER (3,4) and cannot "
            "be assigned to a pointer of another kind or rank.");
  Array2<double> d2;
  EXPECT_NE(stop_message([&] { mem_reallocate(d2, 2, 2, "ITAB", "GWF_1"); }).find("INTEGER (3,4)"), std::string::npos);
  EXPECT_EQ(t.size(), 12);  // nothing changed
}

TEST_F(MemoryManagerTest, ReallocationKeepsLeadingValues) {
  Array1<int> a;
  mem_allocate(a, 0, "IA", "GWF_1/CON");
  mem_reallocate(a, 10, "IA", "GWF_1/CON");
  EXPECT_EQ(mem_get_element_count("IA", "GWF_1/CON"), 10);
  EXPECT_EQ(mem_state().total_int, 10);
  for (int i = 1; i <= 10; ++i) a(i) = i;
  mem_reallocate(a, 12, "IA", "GWF_1/CON");  // grow
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(a(i), i);
  mem_reallocate(a, 4, "IA", "GWF_1/CON");  // shrink
  ASSERT_EQ(a.size(), 4);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(a(i), i);
  const MemoryType* mt = record("IA", "GWF_1/CON");
  EXPECT_EQ(mt->reallocation_count, 3);
  EXPECT_EQ(mt->type_text, "INTEGER (4)");
  EXPECT_EQ(mem_state().total_int, 4);
  Array1<int> seen;
  mem_setptr(seen, "IA", "GWF_1/CON");
  EXPECT_EQ(seen.data(), a.data());

  Array2<double> t;
  mem_allocate(t, 2, 3, "TAB", "GWF_1/SFR");
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) t(j, i) = 10 * j + i;
  mem_reallocate(t, 4, 5, "TAB", "GWF_1/SFR");
  ASSERT_EQ(t.size1(), 4);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(t(j, i), 10 * j + i) << j << "," << i;
  EXPECT_EQ(mem_get_type_text("TAB", "GWF_1/SFR"), "DOUBLE (4,5)");
  EXPECT_EQ(mem_state().total_dbl, 20);
  // Shrinking copies only what both shapes hold.
  mem_reallocate(t, 1, 2, "TAB", "GWF_1/SFR");
  EXPECT_EQ(t(1, 1), 11);
  EXPECT_EQ(t(1, 2), 12);
  EXPECT_EQ(mem_state().total_dbl, 2);
  EXPECT_EQ(record("TAB", "GWF_1/SFR")->reallocation_count, 2);
  mem_deallocate(t);
  mem_deallocate(a);
}

TEST_F(MemoryManagerTest, TextArrayReallocationKeepsTexts) {
  Array1<std::string> aux;
  mem_allocate(aux, 16, 0, "AUXNAME", "GWF_1/WEL");
  mem_reallocate(aux, 16, 3, "AUXNAME", "GWF_1/WEL");
  ASSERT_EQ(aux.size(), 3);
  EXPECT_EQ(aux(3), std::string(16, ' '));
  EXPECT_EQ(mem_get_element_count("AUXNAME", "GWF_1/WEL"), 48);
  EXPECT_EQ(mem_get_type_text("AUXNAME", "GWF_1/WEL"), "STRING LEN=16 (3)");
  aux(1) = "CONC";
  aux(2) = "TEMP";
  mem_reallocate(aux, 16, 4, "AUXNAME", "GWF_1/WEL");
  EXPECT_EQ(rtrim(aux(1)), "CONC");
  EXPECT_EQ(rtrim(aux(2)), "TEMP");
  EXPECT_EQ(aux(4), std::string(16, ' '));
  EXPECT_EQ(mem_state().total_char, 64);
  mem_deallocate(aux, "AUXNAME", "GWF_1/WEL");
}

TEST_F(MemoryManagerTest, ReassignmentSharesWithoutFreeingTheTarget) {
  const std::string path = "GWF_1/NPF";
  Array1<double> k11, k22;
  mem_allocate(k11, 100, "K11", path);
  mem_allocate(k22, 100, "K22", path);
  for (int i = 1; i <= 100; ++i) k11(i) = i;
  EXPECT_EQ(mem_state().total_dbl, 200);
  mem_reassignptr(k22, "K22", path, "K11", path);
  EXPECT_EQ(mem_state().total_dbl, 100);
  EXPECT_EQ(k22.data(), k11.data());
  EXPECT_EQ(k22(5), 5.0);
  const MemoryType* mt = record("K22", path);
  EXPECT_FALSE(mt->owned);
  EXPECT_EQ(mt->element_count, 100);
  EXPECT_EQ(mt->type_text, "DOUBLE (100)");
  EXPECT_EQ(mt->associated_name, "K11");
  EXPECT_EQ(mt->associated_path, path);
  Array1<double> v;
  mem_setptr(v, "K22", path);
  EXPECT_EQ(v.data(), k11.data());
  // Forgetting K22 frees nothing; K11 still holds its values; K11 frees the storage once.
  mem_deallocate(k22, "K22", path);
  EXPECT_EQ(k11(100), 100.0);
  mem_deallocate(k11);
  EXPECT_EQ(k11.data(), nullptr);
}

TEST_F(MemoryManagerTest, ReassignmentEdgeCasesNeverFreeSharedStorage) {
  const std::string path = "GWT_1/DSP";
  Array1<double> alh, alv, ath1, ath2, atv, none;
  mem_allocate(alh, 5, "ALH", path);
  mem_allocate(alv, 0, "ALV", path);
  mem_allocate(ath1, 5, "ATH1", path);
  mem_allocate(ath2, 5, "ATH2", path);
  mem_allocate(atv, 5, "ATV", path);
  for (int i = 1; i <= 5; ++i) ath2(i) = 2.0 * i;
  // An empty array re-pointed: nothing released, totals unchanged.
  mem_reassignptr(alv, "ALV", path, "ALH", path);
  EXPECT_EQ(mem_state().total_dbl, 20);
  EXPECT_EQ(mem_get_element_count("ALV", path), 5);
  // At itself: nothing changes.
  mem_reassignptr(alh, "ALH", path, "ALH", path);
  EXPECT_TRUE(record("ALH", path)->owned);
  EXPECT_EQ(mem_state().total_dbl, 20);
  // ATV shares ATH2; ATH2 then re-pointed at ATH1 keeps its old storage alive for ATV.
  mem_reassignptr(atv, "ATV", path, "ATH2", path);
  mem_reassignptr(ath2, "ATH2", path, "ATH1", path);
  EXPECT_EQ(atv(3), 6.0);
  EXPECT_EQ(ath2.data(), ath1.data());
  // Re-pointing a record that does not own its storage frees nothing.
  mem_reassignptr(atv, "ATV", path, "ATH1", path);
  EXPECT_EQ(mem_state().total_dbl, 15);
  // A failed target lookup leaves the variable as it was.
  EXPECT_NE(stop_message([&] { mem_reassignptr(ath1, "ATH1", path, "NOPE", path); }).find("'NOPE'"), std::string::npos);
  EXPECT_TRUE(record("ATH1", path)->owned);
  for (auto* n : {"ALV", "ATH2", "ATV"}) mem_deallocate(none, n, path);
  mem_deallocate(alh);
  mem_deallocate(ath1);
}

TEST_F(MemoryManagerTest, RegisteredSlicesAreNeverFreed) {
  Array1<double> x;
  mem_allocate(x, 10, "X", "SLN_1");
  for (int i = 1; i <= 10; ++i) x(i) = i;
  Array1<double> slice(x.data() + 4, 6);
  mem_register(slice, "X", "GWF_2", "X", "SLN_1");
  const MemoryType* mt = record("X", "GWF_2");
  EXPECT_FALSE(mt->owned);
  EXPECT_EQ(mt->type_text, "DOUBLE (6)");
  EXPECT_EQ(mt->associated_path, "SLN_1");
  EXPECT_EQ(mem_state().total_dbl, 10);
  // Reallocating the slice gives it storage of its own and leaves the solution's untouched.
  Array1<double> mx = slice;
  mem_reallocate(mx, 8, "X", "GWF_2");
  EXPECT_EQ(mx(1), 5.0);
  EXPECT_EQ(mx(6), 10.0);
  EXPECT_TRUE(record("X", "GWF_2")->owned);
  EXPECT_EQ(mem_state().total_dbl, 18);
  EXPECT_EQ(x(5), 5.0);
  mem_deallocate(mx, "X", "GWF_2");
  Array1<double> s2(x.data() + 2, 3);
  mem_register(s2, "HEAD", "GWF_2/MAW", "X", "SLN_1");
  mem_deallocate(s2, "HEAD", "GWF_2/MAW");
  EXPECT_EQ(s2.data(), nullptr);
  EXPECT_EQ(x(3), 3.0);
  mem_deallocate(x);
}

TEST_F(MemoryManagerTest, CopiesAreSeparateStorage) {
  Array1<int> src;
  mem_allocate(src, 5, "IBOUND", "GWF_1");
  for (int i = 1; i <= 5; ++i) src(i) = i;
  Array1<int> copy;
  mem_copyptr(copy, "IBOUND", "GWF_1", "GWF_1/COPY");
  EXPECT_EQ(mem_state().total_int, 10);
  EXPECT_NE(copy.data(), src.data());
  copy(1) = 99;
  EXPECT_EQ(src(1), 1);
  src(2) = -2;
  EXPECT_EQ(copy(2), 2);
  EXPECT_EQ(mem_get_element_count("IBOUND", "GWF_1/COPY"), 5);
  EXPECT_TRUE(record("IBOUND", "GWF_1/COPY")->owned);
  // Without a copy path: the caller's alone, freed by the caller.
  Array2<double> t;
  mem_allocate(t, 3, 4, "T", "GWF_1");
  t(3, 4) = 34.0;
  Array2<double> mine;
  mem_copyptr(mine, "T", "GWF_1");
  EXPECT_EQ(mine(3, 4), 34.0);
  EXPECT_EQ(mem_state().memory_list.memlist_count(), 3);
  EXPECT_EQ(mem_state().total_dbl, 12);
  mem_deallocate(mine);
  Array2<double> t2;
  mem_copyptr(t2, "T", "GWF_1", "GWF_2");
  EXPECT_EQ(mem_get_type_text("T", "GWF_2"), "DOUBLE (3,4)");
  EXPECT_EQ(t2(3, 4), 34.0);
  // Into the caller's own array.
  Array1<double> d;
  mem_allocate(d, 6, "D", "GWF_1");
  for (int i = 1; i <= 6; ++i) d(i) = i;
  std::vector<double> buf(10, -1.0);
  Array1<double> into(buf.data(), 10);
  mem_copy_dbl1d(into, "D", "GWF_1");
  EXPECT_EQ(buf[5], 6.0);
  EXPECT_EQ(buf[6], -1.0);
  Array1<double> small(buf.data(), 3);
  EXPECT_NE(stop_message([&] { mem_copy_dbl1d(small, "D", "GWF_1"); }).find("holds 6 values"), std::string::npos);
}

TEST_F(MemoryManagerTest, DeallocationErrors) {
  std::vector<int> outside(10, 0);
  Array1<int> stray(outside.data(), 10);
  EXPECT_EQ(stop_message([&] { mem_deallocate(stray); }), "programming error in deallocate_int1d");
  Array1<int> empty;
  mem_deallocate(empty);  // an empty array that no record refers to: nothing reported
  int* i = nullptr;
  mem_allocate(i, "I", "X");
  int* keep = i;
  mem_deallocate(i);
  EXPECT_EQ(stop_message([&] { mem_deallocate(keep); }), "Programming error in deallocate_int.");
  bool* b = nullptr;
  bool lone = false;
  b = &lone;
  EXPECT_EQ(stop_message([&] { mem_deallocate(b); }), "programming error in deallocate_logical");
  std::string text;
  std::string* ts = &text;
  EXPECT_EQ(stop_message([&] { mem_deallocate(ts, "T", "X"); }), "Programming error in deallocate_str.");
  Array1<std::string> ta(&text, 1);
  EXPECT_EQ(stop_message([&] { mem_deallocate(ta, "T", "X"); }),
            "Programming error in deallocate_str1d. Variable 'T' in 'X' is not present in the memory manager but is "
            "associated.");
  // By name twice: the second finds nothing to free.
  Array3<double> c;
  mem_allocate(c, 2, 2, 2, "C", "X");
  Array3<double> c2 = c;
  mem_deallocate(c, "C", "X");
  mem_deallocate(c2, "C", "X");
  EXPECT_EQ(c2.data(), nullptr);
}

TEST_F(MemoryManagerTest, FinalReleaseDiscardsRecords) {
  Array1<double> a;
  mem_allocate(a, 3, "A", "SLN_1");
  mem_deallocate(a);
  mem_da();
  EXPECT_EQ(mem_state().memory_list.memlist_count(), 0);
  EXPECT_EQ(record("A", "SLN_1"), nullptr);
  mem_allocate(a, 3, "A", "SLN_1");
  mem_deallocate(a);
  sim_store_error("left over");
  EXPECT_EQ(stop_message([] { mem_da(); }), "Could not clear memory list.");
  EXPECT_EQ(mem_state().memory_list.memlist_count(), 0);
}

// ---- usage report ---------------------------------------------------------------------------

std::string pad(std::string_view s, std::size_t w) {
  return fixed_len(s, w);
}
std::string rjust(std::string_view s, std::size_t w) {
  return std::string(w - s.size(), ' ') + std::string(s);
}
std::string dashes(std::size_t w) {
  return " " + std::string(w, '-');
}
// One table line: the first cell left-aligned in w, then the cells, blank-separated.
std::string row(std::string_view first, std::size_t w, const std::vector<std::string>& cells) {
  std::string l = " " + pad(first, w);
  for (const auto& c : cells) l += " " + c;
  return l;
}

class MemoryReportTest : public test::CleanRun {
 protected:
  // Sets the option (when given) and writes the report to a listing file; returns its lines.
  std::vector<std::string> report(std::string_view option = "") {
    test::TempDir dir;
    EXPECT_EQ(unit_open(1001, "mfsim.lst", "FORMATTED", "SEQUENTIAL", "REPLACE", "WRITE"), 0);
    if (!option.empty()) {
      std::string msg;
      mem_set_print_option(1001, option, msg);
      EXPECT_EQ(msg, "");
    }
    mem_write_usage(1001);
    unit_close(1001);
    return test::split_lines(dir.read("mfsim.lst"));
  }
  static std::vector<std::string> total_table(std::string_view unit, const std::vector<std::string>& cells) {
    std::vector<std::string> t = {"",
                                  " MEMORY MANAGER TOTAL STORAGE BY DATA TYPE, IN " + std::string(unit),
                                  dashes(31),
                                  " " + pad("", 15) + " " + "   ALLOCATED   ",
                                  " " + pad("DATA TYPE", 15) + " " + "    MEMORY     ",
                                  dashes(31)};
    const char* rows[] = {"Character", "Logical", "Integer", "Real", "Total"};
    for (int i = 0; i < 5; ++i) {
      if (i == 4) t.push_back(dashes(31));
      t.push_back(row(rows[i], 15, {cells[static_cast<std::size_t>(i)]}));
    }
    t.insert(t.end(), {dashes(31), "", ""});
    return t;
  }
};

TEST_F(MemoryReportTest, DetailedReportListsEveryRecord) {
  const std::string path = create_mem_path("GWF_1", "NPF");
  Array2<double> k;
  Array1<int> ib;
  mem_allocate(k, 3, 100, "K", path);
  mem_allocate(ib, 0, "IB", path);
  const auto det_row = [](std::string_view origin, std::string_view name, std::string_view type, std::string_view n,
                          std::string_view assoc) {
    return " " + pad(origin, 33) + " " + pad(name, 16) + " " + pad(type, 16) + " " + rjust(n, 20) + " " +
           pad(assoc, 50);
  };
  std::vector<std::string> want = {"    ALL SIMULATION MEMORY INFORMATION WILL BE WRITTEN.",
                                   "",
                                   " DETAILED INFORMATION ON VARIABLES STORED IN THE MEMORY MANAGER",
                                   dashes(139),
                                   " " + pad("ORIGIN", 33) + " " + pad("VARIABLE NAME", 16) + " " +
                                       pad("DATA TYPE", 16) + " " + rjust("NUMBER OF ITEMS", 20) + " " +
                                       pad("ASSOCIATED VARIABLE", 50),
                                   dashes(139),
                                   det_row("GWF_1/NPF", "K", "DOUBLE", "300", "--"),
                                   det_row("GWF_1/NPF", "IB", "INTEGER", "0", "--"),
                                   dashes(139),
                                   "",
                                   ""};
  const auto total = total_table(
      "KILOBYTES", {" 0.0000000     ", " 0.0000000     ", " 0.0000000     ", " 2.4000000     ", " 2.4000000     "});
  want.insert(want.end(), total.begin(), total.end());
  EXPECT_EQ(report("ALL"), want);
}

TEST_F(MemoryReportTest, DetailedReportShowsAssociations) {
  const std::string path = "GWF_1/NPF";
  Array1<double> k11, k22;
  mem_allocate(k11, 100, "K11", path);
  mem_allocate(k22, 100, "K22", path);
  mem_reassignptr(k22, "K22", path, "K11", path);
  std::vector<double> outside(50);
  mem_register(Array1<double>(outside.data(), 50), "HEAD", "GWF_1/MAW", "X", "GWF_1");
  const auto lines = report("ALL");
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[7], " " + pad(path, 33) + " " + pad("K22", 16) + " " + pad("DOUBLE", 16) + " " + rjust("100", 20) +
                          " " + pad("GWF_1/NPF/K11", 50));
  EXPECT_EQ(lines[8], " " + pad("GWF_1/MAW", 33) + " " + pad("HEAD", 16) + " " + pad("DOUBLE", 16) + " " +
                          rjust("50", 20) + " " + pad("GWF_1/X", 50));
  // The real total dropped by the size of K22: 100 doubles, 800 bytes.
  EXPECT_EQ(lines[lines.size() - 6], " " + pad("Real", 15) + " " + " 800.00000     ");
  mem_deallocate(k22, "K22", path);
  mem_deallocate(k11);
}

TEST_F(MemoryReportTest, SummaryByExactComponent) {
  std::string* title = nullptr;
  mem_allocate(title, 100, "TITLE", "MODEL1");
  for (int i = 1; i <= 10; ++i) {
    bool* b = nullptr;
    mem_allocate(b, "L" + std::to_string(i), "MODEL1");
  }
  Array1<int> ia, ib;
  Array1<double> x;
  mem_allocate(ia, 150, "IA", "MODEL1/DIS");
  mem_allocate(ib, 50, "IB", "MODEL10");
  mem_allocate(x, 50, "X", "MODEL10/NPF");
  mem_register(Array1<double>(x.data(), 20), "X", "MODEL1", "X", "MODEL10/NPF");  // not owned: not counted
  const auto lines = report("SUMMARY");
  const std::string heading = " " + pad("COMPONENT", 20) + " " + "   CHARACTER   " + " " + "    LOGICAL    " + " " +
                              "    INTEGER    " + " " + "     REAL      " + " " + "     TOTAL     ";
  std::vector<std::string> want = {
      "    A SUMMARY OF SIMULATION MEMORY INFORMATION WILL BE WRITTEN.",
      "",
      " SUMMARY INFORMATION ON VARIABLES STORED IN THE MEMORY MANAGER, IN KILOBYTES",
      dashes(100),
      heading,
      dashes(100),
      row("MODEL1", 20,
          {" 0.10000000    ", " 4.00000000E-02", " 0.60000000    ", " 0.0000000     ", " 0.74000000    "}),
      row("MODEL10", 20,
          {" 0.0000000     ", " 0.0000000     ", " 0.20000000    ", " 0.40000000    ", " 0.60000000    "}),
      dashes(100),
      "",
      ""};
  // 100 characters, 10 logical values, 200 integers and 50 doubles: 1340 bytes.
  const auto total = total_table(
      "KILOBYTES", {" 0.10000000    ", " 4.00000000E-02", " 0.80000000    ", " 0.40000000    ", " 1.3400000     "});
  want.insert(want.end(), total.begin(), total.end());
  EXPECT_EQ(lines, want);
}

TEST_F(MemoryReportTest, WithoutOptionOnlyTheTotals) {
  int* i = nullptr;
  mem_allocate(i, "I", "SLN_1");
  mem_deallocate(i);  // deallocated storage still counts
  EXPECT_EQ(report(), total_table("BYTES", {" 0.0000000     ", " 0.0000000     ", " 4.0000000     ", " 0.0000000     ",
                                            " 4.0000000     "}));
  const auto none = report("NONE");
  EXPECT_EQ(none.front(), "    LIMITED MEMORY INFORMATION WILL BE WRITTEN.");
  EXPECT_EQ(none.size(), 1 + total_table("BYTES", {"", "", "", "", ""}).size());
}

TEST_F(MemoryReportTest, UnknownOptionIsReturnedAndChangesNothing) {
  test::TempDir dir;
  ASSERT_EQ(unit_open(1001, "mfsim.lst", "FORMATTED", "SEQUENTIAL", "REPLACE", "WRITE"), 0);
  std::string msg;
  mem_set_print_option(1001, "SUMMARY", msg);
  mem_set_print_option(1001, "FULL", msg);
  EXPECT_EQ(msg, "Unknown memory print option 'FULL.");
  EXPECT_EQ(mem_state().mem_print_option, 1);
  msg.clear();
  mem_set_print_option(1001, "all", msg);  // letter case counts
  EXPECT_EQ(msg, "Unknown memory print option 'all.");
  unit_close(1001);
  EXPECT_EQ(test::split_lines(dir.read("mfsim.lst")),
            std::vector<std::string>{"    A SUMMARY OF SIMULATION MEMORY INFORMATION WILL BE WRITTEN."});
  // The options reader stores the message and the run ends with status 2.
  EXPECT_EQ(stop_message([&] { sim_store_error(msg, true); }), msg);
}

TEST(MemoryUnits, DecimalBoundaries) {
  struct Case {
    double bytes;
    const char* unit;
    double fact;
  };
  for (const Case& c :
       {Case{0, "BYTES", 1}, Case{999, "BYTES", 1}, Case{1000, "KILOBYTES", 1e-3}, Case{999999, "KILOBYTES", 1e-3},
        Case{1e6, "MEGABYTES", 1e-6}, Case{1e9, "GIGABYTES", 1e-9}, Case{5e12, "GIGABYTES", 1e-9}}) {
    double fact = 0;
    std::string unit;
    mem_units(c.bytes, fact, unit);
    EXPECT_EQ(unit, c.unit) << c.bytes;
    EXPECT_EQ(fact, c.fact) << c.bytes;
  }
}

}  // namespace
}  // namespace qv
