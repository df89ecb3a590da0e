#include "utilities/memory/memory_manager.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "utilities/constants.hpp"
#include "utilities/general.hpp"
#include "utilities/run_limits.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/table.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// One block of storage the manager allocated. An orphan block is a copy handed to a caller
// without a record (mem_copyptr without a copy path).
struct Block {
  std::size_t bytes;  // the extent of the block
  void (*del)(void*, std::size_t bytes);
  bool orphan;
  std::size_t held;  // the bytes it holds, its elements' own storage included
};

template <class T>
void delete_block(void* p, std::size_t /*bytes*/) {
  if constexpr (std::is_trivial_v<T>)
    std::free(p);
  else
    delete[] static_cast<T*>(p);
}

// Large blocks of plain values are mapped from the system directly. The C heap would give
// them from memory it took back after a free (its threshold for mapping follows the largest
// block freed so far), and would then clear them with a write of every page: a block never
// written would cost its memory in full, and asking for its pages in one request
// (mem_populate) would find them already taken one trap at a time. A fresh mapping is zeroed
// by the system and takes its pages only as they are written.
// Each block starts at its own offset into its first page, a step of a few cache lines from
// the last one: blocks that all started at one offset would be read and written in step by the
// solver's loops and would fall on the same cache sets.
constexpr std::size_t kMappedBytes = std::size_t{1} << 20;
constexpr std::size_t kPageBytes = 4096, kColourStep = 17 * 64;

std::size_t next_colour() {
  static std::size_t count = 0;
  return (count++ * kColourStep) % kPageBytes;
}

