// End-to-end runs of the transport mover: in one coupled simulation a provider gives its water
// to a stream reach (or a reach to a lake) through the water mover, and the transport mover
// carries the provider's solute with it. The solute moved in every step is the moved rate times
// the concentration the water leaves at (the well's cell, the lake, the multi-aquifer well, the
// unsaturated-zone cell, the reach); the provider's term of the water it gives the mover, the
// transport mover's MVT-FLOW entry and the receiver's FROM-MVR term show the same mass, and
// every budget closes.
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

using test::RunResult;

// A package end of the move: where its concentration is saved (and the value's place in a
// record), its own transport budget and its term of the moved water ("" for a stress package
// without a transport budget of its own).
struct Feature {
  const char* concentration_file;
  std::size_t index;
  const char* budget;
  const char* term;
};

struct MoverCase {
  const char* folder;
  const char* provider;  // the providing flow package, as the mover's flow table names it
  double rate;           // water moved in every step
  // The provider's term is what it gives the mover; the receiver's, how the water leaves it.
  Feature from, to;
  std::size_t steps;
  // The cell a stress package takes the moved water from (its solute leaves the model through
  // the source and sink term there), 0 for an advanced provider.
  int source_cell;
  // r = Q dt / V of a provider of constant volume V whose inflow carries 100; 0 for none.
  double mixing_ratio;
};

// gtest names a failing case by its folder.
void PrintTo(const MoverCase& c, std::ostream* os) {
  *os << c.folder;
}

class MoverTransport : public test::ModelCase, public ::testing::WithParamInterface<MoverCase> {
 protected:
  // Concentration of the value at `index` of every record of a saved concentration file.
  std::vector<double> concentrations(const std::string& file, std::size_t index) {
    std::vector<double> c;
    for (const auto& rec : read_heads(file)) {
      EXPECT_GT(rec.values.size(), index);
      if (rec.values.size() > index) c.push_back(rec.values[index]);
    }
    return c;
  }
  // The rows of the transport mover's flow tables whose provider is `provider`, as words.
  std::vector<std::vector<std::string>> table_rows(const std::string& provider) const {
    std::istringstream in(read_text("tran.lst"));
    std::vector<std::vector<std::string>> rows;
    for (std::string l; std::getline(in, l);) {
      std::istringstream words(l);
      std::vector<std::string> w;
      for (std::string x; words >> x;) w.push_back(x);
      if (w.size() == 9 && w[1] == "FLOW" && w[2] == provider) rows.push_back(w);
    }
    return rows;
  }
};

