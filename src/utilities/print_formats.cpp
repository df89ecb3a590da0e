/*
 * Turns numbers into the fixed-width lines of a listing. A PRINT_FORMAT line or an array print
 * code becomes a PrintLayout through the builders; the row code asks that layout to format each
 * value, breaks the row into lines and hands them to unit_write. Printing a layer goes through
 * write_layer, which writes the title, the column numbers and then one row after another.
 * io_format_value works apart from this path, placing single table cells into a line its caller
 * holds. The code here keeps no state between calls: results travel through the arguments.
 */
#include "utilities/print_formats.hpp"

#include <algorithm>
#include <cmath>

#include "utilities/input_output.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

const char* const kSyntax = "Syntax is: COLUMNS <columns> WIDTH <width> DIGITS <digits> <format>";
const char* const kSyntaxError = "Error setting PRINT_FORMAT. Syntax is incorrect in line:";

// The match is exact, so the caller passes the word in upper case. The result 0 marks a word that
// is no notation, which the reader reports as an unrecognized option.
char notation_letter(std::string_view word) {
  if (word == "EXPONENTIAL") return 'E';
  if (word == "FIXED") return 'F';
  if (word == "GENERAL") return 'G';
  if (word == "SCIENTIFIC") return 'S';
  return 0;
}

// Seven values at 3 per line give lines of 3, 3 and 1 values. An empty span with a defined layout
// still gives one line, holding only the row label.
template <class T>
std::vector<std::string> row_lines(const PrintLayout& layout, int row, std::span<const T> values) {
  std::vector<std::string> out;
  if (!layout.defined) return out;
  const int per_line = std::max(layout.columns, 1);
  // Integer and fixed layouts put a blank before every value; the others start the first line
  // with the first value right after the row label.
  const bool blank_first = layout.notation == PrintNotation::integer || layout.notation == PrintNotation::fixed;
  std::string line;
  if (layout.row_numbers)
    line = " " + fmt_i(row, 3) + (blank_first ? " " : "  ");
  else
    line = blank_first ? "     " : "      ";
  int on_line = 0;
  for (const T& v : values) {
    // A full line is stored only when another value arrives, so 20 values at 10 per line give two
    // lines and no empty third one.
    if (on_line == per_line) {
      out.push_back(std::move(line));
      line = "     ";
      on_line = 0;
    }
    // In each case six characters stand before the first value of a line: a 5-character label or
    // indent plus this blank, or the 6-character label of the other notations, whose first value
    // gets no blank here.
    if (blank_first || on_line > 0 || !out.empty()) line += ' ';
    line += layout.format(v);
    ++on_line;
  }
  out.push_back(std::move(line));
  return out;
}

void write_lines(int iout, const std::vector<std::string>& lines) {
  if (iout <= 0) return;
  for (const auto& l : lines) unit_write(iout, l);
}

// The layer printer under io_write_layer_array and io_write_array_by_print_code; `label` is
// already shaped for the heading.
void write_layer(int ncol, int nrow, int kstp, int kper, int ilay, int iout, std::span<const double> values,
                 const std::string& label, const PrintLayout& layout, int columns, int width, char letter) {
  if (iout <= 0) return;
  ncol = std::max(ncol, 0);
  nrow = std::max(nrow, 0);
  // The product is taken in long long because 50000 x 50000 already exceeds an int. The check must
  // come before the rows are written, since subspan below does not test its range.
  if (static_cast<long long>(ncol) * nrow > static_cast<long long>(values.size())) {
    sim_store_error("Program error printing array " + trim(label) + ": fewer values than NCOL x NROW.", true);
    return;
  }
  // The sign of ilay picks the title: positive names a layer, negative a cross section, and 0
  // writes no title, only the column numbers and the rows.
  if (ilay > 0) {
    unit_write(iout, "1");
    unit_write(iout, "  " + label + " IN LAYER " + fmt_i(ilay, 3) + " AT END OF TIME STEP " + fmt_i(kstp, 3) +
                         " IN STRESS PERIOD " + fmt_i(kper, 4));
    unit_write(iout, "  " + std::string(75, '-'));
  } else if (ilay < 0) {
    unit_write(iout, "1");
    unit_write(iout, " " + label + " FOR CROSS SECTION AT END OF TIME STEP" + fmt_i(kstp, 3) + " IN STRESS PERIOD " +
                         fmt_i(kper, 4));
    unit_write(iout, " " + std::string(79, '-'));
  }
  // The label field is width + 1 because a value takes its own width and the blank before it. With
  // a fixed width of 7 the unit digit of column 1 lands in character 12 of the line, within the
  // value's characters 7 to 13.
  io_write_column_heading(1, ncol, letter == 'F' ? 3 : 0, columns, width + 1, iout);
  for (int r = 1; r <= nrow; ++r)
    io_write_layout_row(iout, layout, r,
                        values.subspan(static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(ncol),
                                       static_cast<std::size_t>(ncol)));
}

