#include "transport/gwt_adv.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "discretization/dis_base.hpp"
#include "solution/ims_raw_view.hpp"
#include "transport/gwt_fmi.hpp"
#include "utilities/constants.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

void adv_cr(std::unique_ptr<GwtAdvType>& adv, std::string_view name_model, int inunit, int iout, GwtFmiType* fmi) {
  npkg_make(adv, name_model, "ADV", inunit, iout).fmi = fmi;
}

void GwtAdvType::npkg_allocate_scalars() {
  NumericalPackageType::npkg_allocate_scalars();
  *iasym = 1;
}

PackageScalars GwtAdvType::npkg_scalars() {
  return {{iadvwt, "IADVWT"}};
}

void GwtAdvType::adv_ar(DisBaseType& dis_in, const Array1<int>& ibound_in) {
  unit_write(*iout, " ");
  unit_write(*iout, " ADV-- ADVECTION PACKAGE, VERSION 1, 8/25/2017 INPUT READ FROM UNIT " + itoa(*inunit));
  unit_write(*iout, "");
  dis = &dis_in;
  ibound = ibound_in;
  adv_read_options();
}

void GwtAdvType::adv_read_options() {
  if (!npkg_open_options("ADVECTION")) return;
  const int lst = *iout;
  std::string keyword;
  while (parser.parser_next_keyword(keyword)) {
    if (keyword == "SCHEME") {
      std::string scheme;
      parser.parser_get_string_caps(scheme);
      if (scheme == "UPSTREAM") {
        *iadvwt = 0;
        *iasym = 1;
      } else if (scheme == "CENTRAL") {
        *iadvwt = 1;
      } else if (scheme == "TVD") {
        *iadvwt = 2;
      } else {
        sim_store_error("    ERROR. UNKNOWN SCHEME: " + rtrim(scheme));
        sim_store_error("    SCHEME MUST BE \"UPSTREAM\", \"CENTRAL\" OR \"TVD\"");
        parser.parser_store_error_unit();
      }
      unit_write(lst, "    ADVECTION WEIGHTING SCHEME HAS BEEN SET TO: " + rtrim(scheme));
    } else {
      sim_store_error("    Unknown ADVECTION option: " + rtrim(keyword));
      parser.parser_store_error_unit();
    }
  }
  if (*iadvwt != 1) {
    *iasym = 1;
    unit_write(lst, " SELECTED ADVECTION SCHEME RESULTS IN AN ASYMMETRIC MATRIX.");
  }
  unit_write(lst, " END OF ADVECTION OPTIONS");
}

double GwtAdvType::adv_weight(int iadvwt_in, int ipos, int n, int m, double qnm) const {
  if (iadvwt_in != 1) return qnm > 0.0 ? 0.0 : 1.0;
  const ConnectionsType& con = *dis->con;
  const int isympos = con.jas(ipos);
  if (con.ihc(isympos) != 0) {
    const double cl1 = con.cl1(isympos), cl2 = con.cl2(isympos);
    return n < m ? cl2 / (cl1 + cl2) : cl1 / (cl1 + cl2);
  }
  const double hn = 0.5 * (dis->top(n) - dis->bot(n));
  const double hm = 0.5 * (dis->top(m) - dis->bot(m));
  return hm / (hn + hm);
}

void GwtAdvType::adv_fc(int nodes, const Array1<double>& amatsln, const Array1<int>& idxglo, const Array1<double>& cnew,
                        const Array1<double>& rhs) {
  // Every outer iteration: raw 1-based views, without the bounds assertions of the views.
  const ConnectionsType& con = *dis->con;
  const ims::Raw1 ia(con.ia), ja(con.ja), active(ibound), glo(idxglo);
  const ims::Raw1 q(fmi->gwfflowja), a(amatsln);
  const int scheme = *iadvwt;
  for (int n = 1; n <= nodes; ++n) {
    if (active(n) == 0) continue;
    const int idiag = ia(n);
    double diag = a(glo(idiag));  // summed in the same order, kept out of memory until the row ends
    for (int ipos = idiag + 1; ipos < ia(n + 1); ++ipos) {
      const int m = ja(ipos);
      if (active(m) == 0) continue;
      const double qnm = q(ipos);
      // Upstream: 0 or 1 from a comparison, without a branch the random flow directions defeat.
      const double omega = scheme != 1 ? static_cast<double>(!(qnm > 0.0)) : adv_weight(scheme, ipos, n, m, qnm);
      a(glo(ipos)) += qnm * (1.0 - omega);
      diag += qnm * omega;
    }
    a(glo(idiag)) = diag;
  }
  if (scheme == 2) adv_fc_tvd(cnew, rhs);
}