TEST_P(MoverTransport, ProviderSoluteReachesTheReceiverAndEveryBudgetCloses) {
  const MoverCase& c = GetParam();
  copy_case(c.folder);
  const RunResult r = run();
  QV_SKIP_IF_UNBUILT(r);
  ASSERT_EQ(r.status, 0) << r.listing << read_text("tran.lst");

  const auto provider_c = concentrations(c.from.concentration_file, c.from.index);
  const auto receiver_c = concentrations(c.to.concentration_file, c.to.index);
  const auto mover = read_budget("tran.mvt.cbc");
  const auto receiver = read_budget(c.to.budget);
  const auto model = read_budget("tran.cbc");
  ASSERT_EQ(provider_c.size(), c.steps);
  ASSERT_EQ(receiver_c.size(), c.steps);
  ASSERT_EQ(mover.size(), c.steps);
  ASSERT_EQ(receiver.size(), c.steps);
  ASSERT_EQ(model.size(), c.steps);
  std::vector<test::BudgetStep> provider;
  if (*c.from.budget) {
    provider = read_budget(c.from.budget);
    ASSERT_EQ(provider.size(), c.steps);
  }
  const auto rows = table_rows(c.provider);
  ASSERT_EQ(rows.size(), c.steps) << read_text("tran.lst");

  double mixed = 0.0;
  for (std::size_t n = 0; n < c.steps; ++n) {
    SCOPED_TRACE("step " + std::to_string(n + 1));
    const double moved = c.rate * provider_c[n];
    ASSERT_GT(moved, 0.0);
    const double tol = 1e-10 * moved;
    if (c.mixing_ratio > 0.0) {
      mixed = (mixed + c.mixing_ratio * 100.0) / (1.0 + c.mixing_ratio);
      EXPECT_NEAR(provider_c[n], mixed, 1e-10 * mixed);
    }
    // One term per provider and receiver package, the provider's first; only the provider
    // to the receiver moves anything.
    ASSERT_EQ(mover[n].terms.size(), 4u);
    for (std::size_t k = 0; k < mover[n].terms.size(); ++k) {
      const test::BudgetTerm& t = mover[n].terms[k];
      EXPECT_EQ(t.text, "MVT-FLOW");
      if (k == 1) continue;
      for (double q : t.flows) EXPECT_EQ(q, 0.0) << "term " << k;
    }
    const test::BudgetTerm& moved_term = mover[n].terms[1];
    ASSERT_EQ(moved_term.flows.size(), 1u);
    EXPECT_NEAR(moved_term.flows[0], moved, tol);
    // The receiver gets it all and lets it leave with its outflow, the moved water.
    const test::BudgetTerm* from_mvr = receiver[n].find("FROM-MVR");
    const test::BudgetTerm* outflow = receiver[n].find(c.to.term);
    ASSERT_TRUE(from_mvr && outflow);
    ASSERT_EQ(from_mvr->flows.size(), 1u);
    EXPECT_NEAR(from_mvr->flows[0], moved, tol);
    EXPECT_GT(receiver_c[n], 0.0);
    EXPECT_NEAR(outflow->flows.at(0), -c.rate * receiver_c[n], 1e-9 * c.rate * receiver_c[n]);
    if (!provider.empty()) {
      const test::BudgetTerm* to_mvr = provider[n].find(c.from.term);
      ASSERT_TRUE(to_mvr) << c.from.term;
      ASSERT_EQ(to_mvr->flows.size(), 1u);
      EXPECT_NEAR(to_mvr->flows[0], -from_mvr->flows[0], tol);
    }
    if (c.source_cell > 0) {
      const test::BudgetTerm* ssm = model[n].find("SOURCE-SINK MIX");
      ASSERT_TRUE(ssm);
      int found = 0;
      for (std::size_t k = 0; k < ssm->flows.size(); ++k) {
        if (ssm->nodes.at(k) != c.source_cell) continue;
        ++found;
        EXPECT_NEAR(ssm->flows[k], -moved, tol);
      }
      EXPECT_EQ(found, 1);
    }
    // The flow table: the water rate and the solute it carries, to the table's two decimals
    // or four significant digits.
    EXPECT_NEAR(std::stod(rows[n][4]), c.rate, 0.005 + 5e-4 * c.rate);
    EXPECT_NEAR(std::stod(rows[n][5]), moved, 0.005 + 5e-4 * moved);
  }
  expect_budget_file_closes("tran.cbc");
  expect_budget_file_closes(c.to.budget);
  if (*c.from.budget) expect_budget_file_closes(c.from.budget);
}

const Feature kReach{"tran.sft.ucn", 0, "tran.sft.cbc", "EXT-OUTFLOW"};

INSTANTIATE_TEST_SUITE_P(
    Providers, MoverTransport,
    ::testing::Values(
        // A well pumps 2 from cell 2 of three; the water leaves at the cell's concentration.
        MoverCase{"well_mover_stream", "WELL", 2.0, {"tran.ucn", 1, "", ""}, kReach, 5, 2, 0.0},
        // A lake of volume 10000 fed 1000 at 100 loses 1000 through its outlet in steps of 1.
        MoverCase{
            "lake_mover_stream", "LAKE", 1000.0, {"tran.lkt.ucn", 0, "tran.lkt.cbc", "TO-MVR"}, kReach, 10, 0, 0.1},
        // A multi-aquifer well pumps 2 from cell 1; the water leaves at the well's concentration.
        MoverCase{
            "maw_mover_stream", "WELLS", 2.0, {"tran.mwt.ucn", 0, "tran.mwt.cbc", "RATE-TO-MVR"}, kReach, 5, 0, 0.0},
        // An unsaturated-zone cell rejects 10 of its infiltration; it leaves at the cell's
        // concentration.
        MoverCase{
            "uzf_mover_stream", "UZF", 10.0, {"tran.uzt.ucn", 0, "tran.uzt.cbc", "INF-REJ-TO-MVR"}, kReach, 5, 0, 0.0},
        // A reach fed 2 at 100 gives its outflow to a lake of constant volume, which loses it by
        // withdrawal.
        MoverCase{"stream_mover_lake",
                  "STREAM",
                  2.0,
                  {"tran.sft.ucn", 0, "tran.sft.cbc", "TO-MVR"},
                  {"tran.lkt.ucn", 0, "tran.lkt.cbc", "WITHDRAWAL"},
                  10,
                  0,
                  0.0},
        // A reach without its transport package, after a reach without a cell, gives its
        // outflow of 2 to the lake at the concentration of its cell (the second of three).
        MoverCase{"stream_cells_mover_lake",
                  "STREAM",
                  2.0,
                  {"tran.ucn", 1, "", ""},
                  {"tran.lkt.ucn", 0, "tran.lkt.cbc", "WITHDRAWAL"},
                  10,
                  0,
                  0.0}),
    [](const auto& info) { return std::string(info.param.folder); });

