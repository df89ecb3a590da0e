#include "model/gwf.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>

#include "boundary/api.hpp"
#include "boundary/bnd.hpp"
#include "boundary/chd.hpp"
#include "boundary/drn.hpp"
#include "boundary/evt.hpp"
#include "boundary/ghb.hpp"
#include "boundary/gwf_mvr.hpp"
#include "boundary/rch.hpp"
#include "boundary/riv.hpp"
#include "boundary/wel.hpp"
#include "discretization/dis.hpp"
#include "discretization/dis_base.hpp"
#include "discretization/disu.hpp"
#include "discretization/disv.hpp"
#include "flow/advanced/gwf_lak.hpp"
#include "flow/advanced/gwf_maw.hpp"
#include "flow/advanced/gwf_sfr.hpp"
#include "flow/advanced/gwf_uzf.hpp"
#include "flow/compaction/gwf_csub.hpp"
#include "flow/gwf_buy.hpp"
#include "flow/gwf_hfb.hpp"
#include "flow/gwf_ic.hpp"
#include "flow/gwf_npf.hpp"
#include "flow/gwf_sto.hpp"
#include "flow/xt3d.hpp"
#include "model/ghost_node.hpp"
#include "model/gwf_gwf_exchange.hpp"
#include "output/gwf_obs.hpp"
#include "output/gwf_oc.hpp"
#include "simulation/sim_control.hpp"
#include "simulation/tdis.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/run_limits.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

int newton_of(const NumericalPackageType* p) {
  return p ? *p->inewton : 0;
}

}  // namespace

// ---- package types and factory --------------------------------------------------------------

const std::vector<std::string>& gwf_package_types() {
  static const std::vector<std::string> codes = package_type_codes(
      {{1, "IC6"},    {2, "DIS6"},  {3, "DISU6"},  {4, "OC6"},   {5, "NPF6"},  {6, "STO6"},  {7, "HFB6"},
       {8, "WEL6"},   {9, "DRN6"},  {10, "RIV6"},  {11, "GHB6"}, {12, "RCH6"}, {13, "EVT6"}, {14, "OBS6"},
       {15, "GNC6"},  {16, "API6"}, {17, "CHD6"},  {22, "MAW6"}, {23, "SFR6"}, {24, "LAK6"}, {25, "UZF6"},
       {26, "DISV6"}, {27, "MVR6"}, {28, "CSUB6"}, {29, "BUY6"}});
  return codes;
}

GwfPackageEntry gwf_stress_entry(StressCreator create) {
  return stress_entry<GwfModelType>(create);
}

