#include "flow/advanced/gwf_lak.hpp"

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

// The per-lake work values of the stage solution, by name: what lak_read_lakes makes and
// bnd_da releases.
std::array<std::pair<Array1<double>*, const char*>, 18> LakType::lak_work_arrays() {
  const std::pair<Array1<double>*, const char*> arrays[] = {
      {&surfin, "SURFIN"},       {&surfout, "SURFOUT"}, {&surfout1, "SURFOUT1"}, {&precip, "PRECIP"},
      {&precip1, "PRECIP1"},     {&evap, "EVAP"},       {&evap1, "EVAP1"},       {&evapo, "EVAPO"},
      {&withr, "WITHR"},         {&withr1, "WITHR1"},   {&flwin, "FLWIN"},       {&flwiter, "FLWITER"},
      {&flwiter1, "FLWITER1"},   {&seep, "SEEP"},       {&seep1, "SEEP1"},       {&seep0, "SEEP0"},
      {&stageiter, "STAGEITER"}, {&chterm, "CHTERM"}};
  return std::to_array(arrays);
}

// The per-lake state arrays of the stage solution, by name, made and released as the work values.
std::array<std::pair<Array1<double>*, const char*>, 7> LakType::lak_state_arrays() {
  const std::pair<Array1<double>*, const char*> arrays[] = {{&en1, "EN1"}, {&en2, "EN2"}, {&r1, "R1"},      {&r2, "R2"},
                                                            {&dh0, "DH0"}, {&s0, "S0"},   {&qgwf0, "QGWF0"}};
  return std::to_array(arrays);
}

// The per-connection arrays, by name: what lak_read_lake_connections makes and bnd_da releases.
std::array<std::pair<Array1<int>*, const char*>, 4> LakType::lak_conn_int_arrays() {
  const std::pair<Array1<int>*, const char*> arrays[] = {
      {&imap, "IMAP"}, {&cellid, "CELLID"}, {&nodesontop, "NODESONTOP"}, {&ictype, "ICTYPE"}};
  return std::to_array(arrays);
}

std::array<std::pair<Array1<double>*, const char*>, 10> LakType::lak_conn_arrays() {
  const std::pair<Array1<double>*, const char*> arrays[] = {
      {&bedleak, "BEDLEAK"},     {&belev, "BELEV"},      {&telev, "TELEV"}, {&connlength, "CONNLENGTH"},
      {&connwidth, "CONNWIDTH"}, {&sarea, "SAREA"},      {&warea, "WAREA"}, {&satcond, "SATCOND"},
      {&simcond, "SIMCOND"},     {&simlakgw, "SIMLAKGW"}};
  return std::to_array(arrays);
}

// The per-outlet arrays, by name: what lak_read_outlets makes and bnd_da releases.
std::array<std::pair<Array1<int>*, const char*>, 3> LakType::lak_outlet_int_arrays() {
  const std::pair<Array1<int>*, const char*> arrays[] = {
      {&lakein, "LAKEIN"}, {&lakeout, "LAKEOUT"}, {&iouttype, "IOUTTYPE"}};
  return std::to_array(arrays);
}

std::array<std::pair<Array1<double>*, const char*>, 6> LakType::lak_outlet_arrays() {
  const std::pair<Array1<double>*, const char*> arrays[] = {{&outrate, "OUTRATE"},   {&outinvert, "OUTINVERT"},
                                                            {&outwidth, "OUTWIDTH"}, {&outrough, "OUTROUGH"},
                                                            {&outslope, "OUTSLOPE"}, {&simoutrate, "SIMOUTRATE"}};
  return std::to_array(arrays);
}

void LakType::lak_allocate_arrays() {
  bnd_allocate_arrays(std::nullopt, std::nullopt);
  arrays_allocated_ = true;
  npkg_add_array(dbuff, *istageout > 0 ? *nlakes : 0, "DBUFF");
  npkg_add_array(qauxcbc, *cbcauxitems, "QAUXCBC");
  npkg_add_array(qleak, *maxbound, "QLEAK");
  npkg_add_array(qsto, *nlakes, "QSTO");
  mem_allocate(denseterms, 3, 0, "DENSETERMS", memoryPath);
}

