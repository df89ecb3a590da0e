// End-to-end transport: a column of cells in a uniform flow field with a constant-concentration
// inlet, checked against the analytic solution of the advection-dispersion equation on a
// semi-infinite line with both of its terms, with linear sorption and first-order decay against
// the retarded, decaying form of it, and at steady state against the decaying exponential; the
// same run on the flow run's files; and a single cell without flow against the recursion of its
// storage and reactions.
#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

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

// The column: 101 cells of 1 (or 201 of 0.5), q = 0.25 through porosity 0.25 (v = 1), ALH 1
// (D = 1).
class Column : public test::ModelCase {
 protected:
  int ncells = 101;
  double dx = 1.0;

  void set_up(const std::string& scheme, double perlen, int nstp, const std::string& mst = "", bool fine = false) {
    copy_case("ogata_banks");
    copy_case("ogata_banks_saved");
    edit("tran.adv", "SCHEME  CENTRAL", "SCHEME  " + scheme);
    edit("sim.tdis", "30.0  600  1.0", std::to_string(perlen) + "  " + std::to_string(nstp) + "  1.0");
    if (!mst.empty()) edit("tran.mst", "BEGIN GRIDDATA", mst);
    ncells = fine ? 201 : 101;
    dx = fine ? 0.5 : 1.0;
    if (fine) {
      for (const char* grid : {"flow.dis", "tran.dis"}) {
        edit(grid, "NCOL  101", "NCOL  201");
        edit(grid, "DELR\n    CONSTANT  1.0", "DELR\n    CONSTANT  0.5");
      }
      edit("flow.chd", "1 1 101   1.0", "1 1 201   1.0");
    }
  }

  // The column with TVD advection for 30 steps of 1, printing every step's budget.
  void set_up_tvd_printed() {
    copy_case("ogata_banks");
    edit("tran.adv", "SCHEME  CENTRAL", "SCHEME  TVD");
    edit("sim.tdis", "30.0  600  1.0", "30.0  30  1.0");
    edit("tran.oc", "PRINT  BUDGET  LAST", "PRINT  BUDGET  ALL");
  }
  // The lines of the transport listing that give a value ("NAME = value"), but for those
  // holding any of the words left out.
  std::vector<std::string> listed_values(std::initializer_list<const char*> left_out = {}) const {
    std::vector<std::string> lines;
    std::istringstream lst(read_text("tran.lst"));
    for (std::string line; std::getline(lst, line);) {
      if (line.find(" = ") == std::string::npos) continue;
      if (std::none_of(left_out.begin(), left_out.end(),
                       [&](const char* w) { return line.find(w) != std::string::npos; }))
        lines.push_back(line);
    }
    return lines;
  }

  // The largest misfit to the analytic solution over the cells past the inlet, in every saved
  // step once the retarded front has moved 20 units; `checked` counts those steps.
  double worst_misfit(const std::vector<HeadRecord>& conc, double retardation, double lambda, int& checked) {
    const double v = 1.0 / retardation, d = 1.0 / retardation;
    double worst = 0.0;
    checked = 0;
    for (const HeadRecord& rec : conc) {
      if (v * rec.totim < 20.0 - 1e-9) continue;
      ++checked;
      EXPECT_EQ(rec.values.size(), static_cast<std::size_t>(ncells));
      EXPECT_EQ(rec.values.at(0), 1.0);
      for (std::size_t n = 1; n + 1 < rec.values.size(); ++n)
        worst = std::max(
            worst, std::fabs(rec.values[n] - column_solution(static_cast<double>(n) * dx, rec.totim, v, d, lambda)));
    }
    return worst;
  }

  // The flow, transport and inlet budgets of the run close at every step.
  void expect_budgets_close() {
    expect_budget_file_closes("flow.cbc");
    expect_budget_file_closes("tran.cbc");
    const auto budget = read_budget("tran.cbc");
    ASSERT_FALSE(budget.empty());
    EXPECT_NE(budget.back().find("CNC"), nullptr);
  }
};

