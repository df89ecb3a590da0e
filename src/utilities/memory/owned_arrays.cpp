/*
 * Allocates, resizes and frees a set of arrays that belong to an owner, through the memory
 * manager. Each array is registered once by add, which keeps its name, path and extents; the
 * resize overloads find that entry by the array's address, and release frees by the same names and
 * paths. The array objects must therefore stay at their addresses from add until release.
 */
#include "utilities/memory/owned_arrays.hpp"

#include <algorithm>
#include <type_traits>

#include "utilities/memory/memory_manager.hpp"
#include "utilities/sim_messages.hpp"

namespace qv {

void OwnedArrays::add(const PackageArrays& arrays, std::string_view path) {
  for (const PackageArray& given : arrays) {
    // Work goes on with the stored copy, since the path set here is needed again by resize and
    // release.
    PackageArray& r = arrays_.emplace_back(given);
    r.path = std::string(path);
    // The array's type decides which extents count: with ncol 3 and nrow 10 an Array2 gets 30
    // elements, an Array1 of numbers 10. Text arrays take ncol as well, and get no starting value
    // below.
    std::visit(
        [&](auto* a) {
          using V = std::remove_pointer_t<decltype(a)>;
          if constexpr (std::is_same_v<V, Array1<std::string>>) {
            mem_allocate(*a, r.ncol, r.nrow, r.name, r.path);
          } else if constexpr (std::is_same_v<V, Array1<int>> || std::is_same_v<V, Array1<double>>) {
            mem_allocate(*a, r.nrow, r.name, r.path);
          } else if constexpr (std::is_same_v<V, Array2<int>> || std::is_same_v<V, Array2<double>>) {
            mem_allocate(*a, r.ncol, r.nrow, r.name, r.path);
          } else {
            mem_allocate(*a, r.ncol, r.nrow, r.nlay, r.name, r.path);
          }
          // The manager hands out zeroed storage whose pages are not touched until written: a
          // starting value of 0 is left to it, so an array the run never writes (an option's
          // placeholder, an unused direction) costs no resident memory. Another starting value
          // is written in full at once, after its pages are taken in one request.
          using T = std::remove_pointer_t<decltype(a->data())>;
          if constexpr (std::is_same_v<T, int>) {
            if (r.int_value != 0) {
              mem_populate(*a);
              std::fill(a->data(), a->data() + a->size(), r.int_value);
            }
          } else if constexpr (std::is_same_v<T, double>) {
            if (r.double_value != 0.0) {
              mem_populate(*a);
              std::fill(a->data(), a->data() + a->size(), r.double_value);
            }
          }
        },
        r.target);
  }
}

PackageArray* OwnedArrays::record_of(const void* target) {
  for (PackageArray& r : arrays_) {
    // Compares the address of the array object, not of its elements, so the match holds after the
    // storage has been reallocated.
    if (std::visit([&](auto* a) { return static_cast<const void*>(a) == target; }, r.target)) return &r;
  }
  sim_store_error("Programming error: an array is resized that its owner did not register.", true);
  return nullptr;
}

void OwnedArrays::resize(Array1<int>& a, int nrow) {
  PackageArray* r = record_of(&a);
  // Without an entry there is no name or path to reallocate under, so the array is left as it is.
  if (!r) return;
  // The entry's extents follow the array; the starting value given to add is not written again
  // here.
  r->nrow = nrow;
  mem_reallocate(a, nrow, r->name, r->path);
}

void OwnedArrays::resize(Array1<double>& a, int nrow) {
  PackageArray* r = record_of(&a);
  if (!r) return;
  r->nrow = nrow;
  mem_reallocate(a, nrow, r->name, r->path);
}

void OwnedArrays::resize(Array2<int>& a, int ncol, int nrow) {
  PackageArray* r = record_of(&a);
  if (!r) return;
  r->ncol = ncol;
  r->nrow = nrow;
  mem_reallocate(a, ncol, nrow, r->name, r->path);
}

void OwnedArrays::resize(Array2<double>& a, int ncol, int nrow) {
  PackageArray* r = record_of(&a);
  if (!r) return;
  r->ncol = ncol;
  r->nrow = nrow;
  mem_reallocate(a, ncol, nrow, r->name, r->path);
}

void OwnedArrays::resize(Array1<std::string>& a, int nrow) {
  PackageArray* r = record_of(&a);
  if (!r) return;
  r->nrow = nrow;
  // Only the number of texts changes; ncol stays as registered.
  mem_reallocate(a, r->ncol, nrow, r->name, r->path);
}

void OwnedArrays::release() {
  for (PackageArray& r : arrays_) {
    std::visit([&](auto* a) { mem_deallocate(*a, r.name, r.path); }, r.target);
  }
  // With the entries gone, a second release does nothing and the set can be filled again by add.
  arrays_.clear();
}

}  // namespace qv
