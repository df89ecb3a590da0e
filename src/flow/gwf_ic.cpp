#include "flow/gwf_ic.hpp"

#include <string>

#include "discretization/dis_base.hpp"
#include "model/gwf_package_calls.hpp"
#include "utilities/general.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

void ic_cr(std::unique_ptr<GwfIcType>& ic, std::string_view name_model, int inunit, int iout, DisBaseType* dis) {
  ic = std::make_unique<GwfIcType>();
  ic->npkg_set_names(1, name_model, "IC", "IC");
  ic->npkg_allocate_scalars();
  *ic->inunit = inunit;
  *ic->iout = iout;
  ic->dis = dis;
  ic->parser.parser_initialize(inunit, iout);
}

void npkg_require_griddata(NumericalPackageType& pkg) {
  bool isfound = false;
  int ierr = 0;
  pkg.parser.parser_get_block("GRIDDATA", isfound, ierr);
  if (!isfound) {
    sim_store_error("Required GRIDDATA block not found.");
    pkg.parser.parser_store_error_unit();
    util_stop_with_code(2);  // not reached: the unit error ends the run
  }
  unit_write(*pkg.iout, " PROCESSING GRIDDATA");
}

void GwfIcType::ic_ar(const Array1<double>& x) {
  unit_write(*iout, " ");
  unit_write(*iout, " IC -- INITIAL CONDITIONS PACKAGE, VERSION 8, 3/28/2015 INPUT READ FROM UNIT " + itoa(*inunit));
  ic_allocate_arrays(*dis->nodes);
  ic_read_options();
  ic_read_data();
  for (int n = 1; n <= *dis->nodes; ++n) x(n) = strt(n);
}

void GwfIcType::ic_allocate_arrays(int nodes) {
  mem_allocate(strt, nodes, "STRT", memoryPath);
}

void GwfIcType::ic_read_options() {
  bool isfound = false;
  int ierr = 0;
  parser.parser_get_block("OPTIONS", isfound, ierr, true, false);
  if (!isfound) return;
  unit_write(*iout, " PROCESSING IC OPTIONS");
  for (;;) {
    bool endofblock = false;
    parser.parser_get_next_line(endofblock);
    if (endofblock) break;
    std::string keyword;
    parser.parser_get_string_caps(keyword);
    // The package has no options.
    sim_store_error("    Unknown IC option: " + keyword);
    parser.parser_store_error_unit();
  }
  unit_write(*iout, " END OF IC OPTIONS");
}

void GwfIcType::ic_read_data() {
  const std::string aname = fixed_len("    INITIAL HEAD", 24);
  npkg_require_griddata(*this);
  bool found_strt = false;
  for (;;) {
    bool endofblock = false;
    parser.parser_get_next_line(endofblock);
    if (endofblock) break;
    std::string keyword;
    parser.parser_get_string_caps(keyword);
    std::string line;
    parser.parser_get_remaining_line(line);
    if (keyword == "STRT") {
      int lloc = 1, istart = 0, istop = 0;
      dis->read_dbl_array(line, lloc, istart, istop, *iout, parser.parser_get_unit(), strt, aname);
      found_strt = true;
    } else {
      sim_store_error("    Unknown GRIDDATA tag: " + keyword);
      parser.parser_store_error_unit();
    }
  }
  unit_write(*iout, " END PROCESSING GRIDDATA");
  // Without STRT the heads would start undefined.
  if (!found_strt) {
    sim_store_error("Error in GRIDDATA block: STRT not found.");
    parser.parser_store_error_unit();
  }
}

void GwfIcType::ic_da() {
  npkg_da();
  mem_deallocate(strt);
}

// ---- the flow model's calls (model/gwf_package_calls.hpp) --------------------------------------

void ic_ar(GwfIcType& ic, const Array1<double>& x) {
  ic.ic_ar(x);
}
const Array1<double>* ic_strt(GwfIcType& ic) {
  return &ic.strt;
}
void ic_da(GwfIcType& ic) {
  ic.ic_da();
}

}  // namespace qv
