#include "solution/ims_linear.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "simulation/tdis.hpp"
#include "solution/ims_preconditioner.hpp"
#include "solution/ims_reordering.hpp"
#include "utilities/block_parser.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/names_note.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// Work-array sizes are computed in 64 bits; a size beyond the 32-bit range is an input error.
int checked_size(long long n, const char* what) {
  if (n <= INT_MAX) return static_cast<int>(n);
  sim_store_error(std::string("IMSLINEAR ") + what + " NEEDS " + itoa(n) + " ENTRIES, MORE THAN THE LIMIT OF " +
                  itoa(INT_MAX) + ".");
  return 1;
}

void write(int unit, const std::string& text) {
  if (unit > 0) unit_write(unit, text);
}

ImsLayout layout_choice = ImsLayout::automatic;

}  // namespace

void ims_set_layout(ImsLayout layout) {
  layout_choice = layout;
}

ImsLayout ims_layout() {
  return layout_choice;
}

void ImsLinearDataType::imslinear_allocate_scalars() {
  const std::string& p = memory_path;
  mem_allocate(IOUT, "IOUT", p);
  mem_allocate(ILINMETH, "ILINMETH", p);
  mem_allocate(ITER1, "ITER1", p);
  mem_allocate(IPC, "IPC", p);
  mem_allocate(ISCL, "ISCL", p);
  mem_allocate(IORD, "IORD", p);
  mem_allocate(NORTH, "NORTH", p);
  mem_allocate(ICNVGOPT, "ICNVGOPT", p);
  mem_allocate(NITERC, "NITERC", p);
  mem_allocate(NIABCGS, "NIABCGS", p);
  mem_allocate(NIAPC, "NIAPC", p);
  mem_allocate(NJAPC, "NJAPC", p);
  mem_allocate(DVCLOSE, "DVCLOSE", p);
  mem_allocate(RCLOSE, "RCLOSE", p);
  mem_allocate(RELAX, "RELAX", p);
  mem_allocate(EPFACT, "EPFACT", p);
  mem_allocate(L2NORM0, "L2NORM0", p);
  mem_allocate(LEVEL, "LEVEL", p);
  mem_allocate(DROPTOL, "DROPTOL", p);
  mem_allocate(NJLU, "NJLU", p);
  mem_allocate(NJW, "NJW", p);
  mem_allocate(NWLU, "NWLU", p);
  for (int* v :
       {IOUT, ILINMETH, ITER1, IPC, ISCL, IORD, NORTH, ICNVGOPT, NITERC, NIABCGS, NIAPC, NJAPC, LEVEL, NJLU, NJW, NWLU})
    *v = 0;
  for (double* v : {DVCLOSE, RCLOSE, RELAX, EPFACT, L2NORM0, DROPTOL}) *v = 0.0;
}

void ImsLinearDataType::imslinear_set_complexity_defaults(int ipar) {
  struct Defaults {
    int iter1, ilinmeth, ipc;
    double dvclose, rclose, relax;
    int level;
    double droptol;
    int north;
  };
  static const Defaults table[3] = {
      {50, 1, 1, 0.001, 0.1, 0.0, 0, 0.0, 0},    // SIMPLE
      {100, 2, 2, 0.01, 0.1, 0.97, 0, 0.0, 0},   // MODERATE
      {500, 2, 3, 0.1, 0.1, 0.0, 5, 0.0001, 2},  // COMPLEX
  };
  if (ipar < 1 || ipar > 3) return;
  const Defaults& d = table[ipar - 1];
  *ITER1 = d.iter1;
  *ILINMETH = d.ilinmeth;
  *IPC = d.ipc;
  *ISCL = 0;
  *IORD = 0;
  *DVCLOSE = d.dvclose;
  *RCLOSE = d.rclose;
  *RELAX = d.relax;
  *LEVEL = d.level;
  *DROPTOL = d.droptol;
  *NORTH = d.north;
}

void ImsLinearDataType::imslinear_ar(std::string_view name, int iu, int iout, int& iprims, int /*mxiter*/, int ifdparam,
                                     int& imslinear, int& neq, int& nja, const Array1<int>& ia, const Array1<int>& ja,
                                     const Array1<double>& amat, const Array1<double>& rhs, const Array1<double>& x,
                                     int& nitermax) {
  memory_path = create_mem_path(name, "IMSLinear");
  name_ = std::string(name);
  IPRIMS = &iprims;
  NEQ = &neq;
  NJA = &nja;
  IA = ia;
  JA = ja;
  AMAT = amat;
  RHS = rhs;
  X = x;
  imslinear_allocate_scalars();
  *IOUT = iout;
  write(iout, " ");
  write(iout, " IMSLINEAR -- UNSTRUCTURED LINEAR SOLUTION PACKAGE, VERSION 8, 04/28/2017");
  imslinear_set_complexity_defaults(ifdparam);
  nitermax = *ITER1;
  iu_ = iu;
  read_linear_block(iu, nitermax);
  imslinear = *ILINMETH;
  allocate_work_arrays();
}

