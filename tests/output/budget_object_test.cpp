/*
 * Fills budget objects by hand with small round flows and compares the budget table, flow tables,
 * warnings and binary records they give with expected text and values. A term is initialized once,
 * then reset with its entry count before the updates that fill it, and the tables are made from
 * those entries. The file tests write records, open them through an object backed by a reader and
 * move the simulation clock to see which record is in use.
 */
#include "output/budget_object.hpp"

#include "fake_grid.hpp"
#include "file_reader_fixture.hpp"
#include "output_test_support.hpp"
#include "simulation/tdis.hpp"

namespace qv {
namespace {

// A step length of 2 tells a cumulative volume from a rate, and the missing cell 2 makes node
// numbers differ: reduced 1 to 5 are user 1, 3, 4, 5 and 6.
class BudgetObjectTest : public test::FileReaderFixture {
 protected:
  void SetUp() override {
    FileReaderFixture::SetUp();
    tdis_allocate_scalars();
    *tdis().DELT = 2.0;
    grid = std::make_unique<test::FakeGrid>(6, std::vector<int>{2});
  }
  // A lake-like object of three control volumes: GWF exchange with cells, a FLOW-JA-FACE term
  // between the control volumes, FROM-MVR and an AUXILIARY term.
  std::unique_ptr<BudgetObjectType> make() {
    // The two flags after the capacity ask for grid conversion of the first and second ids. Only
    // the GWF term refers to cells, so it alone converts its second ids; the other terms number
    // control volumes on both sides.
    auto b = budobj_cr("LAK-1");
    b->budobj_df(3, 4, 0, 0);
    b->terms[0].budterm_initialize("GWF", "LAK-1", "LAK-1", "GWF", "GWF", 4, false, true, 0);
    b->terms[1].budterm_initialize("FLOW-JA-FACE", "LAK-1", "LAK-1", "LAK-1", "LAK-1", 2, false, false, 0);
    b->terms[2].budterm_initialize("FROM-MVR", "LAK-1", "LAK-1", "LAK-1", "LAK-1", 3, false, false, 0);
    const std::vector<std::string> aux = {"VOLUME"};
    b->terms[3].budterm_initialize("AUXILIARY", "LAK-1", "LAK-1", "LAK-1", "LAK-1", 3, false, false, 1, aux);
    return b;
  }
  // Each update appends one entry, so the calls match the count given to the reset. The scale
  // multiplies the flows but not the ids or VOLUME, which lets a later call act as another step.
  void fill(BudgetObjectType& b, double scale = 1.0) {
    auto& gwf = b.terms[0];
    gwf.budterm_reset(4);
    gwf.budterm_update_term(1, 1, 1.0 * scale);
    gwf.budterm_update_term(1, 3, -0.5 * scale);
    gwf.budterm_update_term(2, 4, 2.0 * scale);
    gwf.budterm_update_term(2, 5, -3.0 * scale);
    auto& fja = b.terms[1];
    fja.budterm_reset(2);
    fja.budterm_update_term(1, 2, -4.0 * scale);
    fja.budterm_update_term(2, 1, 4.0 * scale);
    auto& mvr = b.terms[2];
    mvr.budterm_reset(1);
    mvr.budterm_update_term(2, 2, 0.25 * scale);
    auto& aux = b.terms[3];
    aux.budterm_reset(3);
    for (int c = 1; c <= 3; ++c) aux.budterm_update_term(c, c, 10.0 * c * scale, std::vector<double>{c * 1.0});
  }
  std::unique_ptr<test::FakeGrid> grid;
};

TEST_F(BudgetObjectTest, ReleaseEmptiesThePointerAndIsSafeWithoutAnObject) {
  for (const bool created : {false, true}) {
    std::unique_ptr<BudgetObjectType> b;
    if (created) {
      b = make();
      fill(*b);
      b->budobj_flowtable_df(LST);
    }
    budobj_release(b);
    EXPECT_FALSE(b) << created;
    budobj_release(b);  // a second release finds none
    EXPECT_FALSE(b) << created;
  }
}

TEST_F(BudgetObjectTest, BudgetTableTakesEveryTermButTheFaceFlows) {
  auto b = make();
  fill(*b);
  b->budobj_accumulate_terms();
  // The face flows -4 and 4 cancel over the package and stay out of the budget; the other three
  // terms become entries in term order. next_entry is the position after the last one, hence the
  // minus one.
  ASSERT_EQ(b->budget.next_entry - 1, 3);
  EXPECT_EQ(b->budget.entry_names[0], "             GWF");
  EXPECT_EQ(b->budget.entry_names[1], "        FROM-MVR");
  EXPECT_EQ(b->budget.entry_names[2], "       AUXILIARY");
  EXPECT_EQ(b->budget.rate_in(1), 3.0);
  EXPECT_EQ(b->budget.rate_out(1), 3.5);
  EXPECT_EQ(b->budget.cumulative_in(1), 6.0);  // DELT 2
  // rate_in counts entries from 1 and entry_names from 0, so this is AUXILIARY: 10 + 20 + 30 = 60.
  EXPECT_EQ(b->budget.rate_in(3), 60.0);
  EXPECT_EQ(trim(b->budget.budget_kind), "LAK-1");
  b->budobj_write_budtable(1, 1, LST);
  EXPECT_EQ(listing().at(2), "  LAK-1 BUDGET FOR ENTIRE MODEL AT END OF TIME STEP    1, STRESS PERIOD   1");
}

TEST_F(BudgetObjectTest, FlowTablePerControlVolume) {
  auto b = make();
  // The text names the term whose second ids supply the CELLID column; the match is kept as the
  // one-based term number 1.
  b->budobj_flowtable_df(LST, "GWF");
  EXPECT_EQ(b->flow_term_count, 3);  // AUXILIARY is not shown
  EXPECT_EQ(b->flow_term_index, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(b->cellid_term, 1);
  fill(*b);
  b->budobj_write_flowtable(grid.get(), 3, 2);
  // The percentage splits single entries, not the net shown in a column: volume 1 has 1.0 in and
  // 0.5 + 4.0 = 4.5 out, so -3.5 over the mean 2.75 is -127.27 percent; volume 2 has 6.25 in and
  // 3.0 out, so 3.25 over 4.625 is 70.27. CELLID is the user cell of the first GWF entry, so
  // reduced 4 prints as (5), and a volume without such an entry prints NONE.
  const std::vector<std::string> expect = {
      "",
      " LAK-1 PACKAGE - SUMMARY OF FLOWS FOR EACH CONTROL VOLUME   PERIOD      2   STEP        3",
      " -------------------------------------------------------------------------------------------------------------",
      "                                                                                                    PERCENT   ",
      "   NUMBER   CELLID                   GWF         INFLOW      OUTFLOW      FROM MVR     IN - OUT    DIFFERENCE ",
      " -------------------------------------------------------------------------------------------------------------",
      "     1      (1)                   0.50000      0.0000      -4.0000       0.0000      -3.5000      -127.27     ",
      "     2      (5)                  -1.0000       4.0000       0.0000       0.25000      3.2500       70.270     ",
      "     3      NONE                  0.0000       0.0000       0.0000       0.0000       0.0000       0.0000     ",
      " -------------------------------------------------------------------------------------------------------------",
      "",
      ""};
  EXPECT_EQ(listing(), expect);
}

// The rows of the printed flow tables whose flows do not close are said once, at release: the
// worst control volume and step. Rows that close, and rows without flow, say nothing.
TEST_F(BudgetObjectTest, FlowTableRowsThatDoNotCloseWarnAtRelease) {
  auto b = make();
  b->budobj_flowtable_df(LST);
  fill(*b);
  b->budobj_write_flowtable(grid.get(), 3, 2);  // rows of -127.27, 70.27 and 0
  // Halving every flow halves both the difference and the mean, -1.75 over 1.375, so the
  // percentages stay and the tie leaves the earlier step 3 as the one reported.
  fill(*b, 0.5);
  b->budobj_write_flowtable(grid.get(), 4, 2);  // the same percentages
  EXPECT_EQ(sim_count_warnings(), 0);
  budobj_release(b);
  // Volumes 1 and 2 exceed 1 percent in both tables, which makes the 4 rows; volume 3 has no flow
  // and is not counted.
  EXPECT_EQ(texts(sim_messages().sim_warnings),
            std::vector<std::string>{"The flows of control volume 1 of the package LAK-1 do not close: the percent "
                                     "difference of its flow table is above 1 in 4 printed rows, the most -127.27 at "
                                     "time step 3 of stress period 2."});

  auto closed = budobj_cr("LAK-2");
  closed->budobj_df(1, 1, 0, 0);
  closed->terms[0].budterm_initialize("GWF", "LAK-2", "LAK-2", "GWF", "GWF", 2, false, true, 0);
  closed->budobj_flowtable_df(LST);
  closed->terms[0].budterm_reset(2);
  closed->terms[0].budterm_update_term(1, 1, 2.0);
  closed->terms[0].budterm_update_term(1, 2, -2.0);
  closed->budobj_write_flowtable(grid.get(), 1, 1);
  budobj_release(closed);
  EXPECT_EQ(sim_count_warnings(), 1);
}

TEST_F(BudgetObjectTest, UnsortedFirstIdsAreWalkedWholeAndGivenCellIdsAreUsed) {
  auto b = budobj_cr("MAW-1");
  b->budobj_df(2, 1, 0, 0);
  // The trailing false marks the first ids as unsorted, so the walk cannot stop at the next larger
  // id: volume 2 has entries at positions 1 and 3, and -1 and -3 add up to -4.
  b->terms[0].budterm_initialize("EXT-OUTFLOW", "MAW-1", "MAW-1", "MAW-1", "MAW-1", 3, false, false, 0, {}, false);
  // No term has this text, so the CELLID values come from the strings passed to the write call.
  b->budobj_flowtable_df(LST, "NONE-OF-THEM");
  auto& t = b->terms[0];
  t.budterm_reset(3);
  t.budterm_update_term(2, 2, -1.0);
  t.budterm_update_term(1, 1, -2.0);
  t.budterm_update_term(2, 2, -3.0);
  const std::vector<std::string> cellids = {"WELL A", "WELL B"};
  b->budobj_write_flowtable(grid.get(), 1, 1, cellids);
  const auto l = listing();
  // The listing ends with a rule and two blank lines, so the last row is the fourth line from the
  // end.
  const std::vector<std::string> rows = {l.at(l.size() - 5), l.at(l.size() - 4)};
  EXPECT_EQ(l.at(4), "   NUMBER   CELLID               EXT OUTFLOW    IN - OUT    DIFFERENCE ");
  EXPECT_EQ(rows[0].substr(0, 44), "     1      WELL A               -2.0000    ");
  EXPECT_EQ(rows[1].substr(0, 44), "     2      WELL B               -4.0000    ");
}

TEST_F(BudgetObjectTest, SortedWalkStopsAtTheNextControlVolume) {
  auto b = budobj_cr("UZF-1");
  b->budobj_df(3, 1, 0, 0);
  b->terms[0].budterm_initialize("INFILTRATION", "UZF-1", "UZF-1", "UZF-1", "UZF-1", 4, false, false, 0);
  b->budobj_flowtable_df(LST);
  auto& t = b->terms[0];
  t.budterm_reset(4);
  for (int id : {1, 1, 2, 2}) t.budterm_update_term(id, id, 1.5);
  b->budobj_write_flowtable(grid.get(), 1, 1);
  // Indexed by term, then control volume, each list holds one-based entry positions. Ids 1, 1, 2,
  // 2 give positions 1 and 2 to the first volume and 3 and 4 to the second; the third stays empty
  // but still prints a row.
  EXPECT_EQ(b->row_entries, (std::vector<std::vector<std::vector<int>>>{{{1, 2}, {3, 4}, {}}}));
  const auto l = listing();
  EXPECT_EQ(l.at(l.size() - 6).substr(0, 26), "     1       3.0000       ");
  EXPECT_EQ(l.at(l.size() - 4).substr(0, 26), "     3       0.0000       ");
}

// Outlets between control volumes give (in, out) then (out, in) pairs in outlet order: an outlet
// from 3 to 1 and one from 1 to 2 list 3, 1, 1, 2. Every entry lands on its own row, whatever the
// term's order flag says, and each row closes.
TEST_F(BudgetObjectTest, EntriesOutOfFirstIdOrderAreAllShown) {
  for (const bool ordered : {true, false}) {
    SCOPED_TRACE(ordered);
    auto b = budobj_cr("LAK-1");
    b->budobj_df(3, 2, 0, 0);
    b->terms[0].budterm_initialize("    FLOW-JA-FACE", "LAK-1", "LAK-1", "LAK-1", "LAK-1", 4, false, false, 0, {},
                                   ordered);
    b->terms[1].budterm_initialize("        EXTERNAL", "LAK-1", "LAK-1", "LAK-1", "LAK-1", 3, false, false, 0);
    b->budobj_flowtable_df(LST);
    auto& f = b->terms[0];
    f.budterm_reset(4);
    f.budterm_update_term(3, 1, -5.0);
    f.budterm_update_term(1, 3, 5.0);
    f.budterm_update_term(1, 2, -5.0);
    f.budterm_update_term(2, 1, 5.0);
    auto& e = b->terms[1];
    e.budterm_reset(3);
    // These flows balance the outlets: volume 2 receives 5 and gives up 5, volume 3 sends 5 and
    // receives 5. A dropped or misplaced entry would show as a difference other than 0.
    for (const auto& [n, q] : {std::pair{1, 0.0}, {2, -5.0}, {3, 5.0}}) e.budterm_update_term(n, n, q);
    b->budobj_write_flowtable(grid.get(), 1, 1);
    const auto l = listing();
    ASSERT_GE(l.size(), 6u);
    const std::vector<std::string> rows = {l.at(l.size() - 6), l.at(l.size() - 5), l.at(l.size() - 4)};
    EXPECT_EQ(rows[0], "     1       5.0000      -5.0000       0.0000       0.0000       0.0000     ");
    EXPECT_EQ(rows[1], "     2       5.0000       0.0000      -5.0000       0.0000       0.0000     ");
    EXPECT_EQ(rows[2], "     3       0.0000      -5.0000       5.0000       0.0000       0.0000     ");
  }
}

TEST_F(BudgetObjectTest, SavedTermsAreReadBackByAnObjectBuiltFromTheFile) {
  auto b = make();
  const int u = open_out("lak.cbc");
  for (int kstp = 1; kstp <= 2; ++kstp) {
    // The step number is the scale, so a record can be recognized by its flows: the face flows are
    // -4 and 4 in step 1, -8 and 8 in step 2.
    fill(*b, kstp);
    b->budobj_save_flows(grid.get(), u, kstp, 1, 1.0, kstp * 1.0, kstp * 1.0, 0);
  }
  unit_close(u);
  const std::vector<std::string> conv2 = {"GWF"};
  auto r = budobj_cr_bfr("LAK-1", open_in("lak.cbc"), 0, {}, conv2);
  EXPECT_EQ(r->term_count, 4);
  // Volume 3 appears only in the AUXILIARY term; without it the count would be 2.
  EXPECT_EQ(r->cv_count, 3);  // the largest first id of the terms within the package
  EXPECT_TRUE(r->terms[0].convert_id2);
  EXPECT_FALSE(r->terms[1].convert_id2);
  // Scanning the file for its terms leaves the reader at the first record, so this fill gets step
  // 1 and the next one step 2. The file holds user cells 1, 4, 5 and 6 for the reduced 1, 3, 4 and
  // 5.
  r->budobj_fill_from_bfr(grid.get(), 0);
  EXPECT_EQ(r->terms[0].target_ids, (std::vector<int>{1, 3, 4, 5}));  // reduced again
  EXPECT_EQ(r->terms[1].flows, (std::vector<double>{-4.0, 4.0}));
  EXPECT_EQ(r->terms[3].aux(1, 3), 3.0);
  EXPECT_EQ(trim(r->terms[2].term_text), "FROM-MVR");
  r->budobj_fill_from_bfr(grid.get(), 0);
  EXPECT_EQ(r->terms[1].flows, (std::vector<double>{-8.0, 8.0}));
  EXPECT_TRUE(r->file_reader->at_end);
}

// A flow run with one step per period, and one that saved only the last of its three steps: a
// run of three steps per period reads each period's record once.
class PeriodEndFileTest : public BudgetObjectTest, public ::testing::WithParamInterface<int> {};

TEST_P(PeriodEndFileTest, IsReadOncePerPeriod) {
  const int laststep = GetParam();
  const int u = open_out("sfr.cbc");
  for (int kper = 1; kper <= 2; ++kper) {
    // The single record of a period carries the step number laststep, and its flow equals the
    // period number, so the collected flows tell which record was in use.
    io_write_budget_list_header(laststep, kper, "GWF", "SFR-1", "SFR-1", "GWF", "GWF", u, 0, {}, 1, 1, 1, 1, 0, 1.0,
                                1.0, 1.0);
    io_write_budget_list_entry(u, 1, 1, kper * 1.0, 0, {});
  }
  unit_close(u);
  auto r = budobj_cr_bfr("SFR-1", open_in("sfr.cbc"), 0);
  // This loads the record of period 1 before time stepping starts, so the first advance has to
  // keep it: reading on at once would put the flow 2 into period 1. The next read is due at step 1
  // of period 2.
  r->budobj_fill_from_bfr(grid.get(), 0);
  std::vector<double> seen;
  for (int kper = 1; kper <= 2; ++kper) {
    *tdis().KPER = kper;
    for (int kstp = 1; kstp <= 3; ++kstp) {
      *tdis().KSTP = kstp;
      r->budobj_bfr_advance(grid.get(), LST);
      seen.push_back(r->terms[0].budterm_get_flow(1));
    }
  }
  EXPECT_EQ(seen, (std::vector<double>{1, 1, 1, 2, 2, 2}));
  const auto l = listing();
  const std::string s = std::to_string(laststep);
  EXPECT_EQ(l.at(1),
            " SFR-1 SETTING BUDGET TERMS FOR KSTP 1 AND KPER 1 TO BUDGET FILE TERMS FROM KSTP " + s + " AND KPER 1");
  EXPECT_NE(std::find(l.begin(), l.end(), " SFR-1            READING BUDGET TERMS FOR KSTP 1 KPER 2"), l.end());
  EXPECT_NE(std::find(l.begin(), l.end(),
                      " SFR-1 SETTING BUDGET TERMS FOR KSTP 3 AND KPER 2 TO BUDGET FILE TERMS FROM KSTP " + s +
                          " AND KPER 2"),
            l.end());
}

INSTANTIATE_TEST_SUITE_P(LastStep, PeriodEndFileTest, ::testing::Values(1, 3));

TEST_F(BudgetObjectTest, FileOfEveryStepIsReadEveryStep) {
  const int u = open_out("sfr.cbc");
  for (int kstp = 1; kstp <= 3; ++kstp) {
    io_write_budget_list_header(kstp, 1, "GWF", "SFR-1", "SFR-1", "GWF", "GWF", u, 0, {}, 1, 1, 1, 1, 0, 1.0, 1.0, 1.0);
    io_write_budget_list_entry(u, 1, 1, kstp * 1.0, 0, {});
  }
  unit_close(u);
  auto r = budobj_cr_bfr("SFR-1", open_in("sfr.cbc"), 0);
  // The first record is again loaded ahead of the loop, so the advance at step 1 keeps it and
  // those at steps 2 and 3 read one record each.
  r->budobj_fill_from_bfr(grid.get(), 0);
  *tdis().KPER = 1;
  std::vector<double> seen;
  for (int kstp = 1; kstp <= 3; ++kstp) {
    *tdis().KSTP = kstp;
    r->budobj_bfr_advance(grid.get(), 0);
    seen.push_back(r->terms[0].budterm_get_flow(1));
  }
  EXPECT_EQ(seen, (std::vector<double>{1, 2, 3}));
}

TEST_F(BudgetObjectTest, ReleaseEmptiesTheObject) {
  auto b = make();
  b->budobj_flowtable_df(LST);
  // budobj_da empties the object but, unlike budobj_release, leaves the pointer set, so its
  // members can still be examined.
  b->budobj_da();
  EXPECT_TRUE(b->terms.empty());
  EXPECT_EQ(b->flow_table, nullptr);
}

// A table of terms sets up its present rows in order: texts and own auxiliary names padded to
// the budget text width, auxiliary names from the input as given, the owners and flags as named.
TEST(BudgetTermTable, SetsUpThePresentRowsInOrder) {
  BudgetTermRow input_aux = budterm_row("AUXILIARY", "GWF", "MAW-1", 3);
  input_aux.aux = {"CONC", "TEMP"};
  input_aux.aux_from_input = true;
  const BudgetTermRow rows[] = {
      budterm_row("GWF", "GWF", "MAW-1", 5).to_cells("GWF").with_aux({"FLOW-AREA"}),
      budterm_row("FW-RATE", "GWF", "MAW-1", 3).only_if(false),
      budterm_row("TO-MVR", "GWF", "MAW-1", 4).unordered(),
      input_aux,
  };
  ASSERT_EQ(BudgetObjectType::budobj_count_terms(rows), 3);
  auto b = budobj_cr("MAW-1");
  b->budobj_df(3, 4, 0, 0);
  // Setup starts at position 1 and returns the next free one, 1 + 3 = 4, which fills the four
  // terms the object was defined with.
  EXPECT_EQ(b->budobj_setup_terms(rows, 1), 4);

  const BudgetTermType& gwf = b->terms.at(1);
  EXPECT_EQ(gwf.term_text, "             GWF");
  EXPECT_EQ(gwf.source_model, "GWF             ");
  EXPECT_EQ(gwf.source_package, "MAW-1           ");
  EXPECT_EQ(gwf.target_package, "GWF             ");
  EXPECT_FALSE(gwf.convert_id1);
  EXPECT_TRUE(gwf.convert_id2);
  EXPECT_TRUE(gwf.id1_sorted);
  EXPECT_EQ(gwf.capacity, 5);
  EXPECT_EQ(gwf.aux_names, (std::vector<std::string>{"       FLOW-AREA"}));

  // The absent FW-RATE row takes no position, so TO-MVR follows GWF directly.
  const BudgetTermType& mvr = b->terms.at(2);
  EXPECT_EQ(mvr.term_text, "          TO-MVR");
  EXPECT_EQ(mvr.target_package, "MAW-1           ");
  EXPECT_FALSE(mvr.convert_id2);
  EXPECT_FALSE(mvr.id1_sorted);
  EXPECT_EQ(mvr.aux_count, 0);

  const BudgetTermType& aux = b->terms.at(3);
  EXPECT_EQ(aux.term_text, "       AUXILIARY");
  EXPECT_EQ(aux.aux_count, 2);
  EXPECT_EQ(aux.aux_names, (std::vector<std::string>{"CONC            ", "TEMP            "}));
  // The position before the table is left to its owner.
  EXPECT_EQ(b->terms.at(0).term_text, "");
}

}  // namespace
}  // namespace qv
