#pragma once
// MemorySnapshot: a copy of the values of every variable the memory manager owns under some
// owners' memory paths (an owner's own path and every path below it, "GWF" and "GWF/LAK-1"),
// put back on request. A time step that may be tried again keeps one of the state its first
// attempt starts from, so that a later attempt starts from exactly that state.
//
// Only storage a record owns is copied, and the slices that the owners registered of the
// storage of the objects named as slice sources (a model's rows of its solution's vectors):
// records that point at another record's storage are left to their owner.
// A variable reallocated or released between the copy and the putting back keeps the values it
// has then. The copy refers to the registry's records: it is put back only while they exist.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "utilities/memory/memory_type.hpp"

namespace qv {

class MemorySnapshot {
 public:
  // Copies the values of every owned variable whose memory path is one of the owners' paths or
  // lies below one, and of every slice there of a variable of a slice source (by its memory
  // path); replaces what the snapshot held, in the storage it had.
  void snap_take(const std::vector<std::string>& owner_paths, const std::vector<std::string>& slice_sources = {});
  // Puts back every copied value into the storage it came from.
  void snap_restore() const;
  // Forgets the copy and releases its storage.
  void snap_clear();
  bool snap_empty() const { return entries_.empty(); }
  // Bytes of numbers held (texts not counted).
  std::size_t snap_bytes() const { return bytes_.size(); }

 private:
  struct Entry {
    const MemoryType* record = nullptr;
    const void* storage = nullptr;  // the record's storage when copied
    std::size_t count = 0;          // elements copied
    std::size_t offset = 0;         // first byte in bytes_, or first text in texts_
  };
  std::vector<Entry> entries_;
  std::vector<unsigned char> bytes_;
  std::vector<std::string> texts_;
};

}  // namespace qv
