/*
 * Checks the reader of boundary lists, which turns rows of cell id, values, auxiliary values and
 * an optional name into node numbers and arrays owned by the caller. Rows come from the open input
 * unit, from a text file named by OPEN/CLOSE, or from a binary file. Numbers land in ListStorage,
 * while words standing in for values are kept in the reader with their row and column. Grid errors
 * are gathered over the whole list before the run stops, and an END line is left unread for the
 * block parser. The last tests check the echo table and reading together with the parser.
 */
#include "utilities/list_reader.hpp"

#include <cmath>
#include <vector>

#include "reader_fixture.hpp"
#include "utilities/block_parser.hpp"
#include "utilities/print_formats.hpp"
#include "utilities/unit_table.hpp"

namespace qv {
namespace {

using test::Bytes;
using test::IN;

// Caller storage of a list: up to `maxbound` rows of `ncol` values and `naux` auxiliary values.
struct ListStorage {
  ListStorage(std::vector<int> shape_in, int ncol_in, int naux_in, int maxbound_in)
      : shape(std::move(shape_in)), ncol(ncol_in), naux(naux_in), maxbound(maxbound_in) {
    // The fillings -99 and "?" are not produced by the test data, so they show which rows the
    // reader left alone.
    nodes.assign(static_cast<std::size_t>(maxbound), -99);
    bnd.assign(static_cast<std::size_t>(ncol * maxbound), -99.0);
    aux.assign(static_cast<std::size_t>(naux * maxbound), -99.0);
    auxnames.assign(static_cast<std::size_t>(naux), "AUX");
    bnames.assign(static_cast<std::size_t>(maxbound), "?");
  }
  std::vector<int> shape;
  int ncol, naux, maxbound;
  std::vector<int> nodes;
  std::vector<double> bnd, aux;
  std::vector<std::string> auxnames, bnames;
  // 1-based access with the value index running fastest: value 2 of row 3 with ncol 2 sits at 1 +
  // 2 * 2 = 5. It must match the ncol by maxbound shape passed in read().
  double b(int j, int i) const { return bnd[static_cast<std::size_t>(j - 1 + ncol * (i - 1))]; }
  double a(int j, int i) const { return aux[static_cast<std::size_t>(j - 1 + naux * (i - 1))]; }

