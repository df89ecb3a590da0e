/*
 * Holds the one shared instance; resetting assigns in place, so references stay valid.
 */
#include "utilities/sim_variables.hpp"

namespace qv {

namespace {
SimVariables g_simvars;
}

SimVariables& simvars() {
  return g_simvars;
}

void sim_variables_reset() {
  g_simvars = SimVariables{};
}

}  // namespace qv
