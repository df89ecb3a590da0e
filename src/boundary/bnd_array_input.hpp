#pragma once
// What the recharge and evapotranspiration packages share for fluxes applied per unit area to
// the uppermost cells of a layered grid: the choice of the cell that receives an entry's flux.
#include "utilities/memory/array_views.hpp"

namespace qv {

class DisBaseType;

// IBOUND of an active cell that the lake package marks as lying under a lake.
inline constexpr int IBOUND_UNDER_LAKE = 10000;

// The cell that receives the flux of an entry whose column starts at reduced node `top`: `top`
// itself unless it is inactive (IBOUND 0), else the first cell below it, along the column's
// vertical connections, whose IBOUND is not 0, or the lowest cell of the column when all are 0.
// The search starts from `top` every time, so the flux moves back up as soon as an upper cell
// is active again.
int bnd_highest_active_cell(DisBaseType& dis, const Array1<int>& ibound, int top);

// Whether a receiving cell of that IBOUND takes an areal flux: not when it is inactive,
// constant head or under a lake.
inline bool bnd_takes_areal_flux(int ibound_value) { return ibound_value > 0 && ibound_value != IBOUND_UNDER_LAKE; }

}  // namespace qv
