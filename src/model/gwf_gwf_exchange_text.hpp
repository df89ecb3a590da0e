#pragma once
// Text layout shared by the flow-to-flow exchange's sources.
#include <string>
#include <string_view>

#include "utilities/strings.hpp"

namespace qv::gwfexg {

inline std::string rjust(std::string_view s, std::size_t w) {
  const std::string t = trim(s);
  return t.size() >= w ? t : std::string(w - t.size(), ' ') + t;
}

}  // namespace qv::gwfexg
