#pragma once
// SolutionGroupType: solutions solved together in every attempt of a time step. Its Picard
// loop solves each solution in turn and repeats the set, up to MXITER passes, until one pass
// converges; with MXITER above 1 the passes run with picard_pass 1 and a converged group gets
// one more pass with 0. A group that fails sets sim_converged 0 and last_step_failed 1. It owns
// its ids of solutions; the solutions themselves are found in solution_list by id.
#include <memory>
#include <vector>

#include "simulation/sim_list.hpp"

namespace qv {

class BaseSolutionType;

class SolutionGroupType {
 public:
  int id = 0;
  int mxiter = 1;
  int nsolutions = 0;
  std::vector<int> idsolutions;  // ids in solution_list, in the order added

  virtual ~SolutionGroupType() = default;
  void sgp_ca();
  void sgp_da();
  void sgp_allocate_scalars();
  void sgp_add_solution(int idsoln, BaseSolutionType* solution);
};

using SolutionGroupList = SimList<SolutionGroupType>;

std::unique_ptr<SolutionGroupType> sgp_cr(int id);

}  // namespace qv
