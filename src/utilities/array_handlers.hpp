#pragma once
// Growable arrays and array search: lengthen an array while keeping its contents, remove one
// entry of a text array, find a value in an array.
//
// Representation: a growable array is a plain std::vector. The 1-based position p
// is element p - 1; the search routines return 1-based positions and -1 for "not found". An
// empty vector stands for an array that is not allocated yet: every routine here treats an
// empty array and an unallocated one alike, so no separate "allocated" flag is needed. Text
// arrays hold std::string entries; a blank entry is the empty string, and trailing blanks never
// count when entries are compared. New integer and real entries are 0.
//
// Text arrays whose longest entry exceeds MAXCHARLEN characters, and failed growth in the
// status-checking variants, end the run with status 138 after the error report (to the
// simulation listing file and the screen).
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Grows `a` by one step when it holds fewer than `required` entries. The step is, with
// `pow10`, the largest power of ten not above `required` (1, 10, 100, ...); otherwise the
// larger of `increment` (default 100) and 0.2 * required. New entries are 0.
void expand_array_int_incr(int required, std::vector<int>& a, std::optional<int> increment, bool pow10);

// Lengthen by `increment` entries (default 1), keeping the entries held.
void expand_array_int(std::vector<int>& a, int increment = 1);
void expand_array_dbl(std::vector<double>& a, int increment = 1);
// New entries are blank.
void expand_array_str(std::vector<std::string>& a, int increment = 1);
// The same with a check of the allocation: a failure ends the run with status 138.
void expand_array_dbl_stat(std::vector<double>& a, int increment = 1);
void expand_array_int_stat(std::vector<int>& a, int increment = 1);

// Removes the entry at 1-based position `pos`; the array becomes one shorter. A position
// outside 1..size leaves the array unchanged.
void remove_array_str(std::vector<std::string>& a, int pos);

// First 1-based position whose entry equals the value, else -1. Text entries compare equal
// when they are equal after dropping trailing blanks (case counts). A std::vector and a
// registered array view (Array1) both convert to the span.
int ifind_str(std::span<const std::string> a, std::string_view text);
int ifind_int(std::span<const int> a, int value);

}  // namespace qv
