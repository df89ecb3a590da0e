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
  npkg_require_griddata("ERROR.  REQUIRED GRIDDATA BLOCK NOT FOUND.");
  std::string keyword;
  while (parser.parser_next_keyword(keyword)) {
    if (!ic_read_strt(keyword, aname)) parser.parser_fail("    ERROR. UNKNOWN GRIDDATA TAG: " + rtrim(keyword));
  }
  unit_write(*iout, " END PROCESSING GRIDDATA");
}

}  // namespace qv
