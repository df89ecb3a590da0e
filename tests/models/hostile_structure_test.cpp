// Hostile structure of whole runs: outputs named after inputs, two transport packages on one flow
// package, loops and wrong neighbours, settings that stop the iteration, and input that used to
// be dropped or reported misleadingly. Each case runs the program end to end and checks the exit
// status, the messages of the simulation listing, the file the unit error names and, where an
// output would have replaced an input, that the input's bytes are unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv::test {
namespace {

using Folder = CaseFolder;

// One run and what it must leave behind. The vectors may be empty, which checks nothing; the last
// two fields turn their check off with an empty string.
struct HostileCase {
  const char* label;
  void (*setup)(Folder&);
  // 2 for a refused run, 0 for the valid neighbour of a refusal or for a run that only warns.
  int status;
  std::vector<const char*> messages;  // texts the simulation listing must hold
  // Guards against a second, misleading message beside the right one, and in the valid runs
  // against the refusal itself.
  std::vector<const char*> absent;    // texts it must not hold
  // Has to be "" and not null when unused, since the test reads its first character; the same
  // holds for the next field.
  const char* file;                   // the file the unit error names ("": no unit error checked)
  const char* unchanged;              // an input whose bytes the run must leave alone ("": none)
};

// Keeps a failed row readable: its label is shown, not the bytes of its pointers and vectors.
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.label;
}

// Joins the case folder and the parameter in one object, so that a row's setup can edit the folder
// through *this.
class HostileStructure : public Folder, public ::testing::WithParamInterface<HostileCase> {};

// Shortens what a failed check prints: the listing from its last error report on or, without one,
// its last 2000 characters.
std::string tail(const std::string& listing) {
  const auto at = listing.rfind("\nERROR REPORT:");
  // The size is tested first because the subtraction is unsigned: for a listing of 500 characters,
  // 500 - 2000 would wrap and substr would throw. One of 5000 characters is printed from 3000 on.
  return at == std::string::npos ? listing.substr(listing.size() > 2000 ? listing.size() - 2000 : 0)
                                 : listing.substr(at);
}

// The setup comes first, then the input's bytes are kept, then the program runs, and status,
// texts, file name and bytes are checked. The checks after the run do not stop the test, so one
// failure shows them all.
TEST_P(HostileStructure, EndsWithTheStatusTheMessageAndTheFile) {
  const HostileCase& c = GetParam();
  c.setup(*this);
  // A fatal assertion in a helper ends that helper only; without this line the run would start on
  // a case that is not fully set up.
  if (HasFatalFailure()) return;
  // Read after the setup, because the setup may be what creates the file, as with chd1.txt.
  const std::string before = *c.unchanged ? text(c.unchanged) : "";
  if (*c.unchanged) {
    // An empty input would compare equal to one the run had truncated, and the check at the end
    // would prove nothing.
    ASSERT_FALSE(before.empty());
  }
  const RunResult r = run_as_program();
  EXPECT_FALSE(r.trapped) << r.screen;
  EXPECT_EQ(r.status, c.status) << tail(r.listing);
  // Converted once here, as each expected and each unwanted text below is converted the same way
  // before the search.
  const std::string said = listing_words(r.listing);
  for (const char* m : c.messages) {
    EXPECT_NE(said.find(listing_words(m)), std::string::npos) << m << "\n" << tail(r.listing);
  }
  for (const char* m : c.absent) {
    EXPECT_EQ(said.find(listing_words(m)), std::string::npos) << m << "\n" << tail(r.listing);
  }
  if (*c.file) {
    // This search uses the listing as written, so the name has to stand complete between its
    // quotes.
    EXPECT_NE(r.listing.find(std::string("ERROR OCCURRED WHILE READING FILE '") + c.file + "'"), std::string::npos)
        << tail(r.listing);
  }
  if (*c.unchanged) {
    // Checked whatever the exit status was: a run may end with the right message and still have
    // emptied the file.
    EXPECT_EQ(text(c.unchanged), before);
  }
}

// ---- the models ---------------------------------------------------------------------------

