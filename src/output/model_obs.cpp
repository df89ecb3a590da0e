/*
 * Registers a model's observation types and reads cell values and face flows by the indices the ID
 * readers stored.
 */
#include "output/model_obs.hpp"

namespace qv {

void ModelObsType::obs_df(int iout_in, std::string_view pkgname, std::string_view filtyp_in, DisBaseType* dis_in) {
  ObsType::obs_df(iout_in, pkgname, filtyp_in, dis_in);
  store_obs_types(types_);
}

void ModelObsType::model_obs_ar(const Array1<double>* x_in, const Array1<double>* flowja_in) {
  obs_ar();
  x = x_in;
  flowja = flowja_in;
}

bool ModelObsType::model_obs_value(const ObserveType& o, double& value) const {
  // Both sides are upper case, because registration upper-cases the type names.
  if (o.type_id == cell_type_) {
    value = (*x)(o.node_number);
  } else if (o.type_id == "FLOW-JA-FACE") {
    value = (*flowja)(o.ja_index);
  } else {
    return false;
  }
  return true;
}

void ModelObsType::obs_da() {
  // The arrays are borrowed, so only the pointers are dropped.
  x = flowja = nullptr;
  ObsType::obs_da();
}

}  // namespace qv
