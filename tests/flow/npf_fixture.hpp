#pragma once
// Fixture of the node-property-flow tests: a structured grid of model "GWF", the model scalars,
// the package read from an NPF6 file (and optionally initial conditions from an IC6 file), the
// model's IBOUND and heads, and a matrix laid out on the grid's own rows (the index map is the
// identity) with helpers to read it as a dense matrix and to solve a small system.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "discretization/connections.hpp"
#include "flow/flow_fixture.hpp"
#include "flow/gwf_ic.hpp"
#include "flow/gwf_npf.hpp"

namespace qv::test {

// GRIDDATA lines of constant arrays.
inline std::string npf_griddata(int icelltype, double k, const std::string& more = "") {
  return "BEGIN GRIDDATA\n  ICELLTYPE\n    CONSTANT " + std::to_string(icelltype) + "\n  K\n    CONSTANT " +
         std::to_string(k) + "\n" + more + "END GRIDDATA\n";
}

class NpfFixture : public FlowFixture {
 protected:
  void TearDown() override {
    if (npf) npf->npf_da();
    if (ic) ic->ic_da();
    FlowFixture::TearDown();
  }
  // Creates the package on an NPF6 file of that text and runs its define phase.
  void read_npf(const std::string& text) {
    npf_cr(npf, "GWF", open_input("model.npf", text), LST);
    npf->npf_df(*dis, nullptr, 0);
  }
  // Starting heads (IC6 STRT as a constant, or the lines of an array) into the head vector, every
  // cell active.
  void start(const std::string& strt) {
    make_heads(0.0);
    const std::string arr = strt.find('\n') == std::string::npos ? "    CONSTANT " + strt + "\n" : strt;
    ic_cr(ic, "GWF", open_input("model.ic", "BEGIN GRIDDATA\n  STRT\n" + arr + "END GRIDDATA\n"), LST, dis.get());
    ic->ic_ar(x);
    ibuf.assign(static_cast<std::size_t>(*dis->nodes), 1);
    ibound.reset(ibuf.data(), *dis->nodes);
  }
  void ar() { npf->npf_ar(ic.get(), ibound, x); }
  // The whole set-up: grid already made, NPF file text, starting heads.
  void setup(const std::string& npf_text, const std::string& strt) {
    read_npf(npf_text);
    start(strt);
    ar();
  }

  ConnectionsType& con() { return *dis->con; }
  int nodes() { return *dis->nodes; }
  int nja() { return *dis->nja; }
  // Position of the connection n -> m in the grid's rows.
  int pos(int n, int m) { return con().con_get_jaindex(n, m); }

  // The matrix of the fill steps, on the grid's rows.
  void reset_matrix() {
    abuf.assign(static_cast<std::size_t>(nja()), 0.0);
    rbuf.assign(static_cast<std::size_t>(nodes()), 0.0);
    idx.resize(static_cast<std::size_t>(nja()));
    for (int i = 0; i < nja(); ++i) idx[static_cast<std::size_t>(i)] = i + 1;
    amat.reset(abuf.data(), nja());
    rhs.reset(rbuf.data(), nodes());
    idxglo.reset(idx.data(), nja());
  }
  void fill(const Array1<double>& h, bool newton_terms = false) {
    reset_matrix();
    npf->npf_fc(1, nja(), amat, idxglo, rhs, h);
    if (newton_terms) npf->npf_fn(1, nja(), amat, idxglo, rhs, h);
  }
  // The matrix as a dense row-major n x n table.
  std::vector<double> dense() {
    const int n = nodes();
    std::vector<double> a(static_cast<std::size_t>(n * n), 0.0);
    for (int r = 1; r <= n; ++r)
      for (int p = con().ia(r); p < con().ia(r + 1); ++p)
        a[static_cast<std::size_t>((r - 1) * n + con().ja(p) - 1)] += amat(p);
    return a;
  }
  // Solves the filled system with the rows of cells whose IBOUND is below 1 made identity rows
  // (their value kept), by Gaussian elimination with partial pivoting; the heads go into x.
  void solve() {
    const int n = nodes();
    std::vector<double> a = dense();
    std::vector<double> b(rbuf);
    for (int r = 0; r < n; ++r) {
      if (ibound(r + 1) >= 1) continue;
      for (int c = 0; c < n; ++c) a[static_cast<std::size_t>(r * n + c)] = r == c ? 1.0 : 0.0;
      b[static_cast<std::size_t>(r)] = x(r + 1);
    }
    auto at = [&](int r, int c) -> double& { return a[static_cast<std::size_t>(r * n + c)]; };
    for (int k = 0; k < n; ++k) {
      int piv = k;
      for (int r = k + 1; r < n; ++r)
        if (std::fabs(at(r, k)) > std::fabs(at(piv, k))) piv = r;
      for (int c = 0; c < n; ++c) std::swap(at(k, c), at(piv, c));
      std::swap(b[static_cast<std::size_t>(k)], b[static_cast<std::size_t>(piv)]);
      for (int r = k + 1; r < n; ++r) {
        const double f = at(r, k) / at(k, k);
        for (int c = k; c < n; ++c) at(r, c) -= f * at(k, c);
        b[static_cast<std::size_t>(r)] -= f * b[static_cast<std::size_t>(k)];
      }
    }
    for (int k = n - 1; k >= 0; --k) {
      double s = b[static_cast<std::size_t>(k)];
      for (int c = k + 1; c < n; ++c) s -= at(k, c) * x(c + 1);
      x(k + 1) = s / at(k, k);
    }
  }
  // Flows of every connection position at heads h.
  std::vector<double> flows(const Array1<double>& h) {
    fbuf.assign(static_cast<std::size_t>(nja()), 0.0);
    npf->npf_cq(h, Array1<double>(fbuf.data(), nja()));
    return fbuf;
  }

  std::unique_ptr<GwfNpfType> npf;
  std::unique_ptr<GwfIcType> ic;
  std::vector<int> ibuf, idx;
  std::vector<double> abuf, rbuf, fbuf;
  Array1<int> ibound, idxglo;
  Array1<double> amat, rhs;
};

}  // namespace qv::test
