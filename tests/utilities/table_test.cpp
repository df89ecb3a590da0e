/*
 * Builds small tables and compares the listing with expected lines, blank for blank. A table is
 * created by table_cr, sized and tied to a unit by table_df, given its columns by
 * table_initialize_column, and then filled cell by cell from left to right. The cell that
 * completes a row sends the row out, with the heading ahead of the first row, so no test calls a
 * write method. Two tests take the failing path instead and compare the stored error text.
 */
#include "utilities/table.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "input_fixture.hpp"
#include "utilities/print_formats.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/unit_table.hpp"

namespace qv {
namespace {

class TableTest : public test::InputFixture {
 protected:
  // Runs f, which must stop the run with status 2; returns the stored errors.
  template <class F>
  std::vector<std::string> stop_errors(F f) {
    // A non-fatal check: with a wrong status the stored errors still go back, so the caller's
    // comparison shows the message as well.
    EXPECT_EQ(stop_status(f), 2);
    return errors();
  }
};

// Printed lines carry one blank in front that the line width does not count, so a rule of width 37
// is 38 characters long.
const std::string kDashes37 = " " + std::string(37, '-');

// One copy of the transient table of the first test: title, heading and two rows.
std::vector<std::string> rates_copy(int kstp, const std::string& row1, const std::string& row2) {
  // The heading needs two lines because CELL FLOW RATE has 14 characters and its column is 10
  // wide. Headings that fit stand on the lower line.
  return {"",
          " RATES   PERIOD      1   STEP        " + std::to_string(kstp),
          kDashes37,
          "            CELL FLOW                 ",
          "    STEP       RATE    VALUE          ",
          kDashes37,
          row1,
          row2,
          kDashes37,
          "",
          ""};
}

TEST_F(TableTest, SplitHeadingsAndRowsAboveTheRowCount) {
  std::unique_ptr<TableType> t;
  table_cr(t, "FLOWS", "RATES");
  t->table_df(2, 3, LST, true);
  t->table_initialize_column("step", 10, ALIGN_CENTER);
  t->table_initialize_column("CELL FLOW RATE", 10);
  t->table_initialize_column("value", 15, ALIGN_LEFT);
  // Column widths plus one blank between neighbours: 10 + 10 + 15 + 2 = 37.
  EXPECT_EQ(t->line_width(), 37);
  // Six rows into a table of two: three copies, each with its title, heading and closing line.
  for (int k = 1; k <= 6; ++k) {
    // The step is part of the title, so it must be set before the first row of a copy goes out: k
    // = 1, 3 and 5 give steps 1, 2 and 3.
    if (k % 2 == 1) t->table_set_kstpkper((k + 1) / 2, 1);
    t->table_add_term(k);
    t->table_add_term(0.5 * k);
    t->table_add_term("w" + std::to_string(k));
  }
  std::vector<std::string> want;
  for (const auto& copy :
       {rates_copy(1, "     1       0.500     w1             ", "     2       1.00      w2             "),
        rates_copy(2, "     3       1.50      w3             ", "     4       2.00      w4             "),
        rates_copy(3, "     5       2.50      w5             ", "     6       3.00      w6             ")})
    want.insert(want.end(), copy.begin(), copy.end());
  EXPECT_EQ(listing(), want);
  t->table_da();
}

TEST_F(TableTest, RowsAboveTheRowCountWithoutAutoFinaliseStayInOneTable) {
  std::unique_ptr<TableType> t;
  table_cr(t, "T", "");
  // The last argument turns off closing at the row count, so rows two and three follow the first
  // although the table is sized for one.
  t->table_df(1, 2, LST, false, true, ' ', false);
  t->table_initialize_column("A", 3);
  t->table_initialize_column("B", 3);
  for (int k = 1; k <= 3; ++k) {
    t->table_add_term(k);
    t->table_add_term(-k);
  }
  // Writes the closing rule and two empty lines, and makes the next row start a new copy with its
  // heading. That copy has no closing rule in the expected text because nothing finalises it.
  t->table_finalize();
  t->table_add_term(9);
  t->table_add_term(9);
  // Integer cells are centred in their columns by default.
  const std::vector<std::string> want = {" -------", "  A   B ", " -------", "  1  -1 ", "  2  -2 ",
                                         "  3  -3 ", " -------", "",         "",         " -------",
                                         "  A   B ", " -------", "  9   9 "};
  EXPECT_EQ(listing(), want);
}

TEST_F(TableTest, CommaSeparatedForm) {
  std::unique_ptr<TableType> t;
  table_cr(t, "CSV", "");
  // With a comma as separator, cells are trimmed and joined without padding to their columns, and
  // headings keep their case. The line as a whole is still filled with blanks to the line width:
  // 27 characters of text are followed by 26 blanks to reach 53.
  t->table_df(3, 4, LST, false, false, ',', false);
  t->table_initialize_column("total_inner", 12);
  t->table_initialize_column("Rate", 20);
  t->table_initialize_column("Name", 10);
  t->table_initialize_column("Count", 8);
  EXPECT_EQ(t->line_width(), 53);
  t->table_add_term(1);
  t->table_add_term(0.1);
  t->table_add_term(" well A ");
  // Fourteen digits in a column of width 8: the column widths do not cut cells in this form.
  t->table_add_term(12345678901234LL);
  t->table_add_term(2);
  t->table_add_term(1e-5);
  t->table_add_term("b");
  t->table_add_term(0);
  t->table_add_term(3);
  t->table_add_term(-2.5);
  // An empty cell still takes its place, which gives the two commas in a row in "3,-2.5,,-7".
  t->table_add_term("");
  t->table_add_term(-7LL);
  // A row longer than the line width is written whole.
  t->table_add_term(4);
  t->table_add_term(1.5e-300);
  t->table_add_term("a name very much longer than the width of its own column");
  t->table_add_term(4);
  const auto lines = listing();
  const std::vector<std::string> want = {
      " " + std::string("total_inner,Rate,Name,Count") + std::string(53 - 27, ' '),
      " " + std::string("1,0.1,well A,12345678901234") + std::string(53 - 27, ' '),
      " " + std::string("2,1E-05,b,0") + std::string(53 - 11, ' '),
      " " + std::string("3,-2.5,,-7") + std::string(53 - 10, ' '),
      " 4,1.5E-300,a name very much longer than the width of its own column,4",
  };
  EXPECT_EQ(lines, want);
  t->table_finalize();  // no separator lines: nothing written
  EXPECT_EQ(listing().size(), want.size());
}

TEST_F(TableTest, ListEntriesLinesAndAlignments) {
  std::unique_ptr<TableType> t;
  table_cr(t, "WEL", "");
  t->table_df(3, 4, LST, false, false);
  t->table_initialize_column("NO.", 5, ALIGN_RIGHT);
  t->table_initialize_column("cellid", 15, ALIGN_LEFT);
  t->table_initialize_column("RATE", 15, ALIGN_RIGHT);
  t->table_initialize_column("BOUNDNAME", 16, ALIGN_LEFT);
  EXPECT_EQ(t->line_width(), 54);
  t->table_print_list_entry(1, "(1,2,3)", -2.5, "well");
  // Words are split at blanks, but quotes hold 'a b' together as one cell. The four columns take
  // the first four words and the rest is dropped. The 3.5 is placed as text, without the seven
  // decimals that a real number gets in the row above.
  t->table_line_to_columns("7 'a b' 3.5 name extra words");
  // Missing words become blank cells. The row is thus complete and counts as the third, which
  // closes the table.
  t->table_line_to_columns("8");
  // The table closed itself after three rows (without separator lines nothing shows); the next
  // row starts a new copy with its heading.
  t->table_print_list_entry(2, "(4)", 1.0, "x");
  const std::string heading = "   NO. CELLID                     RATE BOUNDNAME       ";
  const std::vector<std::string> want = {
      heading,
      "     1 (1,2,3)              -2.5000000 well            ",
      "     7 a b                         3.5 name            ",
      "     8                                                 ",
      heading,
      "     2 (4)                   1.0000000 x               ",
  };
  EXPECT_EQ(listing(), want);
}

TEST_F(TableTest, ThreeColumnListEntryAndRealCells) {
  std::unique_ptr<TableType> t;
  table_cr(t, "T", "  A TITLE  ");
  t->table_df(4, 3, LST);
  t->table_initialize_column("N", 10);
  t->table_initialize_column("X", 15);
  t->table_initialize_column("Y", 15, ALIGN_LEFT);
  EXPECT_EQ(t->line_width(), 42);
  // With three columns there is no place for the last argument. Writing it would push a stray cell
  // into the next row.
  t->table_print_list_entry(1, "c", 1.0, "ignored");
  t->table_add_term(2);
  t->table_add_term("left");
  t->table_add_term(-123456789.0);
  const auto l = listing();
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], " A TITLE");
  // The title is trimmed and not filled up, so the length check starts after it. The other lines
  // have 42 characters plus the leading blank.
  for (std::size_t k = 2; k < l.size(); ++k) EXPECT_EQ(l[k].size(), 43u) << k;
  EXPECT_EQ(l[5], "     1             c         1.0000000     ");
  // The value needs exactly 15 characters in exponent form and fills its column, leaving just the
  // separating blank before it.
  EXPECT_EQ(l[6], "     2           left       -1.23456789E+08");
}

