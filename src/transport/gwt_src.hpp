#pragma once
// GwtSrcType (SRC6): adds solute mass to chosen cells of a transport model at given rates (M/T),
// independently of any water flow: a positive rate adds mass to the cell, a negative one takes
// it out (not limited by the mass present). Each entry puts -rate on its cell's right-hand side;
// an inactive or constant-concentration cell receives nothing and reports a rate of 0.
//
// Owns nothing beyond the base (BndType), whose list reading, time series, rates, budget row
// "             SRC", cell flows and observations report the entries. Column 1 of BOUND is the
// mass rate. Phases replaced: coefficients, list label, observations ("src", "to-mvr":
// the package has no mover, so "to-mvr" records the no-value mark), series labels.
#include <memory>
#include <string>
#include <string_view>

#include "boundary/bnd.hpp"

namespace qv {

class GwtSrcType : public BndType {
 public:
  // Refuses a rate beyond what the solution takes, whether a number or a series gave it.
  void bnd_ad() override;
  void bnd_cf(bool reset_mover) override;
  // The base's fill: each entry's cell, from the period's list.
  bool bnd_fc_diagonal_cells(std::vector<int>& cells) const override;
};

void src_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname);

}  // namespace qv
