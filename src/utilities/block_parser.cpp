/*
 * Reads a block-structured input file one block and one line at a time. Putting the parser on a
 * file scans its PERIOD headers; a get-block call then leaves the BEGIN line in line, and a
 * next-line call replaces it and resets the position. The word readers advance linepos over that
 * shared line, so their calls must follow the order of the words in the file. extunit moves to an
 * external file and back without the caller taking part. Messages are stored first, and the unit
 * error that ends the run comes last.
 */
#include "utilities/block_parser.hpp"

#include <sstream>

#include "utilities/block_headers.hpp"
#include "utilities/file_units.hpp"
#include "utilities/general.hpp"
#include "utilities/input_output.hpp"
#include "utilities/names_note.hpp"
#include "utilities/number_format.hpp"
#include "utilities/output_files.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {
// Longest cell id text kept for a name.
constexpr std::size_t LENCELLIDNAME = 100;
// Characters of the first word that decide whether a line is END or BEGIN.
constexpr std::size_t LENKEY = 10;
}  // namespace

// Equal inunit and extunit mean that no external file is open; the other methods test for this
// before they close anything. The header scan comes last because it needs inunit set and appends
// to the emptied period_numbers.
void BlockParserType::parser_initialize(int in, int out) {
  inunit = in;
  activeunit = in;
  extunit = in;
  iout = out;
  blockname.clear();
  nlinesread = 0;
  period_numbers.clear();
  check_period_order();
}

void BlockParserType::check_period_order() {
  UnitFile* f = unit_file(inunit);
  // A unit that is not known or not formatted has no text headers to scan, so period_numbers stays
  // empty for it.
  if (!f || !f->formatted()) return;
  auto& fs = f->fs;
  fs.clear();
  const std::streampos here = fs.tellg();
  if (here == std::streampos(-1)) return;
  fs.seekg(0, std::ios::beg);
  int previous = 0;
  bool seen = false;
  std::string record;
  std::string message;
  // The scan ends at the first header out of order. With headers 1, 3, 2 the list becomes 1, 3, 2
  // and the messages name 2 as found and 3 as the last one; a repeated number fails the same test.
  while (message.empty() && std::getline(fs, record)) {
    std::istringstream words(record);
    std::string begin, period, number;
    if (!(words >> begin >> period >> number)) continue;
    if (upper(begin) != "BEGIN" || upper(period) != "PERIOD") continue;
    int kper = 0;
    if (!io_convert_integer(number, kper)) continue;  // the block's own reading reports it
    period_numbers.push_back(kper);
    if (seen && kper <= previous) {
      sim_store_error("PERIOD NUMBERS NOT INCREASING.  FOUND " + itoa(kper));
      message = "BUT LAST PERIOD BLOCK WAS ASSIGNED " + itoa(previous);
    }
    previous = kper;
    seen = true;
  }
  // Reading to the end of the file leaves the stream in a failed state in which a seek does
  // nothing, so the state is cleared before the position is restored.
  fs.clear();
  fs.seekg(here, std::ios::beg);
  if (!message.empty()) {
    sim_store_error(message);
    sim_store_error_unit(inunit);
  }
}

void BlockParserType::parser_warn_period_beyond(int nper, std::string_view package) const {
  // The headers come from the scan of the whole file, so a block that follows the one of the
  // last period, which is never looked for, is found too.
  for (int kper : period_numbers) {
    if (kper <= nper) continue;
    sim_store_warning("PERIOD " + itoa(kper) + " block of the " + std::string(package) +
                      " lies beyond the last stress period (" + itoa(nper) + ") and is not used, in file '" +
                      trim(unit_file_name(inunit)) + "'.");
    return;
  }
}

void BlockParserType::parser_clear() {
  if (inunit > 0 && unit_is_open(inunit)) unit_close(inunit);
  // When both units are the same, the line above has already closed the file.
  if (extunit != inunit && extunit > 0 && unit_is_open(extunit)) unit_close(extunit);
  activeunit = inunit = extunit = iout = nlinesread = linepos = 0;
  period_numbers.clear();
  blockname.clear();
  line.clear();
}

void BlockParserType::parser_get_block(std::string_view name, bool& isfound, int& ierr, bool supportopenclose,
                                       bool blockrequired, std::string* blocknamefound) {
  // An external file left open by an unfinished block is not read any further.
  if (extunit != inunit && extunit > 0 && unit_is_open(extunit)) unit_close(extunit);
  // The search starts from the main file; it changes extunit only when it opens an external file.
  extunit = inunit;
  blockname = trim(name);
  // This stays empty unless a block is found. The END test compares against foundname and not
  // blockname, because after a search for "*" only foundname holds a real name.
  foundname.clear();
  found_instead.clear();
  if (blockname == "*") {
    std::string found;
    io_find_block_openclose(inunit, iout, isfound, linepos, line, found, extunit);
    if (blocknamefound) *blocknamefound = found;
    if (isfound) {
      foundname = found;
      ierr = 0;
    } else {
      ierr = 1;
    }
  } else {
    // A search that stops at another block's BEGIN line (left for the next search) keeps that
    // block's name, so that a message about the missing block can say what stands in its place.
    io_find_block(inunit, iout, blockname, ierr, isfound, linepos, line, extunit, blockrequired, supportopenclose,
                  &found_instead);
    if (isfound) foundname = blockname;
  }
  // Copied after the search, so that readers using activeunit start in the external file when one
  // was opened.
  activeunit = extunit;
  nlinesread = 0;
}

