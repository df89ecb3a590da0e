// Wetting and drying of the node-property-flow package (standard formulation): the pass that
// makes convertible cells whose head falls to their bottom inactive and wets dry cells again from
// a neighbour above their threshold, the single-cell wetting rule the flow-to-flow exchange also
// uses, the listing of cell conversions and the advance-phase treatment of dry wettable cells.
// These are operations of GwfNpfType (gwf_npf.hpp).
#include <cmath>
#include <string>

#include "discretization/dis_base.hpp"
#include "flow/gwf_npf.hpp"
#include "simulation/tdis.hpp"
#include "utilities/constants.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// A cell wetted in the current pass; it becomes an ordinary active cell when the pass ends.
constexpr int IBOUND_WETTED = 30000;

}  // namespace

void GwfNpfType::npf_ad(int /*nodes*/, const Array1<double>& xold, const Array1<double>& x, int /*irestore*/) {
  if (*irewet < 1 || *iwetdry == 0) return;
  const int nodes = *dis->nodes;
  // Dry wettable cells start each step from their bottom, with no head of their own.
  for (int n = 1; n <= nodes; ++n) {
    if (wetdry(n) == 0.0 || ibound(n) != 0) continue;
    xold(n) = dis->bot(n);
  }
  for (int n = 1; n <= nodes; ++n) {
    if (wetdry(n) == 0.0 || ibound(n) != 0) continue;
    x(n) = DHDRY;
  }
}

void GwfNpfType::npf_rewet_exchange_cell(int kiter, int node, double hm, int ibdm, int ihc, const Array1<double>& x,
                                         int& irewet_flag) {
  irewet_flag = 0;
  // Without a WETDRY array no cell is wettable.
  if (*irewet <= 0 || *iwetdry == 0) return;
  const int every = std::max(*iwetit, 1);
  if (kiter % every != 0) return;
  if (ibound(node) != 0 || wetdry(node) == 0.0) return;
  const double bot = dis->bot(node);
  const double turnon = bot + std::fabs(wetdry(node));
  // A negative threshold lets only the cells above and below wet the cell.
  if (ihc != 0 && wetdry(node) < 0.0) return;
  if (ibdm <= 0 || hm < turnon) return;
  irewet_flag = 1;
  ibound(node) = IBOUND_WETTED;
  if (*ihdwet == 0) {
    x(node) = bot + *wetfct * (hm - bot);
  } else {
    x(node) = bot + *wetfct * std::fabs(wetdry(node));
  }
}

void GwfNpfType::npf_rewet_check(int kiter, const Array1<double>& x) {
  const ConnectionsType& con = *dis->con;
  const Array1<double>& top = dis->top;
  const Array1<double>& bot = dis->bot;
  const int nodes = *dis->nodes;
  WetDryNotes notes;

  // Wetting: every connection of every dry cell, in order; a cell wetted earlier in the pass
  // (IBOUND 30000) can wet the cells examined after it.
  if (*irewet > 0) {
    for (int n = 1; n <= nodes; ++n) {
      for (int ii = con.ia(n) + 1; ii < con.ia(n + 1); ++ii) {
        const int m = con.ja(ii);
        int wetted = 0;
        npf_rewet_exchange_cell(kiter, n, x(m), ibound(m), con.ihc(con.jas(ii)), x, wetted);
        if (wetted == 1) npf_note_wet_dry(2, notes, kiter, n);
      }
    }
  }

  // Drying: convertible cells whose head is at or below their bottom.
  for (int n = 1; n <= nodes; ++n) {
    if (ibound(n) == 0 || icelltype(n) == 0) continue;
    std::string cellid;
    if (bot(n) > top(n)) {
      dis->noder_to_string(n, cellid);
      sim_store_error(" Negative cell thickness at (layer,row,col) " + trim(cellid));
      sim_store_error(" Top elevation, bottom elevation:" + fmt_g(top(n), 13, 5) + fmt_g(bot(n), 13, 5));
      stop_input_error();
    }
    const double ttop = std::min(x(n), top(n));
    const double thick = ttop - bot(n);
    if (thick > 0.0) continue;
    npf_note_wet_dry(1, notes, kiter, n);
    x(n) = *hdry;
    if (ibound(n) < 0) {
      const StepTimes t = dis_step_times();
      dis->noder_to_string(n, cellid);
      sim_store_error("CONSTANT-HEAD CELL WENT DRY -- SIMULATION ABORTED");
      sim_store_error(" Top elevation, bottom elevation, thickness:" + fmt_g(ttop, 13, 5) + fmt_g(bot(n), 13, 5) +
                      fmt_g(thick, 13, 5));
      sim_store_error(" CELLID=" + trim(cellid) + " ITERATION=" + itoa(kiter) + " TIME STEP=" + itoa(t.kstp) +
                      " STRESS PERIOD=" + itoa(t.kper));
      stop_input_error();
    }
    ibound(n) = 0;
  }

  npf_note_wet_dry(0, notes, kiter, 0);
  for (int n = 1; n <= nodes; ++n) {
    if (ibound(n) == IBOUND_WETTED) ibound(n) = 1;
  }
}

void GwfNpfType::npf_note_wet_dry(int icode, WetDryNotes& notes, int kiter, int n) {
  if (icode > 0) {
    std::string cellid;
    dis->noder_to_string(n, cellid);
    notes.cellids[static_cast<std::size_t>(notes.count)] = trim(cellid);
    notes.codes[static_cast<std::size_t>(notes.count)] = icode == 1 ? "DRY" : "WET";
    ++notes.count;
    if (notes.count < static_cast<int>(notes.cellids.size())) return;
  } else if (notes.count == 0) {
    return;
  }
  if (!notes.header) {
    const StepTimes t = dis_step_times();
    unit_write(*iout, " ");
    unit_write(*iout, " CELL CONVERSIONS FOR ITER.=" + itoa(kiter) + "  STEP=" + itoa(t.kstp) +
                          "  PERIOD=" + itoa(t.kper) + "   (NODE or LRC)");
    notes.header = true;
  }
  std::string line = "    ";
  for (int i = 0; i < notes.count; ++i) {
    line += right_field(notes.codes[static_cast<std::size_t>(i)], 4) +
            right_field(notes.cellids[static_cast<std::size_t>(i)], 20);
  }
  unit_write(*iout, line);
  notes.count = 0;
}

}  // namespace qv