void* map_block(std::size_t bytes) {
  const std::size_t colour = next_colour();
  void* m = ::mmap(nullptr, bytes + colour, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return m == MAP_FAILED ? nullptr : static_cast<char*>(m) + colour;
}

void delete_mapped(void* p, std::size_t bytes) {
  const std::size_t colour = reinterpret_cast<std::uintptr_t>(p) % kPageBytes;
  ::munmap(static_cast<char*>(p) - colour, bytes + colour);
}

// The checkers of the sanitized build watch the C heap only: their builds keep every block there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapLargeBlocks = false;
#else
constexpr bool kMapLargeBlocks = true;
#endif

struct Registry {
  MemoryManagerState st;
  std::unordered_map<const void*, Block> blocks;
  std::size_t block_bytes = 0;  // the bytes of all blocks held
  // The bytes held when the guard last measured, lowered to what is held after a release: the
  // guard measures again once the blocks held have grown by 64 MiB from there.
  std::size_t measured_bytes = 0;
  std::unique_ptr<TableType> table;  // the report's table, one at a time
  ~Registry() { clear(); }
  void delete_records() {
    auto& ml = st.memory_list;
    for (int i = 1; i <= ml.memlist_count(); ++i) delete ml.memlist_get(i);
    ml.memlist_clear();
  }
  void clear() {
    delete_records();
    for (auto& [p, b] : blocks) b.del(const_cast<void*>(p), b.bytes);
    blocks.clear();
    block_bytes = 0;
    measured_bytes = 0;
    st.total_char = st.total_logical = st.total_int = st.total_dbl = 0;
    st.mem_print_option = 0;
    table.reset();
  }
};

Registry& reg() {
  static Registry r;
  return r;
}

[[noreturn]] void store_fatal(const std::string& msg) {
  sim_store_error(msg, true);
  util_stop_with_code(2);  // not reached: a terminating store ends the run
}

// Calls f(record) for every record in registration order; stops when f returns true.
template <class F>
MemoryType* find_record(F&& f) {
  auto& ml = reg().st.memory_list;
  const int n = ml.memlist_count();
  for (int i = 1; i <= n; ++i) {
    MemoryType* m = ml.memlist_get(i);
    if (m && f(*m)) return m;
  }
  return nullptr;
}

bool inside(const void* p, const void* lo, std::size_t bytes) {
  const auto a = reinterpret_cast<std::uintptr_t>(p), b = reinterpret_cast<std::uintptr_t>(lo);
  return a >= b && a < b + bytes;
}

// True when a record other than self refers into the block that starts at p.
bool shared_by_other(const MemoryType* self, const void* p) {
  auto it = reg().blocks.find(p);
  if (it == reg().blocks.end()) return false;
  return find_record([&](const MemoryType& m) {
           return &m != self && m.storage() && inside(m.storage(), p, it->second.bytes);
         }) != nullptr;
}

// Frees the block that starts at p, when the manager allocated it; every record that still
// referred into it forgets it, so that no record ever refers to freed storage.
void release_block(const void* p) {
  if (!p) return;
  auto it = reg().blocks.find(p);
  if (it == reg().blocks.end()) return;
  const std::size_t bytes = it->second.bytes;
  find_record([&](MemoryType& m) {
    if (m.storage() && inside(m.storage(), p, bytes)) m.clear_storage();
    return false;
  });
  it->second.del(const_cast<void*>(p), bytes);
  reg().block_bytes -= it->second.held;
  reg().measured_bytes = std::min(reg().measured_bytes, reg().block_bytes);
  reg().blocks.erase(it);
}

// ---- the memory guard -----------------------------------------------------------------------

// The folder that stands for "/" when the guard reads the system's files; empty in a run.
std::string& system_root() {
  static std::string root;
  return root;
}

// The text of a small system file under the system root (at most 64 KiB); nullopt when it
// cannot be read.
std::optional<std::string> read_system_file(const std::string& path) {
  const std::string full = system_root() + path;
  const int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;  // a stop request came: read on
    if (n <= 0 || text.size() > (std::size_t{64} << 10)) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

// The first number of a text; -1 when it starts with none (a limit of "max").
long long first_number(const std::string& text) {
  const char* b = text.c_str();
  char* end = nullptr;
  const unsigned long long v = std::strtoull(b, &end, 10);
  if (end == b || v > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return -1;
  return static_cast<long long>(v);
}

long long number_file(const std::string& path) {
  const auto text = read_system_file(path);
  return text ? first_number(*text) : -1;
}

// The number after the key that opens a line ("key value" or "key: value kB"); -1 when no
// line opens with it.
long long keyed_number(const std::string& text, std::string_view key) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t eol = std::min(text.find('\n', pos), text.size());
    const std::string_view line(text.data() + pos, eol - pos);
    if (line.size() > key.size() && line.substr(0, key.size()) == key &&
        (line[key.size()] == ' ' || line[key.size()] == '\t')) {
      const long long v = first_number(std::string(line.substr(key.size() + 1)));
      if (v >= 0) return v;
    }
    pos = eol + 1;
  }
  return -1;
}

// What the run may still take, and the limit that leaves it least.
struct Room {
  enum class Limit { none, machine, address_space, group };
  unsigned long long bytes = std::numeric_limits<unsigned long long>::max();
  Limit limit = Limit::none;
  std::string group;  // the control group whose limit it is
  void take(unsigned long long b, Limit l, std::string g = {}) {
    if (b >= bytes) return;
    bytes = b;
    limit = l;
    group = std::move(g);
  }
  // For the allocation error: "the size exceeds the memory available <under>".
  std::string under() const {
    switch (limit) {
      case Limit::address_space:
        return "under the address-space limit (ulimit -v)";
      case Limit::group:
        return "under the memory limit of control group " + group;
      default:
        return "on this machine";
    }
  }
  // For a count: "more than the N MB <leaves>".
  std::string leaves() const {
    switch (limit) {
      case Limit::address_space:
        return "the address-space limit (ulimit -v) still leaves the run";
      case Limit::group:
        return "the memory limit of control group " + group + " still leaves the run";
      default:
        return "this machine can still give the run";
    }
  }
};

// The path of the process's own group from /proc/self/cgroup: the line "0::<path>" (version 2)
// or the line whose controllers name "memory" (version 1). "/" when it is not told or names a
// place outside the folder the groups are seen in (a group namespace).
std::string own_group(const std::string& lines, bool v1) {
  std::size_t pos = 0;
  while (pos < lines.size()) {
    const std::size_t eol = std::min(lines.find('\n', pos), lines.size());
    const std::string line = lines.substr(pos, eol - pos);
    pos = eol + 1;
    const auto c1 = line.find(':');
    const auto c2 = c1 == std::string::npos ? std::string::npos : line.find(':', c1 + 1);
    if (c2 == std::string::npos) continue;
    const std::string controllers = line.substr(c1 + 1, c2 - c1 - 1);
    bool match = false;
    if (v1) {
      for (std::size_t b = 0; b <= controllers.size();) {
        const std::size_t e = std::min(controllers.find(',', b), controllers.size());
        if (controllers.compare(b, e - b, "memory") == 0) match = true;
        b = e + 1;
      }
    } else {
      match = line.compare(0, c1, "0") == 0 && controllers.empty();
    }
    if (!match) continue;
    std::string path = line.substr(c2 + 1);
    if (path.empty() || path[0] != '/' || path.find("/..") != std::string::npos) return "/";
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
  }
  return "/";
}

// The page cache of a group that the system takes back before it refuses the group memory: its
// file pages (active and inactive), from memory.stat; 0 when it does not tell.
long long group_file_cache(const std::string& dir, bool v1) {
  const auto stat = read_system_file(dir + "/memory.stat");
  if (!stat) return 0;
  // Version 1 gives the group with its children as total_*, the group alone without it.
  static constexpr std::array<const char*, 2> prefixes{"total_", ""};
  for (std::size_t k = v1 ? 0 : 1; k < prefixes.size(); ++k) {
    const std::string prefix = prefixes[k];
    const long long active = keyed_number(*stat, prefix + "active_file");
    const long long inactive = keyed_number(*stat, prefix + "inactive_file");
    if (active >= 0 || inactive >= 0) return std::max(active, 0LL) + std::max(inactive, 0LL);
  }
  return std::max(keyed_number(*stat, v1 ? "total_cache" : "file"), 0LL);
}

// The room under the memory limits of the process's own control group and of every group above
// it (a limit anywhere above holds the group too), for one version of the groups. A group at
// its limit moves pages to swap before it refuses memory: the machine's free swap adds to its
// room, within the group's own limit of swap (version 2) or of memory and swap (version 1).
void group_room(Room& room, bool v1, unsigned long long untouched, unsigned long long swap_free) {
  const std::string mount = v1 ? "/sys/fs/cgroup/memory" : "/sys/fs/cgroup";
  const auto lines = read_system_file("/proc/self/cgroup");
  std::string group = lines ? own_group(*lines, v1) : "/";
  for (;;) {
    const std::string dir = mount + (group == "/" ? "" : group);
    const long long limit = number_file(dir + (v1 ? "/memory.limit_in_bytes" : "/memory.max"));
    const long long usage = number_file(dir + (v1 ? "/memory.usage_in_bytes" : "/memory.current"));
    // Version 1 writes "no limit" as the largest page count in bytes, near 2^63.
    if (limit >= 0 && usage >= 0 && limit < (1LL << 62)) {
      const long long cache = group_file_cache(dir, v1);
      const long long used = std::max(usage - cache, 0LL);
      unsigned long long left = limit > used ? static_cast<unsigned long long>(limit - used) : 0ULL;
      unsigned long long swap = swap_free;
      if (v1) {
        const long long both = number_file(dir + "/memory.memsw.limit_in_bytes");
        const long long both_used = number_file(dir + "/memory.memsw.usage_in_bytes");
        if (both >= 0 && both_used >= 0 && both < (1LL << 62)) {
          const long long taken = std::max(both_used - cache, 0LL);
          const unsigned long long both_left = both > taken ? static_cast<unsigned long long>(both - taken) : 0ULL;
          swap = both_left > left ? std::min(swap, both_left - left) : 0ULL;
        }
      } else {
        const long long swap_max = number_file(dir + "/memory.swap.max");
        const long long swap_used = number_file(dir + "/memory.swap.current");
        if (swap_max >= 0 && swap_used >= 0)
          swap = std::min<unsigned long long>(
              swap, swap_max > swap_used ? static_cast<unsigned long long>(swap_max - swap_used) : 0ULL);
      }
      left += swap;
      room.take(left > untouched ? left - untouched : 0ULL, Room::Limit::group, group);
    }
    if (group == "/") break;
    const auto slash = group.rfind('/');
    group = slash == 0 ? "/" : group.substr(0, slash);
  }
}

// What the run may still take: the machine's available memory and free swap, within the room
// under the memory limits of the control groups it runs in and under its address-space limit.
// The machine and the groups count only the pages the run has used, so the blocks it holds but
// has not yet written (at most the blocks held less its resident pages) come off their room;
// the address-space limit counts every block held in full.
Room available_room() {
  Room room;
  long long size_pages = -1, resident_pages = -1;
  if (const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC); fd >= 0) {
    char buf[128];
    ssize_t n = -1;
    do {
      n = ::read(fd, buf, sizeof buf - 1);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n > 0) {
      buf[n] = '\0';
      char* end = nullptr;
      size_pages = static_cast<long long>(std::strtoull(buf, &end, 10));
      resident_pages = static_cast<long long>(std::strtoull(end, nullptr, 10));
    }
  }
  const auto page = static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
  const unsigned long long resident = resident_pages > 0 ? static_cast<unsigned long long>(resident_pages) * page : 0;
  const unsigned long long held = reg().block_bytes;
  const unsigned long long untouched = held > resident ? held - resident : 0;

  unsigned long long swap_free = 0;
  if (const auto meminfo = read_system_file("/proc/meminfo")) {
    const long long mem = keyed_number(*meminfo, "MemAvailable:");
    const long long swap = keyed_number(*meminfo, "SwapFree:");
    swap_free = static_cast<unsigned long long>(std::max(swap, 0LL)) * 1024ULL;
    if (mem >= 0) {
      const unsigned long long avail =
          (static_cast<unsigned long long>(mem) + static_cast<unsigned long long>(std::max(swap, 0LL))) * 1024ULL;
      room.take(avail > untouched ? avail - untouched : 0ULL, Room::Limit::machine);
    }
  }
  // Where the kernel's memory file cannot be read there is no figure of the machine's room
  // that counts its page cache as free (sysinfo's free memory leaves it out, and a machine full
  // of cache would refuse a run that fits): the machine's limit is then not weighed, only the
  // control groups' and the address space's.
  group_room(room, false, untouched, swap_free);
  group_room(room, true, untouched, swap_free);
  struct rlimit rl {};
  if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) {
    const unsigned long long size = size_pages > 0 ? static_cast<unsigned long long>(size_pages) * page : 0;
    room.take(rl.rlim_cur > size ? rl.rlim_cur - size : 0ULL, Room::Limit::address_space);
  }
  return room;
}

