#include "transport/gwt_ic.hpp"

#include <string>

#include "discretization/dis_base.hpp"
#include "transport/transport_helpers.hpp"
#include "utilities/general.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

void gwt_ic_cr(std::unique_ptr<GwtIcType>& ic, std::string_view name_model, int inunit, int iout, DisBaseType* dis) {
  transport_package_cr(ic, name_model, "IC", inunit, iout);
  ic->dis = dis;
}

void GwtIcType::ic_read_data() {
  const std::string aname = fixed_len("INITIAL CONCENTRATION", 24);
  // A block without STRT leaves no cell undefined.
  for (double& c : strt) c = 0.0;
  bool isfound = false;
  int ierr = 0;
  parser.parser_get_block("GRIDDATA", isfound, ierr);
  if (!isfound) {
    sim_store_error("ERROR.  REQUIRED GRIDDATA BLOCK NOT FOUND.");
    parser.parser_store_error_unit();
    util_stop_with_code(2);  // not reached: the unit error ends the run
  }
  unit_write(*iout, " PROCESSING GRIDDATA");
  std::string keyword;
  while (transport_next_keyword(parser, keyword)) {
    std::string line;
    parser.parser_get_remaining_line(line);
    if (keyword == "STRT") {
      int lloc = 1, istart = 0, istop = 0;
      dis->read_dbl_array(line, lloc, istart, istop, *iout, parser.parser_get_unit(), strt, aname);
    } else {
      sim_store_error("    ERROR. UNKNOWN GRIDDATA TAG: " + rtrim(keyword));
      parser.parser_store_error_unit();
    }
  }
  unit_write(*iout, " END PROCESSING GRIDDATA");
}

}  // namespace qv