// A transport mover and a water mover come together, and a lake or multi-aquifer well that
// provides water needs its own transport package: otherwise the run stops naming the file to
// mend.
class MoverTransportInput : public test::ModelCase {};

TEST_F(MoverTransportInput, BadInputStopsTheRunNamingTheFile) {
  struct Edit {
    std::string file, from, to;
  };
  struct Case {
    const char* name;
    const char* folder;
    std::vector<Edit> edits;
    std::string error;
    std::string named;
  };
  const std::vector<Case> cases{
      {"a water mover without the transport mover",
       "well_mover_stream",
       {{"tran.nam", "  MVT6  tran.mvt\n", ""}},
       "GWF WATER MOVER IS ACTIVE BUT THE GWT MVT PACKAGE HAS NOT BEEN SPECIFIED.  ACTIVATE GWT MVT PACKAGE.",
       "tran.nam"},
      {"the transport mover without a water mover",
       "well_mover_stream",
       {{"flow.nam", "  MVR6  flow.mvr\n", ""}, {"flow.wel", "  MOVER\n", ""}, {"flow.sfr", "  MOVER\n", ""}},
       "GWF WATER MOVER TERMS ARE NOT AVAILABLE BUT THE GWT MVT PACKAGE HAS BEEN ACTIVATED.",
       "tran.mvt"},
      {"a lake provider without lake transport",
       "lake_mover_stream",
       {{"tran.nam", "  LKT6  tran.lkt  lake-solute\n", ""}},
       "WATER MOVER PROVIDER LAKE IS A LAK PACKAGE WITHOUT ITS TRANSPORT PACKAGE",
       "tran.mvt"},
      {"a multi-aquifer well provider without its transport",
       "maw_mover_stream",
       {{"tran.nam", "  MWT6  tran.mwt  well-solute\n", ""}},
       "WATER MOVER PROVIDER WELLS IS A MAW PACKAGE WITHOUT ITS TRANSPORT PACKAGE",
       "tran.mvt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    copy_case(c.folder);
    for (const Edit& e : c.edits) edit(e.file, e.from, e.to);
    const RunResult r = run();
    EXPECT_EQ(r.status, 2);
    const std::string report = qv::test::error_report(r.listing);
    ASSERT_FALSE(report.empty()) << r.listing;
    EXPECT_NE(report.find(c.error), std::string::npos) << report;
    EXPECT_NE(report.find("UNIT ERROR REPORT:"), std::string::npos) << report;
    EXPECT_NE(report.find("ERROR OCCURRED WHILE READING FILE '" + c.named + "'"), std::string::npos) << report;
  }
}

// A "to-mvr" observation of lake or stream transport in a coupled run: the flow package fills
// its TO-MVR term only when its own budget is done, after the observation was set up, and the
// observation gives the mass the water to the mover carries, the flow package's own "to-mvr"
// rate times the feature's concentration.
TEST_F(MoverTransportInput, ToMvrObservationIsTheFlowRateTimesTheConcentration) {
  struct Case {
    const char* folder;
    std::string flow_file, tran_file;  // the provider's flow and transport package files
    std::string anchor;                // the line of each package's OPTIONS block before OBS6
  };
  const std::vector<Case> cases{
      {"lake_mover_stream", "flow.lak", "tran.lkt", "  MOVER\n"},
      {"stream_mover_lake", "flow.sfr", "tran.sft", "  MOVER\n"},
  };
  auto csv = [&](const std::string& file) {
    std::vector<std::vector<double>> rows;
    std::istringstream in(read_text(file));
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
      std::vector<double> row;
      std::istringstream cells(line);
      for (std::string cell; std::getline(cells, cell, ',');) row.push_back(std::stod(cell));
      rows.push_back(row);
    }
    return rows;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    copy_case(c.folder);
    edit(c.flow_file, c.anchor, c.anchor + "  OBS6  FILEIN  flow.obs\n");
    edit(c.tran_file, "  SAVE_FLOWS\n", "  SAVE_FLOWS\n  OBS6  FILEIN  tran.obs\n");
    dir.write("flow.obs",
              "BEGIN OPTIONS\n  DIGITS  16\nEND OPTIONS\nBEGIN CONTINUOUS  FILEOUT  flow.obs.csv\n"
              "  water  to-mvr  1\nEND CONTINUOUS\n");
    dir.write("tran.obs",
              "BEGIN OPTIONS\n  DIGITS  16\nEND OPTIONS\nBEGIN CONTINUOUS  FILEOUT  tran.obs.csv\n"
              "  solute  to-mvr  1\n  conc  concentration  1\nEND CONTINUOUS\n");
    const RunResult r = run();
    ASSERT_EQ(r.status, 0) << r.listing;
    const auto water = csv("flow.obs.csv");
    const auto solute = csv("tran.obs.csv");
    ASSERT_EQ(water.size(), 10u);
    ASSERT_EQ(solute.size(), water.size());
    for (std::size_t n = 0; n < water.size(); ++n) {
      SCOPED_TRACE("step " + std::to_string(n + 1));
      ASSERT_EQ(water[n].size(), 2u);
      ASSERT_EQ(solute[n].size(), 3u);
      EXPECT_LT(water[n][1], 0.0);
      EXPECT_GT(solute[n][2], 0.0);
      const double want = water[n][1] * solute[n][2];
      EXPECT_NEAR(solute[n][1], want, 1e-12 * std::abs(want));
    }
  }
  // A position beyond the term, known only once the flow package has filled it, still stops
  // the run, with the term's real size, naming the observation file.
  copy_case("lake_mover_stream");
  edit("tran.lkt", "  SAVE_FLOWS\n", "  SAVE_FLOWS\n  OBS6  FILEIN  tran.obs\n");
  dir.write("tran.obs", "BEGIN CONTINUOUS  FILEOUT  tran.obs.csv\n  solute  to-mvr  2\nEND CONTINUOUS\n");
  const RunResult r = run();
  EXPECT_EQ(r.status, 2);
  const std::string report = qv::test::error_report(r.listing);
  EXPECT_NE(report.find("TO-MVR must be > 0 or <= 1. (specified value is 2)."), std::string::npos) << report;
  EXPECT_NE(report.find("ERROR OCCURRED WHILE READING FILE 'tran.obs'"), std::string::npos) << report;
}

