// End-to-end layout of what a whole run writes: the listing lines of the model and of the
// simulation, compared character for character (with their full lengths, so that the trailing
// blanks of fixed-width tables count), and the bytes of the head and budget files. The case is
// a row of five cells between fixed heads of 10 and 6 with a well of -20 in the middle cell,
// whose heads 10, 8, 6, 6, 6 and flows of 20 are exact.
#include <cstdint>
#include <cstring>

#include "models/model_run.hpp"
#include "utilities/strings.hpp"

namespace qv {
namespace {

// A listing line: its text without trailing blanks and its full length.
struct Line {
  std::string text;
  std::size_t length;
};

// Every expected line is found in order, each after the one before; reports the first miss.
void expect_lines_in_order(const std::string& listing, const std::vector<Line>& expected, const char* file) {
  const auto lines = test::split_lines(listing);
  std::size_t at = 0;
  for (const auto& e : expected) {
    std::size_t i = at;
    while (i < lines.size() && rtrim(lines[i]) != e.text) ++i;
    ASSERT_LT(i, lines.size()) << file << ": line not found after line " << at + 1 << ": '" << e.text << "'";
    EXPECT_EQ(lines[i].size(), e.length) << file << " line " << i + 1 << ": '" << e.text << "'";
    at = i + 1;
  }
}

std::string dashes(std::size_t n) {
  return std::string(n, '-');
}

// Little-endian reads from a byte buffer, advancing the position.
struct Bytes {
  std::string data;
  std::size_t pos = 0;
  std::int32_t i32() {
    std::int32_t v = 0;
    std::memcpy(&v, data.data() + pos, 4);
    pos += 4;
    return v;
  }
  double f64() {
    double v = 0.0;
    std::memcpy(&v, data.data() + pos, 8);
    pos += 8;
    return v;
  }
  std::string text16() {
    std::string s = data.substr(pos, 16);
    pos += 16;
    return s;
  }
};

class ListingLayout : public test::ModelCase {
 protected:
  void SetUp() override {
    ModelCase::SetUp();
    copy_case("listing_layout");
    result = run();
  }
  test::RunResult result;
};

TEST_F(ListingLayout, ModelListingLinesAsSpecified) {
  ASSERT_EQ(result.status, 0) << result.screen;
  const std::string b5(5, ' ');
  expect_lines_in_order(
      read_text("row.lst"),
      {
          {" WEL   -- WEL PACKAGE, VERSION 8, 2/22/2014 INPUT READ FROM UNIT 1009", 69},
          {" PROCESSING WEL OPTIONS", 23},
          {"    WEL BOUNDARIES HAVE NAMES IN LAST COLUMN.", 45},
          {"    LISTS OF WEL CELLS WILL BE PRINTED.", 39},
          {"    WEL FLOWS WILL BE PRINTED TO LISTING FILE.", 46},
          {"    MAXBOUND =       1", 22},
          {" CHD   -- CHD PACKAGE, VERSION 8, 2/22/2014 INPUT READ FROM UNIT 1008", 69},
          {" NO CHD OPTION BLOCK DETECTED.", 30},
          {"     INITIAL HEAD =   10.00000", 34},
          {"                        K =   1.000000", 42},
          {"The observation utility is active for \"ROW\"", 43},
          // The observation input table: every column centred, 220 characters wide.
          {" OBSERVATIONS READ FROM FILE \"row.obs\"", 38},
          {" " + dashes(220), 221},
          {std::string(19, ' ') + "NAME" + std::string(38, ' ') + "TYPE" + std::string(24, ' ') + "TIME" +
               std::string(19, ' ') + "LOCATION DATA" + std::string(48, ' ') + "OUTPUT FILENAME",
           221},
          {std::string(18, ' ') + "MIDDLE" + std::string(31, ' ') + "CONTINUOUS  HEAD" + std::string(15, ' ') +
               "ALL TIMES" + std::string(20, ' ') + "\"1 1 3\"" + std::string(53, ' ') + "row.obs.csv",
           221},
          {"    BINARY GRID INFORMATION WILL BE WRITTEN TO:", 47},
          {"      THE LAST TIME STEP WILL BE PRINTED", 40},
          {" PROCESSING OC OPTIONS", 22},
          {"    HEAD INFORMATION WILL BE WRITTEN TO:", 40},
          {" FILE TYPE:DATA(BINARY)   UNIT 1015   STATUS:REPLACE", 65},
          {" END OF OC OPTIONS", 18},
          {"start timestep kper=\"1\" kstp=\"1\" mode=\"normal\"", 46},
          {" BEGIN READING OUTPUT CONTROL FOR STRESS PERIOD 1", 49},
          {"      ALL TIME STEPS WILL BE SAVED", 34},
          {"      ALL TIME STEPS WILL BE PRINTED", 36},
          {" END READING OUTPUT CONTROL FOR STRESS PERIOD 1", 47},
          // The echo of the period's list.
          {" " + dashes(92), 93},
          {"  WEL NO.    LAYER    ROW     COL     STRESS RATE    BOUNDNAME", 93},
          {"     1         1       1       3    -20.0000000      PUMP", 93},
          // The budget-file records.
          {" UBDSV1 SAVING     FLOW-JA-FACE ON UNIT   1016 AT TIME STEP      1, STRESS PERIOD      1", 88},
          {" UBDSV06 SAVING              WEL IN MODEL ROW              PACKAGE ROW             CONNECTED TO MODEL "
           "ROW              PACKAGE WEL-1            ON UNIT   1016 AT TIME STEP      1, STRESS PERIOD      1",
           200},
          // The well's flow table.
          {" WEL PACKAGE (WEL-1) FLOW RATES   PERIOD      1   STEP        1", 63},
          {"   NUMBER   CELLID                    RATE       NAME", 89},
          {"     1      (1,1,3)              -20.000000      PUMP", 89},
          // The heads in the user's FIXED layout.
          {"1", 1},
          {"              HEAD IN LAYER   1 AT END OF TIME STEP   1 IN STRESS PERIOD    1", 77},
          {"  " + dashes(75), 77},
          {"              1          2          3          4          5", 59},
          {" " + std::string(58, '.'), 59},
          {"   1     10.0000     8.0000     6.0000     6.0000     6.0000", 60},
          {" HEAD WILL BE SAVED ON UNIT 1015 AT END OF TIME STEP    1, STRESS PERIOD    1", 77},
          // The volume budget.
          {"  VOLUME BUDGET FOR ENTIRE MODEL AT END OF TIME STEP    1, STRESS PERIOD   1", 76},
          {"  " + dashes(99), 101},
          {"     CUMULATIVE VOLUME      L**3       RATES FOR THIS TIME STEP      L**3/T          PACKAGE NAME", 101},
          {b5 + dashes(18) + std::string(17, ' ') + dashes(24) + std::string(21, ' ') + dashes(16), 101},
          {"           IN:                                      IN:", 55},
          {"                 WEL =           0.0000                   WEL =           0.0000     WEL-1", 101},
          {"                 CHD =          20.0000                   CHD =          20.0000     CHD-1", 101},
          {"            TOTAL IN =          20.0000              TOTAL IN =          20.0000", 80},
          {"          OUT:                                     OUT:", 55},
          {"                 WEL =          20.0000                   WEL =          20.0000     WEL-1", 101},
          {"           TOTAL OUT =          20.0000             TOTAL OUT =          20.0000", 80},
          {" PERCENT DISCREPANCY =           0.00     PERCENT DISCREPANCY =           0.00", 78},
          // The time summary in days.
          {"         TIME SUMMARY AT END OF TIME STEP    1 IN STRESS PERIOD    1", 68},
          {"                    SECONDS     MINUTES      HOURS       DAYS        YEARS", 74},
          {std::string(20, ' ') + dashes(59), 79},
          {"   TIME STEP LENGTH  86400.      1440.0      24.000      1.0000     2.73785E-03", 79},
          {"         TOTAL TIME  86400.      1440.0      24.000      1.0000     2.73785E-03", 79},
          {"end timestep", 12},
      },
      "row.lst");
  EXPECT_EQ(read_text("row.obs.csv"), "time,MIDDLE\n1.000000000000,6.0000\n");
}

TEST_F(ListingLayout, SimulationListingLinesAsSpecified) {
  ASSERT_EQ(result.status, 0) << result.screen;
  expect_lines_in_order(result.listing,
                        {
                            {" TDIS -- TEMPORAL DISCRETIZATION PACKAGE,", 41},
                            {" VERSION 1 : 11/13/2014 - INPUT READ FROM UNIT 1002", 51},
                            {"    SIMULATION TIME UNIT IS DAYS", 32},
                            {"    1 STRESS PERIOD(S) IN SIMULATION", 36},
                            {" STRESS PERIOD     LENGTH       TIME STEPS     MULTIPLIER FOR DELT", 66},
                            {" " + dashes(76), 77},
                            {"        1         1.000000          1                    1.000", 62},
                            {"    GWF6 model ROW will be created as model 1", 45},
                            {" Creating solution: SLN_1", 36},
                            {" IMS -- ITERATIVE MODEL SOLUTION PACKAGE, VERSION 6, 4/28/2017", 62},
                            {"         INPUT READ FROM UNIT 1012", 34},
                            {" OUTER ITERATION CONVERGENCE CRITERION    (DVCLOSE) =    1.000000E-09", 69},
                            {" HEAD CHANGE CRITERION FOR CLOSURE     =    1.00000E-11", 55},
                            {"    Solving:  Stress period:     1    Time step:     1", 54},
                            {"1", 1},
                            {"                            STRESS PERIOD NO. 1, LENGTH =   1.000000", 72},
                            {"                            NUMBER OF TIME STEPS = 1", 52},
                            {"                            MULTIPLIER FOR DELT =     1.000", 59},
                            {"                            INITIAL TIME STEP SIZE =   1.000000", 67},
                            {" SLN_1 OUTER ITERATION SUMMARY", 30},
                            {" MEMORY MANAGER TOTAL STORAGE BY DATA TYPE, IN KILOBYTES", 56},
                            {" Normal termination of simulation.", 34},
                        },
                        "qvsim.lst");
}

TEST_F(ListingLayout, HeadAndBudgetFilesByteForByte) {
  ASSERT_EQ(result.status, 0) << result.screen;
  // Head file: one record of 52 header bytes and the five heads of the layer.
  Bytes h{read_text("row.hds")};
  ASSERT_EQ(h.data.size(), 52u + 5u * 8u);
  EXPECT_EQ(h.i32(), 1);
  EXPECT_EQ(h.i32(), 1);
  EXPECT_EQ(h.f64(), 1.0);
  EXPECT_EQ(h.f64(), 1.0);
  EXPECT_EQ(h.text16(), "            HEAD");
  EXPECT_EQ(h.i32(), 5);
  EXPECT_EQ(h.i32(), 1);
  EXPECT_EQ(h.i32(), 1);
  const double heads[] = {10.0, 8.0, 6.0, 6.0, 6.0};
  for (double expect : heads) EXPECT_NEAR(h.f64(), expect, 1e-9);

  // Budget file: the face flows as a full array (method 1), then the well's and the constant
  // heads' lists (method 6) in package order.
  Bytes c{read_text("row.cbc")};
  auto header = [&](const std::string& text, int n1, int n2, int n3, int method) {
    EXPECT_EQ(c.i32(), 1);
    EXPECT_EQ(c.i32(), 1);
    EXPECT_EQ(c.text16(), text);
    EXPECT_EQ(c.i32(), n1);
    EXPECT_EQ(c.i32(), n2);
    EXPECT_EQ(c.i32(), n3);
    EXPECT_EQ(c.i32(), method);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(c.f64(), 1.0);  // DELT, PERTIM, TOTIM
  };
  auto list_names = [&](const std::string& package) {
    EXPECT_EQ(c.text16(), "ROW             ");
    EXPECT_EQ(c.text16(), "ROW             ");
    EXPECT_EQ(c.text16(), "ROW             ");
    EXPECT_EQ(c.text16(), package);
    EXPECT_EQ(c.i32(), 1);  // NDAT: no auxiliary values
  };
  // Five cells in a row: each its own entry (the net flow of the cell, 0 at steady state) and
  // its neighbours, 5 + 2 x 4 entries, each positive into the cell of its row.
  header("    FLOW-JA-FACE", 13, 1, -1, 1);
  const double flowja[] = {0, -20, 0, 20, -20, 0, 20, 0, 0, 0, 0, 0, 0};
  for (double expect : flowja) EXPECT_NEAR(c.f64(), expect, 1e-8);
  header("             WEL", 5, 1, -1, 6);
  list_names("WEL-1           ");
  EXPECT_EQ(c.i32(), 1);  // NLIST
  EXPECT_EQ(c.i32(), 3);
  EXPECT_EQ(c.i32(), 1);
  EXPECT_NEAR(c.f64(), -20.0, 1e-9);
  header("             CHD", 5, 1, -1, 6);
  list_names("CHD-1           ");
  EXPECT_EQ(c.i32(), 2);
  EXPECT_EQ(c.i32(), 1);
  EXPECT_EQ(c.i32(), 1);
  EXPECT_NEAR(c.f64(), 20.0, 1e-8);
  EXPECT_EQ(c.i32(), 5);
  EXPECT_EQ(c.i32(), 2);
  EXPECT_NEAR(c.f64(), 0.0, 1e-8);
  EXPECT_EQ(c.pos, c.data.size());
}

}  // namespace
}  // namespace qv
