#pragma once
// The few line formats with which simulation control frames a text in a listing file:
// "(1x,a)" one blank and the text; "(a)" the text; "(/,a,/)" the text between two empty lines;
// "(/,1x,a,/)" one blank and the text between two empty lines. The text is cut after its last
// non-blank character.
#include <string>
#include <string_view>

namespace qv {

void write_framed_line(int unit, std::string_view text, std::string_view fmt);

}  // namespace qv
