/*
 * Checks the adv_ helpers on small hand-made inputs whose results can be worked out on paper.
 * AdvSharedTest opens a file of two observations over a fake grid, and also hands bare budget
 * terms, tables and observations to the helpers. AdvRowTest and AdvCountsTest build a well package
 * and drive the row, block and count readers through its parser, whose position carries over from
 * one call to the next. Errors and listing lines pile up in shared state, so loops over cases
 * either count them before the call or reset the state.
 */
#include "flow/advanced/gwf_adv_shared.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "boundary/bnd_fixture.hpp"
#include "boundary/wel.hpp"
#include "output/fake_grid.hpp"
#include "simulation/tdis.hpp"
#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/input_fixture.hpp"

namespace qv {
namespace {

// The names are given in lower case and come out upper-cased in obs_data. The flag is what
// obs_data reports as cumulative: false for stage, so a later index replaces the value, and true
// for flow, so the values add up.
constexpr AdvObsType kTypes[] = {{"stage", false}, {"flow", true}};

class AdvSharedTest : public test::InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    tdis_allocate_scalars();
    grid = std::make_unique<test::FakeGrid>(5, std::vector<int>{3});
  }
  // An OBS6 file of one STAGE and one FLOW observation, the types registered from kTypes with
  // a reader that records which observations it was given.
  void start() {
    inunit = open_input("pkg.obs", "BEGIN CONTINUOUS FILEOUT pkg.csv\n  s STAGE 1\n  f flow 1\nEND CONTINUOUS\n");
    obs = obs_cr(&inunit);
    obs->obs_df(LST, "PKG", "OBS6", grid.get());
    adv_store_obs_types(*obs, kTypes, [this](ObserveType& o, DisBaseType*, int, int) { read.push_back(o.name); });
    obs->obs_ar();
  }
  // obs_df is handed the bare pointer of grid and obs_cr the address of inunit. Both are declared
  // before obs, so obs is destroyed first and does not outlive what it points to.
  std::unique_ptr<test::FakeGrid> grid;
  int inunit = 0;
  std::unique_ptr<ObsType> obs;
  std::vector<std::string> read;
};

TEST_F(AdvSharedTest, TypesAreRegisteredInOrderWithTheirReader) {
  start();
  EXPECT_EQ(obs->obs_data(1).obs_type_id, "STAGE");
  EXPECT_FALSE(obs->obs_data(1).cumulative);
  EXPECT_EQ(obs->obs_data(2).obs_type_id, "FLOW");
  EXPECT_TRUE(obs->obs_data(2).cumulative);
  EXPECT_EQ(read, (std::vector<std::string>{"S", "F"}));
  // The observation points at the registered entry itself and not at a copy, so obs_data must not
  // move its entries once the types are matched.
  EXPECT_EQ(obs->obs_get_item(2)->type_entry, &obs->obs_data(2));
}

TEST_F(AdvSharedTest, ValuesAreStoredIndexByIndex) {
  struct Case {
    int item;  // 1: STAGE (the last value stands), 2: FLOW (the values add up)
    std::vector<int> indices;
    bool nodata_without_index;
    double expect;
    std::vector<std::string> calls;  // type and index of each value asked for
  };
  // The callback returns ten times the index, so indices 2 and 4 leave 40 for STAGE, the last one,
  // and 20 + 40 = 60 for FLOW. Without an index the result hangs on the flag: DNODATA when it is
  // true, 0.0 when it is false. The last case also needs the DNODATA stored by the case before it
  // to be gone.
  const Case cases[] = {
      {1, {2, 4}, false, 40.0, {"STAGE 2", "STAGE 4"}},
      {2, {2, 4}, false, 60.0, {"FLOW 2", "FLOW 4"}},
      {2, {3}, true, 30.0, {"FLOW 3"}},
      {1, {}, true, DNODATA, {}},
      {2, {}, true, DNODATA, {}},
      {2, {}, false, 0.0, {}},
  };
  start();
  for (const Case& c : cases) {
    // obs is built once for the whole table of cases, so the indices added by one case are dropped
    // before the next.
    for (int i = 1; i <= 2; ++i) obs->obs_get_item(i)->observe_reset_index();
    ObserveType* o = obs->obs_get_item(c.item);
    for (int j : c.indices) o->observe_add_index(j);
    obs->obs_ad();
    std::vector<std::string> calls;
    adv_store_obs_values(
        *obs,
        [&](const ObserveType& seen, const std::string& type, int j) {
          EXPECT_EQ(&seen, o);
          calls.push_back(type + " " + std::to_string(j));
          return 10.0 * j;
        },
        c.nodata_without_index);
    EXPECT_EQ(o->step_value, c.expect) << c.item << " " << c.indices.size();
    EXPECT_EQ(calls, c.calls) << c.item << " " << c.indices.size();
    // The other observation has no index: no-data when asked for, else left as reset.
    EXPECT_EQ(obs->obs_get_item(3 - c.item)->step_value, c.nodata_without_index ? DNODATA : 0.0);
  }
}