  // nrows goes in as the expected number of rows, with -1 for reading until the list ends, and the
  // reader replaces it by the number read. A nonzero named asks for boundary names.
  int read(ListReaderType& r, int unit, int iout, int nrows, int named) {
    // The arrays are views on the vectors, so results appear in the vectors directly. The vectors
    // must not be resized while the reader works.
    r.lstrd_read_list(unit, iout, nrows, named, Array1<int>(shape.data(), static_cast<int>(shape.size())),
                      Array1<int>(nodes.data(), maxbound), Array2<double>(bnd.data(), ncol, maxbound),
                      Array2<double>(aux.data(), naux, maxbound), Array1<std::string>(auxnames.data(), naux),
                      Array1<std::string>(bnames.data(), maxbound), "  NO. LAYER   ROW   COL   STAGE  COND");
    return nrows;
  }
};

class ListReaderTest : public test::ReaderTest {
 protected:
  ListReaderType rdr;
  // A grid of 2 layers, 3 rows and 4 columns, with 2 values and 1 auxiliary value per entry and
  // room for 10 entries.
  ListStorage grid{{2, 3, 4}, 2, 1, 10};
};

// The cell ids give the nodes 1, (2 - 1) * 12 + (3 - 1) * 4 + 4 = 24 and (2 - 1) * 4 + 3 = 7. Row
// 2 mixes commas, words in place of numbers and a quoted name; row 3 uses a D exponent and has no
// name.
const char* kRows =
    "  1 1 1  10.0  2.5  7.0  well-a\n"
    "  2,3,4  tsname 3.0  aux_ts  'b c'\n"
    "# a comment inside the list\n"
    "  1 2 3  1e1 2d0 3\n";

TEST_F(ListReaderTest, TextRowsUpToEndWithAuxAndBoundnames) {
  open_in(std::string(kRows) + "END PERIOD\n");
  EXPECT_EQ(grid.read(rdr, IN, LST, -1, 1), 3);
  EXPECT_EQ(grid.nodes, (std::vector<int>{1, 24, 7, -99, -99, -99, -99, -99, -99, -99}));
  EXPECT_EQ(grid.b(1, 1), 10.0);
  EXPECT_EQ(grid.b(2, 1), 2.5);
  EXPECT_EQ(grid.a(1, 1), 7.0);
  EXPECT_EQ(grid.b(1, 2), 0.0);  // a time-series name is kept as text
  EXPECT_EQ(grid.b(2, 2), 3.0);
  EXPECT_EQ(grid.a(1, 2), 0.0);
  EXPECT_EQ(grid.b(1, 3), 10.0);
  EXPECT_EQ(grid.b(2, 3), 2.0);
  EXPECT_EQ(grid.a(1, 3), 3.0);
  // Words in value columns and in auxiliary columns are counted apart, and each group numbers its
  // columns from 1. That is why both entries of row 2 have column 1.
  ASSERT_EQ(rdr.ntextvalues, 1);
  EXPECT_EQ(rdr.textvalues[0], "tsname");
  EXPECT_EQ(rdr.textrow[0], 2);
  EXPECT_EQ(rdr.textcol[0], 1);
  ASSERT_EQ(rdr.ntextaux, 1);
  EXPECT_EQ(rdr.textauxvalues[0], "aux_ts");
  EXPECT_EQ(rdr.textauxrow[0], 2);
  EXPECT_EQ(rdr.textauxcol[0], 1);
  EXPECT_EQ(grid.bnames[0], "WELL-A");
  EXPECT_EQ(grid.bnames[1], "B C");
  EXPECT_EQ(grid.bnames[2], "");  // missing name: blank
  EXPECT_EQ(grid.bnames[3], "?");
  // The END line is left for the block parser.
  EXPECT_EQ(next_line(), "END PERIOD");
  EXPECT_TRUE(errors().empty());
}

TEST_F(ListReaderTest, ExpectedCountStopsAfterItsRows) {
  open_in(std::string(kRows) + "END\n");
  // With two rows expected the reader stops without looking for END, so the third row is the next
  // line of data; next_line skips the comment before it.
  EXPECT_EQ(grid.read(rdr, IN, 0, 2, 0), 2);
  EXPECT_EQ(grid.nodes[1], 24);
  EXPECT_EQ(grid.nodes[2], -99);
  EXPECT_EQ(grid.bnames[0], "?");  // no boundary names asked
  EXPECT_EQ(next_line(), "1 2 3  1e1 2d0 3");
}

TEST_F(ListReaderTest, EmptyListAndEndOfFile) {
  open_in("end\n");
  EXPECT_EQ(grid.read(rdr, IN, 0, -1, 0), 0);
  EXPECT_EQ(next_line(), "end");
  ListReaderType r2;
  // The end line was taken by next_line, so this read meets the end of the file at once, which
  // also counts as an empty list.
  EXPECT_EQ(grid.read(r2, IN, 0, -1, 0), 0);
}

TEST_F(ListReaderTest, CellOutsideTheGridStopsAfterTheList) {
  open_in("1 0 1 1.0 2.0 3.0\n3 1 5 1.0 2.0 3.0\n2 3 4 1.0 2.0 3.0\nEND\n", "riv.txt");
  // The run stops only after the last row. The second row has two bad indexes, and both are
  // reported before the line is quoted once.
  EXPECT_EQ(stop_status([&] { grid.read(rdr, IN, 0, -1, 0); }), 2);
  // Each index outside the grid, then the line that holds it.
  EXPECT_EQ(errors(),
            (std::vector<std::string>{
                " Row number in list is outside of the grid 0", "Error occurred reading line: 1 0 1 1.0 2.0 3.0",
                " Layer number in list is outside of the grid 3", " Column number in list is outside of the grid 5",
                "Error occurred reading line: 3 1 5 1.0 2.0 3.0"}));
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("riv.txt")});
  // Reading went on to the end of the list.
  EXPECT_EQ(grid.nodes[0], -1);
  EXPECT_EQ(grid.nodes[1], -1);
  // 2 3 4 is still stored as node 24 after two bad rows, whose nodes are set to -1.
  EXPECT_EQ(grid.nodes[2], 24);
}

