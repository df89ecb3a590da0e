/*
 * Turns each drain entry into matrix terms whose strength depends on the head of its cell. The
 * elevation and optional depth give a top and a bottom, these and the current head give a factor,
 * and the coefficients, the mover offer and the Newton terms are all built from those same
 * helpers. A change to the ramp must therefore reach the factor and its derivative together, or
 * the Newton terms no longer match the coefficients.
 */
#include "boundary/drn.hpp"

#include <algorithm>

#include "utilities/constants.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/smoothing.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {
// Value headings of the list label, observation types, time-series columns.
const BndLabels kLabels{{"DRAIN EL.", "CONDUCTANCE"}, {"drn", "to-mvr"}, {"ELEV", "COND"}};
}  // namespace

void drn_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname) {
  bnd_make<DrnType>(packobj, id, ibcnum, inunit, iout, namemodel, pakname, "DRN", 2, 2, kLabels);
}

PackageScalars DrnType::npkg_scalars() {
  // The ramp's shape follows the Newton flag, so INEWTON must hold its value before this list is
  // built.
  return {{iauxddrncol, "IAUXDDRNCOL"}, {icubic_scaling, "ICUBIC_SCALING", *inewton != 0 ? 1 : 0}};
}

// IAUXDDRNCOL goes from 0 (no depth) to -1 (name read) to the column found, all within one call.
void DrnType::bnd_options(const std::string& option, bool& found) {
  found = true;
  if (bnd_mover_option(option)) {
  } else if (option == "AUXDEPTHNAME") {
    std::string name;
    parser.parser_get_string_caps(name);
    auxdepthname = fixed_len(name, LENAUXNAME);
    *iauxddrncol = -1;
    unit_write(*iout, "    AUXILIARY DRAIN DEPTH NAME: " + trim(auxdepthname));
  } else if (option == "DEV_CUBIC_SCALING") {
    // The keyword is matched only to be refused as invalid; no option changes the ramp's shape.
    parser.parser_store_invalid_keyword(bnd_option_keywords());
  } else {
    found = false;
  }
  // The depth column is found at once, so AUXILIARY must come before AUXDEPTHNAME.
  if (*iauxddrncol == -1) *iauxddrncol = bnd_find_aux_column("AUXDDRNNAME", auxdepthname);
}

std::vector<std::string> DrnType::bnd_option_words() const {
  return {"MOVER", "AUXDEPTHNAME"};
}

// The depth may have either sign: elevation 10 with depth 3 acts from 10 to 13, with depth -2 from
// 8 to 10.
void DrnType::drn_get_elevations(int i, double& drndepth, double& drntop, double& drnbot) {
  const double e = bound(1, i);
  drndepth = *iauxddrncol >= 1 ? auxvar(*iauxddrncol, i) : 0.0;
  if (drndepth != 0.0) {
    drntop = std::max(e, e + drndepth);
    drnbot = std::min(e, e + drndepth);
  } else {
    drntop = e;
    drnbot = e;
  }
}

// Reads the head through NODELIST(i), so the entry must have a cell. From 8 to 10, the linear ramp
// at head 9 gives 0.5.
void DrnType::drn_get_factor(int i, double& factor, double& opt_drnbot) {
  double drndepth = 0.0, drntop = 0.0, drnbot = 0.0;
  drn_get_elevations(i, drndepth, drntop, drnbot);
  const double h = xnew(nodelist(i));
  // Zero depth is split off first because the linear ramp would divide by a top minus bottom of 0.
  if (drndepth == 0.0) {
    factor = drnbot >= h ? 0.0 : 1.0;
  } else if (*icubic_scaling != 0) {
    factor = smooth_cubic_ramp(drntop, drnbot, h, -1.0, 2.0);
  } else {
    factor = std::clamp((h - drnbot) / (drntop - drnbot), 0.0, 1.0);
  }
  opt_drnbot = drnbot;
}

void DrnType::bnd_ck() {
  bnd_ck_cells([this](int i, int n, double botc) {
    double drndepth = 0.0, drntop = 0.0, drnbot = 0.0;
    drn_get_elevations(i, drndepth, drntop, drnbot);
    // The bottom of the ramp is tested, not the elevation: elevation 10 with depth -2 fails over a
    // cell bottom of 9.
    if (botc > drnbot && bnd_convertible(n)) {
      const std::string entry = "DRN BOUNDARY (" + itoa(i) + ")";
      if (drndepth != 0.0) {
        sim_store_error(
            bnd_less_than_text("SCALED-CONDUCTANCE " + entry, "BOTTOM ELEVATION", drnbot, "CELL BOTTOM", botc, 3));
      } else {
        sim_store_error(bnd_less_than_text(entry, "ELEVATION", drnbot, "CELL BOTTOM", botc, 3));
      }
    }
  });
}

void DrnType::bnd_cf(bool reset_mover) {
  if (!bnd_cf_begin(reset_mover)) return;
  for (int i = 1; i <= *nbound; ++i) {
    if (!bnd_cf_active(i)) continue;
    const double cdrn = bound(2, i);
    double fact = 0.0, drnbot = 0.0;
    drn_get_factor(i, fact, drnbot);
    // The rate is HCOF * h - RHS: factor 0.5, conductance 4, bottom 8 and head 9 give -18 + 16 =
    // -2.
    rhs(i) = -fact * cdrn * drnbot;
    hcof(i) = -fact * cdrn;
  }
}

void DrnType::bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
                     const Array1<double>& amatsln) {
  // The drain's outflow with the factor of its coefficients.
  bnd_fc_offering(rhs_model, ia, idxglo, amatsln, [this](int i, int n) {
    double fact = 0.0, drnbot = 0.0;
    drn_get_factor(i, fact, drnbot);
    return fact > 0.0 ? fact * bound(2, i) * (xnew(n) - drnbot) : 0.0;
  });
}

void DrnType::bnd_fn(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
                     const Array1<double>& amatsln) {
  if (*iauxddrncol == 0) return;
  for (int i = 1; i <= *nbound; ++i) {
    const int n = nodelist(i);
    if (n < 1 || ibound(n) <= 0) continue;
    double drndepth = 0.0, drntop = 0.0, drnbot = 0.0;
    drn_get_elevations(i, drndepth, drntop, drnbot);
    // Without a depth the factor is a step, with no ramp whose slope could be added.
    if (drndepth == 0.0) continue;
    const double h = xnew(n);
    const double cdrn = bound(2, i);
    const double d = smooth_cubic_ramp_deriv(drntop, drnbot, h, -1.0, 2.0);
    // Product rule on -f * C * (h - bottom): the part -f * C is already in HCOF, and this is the
    // part from the change of f with head. Adding term * h to the right side keeps the balance at
    // the current head unchanged.
    const double term = (drnbot - h) * cdrn * d;
    amatsln(idxglo(ia(n))) += term;
    rhs_model(n) += term * h;
  }
}

}  // namespace qv