TEST_F(AdvSharedTest, AuxiliaryTermTakesEachEntrysColumn) {
  struct Case {
    int n;
    int naux;
    std::vector<double> aux_values;  // naux values of each of the first n entries in turn
  };
  // Three entries of two auxiliary values each, column by column.
  std::vector<double> data = {1.0, -1.0, 2.0, -2.0, 3.0, -3.0};
  // With 2 as the first extent, entry i is column i: auxvar(1, 2) is data[2], 2.0. The case with
  // naux 1 takes just the first value of a column, giving 1, 2, 3, where a flat copy of n * naux
  // values would give 1, -1, 2.
  const Array2<double> auxvar(data.data(), 2, 3);
  for (const Case& c : {Case{3, 2, {1.0, -1.0, 2.0, -2.0, 3.0, -3.0}}, Case{2, 2, {1.0, -1.0, 2.0, -2.0}},
                        Case{3, 1, {1.0, 2.0, 3.0}}}) {
    BudgetTermType t;
    t.budterm_initialize("       AUXILIARY", "M", "P", "M", "P", 3, false, false, c.naux);
    t.budterm_reset(c.n);
    adv_fill_aux_term(t, auxvar, c.n, c.naux);
    ASSERT_EQ(t.budterm_get_nlist(), c.n);
    for (int i = 1; i <= c.n; ++i) {
      EXPECT_EQ(t.budterm_get_id1(i), i);
      EXPECT_EQ(t.budterm_get_id2(i), i);
      EXPECT_EQ(t.budterm_get_flow(i), 0.0);
    }
    EXPECT_EQ(std::vector<double>(t.aux_values.begin(), t.aux_values.begin() + c.n * c.naux), c.aux_values) << c.n;
  }
}

TEST_F(AdvSharedTest, FeatureTableHasNameNumberThenValueColumns) {
  struct Case {
    int name_width;
    std::vector<AdvColumn> columns;
    int ncol;
  };
  // The number column is there in each case, and a name column is added for a width above zero: 0
  // + 1 + 1 = 2, 1 + 1 + 1 = 3 and 1 + 1 + 3 = 5.
  const Case cases[] = {{0, {{"HEAD", 12, 1}}, 2},
                        {20, {{"HEAD", 12, 1}}, 3},
                        {40, {{"CELLID", 20, 0}, {"STAGE", 12, 1}, {"DEPTH", 12, 1}}, 5}};
  for (const Case& c : cases) {
    std::unique_ptr<TableType> t;
    adv_setup_feature_table(t, "PKG-1", "PKG STAGES", 2, LST, c.name_width, c.columns);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->column_count(), c.ncol);
    EXPECT_EQ(t->title, "PKG STAGES");
    // The same columns defined one by one.
    TableType same;
    same.table_df(2, c.ncol, LST, true);
    if (c.name_width > 0) same.table_initialize_column("NAME", c.name_width, 0);
    same.table_initialize_column("NUMBER", 10, 1);
    for (const AdvColumn& col : c.columns) same.table_initialize_column(col.heading, col.width, col.alignment);
    EXPECT_EQ(t->line_width(), same.line_width()) << c.ncol;
    same.table_da();
    table_release(t);
    EXPECT_FALSE(t);
  }
}

