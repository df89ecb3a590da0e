#include "transport/gwt.hpp"

#include <algorithm>
#include <span>
#include <utility>

#include "boundary/api.hpp"
#include "boundary/bnd.hpp"
#include "discretization/dis.hpp"
#include "discretization/dis_base.hpp"
#include "discretization/disu.hpp"
#include "discretization/disv.hpp"
#include "simulation/sim_control.hpp"
#include "simulation/tdis.hpp"
#include "transport/advanced/gwt_apt.hpp"
#include "transport/advanced/gwt_lkt.hpp"
#include "transport/advanced/gwt_mwt.hpp"
#include "transport/advanced/gwt_sft.hpp"
#include "transport/advanced/gwt_uzt.hpp"
#include "transport/gwt_adv.hpp"
#include "transport/gwt_cnc.hpp"
#include "transport/gwt_dsp.hpp"
#include "transport/gwt_fmi.hpp"
#include "transport/gwt_ic.hpp"
#include "transport/gwt_ist.hpp"
#include "transport/gwt_mst.hpp"
#include "transport/gwt_mvt.hpp"
#include "transport/gwt_obs.hpp"
#include "transport/gwt_oc.hpp"
#include "transport/gwt_src.hpp"
#include "transport/gwt_ssm.hpp"
#include "utilities/constants.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/run_limits.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// An advanced transport package: its creator also takes the model's flow-model interface.
using AptCreator = void (*)(std::unique_ptr<BndType>& packobj, int ipakid, int ibcnum, int inunit, int iout,
                            std::string_view name_model, std::string_view pakname, GwtFmiType* fmi);
GwtPackageEntry apt_entry(AptCreator create) {
  return GwtPackageEntry{true, [create](GwtModelType& m, const PackageSpec& s) {
                           std::unique_ptr<BndType> p;
                           create(p, s.ipakid, s.ipaknum, s.inunit, s.iout, m.name, s.pakname, m.fmi.get());
                           m.nummodel_append_package(std::move(p));
                         }};
}

}  // namespace

// ---- package types and factory --------------------------------------------------------------

const std::vector<std::string>& gwt_package_types() {
  static const std::vector<std::string> codes = package_type_codes(
      {{1, "DIS6"},  {2, "DISV6"}, {3, "DISU6"}, {4, "IC6"},   {5, "MST6"},  {6, "ADV6"},  {7, "DSP6"},
       {8, "SSM6"},  {10, "CNC6"}, {11, "OC6"},  {12, "OBS6"}, {13, "FMI6"}, {14, "SRC6"}, {15, "IST6"},
       {16, "LKT6"}, {17, "SFT6"}, {18, "MWT6"}, {19, "UZT6"}, {20, "MVT6"}, {21, "API6"}});
  return codes;
}

GwtPackageEntry gwt_stress_entry(StressCreator create) {
  return stress_entry<GwtModelType>(create);
}

