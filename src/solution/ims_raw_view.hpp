#pragma once
// The linear solver's hot loops index registered arrays from 1, like every view, but
// without the bounds assertion of Array1 (Raw1), the software prefetch those loops use, and the
// starting residual their passes form.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "utilities/memory/array_views.hpp"

namespace qv::ims {

using qv::Raw1;

// How far ahead (in entries) the streaming loops ask for the matrix and factor entries. The
// hardware prefetchers alone leave a single core far below the memory bandwidth on these
// streams; a few kilobytes ahead hides the latency.
inline constexpr std::ptrdiff_t PREFETCH_AHEAD = 1024;

// A hint to load the cache line `ahead` entries from p (negative: behind it). The address is
// formed as an integer, so it may lie outside the array: a prefetch never faults.
template <class T>
[[gnu::always_inline]] inline void prefetch(const T* p, std::ptrdiff_t ahead) {
  const std::uintptr_t a =
      reinterpret_cast<std::uintptr_t>(p) + static_cast<std::uintptr_t>(ahead * static_cast<std::ptrdiff_t>(sizeof(T)));
  __builtin_prefetch(reinterpret_cast<const void*>(a));
}

// The starting residual of a solve, formed row by row as its pass reads the matrix:
// d(i) = rhs(i) - (A x)(i), with the sum of squares and the largest magnitude of d.
struct ResidualRows {
  double sumsq = 0.0, rmax = 0.0;
  [[gnu::always_inline]] void add(double* d, int i, double rhs_i, double product) {
    const double r = rhs_i - product;
    d[i] = r;
    sumsq += r * r;
    if (std::fabs(r) > rmax) rmax = std::fabs(r);
  }
};

}  // namespace qv::ims

namespace qv {

// ims::prefetch with the streaming loops' distance ahead.
template <class T>
[[gnu::always_inline]] inline void ims_prefetch_ahead(const T* p) {
  ims::prefetch(p, ims::PREFETCH_AHEAD);
}

}  // namespace qv