// Blocks and counts under this size are never refused by the guard: a run of small storage
// does not depend on what the system reports, and should the system itself refuse a small
// block, that is the allocation error of the block.
constexpr std::size_t kGuardBytes = std::size_t{64} << 20;

// The room the guard measured when it refuses `bytes` of new storage; nullopt when they fit.
std::optional<Room> measure(std::size_t bytes) {
  reg().measured_bytes = reg().block_bytes;
  Room room = available_room();
  if (bytes <= room.bytes) return std::nullopt;
  return room;
}

// A count's storage: measured from 64 MiB on.
std::optional<Room> refused(std::size_t bytes) {
  if (bytes < kGuardBytes) return std::nullopt;
  return measure(bytes);
}

// A new block: measured from 64 MiB on, and whatever its size once the blocks held have grown
// by 64 MiB since the last measurement, so that a run of many small blocks that outgrows its
// limit gets the allocation error, not the system's end of the process. One measurement per
// 64 MiB of growth keeps its cost off the allocations of the hot paths.
std::optional<Room> refused_block(std::size_t bytes) {
  const Registry& r = reg();
  if (bytes < kGuardBytes && r.block_bytes + bytes < r.measured_bytes + kGuardBytes) return std::nullopt;
  return measure(bytes);
}

// extra: bytes each element holds outside the block (the characters of a long text).
template <class T>
T* new_block(long long n, std::string_view name, std::string_view path, bool orphan = false, std::size_t extra = 0) {
  if (n <= 0) return nullptr;
  if (n > std::numeric_limits<int>::max())
    mem_store_alloc_error(name, path, 1, n, "the size exceeds the largest array");
  const std::size_t bytes = sizeof(T) * static_cast<std::size_t>(n);
  const std::size_t held = bytes + extra * static_cast<std::size_t>(n);
  // The storage is filled at once, so a size from input that the machine cannot give would have
  // the system end the process without a word; it is refused here with the allocation error,
  // before anything is touched.
  if (const auto room = refused_block(held))
    mem_store_alloc_error(name, path, 1, n, "the size exceeds the memory available " + room->under());
  T* p = nullptr;
  void (*del)(void*, std::size_t) = &delete_block<T>;
  if constexpr (std::is_trivial_v<T>) {
    // Zeroed by the system: a large block costs its pages only as they are used.
    if (kMapLargeBlocks && bytes >= kMappedBytes) {
      if (void* m = map_block(bytes)) {
        p = static_cast<T*>(m);
        del = &delete_mapped;
      }
    }
    if (!p) p = static_cast<T*>(std::calloc(static_cast<std::size_t>(n), sizeof(T)));
    if (!p) mem_store_alloc_error(name, path, 1, n, std::bad_alloc().what());
  } else {
    try {
      p = new T[static_cast<std::size_t>(n)]();
    } catch (const std::bad_alloc& e) {
      mem_store_alloc_error(name, path, 1, n, e.what());
    }
  }
  reg().blocks.emplace(p, Block{bytes, del, orphan, held});
  reg().block_bytes += held;
  return p;
}

std::string* new_texts(long long n, int ilen, std::string_view name, std::string_view path) {
  // Texts longer than the string's own buffer keep their characters on the heap.
  const std::size_t chars = ilen >= static_cast<int>(sizeof(std::string)) / 2 ? static_cast<std::size_t>(ilen) + 1 : 0;
  std::string* p = new_block<std::string>(n, name, path, false, chars);
  for (long long i = 0; i < n; ++i) p[i].assign(static_cast<std::size_t>(std::max(ilen, 0)), ' ');
  return p;
}

void check_name_path(std::string_view name, std::string_view path) {
  mem_check_length(name, LENVARNAME, "variable");
  // A cut path would collide with another one, so a long path is an error as a long name is.
  mem_check_length(path, LENMEMPATH, "memory path");
}

MemoryType* new_record(std::string_view name, std::string_view path, MemKind kind, std::string type_text,
                       long long count) {
  auto* mt = new MemoryType;
  mt->name = rtrim(name);
  mt->mem_path = rtrim(path);
  mt->kind = kind;
  mt->type_text = std::move(type_text);
  mt->element_count = static_cast<int>(count);
  reg().st.memory_list.memlist_add(mt);
  return mt;
}

MemoryType* lookup(std::string_view name, std::string_view path) {
  MemoryType* mt = nullptr;
  bool found = false;
  mem_get_record(name, path, mt, found, true);
  return mt;
}

// A pointer of one kind or rank must never silently take a variable of another.
void check_kind(const MemoryType& mt, MemKind kind) {
  if (mt.kind == kind) return;
  store_fatal("Programming error in memory manager. Variable '" + mt.name + "' in '" + mt.mem_path + "' is stored as " +
              mt.type_text + " and cannot be assigned to a pointer of another kind or rank.");
}

// ---- kinds --------------------------------------------------------------------------------

using Ext = std::array<int, 3>;

template <class T>
Ext extents(const Array1<T>& a) {
  return {a.size(), 1, 1};
}
template <class T>
Ext extents(const Array2<T>& a) {
  return {a.size1(), a.size2(), 1};
}
template <class T>
Ext extents(const Array3<T>& a) {
  return {a.size1(), a.size2(), a.size3()};
}
template <class T>
void set_view(Array1<T>& a, T* p, const Ext& e) {
  a.reset(p, e[0]);
}
template <class T>
void set_view(Array2<T>& a, T* p, const Ext& e) {
  a.reset(p, e[0], e[1]);
}
template <class T>
void set_view(Array3<T>& a, T* p, const Ext& e) {
  a.reset(p, e[0], e[1], e[2]);
}

template <class V>
struct Kind;

#define QV_ARRAY_KIND(VIEW, ELEM, RANK, KIND, FIELD, WORD, TOTAL, ERR) \
  template <>                                                          \
  struct Kind<VIEW> {                                                  \
    using T = ELEM;                                                    \
    static constexpr int rank = RANK;                                  \
    static constexpr MemKind kind = MemKind::KIND;                     \
    static constexpr const char* word = WORD;                          \
    static constexpr const char* dealloc_error = ERR;                  \
    static VIEW& ref(MemoryType& m) { return m.FIELD; }                \
    static long long& total() { return reg().st.TOTAL; }               \
  };
QV_ARRAY_KIND(Array1<int>, int, 1, int1d, int1d, "INTEGER", total_int, "programming error in deallocate_int1d")
QV_ARRAY_KIND(Array2<int>, int, 2, int2d, int2d, "INTEGER", total_int, "programming error in deallocate_int2d")
QV_ARRAY_KIND(Array3<int>, int, 3, int3d, int3d, "INTEGER", total_int, "programming error in deallocate_int3d")
QV_ARRAY_KIND(Array1<double>, double, 1, dbl1d, dbl1d, "DOUBLE", total_dbl, "programming error in deallocate_dbl1d")
QV_ARRAY_KIND(Array2<double>, double, 2, dbl2d, dbl2d, "DOUBLE", total_dbl, "programming error in deallocate_dbl2d")
QV_ARRAY_KIND(Array3<double>, double, 3, dbl3d, dbl3d, "DOUBLE", total_dbl, "programming error in deallocate_dbl3d")
#undef QV_ARRAY_KIND

