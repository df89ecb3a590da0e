#include "output/model_obs.hpp"

namespace qv {

void ModelObsType::model_obs_ar(const Array1<double>* x_in, const Array1<double>* flowja_in) {
  obs_ar();
  x = x_in;
  flowja = flowja_in;
}

void ModelObsType::obs_da() {
  x = flowja = nullptr;
  ObsType::obs_da();
}

}  // namespace qv
