// Output of the compaction package: the compaction and displacement arrays of the head-save
// steps, the delay-bed head-check count of every step, and the strain summaries at the end of
// the run.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "discretization/dis_base.hpp"
#include "flow/compaction/gwf_csub.hpp"
#include "utilities/general.hpp"
#include "utilities/print_formats.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sort.hpp"
#include "utilities/strings.hpp"
#include "utilities/table.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

constexpr double kInactive = 1.0e30;
constexpr int kLeft = 0, kCentre = 1, kRight = 2;
// Longest strain table the listing gets; the CSV files hold every row. A model with 12 interbeds
// shows 12 rows, one with 500 shows 20.
constexpr int kMaxRows = 20;

// The higher limit has to be tested first. A percent of 7 gives the 5 percent flag, 3 gives the 1
// percent flag and 0.4 an empty one. Both limits are inclusive, and the lower one matches the
// limit by which the summaries count their rows.
std::string flag_text(double percent) {
  if (percent >= 5.0) return "**>=5%";
  if (percent >= 1.0) return "*>=1%";
  return "";
}

// The strain of a thickness that was zero at the start is taken as none.
double strain_of(double comp, double thickini) {
  // A compaction of 0.5 in a thickness of 25 gives 0.02, which the callers turn into 2 percent.
  // The sign is kept, so a bed that has swelled has a negative strain and never counts as reaching
  // 1 percent.
  return thickini > 0.0 ? comp / thickini : 0.0;
}

// The value columns of a strain summary, in the listing's table and in the CSV file.
const std::array<const char*, 5> kStrainHeadings = {"INITIAL THICKNESS", "FINAL THICKNESS", "TOTAL COMPACTION",
                                                    "FINAL STRAIN", "PERCENT COMPACTION"};
const std::array<const char*, 5> kStrainCsvHeadings = {"INITIAL_THICKNESS", "FINAL_THICKNESS", "TOTAL_COMPACTION",
                                                       "TOTAL_STRAIN", "PERCENT_COMPACTION"};

// The values of one row under those columns; the strain is the percent over 100.
void add_strain_terms(TableType& table, double thickini, double thick, double comp, double percent) {
  // Terms fill a row from left to right, so this order must stay the order of both heading arrays
  // above.
  table.table_add_term_real(thickini);
  table.table_add_term_real(thick);
  table.table_add_term_real(comp);
  table.table_add_term_real(percent / 100.0);
  table.table_add_term_real(percent);
}

// The lines that close a strain summary: in how many of the total rows the compaction reached 1
// percent and the CSV option that writes every row, or that it reached it in none. The subject
// (empty or ending in a blank) names the storage; rows and all_rows name the rows counted.
void write_strain_count(int iout, int count, int total, std::string_view subject, std::string_view rows,
                        std::string_view option, std::string_view all_rows) {
  const std::string s(subject);
  unit_write(iout, "");
  // The count covers all total rows, not just the ones the listing table shows.
  if (count > 0) {
    unit_write(iout, " " + s + "PERCENT COMPACTION IS GREATER THAN OR EQUAL TO 1 PERCENT IN " + itoa(count) + " OF " +
                         itoa(total) + " " + std::string(rows) + ".");
    unit_write(iout, " USE THE " + std::string(option) + " OPTION TO OUTPUT A CSV FILE WITH PERCENT COMPACTION ");
    unit_write(iout, " VALUES FOR ALL " + std::string(all_rows) + ".");
  } else {
    unit_write(iout, " " + s + "PERCENT COMPACTION WAS LESS THAN 1 PERCENT IN ALL " + std::string(all_rows));
  }
}

}  // namespace

// Writes whatever buff holds at the moment, so the caller must have set it for all nodes. The
// callers pass labels of exactly 16 characters, blanks included.
void GwfCsubType::write_buff(int unit, std::string_view text) {
  // A unit without a file (validate mode) receives nothing.
  if (unit == 0 || !unit_is_open(unit)) return;
  const PrintLayout none{};
  dis->record_array(buff, *iout, 0, unit, text, none, 0, 0, ' ', kInactive);
}

