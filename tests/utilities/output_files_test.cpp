/*
 * Checks the register of output files, which refuses a name when it leads to a file that the
 * simulation already writes or has read. A claim returns true and is remembered, or returns false
 * and adds an error naming both files. output_file_claim checks against inputs and earlier
 * outputs, output_file_claim_among_outputs against the outputs alone.
 */
#include "utilities/output_files.hpp"

#include <filesystem>

#include "output/output_test_support.hpp"
#include "utilities/input_fixture.hpp"

namespace qv {
namespace {

class OutputFilesTest : public test::InputFixture {};

// No a.hds exists on disk here, so the match must come from resolving the path. The directory sub
// is created so that sub/../a.hds passes through a real directory. Blanks around a name are
// ignored.
TEST_F(OutputFilesTest, SameFileAfterResolvingThePathIsRefused) {
  std::filesystem::create_directories(dir.path() / "sub");
  EXPECT_TRUE(output_file_claim("a.hds", "HEAD"));
  EXPECT_TRUE(output_file_claim("b.hds", "HEAD"));
  EXPECT_TRUE(output_file_claim("A.hds", "HEAD"));  // file names keep their case
  for (const char* same : {"./a.hds", "sub/../a.hds", " a.hds "}) {
    EXPECT_FALSE(output_file_claim(same, "BUDGET")) << same;
  }
  const std::string abs = (dir.path() / "a.hds").string();
  EXPECT_FALSE(output_file_claim(abs, "OBS OUTPUT"));
  // Three spellings and the absolute path are refused; the accepted claims add no error. The
  // message quotes the name as given, not the resolved path.
  ASSERT_EQ(errors().size(), 4u);
  EXPECT_EQ(errors()[0],
            "Output file './a.hds' (BUDGET) is the file 'a.hds' (HEAD) that this simulation already writes.");
}

TEST_F(OutputFilesTest, OutputOverAnOpenInputIsRefused) {
  open_input("model.oc", "BEGIN OPTIONS\nEND OPTIONS\n");
  EXPECT_FALSE(output_file_claim("./model.oc", "HEAD"));
  EXPECT_EQ(test::last_of(errors()), "Output file './model.oc' (HEAD) would replace the input file 'model.oc'.");
  EXPECT_EQ(dir.read("model.oc"), "BEGIN OPTIONS\nEND OPTIONS\n");
}

// Closing the unit does not free the name: files that were read stay protected for the rest of the
// run.
TEST_F(OutputFilesTest, OutputOverAnInputReadAndClosedIsRefused) {
  unit_close(open_input("qvsim.nam", "BEGIN MODELS\nEND MODELS\n"));
  EXPECT_FALSE(output_file_claim("qvsim.nam", "HEAD"));
  EXPECT_EQ(test::last_of(errors()), "Output file 'qvsim.nam' (HEAD) would replace the input file 'qvsim.nam'.");
  EXPECT_EQ(dir.read("qvsim.nam"), "BEGIN MODELS\nEND MODELS\n");
}

TEST_F(OutputFilesTest, ResetForgetsTheClaims) {
  EXPECT_TRUE(output_file_claim("a.hds", "HEAD"));
  output_files_reset();
  EXPECT_TRUE(output_file_claim("a.hds", "HEAD"));
  EXPECT_TRUE(errors().empty());
}

TEST_F(OutputFilesTest, SymbolicLinkToAnOutputIsTheSameFile) {
  EXPECT_TRUE(output_file_claim("real.csv", "OBS OUTPUT"));
  dir.write("real.csv", "");
  std::filesystem::create_symlink(dir.path() / "real.csv", dir.path() / "link.csv");
  EXPECT_FALSE(output_file_claim("link.csv", "OBS OUTPUT"));
}

// Hard links have different resolved paths, so b.cbc can be matched only by the identity of the
// file on disk. c.cbc shows that equal contents do not count.
TEST_F(OutputFilesTest, HardLinkToAnOutputIsTheSameFile) {
  dir.write("a.hds", "old\n");
  std::filesystem::create_hard_link(dir.path() / "a.hds", dir.path() / "b.cbc");
  dir.write("c.cbc", "old\n");  // the same bytes, another file
  EXPECT_TRUE(output_file_claim("a.hds", "HEAD"));
  EXPECT_TRUE(output_file_claim("c.cbc", "BUDGET"));
  EXPECT_FALSE(output_file_claim_among_outputs("b.cbc", "BUDGET"));
  EXPECT_EQ(test::last_of(errors()),
            "Output file 'b.cbc' (BUDGET) is the file 'a.hds' (HEAD) that this simulation already writes.");
}

// The claim among outputs leaves an input to the open, which refuses it with its own report.
TEST_F(OutputFilesTest, ClaimAmongOutputsLeavesInputsToTheOpen) {
  open_input("model.oc", "BEGIN OPTIONS\nEND OPTIONS\n");
  EXPECT_TRUE(output_file_claim_among_outputs("model.oc", "SFR  STAGE"));
  EXPECT_TRUE(errors().empty());
  // The accepted claim above was still remembered, so a second spelling of the same name is
  // refused as a repeated output.
  EXPECT_FALSE(output_file_claim_among_outputs("./model.oc", "LAK  STAGE"));
}

}  // namespace
}  // namespace qv