// Scalars: a 64-bit integer is counted as two 32-bit integers in the totals (8 bytes).
template <class T>
struct ScalarKind;
#define QV_SCALAR_KIND(ELEM, KIND, FIELD, WORD, TOTAL, UNITS, ERR) \
  template <>                                                      \
  struct ScalarKind<ELEM> {                                        \
    static constexpr MemKind kind = MemKind::KIND;                 \
    static constexpr const char* word = WORD;                      \
    static constexpr int units = UNITS;                            \
    static constexpr const char* dealloc_error = ERR;              \
    static ELEM*& ref(MemoryType& m) { return m.FIELD; }           \
    static long long& total() { return reg().st.TOTAL; }           \
  };
QV_SCALAR_KIND(bool, logical, logical_scalar, "LOGICAL", total_logical, 1, "programming error in deallocate_logical")
QV_SCALAR_KIND(int, int32, int_scalar, "INTEGER", total_int, 1, "Programming error in deallocate_int.")
QV_SCALAR_KIND(long long, int64, long_scalar, "LONG INTEGER", total_int, 2, "Programming error in deallocate_long.")
QV_SCALAR_KIND(double, dbl, dbl_scalar, "DOUBLE", total_dbl, 1, "Programming error in deallocate_dbl.")
#undef QV_SCALAR_KIND

std::string array_type_text(const char* word, const Ext& e, int rank) {
  std::string t = std::string(word) + " (";
  for (int d = 0; d < rank; ++d) {
    if (d) t += ",";
    t += itoa(e[static_cast<std::size_t>(d)]);
  }
  return t + ")";
}

// The element count of an array of extents e (of which rank count), a negative extent taken as 0.
long long clamped_count(Ext& e, int rank) {
  long long n = 1;
  for (int d = 0; d < rank; ++d) {
    int& extent = e[static_cast<std::size_t>(d)];
    extent = std::max(extent, 0);
    n *= extent;
  }
  return n;
}

// The character count of nrow texts of ilen characters; a count beyond the largest array is
// an allocation error.
long long text_count(int ilen, int nrow, std::string_view name, std::string_view path) {
  const long long n = static_cast<long long>(ilen) * nrow;
  if (n > std::numeric_limits<int>::max())
    mem_store_alloc_error(name, path, 1, n, "the size exceeds the largest array");
  return n;
}

// Copies the elements that both shapes hold, each to the same (i, j, k).
template <class T>
void copy_leading(const T* src, const Ext& se, T* dst, const Ext& de) {
  const int m0 = std::min(se[0], de[0]), m1 = std::min(se[1], de[1]), m2 = std::min(se[2], de[2]);
  for (int k = 0; k < m2; ++k)
    for (int j = 0; j < m1; ++j)
      for (int i = 0; i < m0; ++i)
        dst[static_cast<std::size_t>(i) +
            static_cast<std::size_t>(de[0]) * (static_cast<std::size_t>(j) + static_cast<std::size_t>(de[1]) * k)] =
            src[static_cast<std::size_t>(i) +
                static_cast<std::size_t>(se[0]) * (static_cast<std::size_t>(j) + static_cast<std::size_t>(se[1]) * k)];
}

// ---- operation templates --------------------------------------------------------------------

template <class T>
void allocate_scalar(T*& p, std::string_view name, std::string_view path) {
  using K = ScalarKind<T>;
  check_name_path(name, path);
  p = new_block<T>(1, name, path);
  K::total() += K::units;
  MemoryType* mt = new_record(name, path, K::kind, K::word, 1);
  K::ref(*mt) = p;
}

template <class V>
void allocate_array(V& a, Ext e, std::string_view name, std::string_view path) {
  using K = Kind<V>;
  check_name_path(name, path);
  const long long n = clamped_count(e, K::rank);
  set_view(a, new_block<typename K::T>(n, name, path), e);
  K::total() += n;
  MemoryType* mt = new_record(name, path, K::kind, array_type_text(K::word, e, K::rank), n);
  K::ref(*mt) = a;
}

template <class V>
void register_array(const V& a, std::string_view name, std::string_view path, std::string_view aname,
                    std::string_view apath) {
  using K = Kind<V>;
  check_name_path(name, path);
  // The report joins these into the associated address: check them now, not at the end.
  mem_check_length(aname, LENVARNAME, "variable");
  mem_check_length(apath, LENMEMPATH, "memory path");
  MemoryType* mt = new_record(name, path, K::kind, array_type_text(K::word, extents(a), K::rank), a.size());
  K::ref(*mt) = a;
  mt->owned = false;
  mt->associated_name = rtrim(aname);
  mt->associated_path = rtrim(apath);
}

template <class T>
void setptr_scalar(T*& p, std::string_view name, std::string_view path) {
  MemoryType* mt = lookup(name, path);
  check_kind(*mt, ScalarKind<T>::kind);
  p = ScalarKind<T>::ref(*mt);
}

template <class V>
void setptr_array(V& a, std::string_view name, std::string_view path) {
  MemoryType* mt = lookup(name, path);
  check_kind(*mt, Kind<V>::kind);
  a = Kind<V>::ref(*mt);
}

template <class V>
void reallocate_array(V& a, Ext e, std::string_view name, std::string_view path) {
  using K = Kind<V>;
  MemoryType* mt = lookup(name, path);
  check_kind(*mt, K::kind);
  const long long n = clamped_count(e, K::rank);
  const V old = K::ref(*mt);
  V fresh;
  set_view(fresh, new_block<typename K::T>(n, name, path), e);
  copy_leading(old.data(), extents(old), fresh.data(), extents(fresh));
  // Storage the record does not own (a registered slice, a shared array) was never counted
  // here and is never freed here.
  const long long old_count = mt->owned ? old.size() : 0;
  if (mt->owned) release_block(old.data());
  K::ref(*mt) = fresh;
  a = fresh;
  mt->element_count = static_cast<int>(n);
  mt->reallocation_count += 1;
  mt->owned = true;
  K::total() += n - old_count;
  mt->type_text = array_type_text(K::word, e, K::rank);
}

template <class V>
void copyptr_array(V& a, std::string_view name, std::string_view path, std::optional<std::string_view> copy_path) {
  using K = Kind<V>;
  MemoryType* src_mt = lookup(name, path);
  check_kind(*src_mt, K::kind);
  const V src = K::ref(*src_mt);
  const Ext e = extents(src);
  a = V{};
  typename K::T* p = nullptr;
  if (copy_path) {
    mem_check_length(*copy_path, LENMEMPATH, "memory path");
    p = new_block<typename K::T>(src.size(), src_mt->name, *copy_path);
    K::total() += src.size();
    MemoryType* mt = new_record(src_mt->name, *copy_path, K::kind, array_type_text(K::word, e, K::rank), src.size());
    set_view(K::ref(*mt), p, e);
  } else {
    p = new_block<typename K::T>(src.size(), name, path, true);
  }
  set_view(a, p, e);
  std::copy(src.data(), src.data() + src.size(), p);
}

