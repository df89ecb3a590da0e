#include "utilities/memory/memory_snapshot.hpp"

#include <algorithm>
#include <cstring>

#include "utilities/memory/memory_manager.hpp"

namespace qv {

namespace {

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

}  // namespace

void MemorySnapshot::snap_clear() {
  std::vector<Entry>().swap(entries_);
  std::vector<unsigned char>().swap(bytes_);
  std::vector<std::string>().swap(texts_);
}

void MemorySnapshot::snap_take(const std::vector<std::string>& owner_paths,
                               const std::vector<std::string>& slice_sources) {
  entries_.clear();
  bytes_.clear();
  texts_.clear();
  MemoryListType& ml = mem_state().memory_list;
  const int nrec = ml.memlist_count();
  for (int i = 1; i <= nrec; ++i) {
    const MemoryType* m = ml.memlist_get(i);
    if (!m || !under_owner(m->mem_path, owner_paths)) continue;
    if (!m->owned && std::find(slice_sources.begin(), slice_sources.end(), m->associated_path) == slice_sources.end())
      continue;
    if (const Numbers v = numbers(*m); v.data && v.count > 0) {
      const std::size_t at = bytes_.size();
      const auto* first = static_cast<const unsigned char*>(v.data);
      bytes_.insert(bytes_.end(), first, first + v.count * v.size);
      entries_.push_back({m, v.data, v.count, at});
      continue;
    }
    std::size_t n = 0;
    if (const std::string* t = texts(*m, n); t && n > 0) {
      entries_.push_back({m, t, n, texts_.size()});
      texts_.insert(texts_.end(), t, t + n);
    }
  }
}

void MemorySnapshot::snap_restore() const {
  for (const Entry& e : entries_) {
    const MemoryType& m = *e.record;
    if (const Numbers v = numbers(m); v.data) {
      if (v.data == e.storage && v.count == e.count) std::memcpy(v.data, bytes_.data() + e.offset, v.count * v.size);
      continue;
    }
    std::size_t n = 0;
    std::string* t = texts(m, n);
    if (t && t == e.storage && n == e.count) {
      for (std::size_t k = 0; k < n; ++k) t[k] = texts_[e.offset + k];
    }
  }
}

}  // namespace qv
