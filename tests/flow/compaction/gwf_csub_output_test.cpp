// The compaction and displacement arrays, the delay-bed head count and the strain summaries of
// the compaction package.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "discretization/disu.hpp"
#include "flow/compaction/csub_fixture.hpp"
#include "output/head_file_reader.hpp"
#include "output/obs.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {
namespace {

using test::csub_file;
using test::CsubTest;

// Each file name here is repeated by the tests that read the files back, so a renamed file must be
// changed in both places.
constexpr const char* kAllOutputs =
    "  COMPACTION FILEOUT comp.bin\n  ZDISPLACEMENT FILEOUT z.bin\n  COMPACTION_INELASTIC FILEOUT i.bin\n"
    "  COMPACTION_ELASTIC FILEOUT e.bin\n  COMPACTION_INTERBED FILEOUT ib.bin\n  COMPACTION_COARSE FILEOUT cg.bin\n";

// The text is kept with its padding blanks, 16 characters in all, so comparisons must include
// leading and trailing blanks, as in " CSUB-ZDISPLACE ".
struct Record {
  std::string text;
  std::vector<double> values;
};

class CsubOutput : public CsubTest {
 protected:
  // The records of a binary output of the package, read back after closing its unit.
  std::vector<Record> records(int unit, const std::string& file) {
    // The package still has the file open for writing. Closing it brings buffered records to disk
    // before the file is opened again for reading, so call this after the last csub_ot_dv whose
    // output matters.
    unit_close(unit);
    int u = 0;
    openfile(u, 0, file, "DATA(BINARY)", "UNFORMATTED", "STREAM", "OLD");
    HeadFileReaderType r;
    r.hfr_initialize(u, 0);
    // The reader holds one record at a time and overwrites it on the next read, so text and values
    // are copied out in each pass.
    std::vector<Record> out;
    while (r.hfr_read_record()) out.push_back({r.text, r.values});
    r.hfr_finalize();
    unit_close(u);
    return out;
  }
  // The values of all records of a file, one after the other (the layers of one step).
  std::vector<double> values(int unit, const std::string& file) {
    // A layered grid writes one record per layer, so three layers of one column give three records
    // of one value, joined here to {6, 5, 3}. Records of several steps would run together as well,
    // so a test should save one step before calling this.
    std::vector<double> v;
    for (const auto& rec : records(unit, file)) v.insert(v.end(), rec.values.begin(), rec.values.end());
    return v;
  }
  // Sets the coarse-grained compaction directly, without solving a flow problem. The vector counts
  // from 0 and cg_tcomp from 1, by reduced cell number, so c must not be longer than the number of
  // cells left in the grid.
  void set_coarse(const std::vector<double>& c) {
    for (std::size_t i = 0; i < c.size(); ++i) csub->cg_tcomp(static_cast<int>(i) + 1) = c[i];
  }
};

// Expected in the output for a user cell that idomain removes from the grid.
const double kNoValue = 1.0e30;

// Values run layer by layer, and by column within a layer. An empty idomain keeps all cells. With
// removed cells, compaction is shorter than want, because output is spread back over the full user
// grid.
struct DisplacementCase {
  const char* name;
  int nlay, ncol;
  std::vector<int> idomain;
  std::vector<double> compaction;  // reduced cells
  std::vector<double> want;        // user cells
};

class CsubDisplacement : public CsubOutput, public ::testing::WithParamInterface<DisplacementCase> {};

// A cell's displacement is its own compaction plus that of the cells below it in the same column.
// For "column" this gives 3, then 2 + 3 = 5, then 1 + 5 = 6 from the bottom up. For "two_columns"
// the top layer gets 1 + 4 = 5 and 2 + 8 = 10, so columns must not mix.
TEST_P(CsubDisplacement, SumsTheCompactionBelowEachCell) {
  const auto& c = GetParam();
  std::vector<double> bot;
  // Layers are 10 thick and the lowest bottom is 0: three layers have bottoms 20, 10 and 0 under a
  // top of 30.
  for (int k = 1; k <= c.nlay; ++k) bot.insert(bot.end(), static_cast<std::size_t>(c.ncol), 10.0 * (c.nlay - k));
  grid(c.nlay, 1, c.ncol, 1.0, 1.0, std::vector<double>(static_cast<std::size_t>(c.ncol), 10.0 * c.nlay), bot,
       c.idomain.empty() ? std::nullopt : std::optional<std::vector<int>>(c.idomain));
  // Has to follow grid(), which sets the node count, and precede make(), which hands ibound to
  // both packages. ibound points into this vector, so the vector is a fixture member that lasts
  // through the test and must not be resized afterwards.
  ibound_local.assign(static_cast<std::size_t>(*dis->nodes), 1);
  ibound.reset(ibound_local.data(), *dis->nodes);
  make(csub_file("  COMPACTION FILEOUT comp.bin\n  ZDISPLACEMENT FILEOUT z.bin\n", "  NINTERBEDS 0\n"));
  set_coarse(c.compaction);
  // The first argument is the head-save flag; with 0 no binary record would be written.
  csub->csub_ot_dv(1, 0);
  EXPECT_EQ(values(*csub->ioutzdisp, "z.bin"), c.want);
  const auto comp = records(*csub->ioutcomp, "comp.bin");
  ASSERT_EQ(comp.size(), static_cast<std::size_t>(c.nlay));
  EXPECT_EQ(comp[0].text, "CSUB-COMPACTION ");
}

// In "removed_cell" the middle layer is taken out, so the bottom cell becomes reduced cell 2 with
// compaction 3. The sum passes through the gap: the top cell gets 1 + 3 = 4. GoogleTest needs the
// case names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsubDisplacement,
    ::testing::Values(DisplacementCase{"column", 3, 1, {}, {1.0, 2.0, 3.0}, {6.0, 5.0, 3.0}},
                      DisplacementCase{"one_layer", 1, 2, {}, {1.5, 2.5}, {1.5, 2.5}},
                      DisplacementCase{"two_columns", 2, 2, {}, {1.0, 2.0, 4.0, 8.0}, {5.0, 10.0, 4.0, 8.0}},
                      DisplacementCase{"removed_cell", 3, 1, {1, 0, 1}, {1.0, 3.0}, {4.0, kNoValue, 3.0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Cell 1 lies directly on cell 2, yet its displacement stays 1 and does not become 1 + 2 = 3: on
// an unstructured grid nothing is summed over the cells below.
TEST_F(CsubOutput, UnstructuredDisplacementIsTheTotalCompaction) {
  // Each cell has two entries in JA, itself and its one neighbour, which gives NJA = 4. IHC 0
  // makes the connection vertical.
  const int u = open_input(
      "g.disu",
      "BEGIN DIMENSIONS\n  NODES 2\n  NJA 4\nEND DIMENSIONS\nBEGIN GRIDDATA\n  TOP\n    INTERNAL\n    20 10\n"
      "  BOT\n    INTERNAL\n    10 0\n  AREA\n    CONSTANT 10\nEND GRIDDATA\nBEGIN CONNECTIONDATA\n"
      "  IAC\n    CONSTANT 2\n  JA\n    INTERNAL\n    1 2 2 1\n  IHC\n    CONSTANT 0\n"
      "  CL12\n    CONSTANT 5\n  HWVA\n    CONSTANT 4\nEND CONNECTIONDATA\n");
  // dis must be set before make(), which otherwise builds its one-cell default grid.
  disu_cr(dis, "GWF", u, LST);
  dis->dis_df();
  ibound_local.assign(2, 1);
  ibound.reset(ibound_local.data(), 2);
  make(csub_file("  ZDISPLACEMENT FILEOUT z.bin\n", "  NINTERBEDS 0\n"));
  set_coarse({1.0, 2.0});
  csub->csub_ot_dv(1, 0);
  EXPECT_EQ(values(*csub->ioutzdisp, "z.bin"), (std::vector<double>{1.0, 2.0}));
}

// Without interbeds the total equals the coarse-grained part, and the interbed, elastic and
// inelastic files hold zeros. In a single layer the displacement equals the compaction as well.
TEST_F(CsubOutput, SixFilesCarryTheirTextsAndNothingOutsideHeadSaveSteps) {
  grid(1, 1, 2, 1.0, 1.0, {10.0, 10.0}, {0.0, 0.0});
  make(csub_file(kAllOutputs, "  NINTERBEDS 0\n"));
  set_coarse({0.25, 0.5});
  // This call has the save flag off and the next has it on, so a record written by mistake here
  // would show up as a second record in the file.
  csub->csub_ot_dv(0, 0);
  csub->csub_ot_dv(1, 0);
  struct File {
    int unit;
    const char* name;
    const char* text;
    std::vector<double> want;
  };
  const std::vector<File> files = {
      {*csub->ioutcomp, "comp.bin", "CSUB-COMPACTION ", {0.25, 0.5}},
      {*csub->ioutzdisp, "z.bin", " CSUB-ZDISPLACE ", {0.25, 0.5}},
      {*csub->ioutcompi, "i.bin", " CSUB-INELASTIC ", {0.0, 0.0}},
      {*csub->ioutcompe, "e.bin", "   CSUB-ELASTIC ", {0.0, 0.0}},
      {*csub->ioutcompib, "ib.bin", "  CSUB-INTERBED ", {0.0, 0.0}},
      {*csub->ioutcomps, "cg.bin", "    CSUB-COARSE ", {0.25, 0.5}},
  };
  for (const auto& f : files) {
    // A unit of 0 means that the package did not take up the option, and reading would be
    // pointless.
    ASSERT_NE(f.unit, 0) << f.name;
    const auto recs = records(f.unit, f.name);
    ASSERT_EQ(recs.size(), 1u) << f.name;  // the step without head saving wrote nothing
    EXPECT_EQ(recs[0].text, f.text) << f.name;
    EXPECT_EQ(recs[0].values, f.want) << f.name;
  }
}

TEST_F(CsubOutput, InterbedsAddToTheirCells) {
  grid(1, 1, 2, 1.0, 1.0, {10.0, 10.0}, {0.0, 0.0});
  make(csub_file(kAllOutputs, "  NINTERBEDS 2\n",
                 "  1 1 1 2 NODELAY 0.0 1.0 1.0 1e-4 1e-5 0.3 1e-3 0.0\n"
                 "  2 1 1 2 NODELAY 0.0 1.0 1.0 1e-4 1e-5 0.3 1e-3 0.0\n"));
  set_coarse({0.5, 1.0});
  csub->tcompe(1) = 0.125;
  csub->tcompi(1) = 0.25;
  csub->tcomp(1) = 0.375;
  csub->tcompe(2) = 1.0;
  csub->tcompi(2) = 2.0;
  csub->tcomp(2) = 3.0;
  csub->csub_ot_dv(1, 0);
  EXPECT_EQ(values(*csub->ioutcomp, "comp.bin"), (std::vector<double>{0.5, 4.375}));
  EXPECT_EQ(values(*csub->ioutcompi, "i.bin"), (std::vector<double>{0.0, 2.25}));
  EXPECT_EQ(values(*csub->ioutcompe, "e.bin"), (std::vector<double>{0.0, 1.125}));
  EXPECT_EQ(values(*csub->ioutcompib, "ib.bin"), (std::vector<double>{0.0, 3.375}));
  EXPECT_EQ(values(*csub->ioutcomps, "cg.bin"), (std::vector<double>{0.5, 1.0}));
}

TEST_F(CsubOutput, OutputFilesAreEchoedWithTheirUnits) {
  // The keywords are in lower case and the file name in mixed case: keywords are matched in any
  // case, while the name must be kept as typed.
  make(csub_file("  compaction fileout Comp.bin\n  STRAIN_CSV_INTERBED FILEOUT ib.csv\n", "  NINTERBEDS 0\n"));
  const auto l = listing();
  const auto has = [&](const std::string& s) { return std::find(l.begin(), l.end(), s) != l.end(); };
  EXPECT_TRUE(has("    CSUB  COMPACTION  WILL BE SAVED TO FILE: Comp.bin"));
  EXPECT_TRUE(has("    CSUB  INTERBED STRAIN CSV  WILL BE SAVED TO FILE: ib.csv"));
  // The unit number is right-justified in seven characters, so the number of blanks depends on how
  // many digits it has.
  EXPECT_TRUE(has("    OPENED ON UNIT: " + std::string(7 - std::to_string(*csub->ioutcomp).size(), ' ') +
                  std::to_string(*csub->ioutcomp)));
  // Claimed and given its unit now, created with its first record (or at the run's end).
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Comp.bin"));
  unit_create_unwritten();
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "Comp.bin"));
}

// ---- strain summaries -------------------------------------------------------------------

std::string nodelay_rows(int n, const char* thick = "1.0") {
  // All rows go to cell 1 1 1, so their thicknesses add up within the default cell of thickness
  // 10. Callers with many interbeds need to pass a small thickness.
  std::string s;
  for (int ib = 1; ib <= n; ++ib)
    s += "  " + std::to_string(ib) + " 1 1 1 NODELAY 0.0 " + thick + " 1.0 1e-4 1e-5 0.3 1e-3 0.0\n";
  return s;
}

class CsubStrain : public CsubOutput {
 protected:
  std::vector<std::string> fp_lines() {
    // csub_fp adds to a listing that already holds the lines from reading the input. Remembering
    // its length leaves just the summary, so a count cannot pick up earlier lines.
    const std::size_t before = listing().size();
    csub->csub_fp();
    const auto all = listing();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }
  // Compares whole lines, including leading and trailing blanks, unlike count_containing, which
  // looks for a part of a line.
  static bool has(const std::vector<std::string>& lines, const std::string& s) {
    return std::find(lines.begin(), lines.end(), s) != lines.end();
  }
  static int count_containing(const std::vector<std::string>& lines, const std::string& s) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(s) != std::string::npos; }));
  }
  std::vector<std::string> csv(const std::string& file) {
    // The package keeps this file open, so it is flushed rather than closed before the text is
    // read.
    unit_flush(*csub->istrainib);
    std::vector<std::string> out;
    for (const auto& l : test::split_lines(dir.read(file))) out.push_back(trim(l));
    return out;
  }
};

