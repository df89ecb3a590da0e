// Lake (LKT6) and stream (SFT6) transport over a flow budget object built here and read as an
// earlier flow run's budget would be: the term operations of evaporation, the matrix terms of
// the fill, the PERIOD keywords of each variant, the mover terms, the listing of the flow terms
// with IDXBUDSSM, flow budgets that cannot be followed, and the warning on the water of a term
// that carries no solute.
#include "transport/advanced/gwt_apt_surface.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "output/budget_object.hpp"
#include "simulation/sim_control.hpp"
#include "transport/advanced/apt_fixture.hpp"
#include "transport/advanced/gwt_lkt.hpp"
#include "transport/advanced/gwt_sft.hpp"
#include "transport/package_fixture.hpp"
#include "utilities/constants.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/strings.hpp"

namespace qv::gwt_test {
namespace {

using Term = GwtAptSurfaceType::Term;

enum class Kind { lake, stream };

// The texts of a lake's or a stream's flow budget, in the flow package's order.
std::vector<std::string> flow_texts(Kind k) {
  if (k == Kind::lake)
    return {"GWF",        "RAINFALL",    "EVAPORATION", "RUNOFF",  "EXT-INFLOW",
            "WITHDRAWAL", "EXT-OUTFLOW", "STORAGE",     "CONSTANT"};
  return {"FLOW-JA-FACE", "GWF", "RAINFALL", "EVAPORATION", "RUNOFF", "EXT-INFLOW", "EXT-OUTFLOW", "STORAGE"};
}

class GwtSurface : public GwtPackageFixture, public AptModelRows {
 protected:
  static constexpr double kVolume = 4.0;
  std::unique_ptr<BudgetObjectType> flow;
  std::unique_ptr<BndType> owned;
  GwtAptSurfaceType* p = nullptr;
  int neq = 0;
  int files = 0;

