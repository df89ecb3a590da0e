#pragma once
// The output files of one run. Every component that opens a file for writing claims its path
// here first, so that two outputs of the run never end up in one file and an output never
// replaces a file that the run reads (an input). Paths are compared after resolving them
// ("./a.hds", "a.hds" and "out/../a.hds" are the same file), and a file that exists also by its
// identity, so that a hard link to an output is that output. A character device (/dev/null)
// takes any number of outputs; an existing file that is neither a regular file nor a character
// device (a FIFO, which would block the run, a directory, a socket) takes none. Each claim keeps
// the input file whose line named the path, so that a clash with a name the program makes later
// (a model's listing without a LIST line, a binary grid file) is laid on that line. Run-wide
// state: cleared by output_files_reset (run_state_reset).
#include <string>
#include <string_view>

namespace qv {

// Claims fname for an output of `what` (a short description used in the message, such as
// "OBS OUTPUT" or "HEAD"), named by a line of `named_in` ("": the file the last line of input
// came from, which is the line that named it). True when the file is free; otherwise stores an
// error naming both files and returns false (the caller then stops through the unit error of
// the file it reads).
bool output_file_claim(std::string_view fname, std::string_view what, std::string_view named_in = {});
// The same claim against the other outputs only, for a writer whose open then refuses an input
// with the report of the open.
bool output_file_claim_among_outputs(std::string_view fname, std::string_view what, std::string_view named_in = {});
// Claims a name the program makes for the input `made_for` (a model's listing without a LIST
// line, the binary grid file of a grid), against the other outputs. When it is refused,
// `asking` is the file to name in the unit error: the file whose line named the output it
// meets, when a line named it (that line asked for the clash), else `made_for`.
bool output_file_claim_made(std::string_view fname, std::string_view what, std::string_view made_for,
                            std::string& asking);
// The resolved form of a path that the comparison uses.
std::string output_file_key(std::string_view fname);
void output_files_reset();

}  // namespace qv