void LakType::lak_allocate_table_arrays(const std::vector<LakeStageTableType>& tables) {
  const std::string& p = memoryPath;
  const int nl = *nlakes;
  mem_allocate(ialaktab, nl + 1, "IALAKTAB", p);
  ialaktab(1) = 1;
  for (int n = 1; n <= nl; ++n) ialaktab(n + 1) = ialaktab(n) + ntabrow(n);
  const int ntot = ialaktab(nl + 1) - 1;
  mem_allocate(tabstage, ntot, "TABSTAGE", p);
  mem_allocate(tabvolume, ntot, "TABVOLUME", p);
  mem_allocate(tabsarea, ntot, "TABSAREA", p);
  mem_allocate(tabwarea, ntot, "TABWAREA", p);
  tables_allocated_ = true;
  for (int n = 1; n <= nl; ++n) {
    const LakeStageTableType& t = tables[static_cast<std::size_t>(n - 1)];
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
  const std::string& p = memoryPath;
  lakeboundname.clear();
  lakestatus.clear();
  if (arrays_allocated_) {
    const std::pair<Array1<double>*, const char*> reals[] = {
        {&dbuff, "DBUFF"}, {&qauxcbc, "QAUXCBC"}, {&qleak, "QLEAK"}, {&qsto, "QSTO"}};
    for (const auto& [a, name] : reals) mem_deallocate(*a, name, p);
    mem_deallocate(denseterms, "DENSETERMS", p);
    arrays_allocated_ = false;
  }
  if (tables_allocated_) {
    const std::pair<Array1<double>*, const char*> reals[] = {
        {&tabstage, "TABSTAGE"}, {&tabvolume, "TABVOLUME"}, {&tabsarea, "TABSAREA"}, {&tabwarea, "TABWAREA"}};
    mem_deallocate(ialaktab, "IALAKTAB", p);
    for (const auto& [a, name] : reals) mem_deallocate(*a, name, p);
    tables_allocated_ = false;
  }
  if (outlets_allocated_) {
    for (const auto& [a, name] : lak_outlet_int_arrays()) mem_deallocate(*a, name, p);
    for (const auto& [a, name] : lak_outlet_arrays()) mem_deallocate(*a, name, p);
    outlets_allocated_ = false;
  }
  table_release(stagetab);
  table_release(pakcsvtab);
  if (lakes_allocated_) {
    const std::pair<Array1<int>*, const char*> ints[] = {
        {&nlakeconn, "NLAKECONN"}, {&idxlakeconn, "IDXLAKECONN"}, {&ntabrow, "NTABROW"}, {&ncncvr, "NCNCVR"},
        {&iboundpak, "IBOUND"},    {&iseepc, "ISEEPC"},           {&idhc, "IDHC"}};
    const std::pair<Array1<double>*, const char*> reals[] = {
        {&strt, "STRT"},         {&laketop, "LAKETOP"},   {&lakebot, "LAKEBOT"},
        {&sareamax, "SAREAMAX"}, {&stage, "STAGE"},       {&xnewpak, "XNEWPAK"},
        {&xoldpak, "XOLDPAK"},   {&rainfall, "RAINFALL"}, {&evaporation, "EVAPORATION"},
        {&runoff, "RUNOFF"},     {&inflow, "INFLOW"},     {&withdrawal, "WITHDRAWAL"},
        {&avail, "AVAIL"},       {&lkgwsink, "LKGWSINK"}};
    for (const auto& [a, name] : ints) mem_deallocate(*a, name, p);
    for (const auto& [a, name] : reals) mem_deallocate(*a, name, p);
    mem_deallocate(lauxvar, "LAUXVAR", p);
    for (const auto& [a, name] : lak_work_arrays()) mem_deallocate(*a, name, p);
    for (const auto& [a, name] : lak_state_arrays()) mem_deallocate(*a, name, p);
    lakes_allocated_ = false;
  }
  if (conns_allocated_) {
    for (const auto& [a, name] : lak_conn_int_arrays()) mem_deallocate(*a, name, p);
    for (const auto& [a, name] : lak_conn_arrays()) mem_deallocate(*a, name, p);
    conns_allocated_ = false;
  }
  AdvancedPackageType::bnd_da();
}

}  // namespace qv
