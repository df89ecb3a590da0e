/*
 * Reads the storage input of a flow model and turns head changes over a time step into matrix
 * terms and flow rates. Allocation and reading come first; then sto_rp settles for each stress
 * period whether the model is steady. In a transient period sto_fc adds the basic terms to the
 * matrix, sto_fn corrects them to a Newton row, and sto_cq computes the same balance again as
 * rates. All three take their coefficients and saturations from cell(), so a change to one formula
 * must be carried into the others. The budget and the saved flows use only the rates that sto_cq
 * left in STRGSS and STRGSY.
 */
#include "flow/gwf_sto.hpp"

#include <array>
#include <span>
#include <string>

#include "discretization/dis_base.hpp"
#include "flow/package_heading.hpp"
#include "output/budget.hpp"
#include "simulation/tdis.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/print_formats.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/smoothing.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

const std::string kLabelIconvert = right_field("ICONVERT", 24);
const std::string kLabelSs = right_field("SPECIFIC STORAGE", 24);
const std::string kLabelSy = right_field("SPECIFIC YIELD", 24);
// These two texts name the same term in the budget table and in the saved cell-by-cell records.
const std::string kTextSs = right_field("STO-SS", 16);
const std::string kTextSy = right_field("STO-SY", 16);
const std::string kRowLabel = right_field("STORAGE", 16);
// Indexed by the steady flag: 0 picks transient, 1 picks steady state.
const std::array<std::string, 2> kStateNames = {"TRANSIENT       ", "STEADY-STATE    "};

}  // namespace

// Volume released per unit of head decline in a fully saturated cell. With ss 1e-4, area 100 and a
// thickness of 10 it is 0.1; if ss is already a storage coefficient, the thickness is left out.
double sto_ss_capacity(int istor_coef, double top, double bot, double area, double ss) {
  return istor_coef != 0 ? ss * area : ss * area * (top - bot);
}

// Volume released per unit fall of the water table. Thickness plays no part, because callers
// multiply by the change of saturated thickness.
double sto_sy_capacity(double area, double sy) {
  return sy * area;
}

// ---- creation and reading -------------------------------------------------------------------

void sto_cr(std::unique_ptr<GwfStoType>& sto, std::string_view name_model, int inunit, int iout) {
  npkg_make(sto, name_model, "STO", inunit, iout);
}

PackageScalars GwfStoType::npkg_scalars() {
  return {{istor_coef, "ISTOR_COEF"},
          {iconf_ss, "ICONF_SS"},
          {iorig_ss, "IORIG_SS"},
          {iusesy, "IUSESY"},
          {satomega, "SATOMEGA"}};
}

// The order matters: the ISS pointer must be set before sto_allocate_arrays writes through it, and
// the arrays must exist before the griddata is read into them.
void GwfStoType::sto_ar(DisBaseType& dis_in, const Array1<int>& ibound_in) {
  write_package_heading(*iout, " STO -- STORAGE PACKAGE, VERSION 1, 5/19/2014 INPUT READ FROM UNIT " + itoa(*inunit));
  dis = &dis_in;
  ibound = ibound_in;
  mem_setptr(iss, "ISS", memoryPathModel);
  sto_allocate_arrays(*dis->nodes);
  sto_read_options();
  sto_read_data();
  // The properties are never written by a time step; the storage rates are formed by each.
  mem_set_step_role(memoryPath, StepRole::fixed, {"ICONVERT", "SS", "SY"});
  mem_set_step_role(memoryPath, StepRole::formed, {"STRGSS", "STRGSY"});
}

void GwfStoType::sto_allocate_arrays(int nodes) {
  npkg_add_arrays({{iconvert, "ICONVERT", nodes, 1},
                   {ss, "SS", nodes},
                   {sy, "SY", nodes},
                   {strgss, "STRGSS", nodes},
                   {strgsy, "STRGSY", nodes}});
  // A model with storage is transient until a PERIOD block says otherwise.
  *iss = 0;
}

