/*
 * Forwards flow output, budget printing and release to the package's budget object, around the
 * BndType calls that set up and tear down the rest.
 */
#include "flow/advanced/gwf_adv_package.hpp"

#include "flow/advanced/gwf_adv_shared.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/strings.hpp"

namespace qv {

void AdvancedPackageType::bnd_ot_package_flows(int icbcfl, int ibudfl) {
  adv_ot_package_flows(*budobj, dis, *ibudgetout, *iout, icbcfl != 0, ibudfl != 0 && *iprflow != 0);
}

void AdvancedPackageType::bnd_ot_bdsummary(int kstp, int kper, int iout_model) {
  budobj->budobj_write_budtable(kstp, kper, iout_model);
}

void AdvancedPackageType::npkg_allocate_scalars() {
  BndType::npkg_allocate_scalars();
  mem_setptr(iss, "ISS", memoryPathModel);
}

std::string AdvancedPackageType::package_text() const {
  return ltrim(text);
}

void AdvancedPackageType::bnd_da() {
  budobj_release(budobj);
  // ISS belongs to the model, so the pointer is dropped here and nothing is deallocated.
  iss = nullptr;
  BndType::bnd_da();
}

}  // namespace qv
