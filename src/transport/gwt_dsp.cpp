/*
 * Builds a dispersion tensor for each wet cell and brings the dispersive mass exchange between
 * neighbouring cells into the transport equations. dsp_df settles IXT3D, which from then on splits
 * the work: zero uses the two-point conductances in DISPCOEF, other values hand the work to the
 * owned xt3d object. dsp_ar reads the input arrays, and dsp_ad turns the flows held by fmi into
 * tensors and conductances, so fmi must have advanced first. dsp_fc puts them into the matrix, and
 * dsp_cq forms the same terms as fluxes from the solved concentrations.
 */
#include "transport/gwt_dsp.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "discretization/dis_base.hpp"
#include "flow/npf_conductance.hpp"
#include "simulation/griddata.hpp"
#include "simulation/tdis.hpp"
#include "solution/ims_raw_view.hpp"
#include "transport/gwt_fmi.hpp"
#include "transport/gwt_mst.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

void dsp_cr(std::unique_ptr<GwtDspType>& dsp, std::string_view name_model, int inunit, int iout, GwtFmiType* fmi) {
  npkg_make(dsp, name_model, "DSP", inunit, iout).fmi = fmi;
}

PackageScalars GwtDspType::npkg_scalars() {
  return {{idiffc, "IDIFFC"}, {idisp, "IDISP"},        {ixt3d, "IXT3D"},        {id22, "ID22", 1},
          {id33, "ID33", 1},  {iangle1, "IANGLE1", 1}, {iangle2, "IANGLE2", 1}, {iangle3, "IANGLE3", 1}};
}

void GwtDspType::dsp_df(DisBaseType& dis_in) {
  dis = &dis_in;
  *ixt3d = 1;
  dsp_read_options();
  // The options must be read before this test: they may set IXT3D to 0, and then no xt3d object
  // exists. The later phases test IXT3D again before they use the pointer.
  if (*ixt3d > 0) {
    xt3d_cr(xt3d, rtrim(name_model), *inunit, *iout, true);
    *xt3d->ixt3d = *ixt3d;
    xt3d->xt3d_df(*dis);
  }
}

void GwtDspType::dsp_ac(int moffset, SparseMatrix& sparse) {
  // The two-point form writes only to the grid's own connections, so it asks for no further matrix
  // entries here.
  if (*ixt3d > 0) xt3d->xt3d_ac(moffset, sparse);
}

void GwtDspType::dsp_mc(int moffset, const Array1<int>& iasln, const Array1<int>& jasln) {
  if (*ixt3d > 0) xt3d->xt3d_mc(moffset, iasln, jasln);
}

void GwtDspType::dsp_read_options() {
  if (!npkg_open_options("DISPERSION")) return;
  const int lst = *iout;
  std::string keyword;
  while (parser.parser_next_keyword(keyword)) {
    if (npkg_flag_option(keyword, {{"XT3D_OFF", ixt3d, 0, "    XT3D FORMULATION HAS BEEN SHUT OFF."},
                                   {"XT3D_RHS", ixt3d, 2, "    XT3D RIGHT-HAND SIDE FORMULATION IS SELECTED."}}))
      continue;
    // The run ends here, with the error naming the DSP file.
    parser.parser_fail_unknown("    UNKNOWN DISPERSION OPTION: " + rtrim(keyword), {"XT3D_OFF", "XT3D_RHS"});
  }
  unit_write(lst, " END OF DISPERSION OPTIONS");
}

void GwtDspType::dsp_ar(const Array1<int>& ibound_in, const Array1<double>& porosity_in) {
  ibound = ibound_in;
  // The view is taken once, so the storage package must have its porosity array in place by now.
  // An array still empty at this point makes dsp_read_data refuse DIFFC.
  porosity = porosity_in;
  unit_write(*iout, " ");
  unit_write(*iout, " DSP-- DISPERSION PACKAGE, VERSION 1, 1/24/2018 INPUT READ FROM UNIT " + itoa(*inunit));
  unit_write(*iout, "");
  dsp_allocate_arrays(*dis->nodes);
  dsp_read_data();
}