// One grid shape, one list row and the expected node or message; the number of entries in shape
// decides how many indexes the cell id has.
struct ShapeCase {
  std::vector<int> shape;
  const char* row;
  int node;
  const char* error;  // "" when none
};
// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test base beside the one in ReaderTest.
class ListShapes : public test::ReaderTest, public ::testing::WithParamInterface<ShapeCase> {};
TEST_P(ListShapes, NodeFromCellId) {
  const auto& c = GetParam();
  open_in(std::string(c.row) + "\nEND\n");
  ListStorage s(c.shape, 1, 0, 2);
  ListReaderType r;
  const int status = stop_status([&] { s.read(r, IN, 0, -1, 0); });
  EXPECT_EQ(s.nodes[0], c.node);
  if (std::string(c.error).empty()) {
    // -1 is the answer of stop_status when the run was not stopped.
    EXPECT_EQ(status, -1);
  } else {
    EXPECT_EQ(status, 2);
    EXPECT_EQ(errors(), (std::vector<std::string>{c.error, "Error occurred reading line: " + std::string(c.row)}));
  }
}
// With 2 layers of 10 cells, "2 1" is node (2 - 1) * 10 + 1 = 11. The cases take the last index
// inside the grid and the first one outside, for two indexes and for one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListShapes,
    ::testing::Values(ShapeCase{{2, 10}, "2 1 5.0", 11, ""}, ShapeCase{{2, 10}, "1 10 5.0", 10, ""},
                      ShapeCase{{2, 10}, "1 11 5.0", -1, " Cell2d number in list is outside of the grid 11"},
                      ShapeCase{{7}, "7 5.0", 7, ""},
                      ShapeCase{{7}, "8 5.0", -1, " Node number in list is outside of the grid 8"},
                      ShapeCase{{7}, "-1 5.0", -1, " Node number in list is outside of the grid -1"}));

TEST_F(ListReaderTest, NonNumericCellIdIsAConversionError) {
  open_in("1 a 1 1.0 2.0 3.0\nEND\n", "riv.txt");
  EXPECT_EQ(stop_status([&] { grid.read(rdr, IN, 0, -1, 0); }), 2);
  ASSERT_FALSE(errors().empty());
  // A word in the cell id is a conversion error of the word parser, not a word kept as text as in
  // a value column.
  EXPECT_EQ(errors()[0], "File unit 1001: Error converting \"a\" to an integer in following line:");
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("riv.txt")});
}

TEST_F(ListReaderTest, TooManyRows) {
  // Room for two entries while the list has three. The third must be refused before it is stored,
  // since the vectors end there.
  ListStorage small({2, 3, 4}, 2, 1, 2);
  open_in(std::string(kRows) + "END\n", "riv.txt");
  EXPECT_EQ(stop_status([&] { small.read(rdr, IN, 0, -1, 0); }), 2);
  EXPECT_EQ(errors(),
            (std::vector<std::string>{
                "***ERROR READING LIST. THE NUMBER OF RECORDS ENCOUNTERED EXCEEDS THE MAXIMUM NUMBER OF RECORDS.  "
                "TRY INCREASING MAXBOUND FOR THIS LIST.  NUMBER OF RECORDS: 3 MAXBOUND: 2",
                "Error occurred reading line: 1 2 3  1e1 2d0 3"}));
}

