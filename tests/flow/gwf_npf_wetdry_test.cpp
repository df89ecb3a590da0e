// Node-property flow: wetting and drying of cells (the pass, the single-cell wetting rule, the
// conversion listing and the advance phase).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/gwf_npf.hpp"
#include "flow/npf_fixture.hpp"
#include "utilities/constants.hpp"

namespace qv {
namespace {

using test::npf_griddata;

// std::to_string writes a double with six decimals, so WETFCT 0.5 reaches the file as 0.500000.
std::string rewet_options(double wetfct, int iwetit, int ihdwet) {
  return "BEGIN OPTIONS\n  REWET WETFCT " + std::to_string(wetfct) + " IWETIT " + std::to_string(iwetit) + " IHDWET " +
         std::to_string(ihdwet) + "\nEND OPTIONS\n";
}

// Tests set up a dry or wet state by writing ibound and x directly after row() has read the input,
// then call one npf method and compare the heads, the flags and the listing.
class GwfNpfWetDry : public test::NpfFixture {
 protected:
  // One layer of ncol cells, 10 x 10, from 20 down to 10, convertible, WETDRY as given; or two
  // layers (the second from 10 down to 0, confined cells 3, 4 below cells 1, 2).
  void row(int ncol, const std::string& wetdry, const std::string& strt, const std::string& options, int nlay = 1) {
    register_model();
    // Step 2 of period 1 is what the expected listing lines repeat as STEP=2 PERIOD=1.
    set_step(2, 1, 1.0, 1.0, 1.0);
    make_grid(nlay, 1, ncol, 10.0, 10.0, nlay == 1 ? std::vector<double>{10.0} : std::vector<double>{10.0, 0.0}, 20.0);
    setup(options + npf_griddata(1, 1.0, "  WETDRY\n" + wetdry), strt);
  }
  // Gathers each conversion block of the listing: the line before the heading, the heading and the
  // entry lines under it. An empty result means that no cell changed.
  std::vector<std::string> conversions() {
    const auto all = listing();
    std::vector<std::string> out;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i].rfind(" CELL CONVERSIONS", 0) == 0) {
        // Takes the line before the heading, so the heading must not be the first line of the
        // listing.
        out.push_back(all[i - 1]);
        // The heading starts with a single blank and passes only through j == i; the lines after
        // it belong to the block as long as they start with four blanks.
        for (std::size_t j = i; j < all.size() && (j == i || all[j].rfind("    ", 0) == 0); ++j) out.push_back(all[j]);
      }
    }
    return out;
  }
  // One listing entry of 24 characters: the code right-aligned in 4 and the cell id in 20, so
  // "(1,1,2)" gets 13 blanks before it. A longer code or id would make the unsigned subtraction
  // wrap around.
  static std::string entry(const char* code, const std::string& id) {
    return std::string(4 - std::string(code).size(), ' ') + code + std::string(20 - id.size(), ' ') + id;
  }
};

// The neighbour exists only as the arguments hm (its head), ibdm (its ibound) and ihc (0 for a
// vertical connection, 1 for a horizontal one). The field head counts only when wets is true.
struct WetCase {
  const char* name;
  double wetdry;
  int ihc;
  double hm;
  int ibdm;
  double wetfct;
  int ihdwet;
  int kiter;
  int iwetit;
  bool wets;
  double head;  // of the wetted cell
};

class GwfNpfWetCell : public GwfNpfWetDry, public ::testing::WithParamInterface<WetCase> {};

// A dry cell with its bottom at 10 and the threshold |WETDRY| above it.
TEST_P(GwfNpfWetCell, WetsFromANeighbourAboveTheThreshold) {
  const WetCase& c = GetParam();
  row(2, "    CONSTANT " + std::to_string(c.wetdry) + "\n", "15.0", rewet_options(c.wetfct, c.iwetit, c.ihdwet));
  // row() leaves the cell active at 15, so it is made dry by hand, in both ibound and head.
  ibound(1) = 0;
  x(1) = DHDRY;
  // Starts at a value that is neither answer, so the call has to set the flag even when nothing is
  // wetted.
  int flag = -1;
  npf->npf_rewet_exchange_cell(c.kiter, 1, c.hm, c.ibdm, c.ihc, x, flag);
  EXPECT_EQ(flag, c.wets ? 1 : 0);
  // 30000 marks a cell wetted during the current pass; it is not yet the ordinary active value 1.
  EXPECT_EQ(ibound(1), c.wets ? 30000 : 0);
  EXPECT_DOUBLE_EQ(x(1), c.wets ? c.head : DHDRY);
}

