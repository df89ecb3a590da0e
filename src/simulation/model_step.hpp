#pragma once
// ModelStep: what a model hands its built-in packages in each of its phases (the outer
// iteration, the model's variable and its value at the start of the step, the solution matrix
// and the model's positions in it, the right-hand side, the face flows, the budget), built once
// per phase; and BuiltinRow, one row of a model's table of built-in packages, which says in
// which of those phases the package takes part and when it is active. A model runs each phase
// as one loop over its table, in table order; a package whose place differs between phases has
// a second row at its other place, with a note saying why.
#include <cstdint>
#include <string>
#include <vector>

#include "utilities/memory/array_views.hpp"

namespace qv {

class BudgetType;
class DisBaseType;
class NumericalPackageType;
class SparseMatrix;

struct ModelStep {
  int moffset = 0;                 // the model's rows start after this one in the solution
  SparseMatrix* sparse = nullptr;  // ac: the solution's sparse pattern
  Array1<int> iasln;               // mc: the solution matrix's rows and columns
  Array1<int> jasln;
  int kiter = 0;             // outer iteration (fc, fn, cc)
  int nodes = 0;             // cells of the model
  int nja = 0;               // connections of the model
  int njasln = 0;            // entries of the solution matrix
  int irestore = 0;          // ad: 1 when a repeated step starts again from XOLD
  int kept_fill = 0;         // fc: 1 when the model restored a kept fill; only terms that follow the iterate remain
  int isuppress_output = 0;  // cq, bd
  int inwtflag = 0;          // fn: 1 to take each package's own Newton flag, else the flag for all
  Array1<double> x;          // heads or concentrations of the iterate
  Array1<double> xold;       // their values at the start of the step
  Array1<int> ibound;
  Array1<double> amatsln;  // the solution matrix
  Array1<int> idxglo;      // the model's positions in it
  Array1<int> ia;
  Array1<double> rhs;
  Array1<double> flowja;
  // cq: when set, the only rows (ascending cell numbers) whose face flows are read this step;
  // the face flows of the other rows are then not formed.
  const std::vector<int>* flow_rows = nullptr;
  DisBaseType* dis = nullptr;
  BudgetType* budget = nullptr;  // bd
  // Convergence (cc): the solution's counters and the package with the largest change so far.
  int innertot = 0;
  int iend = 0;
  int* icnvgmod = nullptr;
  std::string* cpak = nullptr;
  int* ipak = nullptr;
  double* dpak = nullptr;
  // Output (save, print, dv): the output control's flags of the step.
  int icbcfl = 0;
  int icbcun = 0;
  int ibudfl = 0;
  int idvsave = 0;
  int idvprint = 0;
  // Newton under-relaxation (nur): the model's part of the solution's iterate, its value before
  // the solve and the change, with the solution's flag, largest limit and its row to update.
  int neqmod = 0;
  Array1<double> xmod;
  Array1<double> xtemp;
  Array1<double> dx;
  int* inewtonur_flag = nullptr;
  double* dxmax = nullptr;
  int* locmax = nullptr;

  // Whether a package with Newton flag inewton adds its Newton terms (fn).
  bool newton(int inewton) const { return (inwtflag == 1 ? inewton : inwtflag) != 0; }
};

// The phases of the table, as bits of BuiltinRow::phases. An "early" or "late" phase is the
// part of a model phase that runs before or after the model's own step in it (the output
// control's period, the stress packages, a kept fill), as the model's phase says.
namespace builtin_phase {
inline constexpr std::uint32_t df_early = 1u << 29;  // before the output control's and budget's
inline constexpr std::uint32_t df = 1u << 17;
inline constexpr std::uint32_t ac = 1u << 18;
inline constexpr std::uint32_t mc = 1u << 19;
inline constexpr std::uint32_t ac_late = 1u << 23;
inline constexpr std::uint32_t mc_late = 1u << 24;
inline constexpr std::uint32_t ar = 1u << 0;
inline constexpr std::uint32_t rp_early = 1u << 1;
inline constexpr std::uint32_t rp = 1u << 2;
inline constexpr std::uint32_t ad = 1u << 3;
inline constexpr std::uint32_t cf = 1u << 4;
inline constexpr std::uint32_t fc_early = 1u << 5;
inline constexpr std::uint32_t fc = 1u << 6;
inline constexpr std::uint32_t fc_late = 1u << 7;
inline constexpr std::uint32_t fc_kept = 1u << 30;  // after a kept fill is restored (step.kept_fill)
inline constexpr std::uint32_t fn_early = 1u << 16;
inline constexpr std::uint32_t fn = 1u << 8;
inline constexpr std::uint32_t cc = 1u << 9;
inline constexpr std::uint32_t cq = 1u << 10;
inline constexpr std::uint32_t bd = 1u << 11;
inline constexpr std::uint32_t bd_late = 1u << 12;
inline constexpr std::uint32_t save = 1u << 13;
inline constexpr std::uint32_t print = 1u << 14;
inline constexpr std::uint32_t save_late = 1u << 25;
inline constexpr std::uint32_t print_late = 1u << 26;
inline constexpr std::uint32_t summary = 1u << 27;  // budget summary, after the stress packages'
inline constexpr std::uint32_t dv = 1u << 15;
inline constexpr std::uint32_t obs = 1u << 20;    // the package's observations of the step
inline constexpr std::uint32_t check = 1u << 21;  // checks once the step's output is written
inline constexpr std::uint32_t fp = 1u << 22;     // final output, at the end of the run
inline constexpr std::uint32_t nur = 1u << 28;    // Newton under-relaxation of the model's heads
}  // namespace builtin_phase

struct BuiltinRow {
  NumericalPackageType* package = nullptr;  // null when the name file lists none
  const int* active = nullptr;              // the model's IN... unit; null: active whenever it exists
  std::uint32_t phases = 0;
  bool is_active() const { return package && (!active || *active > 0); }
};

// One of the package base's phases (npkg_df ... npkg_fp).
using BuiltinPhaseCall = void (NumericalPackageType::*)(const ModelStep&);

// Runs the phase `call` of every active row of `rows` that has the phase bit `bit`, in table
// order, each call inside an activity scope naming the package and its input file (and
// `phase_text` as the phase, when given), so that a trap names the package.
void builtin_run(const std::vector<BuiltinRow>& rows, std::uint32_t bit, BuiltinPhaseCall call, const ModelStep& step,
                 const char* phase_text = nullptr);

}  // namespace qv
