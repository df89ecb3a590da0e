/*
 * Drives an observation manager from small OBS6 input texts to its output files and compares
 * files, listing and error messages with exact expected text. The usual path is start, which opens
 * the input and registers the types, then obs_ar, which reads the blocks, then step, which stores
 * and writes the values of one time. Types and their ID readers have to be registered before
 * obs_ar, because it looks them up while reading. The simulation time is shared state, passed
 * through TOTIM of tdis. Bad input must end the run with status 2 and name the file.
 */
#include "output/obs.hpp"

#include <cstring>

#include "fake_grid.hpp"
#include "output_test_support.hpp"
#include "simulation/tdis.hpp"
#include "utilities/constants.hpp"
#include "utilities/input_fixture.hpp"
#include "utilities/output_files.hpp"

namespace qv {
namespace {

class ObsTest : public test::InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    tdis_allocate_scalars();
    // Five user cells with cell 3 removed: user cells and reduced nodes differ from there on, and
    // an observation of cell 3 itself must fail.
    grid = std::make_unique<test::FakeGrid>(5, std::vector<int>{3});
  }
  // An OBS6 file read by a manager that knows the types HEAD and FLOW (cumulative).
  ObsType& start(const std::string& text, const std::string& name = "model.obs") {
    inunit = open_input(name, text);
    // obs_cr takes the address of inunit, not its value, so the unit is stored in the fixture
    // member before the manager is created.
    obs = obs_cr(&inunit);
    obs->obs_df(LST, "GWF", "OBS6", grid.get());
    int idx = 0;
    // idx comes back as the 1-based slot of the new type: HEAD takes 1 and FLOW takes 2. The lower
    // case names given here still match HEAD and FLOW in the input.
    obs->store_obs_type("head", false, idx);
    obs->store_obs_type("flow", true, idx);
    return *obs;
  }
  // Runs one time step; values holds one number per observation in input order, and at() throws
  // when there are too few. TOTIM goes first because obs_store_value copies it into the
  // observation's step_time. The reset in the step keeps cumulative types from running on: in the
  // binary test FLOW gives 3.0 and then 6.0, not 9.0.
  void step(double totim, const std::vector<double>& values) {
    *tdis().TOTIM = totim;
    obs->obs_ad();
    obs->obs_reset_output_lines();
    for (int i = 1; i <= obs->obs_count(); ++i) obs->obs_store_value(*obs->obs_get_item(i), values.at(i - 1));
    obs->obs_ot();
  }
  std::string file(const std::string& name) {
    // Output may still sit in the buffer of its unit, so units 1000 to 1099 are flushed before the
    // file is read back. An output on a unit outside this range would need its own flush.
    for (int u = 1000; u < 1100; ++u) unit_flush(u);
    return dir.read(name);
  }
  std::unique_ptr<test::FakeGrid> grid;
  int inunit = 0;
  // Declared last, so it is destroyed first, while the grid and the unit number it was given still
  // exist.
  std::unique_ptr<ObsType> obs;
};

TEST_F(ObsTest, TextFileHeaderAndValueNotations) {
  start(
      "BEGIN OPTIONS\n  DIGITS 5\nEND OPTIONS\n"
      "BEGIN CONTINUOUS FILEOUT heads.csv\n  h1 HEAD 1\n  h2 head 2\n  h3 HEAD 4\n  h4 HEAD 5\n  h5 HEAD 5\n"
      "END CONTINUOUS\n");
  obs->obs_ar();
  EXPECT_EQ(obs->npakobs, 5);
  EXPECT_EQ(obs->obsfmtcont, "(g12.05)");
  step(86400.0, {123.456, 12345.0, 1.0e-5, 0.0, DNODATA});
  // 99999.5 rounds up to 100000 at 5 digits, which no longer fits the fixed form, so it prints the
  // same text as 1.0e5.
  step(0.5, {0.5, -2.25, -1.0e-5, 99999.5, 1.0e5});
  const std::vector<std::string> expect = {"time,H1,H2,H3,H4,H5",
                                           "86400.00000000,123.46,12345.,0.10000E-04,0.0000,0.30000E+31",
                                           "0.5000000000000,0.50000,-2.2500,-0.10000E-04,0.10000E+06,0.10000E+06"};
  EXPECT_EQ(test::split_lines(file("heads.csv")), expect);
  EXPECT_EQ(obs->obs_get_item(3)->node_number, 3);  // user cell 4 is reduced node 3
}

