// A feature of an advanced-package transport package (LKT6, SFT6, MWT6, UZT6) made INACTIVE
// while its flow package goes on: it holds its concentration, none of its own terms carries
// solute, and the mass the mover or other features bring it leaves the simulation through its
// CONSTANT entry. Every budget closes (the package's, the other package's, the model's), and
// what the transport mover moves is what the provider books as TO-MVR and the receiver as
// FROM-MVR. ACTIVE changes nothing and a CONSTANT feature closes its budgets as before.
// A feature between features passes on no solute to those below it.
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
  const char* model;   // folder under tests/models
  const char* file;    // the transport package file whose feature gets the status
  int feature;         // that feature
  const char* budget;  // its budget file
  const char* other;   // the budget file of the package on the mover's other side
  int moves;           // with the feature inactive, the transport mover moves mass (1), none (0)
                       // (the solute reaches the mover only through the inactive feature)
};

const StatusCase kCases[] = {
    {"LakeGivesToStream", "lake_mover_stream", "tran.lkt", 1, "tran.lkt.cbc", "tran.sft.cbc", 0},
    {"StreamTakesFromLake", "lake_mover_stream", "tran.sft", 1, "tran.sft.cbc", "tran.lkt.cbc", 1},
    {"StreamGivesToLake", "stream_mover_lake", "tran.sft", 1, "tran.sft.cbc", "tran.lkt.cbc", 0},
    {"LakeTakesFromStream", "stream_mover_lake", "tran.lkt", 1, "tran.lkt.cbc", "tran.sft.cbc", 1},
    {"UzfCellGivesToStream", "uzf_mover_stream", "tran.uzt", 1, "tran.uzt.cbc", "tran.sft.cbc", 0},
    {"StreamTakesFromUzfCell", "uzf_mover_stream", "tran.sft", 1, "tran.sft.cbc", "tran.uzt.cbc", 1},
    {"WellGivesToStream", "maw_mover_stream", "tran.mwt", 1, "tran.mwt.cbc", "tran.sft.cbc", 0},
    {"StreamTakesFromWell", "maw_mover_stream", "tran.sft", 1, "tran.sft.cbc", "tran.mwt.cbc", 1},
    // A lake and a stream of six reaches that give each other water through the mover; a lake
    // inactive in transport while its flows go on, and a reach between reaches.
    {"ValleyLake", "../../examples/lake_stream", "tran.lkt", 1, "tran.lkt.cbc", "tran.sft.cbc", 1},
    {"ValleyMiddleReach", "../../examples/lake_stream", "tran.sft", 3, "tran.sft.cbc", "tran.lkt.cbc", 0},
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
  // The case's feature takes `status` from the first period on.
  void set_status(const StatusCase& c, const std::string& status) {
    const std::string line = "  " + std::to_string(c.feature) + "  STATUS  " + status + "\n";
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
  bool mass_moved = false;
  for (std::size_t k = 0; k < pkg.size(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k + 1));
    const double tol = 1e-9 * (scale_of(pkg[k]) + scale_of(other[k])) + 1e-12;
    // What the mover takes from the providers is what it moves and what the receivers book.
    EXPECT_NEAR(moved(mvt[k]), -(sum_with(pkg[k], "TO-MVR") + sum_with(other[k], "TO-MVR")), tol);
    EXPECT_NEAR(moved(mvt[k]), sum_with(pkg[k], "FROM-MVR") + sum_with(other[k], "FROM-MVR"), tol);
    mass_moved = mass_moved || std::fabs(moved(mvt[k])) > 0.0;
    // The inactive feature's own terms carry nothing, nor does water leaving it for other
    // features; CONSTANT takes what the mover and other features bring it.
    double brought = 0.0, constant = 0.0;
    for (const BudgetTerm& t : pkg[k].terms) {
      const bool from_mvr = t.text.find("FROM-MVR") != std::string::npos;
      const bool fjf = t.text.find("FLOW-JA-FACE") != std::string::npos;
      const bool cnst = t.text.find("CONSTANT") != std::string::npos;
      if (t.text.find("AUXILIARY") != std::string::npos) continue;
      for (std::size_t j = 0; j < t.flows.size(); ++j) {
        if (t.nodes.at(j) != c.feature) continue;
        if (cnst) {
          constant += t.flows[j];
        } else if (from_mvr || (fjf && t.flows[j] > 0.0)) {
          brought += t.flows[j];
        } else {
          EXPECT_EQ(t.flows[j], 0.0) << t.text;
        }
      }
    }
    EXPECT_NEAR(constant, -brought, tol);
  }
  EXPECT_EQ(mass_moved, c.moves == 1);
  for (const HeadRecord& rec : read_heads(conc_file(c)))
    EXPECT_EQ(rec.values.at(static_cast<std::size_t>(c.feature - 1)), 1.0e30);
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