bool BlockParserType::parser_open_block(std::string_view name, bool supportopenclose, bool blockrequired) {
  bool isfound = false;
  int ierr = 0;
  parser_get_block(name, isfound, ierr, supportopenclose, blockrequired);
  return isfound;
}

void BlockParserType::parser_require_block(std::string_view name, std::string_view missing, bool supportopenclose) {
  if (!parser_open_block(name, supportopenclose, true)) parser_fail(missing);
}

// Columns are 1-based and inclusive, hence the substr(ws - 1, we - ws + 1) in the callers. A start
// and end both on the last column mean no word. The trailing blank kept in line makes this
// unambiguous: in "A " the word is 1..1, while no word gives 2..2.
bool BlockParserType::next_word(int mode, int& ival, double& rval, int& wstart, int& wend) {
  io_read_word(line, linepos, wstart, wend, mode, ival, rval, iout, extunit);
  return !(wstart == wend && wend == static_cast<int>(line.size()));
}

void BlockParserType::parser_get_cellid(int ndim, std::string& cellid, bool flag_string) {
  if (flag_string) {
    // Look at the next word without moving on: a name is read again by the caller.
    int p = linepos, ws = 0, we = 0, iv = 0;
    double rv = 0.0;
    // The word is read as text at a copy of the position, so a name raises no conversion error and
    // linepos does not move.
    io_read_word(line, p, ws, we, WORD_TEXT, iv, rv, 0, 0);
    const bool none = ws == we && we == static_cast<int>(line.size());
    const std::string word = none ? std::string() : rtrim(line.substr(ws - 1, we - ws + 1));
    int value = 0;
    // Only a word that converts to an integer goes on to the loop below, which reads it again as
    // the first index. An exhausted line gives an empty cellid here and not a read error.
    if (none || is_blank(word) || !io_convert_integer(word, value)) {
      cellid = upper(word.substr(0, std::min(word.size(), LENCELLIDNAME)));
      return;
    }
  }
  cellid.clear();
  for (int i = 1; i <= ndim; ++i) {
    const int v = parser_get_integer();
    if (i > 1) cellid += ' ';
    // The id is rebuilt from the integers, so its parts are separated by one blank whatever the
    // spacing in the file.
    cellid += itoa(v);
  }
}

void BlockParserType::parser_get_current_line(std::string& s) const {
  s = line;
}

double BlockParserType::parser_get_double() {
  int iv = 0, ws = 0, we = 0;
  double rv = 0.0;
  if (!next_word(WORD_REAL, iv, rv, ws, we)) parser_read_error("DOUBLE PRECISION");
  return rv;
}

int BlockParserType::parser_get_integer() {
  int iv = 0, ws = 0, we = 0;
  double rv = 0.0;
  if (!next_word(WORD_INTEGER, iv, rv, ws, we)) parser_read_error("INTEGER");
  return iv;
}

int BlockParserType::parser_get_lines_read() const {
  return nlinesread;
}

// Returns one data line per call. The loop repeats only when an external file runs out: its end is
// not the end of the block, so reading goes on in the main file, where the END line or further
// data lines follow.
void BlockParserType::parser_get_next_line(bool& endofblock) {
  endofblock = false;
  for (;;) {
    int ierr = 0;
    u9rdcom(extunit, iout, line, ierr);
    linepos = 1;
    if (ierr < 0) {
      // End of the file being read: the main file may not end inside a block; an external
      // file hands back to the main file, where the END line is read.
      if (extunit == inunit) {
        sim_store_error("Unexpected end of file reached.");
        parser_store_error_unit();
        return;
      }
      unit_close(extunit);
      extunit = inunit;
      activeunit = inunit;
      continue;
    }
    int ws = 0, we = 0, iv = 0;
    double rv = 0.0;
    io_read_word(line, linepos, ws, we, WORD_TEXT, iv, rv, 0, 0);
    const bool none = ws == we && we == static_cast<int>(line.size());
    const std::string first = none ? std::string() : line.substr(ws - 1, we - ws + 1);
    const std::string key = upper(first.substr(0, std::min(first.size(), LENKEY)));
    if (key == "END" || key == "BEGIN") {
      int ierr_end = 0;
      // extunit is passed by reference: an END line inside the external file closes that file and
      // sets extunit back to inunit. activeunit is therefore copied after this call.
      io_check_end_line(inunit, iout, key, foundname, linepos, line, ierr_end, extunit);
      endofblock = true;
      activeunit = extunit;
      return;
    }
    // The first word was read only to test for END or BEGIN, so the position goes back for the
    // caller to read it again. END lines are not counted in nlinesread.
    linepos = 1;
    ++nlinesread;
    return;
  }
}

