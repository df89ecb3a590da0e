/*
 * Adds to a transport model the mass exchange between the mobile water of a cell and an immobile
 * domain with its own concentration. The immobile balance is linear in its new concentration, so
 * it is solved per cell and eliminated: the solver gets just a diagonal and a right-hand-side
 * term. bnd_ar reads and checks the arrays, bnd_ad opens the step, bnd_fc adds the terms in each
 * iteration, and bnd_cq recovers the immobile concentrations and flows. bnd_bd and the output
 * methods use strg, cimnew and budterm as bnd_cq left them, so they come after it.
 */
#include "transport/gwt_ist.hpp"

#include <limits>
#include <span>

#include "discretization/dis_base.hpp"
#include "simulation/sim_control.hpp"
#include "transport/gwt_fmi.hpp"
#include "transport/gwt_mst.hpp"
#include "utilities/constants.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

// ---- the terms of one cell ------------------------------------------------------------------

IstTerms ist_dual_domain_terms(double thetaim, double vcell, double delt, double swnew, double vcf, double rhob,
                               double kd, double lambda1, double lambda2, double gamma1, double gamma2, double zetaim) {
  // d[1] to d[6] and d[9] are factors of a concentration, while d[7] and d[8] are zero-order rates
  // that stand alone. delt is a divisor and must not be zero.
  IstTerms t;
  auto& d = t.d;
  const double tled = 1.0 / delt;
  d[1] = thetaim * vcell * tled;
  d[2] = thetaim * vcell * tled;
  d[3] = vcf * rhob * kd * vcell * tled;
  d[4] = vcf * rhob * kd * vcell * tled;
  d[5] = thetaim * lambda1 * vcell;
  d[6] = vcf * lambda2 * rhob * kd * vcell;
  d[7] = thetaim * gamma1 * vcell;
  d[8] = vcf * gamma2 * rhob * vcell;
  // Saturation scales the transfer term alone; storage and decay use the full cell volume.
  d[9] = vcell * swnew * zetaim;
  // f gathers the factors of the new immobile concentration, so the old-storage terms d[2] and
  // d[4] and the zero-order rates stay out. With thetaim 0.1, vcell 100, delt 10, swnew 1, zetaim
  // 0.01 and no sorption or decay, d[1] = 1, d[9] = 1 and f = 2.
  t.f = d[1] + d[3] + d[5] + d[6] + d[9];
  return t;
}

// Puts the solved immobile concentration into the transfer d[9] * (cim - conc), which splits into
// hcof * conc - rhs. With d[1] = d[2] = d[9] = 1, f = 2 and cimold = 0, hcof is 1/2 - 1 = -0.5 and
// rhs is 0; a mobile concentration of 10 then loses 5 to the immobile domain.
void ist_hcof_rhs(const IstTerms& t, double cimold, double& hcof, double& rhs) {
  const auto& d = t.d;
  // A cell on which nothing acts (no porosity, sorption, decay or transfer) is not coupled.
  if (t.f == 0.0) {
    hcof = 0.0;
    rhs = 0.0;
    return;
  }
  hcof = d[9] * d[9] / t.f - d[9];
  rhs = -d[9] * ((d[2] + d[4]) * cimold - d[7] - d[8]) / t.f;
}

// Solves the same balance as ist_hcof_rhs for the immobile concentration, so the two must change
// together. With d[9] = 1, f = 2, cimold = 0 and conc = 10 it gives 5, and d[9] * (5 - 10) = -5
// matches the flow from hcof and rhs. Without any acting term the old concentration stays.
double ist_immobile_conc(const IstTerms& t, double cimold, double conc) {
  const auto& d = t.d;
  if (t.f == 0.0) return cimold;
  return ((d[2] + d[4]) * cimold - d[7] - d[8] + d[9] * conc) / t.f;
}

