/*
 * Adds to the base package the one option and the fill step that conductance boundaries share.
 */
#include "boundary/bnd_head_dependent.hpp"

namespace qv {

void BndHeadDependentType::bnd_options(const std::string& option, bool& found) {
  found = bnd_mover_option(option);
}

std::vector<std::string> BndHeadDependentType::bnd_option_words() const {
  return {"MOVER"};
}

// The offered amount goes on unclamped: head 5, boundary head 7 and conductance 2 give -4.
void BndHeadDependentType::bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
                                  const Array1<double>& amatsln) {
  // The outflow of a cell above the boundary's head.
  bnd_fc_offering(rhs_model, ia, idxglo, amatsln,
                  [this](int i, int n) { return (xnew(n) - bound(1, i)) * bound(2, i); });
}

}  // namespace qv
