#pragma once
// Symmetric reordering of the linear system to improve the incomplete factorization: reverse
// Cuthill-McKee and minimum degree orderings of the matrix graph (computed once, at set-up), and
// the permutations of a compressed-row matrix and of a vector that every solve applies.
//
// LORDER(k) is the old row placed k-th (new to old); IORDER is its inverse (old to new). Work
// storage of the orderings is local to each call; the permutations allocate nothing.
#include "utilities/memory/array_views.hpp"

namespace qv {

inline constexpr int IORD_NONE = 0;
inline constexpr int IORD_RCM = 1;
inline constexpr int IORD_MD = 2;

// Computes LORDER by IORD (1 reverse Cuthill-McKee, 2 minimum degree) and IORDER from it. A
// failure of the minimum-degree ordering stores an error and ends the run.
void imslinearsub_calc_order(int iord, int neq, int nja, const Array1<int>& ia, const Array1<int>& ja,
                             const Array1<int>& lorder, const Array1<int>& iorder);

// Reverse Cuthill-McKee: each connected component in turn (the one holding the lowest unnumbered
// row first), from a pseudo-peripheral root, reversed by itself. mask and xls have NEQ entries.
void ims_rcm_order(int neq, int nja, const Array1<int>& ia, const Array1<int>& ja, const Array1<int>& lorder,
                   const Array1<int>& mask, const Array1<int>& xls);

// Minimum degree with mass elimination; nsp = 3*NEQ + 4*NJA cells of isp always suffice. iwork
// (NEQ) receives the inverse order. iflag is 0 on success, else the storage shortfall code.
void ims_md_order(int neq, int nja, int nsp, const Array1<int>& ia, const Array1<int>& ja, const Array1<int>& lorder,
                  const Array1<int>& iwork, const Array1<int>& isp, int& iflag);

// AO/JAO/IAO = the matrix with row j moved to row perm(j) and every column m replaced by perm(m)
// (job <= 2) or qperm(m) (job > 2); values are copied only when job is odd. Entries keep their
// order within a row, so the diagonal stays first.
void ims_permute_matrix(int neq, int nja, const Array1<double>& a, const Array1<int>& ja, const Array1<int>& ia,
                        const Array1<double>& ao, const Array1<int>& jao, const Array1<int>& iao,
                        const Array1<int>& perm, const Array1<int>& qperm, int job);

// On return x(perm(j)) holds the old x(j); perm is returned unchanged.
void ims_permute_vec_inplace(int n, const Array1<double>& x, const Array1<int>& perm);

}  // namespace qv
