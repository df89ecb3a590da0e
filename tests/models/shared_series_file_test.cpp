// One TS6 or TAS6 file named by several packages: each reads the file for series of its own, so
// the run gives what it gives with a copy of the file per package; an output naming the shared
// file is still refused. On the time-series example (two wells following basin.ts, recharge
// following the time-array series of basin.tas).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;

class SharedSeriesFile : public test::ModelCase {
 protected:
  void SetUp() override {
    test::ModelCase::SetUp();
    fs::copy(fs::path(QVSIM_EXAMPLES_DIR) / "time_series", dir.path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  // The flows of every step of the terms with these texts, term after term.
  std::vector<std::vector<double>> flows(const std::vector<std::string>& texts) {
    std::vector<std::vector<double>> out;
    for (const auto& step : read_budget("basin.cbc")) {
      for (const auto& term : step.terms) {
        for (const auto& t : texts)
          if (term.text == t) out.push_back(term.flows);
      }
    }
    return out;
  }
  // Runs with each package's series file as named, then again with the second package naming
  // a copy of it; both runs must end normally and give the same flows.
  void expect_same_as_with_copies(const std::string& second_file, const std::string& series_file,
                                  const std::vector<std::string>& texts) {
    const auto shared = run();
    ASSERT_EQ(shared.status, 0) << shared.listing;
    const auto with_shared = flows(texts);
    ASSERT_FALSE(with_shared.empty());
    dir.write("copy_" + series_file, read_text(series_file));
    edit(second_file, "FILEIN  " + series_file, "FILEIN  copy_" + series_file);
    const auto copies = run();
    ASSERT_EQ(copies.status, 0) << copies.listing;
    EXPECT_EQ(with_shared, flows(texts));
  }
  // A second package of the type, on other cells, that names the same series file.
  void second_well() {
    edit("basin.nam", "  WEL6  basin.wel  wells\n", "  WEL6  basin.wel  wells\n  WEL6  other.wel  others\n");
    std::string t = read_text("basin.wel");
    const auto swap = [&](const std::string& from, const std::string& to) { t.replace(t.find(from), from.size(), to); };
    swap("1   8   8  supply", "1   9   9  supply");
    swap("1   4  12  irrigation", "1   5  12  irrigation");
    swap("1   8   8  supply", "1   9   9  supply");  // period 4
    dir.write("other.wel", t);
  }
};

TEST_F(SharedSeriesFile, TwoWellPackagesShareOneTs6File) {
  second_well();
  expect_same_as_with_copies("other.wel", "basin.ts", {"WEL"});
}

TEST_F(SharedSeriesFile, SharedTs6FileReadsItsRowsFromAnOpenCloseFile) {
  // The TIMESERIES block's rows in a file of their own, which stays open while each package
  // reads on.
  std::string ts = read_text("basin.ts");
  const auto b = ts.find("BEGIN TIMESERIES\n") + std::string("BEGIN TIMESERIES\n").size();
  const auto e = ts.find("END TIMESERIES");
  dir.write("rows.txt", ts.substr(b, e - b));
  dir.write("basin.ts", ts.substr(0, b) + "  OPEN/CLOSE  rows.txt\n" + ts.substr(e));
  second_well();
  expect_same_as_with_copies("other.wel", "basin.ts", {"WEL"});
}

TEST_F(SharedSeriesFile, RechargeAndEvapotranspirationShareOneTas6File) {
  // Evapotranspiration at its full rate everywhere (the surface far below the heads), at the
  // rate of the recharge series: every cell loses what it gains.
  edit("basin.nam", "  RCH6  basin.rch  recharge\n", "  RCH6  basin.rch  recharge\n  EVT6  basin.evt  et\n");
  dir.write("basin.evt",
            "BEGIN OPTIONS\n  READASARRAYS\n  TAS6  FILEIN  basin.tas\nEND OPTIONS\n"
            "BEGIN PERIOD 1\n  SURFACE\n    CONSTANT  -1000.0\n  DEPTH\n    CONSTANT  1.0\n"
            "  RATE  TIMEARRAYSERIES  rain\nEND PERIOD\n");
  expect_same_as_with_copies("basin.evt", "basin.tas", {"RCH", "EVT"});
  const auto f = flows({"RCH", "EVT"});
  ASSERT_EQ(f.size() % 2, 0u);
  for (std::size_t k = 0; k + 1 < f.size(); k += 2) {
    ASSERT_EQ(f[k].size(), f[k + 1].size());
    for (std::size_t i = 0; i < f[k].size(); ++i) EXPECT_EQ(f[k][i], -f[k + 1][i]) << "step " << k / 2 + 1;
  }
}

TEST_F(SharedSeriesFile, TwoRechargePackagesShareOneTas6File) {
  edit("basin.nam", "  RCH6  basin.rch  recharge\n", "  RCH6  basin.rch  recharge\n  RCH6  more.rch  more\n");
  dir.write("more.rch", read_text("basin.rch"));
  expect_same_as_with_copies("more.rch", "basin.tas", {"RCH"});
}

TEST_F(SharedSeriesFile, AnOutputNamingTheSharedFileIsRefused) {
  second_well();
  const std::string ts = read_text("basin.ts");
  edit("basin.oc", "basin.hds", "basin.ts");
  const auto r = run();
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.listing.find("Output file 'basin.ts' (HEAD) would replace the input file 'basin.ts'."), std::string::npos)
      << r.listing;
  EXPECT_EQ(read_text("basin.ts"), ts);
}

}  // namespace
}  // namespace qv
