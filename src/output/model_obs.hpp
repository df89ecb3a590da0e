#pragma once
// ModelObsType: what the observations of a model's own OBS6 file share, whatever the model. The
// types and their ID readers are the model's; the values come from the model's dependent
// variable X (one cell) and its intercell flows FLOWJA (the face between two connected cells),
// borrowed through the owner's views (so a re-pointed view is seen).
#include "output/obs.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

class ModelObsType : public ObsType {
 public:
  const Array1<double>* x = nullptr;
  const Array1<double>* flowja = nullptr;

  // The views, then the base release.
  void obs_da() override;

 protected:
  // Reads the OBS6 file and resolves every ID, then keeps the two views.
  void model_obs_ar(const Array1<double>* x_in, const Array1<double>* flowja_in);
};

}  // namespace qv
