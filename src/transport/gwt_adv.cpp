#include "transport/gwt_adv.hpp"

#include <emmintrin.h>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "discretization/dis_base.hpp"
#include "solution/ims_raw_view.hpp"
#include "transport/gwt_fmi.hpp"
#include "utilities/constants.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/names_note.hpp"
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
        sim_store_error(keywords_after_note("SCHEME", {"UPSTREAM", "CENTRAL", "TVD"}));
        parser.parser_store_error_unit();
      }
      unit_write(lst, "    ADVECTION WEIGHTING SCHEME HAS BEEN SET TO: " + rtrim(scheme));
    } else {
      sim_store_error("    Unknown ADVECTION option: " + rtrim(keyword));
      parser.parser_store_keywords_note({"SCHEME"});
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

void GwtAdvType::adv_tvd_check() {
  if (tvd_faces_current_) return;
  const int nodes = *dis->nodes;
  bool same = fmi->flows_kept() && fmi->flow_changes() == tvd_flow_changes_ &&
              tvd_active_.size() == static_cast<std::size_t>(nodes) + 1;
  for (int n = 1; same && n <= nodes; ++n) same = tvd_active_[static_cast<std::size_t>(n)] == (ibound(n) != 0);
  if (same) {
    tvd_faces_current_ = true;
    return;
  }
  adv_tvd_faces();
  tvd_flow_changes_ = fmi->flow_changes();
  tvd_active_.assign(static_cast<std::size_t>(nodes) + 1, 0);
  for (int n = 1; n <= nodes; ++n) tvd_active_[static_cast<std::size_t>(n)] = ibound(n) != 0;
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

// Where the mask is all ones a, elsewhere b.
inline __m128d pick(__m128d mask, __m128d a, __m128d b) {
  return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
}

// Faces are taken in blocks small enough for the fluxes to stay in the first-level cache
// between the arithmetic and the scatter.
constexpr std::size_t kTvdBlock = 256;

// The table's view of a block of faces (pointers at its first face).
struct TvdBlock {
  const int *n, *m, *high;
  const double *q, *e1, *e2;
  TvdBlock from(std::size_t i) const { return {n + i, m + i, high + i, q + i, e1 + i, e2 + i}; }
};

// tvd_term of one face of the table: the same operations in the same order. A face without a
// feeder has the upstream cell for its feeder cell and lengths of 1, so that a steep face forms
// ((cup - cup) / 1) / (diff / 1), a zero quotient whose limiter is never kept: the 0 of
// tvd_term, without a division that can trap.
inline TvdTerm tvd_table_term(const TvdBlock& t, std::size_t i, const double* c) {
  const bool fwd = t.q[i] > 0.0;
  const double cup = c[fwd ? t.m[i] : t.n[i]];
  const double diff = c[fwd ? t.n[i] : t.m[i]] - cup;
  const bool steep = std::fabs(diff) > DPREC;
  const double e1 = steep ? t.e1[i] : 1.0, e2 = steep ? t.e2[i] : 1.0, d = steep ? diff : 1.0;
  const double smooth = masked(((cup - c[t.high[i]]) / e2) / (d / e1), 0 - static_cast<std::uint64_t>(steep));
  const std::uint64_t limited = 0 - static_cast<std::uint64_t>(!(smooth <= 0.0));
  const double s = masked(smooth, limited);
  const double limiter = 2.0 * s / (1.0 + s);
  return {0.5 * limiter * t.q[i] * diff, limited};
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"), always_inline)) inline __m256d pick4(__m256d mask, __m256d a, __m256d b) {
  return _mm256_or_pd(_mm256_and_pd(mask, a), _mm256_andnot_pd(mask, b));
}
// Where the mask is all ones b, elsewhere a: one instruction. Written out because the compiler
// takes the intrinsic apart, with only AVX enabled, into a branch on the sign of each lane,
// which the random flow directions defeat.
__attribute__((target("avx"), always_inline)) inline __m256d blend4(__m256d a, __m256d b, __m256d mask) {
  __m256d r;
  asm("vblendvpd %3, %2, %1, %0" : "=x"(r) : "x"(a), "x"(b), "x"(mask));
  return r;
}
__attribute__((target("avx"), always_inline)) inline __m256d gather4(const double* c, const int* ix) {
  return _mm256_set_pd(c[ix[3]], c[ix[2]], c[ix[1]], c[ix[0]]);
}

// tvd_block2 four faces to a register, where the processor has 256-bit registers (its divider,
// which bounds the kernel, then takes four quotients at the rate of two): each lane does the
// operations of the two-lane code in its order, with the same comparisons (ordered signalling
// "greater than", unordered signalling "not less or equal"). Returns the faces done, a
// multiple of 4; the caller does the rest.
__attribute__((target("avx"))) std::size_t tvd_block4(const TvdBlock& block, std::size_t k, const double* c, double* f,
                                                      double* g) {
  // A copy whose pointers stay in registers: the stores of the fluxes may alias anything.
  const TvdBlock t = block;
  const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0), two = _mm256_set1_pd(2.0);
  const __m256d half = _mm256_set1_pd(0.5), prec = _mm256_set1_pd(DPREC), sign = _mm256_set1_pd(-0.0);
  std::size_t i = 0;
  for (; i + 4 <= k; i += 4) {
    // Upstream m where q > 0, else n (also for -0 and NaN): a selection of the two loads.
    const __m256d q = _mm256_loadu_pd(t.q + i);
    const __m256d cn = gather4(c, t.n + i), cm = gather4(c, t.m + i);
    const __m256d fwd = _mm256_cmp_pd(q, zero, _CMP_GT_OS);
    const __m256d cup = blend4(cn, cm, fwd);
    const __m256d chigh = gather4(c, t.high + i);
    const __m256d diff = _mm256_sub_pd(blend4(cm, cn, fwd), cup);
    const __m256d steep = _mm256_cmp_pd(_mm256_andnot_pd(sign, diff), prec, _CMP_GT_OS);
    const __m256d e1 = pick4(steep, _mm256_loadu_pd(t.e1 + i), one);
    const __m256d e2 = pick4(steep, _mm256_loadu_pd(t.e2 + i), one);
    const __m256d d = pick4(steep, diff, one);
    const __m256d smooth =
        _mm256_and_pd(_mm256_div_pd(_mm256_div_pd(_mm256_sub_pd(cup, chigh), e2), _mm256_div_pd(d, e1)), steep);
    const __m256d keep = _mm256_cmp_pd(smooth, zero, _CMP_NLE_US);  // !(smooth <= 0.0)
    const __m256d s = _mm256_and_pd(smooth, keep);
    const __m256d limiter = _mm256_div_pd(_mm256_mul_pd(two, s), _mm256_add_pd(one, s));
    const __m256d raw = _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(half, limiter), q), diff);
    _mm256_storeu_pd(f + i, _mm256_and_pd(raw, keep));
    if (g) _mm256_storeu_pd(g + i, _mm256_and_pd(_mm256_xor_pd(raw, sign), keep));
  }
  _mm256_zeroupper();
  return i;
}

