/*
 * Copies the values of registry variables under given owner paths into one block of numbers and a
 * list of texts, and later writes them back into the storage they came from. One walk, each_owned,
 * picks the records for measuring, copying and checking alike, and numbers or texts turns a record
 * into a pointer and a count. Taking a copy sizes the block first, then fills it and notes an
 * entry per record; restoring follows those entries, not the registry. A checking flag shared by
 * all snapshots adds a second copy that also holds the fixed and formed variables.
 */
#include "utilities/memory/memory_snapshot.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "utilities/memory/memory_manager.hpp"

namespace qv {

namespace {

// The prefix must be followed by the end of the path or a slash: owner "GWF" takes "GWF" and
// "GWF/LAK-1" but not "GWF2", where path[3] is '2'. An empty owner matches nothing, instead of
// being a prefix of every path.
bool under_owner(const std::string& path, const std::vector<std::string>& owners) {
  for (const std::string& o : owners) {
    if (o.empty() || path.size() < o.size() || path.compare(0, o.size(), o) != 0) continue;
    if (path.size() == o.size() || path[o.size()] == '/') return true;
  }
  return false;
}

// The numeric storage of a record: its first byte, the number of elements and their size; a
// null first byte for texts and records without storage.
struct Numbers {
  void* data = nullptr;
  std::size_t count = 0;
  std::size_t size = 0;
};

template <class V>
Numbers numbers_of(const V& a) {
  // The operand of sizeof is not evaluated, so the element size is right even when data() is null.
  return {a.data(), a.data() ? static_cast<std::size_t>(a.size()) : 0, sizeof(*a.data())};
}

Numbers numbers(const MemoryType& m) {
  switch (m.kind) {
    case MemKind::logical:
      return {m.logical_scalar, m.logical_scalar ? 1u : 0u, sizeof(bool)};
    case MemKind::int32:
      return {m.int_scalar, m.int_scalar ? 1u : 0u, sizeof(int)};
    case MemKind::int64:
      return {m.long_scalar, m.long_scalar ? 1u : 0u, sizeof(long long)};
    case MemKind::dbl:
      return {m.dbl_scalar, m.dbl_scalar ? 1u : 0u, sizeof(double)};
    case MemKind::int1d:
      return numbers_of(m.int1d);
    case MemKind::int2d:
      return numbers_of(m.int2d);
    case MemKind::int3d:
      return numbers_of(m.int3d);
    case MemKind::dbl1d:
      return numbers_of(m.dbl1d);
    case MemKind::dbl2d:
      return numbers_of(m.dbl2d);
    case MemKind::dbl3d:
      return numbers_of(m.dbl3d);
    case MemKind::str:
    case MemKind::str1d:
    case MemKind::none:
      break;
  }
  return {};
}

bool is_real(const MemoryType& m) {
  return m.kind == MemKind::dbl || m.kind == MemKind::dbl1d || m.kind == MemKind::dbl2d || m.kind == MemKind::dbl3d;
}

// The texts of a text record: the first and the count.
std::string* texts(const MemoryType& m, std::size_t& count) {
  if (m.kind == MemKind::str && m.str_scalar) {
    count = 1;
    return m.str_scalar;
  }
  if (m.kind == MemKind::str1d && m.str1d.data()) {
    count = static_cast<std::size_t>(m.str1d.size());
    return m.str1d.data();
  }
  count = 0;
  return nullptr;
}

// Calls f(record) for every record of the owners whose storage a copy takes, whatever its role.
template <class F>
void each_owned(const std::vector<std::string>& owners, const std::vector<std::string>& slice_sources, F&& f) {
  MemoryListType& ml = mem_state().memory_list;
  const int nrec = ml.memlist_count();
  for (int i = 1; i <= nrec; ++i) {
    const MemoryType* m = ml.memlist_get(i);
    if (!m || !under_owner(m->mem_path, owners)) continue;
    // A record that only refers to storage passes when its associated path equals a slice source
    // exactly; paths below a source do not count, unlike paths below an owner.
    if (!m->owned && std::find(slice_sources.begin(), slice_sources.end(), m->associated_path) == slice_sources.end())
      continue;
    f(*m);
  }
}

// Bytes are kept at the alignment of doubles.
std::size_t aligned(std::size_t bytes) {
  // Rounds up to whole doubles: with 8-byte doubles, three 4-byte ints take 12 bytes and give (12
  // + 7) / 8 * 8 = 16, while 16 stays 16.
  return (bytes + sizeof(double) - 1) / sizeof(double) * sizeof(double);
}

bool g_checking = false;

}  // namespace

MemorySnapshot::~MemorySnapshot() {
  // The manager may have been reset since (between runs in one process): its blocks went then.
  snap_clear();
}

std::size_t MemorySnapshot::snap_measure(const std::vector<std::string>& owner_paths,
                                         const std::vector<std::string>& slice_sources) {
  std::size_t bytes = 0;
  each_owned(owner_paths, slice_sources, [&](const MemoryType& m) {
    // The role test, the count test and the rounding must stay the same as in the copy loop of
    // snap_take, because the block that loop fills is sized from this sum.
    if (m.step_role != StepRole::kept) return;
    if (const Numbers v = numbers(m); v.data && v.count > 0) bytes += aligned(v.count * v.size);
  });
  return bytes;
}

void MemorySnapshot::snap_clear() {
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  std::vector<Entry>().swap(entries_);
  if (block_) mem_free_block(block_);
  block_ = nullptr;
  capacity_ = used_ = 0;
  std::vector<std::string>().swap(texts_);
  std::vector<Entry>().swap(all_entries_);
  std::vector<unsigned char>().swap(all_bytes_);
  std::vector<std::string>().swap(all_texts_);
}

void MemorySnapshot::snap_take(const std::vector<std::string>& owner_paths,
                               const std::vector<std::string>& slice_sources, std::string_view name) {
  entries_.clear();
  texts_.clear();
  used_ = 0;
  const std::size_t need = snap_measure(owner_paths, slice_sources);
  // The block only grows: with a capacity of 1000 bytes a need of 800 reuses it, and a need of
  // 1200 replaces it. The old block goes first, so the two never exist together.
  if (need > capacity_) {
    if (block_) mem_free_block(block_);
    // Reset before the new request, so that an allocation that leaves by an exception does not
    // leave the snapshot holding a freed block.
    block_ = nullptr;
    capacity_ = 0;
    block_ = static_cast<unsigned char*>(mem_allocate_block(need, name, owner_paths.empty() ? "" : owner_paths[0]));
    capacity_ = need;
    // Written in full at once: its pages are taken in one request.
    mem_populate(block_, need);
  }
  each_owned(owner_paths, slice_sources, [&](const MemoryType& m) {
    if (m.step_role != StepRole::kept) return;
    if (const Numbers v = numbers(m); v.data && v.count > 0) {
      const std::size_t bytes = v.count * v.size;
      std::memcpy(block_ + used_, v.data, bytes);
      // The storage address and count are kept so that snap_restore can tell whether the record
      // still refers to the same storage.
      entries_.push_back({&m, v.data, v.count, used_});
      used_ += aligned(bytes);
      return;
    }
    std::size_t n = 0;
    if (const std::string* t = texts(m, n); t && n > 0) {
      // For texts the offset counts strings in texts_, not bytes in the block.
      entries_.push_back({&m, t, n, texts_.size()});
      texts_.insert(texts_.end(), t, t + n);
    }
  });
  if (!g_checking) return;
  all_entries_.clear();
  all_bytes_.clear();
  all_texts_.clear();
  // No role test here, so fixed and formed variables are held too. Their bytes are packed without
  // rounding, as they are only compared by memcmp and never read as numbers.
  each_owned(owner_paths, slice_sources, [&](const MemoryType& m) {
    if (const Numbers v = numbers(m); v.data && v.count > 0) {
      const auto* first = static_cast<const unsigned char*>(v.data);
      all_entries_.push_back({&m, v.data, v.count, all_bytes_.size()});
      all_bytes_.insert(all_bytes_.end(), first, first + v.count * v.size);
      return;
    }
    std::size_t n = 0;
    if (const std::string* t = texts(m, n); t && n > 0) {
      all_entries_.push_back({&m, t, n, all_texts_.size()});
      all_texts_.insert(all_texts_.end(), t, t + n);
    }
  });
}

void MemorySnapshot::snap_restore() const {
  for (const Entry& e : entries_) {
    const MemoryType& m = *e.record;
    if (const Numbers v = numbers(m); v.data) {
      // A changed address or count means the variable was reallocated or released since the copy,
      // and its present values stay. The continue below applies in either case, as a record with
      // numbers has no texts.
      if (v.data == e.storage && v.count == e.count) std::memcpy(v.data, block_ + e.offset, v.count * v.size);
      continue;
    }
    std::size_t n = 0;
    std::string* t = texts(m, n);
    if (t && t == e.storage && n == e.count) {
      for (std::size_t k = 0; k < n; ++k) t[k] = texts_[e.offset + k];
    }
  }
  if (!g_checking) return;
  ++snap_check_restores();
  for (const Entry& e : all_entries_) {
    const MemoryType& m = *e.record;
    // Kept variables were put back just above, so only fixed and formed ones are left to check.
    if (m.step_role == StepRole::kept) continue;
    const std::string where = m.mem_path + "/" + m.name;
    if (const Numbers v = numbers(m); v.data) {
      if (v.data != e.storage || v.count != e.count) continue;
      if (m.step_role == StepRole::formed && is_real(m)) {
        auto* d = static_cast<double*>(v.data);
        std::fill(d, d + v.count, std::numeric_limits<double>::quiet_NaN());
        continue;
      }
      // The comparison is bitwise: an unchanged NaN counts as equal, while 0.0 turned into -0.0
      // counts as a difference.
      if (std::memcmp(v.data, all_bytes_.data() + e.offset, v.count * v.size) != 0)
        snap_check_failures().push_back(where);
      continue;
    }
    std::size_t n = 0;
    const std::string* t = texts(m, n);
    if (t && t == e.storage && n == e.count && !std::equal(t, t + n, all_texts_.begin() + static_cast<long>(e.offset)))
      snap_check_failures().push_back(where);
  }
}

void MemorySnapshot::snap_set_checking(bool on) {
  // Must be on before snap_take, which fills the checking copy only then.
  g_checking = on;
}

std::vector<std::string>& MemorySnapshot::snap_check_failures() {
  // One list for all snapshots; it grows until the caller empties it through the returned
  // reference.
  static std::vector<std::string> failures;
  return failures;
}

int& MemorySnapshot::snap_check_restores() {
  static int count = 0;
  return count;
}

}  // namespace qv
