#include "solution/ims_stencil.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace qv {

namespace {

inline std::uint64_t bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The slot (0, 1, 2) of offset d among o, or -1.
inline int slot_of(int d, const int* o) {
  for (int k = 0; k < 3; ++k)
    if (o[k] != 0 && o[k] == d) return k;
  return -1;
}

inline int up_bit(int k) {
  return STENCIL_UP1 << k;
}
inline int lo_bit(int k) {
  return STENCIL_LO1 >> k;
}

}  // namespace

bool ims_stencil_detect(int neq, const Array1<int>& ia_, const Array1<int>& ja_, ImsStencil& s) {
  if (neq < 1 || s.flags.size() < neq) return false;
  const int* ia = ia_.data();
  const int* ja = ja_.data();
  int* flags = s.flags.data();
  // The rows' order, the offsets and the flags in one pass: until the offsets are sorted, a
  // flag's slot is the order in which its offset was first met.
  int off[3] = {0, 0, 0};
  int noff = 0;
  for (int i = 1; i <= neq; ++i) {
    const int k0 = ia[i - 1], k1 = ia[i];
    if (k1 <= k0 || k1 - k0 > 7 || ja[k0 - 1] != i) return false;
    int last = 0, f = 0;
    for (int k = k0 + 1; k < k1; ++k) {
      const int c = ja[k - 1];
      if (c < 1 || c > neq || c == i || c <= last) return false;
      last = c;
      const int d = c > i ? c - i : i - c;  // never 0, the value of a slot not yet taken
      int slot = d == off[0] ? 0 : d == off[1] ? 1 : d == off[2] ? 2 : -1;
      if (slot < 0) {
        if (noff == 3) return false;
        slot = noff;
        off[noff++] = d;
      }
      f |= c > i ? up_bit(slot) : lo_bit(slot);
    }
    flags[i - 1] = f;
  }
  // The slots in ascending offsets.
  int rank[3] = {0, 1, 2};
  for (int p = 0; p < noff; ++p) {
    rank[p] = 0;
    for (int q = 0; q < noff; ++q) rank[p] += off[q] < off[p] ? 1 : 0;
  }
  if (rank[0] != 0 || rank[1] != 1 || rank[2] != 2) {
    int renamed[64];
    for (int f = 0; f < 64; ++f) {
      renamed[f] = 0;
      for (int k = 0; k < 3; ++k) {
        if (f & up_bit(k)) renamed[f] |= up_bit(rank[k]);
        if (f & lo_bit(k)) renamed[f] |= lo_bit(rank[k]);
      }
    }
    for (int i = 0; i < neq; ++i) flags[i] = renamed[flags[i]];
    const int met[3] = {off[0], off[1], off[2]};
    for (int k = 0; k < noff; ++k) off[rank[k]] = met[k];
  }
  s.o1 = off[0];
  s.o2 = off[1];
  s.o3 = off[2];
  // A symmetric pattern without triangles: a triangle a < b < c is two upper neighbours of a
  // that are neighbours of each other. Each upper entry having its lower twin, equal counts of
  // the two per offset leave no lower entry without its upper one.
  int third[3][3];
  for (int p = 0; p < 3; ++p)
    for (int q = 0; q < 3; ++q) third[p][q] = q > p && off[p] != 0 && off[q] != 0 ? slot_of(off[q] - off[p], off) : -1;
  long long ups[3] = {0, 0, 0}, lows[3] = {0, 0, 0};
  for (int i = 0; i < neq; ++i) {
    const int f = flags[i];
    for (int k = 0; k < 3; ++k) {
      if ((f & up_bit(k)) && !(flags[i + off[k]] & lo_bit(k))) return false;
      ups[k] += (f & up_bit(k)) ? 1 : 0;
      lows[k] += (f & lo_bit(k)) ? 1 : 0;
    }
    for (int p = 0; p < 2; ++p) {
      if (!(f & up_bit(p))) continue;
      for (int q = p + 1; q < 3; ++q) {
        const int r = third[p][q];
        if (r >= 0 && (f & up_bit(q)) && (flags[i + off[p]] & up_bit(r))) return false;
      }
    }
  }
  return ups[0] == lows[0] && ups[1] == lows[1] && ups[2] == lows[2];
}

