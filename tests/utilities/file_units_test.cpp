#include "utilities/file_units.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "test_support.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/stop_run.hpp"

namespace qv {
namespace {

using test::CleanRun;
using test::ScreenCapture;

class FileUnits : public CleanRun {
 protected:
  void SetUp() override {
    CleanRun::SetUp();
    ScreenCapture quiet;
    sim_init_messages();
  }
  // Opens the listing file on unit 999 (below the units handed out).
  void open_listing() { ASSERT_EQ(unit_open(999, "sim.lst", "FORMATTED", "SEQUENTIAL", "REPLACE", "READWRITE"), 0); }
  // The status f stops the run with, -1 when it does not stop.
  static int stop_status(const std::function<void()>& f) {
    try {
      f();
    } catch (const StopRun& s) {
      return s.status();
    }
    return -1;
  }
  std::vector<std::string> listing(const test::TempDir& dir) {
    unit_flush(999);
    return test::split_lines(dir.read("sim.lst"));
  }
};

TEST_F(FileUnits, UnitsHandedOutFrom1000SkippingOpenOnes) {
  test::TempDir dir;
  dir.write("a.txt", "a\n");
  dir.write("b.txt", "b\n");
  dir.write("c.txt", "c\n");
  ASSERT_EQ(unit_open(1001, "c.txt", "FORMATTED", "SEQUENTIAL", "OLD", "READ"), 0);
  int ua = 0, ub = -5;
  openfile(ua, 0, "a.txt", "DATA");
  openfile(ub, 0, "b.txt", "DATA");
  EXPECT_EQ(ua, 1000);
  EXPECT_EQ(ub, 1002);  // 1001 is taken
  EXPECT_EQ(simvars().next_unit, 1003);
  EXPECT_EQ(io_next_free_unit(), 1003);
  int u = 0;
  io_find_free_unit(u);
  EXPECT_EQ(u, 1004);  // a unit handed out is not tested again
  EXPECT_EQ(unit_file_name(ua), "a.txt");
}

TEST_F(FileUnits, AllUnitsTakenHandsOut10001) {
  simvars().next_unit = 10001;
  EXPECT_EQ(io_next_free_unit(), 10001);
  EXPECT_EQ(simvars().next_unit, 10002);
}

TEST_F(FileUnits, OpenEchoInListing) {
  test::TempDir dir;
  dir.write("model.dis", "x\n");
  open_listing();
  int u = 0;
  openfile(u, 999, "  model.dis  ", "DIS6", std::string_view("formatted"), std::string_view("sequential"),
           std::string_view("old"));
  const std::string f20 = "FORMATTED           ", s20 = "SEQUENTIAL          ";
  const std::vector<std::string> want = {"",
                                         " OPENED model.dis",
                                         " FILE TYPE:DIS6   UNIT 1000   STATUS:OLD                 ",
                                         " FORMAT:" + f20 + "   ACCESS:" + s20,
                                         " ACTION:READ                ",
                                         ""};
  EXPECT_EQ(listing(dir), want);
}

TEST_F(FileUnits, StatusOtherThanOldOpensForReadingAndWriting) {
  test::TempDir dir;
  open_listing();
  int u = 0;
  openfile(u, 999, "out.bin", "DATA(BINARY)", std::string_view("unformatted"), std::string_view("stream"),
           std::string_view("replace"));
  ASSERT_NE(unit_file(u), nullptr);
  EXPECT_EQ(unit_file(u)->action, "READWRITE");
  const auto lines = listing(dir);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[2], " FILE TYPE:DATA(BINARY)   UNIT 1000   STATUS:REPLACE             ");
  EXPECT_EQ(lines[3], " FORMAT:UNFORMATTED            ACCESS:STREAM              ");
  EXPECT_EQ(lines[4], " ACTION:READWRITE           ");
}

TEST_F(FileUnits, MissingFileReportsAndStopsWithTwo) {
  test::TempDir dir;
  ScreenCapture cap;
  int u = 0;
  EXPECT_EQ(stop_status([&] { openfile(u, 0, "missing.dat", "DATA"); }), 2);
  const std::vector<std::string> want = {"",
                                         "ERROR REPORT:",
                                         "",
                                         "  1. *** ERROR OPENING FILE \"missing.dat\" ON UNIT 1000",
                                         "  2.       SPECIFIED FILE STATUS: OLD",
                                         "  3.       SPECIFIED FILE FORMAT: FORMATTED",
                                         "  4.       SPECIFIED FILE ACCESS: SEQUENTIAL",
                                         "  5.       SPECIFIED FILE ACTION: READ",
                                         "  6.         IOSTAT ERROR NUMBER: 2",
                                         "  7.        REASON FOR THE ERROR: No such file or directory",
                                         "  8.  -- STOP EXECUTION (openfile)",
                                         ""};
  EXPECT_EQ(cap.lines(), want);
}

TEST_F(FileUnits, FailedOpensGiveTheSystemsOwnReason) {
  test::TempDir dir;
  dir.write("plain.txt", "a\n");
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  std::filesystem::create_symlink("loop_b", "loop_a");
  std::filesystem::create_symlink("loop_a", "loop_b");
  const std::string long_name(300, 'n');
  struct Case {
    std::string name;
    std::string status;
    int iostat;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"missing.dat", "OLD", ENOENT, std::strerror(ENOENT)},
      {"pipe", "OLD", kOpenFifo, "The file is a FIFO (named pipe), not a regular file"},
      {"loop_a", "OLD", ELOOP, std::strerror(ELOOP)},
      {"loop_a", "REPLACE", ELOOP, std::strerror(ELOOP)},
      {long_name, "OLD", ENAMETOOLONG, std::strerror(ENAMETOOLONG)},
      {long_name, "REPLACE", ENAMETOOLONG, std::strerror(ENAMETOOLONG)},
      {"plain.txt/inside", "OLD", ENOTDIR, std::strerror(ENOTDIR)},
      {".", "OLD", EISDIR, std::strerror(EISDIR)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 20) + " " + c.status);
    run_state_reset();
    ScreenCapture cap;
    sim_init_messages();
    int u = 0;
    EXPECT_EQ(stop_status([&] { openfile(u, 0, c.name, "DATA", std::nullopt, std::nullopt, c.status); }), 2);
    auto& errs = sim_messages().sim_errors;
    ASSERT_EQ(errs.msg_count(), 8);
    EXPECT_EQ(errs.text(1), "*** ERROR OPENING FILE \"" + c.name + "\" ON UNIT 1000");
    EXPECT_EQ(errs.text(6), "         IOSTAT ERROR NUMBER: " + std::to_string(c.iostat));
    EXPECT_EQ(errs.text(7), "        REASON FOR THE ERROR: " + c.reason);
  }
}

