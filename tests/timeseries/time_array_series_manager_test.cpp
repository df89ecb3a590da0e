/*
 * Runs the time-array-series manager through its life: create it on a grid, add TAS6 files, call
 * tasmgr_df, link package arrays to series by name, then advance step by step. Each advance writes
 * the step's time average into the linked arrays, which are slices over vectors held by the test,
 * so results are read straight from those vectors. Other tests cover resets, deallocation and the
 * errors that end the run.
 */
#include "timeseries/time_array_series_manager.hpp"

#include <gtest/gtest.h>

#include "discretization/dis_fixture.hpp"
#include "timeseries/ts_fixture.hpp"

namespace qv {
namespace {

class TasManagerTest : public test::DisFixture {
 protected:
  // The base set-up comes first, then the grid, because the manager is given the grid pointer. One
  // layer of 2 rows and 3 columns gives the six cells that the arrays below are sized for.
  void SetUp() override {
    DisFixture::SetUp();
    read_dis(test::dis_file(1, 2, 3, test::constant_griddata(1)));  // cell area 200
    tasmgr_cr(mgr, dis.get(), LST);
  }
  // A TAS6 file of constant arrays named `name`: (time, value) blocks.
  void add_tas(const std::string& file, const std::string& name, const std::string& method,
               const std::vector<std::pair<double, double>>& blocks) {
    std::string s = "BEGIN ATTRIBUTES\n  NAME " + name + "\n  METHOD " + method + "\nEND ATTRIBUTES\n";
    for (const auto& [t, v] : blocks)
      s += "BEGIN TIME " + std::to_string(t) + "\n  CONSTANT " + std::to_string(v) + "\nEND TIME\n";
    dir.write(file, s);
    mgr->tasmgr_add_tasfile(file);
  }
  // The arguments fixed here are the package name, the node list and an input unit of 0. A test
  // that checks an error about the package's own file has to call tasmgr_make_link itself with a
  // real unit.
  void link(const DoubleSlice& arr, const std::string& tasname, bool convert, int iprpak = 1) {
    mgr->tasmgr_make_link("rch-1", arr, iprpak, tasname, "RECHARGE", convert, Array1<int>(nodes.data(), 6), 0);
  }
  void step(int kper, int kstp, double t0, double delt) {
    test::set_step_times(kper, kstp, t0, delt);
    mgr->tasmgr_ad();
  }
  std::unique_ptr<TimeArraySeriesManagerType> mgr;
  // The entries 0 and -1 stand for no cell, so the area conversion must skip the fourth and sixth
  // elements.
  std::vector<int> nodes = {1, 2, 3, 0, 5, -1};
  // BOUND of a package with two columns: the linked array is its first row.
  std::vector<double> bound = std::vector<double>(2 * 6, -7.0);
  // The matrix is stored with the first index fastest, so this row is elements 0, 2, 4 and so on
  // of bound, the same ones that rates() collects. The odd elements keep -7.0 and reveal a write
  // with the wrong stride.
  DoubleSlice rate_row() { return DoubleSlice::row(Array2<double>(bound.data(), 2, 6), 1); }
  std::vector<double> rates() const {
    std::vector<double> r;
    for (std::size_t j = 0; j < 6; ++j) r.push_back(bound[2 * j]);
    return r;
  }
};

TEST_F(TasManagerTest, LinkedArrayIsFilledEachStepAndTheLinkIsPrinted) {
  add_tas("a.tas", "rates", "stepwise", {{0, 1}, {10, 3}, {20, 5}});
  mgr->tasmgr_df();
  EXPECT_EQ(mgr->tas_names, (std::vector<std::string>{"RATES"}));
  link(rate_row(), "RATES", false);
  ASSERT_EQ(mgr->tasmgr_count_links(), 1);
  EXPECT_EQ(mgr->tasmgr_get_link(1)->package_name, "RCH-1");
  // The step covers times 5 to 15, half at value 1 and half at value 3, so the mean is 2.
  step(1, 1, 5, 10);
  EXPECT_EQ(rates(), std::vector<double>(6, 2.0));
  EXPECT_EQ(bound[1], -7.0);  // the other column is not touched
  // The second step reads no further block, so nothing but the link lines is written.
  step(1, 2, 15, 5);
  EXPECT_EQ(rates(), std::vector<double>(6, 3.0));
  const std::vector<std::string> expected = {
      "Time-array-series controlled arrays in stress period 1, time step 2:",
      "\"RCH-1\" package: RECHARGE array obtained from time-array series \"RATES\"", ""};
  EXPECT_EQ(listing_from(expected[0]), expected);
}

TEST_F(TasManagerTest, FluxConversionByCellAreaThenTheMultiplier) {
  add_tas("a.tas", "rates", "linear", {{0, 0}, {10, 10}});
  mgr->tasmgr_df();
  std::vector<double> mult = {1, 2, 3, 4, 5, 6};
  link(rate_row(), "RATES", true, 0);
  mgr->tasmgr_get_link(1)->r_mult_array = DoubleSlice(mult.data(), 6);
  // The step covers times 2 to 4, where the linear series averages 3. The first element is 3 x 200
  // x 1 = 600; the fourth has node 0 and gets no area, 3 x 4 = 12.
  step(1, 1, 2, 2);
  // 3 per unit area, times 200 where the node is a cell, then times the multiplier.
  EXPECT_EQ(rates(), (std::vector<double>{600, 1200, 1800, 12, 3000, 18}));
}

TEST_F(TasManagerTest, MultiplierSizeIsCheckedAgainstItsOwnLink) {
  add_tas("a.tas", "rates", "stepwise", {{0, 1}, {10, 1}});
  mgr->tasmgr_df();
  std::vector<double> mult(6, 2.0), shorter(3, 0.0), bad(4, 1.0);
  link(rate_row(), "RATES", false, 0);
  mgr->tasmgr_get_link(1)->r_mult_array = DoubleSlice(mult.data(), 6);
  // A later link of another length does not make the first one's multiplier a misfit.
  link(DoubleSlice(shorter.data(), 3), "RATES", false, 0);
  // Link 1 gives 1 x 2.0 = 2 and link 2, which has no multiplier, gives the plain 1.
  step(1, 1, 0, 10);
  EXPECT_EQ(rates(), std::vector<double>(6, 2.0));
  EXPECT_EQ(shorter, std::vector<double>(3, 1.0));
  EXPECT_EQ(sim_count_errors(), 0);

  // Here the misfit is real: link 2 is 3 long and its multiplier 4. The step ends the run with
  // status 2, and the messages name the series and its file.
  mgr->tasmgr_get_link(2)->r_mult_array = DoubleSlice(bad.data(), 4);
  EXPECT_EQ(stop_status([&] { step(1, 2, 0, 10); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{
                          "Size mismatch between boundary and multiplier arrays using time-array series: RATES"}));
  EXPECT_EQ(unit_errors(), (std::vector<std::string>{read_error_of("a.tas")}));
}

TEST_F(TasManagerTest, ResetZeroesTheArraysAndDropsTheLinks) {
  add_tas("a.tas", "rates", "stepwise", {{0, 4}, {10, 4}});
  mgr->tasmgr_df();
  link(rate_row(), "RATES", false, 0);
  step(1, 1, 0, 5);
  EXPECT_EQ(rates(), std::vector<double>(6, 4.0));
  // The name is given in upper case, the form in which the link holds it although it was made with
  // rch-1.
  mgr->tasmgr_reset("RCH-1");
  EXPECT_EQ(mgr->tasmgr_count_links(), 0);
  EXPECT_EQ(rates(), std::vector<double>(6, 0.0));
  // The series still has the value 4 in this step, so zeros that stay show that the link is gone.
  step(2, 1, 5, 5);
  EXPECT_EQ(rates(), std::vector<double>(6, 0.0));
}

TEST_F(TasManagerTest, FirstFileDefiningANameIsUsed) {
  add_tas("a.tas", "rates", "stepwise", {{0, 1}, {10, 1}});
  add_tas("b.tas", "rates", "stepwise", {{0, 2}, {10, 2}});
  mgr->tasmgr_df();
  link(rate_row(), "RATES", false, 0);
  // Both files define the same name, so pointers are compared to tell which series was taken. The
  // link refers to an entry that tas_list owns.
  EXPECT_EQ(mgr->tasmgr_get_link(1)->time_array_series, mgr->tas_list[0].get());
}

TEST_F(TasManagerTest, UnknownSeriesNameEndsTheRun) {
  add_tas("a.tas", "rates", "stepwise", {{0, 1}});
  mgr->tasmgr_df();
  // A real unit is opened so that the error can name the package file, where the unknown series
  // name would have been written, and not the TAS6 file.
  const int pkg = open_input("model.rch", "");
  EXPECT_EQ(stop_status([&] {
              mgr->tasmgr_make_link("rch-1", rate_row(), 1, "OTHER", "RECHARGE", false, Array1<int>(nodes.data(), 6),
                                    pkg);
            }),
            2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"Error: Time-array series \"OTHER\" not found.",
                                                "TIME-ARRAY SERIES OF THE PACKAGE'S TAS6 FILES: RATES."}));
  EXPECT_EQ(unit_errors(), (std::vector<std::string>{read_error_of("model.rch")}));
}

TEST_F(TasManagerTest, DefaultProcessingCanBeTurnedOffAndDeallocationFreesAll) {
  add_tas("a.tas", "rates", "stepwise", {{0, 1}, {10, 1}});
  mgr->tasmgr_df();
  link(rate_row(), "RATES", false, 0);
  // With default processing off, the advance leaves the array alone, and the initial -7.0 proves
  // it.
  mgr->tasmgr_get_link(1)->use_default_proc = false;
  step(1, 1, 0, 5);
  EXPECT_EQ(rates(), std::vector<double>(6, -7.0));
  mgr->tasmgr_da();
  EXPECT_EQ(mgr->tasmgr_count_links(), 0);
  EXPECT_TRUE(mgr->tas_list.empty());
}

}  // namespace
}  // namespace qv