TEST_F(ListReaderTest, OpenCloseTextFileWithoutEnd) {
  dir.write("sub dir/riv 1.txt", kRows);
  open_in("OPEN/CLOSE 'sub dir/riv 1.txt'\nEND PERIOD\n");
  // The named file has no END line, so its own end closes the list, and the count is still 3. The
  // name is quoted because it contains blanks.
  EXPECT_EQ(grid.read(rdr, IN, LST, -1, 1), 3);
  EXPECT_EQ(grid.nodes[1], 24);
  EXPECT_EQ(grid.bnames[0], "WELL-A");
  EXPECT_EQ(rdr.ntextvalues, 1);
  // The reader closes the unit it opened itself, which leaves 99 free for the next such file.
  EXPECT_FALSE(unit_is_open(99));
  // Reading from the named file does not consume the END line of the main input.
  EXPECT_EQ(next_line(), "END PERIOD");
  // Comments after the first row are skipped without echo.
  EXPECT_EQ(listing(), (std::vector<std::string>{"", " OPENING FILE ON UNIT 99:", " sub dir/riv 1.txt"}));
}

TEST_F(ListReaderTest, MissingOpenCloseFile) {
  open_in("OPEN/CLOSE nothere.txt\nEND\n", "riv.txt");
  EXPECT_EQ(stop_status([&] { grid.read(rdr, IN, LST, -1, 0); }), 2);
  // Both messages are stored before the stop, and the unit error names the file holding the
  // OPEN/CLOSE line, not the missing one.
  EXPECT_EQ(errors(), (std::vector<std::string>{"Specified OPEN/CLOSE file nothere.txt does not exist",
                                                "Specified OPEN/CLOSE file does not exist"}));
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("riv.txt")});
}

// The entries of kRows in binary form: the cell id as integers, then the values and the auxiliary
// value as doubles. The words tsname and aux_ts become 0.0, the number the text reader stores for
// them, so both forms give equal arrays.
Bytes binary_rows() {
  Bytes b;
  b.i32(1).i32(1).i32(1).f64(10.0).f64(2.5).f64(7.0);
  b.i32(2).i32(3).i32(4).f64(0.0).f64(3.0).f64(0.0);
  b.i32(1).i32(2).i32(3).f64(10.0).f64(2.0).f64(3.0);
  return b;
}

TEST_F(ListReaderTest, BinaryListGivesTheSameResultAsText) {
  write_binary("riv.bin", binary_rows());
  open_in("OPEN/CLOSE riv.bin (binary)\nEND PERIOD\n");
  EXPECT_EQ(grid.read(rdr, IN, LST, 3, 0), 3);
  ListStorage text({2, 3, 4}, 2, 1, 10);
  ListReaderType r2;
  dir.write("riv.txt", kRows);
  ASSERT_EQ(unit_open(1002, "riv.txt", "FORMATTED", "SEQUENTIAL", "OLD", "READ"), 0);
  // The same text is read from its own unit, where the end of the file ends the list.
  EXPECT_EQ(text.read(r2, 1002, 0, -1, 0), 3);
  // Whole vectors are compared, so the unused rows must keep their filling in both storages too.
  EXPECT_EQ(grid.nodes, text.nodes);
  EXPECT_EQ(grid.bnd, text.bnd);
  EXPECT_EQ(grid.aux, text.aux);
  EXPECT_EQ(rdr.ntextvalues, 0);
  EXPECT_FALSE(unit_is_open(99));
  EXPECT_EQ(next_line(), "END PERIOD");
  EXPECT_EQ(listing(),
            (std::vector<std::string>{"", " OPENING BINARY FILE ON UNIT 99:", " riv.bin", " TO READ 3 RECORDS."}));
}

TEST_F(ListReaderTest, BinaryListToTheEndOfItsFile) {
  write_binary("riv.bin", binary_rows());
  open_in("OPEN/CLOSE riv.bin (BINARY)\n");
  // Without an expected count the end of the binary file ends the list, which is fine as long as
  // it falls between two rows.
  EXPECT_EQ(grid.read(rdr, IN, 0, -1, 0), 3);
  EXPECT_EQ(grid.nodes[2], 7);
}