bool tvd_has_avx() {
  static const bool avx = __builtin_cpu_supports("avx");
  return avx;
}
#endif

// The corrections of the k faces of a block, two faces per register: each lane does tvd_term's
// operations in tvd_term's order, and a packed operation rounds each lane as the scalar one
// does, so every value is tvd_term's to the bit. The divisions of two faces then share one
// pass of the divider. f gets tvd_term's masked raw (tvd_flux's value, the correction of row
// n) and g, when given, its masked -raw (the correction seen from row m).
void tvd_block2(const TvdBlock& block, std::size_t k, const double* c, double* f, double* g) {
  const TvdBlock t = block;  // pointers in registers, as in tvd_block4
  const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0), two = _mm_set1_pd(2.0);
  const __m128d half = _mm_set1_pd(0.5), prec = _mm_set1_pd(DPREC), sign = _mm_set1_pd(-0.0);
  std::size_t i = 0;
  for (; i + 2 <= k; i += 2) {
    const __m128d q = _mm_loadu_pd(t.q + i);
    // Upstream m where q > 0, else n: the two loads swapped by bits.
    const __m128d cn = _mm_set_pd(c[t.n[i + 1]], c[t.n[i]]), cm = _mm_set_pd(c[t.m[i + 1]], c[t.m[i]]);
    const __m128d swap = _mm_and_pd(_mm_xor_pd(cn, cm), _mm_cmpgt_pd(q, zero));
    const __m128d cup = _mm_xor_pd(cn, swap);
    const __m128d chigh = _mm_set_pd(c[t.high[i + 1]], c[t.high[i]]);
    const __m128d diff = _mm_sub_pd(_mm_xor_pd(cm, swap), cup);
    const __m128d steep = _mm_cmpgt_pd(_mm_andnot_pd(sign, diff), prec);
    const __m128d e1 = pick(steep, _mm_loadu_pd(t.e1 + i), one);
    const __m128d e2 = pick(steep, _mm_loadu_pd(t.e2 + i), one);
    const __m128d d = pick(steep, diff, one);
    const __m128d smooth = _mm_and_pd(_mm_div_pd(_mm_div_pd(_mm_sub_pd(cup, chigh), e2), _mm_div_pd(d, e1)), steep);
    const __m128d keep = _mm_cmpnle_pd(smooth, zero);  // !(smooth <= 0.0)
    const __m128d s = _mm_and_pd(smooth, keep);
    const __m128d limiter = _mm_div_pd(_mm_mul_pd(two, s), _mm_add_pd(one, s));
    const __m128d raw = _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(half, limiter), q), diff);
    const __m128d flux = _mm_and_pd(raw, keep);
    _mm_storeu_pd(f + i, flux);
    if (g) _mm_storeu_pd(g + i, _mm_and_pd(_mm_xor_pd(raw, sign), keep));
  }
  for (; i < k; ++i) {
    const TvdTerm r = tvd_table_term(t, i, c);
    f[i] = masked(r.raw, r.keep);
    if (g) g[i] = masked(-r.raw, r.keep);
  }
}

