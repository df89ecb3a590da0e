/*
 * Corrects the flow of listed connections n-m by C * sum_j alpha_j (h(n) - h(j)), which in effect
 * replaces the head of n by a weighted mean of n and its contributing cells j. The list is read
 * once; gnc_ac adds the matrix entries whose positions gnc_mc then looks up for the fills. COND
 * carries C from gnc_cf to gnc_fc and on to the flows and the printout. The term goes into the
 * matrix in the implicit form and to the right-hand sides in the explicit one.
 */
#include "model/ghost_node.hpp"

#include <algorithm>

#include "discretization/dis_base.hpp"
#include "flow/gwf_npf.hpp"
#include "model/numerical_model.hpp"
#include "utilities/general.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/names_note.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/smoothing.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

std::string rjust(std::string_view s, std::size_t w) {
  const std::string t = trim(s);
  return t.size() >= w ? t : std::string(w - t.size(), ' ') + t;
}

// First position p in first..last with ja(p) == col, 0 when there is none.
int find_in_row(const Array1<int>& ja, int first, int last, int col) {
  for (int p = first; p <= last; ++p)
    if (ja(p) == col) return p;
  return 0;
}

std::string noder_text(NumericalModelType& m, int noder) {
  std::string s;
  m.dis->noder_to_string(noder, s);
  return trim(s);
}

}  // namespace

void gnc_cr(std::unique_ptr<GhostNodeType>& gnc, std::string_view name_model, int inunit, int iout) {
  npkg_make(gnc, name_model, "GNC", inunit, iout);
}

PackageScalars GhostNodeType::npkg_scalars() {
  return {
      {smgnc, "SMGNC", true}, {implicit, "IMPLICIT", true}, {i2kn, "I2KN", false}, {nexg, "NEXG"}, {numjs, "NUMJS"}};
}

void GhostNodeType::fail(std::string_view msg) {
  sim_store_error(msg);
  // While the file is read the parser names the file being read (an OPEN/CLOSE file too).
  if (parser.parser_get_unit() > 0 && unit_is_open(parser.parser_get_unit()))
    parser.parser_store_error_unit();
  else
    sim_store_error_filename(filename_);
  util_stop_with_code(2);  // not reached: the terminating store ends the run
}

// ---- define -----------------------------------------------------------------------------------

void GhostNodeType::gnc_df(NumericalModelType& model1) {
  define(model1, model1);
}

// With SMGNC cleared, gnc_fc uses COND as it stands, gnc_fn indexes condsat by correction instead
// of by grid connection, and gnc_cq does nothing.
void GhostNodeType::gnc_df(NumericalModelType& model1, NumericalModelType& model2) {
  *smgnc = false;
  define(model1, model2);
}

// The reads build on each other: the options settle IMPLICIT, which together with the two counts
// fixes the array sizes, and the data rows go straight into those arrays.
void GhostNodeType::define(NumericalModelType& model1, NumericalModelType& model2) {
  m1 = &model1;
  m2 = &model2;
  filename_ = trim(unit_file_name(*inunit));
  parser.parser_initialize(*inunit, *iout);
  gnc_read_options();
  gnc_read_dimensions();
  gnc_allocate_arrays();
  gnc_read_data();
  // The implicit terms couple rows of both models in one matrix, so the two must share a solution;
  // the explicit form changes only the models' right-hand sides.
  if (*implicit && *m1->idsoln != *m2->idsoln) fail("Error.  GNC is implicit but models are in different solutions.");
}

void GhostNodeType::gnc_read_options() {
  if (npkg_open_options("GNC")) {
    const FlagOption flags[] = {{"PRINT_INPUT", iprpak, 1, "    THE LIST OF GHOST-NODE CORRECTIONS WILL BE PRINTED."},
                                {"PRINT_FLOWS", iprflow, 1, "    DELTAQGNC VALUES WILL BE PRINTED TO THE LIST FILE."},
                                {"I2KN", i2kn, 1, "    SECOND ORDER CORRECTION WILL BE APPLIED."},
                                {"EXPLICIT", implicit, 0, "    GHOST NODE CORRECTION IS EXPLICIT."}};
    std::string kw;
    while (parser.parser_next_keyword(kw)) {
      if (!parser.parser_flag_keyword(kw, flags, *iout)) {
        sim_store_error("****ERROR. UNKNOWN GNC OPTION: " + kw);
        fail(keywords_note("OPTIONS", keywords_of(flags)));
      }
    }
    unit_write(*iout, " END OF GNC OPTIONS");
  }
  // The implicit terms fill column j of rows n and m but put no matching value in row j, so the
  // matrix is no longer symmetric.
  if (*implicit) *iasym = 1;
}

