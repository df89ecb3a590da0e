// GRIDDATA reading of the package base, through a structured grid: the table of tags.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "discretization/dis_fixture.hpp"
#include "simulation/numerical_package.hpp"

namespace qv {
namespace {

// Gives the tests a package named NPF on a grid of three cells in a row, with three arrays
// registered under its path. The table of tags points at these arrays, so reading a block fills
// them directly.
class PackageGriddata : public test::DisFixture {
 protected:
  void SetUp() override {
    DisFixture::SetUp();
    read_dis(test::dis_file(1, 1, 3, test::constant_griddata(1)));
    int *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    // npkg_allocate_scalars copies these four from the model's path, so they have to be registered
    // under GWF first.
    for (auto [p, n] : {std::pair{&a, "INEWTON"}, {&b, "IPRPAK"}, {&c, "IPRFLOW"}, {&d, "IPAKCB"}}) {
      mem_allocate(*p, n, "GWF");
      **p = 0;
    }
    // The names come first because they set memoryPath, under which the scalars and the arrays
    // below are registered.
    pkg.npkg_set_names(1, "GWF", "NPF", "NPF");
    pkg.npkg_allocate_scalars();
    *pkg.iout = LST;
    pkg.dis = dis.get();
    mem_allocate(icelltype, 3, "ICELLTYPE", pkg.memoryPath);
    mem_allocate(k, 3, "K", pkg.memoryPath);
    mem_allocate(k33, 3, "K33", pkg.memoryPath);
  }
  // Puts the parser at the start of a new input file. The file name matters to the tests that
  // expect it in the error about the unit.
  void open(const std::string& text, const std::string& name = "x.npf") {
    pkg.parser.parser_initialize(open_input(name, text), LST);
  }
  // Reads the block text with the tags ICELLTYPE, K, K33 and the given texts; returns the read
  // flags.
  std::array<bool, 3> read(const std::string& lines, const GriddataTexts& texts = {}) {
    // Only the lines inside the block are passed in. The read flags live in the tags member, which
    // the reader updates in place.
    open("BEGIN GRIDDATA\n" + lines + "END GRIDDATA\n");
    pkg.npkg_read_griddata(tags, texts);
    return {tags[0].read, tags[1].read, tags[2].read};
  }
  NumericalPackageType pkg;
  Array1<int> icelltype;
  Array1<double> k, k33;
  // A tag sets either integer or real, and that pointer decides the type of the values read.
  std::array<GriddataTag, 3> tags = {GriddataTag{.keyword = "ICELLTYPE", .integer = &icelltype, .label = "ICELLTYPE"},
                                     GriddataTag{.keyword = "K", .real = &k, .label = "K"},
                                     GriddataTag{.keyword = "K33", .real = &k33, .label = "K33"}};
};

TEST_F(PackageGriddata, TagsInAnyOrderAndCase) {
  // Keywords are matched without regard to case, and leading blanks or a tab do not matter. K33 is
  // not in the block, so its flag stays false and its array keeps the zeros it had.
  const auto found = read("  k\n    CONSTANT 5.0\n\tIcellType\n    INTERNAL\n      1 0 1\n");
  EXPECT_EQ(found, (std::array<bool, 3>{true, true, false}));
  EXPECT_EQ(values(k), (std::vector<double>{5.0, 5.0, 5.0}));
  EXPECT_EQ(values(icelltype), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(values(k33), (std::vector<double>{0.0, 0.0, 0.0}));
}

TEST_F(PackageGriddata, ALaterTagReplacesTheEarlierValues) {
  // Giving a tag twice is no error: K is read again and ends at 7.0, while K33 between the two
  // keeps its own values.
  read("  K\n    CONSTANT 5.0\n  K33\n    CONSTANT 1.0\n  K\n    CONSTANT 7.0\n");
  EXPECT_EQ(values(k), (std::vector<double>{7.0, 7.0, 7.0}));
  EXPECT_EQ(values(k33), (std::vector<double>{1.0, 1.0, 1.0}));
}

TEST_F(PackageGriddata, ATagFillsTheArrayItPointsAtWhateverItsName) {
  Array1<double> k22;
  mem_allocate(k22, 3, "K22", pkg.memoryPath);
  // The keyword differs from the name the array is registered under. The pointer alone decides
  // where the values go.
  GriddataTag tag[] = {{.keyword = "K22OVERK", .real = &k22, .label = "K22"}};
  open("BEGIN GRIDDATA\n  K22OVERK\n    CONSTANT 0.5\nEND GRIDDATA\n", "y.npf");
  pkg.npkg_read_griddata(tag, {});
  EXPECT_TRUE(tag[0].read);
  EXPECT_EQ(values(k22), (std::vector<double>{0.5, 0.5, 0.5}));
}

TEST_F(PackageGriddata, AnotherPackagesTagStopsTheRun) {
  // The tag is reported in upper case whatever its case in the file, and a second message lists
  // the keywords of the table in table order.
  EXPECT_EQ(stop_status([&] {
              read("  K\n    CONSTANT 5.0\n  wetdry\n    CONSTANT 1.0\n",
                   {.unknown = "    ERROR. UNKNOWN GRIDDATA TAG: "});
            }),
            2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"    ERROR. UNKNOWN GRIDDATA TAG: WETDRY",
                                                "KEYWORDS OF THE GRIDDATA BLOCK: ICELLTYPE, K, K33."}));
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("x.npf")});
}

