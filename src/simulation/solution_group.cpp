/*
 * Solves the solutions of a group in turn, repeating the set until a whole pass converges, and
 * reports a failure through run-wide flags. sgp_cr makes a group, sgp_add_solution fills its id
 * list, sgp_ca works through that list and sgp_da empties it. Solutions are looked up by id on
 * each pass, so the group holds no pointers to them.
 */
#include "simulation/solution_group.hpp"

#include "simulation/base_solution.hpp"
#include "simulation/lists.hpp"
#include "simulation/sim_control.hpp"
#include "simulation/tdis.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

std::unique_ptr<SolutionGroupType> sgp_cr(int id) {
  auto g = std::make_unique<SolutionGroupType>();
  g->sgp_allocate_scalars();
  g->id = id;
  return g;
}

void SolutionGroupType::sgp_allocate_scalars() {
  id = 0;
  mxiter = 1;
  nsolutions = 0;
  idsolutions.clear();
}

void SolutionGroupType::sgp_add_solution(int idsoln, BaseSolutionType*) {
  idsolutions.push_back(idsoln);
  ++nsolutions;
}

void SolutionGroupType::sgp_ca() {
  const int iout = simvars().sim_listing_unit;
  int picard_pass = mxiter > 1 ? 1 : 0;
  simctl().last_step_failed = 0;
  int group_converged = 0;
  // A group with no pass to run (MXITER below 1 is rejected on input) counts as failed.
  for (int k = 1; k <= mxiter; ++k) {
    if (mxiter > 1) {
      unit_write(iout, "");
      unit_write(iout, "SOLUTION GROUP PICARD ITERATION: " + fmt_i(k, 6));
      unit_write(iout, "");
    }
    // Set again for each pass, so a failure in an earlier pass does not count against this one. An
    // id with no solution in the list is skipped.
    group_converged = 1;
    for (int isoln : idsolutions) {
      if (BaseSolutionType* sp = solution_list().list_get_item(isoln)) sp->sln_ca(group_converged, picard_pass);
    }
    if (group_converged == 1) break;
  }
  if (group_converged == 0) {
    simvars().sim_converged = 0;
    simctl().last_step_failed = 1;
    unit_write(iout, " Solution Group " + itoa(id) + " did not converge for stress period " + itoa(*tdis().KPER) +
                         " and time step " + itoa(*tdis().KSTP));
    return;
  }
  // With mxiter 3 and convergence in pass 2, each solution is called three times.
  if (mxiter > 1) {
    picard_pass = 0;
    for (int isoln : idsolutions) {
      if (BaseSolutionType* sp = solution_list().list_get_item(isoln)) sp->sln_ca(group_converged, picard_pass);
    }
  }
}

void SolutionGroupType::sgp_da() {
  idsolutions.clear();
  nsolutions = 0;
}

}  // namespace qv
