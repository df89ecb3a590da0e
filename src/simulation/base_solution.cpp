#include "simulation/base_solution.hpp"

namespace qv {

void BaseSolutionType::sln_add_model(BaseModelType&) {}
void BaseSolutionType::sln_add_exchange(BaseExchangeType&) {}
int BaseSolutionType::sln_model_count() const {
  return 0;
}
BaseModelType* BaseSolutionType::sln_get_model(int) const {
  return nullptr;
}

void solution_add_to_list(SolutionList& list, std::unique_ptr<BaseSolutionType> solution) {
  list.list_add(std::move(solution));
}

BaseSolutionType* solution_get_from_list(const SolutionList& list, int idx) {
  return list.list_get_item(idx);
}

}  // namespace qv
