/*
 * Runs two multi-aquifer wells through one time step and checks what the package reports
 * afterwards: budget terms, reduced rates, mover water, density terms and the head record. SetUp
 * builds a grid of two cells, two_wells makes the package and starts period 1, and solve_step
 * advances, iterates and computes the flows. Tests that need held cells set ibound_ to -1 after
 * two_wells and before the step, so the equations are built with those cells fixed at their head
 * of 5.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "flow/advanced/maw_fixture.hpp"
#include "utilities/unit_table.hpp"

namespace qv {
namespace {

using test::bnd_period;
using test::maw_block;
using test::maw_dims;

class MawOutput : public test::MawFixture {
 protected:
  void SetUp() override {
    MawFixture::SetUp();
    *tdis().NPER = 1;
    maw_grid(2);
  }
  // Two SPECIFIED wells of radius 0.5 (conductances 2 and 3) to cells 1 and 2.
  void two_wells(const std::string& period_lines, const std::string& options = "") {
    make_maw((options.empty() ? "" : maw_block("OPTIONS", options)) + maw_dims(2) +
             maw_block("PACKAGEDATA", "  1 0.5 0.0 5.0 SPECIFIED 1\n  2 0.5 0.0 5.0 SPECIFIED 1\n") +
             maw_block("CONNECTIONDATA", "  1 1 1 1 1 0 0 2.0 0\n  2 1 1 1 2 0 0 3.0 0\n") +
             bnd_period(1, period_lines));
    pattern();
    period(1);
  }
  void solve_step(double totim) {
    step(totim);
    iterate();
    iterate();
    flows();
  }
  // Entry k (1-based) of budget term t.
  double entry(int t, int k) { return maw().budobj->terms[static_cast<std::size_t>(t)].budterm_get_flow(k); }
};

TEST_F(MawOutput, BudgetTermsOfWellsWithoutFlowingWellsAndMover) {
  two_wells("  1 RATE -1.0\n");
  std::vector<std::string> texts;
  // The texts are right-aligned in 16 characters, so the expected names carry their leading
  // blanks.
  for (const auto& t : maw().budobj->terms) texts.push_back(t.term_text);
  EXPECT_EQ(texts,
            (std::vector<std::string>{"             GWF", "            RATE", "         STORAGE", "        CONSTANT"}));
}

TEST_F(MawOutput, ConstantHeadWellBalancesAndItsConnectionToAConstantCellCarriesWater) {
  two_wells("  1 RATE -1.0\n  2 STATUS CONSTANT\n  2 WELL_HEAD 8.0\n");
  ibound_[1] = -1;  // cell 2 is held at 5 as well
  solve_step(1.0);
  // Well 2 gives 3 (8 - 5) to its held cell: the well's balance sees it, the model budget not.
  EXPECT_NEAR(maw().qleak(2), -9.0, 1e-12);
  EXPECT_EQ(maw().simvals(2), 0.0);
  // The constant head also fills the well bore from 5 to 8.
  EXPECT_NEAR(maw().qsto(2), -3.0 * 3.141592653589793 * 0.25, 1e-12);
  // The constant term closes the well's balance: leakage of -9 and storage of -2.356 leave 9 +
  // 2.356 = 11.356 to be supplied.
  EXPECT_NEAR(maw().qconst(2), 9.0 - maw().qsto(2), 1e-12);
  for (int n = 1; n <= 2; ++n) {
    double sum = 0.0;
    // Terms 0 to 3 are GWF, RATE, STORAGE and CONSTANT. Each well has one connection, so entry n
    // of the GWF term also belongs to well n.
    for (int t = 0; t < 4; ++t) sum += entry(t, n);
    EXPECT_NEAR(sum, 0.0, 1e-10) << "well " << n;
  }
  // Well 1 pumps 1 from its cell and its storage.
  EXPECT_EQ(entry(1, 1), -1.0);
  EXPECT_NEAR(entry(0, 1) + entry(2, 1), 1.0, 1e-10);
  EXPECT_EQ(entry(3, 1), 0.0);
}

TEST_F(MawOutput, ReducedRatesAreWrittenOnlyForActiveWellsWhoseRateDiffers) {
  two_wells("  1 RATE -1.0\n  1 RATE_SCALING 4.0 2.0\n  2 RATE -2.0\n",
            "  MAW_FLOW_REDUCE_CSV FILEOUT red.csv\n  NO_WELL_STORAGE\n");
  ibound_[0] = ibound_[1] = -1;
  solve_step(1.0);
  pkg->bnd_bd_obs();
  unit_flush(*maw().ioutredflowcsv);
  const auto lines = test::split_lines(dir.read("red.csv"));
  // A header and one row: well 2 has no scaling, pumps its full -2 and gets no row.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "time,period,step,MAWnumber,rate-requested,rate-actual,maw-reduction");
  EXPECT_EQ(lines[1].rfind("1,1,1,1,-1,", 0), 0u) << lines[1];
  // The scaling ramp runs from 4 to 4 + 2 = 6 and the cell is held at 5, so the pumping well stays
  // below the top of the ramp and loses part of its rate.
  EXPECT_GT(maw().ratesim(1), -1.0);
  EXPECT_EQ(maw().ratesim(2), -2.0);
}

TEST_F(MawOutput, PumpedWaterSentToTheMoverIsSplitOutOfTheRate) {
  two_wells("  1 RATE -4.0\n", "  MOVER\n  NO_WELL_STORAGE\n");
  ibound_[0] = ibound_[1] = -1;
  step(1.0);
  iterate();
  EXPECT_EQ(maw().mover_buffers->qformvr(1), 4.0);
  // Set by hand between the iteration and flows, because flows splits the rate by what was taken:
  // -4 becomes -2.5 and -1.5.
  maw().mover_buffers->qtomvr(1) = 1.5;  // the mover takes 1.5 of the 4 offered
  flows();
  std::vector<std::string> texts;
  for (const auto& t : maw().budobj->terms) texts.push_back(t.term_text);
  ASSERT_EQ(texts.size(), 7u);
  EXPECT_EQ(texts[5], "     RATE-TO-MVR");
  EXPECT_NEAR(entry(1, 1), -2.5, 1e-12);
  EXPECT_NEAR(entry(5, 1), -1.5, 1e-12);
  EXPECT_NEAR(entry(1, 1) + entry(5, 1), maw().ratesim(1), 1e-12);
  EXPECT_EQ(entry(6, 1), 0.0);
}

TEST_F(MawOutput, DensityActivationSizesTheTermsPerConnection) {
  two_wells("  1 RATE -1.0\n");
  auto* user = dynamic_cast<BuyDensityTermsUser*>(pkg.get());
  ASSERT_NE(user, nullptr);
  user->buy_density_activate();
  EXPECT_EQ(*maw().idense, 1);
  // Two connections with three values each give 6.
  EXPECT_EQ(user->buy_density_terms().size(), 6);
  EXPECT_TRUE(listing_has(" DENSITY TERMS HAVE BEEN ACTIVATED FOR MAW PACKAGE: MAW-1"));
  // Without densities supplied yet the terms are those without density.
  ibound_[0] = ibound_[1] = -1;
  step(1.0);
  iterate();
  EXPECT_EQ(maw().hcof(1), -2.0);
}

TEST_F(MawOutput, HeadRecordMarksInactiveAndDryWells) {
  two_wells("  1 STATUS INACTIVE\n  2 RATE -1000.0\n", "  HEAD FILEOUT wells.hds\n");
  ibound_[0] = ibound_[1] = -1;
  solve_step(1.0);
  pkg->bnd_ot_dv(1, 0);
  EXPECT_EQ(maw().dbuff(1), 1.0e30);
  // With conductance 3, a rate of -1000 pulls the head far below the well bottom at 0; the record
  // then holds -1e30, while the inactive well holds +1e30.
  EXPECT_LT(maw().head(2), 0.0);
  EXPECT_EQ(maw().dbuff(2), -1.0e30);
}

}  // namespace
}  // namespace qv