void GhostNodeType::gnc_read_dimensions() {
  parser.parser_require_block("DIMENSIONS", "Required DIMENSIONS block not found.");
  unit_write(*iout, " PROCESSING GNC DIMENSIONS");
  const CountOption counts[] = {{"NUMGNC", nexg, "    NUMGNC = ", 7}, {"NUMALPHAJ", numjs, "    NUMAPHAJ = ", 7}};
  std::string kw;
  while (parser.parser_next_keyword(kw)) {
    if (!parser.parser_count_keyword(kw, counts, *iout)) {
      sim_store_error("****ERROR. UNKNOWN GNC DIMENSION: " + kw);
      fail(keywords_note("DIMENSIONS", keywords_of(counts)));
    }
  }
  // A negative count would size the correction arrays below zero.
  if (*nexg < 0) fail("****ERROR. NUMGNC MUST NOT BE NEGATIVE: " + itoa(*nexg));
  if (*numjs < 0) fail("****ERROR. NUMALPHAJ MUST NOT BE NEGATIVE: " + itoa(*numjs));
  // The corrections and their contributing nodes (with their matrix positions in the implicit
  // form), as a whole, before any of them is made.
  const auto int_bytes = static_cast<long long>(sizeof(int)), dbl_bytes = static_cast<long long>(sizeof(double));
  // A correction takes six integers and one real; a contributing cell takes its weight and one
  // integer, or three with its positions in rows n and m. The product is formed in long long
  // because counts such as 100000 and 30000 give 3000000000, beyond a 32-bit int.
  if (!mem_check_count("NUMGNC", *nexg, 6 * int_bytes + dbl_bytes) ||
      !mem_check_count("NUMGNC x NUMALPHAJ", static_cast<long long>(*nexg) * *numjs,
                       (*implicit ? 3 : 1) * int_bytes + dbl_bytes))
    parser.parser_store_error_unit();
  unit_write(*iout, " END OF GNC DIMENSIONS");
}

void GhostNodeType::gnc_allocate_arrays() {
  const int n = *nexg, nj = *numjs;
  // The matrix positions of the contributing nodes are needed only by the implicit form.
  const int njpos = *implicit ? nj : 0, npos = *implicit ? n : 0;
  npkg_add_arrays({{nodem1, "NODEM1", n},
                   {nodem2, "NODEM2", n},
                   {nodesj, "NODESJ", nj, n},
                   {alphasj, "ALPHASJ", nj, n},
                   {cond, "COND", n},
                   {idxglo, "IDXGLO", n},
                   {idiagn, "IDIAGN", n},
                   {idiagm, "IDIAGM", n},
                   {idxsymglo, "IDXSYMGLO", n},
                   {jposinrown, "JPOSINROWN", njpos, npos},
                   {jposinrowm, "JPOSINROWM", njpos, npos}});
}

// Turns a user cell number into the model's reduced number. One out of range is reported here and
// gives 0; a result below 1 for n or m in range is left to gnc_read_data to report.
void GhostNodeType::gnc_check_node(int nodeu, int& noder, NumericalModelType& model) {
  if (nodeu >= 1 && nodeu <= *model.dis->nodesuser) {
    noder = model.dis->get_nodenumber_idx1(nodeu, 0);
  } else {
    noder = 0;
    sim_store_error(trim(model.name) + " node number < 0 or > model nodes: " + itoa(nodeu));
  }
}

