/*
 * Checks how package input is tied to time series through the manager. A word from a list is
 * either a number, stored at once, or a series name, for which a link to the caller's variable is
 * made. On each advance the manager computes the series' value over the current step and writes it
 * through the links. The order matters: files are added, the manager is defined, words are read,
 * the step is set, and then tsmgr_ad runs. At a new period tsmgr_reset drops a package's links
 * before its list is read again.
 */
#include "timeseries/time_series_manager.hpp"

#include <gtest/gtest.h>

#include "timeseries/ts_fixture.hpp"

namespace qv {
namespace {

class TimeSeriesManagerTest : public test::TsFixture {
 protected:
  void SetUp() override {
    TsFixture::SetUp();
    tsmgr_cr(mgr, LST);
  }
  // Writes the TS6 files, adds them to the manager and defines it.
  void add_files(const std::vector<std::pair<std::string, std::string>>& files) {
    // A file is written before it is added, because adding it opens and reads it. tsmgr_df comes
    // after the last file so that the names of all of them can be looked up.
    for (const auto& [name, text] : files) {
      dir.write(name, text);
      mgr->tsmgr_add_tsfile(name, 0);
    }
    mgr->tsmgr_df();
  }
  // Series q is stepwise with 1, 3 and 5 from times 0, 10 and 20. Series h is linear, rising from
  // 0 to 10 at time 10 and falling back to 0 at time 20. The expected numbers of the tests below
  // follow from these.
  void add_steps_file() {
    add_files({{"q.ts6",
                "BEGIN ATTRIBUTES\nNAMES q h\nMETHODS stepwise linear\nEND ATTRIBUTES\nBEGIN TIMESERIES\n0 1 0\n10 3 "
                "10\n20 5 0\nEND TIMESERIES\n"}});
  }
  // The link keeps the address of value, so the caller's variable must outlive each later tsmgr_ad
  // or tsmgr_reset that reaches the link. The result is null when the word is a number, which is
  // stored directly, or is refused.
  TimeSeriesLinkType* link_word(const std::string& word, int irow, int jcol, double& value,
                                const std::string& kind = "BND", int iprpak = 1) {
    TimeSeriesLinkType* link = nullptr;
    read_value_or_time_series(word, irow, jcol, &value, "wel-1", kind, mgr.get(), iprpak, link);
    return link;
  }
  std::unique_ptr<TimeSeriesManagerType> mgr;
};

TEST_F(TimeSeriesManagerTest, ListWordsAreNumbersOrSeriesNames) {
  add_steps_file();
  double v = -1.0;
  // The exponent letter d of Fortran is accepted, and a plain number makes no link.
  EXPECT_EQ(link_word("2.5d0", 1, 1, v), nullptr);
  EXPECT_EQ(v, 2.5);
  // A lower-case name is found; the provisional value is the series' value at time 0.
  TimeSeriesLinkType* link = link_word("q", 3, 1, v);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(v, 1.0);
  EXPECT_EQ(link->bnd_element, &v);
  EXPECT_EQ(link->package_name, "WEL-1");
  EXPECT_EQ(link->aux_or_bnd, "BND");
  EXPECT_EQ(link->irow, 3);
  EXPECT_EQ(link->jcol, 1);
  EXPECT_EQ(link->time_series->name, "Q");
  EXPECT_EQ(mgr->tsmgr_count_links("BND"), 1);
  // The same entry again returns the link it has.
  EXPECT_EQ(link_word("H", 3, 1, v), link);
  // The second word, H, is not applied: the existing link goes on following Q and the count stays
  // at 1.
  EXPECT_EQ(link->time_series->name, "Q");
  EXPECT_EQ(mgr->tsmgr_count_links("BND"), 1);
  double a = 0.0;
  // The kind is part of what identifies an entry, so the same row and column under AUX gets a link
  // of its own.
  EXPECT_NE(link_word("h", 3, 1, a, "AUX"), nullptr);
  EXPECT_EQ(mgr->tsmgr_count_links("AUX"), 1);
  // Counting an unknown kind gives 0, whereas make_link stops the run for one.
  EXPECT_EQ(mgr->tsmgr_count_links("XYZ"), 0);
  EXPECT_EQ(mgr->tsmgr_get_link("AUX", 1)->time_series->name, "H");

  // Neither a number nor a series: an error that does not stop the reading.
  v = 7.0;
  // A refused word leaves the variable as it was, which the 7.0 set beforehand makes visible.
  EXPECT_EQ(link_word("qq", 4, 1, v), nullptr);
  EXPECT_EQ(v, 7.0);
  EXPECT_EQ(errors(), (std::vector<std::string>{
                          "Error in list input. Expected numeric value or time-series name, but found 'qq'.",
                          "TIME SERIES OF THE PACKAGE'S TS6 FILES: Q, H."}));
}

TEST_F(TimeSeriesManagerTest, ManagerWithoutFilesKnowsNoNames) {
  mgr->tsmgr_df();
  double v = 0.0;
  EXPECT_EQ(link_word("q", 1, 1, v), nullptr);
  EXPECT_EQ(mgr->tsmgr_get_time_series("Q"), nullptr);
  TimeSeriesLinkType* link = nullptr;
  // A null manager is accepted too, and gives the same refusal as a manager without files.
  read_value_or_time_series("q", 1, 1, &v, "wel", "BND", nullptr, 1, link);
  EXPECT_EQ(link, nullptr);
  // Each word refused is followed by the names there are: none.
  ASSERT_EQ(errors().size(), 4u);
  EXPECT_EQ(errors()[1], "TIME SERIES OF THE PACKAGE'S TS6 FILES: none.");
  EXPECT_EQ(errors()[3], "TIME SERIES OF THE PACKAGE'S TS6 FILES: none.");
}

TEST_F(TimeSeriesManagerTest, LaterFileHidesASeriesOfTheSameName) {
  add_files(
      {{"a.ts6", "BEGIN ATTRIBUTES\nNAME q\nMETHOD stepwise\nEND ATTRIBUTES\nBEGIN TIMESERIES\n0 1\nEND TIMESERIES\n"},
       {"b.ts6",
        "BEGIN ATTRIBUTES\nNAME q\nMETHOD stepwise\nEND ATTRIBUTES\nBEGIN TIMESERIES\n0 2\nEND TIMESERIES\n"}});
  EXPECT_EQ(mgr->ntsfiles, 2);
  // Both series called Q stay in the table; the lookup by name picks the one from the file added
  // last.
  EXPECT_EQ(mgr->series_table.size(), 2u);
  EXPECT_EQ(mgr->tsmgr_get_time_series("Q")->source_file, mgr->tsfile_list.tsfl_get_tsfile(2));
}

TEST_F(TimeSeriesManagerTest, DuplicateFileNameEndsTheRun) {
  // An empty package file supplies an open unit, so the error can name the input in which the
  // repeated file name was found.
  const int pkg = open_input("pkg.wel", "");
  dir.write("a.ts6",
            "BEGIN ATTRIBUTES\nNAME q\nMETHOD stepwise\nEND ATTRIBUTES\nBEGIN TIMESERIES\n0 1\nEND TIMESERIES\n");
  mgr->tsmgr_add_tsfile("a.ts6", pkg);
  EXPECT_EQ(stop_status([&] { mgr->tsmgr_add_tsfile("a.ts6", pkg); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"Found duplicate time-series file name: a.ts6"}));
  EXPECT_EQ(unit_errors(), (std::vector<std::string>{read_error_of("pkg.wel")}));
}

TEST_F(TimeSeriesManagerTest, StepUpdateSetsLinkedValuesAndPrintsTheLinkLines) {
  add_steps_file();
  double rate = 0.0, mult = 2.0, flux = 0.0, aux = 0.0;
  TimeSeriesLinkType* l1 = link_word("Q", 1, 1, rate);
  // The multiplier is held by address, so mult must still exist when tsmgr_ad runs.
  l1->r_multiplier = &mult;
  l1->bnd_name = "well-a";
  TimeSeriesLinkType* l2 = link_word("h", 2, 1, flux);
  l2->convert_flux = true;
  l2->cf_multiplier = 100.0;
  l2->text = "RECHARGE";
  link_word("Q", 1, 2, aux, "AUX");

  // The step starts at 5 and is 10 long, so the values are taken over [5, 15]. There h climbs from
  // 5 to 10 and falls back to 5, a mean of 7.5, and the area 100 makes it 750.
  set_step(1, 2, 5.0, 10.0);
  mgr->tsmgr_ad();
  EXPECT_EQ(rate, 4.0);    // average 2 over [5, 15], times the multiplier
  EXPECT_EQ(flux, 750.0);  // mean 7.5 times the cell area
  EXPECT_EQ(aux, 2.0);
  // The auxiliary link is printed before the bound ones, although it was made last. Rate is shown
  // after its multiplier (4), but the flux before its conversion by area (7.5). A text replaces
  // the entry number, and a boundary name is added in parentheses.
  const std::vector<std::string> expected = {
      "",
      "Time-series controlled values in stress period: 1, time step 2:",
      "\"WEL-1\" package: Boundary 1, entry 2 value from time series \"Q\" =   2.0000    ",
      "\"WEL-1\" package: Boundary 1, entry 1 value from time series \"Q\" =   4.0000     (well-a)",
      "\"WEL-1\" package: Boundary 2, RECHARGE value from time series \"H\" =   7.5000    ",
      ""};
  EXPECT_EQ(listing(), expected);
  EXPECT_EQ(sim_count_errors(), 0);
}

TEST_F(TimeSeriesManagerTest, LinkedValueFollowsTheSeriesStepByStepWithoutPrintingWhenNotAsked) {
  add_steps_file();
  double rate = 0.0;
  link_word("Q", 1, 1, rate, "BND", 0);
  // Steps [0, 5], [5, 15] and [15, 20] of the series 1 (0-10), 3 (10-20).
  const std::vector<std::pair<double, double>> steps = {{0, 5}, {5, 10}, {15, 5}};
  const std::vector<double> expected = {1.0, 2.0, 3.0};
  for (std::size_t k = 0; k < steps.size(); ++k) {
    set_step(1, static_cast<int>(k) + 1, steps[k].first, steps[k].second);
    mgr->tsmgr_ad();
    EXPECT_EQ(rate, expected[k]) << k;
  }
  EXPECT_TRUE(listing().empty());
}

TEST_F(TimeSeriesManagerTest, DefaultProcessingCanBeTurnedOff) {
  add_steps_file();
  double rate = 0.0;
  link_word("Q", 1, 1, rate, "BND", 0)->use_default_proc = false;
  // Set after linking, since making the link writes a provisional value. Default processing would
  // then replace 42 with 1, the value of q over [0, 10].
  rate = 42.0;
  set_step(1, 1, 0.0, 10.0);
  mgr->tsmgr_ad();
  EXPECT_EQ(rate, 42.0);
}

TEST_F(TimeSeriesManagerTest, ResetZeroesBoundValuesAndDropsThePackagesLinks) {
  add_steps_file();
  double rate = 0.0, aux = 0.0, other = 0.0;
  link_word("Q", 1, 1, rate);
  link_word("Q", 1, 1, aux, "AUX");
  TimeSeriesLinkType* keep = nullptr;
  // A link of another package at the same row and column, to show that the reset goes by package
  // name.
  read_value_or_time_series("Q", 1, 1, &other, "drn-1", "BND", mgr.get(), 1, keep);
  // The name was given as wel-1 and is stored in upper case, the form passed here. Links that
  // survived a reset would keep overwriting what the next period's list stores.
  mgr->tsmgr_reset("WEL-1");
  EXPECT_EQ(rate, 0.0);
  EXPECT_EQ(aux, 1.0);  // auxiliary values keep their last values
  EXPECT_EQ(other, 1.0);
  EXPECT_EQ(mgr->tsmgr_count_links("AUX"), 0);
  ASSERT_EQ(mgr->tsmgr_count_links("BND"), 1);
  EXPECT_EQ(mgr->tsmgr_get_link("BND", 1), keep);
  // A number in the next period is just stored; no later step changes it.
  double r2 = 0.0;
  EXPECT_EQ(link_word("8", 1, 1, r2), nullptr);
  set_step(2, 1, 0.0, 10.0);
  mgr->tsmgr_ad();
  EXPECT_EQ(r2, 8.0);
}

TEST_F(TimeSeriesManagerTest, AdvancedReaderReplacesLinksByNumbersAndNewLinks) {
  add_steps_file();
  double v = 0.0;
  read_value_or_time_series_adv("q", 2, 1, &v, "sfr-1", "BND", mgr.get(), 1, "upstream_fraction");
  ASSERT_EQ(mgr->tsmgr_count_links("BND"), 1);
  // The text is cut to 16 characters, while the given name has 17. The lookup below still finds
  // the link by the full name in upper case.
  EXPECT_EQ(mgr->tsmgr_get_link("BND", 1)->text, "upstream_fractio");
  EXPECT_TRUE(tsmgr_has_link(*mgr, "SFR-1", "UPSTREAM_FRACTION"));
  EXPECT_FALSE(tsmgr_has_link(*mgr, "SFR-1", "UPSTREAM_FRACTION", "AUX"));
  EXPECT_FALSE(tsmgr_has_link(*mgr, "SFR-1", "UPSTREAM_FRACTION", "OTHER"));
  // Unlike the list reader, this one replaces the link of an entry that is read again: the count
  // stays at 1 but the series is now H.
  read_value_or_time_series_adv("h", 2, 1, &v, "sfr-1", "BND", mgr.get(), 1, "upstream_fraction");
  ASSERT_EQ(mgr->tsmgr_count_links("BND"), 1);
  EXPECT_EQ(mgr->tsmgr_get_link("BND", 1)->time_series->name, "H");
  // A number removes the link as well as being stored; otherwise the advance below would overwrite
  // 0.25.
  read_value_or_time_series_adv("0.25", 2, 1, &v, "sfr-1", "BND", mgr.get(), 1, "upstream_fraction");
  EXPECT_EQ(mgr->tsmgr_count_links("BND"), 0);
  set_step(1, 1, 0.0, 10.0);
  mgr->tsmgr_ad();
  EXPECT_EQ(v, 0.25);
}

TEST_F(TimeSeriesManagerTest, MakeLinkOfAnUnknownKindEndsTheRun) {
  add_steps_file();
  double v = 0.0;
  TimeSeriesLinkType* link =
      mgr->make_link(mgr->tsmgr_get_time_series("Q"), "wel", "AUX", &v, 1, 2, 0, "CONC", "north");
  EXPECT_EQ(link->text, "CONC");
  EXPECT_EQ(link->bnd_name, "north");
  EXPECT_EQ(stop_status([&] { mgr->make_link(mgr->tsmgr_get_time_series("Q"), "wel", "XYZ", &v, 1, 2, 0, "", ""); }),
            2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"programmer error in make_link"}));
}

