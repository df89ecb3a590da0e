/*
 * Ties package input values to time series and refreshes them at every time step. Files are added
 * first, tsmgr_df then builds the name table, and only after that can the reading functions turn a
 * word of input into a series and a link. tsmgr_ad evaluates the auxiliary links, then the bound
 * links, then the products, writing each result through the pointer stored with it. Links,
 * products and table entries point into package arrays and into series owned by the files, so they
 * must be dropped before what they point to goes away: tsmgr_reset does this for one package,
 * tsmgr_da for everything.
 */
#include "timeseries/time_series_manager.hpp"

#include "timeseries/ts_common.hpp"
#include "utilities/input_output.hpp"
#include "utilities/names_note.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

void programmer_error() {
  sim_store_error("programmer error in make_link", true);
}

// The position of the first link of list that satisfies pred, 0 when there is none.
template <class Pred>
int find_link(ListType& list, Pred pred) {
  // Counts from 1 alongside the nodes, so the result fits list_get_item and list_remove_by_index,
  // and 0 is free to mean none.
  int i = 1;
  for (ListNodeType* n = list.first; n; n = n->next, ++i) {
    const TimeSeriesLinkType* link = n->item.as<TimeSeriesLinkType>();
    if (link && pred(*link)) return i;
  }
  return 0;
}

// Removes, last to first, every link of the package from the list.
void remove_package_links(ListType& list, const std::string& key) {
  // Going backwards keeps the positions still to be visited valid: removing link 3 leaves links 1
  // and 2 where they were, whereas a forward walk would skip the link that moves into the gap.
  for (int i = list.list_count(); i >= 1; --i) {
    const TimeSeriesLinkType* link = list.list_get_item<TimeSeriesLinkType>(i);
    if (link && link->package_name == key) list.list_remove_by_index(i, true);
  }
}

// The series of a list word, or nullptr after storing the list-input error.
TimeSeriesType* series_of_word(std::string_view textInput, TimeSeriesManagerType* mgr) {
  // Repeats the trimming, upper-casing and cut to 40 characters of ts_initialize, so that a longer
  // name still finds its series.
  std::string name = upper(trim(textInput));
  if (name.size() > LENTIMESERIESNAME) name.resize(LENTIMESERIESNAME);
  TimeSeriesType* ts = mgr ? mgr->tsmgr_get_time_series(name) : nullptr;
  if (!ts) {
    sim_store_error("Error in list input. Expected numeric value or time-series name, but found '" + trim(textInput) +
                    "'.");
    std::vector<std::string> names;
    if (mgr)
      for (const auto& c : mgr->series_table)
        if (c.timeSeries) names.push_back(c.timeSeries->name);
    sim_store_error(names_note("TIME SERIES OF THE PACKAGE'S TS6 FILES", names));
  }
  return ts;
}

// The series' provisional value while stress-period input is read: over the last completed
// step, [TOTIMSAV, TOTIM].
double provisional_value(TimeSeriesType& ts, const TimeSeriesManagerType& mgr) {
  // Only a stand-by value: tsmgr_ad overwrites it through the link when the step starts.
  const TsStepTimes st = ts_step_times();
  return ts.ts_get_value_for_method(st.totimsav, st.totim, mgr.extend_to_end_of_simulation);
}

}  // namespace

void tsmgr_cr(std::unique_ptr<TimeSeriesManagerType>& mgr, int iout, std::optional<bool> removeTsLinksOnCompletion,
              std::optional<bool> extendTsToEndOfSimulation) {
  // Replaces, and thereby destroys, a manager that mgr already holds. Options not given keep the
  // class defaults.
  mgr = std::make_unique<TimeSeriesManagerType>();
  mgr->iout = iout;
  if (removeTsLinksOnCompletion) mgr->remove_links_on_completion = *removeTsLinksOnCompletion;
  if (extendTsToEndOfSimulation) mgr->extend_to_end_of_simulation = *extendTsToEndOfSimulation;
  mgr->tsfiles.reserve(1000);
}

TimeSeriesManagerType::~TimeSeriesManagerType() {
  bound_links.list_clear(true);
  aux_links.list_clear(true);
}

ListType* TimeSeriesManagerType::links_of(std::string_view auxOrBnd) {
  if (auxOrBnd == "BND") return &bound_links;
  if (auxOrBnd == "AUX") return &aux_links;
  return nullptr;
}

