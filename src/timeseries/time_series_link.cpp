/*
 * Builds links and brings their names to one stored form, so that a package name given in any case
 * or with trailing blanks matches later.
 */
#include "timeseries/time_series_link.hpp"

#include "utilities/constants.hpp"
#include "utilities/strings.hpp"

namespace qv {

namespace {
// Trims again after cutting, because the cut can fall just behind a blank: "AB CD" cut to 3 gives
// "AB".
std::string cut(std::string_view s, std::size_t n) {
  std::string t = rtrim(s);
  if (t.size() > n) t.resize(n);
  return rtrim(t);
}
}  // namespace

std::string ts_package_key(std::string_view pkgName) {
  return upper(cut(pkgName, LENPACKAGENAME));
}
std::string ts_text16(std::string_view text) {
  return cut(text, 16);
}
std::string ts_bound_name(std::string_view bndname) {
  return cut(bndname, LENBOUNDNAME);
}

// The caller owns the new link; the multiplier, flux factor and boundary name keep their defaults.
TimeSeriesLinkType* tslink_cr(TimeSeriesType* timeseries, std::string_view pkgName, std::string_view auxOrBnd,
                              double* bndElem, int irow, int jcol, int iprpak, std::optional<std::string_view> text) {
  auto* link = new TimeSeriesLinkType;
  link->package_name = ts_package_key(pkgName);
  link->aux_or_bnd = cut(auxOrBnd, 3);
  link->bnd_element = bndElem;
  link->irow = irow;
  link->jcol = jcol;
  link->iprpak = iprpak;
  link->time_series = timeseries;
  if (text) link->text = ts_text16(*text);
  return link;
}

}  // namespace qv
