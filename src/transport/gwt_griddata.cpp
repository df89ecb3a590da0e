/*
 * Fills cell arrays from an open GRIDDATA block and reports arrays that do not fit the options of
 * their package. read_griddata_tags sets the read flag of each row whose tag it meets; a caller
 * combines those flags with its options into the rows that check_griddata_options goes through.
 */
#include "transport/gwt_griddata.hpp"

#include "discretization/dis_base.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {

void read_griddata_tags(NumericalPackageType& pkg, std::span<GriddataTag> tags, std::string_view unknown) {
  const int nodes = *pkg.dis->nodes;
  std::string keyword;
  while (pkg.parser.parser_next_keyword(keyword)) {
    std::string line;
    pkg.parser.parser_get_remaining_line(line);
    GriddataTag* tag = nullptr;
    for (GriddataTag& t : tags)
      if (keyword == t.keyword) tag = &t;
    if (!tag) pkg.parser.parser_fail(std::string(unknown) + rtrim(keyword));
    // A placeholder is resized to one value per cell before the grid reads into it; an array
    // already of that size is not reallocated.
    if (tag->reallocate && tag->target->size() != nodes) {
      mem_reallocate(*tag->target, nodes, tag->keyword, pkg.memoryPath);
      for (double& v : *tag->target) v = 0.0;
    }
    int lloc = 1, istart = 0, istop = 0;
    pkg.dis->read_dbl_array(line, lloc, istart, istop, *pkg.iout, pkg.parser.parser_get_unit(), *tag->target,
                            tag->label);
    tag->read = true;
  }
}

void check_griddata_options(std::span<const GriddataOptionCheck> checks,
                            const std::function<void(const std::string&)>& warn) {
  for (const GriddataOptionCheck& c : checks) {
    if (c.unused) warn(std::string(c.warning));
    if (c.missing) sim_store_error(std::string(c.error));
  }
}

}  // namespace qv
