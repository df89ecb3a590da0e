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

#include "output/obs.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

class GwtObsType : public ObsType {
 public:
  const Array1<double>* x = nullptr;
  const Array1<double>* flowja = nullptr;

  // gwt_obs_df: the manager's definition, then the two types and their ID readers.
  void obs_df(int iout_in, std::string_view pkgname, std::string_view filtyp_in, DisBaseType* dis_in) override;
  // gwt_obs_da: the views, then the base release.
  void obs_da() override;
  // Reads the OBS6 file and resolves every ID, then keeps the two views.
  void gwt_obs_ar(const Array1<double>* x_in, const Array1<double>* flowja_in);
  // Stores this step's value of every observation; called after the model's flows.
  void gwt_obs_bd();
  void gwt_obs_rp() {}
  void gwt_obs_set_pointers(const Array1<double>* x_in, const Array1<double>* flowja_in);
};

// An inactive manager whose input unit is the model's INOBS.
std::unique_ptr<GwtObsType> gwt_obs_cr(int* inobs);

}  // namespace qv
