#include "transport/gwt_oc.hpp"

namespace qv {

std::unique_ptr<GwtOcType> gwt_oc_cr(std::string_view name_model, int inunit, int iout) {
  auto oc = std::make_unique<GwtOcType>();
  oc_init(*oc, name_model, inunit, iout);
  return oc;
}

void GwtOcType::gwt_oc_ar(const Array1<double>* conc, DisBaseType* dis, double dnodata) {
  oc_ar_items("CONCENTRATION", conc, dis, dnodata);
}

}  // namespace qv