bool BlockParserType::parser_next_line() {
  bool endofblock = false;
  parser_get_next_line(endofblock);
  return !endofblock;
}

bool BlockParserType::parser_next_keyword(std::string& keyword) {
  if (!parser_next_line()) return false;
  parser_get_string_caps(keyword);
  return true;
}

// With nmax 3, a line starting with 5 stores an error and the next line is tried, so one pass
// collects the errors of several lines. A false result therefore does not mean that the numbers
// were all good, and n may then hold a rejected one.
bool BlockParserType::parser_next_numbered_line(int& n, int nmax, const std::function<std::string(int)>& out_of_range) {
  while (parser_next_line()) {
    n = parser_get_integer();
    if (n >= 1 && n <= nmax) return true;
    sim_store_error(out_of_range(n));
  }
  return false;
}

void BlockParserType::parser_get_remaining_line(std::string& s) const {
  const std::string_view t = rtrim_view(line);
  // Converts the 1-based column to an offset: for "A B C " and linepos 3 the offset is 2 and the
  // result "B C ". A position past the last word gives a single blank.
  const std::size_t start = linepos < 1 ? 0 : static_cast<std::size_t>(linepos - 1);
  if (start >= t.size()) {
    s = " ";
    return;
  }
  s = std::string(t.substr(start)) + " ";
}

std::vector<std::string> keywords_of(std::span<const FlagOption> flags) {
  std::vector<std::string> words;
  for (const FlagOption& f : flags) words.emplace_back(f.keyword);
  return words;
}

std::vector<std::string> keywords_of(std::span<const CountOption> counts) {
  std::vector<std::string> words;
  for (const CountOption& c : counts) words.emplace_back(c.keyword);
  return words;
}

// The comparison is exact, so the keyword must already be in the case used by the table. The first
// entry that matches wins.
bool BlockParserType::parser_flag_keyword(std::string_view keyword, std::span<const FlagOption> flags, int iout) {
  for (const FlagOption& f : flags) {
    if (keyword != f.keyword) continue;
    // The variant tells which kind of flag is pointed to: a value of 2 is stored as 2 in an int
    // but as true in a bool.
    if (int* const* i = std::get_if<int*>(&f.flag)) {
      **i = f.value;
    } else {
      *std::get<bool*>(f.flag) = f.value != 0;
    }
    if (!f.line.empty()) unit_write(iout, f.line);
    return true;
  }
  return false;
}

// The integer is taken from the current position, so this must be called right after the keyword
// is read, before another word is.
bool BlockParserType::parser_count_keyword(std::string_view keyword, std::span<const CountOption> counts, int iout) {
  for (const CountOption& c : counts) {
    if (keyword != c.keyword) continue;
    *c.target = parser_get_integer();
    unit_write(iout, std::string(c.label) + (c.width > 0 ? fmt_i(*c.target, c.width) : itoa(*c.target)));
    return true;
  }
  return false;
}

bool BlockParserType::parser_get_file_after(std::string_view tag, std::string& fname) {
  std::string word;
  parser_get_string_caps(word);
  // A word other than the tag has been consumed by now, but it remains in lastword for an error
  // message.
  if (word != tag) return false;
  parser_get_string(fname);
  return true;
}

bool BlockParserType::parser_open_fileout(int iout, int& unit, bool binary, std::string_view head,
                                          std::string_view missing) {
  std::string fname;
  if (!parser_get_file_after("FILEOUT", fname)) {
    sim_store_error(std::string(missing));
    return false;
  }
  // The name is claimed before the file is opened, because opening with REPLACE would overwrite an
  // existing file; a refused claim ends the run first.
  if (!output_file_claim_among_outputs(fname, trim(head))) parser_store_error_unit(true);
  unit = io_next_free_unit();
  if (binary) {
    openfile(unit, iout, fname, "DATA(BINARY)", "UNFORMATTED", "STREAM", "REPLACE");
  } else {
    openfile(unit, iout, fname, "CSV", std::nullopt, std::nullopt, "REPLACE");
  }
  unit_write(iout, "    " + std::string(head) + "  WILL BE SAVED TO FILE: " + trim(fname));
  unit_write(iout, "    OPENED ON UNIT: " + fmt_i(unit, 7));
  return true;
}

