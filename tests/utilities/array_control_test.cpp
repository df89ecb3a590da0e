/*
 * Checks how the reader takes an array-control record apart and how it reads the header and the
 * raw values of a binary file. A test puts its input into files through the fixture, calls one
 * routine on an open unit and compares what comes back through the reference arguments. Accepted
 * and rejected records run as two parameter tables over arr_read_control_dbl, with a shorter test
 * for the integer form. Input that ends the run is called inside stop_status, and the stored
 * errors are compared after it. Position matters throughout, since successive calls go on where
 * the last one left the unit.
 */
#include "utilities/array_control.hpp"

#include "reader_fixture.hpp"
#include "utilities/unit_table.hpp"

namespace qv {
namespace {

using test::IN;

class ArrayControlTest : public test::ReaderTest {};

struct ControlCase {
  const char* line;
  // expected: 'C' constant, 'I' internal, 'T' text file, 'B' binary file
  char kind;
  double value;  // constant or factor
  // -1 stands for a record without a print code; CONSTANT hands back -1 even when IPRN 3 is
  // written behind the value.
  int iprn;
};

class ArrayControlRecord : public test::ReaderTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ArrayControlRecord, ReadsKindFactorAndPrintCode) {
  const auto& c = GetParam();
  dir.write("sub dir/a.dat", "1\n");
  open_in(std::string(c.line) + "\nnext line\n");
  // The start values differ from the results in the table, so an output the reader forgets to set
  // shows up as a failure.
  int dataunit = 99999, closeflag = -5, iprn = -7;
  double value = -1.0;
  arr_read_control_dbl(IN, LST, "  ARR", dataunit, value, closeflag, iprn);
  EXPECT_EQ(value, c.value);
  EXPECT_EQ(iprn, c.iprn);
  switch (c.kind) {
    case 'C':
      EXPECT_EQ(dataunit, 0);
      EXPECT_EQ(closeflag, 0);
      break;
    case 'I':
      EXPECT_EQ(dataunit, IN);
      EXPECT_EQ(closeflag, 0);
      break;
    case 'T':
    case 'B': {
      // A binary file is handed back as the negative of its unit number, a text file as the
      // positive one; the sign is how the caller learns which way to read. Flipping it gives the
      // unit to look up in both cases.
      const int u = c.kind == 'T' ? dataunit : -dataunit;
      ASSERT_GE(u, 1000);
      ASSERT_NE(unit_file(u), nullptr);
      EXPECT_EQ(unit_file(u)->formatted(), c.kind == 'T');
      EXPECT_EQ(unit_file(u)->stream(), c.kind == 'B');
      EXPECT_EQ(unit_file(u)->name, "sub dir/a.dat");
      EXPECT_EQ(closeflag, 1);
      break;
    }
  }
  // The file stands after the control line.
  EXPECT_EQ(next_line(), "next line");
  EXPECT_TRUE(errors().empty());
}

// Options are recognised in a fixed order: FACTOR, then (BINARY), then IPRN. So "INTERNAL IPRN 3
// FACTOR 2" keeps code 3 but has factor 1, and "IPRN 0 (BINARY)" opens the file as text, while
// "FACTOR 1.5 (BINARY) IPRN 0" takes all three. A factor that is 0 or missing counts as 1, so it
// cannot wipe out the array. IPRN without a number gives code 0, which differs from leaving IPRN
// out (-1).
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrayControlRecord,
    ::testing::Values(ControlCase{"constant 5", 'C', 5.0, -1}, ControlCase{"CONSTANT -2.5e1 IPRN 3", 'C', -25.0, -1},
                      ControlCase{"INTERNAL", 'I', 1.0, -1}, ControlCase{"internal factor 0", 'I', 1.0, -1},
                      ControlCase{"INTERNAL FACTOR", 'I', 1.0, -1},
                      ControlCase{"INTERNAL FACTOR 2 IPRN 3", 'I', 2.0, 3},
                      ControlCase{"INTERNAL IPRN 3 FACTOR 2", 'I', 1.0, 3}, ControlCase{"INTERNAL IPRN 1", 'I', 1.0, 1},
                      ControlCase{"INTERNAL IPRN", 'I', 1.0, 0},
                      ControlCase{"OPEN/CLOSE 'sub dir/a.dat' FACTOR 1.5 (BINARY) IPRN 0", 'B', 1.5, 0},
                      ControlCase{"open/close 'sub dir/a.dat' (binary)", 'B', 1.0, -1},
                      ControlCase{"OPEN/CLOSE 'sub dir/a.dat' IPRN 0 (BINARY)", 'T', 1.0, 0},
                      ControlCase{"OPEN/CLOSE 'sub dir/a.dat'", 'T', 1.0, -1}));

