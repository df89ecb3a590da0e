/*
 * Checks the exact text a package heading puts into a listing file: each test writes through a
 * formatted unit in a temporary directory, closes it and reads the file back.
 */
#include "flow/package_heading.hpp"

#include "test_support.hpp"

namespace qv {
namespace {

using PackageHeading = test::CleanRun;

TEST_F(PackageHeading, WritesABlankLineTheTitleAndTwoEmptyLines) {
  test::TempDir dir;
  ASSERT_EQ(unit_open(1002, "list.txt", "FORMATTED", "SEQUENTIAL", "REPLACE", "READWRITE"), 0);
  write_package_heading(1002, " STO -- STORAGE PACKAGE INPUT READ FROM UNIT 1008");
  unit_write(1002, " NEXT");
  unit_close(1002);
  // The line before the title holds one space, while the two after it are empty; NEXT shows that
  // the heading ends its own last line.
  EXPECT_EQ(dir.read("list.txt"), " \n STO -- STORAGE PACKAGE INPUT READ FROM UNIT 1008\n\n\n NEXT\n");
}

TEST_F(PackageHeading, KeepsTheTitleAsGivenWithItsSpaces) {
  test::TempDir dir;
  ASSERT_EQ(unit_open(1002, "list.txt", "FORMATTED", "SEQUENTIAL", "REPLACE", "READWRITE"), 0);
  write_package_heading(1002, "  HFB   ");
  unit_close(1002);
  EXPECT_EQ(dir.read("list.txt"), " \n  HFB   \n\n\n");
}

}  // namespace
}  // namespace qv