// The corrections of the k faces of a block into f (and their negatives into g when given).
void tvd_block(const TvdBlock& t, std::size_t k, const double* c, double* f, double* g) {
  std::size_t done = 0;
#if defined(__x86_64__) || defined(__i386__)
  if (tvd_has_avx()) done = tvd_block4(t, k, c, f, g);
#endif
  if (done == k) return;
  tvd_block2(t.from(done), k - done, c, f + done, g ? g + done : nullptr);
}

}  // namespace

void GwtAdvType::adv_fc_tvd(const Array1<double>& cnew, const Array1<double>& rhs) {
  adv_tvd_check();
  const double* c = cnew.data() - 1;  // 1-based, as the cell numbers of the table
  double* r = rhs.data() - 1;
  const std::size_t nfaces = tvd_.n.size();
  const TvdBlock faces{tvd_.n.data(), tvd_.m.data(), tvd_.high.data(), tvd_.q.data(), tvd_.e1.data(), tvd_.e2.data()};
  const int *fn = faces.n, *fm = faces.m;
  double f[kTvdBlock];
  // Row n's own sum stays in a register while its faces come one after the other (no other
  // face of the row touches it: m > n); each cell still takes its terms in face order.
  int row = nfaces > 0 ? fn[0] : 0;
  double sum = nfaces > 0 ? r[row] : 0.0;
  for (std::size_t b = 0; b < nfaces; b += kTvdBlock) {
    const std::size_t k = std::min(kTvdBlock, nfaces - b);
    tvd_block(faces.from(b), k, c, f, nullptr);
    // The block's n and m are still in the first-level cache from the arithmetic.
    for (std::size_t j = 0; j < k; ++j) {
      const int n = fn[b + j];
      if (n != row) {
        r[row] = sum;
        row = n;
        sum = r[n];
      }
      sum -= f[j];
      r[fm[b + j]] += f[j];
    }
  }
  if (nfaces > 0) r[row] = sum;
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
      const bool fwd = q(ipos) > 0.0;
      const int iup = fwd ? m : n;
      const int feeder = feeders[iup];
      fn[i] = n;
      fm[i] = m;
      fp[i] = ipos;
      fq[i] = q(ipos);
      fh[i] = feeder == 0 ? iup : ja(feeder);
      fe1[i] = feeder == 0 ? 1.0 : cl1(jas(ipos)) + cl2(jas(ipos));
      fe2[i] = feeder == 0 ? 1.0 : cl1(jas(feeder)) + cl2(jas(feeder));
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

void GwtAdvType::adv_cq(const Array1<double>& cnew, const Array1<double>& flowja, const std::vector<int>* rows) {
  const ConnectionsType& con = *dis->con;
  const ims::Raw1 ia(con.ia), ja(con.ja), active(ibound);
  const ims::Raw1 q(fmi->gwfflowja), c(cnew), out(flowja);
  const int scheme = *iadvwt;
  auto row = [&](int n) {
    if (active(n) == 0) return;
    for (int ipos = ia(n) + 1; ipos < ia(n + 1); ++ipos) {
      const int m = ja(ipos);
      if (active(m) == 0) continue;
      const double qnm = q(ipos);
      // Upstream: adv_weight's 0 or 1 from a comparison, without a branch (as in adv_fc).
      const double omega = scheme != 1 ? static_cast<double>(!(qnm > 0.0)) : adv_weight(scheme, ipos, n, m, qnm);
      out(ipos) += qnm * (omega * c(n) + (1.0 - omega) * c(m));
    }
  };
  if (rows) {
    for (int n : *rows) row(n);
  } else {
    const int nodes = *dis->nodes;
    for (int n = 1; n <= nodes; ++n) row(n);
  }
  if (*iadvwt == 2) adv_cq_tvd(cnew, flowja, rows);
}

void GwtAdvType::adv_cq_tvd(const Array1<double>& cnew, const Array1<double>& flowja, const std::vector<int>* rows) {
  const ConnectionsType& con = *dis->con;
  const ims::Raw1 ia(con.ia), ja(con.ja), jas(con.jas), isym(con.isym), active(ibound);
  const ims::Raw1 q(fmi->gwfflowja), out(flowja), cl1(con.cl1), cl2(con.cl2);
  adv_tvd_check();
  const double* c = cnew.data() - 1;
  const std::size_t nfaces = tvd_.n.size();
  const TvdBlock faces{tvd_.n.data(), tvd_.m.data(), tvd_.high.data(), tvd_.q.data(), tvd_.e1.data(), tvd_.e2.data()};
  const int *fn = faces.n, *fm = faces.m, *fp = tvd_.pos.data();
  const double* fq = faces.q;
  // Face i's term in row m, whose correction g is the exact negative of row n's.
  auto row_m_term = [&](std::size_t i, double g) {
    const int n = fn[i], m = fm[i], jpos = isym(fp[i]);
    const double qnm = fq[i];
    // Seen from row m the face has the same upstream cell, feeder and lengths and the flow
    // of opposite sign: the flux is the exact negative.
    if (qnm != 0.0 && q(jpos) == -qnm) return g;
    // A flow of 0, or two rows that do not balance: the row's own upstream cell and feeder.
    const int feeder = feeders_[static_cast<std::size_t>(q(jpos) > 0.0 ? n : m)];
    const int fed = feeder != 0 ? feeder : jpos;  // a stand-in position where none feeds
    const double elupdn2 = cl1(jas(fed)) + cl2(jas(fed));
    return tvd_flux_masked(q(jpos), m, n, feeder != 0 ? ja(feeder) : 0, cl1(jas(jpos)) + cl2(jas(jpos)), elupdn2, c);
  };
  if (rows) {
    // Each position of the rows asked for takes the term the pass over every face gives it.
    for (int r : *rows) {
      if (active(r) == 0) continue;
      double f = 0.0, g = 0.0;
      // The faces of row r's upper columns: the table's faces of row r, in position order.
      for (std::size_t i = static_cast<std::size_t>(std::lower_bound(fn, fn + nfaces, r) - fn);
           i < nfaces && fn[i] == r; ++i) {
        tvd_block(faces.from(i), 1, c, &f, &g);
        out(fp[i]) += f;
      }
      // Its lower columns: faces of the neighbours' rows, found by their position there.
      for (int ipos = ia(r) + 1; ipos < ia(r + 1); ++ipos) {
        if (ja(ipos) >= r || active(ja(ipos)) == 0) continue;
        const int* at = std::lower_bound(fp, fp + nfaces, isym(ipos));
        if (at == fp + nfaces || *at != isym(ipos)) continue;
        const std::size_t i = static_cast<std::size_t>(at - fp);
        tvd_block(faces.from(i), 1, c, &f, &g);
        out(ipos) += row_m_term(i, g);
      }
    }
    return;
  }
  double f[kTvdBlock], g[kTvdBlock];
  for (std::size_t b = 0; b < nfaces; b += kTvdBlock) {
    const std::size_t k = std::min(kTvdBlock, nfaces - b);
    tvd_block(faces.from(b), k, c, f, g);
    for (std::size_t j = 0; j < k; ++j) {
      const std::size_t i = b + j;
      out(fp[i]) += f[j];
      out(isym(fp[i])) += row_m_term(i, g[j]);
    }
  }
}

void GwtAdvType::adv_da() {
  ibound = {};
  fmi = nullptr;
  std::vector<int>().swap(feeders_);
  tvd_ = {};
  tvd_faces_current_ = false;
  tvd_flow_changes_ = -1;
  std::vector<char>().swap(tvd_active_);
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
  adv_cq(s.x, s.flowja, s.flow_rows);
}

}  // namespace qv
