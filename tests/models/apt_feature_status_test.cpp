// A feature of an advanced-package transport package (LKT6, SFT6, MWT6, UZT6) made INACTIVE
// while its flow package goes on: it holds its concentration, none of its own terms carries
// solute, and the mass the mover or other features bring it leaves the simulation through its
// CONSTANT entry. Every budget closes (the package's, the other package's, the model's), and
// what the transport mover moves is what the provider books as TO-MVR and the receiver as
// FROM-MVR. ACTIVE changes nothing and a CONSTANT feature closes its budgets as before.
#include <cmath>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

using test::BudgetStep;
using test::BudgetTerm;
using test::HeadRecord;

struct StatusCase {
  const char* name;
  const char* model;     // folder under tests/models
  const char* file;      // the transport package file whose feature 1 gets the status
  const char* budget;    // its budget file
  const char* other;     // the budget file of the package on the mover's other side
  const char* provider;  // the budget file of the mover's provider (one of the two)
};

const StatusCase kCases[] = {
    {"LakeGivesToStream", "lake_mover_stream", "tran.lkt", "tran.lkt.cbc", "tran.sft.cbc", "tran.lkt.cbc"},
    {"StreamTakesFromLake", "lake_mover_stream", "tran.sft", "tran.sft.cbc", "tran.lkt.cbc", "tran.lkt.cbc"},
    {"UzfCellGivesToStream", "uzf_mover_stream", "tran.uzt", "tran.uzt.cbc", "tran.sft.cbc", "tran.uzt.cbc"},
    {"StreamTakesFromUzfCell", "uzf_mover_stream", "tran.sft", "tran.sft.cbc", "tran.uzt.cbc", "tran.uzt.cbc"},
    {"WellGivesToStream", "maw_mover_stream", "tran.mwt", "tran.mwt.cbc", "tran.sft.cbc", "tran.mwt.cbc"},
    {"StreamTakesFromWell", "maw_mover_stream", "tran.sft", "tran.sft.cbc", "tran.mwt.cbc", "tran.mwt.cbc"},
};

double sum_of(const BudgetTerm* t) {
  double s = 0.0;
  if (t)
    for (double q : t->flows) s += q;
  return s;
}

double scale_of(const BudgetStep& s) {
  return s.total_in() + s.total_out();
}

// The sum of every term of a step whose text holds `part` (MVT-FLOW: what the transport mover
// moves; TO-MVR: what a provider gives it, RATE-TO-MVR and REJ-INF-TO-MVR included).
double sum_with(const BudgetStep& s, const std::string& part) {
  double m = 0.0;
  for (const BudgetTerm& t : s.terms) m += t.text.find(part) != std::string::npos ? sum_of(&t) : 0.0;
  return m;
}

double moved(const BudgetStep& s) {
  return sum_with(s, "MVT-FLOW");
}

class AptFeatureStatus : public test::ModelCase, public ::testing::WithParamInterface<StatusCase> {
 protected:
  // Feature 1 of the case's package takes `status` from the first period on.
  void set_status(const StatusCase& c, const std::string& status) {
    const std::string line = "  1  STATUS  " + status + "\n";
    const std::string text = read_text(c.file);
    if (text.find("BEGIN PERIOD 1\n") != std::string::npos)
      edit(c.file, "BEGIN PERIOD 1\n", "BEGIN PERIOD 1\n" + line);
    else
      dir.write(c.file, text + "\nBEGIN PERIOD 1\n" + line + "END PERIOD\n");
  }
  std::string conc_file(const StatusCase& c) const { return std::string(c.file) + ".ucn"; }
};

TEST_P(AptFeatureStatus, InactiveFeatureClosesEveryBudget) {
  const StatusCase& c = GetParam();
  copy_case(c.model);
  set_status(c, "INACTIVE");
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.listing;

  const std::vector<BudgetStep> pkg = read_budget(c.budget);
  const std::vector<BudgetStep> other = read_budget(c.other);
  const std::vector<BudgetStep> mvt = read_budget("tran.mvt.cbc");
  const std::vector<BudgetStep> model = read_budget("tran.cbc");
  test::expect_budget_closes(pkg, std::string(c.name) + " package", 1e-9);
  test::expect_budget_closes(other, std::string(c.name) + " other package", 1e-9);
  test::expect_budget_closes(model, std::string(c.name) + " model", 1e-9);
  ASSERT_EQ(pkg.size(), mvt.size());
  ASSERT_EQ(pkg.size(), other.size());
  const bool gives = std::string(c.budget) == c.provider;
  bool mass_moved = false;
  for (std::size_t k = 0; k < pkg.size(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k + 1));
    const BudgetStep& from = gives ? pkg[k] : other[k];
    const BudgetStep& to = gives ? other[k] : pkg[k];
    const double tol = 1e-9 * (scale_of(from) + scale_of(to)) + 1e-12;
    // The mover's mass leaves the provider and reaches the receiver, booked alike on both sides.
    EXPECT_NEAR(moved(mvt[k]), -sum_with(from, "TO-MVR"), tol);
    EXPECT_NEAR(moved(mvt[k]), sum_of(to.find("FROM-MVR")), tol);
    mass_moved = mass_moved || std::fabs(moved(mvt[k])) > 0.0;
    // The inactive feature's own terms carry nothing; CONSTANT takes what the mover brings.
    for (const BudgetTerm& t : pkg[k].terms) {
      if (t.text.find("FROM-MVR") != std::string::npos || t.text.find("CONSTANT") != std::string::npos ||
          t.text.find("AUXILIARY") != std::string::npos)
        continue;
      for (std::size_t j = 0; j < t.flows.size(); ++j) EXPECT_EQ(t.flows[j], 0.0) << t.text;
    }
    EXPECT_NEAR(sum_of(pkg[k].find("CONSTANT")), -sum_of(pkg[k].find("FROM-MVR")), tol);
  }
  // Only a receiving feature still gets solute from the mover: an inactive provider gives none.
  EXPECT_EQ(mass_moved, !gives);
  for (const HeadRecord& rec : read_heads(conc_file(c))) EXPECT_EQ(rec.values.at(0), 1.0e30);
}

TEST_P(AptFeatureStatus, ActiveChangesNothingAndConstantCloses) {
  const StatusCase& c = GetParam();
  copy_case(c.model);
  ASSERT_EQ(run().status, 0);
  const std::vector<HeadRecord> plain = read_heads(conc_file(c));
  set_status(c, "ACTIVE");
  ASSERT_EQ(run().status, 0);
  const std::vector<HeadRecord> active = read_heads(conc_file(c));
  ASSERT_EQ(active.size(), plain.size());
  for (std::size_t k = 0; k < plain.size(); ++k) EXPECT_EQ(active[k].values, plain[k].values) << k;

  copy_case(c.model);
  set_status(c, "CONSTANT");
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  test::expect_budget_closes(read_budget(c.budget), std::string(c.name) + " constant", 1e-9);
  test::expect_budget_closes(read_budget(c.other), std::string(c.name) + " constant other", 1e-9);
  test::expect_budget_closes(read_budget("tran.cbc"), std::string(c.name) + " constant model", 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Packages, AptFeatureStatus, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StatusCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qv