template <class V>
void reassign_array(V& a, std::string_view name, std::string_view path, std::string_view name_t,
                    std::string_view path_t) {
  using K = Kind<V>;
  MemoryType* mta = lookup(name, path);
  MemoryType* mtb = lookup(name_t, path_t);
  check_kind(*mta, K::kind);
  check_kind(*mtb, K::kind);
  if (mta == mtb) {  // re-pointing a variable at itself changes nothing
    a = K::ref(*mta);
    return;
  }
  const V old = K::ref(*mta);
  // Only storage this record owns, and that no other record still refers to, is released.
  if (mta->owned && old.size() >= 1 && !shared_by_other(mta, old.data())) {
    K::total() -= old.size();
    release_block(old.data());
  }
  const V target = K::ref(*mtb);
  a = target;
  K::ref(*mta) = target;
  mta->element_count = target.size();
  mta->type_text = array_type_text(K::word, extents(target), K::rank);
  mta->owned = false;
  mta->associated_name = rtrim(name_t).substr(0, LENVARNAME);
  mta->associated_path = rtrim(path_t).substr(0, LENMEMPATH);
}

template <class T>
void deallocate_scalar(T*& p) {
  using K = ScalarKind<T>;
  MemoryType* mt = p ? find_record([&](MemoryType& m) { return m.kind == K::kind && K::ref(m) == p; }) : nullptr;
  if (!mt) store_fatal(K::dealloc_error);
  K::ref(*mt) = nullptr;
  if (mt->owned) release_block(p);
  p = nullptr;
}

template <class V>
void deallocate_array(V& a) {
  using K = Kind<V>;
  MemoryType* mt = nullptr;
  if (a.size() >= 1) {
    mt = find_record([&](MemoryType& m) {
      return m.kind == K::kind && K::ref(m).data() == a.data() && K::ref(m).size() == a.size();
    });
  }
  if (mt) {
    mt->clear_storage();
    if (mt->owned) release_block(a.data());
  } else if (a.size() >= 1) {
    // A copy handed to the caller without a record is freed here; nothing else is.
    auto it = reg().blocks.find(a.data());
    if (it == reg().blocks.end() || !it->second.orphan ||
        it->second.bytes != sizeof(typename K::T) * static_cast<std::size_t>(a.size()))
      store_fatal(K::dealloc_error);
    release_block(a.data());
  }
  a = V{};
}

template <class V>
void deallocate_array_named(V& a, std::string_view name, std::string_view path) {
  using K = Kind<V>;
  MemoryType* mt = lookup(name, path);
  check_kind(*mt, K::kind);
  // What is freed is the record's own storage, never whatever the caller's view refers to.
  if (mt->owned) release_block(K::ref(*mt).data());
  mt->clear_storage();
  a = V{};
}

MemoryType* text_record(std::string_view name, std::string_view path, MemKind kind, const std::string& err) {
  MemoryType* mt = nullptr;
  bool found = false;
  mem_get_record(name, path, mt, found, false);
  if (!found) store_fatal(err);
  check_kind(*mt, kind);
  return mt;
}

}  // namespace

void mem_set_system_root(std::string root) {
  system_root() = std::move(root);
}

std::optional<MemShortfall> mem_room_short(std::size_t bytes) {
  const auto room = measure(bytes);
  if (!room) return std::nullopt;
  return MemShortfall{room->bytes, room->under()};
}

void* mem_allocate_block(std::size_t bytes, std::string_view name, std::string_view mem_path) {
  const long long n = static_cast<long long>((bytes + sizeof(double) - 1) / sizeof(double));
  return new_block<double>(n, name, mem_path, true);
}

void mem_free_block(void* p) {
  release_block(p);
}

void mem_set_step_role(std::string_view mem_path, StepRole role, std::initializer_list<std::string_view> names) {
  const std::string_view path = rtrim_view(mem_path);
  if (names.size() == 0) {
    find_record([&](MemoryType& m) {
      if (m.mem_path == path) m.step_role = role;
      return false;
    });
    return;
  }
  for (std::string_view name : names) {
    MemoryType* mt = nullptr;
    bool found = false;
    mem_get_record(name, path, mt, found, false);
    if (found) mt->step_role = role;
  }
}

MemoryManagerState& mem_state() {
  return reg().st;
}

void mem_reset() {
  reg().clear();
}

// ---- paths --------------------------------------------------------------------------------

void mem_check_length(std::string_view name, int max_length, std::string_view description) {
  const auto len = rtrim_view(name).size();
  if (static_cast<long long>(len) <= max_length) return;
  store_fatal("Fatal error in Memory Manager, length of " + std::string(description) + " must be " + itoa(max_length) +
              " characters or less: " + std::string(name) + "(len=" + itoa(static_cast<long long>(len)) + ")");
}

std::string create_mem_path(std::string_view component, std::string_view subcomponent) {
  mem_check_length(component, LENCOMPONENTNAME, "solution/model/exchange");
  mem_check_length(subcomponent, LENCOMPONENTNAME, "package");
  std::string p = rtrim(component);
  if (!is_blank(subcomponent)) p += "/" + rtrim(subcomponent);
  return p;
}

std::string create_mem_address(std::string_view mem_path, std::string_view name) {
  mem_check_length(mem_path, LENMEMPATH, "memory path");
  mem_check_length(name, LENVARNAME, "variable");
  return rtrim(mem_path) + "/" + rtrim(name);
}

bool split_mem_address(std::string_view address, std::string& mem_path, std::string& name) {
  const auto pos = address.rfind('/');
  if (pos == std::string_view::npos || pos + 1 == address.size()) {
    mem_path.clear();
    name.clear();
    return false;
  }
  mem_path = rtrim(address.substr(0, pos));
  name = rtrim(address.substr(pos + 1).substr(0, LENVARNAME));
  return true;
}

void split_mem_path(std::string_view mem_path, std::string& component, std::string& subcomponent) {
  const auto pos = mem_path.rfind('/');
  if (pos != std::string_view::npos && pos + 1 == mem_path.size())
    store_fatal("Fatal error in Memory Manager, cannot split invalid memory path: " + std::string(mem_path));
  if (pos == std::string_view::npos) {
    component = rtrim(mem_path.substr(0, LENCOMPONENTNAME));
    subcomponent.clear();
  } else {
    component = rtrim(mem_path.substr(0, pos).substr(0, LENCOMPONENTNAME));
    subcomponent = rtrim(mem_path.substr(pos + 1).substr(0, LENCOMPONENTNAME));
  }
}

bool mem_check_count(std::string_view what, long long count, long long bytes_each, long long largest) {
  if (count > largest) {
    sim_store_error(std::string(what) + " = " + itoa(count) + " exceeds the largest array size, " + itoa(largest) +
                    ".");
    return false;
  }
  if (count <= 0 || bytes_each <= 0) return true;
  // A count by the bytes of a row of many values (EVT's NSEG) may pass 64 bits: it is then
  // more than any machine holds.
  const auto each = static_cast<std::size_t>(bytes_each);
  const std::size_t bytes = static_cast<std::size_t>(count) > std::numeric_limits<std::size_t>::max() / each
                                ? std::numeric_limits<std::size_t>::max()
                                : static_cast<std::size_t>(count) * each;
  const auto room = refused(bytes);
  if (!room) return true;
  constexpr std::size_t mib = std::size_t{1} << 20;
  sim_store_error(std::string(what) + " = " + itoa(count) + " needs " + itoa(static_cast<long long>(bytes / mib)) +
                  " MB of storage, more than the " + itoa(static_cast<long long>(room->bytes / mib)) + " MB " +
                  room->leaves() + ".");
  return false;
}

