#pragma once
// Fixture of the advanced-transport tests: flow budget objects built in the test, a package
// (or several) on a one-cell grid with the model's arrays over the cell and the features, the
// solution's pattern and positions, one step solved directly (rows with IBOUND <= 0 keep their
// value), and the package budget read back by term.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "output/budget_object.hpp"
#include "simulation/sim_control.hpp"
#include "transport/advanced/gwt_apt.hpp"
#include "transport/package_fixture.hpp"
#include "utilities/sparse.hpp"

namespace qv::gwt_test {

struct FlowEntry {
  int id1, id2;
  double q;
};

// One term of a flow budget: its 16-character text, its room, its entries and, when given, one
// auxiliary value per entry (named aux_name).
struct FlowTerm {
  std::string text;
  int room;
  std::vector<FlowEntry> entries;
  std::vector<double> aux = {};
  std::string aux_name = "          VOLUME";
};

// A flow budget of ncv features with the terms in their order.
inline std::unique_ptr<BudgetObjectType> flow_budget_of(int ncv, const std::vector<FlowTerm>& terms) {
  auto b = budobj_cr("FLOWPAK");
  b->budobj_df(ncv, static_cast<int>(terms.size()), 0, 0);
  for (std::size_t p = 0; p < terms.size(); ++p) {
    const FlowTerm& f = terms[p];
    auto& t = b->terms[p];
    const bool cell = f.text == "             GWF";
    const std::vector<std::string> aux{f.aux_name};
    t.budterm_initialize(f.text, "GWF", "FLOWPAK", "GWF", cell ? "GWF" : "FLOWPAK", f.room, false, cell,
                         f.aux.empty() ? 0 : 1, aux);
    t.budterm_reset(static_cast<int>(f.entries.size()));
    for (std::size_t i = 0; i < f.entries.size(); ++i) {
      const FlowEntry& e = f.entries[i];
      if (f.aux.empty()) {
        t.budterm_update_term(e.id1, e.id2, e.q);
      } else {
        const double v[1] = {f.aux[i]};
        t.budterm_update_term(e.id1, e.id2, e.q, v);
      }
    }
  }
  return b;
}

// A flow budget of ncv features: FLOW-JA-FACE (when fjf is given, room fjf_room), GWF, STORAGE
// with the volumes as auxiliary values (one entry per volume given).
inline std::unique_ptr<BudgetObjectType> flow_budget(int ncv, const std::vector<FlowEntry>* fjf, int fjf_room,
                                                     const std::vector<FlowEntry>& gwf,
                                                     const std::vector<double>& volume, bool with_storage = true) {
  std::vector<FlowTerm> terms;
  if (fjf) terms.push_back({"    FLOW-JA-FACE", fjf_room, *fjf});
  terms.push_back({"             GWF", static_cast<int>(gwf.size()), gwf});
  if (with_storage) {
    std::vector<FlowEntry> sto;
    for (std::size_t n = 0; n < volume.size(); ++n)
      sto.push_back({static_cast<int>(n) + 1, static_cast<int>(n) + 1, 0.0});
    terms.push_back({"         STORAGE", static_cast<int>(volume.size()), sto, volume});
  }
  return flow_budget_of(ncv, terms);
}

// The model side of an advanced-transport package test: the model's arrays over its neq rows
// (IBOUND 1, X and XOLD 0, FLOWJA of the grid), the solution pattern (the cells' diagonals,
// then each package's entries) with the position map of the identity, and each package's
// positions, pointers and allocate-and-read phase.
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

class AptRowsFixture : public GwtPackageFixture, public AptModelRows {
 protected:
  std::vector<std::unique_ptr<GwtAptType>> pkgs;
  int neq = 0;

