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

}  // namespace
}  // namespace qv
