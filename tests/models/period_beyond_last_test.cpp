// A PERIOD block for a period the run never reaches is read by no period: every package that
// reads PERIOD blocks says so with a warning naming the package and its file, and the run goes
// on. The same block numbered for the last period is read there, without a word.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "models/model_run.hpp"

namespace qv::test {
namespace {

struct BeyondCase {
  const char* label;
  void (*setup)(CaseFolder&);
  const char* file;     // the file that gets the extra block
  const char* package;  // how the warning names the package: "STO package (STO)"
  int nper;             // the periods of the run, past every block the file has already
};

void PrintTo(const BeyondCase& c, std::ostream* os) {
  *os << c.label;
}

class PeriodFiles : public CaseFolder {
 protected:
  // The run's periods, one step of one day each.
  void periods(int n) {
    std::string data;
    for (int k = 0; k < n; ++k) data += "  1.0  1  1.0\n";
    put("sim.tdis", "BEGIN DIMENSIONS\n  NPER  " + std::to_string(n) + "\nEND DIMENSIONS\n\nBEGIN PERIODDATA\n" + data +
                        "END PERIODDATA\n");
  }
  // The file with one more PERIOD block at its end, a copy of the lines of its first (none
  // when it has no PERIOD block).
  void add_block(const std::string& file, const std::string& original, int kper) {
    std::string lines;
    if (const auto begin = original.find("BEGIN PERIOD"); begin != std::string::npos) {
      const auto first = original.find('\n', begin) + 1;
      lines = original.substr(first, original.find("END PERIOD", first) - first);
    }
    put(file.c_str(), original + "\nBEGIN PERIOD " + std::to_string(kper) + "\n" + lines + "END PERIOD\n");
  }
};

class PeriodBeyondLast : public PeriodFiles, public ::testing::WithParamInterface<BeyondCase> {};

constexpr const char* kBeyond = "lies beyond the last stress period";

TEST_P(PeriodBeyondLast, IsAWarningNamingThePackageAndItsFile) {
  const BeyondCase& c = GetParam();
  c.setup(*this);
  if (HasFatalFailure()) return;
  periods(c.nper);
  const std::string original = text(c.file);

  add_block(c.file, original, c.nper + 5);
  RunResult r = run();
  EXPECT_EQ(r.status, 0) << r.listing;
  const std::string warning = "PERIOD " + std::to_string(c.nper + 5) + " block of the " + c.package + " " + kBeyond +
                              " (" + std::to_string(c.nper) + ") and is not used, in file '" + c.file + "'.";
  EXPECT_NE(listing_words(r.listing).find(warning), std::string::npos) << warning << "\n" << r.listing;

  // The same block for the last period is read in it: no warning.
  add_block(c.file, original, c.nper);
  r = run();
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_EQ(r.listing.find(kBeyond), std::string::npos) << r.listing;
}

// Once the block of the last period is read, no later block is looked for, yet one beyond it is
// still a warning; the last block holds to the end.
TEST_F(PeriodBeyondLast, BlockAfterTheLastPeriodsIsAWarningToo) {
  base("stencil_block");
  periods(2);
  const std::string sto = text("block.sto");
  put("block.sto", sto.substr(0, sto.find("BEGIN PERIOD")) +
                       "BEGIN PERIOD 1\n  TRANSIENT\nEND PERIOD\n\nBEGIN PERIOD 2\n  STEADY-STATE\nEND PERIOD\n\n"
                       "BEGIN PERIOD 7\n  TRANSIENT\nEND PERIOD\n");
  RunResult r = run();
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_NE(listing_words(r.listing).find(
                "PERIOD 7 block of the STO package (STO) lies beyond the last stress period (2) and is not "
                "used, in file 'block.sto'."),
            std::string::npos)
      << r.listing;
  EXPECT_NE(read_text("block.lst").find("STRESS PERIOD 2 IS STEADY-STATE"), std::string::npos);

  // A list package the same way: WEL6 PERIOD 2 of 2, then PERIOD 7.
  base("thiem");
  periods(2);
  put("flow.wel",
      "BEGIN DIMENSIONS\n  MAXBOUND  1\nEND DIMENSIONS\n\nBEGIN PERIOD 1\n  1 51 51  -1000.0\nEND PERIOD\n\n"
      "BEGIN PERIOD 2\n  1 51 51  -500.0\nEND PERIOD\n\nBEGIN PERIOD 7\n  1 51 51  -9.0\nEND PERIOD\n");
  r = run();
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_NE(listing_words(r.listing).find(
                "PERIOD 7 block of the WEL package (WEL-1) lies beyond the last stress period (2) and is not "
                "used, in file 'flow.wel'."),
            std::string::npos)
      << r.listing;
}

// ---- the models ---------------------------------------------------------------------------

void confined(CaseFolder& t, const char* ftype, const char* file, const std::string& text) {
  t.base("confined_1d");
  t.change("flow.nam", "  OC6  flow.oc\n", std::string("  OC6  flow.oc\n  ") + ftype + "  " + file + "\n");
  t.put(file, text);
}

void with_transport_source(CaseFolder& t) {
  t.base("ogata_banks");
  t.change("tran.nam", "  OC6   tran.oc\n", "  OC6   tran.oc\n  SRC6  tran.src\n");
  t.put("tran.src", "BEGIN DIMENSIONS\n  MAXBOUND  1\nEND DIMENSIONS\n\nBEGIN PERIOD 1\n  1 1 5  0.01\nEND PERIOD\n");
}

const BeyondCase kCases[] = {
    {"wel", [](CaseFolder& t) { t.base("thiem"); }, "flow.wel", "WEL package (WEL-1)", 2},
    {"chd", [](CaseFolder& t) { t.base("boundary_row"); }, "row.chd", "CHD package (CHD-1)", 2},
    {"drn", [](CaseFolder& t) { t.base("boundary_row"); }, "row.drn", "DRN package (DRN-1)", 2},
    {"riv", [](CaseFolder& t) { t.base("boundary_row"); }, "row.riv", "RIV package (RIVER)", 2},
    {"ghb", [](CaseFolder& t) { t.base("boundary_row"); }, "row.ghb", "GHB package (GHB-1)", 2},
    {"rch_list",
     [](CaseFolder& t) {
       confined(t, "RCH6", "flow.rch",
                "BEGIN DIMENSIONS\n  MAXBOUND  1\nEND DIMENSIONS\n\nBEGIN PERIOD 1\n  1 2 20  0.001\nEND PERIOD\n");
     },
     "flow.rch", "RCH package (RCH-1)", 2},
    {"rch_arrays", [](CaseFolder& t) { t.base("dupuit"); }, "aquifer.rch", "RCH package (RCH-1)", 2},
    {"evt_list",
     [](CaseFolder& t) {
       confined(t, "EVT6", "flow.evt",
                "BEGIN DIMENSIONS\n  MAXBOUND  1\nEND DIMENSIONS\n\nBEGIN PERIOD 1\n  1 2 20  80.0  0.001  5.0\n"
                "END PERIOD\n");
     },
     "flow.evt", "EVT package (EVT-1)", 2},
    {"evt_arrays",
     [](CaseFolder& t) {
       confined(t, "EVT6", "flow.evt",
                "BEGIN OPTIONS\n  READASARRAYS\nEND OPTIONS\n\nBEGIN PERIOD 1\n  SURFACE\n    CONSTANT  80.0\n"
                "  RATE\n    CONSTANT  0.001\n  DEPTH\n    CONSTANT  5.0\nEND PERIOD\n");
     },
     "flow.evt", "EVT package (EVT-1)", 2},
    {"sto", [](CaseFolder& t) { t.base("theis"); }, "flow.sto", "STO package (STO)", 2},
    {"hfb",
     [](CaseFolder& t) {
       t.base("xt3d_isotropic");
       t.change("flow.nam", "END PACKAGES", "  HFB6  flow.hfb\nEND PACKAGES");
     },
     "flow.hfb", "HFB package (HFB)", 2},
    {"csub", [](CaseFolder& t) { t.base("csub_pumped"); }, "cell.csub", "CSUB package (CSUB)", 2},
    {"mvr", [](CaseFolder& t) { t.base("lake_mover_stream"); }, "flow.mvr", "MVR package (MVR)", 2},
    {"lak", [](CaseFolder& t) { t.base("lake_row"); }, "row.lak", "LAK package (LAKE)", 2},
    {"maw",
     [](CaseFolder& t) {
       t.base("thiem");
       t.base("thiem_maw");
     },
     "flow.maw", "MAW package (MAW-1)", 2},
    {"sfr", [](CaseFolder& t) { t.base("stream_losing"); }, "flow.sfr", "SFR package (STREAM)", 2},
    {"uzf", [](CaseFolder& t) { t.base("uzf_column"); }, "column.uzf", "UZF package (UZF-1)", 2},
    {"cnc", [](CaseFolder& t) { t.base("ogata_banks"); }, "tran.cnc", "CNC package (CNC-1)", 2},
    {"src", with_transport_source, "tran.src", "SRC package (SRC-1)", 2},
    {"lkt", [](CaseFolder& t) { t.base("lake_transport"); }, "tran.lkt", "LKT package (LAKE-SOLUTE)", 2},
    {"sft", [](CaseFolder& t) { t.base("stream_transport"); }, "tran.sft", "SFT package (STREAM-SOLUTE)", 2},
    {"mwt", [](CaseFolder& t) { t.base("well_transport"); }, "tran.mwt", "MWT package (WELL-SOLUTE)", 2},
    {"uzt", [](CaseFolder& t) { t.base("uzt_column"); }, "tran.uzt", "UZT package (UZT-1)", 3},
    {"oc_flow", [](CaseFolder& t) { t.base("thiem"); }, "flow.oc", "OC package (OC)", 2},
    {"oc_transport", [](CaseFolder& t) { t.base("ogata_banks"); }, "tran.oc", "OC package (OC)", 2},
};

INSTANTIATE_TEST_SUITE_P(Packages, PeriodBeyondLast, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Output control in every position of the block beyond the last period: alone, between two
// blocks it follows and precedes in the file, and after the block of the last period. The run
// goes on with the settings in force (the defaults, which save nothing, before any block),
// which the records of the saved array show.
struct OcPosition {
  const char* label;
  const char* blocks;  // the PERIOD blocks, "@" standing for the saved item
  int beyond;          // the period of the block the warning names
  int records;         // the saved array's records over the two periods of one step
};

void PrintTo(const OcPosition& c, std::ostream* os) {
  *os << c.label;
}

struct OcModel {
  const char* label;
  const char* base;
  const char* oc;     // the OC6 file
  const char* item;   // the saved item
  const char* saved;  // its file
};

void PrintTo(const OcModel& m, std::ostream* os) {
  *os << m.label;
}

class OcPeriodBeyondLast : public PeriodFiles, public ::testing::WithParamInterface<std::tuple<OcModel, OcPosition>> {};

TEST_P(OcPeriodBeyondLast, IsAWarningAndTheSettingsInForceHold) {
  const auto& [m, c] = GetParam();
  base(m.base);
  periods(2);
  const std::string original = text(m.oc);
  std::string blocks = c.blocks;
  for (std::size_t at; (at = blocks.find('@')) != std::string::npos;) blocks.replace(at, 1, m.item);
  put(m.oc, original.substr(0, original.find("BEGIN PERIOD")) + blocks);
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const std::string warning = "PERIOD " + std::to_string(c.beyond) + " block of the OC package (OC) " + kBeyond +
                              " (2) and is not used, in file '" + m.oc + "'.";
  EXPECT_NE(listing_words(r.listing).find(warning), std::string::npos) << warning << "\n" << r.listing;
  EXPECT_EQ(read_heads(m.saved).size(), static_cast<std::size_t>(c.records));
}

const OcModel kOcModels[] = {
    {"flow", "thiem", "flow.oc", "HEAD", "flow.hds"},
    {"transport", "ogata_banks", "tran.oc", "CONCENTRATION", "tran.ucn"},
};

const OcPosition kOcPositions[] = {
    {"alone", "BEGIN PERIOD 3\n  SAVE  @  ALL\nEND PERIOD\n", 3, 0},
    {"after_an_earlier_block",
     "BEGIN PERIOD 1\n  SAVE  @  ALL\nEND PERIOD\nBEGIN PERIOD 3\n  PRINT  @  ALL\nEND PERIOD\n", 3, 2},
    {"after_the_last_periods",
     "BEGIN PERIOD 1\n  SAVE  @  ALL\nEND PERIOD\nBEGIN PERIOD 2\n  PRINT  @  ALL\nEND PERIOD\n"
     "BEGIN PERIOD 9\n  SAVE  @  ALL\nEND PERIOD\n",
     9, 1},
};

INSTANTIATE_TEST_SUITE_P(Positions, OcPeriodBeyondLast,
                         ::testing::Combine(::testing::ValuesIn(kOcModels), ::testing::ValuesIn(kOcPositions)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).label) + "_" + std::get<1>(info.param).label;
                         });

}  // namespace
}  // namespace qv::test
