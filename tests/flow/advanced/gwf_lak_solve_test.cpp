/*
 * Solves lakes of one to three connections or none and checks their stages, rates and budget terms
 * against balances worked out by hand. A test sets the steady flag if it needs it, reads its input
 * with make_lak, opens a period and a step, and repeats fill until the stages rest. The budget
 * terms are read after flows() or lak_fill_budobj() has filled them, because until then they do
 * not hold the rates of the solved step. Flows are signed from the lake's side: gains are
 * positive, losses negative.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "flow/advanced/lak_fixture.hpp"
#include "simulation/sim_control.hpp"

namespace qv {
namespace {

using test::bnd_period;
using test::lak_block;
using test::lak_dims;

// A lake over cell (1, 1, 2) (top 10) that exchanges nothing with it (BEDLEAK 0).
const std::string kSealed = "  1 1 1 1 2 VERTICAL 0.0 0 0 0 0\n";

class LakSolve : public test::LakFixture {
 protected:
  void SetUp() override {
    LakFixture::SetUp();
    lake_grid();
  }
  void steady(bool ss) { *iss_ = ss ? 1 : 0; }
  // Outer iterations of one step until the stages stop changing.
  void solve_step(int iterations = 20) {
    for (int k = 0; k < iterations; ++k) fill();
  }
  // Adds up what lake n gains and loses over all terms, so a closed balance gives 0. The loop
  // stops at entry_count, not at the array's size, as entries past the count are not part of the
  // current budget.
  double term_sum(int n) {
    double s = 0.0;
    for (const auto& t : lak().budobj->terms) {
      for (int i = 0; i < t.entry_count; ++i) {
        if (t.source_ids[static_cast<std::size_t>(i)] == n) s += t.flows[static_cast<std::size_t>(i)];
      }
    }
    return s;
  }
  // The entry is a position in the term counted from 1, not a lake number. A missing term is
  // recorded as a failure, because the 0.0 returned would otherwise satisfy a test that expects no
  // flow.
  double term(const std::string& text, int entry = 1) {
    for (const auto& t : lak().budobj->terms) {
      if (trim(t.term_text) == text) return t.flows[static_cast<std::size_t>(entry - 1)];
    }
    ADD_FAILURE() << "no term " << text;
    return 0.0;
  }
};

struct OutletCase {
  const char* name;
  std::string outlet;
  double depth;
};

class LakOutletStage : public LakSolve, public ::testing::WithParamInterface<OutletCase> {};

// A steady lake fed by an inflow of 1 stands where its outlet discharges 1.
TEST_P(LakOutletStage, SteadyLakeStandsWhereTheOutletTakesTheInflow) {
  const OutletCase& c = GetParam();
  steady(true);
  // The start at 11.2 lies below both expected stages, so the lake has to rise to the answer and
  // cannot pass by standing still.
  make_lak(lak_dims(1, 1) + lak_block("PACKAGEDATA", "  1 11.2 1\n") + lak_block("CONNECTIONDATA", kSealed) +
           lak_block("OUTLETS", "  1 1 0 " + c.outlet + "\n") + bnd_period(1, "  1 INFLOW 1.0\n"));
  period(1);
  step(1.0);
  solve_step();
  EXPECT_NEAR(lak().xnewpak(1), 11.0 + c.depth, 1e-5);
  EXPECT_NEAR(lak().simoutrate(1), -1.0, 1e-6);
  flows();
  EXPECT_EQ(term("STORAGE"), 0.0);
  EXPECT_NEAR(term("EXT-OUTFLOW"), -1.0, 1e-6);
  EXPECT_NEAR(term_sum(1), 0.0, 1e-6);
}

// The depths are above the invert of 11.0 and solve the outlet's equation for a discharge of 1.
// For Manning, with width 2, roughness 0.03 and slope 0.001: 2 * 0.639226^(5/3) * sqrt(0.001) /
// 0.03 = 1.0. A change to the invert, width, roughness or slope needs a new depth.
INSTANTIATE_TEST_SUITE_P(Cases, LakOutletStage,
                         ::testing::Values(OutletCase{"Weir", "WEIR 11.0 1.0 0.0 0.0", 0.675550},
                                           OutletCase{"Manning", "MANNING 11.0 2.0 0.03 0.001", 0.639226}),
                         [](const ::testing::TestParamInfo<OutletCase>& i) { return std::string(i.param.name); });

// A table of constant surface area 1000 from stage 10 to 20.
void write_flat_table(test::TempDir& dir) {
  // The columns are stage, volume and surface area, so the volume is 1000 * (stage - 10): a lake
  // at 12 holds 2000, the figure the tests below count on.
  dir.write("flat.tab",
            "BEGIN DIMENSIONS\n NROW 2\n NCOL 3\nEND DIMENSIONS\nBEGIN TABLE\n 10.0 0.0 1000.0\n 20.0 10000.0 1000.0\n"
            "END TABLE\n");
}

TEST_F(LakSolve, RainfallFillsATransientLakeStepByStep) {
  write_flat_table(dir);
  make_lak(lak_dims(1, 0, 1) + lak_block("PACKAGEDATA", "  1 12.0 1\n") + lak_block("CONNECTIONDATA", kSealed) +
           lak_block("TABLES", " 1 TAB6 FILEIN flat.tab\n") + bnd_period(1, "  1 RAINFALL 0.01\n"));
  period(1);
  // Rain of 0.01 on an area of 1000 brings 10 in a step of length 1 and lifts the stage by 0.01.
  // The storage term is -10, since water going into storage leaves the balance of flows. The next
  // step starts from the stage reached here.
  for (int k = 1; k <= 3; ++k) {
    step(k);
    solve_step();
    EXPECT_NEAR(lak().xnewpak(1), 12.0 + 0.01 * k, 1e-9);
    flows();
    EXPECT_NEAR(term("RAINFALL"), 10.0, 1e-9);
    EXPECT_NEAR(term("STORAGE"), -10.0, 1e-6);
    EXPECT_NEAR(term("STORAGE") + term("RAINFALL"), 0.0, 1e-6);
    EXPECT_NEAR(term_sum(1), 0.0, 1e-6);
    // The storage term carries the lake's volume.
    const auto& sto = lak().budobj->terms[7];
    // Position 7 holds for a package without outlets; an outlet from lake to lake puts
    // FLOW-JA-FACE first and moves the other terms up by one.
    EXPECT_EQ(trim(sto.term_text), "STORAGE");
    EXPECT_NEAR(sto.aux_values[0], 2000.0 + 10.0 * k, 1e-6);
  }
}

TEST_F(LakSolve, WithdrawalIsCutToTheWaterAvailable) {
  write_flat_table(dir);
  make_lak(lak_dims(1, 1, 1) + lak_block("PACKAGEDATA", "  1 12.0 1\n") + lak_block("CONNECTIONDATA", kSealed) +
           lak_block("TABLES", " 1 TAB6 FILEIN flat.tab\n") +
           lak_block("OUTLETS", "  1 1 0 SPECIFIED 10.0 1.0 0.0 0.0\n") +
           bnd_period(1, "  1 RAINFALL 0.001\n  1 WITHDRAWAL 1.0e6\n  1 EVAPORATION 0.01\n  1 RATE -5.0\n"));
  period(1);
  step(1.0);
  solve_step();
  // Everything the lake holds and receives (2000 stored, 1 of rain) goes to the withdrawal.
  EXPECT_NEAR(lak().withr(1), -2001.0, 1e-6);
  // The withdrawal is served before evaporation and the outlet. It takes all 2001, so the 0.01 of
  // evaporation and the outlet's rate of -5 get nothing, and the lake ends at its bottom of 10.
  EXPECT_EQ(lak().evap(1), 0.0);
  EXPECT_EQ(lak().simoutrate(1), 0.0);
  EXPECT_NEAR(lak().xnewpak(1), 10.0, 1e-5);
}

// Its balance closes at the bottom; no bisection lifts it towards the top.
// A SPECIFIED outlet takes what it asks or what its lake has left, whichever is less, and
// nothing once an earlier outlet (a weir above the bottom, which is not limited) took more than
// the lake had: a negative share would make it a source and send negative water on.
TEST_F(LakSolve, SpecifiedOutletTakesNoMoreThanIsLeftAndNeverGives) {
  make_lak(lak_dims(1, 1) + lak_block("PACKAGEDATA", "  1 11.0 1\n") + lak_block("CONNECTIONDATA", kSealed) +
           lak_block("OUTLETS", "  1 1 0 SPECIFIED 10.0 1.0 0.0 0.0\n") + bnd_period(1, "  1 RATE -5.0\n"));
  period(1);
  step(1.0);
  struct Share {
    double avail, rate;
  };
  // Rates out of the lake are negative, so the limit works on the size of the request: with 2.5
  // left, -5 becomes -2.5. With -3 left the result is 0, not a gain of 3.
  for (const Share& c : {Share{10.0, -5.0}, Share{5.0, -5.0}, Share{2.5, -2.5}, Share{0.0, 0.0}, Share{-3.0, 0.0}}) {
    EXPECT_EQ(lak().lak_outlet_rate(1, 11.0, c.avail), c.rate) << c.avail;
  }
}

TEST_F(LakSolve, DryLakeWithoutInflowStaysAtItsBottom) {
  make_lak(lak_dims(1) + lak_block("PACKAGEDATA", "  1 8.0 1\n") + lak_block("CONNECTIONDATA", kSealed) +
           bnd_period(1, ""));
  period(1);
  step(1.0);
  solve_step(3);
  // The starting stage of 8 lies below the bottom and is raised to 10. That lift brings no water,
  // so the storage term stays 0.
  EXPECT_EQ(lak().xnewpak(1), 10.0);
  flows();
  EXPECT_EQ(term("STORAGE"), 0.0);
}

TEST_F(LakSolve, SteadyLakeHasNoStorageAndUnlimitedWater) {
  steady(true);
  write_flat_table(dir);
  make_lak(lak_dims(1, 1, 1) + lak_block("PACKAGEDATA", "  1 12.0 1\n") + lak_block("CONNECTIONDATA", kSealed) +
           lak_block("TABLES", " 1 TAB6 FILEIN flat.tab\n") + lak_block("OUTLETS", "  1 1 0 WEIR 12.0 1.0 0 0\n") +
           bnd_period(1, "  1 WITHDRAWAL 50.0\n  1 INFLOW 60.0\n"));
  period(1);
  step(1.0);
  solve_step();
  flows();
  // The inflow of 60 covers the withdrawal of 50 in full, although a steady lake has no stored
  // water to draw on. The other 10 must leave over the weir, so the stage settles above its invert
  // of 12.
  EXPECT_EQ(lak().withr(1), -50.0);
  EXPECT_EQ(lak().qsto(1), 0.0);
  EXPECT_NEAR(lak().simoutrate(1), -10.0, 1e-6);
  EXPECT_NEAR(term_sum(1), 0.0, 1e-6);
}

// The water a lake has in a step: what it receives, and in a transient step also what it holds
// at the step's start over the step's length; a steady lake stores nothing to give.
class LakAvailable : public LakSolve, public ::testing::WithParamInterface<bool> {};

TEST_P(LakAvailable, OnlyATransientLakeCountsItsStoredVolume) {
  const bool ss = GetParam();
  steady(ss);
  write_flat_table(dir);
  make_lak(lak_dims(1, 0, 1) + lak_block("PACKAGEDATA", "  1 12.0 1\n") + lak_block("CONNECTIONDATA", kSealed) +
           lak_block("TABLES", " 1 TAB6 FILEIN flat.tab\n") + bnd_period(1, "  1 INFLOW 60.0\n"));
  period(1);
  step(2.0, 2.0);
  lak().xoldpak(1) = 12.0;
  double ra = 0.0, ro = 0.0, qinf = 0.0, ex = 0.0;
  // Stored volume counts as a rate over the step: 2000 held at stage 12 over a length of 2 gives
  // 1000, so the transient lake has 1060 and the steady one 60. The length of 2 matters, since
  // with 1 a missing division would go unnoticed.
  const double avail = lak().lak_calc_available(1, 12.0, ra, ro, qinf, ex);
  const double stored = lak().lak_calc_volume(1, 12.0);
  ASSERT_GT(stored, 0.0);
  EXPECT_EQ(qinf, 60.0);
  EXPECT_EQ(avail, ss ? 60.0 : 60.0 + stored / 2.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LakAvailable, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Steady" : "Transient"); });

TEST_F(LakSolve, ConstantStageLakeBalancesItsTermsAndItsOutlets) {
  write_flat_table(dir);
  make_lak(lak_dims(2, 1, 1) + lak_block("PACKAGEDATA", "  1 12.0 1\n  2 11.0 1\n") +
           lak_block("CONNECTIONDATA", "  1 1 1 1 1 VERTICAL 0.1 0 0 0 0\n  2 1 1 1 3 VERTICAL 0.0 0 0 0 0\n") +
           lak_block("TABLES", " 2 TAB6 FILEIN flat.tab\n") + lak_block("OUTLETS", "  1 1 2 WEIR 11.5 1.0 0 0\n") +
           bnd_period(1, "  1 STATUS CONSTANT\n  1 STAGE 12.5\n  1 RAINFALL 0.01\n"));
  period(1);
  step(1.0);
  solve_step();
  EXPECT_EQ(lak().xnewpak(1), 12.5);
  flows();
  // Checked again because flows() must leave a constant stage where it was; the STAGE setting of
  // 12.5 has replaced the 12.0 of PACKAGEDATA.
  EXPECT_EQ(lak().xnewpak(1), 12.5);
  EXPECT_LT(lak().simoutrate(1), 0.0);
  EXPECT_GT(lak().chterm(1), 0.0);
  // Its CONSTANT entry is minus the sum of its other terms, the outlet to lake 2 included.
  const double others = term("RAINFALL") + term("GWF") + lak().simoutrate(1);
  // The outlet's rate is added by hand because water sent to another lake is booked under
  // FLOW-JA-FACE, not EXT-OUTFLOW.
  EXPECT_NEAR(term("CONSTANT"), -others, 1e-9);
  // Lake 2 gains what lake 1's outlet gives it.
  EXPECT_NEAR(term_sum(2), 0.0, 1e-6);
  const auto& fja = lak().budobj->terms[0];
  EXPECT_EQ(fja.term_text, "    FLOW-JA-FACE");
  ASSERT_EQ(fja.entry_count, 2);
  // One link is stored twice, once from the side of each lake and with opposite signs. This is
  // what lets term_sum find lake 2's gain by its source id alone.
  EXPECT_EQ(fja.source_ids[0], 1);
  EXPECT_EQ(fja.target_ids[0], 2);
  EXPECT_EQ(fja.flows[0], lak().simoutrate(1));
  EXPECT_EQ(fja.flows[1], -lak().simoutrate(1));
  EXPECT_EQ(lak().budobj->terms.size(), 10u);
}

TEST_F(LakSolve, RetriedStepStartsFromTheStagesAtItsStart) {
  write_flat_table(dir);
  make_lak(lak_dims(1, 0, 1) + lak_block("PACKAGEDATA", "  1 12.0 1\n") + lak_block("CONNECTIONDATA", kSealed) +
           lak_block("TABLES", " 1 TAB6 FILEIN flat.tab\n") + bnd_period(1, "  1 RAINFALL 0.01\n"));
  period(1);
  step(1.0);
  solve_step();
  EXPECT_NEAR(lak().xnewpak(1), 12.01, 1e-9);
  // A nonzero retry count makes the next step go back to the stage of 12.0 at the start of the
  // failed one. Half the length then gives 12.0 + 0.01 * 0.5 = 12.005; going on from 12.01 would
  // give 12.015.
  simctl().retry_count = 1;
  step(1.0, 0.5);
  EXPECT_EQ(lak().xnewpak(1), 12.0);
  solve_step();
  EXPECT_NEAR(lak().xnewpak(1), 12.005, 1e-9);
  simctl().retry_count = 0;
}

TEST_F(LakSolve, VerticalConnectionsMarkTheCellsUnderLakeWater) {
  make_lak(lak_dims(2) + lak_block("PACKAGEDATA", "  1 12.0 1\n  2 9.0 1\n") +
           lak_block("CONNECTIONDATA", "  1 1 1 1 1 VERTICAL 0.1 0 0 0 0\n  2 1 1 1 2 VERTICAL 0.1 0 0 0 0\n") +
           bnd_period(1, ""));
  period(1);
  step(1.0);
  pkg->bnd_cf(true);
  // Lake 1 stands at 12, above its bottom of 10, so its cell is marked 10000. Lake 2 at 9 has no
  // water over its cell and leaves it at 1, and cell 3 has no lake. ibound_ counts from 0, while
  // hcof, rhs and diag count from 1.
  EXPECT_EQ(ibound_[0], 10000);
  EXPECT_EQ(ibound_[1], 1);
  EXPECT_EQ(ibound_[2], 1);
  // An inactive lake marks its cells whatever its stage, and its connections add nothing.
  lak().iboundpak(2) = 0;
  fill();
  EXPECT_EQ(ibound_[1], 10000);
  EXPECT_EQ(lak().hcof(2), 0.0);
  EXPECT_EQ(lak().rhs(2), 0.0);
  EXPECT_EQ(diag(2), 0.0);
  EXPECT_EQ(rhs(2), 0.0);
}

TEST_F(LakSolve, BudgetObjectTermsWithoutOutletsMoverOrAuxiliaries) {
  make_lak(lak_dims(1) + lak_block("PACKAGEDATA", "  1 12.0 1\n") +
           lak_block("CONNECTIONDATA", "  1 1 1 1 2 VERTICAL 0.1 0 0 0 0\n") + bnd_period(1, ""));
  const auto& t = lak().budobj->terms;
  ASSERT_EQ(t.size(), 9u);
  const char* texts[] = {"             GWF", "        RAINFALL", "     EVAPORATION",
                         "          RUNOFF", "      EXT-INFLOW", "      WITHDRAWAL",
                         "     EXT-OUTFLOW", "         STORAGE", "        CONSTANT"};
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(t[i].term_text, texts[i]);
  EXPECT_EQ(t[0].aux_names, std::vector<std::string>{"       FLOW-AREA"});
  EXPECT_TRUE(t[0].convert_id2);
  EXPECT_EQ(t[7].aux_names, std::vector<std::string>{"          VOLUME"});
  // The head is set below the lake's stage of 12 so that water runs from the lake to the aquifer
  // and the GWF flow comes out negative.
  x_[1] = 11.0;
  period(1);
  step(1.0);
  solve_step();
  flows();
  // The lake loses to the aquifer, through the cell's plan area.
  EXPECT_LT(t[0].flows[0], 0.0);
  EXPECT_EQ(t[0].aux_values[0], 100.0);
  EXPECT_EQ(t[0].target_ids[0], 2);
  EXPECT_NEAR(term_sum(1), 0.0, 1e-6);
}

TEST_F(LakSolve, MoverAndAuxiliariesAddTheirTerms) {
  make_lak(lak_block("OPTIONS", "  AUXILIARY temp salt\n  MOVER\n") + lak_dims(2, 1) +
           lak_block("PACKAGEDATA", "  1 12.0 1 20.0 1.5\n  2 12.0 0 10.0 0.5\n") +
           lak_block("CONNECTIONDATA", "  1 1 1 1 2 VERTICAL 0.1 0 0 0 0\n") +
           lak_block("OUTLETS", "  1 1 2 WEIR 11.0 1.0 0 0\n"));
  const auto& t = lak().budobj->terms;
  // Ten terms come with an outlet between lakes; the MOVER option adds two and the auxiliaries
  // share one more, whatever their number.
  ASSERT_EQ(t.size(), 13u);
  EXPECT_EQ(t[0].term_text, "    FLOW-JA-FACE");
  EXPECT_EQ(t[10].term_text, "        FROM-MVR");
  EXPECT_EQ(t[11].term_text, "          TO-MVR");
  EXPECT_FALSE(t[11].id1_sorted);
  EXPECT_EQ(t[12].term_text, "       AUXILIARY");
  EXPECT_EQ(t[12].aux_names.size(), 2u);
  // Each lake's entry of the AUXILIARY term carries that lake's values, in auxiliary order.
  period(1);
  step(1.0);
  solve_step();
  const double values[] = {4.0, 5.0, 6.0, 7.0};
  // The first index is the auxiliary, the second the lake: k = 1 sets auxiliary 2 of lake 1 to 5,
  // k = 2 sets auxiliary 1 of lake 2 to 6. The values differ from those in PACKAGEDATA and are set
  // after the solve, so the term must have read them from lauxvar just now.
  for (int k = 0; k < 4; ++k) lak().lauxvar(k % 2 + 1, k / 2 + 1) = values[k];
  lak().lak_fill_budobj();
  EXPECT_EQ(t[12].entry_count, 2);
  EXPECT_EQ(t[12].source_ids, (std::vector<int>{1, 2}));
  EXPECT_EQ(t[12].aux_values, (std::vector<double>{4.0, 5.0, 6.0, 7.0}));
}

TEST_F(LakSolve, PeriodInputErrors) {
  make_lak(lak_dims(3, 1) + lak_block("PACKAGEDATA", "  1 12.0 0\n  2 12.0 0\n  3 12.0 0\n") +
           lak_block("CONNECTIONDATA", "") + lak_block("OUTLETS", "  1 1 0 WEIR 11.0 1.0 0 0\n") +
           bnd_period(1,
                      "  3 RAINFALL -0.5\n  0 STATUS ACTIVE\n  2 INVERT 3.0\n  1 STATUS FULL\n  1 DEPTH 2\n"
                      "  1 AUXILIARY none 3.0\n  2 INFLOW 0.0\n"));
  // All rows are read before the stop, and the messages keep the order of the rows. An unknown
  // status or keyword gives two lines, the error and the list of valid words, so five bad rows
  // make seven messages. INVERT 2 fails although lake 2 exists, because its number counts outlets.
  // The AUXILIARY row is passed over without a message, as the package has no auxiliaries.
  EXPECT_EQ(stop_status([&] { period(1); }), 2);
  const auto e = errors();
  ASSERT_EQ(e.size(), 7u) << ::testing::PrintToString(e);
  EXPECT_EQ(e[0].rfind("Lake 3 was assigned a rainfall value of ", 0), 0u);
  EXPECT_NE(e[0].find("-0.5"), std::string::npos);
  EXPECT_EQ(e[0].substr(e[0].size() - 28), ". Rainfall must be positive.");
  EXPECT_EQ(e[1], "LAKENO 0 must be greater than 0 and less than or equal to 3.");
  EXPECT_EQ(e[2], "IOUTLET 2 must be greater than 0 and less than or equal to 1.");
  EXPECT_EQ(e[3], "Unknown LAK lak status keyword: FULL.");
  EXPECT_EQ(e[4], "KEYWORDS AFTER STATUS: CONSTANT, INACTIVE, ACTIVE.");
  EXPECT_EQ(e[5], "Unknown LAK lak data keyword: DEPTH.");
  EXPECT_EQ(e[6],
            "KEYWORDS OF THE PERIOD BLOCK: STATUS, STAGE, RAINFALL, EVAPORATION, RUNOFF, INFLOW, WITHDRAWAL, RATE, "
            "INVERT, WIDTH, ROUGH, SLOPE, AUXILIARY.");
  // The unknown word is kept as the lake's status text, but the lake stays active.
  EXPECT_EQ(lak().iboundpak(1), 1);
  EXPECT_EQ(lak().lakestatus[0], "FULL");
  EXPECT_EQ(unit_errors().back(), read_error_of("model.lak"));
}

// Under the Newton formulation the cell's row holds the tangent of the lake's exchange: the
// diagonal is its derivative in the head and diagonal * h - rhs the rate itself.
TEST_F(LakSolve, NewtonTermsAreTheTangentOfTheExchange) {
  *model_inewton = 1;
  // A constant stage of 12 over cell 2 (sealed), beside cell 1.
  make_lak(
      lak_dims(1) + lak_block("PACKAGEDATA", "  1 12.0 2\n") +
      lak_block("CONNECTIONDATA", "  1 1 1 1 1 HORIZONTAL 1.0 0 0 5 10\n" + std::string("  1 2") + kSealed.substr(5)) +
      bnd_period(1, "  1 STATUS CONSTANT\n  1 STAGE 12.0\n"));
  period(1);
  step(1.0);
  for (double h : {4.0, 7.5}) {
    x_[0] = h;
    for (int k = 0; k < 5; ++k) fill(true);
    const double s = lak().xnewpak(1);
    // The stage is held at s while the head moves, so the central difference gives the derivative
    // in the head alone. The exchange is negated to match the sign of diag * h - rhs. The sealed
    // second connection adds nothing to cell 1, so its row holds the horizontal connection's terms
    // alone.
    auto rate = [&](double head) { return -lak().lak_calc_conn_exchange(1, 1, s, head); };
    const double eps = 1.0e-6;
    const double slope = (rate(h + eps) - rate(h - eps)) / (2.0 * eps);
    EXPECT_NEAR(diag(1), slope, 1e-3 * std::abs(slope)) << h;
    EXPECT_NEAR(diag(1) * h - rhs(1), rate(h), 1e-6 * std::abs(rate(h))) << h;
  }
}

TEST_F(LakSolve, PackageWithoutLakesRunsThroughEveryPhase) {
  make_lak(lak_block("OPTIONS", "  PRINT_STAGE\n  STAGE FILEOUT none.stg\n") + lak_dims(0) +
           lak_block("PACKAGEDATA", "") + lak_block("CONNECTIONDATA", "") + bnd_period(1, ""));
  period(1);
  step(1.0);
  solve_step(2);
  flows();
  int icnvg = 1, ipak = 0;
  double dpak = 0.0;
  std::string cpak;
  // icnvg is 1 so that the check really runs over the empty set of lakes; with no largest change
  // to find, ipak keeps its 0. Stage output is switched on for the same reason, to write a record
  // and a table without entries.
  pkg->bnd_cc(1, 1, 1, icnvg, cpak, ipak, dpak);
  pkg->bnd_ot_dv(1, 1);
  pkg->bnd_ot_bdsummary(1, 1, LST);
  EXPECT_EQ(ipak, 0);
  EXPECT_EQ(lak().budobj->terms.size(), 9u);
}

TEST_F(LakSolve, PeriodsWithoutABlockReuseTheSettings) {
  make_lak(lak_block("OPTIONS", "  PRINT_INPUT\n") + lak_dims(1) + lak_block("PACKAGEDATA", "  1 12.0 1\n") +
           lak_block("CONNECTIONDATA", kSealed) + bnd_period(2, "  1 RUNOFF 3.0\n"));
  period(1);
  // The first block is for period 2, so period 1 has nothing to reuse but the defaults: runoff is
  // 0, yet nbound and bound are already filled. The runoff of 3 must not show before period 2
  // begins.
  EXPECT_TRUE(listing_has(" REUSING LAKS FROM LAST STRESS PERIOD"));
  EXPECT_EQ(lak().runoff(1), 0.0);
  EXPECT_EQ(*lak().nbound, 1);
  EXPECT_EQ(lak().bound(3, 1), 10.0);
  period(2);
  EXPECT_EQ(lak().runoff(1), 3.0);
  bool echoed = false;
  for (const auto& l : listing()) {
    if (l.find("LAK PACKAGE (LAK-1) DATA FOR PERIOD      2") != std::string::npos) echoed = true;
  }
  EXPECT_TRUE(echoed);
  EXPECT_EQ(*lak().check_attr, 1);
}

}  // namespace
}  // namespace qv