TEST_F(ObsTest, DigitsSetTheValueFormat) {
  struct Case {
    int digits;
    const char* fmt;
    const char* value;
  };
  // The field width is the digit count plus 7, and the count is held between 2 and 16. DIGITS 1
  // therefore gives 2 digits in width 9, 10 gives width 17, and 40 is cut to 16 in width 23. The
  // time column keeps its 13 digits whatever DIGITS says.
  for (const Case& c : {Case{1, "(g09.02)", "0.12E+04"}, Case{10, "(g17.10)", "1234.567800"},
                        Case{16, "(g23.16)", "1234.567800000000"}, Case{40, "(g23.16)", "1234.567800000000"}}) {
    // Each turn starts from a fresh run state, so the tdis scalars that step writes to have to be
    // allocated again.
    run_state_reset();
    tdis_allocate_scalars();
    test::FakeGrid g(2);
    start("BEGIN OPTIONS\n DIGITS " + std::to_string(c.digits) +
          "\nEND OPTIONS\nBEGIN CONTINUOUS FILEOUT d.csv\n a HEAD 1\nEND CONTINUOUS\n");
    // Replaces the grid that start passed in by one of two cells made for this turn.
    obs->dis = &g;
    obs->obs_ar();
    EXPECT_EQ(obs->obsfmtcont, c.fmt);
    step(1.0, {1234.5678});
    EXPECT_EQ(test::split_lines(file("d.csv")).at(1), std::string("1.000000000000,") + c.value) << c.digits;
    // The manager still points to g, which ends with this turn, so it has to be destroyed first.
    obs.reset();
  }
}

TEST_F(ObsTest, BinaryFileHeaderAndStepBytes) {
  start("BEGIN CONTINUOUS FILEOUT heads.bin BINARY\n a HEAD 1\n bb HEAD 2\n c FLOW 4\nEND CONTINUOUS\n");
  obs->obs_ar();
  step(2.5, {1.0, -2.0, 3.0});
  step(5.0, {4.0, 5.0, 6.0});
  const std::string b = file("heads.bin");
  // The sizes are a 100-byte header, a 4-byte count, three names of 40 bytes and two steps of 32
  // bytes. A step is one time and three values of 8 bytes. The steps therefore begin at byte 100 +
  // 4 + 120 = 224.
  ASSERT_EQ(b.size(), 100u + 4u + 3u * 40u + 2u * 32u);
  EXPECT_EQ(b.substr(0, 100), "cont double  40" + std::string(85, ' '));
  std::int32_t n = 0;
  std::memcpy(&n, b.data() + 100, 4);
  EXPECT_EQ(n, 3);
  // Names are stored in upper case and filled with blanks to 40 characters.
  EXPECT_EQ(b.substr(104, 40), "A" + std::string(39, ' '));
  EXPECT_EQ(b.substr(144, 40), "BB" + std::string(38, ' '));
  double v[8];
  std::memcpy(v, b.data() + 224, 64);
  EXPECT_EQ(std::vector<double>(v, v + 8), (std::vector<double>{2.5, 1.0, -2.0, 3.0, 5.0, 4.0, 5.0, 6.0}));
}

TEST_F(ObsTest, SinglePrecisionBinaryWritesFourByteReals) {
  start("BEGIN CONTINUOUS FILEOUT s.bin BINARY\n a HEAD 1\nEND CONTINUOUS\n");
  // The precision has to change before obs_ar for the header and the values to follow it.
  obs->iprecision = 1;
  obs->obs_ar();
  step(1.5, {0.25});
  const std::string b = file("s.bin");
  ASSERT_EQ(b.size(), 100u + 4u + 40u + 8u);
  EXPECT_EQ(b.substr(0, 11), "cont single");
  // With one name the values begin at byte 100 + 4 + 40 = 144. Both 1.5 and 0.25 are exact in four
  // bytes, so plain equality holds.
  float f[2];
  std::memcpy(f, b.data() + 144, 8);
  EXPECT_EQ(f[0], 1.5f);
  EXPECT_EQ(f[1], 0.25f);
}