TEST_F(TableTest, MultiLineHeadingWithSeparators) {
  std::unique_ptr<TableType> t;
  table_cr(t, "T", "");
  t->table_df(1, 2, LST);
  t->table_initialize_column("CELL FLOW RATE", 10);
  t->table_initialize_column("ID", 4);
  t->table_add_term(1.0);
  // This cell completes the one row the table is sized for, so the closing rule and the empty
  // lines appear without a finalise call. The empty title leaves out the title lines altogether.
  t->table_add_term(2);
  const std::vector<std::string> want = {" ---------------",
                                         " CELL FLOW      ",
                                         "    RATE     ID ",
                                         " ---------------",
                                         "  1.00       2  ",
                                         " ---------------",
                                         "",
                                         ""};
  EXPECT_EQ(listing(), want);
}

TEST_F(TableTest, TooManyColumnsStops) {
  std::unique_ptr<TableType> t;
  table_cr(t, "FLOWS", "RATES");
  t->table_df(2, 3, LST);
  t->table_initialize_column("A", 5);
  t->table_initialize_column("B", 5);
  t->table_initialize_column("C", 5);
  // The number in brackets is the position the new column would have had. Name and title appear
  // trimmed in the message.
  EXPECT_EQ(stop_errors([&] { t->table_initialize_column(" EXTRA ", 5); }),
            std::vector<std::string>{
                "Trying to add column \"EXTRA\" (4) in the FLOWS table (\"RATES\") that only has 3 columns."});
}