  void SetUp() override {
    GwtPackageFixture::SetUp();
    make_grid(Row{1, 1.0, 1.0, 1.0, 0.0});
    make_fmi();
    *fmi->flows_from_file = true;
    fmi->fmi_allocate_flow_packages(1);
    fmi->package_names[0] = fixed_len("FLOWPAK", LENPACKAGENAME);
    simctl().retry_count = 0;
  }
  void TearDown() override {
    if (p) p->bnd_da();
    if (flow) flow->budobj_da();
    fmi->fmi_da();
    grid->dis_da();
    GwtPackageFixture::TearDown();
  }
  // A flow budget of one feature over the one cell with the given texts; every per-feature
  // term has one entry of flow q, STORAGE the volume and no flow, FLOW-JA-FACE no entries.
  void flow_budget(const std::vector<std::string>& texts, double q) {
    flow = budobj_cr("FLOWPAK");
    flow->budobj_df(1, static_cast<int>(texts.size()), 0, 0);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      BudgetTermType& t = flow->terms[i];
      const std::string text = bnd_rjust(texts[i], LENBUDTXT);
      if (texts[i] == "FLOW-JA-FACE") {
        t.budterm_initialize(text, "GWF", "FLOWPAK", "GWF", "FLOWPAK", 0, false, false, 0);
        t.budterm_reset(0);
      } else if (texts[i] == "STORAGE") {
        const std::vector<std::string> aux{"          VOLUME"};
        t.budterm_initialize(text, "GWF", "FLOWPAK", "GWF", "FLOWPAK", 1, false, false, 1, aux);
        t.budterm_reset(1);
        const double v[1] = {kVolume};
        t.budterm_update_term(1, 1, 0.0, v);
      } else {
        t.budterm_initialize(text, "GWF", "FLOWPAK", "GWF", texts[i] == "GWF" ? "GWF" : "FLOWPAK", 1, false,
                             texts[i] == "GWF", 0);
        t.budterm_reset(1);
        t.budterm_update_term(1, 1, texts[i] == "GWF" ? 0.0 : q);
      }
    }
    fmi->advanced_budgets.push_back(BudObjPtrArray{flow.get()});
  }
  // The package of the kind on the budget, defined with the given file (FLOW_PACKAGE_NAME
  // FLOWPAK, PACKAGEDATA of the one feature at 0 and the blocks given).
  void define(Kind k, const std::string& more = "", const std::string& options = "", const std::string& strt = "0.0") {
    const std::string file = "BEGIN OPTIONS\n  FLOW_PACKAGE_NAME flowpak\n" + options +
                             "END OPTIONS\nBEGIN PACKAGEDATA\n  1 " + strt + "\nEND PACKAGEDATA\n" + more;
    const int u = open_input("pak-" + std::to_string(++files) + ".apt", file);
    if (k == Kind::lake)
      lkt_cr(owned, 1, 1, u, LST, "TRAN", "", fmi.get());
    else
      sft_cr(owned, 1, 1, u, LST, "TRAN", "", fmi.get());
    p = dynamic_cast<GwtAptSurfaceType*>(owned.get());
    p->dis = grid.get();
    p->npf_path.clear();
    neq = *grid->nodes;
    p->bnd_df(neq, grid.get());
  }
  // The package and the flow budget of a case go before the next case.
  void release() {
    p->bnd_da();
    p = nullptr;
    owned.reset();
    flow->budobj_da();
    flow.reset();
    fmi->advanced_budgets.clear();
    fmi->iatp(1) = 0;  // the next case's package is the one transport package of the flow package
    idx_store.clear();
  }
  // Pattern, positions, the model's arrays and the allocate-and-read phase.
  void connect() { connect_packages(*grid, neq, {p}); }
  // The feature row after the variant's own fill: its diagonal and right-hand side.
  std::pair<double, double> variant_row() {
    std::fill(amat_store.begin(), amat_store.end(), 0.0);
    std::fill(rhs_store.begin(), rhs_store.end(), 0.0);
    p->pak_fc_expanded(rhs, ia, idx, amat);
    return {amat(p->idxfeatdiag(1)), rhs(p->idxfeatrow(1))};
  }
  // The term of the package budget with that text.
  const BudgetTermType& budget_term(const std::string& text) const {
    for (const auto& t : p->budobj->terms)
      if (trim(t.budterm_get_flowtype()) == text) return t;
    throw std::runtime_error("no term " + text);
  }
};

TEST_F(GwtSurface, EvaporationCarriesTheSmallerConcentration) {
  // Evaporation q < 0 out of a feature at concentration c, evaporating water at concevap.
  struct Case {
    const char* name;
    double c, concevap;
    double rate, hcof, rhs;  // per unit q
  };
  const double q = -3.0;
  const std::vector<Case> cases{
      {"concevap 0, c 0", 0.0, 0.0, 0.0, 0.0, 0.0},
      {"concevap 0, c above 0", 2.0, 0.0, 0.0, 0.0, 0.0},
      {"concevap equal to c: explicit", 2.0, 2.0, q * 2.0, 0.0, -q * 2.0},
      {"concevap below c: explicit", 2.0, 1.5, q * 1.5, 0.0, -q * 1.5},
      {"concevap above c: at c, on the diagonal", 2.0, 5.0, q * 2.0, q, 0.0},
  };
  for (Kind k : {Kind::lake, Kind::stream}) {
    std::vector<std::string> texts = flow_texts(k);
    flow_budget(texts, 0.0);
    // Only evaporation moves water.
    for (auto& t : flow->terms)
      if (trim(t.budterm_get_flowtype()) == "EVAPORATION") {
        t.budterm_reset(1);
        t.budterm_update_term(1, 1, q);
      }
    define(k);
    connect();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(k == Kind::lake ? "LKT " : "SFT ") + c.name);
      p->xnewpak(1) = c.c;
      p->concevap(1) = c.concevap;
      int n1 = 0, n2 = 0;
      double rate = 0.0, rhsval = 0.0, hcofval = 0.0;
      p->surface_term(Term::evap, 1, n1, n2, &rate, &rhsval, &hcofval);
      EXPECT_EQ(n1, 1);
      EXPECT_DOUBLE_EQ(rate, c.rate);
      EXPECT_DOUBLE_EQ(hcofval, c.hcof);
      EXPECT_DOUBLE_EQ(rhsval, c.rhs);
      // The fill puts the same parts into the feature's row.
      const auto [diag, r] = variant_row();
      EXPECT_DOUBLE_EQ(diag, c.hcof);
      EXPECT_DOUBLE_EQ(r, c.rhs);
      // And the budget books the rate.
      x(1) = 0.0;
      p->bnd_cq(x, flowja);
      EXPECT_DOUBLE_EQ(budget_term("EVAPORATION").budterm_get_flow(1), c.rate);
    }
    release();
  }
}

