#include "flow/advanced/gwf_maw.hpp"

#include <algorithm>

#include "discretization/dis_base.hpp"
#include "flow/advanced/gwf_adv_shared.hpp"
#include "utilities/file_units.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

void maw_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname) {
  bnd_make<MawType>(packobj, id, ibcnum, inunit, iout, namemodel, pakname, "MAW", 4, 0);
  *packobj->isadvpak = 1;
}

// ---- scalars and arrays ---------------------------------------------------------------------

PackageScalars MawType::npkg_scalars() {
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

void MawType::maw_allocate_well_arrays() {
  const std::string& p = memoryPath;
  const int nw = *nmawwells;
  const int mb = *maxbound;
  const std::pair<Array1<int>*, const char*> iw[] = {
      {&ngwfnodes, "NGWFNODES"}, {&ieqn, "IEQN"}, {&ishutoff, "ISHUTOFF"}, {&ifwdischarge, "IFWDISCHARGE"}};
  for (const auto& [a, name] : iw) {
    mem_allocate(*a, nw, name, p);
    for (int& v : *a) v = 0;
  }
  mem_allocate(iaconn, nw + 1, "IACONN", p);
  for (int& v : iaconn) v = 0;
  struct DblInit {
    Array1<double>* a;
    const char* name;
    double init;
  };
  const DblInit dw[] = {{&strt, "STRT", 1.0e20},
                        {&radius, "RADIUS", 1.0e20},
                        {&area, "AREA", 0.0},
                        {&pumpelev, "PUMPELEV", 1.0e20},
                        {&bot, "BOT", 1.0e20},
                        {&ratesim, "RATESIM", 0.0},
                        {&reduction_length, "REDUCTION_LENGTH", 1.0e20},
                        {&fwelev, "FWELEV", 0.0},
                        {&fwconds, "FWCONDS", 0.0},
                        {&fwrlen, "FWRLEN", 0.0},
                        {&fwcondsim, "FWCONDSIM", 0.0},
                        {&xsto, "XSTO", 0.0},
                        {&xoldsto, "XOLDSTO", 0.0},
                        {&shutoffmin, "SHUTOFFMIN", 0.0},
                        {&shutoffmax, "SHUTOFFMAX", 0.0},
                        {&shutofflevel, "SHUTOFFLEVEL", 1.0e20},
                        {&shutoffweight, "SHUTOFFWEIGHT", 1.0},
                        {&shutoffdq, "SHUTOFFDQ", 1.0},
                        {&shutoffqold, "SHUTOFFQOLD", 1.0},
                        {&rate, "RATE", 0.0},
                        {&well_head, "WELL_HEAD", 0.0},
                        {&qout, "QOUT", 0.0},
                        {&qsto, "QSTO", 0.0},
                        {&qconst, "QCONST", 0.0},
                        {&xoldpak, "XOLDPAK", 0.0}};
  for (const auto& d : dw) {
    mem_allocate(*d.a, nw, d.name, p);
    for (double& v : *d.a) v = d.init;
  }
  mem_allocate(dbuff, *iheadout > 0 ? nw : 0, "DBUFF", p);
  mem_allocate(qfw, *iflowingwells != 0 ? nw : 1, "QFW", p);
  for (auto* a : {&dbuff, &qfw}) {
    for (double& v : *a) v = 0.0;
  }
  mem_allocate(mauxvar, std::max(*naux, 1), nw, "MAUXVAR", p);
  for (int k = 0; k < mauxvar.size(); ++k) mauxvar.data()[k] = 0.0;
  for (auto* a : {&imap, &gwfnodes}) {
    mem_allocate(*a, mb, a == &imap ? "IMAP" : "GWFNODES", p);
    for (int& v : *a) v = 0;
  }
  const std::pair<Array1<double>*, const char*> dc[] = {
      {&sradius, "SRADIUS"}, {&hk, "HK"},           {&satcond, "SATCOND"}, {&simcond, "SIMCOND"},
      {&topscrn, "TOPSCRN"}, {&botscrn, "BOTSCRN"}, {&qleak, "QLEAK"}};
  for (const auto& [a, name] : dc) {
    mem_allocate(*a, mb, name, p);
    for (double& v : *a) v = 0.0;
  }
  mem_allocate(qauxcbc, *cbcauxitems, "QAUXCBC", p);
  for (double& v : qauxcbc) v = 0.0;
  mem_allocate(denseterms, 3, 0, "DENSETERMS", p);
  status.assign(static_cast<std::size_t>(std::max(nw, 0)), "ACTIVE");
  cmawname.assign(static_cast<std::size_t>(std::max(nw, 0)), std::string());
  wells_allocated_ = true;
}

void MawType::maw_allocate_arrays() {
  bnd_allocate_arrays(std::nullopt, std::nullopt);
  arrays_allocated_ = true;
}

// ---- pointers, density, release -------------------------------------------------------------

void MawType::bnd_set_pointers(int* neq_model, const Array1<int>& ibound_model, const Array1<double>& xnew_model,
                               const Array1<double>& xold_model, const Array1<double>& flowja_model) {
  BndType::bnd_set_pointers(neq_model, ibound_model, xnew_model, xold_model, flowja_model);
  const int istart = *dis->nodes + *ioffset;
  const int nw = *nmawwells;
  if (nw > 0 && istart + nw <= ibound_model.size() && istart + nw <= xnew_model.size()) {
    well_ibound = Array1<int>(ibound_model.data() + istart, nw);
    head = Array1<double>(xnew_model.data() + istart, nw);
    for (double& h : head) h = 1.0e20;
  }
}

void MawType::maw_activate_density() {
  bnd_activate_density(*idense, denseterms, "MAW");
}

void MawType::bnd_da() {
  const std::string& p = memoryPath;
  status.clear();
  cmawname.clear();
  if (wells_allocated_) {
    for (auto* a : {&ngwfnodes, &ieqn, &ishutoff, &ifwdischarge, &iaconn, &imap, &gwfnodes}) mem_deallocate(*a);
    for (auto* a : {&strt,       &radius,       &area,          &pumpelev,  &bot,         &ratesim, &reduction_length,
                    &fwelev,     &fwconds,      &fwrlen,        &fwcondsim, &xsto,        &xoldsto, &shutoffmin,
                    &shutoffmax, &shutofflevel, &shutoffweight, &shutoffdq, &shutoffqold, &rate,    &well_head,
                    &qout,       &qsto,         &qconst,        &xoldpak,   &dbuff,       &qfw,     &sradius,
                    &hk,         &satcond,      &simcond,       &topscrn,   &botscrn,     &qleak,   &qauxcbc}) {
      mem_deallocate(*a);
    }
    mem_deallocate(mauxvar, "MAUXVAR", p);
    mem_deallocate(denseterms, "DENSETERMS", p);
    wells_allocated_ = false;
  }
  table_release(head_table);
  if (positions_allocated_) {
    for (auto* a : {&idxlocnode, &idxdglo, &idxoffdglo, &idxsymdglo, &idxsymoffdglo}) mem_deallocate(*a);
    positions_allocated_ = false;
  }
  well_ibound = Array1<int>();
  head = Array1<double>();
  arrays_allocated_ = false;
  AdvancedPackageType::bnd_da();
}

}  // namespace qv
