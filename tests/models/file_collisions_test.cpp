// No file of a run is written over another: a listing never replaces an input that any name
// file lists (also one read only later in the run, another path or a link to it), and no two
// outputs are one file (the binary grid file among them, hard links compared by identity). Each
// refusal ends with status 2 naming the file that asked for the output, and leaves every input
// as it was; the nearest valid input runs to a normal end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "models/model_run.hpp"
#include "run/run_driver.hpp"
#include "run/run_state.hpp"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

struct CollisionCase {
  const char* label;
  const char* base;
  std::function<void(CaseFolder&)> setup;
  bool silent;                       // run with -s (screen output to qvsim.stdout)
  int status;                        // 0 for the valid neighbours
  const char* message;               // the error, on the screen (and in the listing when it is open), with
                                     // every run of blanks as one
  const char* unit_file;             // the file the unit error names
  std::vector<const char*> outputs;  // files present before the run that the run may write
};

// The models of a case in the order given, the GWT6 model first.
void transport_first(CaseFolder& t) {
  t.change("qvsim.nam", "  GWF6  flow.nam  flow\n  GWT6  tran.nam  tran\n",
           "  GWT6  tran.nam  tran\n  GWF6  flow.nam  flow\n");
}

void list_option(CaseFolder& t, const char* nam, const char* path) {
  t.change(nam, "BEGIN OPTIONS\n", std::string("BEGIN OPTIONS\n  LIST ") + path + "\n");
}

// Two files that are one: `link` a hard link of `file`.
void hard_link(CaseFolder& t, const char* file, const char* link) {
  fs::create_hard_link(t.path() / file, t.path() / link);
}

class FileCollisions : public CaseFolder, public ::testing::WithParamInterface<CollisionCase> {
 protected:
  RunResult run_with(bool silent) {
    RunResult r;
    const char* const args[] = {"qvsim", "-s"};
    {
      ScreenCapture screen;
      r.status = run_main(silent ? 2 : 1, args);
      r.screen = screen.str();
    }
    if (fs::exists(path() / "qvsim.lst")) r.listing = text("qvsim.lst");
    if (silent && fs::exists(path() / "qvsim.stdout")) r.screen += text("qvsim.stdout");
    run_state_reset();
    return r;
  }
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(path()))
      if (e.is_regular_file()) out[e.path().filename().string()] = text(e.path().filename().string().c_str());
    return out;
  }
};

TEST_P(FileCollisions, RefusedBeforeAnyInputIsWritten) {
  const auto& c = GetParam();
  base(c.base);
  c.setup(*this);
  std::map<std::string, std::string> before = files();
  for (const char* out : c.outputs) before.erase(out);
  const RunResult r = run_with(c.silent);
  ASSERT_EQ(r.status, c.status) << r.screen << r.listing;
  for (const auto& [name, bytes] : before) EXPECT_EQ(text(name.c_str()), bytes) << name << " was written over";
  if (c.status == 0) return;
  EXPECT_NE(listing_words(r.screen).find(c.message), std::string::npos) << r.screen;
  const std::string unit_error = std::string("ERROR OCCURRED WHILE READING FILE '") + c.unit_file + "'";
  EXPECT_NE(r.screen.find(unit_error), std::string::npos) << r.screen;
  // The simulation listing holds the report too, unless it is the input that was kept.
  if (!before.count("qvsim.lst") && fs::exists(path() / "qvsim.lst")) {
    EXPECT_NE(listing_words(r.listing).find(c.message), std::string::npos) << r.listing;
  }
}

