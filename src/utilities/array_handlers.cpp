#include "utilities/array_handlers.hpp"

#include <algorithm>
#include <exception>

#include "utilities/constants.hpp"
#include "utilities/general.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/strings.hpp"

namespace qv {

namespace {

// The error report of this module, written to the simulation listing file and to the screen,
// then the stop with status 138. `detail` is the allocation's own message, when there is one.
[[noreturn]] void stop_array_error(std::string_view text, std::string_view detail = {}) {
  const int units[2] = {simvars().sim_listing_unit, simvars().screen_unit};
  for (int u : units) {
    if (u < 1) continue;
    MsgOptions o;
    o.unit = u;
    o.layout = &layouts::error_report;
    util_write_message(text, o);
  }
  if (!detail.empty()) {
    const std::string d(detail.substr(0, std::min<std::size_t>(detail.size(), 100)));
    for (int u : units) {
      if (u >= 1) util_write_message(d, u);
    }
  }
  for (int u : units) {
    if (u >= 1) util_write_message("Stopping...", u);
  }
  util_stop_with_code(138);
}

void check_maxcharlen(const std::vector<std::string>& a) {
  for (const auto& s : a) {
    if (s.size() > static_cast<std::size_t>(MAXCHARLEN)) {
      stop_array_error("Error in ArrayHandlersModule: Need to increase MAXCHARLEN");
    }
  }
}

// New size of an array of n entries grown by k: never below 0.
std::size_t grown_size(std::size_t n, int k) {
  const long long m = static_cast<long long>(n) + k;
  return m > 0 ? static_cast<std::size_t>(m) : 0;
}

template <class T>
void expand_checked(std::vector<T>& a, int increment) {
  try {
    a.resize(grown_size(a.size(), increment));
  } catch (const std::exception& e) {
    stop_array_error("Error in ArrayHandlersModule: Could not increase array size", e.what());
  }
}

}  // namespace

void expand_array_int_incr(int required, std::vector<int>& a, std::optional<int> increment, bool pow10) {
  const long long n = static_cast<long long>(a.size());
  if (n >= required) return;
  long long g;
  if (pow10) {
    // The largest power of ten not above the required size.
    g = 1;
    while (g * 10 <= required) g *= 10;
  } else {
    const int inc = increment.value_or(100);
    g = std::max<long long>(inc, static_cast<long long>(0.2 * static_cast<double>(required)));
  }
  if (g < 0) g = 0;
  a.resize(static_cast<std::size_t>(n + g), 0);
}

void expand_array_int(std::vector<int>& a, int increment) {
  a.resize(grown_size(a.size(), increment), 0);
}

void expand_array_dbl(std::vector<double>& a, int increment) {
  a.resize(grown_size(a.size(), increment), 0.0);
}

void expand_array_str(std::vector<std::string>& a, int increment) {
  check_maxcharlen(a);
  a.resize(grown_size(a.size(), increment));
}

void expand_array_dbl_stat(std::vector<double>& a, int increment) {
  expand_checked(a, increment);
}

void expand_array_int_stat(std::vector<int>& a, int increment) {
  expand_checked(a, increment);
}

void remove_array_str(std::vector<std::string>& a, int pos) {
  check_maxcharlen(a);
  if (pos < 1 || pos > static_cast<int>(a.size())) return;
  a.erase(a.begin() + (pos - 1));
}

int ifind_str(std::span<const std::string> a, std::string_view text) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (same_text(a[i], text)) return static_cast<int>(i) + 1;
  }
  return -1;
}

int ifind_int(std::span<const int> a, int value) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == value) return static_cast<int>(i) + 1;
  }
  return -1;
}

}  // namespace qv
