#include "utilities/list_reader.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "utilities/array_control.hpp"
#include "utilities/array_handlers.hpp"
#include "utilities/cell_index.hpp"
#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/input_output.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/table.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// The external file of a list is always opened on this unit.
constexpr int LIST_UNIT = 99;
// The block whose rows a list is: the stress-period lists are the only ones read here.
constexpr const char* LIST_BLOCK = "PERIOD";

// A text kept in `len` characters: a longer one is cut, with a warning naming the file.
std::string cut_with_warning(const std::string& word, std::size_t len, std::string_view what, int unit) {
  if (word.size() <= len) return word;
  std::string cut = word.substr(0, len);
  sim_store_warning(std::string(what) + " '" + word + "' is longer than " + itoa(static_cast<long long>(len)) +
                    " characters and was cut to '" + cut + "' in file '" + trim(unit_file_name(unit)) + "'.");
  return cut;
}

}  // namespace

void ListReaderType::lstrd_read_list(int in, int iout_in, int& nrows_io, int inamedbound_in,
                                     const Array1<int>& mshape_in, const Array1<int>& nodelist_in,
                                     const Array2<double>& bound_in, const Array2<double>& auxvar_in,
                                     const Array1<std::string>& auxname_in, const Array1<std::string>& boundname_in,
                                     std::string_view label_in) {
  inunit = in;
  iout = iout_in;
  nrows = nrows_io;
  inamedbound = inamedbound_in;
  mshape = mshape_in;
  nodelist = nodelist_in;
  bound = bound_in;
  auxvar = auxvar_in;
  auxname = auxname_in;
  boundname = boundname_in;
  label = label_in;
  ndim = mshape.size();
  ntextvalues = 0;
  ntextaux = 0;
  // Guards on the callers: a grid shape of 1 to 3 sizes, and room for every row in each array.
  const int mx = maxrows();
  if (ndim < 1 || ndim > 3 || nodelist.size() < mx || (auxvar.size1() > 0 && auxvar.size2() < mx) ||
      (inamedbound > 0 && boundname.size() < mx)) {
    sim_store_error("Program error in lstrd_read_list: the grid shape has " + itoa(ndim) +
                        " sizes, or an array holds fewer rows than the " + itoa(mx) + " of the value array.",
                    true);
    return;
  }
  lstrd_read_control_record();
  lstrd_read_data();
  nrows_io = nrows;
}

int ListReaderType::maxrows() const {
  return bound.size2();
}

std::string ListReaderType::read_word(int mode, int unit) {
  int ival = 0;
  double rval = 0.0;
  io_read_word(line, pos, wstart, wend, mode, ival, rval, iout, unit);
  return trim(line.substr(static_cast<std::size_t>(wstart - 1), static_cast<std::size_t>(wend - wstart + 1)));
}

int ListReaderType::read_int(int unit) {
  int ival = 0;
  double rval = 0.0;
  io_read_word(line, pos, wstart, wend, 2, ival, rval, iout, unit);
  return ival;
}

void ListReaderType::lstrd_write_list() {
  const int ncolbnd = bound.size1();
  const int naux = auxvar.size1();
  // The label is cut into the headings of the columns, at fixed widths.
  std::size_t at = 0;
  const auto cut = [&](std::size_t w) {
    std::string h = at < label.size() ? label.substr(at, w) : std::string();
    at += w;
    return h;
  };
  const std::size_t no = label.find("NO.");
  const std::string first = cut(no == std::string::npos ? 7 : no + 4);
  std::vector<std::string> idhead, valhead;
  for (int d = 0; d < ndim; ++d) idhead.push_back(cut(7));
  for (int j = 0; j < ncolbnd; ++j) valhead.push_back(cut(16));
  const int ntabcols = 1 + ndim + ncolbnd + (inamedbound == 1 ? 1 : 0) + naux;
  std::unique_ptr<TableType> table;
  table_cr(table, "", "");
  table->table_df(nrows, ntabcols, iout);
  table->table_initialize_column(first, 10);
  for (const auto& h : idhead) table->table_initialize_column(h, 7);
  for (const auto& h : valhead) table->table_initialize_column(h, 16);
  if (inamedbound == 1) table->table_initialize_column("BOUNDNAME", LENBOUNDNAME, 0);
  for (int j = 1; j <= naux; ++j) table->table_initialize_column(auxname(j), 16);
  for (int i = 1; i <= nrows; ++i) {
    table->table_add_term(i);
    const int node = nodelist(i);
    if (ndim == 3) {
      int r = 0, c = 0, l = 0;
      io_node_to_lrc(node, mshape(2), mshape(3), mshape(1), r, c, l);
      table->table_add_term(l);
      table->table_add_term(r);
      table->table_add_term(c);
    } else if (ndim == 2) {
      int cell = 0, l = 0;
      io_node_to_lc(node, mshape(2), mshape(1), cell, l);
      table->table_add_term(l);
      table->table_add_term(cell);
    } else {
      table->table_add_term(node);
    }
    for (int j = 1; j <= ncolbnd; ++j) table->table_add_term(bound(j, i));
    if (inamedbound == 1) table->table_add_term(std::string_view(boundname(i)));
    for (int j = 1; j <= naux; ++j) table->table_add_term(auxvar(j, i));
  }
  table->table_da();
}

