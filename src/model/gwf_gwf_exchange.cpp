/*
 * Couples pairs of cells of two groundwater-flow models in one solution matrix and carries the
 * flow between them into both models' budgets, output and specific discharge. Connection i joins
 * cell nodem1(i) of model 1 to cell nodem2(i) of model 2, and its flow counts as positive into
 * model 1. The connection phases reserve and then locate the matrix entries, exg_ar computes
 * condsat, and every fill derives cond from it for the present heads. numexg_cq then stores the
 * flows in simvals, which the edge, budget and saving steps read, so it has to run before them.
 */
#include "model/gwf_gwf_exchange.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "boundary/bnd.hpp"
#include "boundary/gwf_mvr.hpp"
#include "discretization/dis_base.hpp"
#include "flow/gwf_npf.hpp"
#include "flow/npf_conductance.hpp"
#include "model/ghost_node.hpp"
#include "model/gwf.hpp"
#include "model/gwf_gwf_exchange_text.hpp"
#include "output/gwf_oc.hpp"
#include "output/obs.hpp"
#include "simulation/tdis.hpp"
#include "utilities/general.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/smoothing.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/table.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

using gwfexg::rjust;

// Padded on the left to 16 characters; the same text labels the budget table entries and the saved
// flow lists.
constexpr const char* kBudText = "    FLOW-JA-FACE";
constexpr double kDegToRad = 0.017453292519943295;

std::string cell_text(NumericalModelType& m, int noder) {
  std::string s;
  m.dis->noder_to_string(noder, s);
  return trim(s);
}

// First position p in first..last with ja(p) == col, 0 when there is none.
int find_in_row(const Array1<int>& ja, int first, int last, int col) {
  // Both ends are inclusive, so a caller passes the start of the next row minus 1 as last.
  for (int p = first; p <= last; ++p)
    if (ja(p) == col) return p;
  // Positions count from 1, so 0 cannot be confused with a hit.
  return 0;
}

// Saturated thickness of the face of a horizontal pair for its specific-discharge area: 0 with an
// inactive cell, the mean full thickness of two confined cells, with upstream weighting the
// smoothed saturated thickness of the cell with the higher head, otherwise the mean of the two
// saturated thicknesses (each cut to the overlap of the cells for a staggered connection).
double face_thickness(int ibdn, int ibdm, int ictn, int ictm, int iupw, int ihc, double hn, double hm, double satn,
                      double satm, double topn, double topm, double botn, double botm, double satomega) {
  if (ibdn == 0 || ibdm == 0) return 0.0;
  // With tops 10 and 8 over bottoms 0 and 2 the thicknesses are 10 and 6, which gives 8, whatever
  // the heads are.
  if (ictn == 0 && ictm == 0) return 0.5 * ((topn - botn) + (topm - botm));
  if (iupw != 0) {
    // The comparison is strict, so equal heads take the thickness of the second cell.
    if (hn > hm) return smooth_sat_quad(topn, botn, hn, satomega) * (topn - botn);
    return smooth_sat_quad(topm, botm, hm, satomega) * (topm - botm);
  }
  double bn = 0.0, bm = 0.0;
  npf_sat_thickness(ihc, satn, satm, topn, topm, botn, botm, bn, bm);
  return 0.5 * (bn + bm);
}

// Both models' flow packages and grids, which the loops over the connections read.
struct Sides {
  // References, not copies: a Sides value is valid only as long as both models keep their flow
  // package and grid.
  GwfNpfType& npf1;
  GwfNpfType& npf2;
  DisBaseType& d1;
  DisBaseType& d2;
};

Sides sides_of(const GwfExchangeType& e) {
  return {*e.gwfmodel1->npf, *e.gwfmodel2->npf, *e.model1->dis, *e.model2->dis};
}

}  // namespace

// ---- creation ---------------------------------------------------------------------------------

GwfExchangeType::GwfExchangeType() = default;
GwfExchangeType::~GwfExchangeType() = default;

// ---- connections ------------------------------------------------------------------------------

