#pragma once
// The memory manager: one registry of the named scalars and arrays of every object, each under
// a variable name (at most 16 characters) and the memory path of its owner (a component and an
// optional subcomponent of at most 16 characters each, joined by "/"). Objects allocate their
// variables here, find other objects' variables by name and path, resize, copy, share and
// release them here, and the run ends with the usage report.
//
// Ownership: the manager owns every block of storage it hands out. A registered scalar is a
// pointer into that storage; a registered array is an Array1/2/3 view that allocation,
// reallocation and pointer setting update in place. Only storage the manager allocated is ever
// freed, and only through the record that owns it; re-pointing and registered slices never free
// anything. Every failure stores an error with the request to terminate (the run stops).
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "utilities/memory/array_views.hpp"
#include "utilities/memory/memory_list.hpp"
#include "utilities/memory/memory_type.hpp"

namespace qv {

// Run-wide state of the manager: the registry, the running totals of allocated values by type
// (deallocation does not lower them) and the report option (0 NONE, 1 SUMMARY, 2 ALL).
struct MemoryManagerState {
  MemoryListType memory_list;
  long long total_char = 0;
  long long total_logical = 0;
  long long total_int = 0;
  long long total_dbl = 0;
  int mem_print_option = 0;
};
MemoryManagerState& mem_state();
// Frees every record and every block of storage and zeroes the totals and the option; used
// between runs in one process (run_state_reset).
void mem_reset();

// Paths, addresses and length checks.
std::string create_mem_path(std::string_view component, std::string_view subcomponent = "");
std::string create_mem_address(std::string_view mem_path, std::string_view name);
// Splits at the last "/"; false (blank path and name) when there is none or it ends the text.
bool split_mem_address(std::string_view address, std::string& mem_path, std::string& name);
void split_mem_path(std::string_view mem_path, std::string& component, std::string& subcomponent);
void mem_check_length(std::string_view name, int max_length, std::string_view description);
// The most elements an array may hold (its extent is an int).
inline constexpr long long kLargestArray = 2147483647;

// A count read from input, checked before anything it sizes is allocated or filled: `count` is
// the number of elements of the largest array it sizes, `bytes_each` the bytes that each of
// them takes over all the arrays it sizes together. When the count exceeds the largest array
// (2147483647 elements), or the storage exceeds what the run can still take (the machine's
// available memory and free swap, within the memory limits of its control groups and its
// address-space limit, as each allocation is checked), stores an error that names `what` and
// the limit and returns false; the caller then names its file. A count whose storage is under
// 64 MiB is never refused here. A count that also sizes an array of positions one longer (an IA) passes the
// largest array less one.
bool mem_check_count(std::string_view what, long long count, long long bytes_each, long long largest = kLargestArray);
// Stores the allocation error and ends the run; the file being read, when there is one, is named
// in the report (run_input_unit).
void mem_store_alloc_error(std::string_view name, std::string_view mem_path, int istat, long long isize,
                           std::string_view errmsg = "out of memory");
// The room the memory guard measures now, for storage a caller can do without (the copy of a
// step's start): nullopt when `bytes` more fit, else what is left and the limit that leaves it
// least ("under the address-space limit (ulimit -v)"). Measured whatever the size.
struct MemShortfall {
  unsigned long long left = 0;
  std::string under;
};
std::optional<MemShortfall> mem_room_short(std::size_t bytes);
// Zeroed storage of `bytes` outside the registry that the guard counts as held (the copy a
// solution keeps of a step's start), aligned for doubles; refused as any block is, with the
// allocation error naming `name` and `mem_path`. Freed only by mem_free_block.
void* mem_allocate_block(std::size_t bytes, std::string_view name, std::string_view mem_path);
void mem_free_block(void* p);
// Says what a time step does to variables of the owner at mem_path (StepRole, memory_type.hpp):
// the variables `names`, or with no names every variable registered there so far. A name not
// registered there (an array an option leaves out) is passed over: it stays copied.
void mem_set_step_role(std::string_view mem_path, StepRole role, std::initializer_list<std::string_view> names = {});
// For tests only: the folder that stands for "/" when the memory guard reads the system's files
// (/proc/meminfo, /proc/self/cgroup, /sys/fs/cgroup/...), so that a test can give it a machine
// and control groups of its own; "" (the default) reads the system's own. The process's own
// address-space use (/proc/self/statm) and limit are always the real ones.
void mem_set_system_root(std::string root);

// Lookup: the first record with this name and path; with check a missing variable stops the run.
void mem_get_record(std::string_view name, std::string_view mem_path, MemoryType*& mt, bool& found, bool check = true);
std::string mem_get_type_text(std::string_view name, std::string_view mem_path);
int mem_get_rank(std::string_view name, std::string_view mem_path);
int mem_get_elem_size(std::string_view name, std::string_view mem_path);
// Writes the extents (nrow), (ncol, nrow) or (ncol, nrow, nlay) into the first entries.
void mem_get_shape(std::string_view name, std::string_view mem_path, std::span<int> shape);
int mem_get_element_count(std::string_view name, std::string_view mem_path);

// Allocation and registration.
void mem_allocate(bool*& p, std::string_view name, std::string_view mem_path);
void mem_allocate(int*& p, std::string_view name, std::string_view mem_path);
void mem_allocate(long long*& p, std::string_view name, std::string_view mem_path);
void mem_allocate(double*& p, std::string_view name, std::string_view mem_path);
void mem_allocate(std::string*& s, int ilen, std::string_view name, std::string_view mem_path);
void mem_allocate(Array1<std::string>& a, int ilen, int nrow, std::string_view name, std::string_view mem_path);
void mem_allocate(Array1<int>& a, int nrow, std::string_view name, std::string_view mem_path);
void mem_allocate(Array2<int>& a, int ncol, int nrow, std::string_view name, std::string_view mem_path);
void mem_allocate(Array3<int>& a, int ncol, int nrow, int nlay, std::string_view name, std::string_view mem_path);
void mem_allocate(Array1<double>& a, int nrow, std::string_view name, std::string_view mem_path);
void mem_allocate(Array2<double>& a, int ncol, int nrow, std::string_view name, std::string_view mem_path);
void mem_allocate(Array3<double>& a, int ncol, int nrow, int nlay, std::string_view name, std::string_view mem_path);
// Records an existing array (a slice of another object's storage) without owning it.
void mem_register(const Array1<int>& a, std::string_view name, std::string_view mem_path,
                  std::string_view associated_name, std::string_view associated_path);
void mem_register(const Array1<double>& a, std::string_view name, std::string_view mem_path,
                  std::string_view associated_name, std::string_view associated_path);

// Pointer setting: the caller's reference shares the record's storage. A variable of another
// kind or rank is a programming error; a deallocated one gives an empty reference.
void mem_setptr(bool*& p, std::string_view name, std::string_view mem_path);
void mem_setptr(int*& p, std::string_view name, std::string_view mem_path);
void mem_setptr(long long*& p, std::string_view name, std::string_view mem_path);
void mem_setptr(double*& p, std::string_view name, std::string_view mem_path);
void mem_setptr(std::string*& s, std::string_view name, std::string_view mem_path);
void mem_setptr(Array1<std::string>& a, std::string_view name, std::string_view mem_path);
void mem_setptr(Array1<int>& a, std::string_view name, std::string_view mem_path);
void mem_setptr(Array2<int>& a, std::string_view name, std::string_view mem_path);
void mem_setptr(Array3<int>& a, std::string_view name, std::string_view mem_path);
void mem_setptr(Array1<double>& a, std::string_view name, std::string_view mem_path);
void mem_setptr(Array2<double>& a, std::string_view name, std::string_view mem_path);
void mem_setptr(Array3<double>& a, std::string_view name, std::string_view mem_path);

// Reallocation: new storage of the new shape keeping the leading values (the smaller extents).
void mem_reallocate(Array1<std::string>& a, int ilen, int nrow, std::string_view name, std::string_view mem_path);
void mem_reallocate(Array1<int>& a, int nrow, std::string_view name, std::string_view mem_path);
void mem_reallocate(Array2<int>& a, int ncol, int nrow, std::string_view name, std::string_view mem_path);
void mem_reallocate(Array1<double>& a, int nrow, std::string_view name, std::string_view mem_path);
void mem_reallocate(Array2<double>& a, int ncol, int nrow, std::string_view name, std::string_view mem_path);

// Copies. With a copy path the copy is registered under the source's name and that path, owned
// by the manager; without it the copy belongs to the caller, who releases it with the
// mem_deallocate form that takes the array alone.
void mem_copyptr(Array1<int>& a, std::string_view name, std::string_view mem_path,
                 std::optional<std::string_view> copy_path = std::nullopt);
void mem_copyptr(Array2<int>& a, std::string_view name, std::string_view mem_path,
                 std::optional<std::string_view> copy_path = std::nullopt);
void mem_copyptr(Array1<double>& a, std::string_view name, std::string_view mem_path,
                 std::optional<std::string_view> copy_path = std::nullopt);
void mem_copyptr(Array2<double>& a, std::string_view name, std::string_view mem_path,
                 std::optional<std::string_view> copy_path = std::nullopt);
// Copies the stored values into the caller's array, which must hold them all.
void mem_copy_dbl1d(Array1<double>& a, std::string_view name, std::string_view mem_path);

// Pointer reassignment: the variable (name, path) shares the storage of the target
// (name_target, mem_path_target); the caller's view becomes the target's storage.
void mem_reassignptr(Array1<int>& a, std::string_view name, std::string_view mem_path, std::string_view name_target,
                     std::string_view mem_path_target);
void mem_reassignptr(Array2<int>& a, std::string_view name, std::string_view mem_path, std::string_view name_target,
                     std::string_view mem_path_target);
void mem_reassignptr(Array1<double>& a, std::string_view name, std::string_view mem_path, std::string_view name_target,
                     std::string_view mem_path_target);
void mem_reassignptr(Array2<double>& a, std::string_view name, std::string_view mem_path, std::string_view name_target,
                     std::string_view mem_path_target);

// Deallocation. Scalars are found by identity of storage; texts by name and path; arrays by
// name and path when both are given (use it for arrays that may share storage), else by
// identity. The record stays in the registry; the caller's reference is cleared.
void mem_deallocate(bool*& p);
void mem_deallocate(int*& p);
void mem_deallocate(long long*& p);
void mem_deallocate(double*& p);
void mem_deallocate(std::string*& s, std::string_view name, std::string_view mem_path);
void mem_deallocate(Array1<std::string>& a, std::string_view name, std::string_view mem_path);
void mem_deallocate(Array1<int>& a);
void mem_deallocate(Array2<int>& a);
void mem_deallocate(Array3<int>& a);
void mem_deallocate(Array1<double>& a);
void mem_deallocate(Array2<double>& a);
void mem_deallocate(Array3<double>& a);
void mem_deallocate(Array1<int>& a, std::string_view name, std::string_view mem_path);
void mem_deallocate(Array2<int>& a, std::string_view name, std::string_view mem_path);
void mem_deallocate(Array3<int>& a, std::string_view name, std::string_view mem_path);
void mem_deallocate(Array1<double>& a, std::string_view name, std::string_view mem_path);
void mem_deallocate(Array2<double>& a, std::string_view name, std::string_view mem_path);
void mem_deallocate(Array3<double>& a, std::string_view name, std::string_view mem_path);
// Final release: discards every record (not the storage) and empties the registry.
void mem_da();

// Storage the caller is about to write in full: its pages are taken in one request to the
// system instead of one fault at a time, which costs about a third less. Only for arrays that
// are sure to be written whole, right away or by the first step that uses them (an array of
// which part is never written must keep costing nothing for that part); blocks under 1 MiB
// are left alone. A hint: where the system declines or cannot do it, the pages come one fault
// at a time as before.
void mem_populate(const void* data, std::size_t bytes);
template <class V>
void mem_populate(const V& a) {
  mem_populate(a.data(), sizeof(*a.data()) * static_cast<std::size_t>(a.size()));
}

// Usage report.
void mem_set_print_option(int iout, std::string_view keyword, std::string& error_msg);
void mem_write_usage(int iout);
void mem_units(double bytes, double& fact, std::string& cunits);
void mem_total_table(int iout, double bytes);
void mem_unique_components(std::vector<std::string>& components);
void mem_summary_table(int iout, int nrows, std::string_view cunits);
void mem_summary_line(std::string_view component, double rchars, double rlog, double rint, double rreal, double bytes);
void mem_detailed_table(int iout, int nrows);
void mem_cleanup_table();

}  // namespace qv
