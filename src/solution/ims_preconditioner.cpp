#include "solution/ims_preconditioner.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "solution/ims_raw_view.hpp"
#include "utilities/general.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

using ims::Raw1;

void ims_row_lists(int neq, int nja, const Array1<int>& ia_, const Array1<int>& ja_, const Array1<int>& iapc_,
                   const Array1<int>& japc_) {
  Raw1<int> ia(ia_), ja(ja_), iapc(iapc_), japc(japc_);
  int pos = neq + 1;
  for (int i = 1; i <= neq; ++i) {
    iapc(i) = pos;
    const int first = pos;
    for (int k = ia(i); k < ia(i + 1); ++k) {
      const int j = ja(k);
      if (j == i || pos > nja) continue;
      // Insert in ascending order (the row is short; the result is that of an exchange sort).
      int p = pos++;
      while (p > first && japc(p - 1) > j) {
        japc(p) = japc(p - 1);
        --p;
      }
      japc(p) = j;
    }
  }
  iapc(neq + 1) = nja + 1;
  for (int i = 1; i <= neq; ++i) {
    japc(i) = iapc(i + 1);
    for (int k = iapc(i); k < iapc(i + 1); ++k) {
      if (japc(k) > i) {
        japc(i) = k;
        break;
      }
    }
  }
}

namespace {

// Clears the work row of an ILU0 factorization and its column marks.
inline void ilu0_clear_work(int neq, Raw1<int> iw, Raw1<double> w) {
  for (int i = 1; i <= neq; ++i) {
    iw(i) = 0;
    w(i) = 0.0;
  }
}

// Adds row j of A to the work row w of an ILU0 factorization and marks its columns in iw.
inline void ilu0_scatter_row(int j, Raw1<double> a, Raw1<int> ia, Raw1<int> ja, Raw1<int> iw, Raw1<double> w) {
  for (int k = ia(j); k < ia(j + 1); ++k) {
    const int c = ja(k);
    w(c) += a(k);
    iw(c) = 1;
  }
}

// Moves the work row's entries of columns cols(k), k0 <= k < k1, to vals(k), clearing them.
inline void ilu0_gather(int k0, int k1, Raw1<int> cols, Raw1<double> vals, Raw1<int> iw, Raw1<double> w) {
  for (int k = k0; k < k1; ++k) {
    const int c = cols(k);
    vals(k) = w(c);
    w(c) = 0.0;
    iw(c) = 0;
  }
}

// Eliminates v g at column m of the work row: from the entry where m is in the row's pattern,
// into the sum of dropped terms where it is not.
inline void ilu0_eliminate(int m, double v, double g, Raw1<int> iw, Raw1<double> w, double& dropped) {
  if (iw(m) == 1) {
    w(m) -= v * g;
  } else {
    dropped += v * g;
  }
}

// The pivot of ILU0 row j from its eliminated diagonal wj = w(j) and the sum of its dropped
// terms, stored as its reciprocal in piv(j), the diagonal then cleared from the work row. A
// pivot that is zero or of the other sign than wj fails (false, nothing stored) unless ipcflag
// (2 and above) lets a small one of wj's sign stand in.
inline bool ilu0_take_pivot(int j, double dropped, double relax, double delta, int ipcflag, Raw1<double> piv,
                            Raw1<int> iw, Raw1<double> w) {
  const double wj = w(j);
  double f = (1.0 + delta) * wj - relax * dropped;
  const bool bad = f == 0.0 || (f < 0.0 && wj > 0.0) || (f >= 0.0 && wj < 0.0);
  if (bad) {
    if (ipcflag < 2) return false;
    f = wj < 0.0 ? -1.0e-6 : 1.0e-6;
  }
  piv(j) = 1.0 / f;
  iw(j) = 0;
  w(j) = 0.0;
  return true;
}

}  // namespace