void GwfExchangeType::numexg_ac(SparseMatrix& sparse) {
  for (int i = 1; i <= *nexg; ++i) {
    // moffset turns a model's own cell number into a solution row: cell 3 of a model with offset
    // 100 is row 103. Both directions are entered because the row of each cell needs a column for
    // the head of the other.
    const int iglo = nodem1(i) + *model1->moffset;
    const int jglo = nodem2(i) + *model2->moffset;
    sparse.sparse_addconnection(iglo, jglo, 1);
    sparse.sparse_addconnection(jglo, iglo, 1);
  }
  if (*ingnc > 0) gnc->gnc_ac(sparse);
}

void GwfExchangeType::numexg_mc(const Array1<int>& iasln, const Array1<int>& jasln) {
  for (int i = 1; i <= *nexg; ++i) {
    const int iglo = nodem1(i) + *model1->moffset;
    const int jglo = nodem2(i) + *model2->moffset;
    // Remembers where the two off-diagonal entries ended up, so that the fill can address them
    // without a search. idxglo is the entry in the row of model 1's cell, idxsymglo its mirror in
    // the row of model 2's cell. The entries exist only because numexg_ac added them before the
    // matrix was built.
    idxglo(i) = find_in_row(jasln, iasln(iglo), iasln(iglo + 1) - 1, jglo);
    idxsymglo(i) = find_in_row(jasln, iasln(jglo), iasln(jglo + 1) - 1, iglo);
  }
  if (*ingnc > 0) gnc->gnc_mc(iasln, jasln);
}

// ---- allocate and read ------------------------------------------------------------------------

void GwfExchangeType::connection_k(int i, double& kn, double& km) {
  GwfNpfType& npf1 = *gwfmodel1->npf;
  GwfNpfType& npf2 = *gwfmodel2->npf;
  const int n = nodem1(i), m = nodem2(i);
  // An ihc of 0 marks a vertical connection, so the conductivity is taken along the z axis and no
  // angle is needed.
  if (ihc(i) == 0) {
    const std::array<double, 3> up{0.0, 0.0, 1.0};
    kn = npf1.npf_directional_k(n, 0, 0, std::nullopt, up);
    km = npf2.npf_directional_k(m, 0, 0, std::nullopt, up);
    return;
  }
  kn = npf1.k11(n);
  km = npf2.k11(m);
  if (*ianglex > 0) {
    const double angle = auxvar(*ianglex, i) * kDegToRad;
    // Only the line of the connection matters here, not which way it points, so the signs are
    // dropped: 180 degrees gives (1, 0, 0), the same as 0 degrees.
    const std::array<double, 3> vg{std::fabs(std::cos(angle)), std::fabs(std::sin(angle)), 0.0};
    // Each side is decided by its own model: a model without K22 keeps k11 even when its neighbour
    // uses the angle.
    if (*npf1.ik22 != 0) kn = npf1.npf_directional_k(n, 0, ihc(i), std::nullopt, vg);
    if (*npf2.ik22 != 0) km = npf2.npf_directional_k(m, 0, ihc(i), std::nullopt, vg);
  }
}