void gwf_package_factory_fill(GwfPackageFactory& f) {
  // Every package type of the flow model once, in the order of the package-type table. A type
  // whose package is not built yet has no creator: a name file listing it ends the run with an
  // input error naming the name file.
  f.clear();
  f["IC6"] = {false, [](GwfModelType& m, const PackageSpec& s) { ic_cr(m.ic, m.name, s.inunit, s.iout, m.dis); }};
  f["DIS6"] = {false, [](GwfModelType& m, const PackageSpec& s) { gwfdis_cr(m.dis_owner, m.name, s.inunit, s.iout); }};
  f["DISU6"] = {false, [](GwfModelType& m, const PackageSpec& s) { disu_cr(m.dis_owner, m.name, s.inunit, s.iout); }};
  f["OC6"] = {false, [](GwfModelType& m, const PackageSpec& s) { m.oc = gwf_oc_cr(m.name, s.inunit, s.iout); }};
  // Node-property flow, and right after it the full-tensor formulation on the same input unit
  // (created whether or not the package selects it).
  f["NPF6"] = {false, [](GwfModelType& m, const PackageSpec& s) {
                 npf_cr(m.npf, m.name, s.inunit, s.iout);
                 m.npf->dis = m.dis;
                 xt3d_cr(m.xt3d, m.name, s.inunit, s.iout);
               }};
  f["STO6"] = {false, [](GwfModelType& m, const PackageSpec& s) { sto_cr(m.sto, m.name, s.inunit, s.iout); }};
  f["HFB6"] = {false, [](GwfModelType& m, const PackageSpec& s) { hfb_cr(m.hfb, m.name, s.inunit, s.iout); }};
  f["WEL6"] = gwf_stress_entry(wel_cr);
  f["DRN6"] = gwf_stress_entry(drn_cr);
  f["RIV6"] = gwf_stress_entry(riv_cr);
  f["GHB6"] = gwf_stress_entry(ghb_cr);
  f["RCH6"] = gwf_stress_entry(rch_cr);
  f["EVT6"] = gwf_stress_entry(evt_cr);
  f["OBS6"] = {false, [](GwfModelType& m, const PackageSpec&) { m.obs = gwf_obs_cr(m.inobs); }};
  f["GNC6"] = {false, [](GwfModelType& m, const PackageSpec& s) { gnc_cr(m.gnc, m.name, s.inunit, s.iout); }};
  f["API6"] = gwf_stress_entry(api_cr);
  f["CHD6"] = gwf_stress_entry(chd_cr);
  f["MAW6"] = gwf_stress_entry(maw_cr);
  f["SFR6"] = gwf_stress_entry(sfr_cr);
  f["LAK6"] = gwf_stress_entry(lak_cr);
  f["UZF6"] = gwf_stress_entry(uzf_cr);
  f["DISV6"] = {false, [](GwfModelType& m, const PackageSpec& s) { disv_cr(m.dis_owner, m.name, s.inunit, s.iout); }};
  // The water mover exists whether or not the name file lists it; its phases run only with a file.
  f["MVR6"] = {false, [](GwfModelType& m, const PackageSpec& s) {
                 mvr_cr(m.mvr, m.name, s.inunit, s.iout, m.dis, std::nullopt);
               }};
  // Compaction finds the storage package's arrays by its name, so it is created after it.
  f["CSUB6"] = {false, [](GwfModelType& m, const PackageSpec& s) {
                  csub_cr(m.csub, m.name, m.sto ? *m.sto->inunit : 0, "STO", s.inunit, s.iout);
                }};
  f["BUY6"] = {false, [](GwfModelType& m, const PackageSpec& s) { buy_cr(m.buy, m.name, s.inunit, s.iout); }};
}

GwfPackageFactory& gwf_package_factory() {
  static GwfPackageFactory f = package_factory_filled(gwf_package_factory_fill);
  return f;
}

// ---- creation -------------------------------------------------------------------------------

void gwf_cr(const std::string& filename, int id, const std::string& modelname) {
  nummodel_add<GwfModelType>(modelname).gwf_create(filename, id, modelname);
}

GwfModelType::GwfModelType() = default;
GwfModelType::~GwfModelType() = default;

void GwfModelType::model_allocate_scalars(std::string_view modelname) {
  NumericalModelType::model_allocate_scalars(modelname);
  nummodel_add_scalars({{&inic, "INIC"},
                        {&inoc, "INOC"},
                        {&innpf, "INNPF"},
                        {&inbuy, "INBUY"},
                        {&insto, "INSTO"},
                        {&incsub, "INCSUB"},
                        {&inmvr, "INMVR"},
                        {&inhfb, "INHFB"},
                        {&ingnc, "INGNC"},
                        {&inobs, "INOBS"},
                        {&iss, "ISS"},
                        {&inewtonur, "INEWTONUR"}});
  *iss = 1;
}

void GwfModelType::gwf_create(const std::string& filename_in, int id_in, const std::string& modelname) {
  const ModelDefinition def{"GWF",
                            "GROUNDWATER FLOW MODEL (GWF)",
                            gwf_package_types(),
                            {{"NPF6", innpf},
                             {"BUY6", inbuy},
                             {"GNC6", ingnc},
                             {"HFB6", inhfb},
                             {"STO6", insto},
                             {"CSUB6", incsub},
                             {"IC6", inic},
                             {"MVR6", inmvr},
                             {"OC6", inoc},
                             {"OBS6", inobs}},
                            {{"IC6", " ERROR. INITIAL CONDITIONS (IC6) PACKAGE NOT SPECIFIED."},
                             {"DIS6", " ERROR. DISCRETIZATION (DIS6, DISV6, or DISU6) PACKAGE NOT SPECIFIED."},
                             {"NPF6", " ERROR.  NODE PROPERTY FLOW (NPF6) PACKAGE NOT SPECIFIED."}},
                            {"DIS6", "DISU6", "DISV6", "IC6", "OC6", "NPF6", "STO6", "MVR6", "HFB6", "GNC6", "OBS6"},
                            "Error occurred while reading file: ",
                            "    Unknown GWF namefile (",
                            ") option: "};
  nummodel_create(filename_in, id_in, modelname, def, gwf_package_factory());
  // Compaction works on the storage package's arrays: without STO6 it has none to refer to.
  // (A check of the name file, not a phase call.)
  if (*incsub > 0 && *insto == 0) {
    sim_store_error(" ERROR. STORAGE (STO6) PACKAGE NOT SPECIFIED. THE COMPACTION (CSUB6) PACKAGE REQUIRES IT.");
    sim_store_error_filename(filename, true);
  }
}