TEST_F(PackageGriddata, AStoredUnknownTagLetsTheNextTagsBeRead) {
  // With unknown_ends_run false the messages are stored and reading goes on at the next line, so
  // the K tag after the unknown one still takes effect.
  read("  WETDRY\n    CONSTANT 1.0\n  K\n    CONSTANT 3.0\n",
       {.unknown = "Unknown GRIDDATA tag ' ", .unknown_after = "'.", .unknown_ends_run = false});
  EXPECT_EQ(values(k), (std::vector<double>{3.0, 3.0, 3.0}));
  // The lines of the unknown array are read as tags too, as each is no tag.
  EXPECT_EQ(errors(), (std::vector<std::string>{
                          "Unknown GRIDDATA tag ' WETDRY'.", "KEYWORDS OF THE GRIDDATA BLOCK: ICELLTYPE, K, K33.",
                          "Unknown GRIDDATA tag ' CONSTANT'.", "KEYWORDS OF THE GRIDDATA BLOCK: ICELLTYPE, K, K33."}));
  EXPECT_TRUE(unit_errors().empty());
}

TEST_F(PackageGriddata, RequiredTagsNotGivenAreReportedInTheOrderOfTheTable) {
  // The messages are set in the opposite order to the table, so the expected order can only come
  // from the table.
  tags[2].missing = "K33 missing";
  tags[0].missing = "ICELLTYPE missing";
  read("  K\n    CONSTANT 5.0\n");
  EXPECT_EQ(errors(), (std::vector<std::string>{"ICELLTYPE missing", "K33 missing"}));
  // Stored only: the reader leaves to its package when the file is named.
  EXPECT_TRUE(unit_errors().empty());
  // Missing required tags do not cut the listing short: the closing line is still written.
  EXPECT_EQ(listing_from(" PROCESSING GRIDDATA").back(), " END PROCESSING GRIDDATA");
}

TEST_F(PackageGriddata, ARequiredTagThatEndsTheRunNamesTheFileAfterTheEndLine) {
  tags[2].missing = "K33 missing";
  // With this flag the missing tag stops the run in the reader itself, which then also names the
  // input file.
  tags[2].missing_ends_run = true;
  EXPECT_EQ(stop_status([&] { read("  K\n    CONSTANT 5.0\n"); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{"K33 missing"});
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("x.npf")});
  EXPECT_EQ(listing_from(" PROCESSING GRIDDATA").back(), " END PROCESSING GRIDDATA");
}

