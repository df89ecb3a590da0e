/*
 * Sizes, fills and hands over the starting heads of a flow model. ic_cr attaches the grid while it
 * builds the package, because ic_ar takes the cell count from dis. ic_ar then allocates before it
 * reads and copies only after the read, so the head vector receives the values of the input.
 */
#include "flow/gwf_ic.hpp"

#include <algorithm>
#include <cassert>
#include <string>

#include "discretization/dis_base.hpp"
#include "utilities/general.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

void ic_cr(std::unique_ptr<GwfIcType>& ic, std::string_view name_model, int inunit, int iout, DisBaseType* dis) {
  npkg_make(ic, name_model, "IC", inunit, iout).dis = dis;
}

void GwfIcType::ic_ar(const Array1<double>& x) {
  unit_write(*iout, " ");
  unit_write(*iout, " IC -- INITIAL CONDITIONS PACKAGE, VERSION 8, 3/28/2015 INPUT READ FROM UNIT " + itoa(*inunit));
  ic_allocate_arrays(*dis->nodes);
  // A step that ran before the allocation would fill an array without its NODES entries.
  ic_read_options();
  ic_read_data();
  mem_set_step_role(memoryPath, StepRole::fixed, {"STRT"});
  assert(x.size() >= *dis->nodes && strt.size() >= *dis->nodes);
  // The head vector may be longer than the grid; its entries beyond NODES keep what they held.
  std::copy_n(strt.data(), *dis->nodes, x.data());
}

void GwfIcType::ic_allocate_arrays(int nodes) {
  npkg_add_arrays({{strt, "STRT", nodes}});
}

void GwfIcType::ic_read_options() {
  if (!npkg_open_options("IC")) return;
  // The package has no options.
  std::string keyword;
  if (parser.parser_next_keyword(keyword)) parser.parser_fail_unknown("    Unknown IC option: " + keyword, {});
  unit_write(*iout, " END OF IC OPTIONS");
}

void GwfIcType::ic_read_data() {
  const std::string aname = fixed_len("    INITIAL HEAD", 24);
  // Without STRT the heads would start undefined.
  GriddataTag tags[] = {{.keyword = "STRT",
                         .real = &strt,
                         .label = aname,
                         .missing = "Error in GRIDDATA block: STRT not found.",
                         .missing_ends_run = true}};
  npkg_read_griddata(tags, {});
}

void GwfIcType::ic_da() {
  npkg_da();
}

// ---- the model's phases ---------------------------------------------------------------------

void GwfIcType::npkg_ar(const ModelStep& s) {
  ic_ar(s.x);
}

}  // namespace qv