void gwt_package_factory_fill(GwtPackageFactory& f) {
  // Every package type of the transport model once, in the order of the package-type table. A
  // type whose package is not built yet has no creator: a name file listing it ends the run
  // with an input error naming the name file.
  f.clear();
  f["DIS6"] = {false, [](GwtModelType& m, const PackageSpec& s) { gwfdis_cr(m.dis_owner, m.name, s.inunit, s.iout); }};
  f["DISV6"] = {false, [](GwtModelType& m, const PackageSpec& s) { disv_cr(m.dis_owner, m.name, s.inunit, s.iout); }};
  f["DISU6"] = {false, [](GwtModelType& m, const PackageSpec& s) { disu_cr(m.dis_owner, m.name, s.inunit, s.iout); }};
  f["IC6"] = {false, [](GwtModelType& m, const PackageSpec& s) { gwt_ic_cr(m.ic, m.name, s.inunit, s.iout, m.dis); }};
  f["MST6"] = {false,
               [](GwtModelType& m, const PackageSpec& s) { mst_cr(m.mst, m.name, s.inunit, s.iout, m.fmi.get()); }};
  f["ADV6"] = {false,
               [](GwtModelType& m, const PackageSpec& s) { adv_cr(m.adv, m.name, s.inunit, s.iout, m.fmi.get()); }};
  f["DSP6"] = {false,
               [](GwtModelType& m, const PackageSpec& s) { dsp_cr(m.dsp, m.name, s.inunit, s.iout, m.fmi.get()); }};
  f["SSM6"] = {false,
               [](GwtModelType& m, const PackageSpec& s) { ssm_cr(m.ssm, m.name, s.inunit, s.iout, m.fmi.get()); }};
  f["CNC6"] = gwt_stress_entry(cnc_cr);
  f["OC6"] = {false, [](GwtModelType& m, const PackageSpec& s) { m.oc = gwt_oc_cr(m.name, s.inunit, s.iout); }};
  f["OBS6"] = {false, [](GwtModelType& m, const PackageSpec&) { m.obs = gwt_obs_cr(m.inobs); }};
  f["FMI6"] = {false, [](GwtModelType& m, const PackageSpec& s) { fmi_cr(m.fmi, m.name, s.inunit, s.iout); }};
  f["SRC6"] = gwt_stress_entry(src_cr);
  f["IST6"] = {true, [](GwtModelType& m, const PackageSpec& s) {
                 std::unique_ptr<BndType> p;
                 ist_cr(p, s.ipakid, s.ipaknum, s.inunit, s.iout, m.name, s.pakname, m.fmi.get(), m.mst.get());
                 m.nummodel_append_package(std::move(p));
               }};
  f["LKT6"] = apt_entry(lkt_cr);
  f["SFT6"] = apt_entry(sft_cr);
  f["MWT6"] = apt_entry(mwt_cr);
  f["UZT6"] = apt_entry(uzt_cr);
  f["MVT6"] = {false,
               [](GwtModelType& m, const PackageSpec& s) { mvt_cr(m.mvt, m.name, s.inunit, s.iout, m.fmi.get()); }};
  f["API6"] = gwt_stress_entry(api_cr);
}

GwtPackageFactory& gwt_package_factory() {
  static GwtPackageFactory f = package_factory_filled(gwt_package_factory_fill);
  return f;
}

// ---- creation -------------------------------------------------------------------------------

void gwt_cr(const std::string& filename, int id, const std::string& modelname) {
  nummodel_add<GwtModelType>(modelname).gwt_create(filename, id, modelname);
}

GwtModelType::GwtModelType() = default;
GwtModelType::~GwtModelType() = default;

void GwtModelType::model_allocate_scalars(std::string_view modelname) {
  NumericalModelType::model_allocate_scalars(modelname);
  nummodel_add_scalars({{&inic, "INIC"},
                        {&infmi, "INFMI"},
                        {&inmvt, "INMVT"},
                        {&inmst, "INMST"},
                        {&inadv, "INADV"},
                        {&indsp, "INDSP"},
                        {&inssm, "INSSM"},
                        {&inoc, "INOC"},
                        {&inobs, "INOBS"}});
}

void GwtModelType::gwt_create(const std::string& filename_in, int id_in, const std::string& modelname) {
  // The interface is created before the packages that read its flows.
  const ModelDefinition def{"GWT",
                            "GROUNDWATER TRANSPORT MODEL (GWT)",
                            gwt_package_types(),
                            {{"IC6", inic},
                             {"FMI6", infmi},
                             {"MST6", inmst},
                             {"ADV6", inadv},
                             {"DSP6", indsp},
                             {"SSM6", inssm},
                             {"MVT6", inmvt},
                             {"OC6", inoc},
                             {"OBS6", inobs}},
                            {{"IC6", " ERROR. INITIAL CONDITIONS (IC6) PACKAGE NOT SPECIFIED."},
                             {"DIS6", " ERROR. DISCRETIZATION (DIS6 or DISU6) PACKAGE NOT SPECIFIED."},
                             {"MST6", " ERROR. MASS STORAGE AND TRANSFER (MST6) PACKAGE NOT SPECIFIED."}},
                            {"DIS6", "DISU6", "DISV6", "IC6", "MST6", "ADV6", "DSP6", "SSM6", "OC6", "OBS6"},
                            "ERROR OCCURRED WHILE READING FILE: ",
                            "UNKNOWN GWT NAMEFILE (",
                            ") OPTION: "};
  nummodel_create(filename_in, id_in, modelname, def, gwt_package_factory());
}

void GwtModelType::nummodel_append_package(std::unique_ptr<BndType> package) {
  package->npf_path.clear();
  NumericalModelType::nummodel_append_package(std::move(package));
}

// ---- define, connections, allocate and read, read and prepare --------------------------------

