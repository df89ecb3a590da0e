// Node-property flow: specific discharge at the cell centres, the exchange edges, the saturated
// face thickness and the DATA-SPDIS and DATA-SAT records.
#include "flow/gwf_npf_spdis.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "flow/gwf_npf.hpp"
#include "flow/npf_fixture.hpp"
#include "output/budget_file_reader.hpp"
#include "utilities/file_units.hpp"
#include "utilities/unit_table.hpp"

namespace qv {
namespace {

using test::near;
using test::npf_griddata;

// Feeds npf_calc_spdis with connection flows and checks the discharge vector it leaves at each
// cell centre. The flows are either computed from a head field with flows(x) or written by hand
// through zero_flows and set_flow, which makes the expected face discharges simple quotients of
// flow and area. A positive flow goes into the cell whose row holds it, while the components point
// along +x, +y and up, so the sign turns on some faces. Later tests cover faces contributed by
// exchanges, the binary records written from the results and the face thickness function by
// itself.
constexpr const char* kSpdis = "BEGIN OPTIONS\n  SAVE_SPECIFIC_DISCHARGE\nEND OPTIONS\n";

class GwfNpfSpdis : public test::NpfFixture {
 protected:
  // Component k (1 for x, 2 for y, 3 for z, positive upward) at the centre of cell n.
  double q(int k, int n) const { return npf->spdis(k, n); }
  // Flows of every connection position, set by the test.
  void zero_flows() {
    // The buffer is sized before its pointer is taken, because assign can move the storage.
    fbuf.assign(static_cast<std::size_t>(nja()), 0.0);
    flowja.reset(fbuf.data(), nja());
  }
  // Writes both positions of the connection with opposite signs, so the two cells agree on the
  // flow: set_flow(5, 4, 3.0) stores 3 in the row of cell 5 and -3 in the row of cell 4.
  void set_flow(int n, int m, double into_n) {
    flowja(pos(n, m)) = into_n;
    flowja(pos(m, n)) = -into_n;
  }
  // Has no entries to write until zero_flows has run, so set_flow may only follow that call.
  Array1<double> flowja;
};

TEST_F(GwfNpfSpdis, UniformGradientGivesMinusKTimesTheGradientInEveryCell) {
  register_model();
  // The layers are 4, 6 and 10 thick, so the faces above and below a cell centre are not evenly
  // weighted by distance.
  make_grid(3, 3, 4, 10.0, 20.0, {26.0, 20.0, 10.0}, 30.0);
  setup(std::string(kSpdis) + npf_griddata(0, 2.0, "  K33\n    CONSTANT 0.5\n"), "50.0");
  const double gx = -0.01, gy = -0.02, gz = 0.05;
  for (int n = 1; n <= nodes(); ++n) {
    double cx = 0.0, cy = 0.0;
    dis->get_cellxy(n, cx, cy);
    const double cz = 0.5 * (dis->top(n) + dis->bot(n));
    // Heads linear in the cell centres make each difference between neighbours the gradient times
    // the centre distance. The expected vector is (0.02, 0.04, -0.025), the last from K33 = 0.5.
    x(n) = 100.0 + gx * cx + gy * cy + gz * cz;
  }
  auto f = flows(x);
  npf->npf_calc_spdis(Array1<double>(f.data(), nja()));
  for (int n = 1; n <= nodes(); ++n) {
    SCOPED_TRACE("cell " + std::to_string(n));
    EXPECT_TRUE(near(-2.0 * gx, q(1, n), 1e-12, 1e-10));
    EXPECT_TRUE(near(-2.0 * gy, q(2, n), 1e-12, 1e-10));
    // The interpolation between faces above and below carries a relative bias of 1e-10.
    EXPECT_TRUE(near(-0.5 * gz, q(3, n), 1e-12, 1e-9));
  }
}

TEST_F(GwfNpfSpdis, FourEqualNeighboursAverageOpposingFaces) {
  register_model();
  // Cells are numbered along the rows, so cell 5 has 4 to the west, 6 to the east, 2 to the north
  // and 8 to the south.
  make_grid(1, 3, 3, 10.0, 10.0, {0.0}, 10.0);
  setup(std::string(kSpdis) + npf_griddata(0, 1.0), "5.0");
  zero_flows();
  // Into the centre cell 5: from the west 3, from the east -1, from the north 2, from the south 5.
  set_flow(5, 4, 3.0);
  set_flow(5, 6, -1.0);
  set_flow(5, 2, 2.0);
  set_flow(5, 8, 5.0);
  npf->npf_calc_spdis(flowja);
  const double area = 10.0 * 10.0;
  // +x through the west face 3 / area, through the east face 1 / area; +y through the south
  // face 5 / area, through the north face -2 / area.
  EXPECT_TRUE(near(0.5 * (3.0 + 1.0) / area, q(1, 5), 1e-15, 1e-12));
  // (5 - 2) / 2 over an area of 100 gives 0.015.
  EXPECT_TRUE(near(0.5 * (5.0 - 2.0) / area, q(2, 5), 1e-15, 1e-12));
  // With one layer there is no vertical face, and the component is exactly zero.
  EXPECT_EQ(q(3, 5), 0.0);
  // A cell with one face along x takes that face's discharge: 3 from cell 4 into cell 5.
  EXPECT_TRUE(near(3.0 / area, q(1, 4), 1e-15, 1e-12));
}

TEST_F(GwfNpfSpdis, VerticalFacesGiveUpwardDischargeInterpolatedToTheCentre) {
  register_model();
  make_grid(3, 1, 1, 10.0, 10.0, {20.0, 10.0, 0.0}, 30.0);
  setup(std::string(kSpdis) + npf_griddata(0, 1.0), "5.0");
  zero_flows();
  set_flow(1, 2, 3.0);  // 3 up through the face between cells 1 and 2
  set_flow(2, 3, 1.0);  // 1 up between 2 and 3
  npf->npf_calc_spdis(flowja);
  // The end cells have a single vertical face and take its discharge, 3 / 100 at the top and 1 /
  // 100 at the bottom. The centre of cell 2 lies midway between its faces, which gives 0.02.
  EXPECT_TRUE(near(0.03, q(3, 1), 1e-15, 1e-12));
  EXPECT_TRUE(near(0.02, q(3, 2), 1e-15, 1e-9));
  EXPECT_TRUE(near(0.01, q(3, 3), 1e-15, 1e-12));
  EXPECT_EQ(q(1, 2), 0.0);
  EXPECT_EQ(q(2, 2), 0.0);
}

TEST_F(GwfNpfSpdis, VerticalFaceWithoutAreaPassesNothing) {
  register_model();
  make_grid(2, 1, 1, 10.0, 10.0, {10.0, 0.0}, 20.0);
  setup(std::string(kSpdis) + npf_griddata(0, 1.0), "5.0");
  zero_flows();
  set_flow(1, 2, 4.0);
  // For a vertical connection hwva holds the face area, stored once per pair of cells and reached
  // through jas. The flow of 4 stays in place, so the zeros below show that such a face is skipped
  // rather than divided by.
  con().hwva(con().jas(pos(1, 2))) = 0.0;
  npf->npf_calc_spdis(flowja);
  EXPECT_EQ(q(3, 1), 0.0);
  EXPECT_EQ(q(3, 2), 0.0);
}

TEST_F(GwfNpfSpdis, DryNeighbourPassesNothingButKeepsItsWeight) {
  register_model();
  make_grid(1, 1, 3, 10.0, 8.0, {10.0}, 20.0);
  setup(std::string(kSpdis) + npf_griddata(1, 1.0), "15.0");
  // Cell 1 is switched off after the setup, so the connection to cell 2 still exists but carries
  // no flow.
  ibound(1) = 0;
  x(2) = 15.0;
  x(3) = 14.0;
  // Brings the saturations up to the new heads; the flows and the face areas below both depend on
  // them.
  npf->npf_cf(1, nodes(), x);
  auto f = flows(x);
  npf->npf_calc_spdis(Array1<double>(f.data(), nja()));
  // East face of cell 2: saturated thicknesses 5 and 4, width 8.
  const double east = -f[static_cast<std::size_t>(pos(2, 3) - 1)] / (0.5 * (5.0 + 4.0) * 8.0);
  // Keeps the next comparison from passing with zero on both sides.
  ASSERT_GT(east, 0.0);
  // The west face of cell 2 adds zero discharge but still counts as much as the east face, hence
  // half and not the full value.
  EXPECT_TRUE(near(0.5 * east, q(1, 2), 1e-15, 1e-9));
  EXPECT_EQ(q(1, 1), 0.0);
  EXPECT_EQ(q(2, 1), 0.0);
}

TEST_F(GwfNpfSpdis, EdgesOfAnExchangeCountAsFaces) {
  register_model();
  make_grid(1, 1, 1, 10.0, 10.0, {0.0}, 10.0);
  read_npf(std::string(kSpdis) + npf_griddata(0, 1.0));
  // Edges are announced before ar and the counts add up: 1 + 2 gives the three entries found in
  // nodedge.
  npf->npf_add_edge_count(1);
  npf->npf_add_edge_count(2);
  start("5.0");
  ar();
  ASSERT_EQ(*npf->nedges, 3);
  ASSERT_EQ(npf->nodedge.size(), 3);
  zero_flows();
  // East face: 2 into the cell over area 4 (normal out of the cell +x); west face: 1 out of the
  // cell over area 4; a face below: 0.5 into the cell (upward) over area 10.
  npf->npf_store_edge(1, 1, 2.0, 4.0, 1.0, 0.0, 5.0);
  npf->npf_store_edge(1, 1, -1.0, 4.0, -1.0, 0.0, 5.0);
  npf->npf_store_edge(1, 0, 0.5, 10.0, 0.0, 0.0, 2.0);
  // Storing the third of three edges takes the position back to 0, ready for the next step.
  EXPECT_EQ(*npf->lastedge, 0);
  npf->npf_calc_spdis(flowja);
  EXPECT_TRUE(near(0.5 * (-0.5 - 0.25), q(1, 1), 1e-15, 1e-9));
  EXPECT_EQ(q(2, 1), 0.0);
  EXPECT_DOUBLE_EQ(q(3, 1), 0.05);
  // The next step overwrites the same entries in the same order.
  npf->npf_store_edge(1, 1, 4.0, 4.0, 1.0, 0.0, 5.0);
  EXPECT_EQ(*npf->lastedge, 1);
  EXPECT_EQ(npf->propsedge(1, 1), 4.0);
}

// Edges may be announced and stored even when the discharge is not wanted: nothing is allocated,
// and storing leaves the position at 0.
TEST_F(GwfNpfSpdis, WithoutSpecificDischargeEdgesAreNotKept) {
  register_model();
  make_grid(1, 1, 1, 10.0, 10.0, {0.0}, 10.0);
  read_npf(npf_griddata(0, 1.0));
  npf->npf_add_edge_count(2);
  start("5.0");
  ar();
  EXPECT_EQ(npf->nodedge.size(), 0);
  npf->npf_store_edge(1, 1, 2.0, 4.0, 1.0, 0.0, 5.0);
  EXPECT_EQ(*npf->lastedge, 0);
  EXPECT_EQ(npf->spdis.size2(), 0);
}

TEST_F(GwfNpfSpdis, ConnectionsWithoutAnglesEndTheRun) {
  register_model();
  make_grid(1, 1, 2, 10.0, 10.0, {0.0}, 10.0);
  setup(std::string(kSpdis) + npf_griddata(0, 1.0), "5.0");
  *con().ianglex = 0;
  // The angle flag is cleared only after the setup has passed, so the stop comes from the
  // discharge calculation.
  auto f = flows(x);
  EXPECT_EQ(stop_status([&] { npf->npf_calc_spdis(Array1<double>(f.data(), nja())); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{"Error.  ANGLDEGX not provided in discretization file.  ANGLDEGX "
                                               "required for calculation of specific discharge."});
}

TEST_F(GwfNpfSpdis, RecordsListEveryCellByItsUserNumber) {
  register_model();
  set_step(1, 2, 1.0, 1.0, 3.0);
  // The middle cell is left out by IDOMAIN, so model cells 1 and 2 carry user numbers 1 and 3.
  make_grid(1, 1, 3, 10.0, 10.0, {0.0}, 10.0, "  IDOMAIN\n    INTERNAL\n      1 0 1\n");
  setup(
      "BEGIN OPTIONS\n  SAVE_FLOWS\n  SAVE_SPECIFIC_DISCHARGE\n  SAVE_SATURATION\nEND OPTIONS\n" + npf_griddata(1, 1.0),
      "5.0");
  ASSERT_EQ(nodes(), 2);
  auto f = flows(x);
  Array1<double> fja(f.data(), nja());
  npf->npf_calc_spdis(fja);
  // Recognisable values are put in after the calculation, which would overwrite the discharge.
  npf->spdis(1, 2) = 0.25;
  npf->spdis(3, 1) = -0.5;
  npf->sat(2) = 0.75;
  int u = 0;
  openfile(u, 0, "model.cbc", "DATA(BINARY)", "UNFORMATTED", "STREAM", "REPLACE");
  npf->npf_save_model_flows(fja, 1, u);
  unit_close(u);
  BudgetFileReaderType r;
  openfile(r.unit, 0, "model.cbc", "DATA(BINARY)", "UNFORMATTED", "STREAM", "OLD");
  ASSERT_TRUE(r.bfr_read_record());
  EXPECT_EQ(r.text, "    FLOW-JA-FACE");
  ASSERT_TRUE(r.bfr_read_record());
  EXPECT_EQ(r.text, "      DATA-SPDIS");
  EXPECT_EQ(r.method, 6);
  EXPECT_EQ(r.kper, 2);
  EXPECT_EQ(trim(r.source_model), "GWF");
  EXPECT_EQ(trim(r.source_package), "NPF");
  EXPECT_EQ(trim(r.target_model), "GWF");
  EXPECT_EQ(trim(r.target_package), "NPF");
  EXPECT_EQ(r.aux_names, (std::vector<std::string>{"              qx", "              qy", "              qz"}));
  EXPECT_EQ(r.source_nodes, (std::vector<int>{1, 3}));
  EXPECT_EQ(r.target_nodes, (std::vector<int>{1, 3}));
  // The flow column of the record is only a placeholder; the discharge travels in the auxiliary
  // columns.
  EXPECT_EQ(r.flows, (std::vector<double>{0.0, 0.0}));
  // The first index is the auxiliary column and the second the list entry, so this is qx of user
  // cell 3.
  EXPECT_EQ(r.aux(1, 2), 0.25);
  EXPECT_EQ(r.aux(3, 1), -0.5);
  ASSERT_TRUE(r.bfr_read_record());
  EXPECT_EQ(r.text, "        DATA-SAT");
  EXPECT_EQ(r.aux_names, std::vector<std::string>{"             sat"});
  EXPECT_EQ(r.source_nodes, (std::vector<int>{1, 3}));
  EXPECT_EQ(r.aux(1, 1), 1.0);
  EXPECT_EQ(r.aux(1, 2), 0.75);
  EXPECT_FALSE(r.bfr_read_record());
}

// The numbers stand in the order in which npf_face_sat_thickness takes them, followed by the
// thickness expected.
struct FaceCase {
  const char* name;
  int ibdn, ibdm, ictn, ictm, inewton, ihc, ibrl;
  double hn, hm, satn, satm, topn, topm, botn, botm;
  double want;
};

class NpfFaceSatThickness : public ::testing::TestWithParam<FaceCase> {};

// Confined cells ignore the saturation: (10 + 8) / 2 = 9. The standard case averages 0.5 * 10 and
// 1.0 * 10 to 7.5. Staggered cells share only their overlap: water from 2 to 10 beside water from
// 6 to 10 gives 4. With Newton the cell with the higher head decides, and a head of 6 over a
// bottom of 0 gives 6 although both saturations passed in are 0.
TEST_P(NpfFaceSatThickness, FollowsTheCellsAndTheFormulation) {
  const FaceCase& c = GetParam();
  EXPECT_DOUBLE_EQ(npf_face_sat_thickness(c.ibdn, c.ibdm, c.ictn, c.ictm, c.inewton, c.ihc, c.ibrl, c.hn, c.hm, c.satn,
                                          c.satm, c.topn, c.topm, c.botn, c.botm, 0.0),
                   c.want);
}

// The last argument turns the case name into part of the test name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, NpfFaceSatThickness,
    ::testing::Values(FaceCase{"inactive", 1, 0, 1, 1, 0, 1, 0, 5, 5, 1, 1, 10, 10, 0, 0, 0.0},
                      FaceCase{"confined", 1, 1, 0, 0, 0, 1, 0, 5, 5, 0.5, 0.5, 10, 12, 0, 4, 9.0},
                      FaceCase{"standard", 1, 1, 1, 0, 0, 1, 0, 5, 5, 0.5, 1.0, 10, 10, 0, 0, 7.5},
                      FaceCase{"staggered_overlap", 1, 1, 1, 1, 0, 2, 0, 5, 5, 1.0, 0.5, 10, 14, 2, 6, 4.0},
                      FaceCase{"staggered_no_overlap", 1, 1, 1, 1, 0, 2, 0, 5, 5, 1.0, 1.0, 10, 20, 0, 12, 0.0},
                      FaceCase{"newton_upstream_n", 1, 1, 1, 1, 1, 1, 0, 6, 4, 0, 0, 10, 10, 0, 0, 6.0},
                      FaceCase{"newton_upstream_m", 1, 1, 1, 1, 1, 1, 0, 4, 6, 0, 0, 10, 20, 0, 0, 6.0},
                      FaceCase{"newton_higher_bottom", 1, 1, 1, 1, 1, 1, 1, 6, 4, 0, 0, 10, 10, 0, 2, 5.0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
