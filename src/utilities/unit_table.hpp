#pragma once
// The platform layer under the system's unit numbers: a table from unit number to an open file
// (formatted text or unformatted stream, sequential or stream access), with inquiry by name.
// Unit 6 is the standard output; it writes to the screen stream, which tests may redirect.
// Files are opened directly by path (no shell, no expansion), relative to the working directory.
//
// Inputs are read through a file stream. Outputs are written through a buffer of their own to
// the system's descriptor: a write that a stop request interrupts (one blocked on a terminal or
// another device) gives the rest of that file's output up instead of waiting on, and an output
// opened deferred is created (or emptied) only when its first record goes to the system, so that
// a run refused while it reads its input leaves the files of the last run as they were. Whether
// a deferred file exists yet is asked only where the buffer is handed to the system (when it is
// full, at a flush or a close), never per value written. A heading (the column names of a CSV
// file, the header of a binary observation file) is kept with the buffer and does not count as a
// record: a file that holds nothing else is created only at the normal end of the run
// (unit_create_unwritten).
#include <fstream>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct UnitFile {
  std::string name;       // path as the caller gave it (trimmed)
  std::string full_name;  // the absolute path it named when it was opened
  std::string form;       // "FORMATTED" or "UNFORMATTED"
  std::string access;     // "SEQUENTIAL", "STREAM" or "DIRECT"
  std::string status;     // "OLD", "NEW", "REPLACE", "UNKNOWN", "SCRATCH"
  std::string action;     // "READ", "WRITE" or "READWRITE"
  std::fstream fs;        // an input's stream (an output is never read)
  bool formatted() const { return form == "FORMATTED"; }
  bool stream() const { return access == "STREAM"; }
  // Set after a line read met the end of the file; a further read reports end of file again.
  bool hit_eof = false;
  // A non-advancing write left the current line open.
  bool line_open = false;
  // Byte offset where the last record read began (the target of a step back), -1 before any.
  std::streamoff record_start = -1;
  // Byte offset of the next record to read, kept as records are read so that a read asks the
  // system for its position only after something else moved the stream; -1 when unknown.
  std::streamoff read_pos = -1;
  // Output to the file was lost (the system refused a write, as on a full disk).
  bool write_failed = false;
  // An output (a status other than OLD): its descriptor, -1 until the file is open, which for a
  // deferred file is when its first record is handed to the system.
  bool output = false;
  bool deferred = false;
  int fd = -1;
  bool truncate = true;    // emptied when it is opened (else written over from its start)
  bool records = false;    // something other than a heading has been written to it
  bool abandoned = false;  // a write blocked when a stop was requested: the rest is given up
  bool device = false;     // a character device, on which a write may wait for a reader
  std::string buf;         // bytes not yet handed to the system
};

// True when a file is open on the unit (unit 6 is always open).
bool unit_is_open(int unit);
// The open file of a unit, or nullptr (also for unit 6).
UnitFile* unit_file(int unit);
// The name of the file open on the unit, "" when none.
std::string unit_file_name(int unit);
// The name of the file open on the unit, or of the file last open on it when it has been
// closed since; "" when the run never opened one on it.
std::string unit_file_name_kept(int unit);
// The unit on which a file of this name is open, or 0.
int unit_find_by_name(const std::string& name);
// Whether the file open on the unit is the file of this name (compared as unit_find_by_name
// compares).
bool unit_holds_file(int unit, const std::string& name);
// Opens the file on the unit with the given (upper-case) properties; returns 0 on success,
// a positive status when the platform refused the open: the system's error number (ENOENT,
// EACCES, ELOOP, ENAMETOOLONG, EISDIR, ...), 1 for a unit already in use, or one of the codes
// below for an existing file that is not a regular one, which is never read.
inline constexpr int kOpenFifo = 1001;
inline constexpr int kOpenSocket = 1002;
inline constexpr int kOpenDevice = 1003;
// An output (a status other than OLD) is a regular file or a character device; anything else
// that exists by that name is refused with one of the codes above. With `deferred` an output is
// only checked (its folder there and writable, an existing file writable) and created at its
// first record (the listings of a run are opened at once).
int unit_open(int unit, const std::string& name, const std::string& form, const std::string& access,
              const std::string& status, const std::string& action, bool deferred = false);
// What an existing file that is not a regular file is ("a FIFO (named pipe)", "a directory",
// "a character device", ...), "" for a regular file and for a path that names nothing yet.
std::string unit_file_kind(const std::string& name);
// True when the name is that of a character device (/dev/null), which takes any number of
// outputs.
bool unit_is_char_device(const std::string& name);
// The text of an open status: the system's message, or what the codes above mean; "" for 0, 1
// and -1.
std::string unit_open_reason(int status);
// Closes the unit; a deferred file that holds no record is not created.
void unit_close(int unit);
// Closes every open unit and forgets the files read; used between runs in one process.
void unit_table_reset();
// The name under which the run opened this file for reading (also when it has been closed
// since) or under which a file it read names it for reading later (after OPEN/CLOSE or FILEIN),
// or "" when it is no input of the run. Paths are compared resolved ("./a.dis" is "a.dis"), and
// an existing file also by identity (a hard link to an input is that input).
std::string unit_input_read(const std::string& name);
// Notes a file that `named_by` (a name file) lists as an input of the run before the run opens
// it, with the files it names after OPEN/CLOSE or FILEIN, so that no listing or output is opened
// over it first.
void unit_note_input(const std::string& name, const std::string& named_by);
// The file that names this input of the run (a name file, or the file of its OPEN/CLOSE or
// FILEIN line), "" when none is known.
std::string unit_input_named_by(const std::string& name);
// How a message names the input that a file about to be replaced would be: "the input file 'X'"
// with " listed in 'Y'" when a file names it; "" when `name` is no input of the run.
std::string unit_input_described(const std::string& name);
// Flushes every open file and gives the names of the files of this run whose output could not
// all be written (open or closed since), in the order they failed.
std::vector<std::string> unit_check_writes();
// Creates every deferred output still open that holds no record yet (with its heading), as a
// run that reaches its end leaves every file it names; a run stopped before leaves them as they
// were.
void unit_create_unwritten();

// Text output to a unit: one line (advance) or a piece of a line (no advance).
void unit_write(int unit, std::string_view text, bool advance = true);
// Raw bytes to a unit opened for unformatted output.
void unit_write_bytes(int unit, const void* data, std::size_t nbytes);
// The same for a file's heading, which is no record: it goes out with the first record, or at
// the normal end of the run (unit_create_unwritten) when no record comes.
void unit_write_heading(int unit, std::string_view text, bool advance = true);
void unit_write_heading_bytes(int unit, const void* data, std::size_t nbytes);
// Hands what the unit holds to the system; nothing for a deferred file without a record.
void unit_flush(int unit);

// Text input from a unit: the next whole record, without its line end (a carriage return before
// the line feed is dropped too). Returns 0, -1 at the end of the file (a further read reports
// the end again), or a positive status when the unit cannot be read as text (not open,
// unformatted, opened for writing only, or a failed read).
int unit_read_record(int unit, std::string& record);
// Steps a text unit back one record: the next read returns the record last read again. After
// the end of the file was met, the unit stays at its end.
void unit_backspace(int unit);

// The stream that unit 6 writes to (std::cout unless a test redirects it).
std::ostream& screen_stream();
void set_screen_stream(std::ostream* os);  // nullptr restores std::cout

}  // namespace qv