// Each row gives cell n of model 1, cell m of model 2, NUMALPHAJ contributing cells of model 1 and
// then as many weights. Bad cell numbers are stored as errors while reading goes on, and the check
// at the end stops before they can serve as indices.
void GhostNodeType::gnc_read_data() {
  parser.parser_require_block("GNCDATA", "ERROR.  REQUIRED GNCDATA BLOCK NOT FOUND.");
  unit_write(*iout, " PROCESSING GNCDATA");
  const int nj = *numjs;
  const int in = parser.parser_get_unit();
  std::vector<int> nodeuj(static_cast<std::size_t>(nj));
  std::vector<double> alpha(static_cast<std::size_t>(nj));
  auto outside = [&](NumericalModelType& m, int nodeu) {
    std::string s;
    m.dis->nodeu_to_string(nodeu, s);
    sim_store_error(trim(m.name) + " Cell is outside active grid domain: " + trim(s));
  };
  int nread = 0;
  bool ended = false;
  for (int i = 1; i <= *nexg; ++i) {
    if (!parser.parser_next_line()) {
      ended = true;
      break;
    }
    ++nread;
    std::string cellid;
    parser.parser_get_cellid(*m1->dis->ndim, cellid);
    const int nodeun = m1->dis->nodeu_from_cellid(cellid, in, *iout, false, false);
    parser.parser_get_cellid(*m2->dis->ndim, cellid);
    const int nodeum = m2->dis->nodeu_from_cellid(cellid, in, *iout, false, false);
    for (int jj = 0; jj < nj; ++jj) {
      parser.parser_get_cellid(*m1->dis->ndim, cellid);
      nodeuj[static_cast<std::size_t>(jj)] = m1->dis->nodeu_from_cellid(cellid, in, *iout, false, true);
    }
    for (int jj = 0; jj < nj; ++jj) alpha[static_cast<std::size_t>(jj)] = parser.parser_get_double();

    int noden = 0, nodem = 0;
    gnc_check_node(nodeun, noden, *m1);
    gnc_check_node(nodeum, nodem, *m2);
    nodem1(i) = noden;
    nodem2(i) = nodem;
    for (int jj = 1; jj <= nj; ++jj) {
      const int nodeu = nodeuj[static_cast<std::size_t>(jj - 1)];
      int noder = 0;
      // A user number of 0 skips the lookup and leaves 0 in NODESJ, the mark of an unused slot
      // that the later loops pass over, so a correction may have fewer than NUMALPHAJ cells.
      if (nodeu > 0) gnc_check_node(nodeu, noder, *m1);
      nodesj(jj, i) = noder;
      alphasj(jj, i) = alpha[static_cast<std::size_t>(jj - 1)];
    }
    if (*iprpak != 0) {
      std::string echo = fmt_i(nodeun, 10) + fmt_i(nodeum, 10);
      for (int v : nodeuj) echo += fmt_i(v, 10);
      for (double a : alpha) echo += fmt_g(a, 15, 6);
      unit_write(*iout, echo);
    }
    if (noden < 1 && nodeun >= 1 && nodeun <= *m1->dis->nodesuser) outside(*m1, nodeun);
    if (nodem < 1 && nodeum >= 1 && nodeum <= *m2->dis->nodesuser) outside(*m2, nodeum);
    for (int jj = 1; jj <= nj; ++jj) {
      const int noder = nodesj(jj, i);
      if (noder < 0) {
        outside(*m1, nodeuj[static_cast<std::size_t>(jj - 1)]);
        nodesj(jj, i) = 0;
      }
      // A contributing cell that is n itself, or m in a single model, would add its term to
      // the connection's own entries (and, for m, to no position of row m at all).
      if (noder > 0 && noder == noden) {
        sim_store_error(trim(m1->name) + " GNC contributing cell " + noder_text(*m1, noder) + " of correction " +
                        itoa(i) + " is cell n of the correction.");
      } else if (noder > 0 && m1 == m2 && noder == nodem) {
        sim_store_error(trim(m1->name) + " GNC contributing cell " + noder_text(*m1, noder) + " of correction " +
                        itoa(i) + " is cell m of the correction.");
      }
    }
  }
  // With NUMGNC = 5, three rows give nread = 3 and an error that ends the run below, while seven
  // rows use the first five and warn of two extra.
  if (ended) {
    // The corrections without a line would be left unset.
    sim_store_error("ERROR.  GNCDATA BLOCK HAS " + itoa(nread) + " ROWS BUT NUMGNC IS " + itoa(*nexg) + ".");
  } else {
    int extra = 0;
    while (parser.parser_next_line()) ++extra;
    if (extra > 0) {
      sim_store_warning("GNCDATA block of file '" + filename_ + "' has " + itoa(extra) +
                        " rows beyond NUMGNC = " + itoa(*nexg) + "; they were not read.");
    }
  }
  if (sim_count_errors() > 0) fail("Errors encountered in GNC input file.");
  unit_write(*iout, " END OF GNCDATA");
}

