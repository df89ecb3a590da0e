#pragma once
// The files a simulation lists, known before its first listing is opened: the simulation name
// file's TDIS6, model name, exchange and IMS6 files, and each model name file's package files,
// with the files they name after OPEN/CLOSE or FILEIN. So no listing and no output is opened
// over one of them, also when the name file that lists it is read only later in the run.
// Run-wide state: cleared by sim_inputs_reset (run_state_reset).
#include <string>

namespace qv {

// Notes every file that the simulation name file and the model name files it lists name as
// inputs of the run (unit_note_input), once per run. A file that is missing or no regular file
// is skipped here: the run reports it where it opens it.
void sim_inputs_note(const std::string& sim_name_file);
// Stops the run when `fname`, a file the run is about to replace (`what`: "Listing file", ...),
// is one of its inputs: the error names the input, and the unit error the name file that lists
// it.
void sim_inputs_refuse_over_input(const std::string& fname, const std::string& what);
void sim_inputs_reset();

}  // namespace qv
