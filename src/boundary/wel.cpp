/*
 * Applies specified well rates and, on request, cuts extraction back as the cell drains. bnd_cf
 * works out the rate from the current head and leaves it negated in rhs; the fill, the Newton
 * terms, the reduction observation and the report read it from there, so they depend on bnd_cf
 * having run. The rate and its derivative take their ramp limits from the same helper, which keeps
 * them consistent.
 */
#include "boundary/wel.hpp"

#include "discretization/dis_base.hpp"
#include "simulation/tdis.hpp"
#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/output_files.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/smoothing.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {
// Value headings of the list label, observation types, time-series columns.
const BndLabels kLabels{{"STRESS RATE"}, {"wel", "to-mvr", "wel-reduction"}, {"Q"}};
}  // namespace

void wel_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname) {
  bnd_make<WelType>(packobj, id, ibcnum, inunit, iout, namemodel, pakname, "WEL", 1, 1, kLabels);
}

PackageScalars WelType::npkg_scalars() {
  return {{iflowred, "IFLOWRED"}, {flowred, "FLOWRED"}, {ioutafrcsv, "IOUTAFRCSV"}};
}

void WelType::bnd_options(const std::string& option, bool& found) {
  found = true;
  if (option == "AUTO_FLOW_REDUCE") {
    *iflowred = 1;
    double r = parser.parser_get_double();
    // A fraction of zero or less becomes 0.1 and one above 1 becomes 1, so 1.5 is used as 1.0. The
    // fraction therefore stays positive, and the ramp has a width wherever the cell has a
    // thickness.
    if (r <= 0.0) {
      r = 0.1;
    } else if (r > 1.0) {
      r = 1.0;
    }
    *flowred = r;
    unit_write(*iout, "    AUTOMATIC FLOW REDUCTION OF WELLS IMPLEMENTED.");
    unit_write(*iout, "    AUTOMATIC FLOW REDUCTION FRACTION (" + fmt_g(*flowred, 15, 7) + ").");
  } else if (option == "AUTO_FLOW_REDUCE_CSV") {
    std::string fname;
    if (parser.parser_get_file_after("FILEOUT", fname)) {
      wel_open_afr_csv(fname);
    } else {
      sim_store_error("OPTIONAL AUTO_FLOW_REDUCE_CSV KEYWORD MUST BE FOLLOWED BY FILEOUT");
    }
  } else {
    // Overwrites the true set at the top, so a word that the mover option does not accept either
    // is reported back as not found.
    found = bnd_mover_option(option);
  }
}

std::vector<std::string> WelType::bnd_option_words() const {
  return {"AUTO_FLOW_REDUCE", "AUTO_FLOW_REDUCE_CSV", "MOVER"};
}

void WelType::reduction_range(int i, double& bot, double& tred, double& h) const {
  const int n = nodelist(i);
  bot = dis->bot(n);
  // With bottom 10, top 30 and a fraction of 0.1 the reduction starts at head 12.
  tred = bot + (dis->top(n) - bot) * *flowred;
  h = xnew(n);
}

bool WelType::reduced(int i) const {
  const int n = nodelist(i);
  return *iflowred != 0 && bnd_convertible(n);
}

void WelType::bnd_cf(bool reset_mover) {
  if (!bnd_cf_begin(reset_mover)) return;
  for (int i = 1; i <= *nbound; ++i) {
    // Cleared before the activity test, so a skipped entry keeps no old coefficient.
    hcof(i) = 0.0;
    if (!bnd_cf_active(i)) continue;
    double q = bound(1, i);
    // Injection is left at its full rate. For an extraction of -100, a ramp factor of 0.5 gives q
    // = -50 and rhs = 50.
    if (q < 0.0 && reduced(i)) {
      double bot = 0.0, tred = 0.0, h = 0.0;
      reduction_range(i, bot, tred, h);
      q *= smooth_cubic_ramp(tred, bot, h, -2.0, 3.0);
    }
    rhs(i) = -q;
  }
}

