/*
 * Reads a list of horizontal flow barriers for a stress period, ties each to its grid connection
 * and lowers or scales the conductance there. Setup borrows the grid and flow arrays, then reads
 * options and dimensions before sizing the barrier arrays. A new period block first undoes the
 * previous changes to CONDSAT, then reads and checks the list and applies it. Barriers that depend
 * on the heads are left to the fill, which stores a combined conductance in CONDSAV; the flow pass
 * reads it back, so it must follow a fill. With the full tensor active, both passes hand over to
 * its barrier routines.
 */
#include "flow/gwf_hfb.hpp"

#include <algorithm>
#include <string>

#include "discretization/dis_base.hpp"
#include "flow/gwf_npf.hpp"
#include "flow/package_heading.hpp"
#include "flow/xt3d.hpp"
#include "simulation/tdis.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

// Two conductances in series: 6 and 3 give 18 / 9 = 2, below the smaller of the two. The negated
// test also catches a sum that is not a number and avoids 0 / 0 when both are zero. The outer max
// turns the negative result of one negative operand into 0.
double hfb_series_conductance(double c, double b) {
  const double sum = c + b;
  if (!(sum > 0.0)) return 0.0;
  return std::max(c * b / sum, 0.0);
}

// ---- creation and reading -------------------------------------------------------------------

void hfb_cr(std::unique_ptr<GwfHfbType>& hfb, std::string_view name_model, int inunit, int iout) {
  npkg_make(hfb, name_model, "HFB", inunit, iout);
}

PackageScalars GwfHfbType::npkg_scalars() {
  return {{maxhfb, "MAXHFB"}, {nhfb, "NHFB"}};
}

// The borrowed arrays must already be registered under the model's NPF, CON and DIS paths. The
// dimensions are read before the allocation because MAXHFB sets the array sizes. A null npf_in is
// accepted: hfb_fc and hfb_cq then work without separating other packages' terms.
void GwfHfbType::hfb_ar(const Array1<int>& ibound_in, Xt3dType* xt3d_in, DisBaseType& dis_in, GwfNpfType* npf_in) {
  write_package_heading(
      *iout, " HFB -- HORIZONTAL FLOW BARRIER PACKAGE, VERSION 8, 4/24/2015 INPUT READ FROM UNIT " + fmt_i(*inunit, 4));
  dis = &dis_in;
  ibound = ibound_in;
  xt3d = xt3d_in;
  npf = npf_in;
  const std::string npf_path = create_mem_path(name_model, "NPF");
  const std::string con_path = create_mem_path(name_model, "CON");
  const std::string dis_path = create_mem_path(name_model, "DIS");
  mem_setptr(icelltype, "ICELLTYPE", npf_path);
  mem_setptr(condsat, "CONDSAT", npf_path);
  mem_setptr(ihc, "IHC", con_path);
  mem_setptr(ia, "IA", con_path);
  mem_setptr(ja, "JA", con_path);
  mem_setptr(jas, "JAS", con_path);
  mem_setptr(isym, "ISYM", con_path);
  mem_setptr(hwva, "HWVA", con_path);
  mem_setptr(top, "TOP", dis_path);
  mem_setptr(bot, "BOT", dis_path);
  hfb_read_options();
  hfb_read_dimensions();
  hfb_allocate_arrays();
}

// Sized once by MAXHFB and reused for each period's list; entries beyond NHFB hold nothing valid.
void GwfHfbType::hfb_allocate_arrays() {
  const int n = *maxhfb;
  npkg_add_arrays({{noden, "NODEN", n},
                   {nodem, "NODEM", n},
                   {hydchr, "HYDCHR", n},
                   {idxloc, "IDXLOC", n},
                   {csatsav, "CSATSAV", n},
                   {condsav, "CONDSAV", n}});
}

// Without an options block the flags keep their defaults.
void GwfHfbType::hfb_read_options() {
  if (!npkg_open_options("HFB")) return;
  std::string keyword;
  while (parser.parser_next_keyword(keyword)) {
    if (!npkg_flag_option(keyword, {{"PRINT_INPUT", iprpak, 1, "    THE LIST OF HFBS WILL BE PRINTED."}})) {
      parser.parser_fail_unknown("    Unknown HFB option: " + keyword, {"PRINT_INPUT"});
    }
  }
  unit_write(*iout, " END OF HFB OPTIONS");
}

