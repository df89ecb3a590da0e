/*
 * Builds a one-line list of names that is cut off at a length limit; the two keyword functions
 * only supply its head.
 */
#include "utilities/names_note.hpp"

#include "utilities/strings.hpp"

namespace qv {

std::string names_note(std::string_view head, const std::vector<std::string>& names) {
  std::string text = std::string(head) + ":";
  if (names.empty()) return text + " none.";
  std::size_t shown = 0;
  for (; shown < names.size(); ++shown) {
    // The 2 is the separator before the name. The closing " and N more." is not counted, so a cut
    // list can end slightly above the limit.
    const std::string name = trim(names[shown]);
    // The first name is always shown, whatever its length.
    if (shown > 0 && text.size() + 2 + name.size() > NAMES_NOTE_CHARS) break;
    text += (shown > 0 ? ", " : " ") + name;
  }
  if (shown < names.size()) return text + " and " + std::to_string(names.size() - shown) + " more.";
  return text + ".";
}

std::string keywords_note(std::string_view block, const std::vector<std::string>& words) {
  return names_note("KEYWORDS OF THE " + std::string(block) + " BLOCK", words);
}

std::string keywords_after_note(std::string_view keyword, const std::vector<std::string>& words) {
  return names_note("KEYWORDS AFTER " + std::string(keyword), words);
}

}  // namespace qv
