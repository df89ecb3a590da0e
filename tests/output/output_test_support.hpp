#pragma once
// Small helpers of the output tests.
#include <string>
#include <vector>

namespace qv::test {

// The last text of a message list, "" when there is none.
inline std::string last_of(const std::vector<std::string>& texts) {
  return texts.empty() ? std::string() : texts.back();
}

}  // namespace qv::test
