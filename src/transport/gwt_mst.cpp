/*
 * Forms the mass-balance terms of solute in a cell's mobile water and on its solid: storage,
 * decay, sorption and decay of sorbed mass. A term is a pair (h, r) for one cell; the fill adds h
 * to the diagonal and r to the right-hand side, and the flow calculation turns such a pair into
 * the rate h * c - r, positive into the mobile water. Options are read before the arrays are
 * sized. Within a step the fill comes first, then the flows, then budget and output, which read
 * the rate arrays the flows left. DECAYLAST and DECAYSLAST carry the zero-order limits between
 * fills.
 */
#include "transport/gwt_mst.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>

#include "discretization/dis_base.hpp"
#include "output/budget.hpp"
#include "simulation/tdis.hpp"
#include "solution/ims_raw_view.hpp"
#include "transport/gwt_fmi.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/print_formats.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// The labels are padded on the left to 16 characters each; a new one should keep that width.
const char* const kTextSto = " STORAGE-AQUEOUS";
const char* const kTextDcy = "   DECAY-AQUEOUS";
const char* const kTextSrb = "  STORAGE-SORBED";
const char* const kTextDcySrb = "    DECAY-SORBED";

// The sorbed concentration of a dissolved concentration x by isotherm isrb.
double sorbed(int isrb, double x, double kd, double a) {
  // The last parameter changes meaning with the isotherm: the exponent for Freundlich, the
  // sorption capacity for Langmuir, and unused for linear sorption.
  switch (isrb) {
    case 1:
      return kd * x;
    case 2:
      return mst_freundlich_conc(x, kd, a);
    case 3:
      return mst_langmuir_conc(x, kd, a);
    default:
      return 0.0;
  }
}

}  // namespace

// ---- isotherms and limits -------------------------------------------------------------------

double mst_freundlich_conc(double conc, double kf, double a) {
  // Zero and negative concentrations, which an unconverged solution can hold, sorb nothing; pow of
  // a negative base with a fractional exponent would give NaN.
  return conc > 0.0 ? kf * std::pow(conc, a) : 0.0;
}

double mst_freundlich_deriv(double conc, double kf, double a) {
  // The guard also keeps out conc = 0, where an exponent a below 1 would make pow(0, a - 1)
  // infinite.
  return conc > 0.0 ? kf * a * std::pow(conc, a - 1.0) : 0.0;
}

double mst_langmuir_conc(double conc, double kl, double sbar) {
  return conc > 0.0 ? kl * sbar * conc / (1.0 + kl * conc) : 0.0;
}

double mst_langmuir_deriv(double conc, double kl, double sbar) {
  if (conc <= 0.0) return 0.0;
  // With kl = 2, sbar = 3 and conc = 0.5, d is 2 and the slope is 6 / 4 = 1.5.
  const double d = 1.0 + kl * conc;
  return kl * sbar / (d * d);
}

// Gives the sorbed storage term of one cell as a rate, as matrix coefficients, or both; a null
// output pointer is skipped. The coefficients and the rate agree: h * cnew - r equals q. For
// linear sorption with k = 10, distcoef = 0.5, both saturations 1, cold = 2 and cnew = 3, h is -5,
// r is -10, and q is -15 + 10 = -5: the solid takes up 5.
void mst_srb_term(int isrb, double fm, double rhob, double vcell, double tled, double cnew, double cold, double swnew,
                  double swold, double distcoef, double sp2, double* rate, double* hcof, double* rhs) {
  const double k = fm * rhob * vcell * tled;
  double h = 0.0, r = 0.0, q = 0.0;
  if (isrb == 1) {
    h = -k * distcoef * swnew;
    r = -k * distcoef * swold * cold;
    q = -k * distcoef * (swnew * cnew - swold * cold);
  } else {
    // The change of saturation times sorbed concentration is split into two parts, each weighted
    // by the mean of the other factor over the step. The slope d is taken at the mean
    // concentration, which depends on cnew, so a nonlinear isotherm makes h and r change from one
    // outer iteration to the next.
    const double cavg = 0.5 * (cnew + cold);
    const double swavg = 0.5 * (swnew + swold);
    const double cbar = 0.5 * (sorbed(isrb, cnew, distcoef, sp2) + sorbed(isrb, cold, distcoef, sp2));
    const double d = isrb == 2 ? mst_freundlich_deriv(cavg, distcoef, sp2) : mst_langmuir_deriv(cavg, distcoef, sp2);
    h = -k * d * swavg;
    r = -k * (d * swavg * cold - (swnew - swold) * cbar);
    q = -k * (cbar * (swnew - swold) + d * swavg * (cnew - cold));
  }
  if (rate) *rate = q;
  if (hcof) *hcof = h;
  if (rhs) *rhs = r;
}