void GwtAdvType::adv_ad() {
  tvd_faces_current_ = false;
}

double GwtAdvType::tvd_flux(double qnm, int n, int m, int ihigh, double elupdn, double elupdn2, const double* c) {
  if (ihigh == 0) return 0.0;
  const int iup = qnm > 0.0 ? m : n;
  const int idn = qnm > 0.0 ? n : m;
  const double diff = c[idn] - c[iup];
  double smooth = 0.0;
  if (std::fabs(diff) > DPREC) smooth = ((c[iup] - c[ihigh]) / elupdn2) / (diff / elupdn);
  if (smooth <= 0.0) return 0.0;
  const double limiter = 2.0 * smooth / (1.0 + smooth);
  return 0.5 * limiter * qnm * diff;
}

namespace {

// A double where the mask is all ones, +0 where it is none.
inline double masked(double v, std::uint64_t mask) {
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(v) & mask);
}

// GwtAdvType::tvd_flux without its branches, which the random flow directions and
// concentrations defeat in the loops over every face: every quotient is formed, from stand-in
// operands (1, or the upstream cell for a missing feeder) where tvd_flux forms none, so that no
// division can trap, and masks then keep tvd_flux's own results: the same arithmetic wherever
// tvd_flux does it.
struct TvdTerm {
  double raw;          // 0.5 * limiter * qnm * diff, whatever the limiter
  std::uint64_t keep;  // all ones where tvd_flux returns raw, none where it returns 0
};

inline TvdTerm tvd_term(double qnm, int n, int m, int high, double elupdn, double elupdn2, const double* c) {
  const bool fwd = qnm > 0.0;
  const int iup = fwd ? m : n;
  const int idn = fwd ? n : m;
  const double cup = c[iup];
  const double diff = c[idn] - cup;
  const bool steep = std::fabs(diff) > DPREC && high != 0;
  const double chigh = c[high != 0 ? high : iup];
  const double e1 = steep ? elupdn : 1.0, e2 = steep ? elupdn2 : 1.0, d = steep ? diff : 1.0;
  const double smooth = masked(((cup - chigh) / e2) / (d / e1), 0 - static_cast<std::uint64_t>(steep));
  const std::uint64_t limited = 0 - static_cast<std::uint64_t>(!(smooth <= 0.0));
  const double s = masked(smooth, limited);
  const double limiter = 2.0 * s / (1.0 + s);
  return {0.5 * limiter * qnm * diff, limited};
}

inline double tvd_flux_masked(double qnm, int n, int m, int high, double elupdn, double elupdn2, const double* c) {
  const TvdTerm t = tvd_term(qnm, n, m, high, elupdn, elupdn2, c);
  return masked(t.raw, t.keep);
}

}  // namespace

void GwtAdvType::adv_fc_tvd(const Array1<double>& cnew, const Array1<double>& rhs) {
  if (!tvd_faces_current_) adv_tvd_faces();
  const double* c = cnew.data() - 1;  // 1-based, as the cell numbers of the table
  double* r = rhs.data() - 1;
  const std::size_t nfaces = tvd_.n.size();
  const int *fn = tvd_.n.data(), *fm = tvd_.m.data(), *fh = tvd_.high.data();
  const double *fq = tvd_.q.data(), *fe1 = tvd_.e1.data(), *fe2 = tvd_.e2.data();
  for (std::size_t i = 0; i < nfaces; ++i) {
    const int n = fn[i], m = fm[i];
    const double f = tvd_flux_masked(fq[i], n, m, fh[i], fe1[i], fe2[i], c);
    r[n] -= f;
    r[m] += f;
  }
}