void mem_store_alloc_error(std::string_view name, std::string_view mem_path, int istat, long long isize,
                           std::string_view errmsg) {
  const std::string msg = "Error trying to allocate memory. Path '" + rtrim(mem_path) + "' variable name '" +
                          rtrim(name) + "' size '" + itoa(isize) + "'. Error message is '" + trim(errmsg) +
                          "'. Status code is " + itoa(istat) + ".";
  // Storage is refused while a file sizes it: the report names that file, as for any error of
  // its input.
  const std::string file = run_input_unit() > 0 ? unit_file_name_kept(run_input_unit()) : std::string();
  if (file.empty()) store_fatal(msg);
  sim_store_error(msg);
  sim_store_error_filename(file, true);
  util_stop_with_code(2);
}

// ---- lookups and queries ------------------------------------------------------------------

void mem_get_record(std::string_view name, std::string_view mem_path, MemoryType*& mt, bool& found, bool check) {
  const std::string_view n = rtrim_view(name), p = rtrim_view(mem_path);
  mt = find_record([&](const MemoryType& m) { return m.name == n && m.mem_path == p; });
  found = mt != nullptr;
  if (!found && check)
    store_fatal("Programming error in memory manager. Variable '" + std::string(n) + "' in '" + std::string(p) +
                "' cannot be assigned because it does not exist in memory manager.");
}

std::string mem_get_type_text(std::string_view name, std::string_view mem_path) {
  return lookup(name, mem_path)->type_text;
}

int mem_get_rank(std::string_view name, std::string_view mem_path) {
  const MemoryType* mt = lookup(name, mem_path);
  int rank = -1;
  if (mt->logical_scalar || mt->int_scalar || mt->dbl_scalar || mt->long_scalar) rank = 0;
  if (mt->int1d.data() || mt->dbl1d.data()) rank = 1;
  if (mt->int2d.data() || mt->dbl2d.data()) rank = 2;
  if (mt->int3d.data() || mt->dbl3d.data()) rank = 3;
  return rank;
}

int mem_get_elem_size(std::string_view name, std::string_view mem_path) {
  const MemoryType* mt = lookup(name, mem_path);
  const std::string word = mt->type_text.substr(0, mt->type_text.find(' '));
  if (word == "STRING") return 1;
  if (word == "LOGICAL" || word == "INTEGER") return 4;
  if (word == "DOUBLE" || word == "LONG") return 8;
  return -1;
}

void mem_get_shape(std::string_view name, std::string_view mem_path, std::span<int> shape) {
  const MemoryType* mt = lookup(name, mem_path);
  Ext e{};
  int rank = 0;
  if (mt->int1d.data()) e = extents(mt->int1d), rank = 1;
  if (mt->int2d.data()) e = extents(mt->int2d), rank = 2;
  if (mt->int3d.data()) e = extents(mt->int3d), rank = 3;
  if (mt->dbl1d.data()) e = extents(mt->dbl1d), rank = 1;
  if (mt->dbl2d.data()) e = extents(mt->dbl2d), rank = 2;
  if (mt->dbl3d.data()) e = extents(mt->dbl3d), rank = 3;
  for (int d = 0; d < rank && d < static_cast<int>(shape.size()); ++d)
    shape[static_cast<std::size_t>(d)] = e[static_cast<std::size_t>(d)];
}

int mem_get_element_count(std::string_view name, std::string_view mem_path) {
  return lookup(name, mem_path)->element_count;
}

// ---- allocation and registration ----------------------------------------------------------

void mem_allocate(bool*& p, std::string_view name, std::string_view path) {
  allocate_scalar(p, name, path);
}
void mem_allocate(int*& p, std::string_view name, std::string_view path) {
  allocate_scalar(p, name, path);
}
void mem_allocate(long long*& p, std::string_view name, std::string_view path) {
  allocate_scalar(p, name, path);
}
void mem_allocate(double*& p, std::string_view name, std::string_view path) {
  allocate_scalar(p, name, path);
}

void mem_allocate(std::string*& s, int ilen, std::string_view name, std::string_view path) {
  if (ilen < 1) store_fatal("Programming error in allocate_str. ILEN must be greater than 0.");
  check_name_path(name, path);
  s = new_texts(1, ilen, name, path);
  reg().st.total_char += ilen;
  MemoryType* mt = new_record(name, path, MemKind::str, "STRING LEN=" + itoa(ilen), ilen);
  mt->str_scalar = s;
}

void mem_allocate(Array1<std::string>& a, int ilen, int nrow, std::string_view name, std::string_view path) {
  if (ilen < 1) store_fatal("Programming error in allocate_str1d. ILEN must be greater than 0.");
  check_name_path(name, path);
  nrow = std::max(nrow, 0);
  const long long n = text_count(ilen, nrow, name, path);
  a.reset(new_texts(nrow, ilen, name, path), nrow);
  reg().st.total_char += n;
  MemoryType* mt = new_record(name, path, MemKind::str1d, "STRING LEN=" + itoa(ilen) + " (" + itoa(nrow) + ")", n);
  mt->str1d = a;
}

void mem_allocate(Array1<int>& a, int nrow, std::string_view name, std::string_view path) {
  allocate_array(a, {nrow, 1, 1}, name, path);
}
void mem_allocate(Array2<int>& a, int ncol, int nrow, std::string_view name, std::string_view path) {
  allocate_array(a, {ncol, nrow, 1}, name, path);
}
void mem_allocate(Array3<int>& a, int ncol, int nrow, int nlay, std::string_view name, std::string_view path) {
  allocate_array(a, {ncol, nrow, nlay}, name, path);
}
void mem_allocate(Array1<double>& a, int nrow, std::string_view name, std::string_view path) {
  allocate_array(a, {nrow, 1, 1}, name, path);
}
void mem_allocate(Array2<double>& a, int ncol, int nrow, std::string_view name, std::string_view path) {
  allocate_array(a, {ncol, nrow, 1}, name, path);
}
void mem_allocate(Array3<double>& a, int ncol, int nrow, int nlay, std::string_view name, std::string_view path) {
  allocate_array(a, {ncol, nrow, nlay}, name, path);
}

void mem_register(const Array1<int>& a, std::string_view name, std::string_view path, std::string_view aname,
                  std::string_view apath) {
  register_array(a, name, path, aname, apath);
}
void mem_register(const Array1<double>& a, std::string_view name, std::string_view path, std::string_view aname,
                  std::string_view apath) {
  register_array(a, name, path, aname, apath);
}

// ---- pointer setting ----------------------------------------------------------------------

void mem_setptr(bool*& p, std::string_view name, std::string_view path) {
  setptr_scalar(p, name, path);
}
void mem_setptr(int*& p, std::string_view name, std::string_view path) {
  setptr_scalar(p, name, path);
}
void mem_setptr(long long*& p, std::string_view name, std::string_view path) {
  setptr_scalar(p, name, path);
}
void mem_setptr(double*& p, std::string_view name, std::string_view path) {
  setptr_scalar(p, name, path);
}
void mem_setptr(std::string*& s, std::string_view name, std::string_view path) {
  MemoryType* mt = lookup(name, path);
  check_kind(*mt, MemKind::str);
  s = mt->str_scalar;
}
void mem_setptr(Array1<std::string>& a, std::string_view name, std::string_view path) {
  MemoryType* mt = lookup(name, path);
  check_kind(*mt, MemKind::str1d);
  a = mt->str1d;
}
void mem_setptr(Array1<int>& a, std::string_view name, std::string_view path) {
  setptr_array(a, name, path);
}
void mem_setptr(Array2<int>& a, std::string_view name, std::string_view path) {
  setptr_array(a, name, path);
}
void mem_setptr(Array3<int>& a, std::string_view name, std::string_view path) {
  setptr_array(a, name, path);
}
void mem_setptr(Array1<double>& a, std::string_view name, std::string_view path) {
  setptr_array(a, name, path);
}
void mem_setptr(Array2<double>& a, std::string_view name, std::string_view path) {
  setptr_array(a, name, path);
}
void mem_setptr(Array3<double>& a, std::string_view name, std::string_view path) {
  setptr_array(a, name, path);
}

