#pragma once
// ImsLinearDataType: the linear solver of one numerical solution. It reads the settings of the
// "LINEAR" block of the IMS6 file (after the complexity defaults), sizes and owns the
// preconditioner storage, the reordered copy of the matrix and the Krylov work vectors, reports
// its settings, and solves the assembled system once per outer iteration: scale, reorder,
// refresh the preconditioner, iterate (CG or BiCGSTAB), undo the reordering and the scaling.
//
// Owns (registered under "<solution>/IMSLinear"): its scalars and the arrays DSCALE, DSCALE2,
// IAPC, JAPC, APC, IW, W, JLU, JW, WLU, LORDER, IORDER, IARO, JARO, ARO, ID, D, P, Q, Z, T, V,
// DHAT, PHAT, QHAT, and the ILU0/MILU0 factors in solve order IPCL, JPCL, APCL, IPCU, JPCU,
// APCU, or in stencil layout STNFLAGS, STNDIAG, STNUPPER, STNLOWER. Borrows (never frees): the solution's NEQ, NJA, IA,
// JA, AMAT, RHS, X and IPRIMS. Phases: imslinear_ar (allocate and read), imslinear_summary, imslinear_solve (each outer
// iteration), imslinear_da.
#include <cstdint>
#include <string>
#include <string_view>

#include "solution/ims_linear_base.hpp"
#include "solution/ims_preconditioner.hpp"
#include "solution/ims_stencil.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

// Which layout the ILU0/MILU0 solves take. automatic: the stencil layout where the system
// allows it (see ims_stencil.hpp), with CG's fused loops where they are valid; compressed_rows:
// the compressed-row matrix and split factors everywhere; stencil_unfused: the stencil layout
// where allowed, without the fused loops. The last two give the same numbers to the last bit.
// A switch for tests and benchmarks that compare the layouts; a run does not reset it.
enum class ImsLayout { automatic, compressed_rows, stencil_unfused };
void ims_set_layout(ImsLayout layout);
ImsLayout ims_layout();
// Sets the layout for the life of the scope, then puts the one before back.
class ImsLayoutScope {
 public:
  explicit ImsLayoutScope(ImsLayout l) : old_(ims_layout()) { ims_set_layout(l); }
  ~ImsLayoutScope() { ims_set_layout(old_); }
  ImsLayoutScope(const ImsLayoutScope&) = delete;
  ImsLayoutScope& operator=(const ImsLayoutScope&) = delete;

 private:
  ImsLayout old_;
};

class ImsLinearDataType {
 public:
  std::string memory_path;

  // Registered scalars.
  int* IOUT = nullptr;
  int* ILINMETH = nullptr;  // 1 conjugate gradient, 2 BiCGSTAB, 0 none (after an input error)
  int* ITER1 = nullptr;     // inner iterations per solve
  int* IPC = nullptr;       // 1 ILU0, 2 MILU0, 3 ILUT, 4 MILUT
  int* ISCL = nullptr;      // 0 none, 1 symmetric diagonal, 2 L2 norm
  int* IORD = nullptr;      // 0 none, 1 reverse Cuthill-McKee, 2 minimum degree
  int* NORTH = nullptr;     // residual recomputed every NORTH inner iterations (0 never)
  int* ICNVGOPT = nullptr;  // inner residual convergence option 0-4
  int* NITERC = nullptr;    // inner iterations since the first outer iteration of the step
  int* NIABCGS = nullptr;
  int* NIAPC = nullptr;
  int* NJAPC = nullptr;
  double* DVCLOSE = nullptr;
  double* RCLOSE = nullptr;
  double* RELAX = nullptr;
  double* EPFACT = nullptr;
  double* L2NORM0 = nullptr;
  int* LEVEL = nullptr;
  double* DROPTOL = nullptr;
  int* NJLU = nullptr;
  int* NJW = nullptr;
  int* NWLU = nullptr;

  // The solution's data (borrowed).
  int* IPRIMS = nullptr;
  int* NEQ = nullptr;
  int* NJA = nullptr;
  Array1<int> IA, JA;
  Array1<double> AMAT, RHS, X;

