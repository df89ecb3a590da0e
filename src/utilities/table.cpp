/*
 * Lays out a listing table and writes it line by line to an output unit. After table_cr and
 * table_df, table_initialize_column must be called for each column; the last call builds the
 * heading. Cells of every kind then pass through add_cell, which writes the heading before the
 * first cell, a line after the last cell of a row and, when asked, the closing line after the last
 * row. icount_ serves both phases, first counting the columns being defined and then the cells of
 * the current row.
 */
#include "utilities/table.hpp"

#include <algorithm>

#include "utilities/constants.hpp"
#include "utilities/input_output.hpp"
#include "utilities/number_format.hpp"
#include "utilities/print_formats.hpp"
#include "utilities/run_limits.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

void table_cr(std::unique_ptr<TableType>& table, std::string_view name, std::string_view title) {
  // The old table goes first, so a pointer that already holds one can be reused.
  table_release(table);
  table = std::make_unique<TableType>();
  table->name = std::string(name.substr(0, std::min<std::size_t>(name.size(), LENVARNAME)));
  table->title = std::string(title.substr(0, std::min<std::size_t>(title.size(), LINELENGTH)));
}

void table_release(std::unique_ptr<TableType>& table) {
  if (!table) return;
  table->table_da();
  table.reset();
}

// Starts the definition anew: earlier columns are dropped, and all ncolumns of them must be
// defined again before cells are added.
void TableType::table_df(int maxbound, int ncolumns, int iout, bool transient, bool lineseparator, char separator,
                         bool finalize) {
  maxbound_ = std::max(maxbound, 0);
  ncol_ = std::max(ncolumns, 0);
  iout_ = iout;
  transient_ = transient;
  lineseparator_ = lineseparator;
  separator_ = separator;
  csv_ = separator == ',';
  finalize_ = finalize;
  const AllocationNote making("the columns of a listing table",
                              static_cast<long long>(ncol_) * static_cast<long long>(sizeof(TableTermType)));
  columns_.assign(static_cast<std::size_t>(ncol_), TableTermType{});
  ndefined_ = 0;
  kstp_ = 0;
  kper_ = 0;
  header_pending_ = true;
  icount_ = 0;
  ipos_ = 1;
  nrows_written_ = 0;
}

void TableType::table_da() {
  for (auto& c : columns_) c.tabterm_da();
  columns_.clear();
  sepline_.clear();
  dataline_.clear();
  header_.clear();
  name.clear();
  title.clear();
  maxbound_ = ncol_ = ndefined_ = icount_ = nrows_written_ = nheaderlines_ = nlinewidth_ = 0;
  kstp_ = kper_ = 0;
  ipos_ = 1;
  header_pending_ = true;
}

void TableType::table_initialize_column(std::string_view text, int width, int alignment) {
  // Columns defined once all N are defined are refused too (the running count restarts at 0
  // when the heading is built, so it alone would let a further column overwrite the first).
  ++icount_;
  if (icount_ > ncol_ || ndefined_ >= ncol_) {
    // The reported number comes from ndefined_, since icount_ is already back at 0 once a heading
    // has been built.
    sim_store_error("Trying to add column \"" + trim(text) + "\" (" + itoa(ndefined_ + 1) + ") in the " + trim(name) +
                        " table (\"" + trim(title) + "\") that only has " + itoa(ncol_) + " columns.",
                    true);
    return;
  }
  ++ndefined_;
  columns_[static_cast<std::size_t>(icount_ - 1)].tabterm_initialize(text, width, alignment);
  if (icount_ == ncol_) {
    table_set_header();
    // From here on icount_ counts cells, so it has to be 0 for the first cell to trigger the
    // heading.
    icount_ = 0;
  }
}