int ims_pc_ilu0(int /*nja*/, int neq, const Array1<double>& a_, const Array1<int>& ia_, const Array1<int>& ja_,
                const Array1<double>& apc_, const Array1<int>& iapc_, const Array1<int>& japc_, const Array1<int>& iw_,
                const Array1<double>& w_, double relax, int& ipcflag, double delta) {
  Raw1<double> a(a_), apc(apc_), w(w_);
  Raw1<int> ia(ia_), ja(ja_), iapc(iapc_), japc(japc_), iw(iw_);
  ilu0_clear_work(neq, iw, w);
  for (int j = 1; j <= neq; ++j) {
    ilu0_scatter_row(j, a, ia, ja, iw, w);
    double dropped = 0.0;
    for (int k = iapc(j); k < japc(j); ++k) {
      const int r = japc(k);
      const double g = w(r) * apc(r);
      w(r) = g;
      for (int l = japc(r); l < iapc(r + 1); ++l) ilu0_eliminate(japc(l), apc(l), g, iw, w, dropped);
    }
    if (!ilu0_take_pivot(j, dropped, relax, delta, ipcflag, apc, iw, w)) {
      ipcflag = 0;
      return j;
    }
    ilu0_gather(iapc(j), iapc(j + 1), japc, apc, iw, w);
  }
  ipcflag = 0;
  return 0;
}

namespace {

// The two ILU0 substitutions over 0-based loops of the 1-based positions and columns: row i's
// off-diagonal entries of a triangle are v[k], columns c[k], for start[i]-1 <= k < end[i]-1.
// Each row waits on the row solved just before it, so that neighbour's term is subtracted last,
// from a register, and going back it is scaled by the pivot on its own, pivot*(t - u*z) as
// pivot*t - (pivot*u)*z: the chain from row to row is then one product and one difference each
// way. The other terms keep their stored order. The factor streams are asked for ahead.

// z(i) = r(i) - sum of L(i,c) z(c); column i-1, when present, is the last entry of row i.
void forward_substitution(int neq, const int* start, const int* end, const double* v, const int* c, const double* r,
                          double* z) {
  double prev = 0.0;
  for (int i = 0; i < neq; ++i) {
    const double t = ims_ilu0_forward_row(i, start, end, v, c, r[i], z, prev);
    z[i] = t;
    prev = t;
  }
}

// z(i) = (z(i) - sum of U(i,c) z(c)) * pivot(i); column i+1, when present, is the first entry of
// row i (NextFirst) or its last.
template <bool NextFirst>
void back_substitution(int neq, const int* start, const int* end, const double* v, const int* c, const double* pivot,
                       double* z) {
  double next = 0.0;
  for (int i = neq - 1; i >= 0; --i) {
    double t = z[i];
    const int k0 = start[i] - 1, k1 = end[i] - 1;
    ims::prefetch(v + k0, -ims::PREFETCH_AHEAD);
    ims::prefetch(c + k0, -ims::PREFETCH_AHEAD);
    ims::prefetch(pivot + i, -ims::PREFETCH_AHEAD);
    const int kn = NextFirst ? k0 : k1 - 1;  // where the next row's entry would stand
    const bool chained = k1 > k0 && c[kn] == i + 2;
    const int kbeg = chained && NextFirst ? k0 + 1 : k0;
    const int kend = chained && !NextFirst ? k1 - 1 : k1;
    for (int k = kbeg; k < kend; ++k) t -= v[k] * z[c[k] - 1];
    const double pv = pivot[i];
    t = chained ? pv * t - (pv * v[kn]) * next : pv * t;
    z[i] = t;
    next = t;
  }
}

}  // namespace

void ims_pc_ilu0_apply(int /*nja*/, int neq, const Array1<double>& apc_, const Array1<int>& iapc_,
                       const Array1<int>& japc_, const Array1<double>& r_, const Array1<double>& z_) {
  const double* apc = apc_.data();
  const int* iapc = iapc_.data();
  const int* japc = japc_.data();
  // Row i's L entries stand from IAPC(i) to JAPC(i)-1, its U entries from JAPC(i) to IAPC(i+1)-1.
  forward_substitution(neq, iapc, japc, apc, japc, r_.data(), z_.data());
  back_substitution<true>(neq, japc, iapc + 1, apc, japc, apc, z_.data());
}

void ims_ilu0_split_sizes(int neq, const Array1<int>& iapc_, const Array1<int>& japc_, int& nl, int& nu) {
  Raw1<int> iapc(iapc_), japc(japc_);
  nl = 0;
  nu = 0;
  for (int i = 1; i <= neq; ++i) {
    nl += japc(i) - iapc(i);
    nu += iapc(i + 1) - japc(i);
  }
}

