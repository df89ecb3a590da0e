/*
 * Checks the readers that fill integer and real arrays from a control record and the values it
 * points to: a constant, lines of the same file, or a text or binary file opened for the purpose.
 * The tests read into views of plain vectors, then look at the values, at elements next to the
 * target that must stay untouched, and at the line where the input goes on. That last point is a
 * rule of its own, since the next reader or the block parser continues on the same unit. Failure
 * tables check that bad data stop the run with the array and the file named. The final test joins
 * the readers with the block parser and registered arrays.
 */
#include "utilities/array_readers.hpp"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "reader_fixture.hpp"
#include "utilities/block_parser.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/unit_table.hpp"

namespace qv {
namespace {

using test::Bytes;
using test::IN;

class ArrayReadersTest : public test::ReaderTest {
 protected:
  // Storage standing in for registered arrays; the readers see it through views.
  std::vector<double> d = std::vector<double>(40, -9.0);
  // -9 marks an element that was not written. Both vectors are longer than the views taken from
  // them, so a write past a view lands in storage the test can inspect.
  std::vector<int> iv = std::vector<int>(40, -9);
  // A view of the first n elements, whose length is what the readers check a request against.
  Array1<double> d1(int n) { return Array1<double>(d.data(), n); }
  Array1<int> i1(int n) { return Array1<int>(iv.data(), n); }
  std::vector<double> dvals(int n) const { return {d.begin(), d.begin() + n}; }
  std::vector<int> ivals(int n) const { return {iv.begin(), iv.begin() + n}; }
  // The unit a file of this name is open on, 0 when it is closed.
  static bool is_open(const std::string& name) { return unit_find_by_name(name) != 0; }
};

// Blanks, tabs, commas and line ends separate values alike, and a flat array runs over lines until
// its count is reached. The tenth value is in the middle of the second line; the 11 and 12 behind
// it are dropped, and d[10] keeps its mark.
TEST_F(ArrayReadersTest, FlatInternalValuesRunOverLines) {
  open_in("INTERNAL\n 1 2 3 4\n5,6 7\t8 9 10 11 12\nnext\n");
  read_array_dbl1d(IN, d1(10), "ARR", 1, 10, LST, 0);
  EXPECT_EQ(dvals(10), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(d[10], -9.0);
  // The rest of the line of the last value is skipped.
  EXPECT_EQ(next_line(), "next");
}

struct FreeCase {
  const char* values;
  std::vector<double> want;  // of 6 values; -9 stands for an element left unchanged
};
class FreeFormat : public ArrayReadersTest, public ::testing::WithParamInterface<FreeCase> {};
// The listing unit is 0, which switches off the messages. Besides the values, the reader must stop
// on the line after the one that gave the last value.
TEST_P(FreeFormat, Reads) {
  open_in(std::string("INTERNAL\n") + GetParam().values + "\nnext\n");
  read_array_dbl1d(IN, d1(6), "ARR", 1, 6, 0, 0);
  EXPECT_EQ(dvals(6), GetParam().want);
  EXPECT_EQ(next_line(), "next");
  EXPECT_TRUE(errors().empty());
}
// Values follow Fortran list-directed input. A repeat count fills several elements, and a surplus
// is dropped: "1 2*  4*7" sets element 1, skips 2 and 3, and uses three of the four sevens. Two
// commas in a row, a leading comma or "2*" without a value leave elements unchanged. A slash ends
// the input, so "1 2 / 9 9 9" sets two elements. Blank lines are passed over, and D is taken as an
// exponent letter.
INSTANTIATE_TEST_SUITE_P(Cases, FreeFormat,
                         ::testing::Values(FreeCase{"3*1.5 2 1.0d1 -2.5E+3", {1.5, 1.5, 1.5, 2, 10, -2500}},
                                           FreeCase{"1,,3 , ,5 6", {1, -9, 3, -9, 5, 6}},
                                           FreeCase{",2 3 4 5 6", {-9, 2, 3, 4, 5, 6}},
                                           FreeCase{"1 2*  4*7", {1, -9, -9, 7, 7, 7}},
                                           FreeCase{"1 2 / 9 9 9", {1, 2, -9, -9, -9, -9}},
                                           FreeCase{"1\n\n2\n3 4\n5\n6 7 8", {1, 2, 3, 4, 5, 6}},
                                           FreeCase{"10*0.5", {0.5, 0.5, 0.5, 0.5, 0.5, 0.5}},
                                           FreeCase{".5 5. +1 -0 1e-5 1.D-2", {0.5, 5, 1, 0, 1e-5, 0.01}}));

TEST_F(ArrayReadersTest, RowsStartOnNewLinesAndSkipExtraValues) {
  // A two-dimensional array begins a new line for each row. Row 1 takes five of its seven values
  // and drops both 99s; row 2 runs over two lines, 6 7 8 and 9 10, and drops the 88. Read as a
  // flat array, the first 99 would have become element 6.
  open_in("INTERNAL FACTOR 10\n1 2 3 4 5 99 99\n6 7 8\n9 10 88\nnext\n");
  Array2<double> a(d.data(), 5, 2);
  read_array_dbl2d(IN, a, "TOP", 3, 5, 2, 0, 0);
  EXPECT_EQ(dvals(10), (std::vector<double>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  // Indices count from 1 with the column first, so column 1 of row 2 is the sixth stored value, 6
  // * 10 = 60.
  EXPECT_EQ(a(1, 2), 60.0);
  EXPECT_EQ(next_line(), "next");
}

// Each layer has its own control record and may take its values from a different place. Layer 2 is
// 1 to 4 times 2, and layer 3 is 7 to 10 times 0.5, which gives 3.5 to 5. The file of layer 3 must
// be closed again, and reading must go on in the main file behind its OPEN/CLOSE line.
TEST_F(ArrayReadersTest, LayeredMixesTheForms) {
  dir.write("sub dir/l3.txt", "7 8\n9 10\n");
  open_in(
      "CONSTANT 1.5\n"
      "INTERNAL FACTOR 2 IPRN -1\n"
      "1 2\n"
      "3 4\n"
      "OPEN/CLOSE 'sub dir/l3.txt' FACTOR 0.5\n"
      "next\n");
  Array3<double> a(d.data(), 2, 2, 3);
  read_array_dbl3d(IN, a, "BOTM", 3, 2, 2, 3, LST, 1, 3);
  EXPECT_EQ(dvals(12), (std::vector<double>{1.5, 1.5, 1.5, 1.5, 2, 4, 6, 8, 3.5, 4, 4.5, 5}));
  EXPECT_FALSE(is_open("sub dir/l3.txt"));
  EXPECT_EQ(next_line(), "next");
  const auto lst = listing();
  ASSERT_GE(lst.size(), 2u);
  EXPECT_EQ(lst[0], "");
  EXPECT_EQ(lst[1], " BOTM =   1.500000     FOR LAYER 1");
}

// The array is flat, so the reader works out where a layer starts from the layer size of 3 * 1
// cells: layer 2 fills elements 4 to 6 and layer 3 elements 7 to 9.
TEST_F(ArrayReadersTest, LayeredIntegersOnFlatStorage) {
  open_in("INTERNAL\n1 2 3\nCONSTANT 4\nINTERNAL\n5 6 7\n");
  read_array_int_layered(IN, i1(9), "IDOMAIN", 2, 3, 1, 3, 9, 0, 1, 3);
  EXPECT_EQ(ivals(9), (std::vector<int>{1, 2, 3, 4, 4, 4, 5, 6, 7}));
}

// Layers 0 to 0 mean one control record for the whole request, and the message then has no layer
// number. The fifth element lies outside the view and keeps its mark.
TEST_F(ArrayReadersTest, LayerZeroReadsOneLayerAndNoLayerBeyondTheLast) {
  open_in("CONSTANT 3\nCONSTANT 4\n");
  read_array_int_layered(IN, i1(4), "IDOMAIN", 1, 4, 1, 1, 4, LST, 0, 0);
  EXPECT_EQ(ivals(5), (std::vector<int>{3, 3, 3, 3, -9}));
  // layer2 < layer1 reads nothing, not even a control record.
  Array3<int> a(iv.data(), 4, 1, 1);
  read_array_int3d(IN, a, "IDOMAIN", 1, 4, 1, 1, LST, 2, 1);
  EXPECT_EQ(next_line(), "CONSTANT 4");
  EXPECT_EQ(listing(), (std::vector<std::string>{"", " IDOMAIN = 3"}));
}

// A constant is announced by a blank line and one line with the name, whose leading blanks are
// kept. Reals switch to exponent form when they are large or small, as 1.0E8 and -0.01 do here;
// integers are written as they are. The layer is named when its argument is above 0.
TEST_F(ArrayReadersTest, ConstantMessages) {
  open_in("CONSTANT 2.5\nCONSTANT 1.0E8\nCONSTANT 0\nCONSTANT -0.01\nCONSTANT 5\n");
  read_array_dbl1d(IN, d1(3), "                    DELR", 3, 3, LST, 0);
  read_array_dbl_whole(IN, d1(3), "A", 3, 3, LST);
  read_array_dbl1d(IN, d1(3), "B", 3, 3, LST, 0);
  read_array_dbl1d(IN, d1(3), "C", 3, 3, LST, 2);
  read_array_int1d(IN, i1(2), "  ID", 3, 2, LST, 4);
  EXPECT_EQ(listing(), (std::vector<std::string>{"", "                     DELR =   2.500000    ", "",
                                                 " A =  0.1000000E+09", "", " B =   0.000000    ", "",
                                                 " C = -0.1000000E-01 FOR LAYER 2", "", "   ID = 5 FOR LAYER 4"}));
  EXPECT_EQ(ivals(3), (std::vector<int>{5, 5, -9}));
}

// A flat array may be spread over several binary records. The first announces 3 * 2 = 6 values,
// which leaves 6 of the 12 for the second, 6 * 1. Both headers are echoed, and the factor 2
// applies to the values of both records.
TEST_F(ArrayReadersTest, BinaryFlatArrayInTwoRecords) {
  Bytes b;
  b.header(1, 1, 0.0, 1.0, "HEAD", 3, 2, 1);
  for (int k = 1; k <= 6; ++k) b.f64(k);
  b.header(1, 1, 0.0, 1.0, "HEAD", 6, 1, 1);
  for (int k = 7; k <= 12; ++k) b.f64(k);
  write_binary("a.bin", b);
  open_in("OPEN/CLOSE a.bin FACTOR 2 (BINARY)\n");
  read_array_dbl1d(IN, d1(12), "ARR", 1, 12, LST, 0);
  EXPECT_EQ(dvals(12), (std::vector<double>{2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24}));
  EXPECT_FALSE(is_open("a.bin"));
  int headers = 0;
  for (const auto& l : listing()) headers += l == " HEADER FROM BINARY FILE HAS FOLLOWING ENTRIES";
  EXPECT_EQ(headers, 2);
}

// In layered reading the sizes in the header do not decide how much is read: 99 by 99 and 1 by 1
// are both accepted for a layer of 2 * 2 cells, and 4 values are taken. The factor belongs to its
// own control record, so layer 1 stays as stored and layer 2 is multiplied by 3.
TEST_F(ArrayReadersTest, BinaryLayeredNeedsOneHeaderPerLayer) {
  Bytes b1, b2;
  b1.header(1, 1, 0, 0, "L1", 99, 99, 1).i32(1).i32(2).i32(3).i32(4);
  b2.header(1, 1, 0, 0, "L2", 1, 1, 2).i32(-5).i32(6).i32(7).i32(8);
  write_binary("l1.bin", b1);
  write_binary("l2.bin", b2);
  open_in("OPEN/CLOSE l1.bin (BINARY)\nOPEN/CLOSE l2.bin FACTOR 3 (BINARY)\n");
  Array3<int> a(iv.data(), 2, 2, 2);
  read_array_int3d(IN, a, "ICELLTYPE", 3, 2, 2, 2, 0, 1, 2);
  EXPECT_EQ(ivals(8), (std::vector<int>{1, 2, 3, 4, -15, 18, 21, 24}));
}

struct ReadFailure {
  const char* input;
  const char* file;  // named by the unit error
  const char* why;   // start of the failure description
};
class ArrayReadFailures : public ArrayReadersTest, public ::testing::WithParamInterface<ReadFailure> {};
// big.bin announces and holds 5 values for an array of 4, short.bin announces 4 but holds 3, and
// bad.txt has a word among its numbers. Just two errors are expected, the array's name and then
// the cause, and the unit error must name the file that holds the data and not the one with the
// control record.
TEST_P(ArrayReadFailures, StopNamingTheArrayAndTheFile) {
  const auto& c = GetParam();
  Bytes big;
  big.header(1, 1, 0, 0, "X", 5, 1, 1);
  for (int k = 0; k < 5; ++k) big.i32(k);
  write_binary("big.bin", big);
  write_binary("short.bin", Bytes().header(1, 1, 0, 0, "X", 4, 1, 1).i32(1).i32(2).i32(3));
  dir.write("bad.txt", "1 2 x 4\n");
  open_in(c.input, "grid.dis");
  EXPECT_EQ(stop_status([&] { read_array_int1d(IN, i1(4), "                 IDOMAIN", 1, 4, 0, 0); }), 2);
  const auto e = errors();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0], "Error reading data for array: IDOMAIN");
  // Compares the start of the message, since the table gives some causes without their endings.
  EXPECT_EQ(e[1].substr(0, std::string(c.why).size()), c.why) << e[1];
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of(c.file)});
  // Nothing was written past the array.
  EXPECT_EQ(iv[4], -9);
}
// A comment line is not skipped once values are being read, so "#" fails as a value. Integers must
// fit 32 bits, before and after the factor: 2 * 1000000 does, 3000 * 1000000 = 3,000,000,000 is
// above 2,147,483,647. A repeat count of 0 is refused. A flat array takes a binary record whole or
// not at all, so 5 announced values for 4 open places stop the run.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrayReadFailures,
    ::testing::Values(ReadFailure{"INTERNAL\n1 2 1.5 4\n", "grid.dis", "Could not read \"1.5\" as an integer"},
                      ReadFailure{"INTERNAL\n1 2\n# comment\n3 4\n", "grid.dis", "Could not read \"#\""},
                      ReadFailure{"INTERNAL\n1 2\n", "grid.dis", "End of file reached after 2 of 4 values."},
                      ReadFailure{"INTERNAL\n1 2 0*3 4\n", "grid.dis", "Invalid repeat count"},
                      ReadFailure{"INTERNAL\n99999999999 1 2 3\n", "grid.dis", "Could not read \"99999999999\""},
                      ReadFailure{"INTERNAL FACTOR 1000000\n1 2 3000 4\n", "grid.dis", "Value 3000 times FACTOR"},
                      ReadFailure{"OPEN/CLOSE bad.txt\n", "bad.txt", "Could not read \"x\""},
                      ReadFailure{"OPEN/CLOSE big.bin (BINARY)\n", "big.bin",
                                  "Binary record header announces 5 values, but 4 of the 4"},
                      ReadFailure{"OPEN/CLOSE short.bin (BINARY)\n", "short.bin", "End of file or read failure"}));

