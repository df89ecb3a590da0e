// The unsaturated-zone transport package over flow budget objects built here: its budget terms
// with and without evapotranspiration and the mover, each term's matrix entries, budget rate and
// observation for the branches of its concentration, the PERIOD keywords, and the flow packages
// it refuses to follow.
#include "transport/advanced/gwt_uzt.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "output/budget_object.hpp"
#include "simulation/sim_control.hpp"
#include "transport/advanced/apt_fixture.hpp"
#include "transport/package_fixture.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sparse.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv::gwt_test {
namespace {

// The package following the budget object it is given; the terms are identified as in a run.
class UztDouble : public GwtUztType {
 public:
  // Not owned: the fixture's flow member holds the budget. create() sets this pointer before
  // bnd_df, which is where the lookup below runs.
  BudgetObjectType* follow = nullptr;
  void pak_find_flow_package() override {
    // The budget has to be in place before the identification, which searches its terms.
    flowbudobj = follow;
    uzt_identify_terms();
  }
};

// The flow terms of one unsaturated-zone budget, one value per cell; an absent term is left out.
struct UzfFlows {
  // An empty uzet leaves the UZET term out of the budget altogether, while the other three, when
  // empty, are written as zeros. To have the term without any flow, give {0.0}.
  std::vector<double> infl, rinf, uzet, ritm;
  bool with_infiltration = true;
  bool with_mover = false;
  int gwf_cell = 1;  // the model cell of every GWF entry
};

// A budget in the order the UZF package writes it: GWF (every cell over model cell gwf_cell),
// INFILTRATION, REJ-INF, UZET, STORAGE with volumes of 1, FROM-MVR, REJ-INF-TO-MVR.
std::unique_ptr<BudgetObjectType> uzf_budget(const UzfFlows& f, int ncv) {
  // The order in which the terms are pushed fixes the 1-based indices the tests expect. Without
  // UZET, INFILTRATION is 2 and REJ-INF is 3; with UZET and the mover, FROM-MVR is 6 and
  // REJ-INF-TO-MVR is 7.
  auto b = budobj_cr("UZF-1");
  struct Term {
    const char* text;
    // Points into f or at the local zeros, so the table of terms is valid only inside this
    // function.
    const std::vector<double>* q;
  };
  const std::vector<double> zeros(static_cast<std::size_t>(ncv), 0.0);
  // The names are right-aligned in 16 characters, and the comparisons below need that padding too.
  std::vector<Term> terms{{"             GWF", &zeros}};
  if (f.with_infiltration) terms.push_back({"    INFILTRATION", &f.infl});
  terms.push_back({"         REJ-INF", &f.rinf});
  if (!f.uzet.empty()) terms.push_back({"            UZET", &f.uzet});
  terms.push_back({"         STORAGE", &zeros});
  if (f.with_mover) {
    terms.push_back({"        FROM-MVR", &zeros});
    terms.push_back({"  REJ-INF-TO-MVR", &f.ritm});
  }
  b->budobj_df(ncv, static_cast<int>(terms.size()), 0, 0);
  for (std::size_t k = 0; k < terms.size(); ++k) {
    BudgetTermType& t = b->terms[k];
    const std::string text = terms[k].text;
    const bool sto = text == "         STORAGE";
    const std::vector<std::string> aux{"          VOLUME"};
    // GWF has the model FLOW as its other side, and the other terms name UZF-1 itself. STORAGE
    // alone gets an auxiliary column, the volume.
    t.budterm_initialize(text, "FLOW", "UZF-1", "FLOW", text == "             GWF" ? "FLOW" : "UZF-1", ncv, false,
                         text == "             GWF", sto ? 1 : 0, sto ? aux : std::vector<std::string>{});
    t.budterm_reset(ncv);
    for (int n = 1; n <= ncv; ++n) {
      // Ids are 1-based and the vectors 0-based. A vector that is not empty must hold at least ncv
      // values.
      const double q = terms[k].q->empty() ? 0.0 : (*terms[k].q)[static_cast<std::size_t>(n - 1)];
      const double v[1] = {1.0};
      // The storage flow is 0 and only its volume of 1 counts; the other terms carry a flow and no
      // auxiliary value.
      if (sto)
        t.budterm_update_term(n, n, 0.0, v);
      else
        t.budterm_update_term(n, text == "             GWF" ? f.gwf_cell : n, q);
    }
  }
  return b;
}

// A test calls create(), connect() and set_step() in that order, then the package's phases. Before
// a second create() in the same test, the package is deallocated and reset, because the new flow
// budget replaces the one it still points to.
class GwtUzt : public GwtPackageFixture, public AptModelRows {
 protected:
  std::unique_ptr<UztDouble> pkg;
  std::unique_ptr<BudgetObjectType> flow;
  // Starts as the number of model cells; once bnd_df has run it is the equation count by which
  // connect() sizes the arrays.
  int neq = 0;
  // Counts the packages created, so that each one gets an input file name of its own.
  int files = 0;

