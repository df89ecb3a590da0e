// Solute in multi-aquifer wells over a well flow budget built here, found as flows from files
// are: injected water enters at the RATE concentration, pumped water leaves at the well's own
// concentration whatever RATE sets, a rate of 0 adds nothing; the well terms present decide the
// package budget's terms; a flow budget without RATE, a well term short of one entry per well,
// or a followed package of another type stop the run; the water of a constant-head well is
// reported once.
#include "transport/advanced/gwt_mwt.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "boundary/bnd.hpp"
#include "transport/advanced/apt_fixture.hpp"
#include "utilities/constants.hpp"
#include "utilities/list.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/strings.hpp"

namespace qv::gwt_test {
namespace {

constexpr double kQ = 2.0, kV = 4.0, kCell = 5.0;

// Three wells on the one cell: well 1 injects q and loses it to the cell, well 2 takes q from
// the cell and pumps it, well 3 neither pumps nor exchanges. Extra terms follow RATE.
std::vector<FlowTerm> well_terms(const std::vector<FlowTerm>& after_rate = {},
                                 const std::vector<FlowTerm>& after_constant = {}) {
  // The order matters, because tests reach terms by position: GWF is first, RATE second and,
  // without extra terms, CONSTANT is at index 3. Each well's flows sum to 0, as with -2 to the
  // cell and +2 of RATE in well 1, so the volumes in STORAGE can stay constant.
  std::vector<FlowTerm> t{{"             GWF", 3, {{1, 1, -kQ}, {2, 1, kQ}, {3, 1, 0.0}}},
                          {"            RATE", 3, {{1, 1, kQ}, {2, 2, -kQ}, {3, 3, 0.0}}}};
  t.insert(t.end(), after_rate.begin(), after_rate.end());
  t.push_back({"         STORAGE", 3, {{1, 1, 0.0}, {2, 2, 0.0}, {3, 3, 0.0}}, {kV, kV, kV}});
  t.push_back({"        CONSTANT", 3, {{1, 1, 0.0}, {2, 2, 0.0}, {3, 3, 0.0}}});
  t.insert(t.end(), after_constant.begin(), after_constant.end());
  return t;
}

// One entry per well, with the well number as both ids.
FlowTerm per_well(const char* text, double q1, double q2, double q3) {
  return {text, 3, {{1, 1, q1}, {2, 2, q2}, {3, 3, q3}}};
}

class GwtMwt : public AptRowsFixture {
 protected:
  int files = 0;
  // The flow interface must exist before add_mwt, which enters the flow budget and the package
  // name in it.
  void SetUp() override {
    AptRowsFixture::SetUp();
    make_fmi();
  }
  // The package following the flow budget as the interface gives it when flows come from files.
  GwtMwtType& add_mwt(BudgetObjectType& flow, const std::string& more = "", const std::string& options = "") {
    fmi->advanced_budgets = {BudObjPtrArray{&flow}};
    fmi->fmi_allocate_flow_packages(1);
    fmi->package_names[0] = fixed_len("FLOWPAK", LENPACKAGENAME);
    std::unique_ptr<BndType> made;
    // The counter gives each package its own input file, since some tests add one per case. The
    // option names the flow package in lower case, while the interface holds it as FLOWPAK, so the
    // lookup must not depend on case.
    const int u = open_input("w" + std::to_string(++files) + ".mwt",
                             apt_file(flow, "  FLOW_PACKAGE_NAME flowpak\n" + options, more));
    mwt_cr(made, 1, static_cast<int>(pkgs.size()) + 1, u, LST, "TRAN", "MWT-1", fmi.get());
    auto* p = static_cast<GwtMwtType*>(made.release());
    // Ownership passes to pkgs before bnd_df runs, so a package whose definition throws is still
    // destroyed with the list. The flow budget stays with the caller and must outlive the package.
    pkgs.emplace_back(p);
    p->dis = grid.get();
    p->npf_path.clear();
    p->bnd_df(neq, grid.get());
    return *p;
  }
  // A negative ib makes the cell one of constant concentration. Well 2 then draws water at exactly
  // kCell in each step, which the closed form relies on.
  void hold_cell() {
    ib(1) = -1;
    x(1) = kCell;
  }
};

// Only the 100.0 of well 1 may show in results. The 1000.0 of the pumping well 2 and of the idle
// well 3 would stand out at once if it were applied. The lower-case keyword of well 3 must be read
// like the others.
const char* const kRates = "BEGIN PERIOD 1\n  1 RATE 100.0\n  2 RATE 1000.0\n  3 rate 1000.0\nEND PERIOD\n";

TEST_F(GwtMwt, InjectionAtRateConcentrationPumpingAtTheWellsOwnZeroRateAddsNothing) {
  auto flow = flow_budget_of(3, well_terms());
  auto& p = add_mwt(*flow, kRates);
  connect();
  hold_cell();
  // Implicit balance of a well: V * (c - cold) / delt = q * (cin - c), hence c = (cold + r * cin)
  // / (1 + r) with r = 0.25. Well 1 goes 0, 20, 36 towards 100; well 2 goes 0, 1, 1.8 towards 5.
  const double delt = 0.5, r = kQ * delt / kV;
  set_step(delt, 1, 1);
  p.bnd_rp();
  EXPECT_EQ(p.concrate(1), 100.0);
  EXPECT_EQ(p.concrate(3), 1000.0);
  // A start other than 0 lets both an unwanted gain and an unwanted dilution of the idle well
  // show.
  p.xnewpak(3) = 2.0;
  double c1 = 0.0, c2 = 0.0;
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE("step " + std::to_string(k));
    step();
    c1 = (c1 + r * 100.0) / (1.0 + r);
    c2 = (c2 + r * kCell) / (1.0 + r);
    EXPECT_NEAR(p.xnewpak(1), c1, 1e-10);
    EXPECT_NEAR(p.xnewpak(2), c2, 1e-10);
    EXPECT_NEAR(p.xnewpak(3), 2.0, 1e-12);
    const BudgetTermType& rate = term(p, "            RATE");
    EXPECT_NEAR(rate.budterm_get_flow(1), kQ * 100.0, 1e-12);
    EXPECT_NEAR(rate.budterm_get_flow(2), -kQ * p.xnewpak(2), 1e-10);
    EXPECT_EQ(rate.budterm_get_flow(3), 0.0);
    for (int n = 1; n <= 3; ++n) {
      double scale = 0.0;
      // The tolerance follows the size of the well's flows but never drops below 1e-10, since the
      // flows of well 3 are all 0.
      EXPECT_LE(std::fabs(feature_sum(p, n, scale)), 1e-10 * std::max(scale, 1.0)) << "well " << n;
    }
  }
  EXPECT_EQ(term_texts(p),
            (std::vector<std::string>{"             GWF", "            RATE", "         STORAGE", "        CONSTANT"}));
  // The three outputs of the RATE term of each well.
  struct Row {
    int well;
    double rate, rhs, hcof;
  };
  // The outputs are tied by rate = hcof * c - rhs. Well 1 has 0 - (-200) = 200, all on the
  // right-hand side; well 2 has -2 * c, all in the coefficient.
  for (const Row& c :
       {Row{1, kQ * 100.0, -kQ * 100.0, 0.0}, Row{2, -kQ * p.xnewpak(2), 0.0, -kQ}, Row{3, 0.0, 0.0, 0.0}}) {
    int n1 = 0, n2 = 0;
    // Starting at -1 shows that pak_term really writes the zeros expected here.
    double rate = -1.0, rhs = -1.0, hcof = -1.0;
    // The first argument counts the package's own terms from 0, RATE being 0; the second is the
    // entry, counted from 1.
    p.pak_term(0, c.well, n1, n2, &rate, &rhs, &hcof);
    EXPECT_EQ(n1, c.well);
    EXPECT_NEAR(rate, c.rate, 1e-12) << c.well;
    EXPECT_NEAR(rhs, c.rhs, 1e-12) << c.well;
    EXPECT_EQ(hcof, c.hcof) << c.well;
  }
}

TEST_F(GwtMwt, WellTermsOfTheFlowBudgetGiveThePackagesTermsAndLeaveAtTheWellsConcentration) {
  struct Case {
    const char* name;
    std::vector<FlowTerm> after_rate, after_constant;
    std::vector<std::string> texts;
    std::vector<int> idxbudssm;
  };
  // idxbudssm has one slot per flow budget term, in that budget's order. Terms handled by name get
  // 0 and the others are numbered in turn: in the second case CONSTANT, fifth, gets 1 and
  // CONSTANT-TO-MVR, eighth, gets 2. The package budget has its own order, with the mover terms of
  // the wells ahead of STORAGE.
  const std::vector<Case> cases{
      {"flowing wells",
       {per_well("         FW-RATE", 0.0, -0.5, 0.0)},
       {},
       {"             GWF", "            RATE", "         FW-RATE", "         STORAGE", "        CONSTANT"},
       {0, 0, 0, 0, 1}},
      {"flowing wells and the mover",
       {per_well("         FW-RATE", 0.0, -0.5, 0.0)},
       {per_well("        FROM-MVR", 0.0, 0.0, 0.0), per_well("     RATE-TO-MVR", 0.0, -0.25, 0.0),
        per_well(" CONSTANT-TO-MVR", 0.0, 0.0, 0.0), per_well("  FW-RATE-TO-MVR", 0.0, -0.125, 0.0)},
       {"             GWF", "            RATE", "         FW-RATE", "     RATE-TO-MVR", "  FW-RATE-TO-MVR",
        "         STORAGE", "        FROM-MVR", "        CONSTANT"},
       {0, 0, 0, 0, 1, 0, 0, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto flow = flow_budget_of(3, well_terms(c.after_rate, c.after_constant));
    auto& p = add_mwt(*flow, kRates);
    connect();
    hold_cell();
    set_step(0.5, 1, 1);
    p.bnd_rp();
    step();
    EXPECT_EQ(term_texts(p), c.texts);
    ASSERT_EQ(p.idxbudssm.size(), static_cast<int>(c.idxbudssm.size()));
    for (int i = 1; i <= p.idxbudssm.size(); ++i)
      EXPECT_EQ(p.idxbudssm(i), c.idxbudssm[static_cast<std::size_t>(i - 1)]);
    // Every well term but an injecting RATE takes the well's concentration, implicitly.
    for (const auto& [text, k] : {std::pair{"         FW-RATE", 1}, {"     RATE-TO-MVR", 2}, {"  FW-RATE-TO-MVR", 3}}) {
      // The term numbers 1 to 3 hold whether or not the flow budget has the term, so a case just
      // skips those it lacks.
      if (std::find(c.texts.begin(), c.texts.end(), text) == c.texts.end()) continue;
      int n1 = 0, n2 = 0;
      double rate = 0.0, rhs = -1.0, hcof = 0.0;
      p.pak_term(k, 2, n1, n2, &rate, &rhs, &hcof);
      // Dividing the booked mass by the concentration gives the water rate back. The exact
      // comparison with hcof works because the rates are powers of two (-0.5, -0.25, -0.125),
      // whose products lose no digits. Other rates would need a tolerance.
      const double q = term(p, text).budterm_get_flow(2) / p.xnewpak(2);
      EXPECT_LT(q, 0.0) << text;
      EXPECT_EQ(hcof, q) << text;
      EXPECT_EQ(rhs, 0.0) << text;
      EXPECT_NEAR(rate, q * p.xnewpak(2), 1e-12) << text;
    }
    for (int n = 1; n <= 3; ++n) {
      double scale = 0.0;
      EXPECT_LE(std::fabs(feature_sum(p, n, scale)), 1e-10 * std::max(scale, 1.0)) << "well " << n;
    }
    // The package refers to this case's flow budget, so it goes before that budget leaves scope.
    // Resetting neq to the grid's nodes lets the next package number its wells from the same
    // start.
    p.bnd_da();
    pkgs.clear();
    idx_store.clear();
    neq = *grid->nodes;
  }
}

TEST_F(GwtMwt, MassFromTheMoverEntersTheWellRow) {
  auto flow = flow_budget_of(3, well_terms({}, {per_well("        FROM-MVR", 0.0, 0.0, 0.0)}));
  auto& p = add_mwt(*flow, kRates);
  connect();
  hold_cell();
  set_step(0.5, 1, 1);
  p.bnd_rp();
  p.xnewpak(3) = 2.0;
  // What the transport mover would put into well 3 in the iteration.
  p.qmfrommvr(3) = 3.0;
  step();
  // Well 3 exchanges no water, so the mover's mass only goes into storage: 2 + 3 * 0.5 / 4 =
  // 2.375.
  EXPECT_NEAR(p.xnewpak(3), 2.0 + 3.0 * 0.5 / kV, 1e-12);
  EXPECT_EQ(term(p, "        FROM-MVR").budterm_get_flow(3), 3.0);
}

TEST_F(GwtMwt, FaultyFlowBudgetsStopTheRunNamingThePackage) {
  struct Case {
    const char* name;
    std::vector<FlowTerm> terms;
    std::string error;
  };
  std::vector<FlowTerm> no_rate = well_terms();
  // The second term is RATE, by the order well_terms builds.
  no_rate.erase(no_rate.begin() + 1);
  std::vector<FlowTerm> short_fw = well_terms({{"         FW-RATE", 2, {{1, 1, 0.0}, {2, 2, 0.0}}}});
  const std::vector<Case> cases{
      {"no RATE term", no_rate, "Flow package budget of FLOWPAK read for MWT-1: no RATE term."},
      {"FW-RATE short of a well", short_fw,
       "Flow package budget of FLOWPAK read for MWT-1: term FW-RATE has 2 entries, fewer than the 3 wells."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim_messages_reset();
    auto flow = flow_budget_of(3, c.terms);
    // The stop comes while the package is being set up, before it is connected, so no step is
    // needed to see it.
    EXPECT_THROW(add_mwt(*flow), StopRun);
    EXPECT_EQ(errors(), std::vector<std::string>{c.error});
    EXPECT_EQ(unit_errors().size(), 1u);
    pkgs.clear();
  }
}

TEST_F(GwtMwt, FollowedPackageOfAnotherTypeStopsTheRun) {
  // It carries the right name, so only its type can keep it from being found.
  struct OtherPackage : BndType {};
  OtherPackage other;
  other.packName = "FLOWPAK";
  ListType list;
  list.list_add(static_cast<BndType*>(&other));
  fmi->flow_package_list = &list;
  *fmi->flows_from_file = false;
  sim_messages_reset();
  auto flow = flow_budget_of(3, well_terms());
  EXPECT_THROW(add_mwt(*flow), StopRun);
  EXPECT_EQ(errors(), (std::vector<std::string>{"COULD NOT FIND FLOW PACKAGE WITH NAME FLOWPAK.",
                                                "MAW PACKAGES OF THE FLOW MODEL: none."}));
  EXPECT_EQ(unit_errors().size(), 1u);
  // The list and the package in it are locals of this test, so the interface must not keep a
  // pointer to them.
  fmi->flow_package_list = nullptr;
  *fmi->flows_from_file = true;
}

TEST_F(GwtMwt, WaterOfAConstantHeadWellIsReportedOncePerRun) {
  auto flow = flow_budget_of(3, well_terms());
  auto& p = add_mwt(*flow, kRates);
  connect();
  hold_cell();
  set_step(0.5, 1, 1);
  p.bnd_rp();
  // Index 3 is CONSTANT as long as well_terms gets no extra terms.
  BudgetTermType& constant = flow->terms[3];
  sim_messages_reset();
  for (int k = 1; k <= 3; ++k) {
    // No constant-head water in the first step, then 1 into well 3.
    constant.budterm_reset(3);
    for (int n = 1; n <= 3; ++n) constant.budterm_update_term(n, n, k > 1 && n == 3 ? 1.0 : 0.0);
    step();
    // The water is still there in step 3, but the count stays at 1.
    EXPECT_EQ(sim_count_warnings(), k > 1 ? 1 : 0) << "step " << k;
  }
  const auto w = texts(sim_messages().sim_warnings);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_NE(w[0].find("MWT-1"), std::string::npos) << w[0];
  EXPECT_NE(w[0].find("CONSTANT"), std::string::npos) << w[0];
  EXPECT_NE(w[0].find("FLOWPAK"), std::string::npos) << w[0];
}

// Flows from a flow run's files are checked before each step reads them.
TEST_F(GwtMwt, FlowsFromFilesOutOfRangeStopTheStep) {
  struct Case {
    const char* name;
    int term;  // position in the flow budget
    FlowTerm entries;
    std::string error;
  };
  const std::vector<Case> cases{
      {"well beyond the wells", 2, per_well("            RATE", kQ, -kQ, 0.0),
       "Flow package budget of FLOWPAK read for MWT-1: entry 3 of term RATE has feature 4, not within 1 to 3."},
      {"cell beyond the grid",
       1,
       {"             GWF", 3, {{1, 1, -kQ}, {2, 2, kQ}, {3, 1, 0.0}}},
       "Flow package budget of FLOWPAK read for MWT-1: entry 2 of term GWF has cell 2, not within 1 to 1."},
      {"more connections than at first",
       1,
       {"             GWF", 4, {{1, 1, -kQ}, {2, 1, kQ}, {3, 1, 0.0}, {3, 1, 0.0}}},
       "Flow package budget of FLOWPAK read for MWT-1: term GWF has 4 entries, more than the 3 of its first step."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto flow = flow_budget_of(3, well_terms());
    auto& p = add_mwt(*flow, kRates);
    connect();
    hold_cell();
    set_step(0.5, 1, 1);
    p.bnd_rp();
    // The first step must succeed: it sets the number of connections that later steps may not
    // exceed.
    step();
    // The next step's flows, as a file would give them.
    BudgetTermType& t = flow->terms[static_cast<std::size_t>(c.term - 1)];
    std::vector<FlowEntry> e = c.entries.entries;
    // per_well can only number wells 1 to 3, so the RATE case gets its feature 4 here.
    if (c.term == 2) e[2].id1 = 4;
    // Only the case with four GWF entries can outgrow the term, which must then be set up again
    // with more room before it is filled.
    if (static_cast<int>(e.size()) > t.capacity)
      t.budterm_initialize(t.budterm_get_flowtype(), "GWF", "FLOWPAK", "GWF", "GWF", static_cast<int>(e.size()), false,
                           true, 0);
    t.budterm_reset(static_cast<int>(e.size()));
    for (const FlowEntry& f : e) t.budterm_update_term(f.id1, f.id2, f.q);
    sim_messages_reset();
    EXPECT_THROW(step(), StopRun);
    EXPECT_EQ(errors(), std::vector<std::string>{c.error});
    sim_messages_reset();
    p.bnd_da();
    pkgs.clear();
    idx_store.clear();
    neq = *grid->nodes;
  }
}

TEST_F(GwtMwt, ObservationsOfTheWellTerms) {
  // Items are numbered in file order, which value(i) below relies on. The file must exist before
  // add_mwt, whose options name it.
  dir.write("w.obs",
            "BEGIN CONTINUOUS FILEOUT w.obs.csv\n  r1 rate 1\n  r2 rate 2\n  f2 fw-rate 2\n  m2 rate-to-mvr 2\n"
            "  g2 fw-rate-to-mvr 2\nEND CONTINUOUS\n");
  auto flow = flow_budget_of(3, well_terms({per_well("         FW-RATE", 0.0, -0.5, 0.0)}));
  auto& p = add_mwt(*flow, kRates, "  OBS6 FILEIN w.obs\n");
  connect();
  hold_cell();
  set_step(0.5, 1, 1);
  p.bnd_rp();
  p.bnd_rp_obs();
  step();
  // Observations take their values from the solved step, so this follows step().
  p.bnd_bd_obs();
  auto value = [&](int i) { return p.obs->obs_get_item(i)->step_value; };
  EXPECT_NEAR(value(1), kQ * 100.0, 1e-12);
  EXPECT_NEAR(value(2), -kQ * p.xnewpak(2), 1e-10);
  EXPECT_NEAR(value(3), -0.5 * p.xnewpak(2), 1e-10);
  // No mover terms in the flow budget: no data.
  EXPECT_EQ(value(4), 3.0e30);
  EXPECT_EQ(value(5), 3.0e30);
  // An inactive well gives no data: the 200 observed before must be replaced by 3.0e30, not kept.
  p.iboundfeat(1) = 0;
  step();
  p.bnd_bd_obs();
  EXPECT_EQ(value(1), 3.0e30);
}

}  // namespace
}  // namespace qv::gwt_test