// ---- connections ------------------------------------------------------------------------------

void GhostNodeType::gnc_ac(SparseMatrix& sparse) {
  if (!*implicit) return;
  const int off1 = *m1->moffset, off2 = *m2->moffset;
  for (int i = 1; i <= *nexg; ++i) {
    const int nrow = nodem1(i) + off1, mrow = nodem2(i) + off2;
    for (int jj = 1; jj <= *numjs; ++jj) {
      const int j = nodesj(jj, i);
      if (j == 0) continue;
      // Contributing cells belong to model 1, hence its offset. Both directions are added so that
      // the pattern stays symmetric although only rows n and m get values: n = 3, m = 1, j = 5
      // with offsets 0 and 10 adds (11,5), (5,11), (3,5) and (5,3).
      const int jrow = j + off1;
      sparse.sparse_addconnection(mrow, jrow, 1);
      sparse.sparse_addconnection(jrow, mrow, 1);
      sparse.sparse_addconnection(nrow, jrow, 1);
      sparse.sparse_addconnection(jrow, nrow, 1);
    }
  }
}

void GhostNodeType::gnc_mc(const Array1<int>& iasln, const Array1<int>& jasln) {
  const int off1 = *m1->moffset, off2 = *m2->moffset;
  int nerr = 0;
  for (int i = 1; i <= *nexg; ++i) {
    const int n = nodem1(i), m = nodem2(i);
    const int nrow = n + off1, mrow = m + off2;
    idiagn(i) = iasln(nrow);
    idiagm(i) = iasln(mrow);
    // The search for m starts past the diagonal, which comes first in its row. gnc_ac does not add
    // the pair n-m itself, so it must come from elsewhere; without it there is no conductance to
    // correct.
    idxglo(i) = find_in_row(jasln, iasln(nrow) + 1, iasln(nrow + 1) - 1, mrow);
    idxsymglo(i) = find_in_row(jasln, iasln(mrow), iasln(mrow + 1) - 1, nrow);
    if (idxglo(i) == 0) {
      ++nerr;
      sim_store_error("GHOST NODE ERROR.  Cell " + itoa(n) + " in model " + trim(m1->name) +
                      " is not connected to cell " + itoa(m) + " in model " + trim(m2->name));
    }
    if (!*implicit) continue;
    for (int jj = 1; jj <= *numjs; ++jj) {
      const int j = nodesj(jj, i);
      if (j == 0) {
        jposinrown(jj, i) = 0;
        jposinrowm(jj, i) = 0;
        continue;
      }
      const int jrow = j + off1;
      jposinrown(jj, i) = find_in_row(jasln, iasln(nrow), iasln(nrow + 1) - 1, jrow);
      jposinrowm(jj, i) = find_in_row(jasln, iasln(mrow) + 1, iasln(mrow + 1) - 1, jrow);
    }
  }
  if (nerr > 0) {
    sim_store_error_filename(filename_);
    util_stop_with_code(2);  // not reached: the terminating store ends the run
  }
}

// ---- outer iteration --------------------------------------------------------------------------

void GhostNodeType::gnc_cf(int, const Array1<double>& amat) {
  // All conductances are copied before gnc_fc adds any term. In a single model, an implicit
  // correction on row n changes the entry of its contributing cell j, which may be the conductance
  // of another correction on n-j; reading that one later would pick up the change.
  for (int i = 1; i <= *nexg; ++i) cond(i) = idxglo(i) > 0 ? amat(idxglo(i)) : 0.0;
}

