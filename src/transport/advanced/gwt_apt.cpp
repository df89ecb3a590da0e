// The transport base's core: its scalars and arrays, the variants' registered terms and
// concentrations, release, creation and the variants' default hooks.
#include "transport/advanced/gwt_apt.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "discretization/dis_base.hpp"
#include "simulation/sim_control.hpp"
#include "timeseries/time_series_manager.hpp"
#include "transport/gwt_fmi.hpp"
#include "utilities/binary_records.hpp"
#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/input_output.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// The true flag makes the stored error end the run, so a variant that lacks a required hook stops
// at its first call.
void program_error(std::string_view hook) {
  sim_store_error("Program error: " + std::string(hook) + " not implemented.", true);
}

}  // namespace

PackageScalars GwtAptType::npkg_scalars() {
  return {{iauxfpconc, "IAUXFPCONC"},
          {imatrows, "IMATROWS", 1},
          {iprconc, "IPRCONC"},
          {iconcout, "ICONCOUT"},
          {ibudgetout, "IBUDGETOUT"},
          {igwfaptpak, "IGWFAPTPAK"},
          {ncv, "NCV"},
          {idxbudfjf, "IDXBUDFJF"},
          {idxbudgwf, "IDXBUDGWF"},
          {idxbudsto, "IDXBUDSTO"},
          {idxbudtmvr, "IDXBUDTMVR"},
          {idxbudfmvr, "IDXBUDFMVR"},
          {idxbudaux, "IDXBUDAUX"},
          {nconcbudssm, "NCONCBUDSSM"}};
}

// Sizes come from the scalars ICONCOUT, NCV and NCONCBUDSSM, so the options and the flow package's
// dimensions must be known before this runs.
void GwtAptType::apt_allocate_arrays() {
  bnd_allocate_arrays(std::nullopt, std::nullopt);
  const int n = *ncv;
  npkg_add_arrays({{dbuff, "DBUFF", *iconcout > 0 ? n : 0},
                   {concfeat, "CONCFEAT", n},
                   {qsto, "QSTO", n},
                   {ccterm, "CCTERM", n},
                   {concbudssm, "CONCBUDSSM", *nconcbudssm, n},
                   {qmfrommvr, "QMFROMMVR", n}});
  // The store keeps at least one string, so its data pointer refers to a real element even when
  // NCV is 0. It is filled before the view is taken because assign may move the storage.
  status_store_.assign(static_cast<std::size_t>(std::max(n, 1)), std::string());
  status = Array1<std::string>(status_store_.data(), n);
  for (int i = 1; i <= n; ++i) status(i) = "ACTIVE";
}

void GwtAptType::bnd_set_pointers(int* neq_model, const Array1<int>& ibound_model, const Array1<double>& xnew_model,
                                  const Array1<double>& xold_model, const Array1<double>& flowja_model) {
  BndType::bnd_set_pointers(neq_model, ibound_model, xnew_model, xold_model, flowja_model);
  // The feature rows follow the model's cells and the rows of earlier packages.
  const int istart = *dis->nodes + *ioffset;
  // Both views alias the model's arrays, so a write through them changes the model. With 100 cells
  // and an offset of 5, istart is 105 and feature 1 is model row 106.
  iboundfeat = Array1<int>(ibound_model.data() + istart, *ncv);
  xnewpak = Array1<double>(xnew_model.data() + istart, *ncv);
}

void GwtAptType::owned_ints(IntStore slot, Array1<int>& view, int n) {
  OwnedInts& store = int_store_[static_cast<std::size_t>(slot)];
  store.values.assign(static_cast<std::size_t>(std::max(n, 1)), 0);
  store.view = &view;
  view = Array1<int>(store.values.data(), n);
}

// The term keeps the address of the member pointer, so the hooks read whatever position it holds
// when they run. The texts are kept as views and must outlive the package. The order of these
// calls fixes the k that pak_term receives.
void GwtAptType::apt_add_variant_term(int*& idx, std::string_view memname, std::string_view text,
                                      std::string_view budtext) {
  npkg_add_scalars({{idx, memname}});
  variant_terms_.push_back({&idx, text, budtext});
}

void GwtAptType::apt_add_variant_conc(Array1<double>& conc, std::string_view memname, std::string_view keyword) {
  npkg_add_arrays({{conc, memname, *ncv}});
  variant_concs_.push_back({&conc, keyword});
}

// The registrations point at members of the variant, so they are dropped first. Each view is
// emptied along with its store, leaving none that shows freed memory.
void GwtAptType::bnd_da() {
  variant_concs_.clear();
  variant_terms_.clear();
  status_store_.clear();
  status = {};
  featurename_store_.clear();
  featurename = {};
  for (OwnedInts& store : int_store_) {
    if (store.view) *store.view = {};
    store = {};
  }
  budobj_release(budobj);
  table_release(conctab);
  BndType::bnd_da();
}