TEST_F(ListReaderTest, TruncatedBinaryRowIsAReadError) {
  // The third row loses its tail, so the file ends inside a row. That must be an error and not the
  // normal end of a list.
  write_binary("riv.bin", binary_rows().cut(4));
  open_in("OPEN/CLOSE riv.bin (BINARY)\n");
  EXPECT_EQ(stop_status([&] { grid.read(rdr, IN, 0, -1, 0); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{"ERROR READING LIST FROM FILE:  riv.bin  ON UNIT: 99"});
}

TEST_F(ListReaderTest, BinaryRowsOutsideTheGridAreErrorsAfterTheList) {
  Bytes b = binary_rows();
  b.i32(3).i32(1).i32(1).f64(1).f64(1).f64(1);
  write_binary("riv.bin", b);
  open_in("OPEN/CLOSE riv.bin (BINARY)\n");
  EXPECT_EQ(stop_status([&] { grid.read(rdr, IN, 0, -1, 0); }), 2);
  // A binary row has no text line to quote, so the message gives the record number, here 4 because
  // three good rows come first. The unit error names the binary file and not the main input.
  EXPECT_EQ(errors(), (std::vector<std::string>{" Layer number in list is outside of the grid 3",
                                                "Error occurred reading binary list record 4 of file riv.bin."}));
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("riv.bin")});
  EXPECT_EQ(grid.nodes[3], -1);
}

TEST_F(ListReaderTest, BinaryRowValueThatIsNoFiniteNumberIsAnErrorAfterTheList) {
  Bytes b = binary_rows();
  // NaN can be stored in a binary double although the text form refuses it, so the values of a
  // binary row need a check of their own. It is the second value that is bad, as the message says.
  b.i32(1).i32(1).i32(2).f64(1).f64(std::nan("")).f64(1);
  write_binary("riv.bin", b);
  open_in("OPEN/CLOSE riv.bin (BINARY)\n");
  EXPECT_EQ(stop_status([&] { grid.read(rdr, IN, 0, -1, 0); }), 2);
  EXPECT_EQ(errors(),
            std::vector<std::string>{"Value 2 of binary list record 4 in file riv.bin is not a finite number."});
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("riv.bin")});
}

TEST_F(ListReaderTest, TooManyBinaryRows) {
  ListStorage small({2, 3, 4}, 2, 1, 2);
  write_binary("riv.bin", binary_rows());
  open_in("OPEN/CLOSE riv.bin (BINARY)\n");
  EXPECT_EQ(stop_status([&] { small.read(rdr, IN, 0, -1, 0); }), 2);
  ASSERT_EQ(errors().size(), 1u);
  // The first 38 characters end just after the file name. The rest is searched for separately, so
  // the blanks between the two pieces do not matter.
  EXPECT_EQ(errors()[0].substr(0, 38), "ERROR READING LIST FROM FILE: riv.bin ");
  EXPECT_NE(errors()[0].find(" ON UNIT: 99 THE NUMBER OF RECORDS ENCOUNTERED EXCEEDS THE MAXIMUM NUMBER OF RECORDS."
                             "  TRY INCREASING MAXBOUND FOR THIS LIST.  NUMBER OF RECORDS: 3 MAXBOUND: 2"),
            std::string::npos);
  // The two rows that fit were stored before the third one caused the stop.
  EXPECT_EQ(small.nodes, (std::vector<int>{1, 24}));
}

TEST_F(ListReaderTest, LongNamesAreCutWithAWarningNamingTheFile) {
  const std::string name41(41, 'n');
  open_in("1 1 1 " + name41 + " 2.0 3.0 " + name41 + "\nEND\n", "riv.txt");
  EXPECT_EQ(grid.read(rdr, IN, 0, -1, 1), 1);
  // The boundary name is turned to upper case and cut to 40 characters; the word in the value
  // column is cut the same way but keeps its case.
  EXPECT_EQ(grid.bnames[0], std::string(40, 'N'));
  EXPECT_EQ(rdr.textvalues[0], std::string(40, 'n'));
  // One warning for the word in the value column and one for the boundary name.
  ASSERT_EQ(warnings().size(), 2u);
  EXPECT_NE(warnings()[1].find("Boundary name '" + std::string(41, 'N') + "' is longer than 40 characters"),
            std::string::npos);
  EXPECT_NE(warnings()[1].find("in file 'riv.txt'"), std::string::npos);
}

