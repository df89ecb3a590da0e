#pragma once
// DrnType (DRN6): removes water above a drain elevation d through a conductance C (L2/T): rate
// into the aquifer -f * C * (h - bottom), where f is 1 above the drain and 0 at or below it. With
// AUXDEPTHNAME an auxiliary variable gives a drain depth; the drain then acts between bottom and
// top = the elevation and the elevation plus the depth, and f ramps from 0 to 1 over that
// interval (cubic under the Newton formulation, else linear). Columns of BOUND: 1 elevation,
// 2 conductance (scaled by the auxiliary multiplier).
//
// Owns IAUXDDRNCOL and ICUBIC_SCALING (its scalar list). With MOVER it offers the outflow to the
// water mover. Phases replaced: options, check, coefficients, fill, Newton terms.
#include <memory>
#include <string>
#include <string_view>

#include "boundary/bnd.hpp"

namespace qv {

class DrnType : public BndType {
 public:
  int* iauxddrncol = nullptr;     // IAUXDDRNCOL: depth column; -1 while AUXDEPTHNAME is unresolved
  int* icubic_scaling = nullptr;  // ICUBIC_SCALING: 1 cubic ramp, 0 linear ramp
  std::string auxdepthname;       // the name given by AUXDEPTHNAME (16 characters)

  PackageScalars npkg_scalars() override;
  void bnd_options(const std::string& option, bool& found) override;
  std::vector<std::string> bnd_option_words() const override;
  void bnd_ck() override;
  void bnd_cf(bool reset_mover) override;
  void bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
              const Array1<double>& amatsln) override;
  void bnd_fn(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
              const Array1<double>& amatsln) override;
  // Depth, top and bottom of the drain of entry i.
  void drn_get_elevations(int i, double& drndepth, double& drntop, double& drnbot);
  // The conductance factor of entry i at its cell's current head, and the drain bottom.
  void drn_get_factor(int i, double& factor, double& opt_drnbot);
};

void drn_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname);

}  // namespace qv