// Has to run after the last file is added and before input is read, since names are looked up only
// in the table built here.
void TimeSeriesManagerType::tsmgr_df() {
  if (ntsfiles > 0) tsmgr_hash_series();
}

void TimeSeriesManagerType::tsmgr_add_tsfile(std::string_view name, int inunit) {
  for (const std::string& f : tsfiles) {
    // A repeated name is reported against inunit, the unit passed by the caller, and the file is
    // not opened a second time.
    if (same_text(f, name)) {
      sim_store_error("Found duplicate time-series file name: " + trim(name));
      sim_store_error_unit(inunit);
      return;
    }
  }
  ++ntsfiles;
  tsfiles.emplace_back(rtrim(name));
  tsfile_list.tsfl_add_tsfile(name, iout);
}

int TimeSeriesManagerType::tsmgr_count_links(std::string_view auxOrBnd) {
  const ListType* list = links_of(auxOrBnd);
  return list ? list->list_count() : 0;
}

TimeSeriesLinkType* TimeSeriesManagerType::tsmgr_get_link(std::string_view auxOrBnd, int i) {
  ListType* list = links_of(auxOrBnd);
  return list ? list->list_get_item<TimeSeriesLinkType>(i) : nullptr;
}

void TimeSeriesManagerType::tsmgr_reset(std::string_view pkgName) {
  const std::string key = ts_package_key(pkgName);
  // The bound values are zeroed through their links, so this has to come before the links are
  // removed.
  for (ListNodeType* n = bound_links.first; n; n = n->next) {
    const TimeSeriesLinkType* link = n->item.as<TimeSeriesLinkType>();
    if (link && link->package_name == key && link->bnd_element) *link->bnd_element = 0.0;
  }
  // Auxiliary values keep their last values.
  remove_package_links(bound_links, key);
  remove_package_links(aux_links, key);
  // Products go with the links; otherwise tsmgr_ad would keep writing to the package's values.
  std::erase_if(products, [&](const TimeSeriesProductType& p) { return p.package_name == key; });
}

// The target and the multiplier are kept as pointers and must stay valid until tsmgr_reset or
// tsmgr_da; the multiplier is read afresh at each step.
void TimeSeriesManagerType::tsmgr_add_product(std::string_view pkgName, double* bndElem, double factor,
                                              const double* multiplier, std::optional<double> cf_multiplier) {
  products.push_back({ts_package_key(pkgName), bndElem, factor, multiplier, cf_multiplier});
}

// Numbers the series through all files in order: if the first file has 2 series, the first series
// of the second file gets k = 3 and sits in series_table[2]. The hash table maps a name to k. The
// table is sized beforehand from the same count that the loops run through.
void TimeSeriesManagerType::tsmgr_hash_series() {
  hash_table_cr(series_names);
  series_table.assign(static_cast<std::size_t>(tsfile_list.tsfl_count_time_series()), TimeSeriesContainerType{});
  int k = 0;
  for (int i = 1; i <= tsfile_list.tsfl_count_files(); ++i) {
    TimeSeriesFileType* f = tsfile_list.tsfl_get_tsfile(i);
    for (int j = 1; j <= f->tsf_count(); ++j) {
      ++k;
      TimeSeriesType* ts = f->tsf_get_time_series(j);
      series_table[static_cast<std::size_t>(k - 1)].timeSeries = ts;
      // A later series of the same name hides an earlier one.
      series_names->ht_add_entry(ts->name, k);
    }
  }
}

TimeSeriesType* TimeSeriesManagerType::tsmgr_get_time_series(std::string_view name) {
  if (!series_names) return nullptr;
  const int k = series_names->ht_get_value(name);
  if (k < 1 || k > static_cast<int>(series_table.size())) return nullptr;
  return series_table[static_cast<std::size_t>(k - 1)].timeSeries;
}

// The list owns the link and frees it on removal; the pointer returned is only borrowed. An
// unknown kind of list is a programming error, not an input error.
TimeSeriesLinkType* TimeSeriesManagerType::make_link(TimeSeriesType* timeSeries, std::string_view pkgName,
                                                     std::string_view auxOrBnd, double* bndElem, int irow, int jcol,
                                                     int iprpak, std::string_view text, std::string_view bndName) {
  ListType* list = links_of(auxOrBnd);
  if (!list) {
    programmer_error();
    return nullptr;
  }
  TimeSeriesLinkType* link = tslink_cr(timeSeries, pkgName, auxOrBnd, bndElem, irow, jcol, iprpak);
  list->list_add(link);
  link->text = ts_text16(text);
  link->bnd_name = ts_bound_name(bndName);
  return link;
}