TEST_F(CsubStrain, LargestTwentyOfManyInterbeds) {
  // At 0.1 each, 57 interbeds take up 5.7 of the cell's thickness of 10; at the default 1.0 they
  // would need 57.
  make(csub_file("", "  NINTERBEDS 57\n", nodelay_rows(57, "0.1")));
  // Interbed 30 reaches 0.005 / 0.1 = 5 percent and gets the highest flag. Interbed 31 reaches 0.1
  // percent, below the limit of 1 percent, but is still listed because the table shows the 20
  // largest once one interbed is over the limit.
  csub->tcomp(30) = 0.005;
  csub->tcomp(31) = 0.0001;
  const auto lines = fp_lines();
  EXPECT_TRUE(has(lines, " LARGEST 20 OF 57 INTERBED STRAIN VALUES SHOWN"));
  EXPECT_EQ(count_containing(lines, "no-delay"), 20);
  EXPECT_EQ(count_containing(lines, "**>=5%"), 1);
  EXPECT_TRUE(has(lines, " PERCENT COMPACTION IS GREATER THAN OR EQUAL TO 1 PERCENT IN 1 OF 57 INTERBED(S)."));
  EXPECT_TRUE(has(lines, " USE THE STRAIN_CSV_INTERBED OPTION TO OUTPUT A CSV FILE WITH PERCENT COMPACTION "));
  // The largest first: interbed 30, then 31.
  const auto first = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& l) { return l.find("no-delay") != std::string::npos; });
  ASSERT_NE(first, lines.end());
  // The interbed number stands in the first 11 characters of a table row.
  EXPECT_EQ(trim(first->substr(0, 11)), "30");
  EXPECT_EQ(trim((first + 1)->substr(0, 11)), "31");
  EXPECT_TRUE(has(lines, " COARSE-GRAINED STORAGE PERCENT COMPACTION WAS LESS THAN 1 PERCENT IN ALL CELLS"));
}

