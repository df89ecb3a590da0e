#include "transport/gwt_obs.hpp"

#include "output/gwf_obs.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {

namespace {

// A cell id, and two cell ids of connected cells, read as the flow model's observations read
// them.
const ObsTypeEntry kGwtObsTypes[] = {{"concentration", false, gwf_process_head_drawdown_obs_id},
                                     {"flow-ja-face", true, gwf_process_intercell_obs_id}};

}  // namespace

GwtObsType::GwtObsType() : ModelObsType(kGwtObsTypes, "CONCENTRATION") {}

std::unique_ptr<GwtObsType> gwt_obs_cr(int* inobs) {
  return obs_make<GwtObsType>(inobs);
}

void GwtObsType::gwt_obs_bd() {
  obs_store_each([this](const ObserveType& o, double& value) {
    if (model_obs_value(o, value)) return true;
    sim_store_error("Error: Unrecognized observation type: " + rtrim(o.type_id));
    stop_with_unit_error();
  });
}

}  // namespace qv
