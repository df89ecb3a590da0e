#pragma once
// ChdType (CHD6): holds the head of chosen cells at given values. The cells are marked in the
// model's IBOUND with -IBCNUM, so the solution keeps them at the head written into X and XOLD at
// every time step; the package adds no coefficients. After the solve its rate (L3/T, positive
// into the model) is the negative of the net intercell flow into each cell, and its budget
// counts only the exchange with active neighbours (RATECHDIN into them, RATECHDOUT from them).
// Column 1 of BOUND: the head (scaled by the auxiliary multiplier).
//
// Owns RATECHDIN and RATECHDOUT (registered, MAXBOUND each) and the cells' states from before
// they were marked, which are given back when a cell leaves the list. Phases replaced: period
// reading, advance, check, fill (nothing), rates, budget, release, arrays.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "boundary/bnd.hpp"

namespace qv {

class ChdType : public BndType {
 public:
  Array1<double> ratechdin;   // RATECHDIN: water from the constant head into active neighbours
  Array1<double> ratechdout;  // RATECHDOUT: water from active neighbours into the constant head

  void bnd_rp() override;
  void bnd_ad() override;
  void bnd_ck() override;
  void bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
              const Array1<double>& amatsln) override;
  void bnd_cq(const Array1<double>& x, const Array1<double>& flowja_model) override;
  bool bnd_cq_reads_face_flows() const override { return true; }
  void bnd_bd(BudgetType& model_budget) override;
  void bnd_allocate_arrays(std::optional<Array1<int>> nodelist_in, std::optional<Array2<double>> auxvar_in) override;
  // RATECHDIN, RATECHDOUT and the IBOUND kept of each entry, with the base's.
  long long bnd_entry_bytes() const override;

 private:
  std::vector<int> ibound_before_;  // IBOUND of each entry's cell before it was marked
};

void chd_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname);

}  // namespace qv
