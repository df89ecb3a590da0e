// A refusal says what it found in place of what it wanted: the heading of a block met instead of
// a required one, the line of a list that names a cell outside the grid, a mover line's package
// that the PACKAGES block does not hold, and at most a screenful of the names a lookup among
// thousands would have taken, and after a keyword a block does not take the keywords it does.
// Each refusal is checked with the nearest valid run, which still
// runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv::test {
namespace {

class FoundInPlace : public ErrorReportTable {};

TEST_P(FoundInPlace, RefusalSaysWhatItFound) {
  check_row();
}

void theis_well(CaseFolder& t, const std::string& from, const std::string& to) {
  t.base("theis");
  t.change("flow.wel", from, to);
}

const ErrorReportCase kCases[] = {
    {"well_runs", [](CaseFolder& t) { theis_well(t, "  1 41 41  -1000.0\n", "  1 41 81  -1000.0\n"); }, {}, ""},
    {"well_dimensions_misspelt",
     [](CaseFolder& t) { theis_well(t, "BEGIN DIMENSIONS\n", "BEGIN DIMENSION\n"); },
     {"REQUIRED DIMENSIONS BLOCK NOT FOUND.", "Found block \"DIMENSION\" instead."},
     "flow.wel"},
    {"well_dimensions_after_period",
     [](CaseFolder& t) {
       t.base("theis");
       t.put("flow.wel", "BEGIN PERIOD 1\n  1 41 41  -1000.0\nEND PERIOD\n");
     },
     {"REQUIRED DIMENSIONS BLOCK NOT FOUND.", "Found block \"PERIOD\" instead."},
     "flow.wel"},
    // At the end of the file the message alone says it.
    {"well_without_dimensions",
     [](CaseFolder& t) {
       t.base("theis");
       t.put("flow.wel", "# no blocks\n");
     },
     {"REQUIRED DIMENSIONS BLOCK NOT FOUND."},
     "flow.wel"},
    {"well_column_outside",
     [](CaseFolder& t) { theis_well(t, "  1 41 41  -1000.0\n", "  1 41 82  -1000.0\n"); },
     {" Column number in list is outside of the grid 82", "Error occurred reading line: 1 41 82  -1000.0"},
     "flow.wel"},
    {"well_layer_and_row_outside",
     [](CaseFolder& t) { theis_well(t, "  1 41 41  -1000.0\n", "  2 0 41  -1000.0\n"); },
     {" Layer number in list is outside of the grid 2", " Row number in list is outside of the grid 0",
      "Error occurred reading line: 2 0 41  -1000.0"},
     "flow.wel"},
    // A package type the name file does not take lists the types it does.
    {"flow_package_type_unknown",
     [](CaseFolder& t) {
       t.base("theis");
       t.change("flow.nam", "  WEL6  flow.wel\n", "  WELL6  flow.wel\n");
     },
     {"Package type not supported: WELL6",
      "PACKAGE TYPES OF THE NAME FILE: IC6, DIS6, DISU6, OC6, NPF6, STO6, HFB6, WEL6, DRN6, RIV6, GHB6, RCH6, EVT6, "
      "OBS6, GNC6, API6, CHD6, MAW6, SFR6, LAK6, UZF6, DISV6, MVR6, CSUB6, BUY6."},
     "flow.nam"},
    {"transport_package_type_unknown",
     [](CaseFolder& t) {
       t.base("ogata_banks");
       t.change("tran.nam", "  ADV6  tran.adv\n", "  ADVECTION6  tran.adv\n");
     },
     {"Package type not supported: ADVECTION6",
      "PACKAGE TYPES OF THE NAME FILE: DIS6, DISV6, DISU6, IC6, MST6, ADV6, DSP6, SSM6, CNC6, OC6, OBS6, FMI6, SRC6, "
      "IST6, LKT6, SFT6, MWT6, UZT6, MVT6, API6."},
     "tran.nam"},
    // A keyword a block does not take is followed by the keywords it does; the right word runs.
    {"npf_save_flows_runs",
     [](CaseFolder& t) {
       t.base("theis");
       t.change("flow.npf", "BEGIN GRIDDATA", "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\n\nBEGIN GRIDDATA");
     },
     {},
     ""},
    {"npf_option_unknown",
     [](CaseFolder& t) {
       t.base("theis");
       t.change("flow.npf", "BEGIN GRIDDATA", "BEGIN OPTIONS\n  SAVE_FLOW\nEND OPTIONS\n\nBEGIN GRIDDATA");
     },
     {"Unknown NPF option: SAVE_FLOW",
      "KEYWORDS OF THE OPTIONS BLOCK: PRINT_FLOWS, THICKSTRT, PERCHED, SAVE_SATURATION, K22OVERK, K33OVERK, "
      "SAVE_FLOWS, ALTERNATIVE_CELL_AVERAGING, VARIABLECV, REWET, XT3D, SAVE_SPECIFIC_DISCHARGE."},
     "flow.npf"},
    {"well_print_flows_runs",
     [](CaseFolder& t) {
       theis_well(t, "BEGIN DIMENSIONS", "BEGIN OPTIONS\n  PRINT_FLOWS\nEND OPTIONS\n\nBEGIN DIMENSIONS");
     },
     {},
     ""},
    {"well_option_unknown",
     [](CaseFolder& t) {
       theis_well(t, "BEGIN DIMENSIONS", "BEGIN OPTIONS\n  PRINT_FLOW\nEND OPTIONS\n\nBEGIN DIMENSIONS");
     },
     {"UNKNOWN WEL OPTION: PRINT_FLOW",
      "KEYWORDS OF THE OPTIONS BLOCK: AUX, AUXILIARY, SAVE_FLOWS, PRINT_INPUT, PRINT_FLOWS, BOUNDNAMES, TS6, "
      "AUXMULTNAME, OBS6, AUTO_FLOW_REDUCE, AUTO_FLOW_REDUCE_CSV, MOVER."},
     "flow.wel"},
    {"ims_complexity_runs",
     [](CaseFolder& t) {
       t.base("theis");
       t.change("sim.ims", "  COMPLEXITY  SIMPLE\n", "  COMPLEXITY  MODERATE\n");
     },
     {},
     ""},
    {"ims_option_unknown",
     [](CaseFolder& t) {
       t.base("theis");
       t.change("sim.ims", "  COMPLEXITY  SIMPLE\n", "  COMPLEXITY  SIMPLE\n  PRINT_ALL\n");
     },
     {"UNKNOWN IMS OPTION ( PRINT_ALL ).",
      "KEYWORDS OF THE OPTIONS BLOCK: PRINT_OPTION, COMPLEXITY, CSV_OUTER_OUTPUT, CSV_INNER_OUTPUT, CSV_OUTPUT, "
      "NO_PTC, ATS_OUTER_MAXIMUM_FRACTION."},
     "sim.ims"},
    {"ims_method_unknown",
     [](CaseFolder& t) {
       t.base("theis");
       t.change("sim.ims", "  LINEAR_ACCELERATION  CG\n", "  LINEAR_ACCELERATION  GMRES\n");
     },
     {"UNKNOWN IMSLINEAR LINEAR_ACCELERATION METHOD (GMRES).", "KEYWORDS AFTER LINEAR_ACCELERATION: CG, BICGSTAB."},
     "sim.ims"},
    {"oc_option_unknown",
     [](CaseFolder& t) {
       t.base("theis");
       t.change("flow.oc", "  BUDGET  FILEOUT  flow.cbc\n", "  BUDGETS  FILEOUT  flow.cbc\n");
     },
     {"UNKNOWN OC OPTION 'BUDGETS'.", "KEYWORDS OF THE OPTIONS BLOCK: BUDGET, HEAD."},
     "flow.oc"},
    {"dispersion_xt3d_rhs_runs",
     [](CaseFolder& t) {
       t.base("ogata_banks");
       t.change("tran.dsp", "  XT3D_OFF\n", "  XT3D_RHS\n");
     },
     {},
     ""},
    {"dispersion_option_unknown",
     [](CaseFolder& t) {
       t.base("ogata_banks");
       t.change("tran.dsp", "  XT3D_OFF\n", "  XT3D\n");
     },
     {"UNKNOWN DISPERSION OPTION: XT3D", "KEYWORDS OF THE OPTIONS BLOCK: XT3D_OFF, XT3D_RHS."},
     "tran.dsp"},
    // A word of a data line that is none of its kind lists the words taken there.
    {"lake_outlet_type_unknown",
     [](CaseFolder& t) {
       t.base("lake_row");
       t.change("row.lak", "  1  1  0  WEIR  ", "  1  1  0  GATE  ");
     },
     {"UNKNOWN couttype FOR OUTLET 1 (GATE)", "OUTLET TYPES: SPECIFIED, MANNING, WEIR."},
     "row.lak"},
    {"lake_connection_type_unknown",
     [](CaseFolder& t) {
       t.base("lake_row");
       t.change("row.lak", "  1  1  1 1 3  VERTICAL  ", "  1  1  1 1 3  DOWNWARD  ");
     },
     {"UNKNOWN ctype FOR LAKE 1 connection 1 (DOWNWARD)",
      "CONNECTION TYPES OF A LAKE: VERTICAL, HORIZONTAL, EMBEDDEDH, EMBEDDEDV."},
     "row.lak"},
    {"tdis_time_unit_unknown",
     [](CaseFolder& t) {
       t.base("theis");
       t.change("sim.tdis", "  TIME_UNITS  days\n", "  TIME_UNITS  weeks\n");
     },
     {"****ERROR. UNKNOWN TIME_UNITS: WEEKS",
      "KEYWORDS AFTER TIME_UNITS: UNDEFINED, SECONDS, MINUTES, HOURS, DAYS, YEARS."},
     "sim.tdis"},
    {"tdis_time_unit_years_runs",
     [](CaseFolder& t) {
       t.base("theis");
       t.change("sim.tdis", "  TIME_UNITS  days\n", "  TIME_UNITS  years\n");
     },
     {},
     ""},
    {"advection_scheme_unknown",
     [](CaseFolder& t) {
       t.base("ogata_banks");
       t.change("tran.adv", "  SCHEME  CENTRAL\n", "  SCHEME  CENTERED\n");
     },
     {"ERROR. UNKNOWN SCHEME: CENTERED", "SCHEME MUST BE \"UPSTREAM\", \"CENTRAL\" OR \"TVD\"",
      "KEYWORDS AFTER SCHEME: UPSTREAM, CENTRAL, TVD."},
     "tran.adv"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FoundInPlace, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A well rate naming a series that is not among the 3000 of its TS6 file: the note lists the
// names while they fit in a screenful of text and says how many more there are, so the report
// stays whole and readable (it once stopped mid-list, cut at the longest message).
class ManyNames : public CaseFolder {};

TEST_F(ManyNames, LookupAmongThousandsListsAScreenfulAndCountsTheRest) {
  base("theis");
  std::string names, methods, row0, row1;
  for (int i = 1; i <= 3000; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "S%04d", i);
    names += std::string("  ") + name;
    methods += "  stepwise";
    row0 += "  -1000.0";
  }
  put("flow.wel.ts", "BEGIN ATTRIBUTES\n  NAMES" + names + "\n  METHODS" + methods +
                         "\nEND ATTRIBUTES\n\nBEGIN TIMESERIES\n  0.0" + row0 + "\n  1.0e9" + row0 +
                         "\nEND TIMESERIES\n");
  change("flow.wel", "BEGIN DIMENSIONS", "BEGIN OPTIONS\n  TS6  FILEIN  flow.wel.ts\nEND OPTIONS\n\nBEGIN DIMENSIONS");
  change("flow.wel", "  1 41 41  -1000.0\n", "  1 41 41  pump\n");
  // "HEAD:" and 223 names of five letters fill 1600 characters; 2777 are left.
  std::string note = "TIME SERIES OF THE PACKAGE'S TS6 FILES:";
  for (int i = 1; i <= 223; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "S%04d", i);
    note += std::string(i > 1 ? ", " : " ") + name;
  }
  note += " and 2777 more.";
  expect_whole_error_report(
      run(), {"Error in list input. Expected numeric value or time-series name, but found 'pump'.", note}, "flow.wel");
  // The nearest valid run: a name of the file.
  change("flow.wel", "  1 41 41  pump\n", "  1 41 41  S2999\n");
  expect_whole_error_report(run(), {}, "");
}

}  // namespace
}  // namespace qv::test
