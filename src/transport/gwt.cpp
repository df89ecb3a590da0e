#include "transport/gwt.hpp"

#include <array>
#include <span>
#include <utility>

#include "boundary/api.hpp"
#include "boundary/bnd.hpp"
#include "discretization/dis.hpp"
#include "discretization/dis_base.hpp"
#include "discretization/disu.hpp"
#include "discretization/disv.hpp"
#include "model/name_file.hpp"
#include "simulation/lists.hpp"
#include "simulation/sim_control.hpp"
#include "simulation/tdis.hpp"
#include "transport/gwt_adv.hpp"
#include "transport/gwt_dsp.hpp"
#include "transport/gwt_fmi.hpp"
#include "transport/gwt_ic.hpp"
#include "transport/gwt_mst.hpp"
#include "transport/gwt_oc.hpp"
#include "transport/gwt_ssm.hpp"
#include "utilities/constants.hpp"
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
constexpr std::array<const char*, 10> kSingleInstance = {"DIS6", "DISU6", "DISV6", "IC6", "MST6",
                                                         "ADV6", "DSP6",  "SSM6",  "OC6", "OBS6"};

GwtPackageEntry single() {
  return GwtPackageEntry{false, {}};
}
GwtPackageEntry stress() {
  return GwtPackageEntry{true, {}};
}

}  // namespace

// ---- package types and factory --------------------------------------------------------------

const std::vector<std::string>& gwt_package_types() {
  static const std::vector<std::string> codes = [] {
    // Row numbers fix the order in which stress packages are created.
    const std::pair<int, const char*> rows[] = {{1, "DIS6"},  {2, "DISV6"}, {3, "DISU6"}, {4, "IC6"},   {5, "MST6"},
                                                {6, "ADV6"},  {7, "DSP6"},  {8, "SSM6"},  {10, "CNC6"}, {11, "OC6"},
                                                {12, "OBS6"}, {13, "FMI6"}, {14, "SRC6"}, {15, "IST6"}, {16, "LKT6"},
                                                {17, "SFT6"}, {18, "MWT6"}, {19, "UZT6"}, {20, "MVT6"}, {21, "API6"}};
    std::vector<std::string> c(NIUNIT, std::string(5, ' '));
    for (const auto& [row, code] : rows) c[static_cast<std::size_t>(row - 1)] = fixed_len(code, 5);
    return c;
  }();
  return codes;
}

GwtPackageEntry gwt_stress_entry(GwtStressCreator create) {
  return GwtPackageEntry{true, [create](GwtModelType& model, const GwtPackageSpec& spec) {
                           std::unique_ptr<BndType> p;
                           create(p, spec.ipakid, spec.ipaknum, spec.inunit, spec.iout, model.name, spec.pakname);
                           if (!p) return;
                           // A transport model has no cell types: its packages look for none.
                           p->npf_path.clear();
                           model.gwt_append_package(std::move(p));
                         }};
}