void GwtModelType::gwt_set_builtin_rows() {
  namespace ph = builtin_phase;
  // The built-in packages in the order of the model's phases. A package whose place differs in
  // a phase has a second row at that place, its note saying why (the output control and the
  // observations are output objects: the phases call them). The fill comes in three parts
  // around the kept fill: the flow correction, the mover and storage (fc_early, whose
  // right-hand side is kept), advection and dispersion (fc, whose matrix is kept), then the
  // sources (fc_late).
  builtin_rows = {
      // The flow-model interface exists whether or not the name file lists FMI6 (the flows may
      // come from an exchange): it defines itself, reads the flows of every period (new input
      // or not) before any package uses them, prepares, advances and fills always.
      {fmi.get(), nullptr, ph::df_early | ph::ar | ph::rp | ph::ad | ph::fc_early},
      {mvt.get(), inmvt, ph::df | ph::ar | ph::rp | ph::fc_early | ph::cc},
      {ic.get(), inic, ph::ar},
      {mst.get(), inmst, ph::ar | ph::fc_early | ph::bd | ph::save},
      // The flow correction follows storage in the budget file.
      {fmi.get(), infmi, ph::save},
      {adv.get(), inadv, ph::ar | ph::ad | ph::fc | ph::fc_kept | ph::cq},
      {dsp.get(), indsp, ph::df | ph::ac | ph::mc | ph::ar | ph::ad | ph::fc | ph::cq},
      // Storage and decay enter the face flows after advection and dispersion.
      {mst.get(), inmst, ph::cq},
      {ssm.get(), inssm, ph::df | ph::ar | ph::ad | ph::fc_late | ph::cq | ph::bd | ph::save | ph::print},
      // The flow correction's flows and budget entries follow the sources'.
      {fmi.get(), infmi, ph::cq | ph::bd},
      // The transport mover's budget needs every package's flows of the step; its flows and
      // summary follow those of the packages it moves between.
      {mvt.get(), inmvt, ph::bd | ph::save_late | ph::print_late | ph::summary},
  };
}

void GwtModelType::model_df() {
  gwt_set_builtin_rows();
  dis->dis_df();
  fmi->inssm = inssm;
  fmi->inmvt = inmvt;
  fmi->model_file = &filename;
  nummodel_builtin(builtin_phase::df_early, &NumericalPackageType::npkg_df, nummodel_step());
  // What the flow information asks of the name file (an SSM6 package) is that file's fault.
  if (sim_count_errors() > 0) sim_store_error_filename(filename, true);
  gwt_warn_zero_flows();
  nummodel_builtin(builtin_phase::df, &NumericalPackageType::npkg_df, nummodel_step());
  oc->oc_df();
  budget.budget_df(NIUNIT, "MASS", "M");
  nummodel_df_rows();
  if (obs) obs->obs_df(*iout, name, "GWT", dis);
}

void GwtModelType::gwt_warn_zero_flows() {
  if (!*fmi->flows_from_file || *fmi->iubud != 0) return;
  std::vector<std::string> users;
  if (*inadv > 0) users.push_back("ADV6");
  if (*inssm > 0) users.push_back("SSM6");
  for (const auto& p : packages) {
    if (dynamic_cast<const GwtAptType*>(p.get())) users.push_back(trim(p->filtyp) + "6 " + trim(p->packName));
  }
  if (users.empty()) return;
  std::string list;
  for (std::size_t i = 0; i < users.size(); ++i)
    list += (i == 0 ? "" : i + 1 == users.size() ? " AND " : ", ") + users[i];
  sim_store_warning("TRANSPORT MODEL " + trim(name) +
                    " HAS NO GWF6-GWT6 EXCHANGE AND NO GWFBUDGET FILE IN FMI6: " + "FLOWS ARE ASSUMED TO BE ZERO, SO " +
                    list + (users.size() == 1 ? " HAS" : " HAVE") + " NO FLOWS TO USE.");
}

void GwtModelType::nummodel_ac(SparseMatrix& sparse) {
  dis->dis_ac(*moffset, sparse);
  ModelStep step = nummodel_step();
  step.sparse = &sparse;
  nummodel_builtin(builtin_phase::ac, &NumericalPackageType::npkg_ac, step);
  for (auto& p : packages) p->bnd_ac(*moffset, sparse);
}

