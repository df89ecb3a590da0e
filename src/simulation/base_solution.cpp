/*
 * Gives solutions that hold no models harmless defaults: additions are ignored, and lookups return
 * nullptr.
 */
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

}  // namespace qv
