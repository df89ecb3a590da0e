// End-to-end runs of the compaction package: a pumped confined cell whose skeleton gives the
// water, and the consolidation of a delay interbed against the series solution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "models/model_run.hpp"
#include "run/run_driver.hpp"
#include "run/run_state.hpp"
#include "utilities/strings.hpp"

namespace qv {
namespace {

class CsubCases : public test::ModelCase {};

// Pumped at Q from one confined cell of area A and thickness b, head-based, no interbeds: each
// step the head falls Q dt / (Ss b A) and the skeleton releases |Q|.
TEST_F(CsubCases, PumpedCellHeadFallsAndSkeletonGivesTheWater) {
  copy_case("csub_pumped");
  const test::RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  expect_budget_file_closes("cell.cbc");
  const double q = 0.5, ss = 1e-4, b = 10.0, area = 100.0, dt = 1.0;
  const auto heads = read_heads("cell.hds");
  ASSERT_EQ(heads.size(), 3u);
  for (std::size_t i = 0; i < heads.size(); ++i) {
    EXPECT_TRUE(test::near(100.0 - (i + 1) * q * dt / (ss * b * area), heads[i].values.at(0), 1e-8, 1e-12)) << i;
  }
  const auto budget = read_budget("cell.cbc");
  ASSERT_EQ(budget.size(), 3u);
  for (const auto& s : budget) {
    const auto* cg = s.find("CSUB-CGELASTIC");
    const auto* wc = s.find("CSUB-WATERCOMP");
    ASSERT_NE(cg, nullptr);
    ASSERT_NE(wc, nullptr);
    EXPECT_EQ(cg->method, 1);
    EXPECT_EQ(cg->flows.size(), 1u);
    EXPECT_TRUE(test::near(q, cg->in() - cg->out(), 1e-12, 1e-9));
    EXPECT_EQ(wc->in() - wc->out(), 0.0);
    EXPECT_EQ(s.find("CSUB-ELASTIC"), nullptr);
    EXPECT_EQ(s.find("CSUB-INELASTIC"), nullptr);
    EXPECT_LT(std::fabs(s.percent_discrepancy()), 1e-8);
  }
  const auto lines = test::split_lines(read_text("cell.lst"));
  bool row = false;
  for (const auto& l : lines) row = row || l.find(" CSUB-CGELASTIC ") != std::string::npos;
  EXPECT_TRUE(row);
}

// With the compressibility of water the skeleton and the water share |Q|.
TEST_F(CsubCases, PumpedCellWithWaterCompressibilityShareTheWater) {
  copy_case("csub_pumped");
  edit("cell.csub", "  GAMMAW  0.0\n", "");
  const test::RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto budget = read_budget("cell.cbc");
  ASSERT_EQ(budget.size(), 3u);
  for (const auto& s : budget) {
    const auto* cg = s.find("CSUB-CGELASTIC");
    const auto* wc = s.find("CSUB-WATERCOMP");
    ASSERT_NE(cg, nullptr);
    ASSERT_NE(wc, nullptr);
    EXPECT_GT(wc->in(), 0.0);
    EXPECT_TRUE(test::near(0.5, cg->in() - cg->out() + wc->in() - wc->out(), 1e-12, 1e-9));
    EXPECT_LT(std::fabs(s.percent_discrepancy()), 1e-8);
  }
}

// A cell removed from the grid holds 0 in the full-grid records.
TEST_F(CsubCases, RemovedCellsHoldZeroInTheRecords) {
  copy_case("csub_pumped");
  edit("cell.dis", "  NCOL  1\n", "  NCOL  2\n");
  edit("cell.dis", "  BOTM\n    CONSTANT  0.0\n", "  BOTM\n    CONSTANT  0.0\n  IDOMAIN\n    INTERNAL\n    1 0\n");
  const test::RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto budget = read_budget("cell.cbc");
  ASSERT_EQ(budget.size(), 3u);
  for (const char* text : {"CSUB-CGELASTIC", "CSUB-WATERCOMP"}) {
    const auto* t = budget[0].find(text);
    ASSERT_NE(t, nullptr) << text;
    ASSERT_EQ(t->flows.size(), 2u) << text;
    EXPECT_EQ(t->flows[1], 0.0) << text;
  }
  EXPECT_TRUE(test::near(0.5, budget[0].find("CSUB-CGELASTIC")->flows[0], 1e-12, 1e-9));
}

// U(T) = 1 - sum 2 / M^2 exp(-M^2 T), M = (2m + 1) pi / 2.
double degree_of_consolidation(double t) {
  double s = 0.0;
  for (int m = 0; m < 200; ++m) {
    const double mm = (2 * m + 1) * std::numbers::pi / 2.0;
    s += 2.0 / (mm * mm) * std::exp(-mm * mm * t);
  }
  return 1.0 - s;
}

// The compaction of the step's end: the released volume summed over the steps, per unit area.
std::vector<double> compaction_series(const std::vector<test::BudgetStep>& budget, double area) {
  std::vector<double> out;
  double v = 0.0;
  for (const auto& s : budget) {
    const auto* e = s.find("CSUB-ELASTIC");
    if (!e) return {};
    v += (e->in() - e->out()) * s.delt;
    out.push_back(v / area);
  }
  return out;
}

TEST_F(CsubCases, DelayInterbedFollowsTerzaghi) {
  copy_case("csub_terzaghi");
  const test::RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const double ss = 1e-4, b = 2.0, dh = 1e4, kv = 1e-3, half = 1.0, area = 1e4;
  const auto budget = read_budget("cell.cbc");
  ASSERT_EQ(budget.size(), 50u);
  const auto comp = compaction_series(budget, area);
  ASSERT_EQ(comp.size(), 50u);
  int checked = 0;
  double worst = 0.0, worst_balance = 0.0;
  for (std::size_t i = 0; i < budget.size(); ++i) {
    const double t = kv / ss * budget[i].totim / (half * half);
    // Every step closes to round-off, also the late ones whose flows have fallen a hundredfold.
    EXPECT_LE(budget[i].relative_discrepancy(), 1e-8) << i;
    worst_balance = std::max(worst_balance, budget[i].relative_discrepancy());
    const auto* e = budget[i].find("CSUB-ELASTIC");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->nodes, std::vector<int>{1});
    EXPECT_NE(budget[i].find("CSUB-INELASTIC"), nullptr);
    if (t < 0.1) continue;
    const double want = degree_of_consolidation(t) * ss * b * dh;
    EXPECT_LT(std::fabs(comp[i] - want) / want, 0.02) << "T " << t << ": " << comp[i] << " vs " << want;
    worst = std::max(worst, std::fabs(comp[i] - want) / want);
    ++checked;
  }
  EXPECT_GT(checked, 20);
  RecordProperty("worst_relative_misfit", test::figure(worst));
  RecordProperty("worst_relative_discrepancy", test::figure(worst_balance));

