#pragma once
// The ILU0/MILU0 solve of a 7-point system in stencil layout. On a graph of at most three
// column offsets each way (a structured grid without added connections) whose connections form
// no triangle, the incomplete factorization changes only the diagonal: the L multipliers are the
// matrix's lower entries over the pivots of their columns, the U entries the matrix's upper
// entries. The solve then needs, per row, the diagonal, the three upper entries, the pivot and
// a mark of the neighbours present. No column index is stored or streamed.
//
// A symmetric matrix keeps one value per connection. Rows whose off-diagonal entries are all
// zero (fixed cells, inactive ones) count as symmetric with any neighbour: such a row keeps in
// its upper slots its neighbours' entries of its column instead (its own are known to be zero).
// A matrix that is otherwise not symmetric bit for bit keeps its three lower entries as well.
//
// Every kernel does, row for row, the arithmetic of the compressed-row kernels on the same
// matrix (the same products, summed in the same order), so both give the same numbers to the
// last bit; an absent neighbour is skipped, never multiplied by zero.
//
// The arrays are the linear solver's (ImsLinearDataType), registered there: flags, diag, upper
// and (when kept) lower; the reciprocal pivots are APC(1..NEQ).
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "solution/ims_preconditioner.hpp"
#include "solution/ims_raw_view.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

// Bits of a row's flags: its lower neighbours in ascending column order (i-o3, i-o2, i-o1),
// then its upper ones (i+o1, i+o2, i+o3); and, without lower entries kept, whether the row's
// off-diagonal entries are all zero (positive zeros).
inline constexpr int STENCIL_LO3 = 1, STENCIL_LO2 = 2, STENCIL_LO1 = 4;
inline constexpr int STENCIL_UP1 = 8, STENCIL_UP2 = 16, STENCIL_UP3 = 32;
inline constexpr int STENCIL_ALL = 63;
inline constexpr int STENCIL_ZERO = 64;

struct ImsStencil {
  int o1 = 0, o2 = 0, o3 = 0;  // the column offsets, ascending; an unused one is 0 (never flagged)
  Array1<int> flags;           // NEQ
  Array1<double> diag;         // NEQ
  Array1<double> upper;        // 3 NEQ: row i's entries of columns i+o1, i+o2, i+o3 (see above)
  Array1<double> lower;        // 3 NEQ when kept (1 otherwise): columns i-o3, i-o2, i-o1
  bool keeps_lower() const { return lower.size() == 3 * flags.size() && flags.size() > 0; }
};

// Whether the pattern IA/JA (1-based, NEQ rows) can be solved in stencil layout: every row has
// its diagonal first and its other columns ascending, at most three distinct column offsets in
// all, a symmetric pattern and no triangle of connections. On success the offsets are set and
// the flags written into flags (NEQ entries); flags may be changed on failure too.
bool ims_stencil_detect(int neq, const Array1<int>& ia, const Array1<int>& ja, ImsStencil& s);

// What a matrix (laid out as the detected pattern) is against the matrix the stencil holds:
// whether any value differs bit for bit, and whether it is symmetric bit for bit (rows with
// only zero off-diagonals aside).
struct StencilCheck {
  bool changed = false;
  bool symmetric = false;
};
// With `symmetry` false symmetric is not worked out and stays false: a stencil that keeps its
// lower entries, whose solver has no use for the answer, or a caller that needs it only when
// the matrix changed (a matrix equal to one held without lower entries is symmetric). work: NEQ integers of scratch.
// In the same pass it forms the starting residual d = rhs - a x from a's values as it reads
// them, row by row as the compressed-row product forms it, with the sum of squares and the
// largest magnitude of d: the residual of the matrix the solve takes, whether the stencil keeps
// or refreshes its own.
StencilCheck ims_stencil_compare(int neq, const Array1<double>& a, const Array1<int>& ia, const ImsStencil& s,
                                 bool symmetry, const Array1<int>& work, const double* x, const double* rhs, double* d,
                                 double& sumsq, double& rmax);

// The symmetry answer of ims_stencil_compare alone, without the rest of its pass.
bool ims_stencil_symmetric(int neq, const Array1<double>& a, const Array1<int>& ia, const ImsStencil& s,
                           const Array1<int>& work);
// Copies a matrix into the stencil. Without lower entries kept the matrix must be symmetric.
void ims_stencil_copy(int neq, const Array1<double>& a, const Array1<int>& ia, const ImsStencil& s);

// Turns a stencil that keeps no lower entries into one that does (s.lower newly sized 3 NEQ,
// zeros), holding the same matrix.
void ims_stencil_keep_lower(int neq, const ImsStencil& s);

// Whether every row with only zero off-diagonals has a zero residual d (0-based, NEQ): then the
// rows' couplings into them do not matter to CG, which sees a symmetric matrix.
bool ims_stencil_zero_rows_at_rest(int neq, const ImsStencil& s, const double* d);

