#include "utilities/block_headers.hpp"

#include "utilities/file_units.hpp"
#include "utilities/input_output.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// The next word of the line in the given mode (trailing blanks of a quoted word do not count);
// false when no word is left.
bool next_word(std::string& line, int& pos, int mode, std::string& word) {
  int ws = 0, we = 0, iv = 0;
  double rv = 0.0;
  io_read_word(line, pos, ws, we, mode, iv, rv, 0, 0);
  if (ws == we && we == static_cast<int>(line.size())) {
    word.clear();
    return false;
  }
  word = rtrim(std::string_view(line).substr(static_cast<std::size_t>(ws - 1), static_cast<std::size_t>(we - ws + 1)));
  return true;
}

std::string next_upper(std::string& line, int& pos) {
  std::string w;
  next_word(line, pos, WORD_UPPER, w);
  return w;
}

bool words_left(const std::string& line, int pos) {
  return pos >= 1 && pos <= static_cast<int>(line.size()) - 1;
}

// Opens the external file named after the OPEN/CLOSE keyword on a new unit; without a name the
// line is an error of the file being read (iin).
void open_external(int iin, std::string& line2, int& p2, int iout, int& iuext) {
  std::string fname;
  next_word(line2, p2, WORD_TEXT, fname);
  if (trim(fname).empty()) {
    sim_store_error("OPEN/CLOSE must be followed by a file name: " + trim(line2));
    sim_store_error_unit(iin);
    return;
  }
  iuext = io_next_free_unit();
  // Several packages may read one TS6 or TAS6 file, and so each the external files of its
  // blocks, which stay open while the block is read; a block never reads the file it stands in.
  if (unit_holds_file(iin, trim(fname))) {
    openfile(iuext, iout, fname, "OPEN/CLOSE");
  } else {
    openfile_shared_input(iuext, iout, fname, "OPEN/CLOSE");
  }
}

}  // namespace

void io_find_block(int iin, int iout, std::string_view blockname, int& ierr, bool& isfound, int& pos, std::string& line,
                   int& iuext, bool blockrequired, bool supportopenclose, std::string* found_instead) {
  iuext = iin;
  isfound = false;
  if (found_instead) found_instead->clear();
  const std::string name = trim(blockname);
  const std::string want = upper(name);
  for (;;) {
    u9rdcom(iin, iout, line, ierr);
    pos = 1;
    if (ierr < 0) return;
    const std::string key = next_upper(line, pos);
    if (key == "BEGIN") {
      const std::string found = next_upper(line, pos);
      if (found == want) {
        isfound = true;
        break;
      }
      if (blockrequired) {
        sim_store_error("Error: Required block \"" + name + "\" not found. Found block \"" + found + "\" instead.");
        sim_store_error_unit(iin);
        return;
      }
      unit_backspace(iin);  // the BEGIN line stays for the next search
      if (found_instead) *found_instead = found;
      return;
    }
    if (key == "END") {
      int p = pos;
      const std::string found = next_upper(line, p);
      if (found == want) {
        sim_store_error("Error: Looking for BEGIN " + name + " but found END " + found + " instead.");
        sim_store_error_unit(iin);
        return;
      }
    }
  }
  if (!supportopenclose) return;
  // The first data line may redirect the block to an external file.
  std::string line2;
  u9rdcom(iin, iout, line2, ierr);
  if (ierr < 0) return;
  int p2 = 1;
  if (next_upper(line2, p2) != "OPEN/CLOSE") {
    unit_backspace(iin);
    return;
  }
  int p3 = p2;
  std::string fname, word;
  next_word(line2, p3, WORD_TEXT, fname);
  while (words_left(line2, p3)) {
    next_word(line2, p3, WORD_UPPER, word);
    if (word == "(BINARY)" || word == "SFAC") {
      unit_backspace(iin);  // left for the array readers
      return;
    }
  }
  open_external(iin, line2, p2, iout, iuext);
}

void io_find_block_openclose(int iin, int iout, bool& isfound, int& pos, std::string& line, std::string& blockname,
                             int& iuext) {
  isfound = false;
  blockname.clear();
  iuext = iin;
  int ierr = 0;
  for (;;) {
    u9rdcom(iin, iout, line, ierr);
    pos = 1;
    if (ierr < 0) return;
    if (next_upper(line, pos) == "BEGIN") break;
  }
  if (!next_word(line, pos, WORD_UPPER, blockname)) {
    sim_store_error("Block name missing in file.");
    sim_store_error_unit(iin);
    return;
  }
  isfound = true;
  std::string line2;
  u9rdcom(iin, iout, line2, ierr);
  if (ierr < 0) return;
  int p2 = 1;
  if (next_upper(line2, p2) == "OPEN/CLOSE") {
    open_external(iin, line2, p2, iout, iuext);
  } else {
    unit_backspace(iin);
  }
}

void io_check_end_line(int iin, int /*iout*/, std::string_view keyword, std::string_view blockname, int& pos,
                       std::string& line, int& ierr, int& iuext) {
  ierr = 1;
  const std::string key = rtrim(keyword);
  const std::string name = trim(blockname);
  if (key == "END") {
    if (next_upper(line, pos) == upper(name)) {
      ierr = 0;
      if (iuext != iin) {
        unit_close(iuext);
        iuext = iin;
      }
      return;
    }
    sim_store_error("ERROR. \"" + key + "\" DETECTED WITHOUT \"" + name + "\". \"END " + name +
                    "\" MUST BE USED TO END " + name + ".");
    sim_store_error_unit(iin);
    return;
  }
  if (key == "BEGIN") {
    sim_store_error("ERROR. \"" + key + "\" DETECTED BEFORE \"END " + name + "\". \"END " + name +
                    "\" MUST BE USED TO END " + name + ".");
    sim_store_error_unit(iin);
  }
}

}  // namespace qv
