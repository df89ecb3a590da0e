/*
 * Writes records through the io_write_ routines to an unformatted stream file and compares the
 * bytes that land there, field by field, at fixed offsets. SetUp opens out.bin on a fresh unit,
 * the test body writes one or more records to it, and image() closes the unit and loads the whole
 * file into an Image for decoding. Writes therefore have to come before image(). Some tests also
 * capture the screen to check the echo line that a record produces, or that none is produced.
 */
#include "utilities/binary_records.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "utilities/file_units.hpp"
#include "utilities/memory/array_views.hpp"
#include "utilities/unit_table.hpp"

namespace qv {
namespace {

// Decodes little-endian fields of a file image at 0-based byte offsets.
struct Image {
  std::string b;
  std::int32_t i32(std::size_t at) const {
    std::uint32_t u = 0;
    // Each byte goes through unsigned char before it is widened; a plain char of 0x80 or more
    // could be negative and would set all the higher bits. For -2 the bytes FE FF FF FF give
    // 0xFFFFFFFE, which converts back to -2. Reading past the end throws from at().
    for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(b.at(at + k))) << (8 * k);
    return static_cast<std::int32_t>(u);
  }
  double f64(std::size_t at) const {
    std::uint64_t u = 0;
    for (int k = 0; k < 8; ++k) u |= static_cast<std::uint64_t>(static_cast<unsigned char>(b.at(at + k))) << (8 * k);
    double d;
    // Copies the bit pattern instead of converting the number, so the comparisons with EXPECT_EQ
    // are exact.
    std::memcpy(&d, &u, 8);
    return d;
  }
  std::string text(std::size_t at) const { return b.substr(at, 16); }
};

class BinaryRecords : public test::CleanRun {
 protected:
  test::TempDir dir;
  // Goes into openfile as 0 and comes back as the unit that was opened; the echo texts below
  // expect it to be 1000.
  int unit = 0;
  void SetUp() override {
    // Overriding SetUp replaces the base version, so it has to be called here by hand.
    CleanRun::SetUp();
    openfile(unit, 0, "out.bin", "DATA(BINARY)", "UNFORMATTED", "STREAM", "REPLACE");
  }
  Image image() {
    // Closing first makes sure the file holds everything written. The unit cannot be written
    // afterwards, so a test calls this once, after its last record.
    unit_close(unit);
    return Image{dir.read("out.bin")};
  }
};

TEST_F(BinaryRecords, HeadRecordOfATenByFiveLayer) {
  std::vector<double> store(50);
  // A 1-based view on store whose first index runs fastest. Each value names its own cell, for
  // example 203 for column 3 of row 2, so a swapped index shows up in the file.
  Array2<double> head(store.data(), 10, 5);  // (ncol, nrow)
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 10; ++c) head(c, r) = 100.0 * r + c;
  // The first number has four different bytes, so a wrong byte order cannot go unnoticed.
  io_write_binary_array({head.data(), static_cast<std::size_t>(head.size())}, "            HEAD", 0x01020304, 2, 0.5,
                        10.25, 10, 5, 3, unit);
  const Image im = image();
  // The header takes 4 + 4 + 8 + 8 + 16 + 3 * 4 = 52 bytes, and the 50 doubles after it take 400.
  // No record markers stand around them.
  ASSERT_EQ(im.b.size(), 52u + 400u);
  EXPECT_EQ(im.b.substr(0, 4), std::string("\x04\x03\x02\x01", 4));  // little-endian
  EXPECT_EQ(im.i32(4), 2);
  EXPECT_EQ(im.f64(8), 0.5);
  EXPECT_EQ(im.f64(16), 10.25);
  EXPECT_EQ(im.b.substr(24, 16), "            HEAD");  // bytes 25-40
  EXPECT_EQ(im.i32(40), 10);
  EXPECT_EQ(im.i32(44), 5);
  EXPECT_EQ(im.i32(48), 3);
  // Row by row, column fastest: the first ten values are row 1.
  EXPECT_EQ(im.f64(52), 101.0);
  EXPECT_EQ(im.f64(52 + 8 * 9), 110.0);
  EXPECT_EQ(im.f64(52 + 8 * 10), 201.0);
  // Checks every cell by its offset: column 3 of row 2 is value (2 - 1) * 10 + 2 = 12 counted from
  // 0, at byte 52 + 96 = 148.
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 10; ++c) ASSERT_EQ(im.f64(52 + 8 * ((r - 1) * 10 + (c - 1))), head(c, r)) << c << "," << r;
}

