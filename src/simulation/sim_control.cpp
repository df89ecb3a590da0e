/*
 * Keeps one SimControl for the process; resetting assigns a default-built one.
 */
#include "simulation/sim_control.hpp"

namespace qv {

namespace {
SimControl g_simctl;
}

SimControl& simctl() {
  return g_simctl;
}
void sim_control_reset() {
  g_simctl = SimControl{};
}

}  // namespace qv