namespace {

// Visits the entries of the ILU0 pattern in split order: lower(k, kl) for each lower entry and
// upper(k, ku) for each upper entry (k its position in APC/JAPC, kl/ku in the split parts),
// then row_end(i, kl, ku) with the positions where row i+1 starts.
template <class Lower, class Upper, class RowEnd>
void for_split_entries(int neq, const Array1<int>& iapc_, const Array1<int>& japc_, Lower&& lower, Upper&& upper,
                       RowEnd&& row_end) {
  Raw1<int> iapc(iapc_), japc(japc_);
  int kl = 1, ku = 1;
  for (int i = 1; i <= neq; ++i) {
    for (int k = iapc(i); k < japc(i); ++k) lower(k, kl++);
    const int k0 = japc(i), k1 = iapc(i + 1);
    const bool next_first = k1 > k0 && japc(k0) == i + 1;
    for (int k = next_first ? k0 + 1 : k0; k < k1; ++k) upper(k, ku++);
    if (next_first) upper(k0, ku++);
    row_end(i, kl, ku);
  }
}

}  // namespace

void ims_ilu0_split_pattern(int neq, const Array1<int>& iapc, const Array1<int>& japc_, const ImsIlu0Split& s) {
  Raw1<int> japc(japc_), il(s.il), jl(s.jl), iu(s.iu), ju(s.ju);
  il(1) = 1;
  iu(1) = 1;
  for_split_entries(
      neq, iapc, japc_, [&](int k, int kl) { jl(kl) = japc(k); }, [&](int k, int ku) { ju(ku) = japc(k); },
      [&](int i, int kl, int ku) {
        il(i + 1) = kl;
        iu(i + 1) = ku;
      });
}

void ims_ilu0_split_values(int neq, const Array1<double>& apc_, const Array1<int>& iapc, const Array1<int>& japc,
                           const ImsIlu0Split& s) {
  Raw1<double> apc(apc_), al(s.al), au(s.au);
  for_split_entries(
      neq, iapc, japc, [&](int k, int kl) { al(kl) = apc(k); }, [&](int k, int ku) { au(ku) = apc(k); },
      [](int, int, int) {});
}

namespace {

// Row i's columns other than the diagonal, ascending (the order of ims_row_lists), into cols;
// returns how many.
int sorted_offdiagonals(int i, const Raw1<int>& ia, const Raw1<int>& ja, int* cols) {
  int n = 0;
  for (int k = ia(i); k < ia(i + 1); ++k) {
    const int j = ja(k);
    if (j == i) continue;
    int p = n++;
    while (p > 0 && cols[p - 1] > j) {
      cols[p] = cols[p - 1];
      --p;
    }
    cols[p] = j;
  }
  return n;
}

}  // namespace

void ims_ilu0_matrix_split_sizes(int neq, const Array1<int>& ia_, const Array1<int>& ja_, int& nl, int& nu) {
  Raw1<int> ia(ia_), ja(ja_);
  nl = 0;
  nu = 0;
  for (int i = 1; i <= neq; ++i)
    for (int k = ia(i); k < ia(i + 1); ++k) {
      if (ja(k) < i) ++nl;
      if (ja(k) > i) ++nu;
    }
}

void ims_ilu0_matrix_split_pattern(int neq, const Array1<int>& ia_, const Array1<int>& ja_, const ImsIlu0Split& s) {
  Raw1<int> ia(ia_), ja(ja_), il(s.il), jl(s.jl), iu(s.iu), ju(s.ju);
  int longest = 0;
  for (int i = 1; i <= neq; ++i) longest = std::max(longest, ia(i + 1) - ia(i));
  std::vector<int> cols(static_cast<std::size_t>(longest) + 1);
  int kl = 1, ku = 1;
  il(1) = 1;
  iu(1) = 1;
  for (int i = 1; i <= neq; ++i) {
    const int n = sorted_offdiagonals(i, ia, ja, cols.data());
    int q = 0;
    for (; q < n && cols[q] < i; ++q) jl(kl++) = cols[q];
    // The next row's entry, the first of the upper part, goes last.
    const bool next_first = q < n && cols[q] == i + 1;
    for (int r = next_first ? q + 1 : q; r < n; ++r) ju(ku++) = cols[r];
    if (next_first) ju(ku++) = i + 1;
    il(i + 1) = kl;
    iu(i + 1) = ku;
  }
}