void GwfHfbType::hfb_read_dimensions() {
  parser.parser_require_block("DIMENSIONS", "Required DIMENSIONS block not found.");
  unit_write(*iout, " PROCESSING HFB DIMENSIONS");
  const CountOption counts[] = {{"MAXHFB", maxhfb, "    MAXHFB = ", 7}};
  std::string keyword;
  while (parser.parser_next_keyword(keyword)) {
    if (!parser.parser_count_keyword(keyword, counts, *iout))
      parser.parser_fail_unknown("    Unknown HFB dimension: " + keyword, keywords_of(counts));
  }
  unit_write(*iout, " END OF HFB DIMENSIONS");
  // MAXHFB starts at 0, so a block that never names it fails here too.
  if (*maxhfb <= 0) parser.parser_fail("MAXHFB must be specified with value greater than zero.");
  // The barriers' cells, characteristics and saved conductances, before any of them is made.
  if (!mem_check_count("MAXHFB", *maxhfb, 3 * sizeof(int) + 3 * sizeof(double))) parser.parser_store_error_unit();
}

// The order matters: the reset needs the old NHFB, IDXLOC and CSATSAV, which reading and applying
// the new list overwrite. When the next block belongs to a later period, the list and the changed
// CONDSAT stay in force untouched.
void GwfHfbType::hfb_rp() {
  const int kper = npkg_kper();
  npkg_next_period_block();
  if (*ionper == kper) {
    hfb_condsat_reset();
    hfb_read_data();
    hfb_condsat_modify();
  } else {
    unit_write(*iout, " ");
    unit_write(*iout, " REUSING HFBS FROM LAST STRESS PERIOD");
  }
}

void GwfHfbType::hfb_read_data() {
  unit_write(*iout, "");
  unit_write(*iout, "");
  unit_write(*iout, " READING HFB DATA");
  if (*iprpak > 0) {
    unit_write(*iout, right_field("HFB NUM", 10) + right_field("CELL1", 10) + right_field("CELL2", 10) +
                          right_field("HYDCHR", 15));
  }
  const int ndim = *dis->ndim;
  // The cell id of an echo row: the grid's text, or the user cell of a removed cell.
  auto cell_text = [&](int noder, const std::string& cellid) {
    std::string s;
    if (noder >= 1) {
      dis->noder_to_string(noder, s);
    } else {
      const int nodeu = dis->nodeu_from_cellid(cellid, parser.parser_get_unit(), *iout, false, false);
      if (nodeu >= 1) {
        dis->nodeu_to_string(nodeu, s);
      } else {
        s = "(" + cellid + ")";
      }
    }
    return s;
  };
  int k = 0;
  while (parser.parser_next_line()) {
    ++k;
    // Tested before the arrays are written, since entry MAXHFB + 1 would lie outside them.
    if (k > *maxhfb) parser.parser_fail("MAXHFB not large enough.");
    std::string cellidn, cellidm;
    parser.parser_get_cellid(ndim, cellidn);
    noden(k) = dis->dis_noder_from_cellid(cellidn, parser.parser_get_unit(), *iout);
    parser.parser_get_cellid(ndim, cellidm);
    nodem(k) = dis->dis_noder_from_cellid(cellidm, parser.parser_get_unit(), *iout);
    hydchr(k) = parser.parser_get_double();
    if (*iprpak > 0) {
      unit_write(*iout, fmt_i(k, 10) + right_field(cell_text(noden(k), cellidn), 10) +
                            right_field(cell_text(nodem(k), cellidm), 10) + fmt_g(hydchr(k), 15, 6));
    }
  }
  *nhfb = k;
  if (sim_count_errors() > 0) {
    // No barrier of a failed list is in force.
    *nhfb = 0;
    parser.parser_fail("Errors encountered in HFB input file.");
  }
  unit_write(*iout, "   " + itoa(*nhfb) + " HFBs READ FOR STRESS PERIOD " + itoa(npkg_kper()));
  hfb_check_data();
  unit_write(*iout, " END READING HFB DATA");
}

