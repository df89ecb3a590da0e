/*
 * Checks the storage side of the CSUB package against balances worked by hand on a single cell.
 * Tests build a package from input text, then csub_ad sets or carries forward the state, csub_fc
 * evaluates stresses and interbeds at a trial head, and csub_cq turns the result into compaction,
 * storage and cell flow. That order matters, because csub_cq reports on what the last csub_fc left
 * behind. Delay beds are also solved directly, without the cell's equation, so that their exchange
 * can be compared with their storage change. The last suite forces compaction past what a bed can
 * lose and checks the stored errors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "flow/compaction/csub_fixture.hpp"
#include "simulation/sim_control.hpp"
#include "utilities/number_format.hpp"

namespace qv {
namespace {

using test::csub_file;

class CsubStorage : public test::CsubTest {
 protected:
  void TearDown() override {
    // The simulation control outlives a test, so a retry count left at 1 would make the next
    // test's advance behave as a repeat.
    simctl().retry_count = 0;
    CsubTest::TearDown();
  }
  // One time step of a single cell pumped at q (negative out): advance, fill, the cell's
  // equation solved exactly (the head-based terms are linear), flows.
  void step(Heads& h, double q, double delt) {
    *tdis().DELT = delt;
    // The head at the start of the step is copied before the solve overwrites h, since csub_fc and
    // csub_cq need both the old and the new head.
    const double hold = h.v[0];
    Heads old({hold});
    csub->csub_ad(1, h.a);
    clear_system();
    csub->csub_fc(1, old.a, h.a, 1, amat, idxglo, rhs);
    // The assembled equation is amat * h = rhs - q. Storage of 0.1 per unit head gives amat = -0.1
    // and, from head 100, rhs = -10, so q = -0.5 yields (-10 + 0.5) / -0.1 = 95.
    h.v[0] = (rhs(1) - q) / amat(1);
    csub->csub_fc(1, old.a, h.a, 1, amat, idxglo, rhs);  // stresses and interbed state at the result
    std::fill(flowja_view().begin(), flowja_view().end(), 0.0);
    csub->csub_cq(1, h.a, old.a, 0, flowja);
  }
  // A view of flowja's own storage, so filling it clears the array itself.
  std::span<double> flowja_view() { return {flowja.data(), static_cast<std::size_t>(flowja.size())}; }
  // A head-based no-delay interbed 1 thick (CI 1e-3, RCI 1e-4) with a preconsolidation head 2
  // below the initial head, in the cell of area 1 full at head 10.
  void nodelay_bed() {
    // CG_SKE_CR is 0, so the coarse material stores nothing and the cell's flow comes from the
    // interbed alone.
    make(csub_file("  HEAD_BASED\n  GAMMAW 0.0\n", "  NINTERBEDS 1\n",
                   "  1 1 1 1 NODELAY -2.0 1.0 1.0 1e-3 1e-4 0.3 0.0 0.0\n", "",
                   "  CG_SKE_CR\n    CONSTANT 0.0\n  CG_THETA\n    CONSTANT 0.3\n"));
    *model_iss = 0;
  }
};

// Area 100, thickness 10 and a specific storage of 1e-4 release 0.1 per unit of head, so pumping
// 0.5 lowers the head by 5 a step. The cell compacts by 0.5 / 100 = 0.005 each time. Heads run
// from 100 down to 85, well above the top at 10, so the cell stays full and the response linear.
TEST_F(CsubStorage, PumpedCellCompactsByTheVolumePumped) {
  grid(1, 1, 1, 10.0, 10.0, {10.0}, {0.0});
  make(csub_file("  HEAD_BASED\n  GAMMAW 0.0\n", "  NINTERBEDS 0\n", "", "",
                 "  CG_SKE_CR\n    CONSTANT 1e-4\n  CG_THETA\n    CONSTANT 0.3\n"));
  *model_iss = 0;
  Heads h({100.0});
  for (int s = 1; s <= 3; ++s) {
    step(h, -0.5, 1.0);
    EXPECT_NEAR(h.v[0], 100.0 - 5.0 * s, 1e-9);
    EXPECT_NEAR(csub->cg_stor(1), 0.5, 1e-12);
    EXPECT_NEAR(csub->cg_tcomp(1), 0.5 * s / 100.0, 1e-14);
    EXPECT_NEAR(flowja(1), 0.5, 1e-12);
  }
}

TEST_F(CsubStorage, NoDelayInterbedSplitsElasticAndInelasticCompaction) {
  nodelay_bed();
  Heads h({10.0});
  // The first advance sets the initial stresses and the preconsolidation stress, which csub_fc
  // then compares against.
  csub->csub_ad(1, h.a);
  EXPECT_DOUBLE_EQ(csub->pcs(1), csub->cg_es(1) + 2.0);
  Heads old({10.0}), now({7.0});  // a stress rise of 3 past a preconsolidation margin of 2
  csub->csub_fc(1, old.a, now.a, 1, amat, idxglo, rhs);
  EXPECT_EQ(csub->iconvert(1), 1);
  csub->csub_cq(1, now.a, old.a, 0, flowja);
  // The first 2 of stress use the elastic index and the remaining 1 the inelastic one: 2e-4 + 1e-3
  // = 1.2e-3 for a bed 1 thick. With area 1 and a step of 1 the storage terms have the same
  // numbers.
  EXPECT_NEAR(csub->comp(1), 1e-4 * 2.0 + 1e-3 * 1.0, 1e-15);
  EXPECT_NEAR(csub->tcompe(1), 1e-4 * 2.0, 1e-15);
  EXPECT_NEAR(csub->tcompi(1), 1e-3 * 1.0, 1e-15);
  EXPECT_NEAR(csub->storagee(1), 2e-4, 1e-15);
  EXPECT_NEAR(csub->storagei(1), 1e-3, 1e-15);
  EXPECT_NEAR(flowja(1), 1.2e-3, 1e-15);
}

// Head 8 raises the effective stress from 10 to exactly 12, the preconsolidation stress.
// Conversion needs a stress strictly above it, so the whole 2e-4 is elastic.
TEST_F(CsubStorage, EffectiveStressEqualToPreconsolidationStaysElastic) {
  nodelay_bed();
  Heads h({10.0});
  csub->csub_ad(1, h.a);
  Heads old({10.0}), now({8.0});
  csub->csub_fc(1, old.a, now.a, 1, amat, idxglo, rhs);
  EXPECT_EQ(csub->cg_es(1), csub->pcs(1));
  EXPECT_EQ(csub->iconvert(1), 0);
  csub->csub_cq(1, now.a, old.a, 0, flowja);
  EXPECT_NEAR(csub->comp(1), 2e-4, 1e-15);
  EXPECT_EQ(csub->storagei(1), 0.0);
}

TEST_F(CsubStorage, SteadyPeriodAddsNothingButRecomputesStresses) {
  make(csub_file("  PACKAGE_CONVERGENCE FILEOUT conv.csv\n", "  NINTERBEDS 0\n", "", "",
                 "  CG_SKE_CR\n    CONSTANT 1e-5\n  CG_THETA\n    CONSTANT 0.3\n  SGS\n    CONSTANT 2.0\n"));
  *model_iss = 1;
  Heads h({10.0});
  clear_system();
  csub->csub_fc(1, h.a, h.a, 1, amat, idxglo, rhs);
  EXPECT_EQ(amat(1), 0.0);
  EXPECT_EQ(rhs(1), 0.0);
  // Ten thick, saturated material of specific gravity 2 weighs 20, so the stresses are recomputed
  // although the equation gets nothing.
  EXPECT_EQ(csub->cg_gs(1), 20.0);
  std::string cpak;
  int ipak = 0, conv = 1;
  double dpak = 0.0;
  csub->csub_cc(1, 1, 1, conv, 1, h.a, h.a, cpak, ipak, dpak);
  // Text still held in the unit's buffer would not be seen by the read, so the unit is flushed
  // first.
  unit_flush(*csub->ipakcsv);
  EXPECT_EQ(dir.read("conv.csv"), "");
}

TEST_F(CsubStorage, RetriedStepStartsFromItsFirstAttempt) {
  nodelay_bed();
  Heads h({10.0});
  csub->csub_ad(1, h.a);
  Heads old({10.0}), now({5.0});
  csub->csub_fc(1, old.a, now.a, 1, amat, idxglo, rhs);
  csub->csub_cq(1, now.a, old.a, 0, flowja);
  // Head 5 takes the stress to 15, past 12. Without compaction at this point the zeros checked
  // after the retry would prove nothing.
  ASSERT_GT(csub->tcomp(1), 0.0);
  // The failed attempt left a higher stress; the repeat neither keeps its compaction nor raises
  // the preconsolidation stress to it.
  simctl().retry_count = 1;
  csub->csub_ad(1, old.a);
  EXPECT_DOUBLE_EQ(csub->pcs(1), 12.0);
  EXPECT_EQ(csub->tcomp(1), 0.0);
  EXPECT_EQ(csub->tcompi(1), 0.0);
  EXPECT_DOUBLE_EQ(csub->cg_es(1), 10.0);
}

class CsubDelay : public CsubStorage {
 protected:
  void SetUp() override {
    CsubStorage::SetUp();
    make(csub_file("  HEAD_BASED\n  GAMMAW 0.0\n  NDELAYCELLS 5\n", "  NINTERBEDS 1\n",
                   "  1 1 1 1 DELAY 0.0 2.0 1.0 1e-4 1e-4 0.3 1e-3 0.0\n", "",
                   "  CG_SKE_CR\n    CONSTANT 0.0\n  CG_THETA\n    CONSTANT 0.3\n"));
    *model_iss = 0;
    // This first advance also gives the delay cells their starting heads of 10, from which the
    // tests solve.
    Heads h({10.0});
    csub->csub_ad(1, h.a);
  }
};

// dbdhmax is the signed largest head change between one solve and the next. The first solve lowers
// heads from 10 towards 9, hence a negative value; repeating it at the same cell head leaves only
// rounding.
TEST_F(CsubDelay, UnchangedBedReportsNoOldChange) {
  csub->csub_delay_solve(1, 9.0);
  EXPECT_LT(csub->dbdhmax(1), -1e-3);
  csub->csub_delay_solve(1, 9.0);
  EXPECT_LT(std::abs(csub->dbdhmax(1)), 1e-12);
}

TEST_F(CsubDelay, NonFiniteHeadsAreAnError) {
  csub->csub_delay_solve(1, std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(has_error("Delay interbed 1 heads are not finite."));
}

TEST_F(CsubDelay, ExchangeMatchesStorageOfTheSolvedBed) {
  Heads old({10.0}), now({9.0});
  csub->csub_fc(1, old.a, now.a, 1, amat, idxglo, rhs);
  double c = 0.0, r = 0.0, stoe = 0.0, stoi = 0.0;
  csub->csub_delay_exchange(1, c, r);
  csub->csub_delay_storage_change(1, 9.0, stoe, stoi);
  // The exchange is linear in the cell head, c * h + r, and its negative is what the bed releases,
  // which must equal the bed's storage change.
  EXPECT_NEAR(-c * 9.0 - r, stoe + stoi, 1e-12);  // a step length of 1
  // Both indices of this bed are 1e-4, so nothing is counted as inelastic.
  EXPECT_EQ(stoi, 0.0);
  // Both faces drain: the bed is symmetric about its middle.
  EXPECT_NEAR(csub->dbh(1, 1), csub->dbh(5, 1), 1e-12);
}

TEST_F(CsubDelay, InactiveCellInterbedsReportNothing) {
  Heads old({10.0}), now({9.0});
  csub->csub_fc(1, old.a, now.a, 1, amat, idxglo, rhs);
  csub->csub_cq(1, now.a, old.a, 0, flowja);
  // Shows that the active cell did report storage, so the zeros below come from the second call
  // clearing old results.
  ASSERT_GT(csub->storagee(1), 0.0);
  ibound(1) = 0;
  std::fill(flowja_view().begin(), flowja_view().end(), 0.0);
  csub->csub_cq(1, now.a, old.a, 0, flowja);
  EXPECT_EQ(csub->storagee(1), 0.0);
  EXPECT_EQ(csub->storagei(1), 0.0);
  EXPECT_EQ(csub->dbflowtop(1), 0.0);
  EXPECT_EQ(flowja(1), 0.0);
}

// A bed of one delay cell drains through both faces into that cell, as its exchange counts.
TEST_F(CsubStorage, SingleDelayCellBedBalancesItsExchange) {
  make(csub_file("  HEAD_BASED\n  GAMMAW 0.0\n  NDELAYCELLS 1\n", "  NINTERBEDS 1\n",
                 "  1 1 1 1 DELAY 0.0 2.0 1.0 1e-4 1e-4 0.3 1e-3 0.0\n", "",
                 "  CG_SKE_CR\n    CONSTANT 0.0\n  CG_THETA\n    CONSTANT 0.3\n"));
  *model_iss = 0;
  Heads h({10.0});
  csub->csub_ad(1, h.a);
  csub->csub_delay_solve(1, 9.0);
  double c = 0.0, r = 0.0, stoe = 0.0, stoi = 0.0;
  csub->csub_delay_exchange(1, c, r);
  csub->csub_delay_storage_change(1, 9.0, stoe, stoi);
  EXPECT_NEAR(-c * 9.0 - r, stoe + stoi, 1e-14);  // a step length of 1
  // The bed's own storage holds its head strictly between the old head and the cell's new one
  // after a single step.
  EXPECT_LT(csub->dbh(1, 1), 10.0);
  EXPECT_GT(csub->dbh(1, 1), 9.0);
}

// A compaction beyond what a bed can lose leaves its thickness or its porosity not positive;
// each is an error naming the bed and the value, and a value still positive is none.
struct AdjustedCase {
  const char* bed;  // "cell", "no-delay" or "delay"
  double fraction;  // the compaction as a fraction of the bed's initial thickness
  bool thickness_error;
  bool theta_error;
};

class CsubAdjusted : public CsubStorage, public ::testing::WithParamInterface<AdjustedCase> {};

TEST_P(CsubAdjusted, NotPositiveThicknessOrPorosityNamesTheBed) {
  const AdjustedCase& c = GetParam();
  const std::string bed = c.bed;
  double b = 0.0, t = 0.0;
  std::string name;
  if (bed == "cell") {
    make(csub_file("  HEAD_BASED\n  GAMMAW 0.0\n", "  NINTERBEDS 0\n", "", "",
                   "  CG_SKE_CR\n    CONSTANT 1e-4\n  CG_THETA\n    CONSTANT 0.3\n"));
    // Compaction is set directly and only the update is called, so no solve has to reach such
    // strains.
    csub->cg_tcomp(1) = c.fraction * csub->cg_thickini(1);
    csub->csub_cg_update(1);
    b = csub->cg_thick(1);
    t = csub->cg_theta(1);
    name = "cell (1,1,1)";
  } else if (bed == "no-delay") {
    nodelay_bed();
    csub->tcomp(1) = c.fraction * csub->thickini(1);
    csub->csub_nodelay_update(1);
    b = csub->thick(1);
    t = csub->theta(1);
    name = "no-delay interbed 1";
  } else {
    make(csub_file("  HEAD_BASED\n  GAMMAW 0.0\n  NDELAYCELLS 5\n", "  NINTERBEDS 1\n",
                   "  1 1 1 1 DELAY 0.0 2.0 1.0 1e-4 1e-4 0.3 1e-3 0.0\n", "",
                   "  CG_SKE_CR\n    CONSTANT 0.0\n  CG_THETA\n    CONSTANT 0.3\n"));
    // Only the second delay cell is compacted, so the message must pick out that cell. The
    // accumulated value is scaled by rnb, which is 1 for this bed.
    csub->dbtcomp(2, 1) = c.fraction * csub->dbdzini(2, 1) * csub->rnb(1);
    csub->csub_delay_update(1);
    b = csub->dbdz(2, 1);
    t = csub->dbtheta(2, 1);
    name = "delay interbed (1) cell (2)";
  }
  EXPECT_EQ(b <= 0.0, c.thickness_error);
  EXPECT_EQ(t <= 0.0, c.theta_error);
  EXPECT_EQ(has_error("Adjusted thickness for " + name + " is less than or equal to 0 (" + fmt_g0(b) + ")."),
            c.thickness_error);
  EXPECT_EQ(has_error("Adjusted theta for " + name + " is less than or equal to 0 (" + fmt_g0(t) + ")."),
            c.theta_error);
  // The two flags count as 0 or 1, so this also rules out errors other than the expected ones.
  EXPECT_EQ(errors().size(), static_cast<std::size_t>(c.thickness_error) + static_cast<std::size_t>(c.theta_error));
}

// With the solids kept, a compaction fraction f turns porosity 0.3 into (0.3 - f) / (1 - f). A
// fraction of 0.1 gives 0.22; 0.5 gives -0.4 while half the thickness remains. At 1.5 the
// thickness is negative, and so are both parts of the quotient, giving 2.4: the porosity is
// positive and only the thickness is reported.
INSTANTIATE_TEST_SUITE_P(
    Beds, CsubAdjusted,
    ::testing::Values(AdjustedCase{"cell", 0.1, false, false}, AdjustedCase{"cell", 0.5, false, true},
                      AdjustedCase{"cell", 1.5, true, false}, AdjustedCase{"no-delay", 0.5, false, true},
                      AdjustedCase{"no-delay", 1.5, true, false}, AdjustedCase{"delay", 0.5, false, true},
                      AdjustedCase{"delay", 1.5, true, false}));
}  // namespace
}  // namespace qv