TEST_F(ObsTest, TwoFilesGetTheirOwnHeadersAndLines) {
  start(
      "BEGIN CONTINUOUS FILEOUT one.csv\n a HEAD 1\n b HEAD 2\nEND CONTINUOUS\n"
      "BEGIN CONTINUOUS FILEOUT two.csv\n c HEAD 4\nEND CONTINUOUS\n"
      "BEGIN CONTINUOUS FILEOUT three.csv\nEND CONTINUOUS\n");
  obs->obs_ar();
  // The values go by observation order across the files: 1.0 and 2.0 belong to one.csv and 3.0 to
  // two.csv.
  step(1.0, {1.0, 2.0, 3.0});
  step(2.0, {4.0, 5.0, 6.0});
  EXPECT_EQ(test::split_lines(file("one.csv")),
            (std::vector<std::string>{"time,A,B", "1.000000000000,1.0000,2.0000", "2.000000000000,4.0000,5.0000"}));
  EXPECT_EQ(test::split_lines(file("two.csv")),
            (std::vector<std::string>{"time,C", "1.000000000000,3.0000", "2.000000000000,6.0000"}));
  // A file without observations still gets its heading, but no times below it.
  EXPECT_EQ(test::split_lines(file("three.csv")), (std::vector<std::string>{"time", ""}));
}

TEST_F(ObsTest, CumulativeValuesAddUpAndNoDataStays) {
  start("BEGIN CONTINUOUS FILEOUT f.csv\n f FLOW 1\n h HEAD 1\nEND CONTINUOUS\n");
  obs->obs_ar();
  ObserveType& f = *obs->obs_get_item(1);
  ObserveType& h = *obs->obs_get_item(2);
  struct Case {
    std::vector<double> stored;
    double flow, head;
  };
  // FLOW adds what is stored and HEAD keeps the last value: 2.0 and 3.0 give 5.0 and 3.0. Once
  // DNODATA is stored in FLOW it stays for the step, whether it comes first or last, so it never
  // enters a sum as a number.
  for (const Case& c : {Case{{2.0, 3.0}, 5.0, 3.0}, Case{{DNODATA, 1.0}, DNODATA, 1.0},
                        Case{{1.0, DNODATA}, DNODATA, DNODATA}, Case{{DNODATA, 1.0, 2.0}, DNODATA, 2.0}}) {
    obs->obs_ad();
    for (double v : c.stored) {
      obs->obs_store_value(f, v);
      obs->obs_store_value(h, v);
    }
    EXPECT_EQ(f.step_value, c.flow);
    EXPECT_EQ(h.step_value, c.head);
  }
  *tdis().TOTIM = 7.0;
  obs->obs_store_value(h, 1.0);
  EXPECT_EQ(h.step_time, 7.0);
}

TEST_F(ObsTest, NoInputFileDoesNothing) {
  inunit = 0;
  // Built by hand because start would open a file. Unit 0 means there is no input: the calls below
  // must leave the manager inactive and write nothing to the listing.
  obs = obs_cr(&inunit);
  obs->obs_df(LST, "GWF", "OBS6", grid.get());
  obs->obs_ar();
  obs->obs_ot();
  EXPECT_FALSE(obs->active);
  EXPECT_EQ(obs->obs_count(), 0);
  EXPECT_TRUE(listing().empty());
}