void ListReaderType::lstrd_read_control_record() {
  listunit = inunit;
  closeafter = 0;
  isbinary = 0;
  u8rdcom(inunit, iout, line, readstatus);
  pos = 1;
  if (read_word(1, inunit) == "OPEN/CLOSE") lstrd_set_openclose();
}

void ListReaderType::lstrd_set_openclose() {
  const std::string fname = read_word(0, inunit);
  std::error_code ec;
  if (trim(fname).empty() || !std::filesystem::exists(trim(fname), ec)) {
    sim_store_error("Specified OPEN/CLOSE file " + trim(fname) + " does not exist");
    sim_store_error("Specified OPEN/CLOSE file does not exist");
    sim_store_error_unit(inunit);
    return;
  }
  if (read_word(1, inunit) == "(BINARY)") isbinary = 1;
  listunit = LIST_UNIT;
  if (iout > 0) {
    unit_write(iout, "");
    unit_write(iout, std::string(isbinary ? " OPENING BINARY FILE ON UNIT " : " OPENING FILE ON UNIT ") +
                         itoa(listunit) + ":");
    unit_write(iout, " " + trim(fname));
    if (nrows > 0) unit_write(iout, " TO READ " + itoa(nrows) + " RECORDS.");
  }
  const int echo = iout > 0 ? 0 : iout;
  if (isbinary)
    openfile(listunit, echo, trim(fname), "OPEN/CLOSE", "UNFORMATTED", "STREAM");
  else
    openfile(listunit, echo, trim(fname), "OPEN/CLOSE");
  closeafter = 1;
  if (!isbinary) u8rdcom(listunit, iout, line, readstatus);
}

void ListReaderType::lstrd_read_data() {
  if (isbinary)
    lstrd_read_data_binary();
  else
    lstrd_read_data_ascii();
  if (closeafter == 1) unit_close(listunit);
}

// The node of a cell id in the grid's shape, -1 when outside it; `report` stores one error per
// index outside the grid.
int ListReaderType::node_of(const int* id, bool report) {
  auto check = [&](int v, int hi, const char* what) {
    const bool ok = v >= 1 && v <= hi;
    if (!ok && report) sim_store_error(std::string(" ") + what + " number in list is outside of the grid " + itoa(v));
    return ok;
  };
  if (ndim == 3) {
    check(id[0], mshape(1), "Layer");
    check(id[1], mshape(2), "Row");
    check(id[2], mshape(3), "Column");
    return io_lrc_to_node(id[0], id[1], id[2], mshape(1), mshape(2), mshape(3));
  }
  if (ndim == 2) {
    check(id[0], mshape(1), "Layer");
    check(id[1], mshape(2), "Cell2d");
    return io_lrc_to_node(id[0], 1, id[1], mshape(1), 1, mshape(2));
  }
  return check(id[0], mshape(1), "Node") ? id[0] : -1;
}

void ListReaderType::add_text(std::vector<std::string>& values, std::vector<int>& rows, std::vector<int>& cols,
                              int& count, const std::string& word, int irow, int icol) {
  ++count;
  if (count > static_cast<int>(values.size())) {
    const int inc = std::max(static_cast<int>(values.size()) / 5, 100);
    expand_array_str(values, inc);
    expand_array_int(rows, inc);
    expand_array_int(cols, inc);
  }
  values[static_cast<std::size_t>(count - 1)] = cut_with_warning(word, LENBOUNDNAME, "Text value", listunit);
  rows[static_cast<std::size_t>(count - 1)] = irow;
  cols[static_cast<std::size_t>(count - 1)] = icol;
}

// The value columns of row i into `values`: a word that is not a number gives 0.0 and a text
// entry with its row and column (a time-series name). A missing word (the row stops short, or
// holds '') is no value: false, with the columns from it on left at 0.0.
bool ListReaderType::read_values(const Array2<double>& values, int i, std::vector<std::string>& texts,
                                 std::vector<int>& rows, std::vector<int>& cols, int& count) {
  for (int j = 1; j <= values.size1(); ++j) {
    const std::string w = read_word(0, listunit);
    double v = 0.0;
    if (w.empty()) {
      for (int k = j; k <= values.size1(); ++k) values(k, i) = 0.0;
      return false;
    }
    if (io_convert_real(w, v)) {
      values(j, i) = v;
    } else {
      values(j, i) = 0.0;
      add_text(texts, rows, cols, count, w, i, j);
    }
  }
  return true;
}

