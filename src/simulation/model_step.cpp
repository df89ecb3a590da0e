/*
 * Runs one phase over a model's package table, skipping rows without the phase bit or not active.
 */
#include "simulation/model_step.hpp"

#include "simulation/numerical_package.hpp"
#include "utilities/run_limits.hpp"

namespace qv {

void builtin_run(const std::vector<BuiltinRow>& rows, std::uint32_t bit, BuiltinPhaseCall call, const ModelStep& step,
                 const char* phase_text) {
  for (const BuiltinRow& r : rows) {
    // is_active also rejects a null package, so it must come before the dereference below.
    if ((r.phases & bit) == 0 || !r.is_active()) continue;
    NumericalPackageType& p = *r.package;
    ActivityScope in_package(phase_text, nullptr, nullptr, p.packName.c_str(), p.input_unit());
    (p.*call)(step);
  }
}

}  // namespace qv
