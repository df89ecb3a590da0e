// Groundwater leaving through a UZF package whose cells a UZT6 package follows: seepage to the
// land surface (SIMULATE_GWSEEP) and groundwater evapotranspiration leave the aquifer cells
// outside the UZF cells, and carry the aquifer cell's concentration. A row of three cells fed
// by a constant head at concentration 1 loses its water through the seepage (or the ET) of
// cells 2 and 3; every concentration starts at 1 and every drop of water is at 1, so every
// concentration stays at 1 and every budget closes, coupled and from the flow run's files.
// Seepage handed to the mover takes the cell's solute with it to the stream that receives it,
// whatever the UZF cells' own concentration.
#include <cmath>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

using test::BudgetStep;
using test::BudgetTerm;
using test::HeadRecord;

double sum_with(const BudgetStep& s, const std::string& part) {
  double m = 0.0;
  for (const BudgetTerm& t : s.terms)
    if (t.text.find(part) != std::string::npos)
      for (double q : t.flows) m += q;
  return m;
}

// The seepage goes to a stream of one reach that takes no water from the aquifer.
const char* const kStream =
    "BEGIN OPTIONS\n  MOVER\n  SAVE_FLOWS\n  BUDGET  FILEOUT  flow.sfr.cbc\nEND OPTIONS\n\nBEGIN DIMENSIONS\n  "
    "NREACHES  1\n"
    "END DIMENSIONS\n\nBEGIN PACKAGEDATA\n  1  1 1 1  10.0  1.0  1.0e-3  21.0  1.0  0.0  0.03  0  1.0  0\n"
    "END PACKAGEDATA\n\nBEGIN CONNECTIONDATA\n  1\nEND CONNECTIONDATA\n";
const char* const kMover =
    "BEGIN OPTIONS\n  BUDGET  FILEOUT  flow.mvr.cbc\nEND OPTIONS\n\nBEGIN DIMENSIONS\n  MAXMVR  2\n  MAXPACKAGES  2\n"
    "END DIMENSIONS\n\nBEGIN PACKAGES\n  UZF-1\n  stream\nEND PACKAGES\n\nBEGIN PERIOD 1\n"
    "  UZF-1  1  stream  1  FACTOR  1.0\n  UZF-1  2  stream  1  FACTOR  1.0\nEND PERIOD\n";
const char* const kStreamSolute =
    "BEGIN OPTIONS\n  FLOW_PACKAGE_NAME  stream\n  CONCENTRATION  FILEOUT  tran.sft.ucn\n"
    "  BUDGET  FILEOUT  tran.sft.cbc\nEND OPTIONS\n\nBEGIN PACKAGEDATA\n  1  1.0\nEND PACKAGEDATA\n";

class UztSeep : public test::ModelCase {
 protected:
  void SetUp() override {
    test::ModelCase::SetUp();
    copy_case("uzt_seep");
  }
  // Seepage given to the mover and on to a stream followed by SFT6; the UZF cells at 5.
  void with_mover() {
    edit("flow.nam", "  UZF6  flow.uzf  UZF-1\n",
         "  UZF6  flow.uzf  UZF-1\n  SFR6  flow.sfr  stream\n  MVR6  flow.mvr\n");
    edit("flow.uzf", "  SIMULATE_GWSEEP\n", "  SIMULATE_GWSEEP\n  MOVER\n");
    dir.write("flow.sfr", kStream);
    dir.write("flow.mvr", kMover);
    edit("tran.nam", "  UZT6  tran.uzt  UZT-1\n",
         "  UZT6  tran.uzt  UZT-1\n  SFT6  tran.sft  stream-solute\n  MVT6  tran.mvt\n");
    dir.write("tran.sft", kStreamSolute);
    dir.write("tran.mvt", "BEGIN OPTIONS\n  BUDGET  FILEOUT  tran.mvt.cbc\nEND OPTIONS\n");
    edit("tran.uzt", "  1  1.0\n  2  1.0\n", "  1  5.0\n  2  5.0\n");
    edit("tran.fmi", "END PACKAGEDATA",
         "  GWFMOVER   FILEIN  flow.mvr.cbc\n  stream     FILEIN  flow.sfr.cbc\nEND PACKAGEDATA");
  }
  // No seepage: the water table stands below the land surface and the cells lose water by
  // groundwater ET instead.
  void with_et() {
    edit("flow.uzf", "  SIMULATE_GWSEEP\n", "  SIMULATE_ET\n  LINEAR_GWET\n");
    for (const char* cell : {"  1  0.0  0.0 0.0 0.0 0.0 0.0 0.0\n", "  2  0.0  0.0 0.0 0.0 0.0 0.0 0.0\n"}) {
      std::string to(cell);
      to.replace(to.find("0.0 0.0 0.0 0.0"), 15, "0.001 4.0 0.06 0.0");
      edit("flow.uzf", cell, to);
    }
    edit("flow.ic", "10.5", "9.0");
    edit("flow.chd", "11.0  1.0", "9.5  1.0");
  }
  // The same transport model alone, on the files the coupled run saved.
  void from_files() {
    dir.write("qvsim.nam", test::kTransportAloneSim);
    edit("tran.nam", "  DIS6  tran.dis\n", "  DIS6  tran.dis\n  FMI6  tran.fmi\n");
  }
  // Every concentration of every record of the file is 1.
  void expect_all_one(const std::string& file) {
    const std::vector<HeadRecord> recs = read_heads(file);
    ASSERT_FALSE(recs.empty()) << file;
    for (const HeadRecord& r : recs)
      for (std::size_t n = 0; n < r.values.size(); ++n)
        EXPECT_NEAR(r.values[n], 1.0, 1e-10) << file << " t " << r.totim << " value " << n + 1;
  }
  // The cells at 1, the model's and the UZF cells' budgets closed; the mass the model books
  // leaving with the flow packages (SOURCE-SINK MIX) is the water leaving at 1.
  void expect_water_leaves_at_one(const char* what) {
    SCOPED_TRACE(what);
    expect_all_one("tran.ucn");
    const std::vector<BudgetStep> model = read_budget("tran.cbc");
    test::expect_budget_closes(model, std::string(what) + " model", 1e-9);
    test::expect_budget_closes(read_budget("tran.uzt.cbc"), std::string(what) + " UZT", 1e-9);
    const std::vector<BudgetStep> flow = read_budget("flow.cbc");
    ASSERT_EQ(model.size(), flow.size());
    for (std::size_t k = 0; k < model.size(); ++k) {
      const double out = sum_with(flow[k], "UZF-GWD") + sum_with(flow[k], "UZF-GWET");
      EXPECT_LT(out, -1.0);
      // The constant head's inflow at 1 less what leaves at 1 through seepage or ET.
      const double chd = sum_with(flow[k], "CHD");
      EXPECT_NEAR(sum_with(model[k], "SOURCE-SINK MIX"), chd + out, 1e-8 * chd) << "step " << k + 1;
    }
  }
};