TEST_F(PackageGriddata, HeadingAndEndLineAsTheTextsSay) {
  // Pairs a choice of texts with what should appear in the listing: an empty line first, the
  // heading, and the closing line.
  struct Case {
    GriddataTexts texts;
    bool blank, heading, end_line;
  };
  const Case cases[] = {{{}, false, true, true},
                        {{.blank_line_first = true}, true, true, true},
                        {{.end_line = false}, false, true, false},
                        {{.heading = false, .end_line = false}, false, false, false}};
  int file = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(file);
    // Each case echoes to a listing of its own.
    const std::string lst = "h" + std::to_string(++file) + ".lst";
    // The unit number moves with the case, so listings of earlier cases stay open on their own
    // units and cannot mix with this one.
    ASSERT_EQ(unit_open(LST + file, lst, "FORMATTED", "SEQUENTIAL", "REPLACE", "WRITE"), 0);
    *pkg.iout = LST + file;
    pkg.parser.parser_initialize(open_input(lst + ".npf", "BEGIN GRIDDATA\n  K\n    CONSTANT 5.0\nEND GRIDDATA\n"),
                                 LST + file);
    pkg.npkg_read_griddata(tags, c.texts);
    // The unit is still open, so its buffer has to reach the file before the file is read back.
    unit_flush(LST + file);
    const std::vector<std::string> lines = test::split_lines(dir.read(lst));
    ASSERT_FALSE(lines.empty());
    const auto heading = std::find(lines.begin(), lines.end(), " PROCESSING GRIDDATA");
    EXPECT_EQ(heading != lines.end(), c.heading);
    // Without the heading the array's own echo comes first.
    if (c.heading) {
      // The empty line can only be judged by the first line when there is a heading.
      EXPECT_EQ(lines.front() == "", c.blank);
    }
    if (c.blank) {
      EXPECT_EQ(lines.at(1), " PROCESSING GRIDDATA");
    }
    EXPECT_EQ(lines.back() == " END PROCESSING GRIDDATA", c.end_line);
    // The texts change the listing and nothing else, so the values read are the same in each case.
    EXPECT_EQ(values(k), (std::vector<double>{5.0, 5.0, 5.0}));
  }
}

TEST_F(PackageGriddata, AMissingBlockEndsTheRun) {
  open("# no block\n");
  // A file with only a comment reaches its end without a block. By default that is fatal, with the
  // caller's text as the message.
  EXPECT_EQ(stop_status([&] { pkg.npkg_read_griddata(tags, {.no_block = "NO BLOCK."}); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{"NO BLOCK."});
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("x.npf")});
}

TEST_F(PackageGriddata, AnotherBlockInItsPlaceEndsTheRunNamingIt) {
  open("BEGIN PERIOD 1\nEND PERIOD\n");
  // A different block is told apart from a missing one: the message names the block that was
  // found.
  EXPECT_EQ(stop_status([&] { pkg.npkg_read_griddata(tags, {}); }), 2);
  EXPECT_EQ(errors(),
            std::vector<std::string>{"Error: Required block \"GRIDDATA\" not found. Found block \"PERIOD\" instead."});
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("x.npf")});
}

// The block's first line is read as a tag, not followed to another file.
TEST_F(PackageGriddata, AnOpenCloseFirstLineIsReadAsATag) {
  open("BEGIN GRIDDATA\n OPEN/CLOSE s.txt\nEND GRIDDATA\n");
  EXPECT_EQ(stop_status([&] { pkg.npkg_read_griddata(tags, {}); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"    Unknown GRIDDATA tag: OPEN/CLOSE",
                                                "KEYWORDS OF THE GRIDDATA BLOCK: ICELLTYPE, K, K33."}));
}

TEST_F(PackageGriddata, AMissingBlockStoredIsFollowedByTheRequiredTags) {
  tags[1].missing = "K missing";
  open("# no block\n");
  // With no_block_ends_run false the search failure is stored and the check for required tags
  // still runs. K was never read, so its message follows that of the block.
  pkg.npkg_read_griddata(tags, {.no_block_ends_run = false});
  EXPECT_EQ(errors(), (std::vector<std::string>{"Required GRIDDATA block not found.", "K missing"}));
  EXPECT_TRUE(unit_errors().empty());
}

TEST_F(PackageGriddata, APlaceholderIsMadeOneValuePerCellBeforeItIsRead) {
  Array1<double> decay;
  // One element stands in until it is known that the data are given.
  mem_allocate(decay, 1, "DECAY", pkg.memoryPath);
  // With reallocate set, the array grows from one value to the three cells of the grid before
  // reading. The view the tag points at has to follow to the new storage, which the check on decay
  // shows.
  GriddataTag tag[] = {{.keyword = "DECAY", .real = &decay, .label = "DECAY", .reallocate = true}};
  open("BEGIN GRIDDATA\n  DECAY\n    INTERNAL\n      1.0 2.0 3.0\nEND GRIDDATA\n");
  pkg.npkg_read_griddata(tag, {});
  EXPECT_EQ(values(decay), (std::vector<double>{1.0, 2.0, 3.0}));
}

}  // namespace
}  // namespace qv