// One bed is 1 thick and stands for 4 equal beds, so the strain is taken over a thickness of 4:
// 0.4 / 4 = 0.1, or 10 percent. Over a single bed it would come out as 40 percent.
TEST_F(CsubStrain, DelayInterbedCountsItsEquivalentBeds) {
  make(csub_file("", "  NINTERBEDS 1\n", "  1 1 1 1 DELAY 0.0 1.0 4.0 1e-4 1e-5 0.3 1e-3 0.0\n"));
  csub->tcomp(1) = 0.4;
  const auto lines = fp_lines();
  EXPECT_TRUE(has(lines, " CSUB PACKAGE INTERBED STRAIN SUMMARY"));
  // The search is case-sensitive, so titles that say DELAY in capitals do not match.
  const auto row = std::find_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.find("delay") != std::string::npos; });
  ASSERT_NE(row, lines.end());
  std::vector<std::string> words;
  // Splits the row at blanks. After the last word find returns npos, substr then takes the rest,
  // and p = npos ends the loop.
  for (std::size_t p = 0; p < row->size();) {
    const auto b = row->find_first_not_of(' ', p);
    if (b == std::string::npos) break;
    const auto e = row->find(' ', b);
    words.push_back(row->substr(b, e - b));
    p = e;
  }
  ASSERT_EQ(words.size(), 9u) << *row;
  EXPECT_EQ(words[1], "delay");
  EXPECT_DOUBLE_EQ(std::stod(words[3]), 4.0);
  EXPECT_DOUBLE_EQ(std::stod(words[5]), 0.4);
  EXPECT_DOUBLE_EQ(std::stod(words[6]), 0.1);
  EXPECT_DOUBLE_EQ(std::stod(words[7]), 10.0);
  EXPECT_EQ(words[8], "**>=5%");
}

