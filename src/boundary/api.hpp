#pragma once
// ApiType (API6): a boundary package fed from outside the simulation. Its entries are not read
// from its file: a caller outside the simulation writes NBOUND, NODELIST, HCOF (L2/T) and RHS
// (L3/T) through the memory manager under the package's memory path between the phases, and
// each entry adds HCOF to the diagonal and RHS to the right-hand side of its cell, so that its
// rate at head h is HCOF * h - RHS, positive into the aquifer. Without outside writes the
// package has no entries and adds nothing. With MOVER an entry that takes water out of an
// active cell offers that water to the water mover.
//
// Owns nothing beyond the base (BndType), whose rates, budget rows, flow table, budget-file
// records and observations ("api", "to-mvr") report the entries like any other boundary.
// Phases replaced: options, period input (none is read), coefficients (the mover's iteration
// and the check of what the outside caller wrote), fill.
#include <memory>
#include <string>
#include <string_view>

#include "boundary/bnd.hpp"

namespace qv {

class ApiType : public BndType {
 public:
  void bnd_options(const std::string& option, bool& found) override;
  std::vector<std::string> bnd_option_words() const override;
  // Reads nothing; a PERIOD block of the file is never read.
  void bnd_rp() override;
  void bnd_cf(bool reset_mover) override;
  void bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
              const Array1<double>& amatsln) override;

 private:
  // The entries an outside caller wrote must fit the package and the grid: NBOUND within
  // 0..MAXBOUND and every cell within the model's cells (below 1: no cell). Otherwise the run
  // ends with an error naming the package.
  void api_check_entries();
};

void api_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname);

}  // namespace qv
