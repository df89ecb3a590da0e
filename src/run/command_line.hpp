#pragma once
// The command line: the screen-output level, the simulation mode and silent mode, the
// information options (help, version, develop mode, compiler) and the check that the
// simulation name file exists. An argument that starts with "-" is matched, upper-cased, as an
// option; the first other argument (not the value of -l or -m) names the simulation name file,
// and the run then works in the folder that holds it; without one the file is qvsim.nam in the
// working directory. Further names are ignored.
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Reads the arguments (argv[0] is the command that started the program). Ends the run through
// StopRun after information options (status 0), an unknown option or mode value, or a missing
// simulation name file (status 2).
void cli_read_arguments(int argc, const char* const* argv);
// Writes the usage text with the given header and program name to the screen.
void cli_write_usage(std::string_view header, std::string_view cmdname);
// Errors the command line stored without ending the run (an illegal level value). The message
// stores are initialised after the command line is read; the run driver stores these again
// then, so that they end the run at the first check of stored errors.
const std::vector<std::string>& cli_pending_errors();
void cli_reset();

// The web address shown at the end of the usage text.
inline constexpr const char* QVSIM_ISSUES_ADDRESS = "https://example.org/qvsim/issues";

}  // namespace qv