TEST_F(GwtSurface, EveryTermEntersAtItsConcentration) {
  // Each term alone with flow q: the mass rate of the budget and the observation.
  struct Case {
    Kind kind;
    const char* text;
    double q;
    double rate;  // at feature concentration 2 and the concentrations set below
  };
  const std::vector<Case> cases{
      {Kind::lake, "RAINFALL", 1.5, 1.5 * 10.0},       {Kind::lake, "RUNOFF", 1.5, 1.5 * 20.0},
      {Kind::lake, "EXT-INFLOW", 1.5, 1.5 * 30.0},     {Kind::lake, "WITHDRAWAL", -1.5, -1.5 * 2.0},
      {Kind::lake, "EXT-OUTFLOW", -1.5, -1.5 * 2.0},   {Kind::stream, "RAINFALL", 1.5, 1.5 * 10.0},
      {Kind::stream, "RUNOFF", 1.5, 1.5 * 20.0},       {Kind::stream, "EXT-INFLOW", 1.5, 1.5 * 30.0},
      {Kind::stream, "EXT-OUTFLOW", -1.5, -1.5 * 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind == Kind::lake ? "LKT " : "SFT ") + c.text);
    sim_messages_reset();
    flow_budget(flow_texts(c.kind), 0.0);
    for (auto& t : flow->terms)
      if (trim(t.budterm_get_flowtype()) == c.text) {
        t.budterm_reset(1);
        t.budterm_update_term(1, 1, c.q);
      }
    const std::string inflow = c.kind == Kind::lake ? "EXT-INFLOW" : "INFLOW";
    const std::string obsname = "pak-" + std::to_string(files + 1) + ".obs";
    dir.write(obsname, "BEGIN CONTINUOUS FILEOUT " + obsname + ".csv\n  v " + lower(c.text) + " 1\nEND CONTINUOUS\n");
    define(c.kind,
           "BEGIN PERIOD 1\n  1 RAINFALL 10.0\n  1 RUNOFF 20.0\n  1 " + inflow +
               " 30.0\n  1 EVAPORATION 40.0\nEND PERIOD\n",
           "  OBS6 FILEIN " + obsname + "\n", "2.0");
    connect();
    p->bnd_rp();
    EXPECT_EQ(p->conciflw(1), 30.0);
    p->bnd_rp_obs();
    p->bnd_ad();
    p->bnd_cq(x, flowja);
    p->bnd_bd_obs();
    EXPECT_DOUBLE_EQ(budget_term(c.text).budterm_get_flow(1), c.rate);
    EXPECT_DOUBLE_EQ(p->obs->obs_get_item(1)->step_value, c.rate);
    // The fill gives the same rate: hcof * c - rhs.
    const auto [diag, r] = variant_row();
    EXPECT_DOUBLE_EQ(diag * 2.0 - r, c.rate);
    release();
  }
}

