#pragma once
// MemorySnapshot: a copy of the values of the variables the memory manager owns under some
// owners' memory paths (an owner's own path and every path below it, "GWF" and "GWF/LAK-1"),
// put back on request. A time step that may be tried again keeps one of the state its first
// attempt starts from, so that a later attempt starts from exactly that state.
//
// Only storage a record owns is copied, and the slices that the owners registered of the
// storage of the objects named as slice sources (a model's rows of its solution's vectors):
// records that point at another record's storage are left to their owner. Of those, only the
// variables a time step may change are copied: every variable but the ones their owners marked
// fixed (never written in the step loop) or formed (written in full by every attempt before it
// reads them; StepRole). A variable its owner forgot to mark is copied.
// A variable reallocated or released between the copy and the putting back keeps the values it
// has then. The copy refers to the registry's records: it is put back only while they exist.
//
// The copy's numbers live in one block the memory guard counts (mem_allocate_block), kept from
// step to step while it is large enough, so a step that is never tried again costs one pass over
// the copied storage and no allocation.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "utilities/memory/memory_type.hpp"

namespace qv {

class MemorySnapshot {
 public:
  MemorySnapshot() = default;
  MemorySnapshot(const MemorySnapshot&) = delete;
  MemorySnapshot& operator=(const MemorySnapshot&) = delete;
  ~MemorySnapshot();

  // The bytes of numbers a copy of these owners would take now (texts not counted).
  static std::size_t snap_measure(const std::vector<std::string>& owner_paths,
                                  const std::vector<std::string>& slice_sources = {});
  // Copies the values of every owned variable a step may change whose memory path is one of the
  // owners' paths or lies below one, and of every slice there of a variable of a slice source
  // (by its memory path); replaces what the snapshot held, in the storage it had when that is
  // large enough. New storage is refused as any block is (the allocation error names `name`).
  void snap_take(const std::vector<std::string>& owner_paths, const std::vector<std::string>& slice_sources = {},
                 std::string_view name = "STEP_START");
  // Puts back every copied value into the storage it came from.
  void snap_restore() const;
  // Forgets the copy and releases its storage.
  void snap_clear();
  bool snap_empty() const { return entries_.empty(); }
  // Bytes of numbers held (texts not counted).
  std::size_t snap_bytes() const { return used_; }
  // Bytes of numbers its storage can hold before a copy needs more.
  std::size_t snap_capacity() const { return capacity_; }

  // For tests: with checking on, every copy also keeps every variable of its owners whatever
  // its role; each putting back then compares the variables not copied with what they held at
  // the copy, notes every fixed one that differs (a formed one that is no real array too) in
  // snap_check_failures, and fills the formed real arrays with NaN, so that an attempt that
  // reads one before forming it shows in its results.
  static void snap_set_checking(bool on);
  static std::vector<std::string>& snap_check_failures();
  static int& snap_check_restores();

 private:
  struct Entry {
    const MemoryType* record = nullptr;
    const void* storage = nullptr;  // the record's storage when copied
    std::size_t count = 0;          // elements copied
    std::size_t offset = 0;         // first byte in the numbers, or first text in texts_
  };
  std::vector<Entry> entries_;
  unsigned char* block_ = nullptr;  // the numbers, from the memory manager
  std::size_t capacity_ = 0, used_ = 0;
  std::vector<std::string> texts_;
  // The checking copy of every variable (tests only).
  std::vector<Entry> all_entries_;
  std::vector<unsigned char> all_bytes_;
  std::vector<std::string> all_texts_;
};

}  // namespace qv
