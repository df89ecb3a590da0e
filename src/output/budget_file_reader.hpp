#pragma once
// BudgetFileReaderType: reads a binary cell-by-cell budget file back, record by record, as the
// budget writers left it (unformatted stream: int32, float64, 16-character texts). The initial
// scan finds the records that make up one time step; every read peeks at the step and period of
// the record that follows, so owners can tell a file of every step from one that holds only the
// last step of each period.
//
// Record arrays are plain vectors: element i - 1 is entry i. aux_values holds aux_count values
// per entry, entry after entry (aux(k, i) reads value k of entry i).
//
// A file that ends inside a record, or whose sizes cannot be what the rest of the file holds,
// is an error naming the file (status 2); nothing is allocated from a size before it is checked.
#include <string>
#include <vector>

namespace qv {

class BudgetFileReaderType {
 public:
  bool flowja_read = false;
  int unit = 0;
  int terms_per_step = 0;
  int kstp = 0, kper = 0;
  int next_kstp = 0, next_kper = 0;
  bool at_end = false;
  std::string text;
  std::vector<std::string> step_texts;
  int dim1 = 0, dim2 = 0, dim3 = 0;
  int method = 0;
  std::vector<int> step_methods;
  double delt = 0.0, pertim = 0.0, totim = 0.0;
  std::string source_model, source_package;
  int data_columns = 0;
  int aux_count = 0;
  std::vector<int> step_aux_counts;
  std::vector<std::string> aux_names;
  std::vector<std::vector<std::string>> step_aux_names;  // [term][aux], blank-filled to the largest count
  int list_length = 0;
  std::vector<double> flowja;
  std::vector<int> source_nodes;
  std::vector<int> target_nodes;
  std::vector<double> flows;
  std::vector<double> aux_values;
  std::string target_model, target_package;
  std::vector<std::string> step_target_packages;

  // Scans the first time step and rewinds; returns the largest first id of the records of that
  // step whose source and target models are the same.
  int bfr_initialize(int iu, int iout);
  // Reads the next record; false at the end of the file (at_end true). Writes one line per
  // record to iout when it is above 0.
  bool bfr_read_record(int iout = 0);
  void bfr_finalize();

  double aux(int k, int i) const {
    return aux_values.at(static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(aux_count) +
                         static_cast<std::size_t>(k - 1));
  }

 private:
  // The first ids of the record last read are in source_nodes.
  bool has_ids_ = false;
  std::vector<unsigned char> block_;  // the bytes of the list entries last read
};

}  // namespace qv
