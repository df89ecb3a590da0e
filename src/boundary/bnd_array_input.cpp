#include "boundary/bnd_array_input.hpp"

#include "discretization/dis_base.hpp"

namespace qv {

int bnd_highest_active_cell(DisBaseType& dis, const Array1<int>& ibound, int top) {
  int n = top;
  if (ibound(n) == 0) dis.dis_first_active_below(n, ibound);
  return n;
}

}  // namespace qv
