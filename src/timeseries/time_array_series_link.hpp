#pragma once
// TimeArraySeriesLinkType: the tie between a whole package array (the recharge rates of a
// recharge package read as arrays, for example) and a time-array series. The manager fills the
// array each step, converts fluxes to flows by the cell areas of the package's node list when
// asked, and applies an optional multiplier array.
//
// Borrows everything it points to: the arrays and the node list belong to the package, the
// series to the manager.
#include <optional>
#include <string>
#include <string_view>

#include "timeseries/time_array.hpp"
#include "utilities/list.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

class TimeArraySeriesType;

class TimeArraySeriesLinkType {
 public:
  std::string package_name;  // upper case, at most 16 characters
  std::string text;          // name of the linked array, at most 16 characters
  int iprpak = 1;
  bool use_default_proc = true;
  bool convert_flux = false;
  Array1<int> nodelist;                     // reduced node of each value (0 or less: no cell)
  DoubleSlice bnd_array;                    // receives the values
  std::optional<DoubleSlice> r_mult_array;  // multiplier array, when set
  TimeArraySeriesType* time_array_series = nullptr;
};

TimeArraySeriesLinkType* taslink_cr(TimeArraySeriesType* tas, std::string_view pkgName, const DoubleSlice& bndArray,
                                    int iprpak, std::string_view text);
// Drops the link's pointers; the arrays belong to the package.
void taslink_da(TimeArraySeriesLinkType& link);

}  // namespace qv
