#pragma once
// Test doubles for the numerical solution: a chain model (cells in a row joined by a
// conductance, each with its own diagonal term and right-hand side, optionally nonlinear) and an
// exchange that joins a cell of one model with a cell of another. Both log every phase call the
// solution makes. A fixture builds a solution over them from an IMS6 text, with the simulation
// listing on the fixture's unit and the time state of the first step of the first period.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/numerical_exchange.hpp"
#include "model/numerical_model.hpp"
#include "simulation/lists.hpp"
#include "simulation/tdis.hpp"
#include "solution/ims_linear.hpp"
#include "solution/numerical_solution.hpp"
#include "utilities/file_units.hpp"
#include "utilities/input_fixture.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"

namespace qv::test {

// The row of cells 1..n of a model, in the sign convention of the flow equations (negative diagonal): row i
// has the diagonal -(d0(i) + nl * x(i)^2 + c times its neighbour count), c towards each
// neighbour (c * asymfactor above the diagonal) and the right-hand side -b(i).
class SlnChainModel : public NumericalModelType {
 public:
  SlnChainModel(const std::string& mname, int mid, int ncell, std::vector<std::string>* calls, int listing)
      : log_(calls), n_(ncell) {
    memoryPath = mname;
    model_allocate_scalars(mname);
    macronym = "GWF";
    *id = mid;
    *iout = listing;
    *neq = ncell;
    *nja = ncell + 2 * (ncell - 1);
    nummodel_allocate_arrays();
    d0.assign(static_cast<std::size_t>(ncell), 1.0);
    b.assign(static_cast<std::size_t>(ncell), 0.0);
    for (int i = 1; i <= ncell; ++i) {
      entries_.emplace_back(i, i);
      if (i > 1) entries_.emplace_back(i, i - 1);
      if (i < ncell) entries_.emplace_back(i, i + 1);
    }
  }

  // Settings of the equations and of the answers to the solution's questions.
  double c = 1.0;
  double nl = 0.0;
  double asymfactor = 1.0;
  std::vector<double> d0, b;
  int iasym = 0;
  bool diag_last = false;  // add each row's diagonal after its neighbours
  int ptc_ask = 0;
  double ptc_factor = 0.0;
  // The model's convergence check (kiter, model flag, package text, number, change).
  std::function<void(int, int&, std::string&, int&, double&)> cc;
  // Newton under-relaxation (kiter, x, xtemp, dx, flag, largest change, location).
  std::function<void(const Array1<double>&, const Array1<double>&, const Array1<double>&, int&, double&, int&)> nur;
  std::vector<int> kiter_cc;  // kiter of every check

