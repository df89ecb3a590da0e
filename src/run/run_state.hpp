#pragma once
// Run-wide state lives in the modules that own it (simulation variables, message stores, unit
// table, memory registry, simulation-wide lists, time state, ...). run_state_reset() is the one
// place that puts all of it back to its start values, so that a process (a test binary) can run
// many simulations one after another and each starts clean. Every module with run-wide state
// adds its reset call here.
namespace qv {

void run_state_reset();

}  // namespace qv
