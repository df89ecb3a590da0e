/*
 * Reads the time discretization input and then advances the run's clock. tdis_cr reads options,
 * dimensions and period data in that order, because NPER sizes the period arrays. In each step
 * tdis_set_counters acts on the ENDOFPERIOD left by the step before, and tdis_set_timestep then
 * sets the length, the times and the end flags. tdis_delt_reset redoes that last part with another
 * length. The state is held in g_tdis, whose pointers are null until tdis_allocate_scalars has
 * run.
 */
#include "simulation/tdis.hpp"

#include <cmath>
#include <string>

#include "simulation/ats.hpp"
#include "utilities/block_parser.hpp"
#include "utilities/file_units.hpp"
#include "utilities/general.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

TdisState g_tdis;

constexpr const char* kPath = "TDIS";

std::string blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

void lst(const std::string& line) {
  unit_write(simvars().sim_listing_unit, line);
}

// Shared by the three read functions, which continue from one another's place in the same input;
// tdis_cr clears it after the last block.
BlockParserType g_parser;

void read_options() {
  auto& t = g_tdis;
  *t.ITMUNI = 0;
  // ITMUNI 0 means both "not given" and an explicit UNDEFINED. This flag marks the second, which
  // is echoed in the loop, so that the message after the block is not written twice.
  bool undefined = false;
  if (g_parser.parser_open_block("OPTIONS")) {
    lst(" PROCESSING TDIS OPTIONS");
    static const char* const kUnits[6] = {"UNDEFINED", "SECONDS", "MINUTES", "HOURS", "DAYS", "YEARS"};
    std::string kw;
    while (g_parser.parser_next_keyword(kw)) {
      if (kw == "TIME_UNITS") {
        const std::string unit = g_parser.parser_get_string_caps();
        int code = -1;
        // The position in kUnits is the code stored in ITMUNI, and tdis_ot uses it as an index
        // into kSeconds: DAYS is 4, and kSeconds[4] is 86400. The two tables must keep the same
        // order.
        for (int i = 0; i < 6; ++i)
          if (unit == kUnits[i]) code = i;
        if (code < 0) {
          g_parser.parser_fail_unknown_after("    ****ERROR. UNKNOWN TIME_UNITS: " + trim(unit), kw,
                                             std::vector<std::string>(kUnits, kUnits + 6));
        }
        *t.ITMUNI = code;
        if (code == 0) undefined = true;
        lst(std::string("    SIMULATION TIME UNIT IS ") + kUnits[code]);
      } else if (kw == "START_DATE_TIME") {
        std::string w;
        g_parser.parser_get_string(w);
        t.datetime0 = fixed_len(w, 30);
        lst("    SIMULATION STARTING DATE AND TIME IS " + t.datetime0);
      } else if (kw == "ATS6") {
        // The keyword is compared in upper case, but the file name is read with the plain call,
        // since a change of case could name a different file.
        const bool filein = trim(g_parser.parser_get_string_caps()) == "FILEIN";
        std::string fname;
        g_parser.parser_get_string(fname);
        // Without a name there is no file to open: the stored error ends the run after PERIODDATA.
        if (!filein || is_blank(fname))
          sim_store_error("ATS6 keyword must be followed by \"FILEIN\" then by filename.");
        if (!is_blank(fname)) {
          *t.INATS = io_next_free_unit();
          openfile(*t.INATS, simvars().sim_listing_unit, fname, "ATS");
        }
      } else {
        g_parser.parser_fail_unknown("    ****ERROR. UNKNOWN TDIS OPTION: " + kw,
                                     {"TIME_UNITS", "START_DATE_TIME", "ATS6"});
      }
    }
    lst(" END OF TDIS OPTIONS");
  }
  if (*t.ITMUNI == 0 && !undefined) lst("    SIMULATION TIME UNIT IS UNDEFINED");
}

