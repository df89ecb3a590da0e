#pragma once
// The simulation listing as the numerical solution's sources write to it.
#include <string>

#include "utilities/sim_variables.hpp"
#include "utilities/unit_table.hpp"

namespace qv::slnlst {

inline int sim_iout() {
  return simvars().sim_listing_unit;
}

inline void lst(const std::string& line) {
  const int iout = sim_iout();
  if (iout > 0) unit_write(iout, line);
}

}  // namespace qv::slnlst
