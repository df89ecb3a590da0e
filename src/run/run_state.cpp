#include "run/run_state.hpp"

#include "run/command_line.hpp"
#include "run/sim_create.hpp"
#include "run/sim_inputs.hpp"
#include "simulation/lists.hpp"
#include "simulation/sim_control.hpp"
#include "simulation/tdis.hpp"
#include "timeseries/time_series_file.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/output_files.hpp"
#include "utilities/run_limits.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/timer.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

void run_state_reset() {
  // The run's objects and the time state go first: they only refer to registered storage,
  // which mem_reset then frees.
  lists_reset();
  tdis_reset();
  time_series_file_reset();
  simcreate_reset();
  sim_inputs_reset();
  sim_control_reset();
  cli_reset();
  output_files_reset();
  mem_reset();
  unit_table_reset();
  sim_messages_reset();
  sim_variables_reset();
  timer_reset();
  run_limits_reset();
}

}  // namespace qv
