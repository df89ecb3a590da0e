#pragma once
// GwtKeptFill: the part of a transport model's rows that is the same in every outer iteration
// of a time step, kept from the first formulation of the step and put back in the later ones.
// Under a step's fixed flows, with linear storage (no decay, no sorption), dispersion in its
// two-point form and no transport mover, the matrix terms of the flow correction, storage,
// advection and dispersion and the storage right-hand side depend on the step alone; only
// the TVD correction and the packages filled after them are formed again. Putting the kept
// values back gives the same bits as forming them: they are copies of what the same operations
// in the same order gave from the same blank rows.
#include <vector>

#include "utilities/memory/array_views.hpp"

namespace qv {

class GwtKeptFill {
 public:
  // True when every diagonal of the model's rows and every right-hand side holds +0 (nothing
  // filled before the model): the kept values may then stand for a fresh formulation.
  static bool rows_blank(int nodes, const Array1<int>& ia, const Array1<int>& idxglo, const Array1<double>& amatsln,
                         const Array1<double>& rhs);
  bool kept() const { return kept_; }
  // Forget what is kept (a new time step, or a new pass of the solution group).
  void clear() { kept_ = false; }
  // The right-hand side after the storage terms (before the TVD correction).
  void keep_rhs(int nodes, const Array1<double>& rhs);
  // The model's matrix entries after the dispersion terms; kept() from now on.
  void keep_matrix(int nja, const Array1<int>& idxglo, const Array1<double>& amatsln);
  // Both put back into the model's rows.
  void restore(const Array1<int>& idxglo, const Array1<double>& amatsln, const Array1<double>& rhs) const;
  // The right-hand sides, and the matrix only at the given solution positions: for rows whose
  // other entries still hold what the last fill left. Entries not kept as one run of positions
  // are all put back (restore).
  void restore_at(const std::vector<int>& positions, const Array1<int>& idxglo, const Array1<double>& amatsln,
                  const Array1<double>& rhs) const;
  // When kept and the model's entries are one run of positions: that run (first, count) and
  // the number of right-hand sides from the model's first row, all of which restore writes.
  bool block(int& first, int& count, int& rcount) const;
  void release();

 private:
  std::vector<double> a_, r_;
  int first_ = 0;            // the solution position of the model's first entry
  bool contiguous_ = false;  // the model's entries are the positions first_, first_ + 1, ...
  bool kept_ = false;
};

}  // namespace qv