// The table rows below fill these fields by position, so their order matters: {11, general, 10, 3}
// for code 1 means 11 values per line, each 10 wide with 3 digits.
struct CodeRow {
  int per_line;
  PrintNotation notation;
  int width;
  int digits;
};

// Real print codes 0..21; row 12 repeats row 0.
constexpr CodeRow kRealCodes[22] = {
    {10, PrintNotation::general, 11, 4}, {11, PrintNotation::general, 10, 3}, {9, PrintNotation::general, 13, 6},
    {15, PrintNotation::fixed, 7, 1},    {15, PrintNotation::fixed, 7, 2},    {15, PrintNotation::fixed, 7, 3},
    {15, PrintNotation::fixed, 7, 4},    {20, PrintNotation::fixed, 5, 0},    {20, PrintNotation::fixed, 5, 1},
    {20, PrintNotation::fixed, 5, 2},    {20, PrintNotation::fixed, 5, 3},    {20, PrintNotation::fixed, 5, 4},
    {10, PrintNotation::general, 11, 4}, {10, PrintNotation::fixed, 6, 0},    {10, PrintNotation::fixed, 6, 1},
    {10, PrintNotation::fixed, 6, 2},    {10, PrintNotation::fixed, 6, 3},    {10, PrintNotation::fixed, 6, 4},
    {10, PrintNotation::fixed, 6, 5},    {5, PrintNotation::general, 12, 5},  {6, PrintNotation::general, 11, 4},
    {7, PrintNotation::general, 9, 2},
};

// Integer print codes 0..9: values per line and width.
constexpr int kIntCodes[10][2] = {{10, 11}, {60, 1},  {40, 2}, {30, 3}, {25, 4},
                                  {20, 5},  {10, 11}, {25, 2}, {15, 4}, {19, 6}};

}  // namespace

std::string PrintLayout::format(double v) const {
  switch (notation) {
    case PrintNotation::integer:
      // llround has no defined result for NaN, infinity or values beyond the long long range
      // (about 9.22e18), so these fill the field with asterisks. The max keeps a negative width
      // from turning into a huge string length.
      if (!std::isfinite(v) || std::fabs(v) >= 9.0e18)
        return std::string(static_cast<std::size_t>(std::max(width, 0)), '*');
      return fmt_i(std::llround(v), width);
    case PrintNotation::fixed:
      return fmt_f(v, width, digits);
    case PrintNotation::exponent:
    case PrintNotation::scientific:
      return fmt_e(v, width, digits);
    case PrintNotation::general:
      break;
  }
  return fmt_g(v, width, digits);
}

std::string PrintLayout::format(long long v) const {
  // Integers keep their exact value in the integer notation; the other notations go through
  // double, which is exact only up to 2^53 in magnitude.
  if (notation == PrintNotation::integer) return fmt_i(v, width);
  return format(static_cast<double>(v));
}