// ILU0 (relax 0) or MILU0 factorization of the matrix a (compressed rows laid out as the
// stencil's pattern): the reciprocal pivots into piv(1..NEQ), operation for operation as the
// compressed-row factorization. Returns 0, or the row of a bad pivot (zero, or of the other
// sign than the eliminated diagonal), where it stops: that row and the later ones keep their
// old pivots.
int ims_stencil_factor(int neq, const Array1<double>& a, const Array1<int>& ia, const ImsStencil& s,
                       const Array1<double>& piv, double relax);

// The pivots of rows 1..nrows of the matrix the stencil holds, into piv: those it was factored
// with, when that factorization went through.
void ims_stencil_refactor_held(int nrows, const ImsStencil& s, const Array1<double>& piv, double relax);

// The split factors (pattern built from the same matrix) of the matrix the stencil holds, with
// its pivots piv (from ims_stencil_refactor_held over every row).
void ims_stencil_held_to_split(int neq, const ImsStencil& s, const Array1<double>& piv, const ImsIlu0Split& lu);

// Raw views of a stencil for the row kernels below (0-based rows). With Lower the lower
// entries are read from their own array; without, from the neighbours' upper slots.
template <bool Lower>
struct StencilRows {
  int o1, o2, o3;
  const int* flags;
  const double* diag;
  const double* up;
  const double* lo;  // Lower only
  const double* piv;

  // Row i's entry of column i-o_k (k = 3, 2, 1), for a row that is not a zero row.
  double lower3(int i) const { return Lower ? lo[3 * i] : up[3 * (i - o3) + 2]; }
  double lower2(int i) const { return Lower ? lo[3 * i + 1] : up[3 * (i - o2) + 1]; }
  double lower1(int i) const { return Lower ? lo[3 * i + 2] : up[3 * (i - o1)]; }
  // The same for any row: zero for a zero row.
  double l3(int i, int f) const { return (!Lower && (f & STENCIL_ZERO)) ? 0.0 : lower3(i); }
  double l2(int i, int f) const { return (!Lower && (f & STENCIL_ZERO)) ? 0.0 : lower2(i); }
  double l1(int i, int f) const { return (!Lower && (f & STENCIL_ZERO)) ? 0.0 : lower1(i); }
  double u(int i, int f, int k) const { return (!Lower && (f & STENCIL_ZERO)) ? 0.0 : up[3 * i + k]; }

  // Row i of A x, summed in the row's position order (diagonal, then ascending columns).
  [[gnu::always_inline]] double product(int i, const double* x) const {
    ims_prefetch_ahead(up + 3 * i);
    ims_prefetch_ahead(diag + i);
    ims_prefetch_ahead(flags + i);
    if (Lower) ims_prefetch_ahead(lo + 3 * i);
    const int f = flags[i];
    double s = 0.0;
    s += diag[i] * x[i];
    if (f == STENCIL_ALL) {
      s += lower3(i) * x[i - o3];
      s += lower2(i) * x[i - o2];
      s += lower1(i) * x[i - o1];
      s += up[3 * i] * x[i + o1];
      s += up[3 * i + 1] * x[i + o2];
      s += up[3 * i + 2] * x[i + o3];
      return s;
    }
    if (f & STENCIL_LO3) s += l3(i, f) * x[i - o3];
    if (f & STENCIL_LO2) s += l2(i, f) * x[i - o2];
    if (f & STENCIL_LO1) s += l1(i, f) * x[i - o1];
    if (f & STENCIL_UP1) s += u(i, f, 0) * x[i + o1];
    if (f & STENCIL_UP2) s += u(i, f, 1) * x[i + o2];
    if (f & STENCIL_UP3) s += u(i, f, 2) * x[i + o3];
    return s;
  }

  // Rows i and i+1 of A x into s0 and s1. Two rows with all six neighbours go side by side in
  // the two halves of SSE2 registers, each half doing the arithmetic of product(); the
  // neighbours of two consecutive rows are consecutive, so x is read in pairs.
  [[gnu::always_inline]] void product_pair(int i, const double* x, double& s0, double& s1) const {
#if defined(__SSE2__)
    if (flags[i] == STENCIL_ALL && flags[i + 1] == STENCIL_ALL) {
      ims_prefetch_ahead(up + 3 * i);
      ims_prefetch_ahead(diag + i);
      ims_prefetch_ahead(flags + i);
      if (Lower) ims_prefetch_ahead(lo + 3 * i);
      __m128d s = _mm_setzero_pd();
      auto term = [&](__m128d a, const double* xp) __attribute__((always_inline)) {
        s = _mm_add_pd(s, _mm_mul_pd(a, _mm_loadu_pd(xp)));
      };
      term(_mm_loadu_pd(diag + i), x + i);
      term(_mm_set_pd(lower3(i + 1), lower3(i)), x + i - o3);
      term(_mm_set_pd(lower2(i + 1), lower2(i)), x + i - o2);
      term(_mm_set_pd(lower1(i + 1), lower1(i)), x + i - o1);
      term(_mm_set_pd(up[3 * i + 3], up[3 * i]), x + i + o1);
      term(_mm_set_pd(up[3 * i + 4], up[3 * i + 1]), x + i + o2);
      term(_mm_set_pd(up[3 * i + 5], up[3 * i + 2]), x + i + o3);
      s0 = _mm_cvtsd_f64(s);
      s1 = _mm_cvtsd_f64(_mm_unpackhi_pd(s, s));
      return;
    }
#endif
    s0 = product(i, x);
    s1 = product(i + 1, x);
  }

