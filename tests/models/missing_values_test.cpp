// A value missing at the end of an input line (the line stops short, or holds '' where a
// number stands) is an input error naming the file that holds the line, in every reader of
// values that may be numbers or time-series names: never a value of 0 and a normal end.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "models/model_run.hpp"

namespace qv::test {
namespace {

struct Edit {
  const char* file;
  const char* from;
  const char* to;
};

struct MissingValue {
  const char* label;
  const char* base;   // the case folder
  const char* extra;  // a second folder copied over the first ("" for none)
  Edit edit;
  const char* line;           // the line the message quotes
  const char* type;           // the type the message names
  const char* file;           // the file the run names
  const char* put_file = "";  // a file written into the folder ("" for none)
  const char* put_text = "";
};

void PrintTo(const MissingValue& c, std::ostream* os) {
  *os << c.label;
}

class MissingValues : public ModelCase, public ::testing::WithParamInterface<MissingValue> {};

TEST_P(MissingValues, EndTheRunNamingTheLineAndTheFile) {
  const MissingValue& c = GetParam();
  copy_case(c.base);
  if (*c.extra) copy_case(c.extra);
  edit(c.edit.file, c.edit.from, c.edit.to);
  if (*c.put_file) dir.write(c.put_file, c.put_text);
  if (HasFatalFailure()) return;
  const RunResult r = run_as_program();
  EXPECT_FALSE(r.trapped) << r.screen;
  EXPECT_EQ(r.status, 2) << error_report(r.listing);
  const std::string report = error_report(r.listing);
  const std::string message =
      std::string("Could not read variable of type ") + c.type + " from the following line: '" + c.line + "'.";
  EXPECT_NE(listing_words(report).find(listing_words(message)), std::string::npos) << message << "\n" << report;
  EXPECT_NE(report.find(std::string("ERROR OCCURRED WHILE READING FILE '") + c.file + "'"), std::string::npos)
      << report;
  EXPECT_EQ(r.screen.find("Normal termination"), std::string::npos) << r.screen;
}

const MissingValue kCases[] = {
    // Lists read through the grid.
    {"chd_head",
     "confined_1d",
     "",
     {"flow.chd", "  1 1 1  100.000000000000\n", "  1 1 1\n"},
     "1 1 1",
     "DOUBLE PRECISION",
     "flow.chd"},
    {"chd_head_quoted_empty",
     "confined_1d",
     "",
     {"flow.chd", "  1 1 1  100.000000000000\n", "  1 1 1 ''\n"},
     "1 1 1 ''",
     "DOUBLE PRECISION",
     "flow.chd"},
    {"wel_rate",
     "thiem",
     "",
     {"flow.wel", "  1 51 51  -1000.0\n", "  1 51 51\n"},
     "1 51 51",
     "DOUBLE PRECISION",
     "flow.wel"},
    {"cnc_concentration",
     "ogata_banks",
     "",
     {"tran.cnc", "  1 1 1  1.0\n", "  1 1 1\n"},
     "1 1 1",
     "DOUBLE PRECISION",
     "tran.cnc"},
    // A list in a file of its own: that file holds the line.
    {"chd_head_in_list_file",
     "confined_1d",
     "",
     {"flow.chd", "BEGIN PERIOD 1\n", "BEGIN PERIOD 1\n  OPEN/CLOSE rows.txt\nEND PERIOD\nBEGIN PERIOD 2\n"},
     "1 1 40",
     "DOUBLE PRECISION",
     "rows.txt",
     "rows.txt",
     "1 1 1 100.0\n1 1 40\n"},
    // The advanced packages' own readers.
    {"maw_rate",
     "thiem",
     "thiem_maw",
     {"flow.maw", "  1  RATE  -1000.0\n", "  1 RATE\n"},
     "1 RATE",
     "DOUBLE PRECISION",
     "flow.maw"},
    {"maw_start_head",
     "thiem",
     "thiem_maw",
     {"flow.maw", "  1  0.1  -20.0  50.0  THIEM  1\n", "  1 0.1 -20.0 '' THIEM 1\n"},
     "1 0.1 -20.0 '' THIEM 1",
     "DOUBLE PRECISION",
     "flow.maw"},
    {"sfr_inflow",
     "stream_losing",
     "",
     {"flow.sfr", "  1  INFLOW  3.3333333333333335\n", "  1 INFLOW\n"},
     "1 INFLOW",
     "DOUBLE PRECISION",
     "flow.sfr"},
    {"lak_rainfall",
     "lake_row",
     "",
     {"row.lak", "  1  RAINFALL  0.01\n", "  1 RAINFALL\n"},
     "1 RAINFALL",
     "DOUBLE PRECISION",
     "row.lak"},
    {"uzf_period_row",
     "uzf_column",
     "",
     {"column.uzf", "  1      0.1   0.0  0.0    0.0    0.0  0.0    0.0\n", "  1\n"},
     "1",
     "DOUBLE PRECISION",
     "column.uzf"},
    {"uzf_period_row_short",
     "uzf_column",
     "",
     {"column.uzf", "  1      0.1   0.0  0.0    0.0    0.0  0.0    0.0\n", "  1 0.1 0.0 0.0 0.0 0.0 0.0\n"},
     "1 0.1 0.0 0.0 0.0 0.0 0.0",
     "DOUBLE PRECISION",
     "column.uzf"},
    {"lkt_ext_inflow",
     "lake_transport",
     "",
     {"tran.lkt", "  1  EXT-INFLOW  100.0\n", "  1 EXT-INFLOW\n"},
     "1 EXT-INFLOW",
     "DOUBLE PRECISION",
     "tran.lkt"},
    {"mwt_rate",
     "well_transport",
     "",
     {"tran.mwt", "  1  RATE  100.0\n", "  1 RATE\n"},
     "1 RATE",
     "DOUBLE PRECISION",
     "tran.mwt"},
    {"uzt_infiltration",
     "uzt_column",
     "",
     {"tran.uzt", "  1  INFILTRATION  100.0\n", "  1 INFILTRATION\n"},
     "1 INFILTRATION",
     "DOUBLE PRECISION",
     "tran.uzt"},
    // An output-control frequency without its number (the quoted line lacks the BUDGET word).
    {"oc_frequency",
     "confined_1d",
     "",
     {"flow.oc", "  PRINT  BUDGET  ALL\n", "  PRINT  BUDGET  FREQUENCY\n"},
     "PRINT FREQUENCY",
     "INTEGER",
     "flow.oc"},
    {"oc_save_head_frequency",
     "confined_1d",
     "",
     {"flow.oc", "  SAVE   HEAD    ALL\n", "  SAVE   HEAD    FREQUENCY\n"},
     "SAVE FREQUENCY",
     "INTEGER",
     "flow.oc"},
    // Output-control steps without a step number, for every item of both models.
    {"oc_save_head_steps",
     "confined_1d",
     "",
     {"flow.oc", "  SAVE   HEAD    ALL\n", "  SAVE   HEAD    STEPS\n"},
     "SAVE STEPS",
     "INTEGER",
     "flow.oc"},
    {"oc_print_head_steps",
     "confined_1d",
     "",
     {"flow.oc", "  PRINT  HEAD    ALL\n", "  PRINT  HEAD    STEPS\n"},
     "PRINT STEPS",
     "INTEGER",
     "flow.oc"},
    {"oc_save_budget_steps",
     "confined_1d",
     "",
     {"flow.oc", "  SAVE   BUDGET  ALL\n", "  SAVE   BUDGET  STEPS\n"},
     "SAVE STEPS",
     "INTEGER",
     "flow.oc"},
    {"oc_print_budget_steps",
     "confined_1d",
     "",
     {"flow.oc", "  PRINT  BUDGET  ALL\n", "  PRINT  BUDGET  STEPS ''\n"},
     "PRINT STEPS ''",
     "INTEGER",
     "flow.oc"},
    {"oc_save_concentration_steps",
     "ogata_banks",
     "",
     {"tran.oc", "  SAVE  CONCENTRATION  ALL\n", "  SAVE  CONCENTRATION  STEPS\n"},
     "SAVE STEPS",
     "INTEGER",
     "tran.oc"},
    {"oc_print_concentration_steps",
     "ogata_banks",
     "",
     {"tran.oc", "  PRINT  BUDGET  LAST\n", "  PRINT  BUDGET  LAST\n  PRINT  CONCENTRATION  STEPS\n"},
     "PRINT STEPS",
     "INTEGER",
     "tran.oc"},
    {"oc_save_mass_budget_steps",
     "ogata_banks",
     "",
     {"tran.oc", "  SAVE  BUDGET  ALL\n", "  SAVE  BUDGET  STEPS\n"},
     "SAVE STEPS",
     "INTEGER",
     "tran.oc"},
    {"oc_print_mass_budget_frequency",
     "ogata_banks",
     "",
     {"tran.oc", "  PRINT  BUDGET  LAST\n", "  PRINT  BUDGET  FREQUENCY\n"},
     "PRINT FREQUENCY",
     "INTEGER",
     "tran.oc"},
    // A constant array without its value.
    {"npf_constant",
     "confined_1d",
     "",
     {"flow.npf", "    CONSTANT  5.0\n", "    CONSTANT\n"},
     "CONSTANT",
     "DOUBLE PRECISION",
     "flow.npf"},
    {"npf_integer_constant",
     "confined_1d",
     "",
     {"flow.npf", "    CONSTANT  0\n", "    CONSTANT ''\n"},
     "CONSTANT ''",
     "INTEGER",
     "flow.npf"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MissingValues, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::test