namespace {

// The 0-based position in the compressed rows of the entry of flag `bit` of 0-based row j: the
// row's entries stand diagonal first, then in the order of the flags' bits.
constexpr int kBitsBelow[64] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 1, 2, 2, 3, 2, 3,
                                3, 4, 2, 3, 3, 4, 3, 4, 4, 5, 1, 2, 2, 3, 2, 3, 3, 4, 2, 3, 3, 4,
                                3, 4, 4, 5, 2, 3, 3, 4, 3, 4, 4, 5, 3, 4, 4, 5, 4, 5, 5, 6};
inline int position(const int* ia, int f, int j, int bit) {
  return ia[j] + kBitsBelow[f & (bit - 1)];
}

// The matrix as the stencil holds it: diag(j), lower(j, k) (column j - o_k), upper(r, k)
// (column r + o_k), k = 0, 1, 2 for o1, o2, o3.
struct HeldValues {
  const int* o;
  const int* flags;
  const double* dg;
  const double* up;
  const double* lo;
  bool zero(int j) const { return !lo && (flags[j] & STENCIL_ZERO); }
  double diag(int j) const { return dg[j]; }
  double lower(int j, int k) const {
    if (lo) return lo[3 * j + 2 - k];
    return zero(j) ? 0.0 : up[3 * (j - o[k]) + k];
  }
  double upper(int r, int k) const { return zero(r) ? 0.0 : up[3 * r + k]; }
  // The same for rows whose flags are STENCIL_ALL.
  double lower_full(int j, int k) const { return lo ? lo[3 * j + 2 - k] : up[3 * (j - o[k]) + k]; }
  double upper_full(int r, int k) const { return up[3 * r + k]; }
};

// The same values read from the compressed rows.
struct RowValues {
  const int* flags;
  const int* ia;
  const double* a;
  double diag(int j) const { return a[ia[j] - 1]; }
  double lower(int j, int k) const { return a[position(ia, flags[j], j, lo_bit(k))]; }
  double upper(int r, int k) const { return a[position(ia, flags[r], r, up_bit(k))]; }
  double lower_full(int j, int k) const { return a[ia[j] + 2 - k]; }
  double upper_full(int r, int k) const { return a[ia[r] + 3 + k]; }
};

HeldValues held_values(const ImsStencil& s, const int* o) {
  return {o, s.flags.data(), s.diag.data(), s.upper.data(), s.keeps_lower() ? s.lower.data() : nullptr};
}

// Row j's eliminations into its work diagonal w and its dropped fill. The work row holds the
// row's entries added onto zeros (so a negative zero is a positive one). For each lower entry in
// ascending column order, row r's upper entries in ascending column order: the one of column j
// reduces the diagonal, the others (outside row j's pattern, the graph having no triangle) are
// dropped fill.
template <class V>
void factor_row_terms(int j, int f, const int* flags, const int* o, const V& v, const double* piv, double& w,
                      double& dropped) {
  for (int k = 2; k >= 0; --k) {
    if (!(f & lo_bit(k))) continue;
    const int r = j - o[k];
    const double g = (0.0 + v.lower(j, k)) * piv[r];
    const int fr = flags[r];
    for (int m = 0; m < 3; ++m) {
      if (!(fr & up_bit(m))) continue;
      const double u = 0.0 + v.upper(r, m);
      if (m == k) {
        w -= u * g;
      } else {
        dropped += u * g;
      }
    }
  }
}

// ILU0/MILU0 of rows 0..nrows-1 into piv; returns 0, or the 1-based row of a bad pivot, where it
// stops.
template <class V>
int factor_rows(int nrows, const int* flags, const int* o, const V& v, double* piv, double relax) {
  for (int j = 0; j < nrows; ++j) {
    const int f = flags[j];
    double w = 0.0;
    w += v.diag(j);
    double dropped = 0.0;
    if (f == STENCIL_ALL && flags[j - o[2]] == STENCIL_ALL && flags[j - o[1]] == STENCIL_ALL &&
        flags[j - o[0]] == STENCIL_ALL) {
      // A row of the grid's inside and its three lower neighbours: the loops below written out,
      // the same products in the same order.
      const int r3 = j - o[2], r2 = j - o[1], r1 = j - o[0];
      const double g3 = (0.0 + v.lower_full(j, 2)) * piv[r3];
      dropped += (0.0 + v.upper_full(r3, 0)) * g3;
      dropped += (0.0 + v.upper_full(r3, 1)) * g3;
      w -= (0.0 + v.upper_full(r3, 2)) * g3;
      const double g2 = (0.0 + v.lower_full(j, 1)) * piv[r2];
      dropped += (0.0 + v.upper_full(r2, 0)) * g2;
      w -= (0.0 + v.upper_full(r2, 1)) * g2;
      dropped += (0.0 + v.upper_full(r2, 2)) * g2;
      const double g1 = (0.0 + v.lower_full(j, 0)) * piv[r1];
      w -= (0.0 + v.upper_full(r1, 0)) * g1;
      dropped += (0.0 + v.upper_full(r1, 1)) * g1;
      dropped += (0.0 + v.upper_full(r1, 2)) * g1;
    } else {
      factor_row_terms(j, f, flags, o, v, piv, w, dropped);
    }
    const double p = 1.0 * w - relax * dropped;
    const bool bad = p == 0.0 || (p < 0.0 && w > 0.0) || (p >= 0.0 && w < 0.0);
    if (bad) return j + 1;
    piv[j] = 1.0 / p;
  }
  return 0;
}

}  // namespace