TEST_F(GwtSurface, MoverTermsOfALake) {
  // Water to the mover leaves at the lake's concentration; the mass from the mover is what the
  // transport mover put into QMFROMMVR.
  std::vector<std::string> texts = flow_texts(Kind::lake);
  texts.insert(texts.end(), {"FROM-MVR", "TO-MVR"});
  flow_budget(texts, 0.0);
  for (auto& t : flow->terms)
    if (trim(t.budterm_get_flowtype()) == "TO-MVR") {
      t.budterm_reset(1);
      t.budterm_update_term(1, 1, -1.5);
    }
  define(Kind::lake, "", "", "2.0");
  connect();
  p->bnd_ad();
  p->qmfrommvr(1) = 7.0;
  std::fill(amat_store.begin(), amat_store.end(), 0.0);
  std::fill(rhs_store.begin(), rhs_store.end(), 0.0);
  p->bnd_fc(rhs, ia, idx, amat);
  // Storage of 4 over a step of 1, the mover's water on the diagonal, its mass on the right.
  EXPECT_DOUBLE_EQ(amat(p->idxfeatdiag(1)), -kVolume - 1.5);
  EXPECT_DOUBLE_EQ(rhs(p->idxfeatrow(1)), -kVolume * 2.0 - 7.0);
  p->bnd_cq(x, flowja);
  EXPECT_DOUBLE_EQ(budget_term("TO-MVR").budterm_get_flow(1), -1.5 * 2.0);
  EXPECT_DOUBLE_EQ(budget_term("FROM-MVR").budterm_get_flow(1), 7.0);
  std::vector<std::string> own;
  for (const auto& t : p->budobj->terms) own.push_back(trim(t.budterm_get_flowtype()));
  EXPECT_EQ(own, (std::vector<std::string>{"GWF", "RAINFALL", "EVAPORATION", "RUNOFF", "EXT-INFLOW", "WITHDRAWAL",
                                           "EXT-OUTFLOW", "STORAGE", "TO-MVR", "FROM-MVR", "CONSTANT"}));
}

