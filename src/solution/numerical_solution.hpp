#pragma once
// NumericalSolutionType: one iterative model solution of an IMS6 file. It assembles one sparse
// system over its numerical models and the exchanges between them and solves it every time step
// by outer iterations (Picard or Newton) around the linear solver, with backtracking,
// under-relaxation (SIMPLE, COOLEY, delta-bar-delta) and pseudo-transient continuation, and
// reports convergence in the listing and in optional comma-separated files.
//
// Owns (registered under its memory path "SLN_<id>"): its scalars, the compressed-row system
// IA, JA, AMAT, RHS, X, the active flags IACTIVE, the iteration vectors XTEMP, DXOLD, the
// histories HNCG, LRCH, WSAVE, HCHOLD, DEOLD and the convergence records CONVMODSTART, LOCDV,
// LOCDR, ITINNER, CONVLOCDV, CONVLOCDR, DVMAX, DRMAX, CONVDVMAX, CONVDRMAX; the linear solver,
// the pattern builder, the IMS6 parser and its two listing tables. Lends every model views of
// X, RHS and IACTIVE over its rows. Borrows its models and exchanges (the simulation-wide lists
// own them); its lists hold references only.
//
// Phases: sln_df (sizes, pattern), sln_ar (OPTIONS, NONLINEAR, LINEAR blocks), per step
// sln_calculate_delt and sln_ca (advance, outer iterations, flows and budgets), sln_da.
// The module is split by concern: numerical_solution_input.cpp (creation, allocation, define, the
// IMS6 blocks, the complexity presets), numerical_solution.cpp (the time step, pseudo-transient
// continuation, backtracking, under-relaxation, release), solution_matrix.cpp (the pattern, the
// row kernels and row lookups), solution_reports.cpp (comma-separated files, inner table, dump).
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "simulation/base_solution.hpp"
#include "utilities/block_parser.hpp"
#include "utilities/list.hpp"
#include "utilities/memory/array_views.hpp"
#include "utilities/memory/memory_snapshot.hpp"

namespace qv {

class ImsLinearDataType;
class NumericalExchangeType;
class NumericalModelType;
class SparseMatrix;
class TableType;

class NumericalSolutionType : public BaseSolutionType {
 public:
  NumericalSolutionType();
  ~NumericalSolutionType() override;

  ListType modellist;     // NumericalModelType, in the order added
  ListType exchangelist;  // NumericalExchangeType, in the order added

  // Registered scalars (sln_allocate_scalars, in the order of registration).
  int* ID = nullptr;
  int* IU = nullptr;  // unit of the IMS6 file
  double* TTFORM = nullptr;
  double* TTSOLN = nullptr;
  int* NEQ = nullptr;
  int* NJA = nullptr;
  double* DVCLOSE = nullptr;
  double* BIGCHOLD = nullptr;
  double* BIGCH = nullptr;
  double* RELAXOLD = nullptr;
  double* RES_PREV = nullptr;
  double* RES_NEW = nullptr;
  int* ICNVG = nullptr;
  int* ITERTOT_TIMESTEP = nullptr;
  int* IOUTTOT_TIMESTEP = nullptr;
  int* INNERTOT_SIM = nullptr;
  int* MXITER = nullptr;
  int* LINMETH = nullptr;
  int* NONMETH = nullptr;  // 0 none, 1 SIMPLE, 2 COOLEY, 3 DBD
  int* IPRIMS = nullptr;   // 0 NONE, 1 SUMMARY, 2 ALL
  double* THETA = nullptr;
  double* AKAPPA = nullptr;
  double* GAMMA = nullptr;
  double* AMOMENTUM = nullptr;
  double* BREDUC = nullptr;
  double* BTOL = nullptr;
  double* RES_LIM = nullptr;
  int* NUMTRACK = nullptr;
  int* IBFLAG = nullptr;
  int* ICSVOUTEROUT = nullptr;
  int* ICSVINNEROUT = nullptr;
  int* NITERMAX = nullptr;
  int* CONVNMOD = nullptr;
  int* IALLOWPTC = nullptr;  // 1 allowed, 0 never, -1 not in the first stress period
  int* IPTCOPT = nullptr;
  int* IPTCOUT = nullptr;
  double* L2NORM0 = nullptr;
  double* PTCDEL = nullptr;
  double* PTCDEL0 = nullptr;
  double* PTCEXP = nullptr;
  double* PTCTHRESH = nullptr;
  double* PTCRAT = nullptr;
  double* ATSFRAC = nullptr;