void GwtModelType::nummodel_mc(const Array1<int>& iasln, const Array1<int>& jasln) {
  dis->dis_mc(*moffset, idxglo, iasln, jasln);
  ModelStep step = nummodel_step();
  step.iasln = iasln;
  step.jasln = jasln;
  nummodel_builtin(builtin_phase::mc, &NumericalPackageType::npkg_mc, step);
  for (auto& p : packages) p->bnd_mc(*moffset, iasln, jasln);
}

void GwtModelType::model_ar() {
  // Dispersion takes the storage package's porosity when it allocates.
  if (dsp) dsp->mst = mst.get();
  nummodel_builtin(builtin_phase::ar, &NumericalPackageType::npkg_ar, nummodel_step());
  oc->gwt_oc_ar(&x, dis, DHNOFLO);
  for (auto& p : packages) {
    ActivityScope in_package(nullptr, nullptr, nullptr, p->packName.c_str(), p->input_unit());
    p->bnd_set_pointers(dis->nodes, ibound, x, xold, flowja);
    p->bnd_ar();
  }
  // The observations are an output object, not a package of the base: the model calls them.
  if (*inobs > 0 && obs) obs->gwt_obs_ar(&x, &flowja);
  nummodel_mark_step_roles();
}

void GwtModelType::model_rp() {
  nummodel_builtin(builtin_phase::rp, &NumericalPackageType::npkg_rp, nummodel_step());
  if (!tdis().READNEWDATA || !*tdis().READNEWDATA) return;
  // The output control is an output object, not a package of the base: the model calls it.
  if (*inoc > 0) oc->oc_rp();
  // Every CNC package releases last period's marks before any of them reads its new list, so
  // the already-constant check sees only the lists in force for the new period and a cell may
  // pass from one CNC package to another between two periods.
  for (auto& p : packages) {
    if (auto* cnc = dynamic_cast<GwtCncType*>(p.get())) cnc->cnc_release_marks();
  }
  for (auto& p : packages) {
    ActivityScope in_package(nullptr, nullptr, nullptr, p->packName.c_str(), p->input_unit());
    p->bnd_rp();
    p->bnd_rp_obs();
  }
}

// ---- time step ------------------------------------------------------------------------------

void GwtModelType::nummodel_ad() {
  const int n = *dis->nodes;
  if (simctl().retry_count == 0 || x_start_.size() != static_cast<std::size_t>(n)) {
    for (int i = 1; i <= n; ++i) xold(i) = ibound(i) != 0 ? x(i) : 0.0;
    x_start_.assign(x.begin(), x.begin() + n);
    ibound_start_.assign(ibound.begin(), ibound.begin() + n);
  } else {
    // A repeated step starts again from the concentrations and IBOUND at the start of the
    // step: XOLD holds 0 for inactive cells, where X held the dry mark.
    for (int i = 1; i <= n; ++i) {
      x(i) = x_start_[static_cast<std::size_t>(i - 1)];
      ibound(i) = ibound_start_[static_cast<std::size_t>(i - 1)];
    }
  }
  kept_fill_.clear();
  fill_promised_ = false;
  fill_as_left_ = false;
  late_known_ = false;
  nummodel_builtin(builtin_phase::ad, &NumericalPackageType::npkg_ad, nummodel_step());
  nummodel_packages_ad();
  if (obs) obs->obs_ad();
}

void GwtModelType::nummodel_cf(int) {
  for (auto& p : packages) {
    ActivityScope in_package(nullptr, nullptr, nullptr, p->packName.c_str(), p->input_unit());
    p->bnd_cf(false);
  }
}

bool GwtModelType::gwt_fill_keepable() const {
  return *inmvt == 0 && (*inmst == 0 || (*mst->idcy == 0 && *mst->isrb == 0)) && (*indsp == 0 || *dsp->ixt3d == 0);
}

