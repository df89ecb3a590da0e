/*
 * Compares the binary file of a structured grid byte for byte with one assembled separately from
 * plain values. read_dis makes the grid from text and dis_ar, given the cell types, writes the
 * file. ExpectedDisGrb::bytes lays down four header records, sixteen definition lines and then the
 * data in the order of those definitions, so an item out of place shows up as a difference.
 * Further tests cover the padding of text records, the option that turns the file off and a very
 * long path.
 */
#include "discretization/grb_writer.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include "dis_fixture.hpp"
#include "utilities/reader_fixture.hpp"

namespace qv {
namespace {

using test::dis_file;

// The text is padded or cut to width - 1 bytes and the line feed takes the last one. It repeats
// the record rule without calling GrbWriter, so the expected bytes do not depend on the code under
// test.
std::string rec(const std::string& text, std::size_t width) {
  std::string r = text;
  r.resize(width - 1, ' ');
  return r + "\n";
}

// The expected file of a structured grid, built item by item from the values it must hold.
struct ExpectedDisGrb {
  // nja is written as given and must equal the length of ja.
  int nlay, nrow, ncol, nja;
  // The definition lines repeat these reals as text in a 24-column field. The fields are given
  // apart from the numbers below, so a case has to keep the two in agreement.
  std::string xorigin_field, yorigin_field, angrot_field;
  double xorigin, yorigin, angrot;
  std::vector<double> delr, delc, top, botm;
  // All four are sized by user cells and their connections, removed cells included: ia has one
  // more element than there are cells.
  std::vector<int> ia, ja, idomain, icelltype;