void ImsLinearDataType::read_linear_block(int iu, int& nitermax) {
  const int iout = *IOUT;
  BlockParserType parser;
  parser.parser_initialize(iu, iout);
  if (parser.parser_open_block("LINEAR")) {
    write(iout, "");
    write(iout, " PROCESSING LINEAR DATA");
    const FlagOption convergence[] = {{"STRICT", ICNVGOPT, CNVG_STRICT, {}},
                                      {"L2NORM_RCLOSE", ICNVGOPT, CNVG_L2NORM_RCLOSE, {}},
                                      {"RELATIVE_RCLOSE", ICNVGOPT, CNVG_RELATIVE_RCLOSE, {}},
                                      {"L2NORM_RELATIVE_RCLOSE", ICNVGOPT, CNVG_L2NORM_RELATIVE_RCLOSE, {}}};
    const FlagOption accelerations[] = {{"CG", ILINMETH, 1, {}}, {"BICGSTAB", ILINMETH, 2, {}}};
    const FlagOption scalings[] = {{"NONE", ISCL, 0, {}}, {"DIAGONAL", ISCL, 1, {}}, {"L2NORM", ISCL, 2, {}}};
    const FlagOption orderings[] = {
        {"NONE", IORD, IORD_NONE, {}}, {"RCM", IORD, IORD_RCM, {}}, {"MD", IORD, IORD_MD, {}}};
    std::string keyword;
    while (parser.parser_next_keyword(keyword)) {
      std::string word;
      if (keyword == "INNER_DVCLOSE") {
        *DVCLOSE = parser.parser_get_double();
      } else if (keyword == "INNER_RCLOSE") {
        *RCLOSE = parser.parser_get_double();
        parser.parser_get_string_caps(word);
        parser.parser_flag_keyword(word, convergence, iout);  // another word leaves the option as it was
      } else if (keyword == "INNER_MAXIMUM") {
        *ITER1 = parser.parser_get_integer();
        nitermax = *ITER1;
      } else if (keyword == "LINEAR_ACCELERATION") {
        parser.parser_get_string_caps(word);
        if (!parser.parser_flag_keyword(word, accelerations, iout)) {
          *ILINMETH = 0;
          sim_store_error("UNKNOWN IMSLINEAR LINEAR_ACCELERATION METHOD (" + rtrim(word) + ").");
          sim_store_error(keywords_after_note("LINEAR_ACCELERATION", keywords_of(accelerations)));
        }
      } else if (keyword == "SCALING_METHOD") {
        parser.parser_get_string_caps(word);
        if (!parser.parser_flag_keyword(word, scalings, iout)) {
          *ISCL = 0;
          sim_store_error("UNKNOWN IMSLINEAR SCALING_METHOD (" + rtrim(word) + ").");
          sim_store_error(keywords_after_note("SCALING_METHOD", keywords_of(scalings)));
        }
      } else if (keyword == "RED_BLACK_ORDERING") {
        // accepted and ignored
      } else if (keyword == "REORDERING_METHOD") {
        parser.parser_get_string_caps(word);
        if (!parser.parser_flag_keyword(word, orderings, iout)) {
          *IORD = IORD_NONE;
          sim_store_error("UNKNOWN IMSLINEAR REORDERING_METHOD (" + rtrim(word) + ").");
          sim_store_error(keywords_after_note("REORDERING_METHOD", keywords_of(orderings)));
        }
      } else if (keyword == "NUMBER_ORTHOGONALIZATIONS") {
        *NORTH = parser.parser_get_integer();
      } else if (keyword == "RELAXATION_FACTOR") {
        *RELAX = parser.parser_get_double();
      } else if (keyword == "PRECONDITIONER_LEVELS") {
        *LEVEL = parser.parser_get_integer();
        if (*LEVEL < 0) {
          sim_store_error(std::string("IMSLINEAR PRECONDITIONER_LEVELS MUST BE GREATER THAN") + " " +
                          "OR EQUAL TO ZERO");
        }
      } else if (keyword == "PRECONDITIONER_DROP_TOLERANCE") {
        *DROPTOL = parser.parser_get_double();
        if (*DROPTOL < 0.0) {
          sim_store_error(std::string("IMSLINEAR PRECONDITIONER_DROP_TOLERANCE") + " " +
                          "MUST BE GREATER THAN OR EQUAL TO ZERO");
        }
      } else if (keyword == "INNER_HCLOSE") {
        *DVCLOSE = parser.parser_get_double();
        sim_store_deprecation("LINEAR", "INNER_HCLOSE", "6.1.1", "SETTING INNER_DVCLOSE TO INNER_HCLOSE VALUE",
                              parser.parser_get_unit());
      } else {
        sim_store_error("UNKNOWN IMSLINEAR KEYWORD (" + rtrim(keyword) + ").");
        parser.parser_store_keywords_note({"INNER_DVCLOSE", "INNER_RCLOSE", "INNER_MAXIMUM", "LINEAR_ACCELERATION",
                                           "SCALING_METHOD", "RED_BLACK_ORDERING", "REORDERING_METHOD",
                                           "NUMBER_ORTHOGONALIZATIONS", "RELAXATION_FACTOR", "PRECONDITIONER_LEVELS",
                                           "PRECONDITIONER_DROP_TOLERANCE", "INNER_HCLOSE"});
      }
    }
    write(iout, " END OF LINEAR DATA");
  }

  // The preconditioner follows from the fill settings and the relaxation factor.
  *IPC = (*LEVEL > 0 || *DROPTOL > 0.0) ? IPC_ILUT : IPC_ILU0;
  if (*RELAX > 0.0) *IPC += 1;

  if (*NORTH < 0) sim_store_error("IMSLINEAR7AR NORTH MUST >= 0");
  // No inner iteration solves nothing, and a closure criterion of zero or below is never met.
  if (*ITER1 < 1) sim_store_error("IMSLINEAR7AR INNER_MAXIMUM MUST > 0");
  if (!(*DVCLOSE > 0.0)) sim_store_error("IMSLINEAR7AR INNER_DVCLOSE MUST > 0.0");
  if (*RCLOSE == 0.0 && *ICNVGOPT != CNVG_RELATIVE_RCLOSE) sim_store_error("IMSLINEAR7AR RCLOSE MUST > 0.0");
  if (*RELAX < 0.0) sim_store_error("IMSLINEAR7AR RELAX MUST BE >= 0.0");
  if (*RELAX > 1.0) sim_store_error("IMSLINEAR7AR RELAX MUST BE <= 1.0");
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

void ImsLinearDataType::allocate_work_arrays() {
  const std::string& path = memory_path;
  const int neq = *NEQ, nja = *NJA;
  *NITERC = 0;

  const int nscale = *ISCL != 0 ? neq : 1;
  mem_allocate(DSCALE, nscale, "DSCALE", path);
  mem_allocate(DSCALE2, nscale, "DSCALE2", path);

  // Preconditioner sizes.
  *NIAPC = neq;
  *NJAPC = nja;
  *NJLU = 1;
  *NJW = 1;
  *NWLU = 1;
  if (*IPC == IPC_ILUT || *IPC == IPC_MILUT) {
    long long w = 0;
    if (*LEVEL > 0) {
      w = 2LL * *LEVEL + 1;
    } else {
      for (int i = 1; i <= neq; ++i) w = std::max<long long>(w, IA(i + 1) - IA(i));
    }
    // The factors also hold NEQ+1 leading positions: a tiny or diagonal system needs a few
    // more than w*NEQ (the most a row can keep is 2*LEVEL-1 entries, none with LEVEL 0).
    const long long need = *LEVEL > 0 ? 2LL * *LEVEL * neq + 3 : static_cast<long long>(neq) + 2;
    const long long n = std::max(w * neq, need);
    *NJAPC = checked_size(n, "PRECONDITIONER STORAGE");
    *NJLU = *NJAPC;
    *NJW = checked_size(2LL * neq, "PRECONDITIONER WORK STORAGE");
    *NWLU = neq + 1;
    // The factors' columns, values and positions (JAPC, APC, JLU), as a whole, before any of
    // them is made: PRECONDITIONER_LEVELS sizes them.
    if (sim_count_errors() == 0)
      mem_check_count("IMSLINEAR PRECONDITIONER STORAGE", n, 2 * sizeof(int) + sizeof(double));
    if (sim_count_errors() > 0) sim_store_error_unit(iu_, true);
  }
  // ILU0/MILU0 keep their factors in stencil layout or in solve order (LU), with the pivots in
  // APC; the compressed-row pattern IAPC/JAPC and the factors in that layout serve ILUT/MILUT
  // alone.
  stencil_ = allocate_stencil();
  const bool split = (*IPC == IPC_ILU0 || *IPC == IPC_MILU0) && !stencil_;
  const bool ilu0 = *IPC == IPC_ILU0 || *IPC == IPC_MILU0;
  mem_allocate(IAPC, ilu0 ? 1 : *NIAPC + 1, "IAPC", path);
  mem_allocate(JAPC, ilu0 ? 1 : *NJAPC, "JAPC", path);
  mem_allocate(APC, ilu0 ? neq : *NJAPC, "APC", path);
  // The stencil's factorization needs no work rows (leave_stencil sizes them if it must).
  mem_allocate(IW, stencil_ ? 1 : *NIAPC, "IW", path);
  mem_allocate(W, stencil_ ? 1 : *NIAPC, "W", path);
  mem_allocate(JLU, *NJLU, "JLU", path);
  mem_allocate(JW, *NJW, "JW", path);
  mem_allocate(WLU, *NWLU, "WLU", path);
  mem_allocate(LU.il, split ? neq + 1 : 1, "IPCL", path);
  mem_allocate(LU.iu, split ? neq + 1 : 1, "IPCU", path);

  const int nord = *IORD != 0 ? neq : 1;
  mem_allocate(LORDER, nord, "LORDER", path);
  mem_allocate(IORDER, nord, "IORDER", path);
  mem_allocate(IARO, nord + 1, "IARO", path);
  const int njaro = *IORD != 0 ? nja : 1;
  mem_allocate(JARO, njaro, "JARO", path);
  mem_allocate(ARO, njaro, "ARO", path);
  mem_allocate(ID, neq, "ID", path);
  mem_allocate(D, neq, "D", path);
  mem_allocate(P, neq, "P", path);
  mem_allocate(Q, neq, "Q", path);
  mem_allocate(Z, neq, "Z", path);
  *NIABCGS = *ILINMETH == 2 ? neq : 1;
  mem_allocate(T, *NIABCGS, "T", path);
  mem_allocate(V, *NIABCGS, "V", path);
  mem_allocate(DHAT, *NIABCGS, "DHAT", path);
  mem_allocate(PHAT, *NIABCGS, "PHAT", path);
  mem_allocate(QHAT, *NIABCGS, "QHAT", path);
  // With the stencil every solve's comparison writes each row's residual into D, and every
  // factorization writes each row's pivot into APC.
  // The comparison of a stencil that keeps no lower entries also marks each row in ID.
  if (stencil_) {
    mem_populate(D);
    mem_populate(APC);
    if (!ST.keeps_lower()) mem_populate(ID);
  }
  for (double& v : DSCALE) v = 1.0;
  for (double& v : DSCALE2) v = 1.0;

  if (*IORD != 0) imslinearsub_calc_order(*IORD, neq, nja, IA, JA, LORDER, IORDER);
  // The factors' pattern is the matrix's, or the reordered one when reordering is on (the
  // factors are then those of the reordered matrix).
  if (ilu0 && *IORD != 0) ims_permute_matrix(neq, nja, AMAT, JA, IA, ARO, JARO, IARO, IORDER, ID, 2);
  const Array1<int>& pia = *IORD != 0 ? IARO : IA;
  const Array1<int>& pja = *IORD != 0 ? JARO : JA;
  int nl = 0, nu = 0;
  if (split) ims_ilu0_matrix_split_sizes(neq, pia, pja, nl, nu);
  mem_allocate(LU.jl, std::max(nl, 1), "JPCL", path);
  mem_allocate(LU.al, std::max(nl, 1), "APCL", path);
  mem_allocate(LU.ju, std::max(nu, 1), "JPCU", path);
  mem_allocate(LU.au, std::max(nu, 1), "APCU", path);
  if (split) ims_ilu0_matrix_split_pattern(neq, pia, pja, LU);
}

bool ImsLinearDataType::allocate_stencil() {
  const std::string& path = memory_path;
  const int neq = *NEQ;
  // Reordering keeps its own copy of the matrix; the stencil stands for the system's own order.
  const bool candidate =
      (*IPC == IPC_ILU0 || *IPC == IPC_MILU0) && *IORD == 0 && neq > 0 && ims_layout() != ImsLayout::compressed_rows;
  mem_allocate(ST.flags, candidate ? neq : 1, "STNFLAGS", path);
  // Detection writes every row's flags, the first solve's copy every row's diagonal and nearly
  // all upper (and kept lower) entries: their pages are taken in one request each.
  if (candidate) mem_populate(ST.flags);
  const bool fit = candidate && ims_stencil_detect(neq, IA, JA, ST);
  if (candidate && !fit) {
    mem_deallocate(ST.flags);
    mem_allocate(ST.flags, 1, "STNFLAGS", path);
  }
  mem_allocate(ST.diag, fit ? neq : 1, "STNDIAG", path);
  mem_allocate(ST.upper, fit ? 3 * neq : 1, "STNUPPER", path);
  // BiCGSTAB's matrices and scaled ones are not symmetric bit for bit: they keep their lower
  // entries from the start. Other matrices get them at the first solve that needs them.
  const bool lower = fit && (*ILINMETH == 2 || *ISCL != 0);
  mem_allocate(ST.lower, lower ? 3 * neq : 1, "STNLOWER", path);
  if (fit) {
    mem_populate(ST.diag);
    mem_populate(ST.upper);
    mem_populate(ST.lower);
  }
  return fit;
}

bool ImsLinearDataType::refresh_stencil(int kiter, double& sumsq, double& rmax) {
  const int neq = *NEQ;
  // Symmetry matters to a solver that keeps no lower entries yet, and to CG's fused loops.
  // ID, the work array of reordering, is free: the stencil stands for the system's own order.
  const bool symmetry = !ST.keeps_lower() || *ILINMETH == 1;
  // A matrix equal to the one held without lower entries (held only when symmetric) is
  // symmetric too: after the first factored matrix, or a solve whose matrix was the one held,
  // the check skips the symmetry work and does it alone only if the matrix turns out to differ.
  const bool after = symmetry && !ST.keeps_lower() && factored_ && !held_changed_;
  StencilCheck check =
      ims_stencil_compare(neq, A0, IA0, ST, symmetry && !after, ID, X.data(), RHS.data(), D.data(), sumsq, rmax);
  if (after) check.symmetric = !check.changed || ims_stencil_symmetric(neq, A0, IA0, ST, ID);
  held_changed_ = factored_ && check.changed;
  const bool new_lower = !check.symmetric && !ST.keeps_lower();
  if (new_lower) {
    // The first matrix that is not symmetric: the lower entries are kept from now on, starting
    // from those of the matrix held.
    mem_deallocate(ST.lower);
    mem_allocate(ST.lower, 3 * neq, "STNLOWER", memory_path);
    ims_stencil_keep_lower(neq, ST);
  }
  if (check.changed || !factored_ || new_lower) {
    bool unrelaxed = false;
    const int bad = ims_ilu0_factor_or_unrelaxed(
        *RELAX, [&](double r) { return ims_stencil_factor(neq, A0, IA0, ST, APC, r); }, unrelaxed);
    if (bad != 0) {
      // The compressed rows factor this matrix (and note a redone factorization) instead.
      leave_stencil();
      return check.symmetric;
    }
    if (unrelaxed) note_unrelaxed(kiter);
    ims_stencil_copy(neq, A0, IA0, ST);
    held_relax_ = unrelaxed ? 0.0 : *RELAX;
    factored_ = true;
    ++factorizations_;
  }
  return check.symmetric;
}

void ImsLinearDataType::leave_stencil() {
  const std::string& path = memory_path;
  const int neq = *NEQ;
  int nl = 0, nu = 0;
  ims_ilu0_matrix_split_sizes(neq, IA0, JA0, nl, nu);
  for (Array1<int>* a : {&LU.il, &LU.iu, &LU.jl, &LU.ju, &IW}) mem_deallocate(*a);
  for (Array1<double>* a : {&LU.al, &LU.au, &W}) mem_deallocate(*a);
  mem_allocate(IW, *NIAPC, "IW", path);
  mem_allocate(W, *NIAPC, "W", path);
  mem_allocate(LU.il, neq + 1, "IPCL", path);
  mem_allocate(LU.iu, neq + 1, "IPCU", path);
  mem_allocate(LU.jl, std::max(nl, 1), "JPCL", path);
  mem_allocate(LU.al, std::max(nl, 1), "APCL", path);
  mem_allocate(LU.ju, std::max(nu, 1), "JPCU", path);
  mem_allocate(LU.au, std::max(nu, 1), "APCU", path);
  ims_ilu0_matrix_split_pattern(neq, IA0, JA0, LU);
  // The factors of the last factorization that went through (none before the first: zeros),
  // with its pivots recomputed from the matrix held, since the failed tries overwrote them.
  if (factored_) {
    ims_stencil_refactor_held(neq, ST, APC, held_relax_);
    ims_stencil_held_to_split(neq, ST, APC, LU);
  }
  stencil_ = false;
  factored_ = false;
  for (Array1<double>* a : {&ST.diag, &ST.upper, &ST.lower}) {
    mem_deallocate(*a);
    mem_allocate(*a, 1, a == &ST.diag ? "STNDIAG" : a == &ST.upper ? "STNUPPER" : "STNLOWER", path);
  }
  mem_deallocate(ST.flags);
  mem_allocate(ST.flags, 1, "STNFLAGS", path);
}

// The modified factorization adds dropped fill to the pivots; where a row's dropped fill
// outweighs its diagonal (as with diagonal scaling on unequal conductances) a pivot turns
// negative, and the matrix is factored again without relaxation (ims_ilu0_factor_or_unrelaxed).
// One warning counts such factorizations and names the first.
void ImsLinearDataType::note_unrelaxed(int kiter) {
  ++unrelaxed_;
  const auto& t = tdis();
  if (unrelaxed_warning_ == 0) {
    unrelaxed_first_ = "outer iteration " + itoa(kiter);
    // A solver driven on its own (not by a simulation) has no time step.
    if (t.KSTP != nullptr && t.KPER != nullptr)
      unrelaxed_first_ += " of time step " + itoa(*t.KSTP) + " of stress period " + itoa(*t.KPER);
  }
  const std::string text =
      "Solution " + name_ + ": the modified incomplete LU factorization (RELAXATION_FACTOR " + fmt_g0(*RELAX) +
      ") met a pivot of the wrong sign in " + std::to_string(unrelaxed_) + " factorization(s), the first in " +
      unrelaxed_first_ +
      "; each was done again without relaxation. Relaxation together with SCALING_METHOD DIAGONAL often does "
      "this: leave out one of the two.";
  sim_keep_warning(unrelaxed_warning_, unrelaxed_warning_ == 0, text);
}

void ImsLinearDataType::imslinear_summary(int mxiter) {
  static const char* const meth[3] = {"             UNKNOWN           ", "       CONJUGATE-GRADIENT      ",
                                      "BICONJUGATE-GRADIENT STABILIZED"};
  static const char* const linear_method[3] = {"UNKNOWN", "CG", "BCGS"};
  static const char* const pc_type[5] = {"UNKNOWN", "INCOMPLETE LU", "MOD. INCOMPLETE LU", "INCOMPLETE LUT",
                                         "MOD. INCOMPLETE LUT"};
  static const char* const scaling[3] = {"NO SCALING", "SYMMETRIC SCALING", "L2 NORM SCALING"};
  static const char* const ordering[3] = {"ORIGINAL ORDERING", "RCM ORDERING", "MINIMUM DEGREE ORDERING"};
  static const char* const cnvg_norm[5] = {"INFINITY NORM", "INFINITY NORM S", "L2 NORM", "RELATIVE L2NORM",
                                           "L2 NORM W. REL."};
  auto pick = [](const char* const* names, int n, int i) { return names[(i >= 0 && i < n) ? i : 0]; };
  const int iout = *IOUT;
  write(iout, " ");
  write(iout, std::string(7, ' ') + "SOLUTION BY THE " + pick(meth, 3, *ILINMETH) + " METHOD");
  write(iout, " " + std::string(66, '-'));
  write(iout, " MAXIMUM OF " + itoa(mxiter) + " CALLS OF SOLUTION ROUTINE");
  write(iout, " MAXIMUM OF " + itoa(*ITER1) + " INTERNAL ITERATIONS PER CALL TO SOLUTION ROUTINE");
  write(iout, " LINEAR ACCELERATION METHOD            = " + fixed_len(pick(linear_method, 3, *ILINMETH), 10));
  write(iout, " MATRIX PRECONDITIONING TYPE           = " + fixed_len(pick(pc_type, 5, *IPC), 20));
  write(iout, " MATRIX SCALING APPROACH               = " + fixed_len(pick(scaling, 3, *ISCL), 20));
  write(iout, " MATRIX REORDERING APPROACH            = " + fixed_len(pick(ordering, 3, *IORD), 25));
  write(iout, " NUMBER OF ORTHOGONALIZATIONS          = " + itoa(*NORTH));
  write(iout, " HEAD CHANGE CRITERION FOR CLOSURE     =" + fmt_e(*DVCLOSE, 15, 5));
  write(iout, " RESIDUAL CHANGE CRITERION FOR CLOSURE =" + fmt_e(*RCLOSE, 15, 5));
  write(iout, " RESIDUAL CONVERGENCE OPTION           = " + itoa(*ICNVGOPT));
  write(iout, " RESIDUAL CONVERGENCE NORM             = " + fixed_len(pick(cnvg_norm, 5, *ICNVGOPT), 16));
  write(iout, " RELAXATION FACTOR                     =" + fmt_e(*RELAX, 15, 5));
  if (*LEVEL > 0 || *DROPTOL > 0.0) {
    write(iout, " NUMBER OF LEVELS                      =" + (*LEVEL > 0 ? fmt_i(*LEVEL, 15) : std::string(15, ' ')));
    write(iout, " DROP TOLERANCE                        =" +
                    (*DROPTOL > 0.0 ? fmt_e(*DROPTOL, 15, 5) : std::string(15, ' ')));
    write(iout, "");
    write(iout, "");
  } else {
    write(iout, "");
    write(iout, "");
    write(iout, "");
  }

  if (*IORD != 0 && *IPRIMS == 2) {
    const int neq = *NEQ;
    auto row = [&](const char* label, int first, int last, auto&& value) {
      std::string s = std::string(" ") + label + " ";
      for (int i = first; i <= last; ++i) s += fmt_i(value(i), 6) + " ";
      write(iout, s);
    };
    std::string rule = " " + std::string(20, '-') + " ";
    for (int k = 0; k < 6; ++k) rule += std::string(6, '-') + " ";
    for (int first = 1; first <= neq; first += 6) {
      const int last = std::min(first + 5, neq);
      row("ORIGINAL NODE      :", first, last, [](int i) { return i; });
      write(iout, rule);
      row("REORDERED INDEX    :", first, last, [&](int i) { return LORDER(i); });
      row("REORDERED NODE     :", first, last, [&](int i) { return IORDER(i); });
      write(iout, " " + std::string(62, '-'));
      write(iout, "");
    }
  }
}

void ImsLinearDataType::imslinear_solve(int& icnvg, int kstp, int kiter, int& in_iter,
                                        const ImsConvergenceTrack& track) {
  const int neq = *NEQ, nja = *NJA;
  if (*ICNVGOPT == CNVG_L2NORM_RCLOSE) {
    *EPFACT = kstp == 1 ? static_cast<double>(0.01f) : static_cast<double>(0.1f);
  } else if (*ICNVGOPT == CNVG_L2NORM_RELATIVE_RCLOSE) {
    *EPFACT = 1.0e-4;
  } else {
    *EPFACT = 1.0;
  }

  if (*ISCL != 0) ims_scale(0, *ISCL, neq, nja, IA, JA, AMAT, X, RHS, DSCALE, DSCALE2);

  if (*IORD != 0) {
    // Row and column k of the copy are row and column LORDER(k) of the system.
    ims_permute_matrix(neq, nja, AMAT, JA, IA, ARO, JARO, IARO, IORDER, ID, 1);
    ims_permute_vec_inplace(neq, X, IORDER);
    ims_permute_vec_inplace(neq, RHS, IORDER);
    IA0 = IARO;
    JA0 = JARO;
    A0 = ARO;
  } else {
    IA0 = IA;
    JA0 = JA;
    A0 = AMAT;
  }

  // A matrix unchanged bit for bit since the last factorization keeps its factors. A bad pivot
  // in the stencil layout hands this solve and the later ones to the compressed rows.
  // The stencil's check of the matrix forms the starting residual too, and so does the
  // fingerprint's pass over the matrix in the compressed rows.
  double sumsq = 0.0, rmax = 0.0;
  bool residual_formed = stencil_;
  const bool symmetric = stencil_ && refresh_stencil(kiter, sumsq, rmax);
  if (stencil_) {
    // Factored, or kept, by refresh_stencil.
  } else if (*IPC == IPC_ILU0 || *IPC == IPC_MILU0) {
    // The factors are a function of the matrix alone (the pattern and RELAX are fixed): a
    // matrix unchanged since the last factorization (a steady model solved again, transport
    // under unchanging flows) keeps its factors.
    std::uint64_t fingerprint = 0;
    if (residual_formed) {
      fingerprint = ims_fingerprint(nja, A0.data());  // just left the stencil layout
    } else {
      fingerprint =
          ims_residual_fingerprint(neq, IA0.data(), JA0.data(), A0.data(), X.data(), RHS.data(), D.data(), sumsq, rmax);
      residual_formed = true;
    }
    if (!factored_ || fingerprint != factored_fingerprint_) {
      int flag = 0;
      bool unrelaxed = false;
      ims_ilu0_factor_or_unrelaxed(
          *RELAX, [&](double r) { return ims_ilu0_split_factor(neq, A0, IA0, JA0, APC, LU, IW, W, r, flag, 0.0); },
          unrelaxed);
      if (unrelaxed) note_unrelaxed(kiter);
      factored_ = true;
      factored_fingerprint_ = fingerprint;
      ++factorizations_;
    }
  } else {
    imslinearsub_pcu(*IOUT, nja, neq, *NIAPC, *NJAPC, *IPC, *RELAX, A0, IA0, JA0, APC, IAPC, JAPC, IW, W, *LEVEL,
                     *DROPTOL, *NJLU, *NJW, *NWLU, JLU, JW, WLU);
  }

  if (kiter == 1) *NITERC = 0;
  icnvg = 0;
  // D, P, Q and Z need no clearing: the iterations write each before they read it.

  // Starting residual, unless it was formed above.
  if (!residual_formed) {
    ims_matvec(nja, neq, A0, X, D, IA0, JA0);
    double* d = D.data();
    const double* b = RHS.data();
    for (int i = 0; i < neq; ++i) {
      d[i] = b[i] - d[i];
      sumsq += d[i] * d[i];
      if (std::fabs(d[i]) > rmax) rmax = std::fabs(d[i]);
    }
  }
  *L2NORM0 = std::sqrt(sumsq);
  int itmax = *ITER1;
  if (rmax == 0.0) {
    itmax = 0;
    icnvg = 1;
  }

  // CG's fused loops need M = L F L^T: a symmetric matrix, whose rows of zero off-diagonals
  // (fixed cells) have no residual; or one symmetric but for the rounding of diagonal scaling.
  const bool fused_cg = stencil_ && *ILINMETH == 1 && ims_layout() == ImsLayout::automatic &&
                        ((*ISCL == 0 && symmetric && ims_stencil_zero_rows_at_rest(neq, ST, D.data())) || *ISCL == 1);
  const ImsLinearSystem sys{.neq = neq,
                            .nja = nja,
                            .ia = IA0,
                            .ja = JA0,
                            .a = A0,
                            .ipc = *IPC,
                            .iapc = IAPC,
                            .japc = JAPC,
                            .apc = APC,
                            .iw = IW,
                            .jlu = JLU,
                            .x = X,
                            .rhs = RHS,
                            .d = D,
                            .p = P,
                            .q = Q,
                            .z = Z,
                            .t = T,
                            .v = V,
                            .dhat = DHAT,
                            .phat = PHAT,
                            .qhat = QHAT,
                            .iscl = *ISCL,
                            .dscale = DSCALE,
                            .dscale2 = DSCALE2,
                            .stencil = stencil_ ? &ST : nullptr,
                            .fused_cg = fused_cg};
  const ImsInnerSettings set{.itmax = itmax,
                             .icnvgopt = *ICNVGOPT,
                             .north = *NORTH,
                             .dvclose = *DVCLOSE,
                             .rclose = *RCLOSE,
                             .l2norm0 = *L2NORM0,
                             .epfact = *EPFACT};
  int innerit = 0;
  if (*ILINMETH == 1) {
    ims_cg(icnvg, innerit, *NITERC, sys, set, track, LU);
  } else if (*ILINMETH == 2) {
    ims_bicgstab(icnvg, innerit, *NITERC, sys, set, track, LU);
  }

  if (*IORD != 0) {
    // AMAT, IA and JA were only read: permuting the copy back would rebuild them as they are.
    ims_permute_vec_inplace(neq, X, LORDER);
    ims_permute_vec_inplace(neq, RHS, LORDER);
  }
  if (*ISCL != 0) ims_scale(1, *ISCL, neq, nja, IA, JA, AMAT, X, RHS, DSCALE, DSCALE2);
  in_iter = innerit;
}

void ImsLinearDataType::imslinear_da() {
  factored_ = false;
  stencil_ = false;
  for (Array1<double>* a : {&DSCALE, &DSCALE2, &APC, &LU.al, &LU.au, &ST.diag, &ST.upper, &ST.lower, &W,    &WLU,
                            &ARO,    &D,       &P,   &Q,     &Z,     &T,       &V,        &DHAT,     &PHAT, &QHAT})
    mem_deallocate(*a);
  for (Array1<int>* a :
       {&IAPC, &JAPC, &LU.il, &LU.jl, &LU.iu, &LU.ju, &ST.flags, &IW, &JLU, &JW, &LORDER, &IORDER, &IARO, &JARO, &ID})
    mem_deallocate(*a);
  for (int** s : {&IOUT, &ILINMETH, &ITER1, &IPC, &ISCL, &IORD, &NORTH, &ICNVGOPT, &NITERC, &NIABCGS, &NIAPC, &NJAPC,
                  &LEVEL, &NJLU, &NJW, &NWLU})
    mem_deallocate(*s);
  for (double** s : {&DVCLOSE, &RCLOSE, &RELAX, &EPFACT, &L2NORM0, &DROPTOL}) mem_deallocate(*s);
  IPRIMS = nullptr;
  NEQ = nullptr;
  NJA = nullptr;
  IA = {};
  JA = {};
  AMAT = {};
  RHS = {};
  X = {};
  IA0 = {};
  JA0 = {};
  A0 = {};
}

}  // namespace qv
