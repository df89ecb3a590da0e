#pragma once
// RivType (RIV6): exchange between the aquifer and a river of given stage through a riverbed
// conductance C (L2/T). Rate into the aquifer C * (stage - h) while the head h is above the
// riverbed bottom, C * (stage - bottom) when it is at or below it. Columns of BOUND: 1 stage,
// 2 conductance (scaled by the auxiliary multiplier), 3 riverbed bottom.
//
// Owns nothing beyond the base; with MOVER it offers the river's gain from the aquifer to the
// water mover (the options and the fill of BndHeadDependentType). Phases replaced: check,
// coefficients.
#include <memory>
#include <string_view>

#include "boundary/bnd_head_dependent.hpp"

namespace qv {

class RivType : public BndHeadDependentType {
 public:
  void bnd_ck() override;
  void bnd_cf(bool reset_mover) override;
};

void riv_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname);

}  // namespace qv