TEST_F(TimeSeriesManagerTest, LinksOfEndedSeriesAreDroppedWhenAsked) {
  // Replaces the manager made in SetUp, and so must come before the files are added.
  tsmgr_cr(mgr, LST, true, true);
  add_steps_file();
  double v = 0.0;
  link_word("Q", 1, 1, v, "BND", 0);
  // The step [15, 25] has 5 time units at 3 and 5 at the last value 5, held past time 20: 40 / 10
  // = 4.
  set_step(1, 1, 15.0, 10.0);  // the series extends past its last record
  mgr->tsmgr_ad();
  EXPECT_EQ(v, 4.0);
  // This step begins after the last record, so the link is dropped and v keeps its last value.
  set_step(1, 2, 25.0, 10.0);
  mgr->tsmgr_ad();
  EXPECT_EQ(mgr->tsmgr_count_links("BND"), 0);
  EXPECT_EQ(v, 4.0);
}

TEST_F(TimeSeriesManagerTest, DeallocationFreesEverything) {
  add_steps_file();
  double v = 0.0;
  link_word("Q", 1, 1, v);
  mgr->tsmgr_da();
  // After deallocation, counts and lookups still answer, with 0 and null.
  EXPECT_EQ(mgr->tsmgr_count_links("BND"), 0);
  EXPECT_EQ(mgr->tsfile_list.tsfl_count_files(), 0);
  EXPECT_EQ(mgr->tsmgr_get_time_series("Q"), nullptr);
}

