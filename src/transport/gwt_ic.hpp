#pragma once
// GwtIcType: the initial concentrations of a transport model (IC6 file, package name "IC"). It
// contributes no equation term: it reads the starting concentration STRT of every cell (M/L**3)
// and, in the allocate-and-read phase, copies it into the model's concentrations. Everything
// but the GRIDDATA reader (its label and its messages) is the flow model's initial-conditions
// package.
//
// Owns (memory manager, "<model>/IC"): the inherited scalars and STRT (NODES). Borrows the grid.
//
// Phases: creation (gwt_ic_cr), allocate and read (inherited ic_ar: options, this GRIDDATA
// reader, the copy), release (inherited ic_da).
#include <memory>
#include <string_view>

#include "flow/gwf_ic.hpp"

namespace qv {

class GwtIcType : public GwfIcType {
 public:
  // The required GRIDDATA block with STRT. A block without STRT starts every cell from 0.
  void ic_read_data() override;
};

void gwt_ic_cr(std::unique_ptr<GwtIcType>& ic, std::string_view name_model, int inunit, int iout, DisBaseType* dis);

}  // namespace qv