void GwfExchangeType::exg_ar() {
  GwfNpfType* npf1 = gwfmodel1->npf.get();
  GwfNpfType* npf2 = gwfmodel2->npf.get();
  if (!npf1 || !npf2) {
    // Not reached in a run: a flow model without its flow package stops at its creation.
    sim_store_error("ERROR.  GWF-GWF EXCHANGE " + trim(name) + " NEEDS THE NODE PROPERTY FLOW PACKAGE OF BOTH MODELS.",
                    true);
    return;
  }
  if (*inmvr > 0) mvr->mvr_ar();
  const bool k22 = *npf1->ik22 != 0 || *npf2->ik22 != 0;
  const bool spdis = *npf1->icalcspdis != 0 || *npf2->icalcspdis != 0;
  // Each check ends the run at once, naming the exchange file.
  auto stop = [this](const std::string& msg) {
    sim_store_error(msg);
    sim_store_error_filename(filename);
    util_stop_with_code(2);  // not reached: the terminating store ends the run
  };
  // connection_k falls back to k11 when there is no angle, which would ignore K22 without a word;
  // the run therefore ends here.
  if (k22 && *ianglex == 0) {
    stop(
        "GWF-GWF requires that ANGLDEGX be specified as an auxiliary variable because K22 was specified in one or "
        "both groundwater models.");
  }
  // store_spdis_edges builds the face normal of a horizontal connection from this angle.
  if (spdis && *ianglex == 0) {
    stop(
        "GWF-GWF requires that ANGLDEGX be specified as an auxiliary variable because specific discharge is being "
        "calculated in one or both groundwater models.");
  }
  // CDIST is the distance that store_spdis_edges divides between the two cells.
  if (spdis && *icdist == 0) {
    stop(
        "GWF-GWF requires that CDIST be specified as an auxiliary variable because specific discharge is being "
        "calculated in one or both groundwater models.");
  }
  DisBaseType& d1 = *model1->dis;
  DisBaseType& d2 = *model2->dis;
  // condsat is computed once, here; later fills read it without renewing it, so a change of
  // conductivity during the run would not reach it through this loop.
  for (int i = 1; i <= *nexg; ++i) {
    const int n = nodem1(i), m = nodem2(i);
    double kn = 0.0, km = 0.0;
    connection_k(i, kn, km);
    if (ihc(i) != 0) {
      // Both cells are passed as active and convertible with their heads at their tops, and the
      // Newton flag is 0. The 1.0 fills the place that condsat takes in gwf_gwf_calc_cond, as
      // condsat is the value being made.
      condsat(i) =
          npf_conn_cond(1, 1, 1, 1, 0, ihc(i), *icellavg, 0, 0, 1.0, d1.top(n), d2.top(m), npf1->sat(n), npf2->sat(m),
                        kn, km, d1.top(n), d2.top(m), d1.bot(n), d2.bot(m), cl1(i), cl2(i), hwva(i), *satomega);
    } else {
      condsat(i) = npf_cond_variant(1, 1, 1, 1, 1, 1, 1.0, d1.bot(n), d2.bot(m), kn, km, npf1->sat(n), npf2->sat(m),
                                    d1.top(n), d2.top(m), d1.bot(n), d2.bot(m), hwva(i));
    }
  }
  obs->obs_ar();
}

// ---- time step --------------------------------------------------------------------------------

void GwfExchangeType::exg_rp() {
  const auto& t = tdis();
  // Mover and observation input is read only in steps that bring new data; while the flag has not
  // been set up, nothing is read.
  if (!t.READNEWDATA || !*t.READNEWDATA) return;
  if (*inmvr > 0) mvr->mvr_rp();
  gwf_gwf_rp_obs();
}

void GwfExchangeType::numexg_ad() {
  if (*inmvr > 0) mvr->mvr_ad();
  obs->obs_ad();
}

void GwfExchangeType::numexg_cf(int kiter) {
  gwf_gwf_rewet(kiter);
}

void GwfExchangeType::gwf_gwf_rewet(int kiter) {
  GwfNpfType& npf1 = *gwfmodel1->npf;
  GwfNpfType& npf2 = *gwfmodel2->npf;
  const auto& t = tdis();
  auto report = [&](NumericalModelType& own, int cown, NumericalModelType& other, int cother) {
    unit_write(*own.iout, " CELL " + cell_text(own, cown) + " REWET FROM GWF MODEL " + trim(other.name) + " CELL " +
                              cell_text(other, cother) + " FOR ITER. " + itoa(kiter) + " STEP " + itoa(*t.KSTP) +
                              " PERIOD " + itoa(*t.KPER));
  };
  for (int i = 1; i <= *nexg; ++i) {
    const int n = nodem1(i), m = nodem2(i);
    // Heads and ibound of both cells are copied before either test, so the second test judges cell
    // m against cell n as it was before the first test could rewet it. Within one connection a
    // rewetting therefore cannot bounce straight back.
    const double hn = model1->x(n), hm = model2->x(m);
    const int ibdn = model1->ibound(n), ibdm = model2->ibound(m);
    int irewet = 0;
    npf1.npf_rewet_exchange_cell(kiter, n, hm, ibdm, ihc(i), model1->x, irewet);
    if (irewet == 1) report(*model1, n, *model2, m);
    // Cleared again so that a rewetting of cell n is not reported a second time for cell m.
    irewet = 0;
    npf2.npf_rewet_exchange_cell(kiter, m, hn, ibdn, ihc(i), model2->x, irewet);
    if (irewet == 1) report(*model2, m, *model1, n);
  }
}

