// End-to-end runs of the boundary packages through the run driver: each package's rate follows
// its formula at the solved heads, the budget closes, a constant head's rate is the net flow to
// its cell's neighbours, and observations by cell and by boundary name report the rates.
#include <cmath>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

using test::RunResult;

class BoundaryPackages : public test::ModelCase {
 protected:
  // The value of the observation column `col` (1-based) in the last line of a CSV file.
  double csv_value(const std::string& file, int col) {
    const auto lines = test::split_lines(read_text(file));
    EXPECT_GE(lines.size(), 2u) << file;
    if (lines.size() < 2) return 0.0;
    std::string line = lines.back();
    for (int k = 0; k < col; ++k) line = line.substr(line.find(',') + 1);
    return std::stod(line.substr(0, line.find(',')));
  }
  // Minus the net flow into node from its neighbours: the rate a constant head supplies.
  static double constant_head_rate(const std::vector<double>& flowja, const std::vector<int>& ia, int node) {
    double net = 0.0;
    for (int p = ia[static_cast<std::size_t>(node - 1)] + 1; p < ia[static_cast<std::size_t>(node)]; ++p)
      net += flowja[static_cast<std::size_t>(p - 1)];
    return -net;
  }
  // Row starts of a one-layer structured grid's connections (the cell itself, then its
  // neighbours).
  static std::vector<int> grid_ia(int nrow, int ncol) {
    std::vector<int> ia(1, 1);
    for (int i = 1; i <= nrow; ++i)
      for (int j = 1; j <= ncol; ++j) ia.push_back(ia.back() + 1 + (i > 1) + (i < nrow) + (j > 1) + (j < ncol));
    return ia;
  }
};

// West to east: general head 20 (conductance 50), a river reach of two cells (stage 16,
// conductance 20, riverbed bottoms 15 and 15.9), a well of -5, a drain at 13.5 with a depth of
// -1 (conductance 30), a constant head of 13.5.
TEST_F(BoundaryPackages, RowOfEveryListPackage) {
  copy_case("boundary_row");
  const RunResult r = run();
  QV_SKIP_IF_UNBUILT(r);
  ASSERT_EQ(r.status, 0) << r.listing;

  const auto heads = read_heads("row.hds");
  ASSERT_EQ(heads.size(), 1u);
  const std::vector<double>& h = heads[0].values;
  ASSERT_EQ(h.size(), 10u);
  const auto budget = read_budget("row.cbc");
  ASSERT_EQ(budget.size(), 1u);
  const test::BudgetStep& b = budget[0];
  EXPECT_LT(std::fabs(b.percent_discrepancy()), 1e-6);

  auto term = [&](const char* text) {
    const test::BudgetTerm* t = b.find(text);
    EXPECT_NE(t, nullptr) << text;
    return t ? *t : test::BudgetTerm{};
  };
  const auto ghb = term("GHB"), riv = term("RIV"), drn = term("DRN"), wel = term("WEL"), chd = term("CHD");
  EXPECT_EQ(ghb.nodes, (std::vector<int>{1}));
  EXPECT_TRUE(test::near(50.0 * (20.0 - h[0]), ghb.flows.at(0), 1e-9, 1e-12));
  ASSERT_EQ(riv.nodes, (std::vector<int>{4, 5}));
  ASSERT_GT(h[3], 15.0);  // above its riverbed: C (stage - h)
  ASSERT_LT(h[4], 15.9);  // below its riverbed: C (stage - bottom)
  EXPECT_TRUE(test::near(20.0 * (16.0 - h[3]), riv.flows[0], 1e-9, 1e-12));
  EXPECT_TRUE(test::near(20.0 * (16.0 - 15.9), riv.flows[1], 1e-9, 1e-12));
  // The drain works in its depth interval, with the linear ramp of the standard formulation.
  ASSERT_GT(h[7], 12.5);
  ASSERT_LT(h[7], 13.5);
  const double f = (h[7] - 12.5) / 1.0;
  EXPECT_TRUE(test::near(-f * 30.0 * (h[7] - 12.5), drn.flows.at(0), 1e-9, 1e-10));
  EXPECT_EQ(wel.flows, (std::vector<double>{-5.0}));
  EXPECT_EQ(h[9], 13.5);
  ASSERT_FALSE(b.flowja.empty());
  EXPECT_TRUE(test::near(constant_head_rate(b.flowja, grid_ia(1, 10), 10), chd.flows.at(0), 1e-10, 1e-10));

  // The reach by its name sums both entries; the cell and the drain are single entries.
  EXPECT_TRUE(test::near(riv.flows[0] + riv.flows[1], csv_value("row.riv.csv", 1), 1e-9, 1e-9));
  EXPECT_TRUE(test::near(riv.flows[1], csv_value("row.riv.csv", 2), 1e-9, 1e-9));
  EXPECT_TRUE(test::near(drn.flows[0], csv_value("row.drn.csv", 1), 1e-9, 1e-9));

  // The river's flow table in the model's listing.
  const std::string lst = read_text("row.lst");
  EXPECT_NE(lst.find(" RIV PACKAGE (RIVER) FLOW RATES   PERIOD      1   STEP        1"), std::string::npos);
  EXPECT_NE(lst.find("     2      (1,1,5)               2.0000000      REACH"), std::string::npos);
}

