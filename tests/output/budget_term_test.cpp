/*
 * Fills single budget terms by hand or from a record, saves them to binary files and reads those
 * back, checking which entries reach the file and how node numbers change on the way. Ids marked
 * for conversion are reduced numbers in memory and user numbers in the file, so a save and a fill
 * undo each other. Entries past the capacity and unreadable records are expected to end the run
 * with status 2 and a message.
 */
#include "output/budget_term.hpp"

#include "fake_grid.hpp"
#include "file_reader_fixture.hpp"
#include "output/budget_file_reader.hpp"
#include "output_test_support.hpp"
#include "simulation/tdis.hpp"

namespace qv {
namespace {

class BudgetTermTest : public test::FileReaderFixture {
 protected:
  void SetUp() override {
    FileReaderFixture::SetUp();
    tdis_allocate_scalars();
    // User cells 1..5, cell 2 removed: reduced 1 2 3 4 are user 1 3 4 5.
    grid = std::make_unique<test::FakeGrid>(5, std::vector<int>{2});
  }
  // The term takes the first naux of the two names, so naux may be 0 to 2.
  BudgetTermType make(int capacity, int naux, bool conv1 = false, bool conv2 = false) {
    BudgetTermType t;
    const std::vector<std::string> aux = {"TEMP", "CONC"};
    t.budterm_initialize("GWF", "GWF", "MAW-1", "GWF", "MAW-1", capacity, conv1, conv2, naux,
                         std::span<const std::string>(aux.data(), static_cast<std::size_t>(naux)));
    return t;
  }
  std::unique_ptr<test::FakeGrid> grid;
};

TEST_F(BudgetTermTest, SavedRecordLeavesOutEntriesWithoutBothIds) {
  BudgetTermType t = make(3, 0);
  t.budterm_reset(3);
  // An id of 0 or -1 counts as missing, so of the three entries only (2, 3) is written, and the
  // record's list length is 1 although the term holds 3.
  t.budterm_update_term(1, 0, 5.0);
  t.budterm_update_term(2, 3, -1.0);
  t.budterm_update_term(-1, 2, 7.0);
  const int u = open_out("maw.cbc");
  t.budterm_save_flows(grid.get(), u, 2, 3, 0.5, 1.5, 4.5, 0);
  unit_close(u);
  BudgetFileReaderType r;
  r.unit = open_in("maw.cbc");
  ASSERT_TRUE(r.bfr_read_record());
  EXPECT_EQ(r.kstp, 2);
  EXPECT_EQ(r.kper, 3);
  EXPECT_EQ(r.dim1, 1);  // column count = list length
  EXPECT_EQ(r.dim2, 1);
  EXPECT_EQ(r.dim3, -1);
  EXPECT_EQ(r.data_columns, 1);
  EXPECT_EQ(r.list_length, 1);
  EXPECT_EQ(r.source_nodes, std::vector<int>{2});
  EXPECT_EQ(r.target_nodes, std::vector<int>{3});
  EXPECT_EQ(r.flows, std::vector<double>{-1.0});
  EXPECT_DOUBLE_EQ(r.delt, 0.5);
  EXPECT_DOUBLE_EQ(r.totim, 4.5);
  EXPECT_EQ(trim(r.source_package), "MAW-1");
}

TEST_F(BudgetTermTest, AccumulateSplitsInflowAndOutflow) {
  BudgetTermType t = make(4, 0);
  t.budterm_reset(3);
  t.budterm_update_term(1, 1, 2.0);
  t.budterm_update_term(1, 2, -3.0);
  t.budterm_update_term(2, 3, 0.0);
  // The totals start at -1 to show that the call overwrites them: adding would give 1 and 2. The
  // outflow comes back as a positive amount, and the zero entry counts in the list without
  // changing either total.
  double rin = -1, rout = -1;
  t.budterm_accumulate_flow(rin, rout);
  EXPECT_EQ(rin, 2.0);
  EXPECT_EQ(rout, 3.0);
  EXPECT_EQ(t.budterm_get_nlist(), 3);
  EXPECT_EQ(t.budterm_get_id2(2), 2);
  EXPECT_EQ(t.budterm_get_flow(2), -3.0);
  EXPECT_EQ(trim(t.budterm_get_flowtype()), "GWF");
}

TEST_F(BudgetTermTest, ConvertedIdsAreUserNodesInTheFileAndReducedWhenReadBack) {
  BudgetTermType t = make(2, 2, false, true);
  t.budterm_reset(2);
  const std::vector<double> a1 = {10.0, 0.1}, a2 = {20.0, 0.2};
  t.budterm_update_term(1, 2, 1.5, a1);
  t.budterm_update_term(2, 4, -2.5, a2);
  const int u = open_out("maw.cbc");
  t.budterm_save_flows(grid.get(), u, 1, 1, 1.0, 1.0, 1.0, 0);
  t.budterm_save_flows(grid.get(), u, 2, 1, 1.0, 2.0, 2.0, 0);
  unit_close(u);
  // The file holds user nodes 3 and 5 for the reduced nodes 2 and 4; the first ids are as given.
  BudgetFileReaderType r;
  r.unit = open_in("maw.cbc");
  ASSERT_TRUE(r.bfr_read_record());
  EXPECT_EQ(r.source_nodes, (std::vector<int>{1, 2}));
  EXPECT_EQ(r.target_nodes, (std::vector<int>{3, 5}));
  EXPECT_EQ(r.aux_names, (std::vector<std::string>{"TEMP            ", "CONC            "}));
  unit_close(r.unit);

  // The record also brings two auxiliary columns to a term made with none. The second ids come
  // back reduced because this term has its second conversion flag set as well.
  BudgetTermType back = make(1, 0, false, true);  // smaller than the record: grows to fit
  BudgetFileReaderType in;
  in.unit = open_in("maw.cbc");
  ASSERT_TRUE(in.bfr_read_record());
  back.budterm_fill_from_bfr(in, grid.get());
  EXPECT_EQ(back.capacity, 2);
  EXPECT_EQ(back.target_ids, (std::vector<int>{2, 4}));
  EXPECT_EQ(back.source_ids, (std::vector<int>{1, 2}));
  EXPECT_EQ(back.flows, (std::vector<double>{1.5, -2.5}));
  EXPECT_EQ(back.aux_count, 2);
  // The auxiliary column comes first and the entry second, both counted from 1, so aux(1, 2) is
  // TEMP of the second entry.
  EXPECT_EQ(back.aux(1, 2), 20.0);
  EXPECT_EQ(back.aux(2, 1), 0.1);
  EXPECT_EQ(trim(back.term_text), "GWF");
  ASSERT_TRUE(in.bfr_read_record());
  EXPECT_EQ(in.kstp, 2);
  EXPECT_DOUBLE_EQ(in.totim, 2.0);
  // Filling a term again replaces its entries; appending would leave four flows.
  back.budterm_fill_from_bfr(in, grid.get());
  EXPECT_EQ(back.flows, (std::vector<double>{1.5, -2.5}));
  unit_close(in.unit);
}

TEST_F(BudgetTermTest, ShorterRecordKeepsTheLargerArrays) {
  const int u = open_out("a.cbc");
  io_write_budget_list_header(1, 1, "GWF", "M", "P", "M", "P", u, 0, {}, 1, 1, 1, 1, 0, 1.0, 1.0, 1.0);
  io_write_budget_list_entry(u, 1, 1, 9.0, 0, {});
  unit_close(u);
  // A record of one entry leaves the room for five in place, so entry_count and not the capacity
  // tells how many entries are valid.
  BudgetTermType t = make(5, 0);
  BudgetFileReaderType r;
  r.unit = open_in("a.cbc");
  ASSERT_TRUE(r.bfr_read_record());
  t.budterm_fill_from_bfr(r, grid.get());
  EXPECT_EQ(t.capacity, 5);
  EXPECT_EQ(t.entry_count, 1);
  EXPECT_EQ(t.budterm_get_flow(1), 9.0);
}

TEST_F(BudgetTermTest, FillFromTheReaderCopiesTheRecord) {
  const int u = open_out("a.cbc");
  const std::vector<std::string> aux = {"X"};
  io_write_budget_list_header(1, 1, "TO-MVR", "GWF", "SFR-1", "GWF", "SFR-1", u, 1, aux, 2, 1, 1, 2, 0, 1.0, 1.0, 1.0);
  io_write_budget_list_entry(u, 4, 5, -1.0, 1, std::vector<double>{7.0});
  io_write_budget_list_entry(u, 5, 1, -2.0, 1, std::vector<double>{8.0});
  unit_close(u);
  BudgetFileReaderType r;
  r.unit = open_in("a.cbc");
  ASSERT_TRUE(r.bfr_read_record());
  // A term that was never initialized takes its names, ids and auxiliary columns from the record,
  // but the conversion flag has to be set beforehand. Only the target ids change: source id 5
  // stays 5, while target id 5 becomes 4.
  BudgetTermType t;
  t.convert_id2 = true;
  t.budterm_fill_from_bfr(r, grid.get());
  EXPECT_EQ(trim(t.term_text), "TO-MVR");
  EXPECT_EQ(trim(t.target_package), "SFR-1");
  EXPECT_EQ(t.entry_count, 2);
  EXPECT_EQ(t.source_ids, (std::vector<int>{4, 5}));
  EXPECT_EQ(t.target_ids, (std::vector<int>{4, 1}));  // user 5 is reduced 4
  EXPECT_EQ(t.aux_names, std::vector<std::string>{"X               "});
  EXPECT_EQ(t.aux(1, 2), 8.0);
}

TEST_F(BudgetTermTest, WritingPastTheCapacityIsAnError) {
  BudgetTermType t = make(2, 0);
  t.budterm_reset(2);
  t.budterm_update_term(1, 1, 1.0);
  t.budterm_update_term(2, 2, 1.0);
  EXPECT_EQ(stop_status([&] { t.budterm_update_term(3, 3, 1.0); }), 2);
  EXPECT_NE(test::last_of(errors()).find("cannot take entry 3; its capacity is 2"), std::string::npos);
  // Clearing the messages makes the last error checked below belong to the reset call.
  sim_messages_reset();
  EXPECT_EQ(stop_status([&] { t.budterm_reset(3); }), 2);
  EXPECT_NE(test::last_of(errors()).find("cannot hold 3 entries"), std::string::npos);
}

TEST_F(BudgetTermTest, BadRecordsAreErrorsNamingTheFile) {
  // A record naming user node 9 of a 5-cell grid, and the same record cut short.
  const int u = open_out("bad.cbc");
  io_write_budget_list_header(1, 1, "GWF", "M", "P", "M", "P", u, 0, {}, 1, 1, 1, 1, 0, 1.0, 1.0, 1.0);
  io_write_budget_list_entry(u, 1, 9, 9.0, 0, {});
  unit_close(u);
  const std::string full = dir.read("bad.cbc");
  // The whole record is 64 + 64 + 4 + 4 + 16 = 152 bytes and can be read; it fails in the fill, as
  // user node 9 is outside the grid. The cuts at 149, 50 and 140 bytes fall in the flow, in the
  // first 64 bytes and between the two ids, so there the read itself stops.
  for (std::size_t n : {full.size(), full.size() - 3, std::size_t(50), std::size_t(140)}) {
    dir.write("bad.cbc", full.substr(0, n));
    sim_messages_reset();
    BudgetTermType t = make(1, 0, false, true);
    BudgetFileReaderType r;
    const int in = open_in("bad.cbc");
    r.unit = in;
    EXPECT_EQ(stop_status([&] {
                if (r.bfr_read_record()) t.budterm_fill_from_bfr(r, grid.get());
              }),
              2)
        << n;
    EXPECT_NE(test::last_of(errors()).find("'bad.cbc' is truncated or malformed"), std::string::npos) << n;
    EXPECT_EQ(test::last_of(unit_errors()), read_error_of("bad.cbc"));
    unit_close(in);
  }
}

}  // namespace
}  // namespace qv
