#include "solution/numerical_solution.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>

#include "model/numerical_exchange.hpp"
#include "model/numerical_model.hpp"
#include "simulation/ats.hpp"
#include "simulation/lists.hpp"
#include "simulation/tdis.hpp"
#include "solution/ims_linear.hpp"
#include "solution/ims_linear_base.hpp"
#include "solution/solution_matrix.hpp"
#include "utilities/file_units.hpp"
#include "utilities/general.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/table.hpp"
#include "utilities/timer.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

int sim_iout() {
  return simvars().sim_listing_unit;
}

void lst(const std::string& line) {
  const int iout = sim_iout();
  if (iout > 0) unit_write(iout, line);
}

// A summary line: the label, then the real in E(15,6) or the integer without blanks.
void summary(const char* label, double v) {
  lst(std::string(" ") + label + fmt_e(v, 15, 6));
}
void summary(const char* label, int v) {
  lst(std::string(" ") + label + itoa(v));
}

// The package text of a convergence check split at its last "-": the part before it and the
// part from it to the last non-blank. A text without "-" is all head and no tail.
void split_package_text(const std::string& cpak, std::string& head, std::string& tail) {
  const std::string t = rtrim(cpak);
  const std::size_t p = t.rfind('-');
  if (p == std::string::npos) {
    head = t;
    tail.clear();
  } else {
    head = t.substr(0, p);
    tail = t.substr(p);
  }
}

// The position of the word in the list of choices, -1 when it is none of them.
int choice(const std::string& word, std::initializer_list<const char*> choices) {
  int i = 0;
  for (const char* c : choices) {
    if (word == c) return i;
    ++i;
  }
  return -1;
}

constexpr const char* kValidateMessage = "mode=\"validation\" -- Skipping matrix assembly and solution.";

}  // namespace

NumericalSolutionType::NumericalSolutionType() = default;
NumericalSolutionType::~NumericalSolutionType() = default;

// ---------------------------------------------------------------------------------------------
// Creation and allocation.

NumericalSolutionType* sln_cr(std::string_view filename, int id) {
  auto owned = std::make_unique<NumericalSolutionType>();
  NumericalSolutionType* s = owned.get();
  s->name = "SLN_" + itoa(id);
  s->memoryPath = create_mem_path(s->name);
  s->sln_allocate_scalars();
  solution_add_to_list(solution_list(), std::move(owned));
  *s->ID = id;
  const std::string fname = trim(filename);
  int iu = unit_find_by_name(fname);
  if (iu == 0) iu = io_next_free_unit();
  *s->IU = iu;
  lst("");
  lst(" Creating solution: " + fixed_len(s->name, 16));
  openfile(*s->IU, sim_iout(), fname, "IMS");
  s->parser.parser_initialize(*s->IU, sim_iout());
  return s;
}