void TimeSeriesManagerType::write_header() const {
  if (iout <= 0) return;
  const TsStepTimes st = ts_step_times();
  unit_write(iout, "");
  unit_write(iout,
             "Time-series controlled values in stress period: " + itoa(st.kper) + ", time step " + itoa(st.kstp) + ":");
}

// Prints the linked value itself, so it has to be called after the new value is stored. A variable
// name, when there is one, takes the place of the column number: entry 2 of boundary 3 appears as
// "Boundary 3, entry 2" only without a name.
void TimeSeriesManagerType::write_link_line(const TimeSeriesLinkType& link) const {
  if (iout <= 0) return;
  std::string s = "\"" + link.package_name + "\" package: Boundary " + itoa(link.irow);
  if (link.text.empty())
    s += ", entry " + itoa(link.jcol);
  else
    s += ", " + trim(link.text);
  s += " value from time series \"" + trim(link.time_series->name) + "\" = " + fmt_g(*link.bnd_element, 12, 5);
  if (!is_blank(link.bnd_name)) s += " (" + trim(link.bnd_name) + ")";
  unit_write(iout, s);
}

bool TimeSeriesManagerType::remove_if_completed(ListType& list, int i, double t0) {
  if (!remove_links_on_completion) return false;
  TimeSeriesLinkType* link = list.list_get_item<TimeSeriesLinkType>(i);
  // Finding the latest time reads the file to its end, which loads the remaining records of its
  // other series as well. The comparison is strict: a series ending at time 10 keeps its link for
  // the step that starts at 10 and loses it for the next. A series without records counts as
  // completed.
  if (!link || link->time_series->ts_get_latest_time(true) >= t0) return false;
  list.list_remove_by_index(i, true);
  return true;
}

// The auxiliary links come first because a bound link's multiplier may be an auxiliary value,
// which has to be this step's before it is used.
void TimeSeriesManagerType::tsmgr_ad() {
  const TsStepTimes st = ts_step_times();
  const double t0 = st.t0;
  const double t1 = st.t1;
  const TimeSeriesLinkType* last = nullptr;

  for (int i = 1; i <= aux_links.list_count();) {
    // After a removal the next link has moved to position i, so i stays as it is; the list count
    // is read again on every turn.
    if (remove_if_completed(aux_links, i, t0)) continue;
    TimeSeriesLinkType* link = aux_links.list_get_item<TimeSeriesLinkType>(i);
    if (i == 1 && link->iprpak == 1) write_header();
    *link->bnd_element = link->time_series->ts_get_value_for_method(t0, t1, extend_to_end_of_simulation);
    if (link->iprpak == 1) write_link_line(*link);
    last = link;
    ++i;
  }

  for (int i = 1; i <= bound_links.list_count();) {
    if (remove_if_completed(bound_links, i, t0)) continue;
    TimeSeriesLinkType* link = bound_links.list_get_item<TimeSeriesLinkType>(i);
    if (i == 1 && aux_links.list_count() == 0 && link->iprpak == 1) write_header();
    // A link with the default processing switched off gets no value here.
    if (link->use_default_proc) {
      // With a series value of 2.5, a multiplier of 4 and a flux factor of 100, the line printed
      // shows 10 and the value stored in the end is 1000.
      double v = link->time_series->ts_get_value_for_method(t0, t1, extend_to_end_of_simulation);
      if (link->r_multiplier) v *= *link->r_multiplier;
      *link->bnd_element = v;
      // The printed value includes the multiplier and not the flux conversion.
      if (link->iprpak == 1) write_link_line(*link);
      if (link->convert_flux) *link->bnd_element *= link->cf_multiplier;
    }
    last = link;
    ++i;
  }

  if (last && last->iprpak == 1 && iout > 0) unit_write(iout, "");

  // After the auxiliary links, so that each multiplier is this step's; in the order the list
  // reading forms the product when the block is read, so an unchanged multiplier gives the
  // same value to the last bit.
  for (const TimeSeriesProductType& p : products) {
    double v = p.factor * *p.multiplier;
    if (p.cf_multiplier) v *= *p.cf_multiplier;
    *p.bnd_element = v;
  }
}