  // Registered arrays.
  Array1<int> IA;  // NEQ + 1
  Array1<int> JA;  // NJA
  Array1<double> AMAT;
  Array1<double> RHS;
  Array1<double> X;
  Array1<int> IACTIVE;
  Array1<double> XTEMP;
  Array1<double> DXOLD;
  Array1<double> HNCG;  // MXITER
  Array2<int> LRCH;     // 3 x MXITER
  Array1<double> WSAVE, HCHOLD, DEOLD;
  Array1<int> CONVMODSTART;  // CONVNMOD + 1
  Array1<int> LOCDV, LOCDR;
  Array1<int> ITINNER;               // NITERMAX
  Array2<int> CONVLOCDV, CONVLOCDR;  // CONVNMOD x NITERMAX
  Array1<double> DVMAX, DRMAX;
  Array2<double> CONVDVMAX, CONVDRMAX;
  // The acceleration text of every inner iteration of the step (31 characters each); owned,
  // not registered.
  std::vector<std::string> caccel;

  BlockParserType parser;
  std::unique_ptr<ImsLinearDataType> imslinear;
  std::unique_ptr<SparseMatrix> sparse;
  std::unique_ptr<TableType> innertab;
  std::unique_ptr<TableType> outertab;

  // The phases the run driver calls: define (rows, pattern), allocate and read (the IMS6 file),
  // step-length proposal, advance, one attempt of the time step, release.
  void sln_df() override;
  void sln_ar() override;
  void sln_calculate_delt() override;
  void sln_ad() override;
  void sln_ca(int& isgcnvg, int isuppress_output) override;
  void sln_ot() override {}
  void sln_fp() override {}
  void sln_da() override;
  // Writes IA, JA, AMAT, RHS and X to a text file.
  void sln_save(std::string_view filename);
  // Keeps the model or exchange when it is a numerical one.
  void sln_add_model(BaseModelType& model) override;
  void sln_add_exchange(BaseExchangeType& exchange) override;
  ListType& sln_get_models();
  // Builds the pattern (every row's diagonal first, then the models' and exchanges' entries),
  // fills IA and JA and gives the models and exchanges their matrix positions.
  void sln_connect();
  // Sets AMAT and RHS to 0, but for what a model says its next fill overwrites in full
  // (nummodel_fill_overwrites; asked only in a solution without exchanges).
  void sln_reset();
  // The linear step of outer iteration kiter (inactive and zero-diagonal rows made solvable,
  // pseudo-transient term, linear solve).
  void sln_solve_linear(int kiter, int kstp, int kper, int& in_iter, int& iptc, double ptcf);
  // Sets the nonlinear defaults of a complexity level (1 SIMPLE, 2 MODERATE, 3 COMPLEX).
  void sln_set_complexity(int ifdparam);
  // Evaluates the residual of the current solution and, when it grew beyond BTOL times the
  // previous one, pulls the solution back step by step (at most NUMTRACK steps).
  void sln_backtracking(int kiter);
  // One backtracking step: scales the change by BREDUC (btflag 1) unless the largest scaled
  // change is below DVCLOSE (btflag 0).
  void sln_backtracking_xupdate(int& btflag);
  // The row kernels: residual L2 norm, largest magnitude, change x - xtemp.
  void sln_calc_residual(int neq, int nja, const Array1<int>& ia, const Array1<int>& ja, const Array1<int>& active,
                         const Array1<double>& amat, const Array1<double>& rhs, const Array1<double>& x, double& resid);
  void sln_get_absmax(int nsize, const Array1<double>& v, double& amax);
  void sln_calc_dx(int neq, const Array1<int>& active, const Array1<double>& x, const Array1<double>& xtemp,
                   const Array1<double>& dx);
  // Under-relaxes the change of the outer iteration (SIMPLE, COOLEY or delta-bar-delta).
  void sln_underrelax(int kiter, double bigch, int neq, const Array1<int>& active, const Array1<double>& x,
                      const Array1<double>& xtemp);
  // The largest change of the iteration and its row; the text, model and user node of a row.
  void sln_get_dxmax(double& hncg, int& lrch);
  void sln_get_row_string(int irow, std::string& str);
  void sln_get_row_model(int irow, int& imodel, int& nodeu);
  // Registers the scalars with their values before any input; then the arrays sized by NEQ
  // and the number of models.
  void sln_allocate_scalars();
  void sln_allocate_arrays();
  // The inner-iteration table of a listing, the comma-separated reports and the note of the
  // models that pseudo-transient continuation applies to in this step.
  void sln_write_inner_table(int iu, int im, int ntot);
  void sln_write_model_convergence(int iu, double totim, int kper, int kstp, int kiter, int iter, int istart,
                                   int kstart);
  void sln_write_csv();
  void sln_write_ptc_info(int kper);
  // The parts of sln_ca: the advance of the models, exchanges and solution; one outer
  // iteration; the flows and budgets after the last.
  void sln_prepare_step();
  void sln_solve(int kiter);
  void sln_finalize_timestep(int kiter, int& isgcnvg, int isuppress_output);
  // What the end of a run says of a step this solution did not converge in after kiter outer
  // iterations (kiter is MXITER + 1 when all were used): the solution, its models, the model
  // of the largest change, the period and the step.
  std::string failure_text(int kiter);

