/*
 * Runs flow model observations from an input file to the lines of their output file. The fixture
 * owns the grid and the head and flow arrays, start() reads the observations and links them to
 * those arrays, and step() plays one time step and returns the whole file so far. Changing an
 * array between two steps therefore changes what the next line shows. Error cases go through the
 * same start() and must end the run while the input is being read.
 */
#include "output/gwf_obs.hpp"

#include "fake_grid.hpp"
#include "output_test_support.hpp"
#include "simulation/tdis.hpp"
#include "utilities/input_fixture.hpp"

namespace qv {
namespace {

class GwfObsTest : public test::InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    tdis_allocate_scalars();
    // User cells 1..5 with cell 3 removed: reduced 1 2 3 4 are user 1 2 4 5, neighbours in a row.
    grid = std::make_unique<test::FakeGrid>(5, std::vector<int>{3});
    // Starting heads are 10 everywhere, so the drawdown of a cell is 10 minus its head: 0 for user
    // cell 1, 0.5 for cell 2 and -1 for cell 4, whose reduced number is 3 and whose head is 11.
    strt_ = {10.0, 10.0, 10.0, 10.0};
    x_ = {10.0, 9.5, 11.0, 8.0};
    flowja_.assign(static_cast<std::size_t>(*grid->nja), 0.0);
    // Position p of the flow array, counted from 1, holds p / 2, so no two connections share a
    // value and a mixed-up index shows.
    for (std::size_t i = 0; i < flowja_.size(); ++i) flowja_[i] = 0.5 * static_cast<double>(i + 1);
    strt.reset(strt_.data(), 4);
    x.reset(x_.data(), 4);
    flowja.reset(flowja_.data(), static_cast<int>(flowja_.size()));
  }
  GwfObsType& start(const std::string& text) {
    inunit = open_input("model.obs", text);
    // The observations take addresses of the unit number, the grid and the arrays, which is why
    // these are members and not locals of this method.
    obs = gwf_obs_cr(&inunit);
    obs->obs_df(LST, "GWF", "OBS6", grid.get());
    obs->gwf_obs_ar(&strt, &x, &flowja);
    return *obs;
  }
  std::vector<std::string> step(double totim) {
    *tdis().TOTIM = totim;
    obs->obs_ad();
    obs->gwf_obs_bd();
    obs->obs_ot();
    // Without the flush, the latest line could still be in the buffer when the file is read back.
    // All observations share one output file, so the unit of the first is enough.
    unit_flush(obs->obs_get_item(1)->unit_number);
    return test::split_lines(dir.read("gwf.csv"));
  }
  std::unique_ptr<test::FakeGrid> grid;
  std::vector<double> strt_, x_, flowja_;
  Array1<double> strt, x, flowja;
  int inunit = 0;
  // Declared last so that it is destroyed first, before the arrays and the grid it points to.
  std::unique_ptr<GwfObsType> obs;
};

TEST_F(GwfObsTest, HeadDrawdownAndFaceFlow) {
  start(
      "BEGIN CONTINUOUS FILEOUT gwf.csv\n h4 HEAD 4\n d1 DRAWDOWN 1\n d2 drawdown 2\n d4 DRAWDOWN 4\n"
      " q12 FLOW-JA-FACE 1 2\n q21 flow-ja-face 2 1\n again FLOW-JA-FACE 1 2\nEND CONTINUOUS\n");
  const ObserveType& q12 = *obs->obs_get_item(5);
  EXPECT_EQ(q12.node_number, 1);
  EXPECT_EQ(q12.node_number2, 2);
  EXPECT_EQ(q12.ja_index, grid->con->con_get_jaindex(1, 2));
  EXPECT_EQ(obs->obs_get_item(1)->node_number, 3);  // user 4
  // The two directions of one connection have their own positions: 1 to 2 is at position 2 and
  // holds 1.0, while 2 to 1 is at position 4 and holds 2.0.
  const int p12 = grid->con->con_get_jaindex(1, 2), p21 = grid->con->con_get_jaindex(2, 1);
  const auto lines = step(1.0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "time,H4,D1,D2,D4,Q12,Q21,AGAIN");
  const std::string q = obs_format_value(flowja(p12), 5);
  EXPECT_EQ(lines[1],
            "1.000000000000,11.000,0.0000,0.50000,-1.0000," + q + "," + obs_format_value(flowja(p21), 5) + "," + q);
  // A cumulative type gets its value once per step, not summed over steps.
  flowja(p12) = 4.0;
  EXPECT_EQ(step(2.0).at(2).substr(0, 15), "2.000000000000,");
  // Summing over steps would give 1.0 + 4.0 = 5.0. The second observation of the same connection
  // also has the full 4.0.
  EXPECT_EQ(obs->obs_get_item(5)->step_value, 4.0);
  EXPECT_EQ(obs->obs_get_item(7)->step_value, 4.0);
}

struct BadObs {
  const char* name;
  const char* line;
  const char* error;
};

class GwfObsErrorTest : public GwfObsTest, public ::testing::WithParamInterface<BadObs> {};

TEST_P(GwfObsErrorTest, StopsNamingTheFile) {
  EXPECT_EQ(stop_status([&] {
              start(std::string("BEGIN CONTINUOUS FILEOUT gwf.csv\n") + GetParam().line + "\nEND CONTINUOUS\n");
            }),
            2);
  const auto e = errors();
  // The message is searched for among all errors, because others may be stored along with it.
  EXPECT_NE(std::find(e.begin(), e.end(), GetParam().error), e.end()) << test::last_of(e);
  EXPECT_EQ(test::last_of(unit_errors()), read_error_of("model.obs"));
}

// Cells 1 and 5 are reduced 1 and 4, which lie too far apart to be connected. Cell 3 is removed,
// so it has neither a head nor a face.
INSTANTIATE_TEST_SUITE_P(
    Ids, GwfObsErrorTest,
    ::testing::Values(BadObs{"HeadOnRemovedCell", " h HEAD 3", "Error reading data from ID string"},
                      BadObs{"NotNeighbours", " q FLOW-JA-FACE 1 5",
                             "Error: No connection exists between cells identified in text: 1 5"},
                      BadObs{"FaceOnRemovedCell", " q FLOW-JA-FACE 3 4", "Error reading data from ID string: 3"},
                      BadObs{"TransportType", " c CONCENTRATION 1", "Observation type not found: CONCENTRATION"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GwfObsTest, ReleaseDropsTheViews) {
  start("BEGIN CONTINUOUS FILEOUT gwf.csv\n h HEAD 1\nEND CONTINUOUS\n");
  obs->obs_da();
  EXPECT_EQ(obs->x, nullptr);
  EXPECT_EQ(obs->obs_count(), 0);
}

}  // namespace
}  // namespace qv
