// The terms a variant registers with the advanced-package transport base, walked by the base's
// hooks: the package budget's terms and texts, the fill of the feature rows and the budget
// (inactive features left out), the PERIOD keyword of a concentration and the
// observation values. The double registers three terms, one of which the flow budget lacks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "output/budget_object.hpp"
#include "transport/advanced/apt_fixture.hpp"
#include "transport/advanced/gwt_apt.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/stop_run.hpp"

namespace qv::gwt_test {
namespace {

// Water entering at CONCIN (term IN-FLOW, budget text WATER-IN), a term the flow budget lacks
// (GONE) and water leaving at the feature's concentration (OUT-FLOW).
class TermsDouble : public GwtAptType {
 public:
  BudgetObjectType* follow = nullptr;
  int* idxbudin = nullptr;
  int* idxbudgone = nullptr;
  int* idxbudout = nullptr;
  Array1<double> concin;

  void npkg_allocate_scalars() override {
    GwtAptType::npkg_allocate_scalars();
    apt_add_variant_term(idxbudin, "IDXBUDIN", "IN-FLOW", "WATER-IN");
    apt_add_variant_term(idxbudgone, "IDXBUDGONE", "GONE", "GONE");
    apt_add_variant_term(idxbudout, "IDXBUDOUT", "OUT-FLOW", "OUT-FLOW");
  }
  void apt_allocate_arrays() override {
    apt_add_variant_conc(concin, "CONCIN", "IN-CONC");
    GwtAptType::apt_allocate_arrays();
  }
  void pak_find_flow_package() override {
    flowbudobj = follow;
    apt_identify_flow_terms("TST");
  }
  void pak_term(int k, int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval) override {
    const BudgetTermType& t = flow_term(**variant_terms()[static_cast<std::size_t>(k)].idx);
    n1 = t.budterm_get_id1(ientry);
    n2 = t.budterm_get_id2(ientry);
    const double q = t.budterm_get_flow(ientry);
    const double hcof = k == 0 ? 0.0 : q;
    const double rhs = k == 0 ? -q * concin(n1) : 0.0;
    if (rrate) *rrate = hcof * xnewpak(n1) - rhs;
    if (rhsval) *rhsval = rhs;
    if (hcofval) *hcofval = hcof;
  }
};

constexpr double kInQ[] = {1.5, 2.5}, kOutQ[] = {-0.5, -1.0};

std::unique_ptr<BudgetObjectType> two_features_with_terms() {
  return flow_budget_of(2, {{"             GWF", 1, {{2, 1, -1.0}}},
                            {"         IN-FLOW", 2, {{1, 1, kInQ[0]}, {2, 2, kInQ[1]}}},
                            {"         STORAGE", 2, {{1, 1, 0.0}, {2, 2, 0.0}}, {5.0, 5.0}},
                            {"        OUT-FLOW", 2, {{1, 1, kOutQ[0]}, {2, 2, kOutQ[1]}}}});
}

class GwtAptVariantTerms : public AptRowsFixture {
 protected:
  std::unique_ptr<BudgetObjectType> flow = two_features_with_terms();
  int files = 0;
  TermsDouble& add(const std::string& period = "") {
    auto p = std::make_unique<TermsDouble>();
    const int u = open_input("terms-" + std::to_string(++files) + ".apt", apt_file(*flow, "", period));
    p->bnd_create(1, static_cast<int>(pkgs.size()) + 1, u, LST, "TRAN", "TST-1", "LKT", "LKT", 1, 1);
    p->dis = grid.get();
    p->npf_path.clear();
    p->follow = flow.get();
    p->bnd_df(neq, grid.get());
    TermsDouble& added = *p;
    pkgs.push_back(std::move(p));
    return added;
  }
};

TEST_F(GwtAptVariantTerms, BudgetHoldsTheTermsTheFlowBudgetHasUnderTheirTexts) {
  auto& p = add();
  connect();
  EXPECT_EQ(*p.idxbudin, 2);
  EXPECT_EQ(*p.idxbudgone, 0);
  EXPECT_EQ(*p.idxbudout, 4);
  EXPECT_EQ(p.pak_get_nbudterms(), 2);
  EXPECT_EQ(term_texts(p), (std::vector<std::string>{"             GWF", "        WATER-IN", "        OUT-FLOW",
                                                     "         STORAGE", "        CONSTANT"}));
  // Read terms are no unread terms.
  for (int ip = 1; ip <= 4; ++ip) EXPECT_EQ(p.idxbudssm(ip), 0) << ip;
}

TEST_F(GwtAptVariantTerms, FillAndBudgetLeaveOutInactiveFeatures) {
  // Every variant: an inactive feature's own terms enter neither its row nor the budget, and its
  // CONSTANT entry, the negative of what is booked for it, is 0 with them.
  const double cin[] = {4.0, 6.0}, c[] = {3.0, 5.0};
  neq = *grid->nodes;
  auto& p = add("BEGIN PERIOD 1\n  1 IN-CONC 4.0\n  2 in-conc 6.0\nEND PERIOD\n");
  connect();
  p.bnd_rp();
  EXPECT_EQ(p.concin(1), cin[0]);
  EXPECT_EQ(p.concin(2), cin[1]);
  p.iboundfeat(2) = 0;
  for (int n = 1; n <= 2; ++n) p.xnewpak(n) = c[n - 1];
  p.pak_fc_expanded(rhs, ia, idx, amat);
  EXPECT_EQ(rhs(p.idxfeatrow(1)), -kInQ[0] * cin[0]);
  EXPECT_EQ(amat(p.idxfeatdiag(1)), kOutQ[0]);
  EXPECT_EQ(rhs(p.idxfeatrow(2)), 0.0);
  EXPECT_EQ(amat(p.idxfeatdiag(2)), 0.0);
  p.bnd_cq(x, flowja);
  EXPECT_EQ(term(p, "        WATER-IN").budterm_get_flow(1), kInQ[0] * cin[0]);
  EXPECT_EQ(term(p, "        OUT-FLOW").budterm_get_flow(1), kOutQ[0] * c[0]);
  EXPECT_EQ(term(p, "        WATER-IN").budterm_get_flow(2), 0.0);
  EXPECT_EQ(term(p, "        OUT-FLOW").budterm_get_flow(2), 0.0);
  EXPECT_EQ(term(p, "        CONSTANT").budterm_get_flow(2), 0.0);
  p.bnd_da();
  pkgs.clear();
  idx_store.clear();
}

TEST_F(GwtAptVariantTerms, ObservationValuesComeFromTheTermOfTheirType) {
  struct Case {
    const char* type;
    int jj;
    bool found;
    double value;  // 3.0e30: left as it was
  };
  const double c1 = 3.0, cin1 = 4.0;
  const Case cases[] = {{"IN-FLOW", 1, true, kInQ[0] * cin1},
                        {"OUT-FLOW", 1, true, kOutQ[0] * c1},
                        {"OUT-FLOW", 2, true, 3.0e30},  // inactive feature
                        {"GONE", 1, true, 3.0e30},      // a term the flow budget lacks
                        {"WATER-IN", 1, false, 3.0e30}};
  auto& p = add();
  connect();
  p.xnewpak(1) = c1;
  p.concin(1) = cin1;
  p.iboundfeat(2) = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.type) + " " + std::to_string(k.jj));
    double v = 3.0e30;
    bool found = !k.found;
    p.pak_bd_obs(k.type, k.jj, v, found);
    EXPECT_EQ(found, k.found);
    EXPECT_EQ(v, k.value);
  }
}

TEST_F(GwtAptVariantTerms, PeriodLineOfAnotherKeywordStopsTheRun) {
  auto& p = add("BEGIN PERIOD 1\n  1 OTHER 1.0\nEND PERIOD\n");
  connect();
  EXPECT_THROW(p.bnd_rp(), StopRun);
  ASSERT_FALSE(texts(sim_messages().sim_errors).empty());
  EXPECT_EQ(texts(sim_messages().sim_errors).front(), "Unknown LKT data keyword: OTHER.");
}

}  // namespace
}  // namespace qv::gwt_test
