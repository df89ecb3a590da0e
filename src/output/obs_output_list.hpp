#pragma once
// ObsOutputListType: the continuous output files of one observation manager, in reading order.
// The list object owns its outputs: obsoutlist_clear only empties the list, obsoutlist_da (or
// the destructor) releases them.
#include <memory>
#include <string_view>
#include <vector>

#include "output/obs_output.hpp"
#include "utilities/list.hpp"
#include "utilities/no_copy.hpp"

namespace qv {

class ObsOutputListType : private NoCopy {
 public:
  ~ObsOutputListType() { obsoutlist_da(); }

  void obsoutlist_add(std::string_view fname, int nunit);
  void obsoutlist_reset_empty_lines();
  // Case-insensitive on the first 200 characters.
  bool obsoutlist_contains_file(std::string_view fname);
  int obsoutlist_count() const { return list_.list_count(); }
  ObsOutputType* obsoutlist_get(int idx);
  void obsoutlist_write_line_ends();
  void obsoutlist_clear();
  void obsoutlist_da();

 private:
  ListType list_;
  std::vector<std::unique_ptr<ObsOutputType>> owned_;
};

}  // namespace qv
