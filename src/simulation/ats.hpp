#pragma once
// Adaptive time stepping: in the stress periods named in the ATS6 file the step length is
// chosen step by step (first step DT0, later steps from the solutions' proposals, bounded by
// DTMIN and DTMAX, ending exactly at the period's end), and a failed step is retried with the
// length divided by DTFAILADJ while that stays at or above DTMIN. A period ends only when its
// time is used up: what a shortened retry leaves is one more step, shorter than DTMIN if it must. Variables are
// registered under the memory path "ATS"; one instance per run, created by the time discretization.
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utilities/memory/array_views.hpp"

namespace qv {

inline constexpr double ATS_NOTHING_PROPOSED = 3.0e30;
// The relative rounding within which a period's time counts as used up: the period time after
// a step cut to the period's end differs from PERLEN by at most two roundings.
inline constexpr double ATS_END_ROUNDING = 8.0 * std::numeric_limits<double>::epsilon();

struct AtsState {
  int* NPER = nullptr;
  int* MAXATS = nullptr;
  double* DTSTABLE = nullptr;
  Array1<int> KPERATS;
  Array1<int> IPERATS;
  Array1<double> DT0;
  Array1<double> DTMIN;
  Array1<double> DTMAX;
  Array1<double> DTADJ;
  Array1<double> DTFAILADJ;
  bool allocated = false;
  std::string file;              // the ATS6 file, for messages after it is closed
  std::vector<int> retries_off;  // periods whose failed steps stand for want of memory
};

AtsState& ats();

void ats_cr(int inunit, int nper);
bool ats_is_adaptive_period(int kper);
void ats_write_period_info(int kper);
void ats_submit_delt(int kstp, int kper, double dt, std::string_view source, std::optional<int> idir = std::nullopt);
void ats_set_delt(int kstp, int kper, double pertim, double perlen, double& delt);
void ats_set_endofperiod(int kper, double pertim, double perlen, bool& endofperiod);
void ats_reset_delt(int kstp, int kper, int lastStepFailed, double& delt, bool& finishedTrying);
// True when an attempt of length delt in period kper that fails would be tried again
// (ats_reset_delt would retry it).
bool ats_retry_possible(int kper, double delt);
// Turns off the retries of period kper: the copy of a step's start that a retry needs (`bytes`)
// does not fit in what the run may still take (`left`, `under` the limit that leaves least). A
// failed step of the period then stands, as with DTFAILADJ 1. Stores one warning per period,
// naming the ATS6 file, the bytes and the limit.
void ats_retries_off(int kper, std::size_t bytes, unsigned long long left, std::string_view under);
void ats_da();
void ats_reset();

// The steps of ats_cr; tests build the records on plain data through them.
void ats_allocate_scalars();
void ats_allocate_arrays();
void ats_write_perioddata_table();
void ats_check_input();
void ats_build_period_index();

}  // namespace qv