// Finds the JA position of each barrier's connection and requires that connection to be
// horizontal. Faults are stored for every barrier before the list is given up, so one run reports
// them all. Later methods index by IDXLOC without testing it.
void GwfHfbType::hfb_check_data() {
  bool bad = false;
  for (int i = 1; i <= *nhfb; ++i) {
    const int n = noden(i), m = nodem(i);
    idxloc(i) = 0;
    // The row's first entry is the cell itself, so the search starts one past it; 0 left in IDXLOC
    // means no neighbour matched.
    for (int p = ia(n) + 1; p <= ia(n + 1) - 1; ++p) {
      if (ja(p) == m) {
        idxloc(i) = p;
        break;
      }
    }
    std::string what;
    if (idxloc(i) == 0) {
      what = " is between two unconnected cells: ";
    } else if (ihc(jas(idxloc(i))) == 0) {
      what = " is between two cells not horizontally connected: ";
    } else {
      continue;
    }
    std::string idn, idm;
    dis->noder_to_string(n, idn);
    dis->noder_to_string(m, idm);
    sim_store_error(" HFB no. " + itoa(i) + what + trim(idn) + " and " + trim(idm));
    bad = true;
  }
  if (bad || sim_count_errors() > 0) {
    // No barrier of a failed list is in force.
    *nhfb = 0;
    sim_store_error_unit(*inunit);
  }
}

// ---- conductances ---------------------------------------------------------------------------

double GwfHfbType::barrier_conductance(int i, double topn, double topm) const {
  const int n = noden(i), m = nodem(i);
  const int s = jas(idxloc(i));
  double height;
  // IHC 2 marks vertically staggered cells, where only the shared part of the faces counts. With
  // tops 10 and 8 and bottoms 4 and 6 that is 8 - 6 = 2, while the other branch averages the
  // thicknesses 6 and 2 to 4.
  if (ihc(s) == 2) {
    height = std::min(topn, topm) - std::max(bot(n), bot(m));
  } else {
    height = 0.5 * (topn - bot(n) + topm - bot(m));
  }
  // Faces that do not overlap (or wetted heights below the bottoms) pass nothing.
  height = std::max(height, 0.0);
  return hydchr(i) * hwva(s) * height;
}

bool GwfHfbType::xt3d_active() const {
  return xt3d && xt3d->ixt3d && *xt3d->ixt3d > 0;
}

// A head above the top of a convertible cell is capped at the top. A head below the bottom gives a
// negative thickness, which barrier_conductance limits after combining both cells.
double GwfHfbType::wetted_conductance(int i, const Array1<double>& hnew) const {
  const int n = noden(i), m = nodem(i);
  const double tn = icelltype(n) != 0 ? std::min(top(n), hnew(n)) : top(n);
  const double tm = icelltype(m) != 0 ? std::min(top(m), hnew(m)) : top(m);
  return barrier_conductance(i, tn, tm);
}

double GwfHfbType::xt3d_barrier_value(int i, const Array1<double>& hnew) const {
  // In the Newton formulation the full tensor's coefficients are per unit face area, and so is
  // the hydraulic characteristic.
  if (hydchr(i) > 0.0 && *inewton == 0) return wetted_conductance(i, hnew);
  return hydchr(i);
}

// hfb_fc and hfb_cq share this test so that the same barriers are corrected in the matrix and in
// the flows. Pairs of confined cells fail it because CONDSAT already carries their barrier;
// correcting them again would count it twice.
bool GwfHfbType::per_iteration(int n, int m) const {
  if (*inewton != 0 || xt3d_active()) return false;
  if (ibound(n) == 0 || ibound(m) == 0) return false;
  return icelltype(n) != 0 || icelltype(m) != 0;
}

void GwfHfbType::hfb_condsat_modify() {
  for (int i = 1; i <= *nhfb; ++i) {
    const int n = noden(i), m = nodem(i);
    const int s = jas(idxloc(i));
    const double c = condsat(s);
    // Saved even for barriers skipped below, because hfb_condsat_reset writes back every entry of
    // the list.
    csatsav(i) = c;
    if (*inewton == 0 && (icelltype(n) != 0 || icelltype(m) != 0)) continue;
    if (hydchr(i) > 0.0) {
      // Several barriers on one connection add up in series, since each starts from the value the
      // one before it left: 6 with a barrier of 3 becomes 2, and with a second barrier of 2
      // becomes 1.
      condsat(s) = hfb_series_conductance(c, barrier_conductance(i, top(n), top(m)));
    } else {
      // The factor is the negated characteristic: -0.5 halves the conductance and 0 closes the
      // connection.
      condsat(s) = c * (-hydchr(i));
    }
  }
}

void GwfHfbType::hfb_condsat_reset() {
  // Backward order undoes repeated barriers: in a chain 6, 2, 1 the second barrier restores 2 and
  // the first then restores 6. Going forward would end at 2.
  for (int i = *nhfb; i >= 1; --i) condsat(jas(idxloc(i))) = csatsav(i);
}

