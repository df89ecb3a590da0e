#include "utilities/table_term.hpp"

#include <algorithm>

#include "utilities/constants.hpp"
#include "utilities/input_output.hpp"
#include "utilities/strings.hpp"

namespace qv {

void TableTermType::tabterm_allocate_scalars() {
  tag_.clear();
  width_ = 0;
  alignment_ = 1;
  header_line_count_ = 0;
}

void TableTermType::tabterm_initialize(std::string_view tag, int width, int alignment) {
  tabterm_allocate_scalars();
  const auto len = static_cast<std::size_t>(LINELENGTH);
  tag_ = std::string(tag.substr(0, std::min(tag.size(), len)));
  width_ = width;
  alignment_ = alignment;
  const auto w = static_cast<std::size_t>(std::max(width, 0));

  // The heading is a 300-character field whose last character is read as a blank.
  std::vector<std::string> words;
  int nwords = 0;
  io_split_words(fixed_len(tag_, len), nwords, words);
  for (auto& word : words) {
    word = trim(word);
    if (word.size() > w) {
      word.resize(w);
      if (w > 0) word.back() = '.';
    }
  }
  // Greedy join: each position starts with its own word (if an earlier line did not take it)
  // and takes the following words while the line stays within the width.
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string line = words[i];
    for (std::size_t j = i + 1; j < words.size(); ++j) {
      if (words[j].empty()) continue;
      std::string candidate = line.empty() ? words[j] : line + " " + words[j];
      if (candidate.size() > w) break;
      line = std::move(candidate);
      words[j].clear();
    }
    words[i] = std::move(line);
  }
  initial_lines_.clear();
  for (const auto& line : words) {
    if (line.empty()) break;  // the filled positions are the leading ones
    initial_lines_.push_back(line.substr(0, std::min(line.size(), w)));
  }
  header_line_count_ = static_cast<int>(initial_lines_.size());
  header_lines_.clear();
}

void TableTermType::tabterm_allocate_header(int n) {
  n = std::max(n, 0);
  header_lines_.assign(static_cast<std::size_t>(n), std::string());
  const int own = static_cast<int>(initial_lines_.size());
  // Bottom-aligned; should n ever be smaller than the column's own count, its top lines go.
  for (int k = std::max(0, own - n); k < own; ++k)
    header_lines_[static_cast<std::size_t>(n - own + k)] = initial_lines_[static_cast<std::size_t>(k)];
  initial_lines_.clear();
  header_line_count_ = n;
}

std::string TableTermType::tabterm_get_header(int n) const {
  const auto w = static_cast<std::size_t>(std::max(width_, 0));
  if (n < 1 || n > static_cast<int>(header_lines_.size())) return std::string(w, ' ');
  return fixed_len(header_lines_[static_cast<std::size_t>(n - 1)], w);
}

void TableTermType::tabterm_da() {
  tabterm_allocate_scalars();
  initial_lines_.clear();
  header_lines_.clear();
}

int io_count_words(std::string_view line) {
  std::vector<std::string> words;
  int nwords = 0;
  io_split_words(line, nwords, words);
  return nwords;
}

}  // namespace qv
