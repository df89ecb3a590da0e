#pragma once
// EvtType (EVT6): evapotranspiration from the uppermost active cells, at a rate that depends on
// the head: the maximum rate while the head is at or above the surface, falling to zero at the
// extinction depth below it, linearly or along NSEG segments (evt_curve.hpp). Rates are given
// per unit area (L/T) and become volumetric (L3/T) by the cell area; the head-dependent part
// goes on the diagonal (HCOF, L2/T), the rest into RHS. Columns of BOUND: 1 SURFACE, 2 RATE
// (scaled by the auxiliary multiplier), 3 DEPTH, then PXDP(1 .. NSEG-1), PETM(1 .. NSEG-1) and,
// with "SURF_RATE_SPECIFIED", PETM0.
//
// Owns INIEVT, NSEG and the top cells (BndArrayInputType). Phases replaced beyond the array
// input: options, dimensions, coefficients, list label (the segment columns).
#include <memory>
#include <string>
#include <string_view>

#include "boundary/bnd_array_input.hpp"

namespace qv {

class EvtType : public BndArrayInputType {
 public:
  EvtType();
  bool surf_rate_specified = false;  // "SURF_RATE_SPECIFIED": each entry carries PETM0
  int* nseg = nullptr;               // NSEG: segments of the rate curve

  PackageScalars npkg_scalars() override;
  void bnd_options(const std::string& option, bool& found) override;
  std::vector<std::string> bnd_option_words() const override;
  void bnd_read_dimensions() override;
  void bnd_cf(bool reset_mover) override;
  void bnd_define_listlabel() override;
};

void evt_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname);

}  // namespace qv