TEST_F(CsubStrain, BelowOnePercentPrintsNoTableButTheCsvListsEveryInterbed) {
  make(csub_file("  STRAIN_CSV_INTERBED FILEOUT ib.csv\n", "  NINTERBEDS 3\n", nodelay_rows(3)));
  // 0.005 of a thickness of 1 is 0.5 percent, under the limit for the table. The CSV file has no
  // such limit: a header and three rows make four lines.
  csub->tcomp(2) = 0.005;
  const auto lines = fp_lines();
  EXPECT_TRUE(has(lines, " PERCENT COMPACTION WAS LESS THAN 1 PERCENT IN ALL INTERBEDS"));
  EXPECT_EQ(count_containing(lines, "INTERBED STRAIN SUMMARY"), 0);
  const auto rows = csv("ib.csv");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0],
            "INTERBED_NUMBER,INTERBED_TYPE,NODE,LAYER,ROW,COLUMN,INITIAL_THICKNESS,FINAL_THICKNESS,TOTAL_COMPACTION,"
            "TOTAL_STRAIN,PERCENT_COMPACTION");
  EXPECT_EQ(rows[2].substr(0, 17), "2,no-delay,1,1,1,");
}

// A cell of this grid has no layer, row and column, so these three columns drop out of the eleven
// of a layered grid. The interbed row likewise names its cell by one number, here node 2.
TEST_F(CsubStrain, UnstructuredCsvHasEightColumns) {
  const int u = open_input(
      "g.disu",
      "BEGIN DIMENSIONS\n  NODES 2\n  NJA 4\nEND DIMENSIONS\nBEGIN GRIDDATA\n  TOP\n    INTERNAL\n    20 10\n"
      "  BOT\n    INTERNAL\n    10 0\n  AREA\n    CONSTANT 10\nEND GRIDDATA\nBEGIN CONNECTIONDATA\n"
      "  IAC\n    CONSTANT 2\n  JA\n    INTERNAL\n    1 2 2 1\n  IHC\n    CONSTANT 0\n"
      "  CL12\n    CONSTANT 5\n  HWVA\n    CONSTANT 4\nEND CONNECTIONDATA\n");
  disu_cr(dis, "GWF", u, LST);
  dis->dis_df();
  ibound_local.assign(2, 1);
  ibound.reset(ibound_local.data(), 2);
  make(csub_file("  STRAIN_CSV_INTERBED FILEOUT ib.csv\n", "  NINTERBEDS 1\n",
                 "  1 2 NODELAY 0.0 1.0 1.0 1e-4 1e-5 0.3 1e-3 0.0\n"));
  fp_lines();
  const auto rows = csv("ib.csv");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0],
            "INTERBED_NUMBER,INTERBED_TYPE,NODE,INITIAL_THICKNESS,FINAL_THICKNESS,TOTAL_COMPACTION,TOTAL_STRAIN,"
            "PERCENT_COMPACTION");
  EXPECT_EQ(rows[1].substr(0, 13), "1,no-delay,2,");
}