  void SetUp() override {
    GwtPackageFixture::SetUp();
    // A single model cell, so every unsaturated-zone cell lies over cell 1.
    make_grid(Row{1, 1.0, 1.0, 1.0, 0.0});
    simctl().retry_count = 0;
  }
  void TearDown() override {
    // Null when a test has already deallocated its last package in a loop. After a StopRun inside
    // create() the package is still here and is released now, before the grid it points to.
    if (pkg) pkg->bnd_da();
    if (grid) grid->dis_da();
    GwtPackageFixture::TearDown();
  }
  // The package of the flows with the OPTIONS lines, every cell starting at 0, and more blocks.
  UztDouble& create(const UzfFlows& f, int ncv, const std::string& options = "", const std::string& more = "") {
    // Built before the package, which receives a plain pointer to it further down.
    flow = uzf_budget(f, ncv);
    std::string s = "BEGIN OPTIONS\n" + options + "END OPTIONS\nBEGIN PACKAGEDATA\n";
    for (int n = 1; n <= ncv; ++n) s += "  " + std::to_string(n) + " 0.0\n";
    s += "END PACKAGEDATA\n" + more;
    pkg = std::make_unique<UztDouble>();
    pkg->bnd_create(1, 1, open_input("tran-" + std::to_string(++files) + ".uzt", s), LST, "TRAN", "UZT-1", "UZT", "UZT",
                    1, 1);
    pkg->dis = grid.get();
    pkg->npf_path.clear();
    // Must come before bnd_df, which looks for the flow package and identifies its terms.
    pkg->follow = flow.get();
    neq = *grid->nodes;
    // The tests of a faulty flow budget see their StopRun leave from here, after pkg has been
    // assigned.
    pkg->bnd_df(neq, grid.get());
    return *pkg;
  }
  // The model's arrays, the pattern and positions, and the package's arrays.
  void connect() { connect_packages(*grid, neq, {pkg.get()}); }
  std::vector<std::string> term_texts() const {
    std::vector<std::string> v;
    for (const auto& t : pkg->budobj->terms) v.push_back(t.budterm_get_flowtype());
    return v;
  }
  const BudgetTermType& term(const std::string& text) const {
    for (const auto& t : pkg->budobj->terms)
      if (t.budterm_get_flowtype() == text) return t;
    // An absent term ends the test with its name, instead of returning a dangling reference.
    throw std::runtime_error("no term " + text);
  }
  // An OBS6 file of the four types of the package on cell 1.
  std::string obs_option() {
    // The option text is an argument of create(), so it is made before create() raises the
    // counter. Adding 1 gives both files the same number, such as tran-1.obs and tran-1.uzt.
    const std::string name = "tran-" + std::to_string(files + 1) + ".obs";
    dir.write(name, "BEGIN CONTINUOUS FILEOUT " + name +
                        ".csv\n  i infiltration 1\n  r rej-inf 1\n  e uzet 1\n"
                        "  m rej-inf-to-mvr 1\nEND CONTINUOUS\n");
    return "  OBS6 FILEIN " + name + "\n";
  }
  // The index is 1-based and follows the lines of the OBS6 file: 1 infiltration, 2 rej-inf, 3
  // uzet, 4 rej-inf-to-mvr.
  double obs_value(int i) const { return pkg->obs->obs_get_item(i)->step_value; }
};

TEST_F(GwtUzt, WithoutEtAndMoverTheTermsAreInfiltrationAndRejectedInfiltration) {
  UzfFlows f;
  f.infl = {3.0, 2.0};
  f.rinf = {-1.0, 0.0};
  auto& p = create(f, 2, obs_option());
  connect();
  // Counts only the terms particular to this package; GWF, STORAGE and CONSTANT appear in the list
  // below but not in this number.
  EXPECT_EQ(p.pak_get_nbudterms(), 2);
  EXPECT_EQ(term_texts(), (std::vector<std::string>{"             GWF", "    INFILTRATION", "         REJ-INF",
                                                    "         STORAGE", "        CONSTANT"}));
  EXPECT_EQ(*p.idxbudinfl, 2);
  EXPECT_EQ(*p.idxbudrinf, 3);
  // An index of 0 means that the flow budget has no such term.
  EXPECT_EQ(*p.idxbuduzet, 0);
  EXPECT_EQ(*p.idxbudritm, 0);
  // Four slots, as many as the flow budget has terms here, and none of them is marked.
  ASSERT_EQ(p.idxbudssm.size(), 4);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(p.idxbudssm(i), 0) << i;
  EXPECT_TRUE(listed("PROCESSING UZT INFORMATION FOR UZT-1           "));
  EXPECT_TRUE(listed("  NUMBER OF UZF = 2"));
  EXPECT_TRUE(listed("  TERM 3 = REJ-INF"));
  EXPECT_TRUE(listed("   MAX NO. OF ENTRIES = 2"));
  // The observations of the absent terms keep the preset value.
  set_step(1.0, 1, 1);
  // Both terms use this concentration: 3 x 10 gives 30 for infiltration, and -1 x 10 gives -10 for
  // rejected infiltration.
  p.concinfl(1) = 10.0;
  p.bnd_rp_obs();
  p.bnd_ad();
  p.bnd_cq(x, flowja);
  p.bnd_bd_obs();
  EXPECT_DOUBLE_EQ(obs_value(1), 30.0);
  EXPECT_DOUBLE_EQ(obs_value(2), -10.0);
  EXPECT_EQ(obs_value(3), 3.0e30);
  EXPECT_EQ(obs_value(4), 3.0e30);
}

TEST_F(GwtUzt, WithEtAndMoverTheMoverPartIsInfRejToMvr) {
  UzfFlows f;
  // The zero flow is enough to put the UZET term in the budget, since the vector is not empty.
  f.uzet = {0.0};
  f.with_mover = true;
  auto& p = create(f, 1);
  connect();
  EXPECT_EQ(p.pak_get_nbudterms(), 4);
  EXPECT_EQ(term_texts(),
            (std::vector<std::string>{"             GWF", "    INFILTRATION", "         REJ-INF", "            UZET",
                                      "  INF-REJ-TO-MVR", "         STORAGE", "        FROM-MVR", "        CONSTANT"}));
  // The position in the flow budget, where the term is seventh; in the transport budget above it
  // is fifth and has another name.
  EXPECT_EQ(*p.idxbudritm, 7);
  EXPECT_EQ(*p.idxbudfmvr, 6);
  // REJ-INF-TO-MVR is not also taken for the general mover term, which would count its solute
  // twice.
  EXPECT_EQ(*p.idxbudtmvr, 0);
}

// One flow of one term on a cell at concentration X: the entries the term puts in the matrix, its
// budget rate and its observation.
struct TermCase {
  const char* name;
  const char* term;  // infiltration, rej-inf, uzet, rej-inf-to-mvr
  // Flows are positive into the cell and negative out of it; x is the concentration of the cell
  // itself.
  double q, concinfl, concuzet, x;
  double rate, rhs, hcof;
};

TEST_F(GwtUzt, EachTermEntersTheMatrixTheBudgetAndTheObservationAlike) {
  // A known concentration C gives rhs = -qC and no hcof; the cell's own concentration gives hcof =
  // q and no rhs. With q = -2 and CONCUZET 1.5 below x = 4, rhs is 3 and the rate is 0 x 4 - 3 =
  // -3.
  const std::vector<TermCase> cases{
      {"infiltration enters at CONCINFL", "infiltration", 2.0, 10.0, 0.0, 4.0, 20.0, -20.0, 0.0},
      {"no infiltration adds nothing", "infiltration", 0.0, 10.0, 0.0, 4.0, 0.0, 0.0, 0.0},
      {"negative infiltration leaves at the cell's", "infiltration", -2.0, 10.0, 0.0, 4.0, -8.0, 0.0, -2.0},
      {"rejected infiltration leaves at CONCINFL", "rej-inf", -2.0, 10.0, 0.0, 4.0, -20.0, 20.0, 0.0},
      {"CONCUZET above the cell's: the cell's, implicit", "uzet", -2.0, 0.0, 6.0, 4.0, -8.0, 0.0, -2.0},
      {"CONCUZET equal to the cell's: CONCUZET", "uzet", -2.0, 0.0, 4.0, 4.0, -8.0, 8.0, 0.0},
      {"CONCUZET below the cell's: CONCUZET", "uzet", -2.0, 0.0, 1.5, 4.0, -3.0, 3.0, 0.0},
      {"CONCUZET 0 removes no solute", "uzet", -2.0, 0.0, 0.0, 4.0, 0.0, 0.0, 0.0},
      {"rejected to the mover at the cell's", "rej-inf-to-mvr", -2.0, 10.0, 0.0, 4.0, -8.0, 0.0, -2.0},
  };
  // Same order as the lines of obs_option() and as budtexts, so one index k serves all three.
  const std::vector<std::string> types{"infiltration", "rej-inf", "uzet", "rej-inf-to-mvr"};
  const std::vector<std::string> budtexts{"    INFILTRATION", "         REJ-INF", "            UZET",
                                          "  INF-REJ-TO-MVR"};
  for (const TermCase& c : cases) {
    SCOPED_TRACE(c.name);
    UzfFlows f;
    const std::string t = c.term;
    f.infl = {t == "infiltration" ? c.q : 0.0};
    f.rinf = {t == "rej-inf" ? c.q : 0.0};
    // Never empty, so together with the mover all four terms exist in every case and only the one
    // under test carries a flow.
    f.uzet = {t == "uzet" ? c.q : 0.0};
    f.ritm = {t == "rej-inf-to-mvr" ? c.q : 0.0};
    f.with_mover = true;
    auto& p = create(f, 1, obs_option());
    connect();
    set_step(1.0, 1, 1);
    p.bnd_rp_obs();
    p.bnd_ad();
    // Set directly, as these inputs have no PERIOD block.
    p.concinfl(1) = c.concinfl;
    p.concuzet(1) = c.concuzet;
    p.xnewpak(1) = c.x;
    const int row = p.idxfeatrow(1), diag = p.idxfeatdiag(1);
    // The matrix and right-hand side are zero after connect(), so what is read next comes from
    // this call alone.
    p.pak_fc_expanded(rhs, ia, idx, amat);
    EXPECT_DOUBLE_EQ(rhs(row), c.rhs);
    EXPECT_DOUBLE_EQ(amat(diag), c.hcof);
    // The sign convention of the base: rate = hcof X - rhs.
    EXPECT_DOUBLE_EQ(c.hcof * c.x - c.rhs, c.rate);
    p.bnd_cq(x, flowja);
    p.bnd_bd_obs();
    // The three other terms must stay 0, which shows that a flow is not booked under a
    // neighbouring term as well.
    for (std::size_t k = 0; k < types.size(); ++k) {
      const double expect = types[k] == t ? c.rate : 0.0;
      EXPECT_DOUBLE_EQ(term(budtexts[k]).budterm_get_flow(1), expect) << budtexts[k];
      EXPECT_DOUBLE_EQ(obs_value(static_cast<int>(k) + 1), expect) << types[k];
    }
    // Released here because the next case's create() replaces the flow budget; TearDown then finds
    // pkg null.
    p.bnd_da();
    pkg.reset();
    idx_store.clear();
  }
}

TEST_F(GwtUzt, InactiveCellBooksNoSolute) {
  UzfFlows f;
  f.infl = {2.0, 2.0};
  f.rinf = {-1.0, -1.0};
  f.uzet = {-0.5, -0.5};
  auto& p = create(f, 2);
  connect();
  set_step(1.0, 1, 1);
  p.bnd_ad();
  for (int n = 1; n <= 2; ++n) {
    p.concinfl(n) = 10.0;
    p.concuzet(n) = 1.0;
    p.xnewpak(n) = 4.0;
  }
  // Cell 2 has the same flows and concentrations as cell 1, so any difference below comes from
  // this flag.
  p.iboundfeat(2) = 0;
  p.pak_fc_expanded(rhs, ia, idx, amat);
  // Infiltration gives -2 x 10, rejected infiltration +1 x 10, and evapotranspiration 0.5 x 1,
  // since CONCUZET 1 is below the cell's 4. The sum is -9.5.
  EXPECT_DOUBLE_EQ(rhs(p.idxfeatrow(1)), -20.0 + 10.0 + 0.5);
  EXPECT_EQ(rhs(p.idxfeatrow(2)), 0.0);
  EXPECT_EQ(amat(p.idxfeatdiag(2)), 0.0);
  p.bnd_cq(x, flowja);
  for (const char* t : {"    INFILTRATION", "         REJ-INF", "            UZET"}) {
    // Cell 1 must book something, or the zeros of cell 2 would prove nothing.
    EXPECT_NE(term(t).budterm_get_flow(1), 0.0) << t;
    EXPECT_EQ(term(t).budterm_get_flow(2), 0.0) << t;
  }
}

TEST_F(GwtUzt, PeriodKeywordsSetTheConcentrationsOrStopWithTheirMessage) {
  struct Case {
    const char* name;
    std::string lines;
    std::string error;  // empty: accepted
  };
  const std::vector<Case> cases{
      {"both keywords", "  2 INFILTRATION 2.5\n  2 uzet 7.0\n", ""},
      {"cell 0", "  0 INFILTRATION 1.0\n", "    ****ERROR. FEATURENO       0 MUST BE > 0 and <=       2"},
      {"cell NCV + 1", "  3 UZET 1.0\n", "    ****ERROR. FEATURENO       3 MUST BE > 0 and <=       2"},
      {"a keyword of another variant", "  1 RATE 1.0\n", "Unknown UZT data keyword: RATE."},
      {"neither a number nor a series", "  1 INFILTRATION abc\n",
       "Error in list input. Expected numeric value or time-series name, but found 'abc'."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the errors of the case before, so that front() below belongs to this one.
    sim_messages_reset();
    UzfFlows f;
    auto& p = create(f, 2, "", "BEGIN PERIOD 1\n" + c.lines + "END PERIOD\n");
    connect();
    // The period must match BEGIN PERIOD 1 for bnd_rp to take up the lines.
    set_step(1.0, 1, 1);
    if (c.error.empty()) {
      p.bnd_rp();
      EXPECT_EQ(p.concinfl(2), 2.5);
      EXPECT_EQ(p.concuzet(2), 7.0);
      // Cell 1 is not named in the block and keeps its starting value.
      EXPECT_EQ(p.concinfl(1), 0.0);
      EXPECT_EQ(p.concuzet(1), 0.0);
    } else {
      EXPECT_THROW(p.bnd_rp(), StopRun);
      // Fatal, since front() on an empty list is undefined.
      ASSERT_FALSE(texts(sim_messages().sim_errors).empty());
      EXPECT_EQ(texts(sim_messages().sim_errors).front(), c.error);
      EXPECT_EQ(texts(sim_messages().sim_unit_errors).size(), 1u);
    }
    p.bnd_da();
    pkg.reset();
    idx_store.clear();
  }
}

TEST_F(GwtUzt, ConcentrationsFollowTheirTimeSeries) {
  dir.write("uzt.ts",
            "BEGIN ATTRIBUTES\n  NAMES cin cet\n  METHODS LINEAR LINEAR\nEND ATTRIBUTES\nBEGIN TIMESERIES\n"
            "  0.0 0.0 10.0\n  10.0 10.0 0.0\nEND TIMESERIES\n");
  UzfFlows f;
  // The PERIOD block gives series names instead of numbers; cin rises from 0 to 10 over the time 0
  // to 10 while cet falls from 10 to 0.
  auto& p = create(f, 1, "  TS6 FILEIN uzt.ts\n", "BEGIN PERIOD 1\n  1 INFILTRATION cin\n  1 UZET cet\nEND PERIOD\n");
  connect();
  set_step(2.0, 1, 1);
  *tdis().TOTIMC = *tdis().TOTIMSAV = 0.0;
  *tdis().TOTIM = 2.0;
  p.bnd_rp();
  p.bnd_ad();
  // The means of the series over the step from 0 to 2.
  EXPECT_DOUBLE_EQ(p.concinfl(1), 1.0);
  EXPECT_DOUBLE_EQ(p.concuzet(1), 9.0);
  // The second step has no new bnd_rp: the link to the series lasts, and bnd_ad alone moves the
  // values to the means over 2 to 4, which are 3 and 7.
  set_step(2.0, 1, 2);
  *tdis().TOTIMC = *tdis().TOTIMSAV = 2.0;
  *tdis().TOTIM = 4.0;
  p.bnd_ad();
  EXPECT_DOUBLE_EQ(p.concinfl(1), 3.0);
  EXPECT_DOUBLE_EQ(p.concuzet(1), 7.0);
}

TEST_F(GwtUzt, FlowBudgetWithoutInfiltrationIsAnErrorNamingThePackage) {
  sim_messages_reset();
  UzfFlows f;
  f.with_infiltration = false;
  // Even without the term, infl may stay empty, because uzf_budget then never reads it.
  EXPECT_THROW(create(f, 1), StopRun);
  EXPECT_EQ(texts(sim_messages().sim_errors).back(), "Flow package budget of UZT-1 has no INFILTRATION term.");
  EXPECT_EQ(texts(sim_messages().sim_unit_errors).size(), 1u);
}

TEST_F(GwtUzt, FlowBudgetEntryOutsideTheModelsCellsStopsTheRun) {
  // The pattern is built from the GWF entries before the coupled grids are compared.
  sim_messages_reset();
  UzfFlows f;
  // One past the only model cell, hence the range "1 to 1" in the message.
  f.gwf_cell = 2;
  EXPECT_THROW(create(f, 1), StopRun);
  EXPECT_EQ(
      texts(sim_messages().sim_errors),
      std::vector<std::string>{"Flow package budget of UZT-1: entry 1 of term GWF has the id 2, outside 1 to 1."});
  EXPECT_EQ(texts(sim_messages().sim_unit_errors).size(), 1u);
}

// A boundary package that has a name but is not a UZF package.
struct OtherStandIn : BndType {};

TEST_F(GwtUzt, FlowPackageOfAnotherTypeOrNotFoundStopsTheRunNamingIt) {
  struct Case {
    const char* name;
    std::string flow_name, error;
  };
  OtherStandIn other;
  other.packName = "OTHER-1";
  ListType list;
  list.list_add(static_cast<BndType*>(&other));
  make_fmi();
  // The list and the package in it are locals, while fmi belongs to the fixture; the pointer is
  // therefore cleared at the end of the test.
  fmi->flow_package_list = &list;
  // Kept so that the flag can be put back after the cases.
  const bool from_files = *fmi->flows_from_file;
  *fmi->flows_from_file = false;
  // Names are given in lower case and reported in upper case; "other-1" still finds OTHER-1, so
  // the first case fails on the type and not on the name.
  for (const Case& c : {Case{"another type", "other-1", "FLOW PACKAGE WITH NAME OTHER-1 IS NOT A UZF PACKAGE."},
                        Case{"unknown name", "pond", "COULD NOT FIND FLOW PACKAGE WITH NAME POND."}}) {
    SCOPED_TRACE(c.name);
    sim_messages_reset();
    std::unique_ptr<BndType> p;
    const int u =
        open_input("find-" + c.flow_name + ".uzt", "BEGIN OPTIONS\n  FLOW_PACKAGE_NAME " + c.flow_name +
                                                       "\nEND OPTIONS\nBEGIN PACKAGEDATA\n  1 0.0\nEND PACKAGEDATA\n");
    // Made by the package's own creation routine and not as UztDouble, so the real search for the
    // flow package runs.
    uzt_cr(p, 1, 1, u, LST, "TRAN", "UZT-1", fmi.get());
    EXPECT_EQ(p->text, "             UZT");
    EXPECT_EQ(trim(p->filtyp), "UZT");
    p->dis = grid.get();
    p->npf_path.clear();
    int n = *grid->nodes;
    EXPECT_THROW(p->bnd_df(n, grid.get()), StopRun);
    // The second message is "none" in both cases, because OTHER-1 is in the list but does not
    // count as a UZF package.
    EXPECT_EQ(texts(sim_messages().sim_errors),
              (std::vector<std::string>{c.error, "UZF PACKAGES OF THE FLOW MODEL: none."}));
    EXPECT_EQ(texts(sim_messages().sim_unit_errors).size(), 1u);
    p->bnd_da();
  }
  fmi->flow_package_list = nullptr;
  *fmi->flows_from_file = from_files;
}

}  // namespace
}  // namespace qv::gwt_test
