#pragma once
// GwtCncType (CNC6): holds chosen cells of a transport model at given concentrations (M/L**3).
// The package adds nothing to the matrix: it marks its cells in the model's IBOUND with
// -IBCNUM, so that the solution gives each of them an identity row, and writes the given
// concentration into the model's X and XOLD at the start of every step. After the solve it
// computes from the cell's connection flows the mass rate (M/T) the boundary had to supply,
// positive into the model.
//
// Owns RATECNCIN and RATECNCOUT (MAXBOUND, registered): per entry the mass the constant cell
// supplies to, and takes from, active non-constant neighbours. Borrows the model's IBOUND, X,
// XOLD and FLOWJA (base). Column 1 of BOUND is the concentration.
//
// Phases replaced: period input (bnd_rp: reading and marking; the release of last period's
// marks is a pass of its own, cnc_release_marks, which the model runs over every CNC package
// before any of them reads), advance (the held values), check (no negative concentration),
// fill (nothing), rates, budget row, release, list label, observations ("cnc"), series labels.
#include <memory>
#include <string>
#include <string_view>

#include "boundary/bnd.hpp"

namespace qv {

class GwtCncType : public BndType {
 public:
  Array1<double> ratecncin;   // RATECNCIN (MAXBOUND)
  Array1<double> ratecncout;  // RATECNCOUT (MAXBOUND)

  // Makes the cells of the list in force ordinary active cells again (IBOUND = IBCNUM).
  void cnc_release_marks();
  // Reads the period's list and marks its cells; a cell already constant is an error.
  void bnd_rp() override;
  void bnd_ad() override;
  void bnd_ck() override;
  void bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
              const Array1<double>& amatsln) override;
  void bnd_cq(const Array1<double>& x, const Array1<double>& flowja_model) override;
  bool bnd_cq_reads_face_flows() const override { return true; }
  // Its fill adds nothing: the solution makes its cells' rows identity rows.
  bool bnd_fc_diagonal_cells(std::vector<int>&) const override { return true; }
  void bnd_bd(BudgetType& model_budget) override;
  void bnd_allocate_arrays(std::optional<Array1<int>> nodelist_in, std::optional<Array2<double>> auxvar_in) override;
  // RATECNCIN and RATECNCOUT, with the base's.
  long long bnd_entry_bytes() const override;
};

void cnc_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname);

}  // namespace qv
