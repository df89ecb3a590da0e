#include "utilities/unit_table.hpp"

#include <filesystem>

#include "test_support.hpp"

namespace qv {
namespace {

using UnitTable = test::CleanRun;

TEST_F(UnitTable, OutputTheSystemRefusesIsReportedOnceAndAfterTheClose) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no full device";
  test::TempDir dir;
  std::filesystem::create_symlink("/dev/full", dir.path() / "heads.bin");
  ASSERT_EQ(unit_open(1001, "heads.bin", "UNFORMATTED", "STREAM", "REPLACE", "READWRITE"), 0);
  ASSERT_EQ(unit_open(1002, "fine.txt", "FORMATTED", "SEQUENTIAL", "REPLACE", "READWRITE"), 0);
  const double v[4] = {1, 2, 3, 4};
  unit_write_bytes(1001, v, sizeof v);
  unit_write(1002, "kept");
  EXPECT_EQ(unit_check_writes(), std::vector<std::string>{"heads.bin"});
  unit_write_bytes(1001, v, sizeof v);
  unit_close(1001);
  unit_close(1002);
  EXPECT_EQ(unit_check_writes(), std::vector<std::string>{"heads.bin"});
  EXPECT_EQ(dir.read("fine.txt"), "kept\n");
  unit_table_reset();
  EXPECT_TRUE(unit_check_writes().empty());
}

TEST_F(UnitTable, FilesReadAtTheirEndAreNoLostOutput) {
  test::TempDir dir;
  dir.write("in.txt", "one\n");
  ASSERT_EQ(unit_open(1001, "in.txt", "FORMATTED", "SEQUENTIAL", "OLD", "READ"), 0);
  std::string rec;
  EXPECT_EQ(unit_read_record(1001, rec), 0);
  EXPECT_EQ(unit_read_record(1001, rec), -1);
  unit_close(1001);
  EXPECT_TRUE(unit_check_writes().empty());
  EXPECT_EQ(unit_input_read("./in.txt"), "in.txt");
}

// An input names the files it reads later: they are inputs of the run before they are opened,
// so that no output is opened over them first.
TEST_F(UnitTable, FilesAnInputNamesForReadingAreInputsBeforeTheyAreRead) {
  test::TempDir dir;
  dir.write("pkg.txt",
            "BEGIN OPTIONS\n  ts6 filein series.ts\n  OBS6 FILEIN 'with blank.obs'\n# FILEIN comment.txt\nEND OPTIONS\n"
            "BEGIN PERIOD 1\n  open/close period1.txt\nEND PERIOD\n"
            "  STRT\n    OPEN/CLOSE strt.bin (BINARY)\n");
  dir.write("series.ts", "BEGIN TIMESERIES\n  OPEN/CLOSE deeper.txt\nEND TIMESERIES\n");
  dir.write("period1.txt", "  OPEN/CLOSE not-searched.txt\n");
  dir.write("comment.txt", "x\n");
  std::filesystem::create_hard_link(dir.path() / "period1.txt", dir.path() / "link.txt");
  ASSERT_EQ(unit_open(1001, "pkg.txt", "FORMATTED", "SEQUENTIAL", "OLD", "READ"), 0);
  EXPECT_EQ(unit_input_read("./series.ts"), "series.ts");
  EXPECT_EQ(unit_input_read("with blank.obs"), "with blank.obs");  // not there yet: by its path
  EXPECT_EQ(unit_input_read("period1.txt"), "period1.txt");
  EXPECT_EQ(unit_input_read("link.txt"), "period1.txt");  // another name of the same file
  EXPECT_EQ(unit_input_read("strt.bin"), "strt.bin");
  EXPECT_EQ(unit_input_read("deeper.txt"), "deeper.txt");  // named by a file named after FILEIN
  // A comment names nothing, and a data file after OPEN/CLOSE is not searched.
  EXPECT_EQ(unit_input_read("comment.txt"), "");
  EXPECT_EQ(unit_input_read("not-searched.txt"), "");
  EXPECT_EQ(unit_input_read("pkg.out"), "");
  unit_table_reset();
  EXPECT_EQ(unit_input_read("period1.txt"), "");
}

}  // namespace
}  // namespace qv