bool GwfModelType::nummodel_namefile_option(const std::string& key, const std::vector<std::string>& words) {
  if (key != "NEWTON") return false;
  *inewton = 1;
  unit_write(*iout, "    NEWTON-RAPHSON method enabled for the model.");
  if (words.size() > 1 && upper(words[1]) == "UNDER_RELAXATION") {
    *inewtonur = 1;
    unit_write(*iout,
               "    NEWTON-RAPHSON UNDER-RELAXATION based on the bottom elevation of the model "
               "will be applied "
               "to the model.");
  }
  return true;
}

std::vector<std::string> GwfModelType::nummodel_namefile_option_words() const {
  return {"NEWTON"};
}

// ---- helpers --------------------------------------------------------------------------------

int GwfModelType::nodes() const {
  return dis ? *dis->nodes : 0;
}

// ---- define, connections, allocate and read, read and prepare --------------------------------

void GwfModelType::gwf_set_builtin_rows() {
  namespace ph = builtin_phase;
  // The built-in packages in the order of the model's phases. A package whose place differs in
  // a phase has a second row at that place, its note saying why. The output control and the
  // model's observations are output objects, not packages of the base: the phases call them
  // where their output stands.
  builtin_rows = {
      {ic.get(), inic, ph::ar},
      // The stress packages' budget entries come first, then the specific discharge (bd_late).
      {npf.get(), innpf,
       ph::df_early | ph::ac | ph::mc | ph::ar | ph::ad | ph::cf | ph::fc | ph::fn_early | ph::nur | ph::cq |
           ph::bd_late | ph::print},
      // Density between the node-property flow and the ghost nodes: it corrects NPF's terms;
      // it also adjusts each stress package, in the model's loops over them.
      {buy.get(), inbuy, ph::df | ph::ar | ph::rp_early | ph::cf | ph::fc | ph::cq},
      {hfb.get(), inhfb, ph::ar | ph::rp_early | ph::fc | ph::cq},
      // The ghost nodes define themselves after density, and their Newton terms, which take
      // NPF's conductances, follow NPF's. Their matrix entries follow the stress packages'.
      {gnc.get(), ingnc, ph::df | ph::ac_late | ph::mc_late | ph::fc | ph::fn_early | ph::cq | ph::print},
      {sto.get(), insto, ph::ar | ph::rp | ph::ad | ph::fc | ph::fn | ph::cq | ph::bd | ph::save},
      // The intercell flows follow storage in the budget file.
      {npf.get(), innpf, ph::save},
      // Compaction with storage, whose arrays it works on.
      {csub.get(), incsub,
       ph::ar | ph::rp | ph::ad | ph::fc | ph::fn | ph::cq | ph::bd | ph::save | ph::dv | ph::obs | ph::check | ph::fp},
      // Density advances after compaction and saves its densities after compaction's output.
      {buy.get(), inbuy, ph::ad | ph::dv},
      // The mover's flows and summary follow those of the packages it moves between.
      {mvr.get(), inmvr,
       ph::ar | ph::rp | ph::ad | ph::fc | ph::cc | ph::bd | ph::save_late | ph::print_late | ph::summary},
      // Compaction checks its convergence after the mover, which may reset the flag first.
      {csub.get(), incsub, ph::cc},
  };
}

