#include "transport/gwt_obs.hpp"

#include "output/gwf_obs.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {

std::unique_ptr<GwtObsType> gwt_obs_cr(int* inobs) {
  auto obs = std::make_unique<GwtObsType>();
  obs->obs_allocate_scalars();
  obs->active = false;
  obs->inputFilename.clear();
  obs->inUnitObs = inobs;
  return obs;
}

void GwtObsType::obs_df(int iout_in, std::string_view pkgname, std::string_view filtyp_in, DisBaseType* dis_in) {
  ObsType::obs_df(iout_in, pkgname, filtyp_in, dis_in);
  // A cell id, and two cell ids of connected cells, read as the flow model's observations read
  // them.
  int indx = 0;
  store_obs_type("concentration", false, indx);
  obs_data(indx).process_id = gwf_process_head_drawdown_obs_id;
  store_obs_type("flow-ja-face", true, indx);
  obs_data(indx).process_id = gwf_process_intercell_obs_id;
}

void GwtObsType::gwt_obs_ar(const Array1<double>* x_in, const Array1<double>* flowja_in) {
  obs_ar();
  gwt_obs_set_pointers(x_in, flowja_in);
}

void GwtObsType::gwt_obs_set_pointers(const Array1<double>* x_in, const Array1<double>* flowja_in) {
  x = x_in;
  flowja = flowja_in;
}

void GwtObsType::gwt_obs_bd() {
  obs_store_each([this](const ObserveType& o, double& value) {
    const std::string& type = o.type_id;
    if (type == "CONCENTRATION") {
      value = (*x)(o.node_number);
    } else if (type == "FLOW-JA-FACE") {
      value = (*flowja)(o.ja_index);
    } else {
      sim_store_error("Error: Unrecognized observation type: " + rtrim(type));
      stop_with_unit_error();
      return false;
    }
    return true;
  });
}

void GwtObsType::obs_da() {
  x = flowja = nullptr;
  ObsType::obs_da();
}

}  // namespace qv
