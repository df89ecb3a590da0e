#pragma once
// The convergence check the stream, lake and unsaturated-zone packages share: per quantity, the
// largest change of an outer iteration and the feature (reach, lake, cell) where it fell, which
// is offered to the solution's report and written to the package's csv file.
#include <algorithm>
#include <cmath>
#include <span>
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

// One quantity of a package's convergence check: its largest change, the end of its label in the
// solution's report ("-stage"), and whether the package has the quantity (a lake without outlets
// has no outlet change).
struct AdvChange {
  const LargestChange& change;
  const char* suffix;
  bool present = true;
};

// Offers each present change to the solution's report, labelled `name` and its suffix.
inline void adv_offer_changes(std::span<const AdvChange> changes, const std::string& name, int& ipak, double& dpak,
                              std::string& cpak) {
  for (const AdvChange& c : changes)
    if (c.present) c.change.offer(name + c.suffix, ipak, dpak, cpak);
}

// The package-convergence csv row of an outer iteration: the solution's inner iterations so far,
// the time, the period, the step and the outer iteration, then each present change; the table is
// finished after the last iteration (`last`).
inline void adv_csv_row(TableType& table, std::span<const AdvChange> changes, int innertot, double totim, int kper,
                        int kstp, int kiter, bool last) {
  table.table_add_term(innertot);
  table.table_add_term(totim);
  table.table_add_term(kper);
  table.table_add_term(kstp);
  table.table_add_term(kiter);
  for (const AdvChange& c : changes)
    if (c.present) c.change.add_terms(table);
  if (last) table.table_finalize();
}

// A csv column is never narrower than its heading, so that the header holds every name whole.
inline void adv_csv_column(TableType& table, std::string_view heading, int width) {
  table.table_initialize_column(heading, std::max(width, static_cast<int>(heading.size())), 0);
}

}  // namespace qv