  void nummodel_ac(SparseMatrix& sparse) override {
    log("ac");
    const int off = *moffset;
    for (int i = 1; i <= n_; ++i) {
      if (!diag_last) sparse.sparse_addconnection(off + i, off + i, 1);
      if (i > 1) sparse.sparse_addconnection(off + i, off + i - 1, 1);
      if (i < n_) sparse.sparse_addconnection(off + i, off + i + 1, 1);
      if (diag_last) sparse.sparse_addconnection(off + i, off + i, 1);
    }
  }
  void nummodel_mc(const Array1<int>& ia, const Array1<int>& ja) override {
    log("mc");
    const int off = *moffset;
    for (std::size_t k = 0; k < entries_.size(); ++k) {
      const int r = off + entries_[k].first, col = off + entries_[k].second;
      idxglo(static_cast<int>(k) + 1) = 0;
      for (int p = ia(r); p < ia(r + 1); ++p)
        if (ja(p) == col) idxglo(static_cast<int>(k) + 1) = p;
    }
  }
  void nummodel_ad() override { log("ad"); }
  void nummodel_cf(int k) override { log("cf " + itoa(k)); }
  void nummodel_fc(int k, const Array1<double>& amat, int, int inwt) override {
    log("fc " + itoa(k) + " " + itoa(inwt));
    for (std::size_t e = 0; e < entries_.size(); ++e) {
      const int i = entries_[e].first, j = entries_[e].second;
      const int pos = idxglo(static_cast<int>(e) + 1);
      if (i == j) {
        const int nb = (i > 1) + (i < n_);
        amat(pos) -= d0[static_cast<std::size_t>(i - 1)] + nl * x(i) * x(i) + c * nb;
        rhs(i) -= b[static_cast<std::size_t>(i - 1)];
      } else {
        amat(pos) += j > i ? c * asymfactor : c;
      }
    }
  }
  // The answer to nummodel_fill_overwrites (first, count, rfirst, rcount); none when empty.
  std::vector<int> overwrites;
  int overwrites_asked = 0;
  bool as_filled_told = false;  // the solution's last word on the matrix since the last fill
  bool nummodel_fill_overwrites(int& first, int& count, int& rfirst, int& rcount, bool as_filled) override {
    ++overwrites_asked;
    as_filled_told = as_filled;
    if (overwrites.size() != 4) return false;
    first = overwrites[0];
    count = overwrites[1];
    rfirst = overwrites[2];
    rcount = overwrites[3];
    return true;
  }
  void nummodel_ptcchk(int& iptc) override { iptc = ptc_ask; }
  void nummodel_ptc(int k, int, int, const Array1<int>&, const Array1<int>&, const Array1<double>&,
                    const Array1<double>&, const Array1<double>&, int& iptc, double& ptcf) override {
    log("ptc " + itoa(k));
    if (ptc_ask) {
      iptc = 1;
      ptcf = ptc_factor;
    }
  }
  void nummodel_fn(int k, const Array1<double>&, int, int) override { log("fn " + itoa(k)); }
  void nummodel_cc(int, int k, int, int& icnvgmod, std::string& cpak, int& ipak, double& dpak) override {
    log("cc " + itoa(k));
    kiter_cc.push_back(k);
    if (cc) cc(k, icnvgmod, cpak, ipak, dpak);
  }
  void nummodel_nur(int, const Array1<double>& xm, const Array1<double>& xt, const Array1<double>& dx, int& flag,
                    double& dxmax, int& loc) override {
    log("nur");
    if (nur) nur(xm, xt, dx, flag, dxmax, loc);
  }
  void nummodel_cq(int icnvg_in, int supp) override { log("cq " + itoa(icnvg_in) + " " + itoa(supp)); }
  void nummodel_bd(int icnvg_in, int supp) override { log("bd " + itoa(icnvg_in) + " " + itoa(supp)); }
  void nummodel_get_node_string(int n, std::string& str) override {
    str = itoa(*id) + "_GWF-" + (n >= 1 ? "(" + itoa(n) + ")" : std::string());
  }
  void nummodel_get_nodenumber(int n, int& nodeu) override { nodeu = 100 * *id + n; }
  int nummodel_get_iasym() override { return iasym; }

 private:
  std::vector<std::string>* log_;
  int n_;
  std::vector<std::pair<int, int>> entries_;  // (row, column) of the model's entries, in IDXGLO order
  void log(const std::string& what) {
    if (log_) log_->push_back(rtrim(name) + " " + what);
  }
};

// Joins cell a of model 1 with cell b of model 2 by the conductance ce.
class SlnLinkExchange : public NumericalExchangeType {
 public:
  SlnLinkExchange(NumericalModelType* m1, int a, NumericalModelType* m2, int b, double conductance,
                  std::vector<std::string>* calls)
      : ce(conductance), a_(a), b_(b), log_(calls) {
    model1 = m1;
    model2 = m2;
    name = "GWF-GWF_1";
    memoryPath = name;
    typeName = "GWF-GWF";
  }
  double ce;
  int iasym = 0;
  int r1() const { return *model1->moffset + a_; }
  int r2() const { return *model2->moffset + b_; }

  bool exg_connects_model(const BaseModelType& m) const override { return &m == model1 || &m == model2; }
  void numexg_ac(SparseMatrix& sparse) override {
    log("ac");
    sparse.sparse_addconnection(r1(), r2(), 1);
    sparse.sparse_addconnection(r2(), r1(), 1);
  }
  void numexg_mc(const Array1<int>& ia, const Array1<int>& ja) override {
    log("mc");
    auto find = [&](int r, int col) {
      for (int p = ia(r); p < ia(r + 1); ++p)
        if (ja(p) == col) return p;
      return 0;
    };
    d1_ = ia(r1());
    d2_ = ia(r2());
    p12_ = find(r1(), r2());
    p21_ = find(r2(), r1());
  }
  void numexg_ad() override { log("ad"); }
  void numexg_cf(int k) override { log("cf " + itoa(k)); }
  void numexg_fc(int k, const Array1<int>&, const Array1<double>& amat, const Array1<double>&, int inwt) override {
    log("fc " + itoa(k) + " " + itoa(inwt));
    amat(d1_) -= ce;
    amat(d2_) -= ce;
    amat(p12_) += ce;
    amat(p21_) += ce;
  }
  void numexg_fn(int k, const Array1<int>&, const Array1<double>&) override { log("fn " + itoa(k)); }
  void numexg_cc(int& icnvg) override { log("cc " + itoa(icnvg)); }
  void numexg_cq(int& icnvg, int supp, int isoln) override {
    log("cq " + itoa(icnvg) + " " + itoa(supp) + " " + itoa(isoln));
  }
  void numexg_cq_late(int& icnvg, int supp, int isoln) override {
    log("cq_late " + itoa(icnvg) + " " + itoa(supp) + " " + itoa(isoln));
  }
  void numexg_bd(int& icnvg, int supp, int isoln) override {
    log("bd " + itoa(icnvg) + " " + itoa(supp) + " " + itoa(isoln));
  }
  int numexg_get_iasym() override { return iasym; }