void gwt_package_factory_fill(GwtPackageFactory& f) {
  // Every package type of the transport model once, in the order of the package-type table. A
  // type whose package is not built yet has no creator: a name file listing it ends the run
  // with an input error naming the name file.
  f.clear();
  f["DIS6"] = {false,
               [](GwtModelType& m, const GwtPackageSpec& s) { gwfdis_cr(m.dis_owner, m.name, s.inunit, s.iout); }};
  f["DISV6"] = {false,
                [](GwtModelType& m, const GwtPackageSpec& s) { disv_cr(m.dis_owner, m.name, s.inunit, s.iout); }};
  f["DISU6"] = {false,
                [](GwtModelType& m, const GwtPackageSpec& s) { disu_cr(m.dis_owner, m.name, s.inunit, s.iout); }};
  f["IC6"] = {false,
              [](GwtModelType& m, const GwtPackageSpec& s) { gwt_ic_cr(m.ic, m.name, s.inunit, s.iout, m.dis); }};
  f["MST6"] = {false,
               [](GwtModelType& m, const GwtPackageSpec& s) { mst_cr(m.mst, m.name, s.inunit, s.iout, m.fmi.get()); }};
  f["ADV6"] = {false,
               [](GwtModelType& m, const GwtPackageSpec& s) { adv_cr(m.adv, m.name, s.inunit, s.iout, m.fmi.get()); }};
  f["DSP6"] = {false,
               [](GwtModelType& m, const GwtPackageSpec& s) { dsp_cr(m.dsp, m.name, s.inunit, s.iout, m.fmi.get()); }};
  f["SSM6"] = {false,
               [](GwtModelType& m, const GwtPackageSpec& s) { ssm_cr(m.ssm, m.name, s.inunit, s.iout, m.fmi.get()); }};
  f["CNC6"] = stress();
  f["OC6"] = {false, [](GwtModelType& m, const GwtPackageSpec& s) { m.oc = gwt_oc_cr(m.name, s.inunit, s.iout); }};
  f["OBS6"] = single();
  f["FMI6"] = {false, [](GwtModelType& m, const GwtPackageSpec& s) { fmi_cr(m.fmi, m.name, s.inunit, s.iout); }};
  f["SRC6"] = stress();
  f["IST6"] = stress();
  f["LKT6"] = stress();
  f["SFT6"] = stress();
  f["MWT6"] = stress();
  f["UZT6"] = stress();
  f["MVT6"] = single();
  f["API6"] = gwt_stress_entry(api_cr);
}

GwtPackageFactory& gwt_package_factory() {
  static GwtPackageFactory f = [] {
    GwtPackageFactory t;
    gwt_package_factory_fill(t);
    return t;
  }();
  return f;
}

// ---- creation -------------------------------------------------------------------------------

void gwt_cr(const std::string& filename, int id, const std::string& modelname) {
  auto owned = std::make_unique<GwtModelType>();
  GwtModelType* model = owned.get();
  model->memoryPath = create_mem_path(modelname);
  model->model_allocate_scalars(modelname);
  model_add_to_list(model_list(), std::move(owned));
  model->gwt_create(filename, id, modelname);
}

GwtModelType::GwtModelType() = default;
GwtModelType::~GwtModelType() = default;

void GwtModelType::model_allocate_scalars(std::string_view modelname) {
  NumericalModelType::model_allocate_scalars(modelname);
  mem_allocate(inic, "INIC", memoryPath);
  mem_allocate(infmi, "INFMI", memoryPath);
  mem_allocate(inmvt, "INMVT", memoryPath);
  mem_allocate(inmst, "INMST", memoryPath);
  mem_allocate(inadv, "INADV", memoryPath);
  mem_allocate(indsp, "INDSP", memoryPath);
  mem_allocate(inssm, "INSSM", memoryPath);
  mem_allocate(inoc, "INOC", memoryPath);
  mem_allocate(inobs, "INOBS", memoryPath);
  for (int* p : {inic, infmi, inmvt, inmst, inadv, indsp, inssm, inoc, inobs}) *p = 0;
}