void read_dimensions() {
  auto& t = g_tdis;
  g_parser.parser_require_block("DIMENSIONS", " ERROR.  REQUIRED DIMENSIONS BLOCK NOT FOUND.");
  lst(" PROCESSING TDIS DIMENSIONS");
  std::string kw;
  // NPER keeps the 0 from tdis_allocate_scalars when the block does not give it, so the check
  // after the loop also catches a missing NPER.
  while (g_parser.parser_next_keyword(kw)) {
    if (kw == "NPER") {
      *t.NPER = g_parser.parser_get_integer();
      lst(" " + fmt_i(*t.NPER, 4) + " STRESS PERIOD(S) IN SIMULATION");
    } else {
      g_parser.parser_fail_unknown("    ****ERROR. UNKNOWN TDIS DIMENSION: " + kw, {"NPER"});
    }
  }
  lst(" END OF TDIS DIMENSIONS");
  // A simulation without a stress period has no time step to run.
  if (*t.NPER < 1) g_parser.parser_fail("    ****ERROR. NPER MUST BE GREATER THAN 0.  FOUND " + itoa(*t.NPER));
  // The periods' lengths, steps and multipliers, before any of them is made.
  if (!mem_check_count("NPER", *t.NPER, 2 * sizeof(double) + sizeof(int))) g_parser.parser_store_error_unit();
}

void read_perioddata() {
  auto& t = g_tdis;
  g_parser.parser_require_block("PERIODDATA", " ERROR.  REQUIRED PERIODDATA BLOCK NOT FOUND.");
  lst(" PROCESSING TDIS PERIODDATA");
  lst("");
  lst("");
  lst(" STRESS PERIOD     LENGTH       TIME STEPS     MULTIPLIER FOR DELT");
  lst(" " + std::string(76, '-'));
  for (int k = 1; k <= *t.NPER; ++k) {
    // One line per period: a block that ends early says how many it has.
    if (!g_parser.parser_next_line()) g_parser.parser_fail_short_block(k - 1, "NPER", *t.NPER);
    t.PERLEN(k) = g_parser.parser_get_double();
    t.NSTP(k) = g_parser.parser_get_integer();
    t.TSMULT(k) = g_parser.parser_get_double();
    // Echoed before the values are checked, so the listing shows the numbers that a later error
    // refers to.
    lst(" " + fmt_i(k, 8) + fmt_g(t.PERLEN(k), 21, 7) + fmt_i(t.NSTP(k), 7) + fmt_f(t.TSMULT(k), 25, 3));
    *t.TOTALSIMTIME += t.PERLEN(k);
  }
  tdis_check_perioddata();
  g_parser.parser_terminate_block();
  if (sim_count_errors() > 0) {
    g_parser.parser_store_error_unit();
    util_stop_with_code(2);
  }
  lst(" END OF TDIS PERIODDATA");
}

}  // namespace

TdisState& tdis() {
  return g_tdis;
}

// READNEWDATA and ENDOFPERIOD start as true. The first tdis_set_counters therefore takes its
// new-period branch and moves KPER and KSTP from 0 and 0 to 1 and 1.
void tdis_allocate_scalars() {
  auto& t = g_tdis;
  mem_allocate(t.NPER, "NPER", kPath);
  mem_allocate(t.ITMUNI, "ITMUNI", kPath);
  mem_allocate(t.KPER, "KPER", kPath);
  mem_allocate(t.KSTP, "KSTP", kPath);
  mem_allocate(t.INATS, "INATS", kPath);
  mem_allocate(t.READNEWDATA, "READNEWDATA", kPath);
  mem_allocate(t.ENDOFPERIOD, "ENDOFPERIOD", kPath);
  mem_allocate(t.ENDOFSIMULATION, "ENDOFSIMULATION", kPath);
  mem_allocate(t.DELT, "DELT", kPath);
  mem_allocate(t.PERTIM, "PERTIM", kPath);
  mem_allocate(t.TOTIM, "TOTIM", kPath);
  mem_allocate(t.TOTIMC, "TOTIMC", kPath);
  mem_allocate(t.DELTSAV, "DELTSAV", kPath);
  mem_allocate(t.TOTIMSAV, "TOTIMSAV", kPath);
  mem_allocate(t.PERTIMSAV, "PERTIMSAV", kPath);
  mem_allocate(t.TOTALSIMTIME, "TOTALSIMTIME", kPath);
  *t.NPER = *t.ITMUNI = *t.KPER = *t.KSTP = *t.INATS = 0;
  *t.READNEWDATA = true;
  *t.ENDOFPERIOD = true;
  *t.ENDOFSIMULATION = false;
  *t.DELT = *t.PERTIM = *t.TOTIM = *t.TOTIMC = *t.DELTSAV = *t.TOTIMSAV = *t.PERTIMSAV = *t.TOTALSIMTIME = 0.0;
  t.datetime0 = std::string(30, ' ');
  t.allocated = true;
}