// In a single model the flow terms must already be in amat, since COND is taken from it here; with
// two models gnc_cf has to be called beforehand.
void GhostNodeType::gnc_fc(int kiter, const Array1<double>& amat) {
  if (*smgnc) gnc_cf(kiter, amat);
  const Array1<int>& ib1 = m1->ibound;
  const Array1<int>& ib2 = m2->ibound;
  for (int i = 1; i <= *nexg; ++i) {
    const int n = nodem1(i), m = nodem2(i);
    if (ib1(n) == 0 || ib2(m) == 0) continue;
    const double c = cond(i);
    for (int jj = 1; jj <= *numjs; ++jj) {
      const int j = nodesj(jj, i);
      if (j == 0) continue;
      const double a = alphasj(jj, i);
      if (a == 0.0) continue;
      // An inactive contributing cell has no head to interpolate from; the flow leaves it out.
      if (ib1(j) == 0) continue;
      double t = a * c;
      // With a = 0.25 and c = 40, t is 10: row n gets +10 on its diagonal and -10 in column j, row
      // m gets -10 in column n and +10 in column j. Each row's additions sum to zero, so equal
      // heads give no correction, and what n gains m loses.
      if (*implicit) {
        amat(idiagn(i)) += t;
        amat(jposinrown(jj, i)) -= t;
        amat(idxsymglo(i)) -= t;
        amat(jposinrowm(jj, i)) += t;
      } else {
        // The same term is evaluated at the current heads and moved to the right, which turns its
        // sign: with t = 10 as a coefficient, h(n) = 12 and h(j) = 11, n gets -10 and m gets +10.
        t *= m1->x(n) - m1->x(j);
        m1->rhs(n) -= t;
        m2->rhs(m) += t;
      }
    }
  }
}

// Adds the Newton terms for the change of the correction flow with the upstream cell's saturation,
// taking the conductance from condsat rather than from COND.
void GhostNodeType::gnc_fn(int, int, const Array1<double>& amat, const Array1<double>& condsat, const Array1<int>* ihc,
                           std::optional<int> ivarcv, const Array1<int>* icelltype1, const Array1<int>* icelltype2) {
  const Array1<int>& ib1 = m1->ibound;
  const Array1<int>& ib2 = m2->ibound;
  DisBaseType& d1 = *m1->dis;
  DisBaseType& d2 = *m2->dis;
  for (int i = 1; i <= *nexg; ++i) {
    const int n = nodem1(i), m = nodem2(i);
    if (ib1(n) == 0 || ib2(m) == 0) continue;
    int ihc_i = 0;
    double c = 0.0;
    if (*smgnc) {
      // The grid keeps one value per connection pair, reached through jas. With two models,
      // condsat and ihc are read at i, so their order must be that of the corrections.
      const int p = d1.con->con_get_jaindex(n, m);
      if (p < 1) continue;
      const int q = d1.con->jas(p);
      ihc_i = d1.con->ihc(q);
      c = condsat(q);
    } else {
      ihc_i = ihc ? (*ihc)(i) : 0;
      c = condsat(i);
    }
    if (ihc_i == 0 && ivarcv.value_or(0) == 0) continue;
    const double hn = m1->x(n), hm = m2->x(m);
    const bool m_up = hm > hn;
    double top = m_up ? d2.top(m) : d1.top(n);
    double bot = m_up ? d2.bot(m) : d1.bot(n);
    const Array1<int>* ict = m_up ? icelltype2 : icelltype1;
    // Equal heads make n the upstream cell. Without a type array the cell counts as type 1 and
    // gets its terms; type 0 gets none.
    const int celltype = ict ? (*ict)(m_up ? m : n) : 1;
    if (celltype == 0) continue;
    const double hup = m_up ? hm : hn;
    // For this connection type, saturation is measured over the overlap of the two cells: with n
    // from 4 to 10 and m from 2 to 8, it runs from 4 to 8.
    if (ihc_i == 2) {
      top = std::min(d1.top(n), d2.top(m));
      bot = std::max(d1.bot(n), d2.bot(m));
    }
    for (int jj = 1; jj <= *numjs; ++jj) {
      const int j = nodesj(jj, i);
      if (j == 0 || ib1(j) == 0) continue;
      const double a = alphasj(jj, i);
      if (a == 0.0) continue;
      const double d = smooth_sat_quad_deriv(top, bot, hup);
      // t is the derivative of the correction flow into n with respect to the upstream head. With
      // d = 0.1, a = 0.5, c = 20 and h(n) - h(j) = 2 it is 2; if n is upstream at h(n) = 8, its
      // diagonal gets 2 and its right-hand side 16. These cancel at the current head, so the terms
      // steer the iteration without shifting the solution.
      const double t = d * a * c * (hn - m1->x(j));
      if (m_up) {
        amat(idiagm(i)) -= t;
        if (ib1(n) > 0) amat(idxglo(i)) += t;
        m1->rhs(n) += t * hm;
        m2->rhs(m) -= t * hm;
      } else {
        amat(idiagn(i)) += t;
        if (ib2(m) > 0) amat(idxsymglo(i)) -= t;
        m1->rhs(n) += t * hn;
        m2->rhs(m) -= t * hn;
      }
    }
  }
}

