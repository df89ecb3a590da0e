/*
 * Creates an iterative solution, sizes its storage and turns the IMS6 file into settings. Creation
 * registers the scalars and opens the file. The define phase then numbers the rows of all models,
 * makes the arrays and hands each model its views, and the allocate-and-read phase takes the
 * blocks in the order OPTIONS, NONLINEAR, linear. The complexity level found in OPTIONS is
 * expanded into presets before NONLINEAR is read, so explicit keywords win over presets. Bad input
 * is mostly stored as errors rather than stopping at once, and the read phase checks the error
 * count before and after it sizes the iteration histories.
 */
#include <algorithm>
#include <climits>
#include <initializer_list>

#include "model/numerical_exchange.hpp"
#include "model/numerical_model.hpp"
#include "simulation/lists.hpp"
#include "solution/ims_linear.hpp"
#include "solution/numerical_solution.hpp"
#include "solution/numerical_solution_listing.hpp"
#include "utilities/file_units.hpp"
#include "utilities/general.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/names_note.hpp"
#include "utilities/number_format.hpp"
#include "utilities/output_files.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

using slnlst::lst;
using slnlst::sim_iout;

// A summary line: the label, then the real in E(15,6) or the integer without blanks.
void summary(const char* label, double v) {
  lst(std::string(" ") + label + fmt_e(v, 15, 6));
}
void summary(const char* label, int v) {
  lst(std::string(" ") + label + itoa(v));
}

// Registers the scalar under the path and gives it its value before any input.
template <class T>
void allocate_scalar(T*& scalar, const char* name, const std::string& path, T value) {
  // The member pointer is null until this call sets it, so the starting value can only be written
  // afterwards.
  mem_allocate(scalar, name, path);
  *scalar = value;
}

