#pragma once
// ModelObsType: what the observations of a model's own OBS6 file share, whatever the model. The
// table of types and their ID readers is the model's; the values come from the model's dependent
// variable X (one cell) and its intercell flows FLOWJA (the face between two connected cells),
// borrowed through the owner's views (so a re-pointed view is seen).
#include <span>
#include <string_view>

#include "output/obs.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

class ModelObsType : public ObsType {
 public:
  // types: the model's table, kept by reference (a static table of the model type).
  explicit ModelObsType(std::span<const ObsTypeEntry> types) : types_(types) {}

  const Array1<double>* x = nullptr;
  const Array1<double>* flowja = nullptr;

  // The manager's definition, then the model's types with their ID readers.
  void obs_df(int iout_in, std::string_view pkgname, std::string_view filtyp_in, DisBaseType* dis_in) override;
  // The views, then the base release.
  void obs_da() override;

 protected:
  // Reads the OBS6 file and resolves every ID, then keeps the two views.
  void model_obs_ar(const Array1<double>* x_in, const Array1<double>* flowja_in);

 private:
  std::span<const ObsTypeEntry> types_;
};

}  // namespace qv
