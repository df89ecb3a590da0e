// End-to-end unsaturated-zone transport: two UZF cells over a water table take infiltration at
// 100 in one coupled flow and transport run. Cell 2 loses water to evapotranspiration with
// CONCUZET above its concentration, so every drop leaving it carries its own concentration and
// it stays at the infiltration's. Cell 1 receives more than it can take in (the rest is rejected
// at 100) and loses water by evapotranspiration without solute (CONCUZET 0): its concentration
// rises above the infiltration's.
// The package and model budgets close in every step and agree on what crosses between them.
#include <cmath>
#include <string>

#include "models/model_run.hpp"

namespace qv {
namespace {

using test::BudgetStep;
using test::BudgetTerm;
using test::HeadRecord;

// The sum of all flows of one step, and the sum of their magnitudes.
double net_of(const BudgetStep& s, double& scale) {
  double net = 0.0;
  scale = 0.0;
  for (const BudgetTerm& t : s.terms)
    for (double q : t.flows) {
      net += q;
      scale += std::fabs(q);
    }
  return net;
}

double sum_of(const BudgetTerm* t) {
  double s = 0.0;
  if (t)
    for (double q : t->flows) s += q;
  return s;
}

class UztColumn : public test::ModelCase {};

TEST_F(UztColumn, CellsFollowTheirTermsAndBothBudgetsCloseEveryStep) {
  copy_case("uzt_column");
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.screen;

  const std::vector<HeadRecord> conc = read_heads("tran.uzt.ucn");
  ASSERT_EQ(conc.size(), 21u);
  double c1 = 0.0;
  for (const HeadRecord& rec : conc) {
    ASSERT_EQ(rec.values.size(), 2u);
    EXPECT_NEAR(rec.values[1], 100.0, 1e-8) << "t " << rec.totim;
    // The steady first step has no unsaturated storage: both cells carry the infiltration's.
    if (rec.kper == 1) {
      EXPECT_NEAR(rec.values[0], 100.0, 1e-8);
    } else {
      EXPECT_GT(rec.values[0], c1) << "t " << rec.totim;
    }
    c1 = rec.values[0];
  }
  // Cell 1 tends from below to where the solute of 10 m3/d at 100 leaves with the 9.8 m3/d
  // that do not evaporate (PET 0.002 m/d on 100 m2).
  EXPECT_GT(c1, 101.0);
  EXPECT_LT(c1, 100.0 * 10.0 / (10.0 - 0.2));

  const auto pkg = read_budget("tran.uzt.cbc");
  const auto model = read_budget("tran.cbc");
  ASSERT_EQ(pkg.size(), 21u);
  ASSERT_EQ(model.size(), 21u);
  for (std::size_t k = 0; k < pkg.size(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k + 1));
    double scale = 0.0;
    const double net = net_of(pkg[k], scale);
    EXPECT_LE(std::fabs(net), 1e-9 * scale);
    EXPECT_LT(std::fabs(model[k].percent_discrepancy()), 1e-6);
    // What the cells give the aquifer is what the model budget books from the package.
    const BudgetTerm* to_aquifer = pkg[k].find("GWF");
    const BudgetTerm* from_package = model[k].find("UZT");
    ASSERT_NE(to_aquifer, nullptr);
    ASSERT_NE(from_package, nullptr);
    EXPECT_NEAR(sum_of(from_package), -sum_of(to_aquifer), 1e-9 * scale);
    EXPECT_GT(sum_of(from_package), 0.0);
  }
  // Rejected infiltration leaves cell 1 at 100, 10 of the 20 offered per day (0.2 m/d on 100 m2
  // against a conductivity of 0.1 m/d): it never entered the cell, so what stays is 100 x 10.
  const BudgetStep& last = pkg.back();
  for (const char* t : {"INFILTRATION", "REJ-INF", "UZET", "STORAGE", "CONSTANT"})
    EXPECT_NE(last.find(t), nullptr) << t;
  ASSERT_EQ(last.find("REJ-INF")->flows.size(), 2u);
  EXPECT_LT(last.find("REJ-INF")->flows[0], 0.0);
  EXPECT_EQ(last.find("REJ-INF")->flows[1], 0.0);
  EXPECT_NEAR(last.find("INFILTRATION")->flows[0] + last.find("REJ-INF")->flows[0], 100.0 * 0.1 * 100.0, 1e-6);
}

TEST_F(UztColumn, FromTheFlowFilesTheCellsFollowTheCoupledRun) {
  // The transport model alone reads the flow model's budget, heads and the UZF package's budget
  // saved by the coupled run, and finds the package's flows there.
  copy_case("uzt_column");
  const auto coupled = run();
  ASSERT_EQ(coupled.status, 0) << coupled.screen;
  const std::vector<HeadRecord> expect = read_heads("tran.uzt.ucn");
  dir.write("qvsim.nam", test::kTransportAloneSim);
  edit("tran.nam", "  DIS6  tran.dis\n", "  DIS6  tran.dis\n  FMI6  tran.fmi\n");
  const auto files = run();
  ASSERT_EQ(files.status, 0) << files.screen;
  const std::vector<HeadRecord> got = read_heads("tran.uzt.ucn");
  ASSERT_EQ(got.size(), expect.size());
  for (std::size_t k = 0; k < got.size(); ++k)
    for (std::size_t n = 0; n < 2; ++n)
      EXPECT_NEAR(got[k].values[n], expect[k].values[n], 1e-9) << "step " << k + 1 << " cell " << n + 1;
}

}  // namespace
}  // namespace qv
