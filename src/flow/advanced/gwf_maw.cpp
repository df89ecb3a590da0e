/*
 * Creates the MAW package object and manages its storage: named scalars, arrays sized per well or
 * per connection, and the link to the model's solution vectors. The scalars come first, because
 * maw_allocate_well_arrays reads the well count, maxbound and several option flags to size the
 * arrays. bnd_set_pointers then finds the wells' own stretch of the model arrays, which lies
 * beyond the grid nodes, and bnd_da drops what this class holds before the parent class cleans up.
 */
#include "flow/advanced/gwf_maw.hpp"

#include <algorithm>

#include "discretization/dis_base.hpp"
#include "flow/advanced/gwf_adv_shared.hpp"
#include "utilities/file_units.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

// The advanced-package flag is written through packobj, so bnd_make has to fill the pointer first.
void maw_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname) {
  bnd_make<MawType>(packobj, id, ibcnum, inunit, iout, namemodel, pakname, "MAW", 4, 0);
  *packobj->isadvpak = 1;
}

// ---- scalars and arrays ---------------------------------------------------------------------

PackageScalars MawType::npkg_scalars() {
  // A third value in an entry is its starting value. CBCAUXITEMS starts at 1, so QAUXCBC gets one
  // element unless the scalar is changed before the arrays are allocated.
  return {{correct_flow, "CORRECT_FLOW", false},
          {iprhed, "IPRHED"},
          {iheadout, "IHEADOUT"},
          {ibudgetout, "IBUDGETOUT"},
          {cbcauxitems, "CBCAUXITEMS", 1},
          {iflowingwells, "IFLOWINGWELLS"},
          {imawiss, "IMAWISS"},
          {imawissopt, "IMAWISSOPT"},
          {nmawwells, "NMAWWELLS"},
          {check_attr, "CHECK_ATTR"},
          {ishutoffcnt, "ISHUTOFFCNT"},
          {ieffradopt, "IEFFRADOPT"},
          {ioutredflowcsv, "IOUTREDFLOWCSV"},
          {satomega, "SATOMEGA"},
          {theta, "THETA", 0.7},
          {kappa, "KAPPA", 1.0e-4},
          {idense, "IDENSE"}};
}

// Sizes are read once, at the call, so nmawwells, maxbound, naux, cbcauxitems and the iheadout and
// iflowingwells flags must be final by then. With 3 wells and maxbound 10, RATE has 3 entries,
// IACONN 4 and HK 10. DBUFF is empty unless heads are written, QFW keeps one element without
// flowing wells, and MAUXVAR keeps at least one row when there are no auxiliary variables.
void MawType::maw_allocate_well_arrays() {
  const int nw = *nmawwells;
  const int mb = *maxbound;
  // DENSETERMS takes its size when density is activated.
  npkg_add_arrays({{ngwfnodes, "NGWFNODES", nw},
                   {ieqn, "IEQN", nw},
                   {ishutoff, "ISHUTOFF", nw},
                   {ifwdischarge, "IFWDISCHARGE", nw},
                   {iaconn, "IACONN", nw + 1},
                   {strt, "STRT", nw, 1.0e20},
                   {radius, "RADIUS", nw, 1.0e20},
                   {area, "AREA", nw},
                   {pumpelev, "PUMPELEV", nw, 1.0e20},
                   {bot, "BOT", nw, 1.0e20},
                   {ratesim, "RATESIM", nw},
                   {reduction_length, "REDUCTION_LENGTH", nw, 1.0e20},
                   {fwelev, "FWELEV", nw},
                   {fwconds, "FWCONDS", nw},
                   {fwrlen, "FWRLEN", nw},
                   {fwcondsim, "FWCONDSIM", nw},
                   {xsto, "XSTO", nw},
                   {xoldsto, "XOLDSTO", nw},
                   {shutoffmin, "SHUTOFFMIN", nw},
                   {shutoffmax, "SHUTOFFMAX", nw},
                   {shutofflevel, "SHUTOFFLEVEL", nw, 1.0e20},
                   {shutoffweight, "SHUTOFFWEIGHT", nw, 1.0},
                   {shutoffdq, "SHUTOFFDQ", nw, 1.0},
                   {shutoffqold, "SHUTOFFQOLD", nw, 1.0},
                   {rate, "RATE", nw},
                   {well_head, "WELL_HEAD", nw},
                   {qout, "QOUT", nw},
                   {qsto, "QSTO", nw},
                   {qconst, "QCONST", nw},
                   {xoldpak, "XOLDPAK", nw},
                   {dbuff, "DBUFF", *iheadout > 0 ? nw : 0},
                   {qfw, "QFW", *iflowingwells != 0 ? nw : 1},
                   {mauxvar, "MAUXVAR", std::max(*naux, 1), nw},
                   {imap, "IMAP", mb},
                   {gwfnodes, "GWFNODES", mb},
                   {sradius, "SRADIUS", mb},
                   {hk, "HK", mb},
                   {satcond, "SATCOND", mb},
                   {simcond, "SIMCOND", mb},
                   {topscrn, "TOPSCRN", mb},
                   {botscrn, "BOTSCRN", mb},
                   {qleak, "QLEAK", mb},
                   {qauxcbc, "QAUXCBC", *cbcauxitems},
                   {denseterms, "DENSETERMS", 3, 0}});
  // Clamping at zero matters because a negative count cast to size_t would become a huge length.
  status.assign(static_cast<std::size_t>(std::max(nw, 0)), "ACTIVE");
  cmawname.assign(static_cast<std::size_t>(std::max(nw, 0)), std::string());
}

void MawType::maw_allocate_arrays() {
  bnd_allocate_arrays(std::nullopt, std::nullopt);
}

// ---- pointers, density, release -------------------------------------------------------------

void MawType::bnd_set_pointers(int* neq_model, const Array1<int>& ibound_model, const Array1<double>& xnew_model,
                               const Array1<double>& xold_model, const Array1<double>& flowja_model) {
  BndType::bnd_set_pointers(neq_model, ibound_model, xnew_model, xold_model, flowja_model);
  // Well entries follow the grid nodes, shifted by this package's offset: 100 nodes and an offset
  // of 5 put the first well at zero-based index 105.
  const int istart = *dis->nodes + *ioffset;
  const int nw = *nmawwells;
  // Both arrays must reach past the last well; with istart 105 and 3 wells, each needs at least
  // 108 elements. Otherwise well_ibound and head stay as they were.
  if (nw > 0 && istart + nw <= ibound_model.size() && istart + nw <= xnew_model.size()) {
    well_ibound = Array1<int>(ibound_model.data() + istart, nw);
    head = Array1<double>(xnew_model.data() + istart, nw);
    for (double& h : head) h = 1.0e20;
  }
}

void MawType::maw_activate_density() {
  bnd_activate_density(*idense, denseterms, "MAW");
}

// Members held directly by this class are released first, and the parent's cleanup runs last.
void MawType::bnd_da() {
  status.clear();
  cmawname.clear();
  table_release(head_table);
  well_ibound = Array1<int>();
  head = Array1<double>();
  AdvancedPackageType::bnd_da();
}

}  // namespace qv
