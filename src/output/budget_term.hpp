#pragma once
// BudgetTermType: one flow term of a budget object: a list of entries, each joining a control
// volume of the package (first id) with what is on the other side (second id: a model cell,
// another control volume or the same one), with the entry's flow (positive into the control
// volume of the first id) and optional auxiliary values. The owner resets it every step and
// writes exactly the announced number of entries; the term is saved as one list record of a
// binary budget file and read back from one.
//
// Arrays are plain vectors: element i - 1 is entry i; aux_values holds aux_count values per
// entry, entry after entry (aux(k, i)). The capacity never shrinks; writing past it is a
// programming error that ends the run.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class DisBaseType;
class BudgetFileReaderType;

class BudgetTermType {
 public:
  std::string term_text;       // 16 characters
  std::string source_model;    // 16 characters
  std::string source_package;  // 16 characters
  std::string target_model;    // 16 characters
  std::string target_package;  // 16 characters
  std::vector<std::string> aux_names;
  int capacity = 0;
  int aux_count = 0;
  int entry_count = 0;
  bool convert_id1 = false;  // first ids are grid nodes: user numbers in the file
  bool convert_id2 = false;
  bool id1_sorted = true;  // entries in non-decreasing order of the first id
  std::vector<int> source_ids;
  std::vector<int> target_ids;
  std::vector<double> flows;
  std::vector<double> aux_values;
  int next_slot = 1;

  void budterm_initialize(std::string_view flowtype, std::string_view text1id1, std::string_view text2id1,
                          std::string_view text1id2, std::string_view text2id2, int maxlist, bool olconv1, bool olconv2,
                          int naux, std::span<const std::string> auxtxt = {}, bool ordered_id1 = true);
  void budterm_allocate_arrays();
  // The owner then writes exactly nlist entries.
  void budterm_reset(int nlist);
  void budterm_update_term(int id1, int id2, double flow, std::span<const double> auxvar = {});
  void budterm_accumulate_flow(double& ratin, double& ratout) const;
  void budterm_save_flows(DisBaseType* dis, int ibinun, int kstp, int kper, double delt, double pertim, double totim,
                          int iout) const;
  int budterm_get_nlist() const { return entry_count; }
  const std::string& budterm_get_flowtype() const { return term_text; }
  double budterm_get_flow(int i) const { return flows.at(static_cast<std::size_t>(i - 1)); }
  int budterm_get_id1(int i) const { return source_ids.at(static_cast<std::size_t>(i - 1)); }
  int budterm_get_id2(int i) const { return target_ids.at(static_cast<std::size_t>(i - 1)); }
  // Copies the record the reader read last; a node id outside the grid is an error naming the
  // file.
  void budterm_fill_from_bfr(const BudgetFileReaderType& bfr, DisBaseType* dis);
  void budterm_da();

  double aux(int k, int i) const {
    return aux_values.at(static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(aux_count) +
                         static_cast<std::size_t>(k - 1));
  }

 private:
  // Entry arrays of at least n entries (kept when large enough).
  void ensure_capacity(int n);
  void set_aux_count(int naux);
};

}  // namespace qv
