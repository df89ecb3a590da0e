#pragma once
// HeadFileReaderType: reads a binary head (or concentration) file back record by record: KSTP,
// KPER (int32), PERTIM, TOTIM (float64), the 16-character text, NCOL, NROW, the layer (int32),
// then NCOL x NROW values. The initial scan counts the records of one time step; every read
// peeks at the step and period of the record that follows.
//
// A file that ends inside a record, or whose sizes cannot be what the rest of the file holds,
// is an error naming the file (status 2); nothing is allocated from a size before it is checked.
#include <string>
#include <vector>

namespace qv {

class HeadFileReaderType {
 public:
  int unit = 0;
  std::string text;
  int records_per_step = 0;
  int kstp = 0, kper = 0;
  int next_kstp = 0, next_kper = 0;
  bool at_end = false;
  double pertim = 0.0, totim = 0.0;
  std::vector<double> values;  // NCOL x NROW of the record last read, column fastest

  void hfr_initialize(int iu, int iout);
  // Reads the next record; false at the end of the file (at_end true). iout is not used.
  bool hfr_read_record(int iout = 0);
  void hfr_finalize();
};

}  // namespace qv
