#pragma once
// Run-wide variables of simulation control that other subsystems read: the name of the
// simulation name file, the NOCHECK option, and the retry state of the current time step.
// sim_control_reset() (from run_state_reset) restores the start values.
#include <string>

namespace qv {

struct SimControl {
  std::string sim_name_file = "qvsim.nam";  // in the working directory (the command line may name another)
  int sim_check = 1;                        // 0 with the simulation option NOCHECK
  int retry_count = 0;                      // repeats of the current time step with a shorter length
  int last_step_failed = 0;                 // 1 when the last solution group of the attempt did not converge
};

SimControl& simctl();
void sim_control_reset();

}  // namespace qv
