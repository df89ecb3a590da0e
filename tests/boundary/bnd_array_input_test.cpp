/*
 * Checks how areal input given as arrays reaches the cells of a model. The first tests call the
 * two cell-selection functions directly, on small grids with hand-written ibound values. The rest
 * drive the recharge package from input text: they make the grid, write any time-array series
 * files, make the package, then advance periods and steps and compare the stored rates. Cells have
 * an area of 100, so a recharge of 0.01 is expected as a rate of 1. Several tests turn on whether
 * rates and multipliers came as numbers or as a link to a series, since the two behave differently
 * when a later block omits them.
 */
#include "boundary/bnd_array_input.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "areal_fixture.hpp"
#include "boundary/rch.hpp"
#include "discretization/dis_fixture.hpp"

namespace qv {
namespace {

// A column of three layers (two columns of cells, one row); reduced node of layer k in column
// 1 is 2k - 1 without removed cells.
class HighestActiveCell : public test::DisFixture {
 protected:
  // Column 2 stays active throughout, so a search that strays sideways ends on a wrong node.
  // Column 1 takes nodes 1, 3 and 5, which are indexes 0, 2 and 4 of the store. The array is built
  // on the memory of store_, a member that outlives this call but is refilled by the next one, so
  // finish with one result before asking for another.
  Array1<int> ibound_of(const std::vector<int>& column1) {
    store_.assign(static_cast<std::size_t>(*dis->nodes), 1);
    for (std::size_t k = 0; k < column1.size(); ++k) store_[2 * k] = column1[k];
    return Array1<int>(store_.data(), static_cast<int>(store_.size()));
  }
  std::vector<int> store_;
};

TEST_F(HighestActiveCell, TableOfColumns) {
  read_dis(test::dis_file(3, 1, 2, test::constant_griddata(3)));
  struct Case {
    std::vector<int> ibound;  // layers 1..3 of column 1
    int top_layer;
    int expected_layer;
  };
  // Only 0 is passed over: -1 and 10000 end the search just as 1 does. For {0, -1, 1} from layer 1
  // the answer is layer 2, node 3. The search never looks above its start, so {1, 0, 1} from layer
  // 2 gives layer 3, and a column with nothing active ends at its lowest cell.
  const std::vector<Case> cases = {
      {{1, 1, 1}, 1, 1},     {{0, 1, 1}, 1, 2},     {{0, 0, 1}, 1, 3},  {{0, 0, 0}, 1, 3},
      {{0, -1, 1}, 1, 2},    {{1, 0, 1}, 1, 1},     {{1, 0, 1}, 2, 3},  {{-1, 0, 1}, 1, 1},
      {{10000, 1, 1}, 1, 1}, {{0, 10000, 1}, 1, 2}, {{0, 0, -3}, 1, 3}, {{1, 1, 0}, 3, 3},
  };
  for (const Case& c : cases) {
    const Array1<int> ib = ibound_of(c.ibound);
    EXPECT_EQ(bnd_highest_active_cell(*dis, ib, 2 * c.top_layer - 1), 2 * c.expected_layer - 1)
        << "ibound " << c.ibound[0] << " " << c.ibound[1] << " " << c.ibound[2] << " from layer " << c.top_layer;
  }
}

TEST_F(HighestActiveCell, ComesBackUpWhenTheUpperCellIsRewetted) {
  read_dis(test::dis_file(3, 1, 2, test::constant_griddata(3)));
  const Array1<int> ib = ibound_of({0, 1, 1});
  EXPECT_EQ(bnd_highest_active_cell(*dis, ib, 1), 3);
  // The second search starts from node 1 again, not from node 3 found before. As the search goes
  // downwards only, a caller that kept the found node as its new start could not return to a
  // rewetted cell.
  ib(1) = 1;
  EXPECT_EQ(bnd_highest_active_cell(*dis, ib, 1), 1);
}

TEST_F(HighestActiveCell, SearchPassesThroughARemovedPassThroughCell) {
  // Layer 2 of column 1 is a pass-through cell: layer 1 connects straight to layer 3.
  read_dis(test::dis_file(3, 1, 2,
                          test::constant_griddata(3,
                                                  "  IDOMAIN LAYERED\n    CONSTANT 1\n    INTERNAL\n"
                                                  "      -1 1\n    CONSTANT 1\n")));
  // The cell with IDOMAIN -1 gets no reduced node, so 5 of the 6 cells remain and nodes of one
  // column are no longer 2 apart.
  ASSERT_EQ(*dis->nodes, 5);
  store_ = {0, 1, 1, 1, 1};  // reduced nodes: (1,1) (1,2) (2,2) (3,1) (3,2)
  const Array1<int> ib(store_.data(), 5);
  // Node 4 is layer 3 of column 1. Stepping down by the two cells of a layer would give node 3,
  // which lies in column 2.
  EXPECT_EQ(bnd_highest_active_cell(*dis, ib, 1), 4);
}

// The row for 9999 shows that 10000 is refused as an exact value, not as a limit. The values -1
// and 10000 end the search for the highest active cell and yet take no flux, so the flux there is
// not handed to a deeper cell.
TEST(TakesArealFlux, OnlyActiveCellsNotUnderALake) {
  for (auto [ib, takes] : std::vector<std::pair<int, bool>>{
           {1, true}, {2, true}, {0, false}, {-1, false}, {-7, false}, {10000, false}, {9999, true}}) {
    EXPECT_EQ(bnd_takes_areal_flux(ib), takes) << ib;
  }
}

// ---- array input through the recharge package ----

class ArrayInput : public test::ArealFixture {
 protected:
  // A TAS6 file of one array per time (values per cell position of a layer); the last time must
  // lie beyond the steps that use the series.
  void write_tas(const std::string& file, const std::string& name,
                 const std::vector<std::pair<double, std::string>>& blocks) {
    // STEPWISE holds an array from its time until the next block. The zeros that close most of the
    // series below therefore mark the end of the data and should not show up in a rate.
    std::string s = "BEGIN ATTRIBUTES\n  NAME " + name + "\n  METHOD STEPWISE\nEND ATTRIBUTES\n";
    for (const auto& [t, values] : blocks)
      s += "BEGIN TIME " + std::to_string(t) + "\n  INTERNAL\n    " + values + "\nEND TIME\n";
    dir.write(file, s);
  }
  // Both arguments are pasted in as they are, so a non-empty one has to end with a newline or the
  // next keyword would join its last line.
  static std::string rch_file(const std::string& options, const std::string& periods) {
    return "BEGIN OPTIONS\n  READASARRAYS\n" + options + "END OPTIONS\n" + periods;
  }
};

TEST_F(ArrayInput, DefaultListSkipsRemovedTopCellsWhateverLiesBelow) {
  grid(2, 1, 3, "  IDOMAIN LAYERED\n    INTERNAL\n      0 1 1\n    CONSTANT 1\n");
  make(rch_cr, rch_file("", "BEGIN PERIOD 1\n  RECHARGE\n    INTERNAL\n      0.01 0.02 0.03\nEND PERIOD\n"));
  // Reduced nodes: layer 1 positions 2, 3 are 1, 2; layer 2 positions 1..3 are 3..5.
  EXPECT_EQ(nodelist(), (std::vector<int>{1, 2}));
  EXPECT_EQ(*as<RchType>().ini_flag, 1);
  begin_period(1);
  // Values keep their positions: 0.02 and 0.03 times 100, while the 0.01 of the removed position
  // is dropped.
  EXPECT_TRUE(test::near(std::vector<double>{2.0, 3.0}, column(1), 1e-15, 1e-12));
}

TEST_F(ArrayInput, TimeArraySeriesDrivesTheRatesStepByStep) {
  grid(1, 1, 3);
  write_tas("rch.tas", "rates", {{0.0, "0.01 0.02 0.03"}, {2.0, "0.04 0.05 0.06"}, {10.0, "0 0 0"}});
  make(rch_cr, rch_file("  TAS6 FILEIN rch.tas\n", "BEGIN PERIOD 1\n  RECHARGE TIMEARRAYSERIES rates\nEND PERIOD\n"));
  begin_period(1);
  EXPECT_TRUE(test::near(std::vector<double>{1.0, 2.0, 3.0}, column(1), 1e-15, 1e-12));
  fill();
  EXPECT_TRUE(test::near(6.0, in_out().first, 1e-12, 1e-12));
  // The step from time 1 to 2 still lies in the first block of the series; the array given at time
  // 2 applies from the step of period 3.
  begin_period(2);  // no block: the link goes on
  EXPECT_TRUE(test::near(std::vector<double>{1.0, 2.0, 3.0}, column(1), 1e-15, 1e-12));
  begin_period(3);
  EXPECT_TRUE(test::near(std::vector<double>{4.0, 5.0, 6.0}, column(1), 1e-15, 1e-12));
}

TEST_F(ArrayInput, TimeArraySeriesValuesFollowTheCellPositionsWhenTopCellsAreRemoved) {
  grid(1, 1, 3, "  IDOMAIN\n    INTERNAL\n      1 0 1\n");
  write_tas("rch.tas", "rates", {{0.0, "0.01 0.02 0.03"}, {10.0, "0 0 0"}});
  make(rch_cr, rch_file("  TAS6 FILEIN rch.tas\n", "BEGIN PERIOD 1\n  RECHARGE TIMEARRAYSERIES rates\nEND PERIOD\n"));
  // If values were taken by entry number, the second rate would be 2 instead of 3.
  begin_period(1);
  // Entries are positions 1 and 3: their own values, not those of positions 1 and 2.
  EXPECT_TRUE(test::near(std::vector<double>{1.0, 3.0}, column(1), 1e-15, 1e-12));
}

TEST_F(ArrayInput, LinkedRatesTimesTheMultiplierThenZeroWhenTheNextBlockOmitsThem) {
  grid(1, 1, 3);
  write_tas("rch.tas", "rates", {{0.0, "0.01 0.02 0.03"}, {10.0, "0 0 0"}});
  // The multiplier is the second auxiliary column, so it has to be found by its name and not by
  // being first.
  make(rch_cr, rch_file("  AUXILIARY other mult\n  AUXMULTNAME mult\n  TAS6 FILEIN rch.tas\n",
                        "BEGIN PERIOD 1\n  RECHARGE TIMEARRAYSERIES rates\n  MULT\n    INTERNAL\n      1 2 3\n"
                        "END PERIOD\nBEGIN PERIOD 2\n  MULT\n    CONSTANT 5\nEND PERIOD\n"));
  begin_period(1);
  // Rate, area and multiplier combine per cell: 0.02 x 100 x 2 = 4 and 0.03 x 100 x 3 = 9.
  EXPECT_TRUE(test::near(std::vector<double>{1.0, 4.0, 9.0}, column(1), 1e-15, 1e-12));
  // This block gives the multiplier but not the recharge. Linked rates then fall to 0, unlike
  // rates read as numbers, which the next test shows being kept.
  begin_period(2);
  EXPECT_EQ(column(1), (std::vector<double>{0.0, 0.0, 0.0}));
}

TEST_F(ArrayInput, ArrayRatesTimesTheMultiplierOnlyWhenTheRatesAreRead) {
  grid(1, 1, 2);
  make(rch_cr, rch_file("  AUXILIARY MULT\n  AUXMULTNAME MULT\n",
                        "BEGIN PERIOD 1\n  MULT\n    INTERNAL\n      2 3\n  RECHARGE\n    CONSTANT 0.01\nEND PERIOD\n"
                        "BEGIN PERIOD 2\n  MULT\n    CONSTANT 10\nEND PERIOD\n"));
  // The multiplier is applied when the rates are read: 0.01 x 100 x 2 = 2 and x 3 = 3.
  begin_period(1);
  EXPECT_TRUE(test::near(std::vector<double>{2.0, 3.0}, column(1), 1e-15, 1e-12));
  EXPECT_TRUE(listing_has("    THE RECHARGE ARRAY IS BEING MULTIPLED BY THE AUXILIARY ARRAY WITH THE NAME: MULT"));
  begin_period(2);  // only the multiplier: the stored rates stay
  EXPECT_TRUE(test::near(std::vector<double>{2.0, 3.0}, column(1), 1e-15, 1e-12));
  EXPECT_TRUE(warnings().empty());
}

TEST_F(ArrayInput, ArrayRatesFollowALinkedMultiplierStepByStepUntilRatesAreReadAgain) {
  grid(1, 1, 2);
  // Each step meets a different pair of values, so a rate scaled by the wrong step, or scaled
  // twice, shows up in the numbers.
  write_tas("mult.tas", "mults", {{0.0, "1 2"}, {1.0, "3 4"}, {2.0, "5 6"}, {3.0, "7 8"}, {10.0, "0 0"}});
  make(rch_cr, rch_file("  AUXILIARY MULT\n  AUXMULTNAME MULT\n  TAS6 FILEIN mult.tas\n",
                        "BEGIN PERIOD 1\n  RECHARGE\n    CONSTANT 0.01\n  MULT TIMEARRAYSERIES mults\nEND PERIOD\n"
                        "BEGIN PERIOD 2\n  MULT TIMEARRAYSERIES mults\nEND PERIOD\n"
                        "BEGIN PERIOD 3\n  MULT\n    INTERNAL\n      10 20\nEND PERIOD\n"));
  // 0.01 x area 100 = 1 per cell, times each step's multiplier; a step again is not compounded.
  begin_period(1);
  EXPECT_TRUE(test::near(std::vector<double>{1.0, 2.0}, column(1), 1e-15, 1e-12));
  EXPECT_TRUE(listing_has("    THE RECHARGE ARRAY IS BEING MULTIPLED BY THE AUXILIARY ARRAY WITH THE NAME: MULT"));
  // Repeating the step to time 1 has to scale the rates as read, not the product already stored;
  // otherwise the second cell would go from 2 to 4.
  step(1.0);
  EXPECT_TRUE(test::near(std::vector<double>{1.0, 2.0}, column(1), 1e-15, 1e-12));
  step(2.0);
  EXPECT_TRUE(test::near(std::vector<double>{3.0, 4.0}, column(1), 1e-15, 1e-12));
  fill();
  EXPECT_TRUE(test::near(7.0, in_out().first, 1e-12, 1e-12));
  // A block with only the multiplier, linked again: the rates as read go on following it.
  period(2);
  step(3.0);
  EXPECT_TRUE(test::near(std::vector<double>{5.0, 6.0}, column(1), 1e-15, 1e-12));
  // The multiplier as numbers: the rates as read times those numbers.
  period(3);
  // Had the link been kept, this step would give the 7 and 8 of the block at time 3.
  step(4.0);
  EXPECT_TRUE(test::near(std::vector<double>{10.0, 20.0}, column(1), 1e-15, 1e-12));
  EXPECT_TRUE(warnings().empty());
}

TEST_F(ArrayInput, ArrayRatesReadAgainWithANumberMultiplierNoLongerFollowTheSeries) {
  grid(1, 1, 2);
  // The second cell tells the outcomes apart in period 2: following the series would give 2 x 4 =
  // 8 there, the constant gives 2 x 3 = 6, and multiplying twice would give 18.
  write_tas("mult.tas", "mults", {{0.0, "1 2"}, {1.0, "3 4"}, {10.0, "0 0"}});
  make(rch_cr, rch_file("  AUXILIARY MULT\n  AUXMULTNAME MULT\n  TAS6 FILEIN mult.tas\n",
                        "BEGIN PERIOD 1\n  RECHARGE\n    CONSTANT 0.01\n  MULT TIMEARRAYSERIES mults\nEND PERIOD\n"
                        "BEGIN PERIOD 2\n  RECHARGE\n    CONSTANT 0.02\n  MULT\n    CONSTANT 3\nEND PERIOD\n"));
  begin_period(1);
  EXPECT_TRUE(test::near(std::vector<double>{1.0, 2.0}, column(1), 1e-15, 1e-12));
  begin_period(2);  // multiplied once, at read
  EXPECT_TRUE(test::near(std::vector<double>{6.0, 6.0}, column(1), 1e-15, 1e-12));
  // A further step within the period must leave the product alone, now that no series drives the
  // multiplier.
  step(3.0);
  EXPECT_TRUE(test::near(std::vector<double>{6.0, 6.0}, column(1), 1e-15, 1e-12));
}

TEST_F(ArrayInput, MultiplierNeverGivenZeroesTheRatesWithAWarning) {
  grid(1, 1, 2);
  make(
      rch_cr,
      rch_file("  AUXILIARY MULT\n  AUXMULTNAME MULT\n", "BEGIN PERIOD 1\n  RECHARGE\n    CONSTANT 0.01\nEND PERIOD\n"),
      "mult.rch");
  // A multiplier that is named but never given counts as 0, so the recharge of 0.01 is lost; the
  // single warning is what tells the user.
  begin_period(1);
  EXPECT_EQ(column(1), (std::vector<double>{0.0, 0.0}));
  const auto w = warnings();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_NE(w[0].find("MULT"), std::string::npos) << w[0];
  EXPECT_NE(w[0].find("stress period 1"), std::string::npos) << w[0];
  EXPECT_NE(w[0].find("mult.rch"), std::string::npos) << w[0];
}

// A multiplier column that followed a time-array series is 0 once a block no longer names it:
// the rates it scales in that period are 0, with a warning naming the variable, the period and
// the file; where the multiplier is given again, or was never a series, nothing is said.
TEST_F(ArrayInput, SeriesMultiplierNotNamedAgainZeroesTheRatesWithAWarning) {
  struct Case {
    const char* what;
    std::string period1, period2;
    std::vector<double> rates;  // in period 2, at time 2 (multiplier series 3, 4)
    bool warned;
  };
  const std::string numbers1 = "  RECHARGE\n    CONSTANT 0.01\n";
  const std::string linked_rates = "  RECHARGE TIMEARRAYSERIES rates\n";
  const std::string linked_mult = "  MULT TIMEARRAYSERIES mults\n";
  const std::string numbers2 = "  RECHARGE\n    CONSTANT 0.02\n";
  const std::string other = "  OTHER\n    CONSTANT 1\n";
  // Period 2 is checked at time 2, where the series gives 3 and 4. Recharge of 0.02 is 2 per cell,
  // hence 6 and 8 with the multiplier linked again, and 2 and 4 with the numbers 1 and 2 kept from
  // period 1. In the last case the rates are 0 because their own link was dropped, not because of
  // the multiplier, so no warning is due.
  const std::vector<Case> cases = {
      {"rates as numbers", numbers1 + linked_mult, numbers2, {0.0, 0.0}, true},
      {"rates linked", linked_rates + linked_mult, linked_rates, {0.0, 0.0}, true},
      {"earlier rates following the multiplier", numbers1 + linked_mult, other, {0.0, 0.0}, true},
      {"multiplier linked again", numbers1 + linked_mult, numbers2 + linked_mult, {6.0, 8.0}, false},
      {"multiplier as numbers kept", numbers1 + "  MULT\n    INTERNAL\n      1 2\n", numbers2, {2.0, 4.0}, false},
      {"multiplier as numbers after a linked one",
       numbers1 + linked_mult,
       "  MULT\n    CONSTANT 5\n",
       {5.0, 5.0},
       false},
      {"linked rates dropped, multiplier as numbers",
       linked_rates + "  MULT\n    CONSTANT 2\n",
       other,
       {0.0, 0.0},
       false},
  };
  grid(1, 1, 2);
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Files of their own: the package's stay open until the end of the run.
    const std::string n = std::to_string(++k);
    write_tas("rates" + n + ".tas", "rates", {{0.0, "0.01 0.01"}, {10.0, "0 0"}});
    write_tas("mults" + n + ".tas", "mults", {{0.0, "1 2"}, {1.0, "3 4"}, {10.0, "0 0"}});
    // Warnings pile up over the cases, so the count taken here separates those of this case from
    // earlier ones.
    const std::size_t before = warnings().size();
    make(rch_cr,
         rch_file("  AUXILIARY other mult\n  AUXMULTNAME mult\n  TAS6 FILEIN rates" + n + ".tas\n  TAS6 FILEIN mults" +
                      n + ".tas\n",
                  "BEGIN PERIOD 1\n" + c.period1 + "END PERIOD\nBEGIN PERIOD 2\n" + c.period2 + "END PERIOD\n"),
         "zero" + n + ".rch");
    begin_period(1);
    // Period 1 names the multiplier in each case, so nothing may be reported yet.
    EXPECT_EQ(warnings().size(), before);
    period(2);
    step(2.0);
    EXPECT_TRUE(test::near(c.rates, column(1), 1e-15, 1e-12));
    auto w = warnings();
    w.erase(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(before));
    if (c.warned) {
      EXPECT_EQ(w.size(), 1u);
      // EXPECT_EQ lets the test go on after a mismatch, so the list may be empty here.
      if (!w.empty()) {
        EXPECT_EQ(w[0],
                  "The auxiliary multiplier MULT of the RCH package (RCH-1) followed a time-array series that stress "
                  "period 2 does not name again: every rate of stress period 2 is multiplied by 0, in file 'zero" +
                      n + ".rch'.");
      }
    } else {
      // The message after << is evaluated only when the check fails, so w[0] is not touched on an
      // empty list.
      EXPECT_TRUE(w.empty()) << w[0];
    }
    // The grid is made once for the whole table, so the package has to be released before the next
    // case makes its own on it.
    drop_package();
  }
}

TEST_F(ArrayInput, AuxiliaryArrayLinkedToASeries) {
  grid(1, 1, 2);
  write_tas("aux.tas", "conc", {{0.0, "7 8"}, {10.0, "0 0"}});
  make(rch_cr, rch_file("  AUXILIARY CONC\n  TAS6 FILEIN aux.tas\n",
                        "BEGIN PERIOD 1\n  CONC TIMEARRAYSERIES conc\n  RECHARGE\n    CONSTANT 0.01\nEND PERIOD\n"));
  begin_period(1);
  // The series array is stored by entry, 7 for the first and 8 for the second. The column is not
  // named as a multiplier, so the recharge stays at 1 per cell.
  EXPECT_EQ(pkg->auxvar(1, 1), 7.0);  // no area: auxiliary values are not fluxes
  EXPECT_EQ(pkg->auxvar(1, 2), 8.0);
  EXPECT_TRUE(test::near(std::vector<double>{1.0, 1.0}, column(1), 1e-15, 1e-12));
}

TEST_F(ArrayInput, UnknownSeriesStopsTheRun) {
  grid(1, 1, 2);
  write_tas("rch.tas", "rates", {{0.0, "1 2"}});
  make(rch_cr, rch_file("  TAS6 FILEIN rch.tas\n", "BEGIN PERIOD 1\n  RECHARGE TIMEARRAYSERIES other\nEND PERIOD\n"));
  // Making the package succeeds, since the series name is looked up later, within the period. The
  // error shows the name in upper case although the file has it in lower case.
  EXPECT_TRUE(stops_naming([&] { begin_period(1); }));
  EXPECT_TRUE(has_error("Error: Time-array series \"OTHER\" not found."));
}

}  // namespace
}  // namespace qv