namespace {

// Whether 0-based row i of the compressed rows has only positive zeros off the diagonal.
inline bool zero_row(const double* a, const int* ia, int i) {
  std::uint64_t b = 0;
  for (int k = ia[i]; k < ia[i + 1] - 1; ++k) b |= bits(a[k]);
  return b == 0;
}

}  // namespace

namespace {

// The held matrix of a stencil that keeps its lower entries: the compressed rows' values in
// their order (diagonal, lower, upper).
struct KeptValues {
  const double* dg;
  const double* up;
  const double* lo;
  double diag(int j) const { return dg[j]; }
  double lower(int j, int k) const { return lo[3 * j + 2 - k]; }
  double upper(int r, int k) const { return up[3 * r + k]; }
};

// Row i's entries against the held values, into diff, and row i of A x, summed in the
// compressed rows' order. All: a row with all six neighbours (most of a grid's), which takes
// the loops without testing its flags.
template <bool All, class Held>
[[gnu::always_inline]] inline double compare_row(int i, int f, const double* row, const int* o, const Held& held,
                                                 const double* x, std::uint64_t& diff) {
  double v = *row++;
  diff |= bits(v) ^ bits(held.diag(i));
  double product = 0.0;
  product += v * x[i];
  for (int k = 2; k >= 0; --k) {
    if (!All && !(f & lo_bit(k))) continue;
    v = *row++;
    diff |= bits(v) ^ bits(held.lower(i, k));
    product += v * x[i - o[k]];
  }
  for (int k = 0; k < 3; ++k) {
    if (!All && !(f & up_bit(k))) continue;
    v = *row++;
    diff |= bits(v) ^ bits(held.upper(i, k));
    product += v * x[i + o[k]];
  }
  return product;
}

// The pass of ims_stencil_compare without the symmetry, against the held values.
template <class Held>
StencilCheck compare_values(int neq, const double* a, const int* ia, const int* flags, const int* o, const Held& held,
                            const double* x, const double* rhs, double* d, double& sumsq, double& rmax) {
  ims::ResidualRows res;
  std::uint64_t diff = 0;
  for (int i = 0; i < neq; ++i) {
    ims_prefetch_ahead(a + ia[i]);
    ims_prefetch_ahead(held.up + 3 * i);
    if (held.lo) ims_prefetch_ahead(held.lo + 3 * i);
    const int f = flags[i];
    const double* row = a + ia[i] - 1;
    const double product = (f & STENCIL_ALL) == STENCIL_ALL ? compare_row<true>(i, f, row, o, held, x, diff)
                                                            : compare_row<false>(i, f, row, o, held, x, diff);
    res.add(d, i, rhs[i], product);
  }
  sumsq = res.sumsq;
  rmax = res.rmax;
  return {diff != 0, false};
}

}  // namespace