// ---- flows and output -------------------------------------------------------------------------

double GhostNodeType::gnc_conn_correction(int i) {
  const int n = nodem1(i), m = nodem2(i);
  if (m1->ibound(n) == 0 || m2->ibound(m) == 0) return 0.0;
  double sumalpha = 0.0, sumh = 0.0;
  for (int jj = 1; jj <= *numjs; ++jj) {
    const int j = nodesj(jj, i);
    if (j == 0 || m1->ibound(j) == 0) continue;
    sumalpha += alphasj(jj, i);
    sumh += alphasj(jj, i) * m1->x(j);
  }
  // This is the flow into n, and m gets its opposite. With one weight of 0.25, h(n) = 10, h(j) = 8
  // and COND = 4 it is (2.5 - 2) * 4 = 2. Inactive contributing cells are left out of both sums,
  // as in gnc_fc, so the flows match the equations solved.
  return (sumalpha * m1->x(n) - sumh) * cond(i);
}

void GhostNodeType::gnc_cq(const Array1<double>& flowja) {
  if (!*smgnc) return;
  const ConnectionsType& con = *m1->dis->con;
  for (int i = 1; i <= *nexg; ++i) {
    const double dq = gnc_conn_correction(i);
    const int n = nodem1(i), m = nodem2(i);
    // flowja follows the grid's own rows, not the solution's, so IDXGLO cannot be used here. The
    // connection has an entry in each cell's row, and the two take opposite signs.
    const int pnm = con.con_get_jaindex(n, m);
    const int pmn = con.con_get_jaindex(m, n);
    if (pnm > 0) flowja(pnm) += dq;
    if (pmn > 0) flowja(pmn) -= dq;
  }
}

void GhostNodeType::gnc_ot(int ibudfl) {
  if (ibudfl == 0 || *iprflow == 0) return;
  unit_write(*iout, "");
  unit_write(*iout, "");
  unit_write(*iout, "GHOST NODE CORRECTION RESULTS");
  unit_write(*iout, rjust("GNC NUM", 10) + rjust("NODEN", 10) + rjust("NODEM", 10) + rjust("DELTAQGNC", 15) +
                        rjust("CONDNM", 15));
  for (int i = 1; i <= *nexg; ++i) {
    const double dq = gnc_conn_correction(i);
    unit_write(*iout, fmt_i(i, 10) + rjust(noder_text(*m1, nodem1(i)), 10) + rjust(noder_text(*m2, nodem2(i)), 10) +
                          fmt_g(dq, 15, 6) + fmt_g(cond(i), 15, 6));
  }
}

void GhostNodeType::gnc_da() {
  npkg_da();
}

// ---- the model's phases ---------------------------------------------------------------------

void GhostNodeType::npkg_df(const ModelStep&) {
  if (owner) gnc_df(*owner);
}

void GhostNodeType::npkg_ac(const ModelStep& s) {
  gnc_ac(*s.sparse);
}

void GhostNodeType::npkg_mc(const ModelStep& s) {
  gnc_mc(s.iasln, s.jasln);
}

void GhostNodeType::npkg_fc(const ModelStep& s) {
  gnc_fc(s.kiter, s.amatsln);
}

void GhostNodeType::npkg_fn(const ModelStep& s) {
  // Without node-property flow there are no saturated conductances to take the terms from.
  if (!npf || !s.newton(*npf->inewton)) return;
  // One model supplies both sides, so its cell types are passed twice; ihc is null because gnc_fn
  // takes the connection types from the grid when SMGNC is set.
  gnc_fn(s.kiter, s.njasln, s.amatsln, npf->condsat, nullptr, *npf->ivarcv, &npf->icelltype, &npf->icelltype);
}

void GhostNodeType::npkg_cq(const ModelStep& s) {
  gnc_cq(s.flowja);
}

void GhostNodeType::npkg_print(const ModelStep& s) {
  gnc_ot(s.ibudfl);
}

}  // namespace qv