void NumericalSolutionType::sln_allocate_scalars() {
  const std::string& p = memoryPath;
  mem_allocate(ID, "ID", p);
  mem_allocate(IU, "IU", p);
  mem_allocate(TTFORM, "TTFORM", p);
  mem_allocate(TTSOLN, "TTSOLN", p);
  mem_allocate(NEQ, "NEQ", p);
  mem_allocate(NJA, "NJA", p);
  mem_allocate(DVCLOSE, "DVCLOSE", p);
  mem_allocate(BIGCHOLD, "BIGCHOLD", p);
  mem_allocate(BIGCH, "BIGCH", p);
  mem_allocate(RELAXOLD, "RELAXOLD", p);
  mem_allocate(RES_PREV, "RES_PREV", p);
  mem_allocate(RES_NEW, "RES_NEW", p);
  mem_allocate(ICNVG, "ICNVG", p);
  mem_allocate(ITERTOT_TIMESTEP, "ITERTOT_TIMESTEP", p);
  mem_allocate(IOUTTOT_TIMESTEP, "IOUTTOT_TIMESTEP", p);
  mem_allocate(INNERTOT_SIM, "INNERTOT_SIM", p);
  mem_allocate(MXITER, "MXITER", p);
  mem_allocate(LINMETH, "LINMETH", p);
  mem_allocate(NONMETH, "NONMETH", p);
  mem_allocate(IPRIMS, "IPRIMS", p);
  mem_allocate(THETA, "THETA", p);
  mem_allocate(AKAPPA, "AKAPPA", p);
  mem_allocate(GAMMA, "GAMMA", p);
  mem_allocate(AMOMENTUM, "AMOMENTUM", p);
  mem_allocate(BREDUC, "BREDUC", p);
  mem_allocate(BTOL, "BTOL", p);
  mem_allocate(RES_LIM, "RES_LIM", p);
  mem_allocate(NUMTRACK, "NUMTRACK", p);
  mem_allocate(IBFLAG, "IBFLAG", p);
  mem_allocate(ICSVOUTEROUT, "ICSVOUTEROUT", p);
  mem_allocate(ICSVINNEROUT, "ICSVINNEROUT", p);
  mem_allocate(NITERMAX, "NITERMAX", p);
  mem_allocate(CONVNMOD, "CONVNMOD", p);
  mem_allocate(IALLOWPTC, "IALLOWPTC", p);
  mem_allocate(IPTCOPT, "IPTCOPT", p);
  mem_allocate(IPTCOUT, "IPTCOUT", p);
  mem_allocate(L2NORM0, "L2NORM0", p);
  mem_allocate(PTCDEL, "PTCDEL", p);
  mem_allocate(PTCDEL0, "PTCDEL0", p);
  mem_allocate(PTCEXP, "PTCEXP", p);
  mem_allocate(PTCTHRESH, "PTCTHRESH", p);
  mem_allocate(PTCRAT, "PTCRAT", p);
  mem_allocate(ATSFRAC, "ATSFRAC", p);

  *ID = 0;
  *IU = 0;
  *TTFORM = 0.0;
  *TTSOLN = 0.0;
  *NEQ = 0;
  *NJA = 0;
  *DVCLOSE = 0.0;
  *BIGCHOLD = 0.0;
  *BIGCH = 0.0;
  *RELAXOLD = 0.0;
  *RES_PREV = 0.0;
  *RES_NEW = 0.0;
  *ICNVG = 0;
  *ITERTOT_TIMESTEP = 0;
  *IOUTTOT_TIMESTEP = 0;
  *INNERTOT_SIM = 0;
  *MXITER = 0;
  *LINMETH = 1;
  *NONMETH = 0;
  *IPRIMS = 0;
  *THETA = 1.0;
  *AKAPPA = 0.0;
  *GAMMA = 1.0;
  *AMOMENTUM = 0.0;
  *BREDUC = 0.0;
  *BTOL = 0.0;
  *RES_LIM = 0.0;
  *NUMTRACK = 0;
  *IBFLAG = 0;
  *ICSVOUTEROUT = 0;
  *ICSVINNEROUT = 0;
  *NITERMAX = 0;
  *CONVNMOD = 0;
  *IALLOWPTC = 1;
  *IPTCOPT = 0;
  *IPTCOUT = 0;
  *L2NORM0 = 0.0;
  *PTCDEL = 0.0;
  *PTCDEL0 = 0.0;
  *PTCEXP = 1.0;
  *PTCTHRESH = 0.001;
  *PTCRAT = 0.0;
  *ATSFRAC = 1.0 / 3.0;
}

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

  for (int n = 1; n <= neq; ++n) {
    X(n) = 0.0;
    XTEMP(n) = 0.0;
    DXOLD(n) = 0.0;
    IACTIVE(n) = 1;
  }
  for (int m = 1; m <= nmod; ++m) {
    LOCDV(m) = 0;
    LOCDR(m) = 0;
    DVMAX(m) = 0.0;
    DRMAX(m) = 0.0;
  }
  CONVMODSTART(1) = 1;
  for (int m = 1; m <= nmod; ++m) CONVMODSTART(m + 1) = CONVMODSTART(m) + *model(m)->neq;
}

// ---------------------------------------------------------------------------------------------
// Define, allocate and read, deallocate.

void NumericalSolutionType::sln_df() {
  for (int i = 1; i <= modellist.list_count(); ++i) {
    NumericalModelType* mp = model(i);
    mp->nummodel_set_idsoln(*ID);
    mp->nummodel_set_moffset(*NEQ);
    *NEQ += *mp->neq;
  }
  sln_allocate_arrays();
  for (int i = 1; i <= modellist.list_count(); ++i) {
    NumericalModelType* mp = model(i);
    mp->nummodel_set_xptr(X, "X", name);
    mp->nummodel_set_rhsptr(RHS, "RHS", name);
    mp->nummodel_set_iboundptr(IACTIVE, "IBOUND", name);
  }
  sparse = std::make_unique<SparseMatrix>();
  sparse->sparse_init(*NEQ, *NEQ, 4);
  sln_connect();
}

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
  unit = io_next_free_unit();
  openfile(unit, 0, fname, filetype, std::nullopt, std::nullopt, "REPLACE");
  lst("    CSV OUTPUT WILL BE SAVED TO FILE: " + rtrim(fname));
  lst("    OPENED ON UNIT: " + fmt_i(unit, 7));
}

bool NumericalSolutionType::next_keyword(std::string& keyword) {
  bool endofblock = false;
  parser.parser_get_next_line(endofblock);
  if (endofblock) return false;
  parser.parser_get_string_caps(keyword);
  return true;
}

void NumericalSolutionType::read_options() {
  bool isfound = false;
  int ierr = 0;
  parser.parser_get_block("OPTIONS", isfound, ierr, true, false);
  if (!isfound) {
    lst(" NO IMS OPTION BLOCK DETECTED.");
    return;
  }
  lst("");
  lst(" PROCESSING IMS OPTIONS");
  std::string keyword, word;
  while (next_keyword(keyword)) {
    if (keyword == "PRINT_OPTION") {
      parser.parser_get_string_caps(word);
      const int i = choice(word, {"NONE", "SUMMARY", "ALL"});
      if (i >= 0)
        *IPRIMS = i;
      else
        sim_store_error("UNKNOWN IMS PRINT OPTION (" + rtrim(word) + ").");
    } else if (keyword == "COMPLEXITY") {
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
      }
    } else if (keyword == "CSV_OUTER_OUTPUT") {
      open_csv(*ICSVOUTEROUT, keyword, "CSV_OUTER_OUTPUT");
    } else if (keyword == "CSV_INNER_OUTPUT") {
      open_csv(*ICSVINNEROUT, keyword, "CSV_INNER_OUTPUT");
    } else if (keyword == "CSV_OUTPUT") {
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
      parser.parser_store_invalid_keyword();
    } else {
      sim_store_error("UNKNOWN IMS OPTION  ( " + rtrim(keyword) + " ).");
    }
  }
  lst(" END OF IMS OPTIONS");
}

