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
#include "flow/gwf_hfb.hpp"
#include "flow/gwf_ic.hpp"
#include "flow/gwf_npf.hpp"
#include "flow/gwf_sto.hpp"
#include "flow/xt3d.hpp"
#include "model/ghost_node.hpp"
#include "model/name_file.hpp"
#include "output/gwf_obs.hpp"
#include "output/gwf_oc.hpp"
#include "simulation/lists.hpp"
#include "simulation/sim_control.hpp"
#include "simulation/tdis.hpp"
#include "utilities/general.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"
#include "utilities/version.hpp"

namespace qv {

namespace {

constexpr int NIUNIT = 100;

// Types of which a model may list one file only, in the order they are checked.
constexpr std::array<const char*, 11> kSingleInstance = {"DIS6", "DISU6", "DISV6", "IC6",  "OC6", "NPF6",
                                                         "STO6", "MVR6",  "HFB6",  "GNC6", "OBS6"};

GwfPackageEntry builtin() {
  return GwfPackageEntry{false, {}};
}
GwfPackageEntry stress() {
  return GwfPackageEntry{true, {}};
}

}  // namespace

// ---- package types and factory --------------------------------------------------------------

const std::vector<std::string>& gwf_package_types() {
  static const std::vector<std::string> codes = [] {
    // Row numbers fix the order in which stress packages are created.
    const std::pair<int, const char*> rows[] = {{1, "IC6"},   {2, "DIS6"},   {3, "DISU6"}, {4, "OC6"},    {5, "NPF6"},
                                                {6, "STO6"},  {7, "HFB6"},   {8, "WEL6"},  {9, "DRN6"},   {10, "RIV6"},
                                                {11, "GHB6"}, {12, "RCH6"},  {13, "EVT6"}, {14, "OBS6"},  {15, "GNC6"},
                                                {16, "API6"}, {17, "CHD6"},  {22, "MAW6"}, {23, "SFR6"},  {24, "LAK6"},
                                                {25, "UZF6"}, {26, "DISV6"}, {27, "MVR6"}, {28, "CSUB6"}, {29, "BUY6"}};
    std::vector<std::string> c(NIUNIT, std::string(5, ' '));
    for (const auto& [row, code] : rows) c[static_cast<std::size_t>(row - 1)] = fixed_len(code, 5);
    return c;
  }();
  return codes;
}

GwfPackageEntry gwf_stress_entry(GwfStressCreator create) {
  return GwfPackageEntry{true, [create](GwfModelType& model, const GwfPackageSpec& spec) {
                           std::unique_ptr<BndType> p;
                           create(p, spec.ipakid, spec.ipaknum, spec.inunit, spec.iout, model.name, spec.pakname);
                           if (p) model.gwf_append_package(std::move(p));
                         }};
}

void gwf_package_factory_fill(GwfPackageFactory& f) {
  // Every package type of the flow model once, in the order of the package-type table. A type
  // whose package is not built yet has no creator: a name file listing it ends the run with an
  // input error naming the name file.
  f.clear();
  f["IC6"] = {false, [](GwfModelType& m, const GwfPackageSpec& s) {
                std::unique_ptr<GwfIcType> p;
                ic_cr(p, m.name, s.inunit, s.iout, m.dis);
                m.ic.adopt(std::move(p));
              }};
  f["DIS6"] = {false,
               [](GwfModelType& m, const GwfPackageSpec& s) { gwfdis_cr(m.dis_owner, m.name, s.inunit, s.iout); }};
  f["DISU6"] = {false,
                [](GwfModelType& m, const GwfPackageSpec& s) { disu_cr(m.dis_owner, m.name, s.inunit, s.iout); }};
  f["OC6"] = {false, [](GwfModelType& m, const GwfPackageSpec& s) { m.oc.adopt(gwf_oc_cr(m.name, s.inunit, s.iout)); }};
  // Node-property flow, and right after it the full-tensor formulation on the same input unit
  // (created whether or not the package selects it).
  f["NPF6"] = {false, [](GwfModelType& m, const GwfPackageSpec& s) {
                 std::unique_ptr<GwfNpfType> p;
                 npf_cr(p, m.name, s.inunit, s.iout);
                 p->dis = m.dis;
                 m.npf.adopt(std::move(p));
                 std::unique_ptr<Xt3dType> x;
                 xt3d_cr(x, m.name, s.inunit, s.iout);
                 m.xt3d.adopt(std::move(x));
               }};
  f["STO6"] = {false, [](GwfModelType& m, const GwfPackageSpec& s) {
                 std::unique_ptr<GwfStoType> p;
                 sto_cr(p, m.name, s.inunit, s.iout);
                 m.sto.adopt(std::move(p));
               }};
  f["HFB6"] = {false, [](GwfModelType& m, const GwfPackageSpec& s) {
                 std::unique_ptr<GwfHfbType> p;
                 hfb_cr(p, m.name, s.inunit, s.iout);
                 m.hfb.adopt(std::move(p));
               }};
  f["WEL6"] = gwf_stress_entry(wel_cr);
  f["DRN6"] = gwf_stress_entry(drn_cr);
  f["RIV6"] = gwf_stress_entry(riv_cr);
  f["GHB6"] = gwf_stress_entry(ghb_cr);
  f["RCH6"] = gwf_stress_entry(rch_cr);
  f["EVT6"] = gwf_stress_entry(evt_cr);
  f["OBS6"] = {false, [](GwfModelType& m, const GwfPackageSpec&) { m.obs.adopt(gwf_obs_cr(m.inobs)); }};
  f["GNC6"] = {false, [](GwfModelType& m, const GwfPackageSpec& s) {
                 std::unique_ptr<GhostNodeType> p;
                 gnc_cr(p, m.name, s.inunit, s.iout);
                 m.gnc.adopt(std::move(p));
               }};
  f["API6"] = gwf_stress_entry(api_cr);
  f["CHD6"] = gwf_stress_entry(chd_cr);
  f["MAW6"] = stress();
  f["SFR6"] = stress();
  f["LAK6"] = stress();
  f["UZF6"] = stress();
  f["DISV6"] = {false,
                [](GwfModelType& m, const GwfPackageSpec& s) { disv_cr(m.dis_owner, m.name, s.inunit, s.iout); }};
  // The water mover exists whether or not the name file lists it; its phases run only with a file.
  f["MVR6"] = {false, [](GwfModelType& m, const GwfPackageSpec& s) {
                 std::unique_ptr<GwfMvrType> p;
                 mvr_cr(p, m.name, s.inunit, s.iout, m.dis, std::nullopt);
                 m.mvr.adopt(std::move(p));
               }};
  f["CSUB6"] = builtin();
  f["BUY6"] = builtin();
}

GwfPackageFactory& gwf_package_factory() {
  static GwfPackageFactory f = [] {
    GwfPackageFactory t;
    gwf_package_factory_fill(t);
    return t;
  }();
  return f;
}

// ---- creation -------------------------------------------------------------------------------

void gwf_cr(const std::string& filename, int id, const std::string& modelname) {
  auto owned = std::make_unique<GwfModelType>();
  GwfModelType* model = owned.get();
  model->memoryPath = create_mem_path(modelname);
  model->model_allocate_scalars(modelname);
  model_add_to_list(model_list(), std::move(owned));
  model->gwf_create(filename, id, modelname);
}

GwfModelType::GwfModelType() = default;
GwfModelType::~GwfModelType() = default;

void GwfModelType::model_allocate_scalars(std::string_view modelname) {
  NumericalModelType::model_allocate_scalars(modelname);
  mem_allocate(inic, "INIC", memoryPath);
  mem_allocate(inoc, "INOC", memoryPath);
  mem_allocate(innpf, "INNPF", memoryPath);
  mem_allocate(inbuy, "INBUY", memoryPath);
  mem_allocate(insto, "INSTO", memoryPath);
  mem_allocate(incsub, "INCSUB", memoryPath);
  mem_allocate(inmvr, "INMVR", memoryPath);
  mem_allocate(inhfb, "INHFB", memoryPath);
  mem_allocate(ingnc, "INGNC", memoryPath);
  mem_allocate(inobs, "INOBS", memoryPath);
  mem_allocate(iss, "ISS", memoryPath);
  mem_allocate(inewtonur, "INEWTONUR", memoryPath);
  for (int* p : {inic, inoc, innpf, inbuy, insto, incsub, inmvr, inhfb, ingnc, inobs, inewtonur}) *p = 0;
  *iss = 1;
}

void GwfModelType::gwf_create(const std::string& filename_in, int id_in, const std::string& modelname) {
  filename = trim(filename_in);
  name = fixed_len(modelname, 16);
  macronym = "GWF";
  *id = id_in;

  // The name file's reader lives for the creation only.
  NameFileType nf;
  nf.namefile_read(filename, 0);
  nf.namefile_init_iunit(NIUNIT, gwf_package_types());
  nf.namefile_open_listfile(*iout);
  banner_write(*iout, "GROUNDWATER FLOW MODEL (GWF)");
  nf.namefile_open_files(*iout);
  read_options(nf.opts);

  // The grid: DIS6, else DISU6, else DISV6 (a type not consulted stays in the table).
  int indis = 0;
  std::string distype = "DIS6";
  for (const char* t : {"DIS6", "DISU6", "DISV6"}) {
    distype = t;
    nf.namefile_get_unitnumber(t, indis, 1);
    if (indis > 0) break;
  }
  nf.namefile_get_unitnumber("IC6", *inic, 1);
  nf.namefile_get_unitnumber("OC6", *inoc, 1);
  nf.namefile_get_unitnumber("NPF6", *innpf, 1);
  nf.namefile_get_unitnumber("BUY6", *inbuy, 1);
  nf.namefile_get_unitnumber("STO6", *insto, 1);
  nf.namefile_get_unitnumber("CSUB6", *incsub, 1);
  nf.namefile_get_unitnumber("MVR6", *inmvr, 1);
  nf.namefile_get_unitnumber("HFB6", *inhfb, 1);
  nf.namefile_get_unitnumber("GNC6", *ingnc, 1);
  nf.namefile_get_unitnumber("OBS6", *inobs, 1);
  gwf_ftype_check(nf, indis);

  create_builtin(distype, indis);
  dis = dis_owner.get();
  budget_cr(budget, name);
  for (const auto& [ftype, unit] : std::initializer_list<std::pair<const char*, int>>{{"NPF6", *innpf},
                                                                                      {"BUY6", *inbuy},
                                                                                      {"GNC6", *ingnc},
                                                                                      {"HFB6", *inhfb},
                                                                                      {"STO6", *insto},
                                                                                      {"CSUB6", *incsub},
                                                                                      {"IC6", *inic},
                                                                                      {"MVR6", *inmvr},
                                                                                      {"OC6", *inoc},
                                                                                      {"OBS6", *inobs}}) {
    create_builtin(ftype, unit);
  }
  create_stress_packages(nf);
}

void GwfModelType::read_options(const std::vector<std::string>& opts) {
  if (opts.empty()) return;
  unit_write(*iout, " NAMEFILE OPTIONS:");
  for (const auto& line : opts) {
    const auto w = namefile_words(line);
    const std::string key = w.empty() ? std::string() : upper(w[0]);
    if (key == "NEWTON") {
      *inewton = 1;
      unit_write(*iout, "    NEWTON-RAPHSON method enabled for the model.");
      if (w.size() > 1 && upper(w[1]) == "UNDER_RELAXATION") {
        *inewtonur = 1;
        unit_write(*iout,
                   "    NEWTON-RAPHSON UNDER-RELAXATION based on the bottom elevation of the model "
                   "will be applied "
                   "to the model.");
      }
    } else if (key == "PRINT_INPUT") {
      *iprpak = 1;
      unit_write(*iout, "    STRESS PACKAGE INPUT WILL BE PRINTED FOR ALL MODEL STRESS PACKAGES");
    } else if (key == "PRINT_FLOWS") {
      *iprflow = 1;
      unit_write(*iout, "    PACKAGE FLOWS WILL BE PRINTED FOR ALL MODEL PACKAGES");
    } else if (key == "SAVE_FLOWS") {
      *ipakcb = -1;
      unit_write(*iout, "    FLOWS WILL BE SAVED TO BUDGET FILE SPECIFIED IN OUTPUT CONTROL");
    } else {
      sim_store_error("    Unknown GWF namefile (" + trim(filename) + ") option: " + trim(line), true);
    }
  }
}

void GwfModelType::gwf_ftype_check(NameFileType& namefile_obj, int indis) {
  if (*inic == 0) sim_store_error(" ERROR. INITIAL CONDITIONS (IC6) PACKAGE NOT SPECIFIED.");
  if (indis == 0) sim_store_error(" ERROR. DISCRETIZATION (DIS6, DISV6, or DISU6) PACKAGE NOT SPECIFIED.");
  if (*innpf == 0) sim_store_error(" ERROR.  NODE PROPERTY FLOW (NPF6) PACKAGE NOT SPECIFIED.");
  if (sim_count_errors() > 0) sim_store_error(" ERROR. REQUIRED PACKAGE(S) NOT SPECIFIED.");
  for (const char* t : kSingleInstance) {
    int iu = 0;
    namefile_obj.namefile_get_unitnumber(t, iu, 0);
    if (iu > 0) sim_store_error(" DUPLICATE ENTRIES FOR FTYPE " + std::string(t) + " NOT ALLOWED FOR GWF MODEL.");
  }
  if (sim_count_errors() > 0) sim_store_error("Error occurred while reading file: " + trim(filename), true);
}

void GwfModelType::not_available(std::string_view ftype) {
  sim_store_error("Package type not available in this version of the program: " + rtrim(ftype));
  sim_store_error_filename(filename, true);
  util_stop_with_code(2);  // not reached: the terminating store ends the run
}

void GwfModelType::create_builtin(std::string_view ftype, int inunit) {
  const auto& f = gwf_package_factory();
  const auto it = f.find(rtrim(ftype));
  if (it == f.end() || !it->second.create) {
    if (inunit > 0) not_available(ftype);
    return;
  }
  it->second.create(*this, GwfPackageSpec{rtrim(ftype), 0, 0, inunit, *iout, ""});
}

void GwfModelType::create_stress_packages(NameFileType& nf) {
  const auto& codes = gwf_package_types();
  int ipakid = 1;
  for (int irow = 1; irow <= NIUNIT; ++irow) {
    int ipaknum = 1;
    const int nval = nf.namefile_get_nval_for_row(irow);
    for (int j = 1; j <= nval; ++j) {
      const int inunit = nf.namefile_get_unitnumber_rowcol(irow, j);
      std::string pakname;
      nf.namefile_get_pakname(irow, j, pakname);
      gwf_package_create(codes[static_cast<std::size_t>(irow - 1)], ipakid, ipaknum, pakname, inunit, *iout);
      ++ipakid;
      ++ipaknum;
    }
  }
}

void GwfModelType::gwf_package_create(std::string_view filtyp, int ipakid, int ipaknum, std::string_view pakname,
                                      int inunit, int iout_model) {
  const std::string ftype = rtrim(filtyp);
  const auto& f = gwf_package_factory();
  const auto it = f.find(ftype);
  // Only stress packages come here; another type left in the table is a second file of a
  // single-instance type (BUY6, CSUB6).
  if (it == f.end() || !it->second.stress) {
    sim_store_error(" Invalid package type: " + ftype, true);
    return;
  }
  if (!it->second.create) not_available(ftype);
  // Checked before the package registers anything under its memory path.
  if (!is_blank(pakname)) {
    for (int i = 1; i <= bndlist.list_count(); ++i) {
      const BndType* p = bnd_get_from_list(bndlist, i);
      if (p && rtrim(p->packName) == rtrim(pakname)) {
        sim_store_error("Cannot create package.  Package name  already exists: " + rtrim(pakname), true);
      }
    }
  }
  const int before = bndlist.list_count();
  it->second.create(*this, GwfPackageSpec{ftype, ipakid, ipaknum, inunit, iout_model, std::string(pakname)});
  if (bndlist.list_count() != before + 1) {
    sim_store_error("Programming error: the creator of " + ftype + " did not add one package.", true);
  }
}

void GwfModelType::gwf_append_package(std::unique_ptr<BndType> package) {
  bnd_add_to_list(bndlist, package.get());
  packages.push_back(std::move(package));
}

// ---- helpers --------------------------------------------------------------------------------

int GwfModelType::nodes() const {
  return dis ? *dis->nodes : 0;
}

int GwfModelType::npf_int(std::string_view varname) const {
  if (!npf.package()) return 0;
  int* p = nullptr;
  mem_setptr(p, varname, npf.package()->memoryPath);
  return p ? *p : 0;
}

namespace {
int newton_of(const NumericalPackageType* p) {
  return p ? *p->inewton : 0;
}
}  // namespace

// ---- define, connections, allocate and read, read and prepare --------------------------------

void GwfModelType::model_df() {
  dis->dis_df();
  if (npf) npf_df(*npf, *dis, xt3d.get(), *ingnc);
  if (oc) oc_df(*oc);
  budget.budget_df(NIUNIT, "VOLUME", "L**3");
  if (*inbuy > 0 && buy) buy_df(*buy, *dis);
  if (*ingnc > 0 && gnc) gnc_df(*gnc, *this);
  *neq = *dis->nodes;
  *nja = *dis->nja;
  ia = dis->con->ia;
  ja = dis->con->ja;
  nummodel_allocate_arrays();
  for (auto& p : packages) p->bnd_df(*neq, dis);
  if (obs) gwf_obs_df(*obs, *iout, name, "GWF", *dis);
}

void GwfModelType::nummodel_ac(SparseMatrix& sparse) {
  dis->dis_ac(*moffset, sparse);
  if (*innpf > 0 && npf) npf_ac(*npf, *moffset, sparse);
  for (auto& p : packages) p->bnd_ac(*moffset, sparse);
  if (*ingnc > 0 && gnc) gnc_ac(*gnc, sparse);
}

void GwfModelType::nummodel_mc(const Array1<int>& iasln, const Array1<int>& jasln) {
  dis->dis_mc(*moffset, idxglo, iasln, jasln);
  if (*innpf > 0 && npf) npf_mc(*npf, *moffset, iasln, jasln);
  for (auto& p : packages) p->bnd_mc(*moffset, iasln, jasln);
  if (*ingnc > 0 && gnc) gnc_mc(*gnc, iasln, jasln);
}

void GwfModelType::model_ar() {
  if (*inic > 0 && ic) ic_ar(*ic, x);
  if (*innpf > 0 && npf) npf_ar(*npf, ic.get(), ibound, x);
  if (*inbuy > 0 && buy) buy_ar(*buy, npf.get(), ibound);
  if (*inhfb > 0 && hfb) hfb_ar(*hfb, ibound, xt3d.get(), *dis);
  if (*insto > 0 && sto) sto_ar(*sto, *dis, ibound);
  if (*incsub > 0 && csub) csub_ar(*csub, *dis, ibound);
  if (*inmvr > 0 && mvr) mvr_ar(*mvr);
  if (*inobs > 0 && obs) gwf_obs_ar(*obs, ic ? ic_strt(*ic) : nullptr, &x, &flowja);
  // The grid needs the cell types (all confined without node-property flow).
  Array1<int> icelltype;
  std::vector<int> confined;
  if (npf.package()) {
    mem_setptr(icelltype, "ICELLTYPE", npf.package()->memoryPath);
  } else {
    confined.assign(static_cast<std::size_t>(nodes()), 0);
    icelltype.reset(confined.data(), nodes());
  }
  dis->dis_ar(icelltype);
  if (oc) {
    double hnoflo = 1.0e30;
    if (npf.package()) {
      double* p = nullptr;
      mem_setptr(p, "HNOFLO", npf.package()->memoryPath);
      if (p) hnoflo = *p;
    }
    gwf_oc_ar(*oc, &x, *dis, hnoflo);
  }
  for (auto& p : packages) {
    p->bnd_set_pointers(dis->nodes, ibound, x, xold, flowja);
    p->bnd_ar();
    if (*inbuy > 0 && buy) buy_ar_bnd(*buy, *p, x);
  }
}

void GwfModelType::model_rp() {
  if (!tdis().READNEWDATA || !*tdis().READNEWDATA) return;
  if (*inbuy > 0 && buy) buy_rp(*buy);
  if (*inhfb > 0 && hfb) hfb_rp(*hfb);
  if (*inoc > 0 && oc) oc_rp(*oc);
  if (*insto > 0 && sto) sto_rp(*sto);
  if (*incsub > 0 && csub) csub_rp(*csub);
  if (*inmvr > 0 && mvr) mvr_rp(*mvr);
  for (auto& p : packages) {
    p->bnd_rp();
    p->bnd_rp_obs();
  }
}

// ---- time step ------------------------------------------------------------------------------

void GwfModelType::nummodel_ad() {
  const int n = nodes();
  int irestore = 0;
  if (simctl().retry_count == 0) {
    for (int i = 1; i <= n; ++i) xold(i) = x(i);
  } else {
    // A repeated step starts again from the heads at the start of the step.
    for (int i = 1; i <= n; ++i) x(i) = xold(i);
    irestore = 1;
  }
  if (*innpf > 0 && npf) npf_ad(*npf, n, xold, x, irestore);
  if (*insto > 0 && sto) sto_ad(*sto);
  if (*incsub > 0 && csub) csub_ad(*csub, n, x);
  if (*inbuy > 0 && buy) buy_ad(*buy);
  if (*inmvr > 0 && mvr) mvr_ad(*mvr);
  for (auto& p : packages) {
    p->bnd_ad();
    if (simctl().sim_check > 0) p->bnd_ck();
  }
  if (obs) obs_ad(*obs);
}

void GwfModelType::nummodel_cf(int kiter) {
  if (*innpf > 0 && npf) npf_cf(*npf, kiter, nodes(), x);
  if (*inbuy > 0 && buy) buy_cf(*buy, kiter);
  for (auto& p : packages) {
    p->bnd_cf(true);
    if (*inbuy > 0 && buy) buy_cf_bnd(*buy, *p, x);
  }
}

void GwfModelType::nummodel_fc(int kiter, const Array1<double>& amatsln, int njasln, int inwtflag) {
  int inwt = inwtflag, inwtsto = inwtflag, inwtcsub = inwtflag;
  if (inwtflag == 1) {
    inwt = newton_of(npf.package());
    if (*insto > 0) inwtsto = newton_of(sto.package());
    if (*incsub > 0) inwtcsub = newton_of(csub.package());
  }
  if (*innpf > 0 && npf) npf_fc(*npf, kiter, njasln, amatsln, idxglo, rhs, x);
  if (*inbuy > 0 && buy) buy_fc(*buy, kiter, njasln, amatsln, idxglo, rhs, x);
  if (*inhfb > 0 && hfb) hfb_fc(*hfb, kiter, njasln, amatsln, idxglo, rhs, x);
  if (*ingnc > 0 && gnc) gnc_fc(*gnc, kiter, amatsln);
  if (*insto > 0 && sto) sto_fc(*sto, kiter, xold, x, njasln, amatsln, idxglo, rhs);
  if (*incsub > 0 && csub) csub_fc(*csub, kiter, xold, x, njasln, amatsln, idxglo, rhs);
  if (*inmvr > 0 && mvr) mvr_fc(*mvr);
  for (auto& p : packages) p->bnd_fc(rhs, ia, idxglo, amatsln);

  // Newton terms, once every package term is in the matrix.
  if (*innpf > 0 && npf && inwt != 0) npf_fn(*npf, kiter, njasln, amatsln, idxglo, rhs, x);
  if (*ingnc > 0 && gnc && inwt != 0 && npf.package()) {
    const std::string& path = npf.package()->memoryPath;
    Array1<double> condsat;
    Array1<int> icelltype;
    mem_setptr(condsat, "CONDSAT", path);
    mem_setptr(icelltype, "ICELLTYPE", path);
    gnc_fn(*gnc, kiter, njasln, amatsln, condsat, nullptr, npf_int("IVARCV"), &icelltype, &icelltype);
  }
  if (*insto > 0 && sto && inwtsto != 0) sto_fn(*sto, kiter, xold, x, njasln, amatsln, idxglo, rhs);
  if (*incsub > 0 && csub && inwtcsub != 0) csub_fn(*csub, kiter, xold, x, njasln, amatsln, idxglo, rhs);
  for (auto& p : packages) {
    const int inwtpak = inwtflag == 1 ? *p->inewton : inwtflag;
    if (inwtpak != 0) p->bnd_fn(rhs, ia, idxglo, amatsln);
  }
}

void GwfModelType::nummodel_cc(int innertot, int kiter, int iend, int& icnvgmod, std::string& cpak, int& ipak,
                               double& dpak) {
  if (*inmvr > 0 && mvr) mvr_cc(*mvr, innertot, kiter, iend, icnvgmod, cpak, ipak, dpak);
  if (*incsub > 0 && csub) csub_cc(*csub, innertot, kiter, iend, icnvgmod, nodes(), x, xold, cpak, ipak, dpak);
  for (auto& p : packages) p->bnd_cc(innertot, kiter, iend, icnvgmod, cpak, ipak, dpak);
}

void GwfModelType::nummodel_ptcchk(int& iptc) {
  iptc = 0;
  if (*iss > 0) iptc = *inewton > 0 ? *inewton : newton_of(npf.package());
}

void GwfModelType::nummodel_ptc(int, int, int, const Array1<int>& iasln, const Array1<int>&, const Array1<double>& xsln,
                                const Array1<double>& rhssln, const Array1<double>& amatsln, int& iptc, double& ptcf) {
  if (*iss <= 0) return;
  const int inwt = *inewton > 0 ? *inewton : newton_of(npf.package());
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
  if (*inewton == 0 || *inewtonur == 0) return;
  if (*innpf > 0 && npf) npf_nur(*npf, neqmod, xmod, xtemp, dx, inewtonur_flag, dxmax, locmax);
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
  int iasym_model = 0;
  if (*innpf > 0 && npf.package()) {
    if (*npf.package()->iasym != 0) iasym_model = 1;
    if (npf_int("IXT3D") != 0) iasym_model = 1;
  }
  if (*ingnc > 0 && gnc.package() && *gnc.package()->iasym != 0) iasym_model = 1;
  for (auto& p : packages)
    if (*p->iasym != 0) iasym_model = 1;
  return iasym_model;
}

// ---- flows, budget, output ------------------------------------------------------------------

void GwfModelType::nummodel_cq(int, int isuppress_output) {
  for (double& q : flowja) q = 0.0;
  if (*innpf > 0 && npf) npf_cq(*npf, x, flowja);
  if (*inbuy > 0 && buy) buy_cq(*buy, x, flowja);
  if (*inhfb > 0 && hfb) hfb_cq(*hfb, x, flowja);
  if (*ingnc > 0 && gnc) gnc_cq(*gnc, flowja);
  if (*insto > 0 && sto) sto_cq(*sto, flowja, x, xold);
  if (*incsub > 0 && csub) csub_cq(*csub, nodes(), x, xold, isuppress_output, flowja);
  for (auto& p : packages) {
    // The coefficients follow the final heads; the mover keeps what it was given.
    p->bnd_cf(false);
    if (*inbuy > 0 && buy) buy_cf_bnd(*buy, *p, x);
    p->bnd_cq(x, flowja);
  }
}

void GwfModelType::nummodel_bd(int icnvg_in, int isuppress_output) {
  sparse_csr_diagsum(std::span<const int>(ia.data(), static_cast<std::size_t>(ia.size())),
                     std::span<double>(flowja.data(), static_cast<std::size_t>(flowja.size())));
  *icnvg = icnvg_in;
  budget.budget_reset();
  if (*insto > 0 && sto) sto_bd(*sto, isuppress_output, budget);
  if (*incsub > 0 && csub) csub_bd(*csub, isuppress_output, budget);
  if (*inmvr > 0 && mvr) mvr_bd(*mvr);
  for (auto& p : packages) p->bnd_bd(budget);
  if (*innpf > 0 && npf && npf_int("ICALCSPDIS") != 0) npf_calc_spdis(*npf, flowja);
}

void GwfModelType::nummodel_bdentry(double ratin, double ratout, std::string_view budtxt, std::string_view rowlabel) {
  const std::array<std::array<double, 2>, 1> rates{{{ratin, ratout}}};
  const std::array<std::string, 1> texts{std::string(budtxt)};
  budget.budget_add_multi(rates, *tdis().DELT, texts, std::nullopt, rowlabel);
}

void GwfModelType::model_ot() {
  int idvsave = 0, idvprint = 0, icbcfl = 0, icbcun = 0, ibudfl = 0, ipflag = 0;
  const auto& t = tdis();
  if (oc) {
    const bool endofperiod = t.ENDOFPERIOD && *t.ENDOFPERIOD;
    if (oc_save(*oc, "HEAD")) idvsave = 1;
    if (oc_save(*oc, "BUDGET")) icbcfl = 1;
    icbcun = oc_save_unit(*oc, "BUDGET");
    ibudfl = oc_set_print_flag(*oc, "BUDGET", *icnvg, endofperiod) ? 1 : 0;
    idvprint = oc_set_print_flag(*oc, "HEAD", *icnvg, endofperiod) ? 1 : 0;
  }
  gwf_bd_obs();
  gwf_ot_flow(icbcfl, ibudfl, icbcun);
  gwf_ot_dv(idvsave, idvprint, ipflag);
  gwf_ot_bdsummary(ibudfl, ipflag);
  if (ipflag == 1) tdis_ot(*iout);
  if (*icnvg == 0) {
    unit_write(*iout, " ");
    unit_write(*iout, "         ****FAILED TO MEET SOLVER CONVERGENCE CRITERIA IN TIME STEP " + itoa(*t.KSTP) +
                          " OF STRESS PERIOD " + itoa(*t.KPER) + "****");
  }
}

void GwfModelType::gwf_bd_obs() {
  if (obs) {
    gwf_obs_bd(*obs);
    obs_ot(*obs);
  }
  if (*incsub > 0 && csub) {
    csub_bd_obs(*csub);
    csub_ot_obs(*csub);
  }
  for (auto& p : packages) {
    p->bnd_bd_obs();
    p->bnd_ot_obs();
  }
}

void GwfModelType::gwf_ot_flow(int icbcfl, int ibudfl, int icbcun) {
  // Saving: storage, intercell flows, compaction, then the stress packages, in this order in
  // the model's budget file.
  if (*insto > 0 && sto) sto_save_model_flows(*sto, icbcfl, icbcun);
  if (*innpf > 0 && npf) npf_save_model_flows(*npf, flowja, icbcfl, icbcun);
  if (*incsub > 0 && csub) csub_save_model_flows(*csub, icbcfl, icbcun);
  for (auto& p : packages) p->bnd_ot_model_flows(icbcfl, 0, icbcun);
  for (auto& p : packages) p->bnd_ot_package_flows(icbcfl, 0);
  if (*inmvr > 0 && mvr) mvr_ot_save_flows(*mvr, icbcfl, ibudfl);
  // Printing.
  if (*innpf > 0 && npf) npf_print_model_flows(*npf, ibudfl, flowja);
  if (*ingnc > 0 && gnc) gnc_ot(*gnc, ibudfl);
  for (auto& p : packages) p->bnd_ot_model_flows(icbcfl, ibudfl, 0);
  for (auto& p : packages) p->bnd_ot_package_flows(0, ibudfl);
  if (*inmvr > 0 && mvr) mvr_ot_print_flows(*mvr, icbcfl, ibudfl);
}

void GwfModelType::gwf_ot_dv(int idvsave, int idvprint, int& ipflag) {
  if (*incsub > 0 && csub) csub_ot_dv(*csub, idvsave, idvprint);
  if (*inbuy > 0 && buy) buy_ot_dv(*buy, idvsave);
  for (auto& p : packages) p->bnd_ot_dv(idvsave, idvprint);
  if (oc) oc_ot(*oc, ipflag);
}

void GwfModelType::gwf_ot_bdsummary(int ibudfl, int& ipflag) {
  if (ibudfl == 0) return;
  ipflag = 1;
  const int kstp = *tdis().KSTP, kper = *tdis().KPER;
  for (auto& p : packages) p->bnd_ot_bdsummary(kstp, kper, *iout);
  if (*inmvr > 0 && mvr) mvr_ot_bdsummary(*mvr);
  budget.budget_ot(kstp, kper, *iout);
}

void GwfModelType::model_fp() {
  if (*incsub > 0 && csub) csub_fp(*csub);
}

void GwfModelType::model_da() {
  // Every part releases its storage here, whether or not its file was given; the objects
  // themselves live until the model is destroyed, after every deallocation phase of the run.
  if (dis) dis->dis_da();
  if (ic) ic_da(*ic);
  if (npf) npf_da(*npf);
  if (xt3d) xt3d_da(*xt3d);
  if (buy) buy_da(*buy);
  if (gnc) gnc_da(*gnc);
  if (sto) sto_da(*sto);
  if (csub) csub_da(*csub);
  budget.budget_da();
  if (hfb) hfb_da(*hfb);
  if (mvr) mvr_da(*mvr);
  if (oc) oc_da(*oc);
  if (obs) gwf_obs_da(*obs);
  for (auto& p : packages) p->bnd_da();
  for (int** p : {&inic, &inoc, &innpf, &inbuy, &insto, &incsub, &inmvr, &inhfb, &ingnc, &inobs, &iss, &inewtonur})
    mem_deallocate(*p);
  NumericalModelType::model_da();
}

}  // namespace qv
