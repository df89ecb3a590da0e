#pragma once
// RchType (RCH6): areal recharge. Each entry gives a rate per unit area (L/T), turned into a
// volumetric rate q (L3/T) by the area of the entry's cell, and applied as a constant inflow,
// independent of head: HCOF 0, RHS -q. Column 1 of BOUND: the rate (scaled by the auxiliary
// multiplier). The rate goes to the highest active cell of the entry's column unless
// "FIXED_CELL" is set; nothing goes to an inactive, constant-head or under-lake cell.
//
// Owns INIRCH and the top cells (BndArrayInputType). Phases replaced beyond the array input:
// options, dimensions, coefficients.
#include <memory>
#include <string>
#include <string_view>

#include "boundary/bnd_array_input.hpp"

namespace qv {

class RchType : public BndArrayInputType {
 public:
  RchType();
  void bnd_options(const std::string& option, bool& found) override;
  std::vector<std::string> bnd_option_words() const override;
  void bnd_read_dimensions() override;
  void bnd_cf(bool reset_mover) override;
};

void rch_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname);

}  // namespace qv