// The time loop of a run drives a linked value: each period's list is read after the period
// and step counters are set, and the manager updates the value once the step length is known.
TEST_F(TimeSeriesManagerTest, LinkedValueFollowsTheTimeLoopOfARun) {
  add_files({{"q.ts6",
              "BEGIN ATTRIBUTES\nNAME q\nMETHOD stepwise\nEND ATTRIBUTES\nBEGIN TIMESERIES\n0 1\n5 3\n10 5\n15 7\n20 "
              "9\nEND TIMESERIES\n"}});
  tdis_allocate_scalars();
  TdisState& t = tdis();
  *t.NPER = 2;
  // NPER is set first because the arrays hold an entry per stress period.
  tdis_allocate_arrays();
  for (int k = 1; k <= 2; ++k) {
    t.PERLEN(k) = 10.0;
    t.NSTP(k) = 2;
    t.TSMULT(k) = 1.0;
  }
  *t.TOTALSIMTIME = 20.0;
  double rate = 0.0;
  std::vector<double> read_values, step_values;
  // The limit of 10 steps keeps the loop from running forever if the simulated time should fail to
  // advance.
  while (*t.TOTALSIMTIME > *t.TOTIM && step_values.size() < 10) {
    tdis_set_counters();
    if (*t.READNEWDATA) {
      // The old links go before the list is read; otherwise the entry would get back the link it
      // already has.
      mgr->tsmgr_reset("WEL-1");
      link_word("q", 1, 1, rate, "BND", 0);
      read_values.push_back(rate);
    }
    tdis_set_timestep();
    mgr->tsmgr_ad();
    step_values.push_back(rate);
  }
  // Two periods of 10 with two equal steps each give steps of length 5, and each step coincides
  // with one record of q.
  EXPECT_EQ(step_values, (std::vector<double>{1, 3, 5, 7}));
  // While a period is read the value stands for the last completed step.
  EXPECT_EQ(read_values, (std::vector<double>{1, 3}));
  EXPECT_EQ(sim_count_errors(), 0);
}

}  // namespace
}  // namespace qv
