#pragma once
// Fixture of the recharge and evapotranspiration tests: the boundary-package fixture on a
// structured grid of several layers of 10 m x 10 m cells (areas of 100), with IDOMAIN when
// given, and helpers that read the package's entries and the messages.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bnd_fixture.hpp"

namespace qv::test {

// GRIDDATA of 10 m cells, a top of 10 and layer bottoms 0, -10, ..., with extra lines (IDOMAIN).
inline std::string areal_griddata(int nlay, const std::string& extra = "") {
  std::string s = "  DELR\n    CONSTANT 10.0\n  DELC\n    CONSTANT 10.0\n  TOP\n    CONSTANT 10.0\n  BOTM LAYERED\n";
  for (int k = 1; k <= nlay; ++k) s += "    CONSTANT " + std::to_string(10 - 10 * k) + ".0\n";
  return s + extra;
}

class ArealFixture : public BndFixture {
 protected:
  void SetUp() override {
    BndFixture::SetUp();
    *tdis().NPER = 3;
  }
  // The grid and the model arrays, every cell active at head 5 and convertible.
  void grid(int nlay, int nrow, int ncol, const std::string& extra = "") {
    read_dis(dis_file(nlay, nrow, ncol, areal_griddata(nlay, extra)));
    const int n = *dis->nodes;
    ibound_.assign(static_cast<std::size_t>(n), 1);
    x_.assign(static_cast<std::size_t>(n), 5.0);
    xold_ = x_;
    flowja_.assign(static_cast<std::size_t>(*dis->nja), 0.0);
    Array1<int> ict;
    mem_allocate(ict, n, "ICELLTYPE", "GWF/NPF");
    for (int& v : ict) v = 1;
  }
  // Stress period kper and its one step, from time kper - 1 to kper.
  void begin_period(int kper) {
    period(kper);
    step(kper);
  }
  // Releases the package, so that another can be made on the same grid.
  void drop_package() {
    if (!pkg) return;
    pkg->bnd_da();
    pkg.reset();
  }
  // Rates at the final heads and the package's budget row: in, out.
  std::pair<double, double> in_out() {
    flows();
    return {budget.rate_in(1), budget.rate_out(1)};
  }
  template <class T>
  T& as() {
    return dynamic_cast<T&>(*pkg);
  }
  std::vector<int> nodelist() const {
    return std::vector<int>(pkg->nodelist.data(), pkg->nodelist.data() + *pkg->nbound);
  }
  std::vector<double> column(int c) const {
    std::vector<double> v;
    for (int i = 1; i <= *pkg->nbound; ++i) v.push_back(pkg->bound(c, i));
    return v;
  }
  void set_ibound(int n, int v) { ibound_[static_cast<std::size_t>(n - 1)] = v; }
  void set_head(int n, double h) { x_[static_cast<std::size_t>(n - 1)] = h; }
  // Whether the run stops with status 2 inside f with a unit error naming the file.
  bool stops_naming(const std::function<void()>& f, const std::string& file = "pkg.txt") {
    if (stop_status(f) != 2) return false;
    const auto ue = unit_errors();
    return !ue.empty() && ue.back().find(file) != std::string::npos;
  }
  bool has_error(const std::string& text) {
    const auto e = errors();
    return std::find(e.begin(), e.end(), text) != e.end();
  }
  bool listing_has(const std::string& line) {
    const auto l = listing();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  std::vector<std::string> warnings() { return texts(sim_messages().sim_warnings); }
};

}  // namespace qv::test
