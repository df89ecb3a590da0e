#include "solution/solution_matrix.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "discretization/connections.hpp"
#include "discretization/dis_base.hpp"
#include "model/numerical_exchange.hpp"
#include "model/numerical_model.hpp"
#include "solution/numerical_solution.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"

namespace qv {

namespace slnmat {

void zero(double* v, int n) {
  for (int i = 0; i < n; ++i) v[i] = 0.0;
}

void zero_outside(double* v, int n, std::span<std::pair<int, int>> runs) {
  std::sort(runs.begin(), runs.end());
  int next = 1;  // the first position not yet cleared or spared
  for (const auto& [first, count] : runs) {
    if (first < next || count < 0 || count > n - first + 1) {
      zero(v, n);
      return;
    }
    next = first + count;
  }
  next = 1;
  for (const auto& [first, count] : runs) {
    zero(v + next - 1, first - next);
    next = first + count;
  }
  zero(v + next - 1, n - next + 1);
}

double residual_l2(int neq, const int* ia, const int* ja, const int* active, const double* amat, const double* rhs,
                   const double* x) {
  double sumsq = 0.0;
  for (int n = 0; n < neq; ++n) {
    if (active[n] <= 0) continue;
    double r = 0.0;
    const int end = ia[n + 1] - 1;
    for (int j = ia[n] - 1; j < end; ++j) r += amat[j] * x[ja[j] - 1];
    r -= rhs[n];
    sumsq += r * r;
  }
  return std::sqrt(sumsq);
}

double absmax(int n, const double* v) {
  if (n < 1) return 0.0;
  double result = v[0];
  for (int i = 1; i < n; ++i) {
    double d = std::fabs(result);
    if (d == 0.0) d = 2.220446049250313e-16;
    // |v| > d is |v|/d > 1 without the division.
    if (std::fabs(v[i]) > d) result = v[i];
  }
  return result;
}

void change(int neq, const int* active, const double* x, const double* xold, double* dx) {
  for (int n = 0; n < neq; ++n) dx[n] = active[n] >= 1 ? x[n] - xold[n] : 0.0;
}

namespace {

// dxmax, and with WithChange also change's dx, in one pass.
template <bool WithChange>
void largest_change(int neq, const int* active, const double* x, const double* xold, double* dx, double& value,
                    int& row) {
  value = 0.0;
  row = 1;
  double m = 0.0;
  for (int n = 0; n < neq; ++n) {
    if (active[n] <= 0) {
      if constexpr (WithChange) dx[n] = 0.0;
      continue;
    }
    const double d = x[n] - xold[n];
    if constexpr (WithChange) dx[n] = d;
    if (std::fabs(d) >= m) {
      value = d;
      row = n + 1;
      m = std::fabs(d);
    }
  }
}

}  // namespace

void dxmax(int neq, const int* active, const double* x, const double* xold, double& value, int& row) {
  largest_change<false>(neq, active, x, xold, nullptr, value, row);
}

void dxmax_change(int neq, const int* active, const double* x, const double* xold, double* dx, double& value,
                  int& row) {
  largest_change<true>(neq, active, x, xold, dx, value, row);
}

int prepare_rows(int neq, const int* ia, const int* active, double* amat, double* rhs, const double* x, double* xtemp) {
  int fixed = 0;
  // The diagonals are one in every few entries of the matrix: they are asked for ahead, as
  // the hardware alone does not keep up with the stride.
  constexpr int ahead = 64;
  for (int n = 0; n < neq; ++n) {
    if (n + ahead < neq) __builtin_prefetch(amat + ia[n + ahead] - 1, 1);
    xtemp[n] = x[n];
    const int diag = ia[n] - 1;
    if (active[n] < 1) {
      amat[diag] = 1.0;
      rhs[n] = x[n];
      const int end = ia[n + 1] - 1;
      for (int j = diag + 1; j < end; ++j) amat[j] = 0.0;
    } else if (std::fabs(amat[diag]) < 1.0e-15) {
      amat[diag] = -1.0;
      rhs[n] -= x[n];
      ++fixed;
    }
  }
  return fixed;
}

double add_ptc_term(int neq, const int* ia, const int* active, double v, double* amat, double* rhs, const double* x) {
  double diagmin = 1.0e20;
  for (int n = 0; n < neq; ++n) {
    if (active[n] <= 0) continue;
    double& d = amat[ia[n] - 1];
    diagmin = std::fmin(diagmin, std::fabs(d));
    d -= v;
    rhs[n] -= v * x[n];
  }
  return diagmin;
}

double largest_scaled_change(int neq, const int* active, double f, const double* x, const double* xold) {
  double c = 0.0;
  for (int n = 0; n < neq; ++n) {
    if (active[n] > 0) c = std::fmax(c, std::fabs(f * (x[n] - xold[n])));
  }
  return c;
}

void scale_change(int neq, const int* active, double f, double* x, const double* xold) {
  for (int n = 0; n < neq; ++n) {
    if (active[n] > 0) x[n] = xold[n] + f * (x[n] - xold[n]);
  }
}

}  // namespace slnmat

// ---------------------------------------------------------------------------------------------
// The solution's lists, pattern and row services.

void NumericalSolutionType::sln_add_model(BaseModelType& model) {
  if (auto* m = dynamic_cast<NumericalModelType*>(&model)) modellist.list_add(m);
}

void NumericalSolutionType::sln_add_exchange(BaseExchangeType& exchange) {
  if (auto* e = dynamic_cast<NumericalExchangeType*>(&exchange)) exchangelist.list_add(e);
}

ListType& NumericalSolutionType::sln_get_models() {
  return modellist;
}

int NumericalSolutionType::sln_model_count() const {
  return modellist.list_count();
}

BaseModelType* NumericalSolutionType::sln_get_model(int idx) const {
  if (idx < 1 || idx > modellist.list_count()) return nullptr;
  // The cursor of the list moves on a lookup; the list itself is not changed.
  return const_cast<ListType&>(modellist).list_get_item<NumericalModelType>(idx);
}

NumericalModelType* NumericalSolutionType::model(int i) {
  return modellist.list_get_item<NumericalModelType>(i);
}

NumericalExchangeType* NumericalSolutionType::exchange(int i) {
  return exchangelist.list_get_item<NumericalExchangeType>(i);
}

namespace {

// The grid of the solution's only model when the solution's pattern can start as its rows: one
// model, no exchange, the grid's rows are all the solution's rows, and each starts with its
// diagonal and ascends after it without repeats (the rows the pattern would have after its
// sort had they been added one by one). Else nullptr.
const ConnectionsType* lone_grid(int neq, const ListType& models, const ListType& exchanges,
                                 NumericalModelType* first) {
  if (models.list_count() != 1 || exchanges.list_count() != 0 || !first || !first->dis || !first->dis->con)
    return nullptr;
  const ConnectionsType& con = *first->dis->con;
  if (*first->moffset != 0 || !con.nodes || *con.nodes != neq || con.ia.size() != neq + 1) return nullptr;
  if (con.ia(1) != 1 || con.ia(neq + 1) - 1 != *con.nja || con.ja.size() != *con.nja) return nullptr;
  return rows_diagonal_first_ascending(neq, con.ia.data(), con.ja.data()) ? &con : nullptr;
}

}  // namespace

void NumericalSolutionType::sln_connect() {
  const int neq = *NEQ;
  const ConnectionsType* lone = lone_grid(neq, modellist, exchangelist, modellist.list_count() ? model(1) : nullptr);
  if (lone) {
    // The pattern starts as the grid's rows, read where they are; it gets rows of its own only
    // if a package adds an entry they do not hold.
    sparse->sparse_init_rows(neq, neq, lone->ia.data(), lone->ja.data());
  } else {
    // Each model's grid rows give their rows' final length, so the pattern is built in place;
    // only rows that packages or exchanges lengthen grow.
    std::vector<int> room(static_cast<std::size_t>(neq), 1);
    for (int i = 1; i <= modellist.list_count(); ++i) {
      NumericalModelType* m = model(i);
      if (!m->dis || !m->dis->con || !m->dis->con->nodes) continue;
      const Array1<int>& ia = m->dis->con->ia;
      const int offset = *m->moffset;
      const int rows = std::min(*m->dis->con->nodes, neq - offset);
      for (int n = 1; n <= rows; ++n) room[static_cast<std::size_t>(offset + n - 1)] = ia(n + 1) - ia(n);
    }
    sparse->sparse_init(neq, neq, room);
    // Every row gets its diagonal as its first entry before the models add theirs (they add
    // without duplicates), so AMAT(IA(n)) is the diagonal of row n even for a row that a model
    // or an exchange would otherwise leave without one.
    for (int n = 1; n <= neq; ++n) sparse->sparse_addconnection(n, n, 1);
  }
  for (int i = 1; i <= modellist.list_count(); ++i) model(i)->nummodel_ac(*sparse);
  for (int i = 1; i <= exchangelist.list_count(); ++i) exchange(i)->numexg_ac(*sparse);
  *NJA = sparse->nnz;
  mem_allocate(JA, *NJA, "JA", memoryPath);
  // While the pattern is still the lone grid's rows, which were found in sorted order
  // (lone_grid), the solution reads them as they are: the sort would only check them again.
  const bool shared = lone && sparse->sparse_is_start_rows();
  if (shared) {
    // The rows are the grid's own: the solution reads the grid's IA and JA instead of a copy.
    mem_reassignptr(IA, "IA", memoryPath, "IA", lone->mem_path);
    mem_reassignptr(JA, "JA", memoryPath, "JA", lone->mem_path);
  } else {
    sparse->sparse_sort();
    int ierr = 0;
    sparse->sparse_filliaja(std::span<int>(IA.data(), static_cast<std::size_t>(IA.size())),
                            std::span<int>(JA.data(), static_cast<std::size_t>(JA.size())), ierr);
    if (ierr != 0) {
      sim_store_error("Programming error: the pattern of solution " + trim(name) + " does not fit its arrays.", true);
    }
  }
  sparse->sparse_destroy();
  mem_allocate(AMAT, *NJA, "AMAT", memoryPath);
  mem_populate(AMAT);  // every fill clears or writes each entry
  for (int i = 1; i <= modellist.list_count(); ++i) model(i)->nummodel_mc(IA, JA);
  for (int i = 1; i <= exchangelist.list_count(); ++i) exchange(i)->numexg_mc(IA, JA);
}

void NumericalSolutionType::sln_reset() {
  // A model may spare the clearing of what its fill overwrites in full. Exchanges fill before
  // the models, into their rows: with any exchange every value is cleared.
  spared_amat_.clear();
  spared_rhs_.clear();
  if (exchangelist.list_count() == 0) {
    for (int i = 1; i <= modellist.list_count(); ++i) {
      int first = 0, count = 0, rfirst = 0, rcount = 0;
      if (model(i)->nummodel_fill_overwrites(first, count, rfirst, rcount, amat_as_filled_)) {
        spared_amat_.emplace_back(first, count);
        spared_rhs_.emplace_back(rfirst, rcount);
      }
    }
  }
  amat_as_filled_ = false;
  slnmat::zero_outside(AMAT.data(), *NJA, spared_amat_);
  slnmat::zero_outside(RHS.data(), *NEQ, spared_rhs_);
}

void NumericalSolutionType::sln_calc_residual(int neq, int /*nja*/, const Array1<int>& ia, const Array1<int>& ja,
                                              const Array1<int>& active, const Array1<double>& amat,
                                              const Array1<double>& rhs, const Array1<double>& x, double& resid) {
  resid = slnmat::residual_l2(neq, ia.data(), ja.data(), active.data(), amat.data(), rhs.data(), x.data());
}

void NumericalSolutionType::sln_get_absmax(int nsize, const Array1<double>& v, double& amax) {
  amax = slnmat::absmax(nsize, v.data());
}

void NumericalSolutionType::sln_calc_dx(int neq, const Array1<int>& active, const Array1<double>& x,
                                        const Array1<double>& xtemp, const Array1<double>& dx) {
  slnmat::change(neq, active.data(), x.data(), xtemp.data(), dx.data());
}

void NumericalSolutionType::sln_get_dxmax(double& hncg, int& lrch) {
  slnmat::dxmax(*NEQ, IACTIVE.data(), X.data(), XTEMP.data(), hncg, lrch);
}

int NumericalSolutionType::row_model(int irow, int& local) {
  for (int i = 1; i <= modellist.list_count(); ++i) {
    int first = 0, last = 0;
    model(i)->nummodel_get_mrange(first, last);
    if (irow >= first && irow <= last) {
      local = irow - first + 1;
      return i;
    }
  }
  return 0;
}

void NumericalSolutionType::sln_get_row_string(int irow, std::string& str) {
  str.clear();
  int local = 0;
  if (const int i = row_model(irow, local)) model(i)->nummodel_get_node_string(local, str);
}

void NumericalSolutionType::sln_get_row_model(int irow, int& imodel, int& nodeu) {
  int local = 0;
  if (const int i = row_model(irow, local)) {
    model(i)->nummodel_get_nodenumber(local, nodeu);
    imodel = i;
  }
}

NumericalSolutionType* sln_cast(BaseSolutionType* obj) {
  return dynamic_cast<NumericalSolutionType*>(obj);
}

NumericalSolutionType* sln_get_from_list(const SolutionList& list, int idx) {
  return sln_cast(list.list_get_item(idx));
}

}  // namespace qv
