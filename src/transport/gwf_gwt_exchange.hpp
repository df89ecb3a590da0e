#pragma once
// GwfGwtExchangeType: the GWF6-GWF6 exchange's counterpart between a flow model and a transport
// model (GWF6-GWT6). It has no input file, adds no matrix terms and belongs to no solution: it
// only points the transport model's flow-model interface at the flow model's face flows, heads,
// saturations, specific discharge, storage flows and stress packages, so that the transport
// packages read them in place, without copies, every time step.
//
// Owns (memory manager, under the exchange's name "GWF-GWT_<n>"): M1ID (the flow model's id)
// and M2ID (the transport model's id). Keeps no pointer to either model: each phase looks both
// up in the simulation's model list.
//
// Phases: gwf_gwt_cr (the package list and budgets, while the simulation is created), exg_df
// (face flows, auxiliary names, specific discharge asked of the flow model when the transport
// model has dispersion), exg_ar (grids compared; heads, saturation, specific discharge, storage
// flows and the package pointers linked), exg_da. The other phases are the base's (nothing).
#include <string>

#include "simulation/base_exchange.hpp"

namespace qv {

class GwfModelType;
class GwtModelType;

class GwfGwtExchangeType : public BaseExchangeType {
 public:
  int* m1id = nullptr;  // M1ID
  int* m2id = nullptr;  // M2ID

  void exg_df() override;
  void exg_ar() override;
  void exg_da() override;
  // The flow packages' entries of the interface; with further_terms (once the flow packages'
  // options are read) also those of their further model-budget terms.
  void gwf_gwt_init_package_budgets(bool further_terms = false);
  void gwf_gwt_allocate_scalars();
  void gwf_gwt_set_package_pointers();

 private:
  GwfModelType& flow_model() const;
  GwtModelType& transport_model() const;
};

// Creates the exchange number id between flow model m1 and transport model m2 and appends it to
// the simulation's exchange list. The file name is not used: the exchange has no input.
void gwf_gwt_cr(const std::string& filename, int id, int m1, int m2);

}  // namespace qv