void GwtModelType::nummodel_fc(int kiter, const Array1<double>& amatsln, int njasln, int) {
  ModelStep step = nummodel_step(kiter);
  step.amatsln = amatsln;
  step.njasln = njasln;
  const bool promised = fill_promised_;
  const bool as_left = fill_as_left_;
  fill_promised_ = fill_as_left_ = false;
  // Whether the rows are blank matters only to a fill that is kept or may be kept.
  const bool keepable = gwt_fill_keepable();
  const bool blank =
      promised || ((kept_fill_.kept() || keepable) && GwtKeptFill::rows_blank(*dis->nodes, ia, idxglo, amatsln, rhs));
  if (blank && kept_fill_.kept()) {
    if (as_left && gwt_late_diagonals()) {
      // Only the diagonals the later terms add to differ from the kept bits.
      kept_fill_.restore_at(late_diagonals_, idxglo, amatsln, rhs);
    } else {
      kept_fill_.restore(idxglo, amatsln, rhs);
    }
    // The kept fill lacks only the terms that follow the iterate (advection's TVD correction).
    ModelStep kept = step;
    kept.kept_fill = 1;
    nummodel_builtin(builtin_phase::fc_kept, &NumericalPackageType::npkg_fc, kept);
  } else {
    const bool keep = blank && keepable;
    nummodel_builtin(builtin_phase::fc_early, &NumericalPackageType::npkg_fc, step);
    if (keep) kept_fill_.keep_rhs(*dis->nodes, rhs);
    nummodel_builtin(builtin_phase::fc, &NumericalPackageType::npkg_fc, step);
    if (keep) kept_fill_.keep_matrix(*nja, idxglo, amatsln);
  }
  nummodel_builtin(builtin_phase::fc_late, &NumericalPackageType::npkg_fc, step);
  for (auto& p : packages) {
    ActivityScope in_package(nullptr, nullptr, nullptr, p->packName.c_str(), p->input_unit());
    p->bnd_fc(rhs, ia, idxglo, amatsln);
  }
}

bool GwtModelType::gwt_late_diagonals() {
  if (late_known_) return true;
  // The terms after the kept part: source-sink mixing, then the stress packages.
  const std::vector<int>* ssm_positions = nullptr;
  if (*inssm > 0 && !ssm->ssm_fc_diagonals(ssm_positions)) return false;
  std::vector<int> cells;
  for (auto& p : packages)
    if (!p->bnd_fc_diagonal_cells(cells)) return false;
  late_diagonals_.clear();
  if (ssm_positions) late_diagonals_ = *ssm_positions;
  for (int n : cells) late_diagonals_.push_back(idxglo(ia(n)));
  late_known_ = true;
  return true;
}

bool GwtModelType::nummodel_fill_overwrites(int& first, int& count, int& rfirst, int& rcount, bool as_filled) {
  fill_promised_ = kept_fill_.block(first, count, rcount);
  fill_as_left_ = fill_promised_ && as_filled;
  rfirst = *moffset + 1;
  return fill_promised_;
}

void GwtModelType::nummodel_cc(int innertot, int kiter, int iend, int& icnvgmod, std::string& cpak, int& ipak,
                               double& dpak) {
  // The rows are linear: only the transport mover checks a change of its own.
  nummodel_builtin(builtin_phase::cc, &NumericalPackageType::npkg_cc,
                   nummodel_cc_step(innertot, kiter, iend, icnvgmod, cpak, ipak, dpak));
}

void GwtModelType::nummodel_cq(int, int isuppress_output) {
  for (double& q : flowja) q = 0.0;
  ModelStep step = nummodel_step();
  step.isuppress_output = isuppress_output;
  // The face flows of advection and dispersion are most of this phase's work, and only the
  // budget file's FLOWJA record, the model's observations and the fixed-value packages' rates
  // read them. A step that writes no such record in a model without observations forms the
  // fixed-value cells' rows alone; the other rows' entries then hold only the cells' own rates.
  const bool every_row = gwt_flowja_unit(oc->oc_save("BUDGET") ? 1 : 0, oc->oc_save_unit("BUDGET")) != 0 || *inobs > 0;
  if (!every_row) {
    face_flow_rows_.clear();
    for (auto& p : packages)
      if (p->bnd_cq_reads_face_flows()) p->bnd_entry_cells(face_flow_rows_);
    std::sort(face_flow_rows_.begin(), face_flow_rows_.end());
    face_flow_rows_.erase(std::unique(face_flow_rows_.begin(), face_flow_rows_.end()), face_flow_rows_.end());
    step.flow_rows = &face_flow_rows_;
  }
  nummodel_builtin(builtin_phase::cq, &NumericalPackageType::npkg_cq, step);
  for (auto& p : packages) {
    ActivityScope in_package(nullptr, nullptr, nullptr, p->packName.c_str(), p->input_unit());
    p->bnd_cf(false);
    p->bnd_cq(x, flowja);
  }
  // Each formed row's own entry sums its connections.
  const std::span<const int> rows_ia(ia.data(), static_cast<std::size_t>(ia.size()));
  const std::span<double> all(flowja.data(), static_cast<std::size_t>(flowja.size()));
  if (every_row) {
    sparse_csr_diagsum(rows_ia, all);
  } else {
    sparse_csr_diagsum(rows_ia, face_flow_rows_, all);
  }
}