// Caps a zero-order rate so that decay does not remove more than the cell holds. The first
// iteration allows at most cold / delt; later ones start from the rate of the iteration before and
// correct it by cnew / delt when cnew is negative or above cold. With rate_user = 3, delt = 2 and
// cold = 4, the first rate is min(3, 2) = 2; if the solve then gives cnew = -1, the next is 2 -
// 0.5 = 1.5.
double mst_zero_order_decay_limit(double rate_user, double rate_last, int kiter, double cold, double cnew,
                                  double delt) {
  // A negative rate is a production and is not limited.
  if (rate_user < 0.0) return rate_user;
  double g = 0.0;
  if (kiter == 1) {
    g = std::min(rate_user, cold / delt);
  } else {
    // While cnew stays between 0 and cold the previous rate is the ceiling, so the limit does not
    // swing between iterations.
    const double limit = (cnew < 0.0 || cnew > cold) ? rate_last + cnew / delt : rate_last;
    g = std::min(rate_user, limit);
  }
  // A negative cold or a large negative correction would otherwise turn the decay into a
  // production.
  return std::max(g, 0.0);
}

// ---- creation and input ---------------------------------------------------------------------

void mst_cr(std::unique_ptr<GwtMstType>& mst, std::string_view name_model, int inunit, int iout, GwtFmiType* fmi) {
  // The flow-model interface is borrowed: mst_da only drops the pointer.
  npkg_make(mst, name_model, "MST", inunit, iout).fmi = fmi;
}

PackageScalars GwtMstType::npkg_scalars() {
  return {{isrb, "ISRB"}, {idcy, "IDCY"}};
}

void GwtMstType::mst_ar(DisBaseType& dis_in, const Array1<int>& ibound_in) {
  const int lst = *iout;
  unit_write(lst, "");
  unit_write(lst,
             " MST -- MOBILE STORAGE AND TRANSFER PACKAGE, VERSION 1, 7/29/2020 INPUT READ FROM UNIT " + itoa(*inunit));
  unit_write(lst, "");
  unit_write(lst, "");
  // The order matters: the options decide the array sizes, the grid gives the number of cells, and
  // the data block fills the arrays just made.
  mst_read_options();
  dis = &dis_in;
  ibound = ibound_in;
  mst_allocate_arrays(*dis->nodes);
  mst_read_data();
}

void GwtMstType::mst_allocate_arrays(int nodes) {
  // With linear sorption alone, BULK_DENSITY, DISTCOEF and RATESRB get one value per cell, while
  // SP2 and the decay arrays hold a single value. Code that indexes such an array by cell must
  // therefore test the option first, as srb_term does before it reads sp2(n).
  const bool dcy = *idcy != 0, srb = *isrb != 0;
  // An array the options leave unused keeps one value.
  const auto size = [nodes](bool full) { return full ? nodes : 1; };
  // DECAY_SORBED is given values only by GRIDDATA; zero until then, so that nothing reads
  // undefined storage.
  npkg_add_arrays({{porosity, "POROSITY", nodes},
                   {prsity2, "PRSITY2", nodes},
                   {ratesto, "RATESTO", nodes},
                   {decay, "DECAY", size(dcy)},
                   {decay_sorbed, "DECAY_SORBED", 1},
                   {ratedcy, "RATEDCY", size(dcy)},
                   {decaylast, "DECAYLAST", size(dcy)},
                   {decayslast, "DECAYSLAST", size(dcy && srb)},
                   {bulk_density, "BULK_DENSITY", size(srb)},
                   {distcoef, "DISTCOEF", size(srb)},
                   {sp2, "SP2", size(*isrb == 2 || *isrb == 3)},
                   {ratesrb, "RATESRB", size(srb)},
                   {ratedcys, "RATEDCYS", size(dcy && srb)}});
}

