/*
 * Checks the head file reader on complete, empty, shortened and corrupted files. Test files come
 * from the program's own record writer, and the damaged ones are made by cutting the file or
 * overwriting bytes at known offsets. hfr_initialize counts the records of the first step and
 * leaves the file ready to be read from its start, while hfr_read_record reads one record and
 * looks ahead to the next. Bad data must end the run with status 2 and a stored error.
 */
#include "output/head_file_reader.hpp"

#include <cstdint>
#include <cstring>
#include <limits>

#include "file_reader_fixture.hpp"
#include "output_test_support.hpp"

namespace qv {
namespace {

class HeadFileReaderTest : public test::FileReaderFixture {
 protected:
  // nsteps steps of nlay layers of a 3 x 2 grid; value = 1000 * step + 100 * layer + cell.
  void write_file(const std::string& name, int nsteps, int nlay) {
    const int u = open_out(name);
    for (int s = 1; s <= nsteps; ++s)
      for (int k = 1; k <= nlay; ++k) {
        std::vector<double> v(6);
        // Step, layer and cell each have their own digits, so a value shows where it came from:
        // 2305 is the last cell of layer 3 in step 2.
        for (int i = 0; i < 6; ++i) v[static_cast<std::size_t>(i)] = 1000.0 * s + 100.0 * k + i;
        io_write_binary_array(v, "            HEAD", s, 2, 0.5 * s, 10.0 + s, 3, 2, k, u);
      }
    unit_close(u);
  }
};

TEST_F(HeadFileReaderTest, CountsRecordsOfOneStepAndReadsThemBack) {
  write_file("model.hds", 2, 3);
  HeadFileReaderType r;
  r.hfr_initialize(open_in("model.hds"), LST);
  EXPECT_EQ(r.records_per_step, 3);
  EXPECT_EQ(listing(), (std::vector<std::string>{"Reading binary file to determine number of records per time step.",
                                                 "Detected 3 unique records in binary file."}));
  for (int s = 1; s <= 2; ++s)
    for (int k = 1; k <= 3; ++k) {
      ASSERT_TRUE(r.hfr_read_record());
      EXPECT_EQ(r.kstp, s);
      EXPECT_EQ(r.kper, 2);
      EXPECT_DOUBLE_EQ(r.pertim, 0.5 * s);
      EXPECT_DOUBLE_EQ(r.totim, 10.0 + s);
      EXPECT_EQ(trim(r.text), "HEAD");
      ASSERT_EQ(r.values.size(), 6u);
      EXPECT_EQ(r.values[5], 1000.0 * s + 100.0 * k + 5);
      const bool last = s == 2 && k == 3;
      // next_kstp is the step of the record that follows. After layer 3 of step 1 it is 2, which
      // is how a caller sees that a step is complete, and after the last record it is 0 with
      // at_end set.
      EXPECT_EQ(r.next_kstp, last ? 0 : (k == 3 ? s + 1 : s));
      EXPECT_EQ(r.at_end, last);
    }
  EXPECT_FALSE(r.hfr_read_record());
  EXPECT_TRUE(r.at_end);
}

TEST_F(HeadFileReaderTest, EmptyFileHasNoRecords) {
  dir.write("empty.hds", "");
  HeadFileReaderType r;
  r.hfr_initialize(open_in("empty.hds"), 0);
  // An empty file is no error: it has 0 records per step, and the first read just reports the end.
  EXPECT_EQ(r.records_per_step, 0);
  EXPECT_FALSE(r.hfr_read_record());
  EXPECT_TRUE(r.at_end);
}

class HeadFileCutTest : public HeadFileReaderTest, public ::testing::WithParamInterface<std::uintmax_t> {};

// One record is 52 + 48 bytes.
TEST_P(HeadFileCutTest, TruncatedFileIsAnError) {
  write_file("model.hds", 1, 2);
  cut("model.hds", GetParam());
  HeadFileReaderType r;
  const int u = open_in("model.hds");
  EXPECT_EQ(stop_status([&] { r.hfr_initialize(u, 0); }), 2);
  ASSERT_FALSE(errors().empty());
  EXPECT_NE(test::last_of(errors()).find("'model.hds' is truncated or malformed"), std::string::npos)
      << test::last_of(errors());
  EXPECT_EQ(test::last_of(unit_errors()), read_error_of("model.hds"));
}

// The whole file has 200 bytes. The cuts fall inside the first header (1, 51), right after it
// (52), one byte before the end of the first record (99), inside the second header (101, 107) and
// one byte before the end (199). A cut at 100 would leave one complete record, so it is not among
// them.
INSTANTIATE_TEST_SUITE_P(Lengths, HeadFileCutTest, ::testing::Values(1u, 51u, 52u, 99u, 101u, 107u, 199u));

TEST_F(HeadFileReaderTest, ValuesThatAreNoFiniteNumbersAreRejected) {
  // A signalling NaN, an infinity and a quiet NaN, in the time of the header and in a value:
  // no run writes one, and any comparison of it later would trap.
  const std::uint64_t bits[] = {0x7FF0000000000001ULL, 0x7FF0000000000000ULL, 0x7FF8000000000000ULL};
  int k = 0;
  // Offset 16 is the total time, after two 4-byte integers and the 8-byte period time. Offset 52 +
  // 8 is the second value after the header.
  for (const std::size_t offset : {16u, 52u + 8u}) {
    for (const std::uint64_t b : bits) {
      const std::string name = "nan" + std::to_string(++k) + ".hds";
      const int u = open_out(name);
      io_write_binary_array(std::vector<double>(4, 1.0), "HEAD", 1, 1, 1.0, 1.0, 2, 2, 1, u);
      unit_close(u);
      std::string bytes = dir.read(name);
      // The bits are copied as bytes and do not pass through a double, which could trap on a
      // signalling NaN or change it to a quiet one.
      std::memcpy(bytes.data() + offset, &b, 8);
      dir.write(name, bytes);
      // Clears the errors of the previous case, so that the checks below see just those of this
      // file.
      sim_messages_reset();
      HeadFileReaderType r;
      r.unit = open_in(name);
      EXPECT_EQ(stop_status([&] { r.hfr_read_record(); }), 2) << name;
      ASSERT_FALSE(errors().empty());
      EXPECT_NE(test::last_of(errors()).find("is not a finite number"), std::string::npos) << test::last_of(errors());
      unit_close(r.unit);
    }
  }
}

TEST_F(HeadFileReaderTest, ImpossibleDimensionsAreRejected) {
  int k = 0;
  // Besides negative sizes, the pairs test the product. 65536 * 32768 is 2147483648, one more than
  // an int can hold, and the smallest int times -1 gives that same number from two negative sizes.
  // 10 by 1 is a plausible size, but it needs 80 bytes of values where the record has 32.
  for (const auto& [ncol, nrow] : std::vector<std::pair<int, int>>{{-3, 2},
                                                                   {2, -3},
                                                                   {2000000000, 2000000000},
                                                                   {10, 1},
                                                                   {std::numeric_limits<int>::min(), -1},
                                                                   {65536, 32768}}) {
    // One file per case: a run never writes a file it has read.
    const std::string name = "bad" + std::to_string(++k) + ".hds";
    const int u = open_out(name);
    const std::vector<double> v(4, 1.0);
    io_write_binary_array(v, "HEAD", 1, 1, 1.0, 1.0, 2, 2, 1, u);
    unit_close(u);
    // Overwrite NCOL and NROW (bytes 40 to 47).
    std::string b = dir.read(name);
    std::memcpy(b.data() + 40, &ncol, 4);
    std::memcpy(b.data() + 44, &nrow, 4);
    dir.write(name, b);
    sim_messages_reset();
    HeadFileReaderType r;
    r.unit = open_in(name);
    // The read is called without hfr_initialize, so the record read itself has to reject the
    // sizes.
    EXPECT_EQ(stop_status([&] { r.hfr_read_record(); }), 2) << ncol << " " << nrow;
    EXPECT_FALSE(errors().empty());
    unit_close(r.unit);
  }
}

}  // namespace
}  // namespace qv
