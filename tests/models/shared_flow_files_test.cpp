// The transport models of several species read one flow run's files: each FMI6 file names the
// same budget and head files and reads them on units of its own, so two species of one column
// give the same concentrations as one species alone. One FMI6 file that names a file twice is
// still refused.
#include <gtest/gtest.h>

#include <string>

#include "models/model_run.hpp"

namespace qv::test {
namespace {

class SharedFlowFiles : public CaseFolder {
 protected:
  // The column's flow model run alone, saving its heads and budgets, then `sim` run on them.
  void column_on_saved_files(const std::string& fmi) {
    base("ogata_banks");
    change("sim.tdis", "30.0  600  1.0", "0.5  10  1.0");
    base("ogata_banks_saved");
    put("qvsim.nam",
        "BEGIN TIMING\n  TDIS6  sim.tdis\nEND TIMING\n\nBEGIN MODELS\n  GWF6  flow.nam  flow\nEND MODELS\n\n"
        "BEGIN EXCHANGES\nEND EXCHANGES\n\nBEGIN SOLUTIONGROUP 1\n  IMS6  flow.ims  flow\nEND SOLUTIONGROUP\n");
    first_run();
    change("tran.nam", "  OC6   tran.oc\n", "  OC6   tran.oc\n  FMI6  tran.fmi\n");
    put("tran.fmi", fmi);
  }
  // A second species: the files of tran under other names, its outputs its own.
  void second_species() {
    for (const char* f : {"dis", "ic", "mst", "adv", "dsp", "ssm", "cnc", "fmi"})
      put(("spc2." + std::string(f)).c_str(), text(("tran." + std::string(f)).c_str()));
    std::string nam = text("tran.nam");
    for (std::size_t at = nam.find("tran."); at != std::string::npos; at = nam.find("tran.", at))
      nam.replace(at, 5, "spc2.");
    put("spc2.nam", nam);
    std::string oc = text("tran.oc");
    for (std::size_t at = oc.find("tran."); at != std::string::npos; at = oc.find("tran.", at))
      oc.replace(at, 5, "spc2.");
    put("spc2.oc", oc);
    put("spc2.ims", text("tran.ims"));
    put("qvsim.nam",
        "BEGIN TIMING\n  TDIS6  sim.tdis\nEND TIMING\n\nBEGIN MODELS\n  GWT6  tran.nam  tran\n  GWT6  spc2.nam  spc2\n"
        "END MODELS\n\nBEGIN EXCHANGES\nEND EXCHANGES\n\nBEGIN SOLUTIONGROUP 1\n  IMS6  tran.ims  tran\n"
        "  IMS6  spc2.ims  spc2\nEND SOLUTIONGROUP\n");
  }
};

const char* const kFmi =
    "BEGIN PACKAGEDATA\n  GWFBUDGET  FILEIN  flow.cbc\n  GWFHEAD    FILEIN  flow.hds\nEND PACKAGEDATA\n";

TEST_F(SharedFlowFiles, TwoSpeciesReadOneFlowRunsFiles) {
  column_on_saved_files(kFmi);
  // One species alone: the reference.
  put("qvsim.nam", kTransportAloneSim);
  ASSERT_EQ(run().status, 0);
  const std::vector<HeadRecord> alone = read_heads("tran.ucn");
  ASSERT_FALSE(alone.empty());
  second_species();
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const std::vector<HeadRecord> first = read_heads("tran.ucn"), second = read_heads("spc2.ucn");
  ASSERT_EQ(first.size(), alone.size());
  ASSERT_EQ(second.size(), alone.size());
  for (std::size_t i = 0; i < alone.size(); ++i) {
    EXPECT_EQ(first[i].values, alone[i].values) << "record " << i;
    EXPECT_EQ(second[i].values, alone[i].values) << "record " << i;
  }
}

TEST_F(SharedFlowFiles, OneFileNamedTwiceInOneBlockIsStillRefused) {
  column_on_saved_files(
      "BEGIN PACKAGEDATA\n  GWFBUDGET  FILEIN  flow.cbc\n  GWFHEAD    FILEIN  flow.cbc\nEND PACKAGEDATA\n");
  put("qvsim.nam", kTransportAloneSim);
  const RunResult r = run();
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.listing.find("FILE ALREADY OPEN ON UNIT"), std::string::npos) << r.listing;
}

}  // namespace
}  // namespace qv::test