TEST_F(FileUnits, FileAlreadyOpenReportsItsUnit) {
  test::TempDir dir;
  dir.write("a.txt", "a\n");
  ScreenCapture cap;
  int u1 = 0, u2 = 0;
  openfile(u1, 0, "a.txt", "DATA");
  EXPECT_EQ(stop_status([&] { openfile(u2, 0, "./a.txt", "DATA"); }), 2);
  auto& errs = sim_messages().sim_errors;
  ASSERT_EQ(errs.msg_count(), 8);
  EXPECT_EQ(errs.text(1), "*** ERROR OPENING FILE \"./a.txt\" ON UNIT 1001");
  EXPECT_EQ(errs.text(2), "*** FILE ALREADY OPEN ON UNIT: 1000");
  EXPECT_EQ(errs.text(7), "         IOSTAT ERROR NUMBER: -1");
}

// An input several readers name (a TS6 or TAS6 file of several packages) is opened again for
// each, on a unit of its own; a file open for writing is not, and no plain open or output open
// passes over a file open for reading.
TEST_F(FileUnits, SharedInputIsOpenedOnceForEachReader) {
  test::TempDir dir;
  dir.write("a.ts", "one\ntwo\n");
  ScreenCapture cap;
  int u1 = 0, u2 = 0;
  openfile_shared_input(u1, 0, "a.ts", "TS6");
  openfile_shared_input(u2, 0, "./a.ts", "TS6");
  EXPECT_NE(u1, u2);
  std::string r1, r2;
  ASSERT_EQ(unit_read_record(u1, r1), 0);
  ASSERT_EQ(unit_read_record(u1, r1), 0);
  ASSERT_EQ(unit_read_record(u2, r2), 0);
  EXPECT_EQ(r1, "two");  // each reader has its own position
  EXPECT_EQ(r2, "one");
  EXPECT_EQ(sim_messages().sim_errors.msg_count(), 0);

  EXPECT_EQ(dir.read("a.ts"), "one\ntwo\n");
}

TEST_F(FileUnits, NoPlainOpenOrOutputOverASharedInput) {
  test::TempDir dir;
  ScreenCapture cap;
  struct Refused {
    const char* file;
    std::optional<std::string_view> status;
  };
  // A refusal stops the run, which closes every unit: each case opens its readers anew.
  for (const Refused& r : {Refused{"plain.ts", std::nullopt}, Refused{"output.ts", "REPLACE"}}) {
    SCOPED_TRACE(r.file);
    dir.write(r.file, "one\n");
    sim_init_messages();
    int u1 = 0, u2 = 0, u = 0;
    openfile_shared_input(u1, 0, r.file, "TS6");
    openfile_shared_input(u2, 0, r.file, "TS6");
    EXPECT_EQ(stop_status([&] { openfile(u, 0, r.file, "DATA", std::nullopt, std::nullopt, r.status); }), 2);
    EXPECT_EQ(sim_messages().sim_errors.text(2), "*** FILE ALREADY OPEN ON UNIT: " + std::to_string(u1));
    EXPECT_EQ(dir.read(r.file), "one\n");
  }
}

