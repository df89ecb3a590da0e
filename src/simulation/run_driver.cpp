/*
 * Resets run-wide state before anything else, then does its work inside a try block, so that a
 * StopRun thrown by an error call becomes the returned exit status.
 */
#include "simulation/run_driver.hpp"

#include <filesystem>
#include <string>

#include "simulation/run_state.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/version.hpp"

namespace qv {

int run_main(int argc, const char* const* argv) {
  run_state_reset();
  std::string cmd;
  for (int i = 0; i < argc; ++i) {
    // No blank precedes the first argument: "qvsim" and "-v" give "qvsim -v".
    if (i) cmd += ' ';
    cmd += argv[i];
  }
  set_command_line_text(cmd);
  try {
    sim_init_messages();
    if (!std::filesystem::exists("qvsim.nam")) {
      sim_store_error("Simulation name file 'qvsim.nam' does not exist in the working directory.", true);
    }
    sim_store_error("Simulation creation is not available in this build.", true);
  } catch (const StopRun& stop) {
    return stop.process_status();
  }
  return 0;
}

}  // namespace qv
