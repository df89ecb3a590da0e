#include "transport/gwt_src.hpp"

namespace qv {

namespace {
const BndLabels kLabels{{"STRESS RATE"}, {"src", "to-mvr"}, {"SMASSRATE"}};
}  // namespace

void src_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname) {
  bnd_make<GwtSrcType>(packobj, id, ibcnum, inunit, iout, namemodel, pakname, "SRC", 1, 1, kLabels);
}

void GwtSrcType::bnd_cf(bool) {
  if (*nbound == 0) return;
  for (int i = 1; i <= *nbound; ++i) {
    hcof(i) = 0.0;
    const int n = nodelist(i);
    rhs(i) = n >= 1 && ibound(n) > 0 ? -bound(1, i) : 0.0;
  }
}

}  // namespace qv
