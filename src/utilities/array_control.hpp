#pragma once
// Array control records: the one line that introduces every array of array input and says
// where its values come from ("CONSTANT", "INTERNAL" or "OPEN/CLOSE" with "(BINARY)"), the
// factor applied to them and the print code of their echo; plus the 52-byte header that
// precedes each record of values in a binary array file, and the little-endian reads of a
// binary stream that the array and list readers share.
//
// The result of a record: `dataunit` 0 for CONSTANT, the input unit for INTERNAL, the unit of
// the opened file for OPEN/CLOSE (negated when the file is binary); `closeflag` 1 after
// OPEN/CLOSE; `iprn` -1 when no echo is asked (always for CONSTANT).
#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// Reads the control line of `inunit` and its first word; for OPEN/CLOSE also the file name.
// On return `pos` is the column after the last word read. Unknown words stop the run.
void arr_read_control_record(int inunit, int iout, std::string_view arrayname, int& dataunit, int& closeflag,
                             std::string& line, int& pos, std::string& fname);

// Reads the options after the factor ("(BINARY)", "IPRN" code), opens an OPEN/CLOSE file and
// sets the final `dataunit`.
void arr_read_control_options(int inunit, int iout, std::string_view fname, std::string& line, int& pos, int& dataunit,
                              int& closeflag, int& iprn);

// The whole control record of an integer or a real array: control word, then the constant
// (CONSTANT) or an optional "FACTOR" value (default 1; 0 becomes 1), then the options.
void arr_read_control_int(int inunit, int iout, std::string_view arrayname, int& dataunit, int& iconst, int& closeflag,
                          int& iprn);
void arr_read_control_dbl(int inunit, int iout, std::string_view arrayname, int& dataunit, double& cnstnt,
                          int& closeflag, int& iprn);

// One header of a binary array record, read from the stream on `unit` (positive) and echoed to
// `iout` when it is 1 or more. `nval` is first size x second size, or -1 when a size is
// negative or the product does not fit 32 bits (the readers then report the header).
// A header that cannot be read stops the run.
void arr_read_binary_header(int unit, int iout, std::string_view arrayname, int& nval);

// Little-endian reads from the binary stream on `unit`: 32-bit integers, 64-bit reals, and a
// text of `len` bytes. False when the stream ended or failed before all bytes were read.
bool bin_read_values(int unit, int* v, std::size_t n);
bool bin_read_values(int unit, double* v, std::size_t n);
bool bin_read_text(int unit, std::string& s, std::size_t len);
// True when the stream on `unit` stands at its end (no byte left to read).
bool bin_at_end(int unit);

// "Error reading data for array: " with the name, the description, then the unit error for
// `unit` (the run stops).
void arr_read_error(std::string_view arrayname, std::string_view why, int unit);

}  // namespace qv
