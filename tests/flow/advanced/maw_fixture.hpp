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
    pkg->bnd_set_pointers(&neq_, ibound(), x(), Array1<double>(xold_.data(), static_cast<int>(xold_.size())),
                          flowja());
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
};

}  // namespace qv::test