void ist_add_budget_terms(std::array<std::array<double, 2>, 5>& budterm, const IstTerms& t, double cimnew,
                          double cimold, double conc, int idcy) {
  const auto& d = t.d;
  double v[5];
  // Signs are seen from the immobile domain: a gain is positive. With cimnew from
  // ist_immobile_conc the five values add up to zero; for d[1] = d[2] = d[9] = 1, cimold 0, conc
  // 10 and cimnew 5, storage is -5 and transfer is +5.
  v[0] = d[2] * cimold - d[1] * cimnew;
  v[1] = d[4] * cimold - d[3] * cimnew;
  v[2] = idcy == 1 ? -d[5] * cimnew : (idcy == 2 ? -d[7] : 0.0);
  v[3] = idcy == 1 ? -d[6] * cimnew : (idcy == 2 ? -d[8] : 0.0);
  v[4] = d[9] * (conc - cimnew);
  for (int k = 0; k < 5; ++k) {
    // Column 0 collects gains and column 1 losses, both as positive amounts: a value of -5 adds 5
    // to column 1.
    if (v[k] > 0.0) {
      budterm[static_cast<std::size_t>(k)][0] += v[k];
    } else {
      budterm[static_cast<std::size_t>(k)][1] -= v[k];
    }
  }
}

// ---- creation -------------------------------------------------------------------------------

void ist_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname, GwtFmiType* fmi, GwtMstType* mst) {
  auto p = std::make_unique<GwtIstType>();
  p->bnd_create(id, ibcnum, inunit, iout, namemodel, pakname, "IST", "IMMOBILE DOMAIN", 0, 0);
  // Both pointers are borrowed: cell_terms reads through them in every step, so the two packages
  // must outlive this use, and bnd_da just clears them.
  p->fmi = fmi;
  p->mst = mst;
  packobj = std::move(p);
}

void GwtIstType::npkg_allocate_scalars() {
  // The base scalars are made first; the output item exists from here on because the CIM option is
  // applied to it before the arrays are allocated.
  BndType::npkg_allocate_scalars();
  ocd = ocd_cr();
  ocd->item_name = "CIM";
}

PackageScalars GwtIstType::npkg_scalars() {
  return {{idcy, "IDCY"}, {isrb, "ISRB"}, {kiter, "KITER"}};
}

// ---- define: options ------------------------------------------------------------------------

void GwtIstType::bnd_read_options() {
  if (!npkg_open_options("IMMOBILE STORAGE AND TRANSFER")) return;
  const int lst = *iout;
  std::string keyword;
  while (parser.parser_next_keyword(keyword)) {
    if (npkg_save_flows_option(keyword)) {
      // IPAKCB set and echoed.
    } else if (keyword == "CIM") {
      std::string line;
      parser.parser_get_remaining_line(line);
      ocd->ocd_set_option(line, *inunit, lst);
      // Remembered for bnd_ar, which later hands the item a default format and must know whether
      // to put the user's one back. The search runs on an upper-case copy, so the case of the
      // option does not matter.
      if (upper(line).find("PRINT_FORMAT") != std::string::npos) cim_format_given_ = true;
    } else if (!npkg_flag_option(keyword, {{"SORPTION", isrb, 1, "    LINEAR SORPTION IS SELECTED. "},
                                           {"SORBTION", isrb, 1, "    LINEAR SORPTION IS SELECTED. "},
                                           {"FIRST_ORDER_DECAY", idcy, 1, "    FIRST-ORDER DECAY IS ACTIVE. "},
                                           {"ZERO_ORDER_DECAY", idcy, 2, "    ZERO-ORDER DECAY IS ACTIVE. "}})) {
      parser.parser_fail_unknown(
          "    ****ERROR. UNKNOWN IST OPTION: " + rtrim(keyword),
          {"SAVE_FLOWS", "CIM", "SORPTION", "SORBTION", "FIRST_ORDER_DECAY", "ZERO_ORDER_DECAY"});
    }
  }
  unit_write(lst, " END OF IMMOBILE STORAGE AND TRANSFER OPTIONS");
}

// ---- allocate and read ----------------------------------------------------------------------

// The arrays of one value per cell, by name: what ist_allocate_arrays makes and bnd_da releases.
void GwtIstType::ist_allocate_arrays() {
  // The list of the base stays empty.
  *maxbound = 0;
  BndType::bnd_allocate_arrays(std::nullopt, std::nullopt);
  // Every array has a value per cell, whatever the options: nothing reads a placeholder.
  const int nodes = *dis->nodes;
  npkg_add_arrays({{cim, "CIM", nodes},
                   {cimnew, "CIMNEW", nodes},
                   {cimold, "CIMOLD", nodes},
                   {zetaim, "ZETAIM", nodes},
                   {thetaim, "THETAIM", nodes}});
  // Sorption and decay in the immobile domain, and its storage.
  npkg_add_arrays({{bulk_density, "BULK_DENSITY", nodes},
                   {distcoef, "DISTCOEF", nodes},
                   {decay, "DECAY", nodes},
                   {decaylast, "DECAYLAST", nodes},
                   {decayslast, "DECAYSLAST", nodes},
                   {decay_sorbed, "DECAY_SORBED", nodes},
                   {strg, "STRG", nodes}});
}

