// Linear sorption in a cell with a mobile and an immobile domain: the solids are shared in
// proportion to the porosities, so the mobile domain sorbs POROSITY / (POROSITY + THETAIM) of
// BULK_DENSITY x DISTCOEF x c and the immobile one THETAIM / (POROSITY + THETAIM) of it at its
// own concentration. A cell without flow keeps the mass of both domains with that split.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

class SorptionSplit : public test::ModelCase {};

TEST_F(SorptionSplit, SolidsAreSharedInProportionToThePorosities) {
  copy_case("batch_cell");  // one cell of 2 x 5 x 1, c = 1 at the start, no flow
  const double volume = 10.0, theta = 0.25, thetaim = 0.15, rhob = 2.0, kd = 0.5;
  const std::string sorbing = "  BULK_DENSITY\n    CONSTANT  2.0\n  DISTCOEF\n    CONSTANT  0.5\n";
  dir.write("cell.mst",
            "BEGIN OPTIONS\n  SORPTION  LINEAR\n  SAVE_FLOWS\nEND OPTIONS\nBEGIN GRIDDATA\n"
            "  POROSITY\n    CONSTANT  0.25\n" +
                sorbing + "END GRIDDATA\n");
  dir.write("cell.ist",
            "BEGIN OPTIONS\n  SORPTION\n  CIM  FILEOUT  cell.cim\nEND OPTIONS\nBEGIN GRIDDATA\n"
            "  THETAIM\n    CONSTANT  0.15\n  ZETAIM\n    CONSTANT  0.2\n  CIM\n    CONSTANT  0.0\n" +
                sorbing + "END GRIDDATA\n");
  edit("cell.nam", "  OC6   cell.oc\n", "  IST6  cell.ist\n  OC6   cell.oc\n");
  edit("sim.tdis", "24.62890625  8  1.5", "10.0  10  1.0");
  edit("cell.ims", "OUTER_DVCLOSE  1.0e-14", "OUTER_DVCLOSE  1.0e-12");
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.listing;

  const double fm = theta / (theta + thetaim), fim = thetaim / (theta + thetaim);
  const double mobile = volume * (theta + fm * rhob * kd);       // mass per unit c
  const double immobile = volume * (thetaim + fim * rhob * kd);  // mass per unit cim
  const auto c = read_heads("cell.ucn");
  const auto cim = read_heads("cell.cim");
  const auto budget = read_budget("cell.cbc");
  ASSERT_EQ(c.size(), 10u);
  ASSERT_EQ(cim.size(), 10u);
  ASSERT_EQ(budget.size(), 10u);
  for (std::size_t k = 0; k < c.size(); ++k) {
    ASSERT_EQ(c[k].values.size(), 1u);
    ASSERT_EQ(cim[k].values.size(), 1u);
    // Both domains together keep the mass they started with.
    EXPECT_TRUE(test::near(mobile * 1.0, mobile * c[k].values[0] + immobile * cim[k].values[0], 1e-9, 0.0))
        << "step " << k + 1;
    // The mobile domain's sorbed storage against its dissolved storage: fm rhob kd / theta.
    const test::BudgetTerm* aqueous = budget[k].find("STORAGE-AQUEOUS");
    const test::BudgetTerm* sorbed = budget[k].find("STORAGE-SORBED");
    ASSERT_NE(aqueous, nullptr);
    ASSERT_NE(sorbed, nullptr);
    ASSERT_EQ(aqueous->flows.size(), 1u);
    ASSERT_EQ(sorbed->flows.size(), 1u);
    EXPECT_TRUE(test::near(fm * rhob * kd / theta * aqueous->flows[0], sorbed->flows[0], 1e-12, 1e-10))
        << "step " << k + 1;
  }
  // The domains have come closer: mass moved from the mobile into the immobile domain.
  EXPECT_GT(cim.back().values[0], cim.front().values[0]);
  EXPECT_LT(c.back().values[0], c.front().values[0]);
}

}  // namespace
}  // namespace qv