// The losing reach over two cells, its constant head read from a file of the PERIOD block.
void with_chd_file(Folder& t) {
  t.base("stream_losing");
  // The file holds the same row that the block held, so the model is unchanged; what is new is an
  // input that is named inside a PERIOD block.
  t.put("chd1.txt", "  1 1 2  3.0\n");
  t.change("flow.chd", "  1 1 2  3.0\n", "  OPEN/CLOSE  chd1.txt\n");
}

// Five reaches: the first over cell 1, the others without a cell; reach k flows to reach k + 1.
void with_five_reaches(Folder& t, const std::string& connections) {
  // The argument replaces the whole list of connections. In it a negative number names the reach
  // downstream and a positive one the reach upstream: "2  1  -3" takes from reach 1 and gives to
  // reach 3.
  t.base("stream_losing");
  t.change("flow.sfr", "NREACHES  2", "NREACHES  5");
  // The search text ends right after NCON, which goes from 1 to 2. All five reaches then announce
  // two connections, as a closed loop needs; a row with open ends has to lower them again.
  t.change("flow.sfr", "  1    1 1 1   100.0  10.0  1.0e-4  5.0  1.0    1.0e-3  0.03  1 ",
           "  1    1 1 1   100.0  10.0  1.0e-4  5.0  1.0    1.0e-3  0.03  2 ");
  t.change("flow.sfr", "  2    NONE    100.0  10.0  1.0e-4  4.0  1.0    1.0e-3  0.03  1    1.0   0     lower\n",
           "  2    NONE    100.0  10.0  1.0e-4  4.0  1.0    1.0e-3  0.03  2    1.0   0     lower\n"
           "  3    NONE    100.0  10.0  1.0e-4  3.0  1.0    1.0e-3  0.03  2    1.0   0     r3\n"
           "  4    NONE    100.0  10.0  1.0e-4  2.0  1.0    1.0e-3  0.03  2    1.0   0     r4\n"
           "  5    NONE    100.0  10.0  1.0e-4  1.0  1.0    1.0e-3  0.03  2    1.0   0     r5\n");
  t.change("flow.sfr", "  1  -2\n  2   1\n", connections);
}

// A row of three cells, uzf cells over the first two.
void with_uzf_row(Folder& t) {
  t.base("uzt_column");
}

// The general-head column of the uzf case made two layers deep, a uzf cell over each layer.
void with_uzf_two_layers(Folder& t, int ivertcon) {
  // The argument is what uzf cell 1 names as the cell below it: 0 for none, 2 for the second cell,
  // which is added here.
  t.base("uzf_column");
  t.change("column.dis", "NLAY  1", "NLAY  2");
  // One constant bottom would serve both layers, so the two bottoms, 0.0 and -10.0, are listed;
  // the old bottom becomes that of layer 2.
  t.change("column.dis", "  BOTM\n    CONSTANT  -10.0", "  BOTM\n    INTERNAL\n      0.0  -10.0");
  // The general head follows the bottom of the column into layer 2.
  t.change("column.ghb", "  1 1 1  0.0", "  2 1 1  0.0");
  t.change("column.uzf", "NUZFCELLS    1", "NUZFCELLS    2");
  t.change("column.uzf", "  1      1 1 1   1         0 ",
           "  1      1 1 1   1         " + std::to_string(ivertcon) + " ");
  // Replacing the end line by a row and the end line appends the second cell. Its own IVERTCON is
  // 0, and NUZFCELLS above has to count it.
  t.change("column.uzf", "END PACKAGEDATA",
           "  2      2 1 1   0         0         1.0      1.0  0.05  0.35  0.05  4.0\nEND PACKAGEDATA");
  t.change("column.uzf", "END PERIOD", "  2      0.0   0.0  0.0    0.0    0.0  0.0    0.0\nEND PERIOD");
}