const CollisionCase kCases[] = {
    // A model listing over a file that a name file read later lists.
    {"list_over_a_package_of_a_later_model",
     "exchange_1d",
     [](CaseFolder& t) { list_option(t, "left.nam", "right.dis"); },
     false,
     2,
     "Listing file 'right.dis' would replace the input file 'right.dis' listed in 'right.nam'.",
     "left.nam",
     {}},
    {"list_over_a_later_name_file",
     "exchange_1d",
     [](CaseFolder& t) { list_option(t, "left.nam", "right.nam"); },
     false,
     2,
     "Listing file 'right.nam' would replace the input file 'right.nam' listed in 'qvsim.nam'.",
     "left.nam",
     {}},
    {"list_over_the_exchange_file",
     "exchange_1d",
     [](CaseFolder& t) { list_option(t, "left.nam", "left_right.exg"); },
     false,
     2,
     "Listing file 'left_right.exg' would replace the input file 'left_right.exg' listed in 'qvsim.nam'.",
     "left.nam",
     {}},
    {"list_over_the_solution_file",
     "confined_1d",
     [](CaseFolder& t) { list_option(t, "flow.nam", "sim.ims"); },
     false,
     2,
     "Listing file 'sim.ims' would replace the input file 'sim.ims' listed in 'qvsim.nam'.",
     "flow.nam",
     {}},
    {"transport_listing_over_a_flow_package",
     "ogata_banks",
     [](CaseFolder& t) {
       transport_first(t);
       list_option(t, "tran.nam", "flow.chd");
     },
     false,
     2,
     "Listing file 'flow.chd' would replace the input file 'flow.chd' listed in 'flow.nam'.",
     "tran.nam",
     {}},
    {"list_over_a_symbolic_link_to_an_input",
     "exchange_1d",
     [](CaseFolder& t) {
       fs::create_symlink("right.dis", t.path() / "link.lst");
       list_option(t, "left.nam", "link.lst");
     },
     false,
     2,
     "Listing file 'link.lst' would replace the input file 'right.dis' listed in 'right.nam'.",
     "left.nam",
     {}},
    {"list_over_a_hard_link_to_an_input",
     "exchange_1d",
     [](CaseFolder& t) {
       hard_link(t, "right.chd", "hard.lst");
       list_option(t, "left.nam", "hard.lst");
     },
     false,
     2,
     "Listing file 'hard.lst' would replace the input file 'right.chd' listed in 'right.nam'.",
     "left.nam",
     {}},
    // The listings whose names the program makes.
    {"default_model_listing_over_another_models_input",
     "exchange_1d",
     [](CaseFolder& t) {
       t.put("left.lst", t.text("right.chd"));
       t.change("right.nam", "right.chd", "left.lst");
     },
     false,
     2,
     "Listing file 'left.lst' would replace the input file 'left.lst' listed in 'right.nam'.",
     "left.nam",
     {}},
    {"simulation_listing_as_an_input",
     "confined_1d",
     [](CaseFolder& t) {
       t.put("qvsim.lst", t.text("flow.chd"));
       t.change("flow.nam", "flow.chd", "qvsim.lst");
     },
     false,
     2,
     "Listing file 'qvsim.lst' would replace the input file 'qvsim.lst' listed in 'flow.nam'.",
     "flow.nam",
     {}},
    {"screen_file_as_an_input",
     "confined_1d",
     [](CaseFolder& t) {
       t.put("qvsim.stdout", t.text("flow.chd"));
       t.change("flow.nam", "flow.chd", "qvsim.stdout");
     },
     true,
     2,
     "Screen output file 'qvsim.stdout' would replace the input file 'qvsim.stdout' listed in 'flow.nam'.",
     "flow.nam",
     {}},

    // Two outputs that are one file.
    {"head_file_over_the_binary_grid_file",
     "confined_1d",
     [](CaseFolder& t) { t.change("flow.oc", "FILEOUT  flow.hds", "FILEOUT  flow.dis.grb"); },
     false,
     2,
     "Output file 'flow.dis.grb' (HEAD) is the file 'flow.dis.grb' (BINARY GRID) that this simulation already writes.",
     "flow.oc",
     {}},
    {"budget_file_a_hard_link_of_the_head_file",
     "confined_1d",
     [](CaseFolder& t) {
       t.put("a.out", "old results\n");
       hard_link(t, "a.out", "b.out");
       t.change("flow.oc", "FILEOUT  flow.hds", "FILEOUT  a.out");
       t.change("flow.oc", "FILEOUT  flow.cbc", "FILEOUT  b.out");
     },
     false,
     2,
     "Output file 'b.out' (BUDGET) is the file 'a.out' (HEAD) that this simulation already writes.",
     "flow.oc",
     {"a.out", "b.out"}},
    {"head_file_a_hard_link_of_a_well_head_file",
     "well_transport",
     [](CaseFolder& t) {
       t.put("a.out", "old results\n");
       hard_link(t, "a.out", "b.out");
       t.change("flow.maw", "HEAD FILEOUT flow.maw.hds", "HEAD FILEOUT a.out");
       t.change("flow.oc", "HEAD FILEOUT flow.hds", "HEAD FILEOUT b.out");
     },
     false,
     2,
     "Output file 'b.out' (HEAD) is the file 'a.out' (MAW HEAD) that this simulation already writes.",
     "flow.oc",
     {"a.out", "b.out"}},
    {"head_file_a_hard_link_of_the_model_listing",
     "confined_1d",
     [](CaseFolder& t) {
       t.put("flow.lst", "old listing\n");
       hard_link(t, "flow.lst", "a.out");
       t.change("flow.oc", "FILEOUT  flow.hds", "FILEOUT  a.out");
     },
     false,
     2,
     "Output file 'a.out' (HEAD) is the file 'flow.lst' (LIST) that this simulation already writes.",
     "flow.oc",
     {"a.out", "flow.lst"}},

    // A clash that a line of an earlier name file or package asks for with a name the program
    // makes later (a model's listing without a LIST line, a binary grid file) is that line's.
    {"list_line_over_a_later_models_default_listing",
     "exchange_1d",
     [](CaseFolder& t) { list_option(t, "left.nam", "right.lst"); },
     false,
     2,
     "Output file 'right.lst' (LIST) is the file 'right.lst' (LIST) that this simulation writes for 'right.nam'.",
     "left.nam",
     {}},
    {"head_file_over_a_later_models_grid_file",
     "exchange_1d",
     [](CaseFolder& t) { t.change("left.oc", "FILEOUT  left.hds", "FILEOUT  right.dis.grb"); },
     false,
     2,
     "Output file 'right.dis.grb' (HEAD) is the file 'right.dis.grb' (BINARY GRID) that this simulation writes for "
     "'right.dis'.",
     "left.oc",
     {}},
    {"two_list_lines_naming_one_file",
     "exchange_1d",
     [](CaseFolder& t) {
       list_option(t, "left.nam", "both.lst");
       list_option(t, "right.nam", "both.lst");
     },
     false,
     2,
     "Output file 'both.lst' (LIST) is the file 'both.lst' (LIST) that this simulation already writes.",
     "right.nam",
     {}},

    // An output is a regular file or a character device: a FIFO would block the run.
    {"head_file_on_a_fifo",
     "confined_1d",
     [](CaseFolder& t) {
       ASSERT_EQ(::mkfifo((t.path() / "h.fifo").c_str(), 0600), 0);
       t.change("flow.oc", "FILEOUT  flow.hds", "FILEOUT  h.fifo");
     },
     false,
     2,
     "Output file 'h.fifo' (HEAD) is a FIFO (named pipe), not a regular file or a character device.",
     "flow.oc",
     {}},
    {"observations_on_a_fifo",
     "confined_1d",
     [](CaseFolder& t) {
       ASSERT_EQ(::mkfifo((t.path() / "obs.fifo").c_str(), 0600), 0);
       t.change("flow.nam", "BEGIN PACKAGES\n", "BEGIN PACKAGES\n  OBS6  flow.obs\n");
       t.put("flow.obs", "BEGIN CONTINUOUS FILEOUT obs.fifo\n  h1 HEAD 1 2 20\nEND CONTINUOUS\n");
     },
     false,
     2,
     "Output file 'obs.fifo' (OBS OUTPUT) is a FIFO (named pipe), not a regular file or a character device.",
     "flow.obs",
     {}},
    {"listing_on_a_fifo",
     "confined_1d",
     [](CaseFolder& t) {
       ASSERT_EQ(::mkfifo((t.path() / "list.fifo").c_str(), 0600), 0);
       list_option(t, "flow.nam", "list.fifo");
     },
     false,
     2,
     "Output file 'list.fifo' (LIST) is a FIFO (named pipe), not a regular file or a character device.",
     "flow.nam",
     {}},
    {"budget_file_on_a_directory",
     "confined_1d",
     [](CaseFolder& t) {
       fs::create_directory(t.path() / "cbc");
       t.change("flow.oc", "FILEOUT  flow.cbc", "FILEOUT  cbc");
     },
     false,
     2,
     "Output file 'cbc' (BUDGET) is a directory, not a regular file or a character device.",
     "flow.oc",
     {}},

    // The nearest valid inputs.
    {"outputs_and_listing_on_the_null_device",
     "confined_1d",
     [](CaseFolder& t) {
       t.change("flow.oc", "FILEOUT  flow.hds", "FILEOUT  /dev/null");
       t.change("flow.oc", "FILEOUT  flow.cbc", "FILEOUT  /dev/null");
       list_option(t, "flow.nam", "/dev/null");
     },
     false,
     0,
     "",
     "",
     {}},
    {"list_under_a_new_name",
     "exchange_1d",
     [](CaseFolder& t) { list_option(t, "left.nam", "left.listing"); },
     false,
     0,
     "",
     "",
     {}},
    {"transport_first_with_a_listing_of_its_own",
     "ogata_banks",
     [](CaseFolder& t) {
       transport_first(t);
       list_option(t, "tran.nam", "tran.listing");
     },
     false,
     0,
     "",
     "",
     {}},
    {"silent_run", "confined_1d", [](CaseFolder&) {}, true, 0, "", "", {}},
    {"outputs_over_two_distinct_old_files",
     "confined_1d",
     [](CaseFolder& t) {
       t.put("a.out", "old results\n");
       t.put("b.out", "old results\n");
       t.change("flow.oc", "FILEOUT  flow.hds", "FILEOUT  a.out");
       t.change("flow.oc", "FILEOUT  flow.cbc", "FILEOUT  b.out");
     },
     false,
     0,
     "",
     "",
     {"a.out", "b.out"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, FileCollisions, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::test
