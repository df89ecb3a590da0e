#include "transport/gwt_adv.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "transport/package_fixture.hpp"

namespace qv::gwt_test {
namespace {

using test::near;

class GwtAdv : public GwtPackageFixture {
 protected:
  std::unique_ptr<GwtAdvType> adv;

  void make_adv(const std::string& text) {
    make_fmi();
    const int u = open_input("tran.adv", text);
    adv_cr(adv, "TRAN", u, LST, fmi.get());
    adv->adv_ar(*grid, ibound);
  }
  // Water moving from cell n to cell n + 1 at rate q along a row.
  void flow_right(double q) {
    const int nodes = *grid->nodes;
    for (int n = 1; n <= nodes; ++n) {
      if (n > 1) fmi->gwfflowja(pos(n, n - 1)) = q;
      if (n < nodes) fmi->gwfflowja(pos(n, n + 1)) = -q;
    }
  }
};

TEST_F(GwtAdv, WithoutOptionsTheSchemeIsUpstream) {
  make_grid(Row{2});
  make_adv("");
  EXPECT_EQ(*adv->iadvwt, 0);
  EXPECT_EQ(*adv->iasym, 1);
  EXPECT_FALSE(listed(" PROCESSING ADVECTION OPTIONS"));
  EXPECT_TRUE(
      listed(" ADV-- ADVECTION PACKAGE, VERSION 1, 8/25/2017 INPUT READ FROM UNIT " + std::to_string(*adv->inunit)));
}

struct SchemeCase {
  const char* name;
  std::string scheme;
  int iadvwt;
  bool asymmetric_line;
};

class GwtAdvScheme : public GwtAdv, public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(GwtAdvScheme, IsReadAndEchoed) {
  make_grid(Row{2});
  make_adv("BEGIN OPTIONS\n  SCHEME " + GetParam().scheme + "\nEND OPTIONS\n");
  EXPECT_EQ(*adv->iadvwt, GetParam().iadvwt);
  EXPECT_EQ(*adv->iasym, 1);  // asymmetric whatever the scheme
  EXPECT_TRUE(listed("    ADVECTION WEIGHTING SCHEME HAS BEEN SET TO: " + upper(GetParam().scheme)));
  EXPECT_EQ(listed(" SELECTED ADVECTION SCHEME RESULTS IN AN ASYMMETRIC MATRIX."), GetParam().asymmetric_line);
  EXPECT_TRUE(listed(" END OF ADVECTION OPTIONS"));
}

INSTANTIATE_TEST_SUITE_P(Cases, GwtAdvScheme,
                         ::testing::Values(SchemeCase{"upstream", "upstream", 0, true},
                                           SchemeCase{"central", "CENTRAL", 1, false},
                                           SchemeCase{"tvd", "TVD", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GwtAdv, UnknownSchemeAndOptionEndTheRun) {
  make_grid(Row{2});
  EXPECT_EQ(stop_status([&] { make_adv("BEGIN OPTIONS\n  SCHEME QUICK\nEND OPTIONS\n"); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"    ERROR. UNKNOWN SCHEME: QUICK",
                                                "    SCHEME MUST BE \"UPSTREAM\", \"CENTRAL\" OR \"TVD\"",
                                                "KEYWORDS AFTER SCHEME: UPSTREAM, CENTRAL, TVD."}));
  EXPECT_EQ(unit_errors().back(), read_error_of("tran.adv"));
}

TEST_F(GwtAdv, UnknownOptionEndsTheRun) {
  make_grid(Row{2});
  EXPECT_EQ(stop_status([&] { make_adv("BEGIN OPTIONS\n  ALPHA 0.5\nEND OPTIONS\n"); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"    Unknown ADVECTION option: ALPHA",
                                                "KEYWORDS OF THE OPTIONS BLOCK: SCHEME."}));
}

TEST_F(GwtAdv, UpstreamTakesTheConcentrationOfTheCellTheWaterComesFrom) {
  make_grid(Row{3});
  make_adv("");
  flow_right(0.5);
  auto r = rows();
  concentrations({0.0, 0.0, 0.0});
  adv->adv_fc(3, r.amat, r.idxglo, conc, r.rhs);
  const auto& ia = grid->con->ia;
  // Row 2: mass in from 1 at c1 (+0.5 on column 1), out to 3 at c2 (-0.5 on the diagonal).
  EXPECT_EQ(r.amat(pos(2, 1)), 0.5);
  EXPECT_EQ(r.amat(pos(2, 3)), 0.0);
  EXPECT_EQ(r.amat(ia(2)), -0.5);
  EXPECT_EQ(r.amat(ia(1)), -0.5);
  EXPECT_EQ(r.amat(ia(3)), 0.0);
  EXPECT_EQ(r.amat(pos(3, 2)), 0.5);
  for (double v : r.rhs) EXPECT_EQ(v, 0.0);

  // An inactive neighbour neither gives nor takes.
  ibound(3) = 0;
  r = rows();
  adv->adv_fc(3, r.amat, r.idxglo, conc, r.rhs);
  EXPECT_EQ(r.amat(ia(2)), 0.0);
  EXPECT_EQ(r.amat(pos(3, 2)), 0.0);
  ibound(3) = -1;  // a fixed concentration takes part
  r = rows();
  adv->adv_fc(3, r.amat, r.idxglo, conc, r.rhs);
  EXPECT_EQ(r.amat(ia(2)), -0.5);

  concentrations({2.0, 3.0, 5.0});
  std::vector<double> fj(static_cast<std::size_t>(*grid->nja), 0.0);
  Array1<double> flowja(fj.data(), *grid->nja);
  adv->adv_cq(conc, flowja);
  EXPECT_EQ(flowja(pos(2, 1)), 0.5 * 2.0);
  EXPECT_EQ(flowja(pos(1, 2)), -0.5 * 2.0);
  EXPECT_EQ(flowja(pos(2, 3)), -0.5 * 3.0);
}

TEST_F(GwtAdv, CentralWeightsByDistanceToTheFaceFromBothRows) {
  // Widths 1 and 3: the face is 0.5 from the centre of cell 1 and 1.5 from that of cell 2.
  make_grid(
      "BEGIN DIMENSIONS\n  NLAY 1\n  NROW 1\n  NCOL 2\nEND DIMENSIONS\nBEGIN GRIDDATA\n  DELR\n    INTERNAL\n"
      "      1.0 3.0\n  DELC\n    CONSTANT 1.0\n  TOP\n    CONSTANT 1.0\n  BOTM\n    CONSTANT 0.0\nEND GRIDDATA\n");
  make_adv("BEGIN OPTIONS\n  SCHEME CENTRAL\nEND OPTIONS\n");
  const int p12 = pos(1, 2), p21 = pos(2, 1);
  EXPECT_EQ(adv->adv_weight(1, p12, 1, 2, -1.0), 0.75);
  EXPECT_EQ(adv->adv_weight(1, p21, 2, 1, 1.0), 0.25);
  // Upstream ignores the distances: the weight follows the flow.
  EXPECT_EQ(adv->adv_weight(0, p12, 1, 2, -1.0), 1.0);
  EXPECT_EQ(adv->adv_weight(0, p12, 1, 2, 1.0), 0.0);
  EXPECT_EQ(adv->adv_weight(0, p12, 1, 2, 0.0), 1.0);
  // The same face concentration from both rows: the fluxes are opposite.
  flow_right(2.0);
  concentrations({4.0, 8.0});
  std::vector<double> fj(static_cast<std::size_t>(*grid->nja), 0.0);
  Array1<double> flowja(fj.data(), *grid->nja);
  adv->adv_cq(conc, flowja);
  EXPECT_EQ(flowja(p12), -2.0 * (0.75 * 4.0 + 0.25 * 8.0));
  EXPECT_EQ(flowja(p21), -flowja(p12));
}

// The corrections of a step follow that step's flows: after a new step (adv_ad) with the flow
// reversed, the faces take the new upstream cells and their feeders.
TEST_F(GwtAdv, TvdCorrectionsFollowTheFlowsOfEachStep) {
  make_grid(Row{5});
  make_adv("BEGIN OPTIONS\n  SCHEME TVD\nEND OPTIONS\n");
  concentrations({5.0, 4.5, 3.0, 2.0, 1.0});
  const auto rhs_of = [&] {
    auto r = rows();
    adv->adv_fc(5, r.amat, r.idxglo, conc, r.rhs);
    return std::vector<double>(r.rhs.data(), r.rhs.data() + 5);
  };
  const auto expected = [&] {
    std::vector<double> e(5, 0.0);
    for (int n = 1; n < 5; ++n) {
      const double f = adv->adv_qtvd(n, n + 1, pos(n, n + 1), conc);
      e[static_cast<std::size_t>(n - 1)] -= f;
      e[static_cast<std::size_t>(n)] += f;
    }
    return e;
  };
  adv->adv_ad();
  flow_right(1.0);
  const auto first = rhs_of();
  EXPECT_EQ(first, expected());
  EXPECT_NE(first[2], 0.0);
  adv->adv_ad();
  flow_right(-2.0);
  const auto second = rhs_of();
  EXPECT_EQ(second, expected());
  EXPECT_NE(second, first);
}

TEST_F(GwtAdv, CentralWeightsVerticalFacesByHalfThicknesses) {
  make_grid(
      "BEGIN DIMENSIONS\n  NLAY 2\n  NROW 1\n  NCOL 1\nEND DIMENSIONS\nBEGIN GRIDDATA\n  DELR\n    CONSTANT 1.0\n"
      "  DELC\n    CONSTANT 1.0\n  TOP\n    CONSTANT 10.0\n  BOTM LAYERED\n    CONSTANT 8.0\n    CONSTANT 0.0\n"
      "END GRIDDATA\n");
  make_adv("BEGIN OPTIONS\n  SCHEME CENTRAL\nEND OPTIONS\n");
  EXPECT_TRUE(near(4.0 / 5.0, adv->adv_weight(1, pos(1, 2), 1, 2, 1.0), 1e-15, 0.0));
  EXPECT_TRUE(near(1.0 / 5.0, adv->adv_weight(1, pos(2, 1), 2, 1, 1.0), 1e-15, 0.0));
}

TEST_F(GwtAdv, TvdCorrectsOnlyWhereTheUpstreamCellIsFedAndTheProfileIsSmooth) {
  make_grid(Row{4});
  make_adv("BEGIN OPTIONS\n  SCHEME TVD\nEND OPTIONS\n");
  flow_right(1.0);
  // A smooth profile: upstream u = 2 fed by k = 1, r = (c2 - c1) / (c3 - c2) = 1, psi = 1.
  concentrations({4.0, 3.0, 2.0, 1.0});
  const double f = adv->adv_qtvd(3, 2, pos(3, 2), conc);
  EXPECT_TRUE(near(0.5 * 1.0 * 1.0 * (2.0 - 3.0), f, 1e-15, 0.0));
  EXPECT_TRUE(near(-f, adv->adv_qtvd(2, 3, pos(2, 3), conc), 1e-15, 0.0));
  // The first cell has no inflow from a neighbour: no correction on its face.
  EXPECT_EQ(adv->adv_qtvd(2, 1, pos(2, 1), conc), 0.0);
  // A local extremum (r < 0) gets none either.
  concentrations({4.0, 1.0, 2.0, 1.0});
  EXPECT_EQ(adv->adv_qtvd(3, 2, pos(3, 2), conc), 0.0);
  // The corrections go to the right-hand side only, opposite in the two rows, and into FLOWJA.
  concentrations({4.0, 3.0, 2.0, 1.0});
  auto r = rows();
  adv->adv_fc(4, r.amat, r.idxglo, conc, r.rhs);
  EXPECT_TRUE(near(0.0, r.rhs(1) + r.rhs(2) + r.rhs(3) + r.rhs(4), 1e-15, 0.0));
  EXPECT_TRUE(near(-f, r.rhs(3) + adv->adv_qtvd(3, 4, pos(3, 4), conc), 1e-15, 0.0));
  std::vector<double> fj(static_cast<std::size_t>(*grid->nja), 0.0);
  Array1<double> flowja(fj.data(), *grid->nja);
  adv->adv_cq(conc, flowja);
  EXPECT_TRUE(near(1.0 * 3.0 + f, flowja(pos(3, 2)), 1e-15, 0.0));
  EXPECT_TRUE(near(-flowja(pos(3, 2)), flowja(pos(2, 3)), 1e-15, 0.0));
}

// The corrections of many faces at once equal, bit for bit, the correction of each face alone
// summed in face order: faces in blocks and in pairs, a last odd face, flows of either sign,
// flows of +0 and -0 and rows that do not balance, faces whose upstream cell has no feeder,
// flat and steep profiles, inactive cells, and rows that start at -0 (where + 0 and - 0
// differ).
TEST_F(GwtAdv, TvdCorrectionsOfEveryFaceAreThoseOfEachFaceAlone) {
  make_grid(
      "BEGIN DIMENSIONS\n  NLAY 2\n  NROW 9\n  NCOL 11\nEND DIMENSIONS\nBEGIN GRIDDATA\n  DELR\n    CONSTANT 1.5\n"
      "  DELC\n    CONSTANT 2.0\n  TOP\n    CONSTANT 10.0\n  BOTM LAYERED\n    CONSTANT 8.0\n    CONSTANT 0.0\n"
      "END GRIDDATA\n");
  make_adv("BEGIN OPTIONS\n  SCHEME TVD\nEND OPTIONS\n");
  const int nodes = *grid->nodes;
  const auto& con = *grid->con;
  for (int n : {7, 60, 61, 150}) ibound(n) = 0;
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  for (int step = 0; step < 3; ++step) {
    for (int n = 1; n <= nodes; ++n) {
      for (int p = con.ia(n) + 1; p < con.ia(n + 1); ++p) {
        const int m = con.ja(p);
        if (m < n) continue;
        const std::uint32_t k = next() % 16;
        double q = (static_cast<double>(next() % 2001) - 1000.0) / 64.0;
        if (k == 0) q = 0.0;
        if (k == 3) q = -0.0;  // upstream n, as for +0
        fmi->gwfflowja(p) = q;
        fmi->gwfflowja(con.isym(p)) = k == 1 ? 0.5 * q : (k == 2 ? -0.0 : -q);
      }
    }
    std::vector<double> c(static_cast<std::size_t>(nodes));
    for (auto& v : c) {
      const std::uint32_t k = next() % 8;
      v = k < 3 ? static_cast<double>(k) : (k == 3 ? -0.0 : static_cast<double>(next() % 1000) / 7.0);
    }
    concentrations(c);
    adv->adv_ad();
    auto r = rows();
    std::vector<double> expect(static_cast<std::size_t>(nodes), 0.0);
    for (int n = 1; n <= nodes; ++n) {
      if (n % 3 == 0) r.rhs(n) = expect[static_cast<std::size_t>(n - 1)] = -0.0;
    }
    int faces = 0;
    for (int n = 1; n <= nodes; ++n) {
      if (ibound(n) == 0) continue;
      for (int p = con.ia(n) + 1; p < con.ia(n + 1); ++p) {
        const int m = con.ja(p);
        if (m < n || ibound(m) == 0) continue;
        const double f = adv->adv_qtvd(n, m, p, conc);
        expect[static_cast<std::size_t>(n - 1)] -= f;
        expect[static_cast<std::size_t>(m - 1)] += f;
        ++faces;
      }
    }
    ASSERT_GT(faces, 256);
    ASSERT_EQ(faces % 2, 1);
    adv->adv_fc_tvd(conc, r.rhs);
    for (int n = 1; n <= nodes; ++n)
      ASSERT_EQ(bits(r.rhs(n)), bits(expect[static_cast<std::size_t>(n - 1)])) << "step " << step << " cell " << n;
    // FLOWJA: the correction of every position, from its own row.
    std::vector<double> fj(static_cast<std::size_t>(*grid->nja), 0.0);
    Array1<double> flowja(fj.data(), *grid->nja);
    adv->adv_cq_tvd(conc, flowja);
    for (int n = 1; n <= nodes; ++n) {
      for (int p = con.ia(n) + 1; p < con.ia(n + 1); ++p) {
        const int m = con.ja(p);
        const double e = ibound(n) != 0 && ibound(m) != 0 ? 0.0 + adv->adv_qtvd(n, m, p, conc) : 0.0;
        ASSERT_EQ(bits(flowja(p)), bits(e)) << "step " << step << " position " << p;
      }
    }
    // Some rows alone (inactive ones among them): their positions take the same bits, from the
    // upstream terms and the corrections, and every other position is left alone.
    std::vector<double> whole(static_cast<std::size_t>(*grid->nja), 0.0), part(whole.size(), 0.0);
    Array1<double> whole_fj(whole.data(), *grid->nja), part_fj(part.data(), *grid->nja);
    adv->adv_cq(conc, whole_fj);
    std::vector<int> some;
    for (int n = 1 + step; n <= nodes; n += 4) some.push_back(n);
    some.push_back(60);  // inactive
    std::sort(some.begin(), some.end());
    some.erase(std::unique(some.begin(), some.end()), some.end());
    adv->adv_cq(conc, part_fj, &some);
    for (int n = 1; n <= nodes; ++n) {
      const bool asked = std::binary_search(some.begin(), some.end(), n);
      for (int p = con.ia(n); p < con.ia(n + 1); ++p)
        ASSERT_EQ(bits(part_fj(p)), bits(asked ? whole_fj(p) : 0.0)) << "step " << step << " position " << p;
    }
  }
}

// A face whose flow is +0 or -0 has n for its upstream cell in the table's kernels as in the
// face's own correction: along a falling profile each cell is fed by its left neighbour, so
// the correction of a zero-flow face is a zero whose sign only that choice fixes, and rows
// that start at -0 keep it. Rows of 10, 11 and 12 cells reach the four-face registers, a pair
// and a last single face; the first face has no feeder.
class GwtAdvZeroFlow : public GwtAdv, public ::testing::WithParamInterface<int> {};

TEST_P(GwtAdvZeroFlow, TakesTheLowerCellUpstream) {
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  const int cells = GetParam();
  make_grid(Row{cells});
  make_adv("BEGIN OPTIONS\n  SCHEME TVD\nEND OPTIONS\n");
  std::vector<double> c;
  for (int n = 1; n <= cells; ++n) {
    c.push_back(static_cast<double>(cells - n + 1));
    if (n > 1) fmi->gwfflowja(pos(n, n - 1)) = 1.0;
    if (n < cells) fmi->gwfflowja(pos(n, n + 1)) = n % 2 == 0 ? -0.0 : 0.0;
  }
  concentrations(c);
  adv->adv_ad();
  auto r = rows();
  std::vector<double> expect(static_cast<std::size_t>(cells), -0.0);
  for (int n = 1; n <= cells; ++n) r.rhs(n) = -0.0;
  for (int n = 1; n < cells; ++n) {
    const double f = adv->adv_qtvd(n, n + 1, pos(n, n + 1), conc);
    expect[static_cast<std::size_t>(n - 1)] -= f;
    expect[static_cast<std::size_t>(n)] += f;
  }
  ASSERT_EQ(bits(adv->adv_qtvd(2, 3, pos(2, 3), conc)), bits(0.0));   // a flow of -0
  ASSERT_EQ(bits(adv->adv_qtvd(3, 4, pos(3, 4), conc)), bits(-0.0));  // a flow of +0
  adv->adv_fc_tvd(conc, r.rhs);
  for (int n = 1; n <= cells; ++n)
    EXPECT_EQ(bits(r.rhs(n)), bits(expect[static_cast<std::size_t>(n - 1)])) << "cell " << n;
}

INSTANTIATE_TEST_SUITE_P(Cells, GwtAdvZeroFlow, ::testing::Values(10, 11, 12));

}  // namespace
}  // namespace qv::gwt_test
