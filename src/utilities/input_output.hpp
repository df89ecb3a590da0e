#pragma once
// Line reading and word parsing under every text input file: the two line readers that skip
// comment and blank lines (echoing comments to a listing unit), the record readers for lines of
// any length, and the word parser that returns the next word of a line as text, upper-case text,
// an integer or a real number, with the conversion error messages. Small text helpers
// (case, comparison, splitting, path base names, auxiliary names) complete the module.
//
// Lines are 1-based for positions: a word is line.substr(wstart - 1, wend - wstart + 1).
// Every line handed to the word parser carries one spare trailing blank (the readers here add
// it); the parser always sets the last character of the line to a blank. The empty result (no
// word left) is wstart = wend = line length. Comment lines start with "#", "!" or "//".
// Separators between words are blanks, tabs and commas; a word may be quoted with single quotes.
// Numbers are strict: the whole word is an optional sign, digits with or without a point and an
// optional exponent introduced by E, e, D or d; anything else is a conversion error.
#include <cfenv>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Word modes of io_read_word.
inline constexpr int WORD_TEXT = 0;
inline constexpr int WORD_UPPER = 1;
inline constexpr int WORD_INTEGER = 2;
inline constexpr int WORD_REAL = 3;

// Next line of unit iin that is neither a comment nor blank, left-adjusted (leading blanks and
// tabs removed), blank padded to at least the caller's length and 300 characters, and never cut.
// Comments are echoed to iout when iout > 0. ierr: 0, or -1 at end of file (line blank).
void u8rdcom(int iin, int iout, std::string& line, int& ierr);
// The same for lines of any length; leading blanks, tabs and commas are removed and a line made
// of them only is skipped. The line ends with one blank; at end of file it is " " and ierr -1.
void u9rdcom(int iin, int iout, std::string& line, int& ierr);
// One whole record with one blank appended. ierr 0, -1 at end of file, positive on a failed read.
void io_read_record(int iu, std::string& line, int& ierr);
// One whole record without an appended blank; ierr 0 or -1 at end of file. A failed read stores
// its message and the unit error, which stops the run.
void read_line(int iu, std::string& line, int& ierr);

// Finds the next word from column pos, reports its columns and advances pos. Mode 1 upper-cases
// the word in the line, modes 2 and 3 convert it into ival or rval (no word converts to 0). A
// word that does not convert writes the conversion lines to iout (when iout >= 0), stores the
// errors naming unit inunit and stops the run; with iout < 0 it sets ival = 0, rval = 0 and
// marks the last character of the line with "E" instead.
void io_read_word(std::string& line, int& pos, int& wstart, int& wend, int mode, int& ival, double& rval, int iout,
                  int inunit);
// The words of a line (mode 0); nwords is their number.
void io_split_words(std::string_view line, int& nwords, std::vector<std::string>& words);
// True when the texts are equal after upper-casing (first 200 characters; trailing blanks do
// not count).
bool io_same_word(std::string_view a, std::string_view b);
void io_make_upper(std::string& s);
void io_make_lower(std::string& s);
// The last component of a path ("/" or "\" separators; separators at the end are dropped).
void io_file_basename(std::string_view path, std::string& name);
// Reads the next word: an integer gives value and an empty name; any other word gives -9 and
// the word upper-cased (first 40 characters) in name.
void io_read_int_or_name(std::string& line, int& pos, int& wstart, int& wend, int& value, std::string& name);
// Reads the auxiliary-variable names that follow the AUXILIARY keyword on the line (upper-cased,
// 16 characters each; a longer name is cut with a warning naming the file) into auxname and
// counts them in naux. A second AUXILIARY line (naux already positive) stops the run.
void io_read_aux_names(int& naux, int inunit, int iout, int& pos, int& wstart, int& wend,
                       std::vector<std::string>& auxname, std::string& line, std::string_view text);
// Reads a line of unit1 and its first word upper-cased; at the end of unit1 (when it differs
// from unit2) the line is read from unit2 instead.
void io_read_word_two_units(int unit2, int unit1, int iout, std::string& line, int& pos, int& wstart, int& wend);

// Strict number conversion of a whole word (surrounding blanks allowed): true on success. An
// empty or blank word is no number (false, value 0).
bool io_convert_integer(std::string_view word, int& value);
bool io_convert_real(std::string_view word, double& value);

// Holds the floating-point traps while it lives and then restores them with the flags as they
// were: a number beyond the range of reals converts to an infinity, which the conversion
// refuses, instead of trapping. Holding and restoring costs more than converting a number, so a
// reader of many numbers holds the traps once around all of them.
class HeldFpTraps {
 public:
  HeldFpTraps() { feholdexcept(&env_); }
  ~HeldFpTraps() { fesetenv(&env_); }
  HeldFpTraps(const HeldFpTraps&) = delete;
  HeldFpTraps& operator=(const HeldFpTraps&) = delete;

 private:
  std::fenv_t env_;
};
// io_convert_real for a caller that holds the traps (HeldFpTraps) around its conversions.
bool io_convert_real_held(std::string_view word, double& value);

}  // namespace qv
