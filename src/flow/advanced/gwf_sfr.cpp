/*
 * Brings the stream package into being and lets it go again. sfr_cr makes the package object and
 * marks it as an advanced package. The scalars come from the npkg_scalars table, while the arrays
 * wait for sfr_allocate_arrays, because their sizes depend on options and dimensions read in
 * between. Arrays whose length is not yet known start empty and grow when connections, diversions
 * or density terms arrive. bnd_da drops what this class holds itself before the base class
 * releases the rest.
 */
#include "flow/advanced/gwf_sfr.hpp"

#include <utility>

#include "flow/advanced/gwf_adv_shared.hpp"
#include "utilities/constants.hpp"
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

// DEPS has to stay just below DMAXCHG: with the starting values it is 0.999 * 1.0e-5 = 9.99e-6,
// and bnd_options recomputes it whenever MAXIMUM_DEPTH_CHANGE is read.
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

// Called by bnd_read_dimensions once NREACHES has been checked and before the block readers fill
// these arrays. The options must be known too, since NAUX sizes RAUXVAR and ISTAGEOUT decides
// whether DBUFF gets any storage. IA and IADIV take nr + 1 entries because row n ends just before
// the start of row n + 1.
void SfrType::sfr_allocate_arrays() {
  const int nr = *maxbound;
  // The connection and diversion arrays take their sizes when those are read; DENSETERMS when
  // density is activated.
  npkg_add_arrays({PackageArray::text(sfrname, "SFRNAME", LENBOUNDNAME, nr),
                   {iboundpak, "IBOUNDPAK", nr, 1},
                   {igwfnode, "IGWFNODE", nr},
                   {igwftopnode, "IGWFTOPNODE", nr},
                   {length, "LENGTH", nr},
                   {width, "WIDTH", nr},
                   {strtop, "STRTOP", nr},
                   {bthick, "BTHICK", nr},
                   {hk, "HK", nr},
                   {slope, "SLOPE", nr},
                   {nconnreach, "NCONNREACH", nr},
                   {ustrf, "USTRF", nr},
                   {ftotnd, "FTOTND", nr},
                   {ndiv, "NDIV", nr},
                   {usflow, "USFLOW", nr},
                   {dsflow, "DSFLOW", nr},
                   {depth, "DEPTH", nr},
                   {stage, "STAGE", nr},
                   {gwflow, "GWFLOW", nr},
                   {simevap, "SIMEVAP", nr},
                   {simrunoff, "SIMRUNOFF", nr},
                   {stage0, "STAGE0", nr},
                   {usflow0, "USFLOW0", nr},
                   {ia, "IA", nr + 1},
                   {ja, "JA", 0},
                   {idir, "IDIR", 0},
                   {idiv, "IDIV", 0},
                   {qconn, "QCONN", 0},
                   {rough, "ROUGH", nr},
                   {rain, "RAIN", nr},
                   {evap, "EVAP", nr},
                   {inflow, "INFLOW", nr},
                   {runoff, "RUNOFF", nr},
                   {sstage, "SSTAGE", nr},
                   {rauxvar, "RAUXVAR", *naux, nr},
                   {iadiv, "IADIV", nr + 1},
                   {divreach, "DIVREACH", 0},
                   {divflow, "DIVFLOW", 0},
                   {divq, "DIVQ", 0},
                   {qoutflow, "QOUTFLOW", nr},
                   {qextoutflow, "QEXTOUTFLOW", nr},
                   {dbuff, "DBUFF", *istageout > 0 ? nr : 0},
                   {qauxcbc, "QAUXCBC", *cbcauxitems},
                   {denseterms, "DENSETERMS", 3, 0}});
  // Not part of the array table above, so it is sized by hand; -1 means that no step has been
  // warned about yet.
  warned_step_.assign(static_cast<std::size_t>(nr), -1);
}

// ---- density --------------------------------------------------------------------------------

void SfrType::sfr_activate_density() {
  bnd_activate_density(*idense, denseterms, "SFR");
}

// ---- release --------------------------------------------------------------------------------

void SfrType::bnd_da() {
  // The priority words and both tables are not registered with the memory manager, so they are
  // dropped here, ahead of the base class.
  diversion_priority.clear();
  table_release(stage_table);
  table_release(convergence_table);
  AdvancedPackageType::bnd_da();
}

}  // namespace qv
