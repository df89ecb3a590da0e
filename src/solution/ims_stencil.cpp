#include "solution/ims_stencil.hpp"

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
  int off[3] = {0, 0, 0};
  int noff = 0;
  // The rows' order and the offsets.
  for (int i = 1; i <= neq; ++i) {
    const int k0 = ia[i - 1], k1 = ia[i];
    if (k1 <= k0 || k1 - k0 > 7 || ja[k0 - 1] != i) return false;
    int last = 0;
    for (int k = k0 + 1; k < k1; ++k) {
      const int c = ja[k - 1];
      if (c < 1 || c > neq || c == i || c <= last) return false;
      last = c;
      const int d = std::abs(c - i);
      if (slot_of(d, off) < 0) {
        if (noff == 3) return false;
        off[noff++] = d;
      }
    }
  }
  for (int p = 1; p < noff; ++p)
    for (int q = p; q > 0 && off[q - 1] > off[q]; --q) std::swap(off[q - 1], off[q]);
  s.o1 = off[0];
  s.o2 = off[1];
  s.o3 = off[2];
  int* flags = s.flags.data();
  for (int i = 1; i <= neq; ++i) {
    int f = 0;
    for (int k = ia[i - 1] + 1; k < ia[i]; ++k) {
      const int c = ja[k - 1];
      const int slot = slot_of(std::abs(c - i), off);
      f |= c > i ? up_bit(slot) : lo_bit(slot);
    }
    flags[i - 1] = f;
  }
  // A symmetric pattern without triangles: a triangle a < b < c is two upper neighbours of a
  // that are neighbours of each other.
  for (int i = 0; i < neq; ++i) {
    const int f = flags[i];
    for (int k = 0; k < 3; ++k) {
      if ((f & up_bit(k)) && !(flags[i + off[k]] & lo_bit(k))) return false;
      if ((f & lo_bit(k)) && !(flags[i - off[k]] & up_bit(k))) return false;
    }
    for (int p = 0; p < 3; ++p) {
      if (!(f & up_bit(p))) continue;
      for (int q = p + 1; q < 3; ++q) {
        if (!(f & up_bit(q))) continue;
        const int r = slot_of(off[q] - off[p], off);
        if (r >= 0 && (flags[i + off[p]] & up_bit(r))) return false;
      }
    }
  }
  return true;
}

namespace {

// The 0-based position in the compressed rows of the entry of flag `bit` of 0-based row j: the
// row's entries stand diagonal first, then in the order of the flags' bits.
inline int position(const int* ia, int f, int j, int bit) {
  return ia[j] + __builtin_popcount(static_cast<unsigned>(f) & static_cast<unsigned>(bit - 1));
}

// The matrix as the stencil holds it: diag(j), lower(j, k) (column j - o_k), upper(r, k)
// (column r + o_k), k = 0, 1, 2 for o1, o2, o3.
struct HeldValues {
  const int* o;
  const double* dg;
  const double* up;
  const double* lo;
  double diag(int j) const { return dg[j]; }
  double lower(int j, int k) const { return lo ? lo[3 * j + 2 - k] : up[3 * (j - o[k]) + k]; }
  double upper(int r, int k) const { return up[3 * r + k]; }
};

// The same values read from the compressed rows.
struct RowValues {
  const int* flags;
  const int* ia;
  const double* a;
  double diag(int j) const { return a[ia[j] - 1]; }
  double lower(int j, int k) const { return a[position(ia, flags[j], j, lo_bit(k))]; }
  double upper(int r, int k) const { return a[position(ia, flags[r], r, up_bit(k))]; }
};

HeldValues held_values(const ImsStencil& s, const int* o) {
  return {o, s.diag.data(), s.upper.data(), s.keeps_lower() ? s.lower.data() : nullptr};
}

// ILU0/MILU0 of rows 0..nrows-1 into piv; returns 0, or the 1-based row of a bad pivot, where it
// stops. The work row of a row holds its entries added onto zeros (so a negative zero is a
// positive one). For each lower entry in ascending column order, row r's upper entries in
// ascending column order: the one of column j reduces the diagonal, the others (outside row
// j's pattern, the graph having no triangle) are dropped fill.
template <class V>
int factor_rows(int nrows, const int* flags, const int* o, const V& v, double* piv, double relax) {
  for (int j = 0; j < nrows; ++j) {
    const int f = flags[j];
    double w = 0.0;
    w += v.diag(j);
    double dropped = 0.0;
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
    const double p = 1.0 * w - relax * dropped;
    const bool bad = p == 0.0 || (p < 0.0 && w > 0.0) || (p >= 0.0 && w < 0.0);
    if (bad) return j + 1;
    piv[j] = 1.0 / p;
  }
  return 0;
}

}  // namespace

