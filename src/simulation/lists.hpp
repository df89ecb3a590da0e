#pragma once
// The four simulation-wide lists: models, exchanges, solutions and solution groups, each in
// creation order, each item's position its id. They own the run's objects from creation until
// the run driver's deallocation phase; lists_clear then empties them. Run-wide state:
// lists_reset() (from run_state_reset) destroys whatever a stopped run left behind.
#include "simulation/base_exchange.hpp"
#include "simulation/base_model.hpp"
#include "simulation/base_solution.hpp"
#include "simulation/solution_group.hpp"

namespace qv {

ModelList& model_list();
ExchangeList& exchange_list();
SolutionList& solution_list();
SolutionGroupList& solution_group_list();

// Empties model_list, solution_list, solution_group_list and exchange_list, in this order.
void lists_clear();
void lists_reset();

}  // namespace qv
