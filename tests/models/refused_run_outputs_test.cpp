// A run refused while it reads its input leaves the last run's results as they were: every
// output is claimed (and given its unit) when it is read, and created only with its first
// record. Each writer of the table first runs to a normal end, which writes every one of its
// files; then the same input with one error added after the outputs are claimed (a cell out of
// the grid in a period block, or a value that the advance of the first step refuses, the last
// check before anything is written) ends with status 2 and every file is byte for byte as the
// good run left it. In a folder without them the refused run creates none of them, but for the
// binary grid file, which the grid writes while the input is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "models/model_run.hpp"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

struct Writers {
  const char* label;
  const char* base;
  void (*setup)(CaseFolder&);
  const char* flow_nam;            // the flow model's name file, which gets the bad package
  std::vector<const char*> files;  // the outputs, every one written by the good run
  std::vector<const char*> early;  // of those, the files written before a period block is read
};

void PrintTo(const Writers& w, std::ostream* os) {
  *os << w.label;
}

enum class Refusal { period_block, advance };

void options_line(CaseFolder& t, const char* file, const std::string& line) {
  t.change(file, "BEGIN OPTIONS\n", "BEGIN OPTIONS\n" + line);
}

void add_package(CaseFolder& t, const char* nam, const std::string& line) {
  t.change(nam, "BEGIN PACKAGES\n", "BEGIN PACKAGES\n" + line);
}

const Writers kWriters[] = {
    {"model_heads_budgets_and_grid",
     "confined_1d",
     [](CaseFolder&) {},
     "flow.nam",
     {"flow.hds", "flow.cbc", "flow.dis.grb"},
     {"flow.dis.grb"}},
    {"observations_text_and_binary",
     "confined_1d",
     [](CaseFolder& t) {
       add_package(t, "flow.nam", "  OBS6  flow.obs\n");
       t.put("flow.obs",
             "BEGIN CONTINUOUS FILEOUT flow.obs.csv\n  h1 HEAD 1 2 20\n  h2 HEAD 2 2 10\nEND CONTINUOUS\n"
             "BEGIN CONTINUOUS FILEOUT flow.obs.bin BINARY\n  h3 HEAD 1 2 5\nEND CONTINUOUS\n");
     },
     "flow.nam",
     {"flow.obs.csv", "flow.obs.bin", "flow.hds", "flow.cbc"},
     {}},
    {"solver_csv_logs",
     "confined_1d",
     [](CaseFolder& t) {
       options_line(t, "sim.ims", "  CSV_OUTER_OUTPUT FILEOUT outer.csv\n  CSV_INNER_OUTPUT FILEOUT inner.csv\n");
     },
     "flow.nam",
     {"outer.csv", "inner.csv"},
     {}},
    {"transport_concentrations_and_budgets",
     "ogata_banks",
     [](CaseFolder&) {},
     "flow.nam",
     {"tran.ucn", "tran.cbc"},
     {}},
    {"well_heads_budgets_and_flow_reduction",
     "well_transport",
     [](CaseFolder& t) {
       options_line(t, "flow.maw", "  BUDGET FILEOUT flow.maw.cbc\n  MAW_FLOW_REDUCE_CSV FILEOUT flow.maw.csv\n");
     },
     "flow.nam",
     {"flow.maw.hds", "flow.maw.cbc", "flow.maw.csv", "flow.hds", "tran.mwt.ucn", "tran.mwt.cbc", "tran.mwt.obs.csv",
      "tran.ucn", "tran.cbc"},
     {}},
    {"lake_stream_and_mover_files",
     "lake_mover_stream",
     [](CaseFolder& t) {
       options_line(t, "flow.lak", "  STAGE FILEOUT flow.lak.stg\n  PACKAGE_CONVERGENCE FILEOUT flow.lak.csv\n");
       options_line(t, "flow.sfr", "  STAGE FILEOUT flow.sfr.stg\n  PACKAGE_CONVERGENCE FILEOUT flow.sfr.csv\n");
       t.put("flow.mvr", "BEGIN OPTIONS\n  BUDGET FILEOUT flow.mvr.cbc\nEND OPTIONS\n" + t.text("flow.mvr"));
     },
     "flow.nam",
     {"flow.lak.stg", "flow.lak.csv", "flow.sfr.stg", "flow.sfr.csv", "flow.mvr.cbc", "flow.lak.cbc", "flow.sfr.cbc",
      "tran.lkt.ucn", "tran.lkt.cbc", "tran.mvt.cbc", "tran.sft.ucn", "tran.sft.cbc", "tran.ucn", "tran.cbc"},
     {}},
    {"unsaturated_zone_files",
     "uzt_column",
     [](CaseFolder& t) {
       options_line(t, "flow.uzf", "  WATER_CONTENT FILEOUT flow.uzf.wc\n  PACKAGE_CONVERGENCE FILEOUT flow.uzf.csv\n");
     },
     "flow.nam",
     {"flow.uzf.wc", "flow.uzf.csv", "flow.uzf.cbc", "flow.hds", "flow.cbc", "tran.uzt.ucn", "tran.uzt.cbc",
      "tran.uzt.obs.csv", "tran.ucn", "tran.cbc"},
     {}},
    {"compaction_files",
     "csub_pumped",
     [](CaseFolder& t) {
       options_line(t, "cell.csub",
                    "  COMPACTION FILEOUT cell.comp\n  ZDISPLACEMENT FILEOUT cell.zdis\n"
                    "  STRAIN_CSV_COARSE FILEOUT cell.strain.csv\n  PACKAGE_CONVERGENCE FILEOUT cell.conv.csv\n");
     },
     "cell.nam",
     {"cell.comp", "cell.zdis", "cell.strain.csv", "cell.conv.csv", "cell.hds", "cell.cbc"},
     {}},
    {"density_file",
     "maw_density",
     [](CaseFolder& t) {
       t.put("flow.buy", "BEGIN OPTIONS\n  DENSITY FILEOUT flow.dens\nEND OPTIONS\n" + t.text("flow.buy"));
     },
     "flow.nam",
     {"flow.dens", "flow.maw.hds", "flow.maw.cbc", "flow.hds", "flow.cbc"},
     {}},
    {"well_flow_reduction_log",
     "well_mover_stream",
     [](CaseFolder& t) {
       options_line(t, "flow.wel", "  AUTO_FLOW_REDUCE 0.1\n  AUTO_FLOW_REDUCE_CSV FILEOUT flow.wel.csv\n");
     },
     "flow.nam",
     {"flow.wel.csv", "flow.sfr.cbc", "tran.mvt.cbc", "tran.sft.ucn", "tran.sft.cbc", "tran.ucn", "tran.cbc"},
     {}},
};