TEST_F(ObsTest, ListingMessagesAndInputTable) {
  start(
      "BEGIN OPTIONS\n PRINT_INPUT\n DIGITS 7\nEND OPTIONS\n"
      "BEGIN CONTINUOUS FILEOUT heads.csv\n w1 HEAD 2\n w2 FLOW 'mywell' extra\nEND CONTINUOUS\n");
  obs->obs_ar();
  const auto l = listing();
  // Stops the test here if the listing is too short, since the lines below index it directly.
  ASSERT_GE(l.size(), 9u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "The observation utility is active for \"GWF\"");
  EXPECT_EQ(l[2], "");
  EXPECT_EQ(l[3], "Processing observation options:");
  EXPECT_EQ(l[4], "");
  EXPECT_EQ(l[5], "The PRINT_INPUT option has been specified.");
  EXPECT_EQ(l[6], "Text output number of digits of precision set to:  7");
  EXPECT_EQ(l[7], " ");
  const std::string all = file("listing.lst");
  EXPECT_NE(all.find(" OBSERVATIONS READ FROM FILE \"model.obs\""), std::string::npos);
  EXPECT_NE(all.find("CONTINUOUS  HEAD"), std::string::npos);
  EXPECT_NE(all.find("\"MYWELL\""), std::string::npos);
  EXPECT_NE(all.find("ALL TIMES"), std::string::npos);
  // Every column of the input table is centred: the headings and the cells of a row.
  auto b = [](std::size_t n) { return std::string(n, ' '); };
  // The columns are 40, 42, 12, 42 and 80 characters wide, with one blank before each. When the
  // spare room is odd the extra blank goes to the right: LOCATION DATA has 13 letters in 42, which
  // leaves 14 blanks before and 15 after.
  const std::string heading = " " + b(18) + "NAME" + b(18) + " " + b(19) + "TYPE" + b(19) + " " + b(4) + "TIME" + b(4) +
                              " " + b(14) + "LOCATION DATA" + b(15) + " " + b(32) + "OUTPUT FILENAME" + b(33);
  const std::string row = " " + b(19) + "W1" + b(19) + " " + b(13) + "CONTINUOUS  HEAD" + b(13) + " " + b(1) +
                          "ALL TIMES" + b(2) + " " + b(19) + "\"2\"" + b(20) + " " + b(35) + "heads.csv" + b(36);
  // The line breaks at both ends make the match cover the whole line, so extra blanks at its end
  // would fail too.
  EXPECT_NE(all.find("\n" + heading + "\n"), std::string::npos) << all;
  EXPECT_NE(all.find("\n" + row + "\n"), std::string::npos) << all;
  // The quoted third word alone is the ID: a boundary name.
  EXPECT_EQ(obs->obs_get_item(2)->id_text, "MYWELL");
  // For a boundary name node_number holds the marker -9 instead of a cell, and the name itself
  // goes to feature_name.
  EXPECT_EQ(obs->obs_get_item(2)->node_number, -9);
  EXPECT_EQ(obs->obs_get_item(2)->feature_name, "MYWELL");
}

TEST_F(ObsTest, IdTextRunsToTheEndOfTheLine) {
  std::vector<ObsDataType> reg(3);
  reg[0].obs_type_id = "HEAD";
  ObserveType o;
  std::string line = "  name  head  5  7 'x y'   ";
  observe_create(o, line, reg);
  EXPECT_EQ(o.name, "NAME");
  EXPECT_EQ(o.type_id, "HEAD");
  // An ID that does not begin with a quote keeps its inner blanks and quotes; the blanks around it
  // are cut.
  EXPECT_EQ(o.id_text, "5  7 'x y'");
  // type_entry points into the registry itself, so reg must neither move nor end while o is in
  // use.
  EXPECT_EQ(o.type_entry, &reg[0]);
  // The same object is used again to show that an unknown type clears type_entry instead of
  // leaving the old one. observe_create does not stop the run for it; that happens when obs_ar
  // reads such a line.
  std::string other = "a conc 1";
  observe_create(o, other, reg);
  EXPECT_EQ(o.type_entry, nullptr);
  EXPECT_EQ(o.ja_index, -2);
}

TEST_F(ObsTest, OptionsBlockMissingUsesDefaults) {
  start("BEGIN CONTINUOUS FILEOUT a.csv\n a HEAD 1\nEND CONTINUOUS\n");
  obs->obs_ar();
  EXPECT_EQ(obs->idigits, 5);
  EXPECT_EQ(listing().at(2), "No options block found in OBS input. Defaults will be used.");
}

struct ErrorCase {
  const char* name;
  const char* text;
  const char* error;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one of the fixture.
class ObsErrorTest : public ObsTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ObsErrorTest, StopsNamingTheFile) {
  const auto& c = GetParam();
  start(c.text);
  // The input is opened outside the lambda, so the status checked is that of obs_ar alone.
  EXPECT_EQ(stop_status([&] { obs->obs_ar(); }), 2);
  const auto e = errors();
  // The message may stand among others, so it is searched for in the whole list. The file name is
  // checked apart, as the last unit error.
  EXPECT_NE(std::find(e.begin(), e.end(), c.error), e.end()) << (e.empty() ? "" : e.front());
  EXPECT_EQ(test::last_of(unit_errors()), read_error_of("model.obs"));
}

