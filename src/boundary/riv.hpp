#pragma once
// RivType (RIV6): exchange between the aquifer and a river of given stage through a riverbed
// conductance C (L2/T). Rate into the aquifer C * (stage - h) while the head h is above the
// riverbed bottom, C * (stage - bottom) when it is at or below it. Columns of BOUND: 1 stage,
// 2 conductance (scaled by the auxiliary multiplier), 3 riverbed bottom.
//
// Owns nothing beyond the base (BndType); with MOVER it offers the river's gain from the aquifer
// to the water mover. Phases replaced: options, check, coefficients, fill.
#include <memory>
#include <string>
#include <string_view>

#include "boundary/bnd.hpp"

namespace qv {

class RivType : public BndType {
 public:
  void bnd_options(const std::string& option, bool& found) override;
  void bnd_ck() override;
  void bnd_cf(bool reset_mover) override;
  void bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
              const Array1<double>& amatsln) override;
};

void riv_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname);

}  // namespace qv
