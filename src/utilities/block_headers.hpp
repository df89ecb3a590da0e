#pragma once
// Block headers of the block-structured input files: the search for a named block, the search
// for the next block of any name, and the test of a line that may close the current block.
// A block is "BEGIN name ..." ... "END name" (case does not matter); its first data line may be
// "OPEN/CLOSE file" to take the block's data lines from an external text file, which the
// searches open on a new unit (the caller owns and closes it). An OPEN/CLOSE line that also
// holds "(BINARY)" or "SFAC" is left in the file for the array readers.
#include <string>
#include <string_view>

namespace qv {

// Searches forward on iin for the block named blockname. On return line holds the BEGIN line and
// pos points after the name; iuext is the external file's unit when an OPEN/CLOSE file was
// opened, else iin; ierr is the last read status (0, or -1 when the end of the file came first).
// A required block is missing when another block comes first: that stops the run; a block not
// required leaves that BEGIN line for the next search, and the name of the block found in its
// place goes to *found_instead when given (emptied otherwise).
void io_find_block(int iin, int iout, std::string_view blockname, int& ierr, bool& isfound, int& pos, std::string& line,
                   int& iuext, bool blockrequired = true, bool supportopenclose = false,
                   std::string* found_instead = nullptr);
// Searches forward on iin for the next block of any name (the name upper-cased in blockname);
// always follows an OPEN/CLOSE first line.
void io_find_block_openclose(int iin, int iout, bool& isfound, int& pos, std::string& line, std::string& blockname,
                             int& iuext);
// Tests whether the line (first word keyword, upper-cased, already read) closes the block:
// ierr 0 for "END blockname" (an open external unit is closed and iuext set back to iin), 1 for
// a data line. Another END name or a BEGIN stops the run.
void io_check_end_line(int iin, int iout, std::string_view keyword, std::string_view blockname, int& pos,
                       std::string& line, int& ierr, int& iuext);

}  // namespace qv