void GwtMstType::mst_read_options() {
  if (!npkg_open_options("MOBILE STORAGE AND TRANSFER")) return;
  const int lst = *iout;
  std::string keyword;
  while (parser.parser_next_keyword(keyword)) {
    if (npkg_save_flows_option(keyword)) continue;
    if (keyword == "SORPTION" || keyword == "SORBTION") {
      *isrb = 1;
      std::string kind;
      parser.parser_get_string_caps(kind);
      // Linear sorption stands unless the next word names one of the other two isotherms, so the
      // keyword may be given alone.
      if (kind == "FREUNDLICH") *isrb = 2;
      if (kind == "LANGMUIR") *isrb = 3;
      static const char* const lines[] = {"    LINEAR SORPTION IS ACTIVE. ", "    FREUNDLICH SORPTION IS ACTIVE. ",
                                          "    LANGMUIR SORPTION IS ACTIVE. "};
      // ISRB is 1, 2 or 3 here, which keeps the index within the three messages.
      unit_write(lst, lines[*isrb - 1]);
    } else if (!npkg_flag_option(keyword, {{"FIRST_ORDER_DECAY", idcy, 1, "    FIRST-ORDER DECAY IS ACTIVE. "},
                                           {"ZERO_ORDER_DECAY", idcy, 2, "    ZERO-ORDER DECAY IS ACTIVE. "}})) {
      parser.parser_fail_unknown("UNKNOWN MST OPTION: " + rtrim(keyword),
                                 {"SAVE_FLOWS", "SORPTION", "SORBTION", "FIRST_ORDER_DECAY", "ZERO_ORDER_DECAY"});
    }
  }
  unit_write(lst, " END OF MOBILE STORAGE AND TRANSFER OPTIONS");
}