int ims_ilu0_split_factor(int neq, const Array1<double>& a_, const Array1<int>& ia_, const Array1<int>& ja_,
                          const Array1<double>& piv_, const ImsIlu0Split& s, const Array1<int>& iw_,
                          const Array1<double>& w_, double relax, int& ipcflag, double delta) {
  Raw1<double> a(a_), piv(piv_), w(w_), al(s.al), au(s.au);
  Raw1<int> ia(ia_), ja(ja_), iw(iw_), il(s.il), jl(s.jl), iu(s.iu), ju(s.ju);
  ilu0_clear_work(neq, iw, w);
  for (int j = 1; j <= neq; ++j) {
    ilu0_scatter_row(j, a, ia, ja, iw, w);
    double dropped = 0.0;
    for (int kl = il(j); kl < il(j + 1); ++kl) {
      const int r = jl(kl);
      const double g = w(r) * piv(r);
      w(r) = g;
      // Row r's upper entries in ascending column order: the next row's entry, stored last,
      // comes first (the order of the sum of dropped terms).
      auto eliminate = [&](int l) { ilu0_eliminate(ju(l), au(l), g, iw, w, dropped); };
      const int k0 = iu(r), k1 = iu(r + 1);
      const bool next_last = k1 > k0 && ju(k1 - 1) == r + 1;
      if (next_last) eliminate(k1 - 1);
      for (int l = k0; l < (next_last ? k1 - 1 : k1); ++l) eliminate(l);
    }
    if (!ilu0_take_pivot(j, dropped, relax, delta, ipcflag, piv, iw, w)) {
      ipcflag = 0;
      return j;
    }
    ilu0_gather(il(j), il(j + 1), jl, al, iw, w);
    ilu0_gather(iu(j), iu(j + 1), ju, au, iw, w);
  }
  ipcflag = 0;
  return 0;
}

void ims_ilu0_split_apply(int neq, const Array1<double>& apc, const ImsIlu0Split& s, const Array1<double>& r,
                          const Array1<double>& z) {
  const int* il = s.il.data();
  const int* iu = s.iu.data();
  forward_substitution(neq, il, il + 1, s.al.data(), s.jl.data(), r.data(), z.data());
  back_substitution<false>(neq, iu, iu + 1, s.au.data(), s.ju.data(), apc.data(), z.data());
}

void ims_ilu0_split_back(int neq, const Array1<double>& apc, const ImsIlu0Split& s, const Array1<double>& z) {
  const int* iu = s.iu.data();
  back_substitution<false>(neq, iu, iu + 1, s.au.data(), s.ju.data(), apc.data(), z.data());
}

void ilut_split_by_magnitude(int n, double* a, int* ind, int ncut) {
  if (ncut < 1 || ncut > n) return;
  // 1-based positions over the 0-based segment a[0..n-1].
  auto swap_at = [&](int i, int j) {
    std::swap(a[i - 1], a[j - 1]);
    std::swap(ind[i - 1], ind[j - 1]);
  };
  int first = 1, last = n;
  for (;;) {
    int mid = first;
    const double key = std::fabs(a[mid - 1]);
    for (int j = first + 1; j <= last; ++j) {
      if (std::fabs(a[j - 1]) > key) {
        ++mid;
        swap_at(mid, j);
      }
    }
    swap_at(mid, first);
    if (mid == ncut) return;
    if (mid > ncut) {
      last = mid - 1;
    } else {
      first = mid + 1;
    }
  }
}

namespace {

// The storage figures of an ILUT overflow go to the screen after two empty lines.
const MsgLayout storage_layout{{"", ""}, " ", {}};

void write_storage_figures(int needed, int njapc) {
  MsgOptions o;
  o.layout = &storage_layout;
  o.level = 2;
  util_write_message(fmt_i(needed, 10) + fmt_i(njapc, 10), o);
}

}  // namespace

