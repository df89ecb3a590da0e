#include "output/gwf_oc.hpp"

namespace qv {

std::unique_ptr<GwfOcType> gwf_oc_cr(std::string_view name_model, int inunit, int iout) {
  auto oc = std::make_unique<GwfOcType>();
  oc_init(*oc, name_model, inunit, iout);
  return oc;
}

void GwfOcType::gwf_oc_ar(const Array1<double>* head, DisBaseType* dis, double dnodata) {
  const int lst = *iout;
  for (const char* name : {"BUDGET", "HEAD"}) {
    auto item = ocd_cr();
    const bool is_head = std::string_view(name) == "HEAD";
    item->ocd_init_dbl(name, is_head ? head : nullptr, dis, "PRINT LAST ", "COLUMNS 10 WIDTH 11 DIGITS 4 GENERAL ", lst,
                       dnodata);
    items.push_back(std::move(item));
  }
  if (*inunit > 0) oc_read_options();
}

}  // namespace qv
