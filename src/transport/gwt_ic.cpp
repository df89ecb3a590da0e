/*
 * Creates the initial-concentration package of a transport model and reads its starting values:
 * gwt_ic_cr makes the package and lends it the grid, and ic_read_data zeroes strt before
 * npkg_read_griddata fills it from the required block.
 */
#include "transport/gwt_ic.hpp"

#include <string>

#include "discretization/dis_base.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

void gwt_ic_cr(std::unique_ptr<GwtIcType>& ic, std::string_view name_model, int inunit, int iout, DisBaseType* dis) {
  npkg_make(ic, name_model, "IC", inunit, iout).dis = dis;
}

void GwtIcType::ic_read_data() {
  const std::string aname = fixed_len("INITIAL CONCENTRATION", 24);
  // A block without STRT leaves no cell undefined.
  for (double& c : strt) c = 0.0;
  GriddataTag tags[] = {{.keyword = "STRT", .real = &strt, .label = aname}};
  npkg_read_griddata(
      tags, {.no_block = "ERROR.  REQUIRED GRIDDATA BLOCK NOT FOUND.", .unknown = "    ERROR. UNKNOWN GRIDDATA TAG: "});
}

}  // namespace qv
