#pragma once
// The model name file and its package-unit table.
//
// NameFileType reads a model's name file (an optional "OPTIONS" block, a required "PACKAGES"
// block), keeps the option lines for the model to interpret, opens the model's listing file and
// every package file on a fresh unit, and files each unit under its package type in the table.
// IunitType is that table: one row per package type the model supports (the model passes its
// type codes in), each row holding the units of the files of that type in name-file order and
// the position of each file's line in the PACKAGES block. A type the model does not support
// stops the run.
//
// Calling order: namefile_read, namefile_init_iunit, namefile_open_listfile (the model then
// writes its banner), namefile_open_files, then any number of lookups. Rows and columns of the
// table are numbered from 1; the plain containers behind them index from 0.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "utilities/block_parser.hpp"

namespace qv {

// The words of a name-file line (blanks, tabs and commas separate them; quotes group them).
std::vector<std::string> namefile_words(std::string_view line);

class IunitType {
 public:
  struct Row {
    std::vector<int> iunit;  // units of the files of the type, in name-file order
    std::vector<int> ipos;   // position (from 1) of each file's line in the PACKAGES block
    int nval() const { return static_cast<int>(iunit.size()); }
  };

  int niunit = 0;
  std::vector<std::string> cunit;  // type code of each row, 5 characters, blank padded
  std::vector<Row> rows;

  // Sets up n rows, one for each file type code; every row starts empty.
  void iunit_init(int n, std::span<const std::string> codes);
  // Files the unit under the row of ftype; a type without a row stops the run with
  // "Package type not supported: " and the file error naming the name file.
  void iunit_add_file(std::string_view ftype, int unit, int ipos, std::string_view namefile);
  // The unit of the file of ftype listed last (0 when none); iremove > 0 removes it,
  // so that repeated calls return the type's units from the last listed to the first.
  void iunit_get_unit(std::string_view ftype, int& unit, int iremove);

  // Row number (from 1) of a type code, 0 when none (trailing blanks do not count).
  int find_row(std::string_view ftype) const;
  // The row by its number from 1; nullptr outside 1..niunit.
  const Row* row(int irow) const;
};

class NameFileType {
 public:
  std::string filename;                  // path of the name file
  bool opened_listfile = false;          // the model's listing file is open
  std::vector<std::string> opts;         // OPTIONS lines, left-adjusted, in file order (LIST removed)
  std::vector<std::string> input_files;  // PACKAGES lines, left-adjusted, in file order
  IunitType iunit_obj;
  BlockParserType parser;

  // Opens the name file and reads its blocks; echoes them when iout > 0.
  void namefile_read(std::string_view fname, int iout);
  // Sets up the table of units, one row for each file type code.
  void namefile_init_iunit(int n, std::span<const std::string> codes);
  // Opens the listing file named by the LIST option, else the name file's path with its
  // extension replaced by ".lst", and returns its unit. A listing file that is one of the
  // model's input files stops the run.
  void namefile_open_listfile(int& iout);
  // Opens every package file and files its unit under its type.
  void namefile_open_files(int iout);
  // The unit of the file of ftype listed last (0 when none); iremove > 0 removes it.
  void namefile_get_unitnumber(std::string_view ftype, int& unit, int iremove);
  // Number of files left in the row (0 outside the table).
  int namefile_get_nval_for_row(int irow) const;
  // Unit of file jcol of row irow (0 outside the table).
  int namefile_get_unitnumber_rowcol(int irow, int jcol) const;
  // The package name given on the file's PACKAGES line (third word, upper-cased), blank
  // when none; a name longer than 16 characters stops the run.
  void namefile_get_pakname(int irow, int jcol, std::string& pakname) const;

  // The listing-file path used without a LIST option: the extension of the file's own name
  // replaced by ".lst" (a "." in a directory part is no extension).
  static std::string default_listing_name(std::string_view namefile);

 private:
  void read_block(std::string_view name, bool required, std::vector<std::string>& lines, int iout);
  [[noreturn]] void fail(const std::string& msg) const;
};

}  // namespace qv
