#include "utilities/names_note.hpp"

#include "utilities/strings.hpp"

namespace qv {

std::string names_note(std::string_view head, const std::vector<std::string>& names) {
  std::string text = std::string(head) + ":";
  if (names.empty()) return text + " none.";
  for (std::size_t i = 0; i < names.size(); ++i) text += (i > 0 ? ", " : " ") + trim(names[i]);
  return text + ".";
}

}  // namespace qv