 private:
  int a_, b_;
  std::vector<std::string>* log_;
  int d1_ = 0, d2_ = 0, p12_ = 0, p21_ = 0;
  void log(const std::string& what) {
    if (log_) log_->push_back("X " + what);
  }
};

// A solution over chain models and link exchanges, read from an IMS6 text.
class SlnFixture : public InputFixture {
 protected:
  std::vector<std::string> calls;
  std::vector<SlnChainModel*> models;
  std::vector<SlnLinkExchange*> exchanges;
  NumericalSolutionType* sln = nullptr;

  void SetUp() override {
    InputFixture::SetUp();
    simvars().sim_listing_unit = LST;
    tdis_allocate_scalars();
    set_step(1, 1, 1.0, 1.0);
  }
  // A clean run state for the next case of a loop.
  void restart() {
    run_state_reset();
    SetUp();
    models.clear();
    exchanges.clear();
    calls.clear();
  }
  static void set_step(int kper, int kstp, double delt, double totim) {
    auto& t = tdis();
    *t.KPER = kper;
    *t.KSTP = kstp;
    *t.DELT = delt;
    *t.TOTIM = totim;
  }
  // A model of ncell cells; its listing file is "<name>.lst".
  SlnChainModel& add_model(const std::string& mname, int ncell) {
    int u = 0;
    openfile(u, 0, lower(mname) + ".lst", "LIST", std::nullopt, std::nullopt, "REPLACE");
    const int mid = model_list().list_count() + 1;
    auto m = std::make_unique<SlnChainModel>(mname, mid, ncell, &calls, u);
    SlnChainModel* p = m.get();
    model_list().list_add(std::move(m));
    models.push_back(p);
    return *p;
  }
  SlnLinkExchange& add_exchange(SlnChainModel& m1, int a, SlnChainModel& m2, int b, double ce) {
    auto e = std::make_unique<SlnLinkExchange>(&m1, a, &m2, b, ce, &calls);
    SlnLinkExchange* p = e.get();
    exchange_list().list_add(std::move(e));
    exchanges.push_back(p);
    return *p;
  }
  // Creates the solution of the IMS6 text and runs its define phase.
  NumericalSolutionType& define(const std::string& ims) {
    dir.write("sim.ims", ims);
    sln = sln_cr("sim.ims", 1);
    for (SlnChainModel* m : models) sln->sln_add_model(*m);
    for (SlnLinkExchange* e : exchanges) sln->sln_add_exchange(*e);
    sln->sln_df();
    return *sln;
  }
  // define, then the allocate-and-read phase.
  NumericalSolutionType& read(const std::string& ims) {
    define(ims);
    sln->sln_ar();
    return *sln;
  }
  // One attempt of the time step; returns the group's flag.
  int solve_step(int isuppress = 0) {
    calls.clear();
    int group = 1;
    sln->sln_ca(group, isuppress);
    return group;
  }
  std::vector<std::string> file_lines(const std::string& name) {
    for (int u = 1000; u < simvars().next_unit + 50; ++u)
      if (unit_is_open(u) && unit_file_name(u) == name) unit_flush(u);
    return split_lines(dir.read(name));
  }
  bool listing_has(const std::string& line) {
    for (const std::string& l : listing())
      if (l == line) return true;
    return false;
  }
  static std::string nonlinear(const std::string& body) { return "BEGIN NONLINEAR\n" + body + "END NONLINEAR\n"; }
  static std::string options(const std::string& body) { return "BEGIN OPTIONS\n" + body + "END OPTIONS\n"; }
  static std::string linear(const std::string& body) { return "BEGIN LINEAR\n" + body + "END LINEAR\n"; }
};

}  // namespace qv::test