// SameFileTwice differs in case alone, which still counts as one file. RemovedCell asks for user
// cell 3, which the grid lacks. ReplacesInput spells the input as "./model.obs", so the check has
// to compare files and not the text of the names. The case names become part of the test names, so
// they need to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Files, ObsErrorTest,
    ::testing::Values(ErrorCase{"Empty", "",
                                "End-of-file encountered while searching for OPTIONS in OBS input file \"model.obs\""},
                      ErrorCase{"DigitsZero", "BEGIN OPTIONS\n DIGITS 0\nEND OPTIONS\n",
                                "Error in OBS input: Invalid value for DIGITS option"},
                      ErrorCase{"DigitsTwice", "BEGIN OPTIONS\n DIGITS 4\n DIGITS 6\nEND OPTIONS\n",
                                "Error in OBS input: DIGITS has already been defined"},
                      ErrorCase{"BadOption", "BEGIN OPTIONS\n PRECISION 2\nEND OPTIONS\n",
                                "Error in OBS input: Unrecognized option: PRECISION"},
                      ErrorCase{"NoFileout", "BEGIN CONTINUOUS heads.csv\n a HEAD 1\nEND CONTINUOUS\n",
                                "CONTINUOUS keyword must be followed by \"FILEOUT\" then by filename."},
                      ErrorCase{"NoFileName", "BEGIN CONTINUOUS FILEOUT\n a HEAD 1\nEND CONTINUOUS\n",
                                "Error reading OBS input file, likely due to bad block or missing file name."},
                      ErrorCase{"SameFileTwice",
                                "BEGIN CONTINUOUS FILEOUT a.csv\n a HEAD 1\nEND CONTINUOUS\n"
                                "BEGIN CONTINUOUS FILEOUT A.CSV\n b HEAD 2\nEND CONTINUOUS\n",
                                "OBS outfile \"A.CSV\" is provided more than once."},
                      ErrorCase{"OtherBlock", "BEGIN SINGLE FILEOUT a.csv\n a HEAD 1\nEND SINGLE\n",
                                "Error: Observation block type not recognized: SINGLE"},
                      ErrorCase{"UnknownType", "BEGIN CONTINUOUS FILEOUT a.csv\n a CONCENTRATION 1\nEND CONTINUOUS\n",
                                "Observation type not found: CONCENTRATION"},
                      ErrorCase{"RemovedCell", "BEGIN CONTINUOUS FILEOUT a.csv\n a HEAD 3\nEND CONTINUOUS\n",
                                "Error reading data from ID string"},
                      ErrorCase{"ReplacesInput", "BEGIN CONTINUOUS FILEOUT ./model.obs\n a HEAD 1\nEND CONTINUOUS\n",
                                "Output file './model.obs' (OBS OUTPUT) would replace the input file 'model.obs'."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObsTest, TwoManagersWritingOneFileIsAnError) {
  start("BEGIN CONTINUOUS FILEOUT out/../same.csv\n a HEAD 1\nEND CONTINUOUS\n");
  // On POSIX systems a path through out/.. opens only if the directory out exists.
  std::filesystem::create_directories(dir.path() / "out");
  obs->obs_ar();
  // Keeps the first manager alive; start assigns to obs and would otherwise destroy it.
  auto first = std::move(obs);
  start("BEGIN CONTINUOUS FILEOUT ./same.csv\n b HEAD 2\nEND CONTINUOUS\n", "other.obs");
  EXPECT_EQ(stop_status([&] { obs->obs_ar(); }), 2);
  // Both paths lead to same.csv, and the message quotes each as its own input wrote it.
  EXPECT_EQ(test::last_of(errors()),
            "Output file './same.csv' (OBS OUTPUT) is the file 'out/../same.csv' (OBS OUTPUT) that this simulation "
            "already writes.");
  EXPECT_EQ(test::last_of(unit_errors()), read_error_of("other.obs"));
}

TEST_F(ObsTest, RegistryFullAndBlankTypeEndTheRun) {
  start("BEGIN CONTINUOUS FILEOUT a.csv\nEND CONTINUOUS\n");
  int idx = 0;
  // HEAD and FLOW already hold slots 1 and 2, so counting from 3 fills the registry exactly to
  // MAXOBSTYPES.
  for (int k = 3; k <= MAXOBSTYPES; ++k) obs->store_obs_type("T" + std::to_string(k), false, idx);
  EXPECT_EQ(idx, MAXOBSTYPES);
  EXPECT_EQ(stop_status([&] { obs->store_obs_type("ONEMORE", false, idx); }), 2);
  EXPECT_EQ(test::last_of(errors()), "Size of obsData array is insufficient; need to increase MAXOBSTYPES.");
  // Drops the messages of the first stop. The registry is still full for the next call, yet the
  // blank name is what gets reported.
  sim_messages_reset();
  EXPECT_EQ(stop_status([&] { obs->store_obs_type("  ", false, idx); }), 2);
  EXPECT_EQ(test::last_of(errors()), "Programmer error: Invalid argument in store_obs_type.");
}

TEST_F(ObsTest, OwnerIdReaderIsCalledForItsType) {
  start("BEGIN CONTINUOUS FILEOUT a.csv\n a HEAD 1\n b WELLS any text here\nEND CONTINUOUS\n");
  int idx = 0;
  obs->store_obs_type("wells", true, idx);
  std::vector<std::string> seen;
  // The reader goes into the slot that store_obs_type returned in idx. It is called with the
  // observation, the grid, the input unit and the listing unit.
  obs->obs_data(idx).process_id = [&](ObserveType& o, DisBaseType* d, int in, int out) {
    seen.push_back(o.id_text);
    EXPECT_EQ(d, grid.get());
    EXPECT_EQ(in, inunit);
    EXPECT_EQ(out, LST);
    o.observe_add_index(4);
    o.observe_add_index(2);
  };
  obs->obs_ar();
  // One entry shows that the reader ran for the WELLS line and not for HEAD. The first word of the
  // ID is in upper case and the rest stays as written.
  EXPECT_EQ(seen, (std::vector<std::string>{"ANY text here"}));
  // The indices keep the order in which they were added; they are not sorted.
  EXPECT_EQ(obs->obs_get_item(2)->index_list, (std::vector<int>{4, 2}));
  EXPECT_TRUE(obs->obs_get_item(2)->type_entry->cumulative);
}

// An ID reader of the table below: it marks the observation so the test sees which reader ran.
void reader_seven(ObserveType& o, DisBaseType*, int, int) {
  o.node_number = 7;
}
void reader_nine(ObserveType& o, DisBaseType*, int, int) {
  o.node_number = 9;
}

TEST_F(ObsTest, TableOfTypesRegistersEachWithItsReader) {
  start(
      "BEGIN CONTINUOUS FILEOUT a.csv\n a CONC 1\n b Face-Flow 2 4\n c LEVEL 5\n d conc 2\n e plain 4\n"
      "END CONTINUOUS\n");
  // Case and outer blanks vary on purpose, because registration has to bring the names to the form
  // that input types are compared with. A null reader selects the default one.
  static const ObsTypeEntry types[] = {{"conc", false, reader_seven},
                                       {" face-flow ", true, reader_nine},
                                       {"Level", true, reader_seven},
                                       {"plain", false, nullptr}};
  obs->store_obs_types(types);
  struct Case {
    int indx;
    const char* type_id;
    bool cumulative;
    bool has_reader;
  };
  // After HEAD and FLOW of the fixture, in the table's order, upper case and trimmed.
  const Case cases[] = {
      {3, "CONC", false, true}, {4, "FACE-FLOW", true, true}, {5, "LEVEL", true, true}, {6, "PLAIN", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type_id);
    EXPECT_EQ(obs->obs_data(c.indx).obs_type_id, c.type_id);
    EXPECT_EQ(obs->obs_data(c.indx).cumulative, c.cumulative);
    EXPECT_EQ(static_cast<bool>(obs->obs_data(c.indx).process_id), c.has_reader);
  }
  // The slot after the last table entry stays blank, so the table added four types and no more.
  EXPECT_TRUE(obs->obs_data(7).obs_type_id.empty());
  obs->obs_ar();
  // Each observation was read by the reader of its own type; PLAIN by the default reader (user cell 4 is reduced 3).
  const int expect_node[] = {7, 9, 7, 7, 3};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(obs->obs_get_item(i)->node_number, expect_node[i - 1]) << i;
}

}  // namespace
}  // namespace qv