// Sets the flags that select the storage formulation. SS_CONFINED_ONLY clears iorig_ss, so keyword
// order counts: if DEV_ORIGINAL_SPECIFIC_STORAGE follows it, both flags end up set and the
// original formulation wins for convertible cells; in the reverse order only the confined-only
// flag remains.
void GwfStoType::sto_read_options() {
  if (npkg_open_options("STORAGE")) {
    // The keywords a user may give, listed after one the block does not take.
    const std::vector<std::string> taken = {"SAVE_FLOWS", "STORAGECOEFFICIENT", "SS_CONFINED_ONLY"};
    std::string keyword;
    while (parser.parser_next_keyword(keyword)) {
      if (npkg_save_flows_option(keyword)) continue;
      if (keyword == "STORAGECOEFFICIENT") {
        *istor_coef = 1;
        unit_write(*iout, "    STORAGECOEFFICIENT OPTION:");
        unit_write(*iout, " Read storage coefficient rather than specific storage");
      } else if (keyword == "SS_CONFINED_ONLY") {
        *iconf_ss = 1;
        *iorig_ss = 0;
        unit_write(*iout, "    SS_CONFINED_ONLY OPTION:");
        unit_write(*iout, " Specific storage changes only occur under confined conditions");
      } else if (keyword == "DEV_ORIGINAL_SPECIFIC_STORAGE") {
        *iorig_ss = 1;
        unit_write(*iout, "    ORIGINAL_SPECIFIC_STORAGE OPTION:");
        unit_write(*iout, " The original specific storage formulation will be used");
      } else if (keyword == "DEV_OLDSTORAGEFORMULATION") {
        parser.parser_store_invalid_keyword(taken);
      } else {
        // The error names the file before the run ends.
        parser.parser_fail_unknown("    Unknown STO option: " + keyword, taken);
      }
    }
    unit_write(*iout, " END OF STORAGE OPTIONS");
  }
  // Smoothing rounds the corners of the saturation curve so that it has a usable derivative for
  // Newton. Without Newton satomega keeps its initial 0.
  if (*inewton > 0) *satomega = 1.0e-6;
}