TEST_F(AdvSharedTest, PackageFlowsAreSavedAndPrintedWhenAsked) {
  struct Case {
    bool save;
    bool with_file;
    bool print;
  };
  for (const Case& c : {Case{true, true, false}, Case{true, false, true}, Case{false, true, true},
                        Case{false, false, false}, Case{true, true, true}}) {
    // The order matters: budobj_df makes room for the one term, the term is initialized and given
    // its two entries, and the totals are accumulated from them before anything is printed.
    auto b = budobj_cr("PKG-1");
    b->budobj_df(2, 1, 0, 0);
    b->terms[0].budterm_initialize("            RATE", "GWF", "PKG-1", "GWF", "PKG-1", 2, false, false, 0);
    b->terms[0].budterm_reset(2);
    b->terms[0].budterm_update_term(1, 1, 2.5);
    b->terms[0].budterm_update_term(2, 2, -1.5);
    b->budobj_accumulate_terms();
    b->budobj_flowtable_df(LST);
    // An output is created at its first record: no file unless something is saved.
    std::filesystem::remove(dir.path() / "pkg.cbc");
    int u = 0;
    openfile(u, 0, "pkg.cbc", "DATA(BINARY)", "UNFORMATTED", "STREAM", "REPLACE");
    // listing() also returns what the earlier cases wrote, so the search below starts at the lines
    // added from here on.
    const std::size_t before = listing().size();
    // Unit 0 stands for no file: saving is then skipped even when asked for, as in the case
    // labelled 101.
    adv_ot_package_flows(*b, grid.get(), c.with_file ? u : 0, LST, c.save, c.print);
    unit_close(u);
    const std::string label = std::to_string(c.save) + std::to_string(c.with_file) + std::to_string(c.print);
    EXPECT_EQ(std::filesystem::exists(dir.path() / "pkg.cbc"), c.save && c.with_file) << label;
    bool saved = false, printed = false;
    const std::vector<std::string> l = listing();
    for (std::size_t i = before; i < l.size(); ++i) {
      saved = saved || l[i].rfind(" UBDSV06 SAVING             RATE", 0) == 0;
      // Feature 1 has 2.5 in and nothing out, so the difference is 2.5 and the percentage 100 *
      // 2.5 / ((2.5 + 0) / 2) = 200.
      printed = printed || l[i] == "     1       2.5000       2.5000       200.00     ";
    }
    EXPECT_EQ(saved, c.save && c.with_file) << label;
    EXPECT_EQ(printed, c.print) << label;
    budobj_release(b);
    EXPECT_FALSE(b);
  }
}

TEST_F(AdvSharedTest, IndicesOutsideTheLimitAreEachReported) {
  struct Case {
    std::vector<int> indices;
    int limit;
    std::vector<std::string> errors;
  };
  // An index is valid from 1 to the limit inclusive, so 3 of 3 passes while 0, 4 and -1 are
  // reported in the order they were added. With a limit of 0 even index 1 is out of range.
  const Case cases[] = {
      {{1, 3}, 3, {}},
      {{0, 2, 4, -1}, 3, {"bad 0 of 3", "bad 4 of 3", "bad -1 of 3"}},
      {{}, 0, {}},
      {{1}, 0, {"bad 1 of 0"}},
  };
  for (const Case& c : cases) {
    run_state_reset();
    ObserveType o;
    for (int j : c.indices) o.observe_add_index(j);
    adv_check_obs_indices(o, c.limit,
                          [&](int j) { return "bad " + std::to_string(j) + " of " + std::to_string(c.limit); });
    EXPECT_EQ(errors(), c.errors) << c.indices.size();
  }
}