// The Thiem case: every constant head of the ring supplies the net flow of its cell to its
// neighbours, and observations of the well and of one constant head report the saved rates.
TEST_F(BoundaryPackages, ThiemRingOfConstantHeadsBalancesTheirCells) {
  copy_case("thiem");
  edit("flow.wel", "BEGIN DIMENSIONS", "BEGIN OPTIONS\n  OBS6 FILEIN flow.wel.obs\nEND OPTIONS\nBEGIN DIMENSIONS");
  edit("flow.chd", "BEGIN DIMENSIONS", "BEGIN OPTIONS\n  OBS6 FILEIN flow.chd.obs\nEND OPTIONS\nBEGIN DIMENSIONS");
  dir.write("flow.wel.obs", "BEGIN CONTINUOUS FILEOUT flow.wel.csv\n  well wel 1 51 51\nEND CONTINUOUS\n");
  dir.write("flow.chd.obs",
            "BEGIN OPTIONS\n  DIGITS 12\nEND OPTIONS\nBEGIN CONTINUOUS FILEOUT flow.chd.csv\n"
            "  corner chd 1 1 1\n  edge chd 1 1 51\nEND CONTINUOUS\n");
  const RunResult r = run();
  QV_SKIP_IF_UNBUILT(r);
  ASSERT_EQ(r.status, 0) << r.listing;

  const auto budget = read_budget("flow.cbc");
  ASSERT_EQ(budget.size(), 1u);
  const test::BudgetStep& b = budget[0];
  const test::BudgetTerm* chd = b.find("CHD");
  ASSERT_TRUE(chd != nullptr);
  ASSERT_EQ(chd->nodes.size(), 400u);
  ASSERT_FALSE(b.flowja.empty());
  const auto ia = grid_ia(101, 101);
  double corner = 0.0, edge = 0.0;
  for (std::size_t k = 0; k < chd->nodes.size(); ++k) {
    const int node = chd->nodes[k];
    EXPECT_TRUE(test::near(constant_head_rate(b.flowja, ia, node), chd->flows[k], 1e-9, 1e-9)) << node;
    if (node == 1) corner = chd->flows[k];
    if (node == 51) edge = chd->flows[k];
  }
  EXPECT_EQ(csv_value("flow.wel.csv", 1), -1000.0);
  EXPECT_TRUE(test::near(corner, csv_value("flow.chd.csv", 1), 1e-9, 1e-9));
  EXPECT_TRUE(test::near(edge, csv_value("flow.chd.csv", 2), 1e-9, 1e-9));
}

}  // namespace
}  // namespace qv