void BlockParserType::parser_terminate_block() {
  bool endofblock = false;
  parser_get_next_line(endofblock);
  // Reaching the END line is the expected result; a data line falls through to the error.
  if (endofblock) return;
  sim_store_error("LOOKING FOR 'END " + trim(blockname) + "'.  FOUND: '" + trim(line) + "'.");
  parser_store_error_unit();
}

void BlockParserType::parser_get_string(std::string& s, bool convert_to_upper) {
  int iv = 0, ws = 0, we = 0;
  double rv = 0.0;
  if (next_word(convert_to_upper ? WORD_UPPER : WORD_TEXT, iv, rv, ws, we)) {
    // The word is cut from line after the read, so the upper-case mode has changed line itself,
    // and a later look at the line shows the word upper-cased.
    s = rtrim(std::string_view(line).substr(ws - 1, we - ws + 1));
  } else {
    s.clear();
  }
  // Set on an empty result too, so lastword does not keep an older word.
  lastword = s;
}

void BlockParserType::parser_get_string_caps(std::string& s) {
  parser_get_string(s, true);
}

std::string BlockParserType::parser_get_value_word() {
  int iv = 0, ws = 0, we = 0;
  double rv = 0.0;
  // The blank test catches a quoted empty value, which counts as a word for next_word. It runs
  // only when a word was found, since the columns are meaningful only then.
  if (!next_word(WORD_TEXT, iv, rv, ws, we) || is_blank(line.substr(ws - 1, we - ws + 1))) {
    lastword.clear();
    parser_read_error("DOUBLE PRECISION");
    return lastword;
  }
  lastword = rtrim(std::string_view(line).substr(ws - 1, we - ws + 1));
  return lastword;
}

void BlockParserType::parser_store_error_unit(bool terminate) {
  sim_store_error_unit(extunit, terminate);
}

std::string BlockParserType::parser_get_string() {
  std::string s;
  parser_get_string(s);
  return s;
}

std::string BlockParserType::parser_get_string_caps() {
  std::string s;
  parser_get_string_caps(s);
  return s;
}

int BlockParserType::parser_get_unit() const {
  return extunit;
}

// lastword must still be the rejected keyword, so no other string may be read before this call;
// the integer and real readers leave lastword alone.
void BlockParserType::parser_store_invalid_keyword() {
  sim_store_error("Invalid keyword '" + trim(lastword) + "' detected in block '" + trim(blockname) + "'.");
  parser_store_error_unit();
}

void BlockParserType::parser_store_invalid_keyword(const std::vector<std::string>& words) {
  sim_store_error("Invalid keyword '" + trim(lastword) + "' detected in block '" + trim(blockname) + "'.");
  // The note has to be stored before the unit error, which ends the run.
  parser_store_keywords_note(words);
  parser_store_error_unit();
}

void BlockParserType::parser_store_keywords_note(const std::vector<std::string>& words) const {
  sim_store_error(keywords_note(upper(trim(blockname)), words));
}

void BlockParserType::parser_fail_unknown(std::string_view message, const std::vector<std::string>& words) {
  sim_store_error(message);
  // The note travels as the message of parser_fail, which gives the order message, keywords, file.
  parser_fail(keywords_note(upper(trim(blockname)), words));
}

void BlockParserType::parser_fail_unknown_after(std::string_view message, std::string_view keyword,
                                                const std::vector<std::string>& words) {
  sim_store_error(message);
  parser_fail(keywords_after_note(keyword, words));
}

void BlockParserType::parser_read_error(std::string_view type) {
  sim_store_error("Error in block " + trim(blockname) + "." + " Could not read variable of type " + trim(type) +
                  " from the following line: '" + trim(line) + "'.");
  parser_store_error_unit();
}

void BlockParserType::parser_store_missing_block(std::string_view message) const {
  sim_store_error(message);
  // Only a named search that stopped at another block fills found_instead; at the end of the file
  // just the message is stored.
  if (!found_instead.empty()) sim_store_error("Found block \"" + found_instead + "\" instead.");
}

void BlockParserType::parser_fail_missing_block(std::string_view message) {
  parser_store_missing_block(message);
  parser_store_error_unit();
  util_stop_with_code(2);  // not reached: the unit error ends the run
}

void BlockParserType::parser_fail_short_block(int found, std::string_view count_name, int count) {
  // The heading comes from blockname, so this must be called before another block is looked for.
  parser_fail("ERROR.  " + upper(trim(blockname)) + " BLOCK HAS " + itoa(found) + (found == 1 ? " LINE" : " LINES") +
              " BUT " + std::string(count_name) + " IS " + itoa(count) + ".");
}

void BlockParserType::parser_fail(std::string_view message) {
  sim_store_error(message);
  parser_store_error_unit();
  util_stop_with_code(2);  // not reached: the unit error ends the run
}

}  // namespace qv