// An interbed that starts without thickness has no strain rather than a division by zero.
TEST_F(CsubStrain, ZeroThicknessInterbedHasNoStrain) {
  make(csub_file("  STRAIN_CSV_INTERBED FILEOUT ib.csv\n", "  NINTERBEDS 1\n", nodelay_rows(1, "0.0")));
  csub->tcomp(1) = 0.0;
  const auto lines = fp_lines();
  EXPECT_TRUE(has(lines, " PERCENT COMPACTION WAS LESS THAN 1 PERCENT IN ALL INTERBEDS"));
  const auto rows = csv("ib.csv");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].find("nan"), std::string::npos) << rows[1];
  // The last two fields are strain and percent. Checking for plain zeros also catches an infinite
  // value, which the search for "nan" would let through.
  EXPECT_EQ(rows[1].substr(rows[1].size() - 4), ",0,0") << rows[1];
}

TEST_F(CsubStrain, CoarseGrainedTableAboveOnePercent) {
  make(csub_file("", "  NINTERBEDS 0\n"));
  csub->cg_tcomp(1) = 0.2;  // 2 percent of 10
  const auto lines = fp_lines();
  EXPECT_TRUE(has(lines, "LARGEST  1 OF 1 CELL COARSE-GRAINED VALUES SHOWN"));
  EXPECT_TRUE(has(lines, " CSUB PACKAGE COARSE-GRAINED STRAIN SUMMARY"));
  EXPECT_EQ(count_containing(lines, "*>=1%"), 1);
  EXPECT_TRUE(has(lines,
                  " COARSE-GRAINED STORAGE PERCENT COMPACTION IS GREATER THAN OR EQUAL TO 1 PERCENT IN 1 OF 1 "
                  "CELL(S)."));
  // Without interbeds the interbed part of the summary is left out entirely, even the line saying
  // that all are below 1 percent.
  EXPECT_EQ(count_containing(lines, "INTERBED"), 0);
}

