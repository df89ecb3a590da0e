#pragma once
// GwfCsubType (CSUB6): the calls the flow model makes; the creator is not in the table yet, so the member is never set.
#include <string>

#include "simulation/numerical_package.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

class BudgetType;
class DisBaseType;

class GwfCsubType : public NumericalPackageType {
 public:
  void csub_ar(DisBaseType&, const Array1<int>&) {}
  void csub_rp() {}
  void csub_ad(int, const Array1<double>&) {}
  void csub_fc(int, const Array1<double>&, const Array1<double>&, int, const Array1<double>&, const Array1<int>&,
               const Array1<double>&) {}
  void csub_fn(int, const Array1<double>&, const Array1<double>&, int, const Array1<double>&, const Array1<int>&,
               const Array1<double>&) {}
  void csub_cc(int, int, int, int&, int, const Array1<double>&, const Array1<double>&, std::string&, int&, double&) {}
  void csub_cq(int, const Array1<double>&, const Array1<double>&, int, const Array1<double>&) {}
  void csub_bd(int, BudgetType&) {}
  void csub_save_model_flows(int, int) {}
  void csub_ot_dv(int, int) {}
  void csub_bd_obs() {}
  void csub_ot_obs() {}
  void csub_fp() {}
  void csub_da() {}
};

}  // namespace qv
