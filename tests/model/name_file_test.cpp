/*
 * Writes small name files into the fixture's directory, runs NameFileType over them and checks the
 * listing file, package units and package names that come out, or the exact error texts when the
 * run has to stop. Tests go mainly through open_model, which reads the file, sets up the table of
 * package types, opens the listing and then opens the package files. Where a stop is expected,
 * stop_status turns it into a value to compare, and errors() and unit_errors() give the messages
 * left behind.
 */
#include "model/name_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "utilities/input_fixture.hpp"
#include "utilities/unit_table.hpp"

namespace qv {
namespace {

// The position in this array, counted from 1, is the row the lookups use: WEL6 stands fourth, so
// its row is 4, while 0 and 7 lie outside the table. The message for an unsupported type lists the
// codes in this order too, so a change here must be carried into the expected texts and row
// numbers below.
const std::array<std::string, 6> kCodes = {"DIS6", "IC6", "NPF6", "WEL6", "CHD6", "OBS6"};

class NameFile : public test::InputFixture {
 protected:
  // Reads the name file, opens its listing file and its package files, as a model does.
  void open_model(const std::string& nam, int echo_unit = 0) {
    nf.namefile_read(nam, echo_unit);
    nf.namefile_init_iunit(static_cast<int>(kCodes.size()), kCodes);
    // This call sets iout, which is 0 until then, so it has to come before namefile_open_files,
    // which is handed that unit.
    nf.namefile_open_listfile(iout);
    nf.namefile_open_files(iout);
  }
  // Each file gets the same known text, so a test can compare against it later and see whether a
  // listing file was written over an input.
  void write_inputs(const std::vector<std::string>& names) {
    for (const auto& n : names) dir.write(n, "# input\n");
  }
  NameFileType nf;
  int iout = 0;
};

TEST_F(NameFile, ListOptionIsConsumedAndOtherOptionsKept) {
  write_inputs({"a.dis"});
  dir.write("gwf.nam",
            "BEGIN OPTIONS\n  LIST my.lst\n  newton under_relaxation\nEND OPTIONS\n"
            "BEGIN PACKAGES\n  DIS6 a.dis\nEND PACKAGES\n");
  open_model("gwf.nam");
  EXPECT_EQ(unit_file_name(iout), "my.lst");
  EXPECT_TRUE(nf.opened_listfile);
  // The LIST line is gone from the kept options, and the other line stays one string with both of
  // its words, in its original case and without its indent.
  EXPECT_EQ(nf.opts, std::vector<std::string>{"newton under_relaxation"});
}

TEST_F(NameFile, ListingFileReplacesAnOldOne) {
  write_inputs({"a.dis"});
  dir.write("gwf.lst", "old listing text\n");
  dir.write("gwf.nam", "BEGIN PACKAGES\n  DIS6 a.dis\nEND PACKAGES\n");
  open_model("gwf.nam");
  EXPECT_EQ(unit_file_name(iout), "gwf.lst");
  // Text may still sit in the unit's buffer; the flush brings it to disk before the file is read
  // back. The old text must be absent, so appending to the old file would fail here.
  unit_flush(iout);
  EXPECT_EQ(dir.read("gwf.lst").find("old listing text"), std::string::npos);
}

struct ListNameCase {
  const char* namefile;
  const char* listing;
};

class DefaultListingName : public ::testing::TestWithParam<ListNameCase> {};

TEST_P(DefaultListingName, ReplacesOnlyTheFilesOwnExtension) {
  EXPECT_EQ(NameFileType::default_listing_name(GetParam().namefile), GetParam().listing);
}

// An extension starts at the last dot after the last slash or backslash, and only if something
// stands before that dot. So model.v2.nam loses just .nam, the dot in run.1/gwf belongs to the
// directory and .lst is appended, and sub/.nam counts as a name without extension.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultListingName,
    ::testing::Values(ListNameCase{"gwf.nam", "gwf.lst"}, ListNameCase{"gwf", "gwf.lst"},
                      ListNameCase{"model.v2.nam", "model.v2.lst"}, ListNameCase{"./a/gwf", "./a/gwf.lst"},
                      ListNameCase{"./b/gwf", "./b/gwf.lst"}, ListNameCase{"run.1/gwf", "run.1/gwf.lst"},
                      ListNameCase{"run.1/gwf.nam", "run.1/gwf.lst"}, ListNameCase{"d\\m.x\\gwf", "d\\m.x\\gwf.lst"},
                      ListNameCase{"sub/.nam", "sub/.nam.lst"}));

// Cutting at the last dot of the whole path would take the one in "./" and give both models the
// same listing, ".lst". The second model stops after opening its listing, because only the name is
// compared.
TEST_F(NameFile, DirectoriesWithoutExtensionGetSeparateListings) {
  write_inputs({"a/x.dis", "b/x.dis"});
  dir.write("a/gwf", "BEGIN PACKAGES\n  DIS6 a/x.dis\nEND PACKAGES\n");
  dir.write("b/gwf", "BEGIN PACKAGES\n  DIS6 b/x.dis\nEND PACKAGES\n");
  open_model("./a/gwf");
  NameFileType second;
  int iout2 = 0;
  second.namefile_read("./b/gwf", 0);
  second.namefile_init_iunit(static_cast<int>(kCodes.size()), kCodes);
  second.namefile_open_listfile(iout2);
  EXPECT_EQ(unit_file_name(iout), "./a/gwf.lst");
  EXPECT_EQ(unit_file_name(iout2), "./b/gwf.lst");
}

struct BadListCase {
  const char* name;
  const char* options;
  const char* error;
};

class ListingOverInput : public NameFile, public ::testing::WithParamInterface<BadListCase> {};

// Opening a listing replaces what the file held, so the clash has to be found before the listing
// is opened. The two reads at the end prove it: both inputs still hold their text after the stop.
TEST_P(ListingOverInput, IsAnInputErrorNamingTheNameFile) {
  const BadListCase& c = GetParam();
  write_inputs({"a.dis", "h.ic"});
  dir.write("gwf.nam", std::string("BEGIN OPTIONS\n") + c.options +
                           "\nEND OPTIONS\nBEGIN PACKAGES\n  DIS6 a.dis\n  IC6 ./h.ic\nEND PACKAGES\n");
  EXPECT_EQ(stop_status([&] { open_model("gwf.nam"); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{c.error});
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("gwf.nam")});
  EXPECT_EQ(dir.read("a.dis"), "# input\n");
  EXPECT_EQ(dir.read("h.ic"), "# input\n");
}

// The second case needs paths compared by the file they lead to: sub/../h.ic and ./h.ic differ as
// text but are the same file. The message repeats the spelling of the LIST line, not that of the
// package line. The name field becomes part of the test's name, where GoogleTest accepts only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListingOverInput,
    ::testing::Values(BadListCase{"package_file", "  LIST a.dis",
                                  "Listing file 'a.dis' is also the input file of package type DIS6."},
                      BadListCase{"same_file_other_spelling", "  LIST sub/../h.ic",
                                  "Listing file 'sub/../h.ic' is also the input file of package type IC6."},
                      BadListCase{"name_file", "  LIST ./gwf.nam", "Listing file './gwf.nam' is the name file itself."},
                      BadListCase{"no_file_name", "  LIST", "LIST option without a file name in name file: gwf.nam"}),
    [](const auto& info) { return std::string(info.param.name); });