// The warning names the largest count of one step, and the count line is written in each step
// with a non-zero count.
TEST_F(CsubStrain, DelayWarningReportsTheLargestCountOfAStep) {
  make(csub_file("", "  NINTERBEDS 1\n", "  1 1 1 1 DELAY 0.0 1.0 4.0 1e-4 1e-5 0.3 1e-3 0.0\n"));
  *csub->iss = 1;
  // The largest count comes in the middle, so neither the first count, the last one nor the sum of
  // 10 would pass for the maximum of 5. The save flag is 0, yet the count line is still written.
  for (int c : {2, 5, 3}) {
    csub->idb_nconv_count(1) = c;
    csub->csub_ot_dv(0, 0);
  }
  // Element 1 holds the count of the current step; csub_ot_dv carries the largest one so far into
  // element 2, which the warning reports.
  EXPECT_EQ(csub->idb_nconv_count(2), 5);
  EXPECT_EQ(count_containing(listing(),
                             "    DELAY INTERBED CELL HEADS IN 3 INTERBEDS IN NON-CONVERTIBLE GWF CELLS WERE "
                             "LESS THAN THE TOP OF THE INTERBED CELL"),
            1);
  fp_lines();
  const auto w = texts(sim_messages().sim_warnings);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0],
            "Delay interbed cell heads were less than the top of the interbed cell in 5 interbed cells in "
            "non-convertible GWF cells for at least one time step during the simulation.");
}