void GwtAdvType::adv_tvd_faces() {
  const ConnectionsType& con = *dis->con;
  const ims::Raw1 ia(con.ia), ja(con.ja), jas(con.jas), active(ibound);
  const ims::Raw1 q(fmi->gwfflowja), cl1(con.cl1), cl2(con.cl2);
  const int nodes = *dis->nodes;
  adv_tvd_feeders();
  std::size_t nfaces = 0;
  for (int n = 1; n <= nodes; ++n) {
    if (active(n) == 0) continue;
    for (int ipos = ia(n) + 1; ipos < ia(n + 1); ++ipos)
      if (ja(ipos) > n && active(ja(ipos)) != 0) ++nfaces;
  }
  for (auto* v : {&tvd_.n, &tvd_.m, &tvd_.pos, &tvd_.high}) v->resize(nfaces);
  for (auto* v : {&tvd_.q, &tvd_.e1, &tvd_.e2}) v->resize(nfaces);
  int *fn = tvd_.n.data(), *fm = tvd_.m.data(), *fp = tvd_.pos.data(), *fh = tvd_.high.data();
  double *fq = tvd_.q.data(), *fe1 = tvd_.e1.data(), *fe2 = tvd_.e2.data();
  const int* feeders = feeders_.data();
  std::size_t i = 0;
  for (int n = 1; n <= nodes; ++n) {
    if (active(n) == 0) continue;
    for (int ipos = ia(n) + 1; ipos < ia(n + 1); ++ipos) {
      const int m = ja(ipos);
      if (m <= n || active(m) == 0) continue;
      const int feeder = feeders[q(ipos) > 0.0 ? m : n];
      fn[i] = n;
      fm[i] = m;
      fp[i] = ipos;
      fq[i] = q(ipos);
      fe1[i] = cl1(jas(ipos)) + cl2(jas(ipos));
      fh[i] = feeder == 0 ? 0 : ja(feeder);
      fe2[i] = feeder == 0 ? 0.0 : cl1(jas(feeder)) + cl2(jas(feeder));
      ++i;
    }
  }
  tvd_faces_current_ = true;
}

int GwtAdvType::adv_tvd_feeder(int n) const {
  const ConnectionsType& con = *dis->con;
  const ims::Raw1 ia(con.ia), ja(con.ja), active(ibound);
  const ims::Raw1 q(fmi->gwfflowja);
  double qmax = 0.0;
  int feeder = 0;
  for (int j = ia(n) + 1; j < ia(n + 1); ++j) {
    if (active(ja(j)) == 0) continue;
    if (q(j) > qmax) {
      qmax = q(j);
      feeder = j;
    }
  }
  return feeder;
}

void GwtAdvType::adv_tvd_feeders() {
  const int nodes = *dis->nodes;
  feeders_.assign(static_cast<std::size_t>(nodes) + 1, 0);
  for (int n = 1; n <= nodes; ++n)
    if (ibound(n) != 0) feeders_[static_cast<std::size_t>(n)] = adv_tvd_feeder(n);
}

double GwtAdvType::adv_qtvd(int n, int m, int ipos, const Array1<double>& cnew) const {
  return adv_qtvd_fed(n, m, ipos, adv_tvd_feeder(fmi->gwfflowja(ipos) > 0.0 ? m : n), cnew);
}

double GwtAdvType::adv_qtvd_fed(int n, int m, int ipos, int feeder, const Array1<double>& cnew) const {
  if (feeder == 0) return 0.0;
  const ConnectionsType& con = *dis->con;
  const ims::Raw1 ja(con.ja), jas(con.jas);
  const ims::Raw1 cl1(con.cl1), cl2(con.cl2);
  const double elupdn = cl1(jas(ipos)) + cl2(jas(ipos));
  const double elupdn2 = cl1(jas(feeder)) + cl2(jas(feeder));
  return tvd_flux(fmi->gwfflowja.data()[ipos - 1], n, m, ja(feeder), elupdn, elupdn2, cnew.data() - 1);
}