  // Row i of the forward substitution z = L^-1 r for r(i) = t; prev is z(i-1). The multiplier
  // of column c is the lower entry times c's pivot, as the factorization forms it. The factors
  // hold the entries as added onto zeros (0.0 + a: a negative zero there is a positive one).
  [[gnu::always_inline]] double forward(int i, double t, const double* z, double prev) const {
    ims_prefetch_ahead(flags + i);
    ims_prefetch_ahead(piv + i);
    ims_prefetch_ahead(Lower ? lo + 3 * i : up + 3 * (i - o1));
    const int f = flags[i];
    const double z1 = o1 == 1 ? prev : (f & STENCIL_LO1) ? z[i - o1] : 0.0;
    if (f == STENCIL_ALL) {
      t -= ((0.0 + lower3(i)) * piv[i - o3]) * z[i - o3];
      t -= ((0.0 + lower2(i)) * piv[i - o2]) * z[i - o2];
      return t - ((0.0 + lower1(i)) * piv[i - o1]) * z1;
    }
    if (f & STENCIL_LO3) t -= ((0.0 + l3(i, f)) * piv[i - o3]) * z[i - o3];
    if (f & STENCIL_LO2) t -= ((0.0 + l2(i, f)) * piv[i - o2]) * z[i - o2];
    if (f & STENCIL_LO1) t -= ((0.0 + l1(i, f)) * piv[i - o1]) * z1;
    return t;
  }

  // Row i of the back substitution z = U^-1 z; next is z(i+1). The entry of column i+1 is
  // subtracted last, scaled by the pivot on its own, as the compressed-row kernel does.
  [[gnu::always_inline]] double back(int i, const double* z, double next) const {
    ims::prefetch(up + 3 * i, -ims::PREFETCH_AHEAD);
    ims::prefetch(flags + i, -ims::PREFETCH_AHEAD);
    ims::prefetch(piv + i, -ims::PREFETCH_AHEAD);
    const int f = flags[i];
    double t = z[i];
    const double pv = piv[i];
    if (o1 == 1 && f == STENCIL_ALL) {
      t -= (0.0 + up[3 * i + 1]) * z[i + o2];
      t -= (0.0 + up[3 * i + 2]) * z[i + o3];
      return pv * t - (pv * (0.0 + up[3 * i])) * next;
    }
    const bool chained = o1 == 1 && (f & STENCIL_UP1);
    if (!chained && (f & STENCIL_UP1)) t -= (0.0 + u(i, f, 0)) * z[i + o1];
    if (f & STENCIL_UP2) t -= (0.0 + u(i, f, 1)) * z[i + o2];
    if (f & STENCIL_UP3) t -= (0.0 + u(i, f, 2)) * z[i + o3];
    return chained ? pv * t - (pv * (0.0 + u(i, f, 0))) * next : pv * t;
  }
};

// z = (LU)^-1 r and its halves (z = L^-1 r; z = U^-1 z in place).
// The loops work on a local copy of the views, which the compiler keeps in registers.
template <bool Lower>
void ims_stencil_forward(int neq, const StencilRows<Lower>& rows, const double* r, double* z) {
  const StencilRows<Lower> s = rows;
  double prev = 0.0;
  for (int i = 0; i < neq; ++i) {
    prev = s.forward(i, r[i], z, prev);
    z[i] = prev;
  }
}
template <bool Lower>
void ims_stencil_back(int neq, const StencilRows<Lower>& rows, double* z) {
  const StencilRows<Lower> s = rows;
  double next = 0.0;
  for (int i = neq - 1; i >= 0; --i) {
    next = s.back(i, z, next);
    z[i] = next;
  }
}
template <bool Lower>
void ims_stencil_apply(int neq, const StencilRows<Lower>& s, const double* r, double* z) {
  ims_stencil_forward(neq, s, r, z);
  ims_stencil_back(neq, s, z);
}

// The row views of s with the pivots piv.
template <bool Lower>
StencilRows<Lower> ims_stencil_rows(const ImsStencil& s, const Array1<double>& piv) {
  return {s.o1,      s.o2, s.o3, s.flags.data(), s.diag.data(), s.upper.data(), Lower ? s.lower.data() : nullptr,
          piv.data()};
}

}  // namespace qv
