/*
 * Opens the package's series files, ties arrays to series by name and fills those arrays at each
 * advance. Names and series sit in two vectors in the same order, so a position found in one
 * serves the other. The links hold bare pointers to the series and are therefore dropped before
 * them. An advance makes two passes over the links, first filling and converting, then
 * multiplying.
 */
#include "timeseries/time_array_series_manager.hpp"

#include "timeseries/layer_grid.hpp"
#include "timeseries/ts_common.hpp"
#include "utilities/names_note.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

void tasmgr_cr(std::unique_ptr<TimeArraySeriesManagerType>& mgr, LayerGrid* dis, int iout) {
  mgr = std::make_unique<TimeArraySeriesManagerType>();
  mgr->dis = dis;
  mgr->iout = iout;
}

TimeArraySeriesManagerType::~TimeArraySeriesManagerType() {
  bound_tas_links.list_clear(true);
}

void TimeArraySeriesManagerType::tasmgr_add_tasfile(std::string_view fname) {
  tasfiles.emplace_back(trim(fname));
}

void TimeArraySeriesManagerType::tasmgr_df() {
  for (const std::string& f : tasfiles) {
    tas_list.push_back(tas_cr(f));
    std::string name;
    tas_list.back()->tas_init(f, dis, iout, name);
    tas_names.push_back(name);
  }
}

TimeArraySeriesLinkType* TimeArraySeriesManagerType::tasmgr_get_link(int i) {
  return bound_tas_links.list_get_item<TimeArraySeriesLinkType>(i);
}

void TimeArraySeriesManagerType::tasmgr_add_link(TimeArraySeriesLinkType* link) {
  bound_tas_links.list_add(link);
}

void TimeArraySeriesManagerType::tasmgr_make_link(std::string_view pkgName, const DoubleSlice& bndArray, int iprpak,
                                                  std::string_view tasName, std::string_view text, bool convertFlux,
                                                  const Array1<int>& nodelist, int inunit) {
  // The first series of that name in file order.
  TimeArraySeriesType* tas = nullptr;
  for (std::size_t i = 0; i < tas_names.size() && !tas; ++i) {
    if (same_text(tas_names[i], tasName)) tas = tas_list[i].get();
  }
  if (!tas) {
    sim_store_error("Error: Time-array series \"" + trim(tasName) + "\" not found.");
    sim_store_error(names_note("TIME-ARRAY SERIES OF THE PACKAGE'S TAS6 FILES", tas_names));
    sim_store_error_unit(inunit);
    return;
  }
  // The link list owns the new link once it is added, and the next reset removes it.
  TimeArraySeriesLinkType* link = taslink_cr(tas, pkgName, bndArray, iprpak, text);
  link->nodelist = nodelist;
  link->convert_flux = convertFlux;
  tasmgr_add_link(link);
}

void TimeArraySeriesManagerType::tasmgr_reset(std::string_view /*pkgName*/) {
  // The manager belongs to one package: every link is that package's.
  for (ListNodeType* n = bound_tas_links.first; n; n = n->next) {
    const TimeArraySeriesLinkType* link = n->item.as<TimeArraySeriesLinkType>();
    // Zeroing must come before taslink_da, which drops the view of the array. An array that gets
    // no link in the next period then holds zeros rather than its last values.
    for (int j = 1; j <= link->bnd_array.size(); ++j) link->bnd_array(j) = 0.0;
  }
  // Going backwards keeps the remaining positions valid while links are removed.
  for (int i = bound_tas_links.list_count(); i >= 1; --i) {
    taslink_da(*tasmgr_get_link(i));
    bound_tas_links.list_remove_by_index(i, true);
  }
}

void TimeArraySeriesManagerType::tasmgr_multiply_by_area(TimeArraySeriesLinkType& link) {
  const int n = std::min(link.bnd_array.size(), link.nodelist.size());
  for (int j = 1; j <= n; ++j) {
    const int node = link.nodelist(j);
    // Values without a cell keep their rate. For a cell of area 500, a rate of 0.002 becomes a
    // flow of 1.
    if (node > 0) link.bnd_array(j) *= dis->get_area(node);
  }
}

void TimeArraySeriesManagerType::tasmgr_ad() {
  const TsStepTimes st = ts_step_times();
  const double t0 = st.t0;
  const double t1 = st.t1;
  const int n = tasmgr_count_links();
  const bool listing = iout > 0;
  for (int i = 1; i <= n; ++i) {
    TimeArraySeriesLinkType* link = tasmgr_get_link(i);
    // The heading is written at the first link, and only if that link has its print flag set.
    if (i == 1 && link->iprpak == 1 && listing) {
      unit_write(iout, "");
      unit_write(iout, "Time-array-series controlled arrays in stress period " + itoa(st.kper) + ", time step " +
                           itoa(st.kstp) + ":");
    }
    if (link->use_default_proc) {
      TimeArraySeriesType& tas = *link->time_array_series;
      // The fill replaces the last step's values, so the area and multiplier factors apply afresh
      // and do not build up from step to step.
      tas.tas_get_average_values(link->bnd_array.size(), link->bnd_array, t0, t1);
      if (link->convert_flux) tasmgr_multiply_by_area(*link);
      if (link->iprpak == 1 && listing)
        unit_write(iout, "\"" + link->package_name + "\" package: " + trim(link->text) +
                             " array obtained from time-array series \"" + trim(tas.name) + "\"");
    }
    if (i == n && listing) unit_write(iout, "");
  }
  // Multipliers apply once every array is filled and converted.
  for (int i = 1; i <= n; ++i) {
    TimeArraySeriesLinkType* link = tasmgr_get_link(i);
    // A multiplier array can itself be filled from a series in the first pass, so multiplying
    // there could pick up factors of the step before.
    if (!link->use_default_proc || !link->r_mult_array) continue;
    const DoubleSlice& mult = *link->r_mult_array;
    // Both arrays are read at the same positions, so their sizes must agree.
    if (mult.size() != link->bnd_array.size()) {
      sim_store_error("Size mismatch between boundary and multiplier arrays using time-array series: " +
                      trim(link->time_array_series->name));
      sim_store_error_unit(link->time_array_series->tas_get_inunit());
      return;
    }
    for (int j = 1; j <= link->bnd_array.size(); ++j) link->bnd_array(j) *= mult(j);
  }
}

void TimeArraySeriesManagerType::tasmgr_da() {
  for (int i = bound_tas_links.list_count(); i >= 1; --i) taslink_da(*tasmgr_get_link(i));
  bound_tas_links.list_clear(true);
  tasfiles.clear();
  for (auto& tas : tas_list) tas->tas_deallocate_arrays();
  tas_list.clear();
  tas_names.clear();
}

}  // namespace qv