// Only the saving depends on idvsave; the overshoot warning and the delay-bed count run on every
// call. buff is shared scratch space, so each array is filled and written before the next one is
// built.
void GwfCsubType::csub_ot_dv(int idvsave, int) {
  warn_storage_stress_overshoot();
  const int nodes = *dis->nodes;
  if (idvsave != 0) {
    // The displacements are summed from the total compaction, so buff is needed here even when
    // only the displacement file was asked for.
    if (*ioutcomp != 0 || *ioutzdisp != 0) {
      for (int n = 1; n <= nodes; ++n) buff(n) = cg_tcomp(n);
      // Several interbeds can lie in one cell, hence the sum. A cell with 0.10 of coarse-grained
      // compaction and two beds of 0.30 and 0.05 ends with 0.45.
      for (int ib = 1; ib <= *ninterbeds; ++ib) buff(nodelist(ib)) += tcomp(ib);
      if (*ioutcomp != 0) write_buff(*ioutcomp, "CSUB-COMPACTION ");
    }
    if (*ioutzdisp != 0) {
      const int nodesuser = *dis->nodesuser;
      // User cells that get no value from a model node stay at 0 and so add nothing to the layer
      // sums.
      for (int u = 1; u <= nodesuser; ++u) buffusr(u) = 0.0;
      for (int n = 1; n <= nodes; ++n) buffusr(dis->get_nodeuser(n)) = buff(n);
      const int ncpl = dis->get_ncpl();
      if (*dis->ndim != 1 && ncpl > 0) {
        const int nlay = nodesuser / ncpl;
        // Goes upward from the second lowest layer, so that the layer below already holds the sum
        // of everything under it. Compactions of 0.1, 0.2 and 0.3 in layers 1 to 3 become 0.6, 0.5
        // and 0.3. Running downward would add only the one layer directly below.
        for (int k = nlay - 1; k >= 1; --k) {
          for (int j = 1; j <= ncpl; ++j) buffusr((k - 1) * ncpl + j) += buffusr(k * ncpl + j);
        }
      }
      for (int u = 1; u <= nodesuser; ++u) {
        // A result of 0 means that the user cell has no node in the model, and buff has no entry
        // for it.
        const int n = dis->get_nodenumber_idx1(u, 1);
        if (n != 0) buff(n) = buffusr(u);
      }
      write_buff(*ioutzdisp, " CSUB-ZDISPLACE ");
    }
    // Sums one value per interbed into its cell and writes the result. The value comes as a
    // callable, so that the elastic and inelastic parts can be combined without an array for their
    // sum.
    const auto interbed_sum = [&](int unit, std::string_view text, auto value) {
      if (unit == 0) return;
      for (int n = 1; n <= nodes; ++n) buff(n) = 0.0;
      for (int ib = 1; ib <= *ninterbeds; ++ib) buff(nodelist(ib)) += value(ib);
      write_buff(unit, text);
    };
    interbed_sum(*ioutcompi, " CSUB-INELASTIC ", [&](int ib) { return tcompi(ib); });
    interbed_sum(*ioutcompe, "   CSUB-ELASTIC ", [&](int ib) { return tcompe(ib); });
    interbed_sum(*ioutcompib, "  CSUB-INTERBED ", [&](int ib) { return tcompe(ib) + tcompi(ib); });
    if (*ioutcomps != 0) {
      for (int n = 1; n <= nodes; ++n) buff(n) = cg_tcomp(n);
      write_buff(*ioutcomps, "    CSUB-COARSE ");
    }
  }
  if (*ndelaybeds > 0) {
    // Entry 1 counts for the current step: csub_cq sets it to 0 and csub_delay_check_heads raises
    // it. Entry 2 keeps the largest step count for csub_fp, so steps with 3, 8 and 5 leave 8.
    idb_nconv_count(2) = std::max(idb_nconv_count(1), idb_nconv_count(2));
    if (idb_nconv_count(1) > 0) {
      unit_write(*iout, "");
      unit_write(*iout, "    DELAY INTERBED CELL HEADS IN " + itoa(idb_nconv_count(1)) +
                            " INTERBEDS IN NON-CONVERTIBLE GWF CELLS WERE LESS THAN THE TOP OF THE INTERBED CELL");
    }
  }
}

void GwfCsubType::csub_ot_chk_stress() {
  // Steady-state periods are passed over; csub_fc forms no storage terms in them either.
  if (*iss == 0) csub_cg_chk_stress();
}

// ---- final strain summaries ----------------------------------------------------------------