// Both records come from one file, so the second call also shows that the first took exactly one
// line. The same argument carries the constant 7 in the first call and the factor 3 in the second;
// dataunit tells them apart, 0 for a constant and IN for values that follow.
TEST_F(ArrayControlTest, IntegerRecordReadsIntegers) {
  open_in("CONSTANT 7\nINTERNAL FACTOR 3 IPRN 2\n");
  int dataunit = 0, value = 0, closeflag = 0, iprn = 0;
  arr_read_control_int(IN, LST, "IDOMAIN", dataunit, value, closeflag, iprn);
  EXPECT_EQ(dataunit, 0);
  EXPECT_EQ(value, 7);
  arr_read_control_int(IN, LST, "IDOMAIN", dataunit, value, closeflag, iprn);
  EXPECT_EQ(dataunit, IN);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(iprn, 2);
}

struct ControlError {
  const char* input;
  std::vector<std::string> errors;  // leading errors expected
};

class ArrayControlErrors : public test::ReaderTest, public ::testing::WithParamInterface<ControlError> {};

// The array name goes in with leading blanks, as callers pad it, and the expected messages show it
// without them. Besides the messages, the run must store one unit error naming grid.dis, so that a
// user can find the file at fault.
TEST_P(ArrayControlErrors, StopWithTheirMessagesNamingTheFile) {
  const auto& c = GetParam();
  open_in(c.input, "grid.dis");
  int dataunit = 0, closeflag = 0, iprn = 0;
  double value = 0.0;
  EXPECT_EQ(
      stop_status([&] { arr_read_control_dbl(IN, LST, "                    DELR", dataunit, value, closeflag, iprn); }),
      2);
  const auto e = errors();
  // An assertion rather than an expectation, because the loop below indexes e up to the expected
  // count. Further messages after the leading ones are allowed.
  ASSERT_GE(e.size(), c.errors.size());
  for (std::size_t k = 0; k < c.errors.size(); ++k) EXPECT_EQ(e[k], c.errors[k]) << k;
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("grid.dis")});
}

// An unknown first word, a missing file name and a missing constant give a heading with the array
// name followed by the details. A bad option or a number that cannot be converted is reported
// directly, without that heading. Options are quoted in upper case, so "junk" comes back as
// "JUNK", while the text of a failed number stays as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrayControlErrors,
    ::testing::Values(
        ControlError{"INTERNAL (BINARY)\n",
                     {"\"(BINARY)\" option for array input is valid only if OPEN/CLOSE is also specified."}},
        ControlError{"INTERNAL junk\n", {"Invalid option found in array-control record: \"JUNK\""}},
        ControlError{"INTERNAL IPRN x\n", {"File unit 1001: Error converting \"x\" to an integer in following line:"}},
        ControlError{
            "  CONSTAN 1.0\n",
            {" ERROR READING CONTROL RECORD FOR DELR", "CONSTAN 1.0", " Use CONSTANT, INTERNAL, or OPEN/CLOSE."}},
        // End of file where a control record is expected: the second message is the blank line.
        ControlError{"# only a comment\n",
                     {" ERROR READING CONTROL RECORD FOR DELR", "", " Use CONSTANT, INTERNAL, or OPEN/CLOSE."}},
        ControlError{
            "  OPEN/CLOSE\n",
            {" ERROR READING CONTROL RECORD FOR DELR", "OPEN/CLOSE", " OPEN/CLOSE must be followed by a file name."}},
        ControlError{"CONSTANT 1.0.0\n",
                     {"File unit 1001: Error converting \"1.0.0\" to a real number in following line:"}},
        // A constant without its value (or with '') is no constant of 0.
        ControlError{"  CONSTANT\n",
                     {" ERROR READING CONTROL RECORD FOR DELR",
                      "Could not read variable of type DOUBLE PRECISION from the following line: 'CONSTANT'."}},
        ControlError{"CONSTANT ''\n",
                     {" ERROR READING CONTROL RECORD FOR DELR",
                      "Could not read variable of type DOUBLE PRECISION from the following line: 'CONSTANT '''."}}));

// A file that cannot be opened ends the run in the opening routine, so the first error speaks of
// the file and its unit and not of array K.
TEST_F(ArrayControlTest, MissingOpenCloseFileStopsInOpenfile) {
  open_in("OPEN/CLOSE nothere.txt\n");
  int dataunit = 0, closeflag = 0, iprn = 0;
  double value = 0.0;
  EXPECT_EQ(stop_status([&] { arr_read_control_dbl(IN, LST, "K", dataunit, value, closeflag, iprn); }), 2);
  ASSERT_FALSE(errors().empty());
  EXPECT_EQ(errors()[0], "*** ERROR OPENING FILE \"nothere.txt\" ON UNIT 1000");
}