// A full row is written at once, so a cell can only overflow a table without columns.
TEST_F(TableTest, CellWithoutAColumnStops) {
  std::unique_ptr<TableType> t;
  table_cr(t, "FLOWS", "RATES");
  t->table_df(2, 0, LST);
  EXPECT_EQ(stop_errors([&] { t->table_add_term(5); }),
            std::vector<std::string>{
                "Trying to add data to column  1 in the FLOWS table ( RATES ) that only has 0 columns."});
}

TEST_F(TableTest, CreatingAgainReplacesTheTable) {
  std::unique_ptr<TableType> t;
  table_cr(t, "FIRST", "ONE");
  t->table_df(1, 1, LST);
  // Works on a pointer that already holds a table: the old one is dropped with its column. The
  // name is cut to 16 characters and the title to 300.
  table_cr(t, "A NAME LONGER THAN SIXTEEN", std::string(400, 'T'));
  EXPECT_EQ(t->name, "A NAME LONGER TH");
  EXPECT_EQ(t->title.size(), 300u);
  // The new table has not been through table_df yet, so it has no columns.
  EXPECT_EQ(t->column_count(), 0);
}

TEST_F(TableTest, ReleaseEmptiesThePointerAndIsSafeWithoutATable) {
  // The first pass releases a pointer that never held a table, the second one a table that is set
  // up but has no rows.
  for (const bool created : {false, true}) {
    std::unique_ptr<TableType> t;
    if (created) {
      table_cr(t, "RATES", "RATES");
      t->table_df(2, 1, LST);
      t->table_initialize_column("RATE", 10, 1);
    }
    table_release(t);
    EXPECT_FALSE(t) << created;
    table_release(t);  // a second release finds none
    EXPECT_FALSE(t) << created;
  }
}

}  // namespace
}  // namespace qv
