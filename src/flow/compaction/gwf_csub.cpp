/*
 * Computes stresses and starting state for compaction of aquifer cells and their interbeds, and
 * runs the package through the model's phases. Setup reads options and dimensions, allocates
 * arrays from them, then derives the coarse thickness of each cell. Each advance checks the stress
 * period, forms the initial state once at the first transient step, and then either saves the step
 * start or returns to it on a retry. The stress routines link both levels: geostatic stress at a
 * cell bottom feeds effective stress, preconsolidation stress and the delay beds inside that cell.
 * The npkg_ methods at the end pass each model phase on to the matching csub_ method.
 */
#include "flow/compaction/gwf_csub.hpp"

#include <algorithm>
#include <utility>

#include "discretization/connections.hpp"
#include "discretization/dis_base.hpp"
#include "flow/compaction/csub_storage.hpp"
#include "flow/package_heading.hpp"
#include "output/obs.hpp"
#include "simulation/sim_control.hpp"
#include "timeseries/time_series_manager.hpp"
#include "utilities/constants.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/smoothing.hpp"
#include "utilities/strings.hpp"
#include "utilities/table.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// Turns log10-based indices into natural-log factors (and back, 1 / kLog10e).
constexpr double kLog10e = 0.4342942;
// Reciprocal of the rounded kLog10e (1 / 0.4342942), not ln 10 to full precision, so that
// multiplying by both constants gives the input index back.
constexpr double kLn10 = 2.302586587617334;

}  // namespace

GwfCsubType::GwfCsubType() = default;
GwfCsubType::~GwfCsubType() = default;

// ---- creation -----------------------------------------------------------------------------

void csub_cr(std::unique_ptr<GwfCsubType>& csub, std::string_view name_model, int istounit, std::string_view stoname,
             int inunit, int iout) {
  csub = std::make_unique<GwfCsubType>();
  // Has to come before the two assignments below, which write through pointers that
  // npkg_allocate_scalars allocates.
  csub->npkg_create(name_model, "CSUB", inunit, iout);
  *csub->stoname = create_mem_path(name_model, stoname);
  *csub->istounit = istounit;
  csub->obs = obs_cr(csub->inobspkg);
}

// A third member in a scalar's entry is its starting value, such as 19 delay cells, and options
// read later may replace it. brg is a stored product of the default gammaw and beta, 9806.65 *
// 4.6512e-10 = about 4.5613e-6, so it does not follow a change of either factor by itself.
void GwfCsubType::npkg_allocate_scalars() {
  NumericalPackageType::npkg_allocate_scalars();
  mem_allocate(listlabel, 500, "LISTLABEL", memoryPath);
  mem_allocate(stoname, 33, "STONAME", memoryPath);
  npkg_add_scalars({{istounit, "ISTOUNIT"},
                    {inobspkg, "INOBSPKG"},
                    {ninterbeds, "NINTERBEDS"},
                    {maxsig0, "MAXSIG0"},
                    {nbound, "NBOUND"},
                    {iscloc, "ISCLOC"},
                    {iauxmultcol, "IAUXMULTCOL"},
                    {ndelaycells, "NDELAYCELLS", 19},
                    {ndelaybeds, "NDELAYBEDS"},
                    {initialized, "INITIALIZED"},
                    {ieslag, "IESLAG"},
                    {ipch, "IPCH"},
                    {lhead_based, "LHEAD_BASED", false},
                    {iupdatestress, "IUPDATESTRESS", 1},
                    {ispecified_pcs, "ISPECIFIED_PCS"},
                    {ispecified_dbh, "ISPECIFIED_DBH"},
                    {inamedbound, "INAMEDBOUND"},
                    {iconvchk, "ICONVCHK", 1},
                    {naux, "NAUX"},
                    {istoragec, "ISTORAGEC", 1},
                    {istrainib, "ISTRAINIB"},
                    {istrainsk, "ISTRAINSK"},
                    {ioutcomp, "IOUTCOMP"},
                    {ioutcompi, "IOUTCOMPI"},
                    {ioutcompe, "IOUTCOMPE"},
                    {ioutcompib, "IOUTCOMPIB"},
                    {ioutcomps, "IOUTCOMPS"},
                    {ioutzdisp, "IOUTZDISP"},
                    {ipakcsv, "IPAKCSV"},
                    {iupdatematprop, "IUPDATEMATPROP"},
                    {epsilon, "EPSILON"},
                    {cc_crit, "CC_CRIT", 1.0e-7},
                    {gammaw, "GAMMAW", 9806.65},
                    {beta, "BETA", 4.6512e-10},
                    {brg, "BRG"},
                    {satomega, "SATOMEGA"},
                    {icellf, "ICELLF"},
                    {gwfiss0, "GWFISS0"}});
  npkg_add_arrays({PackageArray::text(auxname, "AUXNAME", LENAUXNAME, 0)});
  tsmgr_cr(tsmanager, *iout);
  *brg = *gammaw * *beta;
  // The smoothing width used by hbar gets its value here only under the Newton formulation.
  if (*inewton != 0) {
    *satomega = 1.0e-6;
    *epsilon = 5.0e-7;
  }
}