void GwtAptType::pak_term(int, int, int&, int&, double*, double*, double*) {
  program_error("pak_term");
}

void GwtAptType::pak_fc_expanded(const Array1<double>& rhs_model, const Array1<int>&, const Array1<int>&,
                                 const Array1<double>& amatsln) {
  // From rate = hcof * X - rhs, hcof goes to the diagonal and rhs to the right-hand side: an
  // inflow of 2 at concentration 5 has rate 10, thus hcof 0 and rhs -10. An absent term has
  // position 0 and no entries, so its loop does not run.
  int n1 = 0, n2 = 0;
  double rhsval = 0.0, hcofval = 0.0;
  for (std::size_t k = 0; k < variant_terms_.size(); ++k) {
    for (int j = 1; j <= flow_nlist(**variant_terms_[k].idx); ++j) {
      pak_term(static_cast<int>(k), j, n1, n2, nullptr, &rhsval, &hcofval);
      // The feature is known only after pak_term has set n1, so the test for an inactive one
      // follows the call.
      if (iboundfeat(n1) == 0) continue;
      rhs_model(idxfeatrow(n1)) += rhsval;
      amatsln(idxfeatdiag(n1)) += hcofval;
    }
  }
}

void GwtAptType::pak_set_stressperiod(int itemno, const std::string& keyword, bool& found) {
  const VariantConc* c = nullptr;
  for (const VariantConc& v : variant_concs_)
    if (keyword == v.keyword) c = &v;
  // Set before the feature number is checked, so a bad number after a known keyword is not also
  // taken for an unknown keyword.
  found = c != nullptr;
  if (!found || apt_check_valid(itemno) != 0) return;
  const std::string word = parser.parser_get_value_word();
  // All concentrations of a feature share row itemno and column 1; the keyword as the link's name
  // tells them apart. A link keeps the element's address, so the array must stay in place while
  // links exist.
  read_value_or_time_series_adv(word, itemno, 1, &(*c->conc)(itemno), packName, "BND", ts_manager.get(), *iprpak,
                                keyword);
}

void GwtAptType::pak_find_flow_package() {
  program_error("pak_find_flow_package");
}

// Counts by the same test that pak_setup_budobj and pak_fill_budobj use to skip absent terms; the
// three must agree, or the budget terms shift.
int GwtAptType::pak_get_nbudterms() {
  int n = 0;
  for (const VariantTerm& t : variant_terms_)
    if (**t.idx != 0) ++n;
  return n;
}

// On entry idx is the number of terms already set up, which is also the next free index from 0:
// with 7 done, the first term here takes terms[7] and idx becomes 8.
void GwtAptType::pak_setup_budobj(int& idx) {
  for (const VariantTerm& t : variant_terms_) {
    const int ip = **t.idx;
    if (ip == 0) continue;
    BudgetObjectType::budobj_setup_term(budobj->terms.at(static_cast<std::size_t>(idx++)),
                                        budterm_row(t.budtext, name_model, packName, flow_term(ip).capacity));
  }
}

void GwtAptType::pak_fill_budobj(int& idx, const Array1<double>&, double& ccratin, double& ccratout) {
  int n1 = 0, n2 = 0;
  double q = 0.0;
  for (std::size_t k = 0; k < variant_terms_.size(); ++k) {
    const int ip = **variant_terms_[k].idx;
    if (ip == 0) continue;
    // Raised before use, so idx counts the terms filled so far and idx - 1 reaches the same slot
    // that pak_setup_budobj gave this term.
    ++idx;
    BudgetTermType& term = budobj->terms[static_cast<std::size_t>(idx - 1)];
    const int nlist = flow_nlist(ip);
    term.budterm_reset(nlist);
    for (int j = 1; j <= nlist; ++j) {
      pak_term(static_cast<int>(k), j, n1, n2, &q, nullptr, nullptr);
      // An inactive feature's entry is written with rate 0 rather than skipped, so the term still
      // receives the nlist entries announced in budterm_reset.
      if (iboundfeat(n1) == 0) q = 0.0;
      term.budterm_update_term(n1, n2, q);
      apt_accumulate_ccterm(n1, q, ccratin, ccratout);
    }
  }
}

void apt_cr(std::unique_ptr<GwtAptType> p, std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout,
            std::string_view namemodel, std::string_view pakname, std::string_view ftype, GwtFmiType* fmi) {
  // The file type also serves as the budget text. The interface is borrowed and is set after
  // bnd_create, so nothing that runs during creation can rely on fmi.
  p->bnd_create(id, ibcnum, inunit, iout, namemodel, pakname, ftype, ftype, 1, 1);
  p->fmi = fmi;
  packobj = std::move(p);
}

}  // namespace qv
