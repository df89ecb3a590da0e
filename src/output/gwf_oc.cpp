#include "output/gwf_oc.hpp"

namespace qv {

std::unique_ptr<GwfOcType> gwf_oc_cr(std::string_view name_model, int inunit, int iout) {
  auto oc = std::make_unique<GwfOcType>();
  oc_init(*oc, name_model, inunit, iout);
  return oc;
}

void GwfOcType::gwf_oc_ar(const Array1<double>* head, DisBaseType* dis, double dnodata) {
  oc_ar_items("HEAD", head, dis, dnodata);
}

}  // namespace qv
