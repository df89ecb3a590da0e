// Node-property flow: the matrix terms of npf_fc and npf_fn, Newton under-relaxation, the flows
// of npf_cq and their output (budget record and listing table).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "flow/gwf_npf.hpp"
#include "flow/npf_conductance.hpp"
#include "flow/npf_fixture.hpp"
#include "utilities/smoothing.hpp"
#include "utilities/unit_table.hpp"

namespace qv {
namespace {

using test::near;
using test::npf_griddata;

class GwfNpfFlow : public test::NpfFixture {
 protected:
  // A row of n cells of length delr, width 4, thickness 10 (top 12, bottom 2), heads fixed at
  // both ends (IBOUND -1).
  void confined_row(int n, double delr, const std::string& k_array, double h_first, double h_last) {
    register_model();
    make_grid(1, 1, n, delr, 4.0, {2.0}, 12.0);
    setup("BEGIN GRIDDATA\n  ICELLTYPE\n    CONSTANT 0\n  K\n" + k_array + "END GRIDDATA\n", "7.0");
    ibound(1) = -1;
    ibound(n) = -1;
    x(1) = h_first;
    x(n) = h_last;
  }
  // The residual of the filled equations at heads h: A(h) h - b(h), one entry per cell.
  std::vector<double> residual(const std::vector<double>& h) {
    std::vector<double> hh(h);
    Array1<double> hv(hh.data(), nodes());
    fill(hv);
    const std::vector<double> a = dense();
    std::vector<double> r(static_cast<std::size_t>(nodes()), 0.0);
    for (int i = 0; i < nodes(); ++i) {
      for (int j = 0; j < nodes(); ++j) r[i] += a[static_cast<std::size_t>(i * nodes() + j)] * hh[j];
      r[i] -= rhs(i + 1);
    }
    return r;
  }
};

TEST_F(GwfNpfFlow, ConfinedRowBetweenFixedHeadsIsLinear) {
  const int n = 7;
  confined_row(n, 25.0, "    CONSTANT 3.5\n", 20.0, 6.0);
  fill(x);
  solve();
  const double q = 3.5 * 10.0 * 4.0 * (20.0 - 6.0) / ((n - 1) * 25.0);
  for (int i = 1; i <= n; ++i) EXPECT_TRUE(near(20.0 - (i - 1) * 14.0 / (n - 1), x(i), 1e-10, 0.0)) << i;
  const auto f = flows(x);
  for (int i = 1; i < n; ++i) {
    // Flow into i from i + 1, and into i + 1 from i.
    EXPECT_TRUE(near(-q, f[pos(i, i + 1) - 1], 0.0, 1e-10)) << i;
    EXPECT_TRUE(near(q, f[pos(i + 1, i) - 1], 0.0, 1e-10)) << i;
  }
}

TEST_F(GwfNpfFlow, TwoConductivityZonesMatchTheSeriesSolution) {
  const int n = 6;
  confined_row(n, 10.0, "    INTERNAL\n    2.0 2.0 2.0 8.0 8.0 8.0\n", 15.0, 3.0);
  fill(x);
  solve();
  // Resistance of the half-cells from the centre of cell 1 to each centre, in series.
  const double k[n] = {2.0, 2.0, 2.0, 8.0, 8.0, 8.0};
  std::vector<double> r(n, 0.0);
  for (int i = 1; i < n; ++i) r[i] = r[i - 1] + 5.0 / (k[i - 1] * 10.0 * 4.0) + 5.0 / (k[i] * 10.0 * 4.0);
  const double q = (15.0 - 3.0) / r[n - 1];
  for (int i = 0; i < n; ++i) EXPECT_TRUE(near(15.0 - q * r[i], x(i + 1), 1e-12, 0.0)) << i;
  const auto f = flows(x);
  for (int i = 1; i < n; ++i) EXPECT_TRUE(near(q, f[pos(i + 1, i) - 1], 0.0, 1e-12)) << i;
}

// The saturated conductance of each connection of a 2 x 2 x 2 grid takes the conductivity along
// it: K (K11) along rows, K22 (K11 when not given) along columns, K33 (K11 when not given)
// between layers.
struct CondsatCase {
  const char* name;
  std::string arrays;  // after ICELLTYPE and K
  double k22[8], k33[8];
};

void PrintTo(const CondsatCase& c, std::ostream* os) {
  *os << c.name;
}

class GwfNpfCondsat : public GwfNpfFlow, public ::testing::WithParamInterface<CondsatCase> {};

TEST_P(GwfNpfCondsat, EachConnectionUsesTheConductivityAlongIt) {
  const CondsatCase& c = GetParam();
  const double k[8] = {1.0, 2.0, 3.0, 5.0, 7.0, 11.0, 13.0, 17.0};
  register_model();
  make_grid(2, 2, 2, 10.0, 6.0, {4.0, -2.0}, 12.0);  // thicknesses 8 and 6
  setup("BEGIN GRIDDATA\n  ICELLTYPE\n    CONSTANT 0\n  K\n    INTERNAL\n    1 2 3 5 7 11 13 17\n" + c.arrays +
            "END GRIDDATA\n",
        "5.0");
  for (int n = 1; n <= 8; ++n) {
    for (int m = n + 1; m <= 8; ++m) {
      const int ii = pos(n, m);
      if (ii <= 0) continue;
      SCOPED_TRACE(std::to_string(n) + " to " + std::to_string(m));
      const double got = npf->condsat(con().jas(ii));
      const int a = n - 1, b = m - 1;
      const double bn = a < 4 ? 8.0 : 6.0, bm = b < 4 ? 8.0 : 6.0;
      double want = 0.0;
      if (m - n == 4) {  // below
        want = 60.0 / (0.5 * bn / c.k33[a] + 0.5 * bm / c.k33[b]);
      } else if (m - n == 2) {  // along the column, width DELR, half lengths DELC / 2
        const double tn = c.k22[a] * bn, tm = c.k22[b] * bm;
        want = 10.0 * tn * tm / (tn * 3.0 + tm * 3.0);
      } else {  // along the row, width DELC, half lengths DELR / 2
        const double tn = k[a] * bn, tm = k[b] * bm;
        want = 6.0 * tn * tm / (tn * 5.0 + tm * 5.0);
      }
      EXPECT_TRUE(near(want, got, 1e-14, 0.0)) << want << " " << got;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Conductivities, GwfNpfCondsat,
    ::testing::Values(CondsatCase{"KOnly", "", {1, 2, 3, 5, 7, 11, 13, 17}, {1, 2, 3, 5, 7, 11, 13, 17}},
                      CondsatCase{"K33",
                                  "  K33\n    INTERNAL\n    0.5 0.25 4 8 0.125 2 9 3\n",
                                  {1, 2, 3, 5, 7, 11, 13, 17},
                                  {0.5, 0.25, 4, 8, 0.125, 2, 9, 3}},
                      CondsatCase{"K22",
                                  "  K22\n    INTERNAL\n    6 0.5 9 1.5 4 3 2 8\n",
                                  {6, 0.5, 9, 1.5, 4, 3, 2, 8},
                                  {1, 2, 3, 5, 7, 11, 13, 17}},
                      CondsatCase{"K22AndK33",
                                  "  K22\n    INTERNAL\n    6 0.5 9 1.5 4 3 2 8\n  K33\n    CONSTANT 0.75\n",
                                  {6, 0.5, 9, 1.5, 4, 3, 2, 8},
                                  {0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75}}),
    [](const auto& info) { return std::string(info.param.name); });

// A confined grid's fill gives every matrix entry the bits of the connection-by-connection sum:
// each connection, in row order of its lower cell, adds its conductance to both off-diagonal
// entries and takes it from both diagonals, over what the matrix held before. One inactive cell,
// one connection dropped by the mask of its entry in the lower cell's row, conductivities that
// round differently in another order.
TEST_F(GwfNpfFlow, ConfinedFillAddsEachConnectionInRowOrder) {
  register_model();
  make_grid(2, 3, 3, 10.0, 7.0, {4.0, -2.0}, 12.0);
  setup(
      "BEGIN GRIDDATA\n  ICELLTYPE\n    CONSTANT 0\n  K\n    INTERNAL\n"
      "    0.1 0.3 0.7 1.1 1.3 1.7 1.9 2.3 2.9 3.1 3.7 4.1 4.3 4.7 5.3 5.9 6.1 6.7\nEND GRIDDATA\n",
      "5.0");
  ibound(5) = 0;
  con().con_set_mask(pos(2, 3), 0);
  reset_matrix();
  for (int p = 1; p <= nja(); ++p) amat(p) = 1.0 / (3.0 + p);
  std::vector<double> want(abuf);
  for (int n = 1; n <= nodes(); ++n) {
    for (int ii = con().ia(n) + 1; ii < con().ia(n + 1); ++ii) {
      const int m = con().ja(ii);
      if (m < n || con().mask(ii) == 0) continue;
      const double c = ibound(n) != 0 && ibound(m) != 0 ? npf->condsat(con().jas(ii)) : 0.0;
      want[static_cast<std::size_t>(ii - 1)] += c;
      want[static_cast<std::size_t>(con().ia(n) - 1)] -= c;
      want[static_cast<std::size_t>(con().isym(ii) - 1)] += c;
      want[static_cast<std::size_t>(con().ia(m) - 1)] -= c;
    }
  }
  npf->npf_fc(1, nja(), amat, idxglo, rhs, x);
  for (int p = 1; p <= nja(); ++p) {
    const double w = want[static_cast<std::size_t>(p - 1)];
    EXPECT_EQ(std::memcmp(&abuf[static_cast<std::size_t>(p - 1)], &w, sizeof w), 0)
        << "entry " << p << ": " << amat(p) << " instead of " << w;
  }
  // The masked connection and the inactive cell's add nothing.
  EXPECT_EQ(amat(pos(2, 3)), 1.0 / (3.0 + pos(2, 3)));
  EXPECT_EQ(amat(pos(3, 2)), 1.0 / (3.0 + pos(3, 2)));
  EXPECT_EQ(amat(pos(4, 5)), 1.0 / (3.0 + pos(4, 5)));
}

// A confined grid's flows are, bit for bit, those of each connection in turn: C (hm - hn) into
// the lower cell n and its negative into m; none through an inactive cell.
TEST_F(GwfNpfFlow, ConfinedFlowsAreThoseOfEachConnection) {
  register_model();
  make_grid(2, 2, 3, 10.0, 7.0, {4.0, -2.0}, 12.0);
  setup(
      "BEGIN GRIDDATA\n  ICELLTYPE\n    CONSTANT 0\n  K\n    INTERNAL\n"
      "    0.1 0.3 0.7 1.1 1.3 1.7 1.9 2.3 2.9 3.1 3.7 4.1\nEND GRIDDATA\n",
      "5.0");
  ibound(4) = 0;
  for (int n = 1; n <= nodes(); ++n) x(n) = 5.0 + 1.0 / (n + 0.3);
  std::vector<double> want(static_cast<std::size_t>(nja()), 0.0);
  for (int n = 1; n <= nodes(); ++n) {
    for (int ii = con().ia(n) + 1; ii < con().ia(n + 1); ++ii) {
      const int m = con().ja(ii);
      if (m < n) continue;
      const double c = ibound(n) != 0 && ibound(m) != 0 ? npf->condsat(con().jas(ii)) : 0.0;
      const double q = c * (x(m) - x(n));
      want[static_cast<std::size_t>(ii - 1)] = q;
      want[static_cast<std::size_t>(con().isym(ii) - 1)] = -q;
    }
  }
  const std::vector<double> got = flows(x);
  for (std::size_t p = 0; p < got.size(); ++p)
    EXPECT_EQ(std::memcmp(&got[p], &want[p], sizeof(double)), 0) << "entry " << p + 1 << ": " << got[p];
  EXPECT_EQ(got[static_cast<std::size_t>(pos(1, 4) - 1)], 0.0);
  EXPECT_NE(got[static_cast<std::size_t>(pos(1, 2) - 1)], 0.0);
}

TEST_F(GwfNpfFlow, ConfinedPairUsesTheSaturatedConductanceAndAnInactiveCellNone) {
  register_model();
  make_grid(1, 1, 3, 10.0, 10.0, {0.0});
  setup(npf_griddata(0, 1.0), "5.0");
  ibound(3) = 0;
  x(1) = -40.0;  // far below the bottom: a confined cell keeps its full thickness
  fill(x);
  const double c = npf->condsat(con().jas(pos(1, 2)));
  EXPECT_EQ(c, 10.0);
  EXPECT_EQ(amat(pos(1, 2)), c);
  EXPECT_EQ(amat(pos(2, 1)), c);
  EXPECT_EQ(amat(pos(1, 1)), -c);
  EXPECT_EQ(amat(pos(2, 2)), -c);  // nothing from the inactive neighbour
  EXPECT_EQ(amat(pos(2, 3)), 0.0);
  EXPECT_EQ(amat(pos(3, 3)), 0.0);
  EXPECT_EQ(amat(pos(3, 2)), 0.0);
}

TEST_F(GwfNpfFlow, ConvertibleCellsUseTheSaturationOfEachIteration) {
  register_model();
  make_grid(1, 1, 3, 10.0, 10.0, {0.0});
  setup(npf_griddata(1, 2.0), "5.0");
  x(1) = 6.0;
  x(2) = 4.0;
  ibound(3) = 0;
  npf->npf_cf(1, nodes(), x);
  EXPECT_DOUBLE_EQ(npf->sat(1), 0.6);
  EXPECT_DOUBLE_EQ(npf->sat(2), 0.4);
  EXPECT_EQ(npf->sat(3), 0.0);
  fill(x);
  EXPECT_DOUBLE_EQ(amat(pos(1, 2)), npf_averaged_cond(2.0, 2.0, 6.0, 4.0, 5.0, 5.0, 10.0, CCOND_HMEAN));
  // The next iteration sees the new heads.
  x(2) = 8.0;
  npf->npf_cf(2, nodes(), x);
  fill(x);
  EXPECT_DOUBLE_EQ(amat(pos(1, 2)), npf_averaged_cond(2.0, 2.0, 6.0, 8.0, 5.0, 5.0, 10.0, CCOND_HMEAN));
  EXPECT_DOUBLE_EQ(amat(pos(2, 1)), amat(pos(1, 2)));
}

TEST_F(GwfNpfFlow, NewtonTermsAreTheJacobianOfTheFilledEquations) {
  register_model(1);
  make_grid(2, 2, 3, 10.0, 15.0, {0.0, -10.0});
  setup(npf_griddata(1, 1.5, "  K33\n    CONSTANT 0.3\n"), "5.0");
  ibound(12) = -1;  // a fixed head: its row is not an equation, its column still is
  // Heads inside the cells, all different, away from the smoothing corners.
  const std::vector<double> h = {7.2, 5.1, 3.3, 6.4, 4.6, 2.7, -1.5, -3.9, -6.1, -2.2, -4.8, -7.7};
  const int n = nodes();
  // Newton fill at h.
  std::vector<double> hh(h);
  Array1<double> hv(hh.data(), n);
  fill(hv, true);
  const std::vector<double> jac = dense();
  // The Newton terms leave the residual unchanged at h.
  std::vector<double> r_newton(static_cast<std::size_t>(n), 0.0);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) r_newton[i] += jac[static_cast<std::size_t>(i * n + j)] * h[j];
    r_newton[i] -= rhs(i + 1);
  }
  const std::vector<double> r0 = residual(h);
  for (int i = 0; i < n; ++i) {
    if (ibound(i + 1) < 1) continue;
    EXPECT_TRUE(near(r0[i], r_newton[i], 1e-9, 1e-12)) << "row " << i + 1;
  }
  // Central differences of the residual, column by column.
  const double eps = 1e-6;
  for (int j = 0; j < n; ++j) {
    std::vector<double> hp(h), hm(h);
    hp[j] += eps;
    hm[j] -= eps;
    const auto rp = residual(hp);
    const auto rm = residual(hm);
    for (int i = 0; i < n; ++i) {
      if (ibound(i + 1) < 1) continue;
      const double fd = (rp[i] - rm[i]) / (2 * eps);
      EXPECT_TRUE(near(fd, jac[static_cast<std::size_t>(i * n + j)], 1e-6, 1e-6))
          << "row " << i + 1 << " col " << j + 1;
    }
  }
}

TEST_F(GwfNpfFlow, NewtonUnderRelaxationLiftsHeadsBelowTheColumnBottom) {
  register_model(1, 1);
  make_grid(2, 1, 2, 10.0, 10.0, {15.0, 10.0}, 20.0);
  setup(npf_griddata(1, 1.0), "18.0");
  npf->icelltype(2) = -1;  // a negative cell type is skipped
  std::vector<double> xt = {12.0, 12.0, 12.0, 12.0}, d = {-3.0, -4.0, 1.0, 1.0};
  std::vector<double> xn = {9.0, 8.0, 11.0, 12.0};
  Array1<double> xv(xn.data(), 4), xtemp(xt.data(), 4), dx(d.data(), 4);
  int flag = 0, locmax = 0;
  double dxmax = 0.5;
  npf->npf_nur(4, xv, xtemp, dx, flag, dxmax, locmax);
  EXPECT_EQ(flag, 1);
  EXPECT_DOUBLE_EQ(xn[0], 10.2);
  EXPECT_EQ(d[0], 0.0);
  EXPECT_DOUBLE_EQ(dxmax, 9.0 - 10.2);
  EXPECT_EQ(locmax, 1);
  EXPECT_EQ(xn[1], 8.0);  // cell type -1
  EXPECT_EQ(d[1], -4.0);
  EXPECT_EQ(xn[2], 11.0);  // above the bottom of its column
  // A larger change recorded before stays.
  xn[0] = 9.0;
  dxmax = 5.0;
  locmax = 7;
  npf->npf_nur(4, xv, xtemp, dx, flag, dxmax, locmax);
  EXPECT_EQ(dxmax, 5.0);
  EXPECT_EQ(locmax, 7);
}

TEST_F(GwfNpfFlow, PerchedFlowIgnoresTheHeadBelow) {
  register_model();
  make_grid(2, 1, 1, 10.0, 10.0, {5.0, 0.0});
  setup("BEGIN OPTIONS\n  PERCHED\nEND OPTIONS\n" + npf_griddata(1, 1.0), "8.0");
  const double c = npf->condsat(1);
  x(1) = 8.0;  // upper cell, bottom 5
  for (double hlow : {1.0, 3.0}) {
    x(2) = hlow;
    fill(x);
    EXPECT_EQ(amat(pos(1, 1)), -c);
    EXPECT_EQ(amat(pos(1, 2)), 0.0);
    EXPECT_EQ(rhs(1), -c * 5.0);
    EXPECT_EQ(amat(pos(2, 1)), c);
    EXPECT_EQ(amat(pos(2, 2)), 0.0);
    EXPECT_EQ(rhs(2), c * 5.0);
    const auto f = flows(x);
    EXPECT_DOUBLE_EQ(f[pos(1, 2) - 1], -c * (8.0 - 5.0));
  }
  // The lower cell at or above its top: ordinary terms.
  x(2) = 6.0;
  fill(x);
  EXPECT_EQ(amat(pos(1, 2)), c);
  EXPECT_DOUBLE_EQ(flows(x)[pos(1, 2) - 1], c * (6.0 - 8.0));
}

class GwfNpfOutput : public GwfNpfFlow {
 protected:
  // A 1 x 2 x 2 confined grid, cells 10 x 10 x 10, K 1 (conductance 10), heads 4, 3, 2, 1.
  void square(const std::string& options) {
    register_model();
    make_grid(1, 2, 2, 10.0, 10.0, {0.0});
    setup("BEGIN OPTIONS\n" + options + "END OPTIONS\n" + npf_griddata(0, 1.0), "5.0");
    x(1) = 4.0;
    x(2) = 3.0;
    x(3) = 2.0;
    x(4) = 1.0;
    set_step(2, 3, 1.5, 4.5, 10.5);
  }
};

TEST_F(GwfNpfOutput, SaveFlowsWritesTheFlowJaFaceRecord) {
  square("  SAVE_FLOWS\n");
  auto f = flows(x);
  Array1<double> flowja(f.data(), nja());
  constexpr int cbc = 950;
  ASSERT_EQ(unit_open(cbc, "model.cbc", "UNFORMATTED", "STREAM", "REPLACE", "WRITE"), 0);
  npf->npf_save_model_flows(flowja, 0, cbc);  // not a saving step
  npf->npf_save_model_flows(flowja, 1, cbc);
  unit_close(cbc);
  const std::string b = dir.read("model.cbc");
  ASSERT_EQ(b.size(), 64u + 8u * static_cast<std::size_t>(nja()));
  auto i32 = [&](std::size_t off) {
    std::int32_t v;
    std::memcpy(&v, b.data() + off, 4);
    return v;
  };
  auto f64 = [&](std::size_t off) {
    double v;
    std::memcpy(&v, b.data() + off, 8);
    return v;
  };
  EXPECT_EQ(i32(0), 2);
  EXPECT_EQ(i32(4), 3);
  EXPECT_EQ(b.substr(8, 16), "    FLOW-JA-FACE");
  EXPECT_EQ(i32(24), nja());
  EXPECT_EQ(i32(28), 1);
  EXPECT_EQ(i32(32), -1);
  EXPECT_EQ(i32(36), 1);
  EXPECT_EQ(f64(40), 1.5);
  EXPECT_EQ(f64(48), 4.5);
  EXPECT_EQ(f64(56), 10.5);
  for (int p = 1; p <= nja(); ++p) EXPECT_EQ(f64(64 + 8 * static_cast<std::size_t>(p - 1)), f[p - 1]) << p;
  // Into cell 1 from cell 2: 10 * (3 - 4).
  EXPECT_EQ(f[pos(1, 2) - 1], -10.0);
}

TEST_F(GwfNpfOutput, WithoutSaveFlowsNothingIsWritten) {
  square("");
  auto f = flows(x);
  constexpr int cbc = 950;
  ASSERT_EQ(unit_open(cbc, "model.cbc", "UNFORMATTED", "STREAM", "REPLACE", "WRITE"), 0);
  npf->npf_save_model_flows(Array1<double>(f.data(), nja()), 1, cbc);
  unit_close(cbc);
  EXPECT_EQ(dir.read("model.cbc"), "");
}

TEST_F(GwfNpfOutput, PrintFlowsListsEveryNeighbourOfEveryCell) {
  square("  PRINT_FLOWS\n");
  auto f = flows(x);
  Array1<double> flowja(f.data(), nja());
  npf->npf_print_model_flows(0, flowja);  // not a printing step
  EXPECT_TRUE(listing_from("    CALCULATED INTERCELL FLOW FOR PERIOD 3 STEP 2").empty());
  npf->npf_print_model_flows(1, flowja);
  const auto lst = listing();
  auto it = std::find(lst.begin(), lst.end(), "    CALCULATED INTERCELL FLOW FOR PERIOD 3 STEP 2");
  ASSERT_NE(it, lst.end());
  EXPECT_EQ(*(it - 1), "");
  EXPECT_EQ(std::vector<std::string>(it + 1, lst.end()),
            (std::vector<std::string>{
                "(1,1,1): (1,1,2) -10.0000 (1,2,1) -20.0000", "(1,1,2): (1,1,1) 10.0000 (1,2,2) -20.0000",
                "(1,2,1): (1,1,1) 20.0000 (1,2,2) -10.0000", "(1,2,2): (1,1,2) 20.0000 (1,2,1) 10.0000"}));
}

TEST_F(GwfNpfOutput, PrintFlowsNeedsTheOption) {
  square("");
  auto f = flows(x);
  npf->npf_print_model_flows(1, Array1<double>(f.data(), nja()));
  for (const auto& l : listing()) EXPECT_EQ(l.find("CALCULATED INTERCELL FLOW"), std::string::npos);
}

}  // namespace
}  // namespace qv
