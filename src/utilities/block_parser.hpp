#pragma once
// BlockParserType: the reader of one block-structured input file. It finds a block, hands out
// the block's data lines one at a time, reads their words as integers, reals, texts or cell ids,
// follows an OPEN/CLOSE first line to an external file and back, and reports invalid keywords
// and unreadable values naming the block and the file actually being read. Readers that read a
// block's rows themselves (list and array readers) read from `activeunit` / parser_get_unit().
// The parser owns the external unit it opens; it closes inunit only in parser_clear.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv {

// A keyword (or a word chosen after one) that sets a flag of its reader to a value and says so
// in the listing; an empty line writes nothing. A flag kept as bool is set when value is not 0.
struct FlagOption {
  std::string_view keyword;
  std::variant<int*, bool*> flag;
  int value;
  std::string_view line;  // the listing's line
};

// A dimension keyword followed by its integer, kept in *target and echoed as label then the
// value, right-justified in `width` columns (0: in as many as it takes).
struct CountOption {
  std::string_view keyword;
  int* target;
  std::string_view label;
  int width = 0;
};

// The keywords of flag and count tables, for the note after a keyword that none of them is.
std::vector<std::string> keywords_of(std::span<const FlagOption> flags);
std::vector<std::string> keywords_of(std::span<const CountOption> counts);

class BlockParserType {
 public:
  int activeunit = 0;     // copy of extunit taken when a block is found and when its END is read
  int inunit = 0;         // unit of the file the parser was created for
  int extunit = 0;        // unit being read: the block's OPEN/CLOSE file while open, else inunit
  int iout = 0;           // listing unit for echoes and messages (0 or less: none)
  int nlinesread = 0;     // data lines returned since the block was found
  int linepos = 0;        // 1-based column where the next word search starts
  std::string blockname;  // the name asked for by the last get-block call ("*" for any block)
  std::string foundname;  // the name of the block found
  std::string lastword;   // the last word returned by parser_get_string
  std::string line;       // the current line, with one trailing blank
  // The name of the block a named search stopped at instead of the one asked for; empty when
  // the search found its block or reached the end of the file.
  std::string found_instead;
  // The period numbers of the file's PERIOD block headers, in the file's order, as found when
  // the parser was put on it (check_period_order).
  std::vector<int> period_numbers;

