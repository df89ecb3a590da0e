// End-to-end transport: a column of cells in a uniform flow field with a constant-concentration
// inlet, checked against the analytic solution of the advection-dispersion equation on a
// semi-infinite line with both of its terms, and with linear sorption and first-order decay
// against the retarded, decaying form of it.
#include <cmath>
#include <string>

#include "models/model_run.hpp"

namespace qv {
namespace {

using test::HeadRecord;

// c/c0 at distance x from the inlet after time t for pore velocity v, dispersion coefficient D
// and first-order decay lambda (all already divided by the retardation factor but lambda).
double column_solution(double x, double t, double v, double d, double lambda) {
  const double u = v * std::sqrt(1.0 + 4.0 * lambda * d / (v * v));
  const double s = 2.0 * std::sqrt(d * t);
  const double a = std::exp(x * (v - u) / (2.0 * d)) * std::erfc((x - u * t) / s);
  // The second term: a huge exponential times a vanishing complementary error function.
  const double e2 = x * (v + u) / (2.0 * d);
  const double b = e2 > 700.0 ? 0.0 : std::exp(e2) * std::erfc((x + u * t) / s);
  return 0.5 * (a + b);
}

struct ColumnCase {
  const char* name;
  double retardation, lambda, perlen;
  int nstp;
  const char* mst;
};

class TransportColumn : public test::ModelCase, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(TransportColumn, MatchesTheAnalyticSolutionOnceTheFrontHasMoved20Cells) {
  const ColumnCase& c = GetParam();
  copy_case("ogata_banks");
  edit("sim.tdis", "30.0  600  1.0", std::to_string(c.perlen) + "  " + std::to_string(c.nstp) + "  1.0");
  if (*c.mst) {
    edit("tran.mst", "BEGIN GRIDDATA", c.mst);
  }
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::vector<HeadRecord> conc = read_heads("tran.ucn");
  ASSERT_EQ(conc.size(), static_cast<std::size_t>(c.nstp));
  const double v = 1.0 / c.retardation, d = 1.0 / c.retardation;  // alpha 1, q / theta 1
  int checked = 0;
  for (const HeadRecord& rec : conc) {
    if (v * rec.totim < 20.0 - 1e-9) continue;
    ++checked;
    ASSERT_EQ(rec.values.size(), 101u);
    EXPECT_EQ(rec.values[0], 1.0);
    double worst = 0.0;
    for (int n = 2; n <= 100; ++n) {
      const double expect = column_solution(n - 1.0, rec.totim, v, d, c.lambda);
      worst = std::max(worst, std::fabs(rec.values[static_cast<std::size_t>(n - 1)] - expect));
    }
    EXPECT_LT(worst, 0.01) << "t " << rec.totim;
  }
  EXPECT_GT(checked, 50);
  // The inlet supplies the mass: the budget of the last step closes.
  const auto budget = read_budget("tran.cbc");
  ASSERT_FALSE(budget.empty());
  EXPECT_NE(budget.back().find("CNC"), nullptr);
  EXPECT_LT(std::fabs(budget.back().percent_discrepancy()), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TransportColumn,
    ::testing::Values(ColumnCase{"advection_dispersion", 1.0, 0.0, 30.0, 600, ""},
                      // rhob Kd / theta = 1: retardation 2; both phases decay at 0.01.
                      ColumnCase{"sorption_and_decay", 2.0, 0.01, 50.0, 1000,
                                 "BEGIN OPTIONS\n  SORPTION  LINEAR\n  FIRST_ORDER_DECAY\nEND OPTIONS\n\n"
                                 "BEGIN GRIDDATA\n  BULK_DENSITY\n    CONSTANT  1.0\n  DISTCOEF\n    CONSTANT  0.25\n"
                                 "  DECAY\n    CONSTANT  0.01\n  DECAY_SORBED\n    CONSTANT  0.01"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