// A second transport package file following the same flow package as the first.
void second_package(Folder& t, const char* first, const char* second, const char* nam_line, const char* ftype,
                    const char* name) {
  // The copy is edited so that the shared flow package is the one thing the two packages clash
  // over.
  std::string text = t.text(first);
  // An output such as tran.mwt.ucn becomes tran2.mwt.ucn in the copy; otherwise both packages
  // would write to one file.
  for (const char* out : {"ucn", "cbc"}) {
    const std::string from = std::string(first) + "." + out;
    const auto at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), std::string(second) + "." + out);
  }
  const auto obs = text.find("  OBS6");
  // Takes out the line with its newline, so the copy does not ask for the observation file of the
  // first package.
  if (obs != std::string::npos) text.erase(obs, text.find('\n', obs) + 1 - obs);
  t.put(second, text);
  // The line given must end with its newline, since the new one is joined directly to it. The
  // second package stands after the first, which makes it the one that is refused.
  t.change("tran.nam", nam_line, std::string(nam_line) + "  " + ftype + "  " + second + "  " + name + "\n");
}

// The wells of the transport case run alone, then their solute from the saved files.
void with_saved_wells(Folder& t) {
  // Needs two runs in one folder: the flow model runs alone and saves its results, then the
  // simulation file is replaced by one that runs transport from those files.
  t.base("well_transport");
  // The transport model, its exchange and its solver are taken out of the simulation file for the
  // first run.
  std::string sim = t.text("qvsim.nam");
  for (const char* line :
       {"  GWT6  tran.nam  tran\n", "  GWF6-GWT6  unused.exg  flow  tran\n", "  IMS6  tran.ims  tran\n"})
    if (const auto at = sim.find(line); at != std::string::npos) sim.erase(at, std::string(line).size());
  t.put("qvsim.nam", sim);
  // This file is the budget of the flow package WELLS that the transport run reads later; the
  // edits down to the run make the flow model save the rest.
  t.change("flow.maw", "  HEAD FILEOUT flow.maw.hds\n", "  HEAD FILEOUT flow.maw.hds\n  BUDGET FILEOUT flow.maw.cbc\n");
  t.change("flow.npf", "  SAVE_SPECIFIC_DISCHARGE\n", "  SAVE_SPECIFIC_DISCHARGE\n  SAVE_FLOWS\n  SAVE_SATURATION\n");
  t.change("flow.oc", "  HEAD FILEOUT flow.hds\n", "  HEAD FILEOUT flow.hds\n  BUDGET FILEOUT flow.cbc\n");
  // Heads and budget are saved at every step, not just the last, as the transport run has to
  // follow the flow through time.
  t.change("flow.oc", "  SAVE HEAD LAST\n", "  SAVE HEAD ALL\n  SAVE BUDGET ALL\n");
  t.change("flow.chd", "BEGIN DIMENSIONS\n", "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\n\nBEGIN DIMENSIONS\n");
  // Must come after the edits above and before those below: it writes flow.cbc, flow.hds and
  // flow.maw.cbc, which tran.fmi then names.
  t.first_run();
  t.put("qvsim.nam", kTransportAloneSim);
  // The word before FILEIN in the third line is the name of the flow package, which ties the file
  // to the transport package that follows it.
  t.put("tran.fmi",
        "BEGIN PACKAGEDATA\n  GWFBUDGET  FILEIN  flow.cbc\n  GWFHEAD  FILEIN  flow.hds\n"
        "  WELLS  FILEIN  flow.maw.cbc\nEND PACKAGEDATA\n");
  t.change("tran.nam", "  DIS6  tran.dis\n", "  DIS6  tran.dis\n  FMI6  tran.fmi\n");
}