TEST_F(UztSeep, SeepageCarriesTheCellsSoluteCoupledAndFromFiles) {
  const auto coupled = run();
  ASSERT_EQ(coupled.status, 0) << coupled.listing;
  expect_water_leaves_at_one("coupled");
  from_files();
  const auto files = run();
  ASSERT_EQ(files.status, 0) << files.listing;
  expect_water_leaves_at_one("from files");
}

TEST_F(UztSeep, GroundwaterEtCarriesTheCellsSoluteWithAndWithoutUzt) {
  with_et();
  const auto coupled = run();
  ASSERT_EQ(coupled.status, 0) << coupled.listing;
  expect_water_leaves_at_one("ET under UZT");
  const std::vector<HeadRecord> with_uzt = read_heads("tran.ucn");
  // Without UZT6 the flow package's own entries carry the solute out at the cell's concentration.
  edit("tran.nam", "  UZT6  tran.uzt  UZT-1\n", "");
  const auto alone = run();
  ASSERT_EQ(alone.status, 0) << alone.listing;
  expect_all_one("tran.ucn");
  const std::vector<HeadRecord> without = read_heads("tran.ucn");
  ASSERT_EQ(without.size(), with_uzt.size());
  for (std::size_t k = 0; k < without.size(); ++k)
    for (std::size_t n = 0; n < without[k].values.size(); ++n)
      EXPECT_NEAR(without[k].values[n], with_uzt[k].values[n], 1e-10) << k << " " << n;
}

TEST_F(UztSeep, SeepageToTheMoverTakesItsSoluteFromTheCell) {
  with_mover();
  for (const bool files : {false, true}) {
    SCOPED_TRACE(files ? "from files" : "coupled");
    if (files) from_files();
    const auto r = run();
    ASSERT_EQ(r.status, 0) << r.listing;
    // The UZF cells keep their 5; the stream receives the aquifer's water at 1.
    expect_all_one("tran.ucn");
    expect_all_one("tran.sft.ucn");
    for (const HeadRecord& rec : read_heads("tran.uzt.ucn"))
      for (double c : rec.values) EXPECT_NEAR(c, 5.0, 1e-10);
    const std::vector<BudgetStep> model = read_budget("tran.cbc");
    const std::vector<BudgetStep> sft = read_budget("tran.sft.cbc");
    const std::vector<BudgetStep> mvt = read_budget("tran.mvt.cbc");
    const std::vector<BudgetStep> flow = read_budget("flow.cbc");
    test::expect_budget_closes(model, "model", 1e-9);
    test::expect_budget_closes(sft, "SFT", 1e-9);
    test::expect_budget_closes(read_budget("tran.uzt.cbc"), "UZT", 1e-9);
    ASSERT_EQ(mvt.size(), flow.size());
    ASSERT_EQ(sft.size(), flow.size());
    for (std::size_t k = 0; k < flow.size(); ++k) {
      // The mass moved is the seepage given to the mover at the cells' 1, as the stream books it.
      const double seep = -sum_with(flow[k], "UZF-GWD TO-MVR");
      EXPECT_GT(seep, 1.0);
      EXPECT_NEAR(sum_with(mvt[k], "MVT-FLOW"), seep, 1e-8 * seep) << "step " << k + 1;
      EXPECT_NEAR(sum_with(sft[k], "FROM-MVR"), seep, 1e-8 * seep) << "step " << k + 1;
    }
  }
}

}  // namespace
}  // namespace qv
