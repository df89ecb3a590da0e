#pragma once
// TimeSeriesManagerType: a package's time series. It keeps the package's TS6 files, finds a
// series by name, and keeps the links that tie single input values of the package (bound-array
// entries, "BND", and auxiliary values, "AUX") to series. List input creates the links
// (read_value_or_time_series); at the start of every time step tsmgr_ad overwrites each linked
// value with its series' value over [TOTIMC, TOTIMC + DELT], times the entry's multiplier and,
// for a flux, the cell area, and with the package's print flag writes one line per link. A value
// given as a number whose multiplier follows a series is a product the manager forms anew every
// step (tsmgr_add_product), after every link has its step's value.
//
// Owns its file list (and so the files, series and records), both link lists and the name
// table; borrows the values the links point to. Phases: tsmgr_cr with the package,
// tsmgr_add_tsfile while its OPTIONS block is read, tsmgr_df after the options, tsmgr_reset
// before each stress period is read, tsmgr_ad in each advance, tsmgr_da with the package.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "timeseries/time_series.hpp"
#include "timeseries/time_series_file.hpp"
#include "timeseries/time_series_link.hpp"
#include "utilities/hash_table.hpp"
#include "utilities/list.hpp"
#include "utilities/no_copy.hpp"

namespace qv {

struct TimeSeriesContainerType {
  TimeSeriesType* timeSeries = nullptr;
};

// A number of list input times an auxiliary multiplier that follows a series: the value is
// factor x multiplier (x the flux-to-flow factor) at every step. Borrows both values.
struct TimeSeriesProductType {
  std::string package_name;  // upper case, at most 16 characters
  double* bnd_element = nullptr;
  double factor = 0.0;  // the number as read
  const double* multiplier = nullptr;
  std::optional<double> cf_multiplier;  // the cell area of a flux
};

class TimeSeriesManagerType : private NoCopy {
 public:
  int iout = 0;
  TimeSeriesFileListType tsfile_list;
  ListType bound_links;
  int ntsfiles = 0;
  std::vector<std::string> tsfiles;
  bool remove_links_on_completion = false;
  bool extend_to_end_of_simulation = false;
  ListType aux_links;
  std::unique_ptr<HashTableType> series_names;
  std::vector<TimeSeriesContainerType> series_table;  // series k is series_table[k - 1]
  std::vector<TimeSeriesProductType> products;        // in the order they were made

  virtual ~TimeSeriesManagerType();

  // Builds the name table once all files are known (nothing without files).
  void tsmgr_df();
  // Sets every linked value for the current time step.
  void tsmgr_ad();
  void tsmgr_da();
  // Adds a TS6 file and reads it up to its first row; inunit is the package file being read
  // (named by the error report of a duplicate name).
  void tsmgr_add_tsfile(std::string_view name, int inunit);
  int tsmgr_count_links(std::string_view auxOrBnd);
  TimeSeriesLinkType* tsmgr_get_link(std::string_view auxOrBnd, int i);
  // Sets the package's linked bound values to 0 and removes all its links and products.
  void tsmgr_reset(std::string_view pkgName);
  // Makes *bndElem factor x *multiplier (x cf_multiplier when given) at every step from now on,
  // until the package's next reset.
  void tsmgr_add_product(std::string_view pkgName, double* bndElem, double factor, const double* multiplier,
                         std::optional<double> cf_multiplier);
  void tsmgr_hash_series();
  // The series of that name (compared as given: callers pass upper case), or nullptr.
  TimeSeriesType* tsmgr_get_time_series(std::string_view name);
  TimeSeriesLinkType* make_link(TimeSeriesType* timeSeries, std::string_view pkgName, std::string_view auxOrBnd,
                                double* bndElem, int irow, int jcol, int iprpak, std::string_view text,
                                std::string_view bndName);

  // The link list of a kind, nullptr for a kind other than "BND" and "AUX".
  ListType* links_of(std::string_view auxOrBnd);

 private:
  void write_link_line(const TimeSeriesLinkType& link) const;
  void write_header() const;
  // Drops link i of the list when its series ended before t0 (remove_links_on_completion).
  bool remove_if_completed(ListType& list, int i, double t0);
};

void tsmgr_cr(std::unique_ptr<TimeSeriesManagerType>& mgr, int iout,
              std::optional<bool> removeTsLinksOnCompletion = std::nullopt,
              std::optional<bool> extendTsToEndOfSimulation = std::nullopt);

// One word of list input: a number is stored into *bndElem (tsLink stays nullptr); a series
// name sets *bndElem to the series' value over [TOTIMSAV, TOTIM] and returns in tsLink the
// package's existing link for (irow, jcol) or a new one; anything else stores the list-input
// error (not stopping) and leaves the value alone. tsManager may be nullptr (no series).
void read_value_or_time_series(std::string_view textInput, int irow, int jcol, double* bndElem,
                               std::string_view pkgName, std::string_view auxOrBnd, TimeSeriesManagerType* tsManager,
                               int iprpak, TimeSeriesLinkType*& tsLink);
// The advanced packages' form: a number replaces any link of the value; a series name
// replaces it by a new link named varName.
void read_value_or_time_series_adv(std::string_view textInput, int irow, int jcol, double* bndElem,
                                   std::string_view pkgName, std::string_view auxOrBnd,
                                   TimeSeriesManagerType* tsManager, int iprpak, std::string_view varName);
bool tsmgr_remove_existing_link(TimeSeriesManagerType& tsManager, int irow, int jcol, std::string_view pkgName,
                                std::string_view auxOrBnd, std::string_view varName);
bool tsmgr_has_link(TimeSeriesManagerType& tsManager, std::string_view pkgName, std::string_view varName,
                    std::string_view auxOrBnd = "BND");

}  // namespace qv