void GwfExchangeType::gwf_gwf_calc_cond() {
  auto [npf1, npf2, d1, d2] = sides_of(*this);
  // Runs at each fill because heads, saturations and ibound can change between iterations. Flow
  // calculation and output use cond afterwards, so they see the conductance of the last fill.
  for (int i = 1; i <= *nexg; ++i) {
    const int n = nodem1(i), m = nodem2(i);
    const int ibdn = model1->ibound(n), ibdm = model2->ibound(m);
    const int ictn = npf1.icelltype(n), ictm = npf2.icelltype(m);
    const double hn = model1->x(n), hm = model2->x(m);
    double kn = 0.0, km = 0.0;
    connection_k(i, kn, km);
    if (ihc(i) != 0) {
      cond(i) = npf_conn_cond(ibdn, ibdm, ictn, ictm, *inewton, ihc(i), *icellavg, 0, 0, condsat(i), hn, hm,
                              npf1.sat(n), npf2.sat(m), kn, km, d1.top(n), d2.top(m), d1.bot(n), d2.bot(m), cl1(i),
                              cl2(i), hwva(i), *satomega);
    } else {
      cond(i) = npf_cond_variant(ibdn, ibdm, ictn, ictm, *ivarcv, *idewatcv, condsat(i), hn, hm, kn, km, npf1.sat(n),
                                 npf2.sat(m), d1.top(n), d2.top(m), d1.bot(n), d2.bot(m), hwva(i));
    }
  }
}

void GwfExchangeType::numexg_fc(int kiter, const Array1<int>& iasln, const Array1<double>& amatsln,
                                const Array1<double>&, int inwtflag) {
  // Has to come first: the matrix terms, the ghost-node terms and the later flows all use cond.
  gwf_gwf_calc_cond();
  // The ghost-node object holds its own conductance array, which is refreshed before gnc_fc is
  // called.
  if (*ingnc > 0)
    for (int i = 1; i <= *nexg; ++i) gnc->cond(i) = cond(i);
  for (int i = 1; i <= *nexg; ++i) {
    const int r1 = nodem1(i) + *model1->moffset;
    const int r2 = nodem2(i) + *model2->moffset;
    // Added rather than set, so that a cell pair listed twice carries both connections in its
    // off-diagonal entries as it does on the diagonals.
    amatsln(idxglo(i)) += cond(i);
    // Flow into a cell is cond times the other head minus its own head, so off-diagonals gain cond
    // and diagonals lose it. A cond of 2 adds 2 at idxglo and idxsymglo and takes 2 from both
    // diagonals, which leaves each row sum unchanged. The diagonal is the first entry of its row,
    // hence iasln(r1) and iasln(r2).
    amatsln(idxsymglo(i)) += cond(i);
    amatsln(iasln(r1)) -= cond(i);
    amatsln(iasln(r2)) -= cond(i);
  }
  if (*ingnc > 0) gnc->gnc_fc(kiter, amatsln);
  if (*inmvr > 0) mvr->mvr_fc();
  // Newton terms are added on top of the conductance terms, and only when this exchange uses
  // Newton and the caller asks for them in this pass.
  if (*inewton != 0 && inwtflag != 0) {
    gwf_gwf_fn(kiter, iasln, amatsln);
    if (*ingnc > 0) {
      gnc->gnc_fn(kiter, amatsln.size(), amatsln, condsat, &ihc, *ivarcv, &gwfmodel1->npf.get()->icelltype,
                  &gwfmodel2->npf.get()->icelltype);
    }
  }
}