void tdis_allocate_arrays() {
  auto& t = g_tdis;
  // tdis_cr has already rejected an NPER below 1; the limit matters to callers that run the steps
  // one by one.
  const int n = *t.NPER > 0 ? *t.NPER : 0;
  mem_allocate(t.PERLEN, n, "PERLEN", kPath);
  mem_allocate(t.NSTP, n, "NSTP", kPath);
  mem_allocate(t.TSMULT, n, "TSMULT", kPath);
}

void tdis_cr(std::string_view fname) {
  tdis_allocate_scalars();
  auto& t = g_tdis;
  const std::string name = trim(fname);
  // A file already open under this name is read through its existing unit; 0 stands for none
  // found.
  int unit = unit_find_by_name(name);
  if (unit == 0) openfile(unit, simvars().sim_listing_unit, name, "TDIS");
  t.inunit = unit;
  lst("");
  lst(" TDIS -- TEMPORAL DISCRETIZATION PACKAGE,");
  lst(" VERSION 1 : 11/13/2014 - INPUT READ FROM UNIT " + fmt_i(unit, 4));
  g_parser.parser_initialize(unit, simvars().sim_listing_unit);
  read_options();
  read_dimensions();
  tdis_allocate_arrays();
  read_perioddata();
  g_parser.parser_clear();
  t.inunit = 0;
  // Left until now because ats_cr takes NPER, which is not known while the options are read.
  if (*t.INATS > 0) ats_cr(*t.INATS, *t.NPER);
}

// The steps form a geometric series that must add up to perlen, so the first is perlen * (1 - m) /
// (1 - m^nstp) for a multiplier m. With perlen 70, nstp 3 and m 2 this is -70 / -7 = 10, and the
// steps are 10, 20 and 40. For m equal to 1 the formula would be 0 / 0, hence the plain division.
// Needs nstp of at least 1 and tsmult above 0.
double tdis_first_delt(double perlen, int nstp, double tsmult) {
  double delt = perlen / static_cast<double>(static_cast<float>(nstp));
  if (tsmult != 1.0) {
    // The integer power in extended precision, rounded once. When the power would leave the
    // range of a double (a steep series of many steps) the first step is formed from the
    // logarithm instead, which stays finite: it is then far below any useful length.
    const long double t = tsmult;
    // The base-2 exponent of tsmult^nstp: tsmult 2 with 1050 steps gives 1050, past the 1023 that
    // a double can hold. The branch below divides the formula through by the power, so that only
    // its reciprocal r is needed. A tsmult below 1 gives a negative lg and takes the other branch.
    const long double lg = static_cast<long double>(nstp) * std::log2(std::fabs(t));
    if (lg > 1000.0L) {
      const long double r = std::exp2(-lg);  // 1 / tsmult^nstp, for tsmult > 1
      delt = static_cast<double>((t - 1.0L) * perlen * r / (1.0L - r));
    } else {
      // Power by repeated squaring: b runs through t, t^2, t^4 and so on, and p takes those whose
      // bit is set in nstp. For nstp 5, binary 101, p becomes t * t^4.
      long double p = 1.0L, b = t;
      for (unsigned n = static_cast<unsigned>(nstp); n > 0; n >>= 1) {
        if (n & 1u) p *= b;
        b *= b;
      }
      delt = static_cast<double>((1.0L - t) * perlen / (1.0L - p));
    }
  }
  return delt;
}