  void SetUp() override {
    GwtPackageFixture::SetUp();
    make_grid(Row{1, 1.0, 1.0, 1.0, 0.0});
    neq = *grid->nodes;
    simctl().retry_count = 0;
  }
  void TearDown() override {
    for (auto& p : pkgs) p->bnd_da();
    if (grid) grid->dis_da();
    GwtPackageFixture::TearDown();
  }
  // The OPTIONS lines and the PACKAGEDATA of every feature at 0, then the further blocks.
  static std::string apt_file(const BudgetObjectType& flow, const std::string& options = "",
                              const std::string& more = "") {
    std::string s = "BEGIN OPTIONS\n" + options + "END OPTIONS\nBEGIN PACKAGEDATA\n";
    // Each row gives every auxiliary variable of the options a value of 0.
    std::string auxvalues;
    if (const auto at = options.find("AUXILIARY"); at != std::string::npos) {
      std::istringstream names(options.substr(at + 9, options.find('\n', at) - at - 9));
      for (std::string name; names >> name;) auxvalues += " 0.0";
    }
    for (int n = 1; n <= flow.cv_count; ++n) s += "  " + std::to_string(n) + " 0.0" + auxvalues + "\n";
    return s + "END PACKAGEDATA\n" + more;
  }
  // The model's arrays over neq rows, the pattern (cells' diagonals then each package's
  // entries), the positions, and the packages' arrays.
  void connect() {
    std::vector<GwtAptType*> raw;
    for (auto& p : pkgs) raw.push_back(p.get());
    connect_packages(*grid, neq, raw);
  }
  // One step: advance, fill, a direct solve in which rows with IBOUND <= 0 keep their value,
  // then the flows.
  void step() {
    for (auto& p : pkgs) p->bnd_ad();
    std::fill(amat_store.begin(), amat_store.end(), 0.0);
    std::fill(rhs_store.begin(), rhs_store.end(), 0.0);
    for (auto& p : pkgs) p->bnd_fc(rhs, ia, idx, amat);
    std::vector<std::vector<double>> a(static_cast<std::size_t>(neq), std::vector<double>(neq + 1, 0.0));
    for (int r = 1; r <= neq; ++r) {
      auto& row = a[static_cast<std::size_t>(r - 1)];
      if (ib(r) <= 0) {
        row[static_cast<std::size_t>(r - 1)] = 1.0;
        row[static_cast<std::size_t>(neq)] = x(r);
        continue;
      }
      for (int q = ia(r); q < ia(r + 1); ++q) row[static_cast<std::size_t>(ja(q) - 1)] += amat(q);
      row[static_cast<std::size_t>(neq)] = rhs(r);
    }
    const auto n = static_cast<std::size_t>(neq);
    for (std::size_t k = 0; k < n; ++k) {
      std::size_t piv = k;
      for (std::size_t i = k + 1; i < n; ++i)
        if (std::abs(a[i][k]) > std::abs(a[piv][k])) piv = i;
      std::swap(a[k], a[piv]);
      for (std::size_t i = 0; i < n; ++i) {
        if (i == k) continue;
        const double f = a[i][k] / a[k][k];
        for (std::size_t j = k; j <= n; ++j) a[i][j] -= f * a[k][j];
      }
    }
    for (std::size_t k = 0; k < n; ++k) x_store[k] = a[k][n] / a[k][k];
    std::fill(flowja_store.begin(), flowja_store.end(), 0.0);
    for (auto& p : pkgs) p->bnd_cq(x, flowja);
  }
  static const BudgetTermType& term(const GwtAptType& p, const std::string& text) {
    for (const auto& t : p.budobj->terms)
      if (t.budterm_get_flowtype() == text) return t;
    throw std::runtime_error("no term " + text);
  }
  static std::vector<std::string> term_texts(const GwtAptType& p) {
    std::vector<std::string> v;
    for (const auto& t : p.budobj->terms) v.push_back(t.budterm_get_flowtype());
    return v;
  }
  // Sum of every booked rate of feature n over the terms of the package budget.
  static double feature_sum(const GwtAptType& p, int n, double& scale) {
    double s = 0.0;
    scale = 0.0;
    for (const auto& t : p.budobj->terms)
      for (int i = 1; i <= t.budterm_get_nlist(); ++i)
        if (t.budterm_get_id1(i) == n) {
          s += t.budterm_get_flow(i);
          scale += std::abs(t.budterm_get_flow(i));
        }
    return s;
  }
};

}  // namespace qv::gwt_test