void GwfModelType::model_df() {
  gwf_set_builtin_rows();
  dis->dis_df();
  // NPF's define step takes the full-tensor object and whether ghost nodes correct it.
  if (npf) {
    npf->xt3d = xt3d.get();
    npf->ingnc = ingnc;
  }
  nummodel_builtin(builtin_phase::df_early, &NumericalPackageType::npkg_df, nummodel_step());
  if (oc) oc->oc_df();
  budget.budget_df(NIUNIT, "VOLUME", "L**3");
  // The ghost nodes' partners: the model they define themselves in, and the node-property flow
  // whose conductances their Newton terms take.
  if (gnc) {
    gnc->owner = this;
    gnc->npf = npf.get();
  }
  nummodel_builtin(builtin_phase::df, &NumericalPackageType::npkg_df, nummodel_step());
  nummodel_df_rows();
  if (obs) obs->obs_df(*iout, name, "GWF", dis);
}

void GwfModelType::nummodel_ac(SparseMatrix& sparse) {
  dis->dis_ac(*moffset, sparse);
  ModelStep step = nummodel_step();
  step.sparse = &sparse;
  nummodel_builtin(builtin_phase::ac, &NumericalPackageType::npkg_ac, step);
  for (auto& p : packages) p->bnd_ac(*moffset, sparse);
  nummodel_builtin(builtin_phase::ac_late, &NumericalPackageType::npkg_ac, step);
}

void GwfModelType::nummodel_mc(const Array1<int>& iasln, const Array1<int>& jasln) {
  dis->dis_mc(*moffset, idxglo, iasln, jasln);
  ModelStep step = nummodel_step();
  step.iasln = iasln;
  step.jasln = jasln;
  nummodel_builtin(builtin_phase::mc, &NumericalPackageType::npkg_mc, step);
  for (auto& p : packages) p->bnd_mc(*moffset, iasln, jasln);
  nummodel_builtin(builtin_phase::mc_late, &NumericalPackageType::npkg_mc, step);
}

void GwfModelType::model_ar() {
  // The partners the packages read in their allocate-and-read step.
  if (npf) npf->ic = ic.get();
  if (buy) buy->npf = npf.get();
  if (hfb) {
    hfb->xt3d = xt3d.get();
    hfb->npf = npf.get();
  }
  nummodel_builtin(builtin_phase::ar, &NumericalPackageType::npkg_ar, nummodel_step());
  // The observations are an output object, not a package of the base: the model calls them.
  if (*inobs > 0 && obs) obs->gwf_obs_ar(ic ? &ic->strt : nullptr, &x, &flowja);
  // The grid needs the cell types (all confined without node-property flow).
  Array1<int> icelltype;
  std::vector<int> confined;
  if (npf) {
    icelltype = npf->icelltype;
  } else {
    confined.assign(static_cast<std::size_t>(nodes()), 0);
    icelltype.reset(confined.data(), nodes());
  }
  dis->dis_ar(icelltype);
  if (oc) oc->gwf_oc_ar(&x, dis, npf && npf->hnoflo ? *npf->hnoflo : 1.0e30);
  for (auto& p : packages) {
    ActivityScope in_package(nullptr, nullptr, nullptr, p->packName.c_str(), p->input_unit());
    p->bnd_set_pointers(dis->nodes, ibound, x, xold, flowja);
    p->exchange_faces = &exchange_faces;
    p->bnd_ar();
    gwf_buy_bnd(*p, &GwfBuyType::buy_ar_bnd);
  }
  nummodel_mark_step_roles();
}

void GwfModelType::model_rp() {
  if (!tdis().READNEWDATA || !*tdis().READNEWDATA) return;
  const ModelStep step = nummodel_step();
  nummodel_builtin(builtin_phase::rp_early, &NumericalPackageType::npkg_rp, step);
  // The output control's period echo stands between those of the barriers and of storage; it is
  // an output object, not a package of the base, so the model calls it.
  if (*inoc > 0 && oc) oc->oc_rp();
  nummodel_builtin(builtin_phase::rp, &NumericalPackageType::npkg_rp, step);
  for (auto& p : packages) {
    ActivityScope in_package(nullptr, nullptr, nullptr, p->packName.c_str(), p->input_unit());
    p->bnd_rp();
    p->bnd_rp_obs();
  }
}

