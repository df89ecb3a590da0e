// Values that read as numbers but that no model can hold, each through a whole run of a small
// model with the program's floating-point traps on: an impossible value is an input error
// (status 2, the message, and the file that holds it named in the unit error report), a value
// the packages take but that means nothing sensible is kept with a warning naming the file, and
// where the floating-point trap stays the last guard, its report is an input error naming the
// file of the package that was running.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv::test {
namespace {

using Folder = CaseFolder;

struct HostileValue {
  const char* label;
  void (*setup)(Folder&);
  int status;                         // the run's exit status
  std::vector<const char*> messages;  // texts the simulation listing must hold
  const char* file;                   // the file the unit error report names ("": none)
  bool trap = false;                  // the floating-point trap ends the run
};

void PrintTo(const HostileValue& c, std::ostream* os) {
  *os << c.label;
}

class HostileValues : public Folder, public ::testing::WithParamInterface<HostileValue> {};

std::string tail(const std::string& listing) {
  return listing.substr(listing.size() > 2000 ? listing.size() - 2000 : 0);
}

TEST_P(HostileValues, EndWithTheStatusTheMessageAndTheFile) {
  const HostileValue& c = GetParam();
  c.setup(*this);
  if (HasFatalFailure()) return;
  const RunResult r = run_as_program();
  EXPECT_EQ(r.trapped, c.trap) << r.screen;
  EXPECT_EQ(r.status, c.status) << tail(r.listing);
  const std::string said = listing_words(r.listing);
  for (const char* m : c.messages)
    EXPECT_NE(said.find(listing_words(m)), std::string::npos) << m << "\n" << tail(r.listing);
  const std::string named = "ERROR OCCURRED WHILE READING FILE '";
  if (*c.file) {
    EXPECT_NE(r.listing.find(named + c.file + "'"), std::string::npos) << tail(r.listing);
    // The named file is the only one: the fault is not put on another file.
    EXPECT_EQ(r.listing.find(named), r.listing.rfind(named)) << tail(r.listing);
  } else {
    EXPECT_EQ(r.listing.find(named), std::string::npos) << tail(r.listing);
  }
}

// ---- the models ---------------------------------------------------------------------------

// A reach over a cell losing to it, draining to a reach without a cell.
void with_sfr(Folder& t) {
  t.base("stream_losing");
}
void sfr_option(Folder& t, const std::string& option) {
  with_sfr(t);
  t.change("flow.sfr", "END OPTIONS", "  " + option + "\nEND OPTIONS");
}
void sfr_period(Folder& t, const std::string& setting) {
  with_sfr(t);
  t.change("flow.sfr", "  1  INFLOW  3.3333333333333335", "  1  INFLOW  3.3333333333333335\n  1  " + setting);
}

// A lake over the middle cell of a row, with a weir of width 2.
void with_lak(Folder& t) {
  t.base("lake_row");
}

// One well screened through a cell, pumping 1000.
void with_maw(Folder& t) {
  t.base("thiem");
  t.base("thiem_maw");
}

// A UZF cell over a column held by a general head; with ET, its PERIOD row gives PET and EXTDP.
void with_uzf_et(Folder& t, const std::string& pet_extdp) {
  t.base("uzf_column");
  t.change("column.uzf", "  SAVE_FLOWS\n", "  SAVE_FLOWS\n  SIMULATE_ET\n");
  t.change("column.uzf", "1      0.1   0.0  0.0", "1      0.1   " + pet_extdp);
}

// A pumped confined cell under CSUB6 without interbeds, and its DIMENSIONS.
void csub_option(Folder& t, const std::string& option) {
  t.base("csub_pumped");
  t.change("cell.csub", "  GAMMAW  0.0\n", option);
}

// The transport column with its constant-concentration inlet, run for a few steps.
void with_column(Folder& t) {
  t.base("ogata_banks");
  t.change("sim.tdis", "30.0  600  1.0", "0.5  10  1.0");
}
void with_ist(Folder& t, const std::string& thetaim, const std::string& zetaim) {
  with_column(t);
  t.change("tran.nam", "  OC6   tran.oc\n", "  OC6   tran.oc\n  IST6  tran.ist\n");
  t.put("tran.ist", "BEGIN GRIDDATA\n  THETAIM\n    CONSTANT  " + thetaim + "\n  ZETAIM\n    CONSTANT  " + zetaim +
                        "\nEND GRIDDATA\n");
}
// The column's flow model with density from its solute.
void with_buy(Folder& t, const std::string& options, const std::string& species) {
  with_column(t);
  t.change("flow.nam", "  CHD6  flow.chd\n", "  CHD6  flow.chd\n  BUY6  flow.buy\n");
  t.change("flow.ims", "LINEAR_ACCELERATION  CG", "LINEAR_ACCELERATION  BICGSTAB");
  t.put("flow.buy", options + "BEGIN DIMENSIONS\n  NRHOSPECIES  1\nEND DIMENSIONS\n\nBEGIN PACKAGEDATA\n  1  " +
                        species + "  tran  salinity\nEND PACKAGEDATA\n");
}

// Two wells with their solute (MWT6), a lake with its solute (LKT6), UZF cells with theirs.
void with_mwt(Folder& t) {
  t.base("well_transport");
}
void with_lkt(Folder& t) {
  t.base("lake_transport");
}
void with_uzt(Folder& t) {
  t.base("uzt_column");
}

// A well's water moved to a stream, with the transport mover.
void with_mvt(Folder& t) {
  t.base("well_mover_stream");
}

const char* const kNormalEnd = "Normal termination of simulation.";

// ---- the cases ----------------------------------------------------------------------------

const HostileValue kCases[] = {
    // Extreme numbers: factors divided by are refused at input; what the trap still meets is
    // reported as an input error of the package's file.
    {"sfr_unit_conversion_zero",
     [](Folder& t) { sfr_option(t, "UNIT_CONVERSION  0.0"); },
     2,
     {"UNIT_CONVERSION must be greater than 0.0 (specified value is 0)."},
     "flow.sfr"},
    {"sfr_streambed_hk_huge",
     [](Folder& t) {
       with_sfr(t);
       t.change("flow.sfr", "5.0  1.0    1.0e-3  0.03  1    1.0   0     upper",
                "5.0  1.0    1.0e300  0.03  1    1.0   0     upper");
     },
     0,
     {kNormalEnd},
     ""},
    {"sfr_streambed_thickness_tiny",
     [](Folder& t) {
       with_sfr(t);
       t.change("flow.sfr", "5.0  1.0    1.0e-3  0.03  1    1.0   0     upper",
                "5.0  1.0e-300    1.0e-3  0.03  1    1.0   0     upper");
     },
     0,
     {kNormalEnd},
     ""},
    {"lak_rainfall_huge_traps_naming_the_lake_file",
     [](Folder& t) {
       with_lak(t);
       t.change("row.lak", "RAINFALL  0.01", "RAINFALL  1.0e300");
     },
     2,
     {"Floating-point exception (invalid operation, division by zero or overflow) while filling the matrix of "
      "package LAKE of model ROW."},
     "row.lak",
     true},
    {"maw_starting_head_huge",
     [](Folder& t) {
       with_maw(t);
       t.change("flow.maw", "-20.0  50.0  THIEM", "-20.0  1.0e300  THIEM");
     },
     2,
     {"STRT for MAW well 1 well head (1E+300) is beyond 1e150 in magnitude, more than the solution can take."},
     "flow.maw"},
    {"buy_drhodc_huge",
     [](Folder& t) { with_buy(t, "", "1.0e300  0.0"); },
     2,
     {"DRHODC AND CRHOREF OF SPECIES 1 MUST BE WITHIN 1E150 IN MAGNITUDE, WHAT A SOLUTION TAKES."},
     "flow.buy"},
    {"buy_denseref_tiny",
     [](Folder& t) { with_buy(t, "BEGIN OPTIONS\n  DENSEREF  1.0e-300\nEND OPTIONS\n", "0.7  0.0"); },
     2,
     {"DENSEREF MUST BE FROM 1E-150 TO 1E150."},
     "flow.buy"},
    {"cnc_concentration_huge",
     [](Folder& t) {
       with_column(t);
       t.change("tran.cnc", "1 1 1  1.0", "1 1 1  1.0e300");
     },
     2,
     {"CNC BOUNDARY 1 CONC (1E+300) IS BEYOND 1E150 IN MAGNITUDE FOR CELL(1,1,1)"},
     "tran.cnc"},
    {"src_rate_huge",
     [](Folder& t) {
       with_column(t);
       t.change("tran.nam", "  OC6   tran.oc\n", "  OC6   tran.oc\n  SRC6  tran.src\n");
       t.put("tran.src",
             "BEGIN DIMENSIONS\n  MAXBOUND  1\nEND DIMENSIONS\n\nBEGIN PERIOD 1\n  1 1 5  1.0e300\nEND PERIOD\n");
     },
     2,
     {"SRC BOUNDARY 1 SMASSRATE (1E+300) IS BEYOND 1E150 IN MAGNITUDE."},
     "tran.src"},
    {"lkt_inflow_concentration_huge",
     [](Folder& t) {
       with_lkt(t);
       t.change("tran.lkt", "EXT-INFLOW  100.0", "EXT-INFLOW  1.0e300");
     },
     2,
     {"LKT EXT-INFLOW of feature 1 (1E+300) is beyond 1e150 in magnitude, more than the solution can take."},
     "tran.lkt"},
    {"mwt_rate_concentration_huge",
     [](Folder& t) {
       with_mwt(t);
       t.change("tran.mwt", "1  RATE  100.0", "1  RATE  1.0e300");
     },
     2,
     {"MWT RATE of feature 1 (1E+300) is beyond 1e150 in magnitude, more than the solution can take."},
     "tran.mwt"},
    {"mwt_starting_concentration_huge",
     [](Folder& t) {
       with_mwt(t);
       t.change("tran.mwt", "  1  0.0\n", "  1  1.0e300\n");
     },
     2,
     {"****ERROR. STARTING CONCENTRATION OF FEATURE 1 (1E+300) IS BEYOND 1E150 IN MAGNITUDE."},
     "tran.mwt"},
    // A source concentration that overflows where the source-sink mixing package fills the
    // matrix: the trap names that package and its file, as it does for a stress package.
    {"ssm_source_concentration_huge_traps_naming_the_ssm_file",
     [](Folder& t) {
       with_column(t);
       t.change("flow.nam", "  CHD6  flow.chd\n", "  CHD6  flow.chd\n  WEL6  flow.wel\n");
       t.put("flow.wel",
             "BEGIN OPTIONS\n  AUXILIARY  CONCENTRATION\nEND OPTIONS\n\nBEGIN DIMENSIONS\n  MAXBOUND  1\n"
             "END DIMENSIONS\n\nBEGIN PERIOD 1\n  1 1 50  10.0  1.0e308\nEND PERIOD\n");
       t.put("tran.ssm", "BEGIN SOURCES\n  WEL-1  AUX  CONCENTRATION\nEND SOURCES\n");
     },
     2,
     {"Floating-point exception (invalid operation, division by zero or overflow) while filling the matrix of "
      "package SSM of model TRAN."},
     "tran.ssm",
     true},
    {"ist_zetaim_huge_traps_naming_the_ist_file",
     [](Folder& t) { with_ist(t, "0.1", "1.0e300"); },
     2,
     {"Floating-point exception (invalid operation, division by zero or overflow) while filling the matrix of "
      "package IST-1 of model TRAN."},
     "tran.ist",
     true},

    // Impossible values: errors where nothing allows them, warnings where the packages take them.
    {"ist_thetaim_negative",
     [](Folder& t) { with_ist(t, "-0.1", "0.05"); },
     0,
     {"IST6 file 'tran.ist': THETAIM is a porosity from 0 to 1, but 101 cell(s) have a value outside it, the first "
      "-0.1.",
      kNormalEnd},
     ""},
    {"ist_thetaim_above_one",
     [](Folder& t) { with_ist(t, "2.0", "0.05"); },
     0,
     {"IST6 file 'tran.ist': THETAIM is a porosity from 0 to 1, but 101 cell(s) have a value outside it, the first 2.",
      kNormalEnd},
     ""},
    {"ist_zetaim_negative",
     [](Folder& t) { with_ist(t, "0.1", "-0.05"); },
     0,
     {"IST6 file 'tran.ist': ZETAIM is a rate of 0 or more, but 101 cell(s) have a value outside it, the first "
      "-0.05.",
      kNormalEnd},
     ""},
    {"uzf_thts_above_one",
     [](Folder& t) {
       t.base("uzf_column");
       t.change("column.uzf", "0.05  0.35  0.05  4.0", "0.05  2.0  0.05  4.0");
     },
     2,
     {"THTS for uzf cell 1 must not be greater than 1 (specified value is 2)."},
     "column.uzf"},
    {"uzf_pet_negative",
     [](Folder& t) { with_uzf_et(t, "-0.1  0.0"); },
     2,
     {"PET for uzf cell 1 must be greater than or equal to 0 (specified value is -0.1)."},
     "column.uzf"},
    {"uzf_extinction_depth_negative",
     [](Folder& t) { with_uzf_et(t, "0.1  -1.0"); },
     2,
     {"EXTDP for uzf cell 1 must be greater than or equal to 0 (specified value is -1)."},
     "column.uzf"},
    {"lak_weir_width_negative",
     [](Folder& t) {
       with_lak(t);
       t.change("row.lak", "WEIR  10.5  2.0", "WEIR  10.5  -2.0");
     },
     2,
     {"width FOR OUTLET 1 MUST BE >= 0 (specified value is -2)."},
     "row.lak"},
    {"lak_weir_width_negative_in_a_period",
     [](Folder& t) {
       with_lak(t);
       t.change("row.lak", "  1  RAINFALL  0.01\n", "  1  RAINFALL  0.01\n  1  WIDTH  -2.0\n");
     },
     2,
     {"width FOR OUTLET 1 MUST BE >= 0 (specified value is -2)."},
     "row.lak"},
    // A specified outlet takes water out of its lake: a positive rate sent negative water to
    // the mover (and booked -200 % for the lake).
    {"lak_specified_rate_positive",
     [](Folder& t) {
       with_lak(t);
       t.change("row.lak", "WEIR  10.5  2.0", "SPECIFIED  0.0  0.0");
       t.change("row.lak", "  1  RAINFALL  0.01\n", "  1  RAINFALL  0.01\n  1  RATE  4.0\n");
     },
     2,
     {"rate FOR OUTLET 1 MUST BE <= 0 (specified value is 4): a SPECIFIED outlet takes water out of its lake."},
     "row.lak"},
    {"lak_specified_rate_positive_from_a_series",
     [](Folder& t) {
       with_lak(t);
       t.change("row.lak", "WEIR  10.5  2.0", "SPECIFIED  0.0  0.0");
       t.change("row.lak", "  1  RAINFALL  0.01\n", "  1  RAINFALL  0.01\n  1  RATE  out\n");
       t.change("row.lak", "END OPTIONS", "  TS6  FILEIN  row.ts\nEND OPTIONS");
       t.put("row.ts",
             "BEGIN ATTRIBUTES\n  NAME  out\n  METHOD  LINEAR\nEND ATTRIBUTES\n\nBEGIN TIMESERIES\n  0.0  -1.0\n"
             "  1.0  9.0\n  10.0  9.0\nEND TIMESERIES\n");
     },
     2,
     {"rate FOR OUTLET 1 MUST BE <= 0 (specified value is 4): a SPECIFIED outlet takes water out of its lake."},
     "row.lak"},
    {"lak_rainfall_negative_from_a_series",
     [](Folder& t) {
       with_lak(t);
       t.change("row.lak", "RAINFALL  0.01", "RAINFALL  rain");
       t.change("row.lak", "END OPTIONS", "  TS6  FILEIN  row.ts\nEND OPTIONS");
       t.put("row.ts",
             "BEGIN ATTRIBUTES\n  NAME  rain\n  METHOD  LINEAR\nEND ATTRIBUTES\n\nBEGIN TIMESERIES\n  0.0  0.01\n"
             "  1.0  -0.5\n  10.0  -0.5\nEND TIMESERIES\n");
     },
     // The series starts above 0, so the PERIOD block's check passes; the step's mean is below 0.
     2,
     {"Lake 1 was assigned a rainfall value of -0.245. Rainfall must be positive."},
     "row.lak"},
    {"lak_ntables_negative",
     [](Folder& t) {
       with_lak(t);
       t.change("row.lak", "  NOUTLETS  1\n", "  NOUTLETS  1\n  NTABLES  -1\n");
     },
     0,
     {"LAK file 'row.lak': NTABLES -1 is below 0 and is taken as 0 (no lake tables).", kNormalEnd},
     ""},
    {"maw_flowing_well_conductance_negative",
     [](Folder& t) {
       with_maw(t);
       t.change("flow.maw", "  SAVE_FLOWS\n", "  SAVE_FLOWS\n  FLOWING_WELLS\n");
       t.change("flow.maw", "  1  RATE  -1000.0\n", "  1  RATE  -1000.0\n  1  FLOWING_WELL  0.0  -5.0  1.0\n");
     },
     2,
     {"FLOWING_WELL for MAW well 1 conductance must be greater than or equal to 0 (specified value is -5)."},
     "flow.maw"},
    {"maw_screen_top_below_its_bottom",
     [](Folder& t) {
       with_maw(t);
       t.change("flow.maw", "0.0  -20.0  0.0  0.0", "-20.0  0.0  0.0  0.0");
     },
     0,
     {"Screen top (-20) of maw well 1 connection 1 in file 'flow.maw' is below its screen bottom (0); the screen is "
      "not used, the cell's top and bottom are.",
      kNormalEnd},
     ""},
    {"maw_pumping_well_of_specified_conductance_zero",
     [](Folder& t) {
       with_maw(t);
       t.change("flow.maw", "THIEM", "SPECIFIED");
     },
     1,
     {"MAW well 1 in file 'flow.maw' has a rate of -1000 but a SPECIFIED conductance of 0 on every connection: no "
      "head of the well can balance the rate.",
      "Simulation convergence failure occurred 1 time(s)."},
     ""},
    {"sfr_unit_conversion_negative",
     [](Folder& t) { sfr_option(t, "UNIT_CONVERSION  -86400"); },
     2,
     {"UNIT_CONVERSION must be greater than 0.0 (specified value is -86400)."},
     "flow.sfr"},
    {"sfr_inflow_negative",
     [](Folder& t) { sfr_period(t, "INFLOW  -5.0"); },
     0,
     {"Reach 1 INFLOW in file 'flow.sfr' is below 0.0 (specified value is -5); it is used as given.", kNormalEnd},
     ""},
    {"sfr_rainfall_negative",
     [](Folder& t) { sfr_period(t, "RAINFALL  -0.1"); },
     0,
     {"Reach 1 RAINFALL in file 'flow.sfr' is below 0.0 (specified value is -0.1); it is used as given.", kNormalEnd},
     ""},
    {"sfr_evaporation_negative_from_a_series",
     [](Folder& t) {
       sfr_period(t, "EVAPORATION  evap");
       t.change("flow.sfr", "END OPTIONS", "  TS6  FILEIN  flow.ts\nEND OPTIONS");
       t.put("flow.ts",
             "BEGIN ATTRIBUTES\n  NAME  evap\n  METHOD  STEPWISE\nEND ATTRIBUTES\n\nBEGIN TIMESERIES\n  0.0  -0.1\n"
             "  10.0  -0.1\nEND TIMESERIES\n");
     },
     0,
     {"Reach 1 EVAPORATION in file 'flow.sfr' is below 0.0 (specified value is -0.1); it is used as given.",
      kNormalEnd},
     ""},
    {"csub_gammaw_huge",
     [](Folder& t) { csub_option(t, "  GAMMAW  1.0e300\n"); },
     2,
     {"GAMMAW * BETA must be less than 1.0 (GAMMAW 1e+300, BETA 4.6512e-10)."},
     "cell.csub"},
    {"csub_beta_negative",
     [](Folder& t) { csub_option(t, "  BETA  -1\n"); },
     2,
     {"BETA must be greater than or equal to 0.0 (specified value is -1)."},
     "cell.csub"},
    {"csub_gammaw_negative",
     [](Folder& t) { csub_option(t, "  GAMMAW  -9806.65\n"); },
     2,
     {"GAMMAW must be greater than or equal to 0.0 (specified value is -9806.65)."},
     "cell.csub"},
    {"csub_maxsig0_negative",
     [](Folder& t) {
       csub_option(t, "  GAMMAW  0.0\n");
       t.change("cell.csub", "  NINTERBEDS  0\n", "  NINTERBEDS  0\n  MAXSIG0  -1\n");
     },
     0,
     {"CSUB file 'cell.csub': MAXSIG0 -1 is below 0 and is taken as 0.", kNormalEnd},
     ""},
    {"obs_digits_huge_is_limited_to_sixteen",
     [](Folder& t) {
       with_sfr(t);
       t.change("flow.sfr.obs", "DIGITS  12", "DIGITS  2147483647");
     },
     0,
     {kNormalEnd},
     ""},
    {"obs_two_of_one_name",
     [](Folder& t) {
       with_sfr(t);
       t.change("flow.sfr.obs", "  out1     outflow", "  stage1   outflow");
     },
     2,
     {"Observation name \"STAGE1\" is given to more than one observation."},
     "flow.sfr.obs"},
    {"obs_names_that_collide_once_cut",
     [](Folder& t) {
       with_sfr(t);
       const std::string forty(40, 'a');
       t.change("flow.sfr.obs", "  stage1   stage            1\n",
                "  " + forty + "x1  stage  1\n  " + forty + "x2  stage  1\n");
     },
     2,
     {"Observation name \"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAX2\" is cut to its first 40 characters, "
      "\"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\", the name of another observation."},
     "flow.sfr.obs"},
    {"obs_flow_ja_face_of_a_cell_with_itself",
     [](Folder& t) {
       t.base("pumping_1000");
       t.change("aquifer.obs", "  pumped    HEAD  1 19 19\n",
                "  pumped    HEAD  1 19 19\n  face      FLOW-JA-FACE  1 19 19  1 19 19\n");
     },
     2,
     {"Error: No connection exists between cells identified in text: 1 19 19 1 19 19"},
     "aquifer.obs"},
    {"obs_mwt_without_its_second_number",
     [](Folder& t) {
       with_mwt(t);
       t.change("tran.mwt.obs", "x1     mwt             1  1", "x1     mwt             1");
     },
     2,
     {"For observation type MWT, ID given as an integer and not as boundname, but ID2 (ID2) is missing."},
     "tran.mwt.obs"},
    {"obs_uzt_without_its_second_number",
     [](Folder& t) {
       with_uzt(t);
       t.change("tran.uzt.obs", "  inf1  infiltration    1\n", "  inf1  infiltration    1\n  u1    uzt  1\n");
     },
     2,
     {"For observation type UZT, ID given as an integer and not as boundname, but ID2 (ID2) is missing."},
     "tran.uzt.obs"},
    {"mvt_with_a_period_block",
     [](Folder& t) {
       with_mvt(t);
       t.change("tran.mvt", "END OPTIONS", "END OPTIONS\n\nBEGIN PERIOD 1\n  1  2  3\nEND PERIOD");
     },
     2,
     {"***ERROR. UNKNOWN MVT BLOCK: PERIOD. AN MVT6 FILE HOLDS ONLY AN OPTIONS BLOCK."},
     "tran.mvt"},
};

INSTANTIATE_TEST_SUITE_P(Inputs, HostileValues, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

class HostileObservationDigits : public Folder {};

// DIGITS beyond 16 writes 16 significant digits, as DIGITS 16 does.
TEST_F(HostileObservationDigits, AreLimitedToSixteen) {
  with_sfr(*this);
  edit("flow.sfr.obs", "DIGITS  12", "DIGITS  2147483647");
  const RunResult r = run_as_program();
  ASSERT_EQ(r.status, 0) << tail(r.listing);
  const std::string csv = read_text("flow.sfr.csv");
  const auto line = csv.find('\n') + 1;
  const auto first = csv.find(',', line) + 1;
  const std::string value = csv.substr(first, csv.find(',', first) - first);
  // A value such as 5.825340852165754: 16 digits.
  int digits = 0;
  for (char ch : value) digits += ch >= '0' && ch <= '9' ? 1 : 0;
  EXPECT_EQ(digits, 16) << value;
}

}  // namespace
}  // namespace qv::test