struct RealFailure {
  const char* name;
  const char* input;
  const char* file;
  const char* why;
};
class RealArrayReadFailures : public ArrayReadersTest, public ::testing::WithParamInterface<RealFailure> {};
TEST_P(RealArrayReadFailures, StopBeforeAValueBeyondTheRealsReachesTheRun) {
  const auto& c = GetParam();
  // Both files are written for each case, and the case's control record picks one or neither. The
  // bad value stands third between good ones, so the message must give the right position.
  for (const auto& [name, bad] : {std::pair<const char*, double>{"nan.bin", std::nan("")},
                                  {"inf.bin", -std::numeric_limits<double>::infinity()}}) {
    Bytes b;
    b.header(1, 1, 0.0, 1.0, "HEAD", 4, 1, 1).f64(1.0).f64(2.0).f64(bad).f64(4.0);
    write_binary(name, b);
  }
  open_in(c.input, "grid.dis");
  EXPECT_EQ(stop_status([&] { read_array_dbl1d(IN, d1(4), "                       K", 1, 4, 0, 0); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"Error reading data for array: K", c.why}));
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of(c.file)});
}
// The factor case has finite numbers on both sides, but 3e10 * 1e300 = 3e310 is beyond the largest
// double, about 1.8e308, so the product has to be checked as well as the input. The name of a case
// becomes part of the test's name, so it is made of letters alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, RealArrayReadFailures,
    ::testing::Values(RealFailure{"NanInBinary", "OPEN/CLOSE nan.bin (BINARY)\n", "nan.bin",
                                  "Value 3 of 4 in the binary record is not a finite number."},
                      RealFailure{"InfinityInBinary", "OPEN/CLOSE inf.bin (BINARY)\n", "inf.bin",
                                  "Value 3 of 4 in the binary record is not a finite number."},
                      RealFailure{"FactorBeyondTheReals", "INTERNAL FACTOR 1e300\n1 2 3e10 4\n", "grid.dis",
                                  "Value 3E+10 times FACTOR 1E+300 is beyond the range of reals."}),
    [](const auto& info) { return std::string(info.param.name); });

