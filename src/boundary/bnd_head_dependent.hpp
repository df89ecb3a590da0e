#pragma once
// BndHeadDependentType: the base of the boundaries that exchange water with the aquifer through a
// conductance (BOUND column 2) toward a head of their own (column 1), GHB and RIV. With the
// MOVER option the aquifer's outflow above that head, (h - column 1) * column 2, is offered to
// the water mover. Owns nothing beyond BndType; the children give the check and the
// coefficients.
#include <string>

#include "boundary/bnd.hpp"

namespace qv {

class BndHeadDependentType : public BndType {
 public:
  // MOVER is the only option.
  void bnd_options(const std::string& option, bool& found) override;
  std::vector<std::string> bnd_option_words() const override;
  void bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
              const Array1<double>& amatsln) override;
};

}  // namespace qv