// The layout, letter, columns and width are assigned only after the last check has passed, so a
// line that is refused leaves the caller's values as they were.
void io_read_print_format(std::string_view line, PrintLayout& layout, char& letter, int& columns, int& width,
                          int inunit) {
  std::vector<std::string> words;
  int nwords = 0;
  io_split_words(std::string(line) + " ", nwords, words);
  for (auto& w : words)
    if (w.size() > 20) w.resize(20);
  const std::string shown = trim(line);
  if (words.empty()) {
    sim_store_error("Could not build PRINT_FORMAT from line");
    sim_store_error(kSyntax);
    sim_store_error_unit(inunit);
    return;
  }
  int n = 0, w = 0, d = 0;
  // The size test must stay first: it stops the evaluation before words[0] to words[3] are read
  // from a shorter list.
  if (words.size() < 4 || upper(words[0]) != "COLUMNS" || !io_convert_integer(words[1], n) ||
      upper(words[2]) != "WIDTH" || !io_convert_integer(words[3], w)) {
    sim_store_error(kSyntaxError);
    sim_store_error(shown);
    sim_store_error(kSyntax);
    sim_store_error_unit(inunit);
    return;
  }
  auto syntax_error = [&] {
    sim_store_error(kSyntaxError);
    sim_store_error(shown);
    sim_store_error_unit(inunit);
  };
  const bool is_int = letter == 'I';
  // Index of the first word after the numbers: 4 after "COLUMNS 10 WIDTH 6", and 6 once "DIGITS 4"
  // has been read as well.
  std::size_t next = 4;
  if (!is_int) {
    if (words.size() < 6 || upper(words[4]) != "DIGITS" || !io_convert_integer(words[5], d)) return syntax_error();
    next = 6;
  }
  char chosen = letter;
  for (std::size_t i = next; i < words.size(); ++i) {
    const std::string word = upper(words[i]);
    const char l = notation_letter(word);
    if (l == 0) {
      sim_store_error("Error in format specification. Unrecognized option: " + word);
      sim_store_error("Valid values are EXPONENTIAL, FIXED, GENERAL, or SCIENTIFIC.");
      sim_store_error_unit(inunit);
      return;
    }
    // An integer specification takes no word after the width. A valid notation word is refused
    // here; other words have already been refused as unrecognized.
    if (is_int) return syntax_error();
    chosen = l;
  }
  // Values that cannot lay out a row: no value per line, no field, or negative digits.
  if (n < 1 || w < 1 || w > 1000 || d < 0) return syntax_error();
  columns = n;
  width = w;
  if (is_int) {
    io_build_int_format(n, w, layout);
    return;
  }
  letter = chosen;
  // Fixed needs its own builder, because the real builder knows only E and S and would turn F into
  // the general notation.
  if (letter == 'F')
    io_build_fixed_format(n, w, d, layout);
  else
    io_build_real_format(n, w, d, letter, layout);
}

void io_build_real_format(int columns, int width, int digits, char letter, PrintLayout& layout) {
  io_build_real_format_wrap(columns, width, digits, letter, layout, true);
}

void io_build_real_format_wrap(int columns, int width, int digits, char letter, PrintLayout& layout,
                               bool with_row_numbers) {
  PrintNotation n = PrintNotation::general;
  if (letter == 'E')
    n = PrintNotation::exponent;
  else if (letter == 'S')
    n = PrintNotation::scientific;
  // The whole layout is replaced, so nothing of an earlier specification survives, and the final
  // true marks it as defined, without which its rows print nothing.
  layout = PrintLayout{n, columns, width, digits, with_row_numbers, true};
}

void io_build_fixed_format(int columns, int width, int digits, PrintLayout& layout, bool with_row_numbers) {
  layout = PrintLayout{PrintNotation::fixed, columns, width, digits, with_row_numbers, true};
}

void io_build_int_format(int columns, int width, PrintLayout& layout, bool with_row_numbers) {
  layout = PrintLayout{PrintNotation::integer, columns, width, 0, with_row_numbers, true};
}

// The code is brought into 0..9 before it indexes the table. Code 3 gives 30 values per line of
// width 3, while code 10 is taken as 0 and gives 10 values of width 11.
PrintLayout int_print_code_layout(int code, bool with_row_numbers) {
  PrintLayout layout;
  if (code < 0) return layout;
  if (code > 9) code = 0;
  io_build_int_format(kIntCodes[code][0], kIntCodes[code][1], layout, with_row_numbers);
  return layout;
}

