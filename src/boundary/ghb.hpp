#pragma once
// GhbType (GHB6): exchange between a cell and an external source of given head through a
// conductance C (L2/T), rate into the aquifer C * (head - h) without a lower limit. Columns of
// BOUND: 1 boundary head, 2 conductance (scaled by the auxiliary multiplier).
//
// Owns nothing beyond the base; with MOVER it offers the outflow to the water mover (the
// options and the fill of BndHeadDependentType). Phases replaced: check, coefficients.
#include <memory>
#include <string_view>

#include "boundary/bnd_head_dependent.hpp"

namespace qv {

class GhbType : public BndHeadDependentType {
 public:
  void bnd_ck() override;
  void bnd_cf(bool reset_mover) override;
};

void ghb_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname);

}  // namespace qv
