#pragma once
// Print layouts of listing arrays and the cell writer of listing tables.
//
// A print layout (the result of a PRINT_FORMAT specification or of an array print code) says how
// one array row is written: the notation, N values per line, the field width W, the digits D and
// whether the first line of a row starts with the row number. Rows are laid out so that the
// field of the first value of every line begins in column 7:
//   integer, fixed:  " rrr " then N x (" " + value)          continuation: 5 blanks, N x (" " + value)
//   E, G, S:         " rrr  " + value, (N-1) x (" " + value)  continuation: 5 blanks, N x (" " + value)
// Without row numbers the row label is replaced by blanks. The owner keeps the layout together
// with its notation letter ("I", "F", "E", "G" or "S"), N and W for the column-number heading.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

enum class PrintNotation { integer, fixed, exponent, general, scientific };

struct PrintLayout {
  PrintNotation notation = PrintNotation::general;
  int columns = 10;         // N, values per line
  int width = 11;           // W, characters of one value
  int digits = 4;           // D, not used by the integer notation
  bool row_numbers = true;  // the first line of a row starts with its row number
  bool defined = false;     // false: no layout (a negative print code); rows print nothing

  // One value in the layout's notation: exactly W characters.
  std::string format(double v) const;
  std::string format(long long v) const;
};

// Cell kinds and alignments of io_format_value.
inline constexpr int CELL_TEXT = 0;
inline constexpr int CELL_UCTEXT = 1;  // upper-cased text
inline constexpr int CELL_INTEGER = 2;
inline constexpr int CELL_REAL = 3;
inline constexpr int ALIGN_LEFT = 0;
inline constexpr int ALIGN_CENTER = 1;
inline constexpr int ALIGN_RIGHT = 2;

// Reads "COLUMNS n WIDTH w [DIGITS d] [EXPONENTIAL|FIXED|GENERAL|SCIENTIFIC ...]" (the rest of a
// PRINT_FORMAT line) and sets the layout, the letter, the columns and the width. A letter 'I' on
// entry reads the specification of an integer array (no DIGITS, no notation words); otherwise the
// letter becomes the notation read (the last notation word wins; none keeps the letter held).
// Errors store their messages and end the run through the unit error of `inunit`.
void io_read_print_format(std::string_view line, PrintLayout& layout, char& letter, int& columns, int& width,
                          int inunit);

// Layout builders. The letter picks exponent ('E'), general ('G') or scientific ('S'); any other
// letter builds the general layout.
void io_build_real_format(int columns, int width, int digits, char letter, PrintLayout& layout);
void io_build_real_format_wrap(int columns, int width, int digits, char letter, PrintLayout& layout,
                               bool with_row_numbers = true);
void io_build_fixed_format(int columns, int width, int digits, PrintLayout& layout, bool with_row_numbers = true);
void io_build_int_format(int columns, int width, PrintLayout& layout, bool with_row_numbers = true);

// The layouts of the array-input print codes: integer codes 0..9 (others as 0) and real codes
// 0..21 (12 and others as 0). A negative code gives an undefined layout.
PrintLayout int_print_code_layout(int code, bool with_row_numbers = true);
PrintLayout real_print_code_layout(int code, bool with_row_numbers = true);

// The lines of one array row in a layout; `row` is the row number shown (when the layout has row
// numbers). An undefined layout gives no lines.
std::vector<std::string> io_layout_row_lines(const PrintLayout& layout, int row, std::span<const double> values);
std::vector<std::string> io_layout_row_lines(const PrintLayout& layout, int row, std::span<const int> values);
// Writes them to unit `iout` (nothing when iout <= 0).
void io_write_layout_row(int iout, const PrintLayout& layout, int row, std::span<const double> values);
void io_write_layout_row(int iout, const PrintLayout& layout, int row, std::span<const int> values);

// The column-number heading: labels first..last, `lead` leading spaces, `per_line` labels per
// line, `field` characters per label; then a line of dots. Nothing when iout <= 0.
void io_write_column_heading(int first, int last, int lead, int per_line, int field, int iout);

// One layer of ncol x nrow values (column index fastest) with its heading; nothing when iout <= 0.
void io_write_layer_array(int ncol, int nrow, int kstp, int kper, int ilay, int iout, std::span<const double> values,
                          std::string_view label, const PrintLayout& layout, int columns, int width, char letter);

// Writes one cell of exactly `width` characters into `line` at the 1-based `position` and
// advances the position; a separator, when given, follows the cell. `kind`: CELL_TEXT,
// CELL_UCTEXT, CELL_INTEGER (ivalue) or CELL_REAL (rvalue, G(width, width - 7) unless a layout
// is given). The line grows with blanks when it is too short.
void io_format_value(std::string& line, int& position, int width, int kind, std::string_view text, int ivalue,
                     double rvalue, const PrintLayout* layout = nullptr, int alignment = ALIGN_RIGHT,
                     std::string_view separator = {});

// One layer printed in the layout of an array-input print code (1..21, others as 12), with row
// numbers; the heading shows the label in 16 characters.
void io_write_array_by_print_code(std::span<const double> values, std::string_view label, int kstp, int kper, int ncol,
                                  int nrow, int ilay, int code, int iout);

// One blank, the text, nine blanks and the n names in 16 characters each; then one blank and a
// dash under every character of that line after its blank.
void io_write_separator(int iout, std::string_view text, std::span<const std::string> names, int n);

}  // namespace qv