TEST_F(ListReaderTest, ManyTextEntriesGrowTheTextArrays) {
  std::string text;
  // Each of the 150 rows adds one word, so the text arrays have to grow while earlier words stay
  // in place.
  for (int i = 0; i < 150; ++i) text += "1 1 1 ts" + std::to_string(i) + " 1.0 2.0\n";
  open_in(text);
  ListStorage big({2, 3, 4}, 2, 1, 200);
  EXPECT_EQ(big.read(rdr, IN, 0, -1, 0), 150);
  ASSERT_EQ(rdr.ntextvalues, 150);
  // The arrays may be longer than needed; ntextvalues tells how many entries count.
  EXPECT_GE(rdr.textvalues.size(), 150u);
  EXPECT_EQ(rdr.textvalues[149], "ts149");
  EXPECT_EQ(rdr.textrow[149], 150);
  EXPECT_EQ(rdr.textcol[149], 1);
}

TEST_F(ListReaderTest, ArraysWithoutRoomForEveryRowAreAProgramError) {
  open_in(kRows);
  ListStorage s({2, 3, 4}, 2, 1, 10);
  // Only the node array shrinks, to 5, while the value arrays still hold 10 rows.
  s.nodes.resize(5);
  int nrows = -1;
  EXPECT_EQ(stop_status([&] {
              // Called directly because ListStorage::read would describe the node array with
              // maxbound elements, more than it now has. The extents given here must be the true
              // ones.
              rdr.lstrd_read_list(IN, 0, nrows, 0, Array1<int>(s.shape.data(), 3), Array1<int>(s.nodes.data(), 5),
                                  Array2<double>(s.bnd.data(), 2, 10), Array2<double>(s.aux.data(), 1, 10),
                                  Array1<std::string>(s.auxnames.data(), 1), Array1<std::string>(), "");
            }),
            2);
}

// The echo table: headings cut from the caller's label at fixed widths, the cell id computed back
// from the node, the values, the boundary name left-aligned in 40 characters, the auxiliary
// values headed by their names.
TEST_F(ListReaderTest, EchoTable) {
  open_in(std::string(kRows) + "END\n");
  grid.auxnames[0] = "CONCENTRATION";
  grid.read(rdr, IN, LST, -1, 1);
  // Set after the read so that this label, with its own column widths, is the one the table is cut
  // from.
  rdr.label = "  NO.  LAYER    ROW    COL           STAGE            COND";
  rdr.lstrd_write_list();
  // One cell as the table writes it: kind, width and alignment of its column.
  const auto cell = [](int kind, int width, int align, std::string_view text, int iv, double rv) {
    std::string line;
    int position = 1;
    io_format_value(line, position, width, kind, text, iv, rv, nullptr, align);
    return line;
  };
  const auto head = [&](std::string_view t, int w, int align = ALIGN_CENTER) {
    return cell(CELL_UCTEXT, w, align, t, 0, 0.0);
  };
  const std::string heading = " " + head("NO.", 10) + " " + head("LAYER", 7) + " " + head("ROW", 7) + " " +
                              head("COL", 7) + " " + head("STAGE", 16) + " " + head("COND", 16) + " " +
                              head("BOUNDNAME", 40, ALIGN_LEFT) + " " + head("CONCENTRATION", 16);
  // The eight columns take 10 + 21 + 32 + 40 + 16 = 119 characters, and the 7 blanks between them
  // make 126. The leading blank is added on its own.
  const int w = 10 + 3 * 7 + 2 * 16 + 40 + 16 + 7;
  const std::string dashes = " " + std::string(static_cast<std::size_t>(w), '-');
  // The cell ids as the table must recover them: node 24 has 23 before it, 23 / 12 = 1 gives layer
  // 2, the remaining 11 / 4 = 2 gives row 3, and the remaining 3 gives column 4.
  const int ids[3][3] = {{1, 1, 1}, {2, 3, 4}, {1, 2, 3}};
  // The table starts the listing, so the comment inside the list must not have been echoed during
  // the read.
  std::vector<std::string> want = {dashes, heading, dashes};
  for (int i = 1; i <= 3; ++i) {
    std::string row = " " + cell(CELL_INTEGER, 10, ALIGN_CENTER, "", i, 0.0);
    for (int d = 0; d < 3; ++d) row += " " + cell(CELL_INTEGER, 7, ALIGN_CENTER, "", ids[i - 1][d], 0.0);
    for (int j = 1; j <= 2; ++j) row += " " + cell(CELL_REAL, 16, ALIGN_CENTER, "", 0, grid.b(j, i));
    row += " " + cell(CELL_TEXT, 40, ALIGN_LEFT, grid.bnames[static_cast<std::size_t>(i - 1)], 0, 0.0);
    row += " " + cell(CELL_REAL, 16, ALIGN_CENTER, "", 0, grid.a(1, i));
    want.push_back(row);
  }
  want.push_back(dashes);
  // Two empty lines close the table.
  want.push_back("");
  want.push_back("");
  EXPECT_EQ(listing(), want);
}