// ---- reallocation -------------------------------------------------------------------------

void mem_reallocate(Array1<std::string>& a, int ilen, int nrow, std::string_view name, std::string_view path) {
  MemoryType* mt = lookup(name, path);
  check_kind(*mt, MemKind::str1d);
  ilen = std::max(ilen, 0);
  nrow = std::max(nrow, 0);
  const long long n = text_count(ilen, nrow, name, path);
  const Array1<std::string> old = mt->str1d;
  std::string* p = new_texts(nrow, ilen, name, path);
  const int keep = std::min(old.size(), nrow);
  for (int i = 0; i < keep; ++i) p[i] = fixed_len(old.data()[i], static_cast<std::size_t>(ilen));
  release_block(old.data());
  mt->str1d.reset(p, nrow);
  a = mt->str1d;
  reg().st.total_char += n - mt->element_count;
  mt->element_count = static_cast<int>(n);
  mt->reallocation_count += 1;
  mt->owned = true;
  mt->type_text = "STRING LEN=" + itoa(ilen) + " (" + itoa(nrow) + ")";
}

void mem_reallocate(Array1<int>& a, int nrow, std::string_view name, std::string_view path) {
  reallocate_array(a, {nrow, 1, 1}, name, path);
}
void mem_reallocate(Array2<int>& a, int ncol, int nrow, std::string_view name, std::string_view path) {
  reallocate_array(a, {ncol, nrow, 1}, name, path);
}
void mem_reallocate(Array1<double>& a, int nrow, std::string_view name, std::string_view path) {
  reallocate_array(a, {nrow, 1, 1}, name, path);
}
void mem_reallocate(Array2<double>& a, int ncol, int nrow, std::string_view name, std::string_view path) {
  reallocate_array(a, {ncol, nrow, 1}, name, path);
}

// ---- copies -------------------------------------------------------------------------------

void mem_copyptr(Array1<int>& a, std::string_view name, std::string_view path,
                 std::optional<std::string_view> copy_path) {
  copyptr_array(a, name, path, copy_path);
}
void mem_copyptr(Array2<int>& a, std::string_view name, std::string_view path,
                 std::optional<std::string_view> copy_path) {
  copyptr_array(a, name, path, copy_path);
}
void mem_copyptr(Array1<double>& a, std::string_view name, std::string_view path,
                 std::optional<std::string_view> copy_path) {
  copyptr_array(a, name, path, copy_path);
}
void mem_copyptr(Array2<double>& a, std::string_view name, std::string_view path,
                 std::optional<std::string_view> copy_path) {
  copyptr_array(a, name, path, copy_path);
}

void mem_copy_dbl1d(Array1<double>& a, std::string_view name, std::string_view path) {
  MemoryType* mt = lookup(name, path);
  check_kind(*mt, MemKind::dbl1d);
  const Array1<double> src = mt->dbl1d;
  if (a.size() < src.size())
    store_fatal("Programming error in mem_copy_dbl1d. Variable '" + mt->name + "' in '" + mt->mem_path + "' holds " +
                itoa(src.size()) + " values but the target array only " + itoa(a.size()) + ".");
  std::copy(src.begin(), src.end(), a.data());
}

// ---- reassignment -------------------------------------------------------------------------

void mem_reassignptr(Array1<int>& a, std::string_view name, std::string_view path, std::string_view name_t,
                     std::string_view path_t) {
  reassign_array(a, name, path, name_t, path_t);
}
void mem_reassignptr(Array2<int>& a, std::string_view name, std::string_view path, std::string_view name_t,
                     std::string_view path_t) {
  reassign_array(a, name, path, name_t, path_t);
}
void mem_reassignptr(Array1<double>& a, std::string_view name, std::string_view path, std::string_view name_t,
                     std::string_view path_t) {
  reassign_array(a, name, path, name_t, path_t);
}
void mem_reassignptr(Array2<double>& a, std::string_view name, std::string_view path, std::string_view name_t,
                     std::string_view path_t) {
  reassign_array(a, name, path, name_t, path_t);
}

// ---- deallocation -------------------------------------------------------------------------

void mem_deallocate(bool*& p) {
  deallocate_scalar(p);
}
void mem_deallocate(int*& p) {
  deallocate_scalar(p);
}
void mem_deallocate(long long*& p) {
  deallocate_scalar(p);
}
void mem_deallocate(double*& p) {
  deallocate_scalar(p);
}

void mem_deallocate(std::string*& s, std::string_view name, std::string_view path) {
  if (!s) return;
  MemoryType* mt = text_record(name, path, MemKind::str, "Programming error in deallocate_str.");
  release_block(mt->str_scalar);
  s = nullptr;
}

void mem_deallocate(Array1<std::string>& a, std::string_view name, std::string_view path) {
  if (!a.data()) return;
  MemoryType* mt = text_record(name, path, MemKind::str1d,
                               "Programming error in deallocate_str1d. Variable '" + rtrim(name) + "' in '" +
                                   rtrim(path) + "' is not present in the memory manager but is associated.");
  release_block(mt->str1d.data());
  a = {};
}

void mem_deallocate(Array1<int>& a) {
  deallocate_array(a);
}
void mem_deallocate(Array2<int>& a) {
  deallocate_array(a);
}
void mem_deallocate(Array3<int>& a) {
  deallocate_array(a);
}
void mem_deallocate(Array1<double>& a) {
  deallocate_array(a);
}
void mem_deallocate(Array2<double>& a) {
  deallocate_array(a);
}
void mem_deallocate(Array3<double>& a) {
  deallocate_array(a);
}
void mem_deallocate(Array1<int>& a, std::string_view name, std::string_view path) {
  deallocate_array_named(a, name, path);
}
void mem_deallocate(Array2<int>& a, std::string_view name, std::string_view path) {
  deallocate_array_named(a, name, path);
}
void mem_deallocate(Array3<int>& a, std::string_view name, std::string_view path) {
  deallocate_array_named(a, name, path);
}
void mem_deallocate(Array1<double>& a, std::string_view name, std::string_view path) {
  deallocate_array_named(a, name, path);
}
void mem_deallocate(Array2<double>& a, std::string_view name, std::string_view path) {
  deallocate_array_named(a, name, path);
}
void mem_deallocate(Array3<double>& a, std::string_view name, std::string_view path) {
  deallocate_array_named(a, name, path);
}

void mem_populate(const void* data, std::size_t bytes) {
  constexpr std::size_t kPopulateBytes = std::size_t{1} << 20;
  if (data == nullptr || bytes < kPopulateBytes) return;
#ifdef MADV_POPULATE_WRITE
  // Whole pages inside the block only: the pages at its ends may hold other storage.
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  if (page == 0 || (page & (page - 1)) != 0) return;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + page - 1) & ~(page - 1);
  const std::uintptr_t last = (start + bytes) & ~(page - 1);
  if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#endif
}

