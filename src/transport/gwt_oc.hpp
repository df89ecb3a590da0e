#pragma once
// GwtOcType: the output control of a transport model, with the two items "BUDGET" (no array)
// and "CONCENTRATION" (the model's concentrations, printed and saved through the model's grid).
// Reading its OC6 file and the print/save schedules are the generic output control's, which
// the flow model's GwfOcType shares: the two differ only in the name and the array of their
// dependent-variable item, so each stays a creator and one call of oc_ar_items.
#include <memory>
#include <string_view>

#include "output/output_control.hpp"

namespace qv {

class GwtOcType : public OutputControlType {
 public:
  // Creates BUDGET and CONCENTRATION ("PRINT LAST", 10 columns of G11.4), then reads OPTIONS
  // when the model has an OC6 file. conc is the model's view of its concentrations, kept by
  // reference.
  void gwt_oc_ar(const Array1<double>* conc, DisBaseType* dis, double dnodata);
};

std::unique_ptr<GwtOcType> gwt_oc_cr(std::string_view name_model, int inunit, int iout);

}  // namespace qv