void GwfModelType::gwf_buy_bnd(BndType& p, void (GwfBuyType::*adjust)(BndType&, const Array1<double>&)) {
  // Density corrects each stress package's terms after the package's own step, inside the
  // model's loops over the stress packages, which are not in the table.
  if (*inbuy == 0 || !buy) return;
  ActivityScope in_package(nullptr, nullptr, nullptr, buy->packName.c_str(), buy->input_unit());
  ((*buy).*adjust)(p, x);
}

// ---- time step ------------------------------------------------------------------------------

void GwfModelType::nummodel_ad() {
  const int n = nodes();
  ModelStep step = nummodel_step();
  if (simctl().retry_count == 0) {
    for (int i = 1; i <= n; ++i) xold(i) = x(i);
  } else {
    // A repeated step starts again from the heads at the start of the step.
    for (int i = 1; i <= n; ++i) x(i) = xold(i);
    step.irestore = 1;
  }
  nummodel_builtin(builtin_phase::ad, &NumericalPackageType::npkg_ad, step);
  nummodel_packages_ad();
  if (obs) obs->obs_ad();
}

void GwfModelType::nummodel_cf(int kiter) {
  nummodel_builtin(builtin_phase::cf, &NumericalPackageType::npkg_cf, nummodel_step(kiter));
  for (auto& p : packages) {
    ActivityScope in_package(nullptr, nullptr, nullptr, p->packName.c_str(), p->input_unit());
    p->bnd_cf(true);
    gwf_buy_bnd(*p, &GwfBuyType::buy_cf_bnd);
  }
}

void GwfModelType::nummodel_fc(int kiter, const Array1<double>& amatsln, int njasln, int inwtflag) {
  ModelStep step = nummodel_step(kiter);
  step.amatsln = amatsln;
  step.njasln = njasln;
  step.inwtflag = inwtflag;
  nummodel_builtin(builtin_phase::fc, &NumericalPackageType::npkg_fc, step);
  for (auto& p : packages) {
    ActivityScope in_package(nullptr, nullptr, nullptr, p->packName.c_str(), p->input_unit());
    p->bnd_fc(rhs, ia, idxglo, amatsln);
  }

  // Newton terms, once every package term is in the matrix.
  nummodel_builtin(builtin_phase::fn_early, &NumericalPackageType::npkg_fn, step, phase::newton);
  nummodel_builtin(builtin_phase::fn, &NumericalPackageType::npkg_fn, step, phase::newton);
  for (auto& p : packages) {
    const int inwtpak = inwtflag == 1 ? *p->inewton : inwtflag;
    ActivityScope in_package(phase::newton, nullptr, nullptr, p->packName.c_str(), p->input_unit());
    if (inwtpak != 0) p->bnd_fn(rhs, ia, idxglo, amatsln);
  }
}

void GwfModelType::nummodel_cc(int innertot, int kiter, int iend, int& icnvgmod, std::string& cpak, int& ipak,
                               double& dpak) {
  nummodel_builtin(builtin_phase::cc, &NumericalPackageType::npkg_cc,
                   nummodel_cc_step(innertot, kiter, iend, icnvgmod, cpak, ipak, dpak));
  for (auto& p : packages) p->bnd_cc(innertot, kiter, iend, icnvgmod, cpak, ipak, dpak);
}

void GwfModelType::nummodel_ptcchk(int& iptc) {
  iptc = 0;
  if (*iss > 0) iptc = *inewton > 0 ? *inewton : newton_of(npf.get());
}

void GwfModelType::nummodel_ptc(int, int, int, const Array1<int>& iasln, const Array1<int>&, const Array1<double>& xsln,
                                const Array1<double>& rhssln, const Array1<double>& amatsln, int& iptc, double& ptcf) {
  if (*iss <= 0) return;
  const int inwt = *inewton > 0 ? *inewton : newton_of(npf.get());
  if (inwt <= 0) return;
  int nactive = 0;
  double diagmax = 0.0, diagmin = 1.0e20;
  for (int n = 1; n <= nodes(); ++n) {
    if (ibound(n) <= 0) continue;
    const double vol = dis->get_cell_volume(n, dis->top(n));
    // A cell without storage volume has no pseudo-time term to give.
    if (vol <= 0.0) continue;
    const int r = n + *moffset;
    double resid = 0.0;
    for (int j = iasln(r); j < iasln(r + 1); ++j) resid += amatsln(j) * xsln(r);
    ptcf = std::max(ptcf, std::fabs(resid - rhssln(r)) / vol);
    const double diag = std::fabs(amatsln(iasln(r)));
    ++nactive;
    if (diag > 0.0) {
      diagmax = std::max(diagmax, diag);
      diagmin = std::min(diagmin, diag);
    }
  }
  if (nactive > 0) ptcf = std::min(0.1 * diagmax, std::max(0.1 * diagmin, ptcf));
  if (iptc == 0) iptc = 1;
}