// Later steps grow from the DELT of the step before, so this must run once per step and in order;
// a second call in the same step would apply the multiplier twice.
void tdis_set_delt() {
  auto& t = g_tdis;
  const int k = *t.KPER;
  if (*t.KSTP == 1) {
    *t.DELT = tdis_first_delt(t.PERLEN(k), t.NSTP(k), t.TSMULT(k));
  } else {
    *t.DELT = t.TSMULT(k) * *t.DELT;
  }
}

void tdis_check_perioddata() {
  // Every period is checked, so that a bad value in a later period is reported as well; the
  // step lengths of a period are formed only when its NSTP, TSMULT and PERLEN are valid.
  auto& t = g_tdis;
  double tref = 0.0;
  for (int k = 1; k <= *t.NPER; ++k) {
    const int nstp = t.NSTP(k);
    const double perlen = t.PERLEN(k), tsmult = t.TSMULT(k);
    bool bad = false;
    if (nstp < 1) {
      sim_store_error("NUMBER OF TIME STEPS LESS THAN ONE  FOR STRESS PERIOD " + itoa(k));
      bad = true;
    }
    if (perlen == 0.0) {
      lst("");
      lst(" PERLEN IS ZERO FOR STRESS PERIOD " + itoa(k) + ". PERLEN MUST NOT BE ZERO FOR TRANSIENT PERIODS.");
    }
    if (tsmult <= 0.0) {
      sim_store_error("TSMULT MUST BE GREATER THAN 0.0  FOR STRESS PERIOD " + itoa(k));
      bad = true;
    }
    if (perlen < 0.0) {
      sim_store_error("PERLEN CANNOT BE LESS THAN 0.0  FOR STRESS PERIOD " + itoa(k));
      bad = true;
    }
    // A zero-length period is only noted in the listing. Its steps would all be 0, which the test
    // below would report as too small.
    if (bad || perlen == 0.0) continue;
    double dt = 0.0;
    for (int n = 1; n <= nstp; ++n) {
      dt = n == 1 ? tdis_first_delt(perlen, nstp, tsmult) : dt * tsmult;
      // True when dt is lost to rounding in the sum. Near 1e9 doubles lie about 1.2e-7 apart, so a
      // dt of 1e-8 would leave the time where it was. The break limits this to one error per
      // period.
      if (tref + dt == tref) {
        sim_store_error("TIME STEP LENGTH OF " + fmt_g0(dt) + " IS TOO SMALL IN PERIOD " + itoa(k) + " AND TIME STEP " +
                        itoa(n));
        break;
      }
    }
    tref += dt;
  }
  if (*t.NPER >= 1 && *t.TOTALSIMTIME == 0.0) {
    sim_store_error("TOTAL SIMULATION TIME IS ZERO. AT LEAST ONE STRESS PERIOD MUST HAVE A PERLEN GREATER THAN 0.0");
  }
}

