#pragma once
// The GRIDDATA block of the transport packages that read real cell arrays by tag (dispersion,
// mobile storage and transfer, the immobile domain): the arrays read through the model's grid,
// and the checks of arrays whose use hangs on an option of the package.
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "simulation/numerical_package.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

// A GRIDDATA array: its tag, the array it fills and the label of its echo; `reallocate` when the
// array may still be a placeholder of another size (its option off); `read` once the block gave it.
struct GriddataTag {
  const char* keyword;
  Array1<double>* target;
  const char* label;
  bool reallocate = false;
  bool read = false;
};

// Reads the arrays of the open GRIDDATA block of pkg by their tags, through the package's grid,
// to the end of the block; an unknown tag ends the run with `unknown` + the tag.
void read_griddata_tags(NumericalPackageType& pkg, std::span<GriddataTag> tags, std::string_view unknown);

// A GRIDDATA array whose use hangs on an option of its package: read although the option is
// off, its warning goes to warn; the option on but the array not read, its error is stored.
struct GriddataOptionCheck {
  bool unused;   // read, but its option is off
  bool missing;  // its option is on, but it was not read
  std::string_view warning;
  std::string_view error;
};
// The checks in their order, so that the messages keep the order of the rows.
void check_griddata_options(std::span<const GriddataOptionCheck> checks,
                            const std::function<void(const std::string&)>& warn);

}  // namespace qv
