#pragma once
// The output files of one run. Every component that opens a file for writing claims its path
// here first, so that two outputs of the run never end up in one file and an output never
// replaces a file that the run reads (an input). Paths are compared after resolving them
// ("./a.hds", "a.hds" and "out/../a.hds" are the same file), and a file that exists also by its
// identity, so that a hard link to an output is that output. Run-wide state: cleared by
// output_files_reset (run_state_reset).
#include <string>
#include <string_view>

namespace qv {

// Claims fname for an output of `what` (a short description used in the message, such as
// "OBS OUTPUT" or "HEAD"). True when the file is free; otherwise stores an error naming both
// files and returns false (the caller then stops through the unit error of the file it reads).
bool output_file_claim(std::string_view fname, std::string_view what);
// The same claim against the other outputs only, for a writer whose open then refuses an input
// with the report of the open.
bool output_file_claim_among_outputs(std::string_view fname, std::string_view what);
// The resolved form of a path that the comparison uses.
std::string output_file_key(std::string_view fname);
void output_files_reset();

}  // namespace qv