// Links and products go before the files, whose series they refer to. With ntsfiles back at 0,
// tsmgr_df does nothing until files are added again.
void TimeSeriesManagerType::tsmgr_da() {
  bound_links.list_clear(true);
  aux_links.list_clear(true);
  products.clear();
  tsfile_list.tsfl_da();
  hash_table_da(series_names);
  series_table.clear();
  tsfiles.clear();
  ntsfiles = 0;
}

// The number is tried first, so a series whose name reads as a number cannot be reached from here.
// tsLink is assigned only when the word names a series; the caller should preset it to nullptr to
// tell the cases apart.
void read_value_or_time_series(std::string_view textInput, int irow, int jcol, double* bndElem,
                               std::string_view pkgName, std::string_view auxOrBnd, TimeSeriesManagerType* tsManager,
                               int iprpak, TimeSeriesLinkType*& tsLink) {
  double r = 0.0;
  if (io_convert_real(textInput, r)) {
    *bndElem = r;
    return;
  }
  TimeSeriesType* ts = series_of_word(textInput, tsManager);
  if (!ts) return;
  *bndElem = provisional_value(*ts, *tsManager);
  ListType* list = tsManager->links_of(auxOrBnd);
  if (!list) {
    programmer_error();
    return;
  }
  const std::string key = ts_package_key(pkgName);
  // A value is identified by package, entry and column within its list. A link already there is
  // handed back, so the same value does not get a second one.
  const int found = find_link(
      *list, [&](const TimeSeriesLinkType& l) { return l.package_name == key && l.irow == irow && l.jcol == jcol; });
  if (found > 0) {
    tsLink = list->list_get_item<TimeSeriesLinkType>(found);
    return;
  }
  tsLink = tsManager->make_link(ts, pkgName, auxOrBnd, bndElem, irow, jcol, iprpak, "", "");
}

// Differs from read_value_or_time_series in that the variable name is part of a link's identity,
// and an earlier link is replaced instead of reused. The value therefore follows the series named
// last.
void read_value_or_time_series_adv(std::string_view textInput, int irow, int jcol, double* bndElem,
                                   std::string_view pkgName, std::string_view auxOrBnd,
                                   TimeSeriesManagerType* tsManager, int iprpak, std::string_view varName) {
  double r = 0.0;
  if (io_convert_real(textInput, r)) {
    *bndElem = r;
    // A number given later replaces an earlier link of the same value.
    if (tsManager) tsmgr_remove_existing_link(*tsManager, irow, jcol, pkgName, auxOrBnd, varName);
    return;
  }
  TimeSeriesType* ts = series_of_word(textInput, tsManager);
  if (!ts) return;
  *bndElem = provisional_value(*ts, *tsManager);
  // Removing first keeps the old and the new link from both writing the same value at each step.
  tsmgr_remove_existing_link(*tsManager, irow, jcol, pkgName, auxOrBnd, varName);
  tsManager->make_link(ts, pkgName, auxOrBnd, bndElem, irow, jcol, iprpak, varName, "");
}

// Frees the link it finds, so pointers to it become invalid. The result tells whether there was
// one; an unknown kind of list counts as none.
bool tsmgr_remove_existing_link(TimeSeriesManagerType& tsManager, int irow, int jcol, std::string_view pkgName,
                                std::string_view auxOrBnd, std::string_view varName) {
  ListType* list = tsManager.links_of(auxOrBnd);
  if (!list) return false;
  const std::string key = ts_package_key(pkgName);
  // Links keep 16 characters of a variable name: compare what they keep.
  const std::string name = ts_text16(varName);
  const int found = find_link(*list, [&](const TimeSeriesLinkType& l) {
    return l.package_name == key && io_same_word(l.text, name) && l.irow == irow && l.jcol == jcol;
  });
  if (found == 0) return false;
  list->list_remove_by_index(found, true);
  return true;
}

// Asks about the variable as a whole: a link at any entry or column of it is enough.
bool tsmgr_has_link(TimeSeriesManagerType& tsManager, std::string_view pkgName, std::string_view varName,
                    std::string_view auxOrBnd) {
  ListType* list = tsManager.links_of(auxOrBnd);
  if (!list) return false;
  const std::string key = ts_package_key(pkgName);
  const std::string name = ts_text16(varName);
  return find_link(*list, [&](const TimeSeriesLinkType& l) {
           return l.package_name == key && io_same_word(l.text, name);
         }) > 0;
}

}  // namespace qv
