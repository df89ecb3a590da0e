#pragma once
// GwfOcType: the output control of a flow model, with the two items "BUDGET" (no array) and
// "HEAD" (the model's head array, printed and saved through the model's grid). Reading its OC6
// file and the print/save schedules are the generic output control's, which the transport
// model's GwtOcType shares: the two differ only in the name and the array of their
// dependent-variable item.
#include <memory>
#include <string_view>

#include "output/output_control.hpp"

namespace qv {

class GwfOcType : public OutputControlType {
 public:
  // Creates BUDGET and HEAD ("PRINT LAST", 10 columns of G11.4), then reads OPTIONS when the
  // model has an OC6 file. head is the model's view of its heads, kept by reference.
  void gwf_oc_ar(const Array1<double>* head, DisBaseType* dis, double dnodata);
};

std::unique_ptr<GwfOcType> gwf_oc_cr(std::string_view name_model, int inunit, int iout);

}  // namespace qv
