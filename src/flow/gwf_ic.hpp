#pragma once
// GwfIcType: the initial-conditions package of a flow model (IC6 file, package name "IC"). It
// contributes no equation term: it reads the starting head STRT of every cell (L) and, in the
// allocate-and-read phase, copies it into the model's head vector. The transport model's
// initial concentrations derive from it and replace ic_read_data only.
//
// Owns (memory manager, "<model>/IC"): the inherited scalars and STRT (NODES). Borrows the
// model's grid.
//
// Phases: creation (ic_cr), allocate and read (ic_ar: options, griddata, the copy), release
// (ic_da). A GRIDDATA block without STRT is an input error: no head is left undefined.
#include <memory>
#include <string>
#include <string_view>

#include "simulation/numerical_package.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

class GwfIcType : public NumericalPackageType {
 public:
  Array1<double> strt;  // STRT: starting head of each reduced cell

  // Allocates STRT, reads the OPTIONS and GRIDDATA blocks and sets x(n) = STRT(n).
  void ic_ar(const Array1<double>& x);
  void npkg_ar(const ModelStep& s) override;
  void ic_da();
  void ic_allocate_arrays(int nodes);
  void ic_read_options();
  virtual void ic_read_data();
};

// Creates the package of model name_model on the IC6 file open on inunit, its listing on iout.
void ic_cr(std::unique_ptr<GwfIcType>& ic, std::string_view name_model, int inunit, int iout, DisBaseType* dis);

}  // namespace qv
