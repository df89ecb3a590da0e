#pragma once
// A small layered vertex grid held in plain vectors, for the geometry and connection-builder
// tests: vertices, closed clockwise rings, cell centres, IDOMAIN, and the reduced numbering with
// per-node TOP and BOT made the way the vertex grid makes them.
#include <cstddef>
#include <utility>
#include <vector>

#include "utilities/memory/array_views.hpp"

namespace qv::test {

struct VertexGrid {
  int nlay = 1;
  std::vector<std::pair<double, double>> verts;  // vertex 1, 2, ...
  std::vector<std::vector<int>> rings;           // per cell2d, as given (closed here when open)
  std::vector<double> top2d;                     // per cell2d
  std::vector<double> botm;                      // per user node
  std::vector<int> idomain;                      // per user node (empty: all active)

  // Derived by build().
  std::vector<double> vxy, cxy, top, bot;
  std::vector<int> iavert, javert, nodered, nodeuser;
  int nodes = 0;

  int ncpl() const { return static_cast<int>(rings.size()); }
  int nvert() const { return static_cast<int>(verts.size()); }
  int nrsize() const { return nodes < nlay * ncpl() ? nodes : 0; }

  void build() {
    vxy.clear();
    for (auto [x, y] : verts) {
      vxy.push_back(x);
      vxy.push_back(y);
    }
    iavert = {1};
    javert.clear();
    cxy.clear();
    for (auto r : rings) {
      if (r.size() > 1 && r.back() != r.front()) r.push_back(r.front());
      double sx = 0.0, sy = 0.0;
      for (std::size_t i = 0; i + 1 < r.size(); ++i) {
        sx += verts[static_cast<std::size_t>(r[i] - 1)].first;
        sy += verts[static_cast<std::size_t>(r[i] - 1)].second;
      }
      const double nv = static_cast<double>(r.size() > 1 ? r.size() - 1 : 1);
      cxy.push_back(sx / nv);
      cxy.push_back(sy / nv);
      javert.insert(javert.end(), r.begin(), r.end());
      iavert.push_back(static_cast<int>(javert.size()) + 1);
    }
    const int nu = nlay * ncpl();
    if (idomain.empty()) idomain.assign(static_cast<std::size_t>(nu), 1);
    nodes = 0;
    nodered.clear();
    nodeuser.clear();
    top.clear();
    bot.clear();
    for (int u = 1; u <= nu; ++u) {
      const int k = (u - 1) / ncpl() + 1, j = u - (k - 1) * ncpl();
      const int id = idomain[static_cast<std::size_t>(u - 1)];
      if (id > 0) {
        nodered.push_back(++nodes);
        nodeuser.push_back(u);
        top.push_back(k == 1 ? top2d[static_cast<std::size_t>(j - 1)] : botm[static_cast<std::size_t>(u - ncpl() - 1)]);
        bot.push_back(botm[static_cast<std::size_t>(u - 1)]);
      } else {
        nodered.push_back(id < 0 ? -1 : 0);
      }
    }
    if (nodes == nu) {
      nodered = {1};
      nodeuser = {1};
    }
  }

  template <class T>
  static Array1<T> v(std::vector<T>& x) {
    return Array1<T>(x.data(), static_cast<int>(x.size()));
  }
  Array2<double> vertices() { return Array2<double>(vxy.data(), 2, nvert()); }
  Array2<double> cellxy() { return Array2<double>(cxy.data(), 2, ncpl()); }
};

// Cells in a row of unit squares, listed clockwise: cell c spans x in [c-1, c], y in [0, 1].
// Vertex 2c-1 is (c-1, 1) and 2c is (c-1, 0); the last two are (n, 1) and (n, 0).
inline VertexGrid square_row(int ncells, int nlay = 1) {
  VertexGrid g;
  g.nlay = nlay;
  for (int c = 0; c <= ncells; ++c) {
    g.verts.push_back({static_cast<double>(c), 1.0});
    g.verts.push_back({static_cast<double>(c), 0.0});
  }
  for (int c = 1; c <= ncells; ++c) {
    const int tl = 2 * c - 1, bl = 2 * c, tr = 2 * c + 1, br = 2 * c + 2;
    g.rings.push_back({tl, tr, br, bl});
    g.top2d.push_back(10.0);
  }
  for (int k = 1; k <= nlay; ++k) {
    for (int c = 1; c <= ncells; ++c) g.botm.push_back(10.0 - 2.0 * k);
  }
  return g;
}

}  // namespace qv::test
