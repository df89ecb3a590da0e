#pragma once
// Incomplete-LU preconditioners of the linear solver. ILU0 and MILU0 keep the pattern of the
// matrix (built once by ims_row_lists) and are refactored at every solve; ILUT and MILUT choose
// their pattern by drop tolerance and fill level at every factorization and retry with a growing
// diagonal shift when a pivot is bad. Both kinds use one modified-sparse-row layout: positions
// 1..NEQ hold the reciprocal pivots, later positions the L multipliers and the U entries.
//
// Every array is the linear solver's (ImsLinearDataType), lent for the call; nothing is
// allocated here. Matrices are compressed rows with 1-based IA/JA values, diagonal first.
#include "solution/ims_raw_view.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

// Preconditioner kinds (IPC).
inline constexpr int IPC_ILU0 = 1;
inline constexpr int IPC_MILU0 = 2;
inline constexpr int IPC_ILUT = 3;
inline constexpr int IPC_MILUT = 4;

// The ILU0 pattern of a matrix: IAPC(i) is the position of the first off-diagonal of row i in
// JAPC (columns ascending), JAPC(i) for i <= NEQ the position of the first entry of row i right
// of the diagonal (IAPC(i+1) when none). IAPC has NEQ+1 entries, JAPC NJA.
void ims_row_lists(int neq, int nja, const Array1<int>& ia, const Array1<int>& ja, const Array1<int>& iapc,
                   const Array1<int>& japc);

// An ILU0/MILU0 factorization, factor(relax) returning 0 or the row of the bad pivot where it
// stopped, in the one form every layout takes: a relaxed factorization that meets a bad pivot
// is done again without relaxation, since stopping there would leave the later rows with the
// factors of another matrix (or none) and the Krylov iteration, making only small changes,
// could be taken as converged far from the solution. Returns what the last try returned;
// `unrelaxed` tells whether the matrix was factored again.
template <class Factor>
int ims_ilu0_factor_or_unrelaxed(double relax, Factor&& factor, bool& unrelaxed) {
  int bad = factor(relax);
  unrelaxed = bad != 0 && relax != 0.0;
  if (unrelaxed) bad = factor(0.0);
  return bad;
}

// ILU0 (relax 0) or MILU0 factorization into APC on the ILU0 pattern. A bad pivot either ends the
// factorization at that row (ipcflag below 2; the later rows keep their old values) or is
// replaced by -1e-6/+1e-6 (ipcflag 2 or more). ipcflag is 0 on return. Returns 0, or the row
// of the bad pivot where it stopped.
int ims_pc_ilu0(int nja, int neq, const Array1<double>& a, const Array1<int>& ia, const Array1<int>& ja,
                const Array1<double>& apc, const Array1<int>& iapc, const Array1<int>& japc, const Array1<int>& iw,
                const Array1<double>& w, double relax, int& ipcflag, double delta);

// z = (LU)^-1 r with ILU0/MILU0 factors.
void ims_pc_ilu0_apply(int nja, int neq, const Array1<double>& apc, const Array1<int>& iapc, const Array1<int>& japc,
                       const Array1<double>& r, const Array1<double>& z);

// ILU0/MILU0 factors in solve order: the strictly lower part (IL/JL/AL) and the strictly upper
// part (IU/JU/AU) each in compressed rows of their own, 1-based, so that each substitution
// streams only the part it reads; the reciprocal pivots stay in APC(1..NEQ). L rows keep their
// columns ascending; in a U row whose first column is the next row, that entry is moved to the
// end (the back substitution subtracts it last). The substitution gives the same numbers as
// ims_pc_ilu0_apply on the same factors.
struct ImsIlu0Split {
  Array1<int> il, jl, iu, ju;  // il, iu: NEQ+1 row starts
  Array1<double> al, au;
};

// The number of strictly lower and strictly upper entries of an ILU0 pattern.
void ims_ilu0_split_sizes(int neq, const Array1<int>& iapc, const Array1<int>& japc, int& nl, int& nu);

// The pattern of the split factors (il, jl, iu, ju) from the ILU0 pattern, sized as
// ims_ilu0_split_sizes says.
void ims_ilu0_split_pattern(int neq, const Array1<int>& iapc, const Array1<int>& japc, const ImsIlu0Split& s);

// Copies the factors in APC into the split layout (after every factorization).
void ims_ilu0_split_values(int neq, const Array1<double>& apc, const Array1<int>& iapc, const Array1<int>& japc,
                           const ImsIlu0Split& s);

// The sizes and the pattern of the split factors straight from a matrix (compressed rows, the
// diagonal anywhere in a row, the other columns in any order): the ILU0 pattern is the
// matrix's own, so no compressed-row copy of it is needed.
void ims_ilu0_matrix_split_sizes(int neq, const Array1<int>& ia, const Array1<int>& ja, int& nl, int& nu);
void ims_ilu0_matrix_split_pattern(int neq, const Array1<int>& ia, const Array1<int>& ja, const ImsIlu0Split& s);