// The position of the word in the list of choices, -1 when it is none of them.
int choice(const std::string& word, std::initializer_list<const char*> choices) {
  int i = 0;
  // Callers store the position itself as the code of the setting, so the order of their lists
  // matters: DBD in {NONE, SIMPLE, COOLEY, DBD} gives 3, the value NONMETH uses for
  // delta-bar-delta. The comparison is exact, which is why callers read the word in capitals.
  for (const char* c : choices) {
    if (word == c) return i;
    ++i;
  }
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation and allocation.

NumericalSolutionType* sln_cr(std::string_view filename, int id) {
  auto owned = std::make_unique<NumericalSolutionType>();
  // Moving the unique_ptr into the list later leaves the object where it is, so this plain pointer
  // stays valid for the rest of the function and as the return value.
  NumericalSolutionType* s = owned.get();
  // Name and path come before the scalars, which are registered under that path; id 1 gives SLN_1.
  // ID and IU are null pointers until sln_allocate_scalars has run.
  s->name = "SLN_" + itoa(id);
  s->memoryPath = create_mem_path(s->name);
  s->sln_allocate_scalars();
  solution_list().list_add(std::move(owned));
  *s->ID = id;
  const std::string fname = trim(filename);
  // A unit already tied to this file name is used again; 0 means there is none, and a free one is
  // taken.
  int iu = unit_find_by_name(fname);
  if (iu == 0) iu = io_next_free_unit();
  *s->IU = iu;
  lst("");
  lst(" Creating solution: " + fixed_len(s->name, 16));
  openfile(*s->IU, sim_iout(), fname, "IMS");
  s->parser.parser_initialize(*s->IU, sim_iout());
  return s;
}

// For any complexity level from 1 to 3, sln_set_complexity later overwrites the closure,
// relaxation and backtracking values given here. The starting values that last without a keyword
// are those outside the presets, such as IALLOWPTC, PTCEXP, PTCTHRESH and ATSFRAC.
void NumericalSolutionType::sln_allocate_scalars() {
  const std::string& p = memoryPath;
  allocate_scalar(ID, "ID", p, 0);
  allocate_scalar(IU, "IU", p, 0);
  allocate_scalar(TTFORM, "TTFORM", p, 0.0);
  allocate_scalar(TTSOLN, "TTSOLN", p, 0.0);
  allocate_scalar(NEQ, "NEQ", p, 0);
  allocate_scalar(NJA, "NJA", p, 0);
  allocate_scalar(DVCLOSE, "DVCLOSE", p, 0.0);
  allocate_scalar(BIGCHOLD, "BIGCHOLD", p, 0.0);
  allocate_scalar(BIGCH, "BIGCH", p, 0.0);
  allocate_scalar(RELAXOLD, "RELAXOLD", p, 0.0);
  allocate_scalar(RES_PREV, "RES_PREV", p, 0.0);
  allocate_scalar(RES_NEW, "RES_NEW", p, 0.0);
  allocate_scalar(ICNVG, "ICNVG", p, 0);
  allocate_scalar(ITERTOT_TIMESTEP, "ITERTOT_TIMESTEP", p, 0);
  allocate_scalar(IOUTTOT_TIMESTEP, "IOUTTOT_TIMESTEP", p, 0);
  allocate_scalar(INNERTOT_SIM, "INNERTOT_SIM", p, 0);
  allocate_scalar(MXITER, "MXITER", p, 0);
  allocate_scalar(LINMETH, "LINMETH", p, 1);
  allocate_scalar(NONMETH, "NONMETH", p, 0);
  allocate_scalar(IPRIMS, "IPRIMS", p, 0);
  allocate_scalar(THETA, "THETA", p, 1.0);
  allocate_scalar(AKAPPA, "AKAPPA", p, 0.0);
  allocate_scalar(GAMMA, "GAMMA", p, 1.0);
  allocate_scalar(AMOMENTUM, "AMOMENTUM", p, 0.0);
  allocate_scalar(BREDUC, "BREDUC", p, 0.0);
  allocate_scalar(BTOL, "BTOL", p, 0.0);
  allocate_scalar(RES_LIM, "RES_LIM", p, 0.0);
  allocate_scalar(NUMTRACK, "NUMTRACK", p, 0);
  allocate_scalar(IBFLAG, "IBFLAG", p, 0);
  allocate_scalar(ICSVOUTEROUT, "ICSVOUTEROUT", p, 0);
  allocate_scalar(ICSVINNEROUT, "ICSVINNEROUT", p, 0);
  allocate_scalar(NITERMAX, "NITERMAX", p, 0);
  allocate_scalar(CONVNMOD, "CONVNMOD", p, 0);
  allocate_scalar(IALLOWPTC, "IALLOWPTC", p, 1);
  allocate_scalar(IPTCOPT, "IPTCOPT", p, 0);
  allocate_scalar(IPTCOUT, "IPTCOUT", p, 0);
  allocate_scalar(L2NORM0, "L2NORM0", p, 0.0);
  allocate_scalar(PTCDEL, "PTCDEL", p, 0.0);
  allocate_scalar(PTCDEL0, "PTCDEL0", p, 0.0);
  allocate_scalar(PTCEXP, "PTCEXP", p, 1.0);
  allocate_scalar(PTCTHRESH, "PTCTHRESH", p, 0.001);
  allocate_scalar(PTCRAT, "PTCRAT", p, 0.0);
  // One third lies inside the range 0 to 0.5 that read_options accepts for this fraction.
  allocate_scalar(ATSFRAC, "ATSFRAC", p, 1.0 / 3.0);
}

// Expects NEQ to be the final sum over the models, since the row arrays are sized from it. JA and
// AMAT are not made here: NJA is still 0, because sln_connect builds the pattern afterwards.
void NumericalSolutionType::sln_allocate_arrays() {
  const std::string& p = memoryPath;
  *CONVNMOD = modellist.list_count();
  const int neq = *NEQ, nmod = *CONVNMOD;
  mem_allocate(IA, neq + 1, "IA", p);
  mem_allocate(X, neq, "X", p);
  mem_allocate(RHS, neq, "RHS", p);
  mem_allocate(IACTIVE, neq, "IACTIVE", p);
  mem_allocate(XTEMP, neq, "XTEMP", p);
  mem_allocate(DXOLD, neq, "DXOLD", p);
  // The arrays of length 0 from here on only reserve their names. Their lengths depend on MXITER,
  // NITERMAX and the relaxation method, which are known once sln_ar has read the file; the two
  // history routines then reallocate them. WSAVE, HCHOLD and DEOLD keep length 0 unless
  // delta-bar-delta is chosen.
  mem_allocate(HNCG, 0, "HNCG", p);
  mem_allocate(LRCH, 3, 0, "LRCH", p);
  mem_allocate(WSAVE, 0, "WSAVE", p);
  mem_allocate(HCHOLD, 0, "HCHOLD", p);
  mem_allocate(DEOLD, 0, "DEOLD", p);
  mem_allocate(CONVMODSTART, nmod + 1, "CONVMODSTART", p);
  mem_allocate(LOCDV, nmod, "LOCDV", p);
  mem_allocate(LOCDR, nmod, "LOCDR", p);
  mem_allocate(ITINNER, 0, "ITINNER", p);
  mem_allocate(CONVLOCDV, nmod, 0, "CONVLOCDV", p);
  mem_allocate(CONVLOCDR, nmod, 0, "CONVLOCDR", p);
  mem_allocate(DVMAX, nmod, "DVMAX", p);
  mem_allocate(DRMAX, nmod, "DRMAX", p);
  mem_allocate(CONVDVMAX, nmod, 0, "CONVDVMAX", p);
  mem_allocate(CONVDRMAX, nmod, 0, "CONVDRMAX", p);

  // X, XTEMP and DXOLD start at zero as the memory manager hands them out. The models' initial
  // conditions write X, every linear solve XTEMP and every fill RHS, and IACTIVE is set just
  // below: each of them in full, so their pages are taken in one request each.
  for (const Array1<double>* a : {&X, &RHS, &XTEMP}) mem_populate(*a);
  mem_populate(IACTIVE);
  // Every row starts active; the models can change this through the view they receive in sln_df.
  for (int n = 1; n <= neq; ++n) IACTIVE(n) = 1;
  for (int m = 1; m <= nmod; ++m) {
    LOCDV(m) = 0;
    LOCDR(m) = 0;
    DVMAX(m) = 0.0;
    DRMAX(m) = 0.0;
  }
  CONVMODSTART(1) = 1;
  // Running sum of the models' row counts: model m holds rows CONVMODSTART(m) to CONVMODSTART(m +
  // 1) - 1. Two models of 100 and 50 rows give 1, 101, 151; the extra last entry closes the range
  // of the last model.
  for (int m = 1; m <= nmod; ++m) CONVMODSTART(m + 1) = CONVMODSTART(m) + *model(m)->neq;
}

// ---------------------------------------------------------------------------------------------
// Define and read.

void NumericalSolutionType::sln_df() {
  // NEQ serves as the running total and must be 0 on entry, so this phase can run only once per
  // solution. Each model gets the total before its own rows are added: models of 100 and 50 rows
  // get offsets 0 and 100, and NEQ ends at 150. A model's row n is therefore solution row offset +
  // n.
  for (int i = 1; i <= modellist.list_count(); ++i) {
    NumericalModelType* mp = model(i);
    mp->nummodel_set_idsoln(*ID);
    mp->nummodel_set_moffset(*NEQ);
    *NEQ += *mp->neq;
  }
  sln_allocate_arrays();
  // A second pass is needed because the arrays can be made only when NEQ is complete, and the
  // views can be given only when the arrays exist.
  for (int i = 1; i <= modellist.list_count(); ++i) {
    NumericalModelType* mp = model(i);
    mp->nummodel_set_xptr(X, "X", name);
    mp->nummodel_set_rhsptr(RHS, "RHS", name);
    // The solution's IACTIVE is what the models know as IBOUND: both names refer to the same row
    // flags.
    mp->nummodel_set_iboundptr(IACTIVE, "IBOUND", name);
  }
  sparse = std::make_unique<SparseMatrix>();
  sln_connect();
}

// Reads the rest of an option line, FILEOUT and then the file name. On a missing FILEOUT or a
// blank name the error is stored and unit keeps its old value, which the CSV_OUTPUT branch of
// read_options relies on.
void NumericalSolutionType::open_csv(int& unit, std::string_view keyword, std::string_view filetype) {
  std::string word;
  parser.parser_get_string_caps(word);
  std::string fname;
  if (word == "FILEOUT") parser.parser_get_string(fname);
  // Without a file name there is nothing to open: the same error as without FILEOUT.
  if (word != "FILEOUT" || is_blank(fname)) {
    sim_store_error("OPTIONAL " + std::string(keyword) + " KEYWORD MUST BE FOLLOWED BY FILEOUT");
    return;
  }
  if (!output_file_claim_among_outputs(fname, filetype)) parser.parser_store_error_unit(true);
  // The unit number is also the switch of the report: allocate_inner_history takes ICSVINNEROUT
  // above 0 to mean that the inner iterations must be kept.
  unit = io_next_free_unit();
  openfile(unit, 0, fname, filetype, std::nullopt, std::nullopt, "REPLACE");
  lst("    CSV OUTPUT WILL BE SAVED TO FILE: " + rtrim(fname));
  lst("    OPENED ON UNIT: " + fmt_i(unit, 7));
}

namespace {
// The keywords of the OPTIONS block a user may give, listed after one the block does not take.
const std::vector<std::string> kImsOptions = {
    "PRINT_OPTION", "COMPLEXITY", "CSV_OUTER_OUTPUT",          "CSV_INNER_OUTPUT",
    "CSV_OUTPUT",   "NO_PTC",     "ATS_OUTER_MAXIMUM_FRACTION"};
}  // namespace

void NumericalSolutionType::read_options() {
  // The block is optional. Without it the scalars keep their starting values and the level stays
  // at 1, SIMPLE.
  if (!parser.parser_open_block("OPTIONS", true, false)) {
    lst(" NO IMS OPTION BLOCK DETECTED.");
    return;
  }
  lst("");
  lst(" PROCESSING IMS OPTIONS");
  std::string keyword, word;
  while (parser.parser_next_keyword(keyword)) {
    if (keyword == "PRINT_OPTION") {
      parser.parser_get_string_caps(word);
      // The position is the print level: NONE 0, SUMMARY 1, ALL 2. Level 2 also makes
      // allocate_inner_history keep every inner iteration of a step. An unknown word leaves IPRIMS
      // as it was.
      const int i = choice(word, {"NONE", "SUMMARY", "ALL"});
      if (i >= 0)
        *IPRIMS = i;
      else {
        sim_store_error("UNKNOWN IMS PRINT OPTION (" + rtrim(word) + ").");
        sim_store_error(keywords_after_note("PRINT_OPTION", {"NONE", "SUMMARY", "ALL"}));
      }
    } else if (keyword == "COMPLEXITY") {
      // Only the level is recorded here. The presets are applied after the whole block is read, so
      // it does not matter where COMPLEXITY stands among the options.
      parser.parser_get_string_caps(word);
      if (word == "SIMPLE") {
        ifdparam_ = 1;
        lst(" SIMPLE OPTION:");
        lst(" DEFAULT SOLVER INPUT VALUES FOR FAST SOLUTIONS");
      } else if (word == "MODERATE") {
        ifdparam_ = 2;
        lst(" MODERATE OPTION:");
        lst(" DEFAULT SOLVER INPUT VALUES REFLECT MODERETELY NONLINEAR MODEL");
      } else if (word == "COMPLEX") {
        ifdparam_ = 3;
        lst(" COMPLEX OPTION:");
        lst(" DEFAULT SOLVER INPUT VALUES REFLECT STRONGLY NONLINEAR MODEL");
      } else {
        sim_store_error("UNKNOWN IMS COMPLEXITY OPTION (" + rtrim(word) + ").");
        sim_store_error(keywords_after_note("COMPLEXITY", {"SIMPLE", "MODERATE", "COMPLEX"}));
      }
    } else if (keyword == "CSV_OUTER_OUTPUT") {
      open_csv(*ICSVOUTEROUT, keyword, "CSV_OUTER_OUTPUT");
    } else if (keyword == "CSV_INNER_OUTPUT") {
      open_csv(*ICSVINNEROUT, keyword, "CSV_INNER_OUTPUT");
    } else if (keyword == "CSV_OUTPUT") {
      // CSV_OUTPUT shares its unit with CSV_OUTER_OUTPUT. Comparing the unit before and after
      // tells whether open_csv got as far as opening a file; otherwise there would be no new file
      // for the deprecation note to name.
      const int before = *ICSVOUTEROUT;
      open_csv(*ICSVOUTEROUT, keyword, "CSV_OUTPUT");
      if (*ICSVOUTEROUT != before) {
        sim_store_deprecation("OPTIONS", "CSV_OUTPUT", "6.1.1",
                              "OUTER ITERATION INFORMATION WILL BE SAVED TO " + rtrim(unit_file_name(*ICSVOUTEROUT)),
                              parser.parser_get_unit());
      }
    } else if (keyword == "NO_PTC") {
      parser.parser_get_string_caps(word);
      std::string which;
      // FIRST gives -1, which withholds the continuation in the first stress period only. Any
      // other word switches it off for all periods and is not reported as an error.
      if (word == "FIRST") {
        *IALLOWPTC = -1;
        which = "THE FIRST";
      } else {
        *IALLOWPTC = 0;
        which = "ALL";
      }
      lst(" PSEUDO-TRANSIENT CONTINUATION DISABLED FOR " + which + " STRESS-PERIOD(S)");
    } else if (keyword == "ATS_OUTER_MAXIMUM_FRACTION") {
      const double v = parser.parser_get_double();
      // Both ends of the range are accepted. A value outside it is still stored, but the error
      // counted here makes sln_ar stop before the time steps begin.
      if (v < 0.0 || v > 0.5) {
        sim_store_error("VALUE FOR ATS_OUTER_MAXIMUM_FRAC MUST BE BETWEEN 0 AND 0.5.  FOUND " + fmt_g0(v));
      }
      *ATSFRAC = v;
      lst(" ADAPTIVE TIME STEP SETTING FOUND.  FRACTION OF OUTER MAXIMUM USED TO INCREASE OR "
          "DECREASE TIME STEP "
          "SIZE IS " +
          fmt_g0(v));
    } else if (keyword == "DEV_PTC" || keyword == "DEV_PTC_OUTPUT" || keyword == "DEV_PTC_OPTION" ||
               keyword == "DEV_PTC_EXPONENT" || keyword == "DEV_PTC_THRESHOLD" || keyword == "DEV_PTC_DEL0") {
      // Developer settings of pseudo-transient continuation are not accepted.
      parser.parser_store_invalid_keyword(kImsOptions);
    } else {
      sim_store_error("UNKNOWN IMS OPTION  ( " + rtrim(keyword) + " ).");
      parser.parser_store_keywords_note(kImsOptions);
    }
  }
  lst(" END OF IMS OPTIONS");
}

void NumericalSolutionType::read_nonlinear() {
  // Without this block the presets stand as a whole. With it, only the keywords given replace
  // them: MODERATE with OUTER_MAXIMUM 200 runs up to 200 outer iterations but keeps DVCLOSE 0.01
  // and delta-bar-delta.
  if (!parser.parser_open_block("NONLINEAR", true, false)) return;
  lst("");
  lst(" PROCESSING IMS NONLINEAR");
  std::string keyword, word;
  while (parser.parser_next_keyword(keyword)) {
    if (keyword == "OUTER_DVCLOSE") {
      *DVCLOSE = parser.parser_get_double();
    } else if (keyword == "OUTER_MAXIMUM") {
      *MXITER = parser.parser_get_integer();
    } else if (keyword == "UNDER_RELAXATION") {
      parser.parser_get_string_caps(word);
      const int i = choice(word, {"NONE", "SIMPLE", "COOLEY", "DBD"});
      *NONMETH = std::max(i, 0);
      // The -1 of an unknown word has been raised to 0, so NONMETH stays a valid code while the
      // remaining input is read and checked.
      if (i < 0) {
        sim_store_error("UNKNOWN UNDER_RELAXATION SPECIFIED (" + rtrim(word) + ").");
        sim_store_error(keywords_after_note("UNDER_RELAXATION", {"NONE", "SIMPLE", "COOLEY", "DBD"}));
      }
    } else if (keyword == "LINEAR_SOLVER") {
      parser.parser_get_string_caps(word);
      // Both accepted words lead to the same LINMETH value, 1.
      if (word != "DEFAULT" && word != "LINEAR") {
        sim_store_error("UNKNOWN LINEAR_SOLVER SPECIFIED (" + rtrim(word) + ").");
        sim_store_error(keywords_after_note("LINEAR_SOLVER", {"DEFAULT", "LINEAR"}));
      }
      *LINMETH = 1;
    } else if (keyword == "UNDER_RELAXATION_THETA") {
      *THETA = parser.parser_get_double();
    } else if (keyword == "UNDER_RELAXATION_KAPPA") {
      *AKAPPA = parser.parser_get_double();
    } else if (keyword == "UNDER_RELAXATION_GAMMA") {
      *GAMMA = parser.parser_get_double();
    } else if (keyword == "UNDER_RELAXATION_MOMENTUM") {
      *AMOMENTUM = parser.parser_get_double();
    } else if (keyword == "BACKTRACKING_NUMBER") {
      *NUMTRACK = parser.parser_get_integer();
      if (*NUMTRACK >= 1) *IBFLAG = 1;
    } else if (keyword == "BACKTRACKING_TOLERANCE") {
      *BTOL = parser.parser_get_double();
    } else if (keyword == "BACKTRACKING_REDUCTION_FACTOR") {
      *BREDUC = parser.parser_get_double();
    } else if (keyword == "BACKTRACKING_RESIDUAL_LIMIT") {
      *RES_LIM = parser.parser_get_double();
    } else if (keyword == "OUTER_HCLOSE") {
      *DVCLOSE = parser.parser_get_double();
      // This older keyword writes the same scalar as OUTER_DVCLOSE, so when both are given the
      // later line decides.
      sim_store_deprecation("NONLINEAR", "OUTER_HCLOSE", "6.1.1", "SETTING OUTER_DVCLOSE TO OUTER_HCLOSE VALUE",
                            parser.parser_get_unit());
    } else if (keyword == "OUTER_RCLOSEBND") {
      // The number after this keyword is not read and no setting changes; the line only produces
      // the note.
      sim_store_deprecation("NONLINEAR", "OUTER_RCLOSEBND", "6.1.1",
                            "OUTER_DVCLOSE IS USED TO EVALUATE PACKAGE CONVERGENCE", parser.parser_get_unit());
    } else {
      sim_store_error("UNKNOWN IMS NONLINEAR KEYWORD (" + rtrim(keyword) + ").");
      parser.parser_store_keywords_note({"OUTER_DVCLOSE", "OUTER_MAXIMUM", "UNDER_RELAXATION", "LINEAR_SOLVER",
                                         "UNDER_RELAXATION_THETA", "UNDER_RELAXATION_KAPPA", "UNDER_RELAXATION_GAMMA",
                                         "UNDER_RELAXATION_MOMENTUM", "BACKTRACKING_NUMBER", "BACKTRACKING_TOLERANCE",
                                         "BACKTRACKING_REDUCTION_FACTOR", "BACKTRACKING_RESIDUAL_LIMIT", "OUTER_HCLOSE",
                                         "OUTER_RCLOSEBND"});
    }
  }
  lst(" END OF IMS NONLINEAR DATA");
}

// Needs sln_df to have run, because the linear solver is set up on the finished row count and
// pattern. The checks follow both blocks so that they judge the final values, whether these came
// from a preset or from a keyword.
void NumericalSolutionType::sln_ar() {
  lst(" ");
  lst(" IMS -- ITERATIVE MODEL SOLUTION PACKAGE, VERSION 6, 4/28/2017");
  lst("         INPUT READ FROM UNIT" + fmt_i(*IU, 5));
  ifdparam_ = 1;
  read_options();
  // Must stay between the two blocks: called after read_nonlinear it would overwrite what the user
  // typed, and called before read_options it would not know the level.
  sln_set_complexity(ifdparam_);
  read_nonlinear();
  check_nonlinear_settings();
  // Without under-relaxation every outer iteration writes each row's change into DXOLD.
  if (*NONMETH < 1) mem_populate(DXOLD);
  set_up_linear_solver();
  refuse_asymmetry_with_cg();
  write_settings_summary();
  // Stops here on any error so far, so that a refused MXITER below 1 is never used as an array
  // length.
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  allocate_outer_history();
  allocate_inner_history();
  // The history routines can store errors of their own, about sizes too large to hold, hence the
  // second check.
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  parser.parser_clear();
}

// THETA is raised to at least 0.001 without a message, so an input of 0 becomes 0.001. The other
// limits are stored as errors. The closure test is written as "not greater than zero" so that a
// NaN is refused as well.
void NumericalSolutionType::check_nonlinear_settings() {
  *THETA = std::max(*THETA, 0.001);
  // Backtracking is tied to under-relaxation: with NONMETH 0 the flag is cleared even if
  // BACKTRACKING_NUMBER had set it.
  if (*NONMETH < 1) *IBFLAG = 0;
  if (*MXITER < 1) sim_store_error("OUTER ITERATION NUMBER MUST BE > 0.");
  // A closure criterion of zero or below is never met: every step would end unconverged.
  if (!(*DVCLOSE > 0.0)) sim_store_error("OUTER_DVCLOSE MUST BE > 0.");
  if (*NONMETH >= 1) {
    lst(" **UNDER-RELAXATION WILL BE USED***");
  } else {
    lst(" ***UNDER-RELAXATION WILL NOT BE USED***");
  }
  lst("");
  // The preset matters here: MODERATE and COMPLEX set GAMMA to 0, so choosing SIMPLE
  // under-relaxation with them also requires UNDER_RELAXATION_GAMMA, while the SIMPLE level starts
  // from 1.0 and passes.
  if (*NONMETH == 1 && *GAMMA == 0.0) {
    sim_store_error("GAMMA must be greater than zero if SIMPLE under-relaxation is used.");
  }
}

void NumericalSolutionType::set_up_linear_solver() {
  imslinear = std::make_unique<ImsLinearDataType>();
  lst(" ***IMS LINEAR SOLVER WILL BE USED***");
  // Works on the same input unit as the blocks before it. It also returns two results: the
  // acceleration method, which refuse_asymmetry_with_cg tests, and in NITERMAX the inner-iteration
  // limit, which allocate_inner_history turns into a history length.
  imslinear->imslinear_ar(name, *IU, sim_iout(), *IPRIMS, *MXITER, ifdparam_, imslinear_method_, *NEQ, *NJA, IA, JA,
                          AMAT, RHS, X, *NITERMAX);
  lst("");
}

void NumericalSolutionType::refuse_asymmetry_with_cg() {
  // Method 1 is conjugate gradient, which requires a symmetric matrix; BiCGSTAB does not, so
  // nothing needs checking for it.
  if (imslinear_method_ != 1) return;
  const std::string tail =
      "** PRODUCES AN ASYMMETRIC COEFFICIENT MATRIX, BUT THE       CONJUGATE GRADIENT METHOD WAS "
      "SELECTED. USE "
      "BICGSTAB INSTEAD. ";
  // Every model and every exchange is tested, without stopping at the first, so one run names all
  // that conflict with the chosen method.
  for (int i = 1; i <= modellist.list_count(); ++i) {
    NumericalModelType* mp = model(i);
    if (mp->nummodel_get_iasym() != 0) sim_store_error("MODEL **" + rtrim(mp->name) + tail);
  }
  for (int i = 1; i <= exchangelist.list_count(); ++i) {
    NumericalExchangeType* ep = exchange(i);
    if (ep->numexg_get_iasym() != 0) sim_store_error("EXCHANGE **" + rtrim(ep->name) + tail);
  }
}

// Runs before sln_ar looks at the error count, so the listing shows the settings even when the
// input is then refused. The lines on relaxation depend on the method, as GAMMA has a different
// role under SIMPLE than under COOLEY and delta-bar-delta.
void NumericalSolutionType::write_settings_summary() {
  summary("OUTER ITERATION CONVERGENCE CRITERION    (DVCLOSE) = ", *DVCLOSE);
  summary("MAXIMUM NUMBER OF OUTER ITERATIONS        (MXITER) = ", *MXITER);
  summary("SOLVER PRINTOUT INDEX                     (IPRIMS) = ", *IPRIMS);
  summary("NONLINEAR ITERATION METHOD            (NONLINMETH) = ", *NONMETH);
  summary("LINEAR SOLUTION METHOD                   (LINMETH) = ", *LINMETH);
  if (*NONMETH == 1) {
    summary("UNDER-RELAXATION FACTOR                    (GAMMA) = ", *GAMMA);
  } else if (*NONMETH == 2) {
    summary("UNDER-RELAXATION PREVIOUS HISTORY FACTOR   (GAMMA) = ", *GAMMA);
  } else if (*NONMETH == 3) {
    summary("UNDER-RELAXATION WEIGHT REDUCTION FACTOR   (THETA) = ", *THETA);
    summary("UNDER-RELAXATION WEIGHT INCREASE INCREMENT (KAPPA) = ", *AKAPPA);
    summary("UNDER-RELAXATION PREVIOUS HISTORY FACTOR   (GAMMA) = ", *GAMMA);
    summary("UNDER-RELAXATION MOMENTUM TERM         (AMOMENTUM) = ", *AMOMENTUM);
  }
  if (*NUMTRACK != 0) {
    summary("MAXIMUM NUMBER OF BACKTRACKS            (NUMTRACK) = ", *NUMTRACK);
    summary("BACKTRACKING TOLERANCE FACTOR               (BTOL) = ", *BTOL);
    summary("BACKTRACKING REDUCTION FACTOR             (BREDUC) = ", *BREDUC);
    summary("BACKTRACKING RESIDUAL LIMIT              (RES_LIM) = ", *RES_LIM);
  }
  imslinear->imslinear_summary(*MXITER);
}

void NumericalSolutionType::allocate_outer_history() {
  const std::string& p = memoryPath;
  int mxiter = *MXITER;
  const int neq = *NEQ;
  // OUTER_MAXIMUM sizes the outer-iteration history (HNCG, LRCH): refused as a whole before any
  // of it is made; the run then stops naming this file.
  if (!mem_check_count("OUTER_MAXIMUM", mxiter, sizeof(double) + 3 * sizeof(int))) mxiter = 1;
  // After a refusal the arrays have length 1 while MXITER keeps the value given. That mismatch is
  // harmless only because sln_ar stops at its second error check, before any outer iteration could
  // index past the end.
  mem_reallocate(HNCG, mxiter, "HNCG", p);
  mem_reallocate(LRCH, 3, mxiter, "LRCH", p);
  // Only delta-bar-delta gets these per-row arrays; under the other methods they have length 0 and
  // must not be indexed.
  if (*NONMETH == 3) {
    mem_reallocate(WSAVE, neq, "WSAVE", p);
    mem_reallocate(HCHOLD, neq, "HCHOLD", p);
    mem_reallocate(DEOLD, neq, "DEOLD", p);
    for (int n = 1; n <= neq; ++n) {
      WSAVE(n) = 0.0;
      HCHOLD(n) = 0.0;
      DEOLD(n) = 0.0;
    }
  }
  for (double& v : HNCG) v = 0.0;
  std::fill(LRCH.data(), LRCH.data() + LRCH.size(), 0);
}

void NumericalSolutionType::allocate_inner_history() {
  const std::string& p = memoryPath;
  const int nmod = *CONVNMOD;
  // The inner-iteration history holds every inner iteration of a step only when it is reported.
  long long nitermax = *NITERMAX;
  // NITERMAX arrives as the limit of one linear solve and leaves as the history length of a whole
  // time step: 100 inner by 50 outer iterations give 5000 entries. The product is formed in 64
  // bits, since two int values can exceed the int range. When nothing is reported, one entry is
  // enough.
  if (*IPRIMS == 2 || *ICSVINNEROUT > 0)
    nitermax *= *MXITER;
  else
    nitermax = 1;
  nitermax = std::max(nitermax, 1LL);
  // The second test covers the arrays with one row per model, whose total size must also fit an
  // int: 1,000,000 iterations of 3,000 models need 3,000,000,000 entries, above the limit of
  // 2,147,483,647. Taking at least one model keeps the test meaningful for an empty list.
  if (nitermax > INT_MAX || nitermax * std::max(nmod, 1) > INT_MAX) {
    sim_store_error("IMS INNER-ITERATION HISTORY NEEDS " + itoa(nitermax * std::max(nmod, 1)) +
                    " ENTRIES, MORE THAN THE LIMIT OF " + itoa(INT_MAX) + ".");
    nitermax = 1;
  }
  // The history of every inner iteration, as a whole, before any of it is made: its labels
  // (31 characters each, held apart from the text object), ITINNER and the four columns of
  // each model. Once the run is to stop (OUTER_MAXIMUM refused) none of it is made.
  const long long entry_bytes = static_cast<long long>(sizeof(std::string)) + 32 + sizeof(int) +
                                static_cast<long long>(std::max(nmod, 1)) * (2 * sizeof(int) + 2 * sizeof(double));
  if (nitermax > 1 &&
      (sim_count_errors() > 0 || !mem_check_count("INNER_MAXIMUM x OUTER_MAXIMUM", nitermax, entry_bytes)))
    nitermax = 1;
  *NITERMAX = static_cast<int>(nitermax);
  // Holds one blank label per history entry. NITERMAX is at least 1 here, so the first entry
  // exists even when the history is not kept.
  caccel.assign(static_cast<std::size_t>(*NITERMAX), std::string(31, ' '));
  mem_reallocate(ITINNER, *NITERMAX, "ITINNER", p);
  mem_reallocate(CONVLOCDV, nmod, *NITERMAX, "CONVLOCDV", p);
  mem_reallocate(CONVLOCDR, nmod, *NITERMAX, "CONVLOCDR", p);
  mem_reallocate(CONVDVMAX, nmod, *NITERMAX, "CONVDVMAX", p);
  mem_reallocate(CONVDRMAX, nmod, *NITERMAX, "CONVDRMAX", p);
  std::fill(ITINNER.data(), ITINNER.data() + ITINNER.size(), 0);
  std::fill(CONVLOCDV.data(), CONVLOCDV.data() + CONVLOCDV.size(), 0);
  std::fill(CONVLOCDR.data(), CONVLOCDR.data() + CONVLOCDR.size(), 0);
  std::fill(CONVDVMAX.data(), CONVDVMAX.data() + CONVDVMAX.size(), 0.0);
  std::fill(CONVDRMAX.data(), CONVDRMAX.data() + CONVDRMAX.size(), 0.0);
}

// Overwrites all eleven settings of the preset at once, so it must run before any of them is taken
// from the file. A level outside 1 to 3 changes nothing.
void NumericalSolutionType::sln_set_complexity(int ifdparam) {
  struct Preset {
    double dvclose;
    int mxiter, nonmeth;
    double theta, akappa, gamma, amomentum;
    int numtrack;
    double btol, breduc, res_lim;
  };
  // One row per level, filled by position in the order of the struct's fields; a new field needs
  // its value at the same place in all three rows. From SIMPLE to COMPLEX the closure loosens from
  // 0.001 to 0.1 while the outer limit grows from 25 to 100. Only COMPLEX has nonzero backtracking
  // values: 20 steps, tolerance 1.05, reduction 0.1 and residual limit 0.002.
  static const Preset presets[3] = {
      {0.001, 25, 0, 1.0, 0.0, 1.0, 0.0, 0, 0.0, 0.0, 0.0},
      {0.01, 50, 3, 0.9, 0.0001, 0.0, 0.0, 0, 0.0, 0.0, 0.0},
      {0.1, 100, 3, 0.8, 0.0001, 0.0, 0.0, 20, 1.05, 0.1, 0.002},
  };
  if (ifdparam < 1 || ifdparam > 3) return;
  // Levels count from 1 and the table from 0, so MODERATE, level 2, reads presets[1].
  const Preset& p = presets[ifdparam - 1];
  *DVCLOSE = p.dvclose;
  *MXITER = p.mxiter;
  *NONMETH = p.nonmeth;
  *THETA = p.theta;
  *AKAPPA = p.akappa;
  *GAMMA = p.gamma;
  *AMOMENTUM = p.amomentum;
  *NUMTRACK = p.numtrack;
  *BTOL = p.btol;
  *BREDUC = p.breduc;
  *RES_LIM = p.res_lim;
}

}  // namespace qv