void tdis_set_counters() {
  auto& t = g_tdis;
  // Clears the step length proposed for the step before, so that it cannot carry over into this
  // one. ats() is touched only with INATS above 0, as ats_cr runs only then.
  if (*t.INATS > 0) *ats().DTSTABLE = ATS_NOTHING_PROPOSED;
  *t.READNEWDATA = false;
  if (*t.ENDOFPERIOD) {
    *t.KSTP = 1;
    *t.KPER = *t.KPER + 1;
    *t.READNEWDATA = true;
  } else {
    *t.KSTP = *t.KSTP + 1;
  }
  std::string line;
  // The mode changes only the wording; the counters advance alike when validating and when
  // solving.
  if (simvars().sim_mode == 0) {
    line = " Validating:  Stress period: " + fmt_i(*t.KPER, 5) + blanks(4) + "Time step: " + fmt_i(*t.KSTP, 5);
  } else {
    line = blanks(4) + "Solving:  Stress period: " + fmt_i(*t.KPER, 5) + blanks(4) + "Time step: " + fmt_i(*t.KSTP, 5);
  }
  MsgOptions o;
  o.level = 1;
  util_write_message(line, o);
  const int iout = simvars().sim_listing_unit;
  unit_write(iout, "");
  unit_write(iout, line);
  unit_write(iout, "");
  if (*t.KSTP == 1) {
    const int k = *t.KPER;
    lst("1");
    lst(blanks(28) + "STRESS PERIOD NO. " + itoa(k) + ", LENGTH =" + fmt_g_frac(t.PERLEN(k), 15, 7));
    lst(blanks(28) + std::string(47, '-'));
    // NSTP and TSMULT do not set the step lengths of an adaptive period, so its own settings are
    // listed instead.
    if (ats_is_adaptive_period(k)) {
      ats_write_period_info(k);
    } else {
      lst(blanks(28) + "NUMBER OF TIME STEPS = " + itoa(t.NSTP(k)));
      lst(blanks(28) + "MULTIPLIER FOR DELT =" + fmt_f(t.TSMULT(k), 10, 3));
    }
  }
}

namespace {
// Sets ENDOFPERIOD, with PERTIM then exactly PERLEN, and, at the end of the last period,
// ENDOFSIMULATION with TOTIM exact. An adaptive period ends only when its time is used up (to
// rounding), also after a retry: a shortened last step is followed by one more.
void set_end_flags() {
  auto& t = g_tdis;
  const int k = *t.KPER;
  *t.ENDOFPERIOD = false;
  if (ats_is_adaptive_period(k)) {
    ats_set_endofperiod(k, *t.PERTIM, t.PERLEN(k), *t.ENDOFPERIOD);
  } else if (*t.KSTP == t.NSTP(k)) {
    *t.ENDOFPERIOD = true;
  }
  // PERTIM is a running sum and can miss PERLEN by rounding: ten steps of 0.1 add up to
  // 0.9999999999999999, not 1. Setting it here keeps that error out of the end-of-period time.
  if (*t.ENDOFPERIOD) *t.PERTIM = t.PERLEN(k);
  // Set afresh each time: a retry shortens a step that ended the simulation into one that does not.
  *t.ENDOFSIMULATION = *t.ENDOFPERIOD && k == *t.NPER;
  if (*t.ENDOFSIMULATION) *t.TOTIM = *t.TOTALSIMTIME;
}
}  // namespace

void tdis_set_timestep() {
  auto& t = g_tdis;
  const int k = *t.KPER;
  const bool adaptive = ats_is_adaptive_period(k);
  // Must come before ats_set_delt, which is given the time already used in the period, and before
  // PERTIM is saved as the start of this step.
  if (*t.KSTP == 1) *t.PERTIM = 0.0;
  if (adaptive) {
    ats_set_delt(*t.KSTP, k, *t.PERTIM, t.PERLEN(k), *t.DELT);
  } else {
    tdis_set_delt();
    if (*t.KSTP == 1) lst(blanks(28) + "INITIAL TIME STEP SIZE =" + fmt_g_frac(*t.DELT, 15, 7));
  }
  *t.TOTIMSAV = *t.TOTIM;
  *t.PERTIMSAV = *t.PERTIM;
  *t.TOTIMC = *t.TOTIMSAV;
  *t.TOTIM = *t.TOTIMSAV + *t.DELT;
  *t.PERTIM = *t.PERTIMSAV + *t.DELT;
  set_end_flags();
}

// Rebuilds the times from those saved at the start of the step, not from the current ones, so
// repeated retries do not add up: with TOTIMSAV 100 a DELT of 8 gave 108, and a reset to 2 gives
// 102. In a period of fixed steps set_end_flags goes by KSTP alone and would still put PERTIM at
// PERLEN after its last step.
void tdis_delt_reset(double delt) {
  auto& t = g_tdis;
  *t.DELT = delt;
  *t.TOTIM = *t.TOTIMSAV + *t.DELT;
  *t.PERTIM = *t.PERTIMSAV + *t.DELT;
  set_end_flags();
}

