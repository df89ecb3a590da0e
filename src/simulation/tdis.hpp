#pragma once
// Time discretization: divides the simulated time into stress periods and time steps and owns
// the run's time state. Scalars and the arrays PERLEN, NSTP and TSMULT are registered under the
// memory path "TDIS"; every component reads them, only this module writes them. One instance
// per run (run-wide state, released by tdis_da and by tdis_reset).
//
// Per time step: tdis_set_counters (period and step counters, READNEWDATA, progress lines),
// then, after the stress-period input and the step-length proposals, tdis_set_timestep
// (DELT, TOTIM, PERTIM, ENDOFPERIOD, ENDOFSIMULATION); tdis_delt_reset after a failed attempt
// in an adaptive period; tdis_ot writes the time summary of a step into a model listing.
#include <string>
#include <string_view>

#include "utilities/memory/array_views.hpp"

namespace qv {

struct TdisState {
  int* NPER = nullptr;
  int* ITMUNI = nullptr;
  int* KPER = nullptr;
  int* KSTP = nullptr;
  int* INATS = nullptr;
  bool* READNEWDATA = nullptr;
  bool* ENDOFPERIOD = nullptr;
  bool* ENDOFSIMULATION = nullptr;
  double* DELT = nullptr;
  double* PERTIM = nullptr;
  double* TOTIM = nullptr;
  double* TOTIMC = nullptr;
  double* DELTSAV = nullptr;
  double* TOTIMSAV = nullptr;
  double* PERTIMSAV = nullptr;
  double* TOTALSIMTIME = nullptr;
  Array1<double> PERLEN;
  Array1<int> NSTP;
  Array1<double> TSMULT;
  std::string datetime0;  // START_DATE_TIME, only echoed
  int inunit = 0;         // unit of the TDIS6 file while it is read
  bool allocated = false;
};

TdisState& tdis();

// The value of a time scalar of tdis(), 0 while the time discretization has not allocated it.
inline int tdis_value(const int* p) {
  return p ? *p : 0;
}
inline double tdis_value(const double* p) {
  return p ? *p : 0.0;
}

void tdis_cr(std::string_view fname);
void tdis_set_counters();
void tdis_set_timestep();
void tdis_delt_reset(double delt);
void tdis_ot(int iout);
void tdis_da();
void tdis_reset();

// The steps of tdis_cr; tests drive the time loop on plain data through them.
void tdis_allocate_scalars();
void tdis_allocate_arrays();
void tdis_check_perioddata();
// The fixed-step rule for the current step of the current period.
void tdis_set_delt();
// First step length of a period of perlen in nstp steps growing by tsmult.
double tdis_first_delt(double perlen, int nstp, double tsmult);

}  // namespace qv