void GwtAdvType::adv_cq(const Array1<double>& cnew, const Array1<double>& flowja) {
  const ConnectionsType& con = *dis->con;
  const Array1<double>& q = fmi->gwfflowja;
  const int nodes = *dis->nodes;
  for (int n = 1; n <= nodes; ++n) {
    if (ibound(n) == 0) continue;
    for (int ipos = con.ia(n) + 1; ipos < con.ia(n + 1); ++ipos) {
      const int m = con.ja(ipos);
      if (ibound(m) == 0) continue;
      const double qnm = q(ipos);
      const double omega = adv_weight(*iadvwt, ipos, n, m, qnm);
      flowja(ipos) += qnm * (omega * cnew(n) + (1.0 - omega) * cnew(m));
    }
  }
  if (*iadvwt == 2) adv_cq_tvd(cnew, flowja);
}

void GwtAdvType::adv_cq_tvd(const Array1<double>& cnew, const Array1<double>& flowja) {
  const ConnectionsType& con = *dis->con;
  const ims::Raw1 ja(con.ja), jas(con.jas), isym(con.isym);
  const ims::Raw1 q(fmi->gwfflowja), out(flowja), cl1(con.cl1), cl2(con.cl2);
  if (!tvd_faces_current_) adv_tvd_faces();
  const double* c = cnew.data() - 1;
  const std::size_t nfaces = tvd_.n.size();
  for (std::size_t i = 0; i < nfaces; ++i) {
    const int n = tvd_.n[i], m = tvd_.m[i], ipos = tvd_.pos[i], jpos = isym(ipos);
    const double qnm = tvd_.q[i];
    const TvdTerm t = tvd_term(qnm, n, m, tvd_.high[i], tvd_.e1[i], tvd_.e2[i], c);
    out(ipos) += masked(t.raw, t.keep);
    if (qnm != 0.0 && q(jpos) == -qnm) {
      // Seen from row m the face has the same upstream cell, feeder and lengths and the flow
      // of opposite sign: the flux is the exact negative.
      out(jpos) += masked(-t.raw, t.keep);
    } else {
      // A flow of 0, or two rows that do not balance: the row's own upstream cell and feeder.
      const int feeder = feeders_[static_cast<std::size_t>(q(jpos) > 0.0 ? n : m)];
      const int fed = feeder != 0 ? feeder : jpos;  // a stand-in position where none feeds
      const double elupdn2 = cl1(jas(fed)) + cl2(jas(fed));
      out(jpos) +=
          tvd_flux_masked(q(jpos), m, n, feeder != 0 ? ja(feeder) : 0, cl1(jas(jpos)) + cl2(jas(jpos)), elupdn2, c);
    }
  }
}

void GwtAdvType::adv_da() {
  ibound = {};
  fmi = nullptr;
  std::vector<int>().swap(feeders_);
  tvd_ = {};
  tvd_faces_current_ = false;
  npkg_da();
}

// ---- the model's phases ---------------------------------------------------------------------

void GwtAdvType::npkg_ar(const ModelStep& s) {
  adv_ar(*s.dis, s.ibound);
}

void GwtAdvType::npkg_ad(const ModelStep&) {
  adv_ad();
}

void GwtAdvType::npkg_fc(const ModelStep& s) {
  // A kept fill lacks only the TVD correction, which follows the concentrations of the iterate.
  if (s.kept_fill != 0) {
    if (*iadvwt == 2) adv_fc_tvd(s.x, s.rhs);
    return;
  }
  adv_fc(s.nodes, s.amatsln, s.idxglo, s.x, s.rhs);
}

void GwtAdvType::npkg_cq(const ModelStep& s) {
  adv_cq(s.x, s.flowja);
}

}  // namespace qv