// Meant to run once per set of columns: tabterm_allocate_header uses up each column's own heading
// lines, and a second call would find them empty.
void TableType::table_set_header() {
  int width = 0, nlines = 0;
  for (const auto& c : columns_) {
    width += std::max(c.tabterm_get_width(), 0);
    nlines = std::max(nlines, c.tabterm_get_header_lines());
  }
  // One separator character stands between neighbouring columns: widths 10, 12 and 8 give 30 + 2 =
  // 32.
  width += std::max(ncol_ - 1, 0);
  // Must come before the loop below, which fills the header_ lines created here.
  table_build_separator(width, nlines);
  for (auto& c : columns_) c.tabterm_allocate_header(nlines);
  const std::string sep(1, separator_);
  for (int n = 1; n <= nlines; ++n) {
    // With dashed lines, header_[0] is the upper one, so heading line n sits at index n instead of
    // n - 1.
    std::string& line = header_[static_cast<std::size_t>(lineseparator_ ? n : n - 1)];
    int pos = 1;
    for (int i = 0; i < ncol_; ++i) {
      const auto& c = columns_[static_cast<std::size_t>(i)];
      const std::string text = c.tabterm_get_header(n);
      if (csv_) {
        line = i == 0 ? trim(text) : rtrim(line) + "," + trim(text);
      } else {
        io_format_value(line, pos, c.tabterm_get_width(), CELL_UCTEXT, text, 0, 0.0, nullptr, c.tabterm_get_alignment(),
                        i < ncol_ - 1 ? std::string_view(sep) : std::string_view());
      }
    }
  }
}

void TableType::table_build_separator(int width, int nlines) {
  nlines = std::max(nlines, 0);
  // Two heading lines between dashed lines make four entries in header_, the first and last of
  // which are the dashes.
  nheaderlines_ = lineseparator_ ? nlines + 2 : nlines;
  nlinewidth_ = std::max(width, 0);
  const auto w = static_cast<std::size_t>(nlinewidth_);
  sepline_ = std::string(w, '-');
  dataline_ = std::string(w, ' ');
  header_.assign(static_cast<std::size_t>(nheaderlines_), std::string(w, ' '));
  if (lineseparator_) {
    header_.front() = sepline_;
    header_.back() = sepline_;
  }
}

// One blank and the first W characters of a line; a comma-separated line longer than W is
// written whole rather than cut.
void TableType::write_full_line(const std::string& line) const {
  const auto w = static_cast<std::size_t>(nlinewidth_);
  // Trailing blanks do not count towards the length, so a padded line that fits still takes the
  // fixed-length path.
  if (csv_ && rtrim_view(line).size() > w)
    unit_write(iout_, " " + rtrim(line));
  else
    unit_write(iout_, " " + fixed_len(line, w));
}

void TableType::table_write_header() {
  // Makes repeated calls harmless: the heading appears once per copy, until table_reset sets the
  // flag again.
  if (!header_pending_) return;
  std::string text = title;
  // A transient table gets this line even when its title is blank, because the period and step
  // text is never blank.
  if (transient_) text = trim(title) + "   PERIOD " + fmt_i(kper_, 6) + "   STEP " + fmt_i(kstp_, 8);
  if (!is_blank(text)) {
    unit_write(iout_, "");
    unit_write(iout_, " " + trim(text));
  }
  for (const auto& line : header_) write_full_line(line);
  header_pending_ = false;
  icount_ = 0;
  nrows_written_ = 0;
}

// dataline_ is not cleared here; setting ipos_ back to 1 makes the next row start over at the
// first column.
void TableType::table_write_line() {
  write_full_line(dataline_);
  icount_ = 0;
  ipos_ = 1;
  ++nrows_written_;
}

void TableType::table_finalize_when_full() {
  // Equality is enough because rows are counted one at a time. With maxbound 2, the last cell of
  // row 2 brings the count to 2 and closes the table.
  if (nrows_written_ == maxbound_) table_finalize();
}

// A full row sets icount_ back to 0, so in add_cell this catches a cell added to a table with no
// columns.
void TableType::table_check_entry() {
  if (icount_ <= ncol_) return;
  sim_store_error("Trying to add data to column  " + itoa(icount_) + " in the " + trim(name) + " table ( " +
                      trim(title) + " ) that only has " + itoa(ncol_) + " columns.",
                  true);
}

void TableType::table_reset() {
  icount_ = 0;
  ipos_ = 1;  // a row cut short by a reset starts again at the first column
  nrows_written_ = 0;
  header_pending_ = true;
}

// Writes the closing dashes and blank lines, if the table has line separators, then makes the next
// cell start a new copy with its own title and heading.
void TableType::table_finalize() {
  table_print_separator(1);
  table_reset();
}

