#pragma once
// The convergence check the stream, lake and unsaturated-zone packages share: per quantity, the
// largest change of an outer iteration and the feature (reach, lake, cell) where it fell, which
// is offered to the solution's report and written to the package's csv file.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "utilities/table.hpp"

namespace qv {

struct LargestChange {
  double value = 0.0;  // the signed change of largest magnitude
  int loc = 0;         // its feature, 0 while none was seen

  // The first feature sets the change whatever its size; a later one replaces it when larger.
  void track(int n, double change) {
    if (n == 1 || std::abs(change) > std::abs(value)) {
      value = change;
      loc = n;
    }
  }

  // Hands this change to the solution's report when it is larger than the one held there.
  void offer(std::string label, int& ipak, double& dpak, std::string& cpak) const {
    if (std::abs(value) > std::abs(dpak)) {
      ipak = loc;
      dpak = value;
      cpak = std::move(label);
    }
  }

  // The change and its feature, the two csv columns of a quantity.
  void add_terms(TableType& table) const {
    table.table_add_term(value);
    table.table_add_term(loc);
  }
};

// The leading csv columns of an outer iteration's row: the solution's inner iterations so far,
// the time, the period, the step and the outer iteration.
inline void adv_csv_row_start(TableType& table, int innertot, double totim, int kper, int kstp, int kiter) {
  table.table_add_term(innertot);
  table.table_add_term(totim);
  table.table_add_term(kper);
  table.table_add_term(kstp);
  table.table_add_term(kiter);
}

// A csv column is never narrower than its heading, so that the header holds every name whole.
inline void adv_csv_column(TableType& table, std::string_view heading, int width) {
  table.table_initialize_column(heading, std::max(width, static_cast<int>(heading.size())), 0);
}

}  // namespace qv
