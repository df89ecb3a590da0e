#pragma once
// GwfBuyType (BUY6): the calls the flow model makes; the creator is not in the table yet, so the member is never set.
#include "utilities/memory/array_views.hpp"

namespace qv {

class BndType;
class DisBaseType;
class GwfNpfType;

class GwfBuyType {
 public:
  void buy_df(DisBaseType&) {}
  void buy_ar(GwfNpfType*, const Array1<int>&) {}
  void buy_ar_bnd(BndType&, const Array1<double>&) {}
  void buy_rp() {}
  void buy_ad() {}
  void buy_cf(int) {}
  void buy_cf_bnd(BndType&, const Array1<double>&) {}
  void buy_fc(int, int, const Array1<double>&, const Array1<int>&, const Array1<double>&, const Array1<double>&) {}
  void buy_cq(const Array1<double>&, const Array1<double>&) {}
  void buy_ot_dv(int) {}
  void buy_da() {}
};

}  // namespace qv