TEST_F(BinaryRecords, LabelsAreCutOrPaddedToSixteen) {
  const std::vector<double> v{1.0, -2.0, 3.5};
  io_write_binary_array(v, "HEAD", 1, 1, 0, 0, 3, 1, 1, unit);
  io_write_binary_array(v, "   CONCENTRATION-AND-MORE", 1, 1, 0, 0, 3, 1, 1, unit);
  const Image im = image();
  ASSERT_EQ(im.b.size(), 2u * (52 + 24));
  EXPECT_EQ(im.text(24), "HEAD            ");
  // The first record is 52 + 3 * 8 = 76 bytes long, so the second label starts at 76 + 24. Its
  // three leading blanks count towards the sixteen characters.
  EXPECT_EQ(im.text(76 + 24), "   CONCENTRATION");
  EXPECT_EQ(im.f64(52 + 16), 3.5);  // one row: ncol values
}

// The record is sized by ncol * nrow = 4, not by the two values passed in. The rest is filled with
// zeros, so a reader that works out offsets from the header stays in step.
TEST_F(BinaryRecords, ShortArrayStillFillsItsRecord) {
  const std::vector<double> v{7.0, 8.0};
  io_write_binary_array(v, "           STAGE", 1, 1, 0, 0, 4, 1, 1, unit);
  const Image im = image();
  ASSERT_EQ(im.b.size(), 52u + 32u);
  EXPECT_EQ(im.f64(60), 8.0);
  EXPECT_EQ(im.f64(68), 0.0);
  EXPECT_EQ(im.f64(76), 0.0);
}

TEST_F(BinaryRecords, FullArrayBudgetRecord) {
  std::vector<double> q(2 * 3 * 3);
  for (std::size_t k = 0; k < q.size(); ++k) q[k] = 0.5 * static_cast<double>(k);
  test::ScreenCapture cap;
  io_write_budget_array(4, 7, "    STORAGE", unit, q, 2, 3, 3, 0, 1.5, 3.0, 12.0);  // no echo
  io_write_budget_array(1, 2, "    FLOW-JA-FACE", unit, std::vector<double>{1.0, -1.0}, 2, 1, 1, 6, 1.0, 2.0, 3.0);
  const Image im = image();
  // The header is 40 bytes of integers and label followed by three doubles, 64 in all. The records
  // take 64 + 144 = 208 and 64 + 16 = 80 bytes.
  ASSERT_EQ(im.b.size(), (64u + 8 * 18) + (64u + 16));
  EXPECT_EQ(im.i32(0), 4);
  EXPECT_EQ(im.i32(4), 7);
  EXPECT_EQ(im.text(8), "    STORAGE     ");
  EXPECT_EQ(im.i32(24), 2);
  EXPECT_EQ(im.i32(28), 3);
  EXPECT_EQ(im.i32(32), -3);  // minus the number of layers
  EXPECT_EQ(im.i32(36), 1);   // method 1
  EXPECT_EQ(im.f64(40), 1.5);
  EXPECT_EQ(im.f64(48), 3.0);
  EXPECT_EQ(im.f64(56), 12.0);
  for (std::size_t k = 0; k < q.size(); ++k) ASSERT_EQ(im.f64(64 + 8 * k), q[k]);
  const std::size_t second = 64 + 8 * 18;
  EXPECT_EQ(im.i32(second + 32), -1);
  EXPECT_EQ(im.f64(second + 72), -1.0);
  // One line for two records: the call that passed 0 wrote no echo, the one that passed 6 did.
  EXPECT_EQ(cap.lines(),
            (std::vector<std::string>{
                " UBDSV1 SAVING     FLOW-JA-FACE ON UNIT   1000 AT TIME STEP      1, STRESS PERIOD      2"}));
}

