// Counts from input that no array or no machine can hold, each through a whole run of a small
// model: sums and products of counts beyond the largest array, and counts whose storage is more
// than the machine can give, end the run with status 2 and the message in the simulation
// listing, naming the package's file, before any of the storage is allocated or filled.
#include <gtest/gtest.h>
#include <sys/sysinfo.h>

#include <ostream>
#include <string>

#include "models/model_run.hpp"

namespace qv::test {
namespace {

using Folder = CaseFolder;

// A row is an aggregate, filled in the order of its fields. Its texts are literals held by
// pointer, so a copy of a row made for the test parameters stays valid.
struct HostileCount {
  const char* label;
  // A plain function pointer, so the lambda of a row can capture nothing. It receives the fixture
  // itself and edits the case in that folder before the run.
  void (*setup)(Folder&);
  // Looked for as a part of the listing, so a row may stop early: "NMAWWELLS = 2000000000 needs"
  // leaves the number of megabytes open.
  const char* message;  // the text the error report must hold
  // Compared together with the quotes around it, so it has to be the whole name as the listing
  // prints it.
  const char* file;     // the file it must name
  // The storage the count asks at least, in bytes, when the refusal depends on the machine's
  // memory (0: it exceeds the largest array on any machine): a machine that could hold it
  // skips the case.
  double needs;
};

// GoogleTest finds this by argument-dependent lookup and shows the label for a failed row; without
// it the row would be printed as raw bytes.
void PrintTo(const HostileCount& c, std::ostream* os) {
  *os << c.label;
}

// The fixture is the case folder as well as the holder of the parameter, which lets the test hand
// *this to the row's setup.
class HostileCounts : public Folder, public ::testing::WithParamInterface<HostileCount> {};

// RAM and swap together, in bytes, as the most this machine could give. A result of 0 means that
// the size is unknown.
double machine_bytes() {
  // The word struct is needed here: the function of the same name hides the type.
  struct sysinfo si {};
  // Zero is below any positive need, so a machine whose size cannot be read runs the case instead
  // of skipping it.
  if (sysinfo(&si) != 0) return 0.0;
  // Both totals are counted in units of mem_unit bytes. They become doubles before the sum and the
  // product, so neither can overflow an integer type.
  return (static_cast<double>(si.totalram) + static_cast<double>(si.totalswap)) * si.mem_unit;
}

// The order matters: the skip is decided before any file is written, the setup edits the models,
// then the program runs once and its listing is searched for the message and the file name.
TEST_P(HostileCounts, EndWithTheMessageTheFileAndStatusTwo) {
  const HostileCount& c = GetParam();
  // Rows with needs 0 run on any machine. For wel_maxbound the need is 2.0e9 * 36 = 7.2e10 bytes:
  // a machine with 6.9e10 bytes runs the case, one with 8.0e10 skips it, since there the count
  // might be accepted.
  if (c.needs > 0.0 && machine_bytes() >= c.needs) GTEST_SKIP() << "this machine could hold the storage";
  c.setup(*this);
  // A fatal assertion inside a setup helper returns from that helper alone, so the test has to
  // stop here or it would run a half-edited case.
  if (HasFatalFailure()) return;
  const RunResult r = run_as_program();
  EXPECT_FALSE(r.trapped) << r.screen;
  EXPECT_EQ(r.status, 2) << r.listing;
  // Listing and message go through the same listing_words before they are compared, so the row's
  // text need not match the raw layout of the listing.
  EXPECT_NE(listing_words(r.listing).find(listing_words(c.message)), std::string::npos) << c.message << "\n"
                                                                                        << r.listing;
  EXPECT_NE(r.listing.find(std::string("ERROR OCCURRED WHILE READING FILE '") + c.file + "'"), std::string::npos)
      << r.listing;
}

// ---- the models ---------------------------------------------------------------------------

// One multi-aquifer well (THIEM, one connection) in the Thiem case.
void with_maw(Folder& t) {
  t.base("thiem");
  t.base("thiem_maw");
}
// Wells with these connection counts.
void maw_wells(Folder& t, const std::string& counts) {
  // The counts come as one string, separated by single blanks. The connection lines of the case
  // are left as they are, so the refusal has to come from the counts of the well lines.
  with_maw(t);
  int n = 0;
  std::string rows;
  std::string::size_type at = 0;
  while (at < counts.size()) {
    // For "800000000 800000000 800000000" the blanks are at 9 and 19, so the counts start at 0, 10
    // and 20; the last search finds no blank and ends the loop after its row is added.
    const auto end = counts.find(' ', at);
    const std::string c = counts.substr(at, end == std::string::npos ? std::string::npos : end - at);
    ++n;
    rows += "  " + std::to_string(n) + "  0.1  -20.0  50.0  THIEM  " + c + "\n";
    if (end == std::string::npos) break;
    at = end + 1;
  }
  // The number of wells must agree with the rows written below. For a single count n is 1 and this
  // line keeps its old text.
  t.change("flow.maw", "NMAWWELLS  1", "NMAWWELLS  " + std::to_string(n));
  t.change("flow.maw", "  1  0.1  -20.0  50.0  THIEM  1\n", rows);
}

// Two reaches (the upper over a cell, the lower without one), each one connection, no diversion.
void sfr_counts(Folder& t, const std::string& upper, const std::string& lower) {
  // Each argument replaces three columns at once: NCON, the 1.0 after it, and NDV. The two reach
  // lines agree in these columns, so the name at the end of the search text is what tells upper
  // from lower.
  t.base("stream_losing");
  t.change("flow.sfr", "0.03  1    1.0   0     upper", "0.03  " + upper + "     upper");
  t.change("flow.sfr", "0.03  1    1.0   0     lower", "0.03  " + lower + "     lower");
}

// Sets the two factors of the wave storage; NUZFCELLS stays 1 unless the row changes it too. The
// pair 46341 by 46341 gives 2147488281, just past 2147483647, while 46340 by 46340 would still
// fit; 65536 by 65536 is 2 to the power 32, which would wrap to 0 in 32 bits.
void uzf_waves(Folder& t, const std::string& ntrail, const std::string& nsets) {
  t.base("uzf_column");
  t.change("column.uzf", "NTRAILWAVES  7", "NTRAILWAVES  " + ntrail);
  t.change("column.uzf", "NWAVESETS    40", "NWAVESETS    " + nsets);
}

// The transport column with its constant-concentration inlet, run for a few steps.
void with_column(Folder& t) {
  t.base("ogata_banks");
  // The period line holds length, number of steps and multiplier: 10 steps over 0.5 in place of
  // 600 over 30.
  t.change("sim.tdis", "30.0  600  1.0", "0.5  10  1.0");
}

// The counts of 2000000000 lie below both array limits, so those rows get past the size check and
// meet the one for storage. There needs is the count times a least number of bytes for one item.
// It must not exceed what the program really asks, or a machine in between would run the case and
// accept the count.
const HostileCount kCases[] = {
    // Sums and products of counts beyond the largest array.
    {"maw_two_wells_of_the_largest_count", [](Folder& t) { maw_wells(t, "2147483647 2147483647"); },
     "The sum of NGWFNODES over all wells = 4294967294 exceeds the largest array size, 2147483646.", "flow.maw", 0},
    {"maw_three_wells", [](Folder& t) { maw_wells(t, "800000000 800000000 800000000"); },
     "The sum of NGWFNODES over all wells = 2400000000 exceeds the largest array size, 2147483646.", "flow.maw", 0},
    {"uzf_waves_65536_by_65536", [](Folder& t) { uzf_waves(t, "65536", "65536"); },
     "NTRAILWAVES x NWAVESETS = 4294967296 exceeds the largest array size, 2147483647.", "column.uzf", 0},
    {"uzf_waves_46341_by_46341", [](Folder& t) { uzf_waves(t, "46341", "46341"); },
     "NTRAILWAVES x NWAVESETS = 2147488281 exceeds the largest array size, 2147483647.", "column.uzf", 0},
    {"uzf_waves_of_every_cell",
     [](Folder& t) {
       // 2 x 40000 = 80000 waves fit easily for one cell; it takes the 30000 cells set next to
       // reach 2400000000.
       uzf_waves(t, "2", "40000");
       t.change("column.uzf", "NUZFCELLS    1", "NUZFCELLS    30000");
     },
     "NUZFCELLS x NTRAILWAVES x NWAVESETS = 2400000000 exceeds the largest array size, 2147483647.", "column.uzf", 0},
    {"sfr_ndv_largest", [](Folder& t) { sfr_counts(t, "1    1.0   2147483647", "1    1.0   0"); },
     "The sum of NDV over all reaches = 2147483647 exceeds the largest array size, 2147483646.", "flow.sfr", 0},
    {"sfr_ndv_on_two_reaches", [](Folder& t) { sfr_counts(t, "1    1.0   1073741829", "1    1.0   1073741830"); },
     "The sum of NDV over all reaches = 2147483659 exceeds the largest array size, 2147483646.", "flow.sfr", 0},
    {"sfr_ncon_largest", [](Folder& t) { sfr_counts(t, "2147483647    1.0   0", "1    1.0   0"); },
     "The sum of NCON + 1 over all reaches = 2147483650 exceeds the largest array size, 2147483647.", "flow.sfr", 0},
    {"sfr_ncon_on_two_reaches", [](Folder& t) { sfr_counts(t, "1073741829    1.0   0", "1073741830    1.0   0"); },
     "The sum of NCON + 1 over all reaches = 2147483661 exceeds the largest array size, 2147483647.", "flow.sfr", 0},
    {"lak_two_lakes",
     [](Folder& t) {
       t.base("lake_row");
       t.change("row.lak", "NLAKES    1", "NLAKES    2");
       // Either lake's count fits alone; the sum 2 x 1073741825 = 2147483650 is 4 above the limit
       // and would be negative in 32 signed bits.
       t.change("row.lak", "  1  10.6  1  pond", "  1  10.6  1073741825  pond\n  2  10.6  1073741825  pond2");
     },
     "The sum of nlakeconn over all lakes = 2147483650 exceeds the largest array size, 2147483646.", "row.lak", 0},

    // Counts of the largest size: each sizes an array of positions one longer as well.
    {"maw_nmawwells_largest",
     [](Folder& t) {
       with_maw(t);
       // The value still fits a signed 32-bit integer, but the array of positions would need one
       // entry more, so the limit here is 2147483646.
       t.change("flow.maw", "NMAWWELLS  1", "NMAWWELLS  2147483647");
     },
     "NMAWWELLS = 2147483647 exceeds the largest array size, 2147483646.", "flow.maw", 0},
    {"maw_ngwfnodes_largest", [](Folder& t) { maw_wells(t, "2147483647"); },
     "The sum of NGWFNODES over all wells = 2147483647 exceeds the largest array size, 2147483646.", "flow.maw", 0},
    {"lak_nlakes_largest",
     [](Folder& t) {
       t.base("lake_row");
       t.change("row.lak", "NLAKES    1", "NLAKES    2147483647");
     },
     "NLAKES = 2147483647 exceeds the largest array size, 2147483646.", "row.lak", 0},
    {"uzf_nuzfcells_largest",
     [](Folder& t) {
       t.base("uzf_column");
       t.change("column.uzf", "NUZFCELLS    1", "NUZFCELLS    2147483647");
     },
     "NUZFCELLS = 2147483647 exceeds the largest array size, 2147483646.", "column.uzf", 0},
    {"sfr_nreaches_largest",
     [](Folder& t) {
       t.base("stream_losing");
       t.change("flow.sfr", "NREACHES  2", "NREACHES  2147483647");
     },
     "NREACHES = 2147483647 exceeds the largest array size, 2147483646.", "flow.sfr", 0},
    {"mvr_package_pairs",
     [](Folder& t) {
       t.base("well_mover_stream");
       // The limit applies to the square, not to the count: 46340 packages would still pass it.
       t.change("flow.mvr", "MAXPACKAGES  2", "MAXPACKAGES  46341");
     },
     "MAXPACKAGES x MAXPACKAGES = 2147488281 exceeds the largest array size, 2147483647.", "flow.mvr", 0},

    // Counts whose storage is more than the machine can give: refused against the whole of it.
    {"wel_maxbound",
     [](Folder& t) {
       t.base("thiem");
       // 7.2e10 bytes divided by 1048576 is 68664.55, which the message gives as 68664 MB.
       t.change("flow.wel", "MAXBOUND  1", "MAXBOUND  2000000000");
     },
     "MAXBOUND = 2000000000 needs 68664 MB of storage", "flow.wel", 2.0e9 * 36},
    {"cnc_maxbound",
     [](Folder& t) {
       with_column(t);
       t.change("tran.cnc", "MAXBOUND  1", "MAXBOUND  2000000000");
     },
     "MAXBOUND = 2000000000 needs", "tran.cnc", 2.0e9 * 36},
    {"lak_noutlets",
     [](Folder& t) {
       t.base("lake_row");
       // Unlike NLAKES, this count passes the array limit at its largest value and is refused for
       // storage. 2147483647 x 64 bytes is 64 bytes short of 131072 MB, so the 131071 expected
       // here also shows that the figure is cut, not rounded.
       t.change("row.lak", "NOUTLETS  1", "NOUTLETS  2147483647");
     },
     "NOUTLETS = 2147483647 needs 131071 MB of storage", "row.lak", 2147483647.0 * 64},
    {"maw_wells",
     [](Folder& t) {
       with_maw(t);
       t.change("flow.maw", "NMAWWELLS  1", "NMAWWELLS  2000000000");
     },
     "NMAWWELLS = 2000000000 needs", "flow.maw", 2.0e9 * 256},
    {"maw_connections", [](Folder& t) { maw_wells(t, "2000000000"); },
     "The sum of NGWFNODES over all wells = 2000000000 needs", "flow.maw", 2.0e9 * 100},
    {"lak_lakes",
     [](Folder& t) {
       t.base("lake_row");
       t.change("row.lak", "NLAKES    1", "NLAKES    2000000000");
     },
     "NLAKES = 2000000000 needs", "row.lak", 2.0e9 * 300},
    {"uzf_cells",
     [](Folder& t) {
       t.base("uzf_column");
       t.change("column.uzf", "NUZFCELLS    1", "NUZFCELLS    2000000000");
     },
     "NUZFCELLS = 2000000000 needs", "column.uzf", 2.0e9 * 400},
    {"sfr_reaches",
     [](Folder& t) {
       t.base("stream_losing");
       t.change("flow.sfr", "NREACHES  2", "NREACHES  2000000000");
     },
     "NREACHES = 2000000000 needs", "flow.sfr", 2.0e9 * 300},
    {"mvr_movers",
     [](Folder& t) {
       t.base("well_mover_stream");
       t.change("flow.mvr", "MAXMVR       1", "MAXMVR       2000000000");
     },
     "MAXMVR = 2000000000 needs", "flow.mvr", 2.0e9 * 64},
    {"csub_interbeds",
     [](Folder& t) {
       t.base("csub_pumped");
       t.change("cell.csub", "NINTERBEDS  0", "NINTERBEDS  2000000000");
     },
     "NINTERBEDS = 2000000000 needs", "cell.csub", 2.0e9 * 192},
    {"csub_delay_cells",
     [](Folder& t) {
       t.base("csub_terzaghi");
       // The product in the message equals the count itself, so the case has one delay interbed.
       // The need is reckoned from 2.0e9, slightly under the count, which keeps it a lower bound.
       t.change("cell.csub", "NDELAYCELLS  19", "NDELAYCELLS  2000000001");
     },
     "NDELAYCELLS x the delay interbeds = 2000000001 needs", "cell.csub", 2.0e9 * 100},
    {"tdis_periods",
     [](Folder& t) {
       t.base("thiem");
       t.change("sim.tdis", "NPER  1", "NPER  2000000000");
     },
     "NPER = 2000000000 needs", "sim.tdis", 2.0e9 * 20},
    {"exchange_connections",
     [](Folder& t) {
       t.base("exchange_1d");
       t.change("left_right.exg", "NEXG  3", "NEXG  2000000000");
     },
     "NEXG = 2000000000 needs", "left_right.exg", 2.0e9 * 88},
    {"buy_species",
     [](Folder& t) {
       t.base("confined_1d");
       t.change("flow.nam", "  OC6  flow.oc\n", "  OC6  flow.oc\n  BUY6  flow.buy\n");
       // The new file ends after its dimensions, so the count has to be refused before any species
       // line is looked for.
       t.put("flow.buy", "BEGIN DIMENSIONS\n  NRHOSPECIES  2000000000\nEND DIMENSIONS\n");
     },
     "NRHOSPECIES = 2000000000 needs", "flow.buy", 2.0e9 * 112},
    {"ats_records",
     [](Folder& t) {
       t.base("thiem");
       // The time-step file is not part of the base case: the option names it and the next call
       // writes it, with a single record against the 2000000000 announced.
       t.change("sim.tdis", "BEGIN OPTIONS\n", "BEGIN OPTIONS\n  ATS6  FILEIN  sim.ats\n");
       t.put("sim.ats",
             "BEGIN DIMENSIONS\n  MAXATS  2000000000\nEND DIMENSIONS\n\n"
             "BEGIN PERIODDATA\n  1  1.0  0.1  2.0  2.0  5.0\nEND PERIODDATA\n");
     },
     "MAXATS = 2000000000 needs", "sim.ats", 2.0e9 * 44},
    {"dis_cells",
     [](Folder& t) {
       t.base("thiem");
       // No dimension is large alone; 10 x 20000 x 10000 = 2000000000 is. At 12 bytes a cell this
       // is the smallest need of the table, 2.4e10 bytes, so it is the first row to be skipped as
       // machines grow.
       t.change("flow.dis", "NLAY  1\n  NROW  101\n  NCOL  101", "NLAY  10\n  NROW  20000\n  NCOL  10000");
     },
     "NLAY x NROW x NCOL = 2000000000 needs", "flow.dis", 2.0e9 * 12},
    {"disv_vertices",
     [](Folder& t) {
       t.base("confined_1d_disv");
       t.change("flow.disv", "NVERT  164", "NVERT  2000000000");
     },
     "NVERT = 2000000000 needs", "flow.disv", 2.0e9 * 16},
    {"disu_connections",
     [](Folder& t) {
       t.base("confined_1d_disu");
       t.change("flow.disu", "NJA  514", "NJA  2000000000");
     },
     "NJA = 2000000000 needs", "flow.disu", 2.0e9 * 32},
};

// GoogleTest takes letters, digits and underscores in these names and wants them distinct, so a
// new label has to keep to both.
INSTANTIATE_TEST_SUITE_P(Packages, HostileCounts, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::test