// The transport model run alone on the files the flow run saved (its budget and heads, the
// water mover's budget, each advanced package's budget) moves the same solute as the coupled
// run: the same mover, provider and receiver files, and the same model budget.
TEST_F(MoverTransportInput, TransportRunOnTheFlowRunsFilesMovesTheSame) {
  struct Case {
    const char* folder;
    std::string mover_from, mover_to;  // the edit of the water mover's file that saves its budget
    std::string packages;              // the FMI entries of the advanced packages' budget files
    std::vector<std::string> same;
  };
  const std::vector<Case> cases{
      {"well_mover_stream",
       "END OPTIONS\n",
       "  BUDGET  FILEOUT  flow.mvr.cbc\nEND OPTIONS\n",
       "  stream  FILEIN  flow.sfr.cbc\n",
       {"tran.ucn", "tran.mvt.cbc", "tran.sft.cbc", "tran.sft.ucn"}},
      {"lake_mover_stream",
       "BEGIN DIMENSIONS\n",
       "BEGIN OPTIONS\n  BUDGET  FILEOUT  flow.mvr.cbc\nEND OPTIONS\n\nBEGIN DIMENSIONS\n",
       "  lake  FILEIN  flow.lak.cbc\n  stream  FILEIN  flow.sfr.cbc\n",
       {"tran.ucn", "tran.mvt.cbc", "tran.lkt.cbc", "tran.lkt.ucn", "tran.sft.cbc", "tran.sft.ucn"}},
      // A reach without a cell does not appear in the flow file's stream record: the mover's
      // reach still finds its own cell.
      {"stream_cells_mover_lake",
       "BEGIN DIMENSIONS\n",
       "BEGIN OPTIONS\n  BUDGET  FILEOUT  flow.mvr.cbc\nEND OPTIONS\n\nBEGIN DIMENSIONS\n",
       "  lake  FILEIN  flow.lak.cbc\n",
       {"tran.ucn", "tran.mvt.cbc", "tran.lkt.cbc", "tran.lkt.ucn"}},
  };
  const std::string one_model =
      "BEGIN TIMING\n  TDIS6  sim.tdis\nEND TIMING\nBEGIN MODELS\n  {M}6  {F}.nam  {F}\nEND MODELS\n"
      "BEGIN EXCHANGES\nEND EXCHANGES\nBEGIN SOLUTIONGROUP 1\n  IMS6  {F}.ims  {F}\nEND SOLUTIONGROUP\n";
  auto simulation = [&](const std::string& type, const std::string& model) {
    std::string t = one_model;
    t.replace(t.find("{M}"), 3, type);
    for (auto p = t.find("{F}"); p != std::string::npos; p = t.find("{F}")) t.replace(p, 3, model);
    return t;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    copy_case(c.folder);
    RunResult r = run();
    ASSERT_EQ(r.status, 0) << r.listing;
    std::vector<std::string> coupled;
    for (const auto& f : c.same) coupled.push_back(read_text(f));
    const auto coupled_budget = read_budget("tran.cbc");

    edit("flow.nam", "BEGIN PACKAGES\n",
         "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\n\nBEGIN PACKAGES\n  OC6  flow.oc\n");
    edit("flow.npf", "BEGIN GRIDDATA\n",
         "BEGIN OPTIONS\n  SAVE_SPECIFIC_DISCHARGE\n  SAVE_SATURATION\nEND OPTIONS\n\nBEGIN GRIDDATA\n");
    edit("flow.mvr", c.mover_from, c.mover_to);
    dir.write("flow.oc",
              "BEGIN OPTIONS\n  HEAD  FILEOUT  flow.hds\n  BUDGET  FILEOUT  flow.cbc\nEND OPTIONS\n"
              "BEGIN PERIOD 1\n  SAVE  HEAD  ALL\n  SAVE  BUDGET  ALL\nEND PERIOD\n");
    dir.write("qvsim.nam", simulation("GWF", "flow"));
    r = run();
    ASSERT_EQ(r.status, 0) << r.listing;

    edit("tran.nam", "  DIS6  tran.dis\n", "  DIS6  tran.dis\n  FMI6  tran.fmi\n");
    dir.write("tran.fmi",
              "BEGIN PACKAGEDATA\n  GWFBUDGET  FILEIN  flow.cbc\n  GWFHEAD  FILEIN  flow.hds\n"
              "  GWFMOVER  FILEIN  flow.mvr.cbc\n" +
                  c.packages + "END PACKAGEDATA\n");
    dir.write("qvsim.nam", simulation("GWT", "tran"));
    r = run();
    ASSERT_EQ(r.status, 0) << r.listing << read_text("tran.lst");
    for (std::size_t k = 0; k < c.same.size(); ++k) EXPECT_TRUE(read_text(c.same[k]) == coupled[k]) << c.same[k];
    // The flow file holds a stress package's water to the mover as a term of its own: the
    // model budget's entries differ, its totals do not.
    const auto budget = read_budget("tran.cbc");
    ASSERT_EQ(budget.size(), coupled_budget.size());
    for (std::size_t n = 0; n < budget.size(); ++n) {
      EXPECT_NEAR(budget[n].total_in(), coupled_budget[n].total_in(), 1e-12 * coupled_budget[n].total_in());
      EXPECT_NEAR(budget[n].total_out(), coupled_budget[n].total_out(), 1e-12 * coupled_budget[n].total_out());
    }
    expect_budget_file_closes("tran.cbc");
  }
}

}  // namespace
}  // namespace qv