void GwtIstType::bnd_ar() {
  const int lst = *iout;
  unit_write(lst, "");
  unit_write(lst, " IST -- IMMOBILE DOMAIN STORAGE AND TRANSFER PACKAGE, VERSION 1, 12/24/2018 INPUT READ FROM UNIT " +
                      itoa(*inunit));
  unit_write(lst, "");
  unit_write(lst, "");
  obs->obs_ar();
  ist_allocate_arrays();
  // A print format from the CIM option line stays in force.
  const PrintLayout format = ocd->print_format;
  const char letter = ocd->edit_letter;
  const int per_line = ocd->values_per_line, width = ocd->field_width;
  // The item is given the address of cimnew, so what it writes is the current immobile
  // concentration and not the CIM input.
  ocd->ocd_init_dbl("CIM", &cimnew, dis, "", "COLUMNS 10 WIDTH 11 DIGITS 4 GENERAL ", lst, DHNOFLO);
  if (cim_format_given_) {
    ocd->print_format = format;
    ocd->edit_letter = letter;
    ocd->values_per_line = per_line;
    ocd->field_width = width;
  }
  ist_read_data();
  // The first bnd_ad copies cimnew into cimold, so the input has to be in cimnew before any step
  // begins.
  for (int n = 1; n <= *dis->nodes; ++n) cimnew(n) = cim(n);
  // Has to follow ist_read_data, which fills thetaim.
  mst->mst_add_immobile_porosity(thetaim);
  budget_cr(immobile_budget, "the IST package " + trim(packName) + " of " + trim(name_model));
  // The 5 is the number of rows in budterm and of labels in ist_accumulate_budget.
  immobile_budget.budget_df(5, "MASS", "M", std::nullopt, packName);
  // The codes themselves are compared, so first-order decay (1) here with zero-order decay (2) in
  // the other package is an error too.
  if (*idcy != *mst->idcy) {
    sim_store_error(
        "DECAY MUST BE ACTIVATED CONSISTENTLY BETWEEN THE MST AND IST PACKAGES.  TURN DECAY ON OR OFF FOR BOTH "
        "PACKAGES.");
  }
  // The immobile domain knows only linear sorption.
  if (*isrb != (*mst->isrb == 1 ? 1 : (*mst->isrb == 0 ? 0 : -1))) {
    // A mobile isrb of 1 or 0 asks for the same value here. Any other value becomes -1, which the
    // options here never set, so a mobile isrb of 2 ends in this error whether or not SORPTION was
    // given.
    sim_store_error(
        "SORPTION MUST BE ACTIVATED CONSISTENTLY BETWEEN THE MST AND IST PACKAGES.  TURN SORPTION ON OR OFF FOR "
        "BOTH PACKAGES.");
  }
  // Reached after both consistency checks, so one run can report the two errors together.
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

void GwtIstType::ist_read_data() {
  GriddataTag tags[] = {{.keyword = "BULK_DENSITY", .real = &bulk_density, .label = "            BULK DENSITY"},
                        {.keyword = "DISTCOEF", .real = &distcoef, .label = "DISTRIBUTION COEFFICIENT"},
                        {.keyword = "DECAY", .real = &decay, .label = "              DECAY RATE"},
                        {.keyword = "DECAY_SORBED", .real = &decay_sorbed, .label = "       DECAY SORBED RATE"},
                        {.keyword = "CIM", .real = &cim, .label = "   INITIAL IMMOBILE CONC"},
                        {.keyword = "ZETAIM", .real = &zetaim, .label = "  FIRST ORDER TRANS RATE"},
                        {.keyword = "THETAIM", .real = &thetaim, .label = "IMMOBILE DOMAIN POROSITY"}};
  const int lst = *iout;
  npkg_read_griddata(tags, {.no_block = " Required GRIDDATA block not found."});

  // The flags are taken by position: a row added to or moved in tags has to be matched here.
  const bool lbulk = tags[0].read, ldist = tags[1].read, ldecay = tags[2].read, ldecays = tags[3].read,
             lcim = tags[4].read, lzeta = tags[5].read, ltheta = tags[6].read;
  auto warn = [&](const std::string& text) { unit_write(lst, " " + text); };
  // Each row starts with its unused and missing conditions. DECAY_SORBED is required just when
  // decay and sorption are both on, so decay alone does not ask for it. The CIM row uses the
  // unused place to warn that the array is absent, which is no error; ZETAIM and THETAIM hang on
  // no option and are errors when absent.
  const GriddataOptionCheck checks[] = {
      {*isrb == 0 && lbulk, *isrb != 0 && !lbulk,
       "WARNING.  SORPTION IS NOT ACTIVE BUT BULK_DENSITY WAS SPECIFIED.  BULK_DENSITY WILL HAVE NO AFFECT ON "
       "SIMULATION RESULTS.",
       " ERROR.  SORPTION IS ACTIVE BUT BULK_DENSITY NOT SPECIFIED.  BULK_DENSITY MUST BE SPECIFIED IN GRIDDATA "
       "BLOCK."},
      {*isrb == 0 && ldist, *isrb != 0 && !ldist,
       "WARNING.  SORPTION IS NOT ACTIVE BUT DISTRIBUTION COEFFICIENT WAS SPECIFIED.  DISTCOEF WILL HAVE NO AFFECT "
       "ON SIMULATION RESULTS.",
       " ERROR.  SORPTION IS ACTIVE BUT DISTRIBUTION COEFFICIENT NOT SPECIFIED.  DISTCOEF MUST BE SPECIFIED IN "
       "GRIDDATA BLOCK."},
      {*idcy == 0 && ldecay, *idcy != 0 && !ldecay,
       "WARNING.  FIRST OR ZERO ORER DECAY IS NOT ACTIVE BUT DECAY WAS SPECIFIED.  DECAY WILL HAVE NO AFFECT ON "
       "SIMULATION RESULTS.",
       " ERROR.  FIRST OR ZERO ORDER DECAY IS ACTIVE BUT THE FIRST RATE COEFFICIENT IS NOT SPECIFIED.  DECAY MUST "
       "BE SPECIFIED IN GRIDDATA BLOCK."},
      {*idcy == 0 && ldecays, *idcy != 0 && !ldecays && *isrb == 1,
       "WARNING.  FIRST OR ZERO ORER DECAY IS NOT ACTIVE BUT DECAY_SORBED MUST  WAS SPECIFIED.  DECAY_SORBED MUST  "
       "WILL HAVE NO AFFECT ON SIMULATION RESULTS.",
       "DECAY_SORBED not provided in GRIDDATA block but decay and sorption are active.  Specify DECAY_SORBED in "
       "GRIDDATA block."},
      {!lcim, false,
       "WARNING.  DUAL DOMAIN IS ACTIVE BUT INITIAL IMMOBILE DOMAIN CONCENTRATION WAS NOT SPECIFIED.  SETTING CIM TO "
       "ZERO.",
       ""},
      {false, !lzeta, "",
       " DUAL DOMAIN IS ACTIVE BUT DUAL DOMAIN MASS TRANSFER RATE (ZETAIM) WAS NOT SPECIFIED.  ZETAIM MUST BE "
       "SPECIFIED IN GRIDDATA BLOCK."},
      {false, !ltheta, "",
       " DUAL DOMAIN IS ACTIVE BUT IMMOBILE DOMAIN POROSITY (THETAIM) WAS NOT SPECIFIED.  THETAIM MUST BE SPECIFIED "
       "IN GRIDDATA BLOCK."}};
  check_griddata_options(checks, warn);
  // Porosities beyond 0 to 1 and negative rates are accepted, as they always were, but no
  // immobile domain has them: say so, naming the file.
  const std::string file = trim(unit_file_name(*inunit));
  auto warn_outside = [&](const Array1<double>& a, const char* name, double lo, double hi, const char* range) {
    // Gives one warning per array instead of one per cell. For THETAIM values 0.2, 1.3 and -0.1
    // the count is 2 and the first is 1.3. A NaN fails both comparisons and so counts as outside.
    int count = 0;
    double first = 0.0;
    for (double v : a) {
      if (v >= lo && v <= hi) continue;
      if (count++ == 0) first = v;
    }
    if (count > 0) {
      sim_store_warning("IST6 file '" + file + "': " + name + " is " + range + ", but " + itoa(count) +
                        " cell(s) have a value outside it, the first " + trim(fmt_g0(first)) + ".");
    }
  };
  // An array that was not read is skipped, since its absence is already stored as an error.
  if (ltheta) warn_outside(thetaim, "THETAIM", 0.0, 1.0, "a porosity from 0 to 1");
  if (lzeta) warn_outside(zetaim, "ZETAIM", 0.0, std::numeric_limits<double>::max(), "a rate of 0 or more");
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

// ---- time step ------------------------------------------------------------------------------

void GwtIstType::bnd_ad() {
  BndType::bnd_ad();
  *kiter = 0;
  // In both branches cimold and cimnew end up equal, holding the concentrations at the end of the
  // last accepted step. Copying cimnew to cimold on a retry would take the failed attempt as the
  // old state.
  const bool retry = simctl().retry_count != 0;
  for (int n = 1; n <= *dis->nodes; ++n) {
    // A repeated step starts again from the immobile concentrations of the previous step.
    if (retry) {
      cimnew(n) = cimold(n);
    } else {
      cimold(n) = cimnew(n);
    }
  }
}

// Collects the factors of one cell for ist_dual_domain_terms. An option that is off is passed as
// zeros, so the formulas need no cases of their own. kiter_in is the iteration number from bnd_fc
// and 0 from bnd_cq; a positive number also updates the stored zero-order rates.
IstTerms GwtIstType::cell_terms(int n, int kiter_in) {
  const double vcell = (dis->top(n) - dis->bot(n)) * dis->area(n);
  const double delt = npkg_delt();
  const double swnew = fmi->gwfsat(n);
  const double vcf = mst->mst_get_immobile_fraction(n, thetaim(n));
  // With sorption off rhob and kd are 0, which clears the sorbed terms d[3], d[4], d[6] and d[8];
  // the input arrays may still hold values that were read with a warning.
  const double rhob = *isrb == 1 ? bulk_density(n) : 0.0;
  const double kd = *isrb == 1 ? distcoef(n) : 0.0;
  const double lambda1 = *idcy == 1 ? decay(n) : 0.0;
  const double lambda2 = *idcy == 1 && *isrb == 1 ? decay_sorbed(n) : 0.0;
  double gamma1 = 0.0, gamma2 = 0.0;
  if (*idcy == 2) {
    // The rate is limited with the help of the old and new concentrations and of the rate used
    // last, which is why decaylast is kept per cell between iterations.
    gamma1 = mst_zero_order_decay_limit(decay(n), decaylast(n), kiter_in, cimold(n), cimnew(n), delt);
    // bnd_cq passes 0, so computing the flows leaves the rates of the last iteration untouched.
    if (kiter_in > 0) decaylast(n) = gamma1;
    if (*isrb == 1) {
      // The sorbed rate is limited by sorbed concentrations, kd times the dissolved ones: kd 0.5
      // and cimold 4 give 2. It has its own memory in decayslast.
      gamma2 =
          mst_zero_order_decay_limit(decay_sorbed(n), decayslast(n), kiter_in, kd * cimold(n), kd * cimnew(n), delt);
      if (kiter_in > 0) decayslast(n) = gamma2;
    }
  }
  return ist_dual_domain_terms(thetaim(n), vcell, delt, swnew, vcf, rhob, kd, lambda1, lambda2, gamma1, gamma2,
                               zetaim(n));
}

void GwtIstType::bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
                        const Array1<double>& amatsln) {
  // bnd_ad sets the counter to 0, so the first iteration of a step is 1 and each pass through here
  // stores its zero-order rates.
  ++*kiter;
  for (int n = 1; n <= *dis->nodes; ++n) {
    // Cells with ibound of 0 or below get no terms; bnd_cq uses the same test, so the flows match
    // the equations.
    if (ibound(n) <= 0) continue;
    const IstTerms t = cell_terms(n, *kiter);
    double h = 0.0, r = 0.0;
    ist_hcof_rhs(t, cimold(n), h, r);
    // ia(n) is the place of cell n's diagonal in the model matrix and idxglo turns it into the
    // place in the solution matrix. Adding to the diagonal alone is enough, as the immobile domain
    // exchanges mass just with its own cell.
    amatsln(idxglo(ia(n))) += h;
    rhs_model(n) += r;
  }
}

void GwtIstType::bnd_cq(const Array1<double>& x, const Array1<double>& flowja_model) {
  // Cleared on each call because the cells add to it below; otherwise a repeated call would count
  // the mass twice.
  for (auto& b : budterm) b = {0.0, 0.0};
  const Array1<int>& ia = dis->con->ia;
  for (int n = 1; n <= *dis->nodes; ++n) {
    if (ibound(n) <= 0) {
      // Both are reset so that no value of an earlier step is written out or summed. In the next
      // step that is not a retry, bnd_ad makes this 0 the old concentration as well.
      strg(n) = 0.0;
      cimnew(n) = 0.0;
      continue;
    }
    const IstTerms t = cell_terms(n, 0);
    const double cim_n = ist_immobile_conc(t, cimold(n), x(n));
    double h = 0.0, r = 0.0;
    ist_hcof_rhs(t, cimold(n), h, r);
    // The same terms as in bnd_fc, now with the solved x: a positive q is mass entering the mobile
    // water, a negative one mass going into the immobile domain. It goes to the diagonal place of
    // flowja_model, so that the cell's balance includes it.
    const double q = h * x(n) - r;
    strg(n) = q;
    flowja_model(ia(n)) += q;
    if (t.f != 0.0) ist_add_budget_terms(budterm, t, cim_n, cimold(n), x(n), *idcy);
    cimnew(n) = cim_n;
  }
}

void GwtIstType::bnd_bd(BudgetType& model_budget) {
  double ratin = 0.0, ratout = 0.0;
  // strg holds one signed flow per cell, so gains and losses of the mobile water are summed apart
  // and do not cancel.
  budget_sum_in_out(std::span<const double>(strg.data(), static_cast<std::size_t>(strg.size())), ratin, ratout);
  model_budget.budget_add_single(ratin, ratout, npkg_delt(), text, std::nullopt, packName);
  ist_accumulate_budget();
}

// The immobile budget table's rows of the step. Called in every step, printed or not, so that
// the CUMULATIVE column adds every step's mass, as the model budget does.
void GwtIstType::ist_accumulate_budget() {
  // The labels follow the row order of ist_add_budget_terms; a change of order there has to be
  // made here too.
  static const std::array<std::string, 5> texts = {" STORAGE-AQUEOUS", "  STORAGE-SORBED", "   DECAY-AQUEOUS",
                                                   "    DECAY-SORBED", "   MOBILE-DOMAIN"};
  immobile_budget.budget_reset();
  immobile_budget.budget_add_multi(std::span<const std::array<double, 2>>(budterm.data(), budterm.size()), npkg_delt(),
                                   std::span<const std::string>(texts.data(), texts.size()));
}

// ---- output ---------------------------------------------------------------------------------

void GwtIstType::bnd_ot_model_flows(int icbcfl, int, int icbcun) {
  int ibinun = 0;
  // A negative ipakcb selects the unit passed in by the model and a positive one is itself the
  // unit; with 0 nothing is written.
  if (*ipakcb < 0) {
    ibinun = icbcun;
  } else if (*ipakcb > 0) {
    ibinun = *ipakcb;
  }
  if (icbcfl == 0 || ibinun == 0) return;
  const int nodes = *dis->nodes;
  dis->record_srcdst_list_header(text, name_model, name_model, name_model, packName, 0, {}, ibinun, nodes, *iout);
  // The source and the receiving cell are both n, as the flow stays within the cell. Inactive
  // cells are written too, with the 0 set by bnd_cq, so the number of entries equals the nodes
  // announced in the header.
  for (int n = 1; n <= nodes; ++n) dis->record_srcdst_list_entry(ibinun, n, n, strg(n), 0, {}, true, true);
}

void GwtIstType::bnd_ot_dv(int idvsave, int idvprint) {
  const int kstp = npkg_kstp();
  int ipflg = 0;
  // Both decisions are the model's, passed in: the item's own schedule is not asked.
  if (idvsave != 0) ocd->ocd_ot(ipflg, kstp, false, *iout, 0, 1);
  if (idvprint != 0) ocd->ocd_ot(ipflg, kstp, false, *iout, 1, 0);
}

void GwtIstType::bnd_ot_bdsummary(int kstp, int kper, int iout_model) {
  immobile_budget.budget_ot(kstp, kper, iout_model);
}

// ---- release --------------------------------------------------------------------------------

void GwtIstType::bnd_da() {
  // The borrowed packages are let go, not released. What this class owns goes next, and the base
  // comes last.
  fmi = nullptr;
  mst = nullptr;
  immobile_budget.budget_da();
  if (ocd) ocd->ocd_da();
  BndType::bnd_da();
}

}  // namespace qv
