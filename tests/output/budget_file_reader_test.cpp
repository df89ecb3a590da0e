#include "output/budget_file_reader.hpp"

#include <cstring>
#include <limits>

#include "file_reader_fixture.hpp"
#include "output_test_support.hpp"

namespace qv {
namespace {

class BudgetFileReaderTest : public test::FileReaderFixture {
 protected:
  // Two steps of three records: STORAGE (10 x 1 x 3 full array), FLOW-JA-FACE (5 values) and a
  // WEL list of 3 entries with 2 auxiliary values (the last step has 2 entries).
  void write_file(const std::string& name, int nsteps = 2) {
    const int u = open_out(name);
    for (int s = 1; s <= nsteps; ++s) {
      std::vector<double> sto(30);
      for (int i = 0; i < 30; ++i) sto[static_cast<std::size_t>(i)] = s * 100.0 + i;
      io_write_budget_array(s, 1, "         STORAGE", u, sto, 10, 1, 3, 0, 1.0, s * 1.0, s * 1.0);
      const std::vector<double> fja = {0.0, 1.5 * s, -1.5 * s, 2.0, -2.0};
      io_write_budget_array(s, 1, "    FLOW-JA-FACE", u, fja, 5, 1, 1, 0, 1.0, s * 1.0, s * 1.0);
      const std::vector<std::string> aux = {"CONC", "DENSITY"};
      const int n = s == nsteps ? 2 : 3;
      io_write_budget_list_header(s, 1, "             WEL", "GWF", "WEL-1", "GWF", "WEL-1", u, 2, aux, n, 1, 1, n, 0,
                                  1.0, s * 1.0, s * 1.0);
      for (int i = 1; i <= n; ++i) {
        const std::vector<double> a = {i * 10.0, i * 100.0 + s};
        io_write_budget_list_entry(u, i * 7, i, -i * 1.0 * s, 2, a);
      }
    }
    unit_close(u);
  }
};

TEST_F(BudgetFileReaderTest, InitialScanFindsTheTermsOfOneStepAndRewinds) {
  write_file("model.cbc");
  BudgetFileReaderType r;
  const int u = open_in("model.cbc");
  const int ncr = r.bfr_initialize(u, LST);
  EXPECT_EQ(ncr, 30);  // STORAGE ids 1..30 beat the WEL ids 7, 14, 21
  EXPECT_EQ(r.terms_per_step, 3);
  const std::vector<std::string> texts = {"         STORAGE", "    FLOW-JA-FACE", "             WEL"};
  EXPECT_EQ(r.step_texts, texts);
  EXPECT_EQ(r.step_methods, (std::vector<int>{1, 1, 6}));
  EXPECT_EQ(r.step_aux_counts, (std::vector<int>{0, 0, 2}));
  EXPECT_EQ(r.step_aux_names[2][1], "DENSITY         ");
  EXPECT_EQ(r.step_aux_names[0][0], std::string(16, ' '));
  EXPECT_EQ(trim(r.step_target_packages[2]), "WEL-1");
  const std::vector<std::string> echo = {
      "Reading budget file to determine number of terms per time step.",
      "    1.00000             STORAGE                 ", "    1.00000        FLOW-JA-FACE                 ",
      "    1.00000                 WEL WEL-1           ", "Detected 3 unique flow terms in budget file."};
  EXPECT_EQ(listing(), echo);
  // Rewound: the next record is the first one again.
  ASSERT_TRUE(r.bfr_read_record());
  EXPECT_EQ(r.kstp, 1);
  EXPECT_EQ(trim(r.text), "STORAGE");
  EXPECT_FALSE(r.at_end);
}

TEST_F(BudgetFileReaderTest, ReadsBackEveryRecordAsWritten) {
  write_file("model.cbc");
  BudgetFileReaderType r;
  r.bfr_initialize(open_in("model.cbc"), 0);
  for (int s = 1; s <= 2; ++s) {
    ASSERT_TRUE(r.bfr_read_record());
    EXPECT_EQ(r.method, 1);
    EXPECT_EQ(r.dim1, 30);  // 10 x 1 x 3 flattened
    EXPECT_EQ(r.dim3, -3);
    ASSERT_EQ(r.flows.size(), 30u);
    EXPECT_EQ(r.flows[29], s * 100.0 + 29);
    EXPECT_EQ(r.source_nodes[29], 30);
    EXPECT_EQ(r.next_kstp, s);
    EXPECT_EQ(r.next_kper, 1);

    ASSERT_TRUE(r.bfr_read_record());
    EXPECT_TRUE(r.flowja_read);
    EXPECT_EQ(r.flowja, (std::vector<double>{0.0, 1.5 * s, -1.5 * s, 2.0, -2.0}));
    EXPECT_EQ(r.flows.size(), 30u);  // untouched by the FLOW-JA-FACE record

    ASSERT_TRUE(r.bfr_read_record());
    EXPECT_EQ(r.method, 6);
    EXPECT_EQ(trim(r.source_model), "GWF");
    EXPECT_EQ(trim(r.target_package), "WEL-1");
    EXPECT_EQ(r.data_columns, 3);
    EXPECT_EQ(r.aux_count, 2);
    EXPECT_EQ(r.aux_names, (std::vector<std::string>{"CONC            ", "DENSITY         "}));
    const int n = s == 2 ? 2 : 3;
    ASSERT_EQ(r.list_length, n);
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(r.source_nodes[static_cast<std::size_t>(i - 1)], i * 7);
      EXPECT_EQ(r.target_nodes[static_cast<std::size_t>(i - 1)], i);
      EXPECT_EQ(r.flows[static_cast<std::size_t>(i - 1)], -i * 1.0 * s);
      EXPECT_EQ(r.aux(1, i), i * 10.0);
      EXPECT_EQ(r.aux(2, i), i * 100.0 + s);
    }
    EXPECT_DOUBLE_EQ(r.totim, s * 1.0);
    EXPECT_EQ(r.next_kstp, s == 1 ? 2 : 0);
    EXPECT_EQ(r.at_end, s == 2);
  }
  EXPECT_FALSE(r.bfr_read_record());
  EXPECT_TRUE(r.at_end);
}

TEST_F(BudgetFileReaderTest, ListWithOneDataColumnHasNoAuxiliaryValues) {
  const int u = open_out("one.cbc");
  io_write_budget_list_header(1, 1, "RCH", "GWF", "RCH", "GWF", "RCH", u, 0, {}, 2, 1, 1, 2, 0, 1.0, 1.0, 1.0);
  io_write_budget_list_entry(u, 1, 1, 0.5, 0, {});
  io_write_budget_list_entry(u, 2, 2, 0.25, 0, {});
  unit_close(u);
  BudgetFileReaderType r;
  r.unit = open_in("one.cbc");
  ASSERT_TRUE(r.bfr_read_record());
  EXPECT_EQ(r.data_columns, 1);
  EXPECT_EQ(r.aux_count, 0);
  EXPECT_TRUE(r.aux_names.empty());
  EXPECT_TRUE(r.aux_values.empty());
  EXPECT_EQ(r.flows, (std::vector<double>{0.5, 0.25}));
  EXPECT_TRUE(r.at_end);
}

TEST_F(BudgetFileReaderTest, OnlyStepOfOneRecordMakesOneTerm) {
  const int u = open_out("single.cbc");
  const std::vector<double> v = {1.0, 2.0};
  io_write_budget_array(1, 1, "STORAGE", u, v, 2, 1, 1, 0, 1.0, 1.0, 1.0);
  io_write_budget_array(2, 1, "STORAGE", u, v, 2, 1, 1, 0, 1.0, 2.0, 2.0);
  unit_close(u);
  BudgetFileReaderType r;
  EXPECT_EQ(r.bfr_initialize(open_in("single.cbc"), 0), 2);
  EXPECT_EQ(r.terms_per_step, 1);
}

TEST_F(BudgetFileReaderTest, UnknownMethodCodeEndsTheRun) {
  write_file("model.cbc", 1);
  // The method code of the first record sits after KSTP, KPER, TEXT and three dimensions.
  std::string bytes = dir.read("model.cbc");
  const int three = 3;
  std::memcpy(bytes.data() + 36, &three, 4);
  dir.write("bad.cbc", bytes);
  BudgetFileReaderType r;
  r.unit = open_in("bad.cbc");
  EXPECT_EQ(stop_status([&] { r.bfr_read_record(); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"ERROR READING:          STORAGE", "INVALID METHOD CODE DETECTED: 3"}));
  EXPECT_EQ(test::last_of(unit_errors()), read_error_of("bad.cbc"));
}

// The index lists the records of the first step only once the step has been read whole: a
// record that cannot be read, after records that can, ends the run with none of them listed.
TEST_F(BudgetFileReaderTest, BadRecordOfTheFirstStepEndsTheIndexBeforeAnyLine) {
  struct Case {
    const char* name;
    std::uintmax_t offset;  // of the 8 bytes made not a number, in the WEL list (record 3)
    std::string why;
  };
  // Record 3 starts at 408, its entries at 408 + 64 + 64 + 4 + 32 + 4, 32 bytes each (two ids,
  // the flow and two auxiliary values).
  const Case cases[] = {{"flow", 576 + 8, "value 1 of record WEL is not a finite number"},
                        {"aux", 576 + 32 + 24, "value 4 of record WEL (auxiliary values) is not a finite number"}};
  for (const auto& c : cases) {
    write_file("model.cbc", 1);
    std::string bytes = dir.read("model.cbc");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(bytes.data() + c.offset, &nan, 8);
    dir.write("bad.cbc", bytes);
    BudgetFileReaderType r;
    const int u = open_in("bad.cbc");
    EXPECT_EQ(stop_status([&] { r.bfr_initialize(u, LST); }), 2) << c.name;
    ASSERT_FALSE(errors().empty()) << c.name;
    EXPECT_NE(test::last_of(errors()).find(c.why), std::string::npos) << c.name << ": " << test::last_of(errors());
    for (const auto& line : listing())
      EXPECT_EQ(line, "Reading budget file to determine number of terms per time step.") << c.name;
    unit_close(u);
  }
}

// A file cut at any of these lengths ends the run with an error naming it, never a crash.
class BudgetFileCutTest : public BudgetFileReaderTest, public ::testing::WithParamInterface<std::uintmax_t> {};

TEST_P(BudgetFileCutTest, TruncatedFileIsAnError) {
  write_file("model.cbc", 1);
  const auto full = size_of("model.cbc");
  const std::uintmax_t n = GetParam() < full ? GetParam() : full - 1;
  cut("model.cbc", n);
  BudgetFileReaderType r;
  const int u = open_in("model.cbc");
  EXPECT_EQ(stop_status([&] { r.bfr_initialize(u, 0); }), 2) << n;
  ASSERT_FALSE(errors().empty());
  EXPECT_NE(test::last_of(errors()).find("'model.cbc' is truncated or malformed"), std::string::npos)
      << test::last_of(errors());
  EXPECT_EQ(test::last_of(unit_errors()), read_error_of("model.cbc"));
}

// Record 1 is 64 + 240 bytes, record 2 64 + 40, record 3 64 + 64 + 4 + 32 + 4 + 3 x 32.
INSTANTIATE_TEST_SUITE_P(Lengths, BudgetFileCutTest,
                         ::testing::Values(3u, 20u, 40u, 63u, 64u, 100u, 303u, 305u, 380u, 420u, 470u, 480u, 520u,
                                           100000u));

TEST_F(BudgetFileReaderTest, ImpossibleSizesAreRejectedBeforeAllocation) {
  struct Case {
    int dim1, dim2, dim3, method, ndat, nlist;
  };
  constexpr int kMin = std::numeric_limits<int>::min();
  // 131072 x 65536 x 2^31 is 2^64: a product that wraps to 0 in 64 bits would accept an empty
  // record; the most negative column count has no predecessor in 32 bits.
  const Case cases[] = {{-1, 1, -1, 1, 0, 0},
                        {1, -1, -1, 1, 0, 0},
                        {2000000000, 2000000000, -1, 1, 0, 0},
                        {131072, 65536, kMin, 1, 0, 0},
                        {65536, 65536, -65536, 1, 0, 0},
                        {1, 1, kMin, 1, 0, 0},
                        {1, 1, -1, 6, 0x40000000, 0},
                        {1, 1, -1, 6, -5, 0},
                        {1, 1, -1, 6, kMin, 0},
                        {1, 1, -1, 6, 1, 0x40000000},
                        {1, 1, -1, 6, 1, -2},
                        {1, 1, -1, 6, 1, kMin}};
  int k = 0;
  for (const auto& c : cases) {
    const std::string name = "bad" + std::to_string(++k) + ".cbc";
    // A hand-made header with the given sizes followed by a few bytes of data.
    std::string b;
    auto i32 = [&](int v) { b.append(reinterpret_cast<const char*>(&v), 4); };
    auto f64 = [&](double v) { b.append(reinterpret_cast<const char*>(&v), 8); };
    auto txt = [&](const char* s) { b += fixed_len(s, 16); };
    i32(1), i32(1), txt("WEL"), i32(c.dim1), i32(c.dim2), i32(c.dim3), i32(c.method), f64(1), f64(1), f64(1);
    if (c.method == 6) {
      txt("GWF"), txt("WEL"), txt("GWF"), txt("WEL"), i32(c.ndat);
      if (c.ndat == 1) i32(c.nlist);
    }
    b += std::string(64, '\0');
    dir.write(name, b);
    sim_messages_reset();
    BudgetFileReaderType r;
    r.unit = open_in(name);
    EXPECT_EQ(stop_status([&] { r.bfr_read_record(); }), 2) << name;
    ASSERT_FALSE(errors().empty()) << name;
    EXPECT_NE(test::last_of(errors()).find("'" + name + "' is truncated or malformed"), std::string::npos)
        << test::last_of(errors());
    unit_close(r.unit);
  }
}

}  // namespace
}  // namespace qv