TEST_F(ArrayControlTest, BinaryHeaderIsEchoedAndAnnouncesTwoSizes) {
  // The announced count is the product of the first two sizes, 3 * 4 = 12; the third size, 7, is
  // echoed but takes no part in it. The text is shown in its full width of 16 characters, HEAD and
  // 12 blanks.
  write_binary("h.bin", test::Bytes().header(3, 2, 0.5, 10.5, "HEAD", 3, 4, 7));
  ASSERT_EQ(unit_open(1200, "h.bin", "UNFORMATTED", "STREAM", "OLD", "READ"), 0);
  int nval = 0;
  arr_read_binary_header(1200, LST, "BOTM", nval);
  EXPECT_EQ(nval, 12);
  const std::vector<std::string> want = {"",
                                         " HEADER FROM BINARY FILE HAS FOLLOWING ENTRIES",
                                         "    KSTP: 3  KPER: 2",
                                         "    PERTIM: 0.5  TOTIM: 10.5",
                                         "    TEXT: HEAD            ",
                                         "    MSIZE 1: 3  MSIZE 2: 4  MSIZE 3: 7"};
  EXPECT_EQ(listing(), want);
}

TEST_F(ArrayControlTest, BinaryHeaderWithNegativeSizeAnnouncesNothingValid) {
  // Two headers stand one behind the other. In the first, -3 * -4 would give a plausible 12, so
  // the signs have to be looked at before the product. In the second, 70000 * 70000 =
  // 4,900,000,000 is beyond a 32-bit int. Both hand back -1 instead of a count.
  write_binary("h.bin", test::Bytes().header(1, 1, 0, 0, "X", -3, -4, 1).header(1, 1, 0, 0, "X", 70000, 70000, 1));
  ASSERT_EQ(unit_open(1200, "h.bin", "UNFORMATTED", "STREAM", "OLD", "READ"), 0);
  int nval = 0;
  arr_read_binary_header(1200, 0, "BOTM", nval);
  EXPECT_EQ(nval, -1);
  arr_read_binary_header(1200, 0, "BOTM", nval);
  EXPECT_EQ(nval, -1);
}

TEST_F(ArrayControlTest, TruncatedBinaryHeaderStops) {
  // The record is too short for a whole header, which ends the run with the array's name, its
  // leading blanks dropped, and the name of the binary file.
  write_binary("h.bin", test::Bytes().header(3, 2, 0.5, 10.5, "HEAD", 3, 4, 7).cut(2));
  ASSERT_EQ(unit_open(1200, "h.bin", "UNFORMATTED", "STREAM", "OLD", "READ"), 0);
  int nval = 0;
  EXPECT_EQ(stop_status([&] { arr_read_binary_header(1200, LST, "  BOTM", nval); }), 2);
  ASSERT_GE(errors().size(), 1u);
  EXPECT_EQ(errors()[0], "Error reading data for array: BOTM");
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("h.bin")});
}

TEST_F(ArrayControlTest, BinaryValuesAreLittleEndian) {
  // 0x01020304 has four different bytes, so a wrong byte order would show as 0x04030201. The three
  // reads below must follow the order in which the values were written, and the text is padded
  // with blanks to its 5 characters.
  write_binary("v.bin", test::Bytes().i32(-2).i32(0x01020304).f64(-1.25).f64(6.02e23).text("abc", 5));
  ASSERT_EQ(unit_open(1200, "v.bin", "UNFORMATTED", "STREAM", "OLD", "READ"), 0);
  int iv[2] = {0, 0};
  double dv[2] = {0, 0};
  std::string t;
  ASSERT_TRUE(bin_read_values(1200, iv, 2));
  ASSERT_TRUE(bin_read_values(1200, dv, 2));
  ASSERT_TRUE(bin_read_text(1200, t, 5));
  EXPECT_EQ(iv[0], -2);
  EXPECT_EQ(iv[1], 0x01020304);
  EXPECT_EQ(dv[0], -1.25);
  EXPECT_EQ(dv[1], 6.02e23);
  EXPECT_EQ(t, "abc  ");
  // The unit is at its end once exactly the written bytes are used up. One more read reports
  // failure through its return value and does not stop the run, which leaves the message to the
  // caller.
  EXPECT_TRUE(bin_at_end(1200));
  EXPECT_FALSE(bin_read_values(1200, iv, 1));
}

}  // namespace
}  // namespace qv
