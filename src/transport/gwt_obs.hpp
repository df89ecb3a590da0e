#pragma once
// GwtObsType: the transport model's own observations, read from the model's OBS6 file: the
// concentration of a cell ("concentration", M/L**3) and the mass flow through the connection
// between two cells ("flow-ja-face", M/T, cumulative, positive into the first cell). It extends
// the observation manager with the two types, their ID readers and the values, stored after the
// model's flows of each step.
//
// Borrows, through the owner's views (so a re-pointed view is seen): the model's concentrations
// X and its connection flows FLOWJA. Observations of the stress packages are those packages'.
#include <memory>

#include "output/model_obs.hpp"

namespace qv {

class GwtObsType : public ModelObsType {
 public:
  // The two types and their ID readers.
  GwtObsType();

  // Reads the OBS6 file and resolves every ID, then keeps the two views.
  void gwt_obs_ar(const Array1<double>* x_in, const Array1<double>* flowja_in) { model_obs_ar(x_in, flowja_in); }
  // Stores this step's value of every observation; called after the model's flows.
  void gwt_obs_bd();
};

// An inactive manager whose input unit is the model's INOBS.
std::unique_ptr<GwtObsType> gwt_obs_cr(int* inobs);

}  // namespace qv