void GwtMstType::mst_read_data() {
  // An array whose option is off is a placeholder of size 1 until the block gives it.
  GriddataTag tags[] = {
      {.keyword = "POROSITY",
       .real = &porosity,
       .label = "  MOBILE DOMAIN POROSITY",
       .missing = "POROSITY NOT SPECIFIED IN GRIDDATA BLOCK."},
      {.keyword = "BULK_DENSITY", .real = &bulk_density, .label = "            BULK DENSITY", .reallocate = *isrb == 0},
      {.keyword = "DISTCOEF", .real = &distcoef, .label = "DISTRIBUTION COEFFICIENT", .reallocate = *isrb == 0},
      {.keyword = "DECAY", .real = &decay, .label = "              DECAY RATE", .reallocate = *idcy == 0},
      {.keyword = "DECAY_SORBED", .real = &decay_sorbed, .label = "       DECAY SORBED RATE", .reallocate = true},
      {.keyword = "SP2", .real = &sp2, .label = "   SECOND SORPTION PARAM", .reallocate = *isrb < 2}};
  npkg_read_griddata(tags, {.no_block = "REQUIRED GRIDDATA BLOCK NOT FOUND.", .unknown = "UNKNOWN GRIDDATA TAG: "});
  const int lst = *iout;

  // The flags are taken by position, so they depend on the order of the tags table above; a tag
  // inserted there shifts these indices.
  const bool lbulk = tags[1].read, ldist = tags[2].read, ldecay = tags[3].read, ldecays = tags[4].read,
             lsp2 = tags[5].read;
  // A warning goes both to the simulation's list of warnings and to the model's listing file.
  auto warn = [&](const std::string& text) {
    sim_store_warning(text);
    unit_write(lst, " WARNING.  " + text);
  };
  // In each row the first condition marks data given for an inactive option, which is only a
  // warning, and the second marks data an active option needs. DECAY_SORBED is demanded only when
  // decay and sorption are both on, and SP2 only for the two nonlinear isotherms.
  const GriddataOptionCheck checks[] = {
      {*isrb == 0 && lbulk, *isrb != 0 && !lbulk,
       "SORPTION IS NOT ACTIVE BUT BULK_DENSITY WAS SPECIFIED.  BULK_DENSITY WILL HAVE NO AFFECT ON SIMULATION "
       "RESULTS.",
       "SORPTION IS ACTIVE BUT BULK_DENSITY NOT SPECIFIED.  BULK_DENSITY MUST BE SPECIFIED IN GRIDDATA BLOCK."},
      {*isrb == 0 && ldist, *isrb != 0 && !ldist,
       "SORPTION IS NOT ACTIVE BUT DISTRIBUTION COEFFICIENT WAS SPECIFIED.  DISTCOEF WILL HAVE NO AFFECT ON "
       "SIMULATION RESULTS.",
       "SORPTION IS ACTIVE BUT DISTRIBUTION COEFFICIENT NOT SPECIFIED.  DISTCOEF MUST BE SPECIFIED IN GRIDDATA "
       "BLOCK."},
      {*isrb == 0 && lsp2, (*isrb == 2 || *isrb == 3) && !lsp2,
       "SORPTION IS NOT ACTIVE BUT SP2 WAS SPECIFIED.  SP2 WILL HAVE NO AFFECT ON SIMULATION RESULTS.",
       "FREUNDLICH OR LANGMUIR SORPTION IS ACTIVE BUT SP2 NOT SPECIFIED.  SP2 MUST BE SPECIFIED IN GRIDDATA "
       "BLOCK."},
      {*idcy == 0 && ldecay, *idcy != 0 && !ldecay,
       "FIRST OR ZERO ORER DECAY IS NOT ACTIVE BUT DECAY WAS SPECIFIED.  DECAY WILL HAVE NO AFFECT ON SIMULATION "
       "RESULTS.",
       "FIRST OR ZERO ORDER DECAY IS ACTIVE BUT THE FIRST RATE COEFFICIENT IS NOT SPECIFIED.  DECAY MUST BE "
       "SPECIFIED IN GRIDDATA BLOCK."},
      {*idcy == 0 && ldecays, *idcy != 0 && !ldecays && *isrb != 0,
       "FIRST OR ZERO ORER DECAY IS NOT ACTIVE BUT DECAY_SORBED WAS SPECIFIED.  DECAY_SORBED WILL HAVE NO AFFECT "
       "ON SIMULATION RESULTS.",
       "DECAY_SORBED not provided in GRIDDATA block but decay and sorption are active.  Specify DECAY_SORBED in "
       "GRIDDATA block."}};
  check_griddata_options(checks, warn);
  // The count is tested after the whole table has been checked, so several missing arrays can be
  // reported in one run.
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

// ---- terms of one cell ----------------------------------------------------------------------

double GwtMstType::cell_volume(int n) const {
  // This is the full volume of the cell; callers multiply by saturation, and by porosity or bulk
  // density, themselves.
  return (dis->top(n) - dis->bot(n)) * dis->area(n);
}

// The share of the solid that belongs to the mobile water, in proportion to porosity. A mobile
// porosity of 0.2 with 0.05 added by immobile domains gives 0.2 / 0.25 = 0.8. PRSITY2 must be
// complete before the first fill, or the sorbed terms use too large a share.
double GwtMstType::mst_get_mobile_fraction(int n) const {
  const double total = porosity(n) + prsity2(n);
  // A cell without porosity has no mobile water to share its sorbed mass with.
  return total > 0.0 ? porosity(n) / total : 0.0;
}

// Here rnum is one immobile domain's own porosity. With 0.2 mobile and two domains of 0.05, each
// domain gets 0.05 / 0.3 and the mobile part 0.2 / 0.3, which together make 1.
double GwtMstType::mst_get_immobile_fraction(int n, double rnum) const {
  const double total = porosity(n) + prsity2(n);
  return total > 0.0 ? rnum / total : 0.0;
}

// Adds to what earlier domains left, so each domain must call it once; a second call would count
// its porosity twice. Cells with a negative IBOUND are included, though the fill passes over them.
void GwtMstType::mst_add_immobile_porosity(const Array1<double>& tvar) {
  for (int n = 1; n <= *dis->nodes; ++n)
    if (ibound(n) != 0) prsity2(n) += tvar(n);
}

// First-order decay is proportional to the new concentration and goes wholly on the diagonal;
// zero-order decay does not depend on it directly and goes on the right-hand side.
void GwtMstType::dcy_term(int n, const Array1<double>& cold, const Array1<double>& cnew, int kiter, double& h,
                          double& r) {
  const double w = porosity(n) * cell_volume(n) * fmi->gwfsat(n);
  if (*idcy == 1) {
    h = -decay(n) * w;
    r = 0.0;
    return;
  }
  const double delt = *tdis().DELT;
  const double g = mst_zero_order_decay_limit(decay(n), decaylast(n), kiter, cold(n), cnew(n), delt);
  // The stored rate is the starting point of the next limit, so a fill should evaluate each cell
  // once. Repeating a call with a stored rate of 2, cnew = -1 and delt = 2 would lower it to 1.5
  // and then to 1. A kiter of 0 leaves it alone.
  if (kiter > 0) decaylast(n) = g;
  h = 0.0;
  r = g * w;
}

void GwtMstType::srb_term(int n, const Array1<double>& cold, const Array1<double>& cnew, double& h, double& r) const {
  const double delt = *tdis().DELT;
  const double swnew = fmi->gwfsat(n);
  // The saturation at the start of the step comes from the flow interface, since a change in
  // saturation alone also changes the sorbed mass counted in the balance.
  const double swold = fmi->fmi_start_saturation(n, delt);
  mst_srb_term(*isrb, mst_get_mobile_fraction(n), bulk_density(n), cell_volume(n), 1.0 / delt, cnew(n), cold(n), swnew,
               swold, distcoef(n), *isrb >= 2 ? sp2(n) : 0.0, nullptr, &h, &r);
}

// Decay of the sorbed mass, where m is the mass of solid in the wetted, mobile share of the cell.
void GwtMstType::dcy_srb_term(int n, const Array1<double>& cold, const Array1<double>& cnew, int kiter, double& h,
                              double& r) {
  const double m = mst_get_mobile_fraction(n) * bulk_density(n) * cell_volume(n) * fmi->gwfsat(n);
  const double kd = distcoef(n);
  const double a = *isrb >= 2 ? sp2(n) : 0.0;
  h = 0.0;
  r = 0.0;
  if (*idcy == 1) {
    if (*isrb == 1) {
      // Linear sorption makes the sorbed concentration kd * c, so the decay can sit on the
      // diagonal. The nonlinear isotherms below take it from the latest iterate and put it on the
      // right-hand side, where it settles as the outer iterations converge.
      h = -decay_sorbed(n) * kd * m;
    } else {
      r = decay_sorbed(n) * m * sorbed(*isrb, cnew(n), kd, a);
    }
    return;
  }
  // Zero order: only where the solid holds solute.
  if (kd <= 0.0) return;
  const double delt = *tdis().DELT;
  // The limit works on sorbed concentrations here, not dissolved ones, because it is the mass on
  // the solid that must not be overdrawn.
  const double sold = sorbed(*isrb, cold(n), kd, a), snew = sorbed(*isrb, cnew(n), kd, a);
  const double g = mst_zero_order_decay_limit(decay_sorbed(n), decayslast(n), kiter, sold, snew, delt);
  if (kiter > 0) decayslast(n) = g;
  r = g * m;
}

// ---- fill and flows -------------------------------------------------------------------------

namespace {

// Adds the term (h, r) of every active cell to its diagonal and right-hand side.
template <class Term>
void fill_cells(DisBaseType& dis, const Array1<int>& ibound, const Array1<double>& amatsln, const Array1<int>& idxglo,
                const Array1<double>& rhs, Term term) {
  // Every outer iteration: raw 1-based views, without the bounds assertions of the views.
  const ims::Raw1 ia(dis.con->ia), active(ibound), glo(idxglo);
  // The views are const but their elements are written: the sums go straight into the solution's
  // matrix and right-hand side.
  const ims::Raw1 a(amatsln), b(rhs);
  const int nodes = *dis.nodes;
  for (int n = 1; n <= nodes; ++n) {
    if (active(n) <= 0) continue;
    double h = 0.0, r = 0.0;
    term(n, h, r);
    // ia(n) is the model's own position of the diagonal of row n, and idxglo turns it into the
    // position in the solution matrix. Both sums add to what other terms have already put there.
    a(glo(ia(n))) += h;
    b(n) += r;
  }
}

// The rate h * c - r of every active cell's term into rates (0 elsewhere) and its diagonal of
// FLOWJA.
template <class Term>
void cell_rates(DisBaseType& dis, const Array1<int>& ibound, const Array1<double>& cnew, const Array1<double>& rates,
                const Array1<double>& flowja, Term term) {
  const Array1<int>& ia = dis.con->ia;
  // Clearing first keeps a cell that has become inactive from carrying an old rate into the
  // budget, which sums the whole array.
  for (double& v : rates) v = 0.0;
  for (int n = 1; n <= *dis.nodes; ++n) {
    if (ibound(n) <= 0) continue;
    double h = 0.0, r = 0.0;
    term(n, h, r);
    const double rate = h * cnew(n) - r;
    rates(n) = rate;
    flowja(ia(n)) += rate;
  }
}

}  // namespace

// Storage is always filled; the others run only with their options on, because their arrays hold a
// single value otherwise. kiter reaches only the two decay terms, which need it for the zero-order
// limit.
void GwtMstType::mst_fc(int, const Array1<double>& cold, int, int, const Array1<double>& amatsln,
                        const Array1<int>& idxglo, const Array1<double>& cnew, const Array1<double>& rhs, int kiter) {
  mst_fc_sto(cold, amatsln, idxglo, rhs);
  if (*idcy != 0) mst_fc_dcy(cold, amatsln, idxglo, cnew, rhs, kiter);
  if (*isrb != 0) mst_fc_srb(cold, amatsln, idxglo, cnew, rhs);
  if (*idcy != 0 && *isrb != 0) mst_fc_dcy_srb(cold, amatsln, idxglo, cnew, rhs, kiter);
}

namespace {
// The step length, the flags and the arrays taken once per call, read over raw 1-based views.
struct StoTerm {
  double delt;
  bool ss, sy;
  ims::Raw1<double> top, bot, area, sat, porosity, strgss, strgsy, cold;
  StoTerm(const GwtMstType& mst, const Array1<double>& c)
      : delt(*tdis().DELT),
        ss(*mst.fmi->igwfstrgss != 0),
        sy(*mst.fmi->igwfstrgsy != 0),
        top(mst.dis->top),
        bot(mst.dis->bot),
        area(mst.dis->area),
        sat(mst.fmi->gwfsat),
        porosity(mst.porosity),
        strgss(mst.fmi->gwfstrgss),
        strgsy(mst.fmi->gwfstrgsy),
        cold(c) {}
  // Water released from storage was in the cell at the start of the step, so it is added to the
  // new volume to get the old one. With vnew = 20, strgss(n) = 0.5 and delt = 4, vold is 22; with
  // cold = 3, h is -5 and r is -16.5. The storage arrays are read only when their flags are set.
  void operator()(int n, double& h, double& r) const {
    const double vcell = (top(n) - bot(n)) * area(n);
    const double vnew = vcell * sat(n) * porosity(n);
    double vold = vnew;
    if (ss) vold += strgss(n) * delt;
    if (sy) vold += strgsy(n) * delt;
    h = -vnew / delt;
    r = -vold * cold(n) / delt;
  }
};
}  // namespace

void GwtMstType::mst_fc_sto(const Array1<double>& cold, const Array1<double>& amatsln, const Array1<int>& idxglo,
                            const Array1<double>& rhs) {
  fill_cells(*dis, ibound, amatsln, idxglo, rhs, StoTerm{*this, cold});
}

void GwtMstType::mst_fc_dcy(const Array1<double>& cold, const Array1<double>& amatsln, const Array1<int>& idxglo,
                            const Array1<double>& cnew, const Array1<double>& rhs, int kiter) {
  fill_cells(*dis, ibound, amatsln, idxglo, rhs,
             [&](int n, double& h, double& r) { dcy_term(n, cold, cnew, kiter, h, r); });
}

void GwtMstType::mst_fc_srb(const Array1<double>& cold, const Array1<double>& amatsln, const Array1<int>& idxglo,
                            const Array1<double>& cnew, const Array1<double>& rhs) {
  fill_cells(*dis, ibound, amatsln, idxglo, rhs, [&](int n, double& h, double& r) { srb_term(n, cold, cnew, h, r); });
}

void GwtMstType::mst_fc_dcy_srb(const Array1<double>& cold, const Array1<double>& amatsln, const Array1<int>& idxglo,
                                const Array1<double>& cnew, const Array1<double>& rhs, int kiter) {
  fill_cells(*dis, ibound, amatsln, idxglo, rhs,
             [&](int n, double& h, double& r) { dcy_srb_term(n, cold, cnew, kiter, h, r); });
}

// Runs on the solved concentrations, after the last fill, with the same option tests as mst_fc.
// Each part overwrites its own rate array but adds to the diagonal of flowja, so a second call
// would double the sums there.
void GwtMstType::mst_cq(int, const Array1<double>& cnew, const Array1<double>& cold, const Array1<double>& flowja) {
  mst_cq_sto(cnew, cold, flowja);
  if (*idcy != 0) mst_cq_dcy(cnew, cold, flowja);
  if (*isrb != 0) mst_cq_srb(cnew, cold, flowja);
  if (*idcy != 0 && *isrb != 0) mst_cq_dcy_srb(cnew, cold, flowja);
}

void GwtMstType::mst_cq_sto(const Array1<double>& cnew, const Array1<double>& cold, const Array1<double>& flowja) {
  cell_rates(*dis, ibound, cnew, ratesto, flowja, StoTerm{*this, cold});
}

// The flow calculation uses the later-iteration form of the zero-order limits (kiter 0) and
// leaves the rates of the last filling as they are.
void GwtMstType::mst_cq_dcy(const Array1<double>& cnew, const Array1<double>& cold, const Array1<double>& flowja) {
  cell_rates(*dis, ibound, cnew, ratedcy, flowja,
             [&](int n, double& h, double& r) { dcy_term(n, cold, cnew, 0, h, r); });
}

void GwtMstType::mst_cq_srb(const Array1<double>& cnew, const Array1<double>& cold, const Array1<double>& flowja) {
  cell_rates(*dis, ibound, cnew, ratesrb, flowja, [&](int n, double& h, double& r) { srb_term(n, cold, cnew, h, r); });
}

void GwtMstType::mst_cq_dcy_srb(const Array1<double>& cnew, const Array1<double>& cold, const Array1<double>& flowja) {
  cell_rates(*dis, ibound, cnew, ratedcys, flowja,
             [&](int n, double& h, double& r) { dcy_srb_term(n, cold, cnew, 0, h, r); });
}

// ---- budget and output ----------------------------------------------------------------------

namespace {
// The pointer refers to an array inside the package, so a row must not outlive the package it was
// built from.
struct RateRow {
  const Array1<double>* rates;
  const char* text;
  bool present;
};

// The package's rate arrays in the order of its budget rows and records.
std::array<RateRow, 4> rate_rows(const GwtMstType& mst) {
  const bool dcy = *mst.idcy != 0, srb = *mst.isrb != 0;
  return {RateRow{&mst.ratesto, kTextSto, true}, RateRow{&mst.ratedcy, kTextDcy, dcy},
          RateRow{&mst.ratesrb, kTextSrb, srb}, RateRow{&mst.ratedcys, kTextDcySrb, dcy && srb}};
}
}  // namespace

// Sums the rates that mst_cq left, so it has to follow that call in the step.
void GwtMstType::mst_bd(int isuppress_output, BudgetType& model_budget) {
  const double delt = *tdis().DELT;
  for (const RateRow& row : rate_rows(*this)) {
    if (!row.present) continue;
    double rin = 0.0, rout = 0.0;
    budget_sum_in_out(std::span<const double>(row.rates->data(), static_cast<std::size_t>(row.rates->size())), rin,
                      rout);
    model_budget.budget_add_single(rin, rout, delt, row.text, isuppress_output, packName);
  }
}

void GwtMstType::mst_ot_flow(int icbcfl, int icbcun) {
  const int ibinun = npkg_save_unit(icbcfl, icbcun);
  // A unit of 0 means that no flows are to be saved now.
  if (ibinun == 0) return;
  for (const RateRow& row : rate_rows(*this)) {
    if (row.present) dis->record_array(*row.rates, *iout, 0, -ibinun, row.text, PrintLayout{}, 0, 0, ' ', 0.0);
  }
}

void GwtMstType::mst_da() {
  // The views and pointers borrowed from the model are dropped before npkg_da releases the
  // package's own storage.
  ibound = {};
  fmi = nullptr;
  npkg_da();
}

// ---- the model's phases ---------------------------------------------------------------------

void GwtMstType::npkg_ar(const ModelStep& s) {
  mst_ar(*s.dis, s.ibound);
}

void GwtMstType::npkg_fc(const ModelStep& s) {
  // The old concentrations come before the matrix and the new ones after it. The two have the same
  // type, so swapping them would compile without complaint.
  mst_fc(s.nodes, s.xold, s.nja, s.njasln, s.amatsln, s.idxglo, s.x, s.rhs, s.kiter);
}

void GwtMstType::npkg_cq(const ModelStep& s) {
  // Here the new concentrations come first and the old ones second, the reverse of mst_fc.
  mst_cq(s.nodes, s.x, s.xold, s.flowja);
}

void GwtMstType::npkg_bd(const ModelStep& s) {
  mst_bd(s.isuppress_output, *s.budget);
}

void GwtMstType::npkg_save(const ModelStep& s) {
  mst_ot_flow(s.icbcfl, s.icbcun);
}

}  // namespace qv