  // Owned arrays.
  Array1<double> DSCALE, DSCALE2;
  Array1<int> IAPC, JAPC;
  Array1<double> APC;
  ImsIlu0Split LU;  // ILU0/MILU0 factors in solve order (IPCL, JPCL, APCL, IPCU, JPCU, APCU)
  ImsStencil ST;    // ILU0/MILU0 in stencil layout (STNFLAGS, STNDIAG, STNUPPER, STNLOWER)
  Array1<int> IW;
  Array1<double> W;
  Array1<int> JLU, JW;
  Array1<double> WLU;
  Array1<int> LORDER, IORDER, IARO, JARO;
  Array1<double> ARO;
  Array1<int> ID;
  Array1<double> D, P, Q, Z, T, V, DHAT, PHAT, QHAT;

  // The matrix a solve works on: IA/JA/AMAT, or IARO/JARO/ARO with reordering.
  Array1<int> IA0, JA0;
  Array1<double> A0;

  // Sets up the solver for the solution `name`: reads the LINEAR block of the IMS6 file on `iu`
  // after the defaults of `ifdparam` (1 SIMPLE, 2 MODERATE, 3 COMPLEX), then sizes the work
  // arrays. imslinear receives the acceleration method, nitermax the inner maximum. Input
  // errors are collected, then end the run with the file's unit error.
  void imslinear_ar(std::string_view name, int iu, int iout, int& iprims, int mxiter, int ifdparam, int& imslinear,
                    int& neq, int& nja, const Array1<int>& ia, const Array1<int>& ja, const Array1<double>& amat,
                    const Array1<double>& rhs, const Array1<double>& x, int& nitermax);
  // Writes the settings report to IOUT.
  void imslinear_summary(int mxiter);
  // Solves the assembled system of outer iteration kiter of time step kstp; X receives the
  // solution, in_iter the inner iterations made, icnvg 1 when the inner iterations converged.
  void imslinear_solve(int& icnvg, int kstp, int kiter, int& in_iter, const ImsConvergenceTrack& track);
  void imslinear_da();
  void imslinear_allocate_scalars();
  void imslinear_set_complexity_defaults(int ipar);
  // ILU0/MILU0 factorizations made so far: a solve whose matrix (as factored, after scaling and
  // reordering) is the one of the last factorization reuses its factors, which are the same.
  long long factorizations() const { return factorizations_; }
  // Whether the solves take the stencil layout.
  bool uses_stencil() const { return stencil_; }

 private:
  int iu_ = 0;  // the IMS6 file, named by the unit error of a work-array size beyond range
  // The fingerprint of the matrix the ILU0/MILU0 factors were made from (valid when factored_).
  bool factored_ = false;
  std::uint64_t factored_fingerprint_ = 0;
  long long factorizations_ = 0;
  bool stencil_ = false;  // the pattern was found fit for the stencil layout at set-up
  void read_linear_block(int iu, int& nitermax);
  void allocate_work_arrays();
  // Sets up the stencil layout when the settings and the pattern allow it; true when they do.
  bool allocate_stencil();
  // Refactors the stencil's matrix when the solve's matrix differs from it, and copies that in;
  // returns whether the matrix is symmetric bit for bit. A bad pivot leaves the stencil layout.
  // The starting residual goes to D, its sum of squares and largest magnitude to sumsq, rmax.
  bool refresh_stencil(int kiter, double& sumsq, double& rmax);
  // Turns to the compressed rows, their split factors holding those of the last factorization
  // that went through (as the compressed-row factorization would), for the solve to factor its
  // matrix there.
  void leave_stencil();
  // The relaxation factor of the factors held (RELAX, or 0 where a relaxed factorization was
  // done again without relaxation).
  double held_relax_ = 0.0;
  bool held_changed_ = false;  // whether the last check of the stencil found another matrix than the one held
  // Relaxed factorizations that met a bad pivot and were done again without relaxation, and the
  // warning that says so (its number among the stored warnings, 0 until stored).
  std::string name_;
  long long unrelaxed_ = 0;
  int unrelaxed_warning_ = 0;
  std::string unrelaxed_first_;
  void note_unrelaxed(int kiter);
};

}  // namespace qv