struct ListCase {
  int naux, nlist;
};
class BudgetList : public BinaryRecords, public ::testing::WithParamInterface<ListCase> {};

TEST_P(BudgetList, HeaderAndEntries) {
  const auto [naux, nlist] = GetParam();
  // Both names, and below both values, are passed even when naux is 0. The size check then proves
  // that naux decides how many are written, not the length of the vectors.
  const std::vector<std::string> names{"CONCENTRATION", "IFACE"};
  io_write_budget_list_header(3, 1, "             WEL", "GWF_1", "WEL-1", "GWF_1", "WEL-1", unit, naux, names, 10, 5, 2,
                              nlist, 0, 1.0, 2.0, 3.0);
  for (int e = 1; e <= nlist; ++e) {
    const std::vector<double> aux{10.0 * e, -1.0 * e};
    io_write_budget_list_entry(unit, e, 100 + e, -0.25 * e, naux, aux);
  }
  const Image im = image();
  // The fixed 64 bytes, four names of 16, the value count, the auxiliary names and the entry
  // count. With naux = 2 this is 64 + 64 + 4 + 32 + 4 = 168, with naux = 0 it is 136.
  const std::size_t header = 64 + 64 + 4 + 16 * naux + 4;
  // Two integers and one double, then the auxiliary values: 32 bytes with naux = 2. Three such
  // entries make a file of 168 + 96 = 264 bytes.
  const std::size_t entry = 16 + 8 * naux;
  ASSERT_EQ(im.b.size(), header + nlist * entry);
  EXPECT_EQ(im.i32(32), -2);
  EXPECT_EQ(im.i32(36), 6);
  EXPECT_EQ(im.f64(56), 3.0);
  EXPECT_EQ(im.b.substr(64, 64), "GWF_1           WEL-1           GWF_1           WEL-1           ");
  // Counts the values per entry: the main one and the auxiliary ones.
  EXPECT_EQ(im.i32(128), naux + 1);  // NDAT
  if (naux == 2) {
    EXPECT_EQ(im.b.substr(132, 32), "CONCENTRATION   IFACE           ");
  }
  EXPECT_EQ(im.i32(header - 4), nlist);
  for (int e = 1; e <= nlist; ++e) {
    const std::size_t at = header + (e - 1) * entry;
    EXPECT_EQ(im.i32(at), e);
    EXPECT_EQ(im.i32(at + 4), 100 + e);
    EXPECT_EQ(im.f64(at + 8), -0.25 * e);
    if (naux == 2) {
      EXPECT_EQ(im.f64(at + 16), 10.0 * e);
      EXPECT_EQ(im.f64(at + 24), -1.0 * e);
    }
  }
}

// The cases with no entries expect a file that ends right after the header, whose entry count is
// 0.
INSTANTIATE_TEST_SUITE_P(Sizes, BudgetList,
                         ::testing::Values(ListCase{0, 3}, ListCase{2, 3}, ListCase{0, 0}, ListCase{2, 0}));

// The label and the four names are padded to sixteen characters in the echo as well, and the two
// numbers are right-aligned in seven columns.
TEST_F(BinaryRecords, ListHeaderEcho) {
  test::ScreenCapture cap;
  io_write_budget_list_header(3, 12, "        GWF", "GWF_1", "GWF-GWF_1", "GWF_2", "GWF-GWF_1", unit, 0, {}, 1, 1, 1, 0,
                              6, 1.0, 1.0, 1.0);
  EXPECT_EQ(cap.lines(), (std::vector<std::string>{
                             " UBDSV06 SAVING         GWF      IN MODEL GWF_1            PACKAGE GWF-GWF_1       "
                             "CONNECTED TO MODEL GWF_2            PACKAGE GWF-GWF_1        ON UNIT   1000 AT TIME STEP"
                             "      3, STRESS PERIOD     12"}));
}

