#pragma once
// BuyDensityTermsUser: what an advanced package (lake, stream, multi-aquifer well) gives the
// buoyancy package so that its own exchange terms with the aquifer can take variable density,
// without the buoyancy package knowing the package's type.
//
// The package derives from BndType and from this interface. The buoyancy package calls
// buy_density_activate once, in the allocate-and-read phase, when the package's file type is
// its own ("LAK", "SFR" or "MAW"); the package then switches its density flag IDENSE to 1,
// allocates DENSETERMS (3 rows, one column per entry, zero) and writes its activation line.
// In every outer iteration and in the flow phase, right after the package's coefficients, the
// buoyancy package fills DENSETERMS(1, i) = entry density / reference density, DENSETERMS(2, i)
// = cell density / reference density and DENSETERMS(3, i) = the cell elevation, for the
// entries 1..NBOUND whose cell is active.
#include "utilities/memory/array_views.hpp"

namespace qv {

class BuyDensityTermsUser {
 public:
  virtual ~BuyDensityTermsUser() = default;
  // lak_activate_density, sfr_activate_density or maw_activate_density.
  virtual void buy_density_activate() = 0;
  // DENSETERMS (3 x MAXBOUND); empty until activated.
  virtual Array2<double>& buy_density_terms() = 0;
};

}  // namespace qv