void GwfCsubType::csub_fp() {
  // The coarse-grained summary is written for a model without interbeds too. The warning below
  // relies on the largest count that csub_ot_dv has gathered step by step.
  if (*ninterbeds > 0) write_interbed_strain();
  write_coarse_strain();
  if (*ndelaybeds >= 1 && idb_nconv_count(2) >= 1) {
    sim_store_warning("Delay interbed cell heads were less than the top of the interbed cell in " +
                      itoa(idb_nconv_count(2)) +
                      " interbed cells in non-convertible GWF cells for at least one time step during the simulation.");
  }
}

// Three places must agree on this number: the table widths given to table_df, the headings of
// define_cell_columns and the terms of add_cell_columns.
int GwfCsubType::index_columns() const {
  return *dis->ndim == 3 ? 3 : (*dis->ndim == 2 ? 2 : 0);
}

void GwfCsubType::add_cell_columns(int n) {
  outputtab->table_add_term_int(dis->get_nodeuser(n));
  const int nidx = index_columns();
  if (nidx == 0) return;
  std::array<int, 3> idx{};
  // The span covers just the nidx entries in use; a grid of two dimensions fills two and leaves
  // the third alone.
  dis->noder_to_array(n, std::span<int>(idx.data(), static_cast<std::size_t>(nidx)));
  for (int i = 0; i < nidx; ++i) outputtab->table_add_term_int(idx[static_cast<std::size_t>(i)]);
}

void GwfCsubType::define_cell_columns() {
  outputtab->table_initialize_column("NODE", 10, kRight);
  if (*dis->ndim == 3) {
    for (const char* h : {"LAYER", "ROW", "COLUMN"}) outputtab->table_initialize_column(h, 10, kRight);
  } else if (*dis->ndim == 2) {
    for (const char* h : {"LAYER", "ICELL2D"}) outputtab->table_initialize_column(h, 10, kRight);
  }
}

void GwfCsubType::write_interbed_strain() {
  const int nib_ = *ninterbeds, nrows = std::min(nib_, kMaxRows);
  std::vector<double> t0(static_cast<std::size_t>(nib_)), pct(t0.size());
  int count = 0;
  for (int ib = 1; ib <= nib_; ++ib) {
    const auto i = static_cast<std::size_t>(ib - 1);
    // A delay bed stands for rnb equal beds and its tcomp is already the sum over them, so the
    // thickness has to be scaled too. A thickness of 2 with rnb 5 gives 10, and a tcomp of 0.2 is
    // then 2 percent.
    t0[i] = idelay(ib) != 0 ? thickini(ib) * rnb(ib) : thickini(ib);
    pct[i] = 100.0 * strain_of(tcomp(ib), t0[i]);
    if (pct[i] >= 1.0) ++count;
  }
  // The size of order sets how many of the largest values are picked. Its entries are used as
  // interbed numbers from 1, while t0 and pct are indexed from 0.
  std::vector<int> order(static_cast<std::size_t>(nrows));
  select_largest_dbl(order, pct, true);
  const auto type_text = [&](int ib) { return idelay(ib) != 0 ? "delay" : "no-delay"; };
  const std::string pn = trim(packName);
  // One bed at 1 percent is enough for the table, which then shows the nrows largest values. Some
  // of them may be below 1 percent and carry an empty flag.
  if (count > 0) {
    util_write_message(rtrim(" LARGEST " + itoa(nrows) + " OF " + itoa(nib_) + " INTERBED STRAIN VALUES SHOWN"),
                       MsgOptions{.unit = *iout, .skipbefore = 1});
    table_cr(outputtab, packName, pn + " PACKAGE INTERBED STRAIN SUMMARY");
    // Nine columns: three to identify the bed, five values and the flag. Each row below must add
    // its terms in that order.
    outputtab->table_df(nrows, 9, *iout);
    outputtab->table_initialize_column("INTERBED NUMBER", 10, kCentre);
    outputtab->table_initialize_column("INTERBED TYPE", 10, kCentre);
    outputtab->table_initialize_column("CELLID", 20, kLeft);
    for (const char* h : kStrainHeadings) outputtab->table_initialize_column(h, 12, kCentre);
    outputtab->table_initialize_column("FLAG", 10, kCentre);
    for (int ib : order) {
      const auto i = static_cast<std::size_t>(ib - 1);
      std::string cellid;
      dis->noder_to_string(nodelist(ib), cellid);
      outputtab->table_add_term_int(ib);
      outputtab->table_add_term_str(type_text(ib));
      outputtab->table_add_term_str(cellid);
      add_strain_terms(*outputtab, t0[i], csub_calc_interbed_thickness(ib), tcomp(ib), pct[i]);
      outputtab->table_add_term_str(flag_text(pct[i]));
    }
  }
  write_strain_count(*iout, count, nib_, "", "INTERBED(S)", "STRAIN_CSV_INTERBED", "INTERBEDS");
  // A unit without a file (validate mode) receives nothing.
  if (*istrainib == 0 || !unit_is_open(*istrainib)) return;
  table_cr(outputtab, packName, "");
  // Number, type, node and five values make the 8 fixed columns; a grid of three dimensions brings
  // the width to 11.
  outputtab->table_df(nib_, 8 + index_columns(), *istrainib, false, false, ',');
  outputtab->table_initialize_column("INTERBED_NUMBER", 20, kRight);
  outputtab->table_initialize_column("INTERBED_TYPE", 20, kRight);
  define_cell_columns();
  for (const char* h : kStrainCsvHeadings) outputtab->table_initialize_column(h, 20, kRight);
  for (int ib = 1; ib <= nib_; ++ib) {
    const auto i = static_cast<std::size_t>(ib - 1);
    outputtab->table_add_term_int(ib);
    outputtab->table_add_term_str(type_text(ib));
    add_cell_columns(nodelist(ib));
    add_strain_terms(*outputtab, t0[i], csub_calc_interbed_thickness(ib), tcomp(ib), pct[i]);
  }
}

