#pragma once
// The line that follows a name looked up and not found: the names that would have been taken
// there, so that the user sees at once what to type.
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// "HEAD: A, B." or "HEAD: none." when there are no names. Names are trimmed of blanks; names
// read from input are upper case, so "none" is never one of them.
std::string names_note(std::string_view head, const std::vector<std::string>& names);

}  // namespace qv