void NumericalSolutionType::read_nonlinear() {
  bool isfound = false;
  int ierr = 0;
  parser.parser_get_block("NONLINEAR", isfound, ierr, true, false);
  if (!isfound) return;
  lst("");
  lst(" PROCESSING IMS NONLINEAR");
  std::string keyword, word;
  while (next_keyword(keyword)) {
    if (keyword == "OUTER_DVCLOSE") {
      *DVCLOSE = parser.parser_get_double();
    } else if (keyword == "OUTER_MAXIMUM") {
      *MXITER = parser.parser_get_integer();
    } else if (keyword == "UNDER_RELAXATION") {
      parser.parser_get_string_caps(word);
      const int i = choice(word, {"NONE", "SIMPLE", "COOLEY", "DBD"});
      *NONMETH = std::max(i, 0);
      if (i < 0) sim_store_error("UNKNOWN UNDER_RELAXATION SPECIFIED (" + rtrim(word) + ").");
    } else if (keyword == "LINEAR_SOLVER") {
      parser.parser_get_string_caps(word);
      if (word != "DEFAULT" && word != "LINEAR") {
        sim_store_error("UNKNOWN LINEAR_SOLVER SPECIFIED (" + rtrim(word) + ").");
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
      sim_store_deprecation("NONLINEAR", "OUTER_HCLOSE", "6.1.1", "SETTING OUTER_DVCLOSE TO OUTER_HCLOSE VALUE",
                            parser.parser_get_unit());
    } else if (keyword == "OUTER_RCLOSEBND") {
      sim_store_deprecation("NONLINEAR", "OUTER_RCLOSEBND", "6.1.1",
                            "OUTER_DVCLOSE IS USED TO EVALUATE PACKAGE CONVERGENCE", parser.parser_get_unit());
    } else {
      sim_store_error("UNKNOWN IMS NONLINEAR KEYWORD (" + rtrim(keyword) + ").");
    }
  }
  lst(" END OF IMS NONLINEAR DATA");
}

void NumericalSolutionType::sln_ar() {
  const int iout = sim_iout();
  lst(" ");
  lst(" IMS -- ITERATIVE MODEL SOLUTION PACKAGE, VERSION 6, 4/28/2017");
  lst("         INPUT READ FROM UNIT" + fmt_i(*IU, 5));
  ifdparam_ = 1;
  read_options();
  sln_set_complexity(ifdparam_);
  read_nonlinear();

  *THETA = std::max(*THETA, 0.001);
  if (*NONMETH < 1) *IBFLAG = 0;
  if (*MXITER < 1) sim_store_error("OUTER ITERATION NUMBER MUST BE > 0.");
  if (*NONMETH >= 1) {
    lst(" **UNDER-RELAXATION WILL BE USED***");
  } else {
    lst(" ***UNDER-RELAXATION WILL NOT BE USED***");
  }
  lst("");
  if (*NONMETH == 1 && *GAMMA == 0.0) {
    sim_store_error("GAMMA must be greater than zero if SIMPLE under-relaxation is used.");
  }

  imslinear = std::make_unique<ImsLinearDataType>();
  lst(" ***IMS LINEAR SOLVER WILL BE USED***");
  imslinear->imslinear_ar(name, *IU, iout, *IPRIMS, *MXITER, ifdparam_, imslinear_method_, *NEQ, *NJA, IA, JA, AMAT,
                          RHS, X, *NITERMAX);
  lst("");

  if (imslinear_method_ == 1) {
    const std::string tail =
        "** PRODUCES AN ASYMMETRIC COEFFICIENT MATRIX, BUT THE       CONJUGATE GRADIENT METHOD WAS "
        "SELECTED. USE "
        "BICGSTAB INSTEAD. ";
    for (int i = 1; i <= modellist.list_count(); ++i) {
      NumericalModelType* mp = model(i);
      if (mp->nummodel_get_iasym() != 0) sim_store_error("MODEL **" + rtrim(mp->name) + tail);
    }
    for (int i = 1; i <= exchangelist.list_count(); ++i) {
      NumericalExchangeType* ep = exchange(i);
      if (ep->numexg_get_iasym() != 0) sim_store_error("EXCHANGE **" + rtrim(ep->name) + tail);
    }
  }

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

  if (sim_count_errors() > 0) parser.parser_store_error_unit();

  const std::string& p = memoryPath;
  const int mxiter = *MXITER, neq = *NEQ, nmod = *CONVNMOD;
  mem_reallocate(HNCG, mxiter, "HNCG", p);
  mem_reallocate(LRCH, 3, mxiter, "LRCH", p);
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

  // The inner-iteration history holds every inner iteration of a step only when it is reported.
  long long nitermax = *NITERMAX;
  if (*IPRIMS == 2 || *ICSVINNEROUT > 0)
    nitermax *= mxiter;
  else
    nitermax = 1;
  nitermax = std::max(nitermax, 1LL);
  if (nitermax > INT_MAX || nitermax * std::max(nmod, 1) > INT_MAX) {
    sim_store_error("IMS INNER-ITERATION HISTORY NEEDS " + itoa(nitermax * std::max(nmod, 1)) +
                    " ENTRIES, MORE THAN THE LIMIT OF " + itoa(INT_MAX) + ".");
    nitermax = 1;
  }
  *NITERMAX = static_cast<int>(nitermax);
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

  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  parser.parser_clear();
}

void NumericalSolutionType::sln_da() {
  if (imslinear) {
    imslinear->imslinear_da();
    imslinear.reset();
  }
  modellist.list_clear();
  exchangelist.list_clear();
  caccel.clear();
  if (outertab) {
    outertab->table_da();
    outertab.reset();
  }
  if (innertab) {
    innertab->table_da();
    innertab.reset();
  }
  sparse.reset();

  mem_deallocate(JA);
  mem_deallocate(AMAT);
  mem_deallocate(IA);
  mem_deallocate(X);
  mem_deallocate(RHS);
  mem_deallocate(IACTIVE);
  mem_deallocate(XTEMP);
  mem_deallocate(DXOLD);
  mem_deallocate(HNCG);
  mem_deallocate(LRCH);
  mem_deallocate(WSAVE);
  mem_deallocate(HCHOLD);
  mem_deallocate(DEOLD);
  mem_deallocate(CONVMODSTART);
  mem_deallocate(LOCDV);
  mem_deallocate(LOCDR);
  mem_deallocate(ITINNER);
  mem_deallocate(CONVLOCDV);
  mem_deallocate(CONVLOCDR);
  mem_deallocate(DVMAX);
  mem_deallocate(DRMAX);
  mem_deallocate(CONVDVMAX);
  mem_deallocate(CONVDRMAX);

  for (int** p : {&ID,           &IU,           &NEQ,      &NJA,      &ICNVG,     &ITERTOT_TIMESTEP, &IOUTTOT_TIMESTEP,
                  &INNERTOT_SIM, &MXITER,       &LINMETH,  &NONMETH,  &IPRIMS,    &NUMTRACK,         &IBFLAG,
                  &ICSVOUTEROUT, &ICSVINNEROUT, &NITERMAX, &CONVNMOD, &IALLOWPTC, &IPTCOPT,          &IPTCOUT})
    mem_deallocate(*p);
  for (double** p : {&TTFORM, &TTSOLN,  &DVCLOSE, &BIGCHOLD,  &BIGCH,  &RELAXOLD, &RES_PREV, &RES_NEW,
                     &THETA,  &AKAPPA,  &GAMMA,   &AMOMENTUM, &BREDUC, &BTOL,     &RES_LIM,  &L2NORM0,
                     &PTCDEL, &PTCDEL0, &PTCEXP,  &PTCTHRESH, &PTCRAT, &ATSFRAC})
    mem_deallocate(*p);
}

void NumericalSolutionType::sln_set_complexity(int ifdparam) {
  struct Preset {
    double dvclose;
    int mxiter, nonmeth;
    double theta, akappa, gamma, amomentum;
    int numtrack;
    double btol, breduc, res_lim;
  };
  static const Preset presets[3] = {
      {0.001, 25, 0, 1.0, 0.0, 1.0, 0.0, 0, 0.0, 0.0, 0.0},
      {0.01, 50, 3, 0.9, 0.0001, 0.0, 0.0, 0, 0.0, 0.0, 0.0},
      {0.1, 100, 3, 0.8, 0.0001, 0.0, 0.0, 20, 1.05, 0.1, 0.002},
  };
  if (ifdparam < 1 || ifdparam > 3) return;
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

// ---------------------------------------------------------------------------------------------
// The time step.

void NumericalSolutionType::sln_calculate_delt() {
  if (!(*ATSFRAC > 0.0)) return;
  const double frac = *MXITER * *ATSFRAC;
  const int low = static_cast<int>(frac);
  const int high = static_cast<int>(*MXITER - frac);
  const int n = *IOUTTOT_TIMESTEP;
  int idir = 0;
  if (n < low)
    idir = 1;
  else if (n > high)
    idir = -1;
  const auto& t = tdis();
  ats_submit_delt(*t.KSTP, *t.KPER, *t.DELT, memoryPath, idir);
}

void NumericalSolutionType::sln_ca(int& isgcnvg, int isuppress_output) {
  sln_prepare_step();
  if (simvars().sim_mode == 0) {
    for (int i = 1; i <= modellist.list_count(); ++i) model(i)->model_message(kValidateMessage, "(/,1x,a,/)");
    return;
  }
  int kiter = 1;
  for (; kiter <= *MXITER; ++kiter) {
    sln_solve(kiter);
    if (*ICNVG == 1) break;
  }
  sln_finalize_timestep(kiter, isgcnvg, isuppress_output);
}

void NumericalSolutionType::sln_prepare_step() {
  for (int i = 1; i <= exchangelist.list_count(); ++i) exchange(i)->numexg_ad();
  for (int i = 1; i <= modellist.list_count(); ++i) model(i)->nummodel_ad();
  sln_ad();
}

void NumericalSolutionType::sln_ad() {
  const auto& t = tdis();
  if (*t.KPER == 1 && *t.KSTP == 1) sln_write_csv();
  sln_write_ptc_info(*t.KPER);
  *ICNVG = 0;
  *ITERTOT_TIMESTEP = 0;
  *IOUTTOT_TIMESTEP = 0;
}

void NumericalSolutionType::add_outer_row(std::string_view step, int kiter, int inner, double change,
                                          std::string_view marker, std::string_view location) {
  outertab->table_add_term_str(step);
  outertab->table_add_term_int(kiter);
  if (inner >= 0)
    outertab->table_add_term_int(inner);
  else
    outertab->table_add_term_str(" ");
  if (*NUMTRACK >= 1) {
    for (int i = 0; i < 4; ++i) outertab->table_add_term_str(" ");
  }
  outertab->table_add_term_real(change);
  outertab->table_add_term_str(marker);
  outertab->table_add_term_str(location);
}

void NumericalSolutionType::sln_solve(int kiter) {
  const auto& t = tdis();
  const int kper = *t.KPER, kstp = *t.KSTP;
  const int nmod = modellist.list_count(), nexg = exchangelist.list_count();
  const int istart = *INNERTOT_SIM + 1;
  const int kstart = *ITERTOT_TIMESTEP + 1;

  if (*IPRIMS >= 1 && !outertab) {
    const int ncol = *NUMTRACK >= 1 ? 10 : 6;
    table_cr(outertab, name, rtrim(memoryPath) + " OUTER ITERATION SUMMARY");
    outertab->table_df(1, ncol, sim_iout(), false, true, ' ', false);
    outertab->table_initialize_column("OUTER ITERATION STEP", 25, 0);
    outertab->table_initialize_column("OUTER ITERATION", 10, 2);
    outertab->table_initialize_column("INNER ITERATION", 10, 2);
    if (*NUMTRACK >= 1) {
      outertab->table_initialize_column("BACKTRACK FLAG", 10, 2);
      outertab->table_initialize_column("BACKTRACK ITERATIONS", 10, 2);
      outertab->table_initialize_column("INCOMING RESIDUAL", 15, 2);
      outertab->table_initialize_column("OUTGOING RESIDUAL", 15, 2);
    }
    outertab->table_initialize_column("MAXIMUM CHANGE", 15, 2);
    outertab->table_initialize_column("STEP SUCCESS", 7, 2);
    outertab->table_initialize_column("MAXIMUM CHANGE MODEL-(CELLID) OR MODEL-PACKAGE-(NUMBER)", 34, 2);
  }

  if (*NUMTRACK >= 1) sln_backtracking(kiter);

  sln_reset();
  double tstart = 0.0;
  timer_cpu_stamp(0, tstart, *TTFORM);
  for (int i = 1; i <= nexg; ++i) exchange(i)->numexg_cf(kiter);
  for (int i = 1; i <= nmod; ++i) model(i)->nummodel_cf(kiter);
  for (int i = 1; i <= nexg; ++i) exchange(i)->numexg_fc(kiter, IA, AMAT, RHS, 1);
  for (int i = 1; i <= nmod; ++i) model(i)->nummodel_fc(kiter, AMAT, *NJA, 1);
  for (int i = 1; i <= nexg; ++i) exchange(i)->numexg_fn(kiter, IA, AMAT);
  int iptc = 0;
  double ptcf = 0.0;
  for (int i = 1; i <= nmod; ++i) model(i)->nummodel_ptc(kiter, *NEQ, *NJA, IA, JA, X, RHS, AMAT, iptc, ptcf);
  for (int i = 1; i <= nmod; ++i) model(i)->nummodel_fn(kiter, AMAT, *NJA, 1);
  timer_cpu_stamp(1, tstart, *TTFORM);

  int inner = 0;
  timer_cpu_stamp(0, tstart, *TTSOLN);
  sln_solve_linear(kiter, kstp, kper, inner, iptc, ptcf);
  timer_cpu_stamp(1, tstart, *TTSOLN);

  *ITERTOT_TIMESTEP += inner;
  *IOUTTOT_TIMESTEP += 1;
  *INNERTOT_SIM += inner;

  sln_get_dxmax(HNCG(kiter), LRCH(1, kiter));
  std::string marker = " ";
  if (*ICNVG != 0) {
    *ICNVG = 0;
    if (std::fabs(HNCG(kiter)) <= *DVCLOSE) {
      *ICNVG = 1;
      marker = "*";
    }
  }
  const int iend = kiter == *MXITER ? 1 : 0;
  if (iptc > 0 && *ICNVG != 0 && *PTCRAT > *PTCTHRESH) {
    *ICNVG = 0;
    marker = rtrim(marker) + "PTC";
    if (iend == 1) util_write_message("PSEUDO-TRANSIENT CONTINUATION CAUSED CONVERGENCE FAILURE");
  }
  std::string rowtext;
  if (*IPRIMS >= 1) {
    sln_get_row_string(LRCH(1, kiter), rowtext);
    add_outer_row("Model", kiter, inner, HNCG(kiter), marker, rtrim(fixed_len(rowtext, 34)));
  }

  for (int i = 1; i <= nexg; ++i) exchange(i)->numexg_cc(*ICNVG);

  // Convergence of the models' packages. Each model may replace the package text, number and
  // change with a worse one; the model whose check last changed them is the one they belong
  // to, and it is that model the location and the outer record name.
  int icnvgmod = *ICNVG;
  std::string cpak;
  int ipak = 0;
  double dpak = 0.0;
  std::string cmod;
  NumericalModelType* reporter = nullptr;
  std::string reporter_text;
  for (int i = 1; i <= nmod; ++i) {
    NumericalModelType* mp = model(i);
    mp->nummodel_get_node_string(0, cmod);
    const std::string cpak0 = cpak;
    const int ipak0 = ipak;
    const double dpak0 = dpak;
    mp->nummodel_cc(*INNERTOT_SIM, kiter, iend, icnvgmod, cpak, ipak, dpak);
    if (cpak != cpak0 || ipak != ipak0 || dpak != dpak0) {
      reporter = mp;
      reporter_text = cmod;
    }
  }
  if (!reporter && nmod > 0) {
    reporter = model(nmod);
    reporter_text = cmod;
  }
  std::string pakhead, paktail, location;
  split_package_text(cpak, pakhead, paktail);
  if (ipak != 0) location = rtrim(reporter_text) + pakhead + "-(" + itoa(ipak) + ")" + paktail;

  if (std::fabs(dpak) > *DVCLOSE) {
    *ICNVG = 0;
    if (iend == 1) util_write_message("PACKAGE (" + rtrim(location) + ") CAUSED CONVERGENCE FAILURE");
  }
  if (*IPRIMS >= 1 && !is_blank(location)) {
    add_outer_row("Package", kiter, -1, dpak, *ICNVG == 1 ? "*" : " ", rtrim(fixed_len(location, 34)));
  }

  if (*ICNVG != 1) {
    if (*NONMETH > 0) {
      sln_underrelax(kiter, HNCG(kiter), *NEQ, IACTIVE, X, XTEMP);
    } else {
      sln_calc_dx(*NEQ, IACTIVE, X, XTEMP, DXOLD);
    }
    int inewtonur = 0, locmax_nur = 0;
    double dxmax_nur = 0.0;
    for (int i = 1; i <= nmod; ++i) {
      NumericalModelType* mp = model(i);
      const int off = *mp->moffset, n = *mp->neq;
      const Array1<double> xs(X.data() + off, n), xt(XTEMP.data() + off, n), dx(DXOLD.data() + off, n);
      mp->nummodel_nur(n, xs, xt, dx, inewtonur, dxmax_nur, locmax_nur);
    }
    if (inewtonur != 0) {
      double dxold_max = 0.0;
      sln_get_absmax(*NEQ, DXOLD, dxold_max);
      if (std::fabs(dxold_max) <= *DVCLOSE && std::fabs(HNCG(kiter)) <= *DVCLOSE && std::fabs(dpak) <= *DVCLOSE) {
        *ICNVG = 1;
        sln_get_dxmax(HNCG(kiter), LRCH(1, kiter));
        if (*IPRIMS >= 1) {
          sln_get_row_string(LRCH(1, kiter), rowtext);
          add_outer_row("Newton under-relaxation", kiter, inner, HNCG(kiter), "*", rtrim(fixed_len(rowtext, 34)));
        }
      }
    }
  }

  if (*ICSVOUTEROUT > 0) {
    double dv = 0.0;
    int im = 0, node = 0;
    std::string paktext;
    if (std::fabs(HNCG(kiter)) > std::fabs(dpak)) {
      dv = HNCG(kiter);
      sln_get_row_model(LRCH(1, kiter), im, node);
    } else {
      dv = dpak;
      im = reporter ? *reporter->id : 0;
      node = ipak;
      paktext = pakhead;
    }
    unit_write(*ICSVOUTEROUT, itoa(*INNERTOT_SIM) + "," + fmt_g0(*t.TOTIM) + "," + itoa(kper) + "," + itoa(kstp) + "," +
                                  itoa(kiter) + "," + itoa(inner) + "," + fmt_g0(dv) + "," + itoa(im) + "," + paktext +
                                  "," + itoa(node));
  }
  if (*ICSVINNEROUT > 0) {
    sln_write_model_convergence(*ICSVINNEROUT, *t.TOTIM, kper, kstp, kiter, inner, istart, kstart);
  }
}

void NumericalSolutionType::sln_finalize_timestep(int kiter, int& isgcnvg, int isuppress_output) {
  const auto& t = tdis();
  const int kper = *t.KPER, kstp = *t.KSTP;
  if (*IPRIMS > 0 && outertab) outertab->table_finalize();
  if (*ICNVG == 0) {
    lst(" Solution " + itoa(*ID) + " did not converge for stress period " + itoa(kper) + " and time step " +
        itoa(kstp));
  } else if (*IPRIMS > 0) {
    lst(" " + itoa(kiter) + " CALLS TO NUMERICAL SOLUTION IN TIME STEP " + itoa(kstp) + " STRESS PERIOD " + itoa(kper));
    lst(" " + itoa(*ITERTOT_TIMESTEP) + " TOTAL ITERATIONS");
  }
  const int nmod = modellist.list_count(), nexg = exchangelist.list_count();
  if (*IPRIMS == 2) {
    for (int i = 1; i <= nmod; ++i) sln_write_inner_table(*model(i)->iout, i, *ITERTOT_TIMESTEP);
    sln_write_inner_table(sim_iout(), *CONVNMOD + 1, *ITERTOT_TIMESTEP);
  }
  if (*ICNVG == 0) isgcnvg = 0;
  for (int i = 1; i <= nmod; ++i) model(i)->nummodel_cq(*ICNVG, isuppress_output);
  for (int i = 1; i <= nexg; ++i) exchange(i)->numexg_cq(isgcnvg, isuppress_output, *ID);
  for (int i = 1; i <= nmod; ++i) model(i)->nummodel_bd(*ICNVG, isuppress_output);
  for (int i = 1; i <= nexg; ++i) exchange(i)->numexg_bd(isgcnvg, isuppress_output, *ID);
}

// ---------------------------------------------------------------------------------------------
// Pseudo-transient continuation and the linear step.

void NumericalSolutionType::sln_solve_linear(int kiter, int kstp, int kper, int& in_iter, int& iptc, double ptcf) {
  const int neq = *NEQ;
  slnmat::prepare_rows(neq, IA.data(), IACTIVE.data(), AMAT.data(), RHS.data(), X.data(), XTEMP.data());
  int iallowptc = *IALLOWPTC;
  if (iallowptc < 0) iallowptc = kper > 1 ? 1 : 0;
  bool applied = false;
  double v = 1.0, diagmin = 1.0e20;
  if (iallowptc * iptc != 0) {
    const double r = slnmat::residual_l2(neq, IA.data(), JA.data(), IACTIVE.data(), AMAT.data(), RHS.data(), X.data());
    if (kiter == 1) {
      if ((kper > 1 || kstp > 1) && *L2NORM0 >= r) iptc = 0;
    } else if (util_is_same(r, *L2NORM0)) {
      iptc = 0;
    }
    // A factor that is not positive gives no pseudo time step (the first one is its
    // reciprocal): such an iteration gets no pseudo-transient term and no refusal.
    if (!(ptcf > 0.0)) iptc = 0;
    if (iallowptc * iptc != 0) {
      if (kiter == 1) {
        *PTCDEL = 1.0 / ptcf;
      } else if (r > 0.0) {
        *PTCDEL = std::pow(*L2NORM0 / r, *PTCEXP) * *PTCDEL;
      } else {
        *PTCDEL = 0.0;
      }
      v = *PTCDEL > 0.0 ? 1.0 / *PTCDEL : 1.0;
      diagmin = slnmat::add_ptc_term(neq, IA.data(), IACTIVE.data(), v, AMAT.data(), RHS.data(), X.data());
      *L2NORM0 = r;
      applied = true;
    }
  }
  ImsConvergenceTrack track;
  track.nitermax = *NITERMAX;
  track.convnmod = *CONVNMOD;
  track.convmodstart = CONVMODSTART;
  track.locdv = LOCDV;
  track.locdr = LOCDR;
  track.dvmax = DVMAX;
  track.drmax = DRMAX;
  track.caccel = Array1<std::string>(caccel.data(), static_cast<int>(caccel.size()));
  track.itinner = ITINNER;
  track.convlocdv = CONVLOCDV;
  track.convlocdr = CONVLOCDR;
  track.convdvmax = CONVDVMAX;
  track.convdrmax = CONVDRMAX;
  imslinear->imslinear_solve(*ICNVG, kstp, kiter, in_iter, track);
  if (applied) *PTCRAT = v / diagmin;
}

void NumericalSolutionType::sln_write_ptc_info(int kper) {
  int iallowptc = *IALLOWPTC;
  if (iallowptc < 0) iallowptc = kper > 1 ? 1 : 0;
  bool first = true;
  for (int i = 1; i <= modellist.list_count(); ++i) {
    NumericalModelType* mp = model(i);
    int iptc = 0;
    mp->nummodel_ptcchk(iptc);
    if (iptc * iallowptc == 0) continue;
    if (first) {
      lst("");
      lst("");
      lst("");
      first = false;
    }
    lst(" PSEUDO-TRANSIENT CONTINUATION WILL BE APPLIED TO MODEL " + itoa(i) + " (\"" + trim(mp->name) +
        "\") DURING THIS TIME STEP");
  }
}

// ---------------------------------------------------------------------------------------------
// Backtracking and under-relaxation.

double NumericalSolutionType::assemble_residual(int kiter) {
  sln_reset();
  const int nmod = modellist.list_count(), nexg = exchangelist.list_count();
  for (int i = 1; i <= nexg; ++i) exchange(i)->numexg_cf(kiter);
  for (int i = 1; i <= nmod; ++i) model(i)->nummodel_cf(kiter);
  for (int i = 1; i <= nexg; ++i) exchange(i)->numexg_fc(kiter, IA, AMAT, RHS, 0);
  for (int i = 1; i <= nmod; ++i) model(i)->nummodel_fc(kiter, AMAT, *NJA, 0);
  double r = 0.0;
  sln_calc_residual(*NEQ, *NJA, IA, JA, IACTIVE, AMAT, RHS, X, r);
  return r;
}

void NumericalSolutionType::sln_backtracking(int kiter) {
  const double r = assemble_residual(kiter);
  int btflag = 0, nbtrack = 0;
  const double incoming = r;
  if (kiter == 1) {
    *RES_PREV = r;
  } else {
    *RES_NEW = r;
    if (*RES_NEW > *BTOL * *RES_PREV && *NUMTRACK > 0) {
      for (int s = 1; s <= *NUMTRACK; ++s) {
        int moved = 0;
        sln_backtracking_xupdate(moved);
        if (moved == 0) {
          btflag = 4;
          break;
        }
        nbtrack = s;
        *RES_NEW = assemble_residual(kiter);
        if (s == *NUMTRACK) {
          btflag = 2;
          break;
        }
        if (*BTOL * *RES_PREV > *RES_NEW) {
          btflag = 1;
          break;
        }
        if (*RES_LIM > *RES_NEW) break;
      }
    }
    *RES_PREV = *RES_NEW;
  }
  if (*IPRIMS > 0 && outertab) {
    outertab->table_add_term_str("Backtracking");
    outertab->table_add_term_int(kiter);
    outertab->table_add_term_str(" ");
    outertab->table_add_term_int(btflag);
    outertab->table_add_term_int(nbtrack);
    outertab->table_add_term_real(incoming);
    outertab->table_add_term_real(*RES_PREV);
    outertab->table_add_term_str(" ");
    outertab->table_add_term_str(nbtrack == 0 ? "*      " : "       ");
    outertab->table_add_term_str(" ");
  }
}

void NumericalSolutionType::sln_backtracking_xupdate(int& btflag) {
  btflag = 0;
  const int neq = *NEQ;
  const double c = slnmat::largest_scaled_change(neq, IACTIVE.data(), *BREDUC, X.data(), XTEMP.data());
  if (c >= *DVCLOSE) {
    btflag = 1;
    slnmat::scale_change(neq, IACTIVE.data(), *BREDUC, X.data(), XTEMP.data());
  }
}

void NumericalSolutionType::sln_underrelax(int kiter, double bigch, int neq, const Array1<int>& active,
                                           const Array1<double>& x_, const Array1<double>& xtemp_) {
  const int* ib = active.data();
  double* x = x_.data();
  const double* xt = xtemp_.data();
  double* dxold = DXOLD.data();
  if (*NONMETH == 1) {
    const double gamma = *GAMMA;
    for (int n = 0; n < neq; ++n) {
      if (ib[n] <= 0) continue;
      const double d = x[n] - xt[n];
      dxold[n] = d;
      x[n] = xt[n] + gamma * d;
    }
  } else if (*NONMETH == 2) {
    *BIGCH = bigch;
    double relax = 1.0;
    if (kiter == 1) {
      *RELAXOLD = 1.0;
      *BIGCHOLD = bigch;
    } else {
      // Without a previous change there is no ratio to judge the step by: it is not relaxed.
      const double denom = *RELAXOLD * *BIGCHOLD;
      if (denom != 0.0) {
        const double es = *BIGCH / denom;
        relax = es < -1.0 ? 0.5 / std::fabs(es) : (es + 3.0) / (3.0 + std::fabs(es));
      }
    }
    *RELAXOLD = relax;
    *BIGCHOLD = (1.0 - *GAMMA) * *BIGCH + *GAMMA * *BIGCHOLD;
    if (relax < 1.0) {
      for (int n = 0; n < neq; ++n) {
        if (ib[n] <= 0) continue;
        const double d = x[n] - xt[n];
        dxold[n] = d;
        x[n] = xt[n] + relax * d;
      }
    }
  } else if (*NONMETH == 3) {
    double* wsave = WSAVE.data();
    double* hchold = HCHOLD.data();
    double* deold = DEOLD.data();
    const double theta = *THETA, akappa = *AKAPPA, gamma = *GAMMA;
    const double amom = kiter >= 5 ? *AMOMENTUM : 0.0;
    for (int n = 0; n < neq; ++n) {
      if (ib[n] <= 0) continue;
      const double d = x[n] - xt[n];
      if (kiter == 1) {
        wsave[n] = 1.0;
        hchold[n] = 1.0e-20;
        deold[n] = 0.0;
      }
      double w = deold[n] * d < 0.0 ? theta * wsave[n] : akappa + wsave[n];
      if (w > 1.0) w = 1.0;
      wsave[n] = w;
      hchold[n] = kiter == 1 ? d : (1.0 - gamma) * d + gamma * hchold[n];
      deold[n] = d;
      dxold[n] = d;
      x[n] = xt[n] + w * d + amom * hchold[n];
    }
  }
}

}  // namespace qv
