// End-to-end verification of the flow model: whole runs of the cases under tests/models/ through
// the run driver, checked against analytic solutions, closed budgets, the saved and printed
// heads, and the messages and exit status of bad input and of a run that does not converge.
#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>

#include "models/model_run.hpp"
#include "utilities/number_format.hpp"
#include "utilities/print_formats.hpp"
#include "utilities/strings.hpp"

namespace qv {
namespace {

using test::BudgetStep;
using test::HeadRecord;
using test::RunResult;

// Exponential integral E1(u) (the Theis well function W(u)) for 0 < u < 1: its convergent series.
double well_function(double u) {
  double sum = -0.57721566490153286 - std::log(u);
  double term = 1.0;
  for (int k = 1; k < 60; ++k) {
    term *= -u / k;
    sum -= term / k;
  }
  return sum;
}

const HeadRecord& last_record(const std::vector<HeadRecord>& h, int layer = 1) {
  for (auto it = h.rbegin(); it != h.rend(); ++it)
    if (it->layer == layer) return *it;
  static const HeadRecord none;
  ADD_FAILURE() << "no head record of layer " << layer;
  return none;
}

class Verification : public test::ModelCase {};

// Confined layers between a column held at 100 m and one held at 50 m: the heads are linear in
// x in every row and layer, whatever the column widths, and each row of each layer carries
// K b DELC (100 - 50) / L. On the structured grid two layers of different transmissivity; the
// vertex and unstructured grids hold the first layer's 3 x 40 cells (the same cell numbers).
struct Confined1dCase {
  const char* folder;
  int nlay;
};

void PrintTo(const Confined1dCase& c, std::ostream* os) {
  *os << c.folder;
}

class Confined1d : public test::ModelCase, public ::testing::WithParamInterface<Confined1dCase> {};

TEST_P(Confined1d, HeadsAreLinearAndTheFlowIsExact) {
  const auto& p = GetParam();
  copy_case(p.folder);
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;

  const int ncol = 40, nrow = 3;
  const auto grid = std::filesystem::path(QVSIM_TEST_MODELS_DIR) / "confined_1d" / "flow.dis";
  const auto delr = test::read_input_array(grid, "DELR", ncol);
  const auto delc = test::read_input_array(grid, "DELC", nrow);
  const auto xc = test::cell_centres(delr);
  const double length = xc.back() - xc.front();
  const double kb[2] = {5.0 * 10.0, 2.0 * 20.0};

  const auto heads = read_heads("flow.hds");
  ASSERT_EQ(heads.size(), static_cast<std::size_t>(p.nlay));
  double worst = 0.0;
  for (int k = 1; k <= p.nlay; ++k) {
    const auto& h = last_record(heads, k);
    ASSERT_EQ(h.values.size(), static_cast<std::size_t>(ncol * nrow));
    for (int i = 0; i < nrow; ++i)
      for (int j = 0; j < ncol; ++j) {
        const double expected = 100.0 - 50.0 * (xc[static_cast<std::size_t>(j)] - xc[0]) / length;
        const double got = h.values[static_cast<std::size_t>(i * ncol + j)];
        worst = std::max(worst, std::fabs(got - expected));
        EXPECT_NEAR(got, expected, 1e-8) << "layer " << k << " row " << i + 1 << " column " << j + 1;
      }
  }
  RecordProperty(std::string(p.folder) + "_worst_head_error", test::figure(worst));

  const auto budget = read_budget("flow.cbc");
  test::expect_budget_closes(budget, p.folder);
  ASSERT_EQ(budget.size(), 1u);
  const auto* chd = budget[0].find("CHD");
  ASSERT_NE(chd, nullptr);
  double total = 0.0;
  for (int k = 0; k < p.nlay; ++k)
    for (int i = 0; i < nrow; ++i) total += kb[k] * delc[static_cast<std::size_t>(i)] * 50.0 / length;
  EXPECT_TRUE(test::near(total, chd->in(), 0.0, 1e-9));
  EXPECT_TRUE(test::near(total, chd->out(), 0.0, 1e-9));
  // Each fixed-head cell passes its own row's flow: in at the west column, out at the east.
  ASSERT_EQ(chd->flows.size(), static_cast<std::size_t>(2 * nrow * p.nlay));
  for (std::size_t e = 0; e < chd->flows.size(); ++e) {
    const int node = chd->nodes[e];
    const int k = (node - 1) / (nrow * ncol), i = (node - 1) % (nrow * ncol) / ncol, j = (node - 1) % ncol;
    const double q = kb[k] * delc[static_cast<std::size_t>(i)] * 50.0 / length;
    EXPECT_TRUE(test::near(j == 0 ? q : -q, chd->flows[e], 0.0, 1e-9)) << "node " << node;
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, Confined1d,
                         ::testing::Values(Confined1dCase{"confined_1d", 2}, Confined1dCase{"confined_1d_disv", 1},
                                           Confined1dCase{"confined_1d_disu", 1}),
                         [](const auto& info) { return std::string(info.param.folder); });

// The same problem in one layer, split into two models at column 20 and joined by an exchange:
// the heads of both models lie on the one straight line, and the exchange carries the flow.
TEST_F(Verification, ExchangeJoinsTwoModelsIntoOneLinearProfile) {
  copy_case("exchange_1d");
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;

  const auto left_w = test::read_input_array(dir.path() / "left.dis", "DELR", 20);
  const auto right_w = test::read_input_array(dir.path() / "right.dis", "DELR", 20);
  auto widths = left_w;
  widths.insert(widths.end(), right_w.begin(), right_w.end());
  const auto delc = test::read_input_array(dir.path() / "left.dis", "DELC", 3);
  const auto xc = test::cell_centres(widths);
  const double length = xc.back() - xc.front();
  for (const auto& [model, offset] : {std::pair<std::string, int>{"left", 0}, {"right", 20}}) {
    const auto heads = read_heads(model + ".hds");
    ASSERT_EQ(heads.size(), 1u) << model;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 20; ++j) {
        const double expected = 100.0 - 50.0 * (xc[static_cast<std::size_t>(offset + j)] - xc[0]) / length;
        EXPECT_NEAR(heads[0].values[static_cast<std::size_t>(i * 20 + j)], expected, 1e-8)
            << model << " row " << i + 1 << " column " << j + 1;
      }
    const auto budget = read_budget(model + ".cbc");
    test::expect_budget_closes(budget, model);
    double q = 0.0;
    for (double w : delc) q += 5.0 * 10.0 * w * 50.0 / length;
    const auto* chd = budget.at(0).find("CHD");
    ASSERT_NE(chd, nullptr) << model;
    EXPECT_TRUE(test::near(q, model == "left" ? chd->in() : chd->out(), 0.0, 1e-9)) << model;
  }
}

// Steady flow to a well of 1000 m3/d in the centre of 101 x 101 cells of 10 m (T = 200 m2/d),
// the edge cells held at the heads of the solution: the drawdown below H follows
// Q / (2 pi T) ln(r0 / r) within 1 % from three cells out. Returns the worst relative error.
constexpr double kThiemQ = 1000.0, kThiemT = 200.0;

double expect_thiem_drawdown(const HeadRecord& heads) {
  const int n = 101, c = 51;
  const double dx = 10.0, big_h = 50.0, r0 = 2000.0;
  double worst = 0.0;
  for (int i = 2; i < n; ++i)
    for (int j = 2; j < n; ++j) {
      const double rad = std::hypot((i - c) * dx, (j - c) * dx);
      if (rad < 3.0 * dx) continue;
      const double s_exact = kThiemQ / (2.0 * std::numbers::pi * kThiemT) * std::log(r0 / rad);
      const double s = big_h - heads.values.at(static_cast<std::size_t>((i - 1) * n + j - 1));
      const double err = std::fabs(s - s_exact) / s_exact;
      worst = std::max(worst, err);
      EXPECT_LT(err, 0.01) << "row " << i << " column " << j << " r " << rad;
    }
  return worst;
}

TEST_F(Verification, ThiemDrawdownWithinOnePercent) {
  copy_case("thiem");
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto heads = read_heads("flow.hds");
  ASSERT_EQ(heads.size(), 1u);
  RecordProperty("thiem_worst_relative_error", test::figure(expect_thiem_drawdown(heads[0])));

  const auto budget = read_budget("flow.cbc");
  test::expect_budget_closes(budget, "thiem");
  const auto* chd = budget.at(0).find("CHD");
  const auto* wel = budget.at(0).find("WEL");
  ASSERT_TRUE(chd && wel);
  EXPECT_TRUE(test::near(-kThiemQ, wel->flows.at(0), 0.0, 1e-12));
  EXPECT_TRUE(test::near(kThiemQ, chd->in() - chd->out(), 0.0, 1e-8));
}

// The same well as a multi-aquifer well of radius 0.1 m screened through its cell: the aquifer
// heads are those of Thiem's solution again, and the well stands below its cell by Q / C, C the
// connection's conductance 2 pi T / ln(reff / r) with reff = sqrt(cell area / (8 pi)).
TEST_F(Verification, ThiemDrawdownToAMultiAquiferWell) {
  copy_case("thiem");
  copy_case("thiem_maw");
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto heads = read_heads("flow.hds");
  ASSERT_EQ(heads.size(), 1u);
  RecordProperty("thiem_maw_worst_relative_error", test::figure(expect_thiem_drawdown(heads[0])));

  const double reff = std::sqrt(10.0 * 10.0 / (8.0 * std::numbers::pi));
  const double cond = 2.0 * std::numbers::pi * kThiemT / std::log(reff / 0.1);
  const auto well = read_heads("flow.maw.hds");
  ASSERT_EQ(well.size(), 1u);
  ASSERT_EQ(well[0].values.size(), 1u);
  const double cell = heads[0].values.at(50 * 101 + 50);
  RecordProperty("thiem_maw_well_head_error", test::figure(std::fabs(cell - well[0].values[0] - kThiemQ / cond)));
  EXPECT_NEAR(cell - well[0].values[0], kThiemQ / cond, 1e-8);

  const auto budget = read_budget("flow.cbc");
  test::expect_budget_closes(budget, "thiem_maw");
  const auto* chd = budget.at(0).find("CHD");
  const auto* maw = budget.at(0).find("MAW");
  ASSERT_TRUE(chd && maw);
  EXPECT_TRUE(test::near(-kThiemQ, maw->in() - maw->out(), 0.0, 1e-9));
  EXPECT_TRUE(test::near(kThiemQ, chd->in() - chd->out(), 0.0, 1e-8));
  // The well's own budget: the aquifer gives what the well pumps.
  const auto wells = read_budget("flow.maw.cbc");
  test::expect_budget_closes(wells, "thiem_maw_wells");
  const auto* gwf = wells.at(0).find("GWF");
  const auto* rate = wells.at(0).find("RATE");
  ASSERT_TRUE(gwf && rate);
  EXPECT_TRUE(test::near(kThiemQ, gwf->in() - gwf->out(), 0.0, 1e-9));
  EXPECT_TRUE(test::near(-kThiemQ, rate->flows.at(0), 0.0, 1e-12));
}

// Transient drawdown of a well pumping 1000 m3/d from a confined aquifer with T = 100 m2/d and
// S = 1e-4: within 3 % of Q / (4 pi T) W(u) at every saved time with u < 0.1, 5 to 300 m from
// the well. The 100 steps grow by 1.1 from 7e-6 d, so that backward Euler's lag stays small
// while u < 0.1 is first reached close to the well.
TEST_F(Verification, TheisDrawdownWithinThreePercentOnceUIsSmall) {
  copy_case("theis");
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;

  const auto widths = test::read_input_array(dir.path() / "flow.dis", "DELR", 81);
  const auto xc = test::cell_centres(widths);
  const int n = 81, c = 41;
  const double q = 1000.0, t = 100.0, s_coef = 1e-4;
  const auto heads = read_heads("flow.hds");
  ASSERT_EQ(heads.size(), 100u);
  int checked = 0;
  double worst = 0.0;
  for (int j = c + 1; j <= n; ++j) {
    const double rad = xc[static_cast<std::size_t>(j - 1)] - xc[static_cast<std::size_t>(c - 1)];
    if (rad < 5.0 || rad > 300.0) continue;
    for (const auto& h : heads) {
      const double u = rad * rad * s_coef / (4.0 * t * h.totim);
      if (u >= 0.1) continue;
      const double s_exact = q / (4.0 * std::numbers::pi * t) * well_function(u);
      const double s = -h.values[static_cast<std::size_t>((c - 1) * n + j - 1)];
      const double err = std::fabs(s - s_exact) / s_exact;
      worst = std::max(worst, err);
      EXPECT_LT(err, 0.03) << "r " << rad << " t " << h.totim << " u " << u << ": " << s << " vs " << s_exact;
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
  RecordProperty("theis_worst_relative_error", test::figure(worst));

  const auto budget = read_budget("flow.cbc");
  ASSERT_EQ(budget.size(), 100u);
  test::expect_budget_closes(budget, "theis");
  for (const auto& s : budget) {
    const auto* sto = s.find("STO-SS");
    ASSERT_NE(sto, nullptr);
    EXPECT_TRUE(test::near(q, sto->in() - sto->out(), 0.0, 1e-6)) << "step " << s.kstp;
  }
}

// Unconfined flow with recharge R between fixed heads h0 and h1 L apart:
// h^2 = h0^2 + (h1^2 - h0^2) x / L + R / K x (L - x), within 0.5 %, with and without Newton.
class Dupuit : public test::ModelCase, public ::testing::WithParamInterface<const char*> {};

TEST_P(Dupuit, HeadsWithinHalfAPercent) {
  const std::string folder = GetParam();
  copy_case(folder);
  const std::string model = folder == "dupuit" ? "aquifer" : "aquifer_newton";
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;

  const int ncol = 201;
  const double dx = 5.0, width = 10.0, k = 10.0, rch = 0.001, h0 = 20.0, h1 = 10.0;
  const double length = dx * (ncol - 1);
  const auto heads = read_heads(model + ".hds");
  ASSERT_EQ(heads.size(), 1u);
  double worst = 0.0;
  for (int j = 0; j < ncol; ++j) {
    const double x = dx * j;
    const double exact = std::sqrt(h0 * h0 + (h1 * h1 - h0 * h0) * x / length + rch / k * x * (length - x));
    const double err = std::fabs(heads[0].values[static_cast<std::size_t>(j)] - exact) / exact;
    worst = std::max(worst, err);
    EXPECT_LT(err, 0.005) << "column " << j + 1;
  }
  RecordProperty("dupuit_worst_relative_error", test::figure(worst));

  const auto budget = read_budget(model + ".cbc");
  test::expect_budget_closes(budget, model);
  // The fixed-head cells take no recharge: the inflow is that of the 199 cells between them.
  const auto* recharge = budget.at(0).find("RCH");
  ASSERT_NE(recharge, nullptr);
  EXPECT_TRUE(test::near(rch * dx * width * (ncol - 2), recharge->in(), 0.0, 1e-12));
}

INSTANTIATE_TEST_SUITE_P(Formulations, Dupuit, ::testing::Values("dupuit", "dupuit_newton"),
                         [](const auto& info) { return std::string(info.param) == "dupuit" ? "Standard" : "Newton"; });

// The heads saved in the binary head file are the heads in memory at the end of the run, bit for
// bit, and the heads printed in the model listing are those values in the printed notation.
struct SavedHeadsCase {
  const char* folder;
  std::vector<std::string> models;
  const char* print_format;
  const char* dis_file;  // the models' grid file; "" for <model>.dis
};

void PrintTo(const SavedHeadsCase& c, std::ostream* os) {
  *os << c.folder;
}

class SavedHeads : public test::ModelCase, public ::testing::WithParamInterface<SavedHeadsCase> {};

TEST_P(SavedHeads, EqualTheHeadsInMemoryAndThePrintedDigits) {
  const auto& p = GetParam();
  copy_case(p.folder);
  const RunResult r = run_keeping_heads();
  ASSERT_EQ(r.status, 0) << r.listing;

  PrintLayout layout;
  char letter = 'G';
  int columns = 0, width = 0;
  io_read_print_format(p.print_format, layout, letter, columns, width, 0);

  for (const auto& model : p.models) {
    ASSERT_TRUE(r.heads.count(upper(model))) << model;
    const auto& x = r.heads.at(upper(model));
    const auto records = read_heads(model + ".hds");
    ASSERT_FALSE(records.empty()) << model;
    // The last step's records, layer after layer, hold the final heads.
    const int kstp = records.back().kstp, kper = records.back().kper;
    std::vector<double> saved;
    for (const auto& h : records)
      if (h.kstp == kstp && h.kper == kper) saved.insert(saved.end(), h.values.begin(), h.values.end());
    ASSERT_EQ(saved.size(), x.size()) << model;
    for (std::size_t n = 0; n < x.size(); ++n) ASSERT_EQ(saved[n], x[n]) << model << " node " << n + 1;

    // The printed array of the last record of each layer: find its heading, then each row's lines.
    const std::string lst = read_text(model + ".lst");
    const int ncol =
        test::read_input_dimension(dir.path() / (*p.dis_file ? std::string(p.dis_file) : model + ".dis"), "NCOL");
    for (const auto& h : records) {
      if (h.kstp != kstp || h.kper != kper) continue;
      const std::string heading = "HEAD IN LAYER " + fmt_i(h.layer, 3) + " AT END OF TIME STEP " + fmt_i(kstp, 3) +
                                  " IN STRESS PERIOD " + fmt_i(kper, 4);
      auto pos = lst.rfind(heading);
      ASSERT_NE(pos, std::string::npos) << model << ": " << heading;
      const int nrow = static_cast<int>(h.values.size()) / ncol;
      for (int row = 1; row <= nrow; ++row) {
        const std::span<const double> values(h.values.data() + static_cast<std::ptrdiff_t>((row - 1) * ncol),
                                             static_cast<std::size_t>(ncol));
        for (const auto& line : io_layout_row_lines(layout, row, values)) {
          const auto next = lst.find("\n" + line + "\n", pos);
          ASSERT_NE(next, std::string::npos) << model << " layer " << h.layer << " row " << row << ":\n" << line;
          pos = next + 1;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedHeads,
    ::testing::Values(SavedHeadsCase{"confined_1d", {"flow"}, "COLUMNS 10 WIDTH 18 DIGITS 10 GENERAL", ""},
                      SavedHeadsCase{"exchange_1d", {"left", "right"}, "COLUMNS 10 WIDTH 18 DIGITS 10 GENERAL", ""},
                      SavedHeadsCase{"thiem", {"flow"}, "COLUMNS 10 WIDTH 14 DIGITS 8 GENERAL", ""},
                      SavedHeadsCase{"theis", {"flow"}, "COLUMNS 10 WIDTH 14 DIGITS 7 GENERAL", ""},
                      SavedHeadsCase{
                          "dupuit_newton", {"aquifer_newton"}, "COLUMNS 10 WIDTH 18 DIGITS 10 GENERAL", "aquifer.dis"}),
    [](const auto& info) { return std::string(info.param.folder); });

// A bad input of each kind: its message, the name of the file it is in, and status 2.
struct BadInput {
  const char* name;
  const char* folder;
  const char* file;
  const char* from;
  const char* to;
  const char* message;
  const char* named_file;  // the file the unit error names ("" when the message names it)
};

void PrintTo(const BadInput& b, std::ostream* os) {
  *os << b.name;
}

class BadInputs : public test::ModelCase, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputs, GiveTheirMessageTheFileAndStatusTwo) {
  const auto& p = GetParam();
  copy_case(p.folder);
  edit(p.file, p.from, p.to);
  const RunResult r = run();
  EXPECT_EQ(r.status, 2) << r.listing;
  EXPECT_NE(r.listing.find(p.message), std::string::npos) << "no '" << p.message << "' in\n" << r.listing;
  if (*p.named_file) {
    const std::string unit_error = std::string("ERROR OCCURRED WHILE READING FILE '") + p.named_file + "'";
    EXPECT_NE(r.listing.find(unit_error), std::string::npos) << unit_error << "\n" << r.listing;
  }
  EXPECT_NE(r.screen.find(p.message), std::string::npos) << r.screen;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BadInputs,
    ::testing::Values(
        BadInput{"UnknownSimulationOption", "confined_1d", "qvsim.nam", "BEGIN TIMING",
                 "BEGIN OPTIONS\n  BOGUS\nEND OPTIONS\nBEGIN TIMING", "UNKNOWN SIMULATION OPTION: BOGUS", "qvsim.nam"},
        BadInput{"PeriodWithoutSteps", "confined_1d", "sim.tdis", "1.0  1  1.0", "1.0  0  1.0",
                 "NUMBER OF TIME STEPS LESS THAN ONE  FOR STRESS PERIOD 1", "sim.tdis"},
        BadInput{"MissingPackageFile", "confined_1d", "flow.nam", "flow.ic", "missing.ic",
                 "ERROR OPENING FILE \"missing.ic\"", ""},
        BadInput{"UnsupportedPackageType", "confined_1d", "flow.nam", "OC6  flow.oc", "OC6  flow.oc\n  XYZ6  flow.oc",
                 "Package type not supported: XYZ6", "flow.nam"},
        BadInput{"NoActiveCell", "confined_1d", "flow.dis", "END GRIDDATA", "  IDOMAIN\n    CONSTANT 0\nEND GRIDDATA",
                 "MODEL DOES NOT HAVE ANY ACTIVE NODES.", "flow.dis"},
        BadInput{"NumberThatIsNotOne", "confined_1d", "flow.dis", "NROW  3", "NROW  three", "three", "flow.dis"},
        BadInput{"MissingGriddata", "confined_1d", "flow.ic",
                 "BEGIN GRIDDATA\n  STRT\n    CONSTANT  75.0\nEND GRIDDATA", "", "Required GRIDDATA block not found.",
                 "flow.ic"},
        BadInput{"UnknownNpfOption", "confined_1d", "flow.npf", "BEGIN GRIDDATA",
                 "BEGIN OPTIONS\n  BOGUS\nEND OPTIONS\nBEGIN GRIDDATA", "Unknown NPF option: BOGUS", "flow.npf"},
        BadInput{"NonPositiveConductivity", "confined_1d", "flow.npf", "CONSTANT  2.0", "CONSTANT  -2.0",
                 "Hydraulic property K is <= 0 for cell", "flow.npf"},
        BadInput{"CellOutsideTheGrid", "confined_1d", "flow.chd", "2 3 40  50", "3 3 40  50",
                 "Layer number in list is outside of the grid", "flow.chd"},
        BadInput{"ConstantHeadCellTwice", "confined_1d", "flow.chd", "1 1 1  100.000000000000",
                 "1 1 40  100.000000000000", "Cell is already a constant head (", "flow.chd"},
        BadInput{"UnknownOutputItem", "confined_1d", "flow.oc", "SAVE   HEAD", "SAVE   DRAWDOWN",
                 "UNRECOGNIZED KEYWORD: DRAWDOWN", "flow.oc"},
        BadInput{"UnknownSolverKeyword", "confined_1d", "sim.ims", "INNER_MAXIMUM", "INNER_MAXIMUMS",
                 "UNKNOWN IMSLINEAR KEYWORD (INNER_MAXIMUMS).", "sim.ims"},
        BadInput{"ExchangeCellOutsideTheGrid", "exchange_1d", "left_right.exg", "1 3 20", "1 3 21",
                 "Column number in list is outside of the grid", "left_right.exg"}),
    [](const auto& info) { return std::string(info.param.name); });

// A run that does not converge ends with status 1 and still writes the step's heads, budget and
// budget table.
TEST_F(Verification, NonConvergenceGivesStatusOneAndStillWritesTheStep) {
  copy_case("dupuit_newton");
  edit("newton.ims", "OUTER_MAXIMUM  100", "OUTER_MAXIMUM  2");
  edit("newton.ims", "INNER_MAXIMUM        500", "INNER_MAXIMUM        2");
  const RunResult r = run();
  EXPECT_EQ(r.status, 1) << r.listing;
  EXPECT_NE(r.listing.find("Simulation convergence failure."), std::string::npos);
  EXPECT_NE(r.listing.find("Premature termination of simulation."), std::string::npos);
  const auto heads = read_heads("aquifer_newton.hds");
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0].kstp, 1);
  EXPECT_EQ(heads[0].kper, 1);
  EXPECT_FALSE(read_budget("aquifer_newton.cbc").empty());
  EXPECT_NE(read_text("aquifer_newton.lst").find("VOLUME BUDGET FOR "), std::string::npos);
}

}  // namespace
}  // namespace qv
