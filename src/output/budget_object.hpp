#pragma once
// BudgetObjectType: the water (or mass) balance of a package with control volumes of its own
// (wells, reaches, lakes, unsaturated-zone cells, the movers, advanced-package transport). It
// owns its budget terms, the budget table fed from them (every term but FLOW-JA-FACE), an
// optional per-control-volume flow table and, when built from a budget file, the file reader.
// Each step the owner fills the terms; the object adds them up (budobj_accumulate_terms), prints
// them (budobj_write_budtable, budobj_write_flowtable) and saves one list record per term
// (budobj_save_flows). An object built from a file steps through it with budobj_bfr_advance.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output/budget.hpp"
#include "output/budget_file_reader.hpp"
#include "output/budget_term.hpp"
#include "utilities/table.hpp"

namespace qv {

class DisBaseType;

// One term of a package's budget object, as a row of the package's table of terms. Texts are
// given unpadded: the set-up right-justifies the term's text, and the package's own auxiliary
// names, in the width of a budget text; auxiliary names from the input keep their form.
struct BudgetTermRow {
  std::string_view text;
  // The owners (model and package names) of each entry's first and of its second id.
  std::string_view id1_model, id1_package, id2_model, id2_package;
  int maxlist = 0;                    // entries the term can hold
  std::vector<std::string> aux = {};  // names of the values that go with each entry
  bool aux_from_input = false;        // the names are the input's auxiliary names
  bool id2_cells = false;             // second ids are cells of the model grid (user numbers in the file)
  bool id1_ordered = true;            // entries come in non-decreasing order of their first id
  bool present = true;                // false: the package's options leave the term out

  // The same row present only when p holds.
  BudgetTermRow only_if(bool p) const;
  // The same row with a value of the given names for each entry.
  BudgetTermRow with_aux(std::vector<std::string> names) const;
  // The same row whose second ids are cells of the given model's grid.
  BudgetTermRow to_cells(std::string_view model) const;
  // The same row whose entries come in any order.
  BudgetTermRow unordered() const;
};

// A row whose entries join two of a package's own features (or a feature to itself).
BudgetTermRow budterm_row(std::string_view text, std::string_view model, std::string_view package, int maxlist);

class BudgetObjectType {
 public:
  std::string object_name;  // 16 characters; also the kind text of the budget table
  int cv_count = 0;         // control volumes (rows of the flow table)
  int term_count = 0;
  int idf1 = 0, idf2 = 0;  // given to budobj_df (callers pass 0); not used here
  std::vector<BudgetTermType> terms;
  BudgetType budget;
  bool with_cellid = false;
  int cellid_term = 0;  // position among the shown terms of the term giving CELLID (0: none)
  int flow_term_count = 0;
  // Per shown term and control volume, the term's entries of that control volume (flow table).
  std::vector<std::vector<std::vector<int>>> row_entries;
  std::vector<int> flow_term_index;  // per shown term, its index in terms
  std::unique_ptr<TableType> flow_table;
  std::unique_ptr<BudgetFileReaderType> file_reader;
  // The printed flow tables' rows whose percent difference went above the budget tables' limit:
  // how many, and the worst (its figure, control volume and step), for one warning at release.
  int flow_rows_over = 0;
  double flow_worst_percent = 0.0;
  int flow_worst_cv = 0, flow_worst_kstp = 0, flow_worst_kper = 0;

  void budobj_df(int ncv, int nbudterm, int iflowja, int nsto, std::optional<std::string_view> bddim_opt = std::nullopt,
                 std::optional<std::string_view> labeltitle_opt = std::nullopt,
                 std::optional<std::string_view> bdzone_opt = std::nullopt);
  void budobj_flowtable_df(int iout, std::optional<std::string_view> cellidstr = std::nullopt);
  // The rows of a table of terms that are present.
  static int budobj_count_terms(std::span<const BudgetTermRow> rows);
  // Sets up the present rows of a table, in order, as the terms from position first (0-based)
  // on; returns the position after the last one set up.
  int budobj_setup_terms(std::span<const BudgetTermRow> rows, int first = 0);
  // Sets up one term from a row (present or not).
  static void budobj_setup_term(BudgetTermType& term, const BudgetTermRow& row);
  void budobj_accumulate_terms();
  void budobj_write_budtable(int kstp, int kper, int iout);
  // cellids, when given, holds the CELLID text of every control volume.
  void budobj_write_flowtable(DisBaseType* dis, int kstp, int kper, std::span<const std::string> cellids = {});
  void budobj_save_flows(DisBaseType* dis, int ibinun, int kstp, int kper, double delt, double pertim, double totim,
                         int iout);
  void budobj_da();
  void budobj_bfr_init(int ibinun, int iout, int& ncv, int& nbudterm);
  // Reads the file's next time step when it is due; true when the terms of the last step read
  // are kept because the file has ended (its owner says so), false otherwise.
  bool budobj_bfr_advance(DisBaseType* dis, int iout);
  // True when budobj_bfr_advance keeps the terms of the last step read in the current step: the
  // first step (read with the object), the file has ended, or its next step is of a later period.
  bool budobj_bfr_keeps() const;
  // Reads one time step of the file into the terms. A step that stops short of the first step's
  // terms (the file ends, or the next step begins, inside it) or holds other terms ends the run
  // naming the file.
  void budobj_fill_from_bfr(DisBaseType* dis, int iout);
};

std::unique_ptr<BudgetObjectType> budobj_cr(std::string_view name);
// Releases the object and empties the pointer; nothing when there is none.
void budobj_release(std::unique_ptr<BudgetObjectType>& budobj);
// An object that reads the budget file open on ibinun; terms whose record text is one of colconv1
// (colconv2) convert their first (second) ids between user and reduced nodes.
std::unique_ptr<BudgetObjectType> budobj_cr_bfr(std::string_view name, int ibinun, int iout,
                                                std::span<const std::string> colconv1 = {},
                                                std::span<const std::string> colconv2 = {});

}  // namespace qv