void ilut_factor(int neq, const Array1<double>& a_, const Array1<int>& ja_, const Array1<int>& ia_, int level,
                 double droptol, double relax, const Array1<double>& alu_, const Array1<int>& jlu_,
                 const Array1<int>& ju_, int njapc, const Array1<double>& wlu_, const Array1<int>& jw_, int& ierr,
                 int& izero, double delta) {
  Raw1<double> a(a_), alu(alu_), w(wlu_);
  Raw1<int> ja(ja_), ia(ia_), jlu(jlu_), ju(ju_), jw(jw_);
  const int n = neq;
  ierr = 0;
  if (level < 0) {
    ierr = -4;
    return;
  }
  int ju0 = n + 2;
  jlu(1) = ju0;
  for (int j = 1; j <= n; ++j) jw(n + j) = 0;

  for (int ii = 1; ii <= n; ++ii) {
    const int j1 = ia(ii), j2 = ia(ii + 1) - 1;
    double tnorm = 0.0;
    for (int k = j1; k <= j2; ++k) tnorm += std::fabs(a(k));
    if (j2 < j1 || tnorm == 0.0) {
      ierr = -5;
      return;
    }
    tnorm /= static_cast<double>(static_cast<float>(j2 - j1 + 1));

    // Unpack the row: L part at 1..lenl, the diagonal at ii, the U part after it.
    int lenu = 1, lenl = 0;
    jw(ii) = ii;
    w(ii) = 0.0;
    jw(n + ii) = ii;
    for (int j = j1; j <= j2; ++j) {
      const int k = ja(j);
      const double t = a(j);
      if (k < ii) {
        ++lenl;
        jw(lenl) = k;
        w(lenl) = t;
        jw(n + k) = lenl;
      } else if (k == ii) {
        w(ii) = t;
      } else {
        ++lenu;
        const int jpos = ii + lenu - 1;
        jw(jpos) = k;
        w(jpos) = t;
        jw(n + k) = jpos;
      }
    }
    double dropsum = 0.0;

    // Eliminate the L entries in ascending column order.
    int len = 0;
    for (int jj = 1; jj <= lenl; ++jj) {
      int jrow = jw(jj), k = jj;
      for (int j = jj + 1; j <= lenl; ++j) {
        if (jw(j) < jrow) {
          jrow = jw(j);
          k = j;
        }
      }
      if (k != jj) {
        const int jt = jw(jj);
        jw(jj) = jw(k);
        jw(k) = jt;
        jw(n + jrow) = jj;
        jw(n + jt) = k;
        std::swap(w(jj), w(k));
      }
      jw(n + jrow) = 0;
      const double fact = w(jj) * alu(jrow);
      if (std::fabs(fact) <= droptol) {
        dropsum += w(jj);
        continue;
      }
      for (int kk = ju(jrow); kk < jlu(jrow + 1); ++kk) {
        const double s = fact * alu(kk);
        const int j = jlu(kk);
        const int jpos = jw(n + j);
        if (j >= ii) {
          if (jpos == 0) {
            ++lenu;
            if (lenu > n) {
              ierr = -1;
              return;
            }
            const int i = ii + lenu - 1;
            jw(i) = j;
            jw(n + j) = i;
            w(i) = -s;
          } else {
            w(jpos) -= s;
          }
        } else {
          if (jpos == 0) {
            ++lenl;
            if (lenl > n) {
              ierr = -1;
              return;
            }
            jw(lenl) = j;
            jw(n + j) = lenl;
            w(lenl) = -s;
          } else {
            w(jpos) -= s;
          }
        }
      }
      ++len;
      w(len) = fact;
      jw(len) = jrow;
    }

    for (int k = 1; k <= lenu; ++k) jw(n + jw(ii + k - 1)) = 0;

    // Keep the `level` largest L multipliers.
    lenl = len;
    len = lenl < level ? lenl : level;
    ilut_split_by_magnitude(lenl, w.p, jw.p, len);
    for (int k = 1; k <= len; ++k) {
      if (ju0 > njapc) {
        ierr = -2;
        write_storage_figures(ju0, njapc);
        return;
      }
      alu(ju0) = w(k);
      jlu(ju0) = jw(k);
      ++ju0;
    }
    ju(ii) = ju0;

    // Drop small U entries, then keep the largest level-1 of them.
    len = 0;
    for (int k = 1; k <= lenu - 1; ++k) {
      if (std::fabs(w(ii + k)) > droptol * tnorm) {
        ++len;
        w(ii + len) = w(ii + k);
        jw(ii + len) = jw(ii + k);
      } else {
        dropsum += w(ii + k);
      }
    }
    lenu = len + 1;
    len = lenu < level ? lenu : level;
    ilut_split_by_magnitude(lenu - 1, w.p + ii, jw.p + ii, len);
    if (len + ju0 > njapc) {
      ierr = -3;
      write_storage_figures(len + ju0, njapc);
      return;
    }
    for (int k = ii + 1; k <= ii + len - 1; ++k) {
      jlu(ju0) = jw(k);
      alu(ju0) = w(k);
      ++ju0;
    }

    double d = relax * dropsum + (delta + 1.0) * w(ii);
    const bool bad = d == 0.0 || (d < 0.0 && w(ii) > 0.0) || (d >= 0.0 && w(ii) < 0.0);
    if (bad) {
      if (izero < 2) {
        izero = 1;
        return;
      }
      d = (w(ii) < 0.0 ? -tnorm : tnorm) * (droptol + 1.0e-4);
    }
    alu(ii) = 1.0 / d;
    jlu(ii + 1) = ju0;
  }
}

