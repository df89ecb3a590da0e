#pragma once
// Small text pieces of the time-series messages.
#include <string>
#include <string_view>

#include "utilities/number_format.hpp"
#include "utilities/strings.hpp"

namespace qv {

// The trimmed text between double quotes.
inline std::string ts_quoted(std::string_view s) { return "\"" + trim(s) + "\""; }
// A time in the general notation of width 12 with 5 digits, without blanks.
inline std::string ts_time_text(double v) { return trim(fmt_g(v, 12, 5)); }

}  // namespace qv
