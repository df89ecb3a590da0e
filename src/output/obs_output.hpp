#pragma once
// ObsOutputType: one continuous output file of an observation manager (one CONTINUOUS block of
// an OBS6 file), comma-separated text or binary. Its line marker is blank while no value of the
// current time step has been written to it; the first value of a step writes the simulated time
// in front of it. The value writers put one observation's value of the step into its file.
//
// Text file: header "time,NAME1,NAME2,...", then one line per step "time,value,value,...".
// Binary file (unformatted stream, little-endian): "cont single" or "cont double", "  40" and 85
// blanks (100 bytes), NOBS (int32), NOBS names of 40 bytes; then per step the time and the NOBS
// values, 4 or 8 bytes each.
#include <memory>
#include <string>
#include <string_view>

#include "utilities/list.hpp"

namespace qv {

class ObserveType;
class ObsOutputListType;

class ObsOutputType {
 public:
  int nobs = 0;           // observations written to the file
  int nunit = 0;          // the file's unit
  std::string filename;   // as given after FILEOUT
  std::string lineout;    // blank while no value of the current step was written
  bool formatted = true;  // text (true) or binary (false)

  void obsout_reset_line() { lineout.clear(); }
  // Completes the current text line.
  void obsout_write_line();
};

std::unique_ptr<ObsOutputType> obsout_cr(std::string_view fname, int nunit);
void add_obs_output_to_list(ListType& list, ObsOutputType* obsout);
// The item at the index when it is an output, else nullptr.
ObsOutputType* get_obs_output_from_list(ListType& list, int idx);

// The general notation of observation output, left-adjusted and without trailing blanks: the
// time in width 20 with 13 significant digits, a value in width digits + 7 with digits
// significant digits (fixed when the decimal exponent lies in 0..digits, else 0.ddddE+xx).
std::string obs_format_time(double t);
std::string obs_format_value(double v, int digits);
// Digits of a value format "(gWW.DD)" (5 when the text is not one).
int obs_format_digits(std::string_view fmt);

// The value of the current step of an observation with a text file (obsfmt: the owner's value
// format) or a binary file (iprec 1: 4-byte reals, 2: 8-byte reals, other: nothing).
void obsout_write_value_text(std::string_view obsfmt, const ObserveType& obsrv, ObsOutputListType& list, double value);
void obsout_write_value_binary(const ObserveType& obsrv, int iprec, ObsOutputListType& list, double value);

}  // namespace qv
