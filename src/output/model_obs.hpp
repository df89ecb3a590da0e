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
  // types: the model's table, kept by reference (a static table of the model type); cell_type:
  // the upper-case type of its dependent variable in one cell ("HEAD").
  ModelObsType(std::span<const ObsTypeEntry> types, std::string_view cell_type)
      : types_(types), cell_type_(cell_type) {}

  const Array1<double>* x = nullptr;
  const Array1<double>* flowja = nullptr;

  // The manager's definition, then the model's types with their ID readers.
  void obs_df(int iout_in, std::string_view pkgname, std::string_view filtyp_in, DisBaseType* dis_in) override;
  // The views, then the base release.
  void obs_da() override;

 protected:
  // Reads the OBS6 file and resolves every ID, then keeps the two views.
  void model_obs_ar(const Array1<double>* x_in, const Array1<double>* flowja_in);
  // This step's value of an observation of the dependent variable in one cell or of the flow
  // across a face (FLOW-JA-FACE); false for any other type.
  bool model_obs_value(const ObserveType& o, double& value) const;

 private:
  std::span<const ObsTypeEntry> types_;
  std::string_view cell_type_;
};

}  // namespace qv