  // One row per transient outer iteration after the header.
  const auto csv = test::split_lines(read_text("cell.csub.csv"));
  ASSERT_GT(csv.size(), 50u);
  EXPECT_EQ(csv[0], "total_inner_iterations,totim,kper,kstp,nouter,dvmax,dvmax_loc,dstoragemax,dstoragemax_loc");
  for (std::size_t i = 1; i < csv.size(); ++i) EXPECT_EQ(std::count(csv[i].begin(), csv[i].end(), ','), 8) << csv[i];

  // Two equivalent beds double the compaction with the same delay heads; with the general
  // head's conductance doubled too, the cell head is the same as well.
  const auto one = comp;
  copy_case("csub_terzaghi");
  edit("cell.csub", "DELAY   0.0  2.0    1.0", "DELAY   0.0  2.0    2.0");
  edit("cell.ghb", "-1.0e4  1.0e6", "-1.0e4  2.0e6");
  ASSERT_EQ(run().status, 0);
  const auto budget_two = read_budget("cell.cbc");
  for (const auto& s : budget_two) EXPECT_LE(s.relative_discrepancy(), 1e-8) << s.kstp;
  const auto two = compaction_series(budget_two, area);
  ASSERT_EQ(two.size(), one.size());
  for (std::size_t i = 0; i < one.size(); ++i) EXPECT_TRUE(test::near(2.0 * one[i], two[i], 1e-15, 1e-9)) << i;
}

// Newton-Raphson solves the same consolidation.
TEST_F(CsubCases, DelayInterbedUnderNewtonMatchesPicard) {
  copy_case("csub_terzaghi");
  ASSERT_EQ(run().status, 0);
  const auto picard = compaction_series(read_budget("cell.cbc"), 1.0);
  copy_case("csub_terzaghi");
  edit("cell.nam", "BEGIN PACKAGES", "BEGIN OPTIONS\n  NEWTON\nEND OPTIONS\n\nBEGIN PACKAGES");
  edit("sim.ims", "BEGIN LINEAR\n", "BEGIN LINEAR\n  LINEAR_ACCELERATION  BICGSTAB\n");
  const test::RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto newton = compaction_series(read_budget("cell.cbc"), 1.0);
  ASSERT_EQ(newton.size(), picard.size());
  ASSERT_FALSE(picard.empty());
  for (std::size_t i = 0; i < picard.size(); ++i) EXPECT_TRUE(test::near(picard[i], newton[i], 1e-14, 1e-6)) << i;
}

// An overlying stress that changes with time, in the effective-stress formulation: the pumped
// cell of 10 m below land surface, pumped at 0.05, under a load. Given through a time series,
// the load must act as the same values given period by period: the STEPWISE series holds 0.5,
// 1.2 and 2 over the three steps of 1, the LINEAR one averages 0.5, 1.5 and 2.5 over them. The
// initial stresses take the series' value at the start of the run, so both series start at
// the first period's value.
class CsubLoad : public test::ModelCase {
 protected:
  // The case with one period of three steps when `series` holds a TS6 file's records, else
  // with three periods of one step whose PERIOD rows give `loads`.
  void make_case(const std::string& series, const std::vector<double>& loads) {
    copy_case("csub_pumped");
    edit("cell.dis", "  TOP\n    CONSTANT  10.0\n  BOTM\n    CONSTANT  0.0\n",
         "  TOP\n    CONSTANT  0.0\n  BOTM\n    CONSTANT  -10.0\n");
    edit("cell.ic", "CONSTANT  100.0", "CONSTANT  -5.0");
    edit("cell.csub", "  HEAD_BASED\n", "");
    edit("cell.wel", "-0.5", "-0.05");
    edit("cell.csub", "  NINTERBEDS  0\n", "  NINTERBEDS  0\n  MAXSIG0  1\n");
    std::string csub = read_text("cell.csub");
    if (!series.empty()) {
      edit("cell.csub", "  SAVE_FLOWS\n", "  SAVE_FLOWS\n  TS6  FILEIN  cell.ts\n");
      dir.write("cell.ts", series);
      csub = read_text("cell.csub") + "\nBEGIN PERIOD 1\n  1 1 1  load\nEND PERIOD\n";
    } else {
      for (std::size_t k = 0; k < loads.size(); ++k) {
        csub += "\nBEGIN PERIOD " + std::to_string(k + 1) + "\n  1 1 1  " + std::to_string(loads[k]) + "\nEND PERIOD\n";
      }
      dir.write("sim.tdis",
                "BEGIN DIMENSIONS\n  NPER  3\nEND DIMENSIONS\n\nBEGIN PERIODDATA\n  1.0  1  1.0\n  1.0  1  1.0\n"
                "  1.0  1  1.0\nEND PERIODDATA\n");
    }
    dir.write("cell.csub", csub);
  }
  struct Result {
    std::vector<double> heads, cg;
  };
  Result solve() {
    const test::RunResult r = run();
    EXPECT_EQ(r.status, 0) << r.listing;
    Result out;
    for (const auto& h : read_heads("cell.hds")) out.heads.push_back(h.values.at(0));
    for (const auto& s : read_budget("cell.cbc")) {
      EXPECT_LT(s.relative_discrepancy(), 1e-7) << s.kper << " " << s.kstp;
      const auto* cg = s.find("CSUB-CGELASTIC");
      out.cg.push_back(cg ? cg->flows.at(0) : 1e30);
    }
    return out;
  }
};

struct LoadSeries {
  const char* name;
  const char* records;
  std::vector<double> loads;
};

TEST_F(CsubLoad, TimeSeriesLoadActsAsTheEquivalentPeriodValues) {
  const LoadSeries cases[] = {
      {"stepwise", "  0.0  0.5\n  1.0  1.2\n  2.0  2.0\n  3.0  2.0\n", {0.5, 1.2, 2.0}},
      {"linear", "  0.0  0.5\n  1.0  0.5\n  2.0  2.5\n  3.0  2.5\n", {0.5, 1.5, 2.5}},
  };
  make_case("", {0.0, 0.0, 0.0});
  const Result unloaded = solve();
  for (const LoadSeries& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string method = std::string(c.name) == "stepwise" ? "STEPWISE" : "LINEAR";
    make_case("BEGIN ATTRIBUTES\n  NAMES  load\n  METHOD  " + method + "\nEND ATTRIBUTES\n\nBEGIN TIMESERIES\n" +
                  c.records + "END TIMESERIES\n",
              {});
    const Result series = solve();
    make_case("", c.loads);
    const Result periods = solve();
    ASSERT_EQ(series.heads.size(), 3u);
    ASSERT_EQ(periods.heads.size(), 3u);
    ASSERT_EQ(series.cg.size(), 3u);
    ASSERT_EQ(periods.cg.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_TRUE(test::near(periods.heads[i], series.heads[i], 1e-10, 1e-12)) << "step " << i + 1;
      EXPECT_TRUE(test::near(periods.cg[i], series.cg[i], 1e-10, 1e-10)) << "step " << i + 1;
    }
    // The first step's load is part of the initial stresses; each later rise of the load
    // compacts the skeleton and raises the head above that of the unloaded cell.
    for (std::size_t i = 1; i < 3; ++i) EXPECT_GT(periods.heads[i] - unloaded.heads[i], 0.1) << i + 1;
  }
}

// One confined cell 10 m below land surface in the effective-stress formulation, its head
// raised by an injection of 2 a day. The storage of each outer iteration follows that
// iteration's effective stress; the first step would take away most of the cell's effective
// stress, so the first iterate overshoots it to below 0 and the iterations swing apart. The
// run says so and names the settings that avoid it; each of them lets the run converge. (The
// inner closure is 1e-6 here: 1e-10 is beyond what the linear solver reaches for the short
// steps.) A failure that is not this one gets no such warning.
struct RisingHeadCase {
  const char* name;
  std::vector<std::pair<std::string, std::pair<std::string, std::string>>> edits;
  int status;
  bool warned;
};

void PrintTo(const RisingHeadCase& c, std::ostream* os) {
  *os << c.name;
}

class CsubRisingHead : public test::ModelCase, public ::testing::WithParamInterface<RisingHeadCase> {};

std::string collapse_blanks(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

TEST_P(CsubRisingHead, OvershootIsNamedWithTheSettingsThatAvoidIt) {
  const RisingHeadCase& c = GetParam();
  copy_case("csub_pumped");
  edit("cell.dis", "  TOP\n    CONSTANT  10.0\n  BOTM\n    CONSTANT  0.0\n",
       "  TOP\n    CONSTANT  0.0\n  BOTM\n    CONSTANT  -10.0\n");
  edit("cell.ic", "CONSTANT  100.0", "CONSTANT  -5.0");
  edit("cell.csub", "  HEAD_BASED\n", "");
  edit("cell.wel", "-0.5", "2.0");
  edit("sim.ims", "INNER_RCLOSE   1.0e-10", "INNER_RCLOSE   1.0e-6");
  for (const auto& [file, change] : c.edits) edit(file, change.first, change.second);
  const test::RunResult r = run();
  EXPECT_EQ(r.status, c.status) << r.listing;
  const std::string warning =
      "The effective stress in cell (1,1,1) fell to 0 or below during the outer iterations of time step 1 of "
      "stress period 1, which did not converge. In the effective-stress formulation the storage of each outer "
      "iteration follows that iteration's effective stress, so a time step that takes away much of a cell's "
      "effective stress makes the iterations overshoot: shorten the time steps (NSTP and TSMULT in TDIS6, or "
      "ATS6), or give EFFECTIVE_STRESS_LAG or HEAD_BASED in the CSUB6 OPTIONS, or UNDER_RELAXATION in IMS6.";
  const std::string listing = collapse_blanks(r.listing);
  EXPECT_EQ(listing.find(warning) != std::string::npos, c.warned) << r.listing;
  const auto at = listing.find("WARNING REPORT:");
  if (c.warned) {
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(listing.find("The effective stress in cell", listing.find(warning) + 1), std::string::npos)
        << "warned once";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsubRisingHead,
    ::testing::Values(
        RisingHeadCase{"as_given", {}, 1, true},
        RisingHeadCase{"thirty_steps", {{"sim.tdis", {"3.0  3  1.0", "3.0  30  1.0"}}}, 0, false},
        RisingHeadCase{"head_based", {{"cell.csub", {"  SAVE_FLOWS\n", "  SAVE_FLOWS\n  HEAD_BASED\n"}}}, 0, false},
        RisingHeadCase{"lagged_thirty_steps",
                       {{"cell.csub", {"  SAVE_FLOWS\n", "  SAVE_FLOWS\n  EFFECTIVE_STRESS_LAG\n"}},
                        {"sim.tdis", {"3.0  3  1.0", "3.0  30  1.0"}}},
                       0,
                       false},
        RisingHeadCase{"under_relaxed",
                       {{"sim.ims",
                         {"  OUTER_MAXIMUM  50\n",
                          "  OUTER_MAXIMUM  50\n  UNDER_RELAXATION  DBD\n  UNDER_RELAXATION_THETA  0.7\n"}}},
                       0,
                       false},
        // One outer iteration is too few for a small injection that overshoots nothing.
        RisingHeadCase{"other_failure",
                       {{"cell.wel", {"2.0", "0.05"}}, {"sim.ims", {"OUTER_MAXIMUM  50", "OUTER_MAXIMUM  1"}}},
                       1,
                       false}),
    [](const auto& info) { return std::string(info.param.name); });

// The coarse-grained compaction of the pumped cell, 5 m of fall per step times Ss b = 1e-3,
// goes to its file in the head-save step only, and the strain CSV of the end lists the cell
// although no cell reached 1 percent.
TEST_F(CsubCases, PumpedCellWritesCompactionAndStrainFiles) {
  copy_case("csub_pumped");
  edit("cell.csub", "  GAMMAW  0.0\n",
       "  GAMMAW  0.0\n  COMPACTION_COARSE  FILEOUT  cell.cg\n  STRAIN_CSV_COARSE  FILEOUT  cg.csv\n");
  edit("cell.oc", "  SAVE   HEAD    ALL\n", "  SAVE   HEAD    LAST\n");
  const test::RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto cg = read_heads("cell.cg");
  ASSERT_EQ(cg.size(), 1u);
  EXPECT_EQ(cg[0].kstp, 3);
  EXPECT_TRUE(test::near(0.015, cg[0].values.at(0), 1e-12, 1e-9));
  const auto csv = test::split_lines(read_text("cg.csv"));
  ASSERT_EQ(csv.size(), 2u);
  EXPECT_EQ(trim(csv[0]),
            "NODE,LAYER,ROW,COLUMN,INITIAL_THICKNESS,FINAL_THICKNESS,TOTAL_COMPACTION,TOTAL_STRAIN,"
            "PERCENT_COMPACTION");
  EXPECT_EQ(std::count(csv[1].begin(), csv[1].end(), ','), 8);
  const std::string listing = read_text("cell.lst");
  EXPECT_NE(listing.find(" COARSE-GRAINED STORAGE PERCENT COMPACTION WAS LESS THAN 1 PERCENT IN ALL CELLS\n"),
            std::string::npos);
  EXPECT_EQ(listing.find("STRAIN SUMMARY"), std::string::npos);
}

// Pumped at |Q| = 0.5 from the 100 m2 cell with the skeleton alone giving the water: at every
// step the cell has compacted |Q| t / A, in its total, coarse-grained and displacement records.
TEST_F(CsubCases, PumpedCellCompactsQTimesTimeOverArea) {
  copy_case("csub_pumped");
  edit("cell.csub", "  GAMMAW  0.0\n",
       "  GAMMAW  0.0\n  COMPACTION  FILEOUT  cell.comp\n  COMPACTION_COARSE  FILEOUT  cell.cg\n"
       "  ZDISPLACEMENT  FILEOUT  cell.z\n");
  const test::RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const double q = 0.5, area = 100.0;
  double worst = 0.0;
  for (const char* file : {"cell.comp", "cell.cg", "cell.z"}) {
    const auto records = read_heads(file);
    ASSERT_EQ(records.size(), 3u) << file;
    for (const auto& rec : records) {
      ASSERT_EQ(rec.values.size(), 1u) << file;
      const double want = q * rec.totim / area;
      worst = std::max(worst, std::fabs(rec.values[0] - want) / want);
      EXPECT_TRUE(test::near(want, rec.values[0], 0.0, 1e-12)) << file << " t " << rec.totim;
    }
  }
  RecordProperty("worst_relative_error", test::figure(worst));
  expect_budget_file_closes("cell.cbc");
}

// In validate mode the output files of the package take units but are not created, and the
// end of the run writes nothing to them.
TEST_F(CsubCases, ValidateModeCreatesNoCompactionOrStrainFile) {
  copy_case("csub_pumped");
  edit("cell.csub", "  GAMMAW  0.0\n",
       "  GAMMAW  0.0\n  COMPACTION  FILEOUT  cell.comp\n  ZDISPLACEMENT  FILEOUT  cell.z\n"
       "  STRAIN_CSV_COARSE  FILEOUT  cg.csv\n  STRAIN_CSV_INTERBED  FILEOUT  ib.csv\n");
  const char* argv[] = {"qvsim", "-m", "validate"};
  int status;
  {
    test::ScreenCapture screen;
    status = run_main(3, argv);
  }
  run_state_reset();
  EXPECT_EQ(status, 0);
  for (const char* f : {"cell.comp", "cell.z", "cg.csv", "ib.csv"}) {
    EXPECT_FALSE(std::filesystem::exists(dir.path() / f)) << f;
    EXPECT_NE(read_text("cell.lst").find(" DID NOT OPEN " + std::string(f)), std::string::npos) << f;
  }
}

// The observations of the pumped cell go to their CSV file after every step.
TEST_F(CsubCases, PumpedCellObservations) {
  copy_case("csub_pumped");
  edit("cell.csub", "  GAMMAW  0.0\n", "  GAMMAW  0.0\n  OBS6  FILEIN  cell.csub.obs\n");
  dir.write("cell.csub.obs",
            "BEGIN CONTINUOUS  FILEOUT  cell.csub.csv\n  comp  coarse-compaction  1 1 1\n"
            "  rate  csub-cell  1 1 1\nEND CONTINUOUS\n");
  const test::RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto lines = test::split_lines(read_text("cell.csub.csv"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "time,COMP,RATE");
  for (std::size_t i = 1; i < 4; ++i) {
    const auto c1 = lines[i].find(','), c2 = lines[i].find(',', c1 + 1);
    EXPECT_TRUE(
        test::near(0.005 * static_cast<double>(i), std::stod(lines[i].substr(c1 + 1, c2 - c1 - 1)), 1e-12, 1e-4))
        << lines[i];
    EXPECT_TRUE(test::near(0.5, std::stod(lines[i].substr(c2 + 1)), 1e-12, 1e-4)) << lines[i];
  }
}

// Negative effective stresses stop the run after the step's heads and budget table are written.
TEST_F(CsubCases, NegativeEffectiveStressStopsAfterTheStepOutput) {
  copy_case("csub_rising");
  const test::RunResult r = run();
  ASSERT_EQ(r.status, 2) << r.listing;
  const std::string sim = read_text("qvsim.lst");
  EXPECT_NE(sim.find("Small to negative effective stress"), std::string::npos);
  EXPECT_NE(sim.find("ERROR OCCURRED WHILE READING FILE 'column.csub'"), std::string::npos);
  // The step does not converge either, but its stresses stay negative: the input is at fault,
  // not the iterations, and the warning about their overshoot is not given.
  EXPECT_NE(sim.find("Solution 1 did not converge for stress period 2 and time step 1"), std::string::npos);
  EXPECT_EQ(sim.find("fell to 0 or below"), std::string::npos);
  const std::string listing = read_text("column.lst");
  EXPECT_NE(listing.find("HEAD WILL BE SAVED ON UNIT"), std::string::npos);
  EXPECT_NE(listing.find("VOLUME BUDGET FOR ENTIRE MODEL AT END OF TIME STEP    1, STRESS PERIOD   2"),
            std::string::npos);
  const auto heads = read_heads("column.hds");
  ASSERT_EQ(heads.size(), 6u);  // three layers in the steady step and in the stopping step
  EXPECT_EQ(heads.back().kper, 2);
  EXPECT_EQ(heads.back().kstp, 1);
}

}  // namespace
}  // namespace qv
