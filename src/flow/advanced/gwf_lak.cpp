/*
 * Creates the lake package and manages its storage: the scalar list, the work arrays, the packed
 * stage tables and their release. Array sizes come from scalars and per-lake counts, so options,
 * dimensions and connection data must be in place before the allocating methods run. The tables of
 * all lakes are joined into one set of arrays addressed through IALAKTAB, which tab_first and
 * tab_last turn into the row range of one lake.
 */
#include "flow/advanced/gwf_lak.hpp"

#include <algorithm>

#include "discretization/dis_base.hpp"
#include "flow/advanced/gwf_adv_shared.hpp"
#include "utilities/file_units.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

void lak_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname) {
  bnd_make<LakType>(packobj, id, ibcnum, inunit, iout, namemodel, pakname, "LAK", 3, 0,
                    BndLabels{{"STRESS RATE"}, {}, {}});
  *packobj->isadvpak = 1;
}

// ---- scalars and arrays ---------------------------------------------------------------------

PackageScalars LakType::npkg_scalars() {
  return {{iprhed, "IPRHED"},
          {istageout, "ISTAGEOUT"},
          {ibudgetout, "IBUDGETOUT"},
          {ipakcsv, "IPAKCSV"},
          {nlakes, "NLAKES"},
          {noutlets, "NOUTLETS"},
          {ntables, "NTABLES"},
          {convlength, "CONVLENGTH", 1.0},
          {convtime, "CONVTIME", 1.0},
          {outdmax, "OUTDMAX"},
          {igwhcopt, "IGWHCOPT"},
          {iconvchk, "ICONVCHK", 1},
          {iconvresidchk, "ICONVRESIDCHK", 1},
          {surfdep, "SURFDEP"},
          {delh, "DELH", 1.0e-5},
          {pdmax, "PDMAX", 0.1},
          {check_attr, "CHECK_ATTR"},
          {bditems, "BDITEMS", 11},
          {cbcauxitems, "CBCAUXITEMS", 1},
          {idense, "IDENSE"}};
}

void LakType::lak_allocate_arrays() {
  // DBUFF gets room only when ISTAGEOUT is positive, the same test under which bnd_ot_dv fills it;
  // otherwise its length is 0.
  bnd_allocate_arrays(std::nullopt, std::nullopt);
  // DENSETERMS takes its size when density is activated.
  npkg_add_arrays({{dbuff, "DBUFF", *istageout > 0 ? *nlakes : 0},
                   {qauxcbc, "QAUXCBC", *cbcauxitems},
                   {qleak, "QLEAK", *maxbound},
                   {qsto, "QSTO", *nlakes},
                   {denseterms, "DENSETERMS", 3, 0}});
}

void LakType::lak_allocate_table_arrays(const std::vector<LakeStageTableType>& tables) {
  const int nl = *nlakes;
  npkg_add_arrays({{ialaktab, "IALAKTAB", nl + 1}});
  ialaktab(1) = 1;
  // The offsets are running sums of the row counts: NTABROW of 3, 0 and 2 gives IALAKTAB 1, 4, 4,
  // 6 and 5 rows in total. A lake without a table gets an empty range, so the copy loop below does
  // nothing for it.
  for (int n = 1; n <= nl; ++n) ialaktab(n + 1) = ialaktab(n) + ntabrow(n);
  const int ntot = ialaktab(nl + 1) - 1;
  npkg_add_arrays({{tabstage, "TABSTAGE", ntot},
                   {tabvolume, "TABVOLUME", ntot},
                   {tabsarea, "TABSAREA", ntot},
                   {tabwarea, "TABWAREA", ntot}});
  for (int n = 1; n <= nl; ++n) {
    // The vector needs an element for every lake, in lake order, even for lakes without a table,
    // because it is indexed before the row range is looked at.
    const LakeStageTableType& t = tables[static_cast<std::size_t>(n - 1)];
    // The count is tested first: for a lake without connections IDXLAKECONN points at another
    // lake's connection or past the last one.
    const bool embedded = nlakeconn(n) > 0 && ictype(idxlakeconn(n)) >= 2;
    for (int j = ialaktab(n); j < ialaktab(n + 1); ++j) {
      const auto i = static_cast<std::size_t>(j - ialaktab(n));
      tabstage(j) = t.tabstage[i];
      tabvolume(j) = t.tabvolume[i];
      tabsarea(j) = t.tabsarea[i];
      tabwarea(j) = embedded && i < t.tabwarea.size() ? t.tabwarea[i] : 0.0;
    }
  }
}

// ---- pointers, release ----------------------------------------------------------------------

void LakType::bnd_set_pointers(int* neq_model, const Array1<int>& ibound_model, const Array1<double>& xnew_model,
                               const Array1<double>& xold_model, const Array1<double>& flowja_model) {
  BndType::bnd_set_pointers(neq_model, ibound_model, xnew_model, xold_model, flowja_model);
}

void LakType::lak_activate_density() {
  bnd_activate_density(*idense, denseterms, "LAKE");
}

void LakType::bnd_da() {
  lakeboundname.clear();
  lakestatus.clear();
  table_release(stagetab);
  table_release(pakcsvtab);
  AdvancedPackageType::bnd_da();
}

}  // namespace qv
