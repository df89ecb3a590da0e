/*
 * Binds the generic output control to a transport model's concentrations; both calls pass straight
 * to shared code.
 */
#include "transport/gwt_oc.hpp"

namespace qv {

std::unique_ptr<GwtOcType> gwt_oc_cr(std::string_view name_model, int inunit, int iout) {
  return oc_make<GwtOcType>(name_model, inunit, iout);
}

void GwtOcType::gwt_oc_ar(const Array1<double>* conc, DisBaseType* dis, double dnodata) {
  oc_ar_items("CONCENTRATION", conc, dis, dnodata);
}

}  // namespace qv