void mem_da() {
  reg().delete_records();
  if (sim_count_errors() > 0) store_fatal("Could not clear memory list.");
}

// ---- report option ------------------------------------------------------------------------

void mem_set_print_option(int iout, std::string_view keyword, std::string& error_msg) {
  const std::string_view word = rtrim_view(keyword);
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> options{{
      {"NONE", "LIMITED MEMORY INFORMATION WILL BE WRITTEN."},
      {"SUMMARY", "A SUMMARY OF SIMULATION MEMORY INFORMATION WILL BE WRITTEN."},
      {"ALL", "ALL SIMULATION MEMORY INFORMATION WILL BE WRITTEN."},
  }};
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (word == options[i].first) {
      reg().st.mem_print_option = static_cast<int>(i);
      unit_write(iout, "    " + std::string(options[i].second));
      return;
    }
  }
  error_msg = "Unknown memory print option '" + std::string(word) + ".";
}

}  // namespace qv

namespace qv {

void mem_units(double bytes, double& fact, std::string& cunits) {
  cunits = "UNKNOWN";
  if (bytes < 1000.0) {
    cunits = "BYTES";
    fact = 1.0;
  } else if (bytes < 1.0e6) {
    cunits = "KILOBYTES";
    fact = 1.0e-3;
  } else if (bytes < 1.0e9) {
    cunits = "MEGABYTES";
    fact = 1.0e-6;
  } else {
    cunits = "GIGABYTES";
    fact = 1.0e-9;
  }
}

void mem_unique_components(std::vector<std::string>& components) {
  components.clear();
  auto& ml = mem_state().memory_list;
  for (int i = 1; i <= ml.memlist_count(); ++i) {
    std::string comp, sub;
    split_mem_path(ml.memlist_get(i)->mem_path, comp, sub);
    if (std::find(components.begin(), components.end(), comp) == components.end()) components.push_back(comp);
  }
}

}  // namespace qv

namespace qv {

namespace {
constexpr int kLeft = 0, kCentre = 1, kRight = 2;

TableType& new_table(std::string_view name, std::string_view title, int nrows, int ncols, int iout) {
  table_cr(reg().table, name, title);
  reg().table->table_df(nrows, ncols, iout);
  return *reg().table;
}

double total_bytes() {
  const auto& st = mem_state();
  return static_cast<double>(st.total_char) + 4.0 * static_cast<double>(st.total_logical) +
         4.0 * static_cast<double>(st.total_int) + 8.0 * static_cast<double>(st.total_dbl);
}
}  // namespace

void MemoryType::memtype_table_entry(TableType& table) const {
  table.table_add_term_str(mem_path);
  table.table_add_term_str(name);
  table.table_add_term_str(data_type());
  table.table_add_term_int(element_count);
  table.table_add_term_str(owned ? std::string("--") : create_mem_address(associated_path, associated_name));
}

void mem_cleanup_table() {
  table_release(reg().table);
}

void mem_total_table(int iout, double bytes) {
  double fact = 1.0;
  std::string cunits;
  mem_units(bytes, fact, cunits);
  TableType& t = new_table("MEM TOT", "MEMORY MANAGER TOTAL STORAGE BY DATA TYPE, IN " + cunits, 5, 2, iout);
  t.table_initialize_column("DATA TYPE", 15, kLeft);
  t.table_initialize_column("ALLOCATED MEMORY", 15, kCentre);
  const auto& st = mem_state();
  t.table_add_term_str("Character");
  t.table_add_term_real(static_cast<double>(st.total_char) * fact);
  t.table_add_term_str("Logical");
  t.table_add_term_real(static_cast<double>(st.total_logical) * 4.0 * fact);
  t.table_add_term_str("Integer");
  t.table_add_term_real(static_cast<double>(st.total_int) * 4.0 * fact);
  t.table_add_term_str("Real");
  t.table_add_term_real(static_cast<double>(st.total_dbl) * 8.0 * fact);
  t.table_print_separator();
  t.table_add_term_str("Total");
  t.table_add_term_real(bytes * fact);
  mem_cleanup_table();
}

void mem_summary_table(int iout, int nrows, std::string_view cunits) {
  TableType& t = new_table(
      "MEM SUM", "SUMMARY INFORMATION ON VARIABLES STORED IN THE MEMORY MANAGER, IN " + rtrim(cunits), nrows, 6, iout);
  t.table_initialize_column("COMPONENT", 20, kLeft);
  for (const char* h : {"CHARACTER", "LOGICAL", "INTEGER", "REAL", "TOTAL"}) t.table_initialize_column(h, 15, kCentre);
}

void mem_summary_line(std::string_view component, double rchars, double rlog, double rint, double rreal, double bytes) {
  TableType& t = *reg().table;
  t.table_add_term_str(component);
  for (double v : {rchars, rlog, rint, rreal, bytes}) t.table_add_term_real(v);
}

void mem_detailed_table(int iout, int nrows) {
  TableType& t = new_table("MEM DET", "DETAILED INFORMATION ON VARIABLES STORED IN THE MEMORY MANAGER", nrows, 5, iout);
  t.table_initialize_column("ORIGIN", LENMEMPATH, kLeft);
  t.table_initialize_column("VARIABLE NAME", LENVARNAME, kLeft);
  t.table_initialize_column("DATA TYPE", 16, kLeft);
  t.table_initialize_column("NUMBER OF ITEMS", 20, kRight);
  t.table_initialize_column("ASSOCIATED VARIABLE", LENMEMTYPE, kLeft);
}

void mem_write_usage(int iout) {
  const double bytes = total_bytes();
  double fact = 1.0;
  std::string cunits;
  mem_units(bytes, fact, cunits);
  auto& ml = mem_state().memory_list;
  if (mem_state().mem_print_option == 1) {
    std::vector<std::string> components;
    mem_unique_components(components);
    mem_summary_table(iout, static_cast<int>(components.size()), cunits);
    for (const auto& comp : components) {
      // Owned records of exactly this component: MODEL10 is not part of MODEL1.
      double nchar = 0, nlog = 0, nint = 0, ndbl = 0;
      for (int i = 1; i <= ml.memlist_count(); ++i) {
        const MemoryType* mt = ml.memlist_get(i);
        std::string own, sub;
        split_mem_path(mt->mem_path, own, sub);
        if (!mt->owned || own != comp) continue;
        const std::string_view tt = mt->type_text;
        const double n = mt->element_count;
        if (tt.starts_with("STRING"))
          nchar += n;
        else if (tt.starts_with("LOGICAL"))
          nlog += n;
        else if (tt.starts_with("INTEGER"))
          nint += n;
        else if (tt.starts_with("LONG INTEGER"))
          nint += 2 * n;
        else if (tt.starts_with("DOUBLE"))
          ndbl += n;
      }
      const double c = nchar * fact, l = nlog * 4.0 * fact, in = nint * 4.0 * fact, d = ndbl * 8.0 * fact;
      mem_summary_line(comp, c, l, in, d, c + l + in + d);
    }
    mem_cleanup_table();
  }
  if (mem_state().mem_print_option == 2) {
    mem_detailed_table(iout, ml.memlist_count());
    for (int i = 1; i <= ml.memlist_count(); ++i) ml.memlist_get(i)->memtype_table_entry(*reg().table);
    mem_cleanup_table();
  }
  mem_total_table(iout, bytes);
}

}  // namespace qv