void TableType::table_set_maxbound(int maxbound) {
  maxbound_ = std::max(maxbound, 0);
  // A new row count starts a new copy: a partly filled row is dropped and the heading is written
  // again at the next cell.
  table_reset();
}

// Has to be called before the first cell of a copy, since the title line with these numbers is
// written at that point.
void TableType::table_set_kstpkper(int kstp, int kper) {
  if (!transient_) return;
  kstp_ = kstp;
  kper_ = kper;
}

void TableType::table_set_title(std::string_view text) {
  title = std::string(text.substr(0, std::min<std::size_t>(text.size(), LINELENGTH)));
}

void TableType::table_set_iout(int iout) {
  iout_ = iout;
}

void TableType::table_print_separator(int iextralines) {
  if (!lineseparator_) return;
  unit_write(iout_, " " + sepline_);
  // Each extra line stands for two blank lines, so table_finalize, which passes 1, leaves two.
  for (int i = 0; i < iextralines; ++i) {
    unit_write(iout_, "");
    unit_write(iout_, "");
  }
}

void TableType::add_cell(int kind, std::string_view text, int ivalue, double rvalue, const std::string& csv_text) {
  // Comes before the count goes up because table_write_header sets icount_ to 0; the other way
  // round this cell would be lost from the count.
  if (nrows_written_ == 0 && icount_ == 0) table_write_header();
  ++icount_;
  table_check_entry();
  // Keeps columns_ from being indexed past its end if the error call returns.
  if (icount_ > ncol_) return;
  const auto& c = columns_[static_cast<std::size_t>(icount_ - 1)];
  if (csv_) {
    // The first cell replaces the previous row's text and later ones are appended: "1", then
    // "1,2.5".
    dataline_ = icount_ == 1 ? csv_text : rtrim(dataline_) + "," + csv_text;
  } else {
    const std::string sep(1, separator_);
    io_format_value(dataline_, ipos_, c.tabterm_get_width(), kind, text, ivalue, rvalue, nullptr,
                    c.tabterm_get_alignment(), icount_ < ncol_ ? std::string_view(sep) : std::string_view());
  }
  // The row must be written before the check that follows, which compares the number of rows
  // written.
  if (icount_ == ncol_) table_write_line();
  if (finalize_) table_finalize_when_full();
}

void TableType::table_add_term_int(int value) {
  add_cell(CELL_INTEGER, {}, value, 0.0, itoa(value));
}

void TableType::table_add_term_long(long long value) {
  const std::string digits = itoa(value);
  // Passed as text because the integer argument of add_cell is an int and could not hold every
  // long long.
  add_cell(CELL_TEXT, digits, 0, 0.0, digits);
}

void TableType::table_add_term_real(double value) {
  add_cell(CELL_REAL, {}, 0, value, fmt_g0(value));
}

void TableType::table_add_term_str(std::string_view text) {
  add_cell(CELL_TEXT, text, 0, 0.0, trim(text));
}

// Expects to begin on a new row. With three columns the rate completes it; with four the name
// does, even when empty.
void TableType::table_print_list_entry(int row, std::string_view cellid, double rate, std::string_view boundname) {
  table_add_term_int(row);
  table_add_term_str(cellid);
  table_add_term_real(rate);
  if (ncol_ > 3) table_add_term_str(boundname);
}

// Supplies ncol_ cells in total, so it must start at a row boundary or the cells spill into the
// next row. Two words in a table of four columns give two filled and two blank cells.
void TableType::table_line_to_columns(std::string_view line) {
  if (nrows_written_ == 0 && icount_ == 0) table_write_header();
  std::vector<std::string> words;
  int nwords = 0;
  io_split_words(std::string(line) + " ", nwords, words);
  const int n = std::min(ncol_, nwords);
  for (int i = 0; i < n; ++i) {
    std::string& w = words[static_cast<std::size_t>(i)];
    if (w.size() > static_cast<std::size_t>(LINELENGTH)) w.resize(static_cast<std::size_t>(LINELENGTH));
    table_add_term_str(w);
  }
  // Without the blank cells a short line would leave the row open and unwritten.
  for (int i = n; i < ncol_; ++i) table_add_term_str(" ");
}

}  // namespace qv