// Reads ICONVERT, SS and SY, then checks them in two stages: first that the required arrays were
// found, then that no value is negative.
void GwfStoType::sto_read_data() {
  GriddataTag tags[] = {{.keyword = "ICONVERT",
                         .integer = &iconvert,
                         .label = kLabelIconvert,
                         .missing = "Error in GRIDDATA block: " + trim(kLabelIconvert) + " not found."},
                        {.keyword = "SS",
                         .real = &ss,
                         .label = kLabelSs,
                         .missing = "Error in GRIDDATA block: " + trim(kLabelSs) + " not found."},
                        {.keyword = "SY", .real = &sy, .label = kLabelSy}};
  npkg_read_griddata(tags, {});
  const bool read_sy = tags[2].read;

  const int nodes = *dis->nodes;
  bool convertible = false;
  if (tags[0].read) {
    for (int n = 1; n <= nodes; ++n) {
      // Any non-zero value counts as convertible, and one such cell is enough to turn on the
      // specific-yield output for the whole model.
      if (iconvert(n) != 0) {
        *iusesy = 1;
        convertible = true;
        break;
      }
    }
  }
  // SY is needed only where a cell may convert.
  if (!read_sy && convertible) sim_store_error("Error in GRIDDATA block: " + trim(kLabelSy) + " not found.");
  // Ends here if an array was missing, so the value checks below do not run on data that was not
  // read.
  if (sim_count_errors() > 0) parser.parser_store_error_unit();

  // Every negative value is reported; then the run ends naming the file, so that no step is
  // computed with a negative storage.
  for (int n = 1; n <= nodes; ++n) {
    std::string cellid;
    if (ss(n) < 0.0) {
      dis->noder_to_string(n, cellid);
      sim_store_error("Error in SS DATA: SS value in cell " + trim(cellid) + " is less than zero ( " + fmt_g0(ss(n)) +
                      " ).");
    }
    // SY is checked only if it was read; a fully confined model may leave it out.
    if (read_sy && sy(n) < 0.0) {
      dis->noder_to_string(n, cellid);
      sim_store_error("Error in SY DATA: SY value in cell " + trim(cellid) + " is less than zero ( " + fmt_g0(sy(n)) +
                      " ).");
    }
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

// Applies a PERIOD block only when its period number has been reached. Otherwise ISS is left
// alone, so a steady or transient setting carries on through later periods until another block
// changes it.
void GwfStoType::sto_rp() {
  const int kper = npkg_kper();
  npkg_next_period_block();
  if (*ionper == kper) {
    unit_write(*iout, "");
    unit_write(*iout, "");
    unit_write(*iout, " PROCESSING STORAGE PERIOD DATA");
    const FlagOption states[] = {{"STEADY-STATE", iss, 1, {}}, {"TRANSIENT", iss, 0, {}}};
    std::string keyword;
    while (parser.parser_next_keyword(keyword)) {
      if (!parser.parser_flag_keyword(keyword, states, *iout))
        parser.parser_fail_unknown("    Unknown STORAGE data tag: " + keyword, keywords_of(states));
    }
    unit_write(*iout, " END PROCESSING STORAGE PERIOD DATA");
  }
  unit_write(*iout, "");
  unit_write(*iout, "");
  unit_write(*iout, " STRESS PERIOD " + itoa(kper) + " IS " + trim(kStateNames[*iss == 1 ? 1 : 0]));
  unit_write(*iout, "");
}

// ---- terms and flows ------------------------------------------------------------------------

struct GwfStoType::Cell {
  double top, bot, thk;
  double hold, hnew;
  double rho1, rho2;
  double sold, snew;
};

// Gathers what the flow formulas need. With SS capacity 0.1, SY 0.2, area 100 and DELT 2, rho1 is
// 0.05 and rho2 is 0.2 * 100 / 2 = 10. DELT is a divisor here, so callers run delt_checked first.
GwfStoType::Cell GwfStoType::cell(int n, const Array1<double>& hold, const Array1<double>& hnew, double omega) const {
  Cell c{};
  c.top = dis->top(n);
  c.bot = dis->bot(n);
  c.thk = c.top - c.bot;
  c.hold = hold(n);
  c.hnew = hnew(n);
  const double area = dis->get_area(n);
  const double tled = 1.0 / *tdis().DELT;
  c.rho1 = sto_ss_capacity(*istor_coef, c.top, c.bot, area, ss(n)) * tled;
  c.rho2 = sto_sy_capacity(area, sy(n)) * tled;
  // A confined cell counts as full whatever its head, which reduces the general formulas to a
  // plain head difference.
  if (iconvert(n) == 0) {
    c.sold = 1.0;
    c.snew = 1.0;
  } else {
    c.sold = smooth_sat_quad(c.top, c.bot, c.hold, omega);
    c.snew = smooth_sat_quad(c.top, c.bot, c.hnew, omega);
  }
  return c;
}

// Reports a zero step length before it can be used as a divisor in cell().
double GwfStoType::delt_checked() const {
  const double delt = *tdis().DELT;
  if (delt == 0.0) {
    sim_store_error("DETECTED TIME STEP LENGTH OF ZERO.  GWF STORAGE PACKAGE CANNOT BE USED UNLESS DELT IS NON-ZERO.",
                    true);
  }
  return delt;
}

// Adds storage to each active row in the form amat * hnew - rhs = rate into the cell, the rate
// being the one sto_cq computes. The part that multiplies the new head goes on the diagonal and
// the rest on the right-hand side.
void GwfStoType::sto_fc(int, const Array1<double>& hold, const Array1<double>& hnew, int, const Array1<double>& amat,
                        const Array1<int>& idxglo, const Array1<double>& rhs) {
  if (*iss != 0) return;
  delt_checked();
  const Array1<int>& ia = dis->con->ia;
  for (int n = 1; n <= *dis->nodes; ++n) {
    // Constant-head cells (negative IBOUND) and inactive cells get no storage terms; sto_cq skips
    // the same cells.
    if (ibound(n) <= 0) continue;
    const Cell c = cell(n, hold, hnew, *satomega);
    const int idiag = idxglo(ia(n));
    // Specific storage. With both the confined-only and the original formulation asked for,
    // the original one holds here as it does in the right-hand side and in the flows, so that
    // the rates of sto_cq are what the matrix row holds.
    const bool confined_only = *iconf_ss == 1 && *iorig_ss == 0;
    // Under the confined-only rule a partly drained cell gets no diagonal term: its new head is
    // replaced by the cell top, which is a known number and enters through e on the right-hand
    // side.
    const double f = (confined_only && c.snew < 1.0) ? 0.0 : c.snew;
    amat(idiag) -= c.rho1 * f;
    double r;
    if (iconvert(n) == 0 || *iorig_ss == 1) {
      r = -c.rho1 * c.sold * c.hold;
    } else if (*iconf_ss == 1) {
      // Heads are cut off at the top when the cell is not full, so only the part of a head change
      // above the top releases elastic storage. For a top of 10, a fall from 12 to 8 counts as 2.
      const double cc = c.sold < 1.0 ? c.top : c.hold;
      const double e = c.snew < 1.0 ? c.top : 0.0;
      r = c.rho1 * (e - cc);
    } else {
      // The general form weights the head above the middle of the saturated column by the
      // saturation. The new head's own factor is already on the diagonal, so only the remaining
      // new-saturation terms appear here.
      r = -c.rho1 * (c.sold * (c.hold - c.bot - 0.5 * c.thk * c.sold) + c.snew * (0.5 * c.thk * c.snew + c.bot));
    }
    rhs(n) += r;
    // Specific yield.
    if (iconvert(n) == 0) continue;
    // With the water table inside the cell, thk * snew is replaced by hnew - bot, which makes the
    // term linear in the new head and lets it go on the diagonal.
    if (c.snew > 0.0 && c.snew < 1.0) {
      amat(idiag) -= c.rho2;
      rhs(n) -= c.rho2 * (c.thk * c.sold + c.bot);
    } else if (c.snew <= 0.0) {
      // The cell has drained completely: what it still held at the start of the step is released
      // at a fixed rate, independent of the new head.
      rhs(n) -= c.rho2 * c.thk * c.sold;
    } else {
      // The cell is full at the new head, so it takes up the pore space that was empty at the
      // start of the step; nothing depends on the head any more.
      rhs(n) += c.rho2 * c.thk * (1.0 - c.sold);
    }
  }
}

// Adds the missing derivatives of saturation to the rows built by sto_fc. Each derivative j goes
// on the diagonal and j * hnew on the right-hand side, so the balance at the current head stays
// unchanged. It must run after sto_fc, because the specific-yield part replaces a term placed
// there.
void GwfStoType::sto_fn(int, const Array1<double>& hold, const Array1<double>& hnew, int, const Array1<double>& amat,
                        const Array1<int>& idxglo, const Array1<double>& rhs) {
  if (*iss != 0) return;
  delt_checked();
  const Array1<int>& ia = dis->con->ia;
  for (int n = 1; n <= *dis->nodes; ++n) {
    // Confined cells have a constant saturation, so sto_fc already gives their complete
    // derivative.
    if (ibound(n) <= 0 || iconvert(n) == 0) continue;
    // The derivatives always use the smoothed saturation.
    const Cell c = cell(n, hold, hnew, 1.0e-6);
    const double ds = smooth_sat_quad_deriv(c.top, c.bot, c.hnew);
    const int idiag = idxglo(ia(n));
    if (*iconf_ss == 0 || *iorig_ss == 1) {
      // In the general form the correction vanishes where thk * snew equals hnew - bot; for
      // example, thickness 10, saturation 0.8 and a head 8 above the bottom give 8 - 8 = 0.
      const double j = *iorig_ss == 1 ? -c.rho1 * c.hnew * ds : c.rho1 * ds * (c.thk * c.snew - c.hnew + c.bot);
      amat(idiag) += j;
      rhs(n) += j * c.hnew;
    }
    if (c.snew > 0.0 && c.snew < 1.0) {
      const double d = -c.rho2 * c.thk * ds;
      // Adding rho2 cancels the diagonal term of sto_fc and leaves d, the true derivative. The
      // right-hand side likewise swaps the linear hnew - bot for the smoothed thk * snew.
      amat(idiag) += c.rho2 + d;
      rhs(n) += c.rho2 * c.bot + d * c.hnew + c.rho2 * c.thk * c.snew;
    }
  }
}

// Computes the storage rates from the final heads, positive when water is released into the cell.
// Note that hnew comes before hold here, the reverse of sto_fc and sto_fn.
void GwfStoType::sto_cq(const Array1<double>& flowja, const Array1<double>& hnew, const Array1<double>& hold) {
  const int nodes = *dis->nodes;
  for (int n = 1; n <= nodes; ++n) {
    // Cleared before the steady-state return, so a steady period reports zero storage instead of
    // the rates of an earlier transient step.
    strgss(n) = 0.0;
    strgsy(n) = 0.0;
  }
  if (*iss != 0) return;
  delt_checked();
  const Array1<int>& ia = dis->con->ia;
  for (int n = 1; n <= nodes; ++n) {
    if (ibound(n) <= 0) continue;
    const Cell c = cell(n, hold, hnew, *satomega);
    double q;
    if (iconvert(n) == 0) {
      q = c.rho1 * (c.hold - c.hnew);
    } else if (*iorig_ss == 1) {
      q = c.rho1 * (c.sold * c.hold - c.snew * c.hnew);
    } else if (*iconf_ss == 1) {
      const double v = c.sold < 1.0 ? c.top : c.hold;
      const double w = c.snew < 1.0 ? c.top : c.hnew;
      q = c.rho1 * (v - w);
    } else {
      // With rho1 0.05, thickness 10, bottom 0 and a fall from head 10 (full) to 8 (saturation
      // 0.8), this gives 0.05 * (1 * 5 - 0.8 * 4) = 0.09.
      q = c.rho1 *
          (c.sold * (c.hold - c.bot - 0.5 * c.thk * c.sold) - c.snew * (c.hnew - c.bot - 0.5 * c.thk * c.snew));
    }
    strgss(n) = q;
    // With rho2 10 and thickness 10, a fall in saturation from 0.8 to 0.75 releases 10 * 10 * 0.05
    // = 5.
    strgsy(n) = iconvert(n) != 0 ? c.rho2 * c.thk * (c.sold - c.snew) : 0.0;
    // The first entry of a cell's row in flowja is its diagonal, where the storage rates join the
    // cell's flow balance.
    flowja(ia(n)) += strgss(n);
    flowja(ia(n)) += strgsy(n);
  }
}

// Splits each rate array into total inflow and outflow and adds one budget row per term. The
// specific-yield row appears only if some cell is convertible.
void GwfStoType::sto_bd(int isuppress_output, BudgetType& model_budget) {
  const double delt = *tdis().DELT;
  auto add = [&](const Array1<double>& rates, const std::string& text) {
    double rin = 0.0, rout = 0.0;
    budget_sum_in_out(std::span<const double>(rates.data(), static_cast<std::size_t>(rates.size())), rin, rout);
    model_budget.budget_add_single(rin, rout, delt, text, isuppress_output, kRowLabel);
  };
  add(strgss, kTextSs);
  if (*iusesy == 1) add(strgsy, kTextSy);
}

void GwfStoType::sto_save_model_flows(int icbcfl, int icbcun) {
  const int ibinun = npkg_save_unit(icbcfl, icbcun);
  // A unit of 0 means that nothing is to be saved for this step.
  if (ibinun == 0) return;
  const PrintLayout none{};
  dis->record_array(strgss, *iout, 0, -ibinun, kTextSs, none, 0, 0, ' ', 0.0);
  if (*iusesy == 1) dis->record_array(strgsy, *iout, 0, -ibinun, kTextSy, none, 0, 0, ' ', 0.0);
}

// Drops the borrowed pointer and view without freeing them, then releases the package's own memory
// if it was set up.
void GwfStoType::sto_da() {
  iss = nullptr;  // the model's
  ibound = {};
  if (id) npkg_da();
}

// ---- the model's phases ---------------------------------------------------------------------

void GwfStoType::npkg_ar(const ModelStep& s) {
  sto_ar(*s.dis, s.ibound);
}

void GwfStoType::npkg_rp(const ModelStep&) {
  sto_rp();
}

void GwfStoType::npkg_ad(const ModelStep&) {
  sto_ad();
}

void GwfStoType::npkg_fc(const ModelStep& s) {
  sto_fc(s.kiter, s.xold, s.x, s.njasln, s.amatsln, s.idxglo, s.rhs);
}

// Newton terms are added only when the step's own test, given this package's Newton flag, says so.
void GwfStoType::npkg_fn(const ModelStep& s) {
  if (s.newton(*inewton)) sto_fn(s.kiter, s.xold, s.x, s.njasln, s.amatsln, s.idxglo, s.rhs);
}

void GwfStoType::npkg_cq(const ModelStep& s) {
  sto_cq(s.flowja, s.x, s.xold);
}

void GwfStoType::npkg_bd(const ModelStep& s) {
  sto_bd(s.isuppress_output, *s.budget);
}

void GwfStoType::npkg_save(const ModelStep& s) {
  sto_save_model_flows(s.icbcfl, s.icbcun);
}

}  // namespace qv