void GwfCsubType::write_coarse_strain() {
  const int nodes = *dis->nodes, nrows = std::min(nodes, kMaxRows);
  std::vector<double> pct(static_cast<std::size_t>(nodes));
  int count = 0;
  for (int n = 1; n <= nodes; ++n) {
    // A cell without coarse-grained thickness gets 0 percent here, so it still has its row in the
    // CSV file.
    pct[static_cast<std::size_t>(n - 1)] = 100.0 * strain_of(cg_tcomp(n), cg_thickini(n));
    if (pct[static_cast<std::size_t>(n - 1)] >= 1.0) ++count;
  }
  std::vector<int> order(static_cast<std::size_t>(nrows));
  select_largest_dbl(order, pct, true);
  const std::string pn = trim(packName);
  const auto add_values = [&](int n) {
    add_strain_terms(*outputtab, cg_thickini(n), cg_thick(n), cg_tcomp(n), pct[static_cast<std::size_t>(n - 1)]);
  };
  if (count > 0) {
    util_write_message("LARGEST  " + itoa(nrows) + " OF " + itoa(nodes) + " CELL COARSE-GRAINED VALUES SHOWN",
                       MsgOptions{.unit = *iout, .skipbefore = 1});
    table_cr(outputtab, packName, pn + " PACKAGE COARSE-GRAINED STRAIN SUMMARY");
    outputtab->table_df(nrows, 7, *iout);
    outputtab->table_initialize_column("CELLID", 20, kLeft);
    for (const char* h : kStrainHeadings) outputtab->table_initialize_column(h, 12, kCentre);
    outputtab->table_initialize_column("FLAG", 10, kCentre);
    for (int n : order) {
      std::string cellid;
      dis->noder_to_string(n, cellid);
      outputtab->table_add_term_str(cellid);
      add_values(n);
      outputtab->table_add_term_str(flag_text(pct[static_cast<std::size_t>(n - 1)]));
    }
  }
  write_strain_count(*iout, count, nodes, "COARSE-GRAINED STORAGE ", "CELL(S)", "STRAIN_CSV_COARSE", "CELLS");
  if (*istrainsk == 0 || !unit_is_open(*istrainsk)) return;
  table_cr(outputtab, packName, "");
  // The 6 fixed columns are the node and the five values; the cell indices come on top.
  outputtab->table_df(nodes, 6 + index_columns(), *istrainsk, false, false, ',');
  define_cell_columns();
  for (const char* h : kStrainCsvHeadings) outputtab->table_initialize_column(h, 20, kRight);
  for (int n = 1; n <= nodes; ++n) {
    add_cell_columns(n);
    add_values(n);
  }
}

}  // namespace qv
