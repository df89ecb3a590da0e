#pragma once
// TableType: a listing table of fixed-width columns, or a comma-separated file when its
// separator is ",". An optional title (with the stress period and time step for transient
// tables), column headings stacked between dashed lines, then rows filled cell by cell. The
// table writes its title and heading when the first cell of a new copy arrives, each row when its
// last cell arrives, and, with auto-finalisation, closes itself after the declared row count so
// that the next cell starts a new copy. It owns its columns (TableTermType) by value.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "utilities/table_term.hpp"

namespace qv {

class TableType {
 public:
  std::string name;   // 16 characters, used in error messages
  std::string title;  // blank for no title

  // Row count (below 1 counts as 0), column count, output unit and the flags; a "," separator
  // makes the table comma-separated.
  void table_df(int maxbound, int ncolumns, int iout, bool transient = false, bool lineseparator = true,
                char separator = ' ', bool finalize = true);
  void table_da();
  // Defines the next column; the heading is built after the last one.
  void table_initialize_column(std::string_view text, int width, int alignment = 1);
  // One row from the words of a line: missing cells blank, extra words dropped.
  void table_line_to_columns(std::string_view line);
  void table_finalize();
  void table_set_maxbound(int maxbound);
  void table_set_kstpkper(int kstp, int kper);
  void table_set_title(std::string_view text);
  void table_set_iout(int iout);
  // One row of a package's flow list; the name goes in only when the table has 4 or more columns.
  void table_print_list_entry(int row, std::string_view cellid, double rate, std::string_view boundname = {});
  void table_print_separator(int iextralines = 0);
  void table_build_separator(int width, int nlines);
  void table_set_header();
  void table_write_header();
  void table_write_line();
  void table_finalize_when_full();
  void table_check_entry();
  void table_reset();
  void table_add_term_int(int value);
  void table_add_term_long(long long value);
  void table_add_term_real(double value);
  void table_add_term_str(std::string_view text);
  // The generic add-term operation.
  void table_add_term(int value) { table_add_term_int(value); }
  void table_add_term(long long value) { table_add_term_long(value); }
  void table_add_term(double value) { table_add_term_real(value); }
  void table_add_term(std::string_view text) { table_add_term_str(text); }
  void table_add_term(const char* text) { table_add_term_str(text); }

  int line_width() const { return nlinewidth_; }
  int column_count() const { return ncol_; }
  int rows_written() const { return nrows_written_; }

 private:
  // Adds one cell: the fixed-width cell (kind and values of io_format_value) or, for a
  // comma-separated table, its text.
  void add_cell(int kind, std::string_view text, int ivalue, double rvalue, const std::string& csv_text);
  void write_full_line(const std::string& line) const;

  char separator_ = ' ';
  bool csv_ = false;
  bool header_pending_ = true;
  bool transient_ = false;
  bool lineseparator_ = true;
  bool finalize_ = true;
  int iout_ = 0;
  int maxbound_ = 0;
  int nheaderlines_ = 0;
  int nlinewidth_ = 0;
  int ncol_ = 0;
  int ndefined_ = 0;  // columns defined since table_df
  int icount_ = 0;    // columns filled in the current row
  int ipos_ = 1;      // where the next cell goes in the data line
  int nrows_written_ = 0;
  int kstp_ = 0;
  int kper_ = 0;
  std::vector<TableTermType> columns_;
  std::string sepline_;
  std::string dataline_;
  std::vector<std::string> header_;
};

// Releases an existing table, then creates a new one with the name (16 characters) and title.
void table_cr(std::unique_ptr<TableType>& table, std::string_view name, std::string_view title);
// Releases the table and empties the pointer; nothing when there is none.
void table_release(std::unique_ptr<TableType>& table);

}  // namespace qv