TEST_F(FileUnits, SharedInputIsNotOpenedOverAFileOpenForWriting) {
  test::TempDir dir;
  ScreenCapture cap;
  int w = 0, u = 0;
  openfile(w, 0, "out.ts", "DATA", std::nullopt, std::nullopt, "REPLACE");
  EXPECT_EQ(stop_status([&] { openfile_shared_input(u, 0, "out.ts", "TS6"); }), 2);
  EXPECT_EQ(sim_messages().sim_errors.text(2), "*** FILE ALREADY OPEN ON UNIT: " + std::to_string(w));
}

TEST_F(FileUnits, AFileTheRunHasReadIsNeverOpenedForWriting) {
  test::TempDir dir;
  dir.write("sim.tdis", "BEGIN DIMENSIONS\nEND DIMENSIONS\n");
  ScreenCapture cap;
  int u1 = 0, u2 = 0;
  openfile(u1, 0, "sim.tdis", "TDIS");
  unit_close(u1);  // read and closed: still an input of the run
  EXPECT_EQ(stop_status([&] { openfile(u2, 0, "sub/../sim.tdis", "LIST", "FORMATTED", "SEQUENTIAL", "REPLACE"); }), 2);
  auto& errs = sim_messages().sim_errors;
  ASSERT_EQ(errs.msg_count(), 8);
  EXPECT_EQ(errs.text(2), "*** FILE IS AN INPUT FILE OF THIS SIMULATION: sim.tdis");
  EXPECT_EQ(dir.read("sim.tdis"), "BEGIN DIMENSIONS\nEND DIMENSIONS\n");
  // Reading it again is fine, and a new run starts with no file read.
  openfile(u1, 0, "sim.tdis", "TDIS");
  unit_table_reset();
  EXPECT_EQ(unit_input_read("sim.tdis"), "");
}

TEST_F(FileUnits, ValidateModeDoesNotOpen) {
  test::TempDir dir;
  open_listing();
  simvars().sim_mode = 0;
  int u = 0;
  openfile(u, 999, "heads.hds", "DATA(BINARY)", std::string_view("UNFORMATTED"), std::string_view("STREAM"),
           std::string_view("REPLACE"), 1);
  EXPECT_EQ(u, 0);  // left unchanged
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "heads.hds"));
  EXPECT_EQ(listing(dir), (std::vector<std::string>{"", " DID NOT OPEN heads.hds", ""}));
  // A file that validation needs is opened all the same.
  dir.write("in.txt", "x\n");
  openfile(u, 0, "in.txt", "DATA", std::nullopt, std::nullopt, std::nullopt, 0);
  EXPECT_EQ(u, 1000);
}

TEST_F(FileUnits, DescribeUnit) {
  test::TempDir dir;
  dir.write("in.txt", "x\n");
  int u = 0;
  openfile(u, 0, "in.txt", "DATA");
  ScreenCapture cap;
  io_describe_unit(u);
  EXPECT_EQ(cap.lines(),
            (std::vector<std::string>{"unit:1000  name:in.txt  access:SEQUENTIAL  action:READ",
                                      "    formatted:YES  sequential:YES  unformatted:NO  form:FORMATTED"}));
}

TEST_F(FileUnits, StreamPositionsAreOneBased) {
  test::TempDir dir;
  dir.write("data.bin", "ABCDEFGHIJ");
  int u = 0;
  openfile(u, 0, "data.bin", "DATA(BINARY)", std::string_view("UNFORMATTED"), std::string_view("STREAM"));
  auto& fs = unit_file(u)->fs;
  auto next = [&] { return static_cast<char>(fs.get()); };
  EXPECT_EQ(io_fseek_stream(u, 3, 0), 0);  // position 3 is the third byte
  EXPECT_EQ(next(), 'C');
  EXPECT_EQ(next(), 'D');
  EXPECT_EQ(io_fseek_stream(u, -2, 1), 0);  // back over the two bytes just read
  EXPECT_EQ(next(), 'C');
  EXPECT_EQ(io_fseek_stream(u, -1, 2), 0);  // file size minus one: the ninth byte
  EXPECT_EQ(next(), 'I');
  EXPECT_EQ(io_fseek_stream(u, 0, 7), 0);  // any other origin: the file size
  EXPECT_EQ(next(), 'J');
  EXPECT_NE(io_fseek_stream(u, 0, 0), 0);     // before the first byte
  EXPECT_NE(io_fseek_stream(4321, 1, 0), 0);  // not open
}

}  // namespace
}  // namespace qv
