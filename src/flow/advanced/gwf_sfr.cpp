#include "flow/advanced/gwf_sfr.hpp"

#include <utility>

#include "flow/advanced/gwf_adv_shared.hpp"
#include "utilities/constants.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {
constexpr double kDmaxchg = 1.0e-5;  // DMAXCHG's starting value; DEPS starts just below it
}  // namespace

// ---- creation and allocation ----------------------------------------------------------------

void sfr_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname) {
  bnd_make<SfrType>(packobj, id, ibcnum, inunit, iout, namemodel, pakname, "SFR", 4, 0,
                    BndLabels{{"STRESS RATE"}, {}, {}});
  *packobj->isadvpak = 1;
}

PackageScalars SfrType::npkg_scalars() {
  return {{iprhed, "IPRHED"},
          {istageout, "ISTAGEOUT"},
          {ibudgetout, "IBUDGETOUT"},
          {ipakcsv, "IPAKCSV"},
          {idiversions, "IDIVERSIONS"},
          {maxsfrpicard, "MAXSFRPICARD", 100},
          {maxsfrit, "MAXSFRIT", 100},
          {bditems, "BDITEMS", 8},
          {cbcauxitems, "CBCAUXITEMS", 1},
          {unitconv, "UNITCONV", 1.0},
          {dmaxchg, "DMAXCHG", kDmaxchg},
          {deps, "DEPS", 0.999 * kDmaxchg},
          {nconn, "NCONN"},
          {icheck, "ICHECK", 1},
          {iconvchk, "ICONVCHK", 1},
          {idense, "IDENSE"},
          {ianynone, "IANYNONE"}};
}

void SfrType::sfr_add_array(Array1<int>& a, int n, const char* name, int value) {
  npkg_add_array(a, n, name, value);
  int_arrays_.emplace_back(&a, name);
}

void SfrType::sfr_add_array(Array1<double>& a, int n, const char* name) {
  npkg_add_array(a, n, name);
  real_arrays_.emplace_back(&a, name);
}

void SfrType::sfr_allocate_arrays() {
  const int nr = *maxbound;
  mem_allocate(sfrname, LENBOUNDNAME, nr, "SFRNAME", memoryPath);
  sfr_add_array(iboundpak, nr, "IBOUNDPAK", 1);
  sfr_add_array(igwfnode, nr, "IGWFNODE");
  sfr_add_array(igwftopnode, nr, "IGWFTOPNODE");
  sfr_add_array(length, nr, "LENGTH");
  sfr_add_array(width, nr, "WIDTH");
  sfr_add_array(strtop, nr, "STRTOP");
  sfr_add_array(bthick, nr, "BTHICK");
  sfr_add_array(hk, nr, "HK");
  sfr_add_array(slope, nr, "SLOPE");
  sfr_add_array(nconnreach, nr, "NCONNREACH");
  sfr_add_array(ustrf, nr, "USTRF");
  sfr_add_array(ftotnd, nr, "FTOTND");
  sfr_add_array(ndiv, nr, "NDIV");
  sfr_add_array(usflow, nr, "USFLOW");
  sfr_add_array(dsflow, nr, "DSFLOW");
  sfr_add_array(depth, nr, "DEPTH");
  sfr_add_array(stage, nr, "STAGE");
  sfr_add_array(gwflow, nr, "GWFLOW");
  sfr_add_array(simevap, nr, "SIMEVAP");
  sfr_add_array(simrunoff, nr, "SIMRUNOFF");
  sfr_add_array(stage0, nr, "STAGE0");
  sfr_add_array(usflow0, nr, "USFLOW0");
  sfr_add_array(ia, nr + 1, "IA");
  sfr_add_array(ja, 0, "JA");
  sfr_add_array(idir, 0, "IDIR");
  sfr_add_array(idiv, 0, "IDIV");
  sfr_add_array(qconn, 0, "QCONN");
  sfr_add_array(rough, nr, "ROUGH");
  sfr_add_array(rain, nr, "RAIN");
  sfr_add_array(evap, nr, "EVAP");
  sfr_add_array(inflow, nr, "INFLOW");
  sfr_add_array(runoff, nr, "RUNOFF");
  sfr_add_array(sstage, nr, "SSTAGE");
  mem_allocate(rauxvar, *naux, nr, "RAUXVAR", memoryPath);
  for (int n = 1; n <= nr; ++n)
    for (int j = 1; j <= *naux; ++j) rauxvar(j, n) = 0.0;
  sfr_add_array(iadiv, nr + 1, "IADIV");
  sfr_add_array(divreach, 0, "DIVREACH");
  sfr_add_array(divflow, 0, "DIVFLOW");
  sfr_add_array(divq, 0, "DIVQ");
  sfr_add_array(qoutflow, nr, "QOUTFLOW");
  sfr_add_array(qextoutflow, nr, "QEXTOUTFLOW");
  sfr_add_array(dbuff, *istageout > 0 ? nr : 0, "DBUFF");
  sfr_add_array(qauxcbc, *cbcauxitems, "QAUXCBC");
  mem_allocate(denseterms, 3, 0, "DENSETERMS", memoryPath);
  warned_step_.assign(static_cast<std::size_t>(nr), -1);
  sfr_arrays_allocated_ = true;
}

// ---- density --------------------------------------------------------------------------------

void SfrType::sfr_activate_density() {
  bnd_activate_density(*idense, denseterms, "SFR");
}

// ---- release --------------------------------------------------------------------------------

void SfrType::bnd_da() {
  if (sfr_arrays_allocated_) {
    sfr_arrays_allocated_ = false;
    mem_deallocate(sfrname, "SFRNAME", memoryPath);
    for (const auto& [a, name] : int_arrays_) mem_deallocate(*a, name, memoryPath);
    for (const auto& [a, name] : real_arrays_) mem_deallocate(*a, name, memoryPath);
    int_arrays_.clear();
    real_arrays_.clear();
    mem_deallocate(rauxvar, "RAUXVAR", memoryPath);
    mem_deallocate(denseterms, "DENSETERMS", memoryPath);
  }
  diversion_priority.clear();
  table_release(stage_table);
  table_release(convergence_table);
  AdvancedPackageType::bnd_da();
}

}  // namespace qv
