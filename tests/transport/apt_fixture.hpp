#pragma once
// The model side of an advanced-transport package test: the model's arrays over its neq rows
// (IBOUND 1, X and XOLD 0, FLOWJA of the grid), the solution pattern (the cells' diagonals,
// then each package's entries) with the position map of the identity, and each package's
// positions, pointers and allocate-and-read phase.
#include <gtest/gtest.h>

#include <vector>

#include "discretization/dis_base.hpp"
#include "transport/gwt_apt.hpp"
#include "utilities/sparse.hpp"

namespace qv::gwt_test {

struct AptModelRows {
  std::vector<int> ib_store, ia_store, ja_store, idx_store;
  std::vector<double> x_store, xold_store, flowja_store, amat_store, rhs_store;
  Array1<int> ib, ia, ja, idx;
  Array1<double> x, xold, flowja, amat, rhs;

  // neq: the model's equation count after the packages' define phase.
  void connect_packages(const DisBaseType& grid, int& neq, const std::vector<GwtAptType*>& packages) {
    ib_store.assign(static_cast<std::size_t>(neq), 1);
    x_store.assign(static_cast<std::size_t>(neq), 0.0);
    xold_store = x_store;
    flowja_store.assign(static_cast<std::size_t>(*grid.nja), 0.0);
    ib.reset(ib_store.data(), neq);
    x.reset(x_store.data(), neq);
    xold.reset(xold_store.data(), neq);
    flowja.reset(flowja_store.data(), *grid.nja);
    SparseMatrix sp;
    sp.sparse_init(neq, neq, 4);
    for (int n = 1; n <= *grid.nodes; ++n) sp.sparse_addconnection(n, n, 1);
    for (GwtAptType* p : packages) p->bnd_ac(0, sp);
    ia_store.assign(static_cast<std::size_t>(neq) + 1, 0);
    ja_store.assign(static_cast<std::size_t>(sp.nnz), 0);
    int ierr = 0;
    sp.sparse_filliaja(ia_store, ja_store, ierr);
    ASSERT_EQ(ierr, 0);
    ia.reset(ia_store.data(), neq + 1);
    ja.reset(ja_store.data(), sp.nnz);
    amat_store.assign(static_cast<std::size_t>(sp.nnz), 0.0);
    amat.reset(amat_store.data(), sp.nnz);
    rhs_store.assign(static_cast<std::size_t>(neq), 0.0);
    rhs.reset(rhs_store.data(), neq);
    idx_store.clear();
    for (int i = 1; i <= sp.nnz; ++i) idx_store.push_back(i);
    idx.reset(idx_store.data(), sp.nnz);
    for (GwtAptType* p : packages) {
      p->bnd_mc(0, ia, ja);
      p->bnd_set_pointers(&neq, ib, x, xold, flowja);
      p->bnd_ar();
    }
  }
};

}  // namespace qv::gwt_test
