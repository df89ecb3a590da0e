#include "model/gwf_package_calls.hpp"

#include "output/gwf_obs.hpp"
#include "output/gwf_oc.hpp"

// The calls of the flow model's built-in parts that are built, forwarded to their operations.
namespace qv {

// Output control (items "HEAD" and "BUDGET").
void oc_df(GwfOcType& oc) {
  oc.oc_df();
}
void gwf_oc_ar(GwfOcType& oc, const Array1<double>* head, DisBaseType& dis, double hnoflo) {
  oc.gwf_oc_ar(head, &dis, hnoflo);
}
void oc_rp(GwfOcType& oc) {
  oc.oc_rp();
}
void oc_ot(GwfOcType& oc, int& ipflg) {
  oc.oc_ot(ipflg);
}
bool oc_save(GwfOcType& oc, std::string_view cname) {
  return oc.oc_save(cname);
}
int oc_save_unit(GwfOcType& oc, std::string_view cname) {
  return oc.oc_save_unit(cname);
}
bool oc_set_print_flag(GwfOcType& oc, std::string_view cname, int icnvg, bool endofperiod) {
  return oc.oc_set_print_flag(cname, icnvg, endofperiod);
}
void oc_da(GwfOcType& oc) {
  oc.oc_da();
}

// The model's own observations.
void gwf_obs_df(GwfObsType& obs, int iout, std::string_view pkgname, std::string_view filtyp, DisBaseType& dis) {
  obs.obs_df(iout, pkgname, filtyp, &dis);
}
void gwf_obs_ar(GwfObsType& obs, const Array1<double>* strt, const Array1<double>* x, const Array1<double>* flowja) {
  obs.gwf_obs_ar(strt, x, flowja);
}
void obs_ad(GwfObsType& obs) {
  obs.obs_ad();
}
void gwf_obs_bd(GwfObsType& obs) {
  obs.gwf_obs_bd();
}
void obs_ot(GwfObsType& obs) {
  obs.obs_ot();
}
void gwf_obs_da(GwfObsType& obs) {
  obs.obs_da();
}

}  // namespace qv
