// End-to-end solute in multi-aquifer wells: well 1 injects 200 at a concentration of 100 into
// two confined layers, well 2 pumps 150, flow and transport solved in one coupled run. The
// injecting well, which loses all of its water to the aquifer, follows the implicit step
// c(n+1) = (c(n) + r 100) / (1 + r), r = Q dt / V; the pumping well's water leaves at its own
// concentration whatever RATE sets; the wells' own solute budgets and the model's close in
// every step, and the well exchange booked by the model is the well budget's GWF term.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

using test::BudgetStep;
using test::BudgetTerm;
using test::HeadRecord;

constexpr double kInjected = 200.0, kPumped = -150.0, kConcRate = 100.0, kRadius = 0.15, kBottom = -4.0;

// The columns of the observation file's rows after the header (time first).
std::vector<std::vector<double>> csv_rows(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<double> row;
    std::istringstream words(line);
    std::string w;
    while (std::getline(words, w, ',')) row.push_back(std::stod(w));
    rows.push_back(row);
  }
  return rows;
}

class WellTransport : public test::ModelCase {};

TEST_F(WellTransport, WellsAndAquiferBalanceTheirSoluteEveryStep) {
  copy_case("well_transport");
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::vector<HeadRecord> well_heads = read_heads("flow.maw.hds");
  ASSERT_FALSE(well_heads.empty());
  // Steady flow: the volume of well 1 is that of its water column.
  const double v1 = (well_heads.back().values.at(0) - kBottom) * M_PI * kRadius * kRadius;
  const std::vector<HeadRecord> conc = read_heads("tran.mwt.ucn");
  const std::vector<BudgetStep> wells = read_budget("tran.mwt.cbc");
  const std::vector<BudgetStep> model = read_budget("tran.cbc");
  ASSERT_EQ(conc.size(), 40u);
  ASSERT_EQ(wells.size(), 40u);
  ASSERT_EQ(model.size(), 40u);
  double c1 = 0.0;
  for (std::size_t k = 0; k < wells.size(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k + 1));
    const BudgetStep& w = wells[k];
    ASSERT_EQ(conc[k].values.size(), 2u);
    // No flowing wells and no mover: RATE is the only term of the wells themselves.
    std::vector<std::string> texts;
    for (const BudgetTerm& t : w.terms) texts.push_back(t.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"GWF", "RATE", "STORAGE", "CONSTANT"}));
    const double r1 = kInjected * w.delt / v1;
    c1 = (c1 + r1 * kConcRate) / (1.0 + r1);
    EXPECT_NEAR(conc[k].values[0], c1, 1e-9 * kConcRate);
    const BudgetTerm* rate = w.find("RATE");
    ASSERT_NE(rate, nullptr);
    ASSERT_EQ(rate->flows.size(), 2u);
    EXPECT_NEAR(rate->flows[0], kInjected * kConcRate, 1e-9 * kInjected * kConcRate);
    EXPECT_NEAR(rate->flows[1], kPumped * conc[k].values[1], 1e-9 * kInjected * kConcRate);
    // Every well's terms sum to 0.
    for (int well = 1; well <= 2; ++well) {
      double sum = 0.0, scale = 0.0;
      for (const BudgetTerm& t : w.terms)
        for (std::size_t i = 0; i < t.flows.size(); ++i)
          if (t.nodes[i] == well) {
            sum += t.flows[i];
            scale += std::fabs(t.flows[i]);
          }
      EXPECT_LE(std::fabs(sum), 1e-10 * scale) << "well " << well;
    }
    // The model's MWT term is what the wells' GWF term takes from the cells.
    const BudgetTerm* gwf = w.find("GWF");
    const BudgetTerm* mwt = model[k].find("MWT");
    ASSERT_NE(gwf, nullptr);
    ASSERT_NE(mwt, nullptr);
    ASSERT_EQ(gwf->flows.size(), mwt->flows.size());
    for (std::size_t i = 0; i < gwf->flows.size(); ++i) {
      EXPECT_EQ(gwf->nodes2[i], mwt->nodes[i]);
      EXPECT_NEAR(gwf->flows[i], -mwt->flows[i], 1e-9 * kInjected * kConcRate);
    }
    EXPECT_LT(std::fabs(model[k].percent_discrepancy()), 1e-8);
  }
  // By the end solute has reached the pumping well.
  EXPECT_GT(conc.back().values[1], 1.0);

  // The observations of the last step: concentrations, well rates, the first connection of
  // well 1, and a flowing-well rate the package has no term for (no data).
  const auto rows = csv_rows(read_text("tran.mwt.obs.csv"));
  ASSERT_EQ(rows.size(), 40u);
  const std::vector<double>& last = rows.back();
  ASSERT_EQ(last.size(), 8u);
  EXPECT_NEAR(last[1], conc.back().values[0], 1e-3);
  EXPECT_NEAR(last[2], conc.back().values[1], 1e-3 * conc.back().values[1]);
  EXPECT_NEAR(last[3], kInjected * kConcRate, 1e-3);
  EXPECT_NEAR(last[4], wells.back().find("RATE")->flows[1], 1e-3 * std::fabs(last[4]));
  EXPECT_NEAR(last[5], wells.back().find("GWF")->flows[0], 1e-3 * std::fabs(last[5]));
  EXPECT_EQ(last[7], 3.0e30);

  // The listing: the flow terms found, the well budget and the concentration table.
  const std::string lst = read_text("tran.lst");
  for (const char* line :
       {"PROCESSING MWT INFORMATION FOR WELL-SOLUTE     \n  IDENTIFYING FLOW TERMS IN MAW PACKAGE\n"
        "  NUMBER OF MAW = 2\n  TERM 1 = GWF\n   MAX NO. OF ENTRIES = 4\n  TERM 2 = RATE\n",
        "  WELL-SOLUTE BUDGET FOR ENTIRE MODEL AT END OF TIME STEP   20, STRESS PERIOD   2",
        " MWT PACKAGE (WELL-SOLUTE) CONCENTRATION FOR EACH CONTROL VOLUME   PERIOD      2   STEP       20",
        // The well-cell record belongs to the package of the model, its cells to the model.
        " UBDSV06 SAVING              GWF IN MODEL TRAN             PACKAGE WELL-SOLUTE     CONNECTED TO MODEL "
        "TRAN             PACKAGE TRAN            "})
    EXPECT_NE(lst.find(line), std::string::npos) << line;
  // The well budget is printed in the steps whose budget is printed: the last of each period.
  std::size_t printed = 0;
  for (auto at = lst.find("WELL-SOLUTE BUDGET FOR ENTIRE MODEL"); at != std::string::npos;
       at = lst.find("WELL-SOLUTE BUDGET FOR ENTIRE MODEL", at + 1))
    ++printed;
  EXPECT_EQ(printed, 2u);
}