StencilCheck ims_stencil_compare(int neq, const Array1<double>& a_, const Array1<int>& ia_, const ImsStencil& s,
                                 bool symmetry, const Array1<int>& work, const double* x, const double* rhs, double* d,
                                 double& sumsq, double& rmax) {
  const double* a = a_.data();
  const int* ia = ia_.data();
  const int* flags = s.flags.data();
  const int o[3] = {s.o1, s.o2, s.o3};
  if (!symmetry && s.keeps_lower())
    return compare_values(neq, a, ia, flags, o, KeptValues{s.diag.data(), s.upper.data(), s.lower.data()}, x, rhs, d,
                          sumsq, rmax);
  const HeldValues held = held_values(s, o);
  if (!symmetry) return compare_values(neq, a, ia, flags, o, held, x, rhs, d, sumsq, rmax);
  // Row i's residual from its values as they are read, summed in the compressed rows' order.
  ims::ResidualRows res;
  auto residual = [&](int i, double product) { res.add(d, i, rhs[i], product); };
  // Whether each row seen so far has only zeros off the diagonal (lower neighbours come first).
  int* zeros = work.data();
  std::uint64_t diff = 0, asym = 0;
  for (int i = 0; i < neq; ++i) {
    ims_prefetch_ahead(a + ia[i]);
    ims_prefetch_ahead(s.upper.data() + 3 * i);
    const int f = flags[i];
    const double* row = a + ia[i] - 1;
    double v = *row++;
    diff |= bits(v) ^ bits(held.diag(i));
    double product = 0.0;
    product += v * x[i];
    if ((f & STENCIL_ALL) == STENCIL_ALL) {
      // A row with all six neighbours: the loops below written out.
      const std::uint64_t b3 = bits(row[0]), b2 = bits(row[1]), b1 = bits(row[2]);
      const bool zero = (b3 | b2 | b1 | bits(row[3]) | bits(row[4]) | bits(row[5])) == 0;
      zeros[i] = zero ? 1 : 0;
      const int r3 = i - o[2], r2 = i - o[1], r1 = i - o[0];
      diff |= b3 ^ bits(held.lower(i, 2));
      diff |= b2 ^ bits(held.lower(i, 1));
      diff |= b1 ^ bits(held.lower(i, 0));
      if (!zero) {
        if (zeros[r3] == 0) asym |= b3 ^ bits(a[position(ia, flags[r3], r3, STENCIL_UP3)]);
        if (zeros[r2] == 0) asym |= b2 ^ bits(a[position(ia, flags[r2], r2, STENCIL_UP2)]);
        if (zeros[r1] == 0) asym |= b1 ^ bits(a[position(ia, flags[r1], r1, STENCIL_UP1)]);
      }
      product += row[0] * x[r3];
      product += row[1] * x[r2];
      product += row[2] * x[r1];
      diff |= bits(row[3]) ^ bits(held.upper(i, 0));
      diff |= bits(row[4]) ^ bits(held.upper(i, 1));
      diff |= bits(row[5]) ^ bits(held.upper(i, 2));
      product += row[3] * x[i + o[0]];
      product += row[4] * x[i + o[1]];
      product += row[5] * x[i + o[2]];
      residual(i, product);
      continue;
    }
    const bool zero = zero_row(a, ia, i);
    zeros[i] = zero ? 1 : 0;
    // Lower entries in ascending columns: offsets o3, o2, o1; each against the transposed
    // upper entry, which its own row holds at its place in that row.
    for (int k = 2; k >= 0; --k) {
      if (!(f & lo_bit(k))) continue;
      v = *row++;
      const std::uint64_t b = bits(v);
      diff |= b ^ bits(held.lower(i, k));
      const int r = i - o[k];
      if (!zero && zeros[r] == 0) asym |= b ^ bits(a[position(ia, flags[r], r, up_bit(k))]);
      product += v * x[r];
    }
    for (int k = 0; k < 3; ++k) {
      if (!(f & up_bit(k))) continue;
      v = *row++;
      diff |= bits(v) ^ bits(held.upper(i, k));
      product += v * x[i + o[k]];
    }
    residual(i, product);
  }
  sumsq = res.sumsq;
  rmax = res.rmax;
  return {diff != 0, asym == 0};
}

bool ims_stencil_symmetric(int neq, const Array1<double>& a_, const Array1<int>& ia_, const ImsStencil& s,
                           const Array1<int>& work) {
  const double* a = a_.data();
  const int* ia = ia_.data();
  const int* flags = s.flags.data();
  const int o[3] = {s.o1, s.o2, s.o3};
  int* zeros = work.data();
  std::uint64_t asym = 0;
  for (int i = 0; i < neq; ++i) {
    ims_prefetch_ahead(a + ia[i]);
    const int f = flags[i];
    const bool zero = zero_row(a, ia, i);
    zeros[i] = zero ? 1 : 0;
    if (zero) continue;
    const double* row = a + ia[i];
    for (int k = 2; k >= 0; --k) {
      if (!(f & lo_bit(k))) continue;
      const std::uint64_t b = bits(*row++);
      const int r = i - o[k];
      if (zeros[r] == 0) asym |= b ^ bits(a[position(ia, flags[r], r, up_bit(k))]);
    }
  }
  return asym == 0;
}