// Gives the last entry of the first RATE record of a package budget file (list records of
// method 6, one after the other) the well `well`.
void renumber_last_rate_entry(const std::filesystem::path& file, std::int32_t well) {
  // The file is read whole, four bytes are replaced in memory, and it is written back at the same
  // length. The walk relies on complete records, since each step is computed from counts found in
  // the file.
  std::ifstream in(file, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  // Copies the bytes out, because a count may lie at any offset and reading it through an integer
  // pointer would need alignment.
  auto int_at = [&](std::size_t p) {
    std::int32_t v = 0;
    std::memcpy(&v, b.data() + p, sizeof v);
    return v;
  };
  std::size_t p = 0;
  while (p + 40 <= b.size()) {
    // The text comes after kstp and kper, 4 bytes each.
    const std::string text = b.substr(p + 8, 16);
    // 36 is 4 + 4 + 16 + 12; with the method, three doubles and four names of 16 characters the
    // step is 128 bytes and ends at ndat.
    p += 36 + 4 + 24 + 64;  // kstp kper text ndim1-3, method, delt pertim totim, four names
    const std::int32_t ndat = int_at(p);
    // ndat counts the flow itself as well as the auxiliary values, so only ndat - 1 names of 16
    // characters follow: none when ndat is 1.
    p += 4 + 16 * static_cast<std::size_t>(ndat - 1);
    const std::int32_t nlist = int_at(p);
    p += 4;
    // Two integers and ndat doubles: 16 bytes for ndat 1, 32 for ndat 3.
    const std::size_t entry = 8 + 8 * static_cast<std::size_t>(ndat);
    // A hyphen marks another term, such as RATE-TO-MVR, which must not be taken for RATE. An empty
    // list is passed over because it has no last entry.
    if (text.find("RATE") != std::string::npos && text.find("-") == std::string::npos && nlist > 0) {
      // The well number is the first integer of an entry. With ndat 1 and two entries it lies 16
      // bytes past p.
      std::memcpy(b.data() + p + entry * static_cast<std::size_t>(nlist - 1), &well, sizeof well);
      // The stream is a temporary, closed at the end of the statement, so the file is complete
      // before the program opens it.
      std::ofstream(file, std::ios::binary | std::ios::trunc) << b;
      return;
    }
    // Steps over the entries to the header of the next record.
    p += entry * static_cast<std::size_t>(nlist);
  }
  // Not a fatal failure, so the run still goes ahead, but the case is reported as failed.
  ADD_FAILURE() << "no RATE record in " << file;
}

// Names the input as the model does, whichever way the output was spelled: the rows with
// ./chd1.txt and with the hard link both expect this text.
const char* const kInputOfTheRun = "*** FILE IS AN INPUT FILE OF THIS SIMULATION: chd1.txt";

// ---- the cases ----------------------------------------------------------------------------

const HostileCase kCases[] = {
    // Outputs named after inputs the run reads later: refused before anything is truncated.
    {"stage_file_over_a_period_file",
     [](Folder& t) {
       with_chd_file(t);
       // The leading ./ makes the two names differ as text while they mean one file, so comparing
       // the strings would not be enough.
       t.change("flow.sfr", "STAGE   FILEOUT  flow.stage", "STAGE   FILEOUT  ./chd1.txt");
     },
     2,
     {kInputOfTheRun, "*** ERROR OPENING FILE \"./chd1.txt\""},
     {"FILE ALREADY OPEN"},
     "",
     "chd1.txt"},
    {"head_file_over_a_period_file",
     [](Folder& t) {
       with_chd_file(t);
       // Output control words its refusal differently from the stage file, and here the unit error
       // is expected to name flow.oc.
       t.change("flow.oc", "HEAD    FILEOUT  flow.hds", "HEAD    FILEOUT  chd1.txt");
     },
     2,
     {"Output file 'chd1.txt' (HEAD) would replace the input file 'chd1.txt'."},
     {"FILE ALREADY OPEN"},
     "flow.oc",
     "chd1.txt"},
    {"stage_file_over_a_hard_link_to_a_period_file",
     [](Folder& t) {
       with_chd_file(t);
       // Both names lead to the same bytes, and no tidying of the path would reveal it. The link
       // can be made only after with_chd_file has written chd1.txt, and that name is the one
       // checked for change.
       std::filesystem::create_hard_link(t.path() / "chd1.txt", t.path() / "other.txt");
       t.change("flow.sfr", "STAGE   FILEOUT  flow.stage", "STAGE   FILEOUT  other.txt");
     },
     2,
     {kInputOfTheRun},
     {},
     "",
     "chd1.txt"},
    {"stage_file_over_the_observation_file_read_next",
     [](Folder& t) {
       t.base("stream_losing");
       // Here the input in danger is named by the same package file as the output.
       t.change("flow.sfr", "STAGE   FILEOUT  flow.stage", "STAGE   FILEOUT  flow.sfr.obs");
     },
     2,
     {"*** FILE IS AN INPUT FILE OF THIS SIMULATION: flow.sfr.obs"},
     {},
     "",
     "flow.sfr.obs"},

    // One transport package per flow package.
    {"two_mwt_on_one_maw",
     [](Folder& t) {
       t.base("well_transport");
       second_package(t, "tran.mwt", "tran2.mwt", "  MWT6  tran.mwt  WELL-SOLUTE\n", "MWT6", "MWT-SECOND");
     },
     2,
     {"FLOW PACKAGE WELLS IS ALREADY FOLLOWED BY ANOTHER TRANSPORT PACKAGE. MWT PACKAGE MWT-SECOND CANNOT ALSO "
      "FOLLOW IT."},
     {},
     "tran2.mwt",
     ""},
    {"two_lkt_on_one_lake",
     [](Folder& t) {
       t.base("lake_transport");
       second_package(t, "tran.lkt", "tran2.lkt", "  LKT6  tran.lkt  lake-solute\n", "LKT6", "LKT-SECOND");
     },
     2,
     {"FLOW PACKAGE LAKE IS ALREADY FOLLOWED BY ANOTHER TRANSPORT PACKAGE. LKT PACKAGE LKT-SECOND CANNOT ALSO "
      "FOLLOW IT."},
     {},
     "tran2.lkt",
     ""},

    // Loops and wrong neighbours.
    {"sfr_loop_of_five_reaches",
     [](Folder& t) { with_five_reaches(t, "  1  5  -2\n  2  1  -3\n  3  2  -4\n  4  3  -5\n  5  4  -1\n"); },
     2,
     {"Reaches 1 -> 2 -> 3 -> 4 -> 5 -> 1 form a loop of downstream connections: streamflow must leave the "
      "network."},
     {},
     "flow.sfr",
     ""},
    {"sfr_five_reaches_in_a_line",
     [](Folder& t) {
       with_five_reaches(t, "  1  -2\n  2  1  -3\n  3  2  -4\n  4  3  -5\n  5  4\n");
       // Reach 1 and, below, reach 5 have a single neighbour in an open line, so NCON goes back to
       // 1; left at 2 it would be refused for the count, not tested for a loop.
       t.change("flow.sfr", "1.0e-3  0.03  2    1.0   0     upper", "1.0e-3  0.03  1    1.0   0     upper");
       t.change("flow.sfr", "1.0e-3  0.03  2    1.0   0     r5", "1.0e-3  0.03  1    1.0   0     r5");
     },
     0,
     {},
     {"form a loop"},
     "",
     ""},
    {"uzf_ivertcon_beside",
     [](Folder& t) {
       with_uzf_row(t);
       // Cell 2 exists but lies beside cell 1 in the row, so a check of the number's range alone
       // would let it pass.
       t.change("flow.uzf", "  1  1 1 1  1  0  0.5", "  1  1 1 1  1  2  0.5");
     },
     2,
     {"IVERTCON for uzf cell 1 names uzf cell 2, which is not below it in the same column."},
     {},
     "flow.uzf",
     ""},
    {"uzf_ivertcon_above",
     [](Folder& t) {
       with_uzf_two_layers(t, 0);
       // Has to follow the helper, which adds the line of cell 2 changed here.
       t.change("column.uzf", "  2      2 1 1   0         0 ", "  2      2 1 1   0         1 ");
     },
     2,
     {"IVERTCON for uzf cell 2 names uzf cell 1, which is not below it in the same column."},
     {},
     "column.uzf",
     ""},
    {"uzf_ivertcon_below", [](Folder& t) { with_uzf_two_layers(t, 2); }, 0, {}, {"IVERTCON"}, "", ""},
    {"lak_outlet_into_its_own_lake",
     [](Folder& t) {
       t.base("lake_row");
       // The third number is lakeout; 1 sends the outlet back into the lake it leaves.
       t.change("row.lak", "  1  1  0  WEIR", "  1  1  1  WEIR");
     },
     2,
     {"lakeout FOR OUTLET 1 CANNOT BE ITS lakein (LAKE 1)"},
     {},
     "row.lak",
     ""},

    // Settings that stop the iteration.
    {"sfr_picard_iterations_zero",
     [](Folder& t) {
       t.base("stream_losing");
       t.change("flow.sfr", "  BOUNDNAMES\n", "  BOUNDNAMES\n  MAXIMUM_PICARD_ITERATIONS  0\n");
     },
     2,
     {"MAXIMUM_PICARD_ITERATIONS MUST BE GREATER THAN ZERO (0)."},
     {},
     "flow.sfr",
     ""},
    {"sfr_picard_iterations_negative",
     [](Folder& t) {
       t.base("stream_losing");
       t.change("flow.sfr", "  BOUNDNAMES\n", "  BOUNDNAMES\n  MAXIMUM_PICARD_ITERATIONS  -5\n");
     },
     2,
     {"MAXIMUM_PICARD_ITERATIONS MUST BE GREATER THAN ZERO (-5)."},
     {},
     "flow.sfr",
     ""},
    {"sfr_depth_change_negative_with_many_picard_iterations",
     [](Folder& t) {
       t.base("stream_losing");
       // The iteration count is the largest integer and is itself valid, which the unwanted text
       // confirms; the depth change alone must be refused. The expected text stops at "(-1" and so
       // leaves the format of the number open.
       t.change("flow.sfr", "  BOUNDNAMES\n",
                "  BOUNDNAMES\n  MAXIMUM_PICARD_ITERATIONS  2147483647\n  MAXIMUM_DEPTH_CHANGE  -1\n");
     },
     2,
     {"MAXIMUM_DEPTH_CHANGE MUST BE GREATER THAN ZERO (-1"},
     {"MAXIMUM_PICARD_ITERATIONS MUST"},
     "flow.sfr",
     ""},
    {"sfr_depth_change_zero",
     [](Folder& t) {
       t.base("stream_losing");
       t.change("flow.sfr", "  BOUNDNAMES\n", "  BOUNDNAMES\n  MAXIMUM_DEPTH_CHANGE  0\n");
     },
     2,
     {"MAXIMUM_DEPTH_CHANGE MUST BE GREATER THAN ZERO (0"},
     {},
     "flow.sfr",
     ""},
    {"sfr_iterations_zero",
     [](Folder& t) {
       t.base("stream_losing");
       t.change("flow.sfr", "  BOUNDNAMES\n", "  BOUNDNAMES\n  MAXIMUM_ITERATIONS  0\n");
     },
     2,
     {"MAXIMUM_ITERATIONS MUST BE GREATER THAN ZERO (0)."},
     {},
     "flow.sfr",
     ""},
    {"ims_inner_maximum_zero",
     [](Folder& t) {
       t.base("stream_losing");
       t.change("sim.ims", "INNER_MAXIMUM        200", "INNER_MAXIMUM        0");
     },
     2,
     {"IMSLINEAR7AR INNER_MAXIMUM MUST > 0"},
     {},
     "sim.ims",
     ""},
    {"ims_inner_dvclose_negative",
     [](Folder& t) {
       t.base("stream_losing");
       t.change("sim.ims", "INNER_DVCLOSE        1.0e-11", "INNER_DVCLOSE        -1.0e-11");
     },
     2,
     {"IMSLINEAR7AR INNER_DVCLOSE MUST > 0.0"},
     {},
     "sim.ims",
     ""},
    {"ims_outer_dvclose_zero",
     [](Folder& t) {
       t.base("stream_losing");
       t.change("sim.ims", "OUTER_DVCLOSE  1.0e-10", "OUTER_DVCLOSE  0.0");
     },
     2,
     {"OUTER_DVCLOSE MUST BE > 0."},
     {},
     "sim.ims",
     ""},

    // Dropped input and misleading messages.
    {"sfr_more_connections_than_ncon",
     [](Folder& t) {
       t.base("stream_losing");
       // Reach 2 is named twice, downstream and upstream. The count has to be reported, and not a
       // missing connection between the reaches.
       t.change("flow.sfr", "  1  -2\n", "  1  -2  2\n");
     },
     2,
     {"Reach 1 has 2 connections in the CONNECTIONDATA block but NCON 1 in the PACKAGEDATA block."},
     {"is not connected to reach"},
     "flow.sfr",
     ""},
    {"sfr_fewer_connections_than_ncon",
     [](Folder& t) {
       t.base("stream_losing");
       // The opposite case: the list keeps one connection for reach 2 while its NCON becomes 2.
       t.change("flow.sfr", "1.0e-3  0.03  1    1.0   0     lower", "1.0e-3  0.03  2    1.0   0     lower");
     },
     2,
     {"Reach 2 has 1 connections in the CONNECTIONDATA block but NCON 2 in the PACKAGEDATA block."},
     {},
     "flow.sfr",
     ""},
    {"lak_fewer_connections_than_nlakeconn",
     [](Folder& t) {
       t.base("lake_row");
       t.change("row.lak", "  1  10.6  1  pond", "  1  10.6  2  pond");
     },
     2,
     {"NO DATA SPECIFIED FOR LAKE 1 CONNECTION 2"},
     {},
     "row.lak",
     ""},
    {"maw_more_connections_than_ngwfnodes",
     [](Folder& t) {
       t.base("thiem");
       t.base("thiem_maw");
       // The added line is connection 2 of a well whose NGWFNODES stays 1.
       t.change("flow.maw", "  1  1  1 51 51  0.0  -20.0  0.0  0.0\n",
                "  1  1  1 51 51  0.0  -20.0  0.0  0.0\n  1  2  1 51 50  0.0  -20.0  0.0  0.0\n");
     },
     2,
     {"JCONN for well 1 must be greater than 1 and less than or equal to 1"},
     {},
     "flow.maw",
     ""},
    {"maw_condeqn_conductance",
     [](Folder& t) {
       t.base("thiem");
       t.base("thiem_maw");
       t.change("flow.maw", "THIEM  1", "CONDUCTANCE  1");
     },
     2,
     {"CONDEQN for well 1 must be 'SPECIFIED', 'THIEM', 'SKIN', 'CUMULATIVE', or 'MEAN'."},
     {},
     "flow.maw",
     ""},
    {"sfr_cell_outside_the_grid",
     [](Folder& t) {
       t.base("stream_losing");
       // One wrong column must give exactly these two messages. Unwanted texts are searched for in
       // the whole listing, so "3." may not occur anywhere in it.
       t.change("flow.sfr", "  1    1 1 1   100.0", "  1    1 1 5   100.0");
     },
     2,
     {"1. Column number in list is outside of the grid 5", "2. Cell number cannot be determined in cellid: 1 1 5"},
     {"Node number in list is outside of the grid", "Error converting in file", "3."},
     "flow.sfr",
     ""},
    {"fmi_budget_file_no_package_follows",
     [](Folder& t) {
       with_saved_wells(t);
       // Without the transport package the well budget has no reader; that is worth a message but
       // no refusal, so the status stays 0.
       t.change("tran.nam", "  MWT6  tran.mwt  WELL-SOLUTE\n", "");
     },
     0,
     {"FMI PACKAGEDATA of tran.fmi: no transport package follows flow package WELLS, whose budget file "
      "flow.maw.cbc is read for nothing."},
     {},
     "",
     ""},
    {"mwt_budget_file_short_of_a_well",
     [](Folder& t) {
       with_saved_wells(t);
       // Possible only after the helper's first run has written the file. The last of two entries
       // now names well 4, so four wells are expected where two entries are given.
       renumber_last_rate_entry(t.path() / "flow.maw.cbc", 4);
     },
     2,
     {"Flow package budget of WELLS read for WELL-SOLUTE: term RATE has 2 entries, fewer than the 4 wells."},
     {},
     "flow.maw.cbc",
     ""},
    {"fmi_budget_file_followed", [](Folder& t) { with_saved_wells(t); }, 0, {}, {"is read for nothing"}, "", ""},
};

// The label becomes the end of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, HostileStructure, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& i) { return std::string(i.param.label); });

}  // namespace
}  // namespace qv::test