void GwtModelType::gwt_create(const std::string& filename_in, int id_in, const std::string& modelname) {
  filename = trim(filename_in);
  name = fixed_len(modelname, 16);
  macronym = "GWT";
  *id = id_in;

  // The name file's reader lives for the creation only.
  NameFileType nf;
  nf.namefile_read(filename, 0);
  nf.namefile_init_iunit(NIUNIT, gwt_package_types());
  nf.namefile_open_listfile(*iout);
  banner_write(*iout, "GROUNDWATER TRANSPORT MODEL (GWT)");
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
  nf.namefile_get_unitnumber("FMI6", *infmi, 1);
  nf.namefile_get_unitnumber("MVT6", *inmvt, 1);
  nf.namefile_get_unitnumber("MST6", *inmst, 1);
  nf.namefile_get_unitnumber("ADV6", *inadv, 1);
  nf.namefile_get_unitnumber("DSP6", *indsp, 1);
  nf.namefile_get_unitnumber("SSM6", *inssm, 1);
  nf.namefile_get_unitnumber("OC6", *inoc, 1);
  nf.namefile_get_unitnumber("OBS6", *inobs, 1);
  gwt_ftype_check(nf, indis);

  create_builtin(distype, indis);
  dis = dis_owner.get();
  budget_cr(budget, name);
  for (const auto& [ftype, unit] : std::initializer_list<std::pair<const char*, int>>{{"IC6", *inic},
                                                                                      {"FMI6", *infmi},
                                                                                      {"MST6", *inmst},
                                                                                      {"ADV6", *inadv},
                                                                                      {"DSP6", *indsp},
                                                                                      {"SSM6", *inssm},
                                                                                      {"MVT6", *inmvt},
                                                                                      {"OC6", *inoc},
                                                                                      {"OBS6", *inobs}}) {
    create_builtin(ftype, unit);
  }
  create_stress_packages(nf);
}

void GwtModelType::read_options(const std::vector<std::string>& opts) {
  if (opts.empty()) return;
  unit_write(*iout, " NAMEFILE OPTIONS:");
  for (const auto& line : opts) {
    const auto w = namefile_words(line);
    const std::string key = w.empty() ? std::string() : upper(w[0]);
    if (key == "PRINT_INPUT") {
      *iprpak = 1;
      unit_write(*iout, "    STRESS PACKAGE INPUT WILL BE PRINTED FOR ALL MODEL STRESS PACKAGES");
    } else if (key == "PRINT_FLOWS") {
      *iprflow = 1;
      unit_write(*iout, "    PACKAGE FLOWS WILL BE PRINTED FOR ALL MODEL PACKAGES");
    } else if (key == "SAVE_FLOWS") {
      *ipakcb = -1;
      unit_write(*iout, "    FLOWS WILL BE SAVED TO BUDGET FILE SPECIFIED IN OUTPUT CONTROL");
    } else {
      sim_store_error("UNKNOWN GWT NAMEFILE (" + trim(filename) + ") OPTION: " + trim(line), true);
    }
  }
}

void GwtModelType::gwt_ftype_check(NameFileType& namefile_obj, int indis) {
  if (*inic == 0) sim_store_error(" ERROR. INITIAL CONDITIONS (IC6) PACKAGE NOT SPECIFIED.");
  if (indis == 0) sim_store_error(" ERROR. DISCRETIZATION (DIS6 or DISU6) PACKAGE NOT SPECIFIED.");
  if (*inmst == 0) sim_store_error(" ERROR. MASS STORAGE AND TRANSFER (MST6) PACKAGE NOT SPECIFIED.");
  if (sim_count_errors() > 0) sim_store_error(" ERROR. REQUIRED PACKAGE(S) NOT SPECIFIED.");
  for (const char* t : kSingleInstance) {
    int iu = 0;
    namefile_obj.namefile_get_unitnumber(t, iu, 0);
    if (iu > 0) sim_store_error(" DUPLICATE ENTRIES FOR FTYPE " + std::string(t) + " NOT ALLOWED FOR GWT MODEL.");
  }
  if (sim_count_errors() > 0) sim_store_error("ERROR OCCURRED WHILE READING FILE: " + trim(filename), true);
}

void GwtModelType::not_available(std::string_view ftype) {
  sim_store_error("Package type not available in this version of the program: " + rtrim(ftype));
  sim_store_error_filename(filename, true);
  util_stop_with_code(2);  // not reached: the terminating store ends the run
}

void GwtModelType::create_builtin(std::string_view ftype, int inunit) {
  const auto& f = gwt_package_factory();
  const auto it = f.find(rtrim(ftype));
  if (it == f.end() || !it->second.create) {
    if (inunit > 0) not_available(ftype);
    return;
  }
  it->second.create(*this, GwtPackageSpec{rtrim(ftype), 0, 0, inunit, *iout, ""});
}

