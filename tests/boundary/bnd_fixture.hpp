#pragma once
// Fixture of the boundary-package tests: a structured grid of one layer (top 10, bottom 0,
// 10 x 20 cells), the time state, the model's option scalars and the NPF cell types registered
// as the flow model registers them, the model's arrays, and one boundary package created by its
// creator, driven phase by phase as the flow model drives it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boundary/bnd.hpp"
#include "discretization/dis_fixture.hpp"
#include "output/budget.hpp"
#include "simulation/tdis.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv::test {

// Block texts of a boundary-package file.
inline std::string bnd_dims(int maxbound) {
  return "BEGIN DIMENSIONS\n  MAXBOUND " + std::to_string(maxbound) + "\nEND DIMENSIONS\n";
}
inline std::string bnd_opts(const std::string& lines) {
  return "BEGIN OPTIONS\n" + lines + "END OPTIONS\n";
}
inline std::string bnd_period(int kper, const std::string& rows) {
  return "BEGIN PERIOD " + std::to_string(kper) + "\n" + rows + "END PERIOD\n";
}

using BndCreator = void (*)(std::unique_ptr<BndType>&, int, int, int, int, std::string_view, std::string_view);

class BndFixture : public DisFixture {
 protected:
  std::unique_ptr<BndType> pkg;
  std::vector<int> ibound_;
  std::vector<double> x_, xold_, flowja_, amat_, rhs_;
  std::vector<int> idxglo_;
  std::vector<int> icelltype_;
  BudgetType budget;
  int* model_inewton = nullptr;
  int* model_ipakcb = nullptr;

  void SetUp() override {
    DisFixture::SetUp();
    tdis_allocate_scalars();
    *tdis().NPER = 6;
    *tdis().DELT = 1.0;
    int* v = nullptr;
    for (const char* name : {"IPRPAK", "IPRFLOW"}) {
      mem_allocate(v, name, "GWF");
      *v = 0;
    }
    mem_allocate(model_inewton, "INEWTON", "GWF");
    mem_allocate(model_ipakcb, "IPAKCB", "GWF");
    *model_inewton = 0;
    *model_ipakcb = 0;
    budget_cr(budget, "GWF");
    budget.budget_df(10, "VOLUME", "L**3", "PACKAGE NAME");
  }
  void TearDown() override {
    if (pkg) pkg->bnd_da();
    pkg.reset();
    DisFixture::TearDown();
  }

  // A grid of one layer and ncol columns (nrow rows), with its model arrays; icelltype 1
  // (convertible) unless given.
  void grid(int ncol, int nrow = 1, int icell = 1) {
    read_dis(dis_file(1, nrow, ncol, constant_griddata(1)));
    const int n = *dis->nodes;
    ibound_.assign(static_cast<std::size_t>(n), 1);
    x_.assign(static_cast<std::size_t>(n), 5.0);
    xold_ = x_;
    flowja_.assign(static_cast<std::size_t>(*dis->nja), 0.0);
    icelltype_.assign(static_cast<std::size_t>(n), icell);
    Array1<int> ict;
    mem_allocate(ict, n, "ICELLTYPE", "GWF/NPF");
    for (int i = 1; i <= n; ++i) ict(i) = icell;
  }
  void set_icelltype(int n, int value) {
    Array1<int> ict;
    mem_setptr(ict, "ICELLTYPE", "GWF/NPF");
    ict(n) = value;
  }

  Array1<int> ibound() { return Array1<int>(ibound_.data(), static_cast<int>(ibound_.size())); }
  Array1<double> x() { return Array1<double>(x_.data(), static_cast<int>(x_.size())); }
  Array1<double> flowja() { return Array1<double>(flowja_.data(), static_cast<int>(flowja_.size())); }

  // Writes the package file, creates the package and runs define and allocate-and-read.
  void make(BndCreator cr, const std::string& text, const std::string& fname = "pkg.txt",
            std::string_view pakname = "") {
    const int u = open_input(fname, text);
    cr(pkg, 1, 1, u, LST, "GWF", pakname);
    int neq = *dis->nodes;
    pkg->bnd_df(neq, dis.get());
    pkg->bnd_set_pointers(dis->nodes, ibound(), x(), Array1<double>(xold_.data(), static_cast<int>(xold_.size())),
                          flowja());
    pkg->bnd_ar();
  }
  // Starts stress period kper (its first step) as the model does.
  void period(int kper) {
    *tdis().KPER = kper;
    *tdis().KSTP = 1;
    pkg->bnd_rp();
    pkg->bnd_rp_obs();
  }
  // Advances to a step of length delt ending at totim.
  void step(double totim, double delt = 1.0) {
    *tdis().TOTIMC = totim - delt;
    *tdis().DELT = delt;
    *tdis().TOTIM = totim;
    pkg->bnd_ad();
    pkg->bnd_ck();
  }
  // One outer iteration's coefficients and fill into a fresh matrix and right-hand side.
  void fill(bool newton = false) {
    amat_.assign(static_cast<std::size_t>(*dis->nja), 0.0);
    rhs_.assign(static_cast<std::size_t>(*dis->nodes), 0.0);
    idxglo_.resize(static_cast<std::size_t>(*dis->nja));
    for (int k = 0; k < *dis->nja; ++k) idxglo_[static_cast<std::size_t>(k)] = k + 1;
    pkg->bnd_cf(true);
    const Array1<double> r(rhs_.data(), static_cast<int>(rhs_.size()));
    const Array1<double> a(amat_.data(), static_cast<int>(amat_.size()));
    const Array1<int> m(idxglo_.data(), static_cast<int>(idxglo_.size()));
    pkg->bnd_fc(r, dis->con->ia, m, a);
    if (newton) pkg->bnd_fn(r, dis->con->ia, m, a);
  }
  double diag(int n) const { return amat_[static_cast<std::size_t>(dis->con->ia(n) - 1)]; }
  double rhs(int n) const { return rhs_[static_cast<std::size_t>(n - 1)]; }
  // The flow phase after a solve: coefficients at the final heads, rates, budget.
  void flows() {
    for (double& q : flowja_) q = 0.0;
    pkg->bnd_cf(false);
    pkg->bnd_cq(x(), flowja());
    budget.budget_reset();
    pkg->bnd_bd(budget);
  }
  std::vector<double> rates() const {
    return std::vector<double>(pkg->simvals.data(), pkg->simvals.data() + *pkg->nbound);
  }
};

}  // namespace qv::test
