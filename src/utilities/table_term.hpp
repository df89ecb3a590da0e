#pragma once
// TableTermType: one column of a listing table (TableType): its heading text, width and
// alignment. It breaks the heading text into lines that fit the width so that the table can
// stack the headings of all its columns, bottom-aligned. The table owns its columns by value.
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class TableTermType {
 public:
  // Sets the column and breaks the heading into lines of at most `width` characters: words
  // (blanks, tabs and commas separate; quotes group) longer than the width are cut and end in
  // ".", then joined greedily in order. alignment: 0 left, 1 centre, 2 right.
  void tabterm_initialize(std::string_view tag, int width, int alignment = 1);
  void tabterm_allocate_scalars();
  int tabterm_get_width() const { return width_; }
  int tabterm_get_alignment() const { return alignment_; }
  int tabterm_get_header_lines() const { return header_line_count_; }
  // Makes n heading lines, the column's own lines at the bottom (blank lines on top).
  void tabterm_allocate_header(int n);
  // Heading line n (1-based) in exactly `width` characters; blank outside 1..n.
  std::string tabterm_get_header(int n) const;
  void tabterm_da();

  const std::string& tag() const { return tag_; }

 private:
  std::string tag_;
  int width_ = 0;
  int alignment_ = 1;
  int header_line_count_ = 0;
  std::vector<std::string> initial_lines_;  // from initialisation until the header is set
  std::vector<std::string> header_lines_;   // after the header is set
};

// The number of words of a line by the word parser's rules (its last character never counts).
int io_count_words(std::string_view line);

}  // namespace qv