// Length for the interbed arrays: at least 1, so 0 interbeds still give arrays of one entry. Loops
// over real interbeds run to ninterbeds instead and skip that spare entry.
int GwfCsubType::nib() const {
  return std::max(*ninterbeds, 1);
}

// The effective-stress formulation needs void ratios to scale its coefficients, and updated
// material properties need them under either formulation.
bool GwfCsubType::forms_void_ratio() const {
  return !*lhead_based || *iupdatematprop != 0;
}

// Smoothed maximum of head and cell bottom. The pressure term hbar - bot therefore stays near
// zero, not negative, when the head falls below the bottom.
double GwfCsubType::hbar(double h, double bot) const {
  return smooth_max_quad(h, bot, *satomega);
}

// Node 0 marks an interbed without a valid cell, so it gives an empty text instead of a lookup in
// the discretization.
std::string GwfCsubType::cellid_text(int n) {
  if (n < 1) return "";
  std::string s;
  dis->noder_to_string(n, s);
  return trim(s);
}

// ---- allocate and read --------------------------------------------------------------------

void GwfCsubType::csub_allocate_arrays() {
  // The sizes below come from the options and dimensions, so both must have been read before this
  // runs.
  const int nodes = *dis->nodes;
  const int n_ib = nib();
  const int nsig = std::max(*maxsig0, 1);
  // The output buffers take their full length only if some output that uses them was requested;
  // otherwise they have one entry.
  const bool any_out =
      *ioutcomp != 0 || *ioutcompi != 0 || *ioutcompe != 0 || *ioutcompib != 0 || *ioutcomps != 0 || *ioutzdisp != 0;
  const bool update = *iupdatematprop != 0;
  PackageArrays arrays{{buff, "BUFF", any_out ? nodes : 1},
                       {buffusr, "BUFFUSR", (*ioutcomp != 0 || *ioutzdisp != 0) ? *dis->nodesuser : 1},
                       {sgm, "SGM", nodes},
                       {sgs, "SGS", nodes},
                       {cg_ske_cr, "CG_SKE_CR", nodes},
                       {cg_es, "CG_ES", nodes},
                       {cg_es0, "CG_ES0", nodes},
                       {cg_pcs, "CG_PCS", nodes},
                       {cg_comp, "CG_COMP", nodes},
                       {cg_tcomp, "CG_TCOMP", nodes},
                       {cg_stor, "CG_STOR", nodes},
                       {cg_ske, "CG_SKE", nodes},
                       {cg_sk, "CG_SK", nodes},
                       {cg_thickini, "CG_THICKINI", nodes},
                       {cg_thetaini, "CG_THETAINI", nodes}};
  // Without property updates these records are registered with length 0 and pointed at the initial
  // arrays further down.
  add_property_pair(arrays, update, cg_thick, cg_thick0, "CG_THICK", nodes);
  add_property_pair(arrays, update, cg_theta, cg_theta0, "CG_THETA", nodes);
  arrays.insert(arrays.end(), {{cell_wcstor, "CELL_WCSTOR", nodes},
                               {cell_thick, "CELL_THICK", nodes},
                               {auxvar, "AUXVAR", std::max(*naux, 1), n_ib},
                               {unodelist, "UNODELIST", n_ib},
                               {nodelist, "NODELIST", n_ib},
                               {cg_gs, "CG_GS", nodes}});
  // Interbed properties.
  arrays.insert(arrays.end(), {{pcs, "PCS", n_ib},
                               {rnb, "RNB", n_ib},
                               {kv, "KV", n_ib},
                               {h0, "H0", n_ib},
                               {ci, "CI", n_ib},
                               {rci, "RCI", n_ib},
                               {idelay, "IDELAY", n_ib},
                               {ielastic, "IELASTIC", n_ib},
                               {iconvert, "ICONVERT", n_ib}});
  // Interbed compaction and storage, and their starting values.
  arrays.insert(arrays.end(), {{comp, "COMP", n_ib},
                               {tcomp, "TCOMP", n_ib},
                               {tcompi, "TCOMPI", n_ib},
                               {tcompe, "TCOMPE", n_ib},
                               {storagee, "STORAGEE", n_ib},
                               {storagei, "STORAGEI", n_ib},
                               {ske, "SKE", n_ib},
                               {sk, "SK", n_ib},
                               {thickini, "THICKINI", n_ib},
                               {thetaini, "THETAINI", n_ib}});
  add_property_pair(arrays, update, thick, thick0, "THICK", n_ib);
  add_property_pair(arrays, update, theta, theta0, "THETA", n_ib);
  if (*inamedbound != 0) arrays.push_back(PackageArray::text(boundname, "BOUNDNAME", 40, *ninterbeds));
  arrays.insert(arrays.end(), {{nodelistsig0, "NODELISTSIG0", nsig}, {sig0, "SIG0", nsig}});
  npkg_add_arrays(arrays);
  // From here CG_THICK, CG_THICK0 and CG_THICKINI are the same memory, and likewise for the other
  // three groups. A write to one changes all three, which is why the copies between them elsewhere
  // run only when iupdatematprop is set.
  if (!update) {
    share_initial(cg_thick, cg_thick0, "CG_THICK", memoryPath);
    share_initial(cg_theta, cg_theta0, "CG_THETA", memoryPath);
    share_initial(thick, thick0, "THICK", memoryPath);
    share_initial(theta, theta0, "THETA", memoryPath);
  }

  // These three point at arrays of the model and the storage package, so those must be registered
  // already. This package does not own them.
  mem_setptr(iss, "ISS", memoryPathModel);
  mem_setptr(stoiconv, "ICONVERT", *stoname);
  mem_setptr(stoss, "SS", *stoname);

  for (int n = 1; n <= nodes; ++n) {
    cg_gs(n) = cg_es(n) = cg_comp(n) = cg_tcomp(n) = cell_wcstor(n) = 0.0;
  }
  // Entries that no valid PACKAGEDATA row sets stay 0 (no cell, no delay bed).
  for (int ib = 1; ib <= n_ib; ++ib) {
    nodelist(ib) = unodelist(ib) = idelay(ib) = ielastic(ib) = iconvert(ib) = 0;
  }
  // theta may share its storage with thetaini, so this zeroing has to come before PACKAGEDATA is
  // read; afterwards it would wipe values read into that storage.
  for (int ib = 1; ib <= *ninterbeds; ++ib) theta(ib) = tcomp(ib) = tcompi(ib) = tcompe(ib) = 0.0;
  for (int i = 1; i <= nsig; ++i) {
    nodelistsig0(i) = 0;
    sig0(i) = 0.0;
  }
}

