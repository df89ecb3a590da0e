#pragma once
// The inner (linear) iterations of the solver: preconditioned conjugate gradient for symmetric
// systems and preconditioned BiCGSTAB for asymmetric ones, their common inner convergence test,
// the scaling of the system and the small vector kernels.
//
// The iterations work on the matrix the driver hands over (the solution's, or its reordered
// copy), in compressed rows with 1-based IA/JA values and the diagonal first in each row. All
// arrays are lent for the call (the solver's work vectors, the solution's records); nothing is
// allocated, and the hot loops run over the raw contiguous storage.
#include <cstdint>
#include <string>

#include "utilities/memory/array_views.hpp"

namespace qv {

struct ImsIlu0Split;
struct ImsStencil;

// Inner residual convergence options (ICNVGOPT).
inline constexpr int CNVG_INFINITY_NORM = 0;
inline constexpr int CNVG_STRICT = 1;
inline constexpr int CNVG_L2NORM_RCLOSE = 2;
inline constexpr int CNVG_RELATIVE_RCLOSE = 3;
inline constexpr int CNVG_L2NORM_RELATIVE_RCLOSE = 4;

// The solution's per-model convergence figures and per-inner-iteration records, lent to the
// iterations. Model m owns rows CONVMODSTART(m) .. CONVMODSTART(m+1)-1. The records (index
// NITERC) are kept only when NITERMAX > 1. With CONVNMOD 0 no figure or record is written.
struct ImsConvergenceTrack {
  int nitermax = 0;
  int convnmod = 0;
  Array1<int> convmodstart;             // CONVNMOD + 1
  Array1<int> locdv, locdr;             // CONVNMOD
  Array1<double> dvmax, drmax;          // CONVNMOD
  Array1<std::string> caccel;           // NITERMAX texts of 31 characters
  Array1<int> itinner;                  // NITERMAX
  Array2<int> convlocdv, convlocdr;     // CONVNMOD x NITERMAX
  Array2<double> convdvmax, convdrmax;  // CONVNMOD x NITERMAX
};

// Assigns icnvg 1 (converged) or -1 (stop, not converged) when a criterion of option icnvgopt
// is met; leaves it unchanged otherwise. rnorm is the largest residual for options 0 and 1, the
// L2 norm for 2 to 4.
void ims_test_cnvg(int icnvgopt, int& icnvg, int iiter, double dvmax, double rnorm, double l2norm0, double epfact,
                   double dvclose, double rclose);

// The system one solve iterates on and the arrays lent to it, gathered once by the caller: the
// matrix in compressed rows, the preconditioner IPC with its factors and work arrays, the
// unknowns and the right-hand side, the work vectors (CG uses d, p, q, z; BiCGSTAB d, p, q, t, v,
// dhat, phat, qhat) and the scaling ISCL with its row (dscale) and column (dscale2) factors.
struct ImsLinearSystem {
  int neq = 0;
  int nja = 0;
  Array1<int> ia, ja;
  Array1<double> a;
  int ipc = 0;
  Array1<int> iapc, japc;
  Array1<double> apc;
  Array1<int> iw, jlu;
  Array1<double> x, rhs;
  Array1<double> d, p, q, z, t, v, dhat, phat, qhat;
  int iscl = 0;
  Array1<double> dscale, dscale2;
  // ILU0/MILU0 on the matrix and its factors in stencil layout, in place of the compressed rows
  // and the split factors (the same numbers); with fused_cg, CG takes rho from the forward sweep
  // and forms p in the back sweep (a symmetric matrix; other rounding).
  const ImsStencil* stencil = nullptr;
  bool fused_cg = false;
};

// The settings of the inner iterations of one solve: the iteration limit, the convergence option
// with its criteria and the starting residual norm l2norm0, and the residual refresh NORTH.
struct ImsInnerSettings {
  int itmax = 0;
  int icnvgopt = 0;
  int north = 0;
  double dvclose = 0.0;
  double rclose = 0.0;
  double l2norm0 = 0.0;
  double epfact = 0.0;
};

// Preconditioned conjugate gradient. On entry d = rhs - A x and icnvg is 0 (or 1 with an
// iteration limit of 0); on return x is updated, d holds the last residual, icnvg is 1 or 0,
// innerit the iterations of this call, niterc advanced by as many.
void ims_cg(int& icnvg, int& innerit, int& niterc, const ImsLinearSystem& sys, const ImsInnerSettings& set,
            const ImsConvergenceTrack& track);

// The same iterations with ILU0/MILU0 factors also held in solve order (lu, refreshed from APC
// after the factorization): the substitutions stream only the part they read, with the same
// numbers. Other preconditioners ignore lu.
void ims_cg(int& icnvg, int& innerit, int& niterc, const ImsLinearSystem& sys, const ImsInnerSettings& set,
            const ImsConvergenceTrack& track, const ImsIlu0Split& lu);

// Preconditioned BiCGSTAB, as ims_cg. With iscl not 0 the convergence figures are those of the
// unscaled system: changes times the column factors dscale2, residuals over the row factors
// dscale.
void ims_bicgstab(int& icnvg, int& innerit, int& niterc, const ImsLinearSystem& sys, const ImsInnerSettings& set,
                  const ImsConvergenceTrack& track);
void ims_bicgstab(int& icnvg, int& innerit, int& niterc, const ImsLinearSystem& sys, const ImsInnerSettings& set,
                  const ImsConvergenceTrack& track, const ImsIlu0Split& lu);

// Scales (option 0) or unscales (option 1) the system in place: iscl 1 symmetric diagonal
// scaling, 2 row then column L2-norm scaling; dscale holds the row factors, dscale2 the column
// factors. Does nothing for neq < 1.
void ims_scale(int option, int iscl, int neq, int nja, const Array1<int>& ia, const Array1<int>& ja,
               const Array1<double>& amat, const Array1<double>& x, const Array1<double>& rhs,
               const Array1<double>& dscale, const Array1<double>& dscale2);

// A 64-bit fingerprint of the bit patterns of the n values at a, in one streaming pass: equal
// matrices give equal fingerprints; two matrices that differ give equal ones with a chance of
// about 2^-64.
std::uint64_t ims_fingerprint(int n, const double* a);
// The starting residual d = rhs - A x of a matrix in compressed rows (0-based pointers to the
// 1-based IA/JA), row by row as ims_matvec forms the product, with its sum of squares and
// largest magnitude; returns ims_fingerprint of the matrix's values, made in the same pass.
std::uint64_t ims_residual_fingerprint(int neq, const int* ia, const int* ja, const double* a, const double* x,
                                       const double* rhs, double* d, double& sumsq, double& rmax);

// Vector kernels (1-based, length n; nothing for n < 1).
void ims_matvec(int nja, int n, const Array1<double>& a, const Array1<double>& x, const Array1<double>& y,
                const Array1<int>& ia, const Array1<int>& ja);
double ims_norm2(int n, const Array1<double>& x);
void ims_sort_int(int n, const Array1<int>& x);

}  // namespace qv