// Since rhs holds the negated rate after reduction, the offer is the 50 actually pumped and not
// the 100 requested.
void WelType::bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
                     const Array1<double>& amatsln) {
  // An extraction offers what it pumps.
  bnd_fc_offering(rhs_model, ia, idxglo, amatsln, [this](int i, int) { return rhs(i); });
}

void WelType::bnd_fn(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
                     const Array1<double>& amatsln) {
  for (int i = 1; i <= *nbound; ++i) {
    const int n = nodelist(i);
    // An entry whose rate is zero or injecting is passed over, which includes an extraction
    // already reduced to nothing. The cell number is tested before ibound is read with it.
    if (n < 1 || ibound(n) <= 0 || !reduced(i) || -rhs(i) >= 0.0) continue;
    double bot = 0.0, tred = 0.0, h = 0.0;
    reduction_range(i, bot, tred, h);
    // The slope of the ramp times the requested rate is the change of the well's flow with head.
    // It goes on the diagonal, and term * h goes to the right side to balance it at the current
    // head: a term of -5 at head 12 adds -5 and -60, which cancel if the head stays at 12.
    const double term = smooth_cubic_ramp_deriv(tred, bot, h, -2.0, 3.0) * bound(1, i);
    amatsln(idxglo(ia(n))) += term;
    rhs_model(n) += term * h;
  }
}

void WelType::wel_open_afr_csv(std::string_view fname) {
  if (!output_file_claim_among_outputs(fname, "WEL  AUTO FLOW REDUCE")) parser.parser_store_error_unit(true);
  *ioutafrcsv = io_next_free_unit();
  openfile(*ioutafrcsv, 0, fname, "CSV", "FORMATTED", std::nullopt, "REPLACE");
  unit_write(*iout, "    AUTO FLOW REDUCE INFORMATION WILL BE SAVED TO FILE: " + trim(fname));
  unit_write(*iout, "    OPENED ON UNIT: " + itoa(*ioutafrcsv));
  // The column names are no record: the file is created with the first reduction written.
  unit_write_heading(*ioutafrcsv, "time,period,step,boundnumber,cellnumber,rate-requested,rate-actual,wel-reduction");
}

void WelType::wel_write_afr_csv() {
  const TdisState& t = tdis();
  for (int i = 1; i <= *nbound; ++i) {
    const int n = nodelist(i);
    if (n < 1 || ibound(n) <= 0) continue;
    // Requested minus actual rate: -100 + 50 = -50 for a halved extraction. An unreduced well
    // gives 0 and an injection of 30 gives 30 - 30 = 0, so neither gets a line.
    const double r = bound(1, i) + rhs(i);
    if (r >= 0.0) continue;
    unit_write(*ioutafrcsv, fmt_g0(*t.TOTIM) + "," + itoa(*t.KPER) + "," + itoa(*t.KSTP) + "," + itoa(i) + "," +
                                itoa(dis->get_nodeuser(n)) + "," + fmt_g0(bound(1, i)) + "," + fmt_g0(simvals(i)) +
                                "," + fmt_g0(r));
  }
}

void WelType::bnd_bd_obs() {
  if (obs && obs->npakobs > 0) {
    bnd_store_obs_values([this](std::string_view type, int j) {
      if (type == "WEL" || type == "TO-MVR") return bnd_obs_value(type, j);
      // Without the reduction option this yields the no-data value, which keeps it distinct from a
      // reduction of 0.
      if (type == "WEL-REDUCTION") return *iflowred > 0 ? bound(1, j) + rhs(j) : DNODATA;
      sim_store_error("Unrecognized observation type: " + std::string(type));
      return DNODATA;
    });
  }
  // Kept outside the observation test, so the report is written even when the package has no
  // observations.
  if (*ioutafrcsv > 0) wel_write_afr_csv();
}

}  // namespace qv