void ListReaderType::lstrd_read_data_ascii() {
  const int mxlist = maxrows();
  bool complete = false;  // the expected rows were read
  int i = 1;
  for (;; ++i) {
    // The end of the file ends the list also when more rows were expected: a blank line is no row.
    if (readstatus == -1) break;
    if (nrows < 0) {
      pos = 1;
      if (read_word(1, listunit) == "END") {
        unit_backspace(listunit);  // the END line stays for the block parser
        break;
      }
    }
    if (i > mxlist) {
      sim_store_error(
          "***ERROR READING LIST. THE NUMBER OF RECORDS ENCOUNTERED EXCEEDS THE MAXIMUM NUMBER OF RECORDS.  TRY "
          "INCREASING MAXBOUND FOR THIS LIST.  NUMBER OF RECORDS: " +
          itoa(i) + " MAXBOUND: " + itoa(mxlist));
      sim_store_error("Error occurred reading line: " + trim(line));
      sim_store_error_unit(listunit);
      return;
    }
    pos = 1;
    int id[3] = {0, 0, 0};
    for (int d = 0; d < std::min(ndim, 3); ++d) id[d] = read_int(listunit);
    const int errors_before = sim_count_errors();
    nodelist(i) = node_of(id, true);
    // The line itself, after the indexes outside the grid, so that the row to mend is seen.
    if (sim_count_errors() > errors_before) sim_store_error("Error occurred reading line: " + trim(line));
    const bool whole = read_values(bound, i, textvalues, textrow, textcol, ntextvalues) &&
                       read_values(auxvar, i, textauxvalues, textauxrow, textauxcol, ntextaux);
    // One message for a row that stops short; the run stops after the list, naming its file.
    if (!whole) {
      sim_store_error("Error in block " + std::string(LIST_BLOCK) +
                      ". Could not read variable of type DOUBLE PRECISION from the following line: '" + trim(line) +
                      "'.");
    }
    if (inamedbound > 0)
      boundname(i) = cut_with_warning(read_word(1, listunit), LENBOUNDNAME, "Boundary name", listunit);
    if (nrows > 0 && i == nrows) {
      complete = true;
      break;
    }
    u8rdcom(listunit, 0, line, readstatus);
  }
  if (!complete) nrows = i - 1;
  if (sim_count_errors() > 0) sim_store_error_unit(listunit);
}

void ListReaderType::lstrd_read_data_binary() {
  const int ncolbnd = bound.size1();
  const int naux = auxvar.size1();
  const int mxlist = maxrows();
  const std::string fname = trim(unit_file_name(listunit));
  const std::string read_error = "ERROR READING LIST FROM FILE:  " + fname + "  ON UNIT: " + itoa(listunit);
  std::vector<double> row(static_cast<std::size_t>(ncolbnd + naux));
  int i = 1;
  for (;; ++i) {
    if (bin_at_end(listunit)) break;
    int id[3] = {0, 0, 0};
    if (!bin_read_values(listunit, id, static_cast<std::size_t>(std::min(ndim, 3)))) {
      sim_store_error(read_error, true);
      return;
    }
    if (i > mxlist) {
      std::string name = fname;
      if (name.size() < 300) name.resize(300, ' ');
      sim_store_error("ERROR READING LIST FROM FILE: " + name + " ON UNIT: " + itoa(listunit) +
                          " THE NUMBER OF RECORDS ENCOUNTERED EXCEEDS THE MAXIMUM NUMBER OF RECORDS.  TRY "
                          "INCREASING MAXBOUND FOR THIS LIST.  NUMBER OF RECORDS: " +
                          itoa(i) + " MAXBOUND: " + itoa(mxlist),
                      true);
      return;
    }
    // Rows of a binary file are checked like text rows: a bad cell id is an error after the list.
    const int errors_before = sim_count_errors();
    nodelist(i) = node_of(id, true);
    if (sim_count_errors() > errors_before) {
      sim_store_error("Error occurred reading binary list record " + itoa(i) + " of file " + fname + ".");
    }
    if (!row.empty() && !bin_read_values(listunit, row.data(), row.size())) {
      sim_store_error(read_error, true);
      return;
    }
    // Binary reals are taken as stored; like text values they must be finite numbers.
    for (std::size_t j = 0; j < row.size(); ++j) {
      if (!std::isfinite(row[j])) {
        sim_store_error("Value " + itoa(static_cast<int>(j) + 1) + " of binary list record " + itoa(i) + " in file " +
                        fname + " is not a finite number.");
        row[j] = 0.0;
      }
    }
    for (int j = 1; j <= ncolbnd; ++j) bound(j, i) = row[static_cast<std::size_t>(j - 1)];
    for (int j = 1; j <= naux; ++j) auxvar(j, i) = row[static_cast<std::size_t>(ncolbnd + j - 1)];
    if (nrows > 0 && i == nrows) {
      if (sim_count_errors() > 0) sim_store_error_unit(listunit);
      return;
    }
  }
  nrows = i - 1;
  if (sim_count_errors() > 0) sim_store_error_unit(listunit);
}

}  // namespace qv