void GwfExchangeType::gwf_gwf_fn(int, const Array1<int>& iasln, const Array1<double>& amatsln) {
  const Array1<int>& ict1 = gwfmodel1->npf.get()->icelltype;
  const Array1<int>& ict2 = gwfmodel2->npf.get()->icelltype;
  DisBaseType& d1 = *model1->dis;
  DisBaseType& d2 = *model2->dis;
  for (int i = 1; i <= *nexg; ++i) {
    // Vertical connections get no Newton terms.
    if (ihc(i) == 0) continue;
    const int n = nodem1(i), m = nodem2(i);
    // A connection with an inactive cell carries no flow, so it has no derivative either.
    if (model1->ibound(n) == 0 || model2->ibound(m) == 0) continue;
    const int r1 = n + *model1->moffset, r2 = m + *model2->moffset;
    const double hn = model1->x(n), hm = model2->x(m);
    // Equal heads make model 2's cell the upstream one, which does no harm since the head
    // difference, and with it t, is then 0.
    const bool n_up = hn > hm;
    // The saturation of a confined upstream cell does not vary with its head, so the derivative is
    // zero.
    if ((n_up ? ict1(n) : ict2(m)) == 0) continue;
    double top = n_up ? d1.top(n) : d2.top(m);
    double bot = n_up ? d1.bot(n) : d2.bot(m);
    // A staggered connection conducts only through the overlap of its cells: tops 10 and 8 with
    // bottoms 0 and 2 leave the interval from 2 to 8.
    if (ihc(i) == 2) {
      top = std::min(d1.top(n), d2.top(m));
      bot = std::max(d1.bot(n), d2.bot(m));
    }
    const double hup = n_up ? hn : hm, hdn = n_up ? hm : hn;
    const double d = smooth_sat_quad_deriv(top, bot, hup);
    // Derivative of the upstream cell's own inflow with respect to its head, through the
    // saturation alone. With condsat 10, heads 5 and 3 and d 0.2, t is -10 * 2 * 0.2 = -4.
    const double t = -condsat(i) * (hup - hdn) * d;
    if (n_up) {
      // Each matrix term is paired with the same term times the present upstream head on the
      // right-hand side, so it cancels once the head stops changing. For t = -4 and hn = 5, row n
      // gets -4 on its diagonal and -20 on its right-hand side; row m gets the opposite signs.
      model1->rhs(n) += t * hn;
      model2->rhs(m) -= t * hn;
      amatsln(iasln(r1)) += t;
      // The row of a cell with a held head takes no derivative entry.
      if (model2->ibound(m) > 0) amatsln(idxsymglo(i)) -= t;
    } else {
      // With model 2's cell upstream, its own inflow changes by t, so model 1's cell changes by
      // -t. The column is now that of cell m: its diagonal and, in the row of n, idxglo.
      const double u = -t;
      model1->rhs(n) += u * hm;
      model2->rhs(m) -= u * hm;
      amatsln(iasln(r2)) -= u;
      if (model1->ibound(n) > 0) amatsln(idxglo(i)) += u;
    }
  }
}

int GwfExchangeType::numexg_get_iasym() {
  // Newton terms go into the column of the upstream cell only, so the two mirrored entries differ
  // and the matrix needs an unsymmetric solver.
  if (*inewton != 0) return 1;
  if (*ingnc > 0 && *gnc->iasym != 0) return 1;
  return 0;
}

// ---- flows and budget -------------------------------------------------------------------------

double GwfExchangeType::gwf_gwf_qcalc(int i, int n, int m) {
  // Positive into model 1's cell: heads 5 and 7 with a cond of 3 give 6. The nodes n and m must be
  // those of connection i, since cond is looked up by i alone.
  return (model2->x(m) - model1->x(n)) * cond(i);
}

double GwfExchangeType::corrected_flow(int i) {
  double q = gwf_gwf_qcalc(i, nodem1(i), nodem2(i));
  if (*ingnc > 0) q += gnc->gnc_conn_correction(i);
  return q;
}

void GwfExchangeType::numexg_cq(int&, int, int) {
  for (int i = 1; i <= *nexg; ++i) {
    // A pair with an inactive cell is stored as 0 rather than left alone, so no flow of an earlier
    // step survives in simvals.
    const bool active = model1->ibound(nodem1(i)) != 0 && model2->ibound(nodem2(i)) != 0;
    simvals(i) = active ? corrected_flow(i) : 0.0;
  }
}

