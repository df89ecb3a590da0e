#pragma once
// In-place quicksort of a value array that carries a companion integer array along (filled with
// 1..n beforehand it returns the permutation), and the routines built on it: the distinct values
// of an array and the positions of the largest values of a real array. Arrays hold
// 1-based positions in their values (indx entries); the spans themselves are plain memory.
//
// A NaN among real values is ordered as the largest value (all NaNs equal), so every scan stays
// inside the array and the other values sort as usual.
#include <span>
#include <vector>

namespace qv {

// v into increasing order, indx permuted alongside; indx needs at least size(v) entries (a
// shorter one is a programming error: the run stops). Equal values in an array of at most 15
// entries keep their order of input.
void qsort(std::span<int> indx, std::span<int> v);
void qsort(std::span<int> indx, std::span<double> v);

// u is replaced by the distinct values of a in increasing order.
void distinct_values_int(std::span<const int> a, std::vector<int>& u);
void distinct_values_dbl(std::span<const double> a, std::vector<double>& u);

// With n the smaller of size(indx) and size(v): indx(1..n) receives the 1-based positions in v of
// its n largest values, in increasing order of value (decreasing with reverse). A value equal to
// the smallest one kept does not replace it.
void select_largest_dbl(std::span<int> indx, std::span<const double> v, bool reverse = false);

}  // namespace qv
