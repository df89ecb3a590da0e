#pragma once
// Fixture of the lake-package tests: a structured grid of two layers of three 10 x 10 cells
// (top 10, layer bottoms 0 and -10), the flow model's NPF arrays the lake package borrows
// (K11, K33, SAT, IK33, ICELLTYPE) and ISS, and LAK6 file texts built from their blocks.
#include <string>
#include <vector>

#include "boundary/bnd_fixture.hpp"
#include "flow/advanced/gwf_lak.hpp"

namespace qv::test {

inline std::string lak_block(const std::string& name, const std::string& lines) {
  return "BEGIN " + name + "\n" + lines + "END " + name + "\n";
}
inline std::string lak_dims(int nlakes, int noutlets = 0, int ntables = 0) {
  return lak_block("DIMENSIONS", "  NLAKES " + std::to_string(nlakes) + "\n  NOUTLETS " + std::to_string(noutlets) +
                                     "\n  NTABLES " + std::to_string(ntables) + "\n");
}

class LakFixture : public BndFixture {
 protected:
  int* ik33_ = nullptr;
  int* iss_ = nullptr;
  Array1<double> k11_, k33_, sat_;

  LakType& lak() { return static_cast<LakType&>(*pkg); }

  // The grid with hydraulic conductivities k (horizontal) and kv (vertical) in every cell.
  void lake_grid(int icell = 1, double k = 1.0, double kv = 1.0) {
    read_dis(dis_file(2, 1, 3,
                      "  DELR\n    CONSTANT 10.0\n  DELC\n    CONSTANT 10.0\n  TOP\n    CONSTANT 10.0\n"
                      "  BOTM LAYERED\n    CONSTANT 0.0\n    CONSTANT -10.0\n"));
    const int n = *dis->nodes;
    ibound_.assign(static_cast<std::size_t>(n), 1);
    x_.assign(static_cast<std::size_t>(n), 5.0);
    xold_ = x_;
    flowja_.assign(static_cast<std::size_t>(*dis->nja), 0.0);
    Array1<int> ict;
    mem_allocate(ict, n, "ICELLTYPE", "GWF/NPF");
    for (int i = 1; i <= n; ++i) ict(i) = icell;
    mem_allocate(k11_, n, "K11", "GWF/NPF");
    mem_allocate(k33_, n, "K33", "GWF/NPF");
    mem_allocate(sat_, n, "SAT", "GWF/NPF");
    for (int i = 1; i <= n; ++i) {
      k11_(i) = k;
      k33_(i) = kv;
      sat_(i) = 1.0;
    }
    mem_allocate(ik33_, "IK33", "GWF/NPF");
    *ik33_ = 1;
    mem_allocate(iss_, "ISS", "GWF");
    *iss_ = 0;
  }
  // Creates the package from the file text, as the flow model does, through allocate-and-read.
  void make_lak(const std::string& text) { make(lak_cr, text, "model.lak"); }
  // The status the run stops with while the package is made from text (-1 when it does not).
  int make_fails(const std::string& text) {
    return stop_status([&] { make_lak(text); });
  }
  bool has_error(const std::string& message) {
    for (const auto& e : errors()) {
      if (e.find(message) != std::string::npos) return true;
    }
    return false;
  }
  bool listing_has(const std::string& line) {
    for (const auto& l : listing()) {
      if (l == line) return true;
    }
    return false;
  }
};

}  // namespace qv::test