void GwtModelType::create_stress_packages(NameFileType& nf) {
  const auto& codes = gwt_package_types();
  int ipakid = 1;
  for (int irow = 1; irow <= NIUNIT; ++irow) {
    int ipaknum = 1;
    const int nval = nf.namefile_get_nval_for_row(irow);
    for (int j = 1; j <= nval; ++j) {
      const int unit = nf.namefile_get_unitnumber_rowcol(irow, j);
      std::string pakname;
      nf.namefile_get_pakname(irow, j, pakname);
      gwt_package_create(codes[static_cast<std::size_t>(irow - 1)], ipakid, ipaknum, pakname, unit, *iout);
      ++ipakid;
      ++ipaknum;
    }
  }
}

void GwtModelType::gwt_package_create(std::string_view filtyp, int ipakid, int ipaknum, std::string_view pakname,
                                      int unit, int iout_model) {
  const std::string ftype = rtrim(filtyp);
  const auto& f = gwt_package_factory();
  const auto it = f.find(ftype);
  // Only stress packages come here; another type left in the table is a second FMI6 or MVT6.
  if (it == f.end() || !it->second.stress) {
    sim_store_error(" Invalid package type: " + fixed_len(ftype, 5), true);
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
  it->second.create(*this, GwtPackageSpec{ftype, ipakid, ipaknum, unit, iout_model, std::string(pakname)});
  if (bndlist.list_count() != before + 1) {
    sim_store_error("Programming error: the creator of " + ftype + " did not add one package.", true);
  }
}

void GwtModelType::gwt_append_package(std::unique_ptr<BndType> package) {
  bnd_add_to_list(bndlist, package.get());
  packages.push_back(std::move(package));
}

// ---- define, connections, allocate and read, read and prepare --------------------------------

void GwtModelType::model_df() {
  dis->dis_df();
  fmi->fmi_df(*dis, *inssm);
  if (*indsp > 0) dsp->dsp_df(*dis);
  if (*inssm > 0) ssm->ssm_df();
  oc->oc_df();
  budget.budget_df(NIUNIT, "MASS", "M");
  *neq = *dis->nodes;
  *nja = *dis->nja;
  ia = dis->con->ia;
  ja = dis->con->ja;
  nummodel_allocate_arrays();
  for (auto& p : packages) p->bnd_df(*neq, dis);
}

void GwtModelType::nummodel_ac(SparseMatrix& sparse) {
  dis->dis_ac(*moffset, sparse);
  if (*indsp > 0) dsp->dsp_ac(*moffset, sparse);
  for (auto& p : packages) p->bnd_ac(*moffset, sparse);
}

void GwtModelType::nummodel_mc(const Array1<int>& iasln, const Array1<int>& jasln) {
  dis->dis_mc(*moffset, idxglo, iasln, jasln);
  if (*indsp > 0) dsp->dsp_mc(*moffset, iasln, jasln);
  for (auto& p : packages) p->bnd_mc(*moffset, iasln, jasln);
}

void GwtModelType::model_ar() {
  fmi->fmi_ar(ibound);
  if (*inic > 0) ic->ic_ar(x);
  if (*inmst > 0) mst->mst_ar(*dis, ibound);
  if (*inadv > 0) adv->adv_ar(*dis, ibound);
  if (*indsp > 0) dsp->dsp_ar(ibound, mst->porosity);
  if (*inssm > 0) ssm->ssm_ar(*dis, ibound, x);
  oc->gwt_oc_ar(&x, dis, DHNOFLO);
  for (auto& p : packages) {
    p->bnd_set_pointers(dis->nodes, ibound, x, xold, flowja);
    p->bnd_ar();
  }
}

void GwtModelType::model_rp() {
  fmi->fmi_rp(*inmvt);
  if (!tdis().READNEWDATA || !*tdis().READNEWDATA) return;
  if (*inoc > 0) oc->oc_rp();
  for (auto& p : packages) {
    p->bnd_rp();
    p->bnd_rp_obs();
  }
}

// ---- time step ------------------------------------------------------------------------------

void GwtModelType::nummodel_ad() {
  const int n = *dis->nodes;
  if (simctl().retry_count == 0) {
    for (int i = 1; i <= n; ++i) xold(i) = ibound(i) != 0 ? x(i) : 0.0;
  } else {
    // A repeated step starts again from the concentrations at the start of the step.
    for (int i = 1; i <= n; ++i) x(i) = xold(i);
  }
  fmi->fmi_ad(x);
  if (*indsp > 0) dsp->dsp_ad();
  if (*inssm > 0) ssm->ssm_ad();
  for (auto& p : packages) {
    p->bnd_ad();
    if (simctl().sim_check > 0) p->bnd_ck();
  }
}

void GwtModelType::nummodel_cf(int) {
  for (auto& p : packages) p->bnd_cf(false);
}

void GwtModelType::nummodel_fc(int kiter, const Array1<double>& amatsln, int njasln, int) {
  fmi->fmi_fc(amatsln, idxglo);
  if (*inmst > 0) mst->mst_fc(*dis->nodes, xold, *nja, njasln, amatsln, idxglo, x, rhs, kiter);
  if (*inadv > 0) adv->adv_fc(*dis->nodes, amatsln, idxglo, x, rhs);
  if (*indsp > 0) dsp->dsp_fc(kiter, *dis->nodes, *nja, njasln, amatsln, idxglo, rhs, x);
  if (*inssm > 0) ssm->ssm_fc(amatsln, idxglo, rhs);
  for (auto& p : packages) p->bnd_fc(rhs, ia, idxglo, amatsln);
}

void GwtModelType::nummodel_cc(int, int, int, int&, std::string&, int&, double&) {
  // The rows are linear: only the transport mover, once built, checks a change of its own.
}

void GwtModelType::nummodel_cq(int, int) {
  for (double& q : flowja) q = 0.0;
  if (*inadv > 0) adv->adv_cq(x, flowja);
  if (*indsp > 0) dsp->dsp_cq(x, flowja);
  if (*inmst > 0) mst->mst_cq(*dis->nodes, x, xold, flowja);
  if (*inssm > 0) ssm->ssm_cq(flowja);
  if (*infmi > 0) fmi->fmi_cq(x, flowja);
  for (auto& p : packages) {
    p->bnd_cf(false);
    p->bnd_cq(x, flowja);
  }
  sparse_csr_diagsum(std::span<const int>(ia.data(), static_cast<std::size_t>(ia.size())),
                     std::span<double>(flowja.data(), static_cast<std::size_t>(flowja.size())));
}

void GwtModelType::nummodel_bd(int icnvg_in, int isuppress_output) {
  *icnvg = icnvg_in;
  budget.budget_reset();
  if (*inmst > 0) mst->mst_bd(isuppress_output, budget);
  if (*inssm > 0) ssm->ssm_bd(isuppress_output, budget);
  if (*infmi > 0) fmi->fmi_bd(isuppress_output, budget);
  for (auto& p : packages) p->bnd_bd(budget);
}

int GwtModelType::nummodel_get_iasym() {
  return *inadv > 0 && *adv->iasym != 0 ? 1 : 0;
}

// ---- output ---------------------------------------------------------------------------------

void GwtModelType::model_ot() {
  const auto& t = tdis();
  const bool endofperiod = t.ENDOFPERIOD && *t.ENDOFPERIOD;
  const int idvsave = oc->oc_save("CONCENTRATION") ? 1 : 0;
  const int icbcfl = oc->oc_save("BUDGET") ? 1 : 0;
  const int icbcun = oc->oc_save_unit("BUDGET");
  const int ibudfl = oc->oc_set_print_flag("BUDGET", *icnvg, endofperiod) ? 1 : 0;
  const int idvprint = oc->oc_set_print_flag("CONCENTRATION", *icnvg, endofperiod) ? 1 : 0;
  int ipflag = 0;
  gwt_bd_obs();
  gwt_ot_flow(icbcfl, ibudfl, icbcun);
  gwt_ot_dv(idvsave, idvprint, ipflag);
  gwt_ot_bdsummary(ibudfl, ipflag);
  if (ipflag == 1) tdis_ot(*iout);
  if (*icnvg == 0) {
    unit_write(*iout, " ");
    unit_write(*iout, "         ****FAILED TO MEET SOLVER CONVERGENCE CRITERIA IN TIME STEP " + itoa(*t.KSTP) +
                          " OF STRESS PERIOD " + itoa(*t.KPER) + "****");
  }
}

void GwtModelType::gwt_bd_obs() {
  for (auto& p : packages) {
    p->bnd_bd_obs();
    p->bnd_ot_obs();
  }
}

void GwtModelType::gwt_ot_flow(int icbcfl, int ibudfl, int icbcun) {
  // Saving: the model's face flows, storage and decay, the flow correction, then the stress
  // packages, in this order in the model's budget file.
  gwt_ot_flowja(*nja, flowja, icbcfl, icbcun);
  if (*inmst > 0) mst->mst_ot_flow(icbcfl, icbcun);
  if (*infmi > 0) fmi->fmi_ot_flow(icbcfl, icbcun);
  if (*inssm > 0) ssm->ssm_ot_flow(icbcfl, 0, icbcun);
  for (auto& p : packages) p->bnd_ot_model_flows(icbcfl, 0, icbcun);
  for (auto& p : packages) p->bnd_ot_package_flows(icbcfl, 0);
  // Printing.
  if (*inssm > 0) ssm->ssm_ot_flow(icbcfl, ibudfl, 0);
  for (auto& p : packages) p->bnd_ot_model_flows(icbcfl, ibudfl, 0);
  for (auto& p : packages) p->bnd_ot_package_flows(0, ibudfl);
}

void GwtModelType::gwt_ot_flowja(int, const Array1<double>& flowja_in, int icbcfl, int icbcun) {
  int ibinun = *ipakcb < 0 ? icbcun : *ipakcb;
  if (icbcfl == 0) ibinun = 0;
  if (ibinun != 0) dis->record_connection_array(flowja_in, ibinun, *iout);
}

void GwtModelType::gwt_ot_dv(int idvsave, int idvprint, int& ipflag) {
  for (auto& p : packages) p->bnd_ot_dv(idvsave, idvprint);
  oc->oc_ot(ipflag);
}

void GwtModelType::gwt_ot_bdsummary(int ibudfl, int& ipflag) {
  if (ibudfl == 0) return;
  ipflag = 1;
  const int kstp = *tdis().KSTP, kper = *tdis().KPER;
  for (auto& p : packages) p->bnd_ot_bdsummary(kstp, kper, *iout);
  budget.budget_ot(kstp, kper, *iout);
}

// ---- deallocation ---------------------------------------------------------------------------

void GwtModelType::model_da() {
  // Every part releases its storage here; the objects live until the model is destroyed,
  // after every deallocation phase of the run.
  if (dis) dis->dis_da();
  if (ic) ic->ic_da();
  if (fmi) fmi->fmi_da();
  if (adv) adv->adv_da();
  if (dsp) dsp->dsp_da();
  if (ssm) ssm->ssm_da();
  if (mst) mst->mst_da();
  budget.budget_da();
  if (oc) oc->oc_da();
  for (auto& p : packages) p->bnd_da();
  for (int** p : {&inic, &infmi, &inadv, &indsp, &inssm, &inmst, &inmvt, &inoc, &inobs}) mem_deallocate(*p);
  NumericalModelType::model_da();
}

}  // namespace qv
