#pragma once
// Fixture of the multi-aquifer well tests: a structured grid of one layer of ncol cells of
// width w (top 10, bottom 0), the flow model's NPF arrays the package borrows (K11, K22, IK22,
// SAT, ICELLTYPE) and ISS, the model's arrays sized for the cells and the wells' rows, and MAW6
// file texts built from their blocks.
#include <cstdio>
#include <string>
#include <vector>

#include "boundary/bnd_fixture.hpp"
#include "flow/advanced/gwf_maw.hpp"
#include "utilities/sparse.hpp"

namespace qv::test {

inline std::string maw_block(const std::string& name, const std::string& lines) {
  return "BEGIN " + name + "\n" + lines + "END " + name + "\n";
}
inline std::string maw_dims(int nwells) {
  return maw_block("DIMENSIONS", "  NMAWWELLS " + std::to_string(nwells) + "\n");
}

class MawFixture : public BndFixture {
 protected:
  int* ik22_ = nullptr;
  int* iss_ = nullptr;
  Array1<double> k11_, k22_, sat_;

  MawType& maw() { return static_cast<MawType&>(*pkg); }

  // One layer of ncol cells of width w, 10 thick, conductivity k in every cell.
  void maw_grid(int ncol = 1, double w = 100.0, int icell = 0, double k = 10.0) {
    char ws[32];
    std::snprintf(ws, sizeof ws, "%.17g", w);
    read_dis(dis_file(1, 1, ncol,
                      "  DELR\n    CONSTANT " + std::string(ws) + "\n  DELC\n    CONSTANT " + ws +
                          "\n  TOP\n    CONSTANT 10.0\n  BOTM\n    CONSTANT 0.0\n"));
    const int n = *dis->nodes;
    Array1<int> ict;
    mem_allocate(ict, n, "ICELLTYPE", "GWF/NPF");
    for (int i = 1; i <= n; ++i) ict(i) = icell;
    mem_allocate(k11_, n, "K11", "GWF/NPF");
    mem_allocate(k22_, n, "K22", "GWF/NPF");
    mem_allocate(sat_, n, "SAT", "GWF/NPF");
    for (int i = 1; i <= n; ++i) {
      k11_(i) = k;
      k22_(i) = k;
      sat_(i) = 1.0;
    }
    mem_allocate(ik22_, "IK22", "GWF/NPF");
    *ik22_ = 1;
    mem_allocate(iss_, "ISS", "GWF");
    *iss_ = 0;
  }
  // Creates the package from the file text as the flow model does: define, the model's arrays
  // grown by the wells' rows, pointers, allocate-and-read.
  void make_maw(const std::string& text) {
    const int u = open_input("model.maw", text);
    maw_cr(pkg, 1, 1, u, LST, "GWF", "");
    int neq = *dis->nodes;
    pkg->bnd_df(neq, dis.get());
    ibound_.assign(static_cast<std::size_t>(neq), 1);
    x_.resize(static_cast<std::size_t>(neq), 5.0);
    xold_ = x_;
    flowja_.assign(static_cast<std::size_t>(*dis->nja), 0.0);
    pkg->bnd_set_pointers(&neq_, ibound(), x(), Array1<double>(xold_.data(), static_cast<int>(xold_.size())), flowja());
    neq_ = neq;
    pkg->bnd_ar();
  }
  int make_fails(const std::string& text) {
    return stop_status([&] { make_maw(text); });
  }
  bool has_error(const std::string& message) {
    for (const auto& e : errors()) {
      if (e.find(message) != std::string::npos) return true;
    }
    return false;
  }
  int count_errors(const std::string& message) {
    int c = 0;
    for (const auto& e : errors()) c += e.find(message) != std::string::npos ? 1 : 0;
    return c;
  }
  bool listing_has(const std::string& line) {
    for (const auto& l : listing()) {
      if (l == line) return true;
    }
    return false;
  }
  int neq_ = 0;
  std::vector<int> ia_, ja_;

  // The matrix pattern of the model's rows: each row's diagonal, the grid's connections and the
  // package's entries; then the package's matrix positions.
  void pattern() {
    SparseMatrix sp;
    sp.sparse_init(neq_, neq_, 8);
    for (int i = 1; i <= neq_; ++i) sp.sparse_addconnection(i, i, 1);
    for (int n = 1; n <= *dis->nodes; ++n) {
      for (int k = dis->con->ia(n) + 1; k < dis->con->ia(n + 1); ++k) sp.sparse_addconnection(n, dis->con->ja(k), 1);
    }
    pkg->bnd_ac(0, sp);
    ia_.assign(static_cast<std::size_t>(neq_ + 1), 0);
    ja_.assign(static_cast<std::size_t>(sp.nnz), 0);
    int ierr = 0;
    sp.sparse_filliaja(ia_, ja_, ierr, true);
    sp.sparse_destroy();
    pkg->bnd_mc(0, Array1<int>(ia_.data(), neq_ + 1), Array1<int>(ja_.data(), static_cast<int>(ja_.size())));
  }
  // One outer iteration: the package's terms into a fresh matrix, then the rows of cells and
  // wells whose IBOUND is not positive replaced by rows keeping their value, solved exactly.
  void iterate(bool newton = false) {
    amat_.assign(ja_.size(), 0.0);
    rhs_.assign(static_cast<std::size_t>(neq_), 0.0);
    pkg->bnd_cf(true);
    const Array1<double> r(rhs_.data(), neq_);
    const Array1<double> a(amat_.data(), static_cast<int>(amat_.size()));
    const Array1<int> ia(ia_.data(), neq_ + 1);
    pkg->bnd_fc(r, ia, ia, a);
    if (newton) pkg->bnd_fn(r, ia, ia, a);
    const auto m = static_cast<std::size_t>(neq_);
    std::vector<double> d(m * m, 0.0);
    std::vector<double> b = rhs_;
    for (std::size_t i = 0; i < m; ++i) {
      if (ibound_[i] <= 0) {
        d[i * m + i] = 1.0;
        b[i] = x_[i];
        continue;
      }
      for (int k = ia_[i]; k < ia_[i + 1]; ++k) {
        d[i * m + static_cast<std::size_t>(ja_[static_cast<std::size_t>(k - 1)] - 1)] +=
            amat_[static_cast<std::size_t>(k - 1)];
      }
    }
    for (std::size_t c = 0; c < m; ++c) {
      for (std::size_t i = c + 1; i < m; ++i) {
        const double f = d[i * m + c] / d[c * m + c];
        for (std::size_t k = c; k < m; ++k) d[i * m + k] -= f * d[c * m + k];
        b[i] -= f * b[c];
      }
    }
    for (std::size_t i = m; i-- > 0;) {
      double s = b[i];
      for (std::size_t k = i + 1; k < m; ++k) s -= d[i * m + k] * x_[k];
      x_[i] = s / d[i * m + i];
    }
  }
};

}  // namespace qv::test