  // Puts the parser on a file; stops the run when the file's PERIOD blocks are out of order.
  void parser_initialize(int inunit, int iout);
  // Closes inunit and an open external unit and empties the parser.
  void parser_clear();
  // Finds the next block named `name` ("*": the next block of any name, whose upper-cased name
  // goes to *blocknamefound). ierr: for a named search the read status (0, -1 at end of file);
  // for "*" 0 when found, 1 when not. The words of the BEGIN line after the name are read next.
  void parser_get_block(std::string_view name, bool& isfound, int& ierr, bool supportopenclose = false,
                        bool blockrequired = true, std::string* blocknamefound = nullptr);
  // Opens the next block named `name` and tells whether it was found. When another block comes
  // first, a block not required is not found and that BEGIN line stays for the next search; a
  // required one stops the run with the parser's message. The end of the file is not found.
  bool parser_open_block(std::string_view name, bool supportopenclose = true, bool blockrequired = false);
  // Opens the block named `name`, which must come next: another block in its place stops the
  // run with the parser's message, the end of the file with `missing`, both naming the file.
  void parser_require_block(std::string_view name, std::string_view missing, bool supportopenclose = true);
  // The next cell id: ndim integers as one text ("3 2 1"). With flag_string a word that is not
  // an integer is returned upper-cased instead, and the position stays before it.
  void parser_get_cellid(int ndim, std::string& cellid, bool flag_string = false);
  void parser_get_current_line(std::string& s) const;
  double parser_get_double();
  int parser_get_integer();
  int parser_get_lines_read() const;
  // Reads the next data line of the block, or detects its END (endofblock true).
  void parser_get_next_line(bool& endofblock);
  // Moves to the next data line of the block; false at its END line.
  bool parser_next_line();
  // Moves to the next data line of the block and reads its first word, upper-cased, into
  // keyword; false at the block's END line, which leaves keyword as it was.
  bool parser_next_keyword(std::string& keyword);
  // Moves to the next data line of the block whose first word, a number, lies in 1..nmax, and
  // reads that number into n; false at the block's END line. A line with a number out of range
  // stores the error `out_of_range(n)` and is passed over.
  bool parser_next_numbered_line(int& n, int nmax, const std::function<std::string(int)>& out_of_range);
  // The rest of the line from the current position, with one trailing blank; no advance.
  void parser_get_remaining_line(std::string& s) const;
  // The entry of `flags` named `keyword`: its flag set to its value, its line written to iout,
  // and true; false (nothing done) when no entry is named so.
  static bool parser_flag_keyword(std::string_view keyword, std::span<const FlagOption> flags, int iout);
  // The entry of `counts` named `keyword`: the line's next integer read into its target, its
  // label and the value written to iout, and true; false (nothing read) when none is named so.
  bool parser_count_keyword(std::string_view keyword, std::span<const CountOption> counts, int iout);
  // The word after an option keyword, which must be `tag` (FILEIN or FILEOUT), then the file
  // name after it read into fname, and true; false, with no name read, when the word is another.
  bool parser_get_file_after(std::string_view tag, std::string& fname);
  // A file option's output file: the name after FILEOUT opened on a unit of its own (binary: a
  // stream of records; otherwise a CSV text file), echoed to iout as "    " + head + "  WILL BE
  // SAVED TO FILE: " + name and the unit; true. Without FILEOUT, `missing` is stored as an error,
  // unit is left as it was, and false.
  bool parser_open_fileout(int iout, int& unit, bool binary, std::string_view head, std::string_view missing);
  // Requires the next line to be the block's END line.
  void parser_terminate_block();
  // The next word (upper-cased when asked), kept in lastword; no word gives "".
  void parser_get_string(std::string& s, bool convert_to_upper = false);
  void parser_get_string_caps(std::string& s);
  // The same words, returned.
  std::string parser_get_string();
  std::string parser_get_string_caps();
  // The next word of a value that is a number or a time-series name, kept in lastword. No word
  // (the line stops short, or holds '') is a missing DOUBLE PRECISION (parser_read_error).
  std::string parser_get_value_word();
  // Stores the unit error for the file being read (stops the run when terminate).
  void parser_store_error_unit(bool terminate = true);
  int parser_get_unit() const;
  // Reports lastword as an invalid keyword of the block and stops the run.
  void parser_store_invalid_keyword();
  // The same, with the keywords the block takes listed after it.
  void parser_store_invalid_keyword(const std::vector<std::string>& words);
  // Stores the keywords the current block takes ("KEYWORDS OF THE OPTIONS BLOCK: ..."), the line
  // after a message about a keyword it does not take.
  void parser_store_keywords_note(const std::vector<std::string>& words) const;
  // Stores the message about an unknown keyword and the keywords the block takes, then the error
  // naming the file, which ends the run.
  [[noreturn]] void parser_fail_unknown(std::string_view message, const std::vector<std::string>& words);
  // The same for a word that follows `keyword` (a method, a unit): "KEYWORDS AFTER <keyword>: ...".
  [[noreturn]] void parser_fail_unknown_after(std::string_view message, std::string_view keyword,
                                              const std::vector<std::string>& words);
  // Reports a missing value of the given type and stops the run.
  void parser_read_error(std::string_view type);
  // Stores the message and the error naming the file being read, which ends the run.
  [[noreturn]] void parser_fail(std::string_view message);
  // A block for a period the run does not reach is read by no period: the warning for the
  // file's first PERIOD block beyond period nper, wherever it stands, naming the package
  // (`package`: "STO package (STO)") and the file ("PERIOD 7 block of the STO package (STO) lies
  // beyond the last stress period (3) and is not used, in file 'flow.sto'."). Nothing when every
  // block is within nper.
  void parser_warn_period_beyond(int nper, std::string_view package) const;
  // Stores the message of a block not found and, when the last named search stopped at another
  // block, the line `Found block "DIMENSION" instead.`, so that a misspelt heading is seen.
  void parser_store_missing_block(std::string_view message) const;
  // The same, then the error naming the file, which ends the run.
  [[noreturn]] void parser_fail_missing_block(std::string_view message);
  // The current block ended after `found` of the `count` lines its dimension `count_name` asks
  // for: "ERROR.  PERIODDATA BLOCK HAS 3 LINES BUT NPER IS 4.", and the error naming the file.
  [[noreturn]] void parser_fail_short_block(int found, std::string_view count_name, int count);

 private:
  // Reads the next word in the given mode; false when no word is left.
  bool next_word(int mode, int& ival, double& rval, int& wstart, int& wend);
  // When the parser is put on a file, the headers of every PERIOD block of the file are checked
  // for strictly increasing period numbers, so that a block out of order stops the run while
  // input is read, before the first time step, instead of being skipped when its period comes
  // (a block after one for a later period would never be reached). The file's position is left
  // as it was.
  void check_period_order();
};

}  // namespace qv