void GwfExchangeType::gwf_gwf_held_faces(const GwfModelType& m, std::vector<ExchangeFace>& faces) const {
  const bool first = &m == gwfmodel1;
  const Array1<int>& cells = first ? nodem1 : nodem2;
  const Array1<int>& ibound = first ? model1->ibound : model2->ibound;
  for (int i = 1; i <= *nexg; ++i) {
    const int n = cells(i);
    // simvals is seen from model 1, so model 2 takes it with the sign turned: 4 into model 1's
    // cell is -4 for model 2's. Faces are appended one per connection, so a held cell with several
    // connections appears several times; clearing and sorting the list is up to the caller.
    if (ibound(n) < 0) faces.push_back({n, first ? simvals(i) : -simvals(i)});
  }
}

void GwfExchangeType::numexg_cq_late(int&, int, int) {
  // One model asking for specific discharge is enough to walk the connections; store_spdis_edges
  // then tests each side separately.
  const int spdis1 = *gwfmodel1->npf.get()->icalcspdis, spdis2 = *gwfmodel2->npf.get()->icalcspdis;
  if (spdis1 != 0 || spdis2 != 0) store_spdis_edges();
}

void GwfExchangeType::store_spdis_edges() {
  auto [npf1, npf2, d1, d2] = sides_of(*this);
  for (int i = 1; i <= *nexg; ++i) {
    const int n = nodem1(i), m = nodem2(i);
    // A vertical connection can do without the angle, but each connection needs CDIST.
    if ((ihc(i) != 0 && *ianglex == 0) || *icdist == 0) {
      sim_store_error("error in gwf_gwf_cq", true);
      return;
    }
    double q = simvals(i);
    double nx = 0.0, ny = 0.0, area = hwva(i);
    if (ihc(i) != 0) {
      const double angle = auxvar(*ianglex, i) * kDegToRad;
      // Signs are kept here, unlike in connection_k, because the normal has to point outward from
      // model 1's cell; model 2 gets it negated.
      nx = std::cos(angle);
      ny = std::sin(angle);
      area = hwva(i) * face_thickness(model1->ibound(n), model2->ibound(m), npf1.icelltype(n), npf2.icelltype(m),
                                      *inewton, ihc(i), model1->x(n), model2->x(m), npf1.sat(n), npf2.sat(m), d1.top(n),
                                      d2.top(m), d1.bot(n), d2.bot(m), *satomega);
    } else if (d2.bot(m) > d1.bot(n)) {
      // Makes a vertical flow positive upward: when cell m lies above cell n, a flow into n runs
      // downward and becomes negative.
      q = -q;
    }
    const double cdist = auxvar(*icdist, i);
    // Splits the distance in proportion to the two connection lengths: a CDIST of 50 with cl1 30
    // and cl2 10 gives 37.5 and 12.5. The lengths must not both be 0.
    const double dist1 = cdist * cl1(i) / (cl1(i) + cl2(i));
    const double dist2 = cdist * cl2(i) / (cl1(i) + cl2(i));
    if (*npf1.icalcspdis == 1) {
      npf1.npf_store_edge(n, ihc(i), q, area, nx, ny, dist1);
      model1->flowja(d1.con->ia(n)) += q;
    }
    if (*npf2.icalcspdis == 1) {
      // A horizontal flow into one cell leaves the other. A vertical flow is already positive
      // upward, which reads the same from both cells, so it keeps its sign.
      if (ihc(i) != 0) q = -q;
      npf2.npf_store_edge(m, ihc(i), q, area, -nx, -ny, dist2);
      model2->flowja(d2.con->ia(m)) += q;
    }
  }
}

void GwfExchangeType::numexg_bd(int&, int, int) {
  double ratin = 0.0, ratout = 0.0;
  for (int i = 1; i <= *nexg; ++i) {
    // Inflows and outflows are summed apart, not netted: flows of 5 and -2 give ratin 5 and ratout
    // 2. Model 2 receives the pair swapped, 2 in and 5 out, so that the two budgets mirror each
    // other.
    if (simvals(i) > 0.0)
      ratin += simvals(i);
    else
      ratout -= simvals(i);
  }
  model1->nummodel_bdentry(ratin, ratout, kBudText, name);
  model2->nummodel_bdentry(ratout, ratin, kBudText, name);
  if (*inmvr > 0) mvr->mvr_bd();
}

// ---- output -----------------------------------------------------------------------------------

