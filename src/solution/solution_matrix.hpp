#pragma once
// The row kernels of a numerical solution's compressed-row system (IA row starts, JA columns,
// AMAT values, IA and JA holding 1-based numbers; the diagonal of row n is stored first,
// at IA(n)). They run once or more per outer iteration over every row, so each is one pass over
// contiguous storage with no allocation and no call per element. Rows whose active flag is
// below 1 are inactive. The solution's operations (sln_reset, sln_calc_residual,
// sln_get_absmax, sln_calc_dx, sln_get_dxmax, the linear step) call them.
#include <span>
#include <utility>

namespace qv::slnmat {

// Sets n values to 0.
void zero(double* v, int n);
// Sets v(1 .. n) to 0 outside the runs (first position, count) of 1-based positions, which it
// sorts by first position. Runs that reach outside 1 .. n or overlap clear everything.
void zero_outside(double* v, int n, std::span<std::pair<int, int>> runs);
// The L2 norm over the active rows of (sum over the row's entries of AMAT * X(JA)) - RHS.
double residual_l2(int neq, const int* ia, const int* ja, const int* active, const double* amat, const double* rhs,
                   const double* x);
// The element of largest magnitude, its sign kept; a later element wins only when strictly
// larger (against 2.220446049250313e-16 while the current one is 0). n < 1 gives 0.
double absmax(int n, const double* v);
// dx := x - xold on active rows, 0 on inactive ones.
void change(int neq, const int* active, const double* x, const double* xold, double* dx);
// The signed largest change x - xold over the active rows and its row (the last of equal
// magnitudes; 0 at row 1 when no row is active).
void dxmax(int neq, const int* active, const double* x, const double* xold, double& value, int& row);
// dxmax and change in one pass: value and row as dxmax gives them, dx as change gives it.
void dxmax_change(int neq, const int* active, const double* x, const double* xold, double* dx, double& value, int& row);
// Before a linear solve: xtemp := x; an inactive row becomes the identity row with x as its
// right-hand side; an active row whose diagonal magnitude is below 1e-15 gets diagonal -1 and
// rhs - x. Returns the number of such active rows: the only change to the matrix that is not
// the same whatever the row held (an inactive row is made the identity row anew each time).
int prepare_rows(int neq, const int* ia, const int* active, double* amat, double* rhs, const double* x, double* xtemp);
// Adds the pseudo-transient term v to every active row (diagonal - v, rhs - v * x) and returns
// the smallest diagonal magnitude before the change (1e20 when no row is active).
double add_ptc_term(int neq, const int* ia, const int* active, double v, double* amat, double* rhs, const double* x);
// The largest |f * (x - xold)| over the active rows (0 when none).
double largest_scaled_change(int neq, const int* active, double f, const double* x, const double* xold);
// x := xold + f * (x - xold) on active rows.
void scale_change(int neq, const int* active, double f, double* x, const double* xold);

}  // namespace qv::slnmat