// A layered vertex grid shows layer and cell; a label without "NO." gives a first heading of
// 7 characters.
TEST_F(ListReaderTest, EchoTableOfAVertexGrid) {
  open_in("2 3 5.0\nEND\n");
  ListStorage s({2, 10}, 1, 0, 1);
  ListReaderType r;
  s.read(r, IN, LST, -1, 0);
  r.label = "ENTRY  LAYER  CELL2D           VALUE";
  r.lstrd_write_list();
  const auto l = listing();
  // Three heading lines, one row, the closing line and two empty lines make 7.
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(l[1], "   ENTRY     LAYER  CELL2D       VALUE      ");
  // "2 3" was stored as node 10 + 3 = 13, and the table splits it again into layer 2 and cell 3.
  EXPECT_EQ(l[3].substr(0, 26), "     1         2       3  ");
}

// PERIOD blocks read through the block parser: the list reader reads from the parser's unit and
// leaves the END line, which the parser reads next; a list in a block-level OPEN/CLOSE file, and
// a binary list file that the parser leaves to the list reader, end the same way.
TEST_F(ListReaderTest, PeriodBlocksThroughTheParser) {
  dir.write("sub dir/p2.txt", kRows);
  write_binary("p3.bin", binary_rows());
  // The three blocks hold the same rows in three ways: written in place, in a text file and in a
  // binary file. The loop can therefore expect the same results for each period.
  open_in(std::string("BEGIN PERIOD 1\n") + kRows + "END PERIOD\n" +
              "BEGIN PERIOD 2\n  OPEN/CLOSE 'sub dir/p2.txt'\nEND PERIOD\n" +
              "begin period 3\n  open/close p3.bin (binary)\nend period\n",
          "riv.txt");
  BlockParserType parser;
  parser.parser_initialize(IN, 0);
  for (int kper = 1; kper <= 3; ++kper) {
    bool found = false, endofblock = false;
    int ierr = 0;
    parser.parser_get_block("PERIOD", found, ierr, true);
    ASSERT_TRUE(found) << kper;
    EXPECT_EQ(parser.parser_get_integer(), kper);
    ListStorage s({2, 3, 4}, 2, 1, 10);
    ListReaderType r;
    // The unit is asked of the parser for each block instead of using IN, because the parser may
    // be reading from another file at that point.
    EXPECT_EQ(s.read(r, parser.parser_get_unit(), 0, -1, 0), 3) << kper;
    EXPECT_EQ(s.nodes[1], 24) << kper;
    EXPECT_EQ(s.b(2, 3), 2.0) << kper;
    // Succeeds only if the list reader left the END line; had it been consumed, the parser would
    // go on into the next block.
    parser.parser_get_next_line(endofblock);
    EXPECT_TRUE(endofblock) << kper;
  }
  EXPECT_TRUE(errors().empty());
  parser.parser_clear();
}

}  // namespace
}  // namespace qv
