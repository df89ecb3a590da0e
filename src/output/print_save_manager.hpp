#pragma once
// PrintSaveManagerType: the print/save schedule of one output-control item. It is built from the
// PRINT and SAVE lines of an OC6 PERIOD block ("PRINT ALL", "SAVE STEPS 1 4", "PRINT FIRST",
// "SAVE LAST", "PRINT FREQUENCY 5") and answers, for a step number within the period and whether
// that step ends its period, whether that step is printed and whether it is saved. Lines of one
// block add up: selections of different kinds all stay in force until psm_init clears them.
#include <string_view>
#include <vector>

namespace qv {

class PrintSaveManagerType {
 public:
  std::vector<int> steps_to_print;
  std::vector<int> steps_to_save;
  int print_every = 0;
  int save_every = 0;
  bool print_at_first = false;
  bool save_at_first = false;
  bool print_at_last = false;
  bool save_at_last = false;
  bool print_every_step = false;
  bool save_every_step = false;
  bool save_requested = false;   // the last line read began with SAVE
  bool print_requested = false;  // the last line read began with PRINT

  void psm_init();
  // Adds one schedule line. Messages go to iout when it is above 0; inunit names the file being
  // read when the line cannot be read (0: none).
  void psm_rp(std::string_view linein, int iout, int inunit = 0);
  // Step kstp of its period (from 1); endofperiod: the step ends the period (LAST).
  bool psm_kstp_to_print(int kstp, bool endofperiod) const;
  bool psm_kstp_to_save(int kstp, bool endofperiod) const;
  // A step count in place of the end-of-period flag would read as "always the last step".
  bool psm_kstp_to_print(int, int) const = delete;
  bool psm_kstp_to_save(int, int) const = delete;
};

}  // namespace qv
