#pragma once
// TimeArraySeriesManagerType: a package's time-array series. It keeps the package's TAS6 file
// names, one TimeArraySeriesType per file, and the links that tie whole package arrays to
// series. At the start of every time step (tasmgr_ad) it fills each linked array with its
// series' values averaged over [TOTIMC, TOTIMC + DELT], multiplies fluxes by cell areas where
// asked, then applies the multiplier arrays, and writes one line per link with the package's
// print flag.
//
// Owns the series and the links; borrows the model's grid and the linked arrays. Phases:
// tasmgr_cr with the package, tasmgr_add_tasfile while its OPTIONS block is read, tasmgr_df
// (opens every file and reads its first TIME block), tasmgr_reset before each stress period,
// tasmgr_make_link while a period is read, tasmgr_ad in each advance, tasmgr_da with the package.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "timeseries/time_array.hpp"
#include "timeseries/time_array_series.hpp"
#include "timeseries/time_array_series_link.hpp"
#include "utilities/list.hpp"
#include "utilities/memory/array_views.hpp"
#include "utilities/no_copy.hpp"

namespace qv {

class LayerGrid;

class TimeArraySeriesManagerType : private NoCopy {
 public:
  int iout = 0;
  LayerGrid* dis = nullptr;
  ListType bound_tas_links;
  std::vector<std::string> tasfiles;
  std::vector<std::unique_ptr<TimeArraySeriesType>> tas_list;  // series i is tas_list[i - 1]
  std::vector<std::string> tas_names;

  virtual ~TimeArraySeriesManagerType();

  void tasmgr_df();
  void tasmgr_ad();
  void tasmgr_da();
  void tasmgr_add_tasfile(std::string_view fname);
  int tasmgr_count_links() const { return bound_tas_links.list_count(); }
  TimeArraySeriesLinkType* tasmgr_get_link(int i);
  // Links the package array to the series of that name; an unknown name ends the run with the
  // unit error of inunit (the package file being read).
  void tasmgr_make_link(std::string_view pkgName, const DoubleSlice& bndArray, int iprpak, std::string_view tasName,
                        std::string_view text, bool convertFlux, const Array1<int>& nodelist, int inunit);
  // Zeroes every linked array and removes every link.
  void tasmgr_reset(std::string_view pkgName);
  void tasmgr_add_link(TimeArraySeriesLinkType* link);
  void tasmgr_multiply_by_area(TimeArraySeriesLinkType& link);
};

void tasmgr_cr(std::unique_ptr<TimeArraySeriesManagerType>& mgr, LayerGrid* dis, int iout);

}  // namespace qv