void GwfExchangeType::exg_ot() {
  // The per-model flow tables and the saved flows come before the summary in the listing.
  gwf_gwf_bdsav();
  if (*iprflow != 0) {
    const int iout = simvars().sim_listing_unit;
    unit_write(iout, "");
    unit_write(iout, " SUMMARY OF EXCHANGE RATES FOR EXCHANGE " + trim(name) + " WITH ID " + itoa(id));
    std::string head =
        rjust("NODEM1", 16) + rjust("NODEM2", 16) + rjust("COND", 16) + rjust("X_M1", 16) + rjust("X_M2", 16);
    if (*ingnc > 0) head += rjust("DELTAQGNC", 16);
    head += rjust("FLOW", 16);
    unit_write(iout, head);
    // The rule is as long as the header: six columns of 16 make 96, and the ghost-node column
    // brings it to 112.
    unit_write(iout, std::string(*ingnc > 0 ? 112 : 96, '-'));
    for (int i = 1; i <= *nexg; ++i) {
      const int n = nodem1(i), m = nodem2(i);
      std::string row = rjust(cell_text(*model1, n), 16) + rjust(cell_text(*model2, m), 16) + fmt_g(cond(i), 16, 6) +
                        fmt_g(model1->x(n), 16, 6) + fmt_g(model2->x(m), 16, 6);
      // Kept apart from the ghost-node correction until DELTAQGNC has been written; FLOW then
      // holds the sum of both.
      double flow = gwf_gwf_qcalc(i, n, m);
      if (*ingnc > 0) {
        const double dq = gnc->gnc_conn_correction(i);
        row += fmt_g(dq, 16, 6);
        flow += dq;
      }
      unit_write(iout, row + fmt_g(flow, 16, 6));
    }
  }
  if (*inmvr > 0) mvr->mvr_ot_bdsummary();
  obs->obs_ot();
}

void GwfExchangeType::gwf_gwf_bdsav() {
  const auto& t = tdis();
  const int kstp = t.KSTP ? *t.KSTP : 0, kper = t.KPER ? *t.KPER : 0;
  auto saves_budget = [](GwfModelType& m) { return m.oc && m.oc->oc_save("BUDGET"); };
  if (*iprflow != 0) {
    // The tables list only pairs with both cells active, so their row count is set from this
    // number; with none active the earlier count stays.
    int nactive = 0;
    for (int i = 1; i <= *nexg; ++i)
      if (model1->ibound(nodem1(i)) != 0 && model2->ibound(nodem2(i)) != 0) ++nactive;
    for (auto [tab, model] : {std::pair{outputtab1.get(), gwfmodel1}, {outputtab2.get(), gwfmodel2}}) {
      if (saves_budget(*model)) tab->table_set_title("EXG " + rjust(name, 20));
      tab->table_set_kstpkper(kstp, kper);
      if (nactive > 0) tab->table_set_maxbound(nactive);
    }
  }
  // Goes through the same connections once from each model's side, as each model has its own grid,
  // output control and budget file.
  for (int side = 1; side <= 2; ++side) {
    GwfModelType& own = side == 1 ? *gwfmodel1 : *gwfmodel2;
    GwfModelType& other = side == 1 ? *gwfmodel2 : *gwfmodel1;
    TableType* tab = side == 1 ? outputtab1.get() : outputtab2.get();
    const Array1<int>& own_nodes = side == 1 ? nodem1 : nodem2;
    const Array1<int>& other_nodes = side == 1 ? nodem2 : nodem1;
    // Turns simvals to the side at hand: a stored flow of 4 is reported as 4 for model 1 and -4
    // for model 2.
    const double sign = side == 1 ? 1.0 : -1.0;
    const bool saves = saves_budget(own);
    // Stays 0, meaning no binary output, unless the exchange asks for saved flows and this model
    // saves its budget in this step.
    const int ibinun = (*ipakcb != 0 && saves) ? own.oc->oc_save_unit("BUDGET") : 0;
    if (ibinun != 0) {
      own.dis->record_srcdst_list_header(kBudText, own.name, name, other.name, name, *naux,
                                         std::span<const std::string>(auxname.data(), static_cast<std::size_t>(*naux)),
                                         ibinun, *nexg, *own.iout);
    }
    for (int i = 1; i <= *nexg; ++i) {
      const int nown = own_nodes(i), nother = other_nodes(i);
      // Names are looked up only when they are in use, and the vector counts from 0 where
      // connections count from 1.
      const std::string bname = *inamedbound != 0 ? boundname[static_cast<std::size_t>(i - 1)] : std::string();
      double rrate = 0.0;
      if (own.ibound(nown) != 0 && other.ibound(nother) != 0) {
        rrate = sign * simvals(i);
        if (*iprflow != 0 && saves) {
          std::string cid;
          own.dis->noder_to_string(nown, cid);
          tab->table_print_list_entry(i, ltrim(cid), rrate, bname);
        }
      }
      // The header announced nexg records, so an inactive pair is written too, with a rate of 0;
      // leaving it out would shift whatever follows in the file.
      if (ibinun != 0) {
        own.dis->record_srcdst_list_entry(
            ibinun, own.dis->get_nodeuser(nown), other.dis->get_nodeuser(nother), rrate, *naux,
            std::span<const double>(auxvar.data() + static_cast<std::ptrdiff_t>(i - 1) * *naux,
                                    static_cast<std::size_t>(*naux)),
            false, false);
      }
    }
  }
  if (*inmvr > 0) mvr->mvr_bdsave(1, 1, 0);
  if (*inobs != 0) gwf_gwf_bd_obs();
}

