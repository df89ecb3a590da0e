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

GwtObsType::GwtObsType() : ModelObsType(kGwtObsTypes) {}

std::unique_ptr<GwtObsType> gwt_obs_cr(int* inobs) {
  return obs_make<GwtObsType>(inobs);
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

}  // namespace qv