// ---- terms and flows ------------------------------------------------------------------------

void GwfHfbType::hfb_fc(int kiter, int njasln, const Array1<double>& amat, const Array1<int>& idxglo,
                        const Array1<double>& rhs, const Array1<double>& hnew) {
  if (xt3d_active()) {
    const int nodes = *dis->nodes, nja = *dis->nja;
    for (int i = 1; i <= *nhfb; ++i) {
      // The lower cell number goes first, whichever order the input used; hfb_cq does the same.
      const int n = std::min(noden(i), nodem(i)), m = std::max(noden(i), nodem(i));
      if (ibound(n) == 0 || ibound(m) == 0) continue;
      xt3d->xt3d_fhfb(kiter, nodes, nja, njasln, amat, idxglo, rhs, hnew, n, m, xt3d_barrier_value(i, hnew));
    }
    return;
  }
  for (int i = 1; i <= *nhfb; ++i) {
    const int n = noden(i), m = nodem(i);
    if (!per_iteration(n, m)) continue;
    const int p = idxloc(i);
    // Both off-diagonal values are taken before anything is changed, as they may hold more than
    // the flow conductance and may differ from each other.
    const double filled_n = amat(idxglo(p)), filled_m = amat(idxglo(isym(p)));
    // A is the node-property-flow conductance alone: what other packages filled on this
    // connection stays on top of the barrier's conductance.
    const double a = npf ? npf->npf_pair_conductance(n, m, p, hnew(n), hnew(m)) : filled_n;
    const double g = hydchr(i) > 0.0 ? hfb_series_conductance(a, wetted_conductance(i, hnew)) : -a * hydchr(i);
    condsav(i) = g;
    // The diagonal carries the conductance with a negative sign, so it rises by what the
    // off-diagonal loses. With a = 6, g = 2 and an off-diagonal of 7, the diagonal gains 4 and the
    // off-diagonal becomes 2 + 1 = 3, leaving the row sum unchanged.
    amat(idxglo(ia(n))) += a - g;
    amat(idxglo(p)) = g + (filled_n - a);
    amat(idxglo(ia(m))) += a - g;
    amat(idxglo(isym(p))) = g + (filled_m - a);
  }
}

void GwfHfbType::hfb_cq(const Array1<double>& hnew, const Array1<double>& flowja) {
  if (xt3d_active()) {
    for (int i = 1; i <= *nhfb; ++i) {
      const int n = std::min(noden(i), nodem(i)), m = std::max(noden(i), nodem(i));
      if (ibound(n) == 0 || ibound(m) == 0) continue;
      xt3d->xt3d_flowjahfb(n, m, hnew, flowja, xt3d_barrier_value(i, hnew));
    }
    return;
  }
  for (int i = 1; i <= *nhfb; ++i) {
    const int n = noden(i), m = nodem(i);
    if (!per_iteration(n, m)) continue;
    const int p = idxloc(i);
    const double dh = hnew(m) - hnew(n);
    // The flows of other packages on this connection (all but the node-property flow's) stay.
    const double other = npf ? flowja(p) - npf->npf_pair_conductance(n, m, p, hnew(n), hnew(m)) * dh : 0.0;
    const double q = dh * condsav(i) + other;
    flowja(p) = q;
    // The reverse entry gets the opposite sign so that what enters one cell leaves the other.
    flowja(isym(p)) = -q;
  }
}

void GwfHfbType::hfb_da() {
  // The base release runs only while id is set; the borrowed views are dropped in either case.
  if (id) npkg_da();
  xt3d = nullptr;
  for (Array1<int>* a : {&ibound, &icelltype, &ihc, &ia, &ja, &jas, &isym}) *a = {};
  for (Array1<double>* a : {&condsat, &top, &bot, &hwva}) *a = {};
}

// ---- the model's phases ---------------------------------------------------------------------

void GwfHfbType::npkg_ar(const ModelStep& s) {
  // Passes the object's own xt3d and npf back in, so both have to be set before this phase.
  hfb_ar(s.ibound, xt3d, *s.dis, npf);
}

void GwfHfbType::npkg_rp(const ModelStep&) {
  hfb_rp();
}

void GwfHfbType::npkg_fc(const ModelStep& s) {
  hfb_fc(s.kiter, s.njasln, s.amatsln, s.idxglo, s.rhs, s.x);
}

void GwfHfbType::npkg_cq(const ModelStep& s) {
  hfb_cq(s.x, s.flowja);
}

}  // namespace qv
