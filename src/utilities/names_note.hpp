#pragma once
// The line that follows a name looked up and not found: the names that would have been taken
// there, so that the user sees at once what to type.
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// "HEAD: A, B." or "HEAD: none." when there are no names. Names are trimmed of blanks; names
// read from input are upper case, so "none" is never one of them. A long list stops after about
// a screenful of text (NAMES_NOTE_CHARS) and says how many names are left out: "HEAD: A, B and
// 19998 more.", so that a lookup among thousands of features stays readable and whole.
inline constexpr std::size_t NAMES_NOTE_CHARS = 1600;

std::string names_note(std::string_view head, const std::vector<std::string>& names);

// The line after a keyword a block does not take: "KEYWORDS OF THE OPTIONS BLOCK: A, B."
std::string keywords_note(std::string_view block, const std::vector<std::string>& words);

// The line after a word a keyword does not take (a method, a scheme, a unit):
// "KEYWORDS AFTER SCHEME: CENTRAL, UPSTREAM, TVD."
std::string keywords_after_note(std::string_view keyword, const std::vector<std::string>& words);

}  // namespace qv
