// UZF core: creation, scalars and arrays, release.
#include "flow/advanced/gwf_uzf.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

#include "discretization/connections.hpp"
#include "discretization/dis_base.hpp"
#include "flow/advanced/gwf_adv_convergence.hpp"
#include "flow/advanced/gwf_adv_shared.hpp"
#include "output/budget.hpp"
#include "simulation/sim_control.hpp"
#include "timeseries/time_series_manager.hpp"
#include "utilities/binary_records.hpp"
#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

// Creates the UZF package and manages its storage from first allocation to release. The caller
// receives ownership of the new package through packobj once its identity is set. Array sizes come
// from NODES, NAUX, CBCAUXITEMS and the grid's cell count, so those values must be final before
// uzf_allocate_arrays runs. Release goes through bnd_da, which takes the cell groups first and the
// base class last.
void uzf_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname) {
  auto p = std::make_unique<UzfType>();
  p->labels.value_headings = {"STRESS RATE"};
  // ISADVPAK is written through a pointer, so it can be set only after this call has set the
  // package up.
  p->bnd_create(id, ibcnum, inunit, iout, namemodel, pakname, "UZF", "UZF CELLS", 1, 0);
  *p->isadvpak = 1;
  packobj = std::move(p);
}

// The base goes first because IMOVER is written through a pointer, which has to be allocated by
// then.
void UzfType::npkg_allocate_scalars() {
  AdvancedPackageType::npkg_allocate_scalars();
  *imover = 0;
}

// The 5 given to NBDTXT matches the five texts in bdtxt. The 1 given to CBCAUXITEMS sizes QAUXCBC,
// of which the budget fill uses element 1.
PackageScalars UzfType::npkg_scalars() {
  return {{iwcontout, "IWCONTOUT"},
          {ibudgetout, "IBUDGETOUT"},
          {ipakcsv, "IPAKCSV"},
          {ntrail, "NTRAIL"},
          {nsets, "NSETS"},
          {nodes, "NODES"},
          {nwav, "NWAV"},
          {totfluxtot, "TOTFLUXTOT"},
          {nbdtxt, "NBDTXT", 5},
          {issflag, "ISSFLAG"},
          {issflagold, "ISSFLAGOLD"},
          {iseepflag, "ISEEPFLAG"},
          {imaxcellcnt, "IMAXCELLCNT"},
          {ietflag, "IETFLAG"},
          {igwetflag, "IGWETFLAG"},
          {iuzf2uzf, "IUZF2UZF"},
          {cbcauxitems, "CBCAUXITEMS", 1},
          {iconvchk, "ICONVCHK", 1}};
}

void UzfType::uzf_allocate_arrays() {
  const int n = *nodes;
  // IA has one entry more than there are model cells, so that the last model cell's range in JA
  // also has an end.
  npkg_add_arrays({{igwfnode, "IGWFNODE", n},
                   {appliedinf, "APPLIEDINF", n},
                   {rejinf, "REJINF", n},
                   {rejinf0, "REJINF0", n},
                   {rejinftomvr, "REJINFTOMVR", n},
                   {infiltration, "INFILTRATION", n},
                   {gwet, "GWET", n},
                   {uzet, "UZET", n},
                   {gwd, "GWD", n},
                   {gwd0, "GWD0", n},
                   {gwdtomvr, "GWDTOMVR", n},
                   {rch, "RCH", n},
                   {rch0, "RCH0", n},
                   {qsto, "QSTO", n},
                   {deriv, "DERIV", n},
                   {ia, "IA", *dis->nodes + 1},
                   {ja, "JA", n},
                   {sinf, "SINF", n},
                   {pet, "PET", n},
                   {exdp, "EXDP", n},
                   {extwc, "EXTWC", n},
                   {ha, "HA", n},
                   {hroot, "HROOT", n},
                   {rootact, "ROOTACT", n},
                   {uauxvar, "UAUXVAR", *naux, n},
                   {wcnew, "WCNEW", n},
                   {wcold, "WCOLD", n},
                   {qauxcbc, "QAUXCBC", *cbcauxitems}});
  // The auxiliary that multiplies the infiltration starts at 1, the others at 0.
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= *naux; ++j) uauxvar(j, i) = (*iauxmultcol > 0 && j == *iauxmultcol) ? 1.0 : 0.0;
  // uzf_model_budget_rows picks these texts by their 1-based position (2 recharge, 3 seepage, 4
  // groundwater ET, 5 seepage to the mover), so reordering them would mislabel the budget rows.
  bdtxt = {"         UZF-INF", "       UZF-GWRCH", "         UZF-GWD", "        UZF-GWET", "  UZF-GWD TO-MVR"};
  cellboundname.assign(static_cast<std::size_t>(n), std::string(LENBOUNDNAME, ' '));
  // The net rates are plain zero-based vectors: cell i is at index i - 1. The model-budget rows
  // read NODES values through a raw pointer, so they need this full length.
  gwd_net.assign(static_cast<std::size_t>(n), 0.0);
  rejinf_net.assign(static_cast<std::size_t>(n), 0.0);
}

void UzfType::bnd_da() {
  // The cell group registers some of the package's names (PET) under the same path and releases
  // its arrays by identity; the base releases the package's by name, which finds the package's
  // own records because uzf_allocate_arrays registers them before the group's.
  cellgroup.uzc_da();
  workgroup.uzc_da();
  // These are ordinary containers outside the memory manager, so the base's release by name does
  // not reach them.
  bdtxt.clear();
  cellboundname.clear();
  table_release(csvtable);
  AdvancedPackageType::bnd_da();
}

}  // namespace qv