void tdis_ot(int iout) {
  auto& t = g_tdis;
  unit_write(iout, "");
  unit_write(iout, "");
  unit_write(iout, "");
  unit_write(iout, blanks(9) + "TIME SUMMARY AT END OF TIME STEP" + fmt_i(*t.KSTP, 5) + " IN STRESS PERIOD " +
                       fmt_i(*t.KPER, 4));
  static const double kSeconds[6] = {0.0, 1.0, 60.0, 3600.0, 86400.0, 31557600.0};
  const int itmuni = *t.ITMUNI;
  // Without a known unit there is nothing to convert from, so the times are written once, as they
  // stand.
  if (itmuni < 1 || itmuni > 5) {
    unit_write(iout, blanks(21) + "     TIME STEP LENGTH =" + fmt_g_frac(*t.DELT, 15, 6));
    unit_write(iout, blanks(21) + "   STRESS PERIOD TIME =" + fmt_g_frac(*t.PERTIM, 15, 6));
    unit_write(iout, blanks(21) + "TOTAL SIMULATION TIME =" + fmt_g_frac(*t.TOTIM, 15, 6));
    return;
  }
  const double f = kSeconds[itmuni];
  // Each value goes to seconds first and then down the chain of units: 2 DAYS become 172800
  // seconds, 2880 minutes, 48 hours, 2 days and about 0.0055 years. The 365.25 matches the
  // 31557600 seconds of a year in kSeconds, so a time given in YEARS returns unchanged but for
  // rounding.
  auto row = [&](const char* label, double value) {
    double v[5];
    v[0] = value * f;
    v[1] = v[0] / 60.0;
    v[2] = v[1] / 60.0;
    v[3] = v[2] / 24.0;
    v[4] = v[3] / 365.25;
    std::string line = std::string(" ") + label;
    for (double x : v) line += fmt_g(x, 12, 5);
    unit_write(iout, line);
  };
  unit_write(iout, blanks(19) + " SECONDS     MINUTES      HOURS" + blanks(7) + "DAYS        YEARS");
  unit_write(iout, blanks(20) + std::string(59, '-'));
  row("  TIME STEP LENGTH", *t.DELT);
  row("STRESS PERIOD TIME", *t.PERTIM);
  row("        TOTAL TIME", *t.TOTIM);
  unit_write(iout, "");
}

void tdis_da() {
  auto& t = g_tdis;
  // Makes a second call, or one before any allocation, do nothing instead of reading INATS through
  // a null pointer.
  if (!t.allocated) return;
  // Has to come first, since INATS is released below.
  if (*t.INATS > 0) ats_da();
  mem_deallocate(t.NPER);
  mem_deallocate(t.ITMUNI);
  mem_deallocate(t.KPER);
  mem_deallocate(t.KSTP);
  mem_deallocate(t.INATS);
  mem_deallocate(t.READNEWDATA);
  mem_deallocate(t.ENDOFPERIOD);
  mem_deallocate(t.ENDOFSIMULATION);
  mem_deallocate(t.DELT);
  mem_deallocate(t.PERTIM);
  mem_deallocate(t.TOTIM);
  mem_deallocate(t.TOTIMC);
  mem_deallocate(t.DELTSAV);
  mem_deallocate(t.TOTIMSAV);
  mem_deallocate(t.PERTIMSAV);
  mem_deallocate(t.TOTALSIMTIME);
  mem_deallocate(t.PERLEN);
  mem_deallocate(t.NSTP);
  mem_deallocate(t.TSMULT);
  // Nulls the pointers and clears allocated, so tdis_value gives 0 from here on.
  t = TdisState{};
}

void tdis_reset() {
  // The storage itself is released by the memory manager's own reset.
  g_tdis = TdisState{};
  // tdis_cr clears the parser only when reading has finished; this also drops what an interrupted
  // read left behind.
  g_parser = BlockParserType{};
  ats_reset();
}

}  // namespace qv