// The row readers on a package with the auxiliaries CONC and TEMP, each row set as the
// parser's current line.
class AdvRowTest : public test::BndFixture {
 protected:
  void SetUp() override {
    BndFixture::SetUp();
    grid(2);
    make(wel_cr, test::bnd_opts("  AUXILIARY conc temp\n") + test::bnd_dims(1) + test::bnd_period(1, "1 1 1 0.0\n"));
  }
  void row(const std::string& text) {
    // Replaces the parser's current line without touching the file. linepos counts from 1, so the
    // next word is taken from the start of the text.
    pkg->parser.line = text + " ";
    pkg->parser.linepos = 1;
  }
};

TEST_F(AdvRowTest, RowValueReadsTheNextWord) {
  double v = 0.0;
  row("  4.25 7.5");
  adv_read_row_value(*pkg, &v, 1, 1, "BND", "RATE");
  EXPECT_EQ(v, 4.25);
  adv_read_row_value(*pkg, &v, 1, 1, "BND", "RATE");
  EXPECT_EQ(v, 7.5);
  EXPECT_TRUE(errors().empty());
}

TEST_F(AdvRowTest, AuxiliaryEntryGoesToItsColumn) {
  struct Case {
    const char* line;
    std::vector<double> expect;  // aux of feature 2 after the entry: CONC, TEMP
    const char* rest;            // the next word of the line after the entry
  };
  // The name matches in either case and its value is consumed with it, leaving x or y next. For
  // the unknown SALT the name is consumed but not the number, so 1.0 is still there to read, and
  // no error is stored.
  const Case cases[] = {
      {"CONC 2.5 x", {2.5, -1.0}, "x"},
      {"temp 7 y", {-1.0, 7.0}, "y"},
      {"SALT 1.0", {-1.0, -1.0}, "1.0"},
  };
  for (const Case& c : cases) {
    std::vector<double> data(6, -1.0);
    const Array2<double> aux(data.data(), 2, 3);
    row(c.line);
    pkg->bnd_read_item_aux(2, aux);
    EXPECT_EQ((std::vector<double>{aux(1, 2), aux(2, 2)}), c.expect) << c.line;
    EXPECT_EQ(data[0], -1.0) << c.line;
    EXPECT_EQ(data[4], -1.0) << c.line;
    EXPECT_EQ(pkg->parser.parser_get_string(), c.rest) << c.line;
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(AdvRowTest, DataBlockIsEchoedOrItsAbsenceStored) {
  ASSERT_TRUE(adv_open_data_block(*pkg, "PERIOD", "WEL PERIODS", "Required period block not found."));
  std::vector<std::string> lst = listing();
  ASSERT_GE(lst.size(), 2u);
  EXPECT_EQ(lst[lst.size() - 2], "");
  EXPECT_EQ(lst.back(), " PROCESSING WEL PERIODS");
  ASSERT_TRUE(pkg->parser.parser_next_line());
  // Reading on to the end of the block matters for the second open, which then starts after it and
  // meets the end of the file.
  EXPECT_FALSE(pkg->parser.parser_next_line());
  EXPECT_TRUE(errors().empty());
  // At the end of the file the block is not found: the error only, no echo.
  EXPECT_FALSE(adv_open_data_block(*pkg, "PERIOD", "WEL PERIODS", "Required period block not found."));
  EXPECT_EQ(errors(), (std::vector<std::string>{"Required period block not found."}));
  EXPECT_EQ(listing().size(), lst.size());
}

// The counts of a block: each PERIOD block of the file is one case, opened in turn.
class AdvCountsTest : public test::BndFixture {};

TEST_F(AdvCountsTest, CountsAreEchoedAndUnknownKeywordsStored) {
  struct Case {
    const char* rows;
    int a, b;
    std::vector<std::string> echo;  // the listing after the PROCESSING line
    std::vector<std::string> errors;
  };
  // An unknown keyword does not stop the reading: after bogus, NA is still read as 7. Its message
  // is followed by the list of valid keywords.
  const Case cases[] = {
      {"  NA 3\n  nb 4\n", 3, 4, {"    NA = 3", "    NB =     4", " END OF WEL COUNTS"}, {}},
      {"  bogus 1\n  NA 7\n",
       7,
       -1,
       {"    NA = 7", " END OF WEL COUNTS"},
       {"unknown BOGUS", "KEYWORDS OF THE PERIOD BLOCK: NA, NB."}},
      {"", -1, -1, {" END OF WEL COUNTS"}, {}},
  };
  std::string periods;
  // The bound 3 must match the number of cases, since the loop below opens one block for each.
  for (int i = 0; i < 3; ++i) periods += test::bnd_period(i + 1, cases[i].rows);
  grid(2);
  make(wel_cr, test::bnd_opts("") + test::bnd_dims(1) + periods);
  for (const Case& c : cases) {
    int a = -1, b = -1;
    // The counts are written through the pointers, so a keyword absent from the block leaves -1.
    // The optional last member is the field width: with 5, the value 4 is echoed after four more
    // blanks.
    const CountOption counts[] = {{"NA", &a, "    NA = "}, {"NB", &b, "    NB = ", 5}};
    ASSERT_TRUE(adv_open_data_block(*pkg, "PERIOD", "WEL COUNTS", "missing")) << c.rows;
    const std::size_t before = listing().size();
    const std::size_t errors_before = errors().size();
    adv_read_counts(*pkg, counts, "WEL COUNTS", [](const std::string& k) { return "unknown " + k; });
    const std::vector<std::string> lst = listing();
    EXPECT_EQ(std::vector<std::string>(lst.begin() + static_cast<std::ptrdiff_t>(before), lst.end()), c.echo) << c.rows;
    EXPECT_EQ(a, c.a) << c.rows;
    EXPECT_EQ(b, c.b) << c.rows;
    const std::vector<std::string> errs = errors();
    EXPECT_EQ(std::vector<std::string>(errs.begin() + static_cast<std::ptrdiff_t>(errors_before), errs.end()), c.errors)
        << c.rows;
  }
}

TEST_F(AdvRowTest, GwfTermHasOneEntryAConnectionToItsCell) {
  // Two features on the package's one connection: feature 1 has none, feature 2 the cell 2.
  std::vector<int> ia_data = {1, 1, 2};
  std::vector<int> cell_data = {2};
  // ia holds the first connection of each feature plus an end mark: feature 1 runs from 1 to ia(2)
  // - 1 = 0, hence none, and feature 2 has connection 1.
  const Array1<int> ia(ia_data.data(), 3);
  const Array1<int> cells(cell_data.data(), 1);
  BudgetTermType t;
  adv_setup_gwf_term(t, *pkg, 2, ia, cells);
  EXPECT_EQ(t.term_text, "             GWF");
  EXPECT_EQ(t.target_model, t.source_model);
  EXPECT_EQ(t.target_package, t.source_model);
  EXPECT_FALSE(t.convert_id1);
  EXPECT_TRUE(t.convert_id2);
  EXPECT_EQ(t.aux_names, (std::vector<std::string>{"       FLOW-AREA"}));
  ASSERT_EQ(t.budterm_get_nlist(), 1);
  EXPECT_EQ(t.budterm_get_id1(1), 2);
  EXPECT_EQ(t.budterm_get_id2(1), 2);
  EXPECT_EQ(t.budterm_get_flow(1), 0.0);
  EXPECT_EQ(t.aux_values.at(0), 0.0);
}

TEST_F(AdvRowTest, AuxiliaryTermNamesThePackagesAuxiliaries) {
  BudgetTermType t;
  adv_init_aux_term(t, *pkg, 3);
  EXPECT_EQ(t.term_text, "       AUXILIARY");
  EXPECT_EQ(t.source_package, t.target_package);
  EXPECT_EQ(t.aux_count, 2);
  ASSERT_EQ(t.aux_names.size(), 2u);
  EXPECT_EQ(trim(t.aux_names[0]), "CONC");
  EXPECT_EQ(trim(t.aux_names[1]), "TEMP");
  EXPECT_GE(t.capacity, 3);
}

}  // namespace
}  // namespace qv