// Two auxiliary columns are announced but one name and one value are given. The gaps are filled
// with blanks and zero, so the header keeps its 168 bytes and the entry its 32.
TEST_F(BinaryRecords, MissingAuxiliaryNamesAndValuesAreBlankAndZero) {
  const std::vector<std::string> one{"A"};
  io_write_budget_list_header(1, 1, "X", "M", "P", "M", "P", unit, 2, one, 1, 1, 1, 1, 0, 1, 1, 1);
  io_write_budget_list_entry(unit, 1, 1, 5.0, 2, std::vector<double>{9.0});
  const Image im = image();
  ASSERT_EQ(im.b.size(), 168u + 32u);
  EXPECT_EQ(im.b.substr(132, 32), "A" + std::string(31, ' '));
  EXPECT_EQ(im.f64(168 + 16), 9.0);
  EXPECT_EQ(im.f64(168 + 24), 0.0);
}

TEST_F(BinaryRecords, AuxiliaryListRecord) {
  test::ScreenCapture cap;
  const std::vector<std::string> names{"TEMP"};
  io_write_budget_aux_header(2, 5, "      RECHARGE", 1, names, unit, 4, 3, 2, 2, 6, 0.5, 1.0, 9.0);
  io_write_budget_cell_entry(unit, 17, 1.25, 1, std::vector<double>{20.0});
  const std::vector<double> row{1.0, 2.0, 3.0, 4.0};
  // The last argument is a 1-based column in the row, so 3 picks the value 3.0.
  io_write_budget_cell_entry_from_row(unit, 18, -1.0, row, 4, 1, 3);
  io_write_budget_cell_entry_from_row(unit, 19, -2.0, row, 4, 1, 5);  // past the row: 0
  const Image im = image();
  // This header has no model and package names, so it is 64 + 4 + 16 + 4 = 88 bytes. An entry has
  // a single integer and takes 4 + 8 + 8 = 20 bytes.
  const std::size_t header = 64 + 4 + 16 + 4;
  ASSERT_EQ(im.b.size(), header + 3 * 20);
  EXPECT_EQ(im.i32(32), -2);
  EXPECT_EQ(im.i32(36), 5);
  EXPECT_EQ(im.i32(64), 2);  // NDAT
  EXPECT_EQ(im.text(68), "TEMP            ");
  // The entry count is written as the caller gave it, here 2, although three entries follow. The
  // file size above counts the entries really written.
  EXPECT_EQ(im.i32(84), 2);  // NLIST
  EXPECT_EQ(im.i32(header), 17);
  EXPECT_EQ(im.f64(header + 4), 1.25);
  EXPECT_EQ(im.f64(header + 12), 20.0);
  EXPECT_EQ(im.i32(header + 20), 18);
  EXPECT_EQ(im.f64(header + 32), 3.0);
  EXPECT_EQ(im.f64(header + 52), 0.0);
  EXPECT_EQ(cap.lines(),
            (std::vector<std::string>{
                " UBDSV4 SAVING       RECHARGE   ON UNIT   1000 AT TIME STEP      2, STRESS PERIOD      5"}));
}

// The step has eight digits for a field of seven, so the field is filled with asterisks and no
// blank is left before it; the record is still announced.
TEST_F(BinaryRecords, EchoNumbersOverflowTheirColumns) {
  test::ScreenCapture cap;
  io_write_budget_array(12345678, -3, "A", unit, {}, 0, 0, 0, 6, 0, 0, 0);
  EXPECT_EQ(cap.lines(),
            (std::vector<std::string>{
                " UBDSV1 SAVING A                ON UNIT   1000 AT TIME STEP*******, STRESS PERIOD     -3"}));
}

}  // namespace
}  // namespace qv