StencilCheck ims_stencil_compare(int neq, const Array1<double>& a_, const Array1<int>& ia_, const ImsStencil& s) {
  const double* a = a_.data();
  const int* ia = ia_.data();
  const int* flags = s.flags.data();
  const double* diag = s.diag.data();
  const double* up = s.upper.data();
  const double* lo = s.keeps_lower() ? s.lower.data() : nullptr;
  const int o[3] = {s.o1, s.o2, s.o3};
  std::uint64_t diff = 0, asym = 0;
  for (int i = 0; i < neq; ++i) {
    ims_prefetch_ahead(a + ia[i]);
    ims_prefetch_ahead(up + 3 * i);
    const int f = flags[i];
    const double* row = a + ia[i] - 1;
    diff |= bits(*row++) ^ bits(diag[i]);
    // Lower entries in ascending columns: offsets o3, o2, o1; each against the transposed
    // upper entry, which its own row holds at its place in that row.
    for (int k = 2; k >= 0; --k) {
      if (!(f & lo_bit(k))) continue;
      const std::uint64_t v = bits(*row++);
      const int r = i - o[k];
      asym |= v ^ bits(a[position(ia, flags[r], r, up_bit(k))]);
      if (lo) diff |= v ^ bits(lo[3 * i + 2 - k]);
    }
    for (int k = 0; k < 3; ++k) {
      if (f & up_bit(k)) diff |= bits(*row++) ^ bits(up[3 * i + k]);
    }
  }
  return {diff != 0, asym == 0};
}

void ims_stencil_copy(int neq, const Array1<double>& a_, const Array1<int>& ia_, const ImsStencil& s) {
  const double* a = a_.data();
  const int* ia = ia_.data();
  const int* flags = s.flags.data();
  double* diag = s.diag.data();
  double* up = s.upper.data();
  double* lo = s.keeps_lower() ? s.lower.data() : nullptr;
  for (int i = 0; i < neq; ++i) {
    ims_prefetch_ahead(a + ia[i]);
    const int f = flags[i];
    const double* row = a + ia[i] - 1;
    diag[i] = *row++;
    for (int k = 2; k >= 0; --k) {
      if (!(f & lo_bit(k))) continue;
      const double v = *row++;
      if (lo) lo[3 * i + 2 - k] = v;
    }
    for (int k = 0; k < 3; ++k) {
      if (f & up_bit(k)) up[3 * i + k] = *row++;
    }
  }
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

void ims_stencil_to_split(int neq, const Array1<double>& a, const Array1<int>& ia, const ImsStencil& s,
                          const Array1<double>& piv_, const Array1<double>& held_piv, int bad, const ImsIlu0Split& lu) {
  const int o[3] = {s.o1, s.o2, s.o3};
  const int* flags = s.flags.data();
  const RowValues fresh{flags, ia.data(), a.data()};
  const HeldValues held = held_values(s, o);
  const double* piv = piv_.data();
  const double* hpiv = held_piv.data();
  double* al = lu.al.data();
  double* au = lu.au.data();
  int kl = 0, ku = 0;
  for (int j = 0; j < neq; ++j) {
    const int f = flags[j];
    const bool refreshed = j < bad - 1;
    for (int k = 2; k >= 0; --k) {
      if (!(f & lo_bit(k))) continue;
      const int r = j - o[k];
      al[kl++] =
          refreshed ? (0.0 + fresh.lower(j, k)) * piv[r] : (0.0 + held.lower(j, k)) * (r < bad - 1 ? hpiv[r] : piv[r]);
    }
    // The split rows keep the next row's entry last.
    const bool next_last = o[0] == 1 && (f & STENCIL_UP1);
    for (int q = next_last ? 1 : 0; q < (next_last ? 4 : 3); ++q) {
      const int k = q % 3;
      if (!(f & up_bit(k))) continue;
      au[ku++] = 0.0 + (refreshed ? fresh.upper(j, k) : held.upper(j, k));
    }
  }
}

StencilRows ims_stencil_rows(const ImsStencil& s, const Array1<double>& piv, bool symmetric) {
  return {s.o1,
          s.o2,
          s.o3,
          s.flags.data(),
          s.diag.data(),
          s.upper.data(),
          s.keeps_lower() && !symmetric ? s.lower.data() : nullptr,
          piv.data()};
}

void ims_stencil_forward(int neq, const StencilRows& s, const double* r, double* z) {
  double prev = 0.0;
  for (int i = 0; i < neq; ++i) {
    prev = s.forward(i, r[i], z, prev);
    z[i] = prev;
  }
}

void ims_stencil_back(int neq, const StencilRows& s, double* z) {
  double next = 0.0;
  for (int i = neq - 1; i >= 0; --i) {
    next = s.back(i, z, next);
    z[i] = next;
  }
}

void ims_stencil_apply(int neq, const StencilRows& s, const double* r, double* z) {
  ims_stencil_forward(neq, s, r, z);
  ims_stencil_back(neq, s, z);
}

}  // namespace qv