void GwtDspType::dsp_allocate_arrays(int nodes) {
  // The input arrays stay empty until GRIDDATA gives them.
  npkg_add_arrays(
      {{diffc, "DIFFC", 0}, {alh, "ALH", 0}, {alv, "ALV", 0}, {ath1, "ATH1", 0}, {ath2, "ATH2", 0}, {atv, "ATV", 0}});
  // The dispersion tensor of each cell and the coefficient of each connection.
  npkg_add_arrays({{d11, "D11", nodes},
                   {d22, "D22", nodes},
                   {d33, "D33", nodes},
                   {angle1, "ANGLE1", nodes},
                   {angle2, "ANGLE2", nodes},
                   {angle3, "ANGLE3", nodes},
                   {dispcoef, "DISPCOEF", *ixt3d == 0 ? *dis->njas : 0}});
}

void GwtDspType::dsp_read_data() {
  // Every array starts as a placeholder until the block gives it.
  GriddataTag tags[] = {{.keyword = "DIFFC", .real = &diffc, .label = "   DIFFUSION COEFFICIENT", .reallocate = true},
                        {.keyword = "ALH", .real = &alh, .label = "                     ALH", .reallocate = true},
                        {.keyword = "ALV", .real = &alv, .label = "                     ALV", .reallocate = true},
                        {.keyword = "ATH1", .real = &ath1, .label = "                    ATH1", .reallocate = true},
                        {.keyword = "ATH2", .real = &ath2, .label = "                    ATH2", .reallocate = true},
                        {.keyword = "ATV", .real = &atv, .label = "                     ATV", .reallocate = true}};
  npkg_read_griddata(tags, {.no_block = " Required GRIDDATA block not found."});
  const int nodes = *dis->nodes;
  *idiffc = tags[0].read ? 1 : 0;
  *idisp = 0;
  // Tags 1 to 4 are ALH, ALV, ATH1 and ATH2, and ATV (tag 5) is not counted. A file with ALH and
  // ATH1 alone gives IDISP = 2.
  for (int i = 1; i <= 4; ++i)
    if (tags[i].read) ++*idisp;
  if (*idisp > 0) {
    // Both checks only store their message, so that a file lacking ALH and ATH1 hears of both
    // before the run ends at the foot of this method.
    if (!tags[1].read) sim_store_error(" IF DISPERSIVITIES ARE SPECIFIED THEN ALH IS REQUIRED.");
    if (!tags[3].read) sim_store_error(" IF DISPERSIVITIES ARE SPECIFIED THEN ATH1 IS REQUIRED.");
  }
  // The order matters, because ATV falls back on the ATH2 already resolved, which may itself be
  // ATH1. With only ALH = 10 and ATH1 = 1 given, ALV becomes 10, ATH2 becomes 1 and ATV becomes 1.
  alv_use = tags[2].read ? alv : alh;
  ath2_use = tags[4].read ? ath2 : ath1;
  atv_use = tags[5].read ? atv : ath2_use;
  // Diffusion is the coefficient times the mobile porosity: without porosity for every cell
  // the run cannot give the diffusion its file asks for.
  if (*idiffc > 0 && porosity.size() < nodes)
    sim_store_error(" DIFFC REQUIRES THE POROSITY OF THE MOBILE STORAGE AND TRANSFER (MST6) PACKAGE.");
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

void GwtDspType::dsp_ad() {
  // The product is 1 only in the first step of the first period. The link waits until then because
  // it passes on fmi's flow arrays along with the tensor arrays.
  if (*ixt3d > 0 && *tdis().KSTP * *tdis().KPER == 1 && !xt3d_linked) {
    xt3d->xt3d_ar(fmi->ibdgwfsat0, d11, id33, d33, fmi->gwfsat, id22, d22, iangle1, iangle2, iangle3, angle1, angle2,
                  angle3);
    xt3d_linked = true;
  }
  // The tensors and conductances follow from the cell flows alone (the dispersivities, the
  // diffusion and the porosity stay for the run): while the flow interface keeps the flows
  // they were made for, they are the ones already held.
  const long long changes = fmi->flow_changes();
  // Both tests are needed: the flows may be kept now and yet have changed since the tensors were
  // last made. The starting value of -1 matches no count, as fmi counts upwards from 0, so the
  // first call does the work.
  if (fmi->flows_kept() && changes == flow_changes_) return;
  flow_changes_ = changes;
  dsp_calc_dispcoef();
  // The tensors must be up to date before this point, since both branches below read them.
  if (*fmi->iflowsupdated != 1) return;
  if (*ixt3d == 0)
    dsp_calc_dispcond();
  else
    xt3d->xt3d_fcpc(*dis->nodes, false);
}

void GwtDspType::dsp_calc_dispcoef() {
  const int nodes = *dis->nodes;
  // Without a specific discharge for every cell the velocity is taken as zero, which leaves
  // diffusion as the only part of the tensor.
  const bool has_spdis = fmi->gwfspdis.size() >= 3 * nodes;
  const bool disp = *idisp > 0;
  for (int n = 1; n <= nodes; ++n) {
    d11(n) = d22(n) = d33(n) = 0.0;
    angle1(n) = angle2(n) = angle3(n) = 0.0;
    // A dry cell keeps the zero tensor and zero angles set just above, so nothing from an earlier
    // wet step remains in it.
    if (fmi->ibdgwfsat0(n) == 0) continue;
    double qx = 0.0, qy = 0.0, qz = 0.0;
    if (has_spdis) {
      qx = fmi->gwfspdis(1, n);
      qy = fmi->gwfspdis(2, n);
      qz = fmi->gwfspdis(3, n);
    }
    const double q = std::sqrt(qx * qx + qy * qy + qz * qz);
    const double dstar = *idiffc > 0 ? diffc(n) * porosity(n) : 0.0;
    double dl = 0.0, dt1 = 0.0, dt2 = 0.0;
    if (disp && q > 0.0) {
      // A2 is the squared sine of the flow's inclination and weighs the vertical against the
      // horizontal dispersivity. For a discharge of (3, 0, 4), q is 5 and a2 is 0.64; with ALH =
      // 10 and ALV = 1, dl = (3.6 + 0.64) * 5 = 21.2.
      const double a2 = (qz / q) * (qz / q);
      dl = (alh(n) * (1.0 - a2) + alv_use(n) * a2) * q;
      dt1 = (ath1(n) * (1.0 - a2) + atv_use(n) * a2) * q;
      dt2 = (ath2_use(n) * (1.0 - a2) + atv_use(n) * a2) * q;
    }
    d11(n) = dl + dstar;
    d22(n) = dt1 + dstar;
    d33(n) = dt2 + dstar;
    // With diffusion alone the three values are equal, so the tensor has no preferred direction
    // and the angles can stay zero.
    if (disp && q > 0.0) {
      // Rounding may carry the ratio just past 1, where asin would return NaN.
      angle2(n) = std::asin(std::clamp(qz / q, -1.0, 1.0));
      // The azimuth from both horizontal components, so that a velocity with a negative y
      // component turns axis 1 to its own direction rather than to its mirror image.
      angle1(n) = (qx == 0.0 && qy == 0.0) ? 0.0 : std::atan2(qy, qx);
    }
  }
}

double GwtDspType::dispcond_pair(int n, int m, int ipos, const TensorAxes& axes_n) const {
  const ConnectionsType& con = *dis->con;
  // JAS gives both directions of a connection the same index, under which the geometry is stored
  // once.
  const int isym = con.jas(ipos);
  const int ihc = con.ihc(isym);
  double vx = 0.0, vy = 0.0, vz = 0.0;
  dis->connection_normal(n, m, ihc, vx, vy, vz, ipos);
  const double dn = npf_tensor_k_along_axes(d11(n), d22(n), d33(n), axes_n, vx, vy, vz, 1);
  const double dm =
      npf_tensor_k_along_axes(d11(m), d22(m), d33(m), npf_tensor_axes(angle1(m), angle2(m), angle3(m)), vx, vy, vz, 1);
  const double sn = fmi->gwfsat(n), sm = fmi->gwfsat(m);
  double ln = 0.0, lm = 0.0, an = 0.0, am = 0.0;
  if (ihc == 0) {
    ln = sn * (dis->top(n) - dis->bot(n)) / 2.0;
    lm = sm * (dis->top(m) - dis->bot(m)) / 2.0;
    // A vertical face conducts only when cell m is fully saturated, while n may be partly so: sn =
    // 0.5 with sm = 1 gives the whole area, sm = 0.9 gives none.
    const double area = (sn == 0.0 || sm == 0.0 || sm < 1.0) ? 0.0 : con.hwva(isym);
    an = am = area;
  } else {
    // CL1 is the distance on the side of the lower-numbered cell. It belongs to n only because the
    // caller passes m > n.
    ln = con.cl1(isym);
    lm = con.cl2(isym);
    double tn = sn * (dis->top(n) - dis->bot(n));
    double tm = sm * (dis->top(m) - dis->bot(m));
    // For staggered cells only the water within the height shared by both cells counts. With n
    // from 0 to 10 half full and m from 4 to 12 full, the shared height is 4 to 10, so tn = 5 - 4
    // = 1 and tm = 10 - 4 = 6.
    if (ihc == 2) {
      const double top = std::min(dis->top(n), dis->top(m));
      const double bot = std::max(dis->bot(n), dis->bot(m));
      tn = std::max(0.0, std::min(dis->bot(n) + tn, top) - bot);
      tm = std::max(0.0, std::min(dis->bot(m) + tm, top) - bot);
    }
    if (sn != 0.0 && sm != 0.0) {
      an = tn * con.hwva(isym);
      am = tm * con.hwva(isym);
    }
  }
  const double cn = ln > 0.0 ? dn * an / ln : 0.0;
  const double cm = lm > 0.0 ? dm * am / lm : 0.0;
  // The two half cells act in series: cn = 2 and cm = 6 give 12 / 8 = 1.5. If either is zero the
  // face conducts nothing, and the test avoids dividing zero by zero.
  return cn + cm > 0.0 ? cn * cm / (cn + cm) : 0.0;
}

void GwtDspType::dsp_calc_dispcond() {
  const ConnectionsType& con = *dis->con;
  const int nodes = *dis->nodes;
  for (int n = 1; n <= nodes; ++n) {
    // The entries of a dry n keep their old values. This does no harm, because dsp_fc and dsp_cq
    // pass over a connection when either of its cells is dry.
    if (fmi->ibdgwfsat0(n) == 0) continue;
    // The axes of cell n serve each of its faces.
    const TensorAxes axes_n = npf_tensor_axes(angle1(n), angle2(n), angle3(n));
    for (int ipos = con.ia(n) + 1; ipos < con.ia(n + 1); ++ipos) {
      const int m = con.ja(ipos);
      // Each pair is computed once, from its lower-numbered cell, and stored where both directions
      // find it.
      if (m < n) continue;
      const int isym = con.jas(ipos);
      dispcoef(isym) = fmi->ibdgwfsat0(m) == 0 ? 0.0 : dispcond_pair(n, m, ipos, axes_n);
    }
  }
}

void GwtDspType::dsp_fc(int kiter, int nodes, int, int njasln, const Array1<double>& amatsln, const Array1<int>& idxglo,
                        const Array1<double>& rhs, const Array1<double>& cnew) {
  if (*ixt3d != 0) {
    xt3d->xt3d_fc(kiter, njasln, amatsln, idxglo, rhs, cnew);
    return;
  }
  // Every outer iteration: raw 1-based views, without the bounds assertions of the views.
  const ConnectionsType& con = *dis->con;
  const ims::Raw1 ia(con.ia), ja(con.ja), jas(con.jas), isym(con.isym), sat(fmi->ibdgwfsat0), glo(idxglo);
  const ims::Raw1 coef(dispcoef), a(amatsln);
  for (int n = 1; n <= nodes; ++n) {
    if (sat(n) == 0) continue;
    const int idiag = ia(n);
    // Holding the diagonal in a local is sound because this row's inner loop writes only to rows m
    // > n. What lower-numbered rows added to this diagonal is already in memory when it is loaded.
    double diag = a(glo(idiag));  // summed in the same order, kept out of memory until the row ends
    for (int ipos = idiag + 1; ipos < ia(n + 1); ++ipos) {
      const int m = ja(ipos);
      if (m < n || sat(m) == 0) continue;
      const double d = coef(jas(ipos));
      // One visit fills four entries: +d in the off-diagonals of rows n and m, and -d on both
      // diagonals. Each row's additions thus sum to zero, so equal concentrations exchange no
      // mass.
      a(glo(ipos)) += d;
      diag -= d;
      a(glo(isym(ipos))) += d;
      a(glo(ia(m))) -= d;
    }
    a(glo(idiag)) = diag;
  }
}

void GwtDspType::dsp_cq(const Array1<double>& cnew, const Array1<double>& flowja, const std::vector<int>* rows) {
  if (*ixt3d != 0) {
    xt3d->xt3d_flowja(cnew, flowja);
    return;
  }
  const ConnectionsType& con = *dis->con;
  // Unlike the fill, each row forms all its own connections, so that a chosen subset of rows comes
  // out complete. The cost is that each pair is computed twice.
  auto row = [&](int n) {
    if (fmi->ibdgwfsat0(n) == 0) return;
    for (int ipos = con.ia(n) + 1; ipos < con.ia(n + 1); ++ipos) {
      const int m = con.ja(ipos);
      if (fmi->ibdgwfsat0(m) == 0) continue;
      // Positive means mass entering n. With a coefficient of 2, cnew(m) = 5 and cnew(n) = 3, row
      // n receives +4 and row m receives -4. The flux is added, so what FLOWJA already holds is
      // kept.
      flowja(ipos) += dispcoef(con.jas(ipos)) * (cnew(m) - cnew(n));
    }
  };
  if (rows) {
    for (int n : *rows) row(n);
  } else {
    const int nodes = *dis->nodes;
    for (int n = 1; n <= nodes; ++n) row(n);
  }
}

void GwtDspType::dsp_da() {
  flow_changes_ = -1;
  alv_use = ath2_use = atv_use = {};
  // The full-tensor object goes first, since dsp_ad gave it the tensor arrays that npkg_da
  // releases.
  if (xt3d) {
    xt3d->xt3d_da();
    xt3d.reset();
  }
  npkg_da();
}

// ---- the model's phases ---------------------------------------------------------------------

void GwtDspType::npkg_df(const ModelStep& s) {
  dsp_df(*s.dis);
}

void GwtDspType::npkg_ac(const ModelStep& s) {
  dsp_ac(s.moffset, *s.sparse);
}

void GwtDspType::npkg_mc(const ModelStep& s) {
  dsp_mc(s.moffset, s.iasln, s.jasln);
}

void GwtDspType::npkg_ar(const ModelStep& s) {
  // Reads the porosity through mst, which must therefore be set before this phase.
  dsp_ar(s.ibound, mst->porosity);
}

void GwtDspType::npkg_ad(const ModelStep&) {
  dsp_ad();
}

void GwtDspType::npkg_fc(const ModelStep& s) {
  dsp_fc(s.kiter, s.nodes, s.nja, s.njasln, s.amatsln, s.idxglo, s.rhs, s.x);
}

void GwtDspType::npkg_cq(const ModelStep& s) {
  // The row list, when there is one, limits the work to those rows; a null pointer means every
  // row.
  dsp_cq(s.x, s.flowja, s.flow_rows);
}

}  // namespace qv
