#pragma once
// WelType (WEL6): a specified volumetric rate Q (L3/T) per cell, positive injecting, negative
// extracting; RHS = -Q, HCOF = 0. With AUTO_FLOW_REDUCE an extraction from a convertible cell is
// reduced smoothly (cubic ramp) while the head falls from FLOWRED times the cell thickness above
// the cell bottom to the bottom, with the ramp's Newton term; the reductions of each step can be
// written to a comma-separated report. Column 1 of BOUND: the requested rate (scaled by the
// auxiliary multiplier).
//
// Owns IFLOWRED, FLOWRED, IOUTAFRCSV (registered) and the report unit. With MOVER it offers the
// actual extraction to the water mover. Phases replaced: options, coefficients, fill, Newton
// terms, observation values (with the report).
#include <memory>
#include <string>
#include <string_view>

#include "boundary/bnd.hpp"

namespace qv {

class WelType : public BndType {
 public:
  int* iflowred = nullptr;    // IFLOWRED: 1 with AUTO_FLOW_REDUCE
  double* flowred = nullptr;  // FLOWRED: fraction of the cell thickness of the reduction
  int* ioutafrcsv = nullptr;  // IOUTAFRCSV: unit of the reduction report, 0 when none

  PackageScalars npkg_scalars() override;
  void bnd_options(const std::string& option, bool& found) override;
  std::vector<std::string> bnd_option_words() const override;
  void bnd_cf(bool reset_mover) override;
  void bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
              const Array1<double>& amatsln) override;
  void bnd_fn(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
              const Array1<double>& amatsln) override;
  void bnd_bd_obs() override;
  void wel_open_afr_csv(std::string_view fname);
  void wel_write_afr_csv();

 private:
  // Bottom, head of full rate (bottom + FLOWRED * thickness) and head of the cell of entry i.
  void reduction_range(int i, double& bot, double& tred, double& h) const;
  bool reduced(int i) const;
};

void wel_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname);

}  // namespace qv