struct ColumnCase {
  const char* name;
  const char* scheme;
  double retardation, lambda, perlen;
  int nstp;
  const char* mst;
  bool fine;  // cells of 0.5
};

class TransportColumn : public Column, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(TransportColumn, MatchesTheAnalyticSolutionOnceTheFrontHasMoved20Cells) {
  const ColumnCase& c = GetParam();
  set_up(c.scheme, c.perlen, c.nstp, c.mst, c.fine);
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::vector<HeadRecord> conc = read_heads("tran.ucn");
  ASSERT_EQ(conc.size(), static_cast<std::size_t>(c.nstp));
  int checked = 0;
  const double worst = worst_misfit(conc, c.retardation, c.lambda, checked);
  EXPECT_LT(worst, 0.01);
  EXPECT_GT(checked, 50);
  RecordProperty("worst_misfit", test::figure(worst));
  expect_budgets_close();
}

const char* const kSorption =
    "BEGIN OPTIONS\n  SORPTION  LINEAR\nEND OPTIONS\n\n"
    "BEGIN GRIDDATA\n  BULK_DENSITY\n    CONSTANT  1.0\n  DISTCOEF\n    CONSTANT  0.25";

INSTANTIATE_TEST_SUITE_P(
    Cases, TransportColumn,
    ::testing::Values(ColumnCase{"advection_dispersion", "CENTRAL", 1.0, 0.0, 30.0, 600, "", false},
                      // The limiter leaves the steep early front first-order where it bends: on
                      // cells of 1 (cell Peclet number 1) the misfit is about 0.02.
                      ColumnCase{"tvd", "TVD", 1.0, 0.0, 30.0, 600, "", true},
                      // rhob Kd / theta = 1: retardation 2.
                      ColumnCase{"tvd_sorption", "TVD", 2.0, 0.0, 50.0, 1000, kSorption, true},
                      // Both phases decay at 0.01.
                      ColumnCase{"sorption_and_decay", "CENTRAL", 2.0, 0.01, 50.0, 1000,
                                 "BEGIN OPTIONS\n  SORPTION  LINEAR\n  FIRST_ORDER_DECAY\nEND OPTIONS\n\n"
                                 "BEGIN GRIDDATA\n  BULK_DENSITY\n    CONSTANT  1.0\n  DISTCOEF\n    CONSTANT  0.25\n"
                                 "  DECAY\n    CONSTANT  0.01\n  DECAY_SORBED\n    CONSTANT  0.01",
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// On the cells of 0.5, upstream weighting smears the front by a quarter unit of numerical
// dispersion: farther from the solution than the TVD scheme, and outside the tolerance the TVD
// scheme meets.
TEST_F(Column, UpstreamWeightingIsFartherOffThanTvd) {
  double worst[2] = {0.0, 0.0};
  const char* schemes[2] = {"TVD", "UPSTREAM"};
  for (int k = 0; k < 2; ++k) {
    set_up(schemes[k], 30.0, 600, "", true);
    const auto r = run();
    ASSERT_EQ(r.status, 0) << r.screen;
    int checked = 0;
    worst[k] = worst_misfit(read_heads("tran.ucn"), 1.0, 0.0, checked);
    EXPECT_GT(checked, 50);
    expect_budgets_close();
  }
  EXPECT_LT(worst[0], 0.01);
  EXPECT_GT(worst[1], 0.01);
  EXPECT_GT(worst[1], 2.0 * worst[0]);
  RecordProperty("tvd_worst_misfit", test::figure(worst[0]));
  RecordProperty("upstream_worst_misfit", test::figure(worst[1]));
}

// The transport model alone, reading the heads and budgets the flow model of the coupled run
// saved, gives the coupled run's concentrations.
TEST_F(Column, FileModeEqualsTheCoupledRun) {
  set_up("TVD", 30.0, 600);
  const auto coupled = run();
  ASSERT_EQ(coupled.status, 0) << coupled.screen;
  const auto expect = read_heads("tran.ucn");
  ASSERT_EQ(expect.size(), 600u);
  dir.write("qvsim.nam", test::kTransportAloneSim);
  edit("tran.nam", "  OC6   tran.oc\n", "  OC6   tran.oc\n  FMI6  tran.fmi\n");
  dir.write("tran.fmi",
            "BEGIN PACKAGEDATA\n  GWFBUDGET  FILEIN  flow.cbc\n  GWFHEAD    FILEIN  flow.hds\nEND PACKAGEDATA\n");
  const auto alone = run();
  ASSERT_EQ(alone.status, 0) << alone.screen;
  const auto got = read_heads("tran.ucn");
  ASSERT_EQ(got.size(), expect.size());
  double worst = 0.0;
  for (std::size_t k = 0; k < got.size(); ++k) {
    ASSERT_EQ(got[k].values.size(), expect[k].values.size());
    EXPECT_EQ(got[k].totim, expect[k].totim);
    for (std::size_t n = 0; n < got[k].values.size(); ++n)
      worst = std::max(worst, std::fabs(got[k].values[n] - expect[k].values[n]));
  }
  EXPECT_LT(worst, 1e-10);
  RecordProperty("worst_difference", test::figure(worst));
  EXPECT_GT(got.back().values[20], 0.5);  // the front has passed cell 21
  expect_budget_file_closes("tran.cbc");
  EXPECT_NE(read_text("tran.lst").find(" FMI READING BUDGET TERMS FOR KSTP 600 KPER 1"), std::string::npos);
}

// A step that saves no budget forms advection's and dispersion's face flows only in the rows of
// constant-concentration cells, whose rates they are. Every step's printed budget, and the last
// step's record, must be those of a run that saves every step: for the inlet and for an
// interior constant cell, which takes its inflow through a face of the row before it.
TEST_F(Column, BudgetOfStepsThatSaveNoFlowsIsThatOfStepsThatDo) {
  std::vector<std::string> budget_lines[2];
  std::vector<test::BudgetStep> saved[2];
  for (int k = 0; k < 2; ++k) {
    set_up_tvd_printed();
    edit("tran.cnc", "MAXBOUND  1", "MAXBOUND  2");
    edit("tran.cnc", "  1 1 1  1.0\n", "  1 1 1  1.0\n  1 1 60  0.5\n");
    if (k == 1) edit("tran.oc", "SAVE  BUDGET  ALL", "SAVE  BUDGET  LAST");
    const test::RunResult r = run();
    ASSERT_EQ(r.status, 0) << r.listing;
    budget_lines[k] = listed_values();
    saved[k] = read_budget("tran.cbc");
  }
  EXPECT_EQ(budget_lines[1], budget_lines[0]);
  ASSERT_EQ(saved[0].size(), 30u);
  ASSERT_EQ(saved[1].size(), 1u);
  const test::BudgetStep& all = saved[0].back();
  const test::BudgetStep& last = saved[1][0];
  EXPECT_EQ(last.flowja, all.flowja);
  ASSERT_EQ(last.terms.size(), all.terms.size());
  for (std::size_t t = 0; t < all.terms.size(); ++t) {
    EXPECT_EQ(last.terms[t].text, all.terms[t].text);
    EXPECT_EQ(last.terms[t].flows, all.terms[t].flows) << all.terms[t].text;
  }
  // The interior cell takes mass from upstream and passes it on: both of its parts are there.
  const test::BudgetTerm* cnc = last.find("CNC");
  ASSERT_TRUE(cnc);
  ASSERT_EQ(cnc->flows.size(), 2u);
  EXPECT_NE(cnc->flows[1], 0.0);
}

// After the first fill of a step the model puts back only the diagonals that the terms after
// its kept part add to, when the solution left the other entries as the last fill did. With an
// API6 package, whose fill an outside caller may change between iterations, it puts back every
// entry; without entries that package adds nothing, so both runs must give the same bits: with
// TVD corrections, a mass source, the fixed inlet and the mixing at the flow's fixed heads.
TEST_F(Column, FillThatPutsBackChangedDiagonalsOnlyGivesTheBitsOfAFullOne) {
  std::string conc[2];
  std::vector<std::string> budget_lines[2];
  for (int k = 0; k < 2; ++k) {
    set_up_tvd_printed();
    edit("tran.nam", "  CNC6  tran.cnc\n",
         k == 0 ? "  CNC6  tran.cnc\n  SRC6  tran.src\n  API6  tran.api\n" : "  CNC6  tran.cnc\n  SRC6  tran.src\n");
    dir.write("tran.src",
              "BEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 40  0.02\nEND PERIOD\n");
    dir.write("tran.api", "BEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\n");
    const test::RunResult r = run();
    ASSERT_EQ(r.status, 0) << r.listing;
    conc[k] = read_text("tran.ucn");
    // The empty API6 package's own lines stand in the first listing alone.
    budget_lines[k] = listed_values({"API", "MAXBOUND"});
  }
  ASSERT_FALSE(conc[0].empty());
  EXPECT_TRUE(conc[1] == conc[0]);
  EXPECT_EQ(budget_lines[1], budget_lines[0]);
  const std::string lst = read_text("tran.lst");
  EXPECT_NE(lst.find("SRC"), std::string::npos);
}

// First-order decay of 0.05 in a long run: the steady profile exp[x (v - sqrt(v^2 + 4 D lambda))
// / (2 D)] of the semi-infinite line.
// A transport solution allowed one outer iteration cannot show that its first one changed
// nothing: the first step fails, the run stops after it with status 1, and the budget that
// output control would print only at the period's end is printed for the failed step, before
// the failure line, with the rates the step saved and cumulative amounts of the one step.
TEST_F(Column, StepThatFailsToConvergePrintsItsBudgetAndEndsTheRun) {
  copy_case("ogata_banks");
  edit("tran.ims", "OUTER_MAXIMUM  50", "OUTER_MAXIMUM  1");
  const test::RunResult r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(qv::test::error_report(r.listing).find("Simulation convergence failure occurred 1 time(s)."),
            std::string::npos)
      << r.listing;
  EXPECT_NE(r.listing.find("Premature termination of simulation."), std::string::npos);

  const std::string lst = read_text("tran.lst");
  const std::string title = "MASS BUDGET FOR ENTIRE MODEL AT END OF TIME STEP    1, STRESS PERIOD   1";
  const auto at = lst.find(title);
  ASSERT_NE(at, std::string::npos) << lst;
  EXPECT_EQ(lst.find("MASS BUDGET FOR ENTIRE MODEL", at + title.size()), std::string::npos);
  const auto failed = lst.find("****FAILED TO MEET SOLVER CONVERGENCE CRITERIA IN TIME STEP 1 OF STRESS PERIOD 1****");
  ASSERT_NE(failed, std::string::npos);
  EXPECT_LT(at, failed);

  // Only the failed step was saved; the printed inlet row carries its rate and that rate times
  // the step length.
  const auto saved = read_budget("tran.cbc");
  ASSERT_EQ(saved.size(), 1u);
  const test::BudgetTerm* cnc = saved[0].find("CNC");
  ASSERT_TRUE(cnc);
  const double rate = cnc->in();
  ASSERT_GT(rate, 0.0);
  std::istringstream table(lst.substr(at, failed - at));
  bool found = false;
  for (std::string line; std::getline(table, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    // "CNC = cumulative CNC = rate CNC-1", the inflow rows first.
    if (w.size() != 7 || w[0] != "CNC" || w[6] != "CNC-1") continue;
    EXPECT_NEAR(std::stod(w[5]), rate, 5e-4 * rate);
    EXPECT_NEAR(std::stod(w[2]), rate * saved[0].delt, 5e-4 * rate * saved[0].delt);
    found = true;
    break;
  }
  EXPECT_TRUE(found) << lst.substr(at, failed - at);
}

// On the files of a steady flow run (one step), a transport step that adaptive time stepping
// retries runs again on the flows its first attempt read: the files are not read further, and
// the retried step gives the concentrations of the same step that never failed. One outer
// iteration closes only when the concentrations change by less than 0.45: at length 1 they
// change by more, at 0.5 by less.
TEST_F(Column, RetriedStepOnFlowFilesKeepsTheFlowsItRead) {
  set_up("TVD", 1.0, 1);
  ASSERT_EQ(run().status, 0);
  dir.write("qvsim.nam", test::kTransportAloneSim);
  edit("tran.nam", "  OC6   tran.oc\n", "  OC6   tran.oc\n  FMI6  tran.fmi\n");
  dir.write("tran.fmi",
            "BEGIN PACKAGEDATA\n  GWFBUDGET  FILEIN  flow.cbc\n  GWFHEAD    FILEIN  flow.hds\nEND PACKAGEDATA\n");
  edit("tran.ims", "OUTER_DVCLOSE  1.0e-10\n  OUTER_MAXIMUM  50", "OUTER_DVCLOSE  0.45\n  OUTER_MAXIMUM  1");
  dir.write("sim.tdis",
            "BEGIN OPTIONS\n  ATS6  FILEIN  sim.ats\nEND OPTIONS\nBEGIN DIMENSIONS\n  NPER  1\nEND DIMENSIONS\n"
            "BEGIN PERIODDATA\n  1.0  1  1.0\nEND PERIODDATA\n");
  auto run_from = [&](const std::string& dt0, std::vector<HeadRecord>& conc) {
    dir.write("sim.ats", "BEGIN DIMENSIONS\n  MAXATS  1\nEND DIMENSIONS\nBEGIN PERIODDATA\n  1  " + dt0 +
                             "  0.1  1.0  0.0  2.0\nEND PERIODDATA\n");
    const test::RunResult r = run();
    conc = read_heads("tran.ucn");
    return r;
  };
  std::vector<HeadRecord> retried, straight;
  const test::RunResult a = run_from("1.0", retried);
  ASSERT_EQ(a.status, 0) << a.listing;
  EXPECT_NE(a.listing.find("Failed solution for step 1 and period 1 will be retried using time step of"),
            std::string::npos)
      << a.listing;
  // The second step goes on with the flow run's only step, as every step of a period does with
  // a file of one step in it: no warning.
  EXPECT_NE(read_text("tran.lst")
                .find(" FMI SETTING BUDGET TERMS FOR KSTP 2 AND KPER 1 TO BUDGET FILE TERMS FROM "
                      "KSTP 1 AND KPER 1"),
            std::string::npos);
  EXPECT_EQ(a.listing.find("ENDS WITH"), std::string::npos) << a.listing;
  const test::RunResult b = run_from("0.5", straight);
  ASSERT_EQ(b.status, 0) << b.listing;
  ASSERT_EQ(b.listing.find("Failed solution"), std::string::npos);
  ASSERT_EQ(straight.size(), 2u);
  ASSERT_EQ(retried.size(), straight.size());
  for (std::size_t k = 0; k < straight.size(); ++k) {
    EXPECT_DOUBLE_EQ(retried[k].totim, straight[k].totim);
    ASSERT_EQ(retried[k].values.size(), straight[k].values.size());
    for (std::size_t n = 0; n < straight[k].values.size(); ++n)
      EXPECT_NEAR(retried[k].values[n], straight[k].values[n], 1e-10) << "record " << k << " cell " << n;
  }
  EXPECT_GT(straight.back().values[0], 0.1);  // solute has entered
}

TEST_F(Column, FirstOrderDecayReachesItsSteadyProfile) {
  const double lambda = 0.05, v = 1.0, d = 1.0;
  set_up("TVD", 300.0, 300,
         "BEGIN OPTIONS\n  FIRST_ORDER_DECAY\nEND OPTIONS\n\nBEGIN GRIDDATA\n  DECAY\n    CONSTANT  0.05", true);
  // At steady state nothing is stored: the budget's misfit is the residuals of the 201 rows.
  edit("tran.ims", "INNER_RCLOSE   1.0e-10", "INNER_RCLOSE   1.0e-11");
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.screen;
  const auto conc = read_heads("tran.ucn");
  ASSERT_EQ(conc.size(), 300u);
  const auto& last = conc.back().values;
  ASSERT_EQ(last.size(), 201u);
  double worst = 0.0, change = 0.0;
  for (std::size_t n = 0; n < last.size(); ++n) {
    const double x = static_cast<double>(n) * dx;
    const double expect = std::exp(x * (v - std::sqrt(v * v + 4.0 * d * lambda)) / (2.0 * d));
    worst = std::max(worst, std::fabs(last[n] - expect));
    change = std::max(change, std::fabs(last[n] - conc[conc.size() - 2].values[n]));
  }
  EXPECT_LT(change, 1e-12);  // steady
  EXPECT_LT(worst, 0.005);
  RecordProperty("worst_misfit", test::figure(worst));
  expect_budgets_close();
  // At steady state the inlet supplies what decays.
  const auto budget = read_budget("tran.cbc");
  const auto* cnc = budget.back().find("CNC");
  const auto* decay = budget.back().find("DECAY-AQUEOUS");
  ASSERT_TRUE(cnc && decay);
  EXPECT_GT(cnc->in(), 0.0);
  EXPECT_GT(decay->out(), 0.9 * cnc->in());
}

// One cell without flow, c = 1 at the start, steps of 0.5 growing by 1.5: each step's
// concentration follows from the last by the backward-Euler balance of its storage and
// reactions.
struct BatchCase {
  const char* name;
  const char* mst;
  std::function<double(double c, double dt)> next;
};

class BatchCell : public test::ModelCase, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(BatchCell, FollowsItsRecursion) {
  const BatchCase& c = GetParam();
  copy_case("batch_cell");
  edit("cell.mst", "BEGIN GRIDDATA", c.mst);
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.screen;
  const auto conc = read_heads("cell.ucn");
  ASSERT_EQ(conc.size(), 8u);
  double expect = 1.0, t = 0.0, dt = 0.5, worst = 0.0;
  for (const auto& rec : conc) {
    expect = c.next(expect, dt);
    t += dt;
    dt *= 1.5;
    ASSERT_EQ(rec.values.size(), 1u);
    EXPECT_NEAR(rec.totim, t, 1e-12);
    EXPECT_TRUE(test::near(expect, rec.values[0], 1e-15, 1e-13)) << "t " << rec.totim;
    worst = std::max(worst, std::fabs(rec.values[0] - expect));
  }
  RecordProperty("worst_difference", test::figure(worst));
  expect_budget_file_closes("cell.cbc");
}

// theta 0.25; rhob Kd = 0.25 (retardation 2); lambda 0.1 dissolved, 0.05 sorbed.
INSTANTIATE_TEST_SUITE_P(
    Reactions, BatchCell,
    ::testing::Values(BatchCase{"first_order_with_sorption",
                                "BEGIN OPTIONS\n  SORPTION  LINEAR\n  FIRST_ORDER_DECAY\nEND OPTIONS\n\n"
                                "BEGIN GRIDDATA\n  BULK_DENSITY\n    CONSTANT  1.0\n  DISTCOEF\n    CONSTANT  0.25\n"
                                "  DECAY\n    CONSTANT  0.1\n  DECAY_SORBED\n    CONSTANT  0.05",
                                [](double c, double dt) { return c * 0.5 / (0.5 + dt * (0.1 * 0.25 + 0.05 * 0.25)); }},
                      BatchCase{"first_order",
                                "BEGIN OPTIONS\n  FIRST_ORDER_DECAY\nEND OPTIONS\n\nBEGIN GRIDDATA\n  DECAY\n"
                                "    CONSTANT  0.1",
                                [](double c, double dt) { return c / (1.0 + 0.1 * dt); }},
                      // Zero order: the rate comes off until the water holds nothing, never below 0.
                      BatchCase{"zero_order",
                                "BEGIN OPTIONS\n  ZERO_ORDER_DECAY\nEND OPTIONS\n\nBEGIN GRIDDATA\n  DECAY\n"
                                "    CONSTANT  0.2",
                                [](double c, double dt) { return std::max(c - 0.2 * dt, 0.0); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