TEST_F(CsubStrain, NoDelayWarningWithoutDelayInterbeds) {
  make(csub_file("", "  NINTERBEDS 1\n", nodelay_rows(1)));
  fp_lines();
  EXPECT_EQ(sim_messages().sim_warnings.msg_count(), 0);
}

// ---- observations -----------------------------------------------------------------------

class CsubObs : public CsubOutput {
 protected:
  GwfCsubType& make_obs(const std::string& obs_lines, const std::string& dims, const std::string& rows,
                        const std::string& options = "  BOUNDNAMES\n") {
    // The observation file has to exist before make() reads the package options that name it.
    // BOUNDNAMES is the default option because some tests end their interbed rows with a name.
    dir.write("model.csub.obs", "BEGIN CONTINUOUS FILEOUT model.csub.obs.csv\n" + obs_lines + "END CONTINUOUS\n");
    return make(csub_file(options + "  OBS6 FILEIN model.csub.obs\n", dims, rows));
  }
  // Resolves the lists and takes the values of one step.
  std::vector<double> observe(int iss_value) {
    set_period(1, 1);
    *csub->iss = iss_value;
    // The lists must be resolved before values are gathered. Each call starts from fresh values: a
    // second call on the same data gives 0.75 again for the summed compaction, not 1.5.
    csub->csub_rp_obs();
    csub->obs->obs_ad();
    csub->csub_bd_obs();
    std::vector<double> v;
    // Observations are numbered from 1 in the order of the input lines, so element 0 of the result
    // belongs to line "a".
    for (int i = 1; i <= csub->obs->npakobs; ++i) v.push_back(csub->obs->obs_get_item(i)->step_value);
    return v;
  }
};

TEST_F(CsubObs, CellAndNamedInterbedValues) {
  make_obs(
      "  a interbed-compaction clay\n  b preconstress-cell 1 1 1\n  c csub-cell 1 1 1\n  d coarse-csub 1 1 1\n"
      "  e ske 1\n  f theta-cell 1 1 1\n  g delay-head 1 1\n",
      "  NINTERBEDS 2\n",
      "  1 1 1 1 NODELAY 0.0 1.0 1.0 1e-4 1e-5 0.2 1e-3 0.0 clay\n"
      "  2 1 1 1 NODELAY 0.0 3.0 1.0 1e-4 1e-5 0.4 1e-3 0.0 clay\n");
  // The package arrays are filled by hand with distinct values, so a sum shows which parts went
  // into it. csub-cell must give 1 + 0.125 + 2 = 3.125, from the coarse part, the elastic storage
  // of interbed 1 and the inelastic storage of interbed 2.
  csub->tcomp(1) = 0.25;
  csub->tcomp(2) = 0.5;
  csub->pcs(1) = 7.0;
  csub->pcs(2) = 9.0;
  csub->cg_stor(1) = 1.0;
  csub->storagee(1) = 0.125;
  csub->storagei(2) = 2.0;
  csub->ske(1) = 4.0;
  const auto transient = observe(0);
  ASSERT_EQ(transient.size(), 7u);
  EXPECT_DOUBLE_EQ(transient[0], 0.75);   // summed over the named interbeds
  EXPECT_DOUBLE_EQ(transient[1], 9.0);    // the cell's last interbed
  EXPECT_DOUBLE_EQ(transient[2], 3.125);  // the cell, then its interbeds
  EXPECT_DOUBLE_EQ(transient[3], 1.0);    // the coarse-grained part alone
  EXPECT_DOUBLE_EQ(transient[4], 4.0);
  // The interbeds take 1 and 3 of the cell's thickness of 10, which leaves 6 for the
  // coarse-grained material: 0.18 + 0.02 + 0.12 = 0.32.
  EXPECT_DOUBLE_EQ(transient[5], 0.6 * 0.3 + 0.1 * 0.2 + 0.3 * 0.4);  // thickness-weighted porosity
  EXPECT_DOUBLE_EQ(transient[6], 3.0e30);                             // a no-delay interbed has no delay cells
  // In a steady period the accumulated compaction keeps its value, while preconsolidation stress
  // and ske report 3.0e30 for no value.
  const auto steady = observe(1);
  EXPECT_DOUBLE_EQ(steady[0], 0.75);
  EXPECT_DOUBLE_EQ(steady[1], 3.0e30);
  EXPECT_DOUBLE_EQ(steady[4], 3.0e30);
}

