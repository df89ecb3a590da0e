#pragma once
// Run-wide variables of simulation control that other subsystems read: the name of the
// simulation name file, the NOCHECK option, the serial number of the current time step and its
// retry state.
// sim_control_reset() (from run_state_reset) restores the start values.
#include <string>

namespace qv {

struct SimControl {
  std::string sim_name_file = "qvsim.nam";  // in the working directory (the command line may name another)
  int sim_check = 1;                        // 0 with the simulation option NOCHECK
  long long step_serial = 0;                // time steps begun in the run, the current one included
  int retry_count = 0;                      // repeats of the current time step with a shorter length
  int last_step_failed = 0;                 // 1 when the last solution group of the attempt did not converge
};

SimControl& simctl();
void sim_control_reset();

}  // namespace qv