// The package's budget file holds the steps whose budget output control saves.
TEST_F(WellTransport, BudgetFileHoldsTheSavedSteps) {
  copy_case("well_transport");
  edit("tran.oc", "SAVE  BUDGET  ALL", "SAVE  BUDGET  LAST");
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::vector<BudgetStep> wells = read_budget("tran.mwt.cbc");
  ASSERT_EQ(wells.size(), 2u);
  EXPECT_EQ(wells[0].kstp, 20);
  EXPECT_EQ(wells[0].kper, 1);
  EXPECT_EQ(wells[1].kper, 2);
  EXPECT_EQ(read_budget("tran.cbc").size(), 2u);
}

// A constant well follows its CONCENTRATION series and a well's auxiliary value its own, both
// given in a PERIOD block, each taking the series' value at the end of every step.
TEST_F(WellTransport, PeriodValuesFollowTheirTimeSeries) {
  copy_case("well_transport");
  edit("tran.mwt", "  OBS6  FILEIN  tran.mwt.obs\n",
       "  OBS6  FILEIN  tran.mwt.obs\n  AUXILIARY  tracer\n  TS6  FILEIN  tran.mwt.ts\n");
  edit("tran.mwt", "  1  0.0\n  2  0.0\n", "  1  0.0  0.0\n  2  0.0  0.0\n");
  edit("tran.mwt", "  2  RATE   50.0\n",
       "  2  RATE   50.0\n  2  STATUS  CONSTANT\n  2  CONCENTRATION  held\n  1  AUXILIARY  tracer  marks\n");
  dir.write("tran.mwt.ts",
            "BEGIN ATTRIBUTES\n  NAMES  held  marks\n  METHODS  LINEAREND  LINEAREND\nEND ATTRIBUTES\n"
            "BEGIN TIMESERIES\n  0.0    10.0    1.0\n  100.0  510.0  101.0\nEND TIMESERIES\n");
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::vector<HeadRecord> conc = read_heads("tran.mwt.ucn");
  const std::vector<BudgetStep> wells = read_budget("tran.mwt.cbc");
  ASSERT_EQ(conc.size(), 40u);
  ASSERT_EQ(wells.size(), 40u);
  for (std::size_t k = 0; k < conc.size(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k + 1));
    const double t = conc[k].totim;
    EXPECT_NEAR(conc[k].values.at(1), 10.0 + 5.0 * t, 1e-9);
    const BudgetTerm* aux = wells[k].find("AUXILIARY");
    ASSERT_NE(aux, nullptr);
    ASSERT_EQ(aux->aux_count, 1);
    ASSERT_EQ(aux->aux.size(), 2u);
    EXPECT_NEAR(aux->aux[0], 1.0 + t, 1e-9);
    EXPECT_EQ(aux->aux[1], 0.0);
    // The constant well's CONSTANT entry holds what keeps it at its value: its budget closes.
    double sum = 0.0, scale = 0.0;
    for (const BudgetTerm& term : wells[k].terms)
      for (std::size_t i = 0; i < term.flows.size(); ++i)
        if (term.nodes[i] == 2) {
          sum += term.flows[i];
          scale += std::fabs(term.flows[i]);
        }
    EXPECT_LE(std::fabs(sum), 1e-10 * scale);
  }
}