// Code 7 gives 20 fixed values per line, 5 wide with no decimals. The table holds only fixed and
// general rows, so passing 'G' for whatever is not fixed is enough.
PrintLayout real_print_code_layout(int code, bool with_row_numbers) {
  PrintLayout layout;
  if (code < 0) return layout;
  if (code > 21) code = 0;
  const CodeRow& r = kRealCodes[code];
  if (r.notation == PrintNotation::fixed)
    io_build_fixed_format(r.per_line, r.width, r.digits, layout, with_row_numbers);
  else
    io_build_real_format_wrap(r.per_line, r.width, r.digits, 'G', layout, with_row_numbers);
  return layout;
}

std::vector<std::string> io_layout_row_lines(const PrintLayout& layout, int row, std::span<const double> values) {
  return row_lines(layout, row, values);
}

std::vector<std::string> io_layout_row_lines(const PrintLayout& layout, int row, std::span<const int> values) {
  // The values are widened because a plain int would be ambiguous between the double and long long
  // overloads of format.
  std::vector<long long> wide(values.begin(), values.end());
  return row_lines(layout, row, std::span<const long long>(wide));
}

void io_write_layout_row(int iout, const PrintLayout& layout, int row, std::span<const double> values) {
  // Testing the unit here as well saves building the lines when nothing will be written.
  if (iout > 0) write_lines(iout, io_layout_row_lines(layout, row, values));
}

void io_write_layout_row(int iout, const PrintLayout& layout, int row, std::span<const int> values) {
  if (iout > 0) write_lines(iout, io_layout_row_lines(layout, row, values));
}

// Labels 1 to 25 at 10 per line and 12 characters each give lines starting at 1, 11 and 21, then
// 120 dots, the length of a full line. A total above 1000 characters skips the labels and writes
// 1000 dots.
void io_write_column_heading(int first, int last, int lead, int per_line, int field, int iout) {
  if (iout <= 0) return;
  constexpr long long kMax = 1000;
  unit_write(iout, " ");
  const long long p = std::max(per_line, 1);
  const long long count = std::max(0LL, static_cast<long long>(last) - first + 1);
  long long total = lead + static_cast<long long>(field) * std::min(p, count);
  if (total > kMax) {
    total = kMax;
  } else {
    // The counter is a long long so that adding the step after the last group cannot overflow when
    // last is near the int limit.
    for (long long start = first; start <= last; start += p) {
      std::string buf(kMax, ' ');
      const long long in_group = std::min(p, static_cast<long long>(last) - start + 1);
      // Positions outside the buffer are dropped. With a field of 2 and no lead, the thousands
      // digit of a first label 1000 would fall at position -1.
      auto put = [&](long long pos, char c) {
        if (pos >= 1 && pos <= kMax) buf[static_cast<std::size_t>(pos - 1)] = c;
      };
      for (long long k = 1; k <= in_group; ++k) {
        const long long j = std::llabs(start + k - 1);
        const long long pos = lead + static_cast<long long>(field) * k;
        // Digits are set from the right: label 123 in a first field of 12 puts 3 at position 12, 2
        // at 11 and 1 at 10. From 10000 on, an X takes the thousands place, so 12345 shows as
        // X345.
        put(pos, static_cast<char>('0' + j % 10));
        if (j >= 10) put(pos - 1, static_cast<char>('0' + j / 10 % 10));
        if (j >= 100) put(pos - 2, static_cast<char>('0' + j / 100 % 10));
        if (j >= 1000) put(pos - 3, j >= 10000 ? 'X' : static_cast<char>('0' + j / 1000 % 10));
      }
      const long long upto = std::clamp(lead + static_cast<long long>(field) * in_group, 0LL, kMax);
      unit_write(iout, " " + buf.substr(0, static_cast<std::size_t>(upto)));
    }
  }
  unit_write(iout, " " + std::string(static_cast<std::size_t>(std::max(total, 0LL)), '.'));
}

void io_write_layer_array(int ncol, int nrow, int kstp, int kper, int ilay, int iout, std::span<const double> values,
                          std::string_view label, const PrintLayout& layout, int columns, int width, char letter) {
  // Trailing blanks of the label are dropped here, whereas the print-code entry pads or cuts it to
  // 16 characters.
  write_layer(ncol, nrow, kstp, kper, ilay, iout, values, rtrim(label), layout, columns, width, letter);
}

