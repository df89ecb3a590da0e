// A constant head on a cell of a GWF6-GWF6 exchange supplies what crosses the exchange as
// well as what its own model's connections carry: its rate in the listing, the budget file and
// its observations, and both models' budgets close. Whole runs of small confined models whose
// flows are known exactly, built from the exchange_1d case.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv::test {
namespace {

// A one-layer grid of nrow x ncol square cells of `size` m, 10 m thick.
std::string grid(int nrow, int ncol, double size) {
  const std::string s = std::to_string(size);
  return "BEGIN DIMENSIONS\n  NLAY  1\n  NROW  " + std::to_string(nrow) + "\n  NCOL  " + std::to_string(ncol) +
         "\nEND DIMENSIONS\n\nBEGIN GRIDDATA\n  DELR\n    CONSTANT  " + s + "\n  DELC\n    CONSTANT  " + s +
         "\n  TOP\n    CONSTANT  10.0\n  BOTM\n    CONSTANT  0.0\nEND GRIDDATA\n";
}

// A CHD6 file of the given rows ("1 1 2  10.0" ...), or of no cell when rows is empty.
std::string chd(const std::vector<std::string>& rows, const std::string& options = "") {
  std::string s = options + "BEGIN DIMENSIONS\n  MAXBOUND  " + std::to_string(rows.empty() ? 1 : rows.size()) +
                  "\nEND DIMENSIONS\n\nBEGIN PERIOD 1\n";
  for (const auto& r : rows) s += "  " + r + "\n";
  return s + "END PERIOD\n";
}

std::string exchange(const std::vector<std::string>& rows, const std::string& options = "") {
  std::string s = "BEGIN OPTIONS\n  SAVE_FLOWS\n  PRINT_FLOWS\n" + options +
                  "END OPTIONS\n\nBEGIN DIMENSIONS\n  NEXG  " + std::to_string(rows.size()) +
                  "\nEND DIMENSIONS\n\nBEGIN EXCHANGEDATA\n";
  for (const auto& r : rows) s += "  " + r + "\n";
  return s + "END EXCHANGEDATA\n";
}

// The percent discrepancy of the last budget of a model listing.
double listed_discrepancy(const std::string& listing) {
  const std::string key = "PERCENT DISCREPANCY =";
  const auto p = listing.rfind(key);
  if (p == std::string::npos) return NAN;
  return std::stod(listing.substr(p + key.size()));
}

struct HeldCase {
  const char* name;
  std::string left_dis, right_dis, left_chd, right_chd, exg;
  std::string gnc;  // the exchange's GNC6 file, "" for none
  // The CHD record of each budget file: its entries' inflows and outflows (magnitude), each
  // summed; NAN: not written down.
  double left_chd_in;
  double left_chd_out;
  double right_chd_in;
  double right_chd_out;
  double exchange_into_left;  // what the exchange's record gives model 1, summed
};

class ExchangeConstantHead : public ModelCase, public ::testing::WithParamInterface<HeldCase> {
 protected:
  void build(const HeldCase& c) {
    copy_case("exchange_1d");
    dir.write("left.dis", c.left_dis);
    dir.write("right.dis", c.right_dis);
    edit("left.npf", "5.0", "1.0");
    edit("right.npf", "5.0", "1.0");
    edit("left.ic", "75.0", "5.0");
    edit("right.ic", "75.0", "5.0");
    // Every entry of model 1's CHD6 file is named "held": the observation sums them all.
    std::string named;
    for (std::size_t p = 0, e; (e = c.left_chd.find('\n', p)) != std::string::npos; p = e + 1) {
      const std::string line = c.left_chd.substr(p, e - p);
      named += line + (line.rfind("  1 ", 0) == 0 ? "  held\n" : "\n");
    }
    dir.write("left.chd", "BEGIN OPTIONS\n  BOUNDNAMES\n  OBS6  FILEIN  left.obs\nEND OPTIONS\n\n" + named);
    dir.write("right.chd", c.right_chd);
    dir.write("left_right.exg", c.exg);
    if (!c.gnc.empty()) dir.write("left_right.gnc", c.gnc);
    dir.write("left.obs", "BEGIN CONTINUOUS FILEOUT left.obs.csv\n  held  CHD  held\nEND CONTINUOUS\n");
    edit("sim.ims", "LINEAR_ACCELERATION  CG", "LINEAR_ACCELERATION  BICGSTAB");
  }
};

double term_in(const BudgetStep& s, const std::string& text) {
  return s.find(text) ? s.find(text)->in() : NAN;
}
double term_out(const BudgetStep& s, const std::string& text) {
  return s.find(text) ? s.find(text)->out() : NAN;
}

TEST_P(ExchangeConstantHead, HeldCellsSupplyTheExchangeFlowAndBothBudgetsClose) {
  const HeldCase& c = GetParam();
  build(c);
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto left = read_budget("left.cbc");
  const auto right = read_budget("right.cbc");
  ASSERT_EQ(left.size(), 1u);
  ASSERT_EQ(right.size(), 1u);
  const double tol = 1e-7;
  if (!std::isnan(c.left_chd_in)) {
    EXPECT_NEAR(term_in(left[0], "CHD"), c.left_chd_in, tol);
    EXPECT_NEAR(term_out(left[0], "CHD"), c.left_chd_out, tol);
    EXPECT_NEAR(term_in(right[0], "CHD"), c.right_chd_in, tol);
    EXPECT_NEAR(term_out(right[0], "CHD"), c.right_chd_out, tol);
  }
  // The exchange's own record in model 1's file: the first term named FLOW-JA-FACE that is a
  // list (the model's own face flows are kept apart by the reader).
  double exg = 0.0;
  for (const auto& t : left[0].terms)
    if (t.text.find("FLOW-JA-FACE") != std::string::npos)
      for (double q : t.flows) exg += q;
  if (!std::isnan(c.exchange_into_left)) {
    EXPECT_NEAR(exg, c.exchange_into_left, tol);
  }
  // Model 1's constant heads supply all it sends across, model 2's take all it receives.
  EXPECT_NEAR(term_in(left[0], "CHD") - term_out(left[0], "CHD"), -exg, tol);
  EXPECT_NEAR(term_in(right[0], "CHD") - term_out(right[0], "CHD"), exg, tol);
  EXPECT_LT(std::abs(left[0].percent_discrepancy()), 1e-8);
  EXPECT_LT(std::abs(right[0].percent_discrepancy()), 1e-8);
  EXPECT_EQ(listed_discrepancy(read_text("left.lst")), 0.0);
  EXPECT_EQ(listed_discrepancy(read_text("right.lst")), 0.0);
  // The observation of model 1's constant heads is their net rate.
  const std::string csv = read_text("left.obs.csv");
  const auto comma = csv.rfind(',');
  ASSERT_NE(comma, std::string::npos) << csv;
  // (written with 5 significant digits)
  const double net = term_in(left[0], "CHD") - term_out(left[0], "CHD");
  EXPECT_NEAR(std::stod(csv.substr(comma + 1)), net, 1e-4 * std::abs(net)) << csv;
}

const std::string kOneCell = grid(1, 1, 10.0);
const std::string kTwoCells = grid(1, 2, 10.0);

INSTANTIATE_TEST_SUITE_P(
    Cases, ExchangeConstantHead,
    ::testing::Values(
        // WEST held at 10 beside EAST (5, held 0): 50 m3/d crosses the exchange.
        HeldCase{"held_cell_on_the_exchange", kOneCell, kTwoCells, chd({"1 1 1  10.0"}), chd({"1 1 2  0.0"}),
                 exchange({"1 1 1  1 1 1  1  5.0 5.0 10.0"}), "", 50.0, 0.0, 0.0, 50.0, -50.0},
        // The same across the other side: model 2's held cell takes in what model 1 sends.
        HeldCase{"held_cell_of_model_2_on_the_exchange", kTwoCells, kOneCell, chd({"1 1 1  10.0"}), chd({"1 1 1  0.0"}),
                 exchange({"1 1 2  1 1 1  1  5.0 5.0 10.0"}), "", 50.0, 0.0, 0.0, 50.0, -50.0},
        // Every cell held: 60 crosses between two held cells, which the exchange's rows count
        // and the constant heads balance; 40 between EAST's two held cells counts in neither.
        HeldCase{"held_cells_on_both_sides", kOneCell, kTwoCells, chd({"1 1 1  10.0"}),
                 chd({"1 1 1  4.0", "1 1 2  0.0"}), exchange({"1 1 1  1 1 1  1  5.0 5.0 10.0"}), "", 60.0, 0.0, 0.0,
                 60.0, -60.0},
        // A coarse model of 10 m cells beside a refined one of 5 m cells: the coarse edge cell
        // held at 8 feeds two refined cells, each 5 m wide; the refined far column is held at 0.
        HeldCase{"coarse_held_edge_beside_refined", grid(2, 2, 10.0), grid(4, 4, 5.0),
                 chd({"1 1 1  10.0", "1 2 1  10.0", "1 1 2  8.0", "1 2 2  8.0"}),
                 chd({"1 1 4  0.0", "1 2 4  0.0", "1 3 4  0.0", "1 4 4  0.0"}),
                 exchange({"1 1 2  1 1 1  1  5.0 2.5 5.0", "1 1 2  1 2 1  1  5.0 2.5 5.0",
                           "1 2 2  1 3 1  1  5.0 2.5 5.0", "1 2 2  1 4 1  1  5.0 2.5 5.0"}),
                 "", 4 * 8.0 / 0.45, 0.0, 0.0, 4 * 8.0 / 0.45, -4 * 8.0 / 0.45},
        // The same with the coarse edge held at 8 and 6 and a ghost-node correction of each
        // refined cell's flow from the other coarse edge cell: what the correction adds
        // crosses too. Its rates are not written down: the checks are the closures and the
        // constant heads balancing the exchange.
        HeldCase{"coarse_held_edge_with_ghost_nodes", grid(2, 2, 10.0), grid(4, 4, 5.0),
                 chd({"1 1 1  10.0", "1 2 1  10.0", "1 1 2  8.0", "1 2 2  6.0"}),
                 chd({"1 1 4  0.0", "1 2 4  0.0", "1 3 4  0.0", "1 4 4  0.0"}),
                 exchange({"1 1 2  1 1 1  1  5.0 2.5 5.0", "1 1 2  1 2 1  1  5.0 2.5 5.0",
                           "1 2 2  1 3 1  1  5.0 2.5 5.0", "1 2 2  1 4 1  1  5.0 2.5 5.0"},
                          "  GNC6  FILEIN  left_right.gnc\n"),
                 "BEGIN DIMENSIONS\n  NUMGNC  4\n  NUMALPHAJ  1\nEND DIMENSIONS\n\nBEGIN GNCDATA\n"
                 "  1 1 2  1 1 1  1 2 2  0.25\n  1 1 2  1 2 1  1 2 2  -0.25\n"
                 "  1 2 2  1 3 1  1 1 2  -0.25\n  1 2 2  1 4 1  1 1 2  0.25\nEND GNCDATA\n",
                 NAN, NAN, NAN, NAN, NAN},
        // The held cell next to the exchange, not on it: unchanged, its own connections carry
        // all it supplies.
        HeldCase{"held_cell_beside_the_exchange", kTwoCells, kTwoCells, chd({"1 1 1  10.0"}), chd({"1 1 2  0.0"}),
                 exchange({"1 1 2  1 1 1  1  5.0 5.0 10.0"}), "", 100.0 / 3.0, 0.0, 0.0, 100.0 / 3.0, -100.0 / 3.0}),
    [](const auto& info) { return std::string(info.param.name); });

// Two exchanges on one held cell: WEST (10) feeds EAST (held 0 beyond one cell) and NORTH
// (held 2 beyond one cell), 50 and 40; its constant head supplies both.
TEST_F(ExchangeConstantHead, SeveralExchangesOnOneHeldCell) {
  build(HeldCase{"", kOneCell, kTwoCells, chd({"1 1 1  10.0"}), chd({"1 1 2  0.0"}),
                 exchange({"1 1 1  1 1 1  1  5.0 5.0 10.0"}), "", 0, 0, 0, 0, 0});
  for (const char* f : {"dis", "ic", "npf", "oc"}) {
    std::string text = read_text(std::string("right.") + f);
    for (std::size_t p; (p = text.find("right")) != std::string::npos;) text.replace(p, 5, "north");
    dir.write(std::string("north.") + f, text);
  }
  dir.write("north.chd", chd({"1 1 2  2.0"}));
  dir.write("north.nam",
            "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\n\nBEGIN PACKAGES\n  DIS6  north.dis\n"
            "  IC6  north.ic\n  NPF6  north.npf\n  CHD6  north.chd\n  OC6  north.oc\nEND PACKAGES\n");
  dir.write("left_north.exg", exchange({"1 1 1  1 1 1  1  5.0 5.0 10.0"}));
  edit("qvsim.nam", "  GWF6  right.nam  right\n", "  GWF6  right.nam  right\n  GWF6  north.nam  north\n");
  edit("qvsim.nam", "  GWF6-GWF6  left_right.exg  left  right\n",
       "  GWF6-GWF6  left_right.exg  left  right\n  GWF6-GWF6  left_north.exg  left  north\n");
  edit("qvsim.nam", "left right\n", "left right north\n");
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto left = read_budget("left.cbc");
  const auto north = read_budget("north.cbc");
  ASSERT_EQ(left.size(), 1u);
  ASSERT_EQ(north.size(), 1u);
  EXPECT_NEAR(term_in(left[0], "CHD"), 90.0, 1e-7);
  EXPECT_NEAR(term_out(north[0], "CHD"), 40.0, 1e-7);
  EXPECT_LT(std::abs(left[0].percent_discrepancy()), 1e-8);
  EXPECT_LT(std::abs(north[0].percent_discrepancy()), 1e-8);
  EXPECT_EQ(listed_discrepancy(read_text("left.lst")), 0.0);
  EXPECT_EQ(listed_discrepancy(read_text("north.lst")), 0.0);
}

// A transport model of WEST alone, run on the files WEST saved: a well (20 m3/d at 1 g/m3)
// in cell 1, cell 2 held at 10 m (2 g/m3) on the exchange to EAST (5 m, then held 0). Cell 2
// supplies 30: it sends 50 across and takes 20 from cell 1. The transport run reads that rate
// from the budget file, and the flow residual there is 0, so the flow-imbalance correction
// adds nothing.
TEST_F(ExchangeConstantHead, TransportOnTheBudgetFileTakesTheHeldCellsRate) {
  build(HeldCase{
      "", kTwoCells, kTwoCells, chd({"1 1 2  10.0  2.0"}, "BEGIN OPTIONS\n  AUXILIARY  CONCENTRATION\nEND OPTIONS\n"),
      chd({"1 1 2  0.0"}), exchange({"1 1 2  1 1 1  1  5.0 5.0 10.0  0.0  10.0"}, "  AUXILIARY  ANGLDEGX  CDIST\n"), "",
      0, 0, 0, 0, 0});
  // build() puts its OPTIONS block first: merge the two.
  std::string text = read_text("left.chd");
  const std::string second = "BEGIN OPTIONS\n  AUXILIARY  CONCENTRATION\nEND OPTIONS\n";
  text.replace(text.find(second), second.size(), "");
  text.replace(text.find("END OPTIONS"), 0, "  AUXILIARY  CONCENTRATION\n");
  dir.write("left.chd", text);
  edit("left.npf", "BEGIN GRIDDATA",
       "BEGIN OPTIONS\n  SAVE_SPECIFIC_DISCHARGE\n  SAVE_SATURATION\nEND OPTIONS\n\nBEGIN GRIDDATA");
  edit("left.nam", "  CHD6  left.chd\n", "  CHD6  left.chd\n  WEL6  left.wel\n");
  dir.write("left.wel",
            "BEGIN OPTIONS\n  AUXILIARY  CONCENTRATION\nEND OPTIONS\n\nBEGIN DIMENSIONS\n  MAXBOUND  1\n"
            "END DIMENSIONS\n\nBEGIN PERIOD 1\n  1 1 1  20.0  1.0\nEND PERIOD\n");
  RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto flow = read_budget("left.cbc");
  ASSERT_EQ(flow.size(), 1u);
  EXPECT_NEAR(term_in(flow[0], "CHD"), 30.0, 1e-7);

  dir.write("qvsim.nam", kTransportAloneSim);
  dir.write("tran.dis", kTwoCells);
  dir.write("tran.nam",
            "BEGIN PACKAGES\n  DIS6  tran.dis\n  IC6  tran.ic\n  MST6  tran.mst\n  ADV6  tran.adv\n"
            "  SSM6  tran.ssm\n  FMI6  tran.fmi\n  OC6  tran.oc\nEND PACKAGES\n");
  dir.write("tran.ic", "BEGIN GRIDDATA\n  STRT\n    CONSTANT  0.0\nEND GRIDDATA\n");
  dir.write("tran.mst", "BEGIN GRIDDATA\n  POROSITY\n    CONSTANT  0.3\nEND GRIDDATA\n");
  dir.write("tran.adv", "BEGIN OPTIONS\nEND OPTIONS\n");
  dir.write("tran.ssm",
            "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\n\nBEGIN SOURCES\n  WEL-1  AUX  CONCENTRATION\n  CHD-1  AUX  "
            "CONCENTRATION\nEND SOURCES\n");
  dir.write("tran.fmi",
            "BEGIN OPTIONS\n  FLOW_IMBALANCE_CORRECTION\nEND OPTIONS\n\nBEGIN PACKAGEDATA\n"
            "  GWFBUDGET  FILEIN  left.cbc\n  GWFHEAD  FILEIN  left.hds\nEND PACKAGEDATA\n");
  dir.write("tran.oc",
            "BEGIN OPTIONS\n  BUDGET  FILEOUT  tran.cbc\nEND OPTIONS\n\nBEGIN PERIOD 1\n"
            "  SAVE  BUDGET  ALL\n  PRINT  BUDGET  ALL\nEND PERIOD\n");
  dir.write("tran.ims", read_text("sim.ims"));
  r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto tran = read_budget("tran.cbc");
  ASSERT_EQ(tran.size(), 1u);
  // The source term of the held cell: 30 m3/d at 2 g/m3.
  const BudgetTerm* mix = tran[0].find("SOURCE-SINK MIX");
  ASSERT_NE(mix, nullptr);
  ASSERT_EQ(mix->nodes, (std::vector<int>{1, 2}));
  EXPECT_NEAR(mix->flows[1], 60.0, 1e-6);
  // No flow residual to correct: every FLOW-CORRECTION rate of the listing's budget is 0.
  const std::string listing = read_text("tran.lst");
  int rows = 0;
  for (std::size_t p = 0; (p = listing.find("FLOW-CORRECTION =", p)) != std::string::npos; ++p, ++rows)
    EXPECT_EQ(std::stod(listing.substr(p + 17)), 0.0) << listing.substr(p, 80);
  EXPECT_EQ(rows, 4);
}

// The one-model grid of the first case: the reference the split models must give.
TEST_F(ModelCase, ExchangeConstantHeadOneModelReference) {
  copy_case("exchange_1d");
  dir.write("left.dis", grid(1, 3, 10.0));
  edit("left.npf", "5.0", "1.0");
  edit("left.ic", "75.0", "5.0");
  dir.write("left.chd", chd({"1 1 1  10.0", "1 1 3  0.0"}));
  dir.write("qvsim.nam",
            "BEGIN TIMING\n  TDIS6  sim.tdis\nEND TIMING\n\nBEGIN MODELS\n  GWF6  left.nam  left\nEND MODELS\n\n"
            "BEGIN EXCHANGES\nEND EXCHANGES\n\nBEGIN SOLUTIONGROUP 1\n  IMS6  sim.ims  left\nEND SOLUTIONGROUP\n");
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto b = read_budget("left.cbc");
  ASSERT_EQ(b.size(), 1u);
  EXPECT_NEAR(term_in(b[0], "CHD"), 50.0, 1e-7);
  EXPECT_NEAR(term_out(b[0], "CHD"), 50.0, 1e-7);
  EXPECT_EQ(listed_discrepancy(read_text("left.lst")), 0.0);
}

}  // namespace
}  // namespace qv::test