TEST_F(GwtSurface, PeriodKeywordsOfEachVariant) {
  struct Case {
    Kind kind;
    const char* line;
    std::string error;  // empty: accepted
  };
  const std::vector<Case> cases{
      {Kind::stream, "  1 INFLOW 3.0\n", ""},
      {Kind::stream, "  1 EXT-INFLOW 3.0\n", "Unknown SFT data keyword: EXT-INFLOW."},
      {Kind::stream, "  1 WITHDRAWAL 3.0\n", "Unknown SFT data keyword: WITHDRAWAL."},
      {Kind::lake, "  1 EXT-INFLOW 3.0\n", ""},
      {Kind::lake, "  1 INFLOW 3.0\n", "Unknown LKT data keyword: INFLOW."},
      {Kind::lake, "  2 RAINFALL 3.0\n", "    ****ERROR. FEATURENO       2 MUST BE > 0 and <=       1"},
      {Kind::lake, "  1 RUNOFF many\n",
       "Error in list input. Expected numeric value or time-series name, but found 'many'."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    sim_messages_reset();
    flow_budget(flow_texts(c.kind), 0.0);
    define(c.kind, std::string("BEGIN PERIOD 1\n") + c.line + "END PERIOD\n");
    connect();
    if (c.error.empty()) {
      p->bnd_rp();
      EXPECT_EQ(p->conciflw(1), 3.0);
    } else {
      EXPECT_THROW(p->bnd_rp(), StopRun);
      ASSERT_FALSE(errors().empty());
      EXPECT_EQ(errors().front(), c.error);
      EXPECT_EQ(unit_errors().size(), 1u);
    }
    release();
  }
}

TEST_F(GwtSurface, LakeListsEveryFlowTermAndNumbersTheUnreadOnes) {
  flow_budget(flow_texts(Kind::lake), 0.0);
  define(Kind::lake);
  const auto lst = listing();
  std::vector<std::string> terms;
  for (std::size_t i = 0; i < lst.size(); ++i)
    if (lst[i].rfind("  TERM ", 0) == 0) {
      terms.push_back(lst[i]);
      ASSERT_LT(i + 1, lst.size());
      EXPECT_EQ(lst[i + 1], "   MAX NO. OF ENTRIES = 1");
    }
  EXPECT_EQ(terms, (std::vector<std::string>{"  TERM 1 = GWF", "  TERM 2 = RAINFALL", "  TERM 3 = EVAPORATION",
                                             "  TERM 4 = RUNOFF", "  TERM 5 = EXT-INFLOW", "  TERM 6 = WITHDRAWAL",
                                             "  TERM 7 = EXT-OUTFLOW", "  TERM 8 = STORAGE", "  TERM 9 = CONSTANT"}));
  EXPECT_TRUE(listed("PROCESSING LKT INFORMATION FOR LKT-1           "));
  EXPECT_TRUE(listed("  IDENTIFYING FLOW TERMS IN LAK PACKAGE"));
  EXPECT_TRUE(listed("  NUMBER OF LAK = 1"));
  EXPECT_TRUE(listed("DONE PROCESSING LKT INFORMATION"));
  ASSERT_EQ(p->idxbudssm.size(), 9);
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(p->idxbudssm(i), i == 9 ? 1 : 0) << i;
  EXPECT_EQ(*p->position(GwtAptSurfaceType::Term::rain), 2);
  EXPECT_EQ(*p->position(GwtAptSurfaceType::Term::wdrl), 6);
  EXPECT_EQ(*p->position(GwtAptSurfaceType::Term::outf), 7);
  // The package budget: GWF, the six lake terms, STORAGE, CONSTANT.
  std::vector<std::string> own;
  for (const auto& t : p->budobj->terms) own.push_back(trim(t.budterm_get_flowtype()));
  EXPECT_EQ(own, (std::vector<std::string>{"GWF", "RAINFALL", "EVAPORATION", "RUNOFF", "EXT-INFLOW", "WITHDRAWAL",
                                           "EXT-OUTFLOW", "STORAGE", "CONSTANT"}));
}

TEST_F(GwtSurface, FlowBudgetThatCannotBeFollowedStopsNamingThePackage) {
  // A term left out, or an entry of a term given other ids (a feature beyond NCV, a cell
  // beyond the transport grid of one cell).
  struct Case {
    Kind kind;
    const char* missing;
    const char* changed;
    int id1, id2;
    const char* error;
  };
  const std::vector<Case> cases{
      {Kind::lake, "WITHDRAWAL", "", 0, 0, "Flow package budget of LKT-1 has no WITHDRAWAL term."},
      {Kind::lake, "RAINFALL", "", 0, 0, "Flow package budget of LKT-1 has no RAINFALL term."},
      {Kind::stream, "EXT-OUTFLOW", "", 0, 0, "Flow package budget of SFT-1 has no EXT-OUTFLOW term."},
      {Kind::lake, "", "GWF", 1, 2, "Flow package budget of LKT-1: entry 1 of term GWF has the id 2, outside 1 to 1."},
      {Kind::stream, "", "GWF", 0, 1,
       "Flow package budget of SFT-1: entry 1 of term GWF has the feature 0, outside 1 to 1."},
      {Kind::lake, "", "RUNOFF", 2, 2,
       "Flow package budget of LKT-1: entry 1 of term RUNOFF has the feature 2, outside 1 to 1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    sim_messages_reset();
    std::vector<std::string> texts = flow_texts(c.kind);
    std::erase(texts, std::string(c.missing));
    flow_budget(texts, 0.0);
    for (auto& t : flow->terms)
      if (trim(t.budterm_get_flowtype()) == c.changed) {
        t.budterm_reset(1);
        t.budterm_update_term(c.id1, c.id2, 1.0);
      }
    EXPECT_THROW(define(c.kind), StopRun);
    EXPECT_EQ(errors(), std::vector<std::string>{c.error});
    ASSERT_EQ(unit_errors().size(), 1u);
    EXPECT_NE(unit_errors().front().find(".apt"), std::string::npos) << unit_errors().front();
    release();
  }
}

TEST_F(GwtSurface, WaterOfAnUnreadTermIsWarnedOnceWhenItFlows) {
  struct Case {
    const char* name;
    double constant_flow;
    int warnings;
  };
  for (const Case& c : {Case{"no flow", 0.0, 0}, Case{"flow", 2.5, 1}}) {
    SCOPED_TRACE(c.name);
    sim_messages_reset();
    flow_budget(flow_texts(Kind::lake), 0.0);
    flow->terms.back().budterm_reset(1);
    flow->terms.back().budterm_update_term(1, 1, c.constant_flow);
    define(Kind::lake);
    connect();
    for (int step = 1; step <= 3; ++step) {
      p->bnd_ad();
      p->bnd_cq(x, flowja);
    }
    const auto w = texts(sim_messages().sim_warnings);
    ASSERT_EQ(static_cast<int>(w.size()), c.warnings);
    if (c.warnings > 0) {
      EXPECT_EQ(w.front(),
                "LKT package LKT-1: the water of term CONSTANT of flow package FLOWPAK carries no solute in this "
                "package, so the solute budget leaves it out.");
    }
    release();
  }
}

}  // namespace
}  // namespace qv::gwt_test
