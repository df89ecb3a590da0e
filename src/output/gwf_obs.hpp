#pragma once
// GwfObsType: the flow model's own observations, read from the model's OBS6 file: the head of a
// cell ("head"), its drawdown from the starting head ("drawdown") and the flow across the face
// between two connected cells ("flow-ja-face", cumulative). It extends the observation manager
// with the three types, their ID readers and the values, computed after the model's flows.
//
// Borrows, through the owner's views (so a re-pointed view is seen): the starting heads of the
// initial-conditions package, the model's heads and its intercell flows FLOWJA.
#include <memory>

#include "output/model_obs.hpp"

namespace qv {

class GwfObsType : public ModelObsType {
 public:
  // The three types and their ID readers.
  GwfObsType();

  const Array1<double>* strt = nullptr;

  void obs_da() override;
  // Reads the OBS6 file and resolves every ID, then keeps the three views.
  void gwf_obs_ar(const Array1<double>* strt_in, const Array1<double>* x_in, const Array1<double>* flowja_in);
  // Stores this step's value of every observation; called after the model's flows.
  void gwf_obs_bd();
};

std::unique_ptr<GwfObsType> gwf_obs_cr(int* inunitobs);

// ID readers: one cell id (head, drawdown); two cell ids of connected cells (flow-ja-face).
void gwf_process_head_drawdown_obs_id(ObserveType& obsrv, DisBaseType* dis, int inunitobs, int iout);
void gwf_process_intercell_obs_id(ObserveType& obsrv, DisBaseType* dis, int inunitobs, int iout);

}  // namespace qv
