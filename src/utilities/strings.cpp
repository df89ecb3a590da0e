/*
 * Trims, pads, compares and converts texts in which only the space character counts as blank, so
 * tabs are kept. The trailing-blank rule sits in rtrim_view, which the comparison and the blank
 * test use without copying.
 */
#include "utilities/strings.hpp"

namespace qv {

// The result points into the text behind s, which must outlive it.
std::string_view rtrim_view(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

std::string rtrim(std::string_view s) {
  return std::string(rtrim_view(s));
}

std::string ltrim(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return std::string(s.substr(i));
}

std::string trim(std::string_view s) {
  return ltrim(rtrim_view(s));
}

std::string upper(std::string_view s) {
  std::string r(s);
  for (auto& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (auto& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

bool is_blank(std::string_view s) {
  return rtrim_view(s).empty();
}

bool same_text(std::string_view a, std::string_view b) {
  return rtrim_view(a) == rtrim_view(b);
}

std::string fixed_len(std::string_view s, std::size_t n) {
  std::string r(s.substr(0, std::min(n, s.size())));
  r.resize(n, ' ');
  return r;
}

// In a field of 3, "7" becomes two blanks and 7, while "12345" keeps its leading part, "123".
std::string right_field(std::string_view s, std::size_t w) {
  const std::string t = trim(s);
  return t.size() >= w ? t.substr(0, w) : std::string(w - t.size(), ' ') + t;
}

std::string itoa(long long v) {
  return std::to_string(v);
}

}  // namespace qv
