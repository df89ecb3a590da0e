#pragma once
// ListReaderType: reads one stress-period list, one row per boundary, from the block being
// read (the unit the block parser reads, so an OPEN/CLOSE block file is read too) or from an
// external file named on the list's first line ("OPEN/CLOSE" name, optionally "(BINARY)"),
// always opened on unit 99. A text list ends at a line whose first word is END (left in the
// file for the block parser), at the end of the file, or after the rows the caller expects.
//
// It writes the caller's arrays in place (borrowed views, owned by the caller): `nodelist`
// (node per row from the cell id in the grid's shape `mshape`), `bound` (value columns x rows),
// `auxvar` (auxiliary values x rows), `boundname` (upper-cased names, 40 characters). It owns
// the text entries: every value that is not a number (a time-series name) is stored as 0.0 and
// kept with its row and column in `textvalues`/`textrow`/`textcol` (auxiliary values in the
// `textaux*` arrays); entries 1..`ntextvalues` (at [k-1]) are valid, the arrays may be longer.
// Cell ids outside the grid (node -1) and rows that stop short of their values are stored as
// errors and stop the run after the list.
#include <string>
#include <string_view>
#include <vector>

#include "utilities/memory/array_views.hpp"

namespace qv {

class ListReaderType {
 public:
  int inunit = 0;
  int listunit = 0;
  int iout = 0;
  int inamedbound = 0;
  int readstatus = 0;
  int nrows = 0;
  int isbinary = 0;
  int wstart = 0;
  int wend = 0;
  int pos = 0;
  int closeafter = 0;
  int ndim = 0;
  int ntextvalues = 0;
  int ntextaux = 0;
  std::string label;
  std::string line;
  Array1<int> mshape;
  Array1<int> nodelist;
  Array2<double> bound;
  Array2<double> auxvar;
  Array1<std::string> auxname;
  Array1<std::string> boundname;
  std::vector<std::string> textvalues;
  std::vector<int> textrow;
  std::vector<int> textcol;
  std::vector<std::string> textauxvalues;
  std::vector<int> textauxrow;
  std::vector<int> textauxcol;

  // Reads the list; `nrows` is the number of rows expected (or -1: up to END or the end of the
  // file) and on return the number read. `bound` has one column per row (its first extent is
  // the number of value columns, its second the most rows); `auxvar` likewise for the auxiliary
  // values. `boundname` is consulted only when `inamedbound` is 1. `label` is the header line
  // of the echo table.
  void lstrd_read_list(int in, int iout_in, int& nrows_io, int inamedbound_in, const Array1<int>& mshape_in,
                       const Array1<int>& nodelist_in, const Array2<double>& bound_in, const Array2<double>& auxvar_in,
                       const Array1<std::string>& auxname_in, const Array1<std::string>& boundname_in,
                       std::string_view label_in);
  // Writes the echo table of the rows read to `iout`.
  void lstrd_write_list();
  void lstrd_read_control_record();
  void lstrd_read_data();
  void lstrd_set_openclose();
  void lstrd_read_data_ascii();
  void lstrd_read_data_binary();

 private:
  int maxrows() const;
  // The next word of `line` from `pos` (trimmed), read in the given mode; conversion messages
  // name `unit`.
  std::string read_word(int mode, int unit);
  int read_int(int unit);
  int node_of(const int* cellid, bool report);
  bool read_values(const Array2<double>& values, int i, std::vector<std::string>& texts, std::vector<int>& rows,
                   std::vector<int>& cols, int& count);
  void add_text(std::vector<std::string>& values, std::vector<int>& rows, std::vector<int>& cols, int& count,
                const std::string& word, int irow, int icol);
};

}  // namespace qv