class RefusedRunOutputs : public CaseFolder, public ::testing::WithParamInterface<std::tuple<Writers, Refusal>> {
 protected:
  // The error added to the input: a well in a cell out of the grid, read with the first
  // period's block, or a river whose stage is below its bottom, refused by the first advance.
  void refuse(const char* nam, Refusal how) {
    if (how == Refusal::period_block) {
      add_package(*this, nam, "  WEL6  bad.wel  BADWEL\n");
      put("bad.wel", "BEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 999  -1.0\nEND PERIOD\n");
    } else {
      add_package(*this, nam, "  RIV6  bad.riv  BADRIV\n");
      put("bad.riv",
          "BEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 1  0.0 1.0 1.0\nEND PERIOD\n");
    }
  }
  std::map<std::string, std::string> bytes_of(const std::vector<const char*>& files) const {
    std::map<std::string, std::string> out;
    for (const char* f : files) out[f] = text(f);
    return out;
  }
};

TEST_P(RefusedRunOutputs, KeepTheLastRunsFilesByteForByte) {
  const auto& [w, how] = GetParam();
  base(w.base);
  w.setup(*this);
  const RunResult good = run();
  ASSERT_EQ(good.status, 0) << good.listing;
  for (const char* f : w.files) ASSERT_TRUE(fs::exists(path() / f)) << f << " was not written by the good run";
  const auto before = bytes_of(w.files);

  refuse(w.flow_nam, how);
  const RunResult refused = run();
  ASSERT_EQ(refused.status, 2) << refused.listing;
  const std::string said = listing_words(refused.listing);
  const char* why = how == Refusal::period_block ? "Column number in list is outside of the grid"
                                                 : "RIVER STAGE ( 0.0000) IS LESS THAN RIVER BOTTOM";
  EXPECT_NE(said.find(why), std::string::npos) << refused.listing;
  EXPECT_NE(refused.listing.find(how == Refusal::period_block ? "READING FILE 'bad.wel'" : "READING FILE 'bad.riv'"),
            std::string::npos)
      << refused.listing;
  for (const auto& [f, b] : before) EXPECT_TRUE(text(f.c_str()) == b) << f << " is not as the good run left it";

  // Without the last run's files, the refused run creates none but those written early.
  for (const char* f : w.files) fs::remove(path() / f);
  EXPECT_EQ(run().status, 2);
  for (const char* f : w.files) {
    bool early = false;
    for (const char* e : w.early) early = early || std::string(e) == f;
    EXPECT_EQ(fs::exists(path() / f), early) << f;
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, RefusedRunOutputs,
                         ::testing::Combine(::testing::ValuesIn(kWriters),
                                            ::testing::Values(Refusal::period_block, Refusal::advance)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).label) +
                                  (std::get<1>(info.param) == Refusal::period_block ? "_period_block" : "_advance");
                         });

}  // namespace
}  // namespace qv::test
