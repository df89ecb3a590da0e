#pragma once
// GhbType (GHB6): exchange between a cell and an external source of given head through a
// conductance C (L2/T), rate into the aquifer C * (head - h) without a lower limit. Columns of
// BOUND: 1 boundary head, 2 conductance (scaled by the auxiliary multiplier).
//
// Owns nothing beyond the base (BndType); with MOVER it offers the outflow to the water mover.
// Phases replaced: options, check, coefficients, fill.
#include <memory>
#include <string>
#include <string_view>

#include "boundary/bnd.hpp"

namespace qv {

class GhbType : public BndType {
 public:
  void bnd_options(const std::string& option, bool& found) override;
  void bnd_ck() override;
  void bnd_cf(bool reset_mover) override;
  void bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
              const Array1<double>& amatsln) override;
};

void ghb_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname);

}  // namespace qv
