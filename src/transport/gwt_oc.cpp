#include "transport/gwt_oc.hpp"

namespace qv {

std::unique_ptr<GwtOcType> gwt_oc_cr(std::string_view name_model, int inunit, int iout) {
  auto oc = std::make_unique<GwtOcType>();
  oc_init(*oc, name_model, inunit, iout);
  return oc;
}

void GwtOcType::gwt_oc_ar(const Array1<double>* conc, DisBaseType* dis, double dnodata) {
  for (const char* name : {"BUDGET", "CONCENTRATION"}) {
    auto item = ocd_cr();
    const bool has_data = std::string_view(name) == "CONCENTRATION";
    item->ocd_init_dbl(name, has_data ? conc : nullptr, dis, "PRINT LAST ", "COLUMNS 10 WIDTH 11 DIGITS 4 GENERAL ",
                       *iout, dnodata);
    items.push_back(std::move(item));
  }
  if (*inunit > 0) oc_read_options();
}

}  // namespace qv
