#pragma once
// Small text helpers for blank-padded texts: trailing blanks never count.
#include <string>
#include <string_view>

namespace qv {

std::string_view rtrim_view(std::string_view s);
std::string rtrim(std::string_view s);
std::string ltrim(std::string_view s);
std::string trim(std::string_view s);
std::string upper(std::string_view s);  // letters a-z only
std::string lower(std::string_view s);  // letters A-Z only
bool is_blank(std::string_view s);
// Equal when equal after dropping trailing blanks (case counts).
bool same_text(std::string_view a, std::string_view b);
// Pads with blanks or cuts to exactly n characters.
std::string fixed_len(std::string_view s, std::size_t n);
// The trimmed text right-justified in a field of w characters, or its first w characters.
std::string right_field(std::string_view s, std::size_t w);
// An integer without leading blanks.
std::string itoa(long long v);

}  // namespace qv