TEST_F(CsubObs, CellWithoutInterbedsHasNoPreconsolidationStress) {
  make_obs("  a csub-cell 1 1 1\n  b coarse-csub 1 1 1\n  c preconstress-cell 1 1 1\n", "  NINTERBEDS 0\n", "", "");
  csub->cg_stor(1) = 2.5;
  const auto v = observe(0);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_DOUBLE_EQ(v[0], 2.5);
  EXPECT_DOUBLE_EQ(v[1], 2.5);
  EXPECT_DOUBLE_EQ(v[2], 3.0e30);
}

TEST_F(CsubObs, DelayCellValuesAndRanges) {
  make_obs("  a delay-head 1 3\n  b delay-compaction 5 1\n  c delay-flowtop 1\n", "  NINTERBEDS 1\n",
           "  1 1 1 1 DELAY 0.0 1.0 4.0 1e-4 1e-5 0.3 1e-3 0.0\n", "  NDELAYCELLS 5\n");
  // The array takes the delay cell first and then the delay interbed, the reverse of the
  // observation line "delay-head 1 3".
  csub->dbh(3, 1) = 6.5;
  csub->dbflowtop(1) = -0.25;
  const auto v = observe(0);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_DOUBLE_EQ(v[0], 6.5);
  // An unknown interbed in a delay observation gives the no-value number and the run goes on,
  // whereas interbed-compaction stops on one.
  EXPECT_DOUBLE_EQ(v[1], 3.0e30);  // interbed 5 does not exist
  EXPECT_DOUBLE_EQ(v[2], -0.25);
  const auto steady = observe(1);  // a delay head has no value in a steady period, a flow has
  EXPECT_DOUBLE_EQ(steady[0], 3.0e30);
  EXPECT_DOUBLE_EQ(steady[2], -0.25);
}

TEST_F(CsubObs, DelayCellBeyondTheDelayCellsStops) {
  make_obs("  a delay-head 1 6\n", "  NINTERBEDS 1\n", "  1 1 1 1 DELAY 0.0 1.0 4.0 1e-4 1e-5 0.3 1e-3 0.0\n",
           "  NDELAYCELLS 5\n");
  // Reading the input succeeds; the cell number is checked against NDELAYCELLS during observe(),
  // so just that call is wrapped.
  EXPECT_EQ(stop_status([&] { observe(0); }), 2);
  EXPECT_TRUE(has_error(
      "DELAY-HEAD interbed cell must be  greater than 0 and less than or equal to 5 (specified value is 6)."));
}

TEST_F(CsubObs, InterbedNumberOutOfRangeStops) {
  // The options are empty because these rows carry no names; make_obs still adds the OBS6 line, so
  // the options block is written.
  make_obs("  a interbed-compaction 3\n", "  NINTERBEDS 1\n", nodelay_rows(1), "");
  EXPECT_EQ(stop_status([&] { observe(0); }), 2);
  EXPECT_TRUE(
      has_error("INTERBED-COMPACTION interbed cell must be greater than 0 and less than or equal to 1 "
                "(specified value is 3)."));
}

}  // namespace
}  // namespace qv