  std::string bytes() const {
    const int ncells = nlay * nrow * ncol;
    auto n = [](std::size_t v) { return std::to_string(v); };
    std::string s = rec("GRID DIS", 50) + rec("VERSION 1", 50) + rec("NTXT 16", 50) + rec("LENTXT 100", 50);
    // A scalar shows its value behind "#", an array its length. The order here fixes the order of
    // the data.
    for (const std::string& d :
         {"NCELLS INTEGER NDIM 0 # " + std::to_string(ncells), "NLAY INTEGER NDIM 0 # " + std::to_string(nlay),
          "NROW INTEGER NDIM 0 # " + std::to_string(nrow), "NCOL INTEGER NDIM 0 # " + std::to_string(ncol),
          "NJA INTEGER NDIM 0 # " + std::to_string(nja), "XORIGIN DOUBLE NDIM 0 # " + xorigin_field,
          "YORIGIN DOUBLE NDIM 0 # " + yorigin_field, "ANGROT DOUBLE NDIM 0 # " + angrot_field,
          "DELR DOUBLE NDIM 1 " + n(delr.size()), "DELC DOUBLE NDIM 1 " + n(delc.size()),
          "TOP DOUBLE NDIM 1 " + n(top.size()), "BOTM DOUBLE NDIM 1 " + n(botm.size()),
          "IA INTEGER NDIM 1 " + n(ia.size()), "JA INTEGER NDIM 1 " + n(ja.size()),
          "IDOMAIN INTEGER NDIM 1 " + n(idomain.size()), "ICELLTYPE INTEGER NDIM 1 " + n(icelltype.size())})
      s += rec(d, 100);
    test::Bytes b;
    // Scalars come first as in the definitions: five 4-byte integers and then three 8-byte reals.
    b.i32(ncells).i32(nlay).i32(nrow).i32(ncol).i32(nja).f64(xorigin).f64(yorigin).f64(angrot);
    for (const auto* v : {&delr, &delc, &top, &botm})
      for (double x : *v) b.f64(x);
    for (const auto* v : {&ia, &ja, &idomain, &icelltype})
      for (int x : *v) b.i32(x);
    return s + b.str();
  }
};

const std::string kZero = "    0.00000000000000    ";

class GrbTest : public test::DisFixture {};

TEST(GrbWriter, TextRecordsArePaddedAndEndInALineFeed) {
  // 9 characters, 40 blanks and the line feed make 50 bytes.
  EXPECT_EQ(GrbWriter::text_record("VERSION 1", 50), std::string("VERSION 1") + std::string(40, ' ') + "\n");
  // A text that would reach the last byte still ends in a line feed.
  EXPECT_EQ(GrbWriter::text_record(std::string(60, 'x'), 50), std::string(49, 'x') + "\n");
}

// The size adds up as 4 * 50 + 16 * 100 = 1800 bytes of text, 20 + 24 for the scalars, 4 * 8 for
// the real arrays and 5 * 4 for the integer arrays, where IA has two elements: 1896.
TEST_F(GrbTest, OneCellGridWritesExactly1896Bytes) {
  read_dis(dis_file(1, 1, 1,
                    "  DELR\n CONSTANT 2.0\n  DELC\n CONSTANT 3.0\n  TOP\n CONSTANT 1.0\n  BOTM\n CONSTANT -4.0\n",
                    "  XORIGIN 1000.0\n"));
  std::vector<int> ict = {1};
  dis->dis_ar(Array1<int>(ict.data(), 1));
  const std::string file = dir.read("model.dis.grb");
  ASSERT_EQ(file.size(), 1896u);
  ExpectedDisGrb e{
      1,      1,   1,   1,  "    1000.00000000000    ", kZero, kZero, 1000.0, 0.0, 0.0, {2.0}, {3.0}, {1.0}, {-4.0},
      {1, 2}, {1}, {1}, {1}};
  EXPECT_EQ(file, e.bytes());
  // XORIGIN is the sixth definition, so its line starts after the 200 header bytes and five lines
  // of 100.
  EXPECT_EQ(file.substr(200 + 5 * 100, 100), rec("XORIGIN DOUBLE NDIM 0 #     1000.00000000000", 100));
  const auto lst = listing_from("    BINARY GRID INFORMATION WILL BE WRITTEN TO:");
  ASSERT_GE(lst.size(), 3u);
  EXPECT_EQ(lst[1], "      UNIT NUMBER: 1001");
  EXPECT_EQ(lst[2], "      FILE NAME: model.dis.grb");
}

TEST_F(GrbTest, RemovedCellsKeepTheirUserArraysAndHaveEmptyRows) {
  read_dis(dis_file(3, 1, 1,
                    "  DELR\n CONSTANT 2.0\n  DELC\n CONSTANT 3.0\n  TOP\n CONSTANT 9.0\n  BOTM\n INTERNAL\n 6 3 0\n"
                    "  IDOMAIN\n INTERNAL\n 1 -1 1\n"));
  std::vector<int> ict = {1, 0};  // cell types of the two reduced cells
  // A type other than 0 for the second reduced cell, so its value cannot be mistaken for the 0
  // that fills the pass-through cell.
  ict[1] = 4;
  dis->dis_ar(Array1<int>(ict.data(), 2));
  // Cell 2 has an empty row, since IA repeats 3. Cells 1 and 3 connect through it, and JA names
  // them by user number: the second reduced node appears as 3. BOTM and IDOMAIN keep the values of
  // cell 2.
  ExpectedDisGrb e{3,   1,     1,     4,     kZero,     kZero,        kZero,        0.0,        0.0,
                   0.0, {2.0}, {3.0}, {9.0}, {6, 3, 0}, {1, 3, 3, 5}, {1, 3, 3, 1}, {1, -1, 1}, {1, 0, 4}};
  EXPECT_EQ(dir.read("model.dis.grb"), e.bytes());
}

TEST_F(GrbTest, NoGrbWritesNoFileAndNoMessage) {
  read_dis(dis_file(1, 1, 1, "  DELR\n CONSTANT 1\n  DELC\n CONSTANT 1\n  TOP\n CONSTANT 1\n  BOTM\n CONSTANT 0\n",
                    "  NOGRB\n"));
  std::vector<int> ict = {0};
  dis->dis_ar(Array1<int>(ict.data(), 1));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "model.dis.grb"));
  const auto lst = listing();
  // The whole listing is searched, so the message may not turn up anywhere.
  EXPECT_EQ(std::find(lst.begin(), lst.end(), "    BINARY GRID INFORMATION WILL BE WRITTEN TO:"), lst.end());
}

TEST_F(GrbTest, LongFileNameIsNotCut) {
  // The path has 150 + 1 + 150 + 1 + 9 = 311 characters. It is split over two folders because
  // common file systems limit a single name to 255.
  const std::string name = std::string(150, 'd') + "/" + std::string(150, 'e') + "/model.dis";
  read_dis(dis_file(1, 1, 1, "  DELR\n CONSTANT 1\n  DELC\n CONSTANT 1\n  TOP\n CONSTANT 1\n  BOTM\n CONSTANT 0\n"),
           name);
  std::vector<int> ict = {0};
  dis->dis_ar(Array1<int>(ict.data(), 1));
  // The path is not part of the contents, so the size is that of the other one-cell grid.
  EXPECT_EQ(std::filesystem::file_size(dir.path() / (name + ".grb")), 1896u);
  const auto lst = listing_from("    BINARY GRID INFORMATION WILL BE WRITTEN TO:");
  ASSERT_GE(lst.size(), 3u);
  EXPECT_EQ(lst[2], "      FILE NAME: " + name + ".grb");
}

}  // namespace
}  // namespace qv