void ilut_solve(int neq, const Array1<double>& y_, const Array1<double>& x_, const Array1<double>& alu_,
                const Array1<int>& jlu_, const Array1<int>& ju_) {
  const double* y = y_.data();
  double* x = x_.data();
  const double* alu = alu_.data();
  const int* jlu = jlu_.data();
  const int* ju = ju_.data();
  using ims::PREFETCH_AHEAD;
  for (int i = 0; i < neq; ++i) {
    double t = y[i];
    const int k0 = jlu[i] - 1, k1 = ju[i] - 1;
    ims::prefetch(alu + k0, PREFETCH_AHEAD);
    ims::prefetch(jlu + k0, PREFETCH_AHEAD);
    for (int k = k0; k < k1; ++k) t -= alu[k] * x[jlu[k] - 1];
    x[i] = t;
  }
  for (int i = neq - 1; i >= 0; --i) {
    double t = x[i];
    const int k0 = ju[i] - 1, k1 = jlu[i + 1] - 1;
    ims::prefetch(alu + k0, -PREFETCH_AHEAD);
    ims::prefetch(jlu + k0, -PREFETCH_AHEAD);
    ims::prefetch(alu + i, -PREFETCH_AHEAD);
    for (int k = k0; k < k1; ++k) t -= alu[k] * x[jlu[k] - 1];
    x[i] = alu[i] * t;
  }
}

namespace {

const char* ilut_error_text(int ierr) {
  switch (ierr) {
    case -1:
      return "INCOMPREHENSIBLE ERROR - MATRIX MUST BE WRONG.";
    case -2:
    case -3:
      return "INSUFFICIENT STORAGE IN ARRAYS ALU, JLU TO STORE FACTORS.";
    case -4:
      return "ILLEGAL VALUE FOR PRECONDITIONER_LEVELS.";
    case -5:
      return "ZERO ROW ENCOUNTERED.";
    default:
      return "UNRECOGNIZED ERROR.";
  }
}

}  // namespace

void imslinearsub_pcu(int iout, int nja, int neq, int /*niapc*/, int njapc, int ipc, double relax,
                      const Array1<double>& amat, const Array1<int>& ia, const Array1<int>& ja,
                      const Array1<double>& apc, const Array1<int>& iapc, const Array1<int>& japc,
                      const Array1<int>& iw, const Array1<double>& w, int level, double droptol, int /*njlu*/,
                      int /*njw*/, int /*nwlu*/, const Array1<int>& jlu, const Array1<int>& jw,
                      const Array1<double>& wlu) {
  if (ipc == IPC_ILU0 || ipc == IPC_MILU0) {
    int flag = 0;
    bool unrelaxed = false;
    ims_ilu0_factor_or_unrelaxed(
        relax, [&](double r) { return ims_pc_ilu0(nja, neq, amat, ia, ja, apc, iapc, japc, iw, w, r, flag, 0.0); },
        unrelaxed);
    return;
  }
  if (ipc != IPC_ILUT && ipc != IPC_MILUT) return;
  const double r = ipc == IPC_MILUT ? relax : 0.0;
  double delta = 0.0;
  int flag0 = 0, ntries = 0;
  for (;;) {
    int izero = flag0, ierr = 0;
    ilut_factor(neq, amat, ja, ia, level, droptol, r, apc, jlu, iw, njapc, wlu, jw, ierr, izero, delta);
    if (ierr != 0) {
      sim_store_error(std::string("ILUT ERROR: ") + " " + ilut_error_text(ierr));
      // Ends the run as a parser with no file attached would: the unit error names no file.
      sim_store_error_unit(0, true);
    }
    if (izero == 0) break;
    delta = 1.5 * delta + 0.0010000000474974513;
    flag0 = 0;
    if (delta > 0.5) {
      delta = 0.5;
      flag0 = 2;
    }
    ++ntries;
    if (ntries > 10) break;
  }
  if (ntries >= 1 && iout > 0) {
    unit_write(iout, "");
    unit_write(iout, " MATRIX IS SEVERELY NON-DIAGONALLY DOMINANT.");
    unit_write(iout, " ADDED SMALL VALUE TO PIVOT " + itoa(ntries) + " TIMES IN IMSLINEARSUB_PCU.");
  }
}

}  // namespace qv
