#pragma once
// Run-wide variables that simulation control sets and every subsystem reads: the listing and
// screen units, the output level, the run mode, convergence flags, the unit counter and the
// exit status. One instance lives for the process; run_state_reset() puts it back to its
// start values so that one process can run many simulations in turn.
namespace qv {

struct SimVariables {
  int sim_listing_unit = 0;  // unit of the simulation listing file, 0 until it is open
  int screen_unit = 6;       // 6 is the standard output; silent mode points it at qvsim.stdout
  int screen_level = 1;      // 0 summary, 1 default, 2 debug
  int sim_mode = 1;          // 1 normal, 0 validate
  int sim_converged = 0;     // truth value
  int sim_continue = 0;      // truth value, simulation option CONTINUE
  int next_unit = 1000;      // next unit number to try
  int return_code = 0;       // exit status the run stops with
  int sim_failed_steps = 0;  // time steps found not converged
};

SimVariables& simvars();
void sim_variables_reset();

}  // namespace qv
