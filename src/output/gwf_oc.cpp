/*
 * Creates a flow model's output control and passes its heads and grid to the generic setup as
 * HEAD.
 */
#include "output/gwf_oc.hpp"

namespace qv {

std::unique_ptr<GwfOcType> gwf_oc_cr(std::string_view name_model, int inunit, int iout) {
  return oc_make<GwfOcType>(name_model, inunit, iout);
}

void GwfOcType::gwf_oc_ar(const Array1<double>* head, DisBaseType* dis, double dnodata) {
  oc_ar_items("HEAD", head, dis, dnodata);
}

}  // namespace qv
