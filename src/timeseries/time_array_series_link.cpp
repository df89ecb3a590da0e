/*
 * Creates a link from the caller's pointers, with its two names normalised, and clears it again
 * without freeing the array or the series.
 */
#include "timeseries/time_array_series_link.hpp"

#include "timeseries/time_series_link.hpp"

namespace qv {

TimeArraySeriesLinkType* taslink_cr(TimeArraySeriesType* tas, std::string_view pkgName, const DoubleSlice& bndArray,
                                    int iprpak, std::string_view text) {
  // The caller owns the new link until it hands it on.
  auto* link = new TimeArraySeriesLinkType;
  link->package_name = ts_package_key(pkgName);
  link->text = ts_text16(text);
  link->iprpak = iprpak;
  link->bnd_array = bndArray;
  link->time_array_series = tas;
  return link;
}

void taslink_da(TimeArraySeriesLinkType& link) {
  link.nodelist = Array1<int>{};
  link.bnd_array = DoubleSlice{};
  link.r_mult_array.reset();
  link.time_array_series = nullptr;
}

}  // namespace qv
