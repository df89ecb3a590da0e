/*
 * Puts memory records, file units, messages, simulation variables and the timer back to their
 * start, in that order.
 */
#include "simulation/run_state.hpp"

#include "utilities/memory/memory_manager.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/timer.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

void run_state_reset() {
  mem_reset();
  unit_table_reset();
  sim_messages_reset();
  sim_variables_reset();
  timer_reset();
}

}  // namespace qv