void ims_stencil_copy(int neq, const Array1<double>& a_, const Array1<int>& ia_, const ImsStencil& s) {
  const double* a = a_.data();
  const int* ia = ia_.data();
  int* flags = s.flags.data();
  double* diag = s.diag.data();
  double* up = s.upper.data();
  double* lo = s.keeps_lower() ? s.lower.data() : nullptr;
  const int o[3] = {s.o1, s.o2, s.o3};
  for (int i = 0; i < neq; ++i) {
    ims_prefetch_ahead(a + ia[i]);
    const int f = flags[i] & STENCIL_ALL;
    const double* row = a + ia[i] - 1;
    diag[i] = *row++;
    if (lo) {
      flags[i] = f;
      for (int k = 2; k >= 0; --k) {
        if (f & lo_bit(k)) lo[3 * i + 2 - k] = *row++;
      }
      for (int k = 0; k < 3; ++k) {
        if (f & up_bit(k)) up[3 * i + k] = *row++;
      }
    } else if (zero_row(a, ia, i)) {
      // Its upper slots hold the neighbours' entries of its column.
      flags[i] = f | STENCIL_ZERO;
      for (int k = 0; k < 3; ++k) {
        if (!(f & up_bit(k))) continue;
        const int m = i + o[k];
        up[3 * i + k] = a[position(ia, flags[m], m, lo_bit(k))];
      }
    } else {
      flags[i] = f;
      for (int k = 2; k >= 0; --k) {
        if (f & lo_bit(k)) ++row;
      }
      for (int k = 0; k < 3; ++k) {
        if (f & up_bit(k)) up[3 * i + k] = *row++;
      }
    }
  }
}

void ims_stencil_keep_lower(int neq, const ImsStencil& s) {
  const int o[3] = {s.o1, s.o2, s.o3};
  // The matrix held so far, read as one without lower entries.
  const HeldValues held{o, s.flags.data(), s.diag.data(), s.upper.data(), nullptr};
  double* lo = s.lower.data();
  for (int i = 0; i < neq; ++i)
    for (int k = 0; k < 3; ++k)
      if (s.flags(i + 1) & lo_bit(k)) lo[3 * i + 2 - k] = held.lower(i, k);
  int* flags = s.flags.data();
  double* up = s.upper.data();
  for (int i = 0; i < neq; ++i) {
    if (!(flags[i] & STENCIL_ZERO)) continue;
    for (int k = 0; k < 3; ++k)
      if (flags[i] & up_bit(k)) up[3 * i + k] = 0.0;
    flags[i] &= STENCIL_ALL;
  }
}

bool ims_stencil_zero_rows_at_rest(int neq, const ImsStencil& s, const double* d) {
  const int* flags = s.flags.data();
  bool rest = true;
  for (int i = 0; i < neq; ++i) rest &= !(flags[i] & STENCIL_ZERO) || d[i] == 0.0;
  return rest;
}

int ims_stencil_factor(int neq, const Array1<double>& a, const Array1<int>& ia, const ImsStencil& s,
                       const Array1<double>& piv, double relax) {
  const int o[3] = {s.o1, s.o2, s.o3};
  return factor_rows(neq, s.flags.data(), o, RowValues{s.flags.data(), ia.data(), a.data()}, piv.data(), relax);
}

void ims_stencil_refactor_held(int nrows, const ImsStencil& s, const Array1<double>& piv, double relax) {
  const int o[3] = {s.o1, s.o2, s.o3};
  factor_rows(nrows, s.flags.data(), o, held_values(s, o), piv.data(), relax);
}

void ims_stencil_held_to_split(int neq, const ImsStencil& s, const Array1<double>& piv_, const ImsIlu0Split& lu) {
  const int o[3] = {s.o1, s.o2, s.o3};
  const int* flags = s.flags.data();
  const HeldValues held = held_values(s, o);
  const double* piv = piv_.data();
  double* al = lu.al.data();
  double* au = lu.au.data();
  int kl = 0, ku = 0;
  for (int j = 0; j < neq; ++j) {
    const int f = flags[j];
    for (int k = 2; k >= 0; --k) {
      if (!(f & lo_bit(k))) continue;
      al[kl++] = (0.0 + held.lower(j, k)) * piv[j - o[k]];
    }
    // The split rows keep the next row's entry last.
    const bool next_last = o[0] == 1 && (f & STENCIL_UP1);
    for (int q = next_last ? 1 : 0; q < (next_last ? 4 : 3); ++q) {
      const int k = q % 3;
      if (!(f & up_bit(k))) continue;
      au[ku++] = 0.0 + held.upper(j, k);
    }
  }
}

}  // namespace qv