// Setup order matters: options and dimensions give the array sizes, grid and package data fill the
// arrays, and the coarse thickness can be found only once the interbeds and their cells are known.
void GwfCsubType::csub_ar(DisBaseType& dis_in, const Array1<int>& ibound_in) {
  write_package_heading(*iout,
                        " CSUB -- COMPACTION PACKAGE, VERSION 1, 12/15/2019 INPUT READ FROM UNIT " + itoa(*inunit));
  dis = &dis_in;
  ibound = ibound_in;
  csub_read_options();
  tsmanager->tsmgr_df();
  csub_read_dimensions();
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  csub_allocate_arrays();
  read_griddata();
  if (*ninterbeds > 0) csub_read_packagedata();
  // The package's errors are reported before the observation file is read.
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  obs->obs_df(*iout, packName, filtyp, dis);
  csub_df_obs();
  obs->obs_ar();

  const int nodes = *dis->nodes;
  // cell_thick keeps the full cell thickness, while cg_thickini is reduced below to the part that
  // is not interbed.
  for (int n = 1; n <= nodes; ++n) cell_thick(n) = cg_thickini(n) = dis->top(n) - dis->bot(n);
  for (int ib = 1; ib <= *ninterbeds; ++ib) {
    const int n = nodelist(ib);
    if (n < 1) continue;  // in error already
    // A delay bed stands for rnb equal beds, so it takes rnb times its thickness. A 100 thick cell
    // with one no-delay bed of 10 and a delay bed of 5 with rnb = 2 keeps 100 - 10 - 10 = 80.
    // Several interbeds in one cell add up.
    cg_thickini(n) -= idelay(ib) != 0 ? rnb(ib) * thickini(ib) : thickini(ib);
  }
  for (int n = 1; n <= nodes; ++n) {
    // A cell filled exactly by its interbeds, with coarse thickness 0, is accepted.
    if (cg_thickini(n) < 0.0) {
      sim_store_error("Aquifer thickness is less than zero (" + fmt_g0(cg_thickini(n)) + ") in cell " + cellid_text(n) +
                      ".");
    }
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  // Without updates the arrays share storage with the initial ones and already hold these values.
  if (*iupdatematprop != 0) {
    for (int n = 1; n <= nodes; ++n) {
      cg_thick(n) = cg_thickini(n);
      cg_theta(n) = cg_thetaini(n);
    }
  }
}

// ---- advance ------------------------------------------------------------------------------

void GwfCsubType::csub_ad(int nodes, const Array1<double>& hnew) {
  // Start of a time step or of a retry. A new step takes the present state as its start values and
  // clears the step's compaction; a retry goes the other way and brings the start values back.
  overshoot_cell = 0;
  if (obs) obs->obs_ad();
  const int kper = npkg_kper(), nper = npkg_nper();
  // With interbeds, periods strictly between the first and the last must be transient: of 5
  // periods, 2 to 4.
  if (*ninterbeds > 0 && kper > 1 && kper < nper && *iss != 0) {
    sim_store_error("Only the first and last (" + itoa(nper) +
                    ") stress period can be steady if interbeds are simulated. Stress period " + itoa(kper) +
                    " has been defined to be steady state.");
    parser.parser_store_error_unit();
  }
  // Runs once, at the first transient step, with the heads found so far. Any steady period before
  // it therefore sets the heads from which the initial stresses are formed.
  if (*initialized == 0 && *iss == 0) csub_set_initial_state(nodes, hnew);
  // A retry must leave before the saving loops below, or the state of the failed attempt would
  // replace the start values.
  if (simctl().retry_count > 0) {
    restore_step_start();
    tsmanager->tsmgr_ad();
    return;
  }
  const int ncells = *dis->nodes;
  for (int n = 1; n <= ncells; ++n) {
    cg_comp(n) = 0.0;
    cg_es0(n) = cg_es(n);
    if (*iupdatematprop != 0) {
      cg_thick0(n) = cg_thick(n);
      cg_theta0(n) = cg_theta(n);
    }
  }
  for (int ib = 1; ib <= *ninterbeds; ++ib) {
    const int n = nodelist(ib), k = idelay(ib);
    comp(ib) = 0.0;
    // Preconsolidation stress is the largest effective stress reached so far: with pcs 50, a
    // stress of 55 raises it to 55 and one of 45 leaves it at 50. Before initialization pcs still
    // holds the input value, possibly just an offset, and must not be compared.
    if (*initialized != 0) pcs(ib) = std::max(cg_es(n), pcs(ib));
    if (*iupdatematprop != 0) {
      thick0(ib) = thick(ib);
      theta0(ib) = theta(ib);
    }
    if (k > 0) {
      // gwfiss0 is the steady flag of the previous advance. After a steady step the delay bed
      // starts in balance with its cell, so its heads take the cell head, before dbh0 is saved
      // from them.
      if (kper > 1 && *gwfiss0 != 0)
        for (int j = 1; j <= *ndelaycells; ++j) dbh(j, k) = hnew(n);
      for (int j = 1; j <= *ndelaycells; ++j) {
        if (*initialized != 0) dbpcs(j, k) = std::max(dbes(j, k), dbpcs(j, k));
        dbh0(j, k) = dbh(j, k);
        dbes0(j, k) = dbes(j, k);
        if (*iupdatematprop != 0) {
          dbdz0(j, k) = dbdz(j, k);
          dbtheta0(j, k) = dbtheta(j, k);
        }
      }
    }
  }
  *gwfiss0 = *iss;
  // Comes after the loops so that the copies hold the raised pcs and dbpcs, which a retry then
  // gets back.
  save_step_start();
  tsmanager->tsmgr_ad();
}

// Keeps flat copies of the running totals and preconsolidation stresses, which have no
// start-of-step array of their own. The delay-bed arrays are copied only when delay beds exist.
void GwfCsubType::save_step_start() {
  const auto copy = [](const auto& a, std::vector<double>& v) { v.assign(a.data(), a.data() + a.size()); };
  copy(cg_tcomp, step_start.cg_tcomp);
  copy(pcs, step_start.pcs);
  copy(tcomp, step_start.tcomp);
  copy(tcompi, step_start.tcompi);
  copy(tcompe, step_start.tcompe);
  if (*ndelaybeds > 0) {
    copy(dbpcs, step_start.dbpcs);
    copy(dbtcomp, step_start.dbtcomp);
  }
}

// Undoes a failed attempt: totals and preconsolidation stresses come from the copies of
// save_step_start, stresses, heads and updated properties from their arrays ending in 0, and the
// step's compaction returns to zero.
void GwfCsubType::restore_step_start() {
  const auto back = [](const std::vector<double>& v, const auto& a) {
    // A copy of another length, such as an empty one before the first save, is skipped and the
    // array keeps its values.
    if (static_cast<int>(v.size()) == a.size()) std::copy(v.begin(), v.end(), a.data());
  };
  back(step_start.cg_tcomp, cg_tcomp);
  back(step_start.pcs, pcs);
  back(step_start.tcomp, tcomp);
  back(step_start.tcompi, tcompi);
  back(step_start.tcompe, tcompe);
  for (int n = 1; n <= *dis->nodes; ++n) {
    cg_comp(n) = 0.0;
    cg_es(n) = cg_es0(n);
    if (*iupdatematprop != 0) {
      cg_thick(n) = cg_thick0(n);
      cg_theta(n) = cg_theta0(n);
    }
  }
  for (int ib = 1; ib <= *ninterbeds; ++ib) {
    comp(ib) = 0.0;
    if (*iupdatematprop != 0) {
      thick(ib) = thick0(ib);
      theta(ib) = theta0(ib);
    }
  }
  if (*ndelaybeds > 0) {
    back(step_start.dbpcs, dbpcs);
    back(step_start.dbtcomp, dbtcomp);
    for (int k = 1; k <= *ndelaybeds; ++k) {
      for (int j = 1; j <= *ndelaycells; ++j) {
        dbh(j, k) = dbh0(j, k);
        dbes(j, k) = dbes0(j, k);
        dbcomp(j, k) = 0.0;
        if (*iupdatematprop != 0) {
          dbdz(j, k) = dbdz0(j, k);
          dbtheta(j, k) = dbtheta0(j, k);
        }
      }
    }
  }
}

// ---- stresses -----------------------------------------------------------------------------

void GwfCsubType::csub_cg_calc_stress(int, const Array1<double>& hnew) {
  // Works in two passes, geostatic stress at each cell bottom and then effective stress. Both are
  // heights of water, since specific gravity is multiplied by length.
  const int nodes = *dis->nodes;
  // A cell with ibound 0 counts as drained to its bottom, so all of its thickness weighs in with
  // sgm.
  const auto head = [&](int n) { return ibound(n) != 0 ? hnew(n) : dis->bot(n); };
  // When this is off, cg_gs keeps its last values and only the effective stress follows the heads.
  if (*iupdatestress != 0) {
    for (int n = 1; n <= nodes; ++n) {
      const double top = dis->top(n), bot = dis->bot(n), h = head(n), hb = hbar(h, bot);
      // Weight of this cell alone, moist above the water level and saturated below. With top 10,
      // bottom 0, head 6, sgm 1.7 and sgs 2.0 it is 4 * 1.7 + 6 * 2.0 = 18.8, smoothing aside.
      cg_gs(n) = top > h ? (top - hb) * sgm(n) + (hb - bot) * sgs(n) : (top - bot) * sgs(n);
    }
    for (int i = 1; i <= *nbound; ++i) {
      const int n = nodelistsig0(i);
      // Added before the downward sum, so a load on one cell also reaches the cells beneath it.
      // Entries without a valid node, such as the initial 0, are skipped.
      if (n >= 1 && n <= nodes) cg_gs(n) += sig0(i);
    }
    const ConnectionsType& c = *dis->con;
    const bool unstructured = *dis->ndim == 1;
    // Relies on overlying cells having lower numbers. Going upward in n, the cell above already
    // holds its full total, so adding direct neighbours is enough: three stacked cells of 10 each
    // become 10, 20 and 30.
    for (int n = 1; n <= nodes; ++n) {
      double sum = cg_gs(n);
      for (int ii = c.ia(n) + 1; ii <= c.ia(n + 1) - 1; ++ii) {
        const int m = c.ja(ii), s = c.jas(ii);
        // Only vertical connections (ihc of 0) to a lower-numbered cell carry load into this one.
        if (c.ihc(s) != 0 || m >= n) continue;
        // On an unstructured grid the load is weighted by connection area over the area of m: 25 /
        // 100 passes on a quarter of it.
        sum += unstructured ? c.hwva(s) / dis->get_area(m) * cg_gs(m) : cg_gs(m);
      }
      cg_gs(n) = sum;
    }
  }
  for (int n = 1; n <= nodes; ++n) {
    const double bot = dis->bot(n), hb = hbar(head(n), bot);
    // Geostatic stress less the water column above the bottom: 18.8 - 6 = 12.8 for the cell in the
    // example above.
    cg_es(n) = cg_gs(n) - (hb - bot);
  }
}

// Moves an effective stress from elevation z0 to z inside saturated material, where it drops by
// sgs - 1 per unit of height: 20 at z0 = 0 with sgs 2.0 becomes 15 at z = 5.
double GwfCsubType::csub_calc_adjes(int n, double es0, double z0, double z) const {
  return es0 - (z - z0) * (sgs(n) - 1.0);
}

// A porosity of 0.2 gives 0.2 / 0.8 = 0.25. The porosity must be below 1, where the divisor
// reaches zero.
double GwfCsubType::csub_calc_void_ratio(double theta_in) {
  return theta_in / (1.0 - theta_in);
}

// Middle of the saturated part between top z1 and bottom z2. For 10 and 0, a water level of 6
// gives 3, and one of 12 is cut to the top and gives 5.
double GwfCsubType::csub_calc_znode(double z1, double z2, double zbar) {
  return 0.5 * (std::min(z1, zbar) + z2);
}

// Applies to the effective-stress formulation only. Every failing cell gets its own message before
// the summary, so one run shows them all.
void GwfCsubType::csub_cg_chk_stress() {
  if (*lhead_based) return;
  int count = 0;
  for (int n = 1; n <= *dis->nodes; ++n) {
    if (ibound(n) < 1 || cg_es(n) >= 1.0e-6) continue;
    ++count;
    // Solves the effective-stress equation for the head, giving the value limited by hbar, so that
    // the sum printed in the message adds up.
    const double bot = dis->bot(n), h = cg_gs(n) - cg_es(n) + bot;
    sim_store_error("Small to negative effective stress (" + fmt_g0(cg_es(n)) + ") in cell " + cellid_text(n) + " . (" +
                    fmt_g0(cg_es(n)) + " = " + fmt_g0(cg_gs(n)) + " - (" + fmt_g0(h) + " - " + fmt_g0(bot) + ").");
  }
  if (count > 0) {
    sim_store_error("Solution: small to negative effective stress values in " + itoa(count) +
                    " cells can be eliminated by increasing storage values and/or  adding/modifying stress "
                    "boundaries to prevent water-levels from exceeding the top of the model.");
    parser.parser_store_error_unit();
  }
}

// Places the delay cells from the top of the bed down, with the bed resting on the cell bottom and
// all cells as thick as the first. A bed of 10 with 5 cells of 2 gives centres at 9, 7, 5, 3 and 1
// above the bottom, and dbrelz values of 4, 2, 0, -2 and -4 about the bed centre.
void GwfCsubType::csub_delay_init_zcell(int ib) {
  const int d = idelay(ib), n = nodelist(ib);
  const double b = thickini(ib), bot = dis->bot(n), top = bot + b;
  const double znode = csub_calc_znode(top, bot, top), dzhalf = 0.5 * dbdzini(1, d);
  double z = znode + 0.5 * b, zr = 0.5 * b;
  for (int i = 1; i <= *ndelaycells; ++i) {
    z -= dzhalf;
    dbz(i, d) = z;
    z -= dzhalf;
    zr -= dzhalf;
    // Gives the middle cell of an odd number exactly 0 instead of a rounding remainder.
    if (std::abs(zr) < dzhalf) zr = 0.0;
    dbrelz(i, d) = zr;
    zr -= dzhalf;
  }
}

// Needs current cg_gs and dbz. It removes from the stress at the cell bottom the weight of the
// bed's interval under the aquifer head, which leaves the stress at the bed top, and then adds the
// delay cells one by one under their own heads.
void GwfCsubType::csub_delay_calc_stress(int ib, double hcell) {
  const int k = idelay(ib), node = nodelist(ib);
  const double dzhalf = 0.5 * dbdzini(1, k), botaq = dis->bot(node);
  double sigma = cg_gs(node);
  double top = dbz(1, k) + dzhalf;
  const double hbc = hbar(hcell, botaq);
  // With cg_gs 50, a saturated bed of 10 and sgs 2.0, 50 - 20 = 30 remains at the bed top. Five
  // saturated delay cells of 2 then add 4 each and end at 50 again.
  sigma -= hcell < top ? (top - hbc) * sgm(node) + (hbc - botaq) * sgs(node) : (top - botaq) * sgs(node);
  for (int i = 1; i <= *ndelaycells; ++i) {
    const double h = dbh(i, k), z = dbz(i, k), bot = z - dzhalf, hb = hbar(h, bot);
    top = z + dzhalf;
    sigma += h < top ? (hb - bot) * sgs(node) + (top - hb) * sgm(node) : (top - bot) * sgs(node);
    dbgeo(i, k) = sigma;
    dbes(i, k) = sigma - (hb - bot);
  }
}

// ---- initial state ------------------------------------------------------------------------

void GwfCsubType::csub_set_initial_state(int nodes, const Array1<double>& hnew) {
  // Comes first, because the preconsolidation stresses, delay beds and scaling factors below all
  // start from these stresses.
  csub_cg_calc_stress(nodes, hnew);
  for (int n = 1; n <= nodes; ++n) cg_es0(n) = cg_es(n);
  for (int ib = 1; ib <= *ninterbeds; ++ib) {
    const int n = nodelist(ib), d = idelay(ib);
    const double bot = dis->bot(n), hcell = hnew(n);
    double p = pcs(ib);
    if (*ispecified_pcs == 0) {
      // Here the input is an offset from the present effective stress. With a stress of 100, a
      // stress offset of 10 gives 110, and so does a head offset of -10, since a lower head means
      // a higher stress.
      pcs(ib) = *ipch != 0 ? cg_es(n) - p : cg_es(n) + p;
    } else {
      // A preconsolidation head becomes the effective stress the cell would have at that head:
      // with cg_gs 150, bottom 0 and head 40 it is 110.
      if (*ipch != 0) p = bot - p + cg_gs(n);
      pcs(ib) = std::max(cg_es(n), p);
    }
    if (d != 0) {
      const double dzhalf = 0.5 * dbdzini(1, d);
      for (int i = 1; i <= *ndelaycells; ++i) {
        // Unless given as heads, the input values are offsets from the cell head: 50 with -2 gives
        // 48. The stress calculation below needs the final heads.
        if (*ispecified_dbh == 0) dbh(i, d) = hcell + dbh(i, d);
        dbh0(i, d) = dbh(i, d);
      }
      csub_delay_calc_stress(ib, hcell);
      for (int i = 1; i <= *ndelaycells; ++i) {
        // pcs(ib) holds at the cell bottom and is moved up to the bottom of each delay cell, dbz -
        // dzhalf. With pcs 100 and sgs 2.0, a cell bottom 8 higher gets 92.
        dbpcs(i, d) = pcs(ib) - (sgs(n) - 1.0) * (dbz(i, d) - bot - dzhalf);
        dbes0(i, d) = dbes(i, d);
      }
    }
  }
  // The factor that turns the input coefficients into the form of the storage terms.
  const auto factor = [&](int n, double porosity) {
    // Indices defined per log10 cycle are turned to natural log: 0.1 becomes about 0.0434.
    if (*istoragec != 1) return kLog10e;
    if (*lhead_based) return 1.0;
    const double top = dis->top(n), bot = dis->bot(n);
    const double e = csub_calc_void_ratio(porosity), hb = hbar(hnew(n), bot);
    const double znode = csub_calc_znode(top, bot, hb);
    // Specific storage becomes an index by multiplying with (1 + e) and the effective stress at
    // the middle of the saturated part. Porosity 0.2 and a stress of 12 there give 1.25 * 12 = 15.
    return (1.0 + e) * csub_calc_adjes(n, cg_es(n), bot, znode);
  };
  for (int n = 1; n <= nodes; ++n) {
    const double f = factor(n, cg_theta(n));
    cg_ske_cr(n) *= f;
    // The other two factors are positive constants, so this is reached through the stress-based
    // one, when the stress at mid-height is zero or negative.
    if (f <= 0.0) sim_store_error("Negative recompression index calculated for cell " + cellid_text(n) + ".");
  }
  for (int ib = 1; ib <= *ninterbeds; ++ib) {
    const int n = nodelist(ib);
    // An interbed uses its own porosity but the stress and geometry of its cell.
    const double f = factor(n, theta(ib));
    ci(ib) *= f;
    rci(ib) *= f;
    if (f <= 0.0) {
      sim_store_error("Negative compression indices calculated for interbed " + itoa(ib) + " in cell " +
                      cellid_text(n) + ".");
    }
  }
  if (*iprpak == 1) write_initial_state_tables();
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  *initialized = 1;
  // The head-based formulation keeps the geostatic stress just computed. This can be switched off
  // only after the call at the top, which needs it on.
  if (*lhead_based) *iupdatestress = 0;
}

// Terms fill the tables row by row in column order, so each row must add exactly as many terms as
// there are columns, including the name column when names are in use.
void GwfCsubType::write_initial_state_tables() {
  const bool named = *inamedbound != 0;
  const std::string pn = trim(packName);
  const auto name_of = [&](int ib) { return named ? boundname(ib) : std::string(); };

  table_cr(inputtab, packName, pn + " PACKAGE CALCULATED INITIAL INTERBED STRESSES AT THE CELL BOTTOM");
  inputtab->table_df(*ninterbeds, named ? 6 : 5, *iout);
  inputtab->table_initialize_column("INTERBED NUMBER", 10, 0);
  inputtab->table_initialize_column("CELLID", 20, 1);
  for (const char* h : {"GEOSTATIC STRESS", "EFFECTIVE STRESS", "PRECONSOLIDATION STRESS"})
    inputtab->table_initialize_column(h, 16, 1);
  if (named) inputtab->table_initialize_column("BOUNDNAME", 40, 0);
  for (int ib = 1; ib <= *ninterbeds; ++ib) {
    const int n = nodelist(ib);
    inputtab->table_add_term(ib);
    inputtab->table_add_term(cellid_text(n));
    inputtab->table_add_term(cg_gs(n));
    inputtab->table_add_term(cg_es(n));
    inputtab->table_add_term(pcs(ib));
    if (named) inputtab->table_add_term(name_of(ib));
  }

  table_cr(inputtab, packName, pn + " PACKAGE CALCULATED INITIAL DELAY INTERBED STRESSES");
  inputtab->table_df(*ndelaycells * *ndelaybeds, named ? 7 : 6, *iout);
  inputtab->table_initialize_column("INTERBED NUMBER", 10, 0);
  inputtab->table_initialize_column("CELLID", 20, 1);
  inputtab->table_initialize_column("DELAY CELL", 10, 0);
  for (const char* h : {"GEOSTATIC STRESS", "EFFECTIVE STRESS", "PRECONSOLIDATION STRESS"})
    inputtab->table_initialize_column(h, 16, 1);
  if (named) inputtab->table_initialize_column("BOUNDNAME", 40, 0);
  for (int ib = 1; ib <= *ninterbeds; ++ib) {
    const int d = idelay(ib);
    if (d == 0) continue;
    for (int i = 1; i <= *ndelaycells; ++i) {
      // The bed's number, cell and name appear on its first row only; later rows add blanks to
      // keep the number of terms.
      if (i == 1) {
        inputtab->table_add_term(ib);
        inputtab->table_add_term(cellid_text(nodelist(ib)));
      } else {
        inputtab->table_add_term(" ");
        inputtab->table_add_term(" ");
      }
      inputtab->table_add_term(i);
      inputtab->table_add_term(dbgeo(i, d));
      inputtab->table_add_term(dbes(i, d));
      inputtab->table_add_term(dbpcs(i, d));
      if (named) inputtab->table_add_term(i == 1 ? name_of(ib) : std::string(" "));
    }
  }

  // Only here were the indices derived from specific storage. They are printed per log10 cycle, so
  // a stored 0.05 shows as about 0.115.
  if (*istoragec == 1 && !*lhead_based) {
    table_cr(inputtab, packName, pn + " PACKAGE COMPRESSION INDICES");
    inputtab->table_df(*ninterbeds, named ? 5 : 4, *iout);
    inputtab->table_initialize_column("INTERBED NUMBER", 10, 0);
    inputtab->table_initialize_column("CELLID", 20, 1);
    inputtab->table_initialize_column("CC", 16, 1);
    inputtab->table_initialize_column("CR", 16, 1);
    if (named) inputtab->table_initialize_column("BOUNDNAME", 40, 0);
    for (int ib = 1; ib <= *ninterbeds; ++ib) {
      inputtab->table_add_term(ib);
      inputtab->table_add_term(cellid_text(nodelist(ib)));
      inputtab->table_add_term(ci(ib) * kLn10);
      inputtab->table_add_term(rci(ib) * kLn10);
      if (named) inputtab->table_add_term(name_of(ib));
    }
  }
}

// ---- deallocate ---------------------------------------------------------------------------

void GwfCsubType::csub_da() {
  // The storage package's and the model's.
  stoiconv = Array1<int>{};
  // Views of storage owned elsewhere are emptied, not deallocated.
  stoss = Array1<double>{};
  ibound = Array1<int>{};
  iss = nullptr;
  if (obs) obs->obs_da();
  table_release(inputtab);
  table_release(outputtab);
  // These two were allocated directly by name instead of through the npkg_add_ calls, so they are
  // released by name here.
  mem_deallocate(listlabel, "LISTLABEL", memoryPath);
  mem_deallocate(stoname, "STONAME", memoryPath);
  if (tsmanager) {
    tsmanager->tsmgr_da();
    tsmanager.reset();
  }
  npkg_da();
}

// ---- the model's phases ---------------------------------------------------------------------

void GwfCsubType::npkg_ar(const ModelStep& s) {
  csub_ar(*s.dis, s.ibound);
}

void GwfCsubType::npkg_rp(const ModelStep&) {
  csub_rp();
}

void GwfCsubType::npkg_ad(const ModelStep& s) {
  csub_ad(s.nodes, s.x);
}

void GwfCsubType::npkg_fc(const ModelStep& s) {
  csub_fc(s.kiter, s.xold, s.x, s.njasln, s.amatsln, s.idxglo, s.rhs);
}

void GwfCsubType::npkg_fn(const ModelStep& s) {
  // The Newton terms are added only when the step's newton test accepts this package's inewton
  // flag.
  if (s.newton(*inewton)) csub_fn(s.kiter, s.xold, s.x, s.njasln, s.amatsln, s.idxglo, s.rhs);
}

void GwfCsubType::npkg_cc(const ModelStep& s) {
  csub_cc(s.innertot, s.kiter, s.iend, *s.icnvgmod, s.nodes, s.x, s.xold, *s.cpak, *s.ipak, *s.dpak);
}

void GwfCsubType::npkg_cq(const ModelStep& s) {
  csub_cq(s.nodes, s.x, s.xold, s.isuppress_output, s.flowja);
}

void GwfCsubType::npkg_bd(const ModelStep& s) {
  csub_bd(s.isuppress_output, *s.budget);
}

void GwfCsubType::npkg_save(const ModelStep& s) {
  csub_save_model_flows(s.icbcfl, s.icbcun);
}

void GwfCsubType::npkg_dv(const ModelStep& s) {
  csub_ot_dv(s.idvsave, s.idvprint);
}

void GwfCsubType::npkg_obs(const ModelStep&) {
  csub_bd_obs();
  csub_ot_obs();
}

void GwfCsubType::npkg_check(const ModelStep&) {
  csub_ot_chk_stress();
}

void GwfCsubType::npkg_fp(const ModelStep&) {
  csub_fp();
}

}  // namespace qv