// ---- observations -----------------------------------------------------------------------------

void GwfExchangeType::gwf_gwf_bd_obs() {
  if (obs->npakobs <= 0) return;
  obs->obs_reset_output_lines();
  for (int k = 1; k <= obs->obs_count(); ++k) {
    ObserveType& o = *obs->obs_get_item(k);
    for (int ii = 0; ii < o.index_count; ++ii) {
      const int j = o.index_list[static_cast<std::size_t>(ii)];
      if (rtrim(o.type_id) != "FLOW-JA-FACE") {
        sim_store_error("Error: Unrecognized observation type: " + trim(o.type_id));
        sim_store_error_filename(obs->inputFilename);
        util_stop_with_code(2);  // not reached: the terminating store ends the run
      }
      // Calculated from the present heads and cond, ghost-node correction included, instead of
      // being read from simvals; j is a connection number counted from 1.
      obs->obs_store_value(o, corrected_flow(j));
    }
  }
}

// ---- membership, release ----------------------------------------------------------------------

bool GwfExchangeType::exg_connects_model(const BaseModelType& model) const {
  // The cast yields null for a model of another type, which then counts as not connected;
  // otherwise the very object must match, not its name.
  const auto* gwf = dynamic_cast<const GwfModelType*>(&model);
  return gwf != nullptr && (gwf == gwfmodel1 || gwf == gwfmodel2);
}

void GwfExchangeType::exg_da() {
  if (gnc) {
    gnc->gnc_da();
    gnc.reset();
  }
  if (mvr) {
    mvr->mvr_da();
    mvr.reset();
  }
  if (obs) obs->obs_da();
  // These arrays are released only if they were set up. The flag is tested again further down, so
  // it may be cleared only at the very end.
  if (arrays_) {
    mem_deallocate(cond, "COND", memoryPath);
    mem_deallocate(condsat, "CONDSAT", memoryPath);
    mem_deallocate(idxglo, "IDXGLO", memoryPath);
    mem_deallocate(idxsymglo, "IDXSYMGLO", memoryPath);
    mem_deallocate(simvals, "SIMVALS", memoryPath);
  }
  boundname.clear();
  table_release(outputtab1);
  table_release(outputtab2);
  filename.clear();
  for (int** p :
       {&iprpak, &iprflow, &ipakcb, &icellavg, &ivarcv, &idewatcv, &inewton, &ingnc, &inmvr, &inobs, &inamedbound})
    mem_deallocate(*p);
  mem_deallocate(satomega);
  // dcx_da is called only when the arrays exist; otherwise the remaining scalars and the auxiliary
  // names are released one by one.
  if (arrays_) {
    dcx_da();
  } else {
    mem_deallocate(nexg);
    mem_deallocate(naux);
    mem_deallocate(auxname, "AUXNAME", memoryPath);
    mem_deallocate(ianglex);
    mem_deallocate(icdist);
  }
  arrays_ = false;
}

}  // namespace qv