// The transport run alone, on the budget and head files of the flow run alone (the well
// package's budget file among them), gives the wells the concentrations of the coupled run.
TEST_F(WellTransport, FromTheFlowRunsFilesAsCoupled) {
  copy_case("well_transport");
  ASSERT_EQ(run().status, 0);
  const std::vector<HeadRecord> coupled = read_heads("tran.mwt.ucn");
  const std::vector<HeadRecord> coupled_cells = read_heads("tran.ucn");
  const std::string sim = read_text("qvsim.nam");
  auto alone = [&](const char* model, const char* ims) {
    std::string s = sim;
    for (const char* line :
         {"  GWF6  flow.nam  flow\n", "  GWT6  tran.nam  tran\n", "  GWF6-GWT6  unused.exg  flow  tran\n",
          "  IMS6  flow.ims  flow\n", "  IMS6  tran.ims  tran\n"})
      s.erase(s.find(line), std::string(line).size());
    s.replace(s.find("BEGIN MODELS\n"), 13, std::string("BEGIN MODELS\n") + model);
    s.replace(s.find("BEGIN SOLUTIONGROUP 1\n"), 22, std::string("BEGIN SOLUTIONGROUP 1\n") + ims);
    dir.write("qvsim.nam", s);
  };
  alone("  GWF6  flow.nam  flow\n", "  IMS6  flow.ims  flow\n");
  edit("flow.maw", "  HEAD FILEOUT flow.maw.hds\n", "  HEAD FILEOUT flow.maw.hds\n  BUDGET FILEOUT flow.maw.cbc\n");
  edit("flow.npf", "  SAVE_SPECIFIC_DISCHARGE\n", "  SAVE_SPECIFIC_DISCHARGE\n  SAVE_FLOWS\n  SAVE_SATURATION\n");
  edit("flow.oc", "  HEAD FILEOUT flow.hds\n", "  HEAD FILEOUT flow.hds\n  BUDGET FILEOUT flow.cbc\n");
  edit("flow.oc", "  SAVE HEAD LAST\n", "  SAVE HEAD ALL\n  SAVE BUDGET ALL\n");
  edit("flow.chd", "BEGIN DIMENSIONS\n", "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\n\nBEGIN DIMENSIONS\n");
  ASSERT_EQ(run().status, 0);
  alone("  GWT6  tran.nam  tran\n", "  IMS6  tran.ims  tran\n");
  dir.write("tran.fmi",
            "BEGIN PACKAGEDATA\n  GWFBUDGET  FILEIN  flow.cbc\n  GWFHEAD  FILEIN  flow.hds\n"
            "  WELLS  FILEIN  flow.maw.cbc\nEND PACKAGEDATA\n");
  edit("tran.nam", "  DIS6  tran.dis\n", "  DIS6  tran.dis\n  FMI6  tran.fmi\n");
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const std::vector<HeadRecord> from_files = read_heads("tran.mwt.ucn");
  ASSERT_EQ(from_files.size(), coupled.size());
  for (std::size_t k = 0; k < coupled.size(); ++k)
    for (int n = 0; n < 2; ++n)
      EXPECT_NEAR(from_files[k].values.at(n), coupled[k].values.at(n), 1e-8 * kConcRate) << k << " " << n;
  const std::vector<HeadRecord> cells = read_heads("tran.ucn");
  ASSERT_EQ(cells.size(), coupled_cells.size());
  for (std::size_t i = 0; i < cells.back().values.size(); ++i)
    EXPECT_NEAR(cells.back().values[i], coupled_cells.back().values.at(i), 1e-8 * kConcRate) << i;
}