// No LIST option is needed for this clash: the default name swaps the extension for .lst, which
// turns gwf.lst into itself.
TEST_F(NameFile, NameFileCalledLikeItsListingIsAnError) {
  write_inputs({"a.dis"});
  dir.write("gwf.lst", "BEGIN PACKAGES\n  DIS6 a.dis\nEND PACKAGES\n");
  EXPECT_EQ(stop_status([&] { open_model("gwf.lst"); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{"Listing file 'gwf.lst' is the name file itself."});
  EXPECT_EQ(dir.read("gwf.lst"), "BEGIN PACKAGES\n  DIS6 a.dis\nEND PACKAGES\n");
}

// The lower-case wel6 line counts as the same type, so row 4 holds two units although another type
// is listed between them.
TEST_F(NameFile, UnitsOfATypeComeBackFromTheLastListed) {
  write_inputs({"a.dis", "w1.wel", "w2.wel"});
  dir.write("gwf.nam", "BEGIN PACKAGES\n  WEL6 w1.wel\n  DIS6 a.dis\n  wel6 w2.wel\nEND PACKAGES\n");
  open_model("gwf.nam");
  const int row = nf.iunit_obj.find_row("WEL6");
  ASSERT_EQ(row, 4);
  ASSERT_EQ(nf.namefile_get_nval_for_row(row), 2);
  const int u1 = nf.namefile_get_unitnumber_rowcol(row, 1);
  const int u2 = nf.namefile_get_unitnumber_rowcol(row, 2);
  EXPECT_EQ(unit_file_name(u1), "w1.wel");
  EXPECT_EQ(unit_file_name(u2), "w2.wel");
  int u = 0;
  // A last argument of 0 only looks at the unit, while 1 also takes it out. The first two calls
  // therefore both give u2, the third gives u1 and the fourth finds nothing left and gives 0.
  nf.namefile_get_unitnumber("WEL6", u, 0);
  EXPECT_EQ(u, u2);
  nf.namefile_get_unitnumber("WEL6", u, 1);
  EXPECT_EQ(u, u2);
  nf.namefile_get_unitnumber("WEL6", u, 1);
  EXPECT_EQ(u, u1);
  nf.namefile_get_unitnumber("WEL6", u, 1);
  EXPECT_EQ(u, 0);
  // CHD6 is a known type without a file and GHB6 is not in kCodes; both set u to 0 instead of
  // stopping.
  nf.namefile_get_unitnumber("CHD6", u, 1);
  EXPECT_EQ(u, 0);
  nf.namefile_get_unitnumber("GHB6", u, 1);
  EXPECT_EQ(u, 0);
  EXPECT_EQ(nf.namefile_get_nval_for_row(0), 0);
  EXPECT_EQ(nf.namefile_get_nval_for_row(7), 0);
  // The unit was taken out above, so its place in the table now reads 0 as well.
  EXPECT_EQ(nf.namefile_get_unitnumber_rowcol(row, 1), 0);
}

TEST_F(NameFile, PackageNamesAreTheThirdWordUpperCased) {
  write_inputs({"w1.wel", "w2.wel", "w3.wel"});
  dir.write("gwf.nam",
            "BEGIN PACKAGES\n  wel6 w1.wel\n  WEL6 w2.wel abcdefghijklmnop\n  WEL6 w3.wel 'pump west' extra\n"
            "END PACKAGES\n");
  open_model("gwf.nam");
  // The name starts as "x" to show that an entry without a third word clears the string rather
  // than leaving it untouched.
  std::string name = "x";
  nf.namefile_get_pakname(4, 1, name);
  EXPECT_EQ(name, "");
  nf.namefile_get_pakname(4, 2, name);
  EXPECT_EQ(name, "ABCDEFGHIJKLMNOP");
  // Quotes keep "pump west" together as one word, and the fourth word is ignored. The entry before
  // it has 16 characters, the longest name accepted.
  nf.namefile_get_pakname(4, 3, name);
  EXPECT_EQ(name, "PUMP WEST");
}

TEST_F(NameFile, PackageNameOfSeventeenCharactersStopsTheRun) {
  write_inputs({"w1.wel"});
  dir.write("gwf.nam", "BEGIN PACKAGES\n  WEL6 w1.wel abcdefghijklmnopq\nEND PACKAGES\n");
  // Opening goes through with the 17-character name; the length is checked only when the name is
  // asked for.
  open_model("gwf.nam");
  std::string name;
  EXPECT_EQ(stop_status([&] { nf.namefile_get_pakname(4, 1, name); }), 2);
  EXPECT_EQ(errors(),
            (std::vector<std::string>{"ERROR.  PACKAGENAME MUST NOT BE GREATER THAN 16 CHARACTERS.",
                                      "WEL6 w1.wel abcdefghijklmnopq", "Error in PACKAGES block in file: gwf.nam"}));
}

struct BadNameFileCase {
  const char* name;
  const char* text;
  std::vector<std::string> errors;
};

class BadNameFile : public NameFile, public ::testing::WithParamInterface<BadNameFileCase> {};

TEST_P(BadNameFile, StopsNamingTheNameFile) {
  write_inputs({"a.dis"});
  dir.write("gwf.nam", GetParam().text);
  EXPECT_EQ(stop_status([&] { open_model("gwf.nam"); }), 2);
  EXPECT_EQ(errors(), GetParam().errors);
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("gwf.nam")});
}

