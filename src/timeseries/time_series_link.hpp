#pragma once
// TimeSeriesLinkType: the tie between one input value of a package — an entry of its bound
// array ("BND") or of its auxiliary-variable array ("AUX") — and a time series. The manager
// overwrites the linked value with the series' value at the start of every time step; the
// grid's list reading sets the multiplier, the boundary name and the flux conversion of the
// links it receives.
//
// Borrows everything it points to: the linked value and the multiplier belong to the package,
// the series to its TS6 file.
#include <optional>
#include <string>
#include <string_view>

#include "utilities/list.hpp"

namespace qv {

class TimeSeriesType;

class TimeSeriesLinkType {
 public:
  int irow = 0;  // entry number (1-based)
  int jcol = 0;  // bound-array column ("BND") or auxiliary-variable number ("AUX")
  int iprpak = 1;
  double* bnd_element = nullptr;   // the linked value
  double* r_multiplier = nullptr;  // when set, multiplies the series value
  double cf_multiplier = 0.0;      // flux-to-flow factor, applied when convert_flux
  std::string package_name;        // upper case, at most 16 characters
  std::string aux_or_bnd;          // "BND" or "AUX"
  std::string text;                // input variable name, at most 16 characters ("" when none)
  std::string bnd_name;            // boundary name, at most 40 characters ("" when none)
  bool active = true;
  bool use_default_proc = true;
  bool convert_flux = false;
  TimeSeriesType* time_series = nullptr;
};

// A new link with the defaults above; the package name is stored upper case.
TimeSeriesLinkType* tslink_cr(TimeSeriesType* timeseries, std::string_view pkgName, std::string_view auxOrBnd,
                              double* bndElem, int irow, int jcol, int iprpak,
                              std::optional<std::string_view> text = std::nullopt);

// Names as links keep them: a package name upper case in 16 characters, a variable name in 16,
// a boundary name in 40 (trailing blanks dropped).
std::string ts_package_key(std::string_view pkgName);
std::string ts_text16(std::string_view text);
std::string ts_bound_name(std::string_view bndname);

}  // namespace qv
