#pragma once
// AdvancedPackageType: the base of the lake, well, stream and unsaturated-zone packages, between
// them and BndType. It holds what each of the four has with one meaning: the package's own budget
// object with its binary file unit IBUDGETOUT, its auxiliary budget items CBCAUXITEMS and their
// values QAUXCBC, and the model's ISS it borrows at creation. It writes the package's flows and budget summary
// from that budget object, answers observations and releases the budget object.
//
// The scalars stay registered by each package's npkg_scalars, at their place in the package's own
// order: this class only declares them.
#include <memory>
#include <string>

#include "boundary/bnd.hpp"
#include "output/budget_object.hpp"

namespace qv {

class AdvancedPackageType : public BndType {
 public:
  int* ibudgetout = nullptr;   // IBUDGETOUT: unit of the binary package budget file, 0 none
  int* cbcauxitems = nullptr;  // CBCAUXITEMS: auxiliary values of the package's budget terms
  int* iss = nullptr;          // the model's ISS (borrowed)
  Array1<double> qauxcbc;      // QAUXCBC (CBCAUXITEMS)
  std::unique_ptr<BudgetObjectType> budobj;

  // The base's scalars, then ISS borrowed from the model.
  void npkg_allocate_scalars() override;
  // The budget object's flows: saved to IBUDGETOUT, printed with PRINT_FLOWS.
  void bnd_ot_package_flows(int icbcfl, int ibudfl) override;
  void bnd_ot_bdsummary(int kstp, int kper, int iout_model) override;
  bool bnd_obs_supported() override { return true; }
  // Nothing beyond the list arrays: each package sizes its mover and its own arrays by its own
  // counts (wells, lakes, reaches, cells) and checks them as it reads them.
  long long bnd_entry_bytes() const override { return 0; }
  // The package text of the listing echo ("LAK", "UZF CELLS"): the budget text without the
  // blanks that right-justify it.
  std::string package_text() const;
  // Releases the budget object and lets go of ISS; a package releases its own first.
  void bnd_da() override;
};

}  // namespace qv