void GwfModelType::nummodel_nur(int neqmod, const Array1<double>& xmod, const Array1<double>& xtemp,
                                const Array1<double>& dx, int& inewtonur_flag, double& dxmax, int& locmax) {
  // The model's own Newton flags decide whether its heads are limited at all.
  if (*inewton == 0 || *inewtonur == 0) return;
  ModelStep step = nummodel_step();
  step.neqmod = neqmod;
  step.xmod = xmod;
  step.xtemp = xtemp;
  step.dx = dx;
  step.inewtonur_flag = &inewtonur_flag;
  step.dxmax = &dxmax;
  step.locmax = &locmax;
  nummodel_builtin(builtin_phase::nur, &NumericalPackageType::npkg_nur, step);
  int offset = nodes() + 1;
  for (auto& p : packages) {
    const int npakeq = *p->npakeq;
    if (npakeq <= 0) continue;
    if (offset - 1 + npakeq > xmod.size()) break;  // rows beyond the model's section
    auto part = [&](const Array1<double>& a) { return Array1<double>(a.data() + offset - 1, npakeq); };
    p->bnd_nur(npakeq, part(xmod), part(xtemp), part(dx), inewtonur_flag, dxmax, locmax);
    offset += npakeq;
  }
}

int GwfModelType::nummodel_get_iasym() {
  // Read from the flags of the packages whose terms may be asymmetric; no phase runs here.
  int iasym_model = 0;
  if (*innpf > 0 && npf) {
    if (*npf->iasym != 0) iasym_model = 1;
    if (*npf->ixt3d != 0) iasym_model = 1;
  }
  if (*ingnc > 0 && gnc && *gnc->iasym != 0) iasym_model = 1;
  // The default density terms of a connection differ for its two cells.
  if (*inbuy > 0 && buy && *buy->iasym != 0) iasym_model = 1;
  for (auto& p : packages)
    if (*p->iasym != 0) iasym_model = 1;
  return iasym_model;
}

// ---- flows, budget, output ------------------------------------------------------------------

void GwfModelType::nummodel_cq(int, int isuppress_output) {
  for (double& q : flowja) q = 0.0;
  ModelStep step = nummodel_step();
  step.isuppress_output = isuppress_output;
  nummodel_builtin(builtin_phase::cq, &NumericalPackageType::npkg_cq, step);
  gwf_exchange_faces();
  for (auto& p : packages) {
    // The coefficients follow the final heads; the mover keeps what it was given.
    p->bnd_cf(false);
    gwf_buy_bnd(*p, &GwfBuyType::buy_cf_bnd);
    p->bnd_cq(x, flowja);
  }
}

void GwfModelType::gwf_exchange_faces() {
  exchange_faces.clear();
  for (GwfExchangeType* e : exchanges) e->gwf_gwf_held_faces(*this, exchange_faces);
  // Stable: the faces of one cell keep the order of the exchanges and their connections.
  std::stable_sort(exchange_faces.begin(), exchange_faces.end(),
                   [](const ExchangeFace& a, const ExchangeFace& b) { return a.node < b.node; });
}

void GwfModelType::nummodel_bd(int icnvg_in, int isuppress_output) {
  sparse_csr_diagsum(std::span<const int>(ia.data(), static_cast<std::size_t>(ia.size())),
                     std::span<double>(flowja.data(), static_cast<std::size_t>(flowja.size())));
  *icnvg = icnvg_in;
  budget.budget_reset();
  ModelStep step = nummodel_step();
  step.isuppress_output = isuppress_output;
  nummodel_builtin(builtin_phase::bd, &NumericalPackageType::npkg_bd, step);
  for (auto& p : packages) p->bnd_bd(budget);
  nummodel_builtin(builtin_phase::bd_late, &NumericalPackageType::npkg_bd, step);
}