// A constant-head well's water leaves through the well budget's CONSTANT term, which carries no
// solute: the run says so once, naming the package and the term.
TEST_F(WellTransport, ConstantHeadWellWaterIsReportedOnce) {
  copy_case("well_transport");
  edit("flow.maw", "  2  RATE  -150.0\n", "  2  STATUS  CONSTANT\n  2  WELL_HEAD  4.0\n");
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string warning = "MWT package WELL-SOLUTE: the water of term CONSTANT of flow package\n     WELLS";
  const auto at = r.listing.find(warning);
  ASSERT_NE(at, std::string::npos) << r.listing;
  EXPECT_EQ(r.listing.find(warning, at + 1), std::string::npos);
  // The well budgets still close: what the water does not carry stays in the well.
  for (const BudgetStep& w : read_budget("tran.mwt.cbc")) {
    double sum = 0.0, scale = 0.0;
    for (const BudgetTerm& t : w.terms)
      for (std::size_t i = 0; i < t.flows.size(); ++i)
        if (t.nodes[i] == 2) {
          sum += t.flows[i];
          scale += std::fabs(t.flows[i]);
        }
    EXPECT_LE(std::fabs(sum), 1e-10 * scale);
  }
}

// Faulty input of the package stops the run naming its file.
struct FaultCase {
  const char* name;
  const char* from;
  const char* to;
  const char* error;
};

class WellTransportFaults : public test::ModelCase, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(WellTransportFaults, StopTheRunNamingThePackageFile) {
  const FaultCase& c = GetParam();
  copy_case("well_transport");
  edit("tran.mwt", c.from, c.to);
  const auto r = run();
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.listing.find(c.error), std::string::npos) << r.listing;
  EXPECT_NE(r.listing.find("ERROR OCCURRED WHILE READING FILE 'tran.mwt'"), std::string::npos) << r.listing;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WellTransportFaults,
    ::testing::Values(FaultCase{"flow_package_of_another_type", "FLOW_PACKAGE_NAME  WELLS", "FLOW_PACKAGE_NAME  CHD-1",
                                "COULD NOT FIND FLOW PACKAGE WITH NAME CHD-1."},
                      FaultCase{"periods_out_of_order", "BEGIN PERIOD 1\n",
                                "BEGIN PERIOD 2\nEND PERIOD\nBEGIN PERIOD 1\n",
                                "PERIOD NUMBERS NOT INCREASING.  FOUND 1"},
                      FaultCase{"period_repeated", "END PERIOD\n", "END PERIOD\nBEGIN PERIOD 1\nEND PERIOD\n",
                                "PERIOD NUMBERS NOT INCREASING.  FOUND 1"},
                      FaultCase{"another_block_after_the_periods", "END PERIOD\n",
                                "END PERIOD\nBEGIN OPTIONS\nEND OPTIONS\n",
                                "Error.  Looking for BEGIN PERIOD iper.  Found BEGIN OPTIONS instead."},
                      FaultCase{"well_beyond_the_wells", "  2  RATE   50.0\n", "  3  RATE   50.0\n",
                                "    ****ERROR. FEATURENO       3 MUST BE > 0 and <=       2"},
                      FaultCase{"keyword_of_another_variant", "  2  RATE   50.0\n", "  2  INFLOW   50.0\n",
                                "Unknown MWT data keyword: INFLOW."},
                      FaultCase{"rate_neither_number_nor_series", "  2  RATE   50.0\n", "  2  RATE   fifty\n",
                                "Error in list input. Expected numeric value or time-series name"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