  // Simulation creation's walk over the solution's models (1-based; nullptr outside).
  int sln_model_count() const override;
  BaseModelType* sln_get_model(int idx) const override;

  // The complexity level read from OPTIONS (1 SIMPLE, 2 MODERATE, 3 COMPLEX).
  int complexity() const { return ifdparam_; }
  // The acceleration method the linear solver chose (1 CG, 2 BiCGSTAB).
  int linear_acceleration() const { return imslinear_method_; }

 private:
  int ifdparam_ = 1;
  int imslinear_method_ = 0;
  bool csv_headers_written_ = false;
  // The runs (first, count) of AMAT positions and RHS rows that sln_reset leaves to the models'
  // fills; kept between calls so that the reset allocates nothing once they have room.
  std::vector<std::pair<int, int>> spared_amat_, spared_rhs_;
  // True from the models' fill while AMAT has changed since only by prepare_rows making
  // inactive rows identity rows (a change the same whatever the rows held): no zero diagonal
  // fixed, no pseudo-transient term, no scaling. sln_reset tells the models and clears it.
  bool amat_as_filled_ = false;
  // The state of the solution's models and exchanges right after the first advance of a step
  // that may be tried again (an adaptive period that retries failed steps), the serial of that
  // step and the attempt that last put it back.
  MemorySnapshot step_start_;
  long long step_start_serial_ = -1;
  int step_start_attempt_ = 0;
  // Before the advance of a step's attempt: a repeated attempt starts from the state of the
  // first one's start. After it: the first attempt of a step that may be retried keeps that
  // state.
  void restore_step_start();
  void keep_step_start();
  // The worst package change of an outer iteration, where it is and the model it belongs to.
  struct PackageChange {
    double dpak = 0.0;
    int ipak = 0;
    std::string pakhead;
    NumericalModelType* reporter = nullptr;
  };
  // Assembly of one outer iteration without Newton and pseudo-transient terms, then the
  // residual norm (backtracking's evaluation).
  double assemble_residual(int kiter);
  // The exchanges' then the models' coefficients calculated and filled into the system (the fill
  // with the Newton flag inwtflag), without Newton or pseudo-transient terms.
  void calculate_and_fill(int kiter, int inwtflag);
  void read_options();
  void read_nonlinear();
  // The steps of sln_ar after the blocks are read.
  void check_nonlinear_settings();
  void set_up_linear_solver();
  void refuse_asymmetry_with_cg();
  void write_settings_summary();
  void allocate_outer_history();
  void allocate_inner_history();
  // The steps of sln_solve.
  void create_outer_table();
  // Fills the system with the exchanges' and models' terms, Newton and pseudo-transient terms
  // included (the models give the pseudo-transient flag and factor).
  void assemble(int kiter, int& iptc, double& ptcf);
  // The timed linear step; returns its inner iterations and counts them.
  int solve_linear_timed(int kiter, int kstp, int kper, int& iptc, double ptcf);
  // Convergence on the largest change (refused while pseudo-transient continuation is still
  // strong) and its row of the outer table; without under-relaxation also the change DXOLD.
  void test_largest_change(int kiter, int inner, int iptc, int iend);
  // The models' package checks: convergence fails on a package change above DVCLOSE.
  PackageChange test_package_convergence(int kiter, int iend);
  // For an iteration that did not converge: the under-relaxed change (the plain one is
  // formed with the largest change), then the models' Newton under-relaxation, which may
  // declare convergence.
  void under_relax_step(int kiter, int inner, double dpak);
  // The row of the outer comma-separated file: the larger of the solution and package changes.
  void write_outer_csv_row(int kiter, int inner, const PackageChange& pkg);
  void open_csv(int& unit, std::string_view keyword, std::string_view filetype);
  void add_outer_row(std::string_view step, int kiter, int inner, double change, std::string_view marker,
                     std::string_view location);
  NumericalModelType* model(int i);
  // Calls f(model) for every model (f(exchange) for every exchange) in list order, each inside
  // the activity scope of phase p (one of the texts of namespace phase).
  template <class F>
  void each_model(const char* p, F&& f);
  template <class F>
  void each_exchange(const char* p, F&& f);
  // The position in the model list of the model that holds the row (0 when none) and the row
  // within that model.
  int row_model(int irow, int& local);
  NumericalExchangeType* exchange(int i);
};

// Creates the solution of the IMS6 file with this id, adds it to the simulation's list of
// solutions (which owns it) and opens the file; returns it.
NumericalSolutionType* sln_cr(std::string_view filename, int id);
// The solution when the object is a NumericalSolutionType (or extends it), else nullptr.
NumericalSolutionType* sln_cast(BaseSolutionType* obj);
NumericalSolutionType* sln_get_from_list(const SolutionList& list, int idx);

}  // namespace qv