// With IHDWET 0 the new head is bottom + WETFCT * (hm - bottom), so hm 11 and factor 0.5 give 10 +
// 0.5 * 1 = 10.5. With IHDWET 1 the threshold replaces the head difference: 10 + 0.5 * 0.5 =
// 10.25. A head equal to the threshold wets. A negative WETDRY shuts out horizontal neighbours and
// zero shuts out all. Wetting is tried only when kiter is a multiple of iwetit, which includes 0:
// with iwetit 2, iteration 3 is passed over and 4 is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, GwfNpfWetCell,
    ::testing::Values(WetCase{"negative_threshold_horizontal", -0.5, 1, 12.0, 1, 1.0, 0, 1, 1, false, 0.0},
                      WetCase{"negative_threshold_vertical", -0.5, 0, 11.0, 1, 1.0, 0, 1, 1, true, 11.0},
                      WetCase{"own_threshold", -0.5, 0, 11.0, 1, 1.0, 1, 1, 1, true, 10.5},
                      WetCase{"half_factor", -0.5, 0, 11.0, 1, 0.5, 0, 1, 1, true, 10.5},
                      WetCase{"half_factor_own_threshold", -0.5, 0, 11.0, 1, 0.5, 1, 1, 1, true, 10.25},
                      WetCase{"below_threshold", -0.5, 0, 10.4, 1, 1.0, 0, 1, 1, false, 0.0},
                      WetCase{"at_threshold", 0.5, 1, 10.5, 1, 1.0, 0, 1, 1, true, 10.5},
                      WetCase{"positive_threshold_horizontal", 0.5, 1, 12.0, 1, 1.0, 0, 1, 1, true, 12.0},
                      WetCase{"constant_head_neighbour", 0.5, 1, 12.0, -1, 1.0, 0, 1, 1, false, 0.0},
                      WetCase{"neighbour_wetted_in_the_pass", 0.5, 1, 12.0, 30000, 1.0, 0, 1, 1, true, 12.0},
                      WetCase{"never_wetted", 0.0, 0, 12.0, 1, 1.0, 0, 1, 1, false, 0.0},
                      WetCase{"odd_iteration_every_second", 0.5, 1, 12.0, 1, 1.0, 0, 3, 2, false, 0.0},
                      WetCase{"even_iteration_every_second", 0.5, 1, 12.0, 1, 1.0, 0, 4, 2, true, 12.0},
                      WetCase{"preparation_every_second", 0.5, 1, 12.0, 1, 1.0, 0, 0, 2, true, 12.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GwfNpfWetDry, ActiveCellIsNotWetted) {
  row(2, "    CONSTANT 0.5\n", "15.0", rewet_options(1.0, 1, 0));
  int flag = -1;
  // A neighbour at 18 is well above the threshold 10.5, so only the cell's own active state keeps
  // it from being wetted.
  npf->npf_rewet_exchange_cell(1, 1, 18.0, 1, 1, x, flag);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(x(1), 15.0);
  EXPECT_EQ(ibound(1), 1);
}

TEST_F(GwfNpfWetDry, CellWettedInThePassWetsTheNextOne) {
  row(3, "    CONSTANT 0.5\n", "15.0", rewet_options(0.5, 1, 0));
  // Cell 3 touches only cell 2, which is dry as well, so it can become wet only if a cell wetted
  // earlier in the same pass counts as a source.
  ibound(2) = ibound(3) = 0;
  x(1) = 14.0;
  x(2) = x(3) = DHDRY;
  npf->npf_rewet_check(1, x);
  // At the end of the pass the cells wetted in it carry the ordinary value 1, not the mark 30000.
  EXPECT_EQ(std::vector<int>(ibound.begin(), ibound.end()), (std::vector<int>{1, 1, 1}));
  EXPECT_DOUBLE_EQ(x(2), 12.0);  // 10 + 0.5 * (14 - 10)
  EXPECT_DOUBLE_EQ(x(3), 11.0);  // 10 + 0.5 * (12 - 10)
  EXPECT_EQ(conversions(),
            (std::vector<std::string>{" ", " CELL CONVERSIONS FOR ITER.=1  STEP=2  PERIOD=1   (NODE or LRC)",
                                      "    " + entry("WET", "(1,1,2)") + entry("WET", "(1,1,3)")}));
}

TEST_F(GwfNpfWetDry, CellAtItsBottomGoesDryAndAPassWithoutChangesWritesNothing) {
  row(2, "    CONSTANT 0.5\n", "15.0", rewet_options(1.0, 1, 0));
  const auto before = listing().size();
  // Both cells stand at 15, above their bottom, so nothing converts and not even the heading is
  // written.
  npf->npf_rewet_check(1, x);
  EXPECT_EQ(listing().size(), before);
  // A head equal to the bottom leaves no saturated thickness and counts as dry.
  x(2) = 10.0;
  npf->npf_rewet_check(2, x);
  // Cell 1 at 15 is above the threshold 10.5, yet the cell that has just dried is not wetted again
  // in the same pass.
  EXPECT_EQ(ibound(2), 0);
  EXPECT_EQ(x(2), *npf->hdry);
  EXPECT_EQ(conversions(),
            (std::vector<std::string>{" ", " CELL CONVERSIONS FOR ITER.=2  STEP=2  PERIOD=1   (NODE or LRC)",
                                      "    " + entry("DRY", "(1,1,2)")}));
}

TEST_F(GwfNpfWetDry, SixConversionsFillALineOfFiveAndStartAnother) {
  row(6, "    CONSTANT 0.5\n", "15.0", rewet_options(1.0, 1, 0));
  // Every head lies below the bottom at 10, so all six cells dry and none is left to wet another.
  for (int n = 1; n <= 6; ++n) x(n) = 9.0;
  npf->npf_rewet_check(3, x);
  // The four blanks open each line of entries once; five entries of 24 characters follow.
  std::string full = "    ";
  for (int n = 1; n <= 5; ++n) full += entry("DRY", "(1,1," + std::to_string(n) + ")");
  EXPECT_EQ(conversions(),
            (std::vector<std::string>{" ", " CELL CONVERSIONS FOR ITER.=3  STEP=2  PERIOD=1   (NODE or LRC)", full,
                                      "    " + entry("DRY", "(1,1,6)")}));
}

TEST_F(GwfNpfWetDry, CellDriesAndIsWettedAgainInTheIterationsAllowed) {
  // Two layers: cell 2 convertible above confined cell 4; wetted from below only every second
  // iteration.
  register_model();
  set_step(1, 1, 1.0, 1.0, 1.0);
  make_grid(2, 1, 2, 10.0, 10.0, {10.0, 0.0}, 20.0);
  // WETDRY -1 lets only the cell below wet cell 2, so its neighbour at 15 in the same layer has no
  // effect. The threshold is 10 + 1 = 11.
  setup(rewet_options(1.0, 2, 0) +
            "BEGIN GRIDDATA\n  ICELLTYPE LAYERED\n    CONSTANT 1\n    CONSTANT 0\n  K\n"
            "    CONSTANT 1.0\n  WETDRY\n    CONSTANT -1.0\nEND GRIDDATA\n",
        "15.0");
  // Half a unit below the bottom, so the first pass dries the cell.
  x(2) = 9.5;
  npf->npf_cf(1, nodes(), x);
  EXPECT_EQ(ibound(2), 0);
  EXPECT_EQ(x(2), DHDRY);
  EXPECT_EQ(npf->sat(2), 0.0);
  x(4) = 12.0;  // above the threshold 11
  // 3 is not a multiple of IWETIT 2, so the cell stays dry although the head below is high enough.
  npf->npf_cf(3, nodes(), x);
  EXPECT_EQ(ibound(2), 0);
  npf->npf_cf(4, nodes(), x);
  EXPECT_EQ(ibound(2), 1);
  // 10 + 1.0 * (12 - 10) = 12, and the saturation follows from it in the same call: (12 - 10) /
  // (20 - 10) = 0.2.
  EXPECT_DOUBLE_EQ(x(2), 12.0);
  EXPECT_DOUBLE_EQ(npf->sat(2), 0.2);
  EXPECT_EQ(
      conversions(),
      (std::vector<std::string>{
          " ", " CELL CONVERSIONS FOR ITER.=1  STEP=1  PERIOD=1   (NODE or LRC)", "    " + entry("DRY", "(1,1,2)"), " ",
          " CELL CONVERSIONS FOR ITER.=4  STEP=1  PERIOD=1   (NODE or LRC)", "    " + entry("WET", "(1,1,2)")}));
}

TEST_F(GwfNpfWetDry, DryWettableCellsStartEachStepFromTheirBottom) {
  row(3, "    INTERNAL\n      0.5 0.0 0.5\n", "15.0", rewet_options(1.0, 1, 0));
  ibound(1) = ibound(2) = 0;
  std::vector<double> old = {7.0, 7.0, 7.0};
  // A 1-based view of the vector's own storage, so what npf_ad writes through xold shows up in
  // old.
  Array1<double> xold(old.data(), 3);
  // Neither 3 nor the old head 7 equals the bottom 10 or DHDRY, so any write by npf_ad can be told
  // apart.
  x(1) = x(2) = 3.0;
  npf->npf_ad(3, xold, x, 0);
  EXPECT_EQ(old, (std::vector<double>{10.0, 7.0, 7.0}));
  EXPECT_EQ(x(1), DHDRY);
  EXPECT_EQ(x(2), 3.0);   // not wettable
  EXPECT_EQ(x(3), 15.0);  // active
}

TEST_F(GwfNpfWetDry, WithoutRewetTheAdvanceChangesNothing) {
  register_model();
  make_grid(1, 1, 2, 10.0, 10.0, {10.0}, 20.0);
  setup(npf_griddata(1, 1.0), "15.0");
  ibound(1) = 0;
  std::vector<double> old = {7.0, 7.0};
  Array1<double> xold(old.data(), 2);
  npf->npf_ad(2, xold, x, 0);
  EXPECT_EQ(old, (std::vector<double>{7.0, 7.0}));
  EXPECT_EQ(x(1), 15.0);
}

TEST_F(GwfNpfWetDry, ConstantHeadCellBelowItsBottomEndsTheRun) {
  row(2, "    CONSTANT 0.5\n", "15.0", rewet_options(1.0, 1, 0));
  ibound(1) = -1;
  x(1) = 9.0;
  // A constant-head cell may not be dried like others: the pass ends the run with status 2.
  EXPECT_EQ(stop_status([&] { npf->npf_rewet_check(5, x); }), 2);
  // The head 9 stands as the top because it is below the cell's top of 20; 9 - 10 gives the
  // thickness -1.
  EXPECT_EQ(errors(),
            (std::vector<std::string>{"CONSTANT-HEAD CELL WENT DRY -- SIMULATION ABORTED",
                                      " Top elevation, bottom elevation, thickness:   9.0000       10.000      -1.0000",
                                      " CELLID=(1,1,1) ITERATION=5 TIME STEP=2 STRESS PERIOD=1"}));
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.npf")});
}

TEST_F(GwfNpfWetDry, ConvertibleCellWithItsBottomAboveItsTopEndsTheRun) {
  row(2, "    CONSTANT 0.5\n", "15.0", rewet_options(1.0, 1, 0));
  // Changed after the input was read, so the pass itself has to find the bottom at 25 above the
  // top at 20.
  dis->bot(2) = 25.0;
  EXPECT_EQ(stop_status([&] { npf->npf_rewet_check(1, x); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{" Negative cell thickness at (layer,row,col) (1,1,2)",
                                                " Top elevation, bottom elevation:   20.000       25.000"}));
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.npf")});
}

TEST_F(GwfNpfWetDry, StartingHeadBelowTheBottomIsDryBeforeTheFirstStep) {
  row(2, "    CONSTANT 0.5\n", "    INTERNAL\n      15.0 8.0\n", rewet_options(1.0, 1, 0));
  // No npf method is called here after row(): setup alone dries the cell, which the listing
  // reports as iteration 0.
  EXPECT_EQ(ibound(2), 0);
  EXPECT_EQ(x(2), DHDRY);
  // Unlike drying in npf_cf, which leaves a saturation of 0, this early drying leaves it at 1.
  EXPECT_EQ(npf->sat(2), 1.0);
  EXPECT_EQ(conversions(),
            (std::vector<std::string>{" ", " CELL CONVERSIONS FOR ITER.=0  STEP=2  PERIOD=1   (NODE or LRC)",
                                      "    " + entry("DRY", "(1,1,2)")}));
}

}  // namespace
}  // namespace qv