// A count larger than the view is a caller's mistake and ends the run. The views cover 4 of the 40
// elements, so the fifth is real storage, and its mark shows that nothing was written past the
// view.
TEST_F(ArrayReadersTest, RequestBeyondTheStorageIsAProgramError) {
  open_in("CONSTANT 1\n");
  EXPECT_EQ(stop_status([&] { read_array_int1d(IN, i1(4), "IDOMAIN", 1, 5, 0, 0); }), 2);
  EXPECT_EQ(iv[4], -9);
  Array3<double> a(d.data(), 2, 2, 1);
  EXPECT_EQ(stop_status([&] { read_array_dbl3d(IN, a, "BOTM", 3, 2, 2, 2, 0, 1, 2); }), 2);
  EXPECT_EQ(d[4], -9.0);
}

// Arrays of a GRIDDATA block read through the parser's unit into registered arrays: the parser
// goes on with the line after each array, also when the block comes from an OPEN/CLOSE file.
TEST_F(ArrayReadersTest, GriddataBlockIntoRegisteredArrays) {
  // The data are nested: model.dis opens grid.txt for the block, and grid.txt opens b.txt for the
  // second layer of botm. The path of b.txt is written from the working folder, not from the
  // folder of grid.txt. Keywords are in lower case and indented, which both the parser and the
  // readers must accept.
  dir.write("sub dir/grid.txt",
            "  delr\n"
            "    constant 10\n"
            "  top\n"
            "    internal factor 2\n"
            "      1 2 3\n"
            "      4 5 6\n"
            "  botm layered\n"
            "    constant -1\n"
            "    open/close 'sub dir/b.txt' iprn -1\n");
  dir.write("sub dir/b.txt", "-7 -8 -9\n-10 -11 -12\n");
  open_in("BEGIN GRIDDATA\n  OPEN/CLOSE 'sub dir/grid.txt'\nEND GRIDDATA\n", "model.dis");
  const std::string path = create_mem_path("DIS");
  Array1<double> delr, top, botm;
  // The sizes belong to a grid of 3 columns, 2 rows and 2 layers: 3 column widths, 3 * 2 = 6 tops
  // and 3 * 2 * 2 = 12 bottoms.
  mem_allocate(delr, 3, "DELR", path);
  mem_allocate(top, 6, "TOP", path);
  mem_allocate(botm, 12, "BOTM", path);
  BlockParserType parser;
  parser.parser_initialize(IN, 0);
  bool found = false, endofblock = false;
  int ierr = 0;
  parser.parser_get_block("GRIDDATA", found, ierr, true);
  ASSERT_TRUE(found);
  std::vector<std::string> names;
  for (;;) {
    // The parser takes the line with the array's name, and a reader then takes the control record
    // and the values below it from the same unit. If a reader left a value line behind, the parser
    // would return it as the next name and the list of names would differ.
    parser.parser_get_next_line(endofblock);
    if (endofblock) break;
    std::string key;
    parser.parser_get_string_caps(key);
    names.push_back(key);
    if (key == "DELR") {
      // The unit is asked of the parser for each array, because inside the block the data come
      // from grid.txt and not from IN.
      read_array_dbl1d(parser.parser_get_unit(), delr, "DELR", 3, 3, 0, 0);
    } else if (key == "TOP") {
      // Layers 0 to 0 read the top as a single layer under one control record, its two rows on a
      // line each.
      read_array_dbl_layered(parser.parser_get_unit(), top, "TOP", 3, 3, 2, 1, 6, 0, 0, 0);
    } else if (key == "BOTM") {
      // Layers 1 to 2 expect two control records: the constant -1 fills elements 1 to 6, and b.txt
      // gives elements 7 to 12.
      read_array_dbl_layered(parser.parser_get_unit(), botm, "BOTM", 3, 3, 2, 2, 12, 0, 1, 2);
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"DELR", "TOP", "BOTM"}));
  EXPECT_EQ(std::vector<double>(delr.begin(), delr.end()), (std::vector<double>{10, 10, 10}));
  EXPECT_EQ(std::vector<double>(top.begin(), top.end()), (std::vector<double>{2, 4, 6, 8, 10, 12}));
  EXPECT_EQ(std::vector<double>(botm.begin(), botm.end()),
            (std::vector<double>{-1, -1, -1, -1, -1, -1, -7, -8, -9, -10, -11, -12}));
  EXPECT_TRUE(errors().empty());
  parser.parser_clear();
}

}  // namespace
}  // namespace qv