void GwtModelType::nummodel_bd(int icnvg_in, int isuppress_output) {
  *icnvg = icnvg_in;
  budget.budget_reset();
  ModelStep step = nummodel_step();
  step.isuppress_output = isuppress_output;
  nummodel_builtin(builtin_phase::bd, &NumericalPackageType::npkg_bd, step);
  for (auto& p : packages) p->bnd_bd(budget);
}

int GwtModelType::nummodel_get_iasym() {
  return *inadv > 0 && *adv->iasym != 0 ? 1 : 0;
}

// ---- output ---------------------------------------------------------------------------------

void GwtModelType::model_ot() {
  const OcStepFlags f = oc->oc_step_flags("CONCENTRATION", *icnvg);
  int ipflag = 0;
  gwt_bd_obs();
  gwt_ot_flow(f.icbcfl, f.ibudfl, f.icbcun);
  gwt_ot_dv(f.idvsave, f.idvprint, ipflag);
  gwt_ot_bdsummary(f.ibudfl, ipflag);
  nummodel_ot_end(ipflag);
}

void GwtModelType::gwt_bd_obs() {
  if (obs) {
    obs->gwt_obs_bd();
    obs->obs_ot();
  }
  nummodel_packages_bd_obs();
}

void GwtModelType::gwt_ot_flow(int icbcfl, int ibudfl, int icbcun) {
  ModelStep step = nummodel_step();
  step.icbcfl = icbcfl;
  step.ibudfl = ibudfl;
  step.icbcun = icbcun;
  // Saving: the model's face flows, storage and decay, the flow correction, the sources, then
  // the stress packages and the transport mover, in this order in the model's budget file; the
  // mover's flows follow the packages' it moves between, in the budget file and the listing.
  gwt_ot_flowja(*nja, flowja, icbcfl, icbcun);
  nummodel_builtin(builtin_phase::save, &NumericalPackageType::npkg_save, step, phase::output);
  nummodel_save_package_flows(icbcfl, icbcun);
  nummodel_builtin(builtin_phase::save_late, &NumericalPackageType::npkg_save, step, phase::output);
  // Printing.
  nummodel_builtin(builtin_phase::print, &NumericalPackageType::npkg_print, step, phase::output);
  nummodel_print_package_flows(icbcfl, ibudfl);
  nummodel_builtin(builtin_phase::print_late, &NumericalPackageType::npkg_print, step, phase::output);
}

int GwtModelType::gwt_flowja_unit(int icbcfl, int icbcun) const {
  return icbcfl == 0 ? 0 : *ipakcb < 0 ? icbcun : *ipakcb;
}

void GwtModelType::gwt_ot_flowja(int, const Array1<double>& flowja_in, int icbcfl, int icbcun) {
  const int ibinun = gwt_flowja_unit(icbcfl, icbcun);
  if (ibinun != 0) dis->record_connection_array(flowja_in, ibinun, *iout);
}

void GwtModelType::gwt_ot_dv(int idvsave, int idvprint, int& ipflag) {
  for (auto& p : packages) p->bnd_ot_dv(idvsave, idvprint);
  oc->oc_ot(ipflag);
}

void GwtModelType::gwt_ot_bdsummary(int ibudfl, int& ipflag) {
  nummodel_ot_bdsummary(ibudfl, ipflag, [this] {
    nummodel_builtin(builtin_phase::summary, &NumericalPackageType::npkg_summary, nummodel_step(), phase::output);
  });
}

// ---- deallocation ---------------------------------------------------------------------------

void GwtModelType::model_da() {
  // Every part releases its storage here; the objects live until the model is destroyed,
  // after every deallocation phase of the run. The base releases the grid, the budget, the
  // stress packages and the unit scalars.
  if (ic) ic->ic_da();
  if (fmi) fmi->fmi_da();
  if (adv) adv->adv_da();
  if (dsp) dsp->dsp_da();
  if (ssm) ssm->ssm_da();
  if (mst) mst->mst_da();
  if (mvt) mvt->mvt_da();
  kept_fill_.release();
  if (oc) oc->oc_da();
  if (obs) obs->obs_da();
  NumericalModelType::model_da();
}

}  // namespace qv