void GwfModelType::nummodel_bdentry(double ratin, double ratout, std::string_view budtxt, std::string_view rowlabel) {
  const std::array<std::array<double, 2>, 1> rates{{{ratin, ratout}}};
  const std::array<std::string, 1> texts{std::string(budtxt)};
  budget.budget_add_multi(rates, *tdis().DELT, texts, std::nullopt, rowlabel);
}

void GwfModelType::model_ot() {
  const OcStepFlags f = oc ? oc->oc_step_flags("HEAD", *icnvg) : OcStepFlags{};
  int ipflag = 0;
  gwf_bd_obs();
  gwf_ot_flow(f.icbcfl, f.ibudfl, f.icbcun);
  gwf_ot_dv(f.idvsave, f.idvprint, ipflag);
  gwf_ot_bdsummary(f.ibudfl, ipflag);
  nummodel_builtin(builtin_phase::check, &NumericalPackageType::npkg_check, nummodel_step(), phase::output);
  nummodel_ot_end(ipflag);
}

void GwfModelType::gwf_bd_obs() {
  if (obs) {
    obs->gwf_obs_bd();
    obs->obs_ot();
  }
  nummodel_builtin(builtin_phase::obs, &NumericalPackageType::npkg_obs, nummodel_step(), phase::output);
  nummodel_packages_bd_obs();
}

void GwfModelType::gwf_ot_flow(int icbcfl, int ibudfl, int icbcun) {
  ModelStep step = nummodel_step();
  step.icbcfl = icbcfl;
  step.ibudfl = ibudfl;
  step.icbcun = icbcun;
  // Saving: storage, intercell flows, compaction, then the stress packages and the mover, in
  // this order in the model's budget file; the mover's flows follow the packages' it moves
  // between, in the budget file and in the listing.
  nummodel_builtin(builtin_phase::save, &NumericalPackageType::npkg_save, step, phase::output);
  nummodel_save_package_flows(icbcfl, icbcun);
  nummodel_builtin(builtin_phase::save_late, &NumericalPackageType::npkg_save, step, phase::output);
  // Printing.
  nummodel_builtin(builtin_phase::print, &NumericalPackageType::npkg_print, step, phase::output);
  nummodel_print_package_flows(icbcfl, ibudfl);
  nummodel_builtin(builtin_phase::print_late, &NumericalPackageType::npkg_print, step, phase::output);
}

void GwfModelType::gwf_ot_dv(int idvsave, int idvprint, int& ipflag) {
  ModelStep step = nummodel_step();
  step.idvsave = idvsave;
  step.idvprint = idvprint;
  nummodel_builtin(builtin_phase::dv, &NumericalPackageType::npkg_dv, step, phase::output);
  for (auto& p : packages) p->bnd_ot_dv(idvsave, idvprint);
  if (oc) oc->oc_ot(ipflag);
}

void GwfModelType::gwf_ot_bdsummary(int ibudfl, int& ipflag) {
  nummodel_ot_bdsummary(ibudfl, ipflag, [this] {
    nummodel_builtin(builtin_phase::summary, &NumericalPackageType::npkg_summary, nummodel_step(), phase::output);
  });
}

void GwfModelType::model_fp() {
  nummodel_builtin(builtin_phase::fp, &NumericalPackageType::npkg_fp, nummodel_step(), phase::final_output);
}

void GwfModelType::model_da() {
  // Every part releases its storage here, whether or not its file was given; the objects
  // themselves live until the model is destroyed, after every deallocation phase of the run.
  // The base releases the grid, the budget, the stress packages and the unit scalars.
  if (ic) ic->ic_da();
  if (npf) npf->npf_da();
  if (xt3d) xt3d->xt3d_da();
  if (buy) buy->buy_da();
  if (gnc) gnc->gnc_da();
  if (sto) sto->sto_da();
  if (csub) csub->csub_da();
  if (hfb) hfb->hfb_da();
  if (mvr) mvr->mvr_da();
  if (oc) oc->oc_da();
  if (obs) obs->obs_da();
  NumericalModelType::model_da();
}

}  // namespace qv
