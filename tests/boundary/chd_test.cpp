#include "boundary/chd.hpp"

#include <gtest/gtest.h>

#include "boundary/bnd_fixture.hpp"

namespace qv {
namespace {

using test::bnd_dims;
using test::bnd_opts;
using test::bnd_period;

class ChdTest : public test::BndFixture {
 protected:
  ChdType& chd() { return static_cast<ChdType&>(*pkg); }
  // FLOWJA at the position of connection n-m in row n (the flow into n from m), and the
  // reverse position.
  void set_flow(int n, int m, double q) {
    const auto& con = *dis->con;
    for (int p = con.ia(n) + 1; p < con.ia(n + 1); ++p)
      if (con.ja(p) == m) flowja_[static_cast<std::size_t>(p - 1)] = q;
    for (int p = con.ia(m) + 1; p < con.ia(m + 1); ++p)
      if (con.ja(p) == n) flowja_[static_cast<std::size_t>(p - 1)] = -q;
  }
  double diag_flow(int n) const { return flowja_[static_cast<std::size_t>(dis->con->ia(n) - 1)]; }
  void rates_from_flows() {
    pkg->bnd_cq(x(), flowja());
    budget.budget_reset();
    pkg->bnd_bd(budget);
  }
};

TEST_F(ChdTest, MarksItsCellsAndHoldsTheirHeads) {
  grid(3);
  make(chd_cr, bnd_dims(2) + bnd_period(1, "1 1 1 7.5\n1 1 3 4.0\n"));
  period(1);
  EXPECT_EQ(ibound_, (std::vector<int>{-1, 1, -1}));
  step(1.0);
  EXPECT_EQ(x_, (std::vector<double>{7.5, 5.0, 4.0}));
  EXPECT_EQ(xold_, (std::vector<double>{7.5, 5.0, 4.0}));
  fill();
  EXPECT_EQ(diag(1), 0.0);
  EXPECT_EQ(rhs(1), 0.0);
}

// Between two active cells, 3 flowing in from one and 5 out to the other: the constant head
// supplies 2; the budget gets 5 in and 3 out.
TEST_F(ChdTest, RateBalancesTheNeighboursFlows) {
  grid(3);
  make(chd_cr, bnd_dims(1) + bnd_period(1, "1 1 2 5.0\n"));
  period(1);
  step(1.0);
  set_flow(2, 1, 3.0);
  set_flow(2, 3, -5.0);
  rates_from_flows();
  EXPECT_EQ(pkg->simvals(1), 2.0);
  EXPECT_EQ(chd().ratechdin(1), 5.0);
  EXPECT_EQ(chd().ratechdout(1), 3.0);
  EXPECT_EQ(pkg->hcof(1) * x_[1] - pkg->rhs(1), 2.0);
  EXPECT_EQ(diag_flow(2), 2.0);
  EXPECT_EQ(budget.entry_names[0], "             CHD");
  EXPECT_EQ(budget.rate_in(1), 5.0);
  EXPECT_EQ(budget.rate_out(1), 3.0);
}

// The flow between two constant heads changes both rates but neither budget column.
TEST_F(ChdTest, FlowBetweenConstantHeadsStaysOutOfTheBudget) {
  grid(3);
  make(chd_cr, bnd_dims(2) + bnd_period(1, "1 1 1 6.0\n1 1 2 5.0\n"));
  period(1);
  step(1.0);
  set_flow(1, 2, -4.0);
  set_flow(2, 3, -1.0);
  rates_from_flows();
  EXPECT_EQ(rates(), (std::vector<double>{4.0, -3.0}));
  EXPECT_EQ(budget.rate_in(1), 1.0);
  EXPECT_EQ(budget.rate_out(1), 0.0);
}

TEST_F(ChdTest, CellListedTwiceStopsTheRun) {
  grid(3);
  make(chd_cr, bnd_dims(2) + bnd_period(1, "1 1 2 5.0\n1 1 2 6.0\n"));
  EXPECT_EQ(stop_status([&] { period(1); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"Cell is already a constant head ((1,1,2))."}));
  EXPECT_EQ(unit_errors(), (std::vector<std::string>{read_error_of("pkg.txt")}));
}

// A cell that leaves the list gets back the state it had before it was marked: active again,
// starting from the head it was held at, or inactive when it was so.
TEST_F(ChdTest, CellLeavingTheListGetsItsStateBack) {
  grid(3);
  ibound_[2] = 0;
  make(chd_cr, bnd_dims(2) + bnd_period(1, "1 1 1 7.0\n1 1 3 4.0\n") + bnd_period(2, "1 1 2 6.0\n"));
  period(1);
  EXPECT_EQ(ibound_, (std::vector<int>{-1, 1, -1}));
  step(1.0);
  period(2);
  EXPECT_EQ(ibound_, (std::vector<int>{1, -1, 0}));
  EXPECT_EQ(x_[0], 7.0);
  period(3);
  EXPECT_EQ(ibound_, (std::vector<int>{1, -1, 0}));
}

TEST_F(ChdTest, HeadBelowTheBottomOfAConvertibleCellStopsTheRun) {
  grid(3);
  set_icelltype(2, 0);
  make(chd_cr, bnd_dims(2) + bnd_period(1, "1 1 1 -0.5\n1 1 2 -0.5\n"));
  period(1);
  EXPECT_EQ(stop_status([&] { step(1.0); }), 2);
  EXPECT_EQ(errors(),
            (std::vector<std::string>{"CHD BOUNDARY 1 HEAD (-0.5) IS LESS THAN CELL BOTTOM (0) FOR CELL (1,1,1)"}));
}

TEST_F(ChdTest, NoCheckWhenTheModelSkipsIt) {
  grid(3);
  make(chd_cr, bnd_dims(1) + bnd_period(1, "1 1 1 -0.5\n"));
  period(1);
  pkg->bnd_ad();  // the model calls no check with NOCHECK
  EXPECT_TRUE(errors().empty());
}

TEST_F(ChdTest, HeadsFollowASeries) {
  grid(3);
  dir.write("h.ts6",
            "BEGIN ATTRIBUTES\nNAME h\nMETHOD linear\nEND ATTRIBUTES\nBEGIN TIMESERIES\n0 6\n10 8\nEND TIMESERIES\n");
  make(chd_cr, bnd_opts("  TS6 FILEIN h.ts6\n  BOUNDNAMES\n") + bnd_dims(1) + bnd_period(1, "1 1 1 h west\n"));
  EXPECT_EQ(*pkg->listlabel, "CHD NO.  LAYER    ROW    COL            HEAD   BOUNDARY NAME");
  period(1);
  EXPECT_EQ(pkg->ts_manager->tsmgr_get_link("BND", 1)->text, "HEAD");
  step(5.0, 5.0);
  EXPECT_DOUBLE_EQ(x_[0], 6.5);
  step(10.0, 5.0);
  EXPECT_DOUBLE_EQ(x_[0], 7.5);
  EXPECT_DOUBLE_EQ(xold_[0], 7.5);
}

}  // namespace
}  // namespace qv