void io_format_value(std::string& line, int& position, int width, int kind, std::string_view text, int ivalue,
                     double rvalue, const PrintLayout* layout, int alignment, std::string_view separator) {
  position = std::max(position, 1);
  const auto w = static_cast<std::size_t>(std::max(width, 0));
  std::string cell;
  bool signed_real = false;  // a real of 0 or more keeps a blank where the minus sign would stand
  switch (kind) {
    case CELL_TEXT:
      cell = fixed_len(text, w);
      break;
    case CELL_UCTEXT:
      cell = upper(fixed_len(text, w));
      break;
    case CELL_INTEGER:
      cell = fmt_i(ivalue, width);
      break;
    case CELL_REAL:
      if (layout) {
        cell = fixed_len(layout->format(rvalue), w);
      } else {
        cell = fmt_g(rvalue, width, width - 7);
        signed_real = rvalue >= 0.0;
      }
      break;
    default:
      cell = std::string(w, ' ');
  }
  // Every kind is first moved to the left edge and brought back to w characters, so the used
  // length cannot exceed w and the subtractions below cannot wrap around.
  cell = fixed_len(ltrim(cell), w);
  const std::size_t used = rtrim_view(cell).size();
  // A centered real without a layout is placed like a left-aligned one.
  if (alignment == ALIGN_LEFT || (alignment == ALIGN_CENTER && kind == CELL_REAL && !layout)) {
    if (signed_real) cell = fixed_len(" " + cell, w);
  } else if (alignment == ALIGN_CENTER) {
    // An odd remainder goes to the right: 5 characters in a width of 10 get 2 blanks before and 3
    // after.
    cell = fixed_len(std::string((w - used) / 2, ' ') + cell, w);
  } else {
    cell = std::string(w - used, ' ') + cell.substr(0, used);
  }
  const auto at = static_cast<std::size_t>(position - 1);
  // The line must grow first, because replace throws when its start lies past the end. At position
  // 5 with width 4, an empty line becomes 8 long, the cell fills columns 5 to 8 and the position
  // moves to 9.
  if (line.size() < at + w) line.resize(at + w, ' ');
  line.replace(at, w, cell);
  position += static_cast<int>(w);
  if (!separator.empty()) {
    const auto sp = static_cast<std::size_t>(position - 1);
    if (line.size() < sp + separator.size()) line.resize(sp + separator.size(), ' ');
    line.replace(sp, separator.size(), separator);
    // This blanks the character after the separator in a line that already reaches that far. The
    // position does not count it, so the next cell starts on it.
    if (sp + separator.size() < line.size()) line[sp + separator.size()] = ' ';
    position += static_cast<int>(separator.size());
  }
}

void io_write_array_by_print_code(std::span<const double> values, std::string_view label, int kstp, int kper, int ncol,
                                  int nrow, int ilay, int code, int iout) {
  // Code 0 and negative codes also become 12 here, so the layout below is always a defined one.
  if (code < 1 || code > 21) code = 12;
  const PrintLayout layout = real_print_code_layout(code);
  const char letter = layout.notation == PrintNotation::fixed ? 'F' : 'G';
  write_layer(ncol, nrow, kstp, kper, ilay, iout, values, fixed_len(label, 16), layout, layout.columns, layout.width,
              letter);
}

void io_write_separator(int iout, std::string_view text, std::span<const std::string> names, int n) {
  if (iout <= 0) return;
  std::string line = " " + std::string(text) + std::string(9, ' ');
  // A negative n counts as no names, and an n above the number of names is cut to it.
  const auto count = std::min(static_cast<std::size_t>(std::max(n, 0)), names.size());
  for (std::size_t i = 0; i < count; ++i) line += fixed_len(names[i], 16);
  unit_write(iout, line);
  // The line holds at least its first blank and nine more, so the subtraction cannot wrap. The
  // text "TIME" with two names makes 46 characters and 45 dashes.
  unit_write(iout, " " + std::string(line.size() - 1, '-'));
}

}  // namespace qv
