/*
 * Formats observation values and keeps the list of files they go to. The first value a file
 * receives in a step puts the time in front, and a non-empty lineout records that this was done.
 * The lines therefore have to be reset before a new row, and the line ends written after its last
 * value.
 */
#include "output/obs_output.hpp"

#include <cstdint>
#include <cstring>

#include "output/obs_output_list.hpp"
#include "output/observe.hpp"
#include "utilities/input_output.hpp"
#include "utilities/number_format.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// Writes the bits lowest byte first, whatever the byte order of the machine: 1.0 in double
// precision gives six zero bytes, then F0 and 3F. A precision other than 1 or 2 writes nothing.
void write_real(int unit, double v, int iprec) {
  unsigned char b[8];
  if (iprec == 1) {
    const float f = static_cast<float>(v);
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    for (int k = 0; k < 4; ++k) b[k] = static_cast<unsigned char>(u >> (8 * k));
    unit_write_bytes(unit, b, 4);
  } else if (iprec == 2) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int k = 0; k < 8; ++k) b[k] = static_cast<unsigned char>(u >> (8 * k));
    unit_write_bytes(unit, b, 8);
  }
}

ObsOutputType* output_of(const ObserveType& obsrv, ObsOutputListType& list) {
  return list.obsoutlist_get(obsrv.output_index);
}

}  // namespace

void ObsOutputType::obsout_write_line() {
  unit_write(nunit, "");
}

std::unique_ptr<ObsOutputType> obsout_cr(std::string_view fname, int nunit) {
  auto o = std::make_unique<ObsOutputType>();
  // Names beyond 500 characters are cut, and obsoutlist_contains_file compares against the cut
  // name.
  o->filename = std::string(fname.substr(0, std::min<std::size_t>(fname.size(), 500)));
  o->nunit = nunit;
  return o;
}

void add_obs_output_to_list(ListType& list, ObsOutputType* obsout) {
  list.list_add(obsout);
}

ObsOutputType* get_obs_output_from_list(ListType& list, int idx) {
  return list.list_get_item<ObsOutputType>(idx);
}

std::string obs_format_time(double t) {
  return trim(fmt_g_frac(t, 20, 13));
}

std::string obs_format_value(double v, int digits) {
  return trim(fmt_g_frac(v, digits + 7, digits));
}

// Reads the number between the point and the closing bracket: "(g12.05)" gives 5. A format without
// a usable positive number also gives 5.
int obs_format_digits(std::string_view fmt) {
  const auto dot = fmt.find('.');
  const auto close = fmt.find(')');
  int d = 0;
  if (dot == std::string_view::npos || close == std::string_view::npos || close <= dot + 1 ||
      !io_convert_integer(fmt.substr(dot + 1, close - dot - 1), d) || d < 1)
    return 5;
  return d;
}

void obsout_write_value_text(std::string_view obsfmt, const ObserveType& obsrv, ObsOutputListType& list, double value) {
  ObsOutputType* out = output_of(obsrv, list);
  if (!out) return;
  const int unit = obsrv.unit_number;
  // Only the first value of a row finds the line empty. It writes the time, and the values follow
  // with a comma before each.
  if (out->lineout.empty()) {
    out->lineout = obs_format_time(obsrv.step_time);
    unit_write(unit, out->lineout, false);
  }
  unit_write(unit, "," + obs_format_value(value, obs_format_digits(obsfmt)), false);
}

void obsout_write_value_binary(const ObserveType& obsrv, int iprec, ObsOutputListType& list, double value) {
  ObsOutputType* out = output_of(obsrv, list);
  if (!out || (iprec != 1 && iprec != 2)) return;
  const int unit = obsrv.unit_number;
  if (out->lineout.empty()) {
    // In a binary file this text serves only as the mark; the time itself is written as a number.
    out->lineout = obs_format_time(obsrv.step_time);
    write_real(unit, obsrv.step_time, iprec);
  }
  write_real(unit, value, iprec);
}

void ObsOutputListType::obsoutlist_add(std::string_view fname, int nunit) {
  // The object sits behind a unique_ptr, so the pointer handed to list_ stays valid when owned_
  // grows.
  owned_.push_back(obsout_cr(fname, nunit));
  add_obs_output_to_list(list_, owned_.back().get());
}

void ObsOutputListType::obsoutlist_reset_empty_lines() {
  for (int i = 1; i <= obsoutlist_count(); ++i)
    if (auto* o = obsoutlist_get(i)) o->obsout_reset_line();
}

bool ObsOutputListType::obsoutlist_contains_file(std::string_view fname) {
  for (int i = 1; i <= obsoutlist_count(); ++i)
    if (auto* o = obsoutlist_get(i); o && io_same_word(o->filename, fname)) return true;
  return false;
}

ObsOutputType* ObsOutputListType::obsoutlist_get(int idx) {
  // An index outside 1 to the count gives null, which the value writers take as nothing to write.
  if (idx < 1 || idx > obsoutlist_count()) return nullptr;
  return get_obs_output_from_list(list_, idx);
}

void ObsOutputListType::obsoutlist_write_line_ends() {
  for (int i = 1; i <= obsoutlist_count(); ++i)
    if (auto* o = obsoutlist_get(i); o && o->formatted) o->obsout_write_line();
}

void ObsOutputListType::obsoutlist_clear() {
  // Empties the list only; the objects stay alive in owned_.
  list_.list_clear();
}

void ObsOutputListType::obsoutlist_da() {
  // The list goes first, as its pointers refer to objects that owned_ then destroys.
  list_.list_clear();
  owned_.clear();
}

}  // namespace qv