// ILU0 (relax 0) or MILU0 factorization of a straight into the split factors: the reciprocal
// pivots into piv(1..NEQ), the multipliers into s.al, the upper entries into s.au. It does what
// ims_pc_ilu0 followed by ims_ilu0_split_values does, operation for operation, so the factors
// are bit for bit the same; a bad pivot is handled as there. ipcflag is 0 on return. Returns 0,
// or the row of the bad pivot where it stopped.
int ims_ilu0_split_factor(int neq, const Array1<double>& a, const Array1<int>& ia, const Array1<int>& ja,
                          const Array1<double>& piv, const ImsIlu0Split& s, const Array1<int>& iw,
                          const Array1<double>& w, double relax, int& ipcflag, double delta);

// z = (LU)^-1 r with the split factors and the pivots of APC.
void ims_ilu0_split_apply(int neq, const Array1<double>& apc, const ImsIlu0Split& s, const Array1<double>& r,
                          const Array1<double>& z);
// Its second half: z = U^-1 z in place.
void ims_ilu0_split_back(int neq, const Array1<double>& apc, const ImsIlu0Split& s, const Array1<double>& z);

// Row i (0-based) of the forward substitution z = L^-1 r over 0-based loops of the 1-based
// positions and columns: row i's entries are v[k], columns c[k], start[i]-1 <= k < end[i]-1.
// The entry of column i-1 (the row solved just before), when present, stands last: its term
// is subtracted last, from `prev` (z of row i-1, kept in a register). The other terms keep
// their stored order, and the factor streams are asked for ahead. Returns z(i) for r(i) = t.
// Every forward substitution runs through it, so a loop that computes r row by row and calls
// it gives the same numbers as a separate sweep.
inline double ims_ilu0_forward_row(int i, const int* start, const int* end, const double* v, const int* c, double t,
                                   const double* z, double prev) {
  const int k0 = start[i] - 1, k1 = end[i] - 1;
  ims_prefetch_ahead(v + k0);
  ims_prefetch_ahead(c + k0);
  const bool chained = k1 > k0 && c[k1 - 1] == i;
  const int kend = chained ? k1 - 1 : k1;
  for (int k = k0; k < kend; ++k) t -= v[k] * z[c[k] - 1];
  if (chained) t -= v[k1 - 1] * prev;
  return t;
}

// One ILUT (relax 0) or MILUT factorization into ALU/JLU/JU, of storage limit njapc. ierr: 0
// success, -1 a row grew longer than NEQ, -2 L does not fit, -3 U does not fit, -4 level below 0,
// -5 an empty or all-zero row. A bad pivot with izero below 2 sets izero to 1 and ends the
// factorization with ierr 0; with izero 2 or more the pivot is replaced.
void ilut_factor(int neq, const Array1<double>& a, const Array1<int>& ja, const Array1<int>& ia, int level,
                 double droptol, double relax, const Array1<double>& alu, const Array1<int>& jlu, const Array1<int>& ju,
                 int njapc, const Array1<double>& wlu, const Array1<int>& jw, int& ierr, int& izero, double delta);

// x = (LU)^-1 y with ILUT/MILUT factors.
void ilut_solve(int neq, const Array1<double>& y, const Array1<double>& x, const Array1<double>& alu,
                const Array1<int>& jlu, const Array1<int>& ju);

// Reorders the n values at a and their indexes at ind so that the ncut entries of largest magnitude stand first (in no
// particular order). Does nothing unless 1 <= ncut <= n.
void ilut_split_by_magnitude(int n, double* a, int* ind, int ncut);

// Refreshes the factors for the current matrix by IPC: 1 or 2 ILU0/MILU0, 3 or 4 ILUT/MILUT with
// up to ten retries on bad pivots (reported on IOUT); other values do nothing. An ILUT storage or
// matrix error stores its message and ends the run.
void imslinearsub_pcu(int iout, int nja, int neq, int niapc, int njapc, int ipc, double relax,
                      const Array1<double>& amat, const Array1<int>& ia, const Array1<int>& ja,
                      const Array1<double>& apc, const Array1<int>& iapc, const Array1<int>& japc,
                      const Array1<int>& iw, const Array1<double>& w, int level, double droptol, int njlu, int njw,
                      int nwlu, const Array1<int>& jlu, const Array1<int>& jw, const Array1<double>& wlu);

// Applies the preconditioner of kind ipc: z = M^-1 r; any other kind leaves z unchanged.
inline void ims_pc_apply(int ipc, int nja, int neq, const Array1<double>& apc, const Array1<int>& iapc,
                         const Array1<int>& japc, const Array1<int>& jlu, const Array1<int>& ju,
                         const Array1<double>& r, const Array1<double>& z) {
  if (ipc == IPC_ILU0 || ipc == IPC_MILU0) {
    ims_pc_ilu0_apply(nja, neq, apc, iapc, japc, r, z);
  } else if (ipc == IPC_ILUT || ipc == IPC_MILUT) {
    ilut_solve(neq, r, z, apc, jlu, ju);
  }
}

}  // namespace qv