// DIS6X shows that a type has to match as a whole and not just by its beginning. Both unsupported
// types are reported with the list of accepted ones, while a missing file name gives a single
// message.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadNameFile,
    ::testing::Values(BadNameFileCase{"unknown_type",
                                      "BEGIN PACKAGES\n  DIS6 a.dis\n  TDIS6 a.dis\nEND PACKAGES\n",
                                      {"Package type not supported: TDIS6",
                                       "PACKAGE TYPES OF THE NAME FILE: DIS6, IC6, NPF6, WEL6, CHD6, OBS6."}},
                      BadNameFileCase{"near_miss_type",
                                      "BEGIN PACKAGES\n  DIS6X a.dis\nEND PACKAGES\n",
                                      {"Package type not supported: DIS6X",
                                       "PACKAGE TYPES OF THE NAME FILE: DIS6, IC6, NPF6, WEL6, CHD6, OBS6."}},
                      BadNameFileCase{"missing_file_name",
                                      "BEGIN PACKAGES\n  DIS6\nEND PACKAGES\n",
                                      {"Missing file name in PACKAGES block entry: DIS6"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NameFile, MissingPackagesBlockIsAnError) {
  dir.write("gwf.nam", "BEGIN OPTIONS\nEND OPTIONS\n");
  // The stop already comes from reading, before any package types are set up. The empty OPTIONS
  // block is not what it complains about.
  EXPECT_EQ(stop_status([&] { nf.namefile_read("gwf.nam", 0); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{"Error reading PACKAGES from file: gwf.nam"});
}

TEST_F(NameFile, EchoesBothBlocksToTheListing) {
  write_inputs({"a.dis"});
  dir.write("gwf.nam", "# comment\nBEGIN PACKAGES\n    DIS6   a.dis  \nEND PACKAGES\n");
  nf.namefile_read("gwf.nam", LST);
  const auto lines = listing();
  const auto at = std::find(lines.begin(), lines.end(), "NO VALID OPTIONS BLOCK DETECTED");
  ASSERT_NE(at, lines.end());
  // Starting one line before the match takes in the blank line above it, and running to the end
  // shows that nothing follows. The entry loses its outer blanks and gets an indent of two, its
  // inner spacing stays, and the comment line is not echoed.
  EXPECT_EQ(std::vector<std::string>(at - 1, lines.end()),
            (std::vector<std::string>{"", "NO VALID OPTIONS BLOCK DETECTED", "", " NON-COMMENTED ENTRIES FOUND IN ",
                                      "    BLOCK: PACKAGES", "    FILE: gwf.nam", "", " BEGIN PACKAGES",
                                      "  DIS6   a.dis", " END PACKAGES", ""}));
}

}  // namespace
}  // namespace qv
