// A name the user typed that the run does not have is followed by the names that would have
// been taken there: auxiliary variables of a flow package (transport sources, advanced
// transport, a boundary package's multiplier and drain-depth columns), time series of a
// package's TS6 files, observation types, models of the simulation name file and the packages
// a water mover may name. Each refusal is checked with the nearest valid run, which still runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv::test {
namespace {

class LookupNames : public ErrorReportTable {};

TEST_P(LookupNames, RefusalListsTheNamesTakenThere) {
  check_row();
}

// The constant heads of ogata_banks carry a concentration as their one auxiliary variable.
void heads_with_concentration(CaseFolder& t) {
  t.base("ogata_banks");
  t.change("flow.chd", "BEGIN DIMENSIONS",
           "BEGIN OPTIONS\n  AUXILIARY  CONCENTRATION\nEND OPTIONS\n\nBEGIN DIMENSIONS");
  t.change("flow.chd", "  1 1 1    26.0\n", "  1 1 1    26.0  1.0\n");
  t.change("flow.chd", "  1 1 101   1.0\n", "  1 1 101   1.0  0.0\n");
}

void sources(CaseFolder& t, const std::string& line) {
  t.change("tran.ssm", "BEGIN SOURCES\n", "BEGIN SOURCES\n  " + line + "\n");
}

// The lake of lake_transport, with `aux` as its auxiliary variables (one value 0 each), and its
// transport package reading concentrations from the lake's auxiliary variable `name`.
void lake_aux(CaseFolder& t, const std::string& aux, int naux, const std::string& name) {
  t.base("lake_transport");
  if (!aux.empty()) {
    t.change("flow.lak", "BEGIN OPTIONS\n", "BEGIN OPTIONS\n  AUXILIARY  " + aux + "\n");
    std::string values;
    for (int i = 0; i < naux; ++i) values += "  0.0";
    t.change("flow.lak", "  1  11.0  1\n", "  1  11.0  1" + values + "\n");
  }
  t.change("tran.lkt", "FLOW_PACKAGE_NAME  lake", "FLOW_PACKAGE_NAME  lake\n  FLOW_PACKAGE_AUXILIARY_NAME  " + name);
}

// The well of theis with the auxiliary variables and options given.
void well_options(CaseFolder& t, const std::string& options, const std::string& values) {
  t.base("theis");
  t.change("flow.wel", "BEGIN DIMENSIONS", "BEGIN OPTIONS\n" + options + "END OPTIONS\n\nBEGIN DIMENSIONS");
  t.change("flow.wel", "  1 41 41  -1000.0\n", "  1 41 41  -1000.0" + values + "\n");
}

// The well of theis pumping the series named `word`, its TS6 file holding RATE and LEVEL.
void well_series(CaseFolder& t, const std::string& word) {
  t.base("theis");
  t.put("flow.wel.ts",
        "BEGIN ATTRIBUTES\n  NAMES  rate  level\n  METHODS  stepwise  stepwise\nEND ATTRIBUTES\n\n"
        "BEGIN TIMESERIES\n  0.0  -1000.0  1.0\n  1.0e9  -1000.0  1.0\nEND TIMESERIES\n");
  t.change("flow.wel", "BEGIN DIMENSIONS",
           "BEGIN OPTIONS\n  TS6  FILEIN  flow.wel.ts\nEND OPTIONS\n\nBEGIN DIMENSIONS");
  t.change("flow.wel", "  1 41 41  -1000.0\n", "  1 41 41  " + word + "\n");
}

// heads_with_concentration run as a flow model alone saving heads and budgets, then its
// transport model alone on those files: the auxiliary names come from the budget file.
void sources_from_files(CaseFolder& t, const std::string& line) {
  heads_with_concentration(t);
  t.base("ogata_banks_saved");
  t.put("qvsim.nam",
        "BEGIN TIMING\n  TDIS6  sim.tdis\nEND TIMING\n\nBEGIN MODELS\n  GWF6  flow.nam  flow\nEND MODELS\n\n"
        "BEGIN EXCHANGES\nEND EXCHANGES\n\nBEGIN SOLUTIONGROUP 1\n  IMS6  flow.ims  flow\nEND SOLUTIONGROUP\n");
  t.first_run();
  t.put("qvsim.nam", kTransportAloneSim);
  t.change("tran.nam", "  OC6   tran.oc\n", "  OC6   tran.oc\n  FMI6  tran.fmi\n");
  t.put("tran.fmi",
        "BEGIN PACKAGEDATA\n  GWFBUDGET  FILEIN  flow.cbc\n  GWFHEAD    FILEIN  flow.hds\nEND PACKAGEDATA\n");
  sources(t, line);
}

// Recharge of confined_1d read as arrays following the time-array series named `name`, its
// TAS6 file holding RATES.
void recharge_series(CaseFolder& t, const std::string& name) {
  t.base("confined_1d");
  t.change("flow.nam", "  OC6  flow.oc\n", "  OC6  flow.oc\n  RCH6  flow.rch\n");
  t.put("rates.tas",
        "BEGIN ATTRIBUTES\n  NAME  rates\n  METHOD  STEPWISE\nEND ATTRIBUTES\n"
        "BEGIN TIME 0.0\n  CONSTANT 0.001\nEND TIME\nBEGIN TIME 10.0\n  CONSTANT 0.001\nEND TIME\n");
  t.put("flow.rch",
        "BEGIN OPTIONS\n  READASARRAYS\n  TAS6  FILEIN  rates.tas\nEND OPTIONS\n\nBEGIN PERIOD 1\n"
        "  RECHARGE  TIMEARRAYSERIES  " +
            name + "\nEND PERIOD\n");
}

void head_observation(CaseFolder& t, const std::string& type) {
  t.base("theis");
  t.change("flow.nam", "  OC6  flow.oc\n", "  OC6  flow.oc\n  OBS6  flow.obs\n");
  t.put("flow.obs", "BEGIN CONTINUOUS  FILEOUT  flow.obs.csv\n  centre  " + type + "  1 41 41\nEND CONTINUOUS\n");
}

const ErrorReportCase kCases[] = {
    // Transport sources.
    {"source_auxiliary_runs",
     [](CaseFolder& t) {
       heads_with_concentration(t);
       sources(t, "CHD-1  AUX  CONCENTRATION");
     },
     {},
     ""},
    {"source_auxiliary_not_there",
     [](CaseFolder& t) {
       heads_with_concentration(t);
       sources(t, "CHD-1  AUX  SALT");
     },
     {"AUXILIARY NAME CANNOT BE FOUND: SALT", "AUXILIARY VARIABLES OF FLOW PACKAGE CHD-1: CONCENTRATION."},
     "tran.ssm"},
    {"source_auxiliary_of_a_package_without_any",
     [](CaseFolder& t) {
       t.base("ogata_banks");
       sources(t, "CHD-1  AUXMIXED  CONCENTRATION");
     },
     {"AUXILIARY NAME CANNOT BE FOUND: CONCENTRATION", "AUXILIARY VARIABLES OF FLOW PACKAGE CHD-1: none."},
     "tran.ssm"},
    {"source_auxiliary_from_files_runs",
     [](CaseFolder& t) { sources_from_files(t, "CHD-1  AUX  CONCENTRATION"); },
     {},
     ""},
    {"source_auxiliary_from_files_not_there",
     [](CaseFolder& t) { sources_from_files(t, "CHD-1  AUX  SALT"); },
     {"AUXILIARY NAME CANNOT BE FOUND: SALT", "AUXILIARY VARIABLES OF FLOW PACKAGE CHD-1: CONCENTRATION."},
     "tran.ssm"},
    // Lake transport reading a lake's auxiliary variable.
    {"lake_auxiliary_runs", [](CaseFolder& t) { lake_aux(t, "conc", 1, "conc"); }, {}, ""},
    {"lake_auxiliary_not_there",
     [](CaseFolder& t) { lake_aux(t, "conc  temp", 2, "salt"); },
     {"COULD NOT FIND AUXILIARY VARIABLE SALT IN FLOW PACKAGE LAKE",
      "AUXILIARY VARIABLES OF FLOW PACKAGE LAKE: CONC, TEMP."},
     "tran.lkt"},
    {"lake_without_auxiliary",
     [](CaseFolder& t) { lake_aux(t, "", 0, "conc"); },
     {"COULD NOT FIND AUXILIARY VARIABLE CONC IN FLOW PACKAGE LAKE", "AUXILIARY VARIABLES OF FLOW PACKAGE LAKE: none."},
     "tran.lkt"},
    // A boundary package's multiplier column.
    {"multiplier_runs", [](CaseFolder& t) { well_options(t, "  AUXILIARY  f\n  AUXMULTNAME  f\n", "  1.0"); }, {}, ""},
    {"multiplier_not_there",
     [](CaseFolder& t) { well_options(t, "  AUXILIARY  f  g\n  AUXMULTNAME  h\n", "  1.0  1.0"); },
     {"AUXMULTNAME WAS SPECIFIED AS H BUT NO AUX VARIABLE FOUND WITH THIS NAME.",
      "AUXILIARY VARIABLES OF PACKAGE WEL-1: F, G."},
     "flow.wel"},
    // Time series of a list package.
    {"series_runs", [](CaseFolder& t) { well_series(t, "rate"); }, {}, ""},
    {"series_not_there",
     [](CaseFolder& t) { well_series(t, "pump"); },
     {"Error in list input. Expected numeric value or time-series name, but found 'pump'.",
      "TIME SERIES OF THE PACKAGE'S TS6 FILES: RATE, LEVEL."},
     "flow.wel"},
    {"array_series_runs", [](CaseFolder& t) { recharge_series(t, "rates"); }, {}, ""},
    {"array_series_not_there",
     [](CaseFolder& t) { recharge_series(t, "rate"); },
     {"Error: Time-array series \"RATE\" not found.", "TIME-ARRAY SERIES OF THE PACKAGE'S TAS6 FILES: RATES."},
     "flow.rch"},
    // Observation types.
    {"observation_type_runs", [](CaseFolder& t) { head_observation(t, "HEAD"); }, {}, ""},
    {"observation_type_not_there",
     [](CaseFolder& t) { head_observation(t, "CONCENTRATION"); },
     {"Observation type not found: CONCENTRATION", "OBSERVATION TYPES OF THE PACKAGE: HEAD, DRAWDOWN, FLOW-JA-FACE."},
     "flow.obs"},
    // Models of the simulation name file.
    {"exchange_models_run", [](CaseFolder& t) { t.base("exchange_1d"); }, {}, ""},
    {"exchange_model_not_there",
     [](CaseFolder& t) {
       t.base("exchange_1d");
       t.change("qvsim.nam", "left_right.exg  left  right", "left_right.exg  left  rite");
     },
     {"Error in simulation control file.  Could not find model: RITE",
      "MODELS OF THE SIMULATION NAME FILE: LEFT, RIGHT."},
     "qvsim.nam"},
    {"solution_model_not_there",
     [](CaseFolder& t) {
       t.base("exchange_1d");
       t.change("qvsim.nam", "sim.ims  left right", "sim.ims  left rite");
     },
     {"Error.  Invalid modelname: RITE", "MODELS OF THE SIMULATION NAME FILE: LEFT, RIGHT."},
     "qvsim.nam"},
    // Packages of a water mover.
    {"mover_packages_run", [](CaseFolder& t) { t.base("stream_mover_lake"); }, {}, ""},
    {"mover_package_not_there",
     [](CaseFolder& t) {
       t.base("stream_mover_lake");
       t.change("flow.mvr", "  lake\n", "  lak\n");
     },
     {"ERROR.  MODEL AND PACKAGE \"FLOW/LAK\" DOES NOT EXIST.",
      "PACKAGES WITH THE MOVER OPTION: FLOW/STREAM, FLOW/LAKE."},
     "flow.mvr"},
    {"mover_line_package_not_listed",
     [](CaseFolder& t) {
       t.base("stream_mover_lake");
       t.change("flow.mvr", "stream  1  lake  1", "stream  1  lak  1");
     },
     {"NO PACKAGE NAMED FLOW/LAK IN THE PACKAGES BLOCK OF THE MVR FILE.",
      "PACKAGES OF THE MVR PACKAGES BLOCK: FLOW/STREAM, FLOW/LAKE."},
     "flow.mvr"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LookupNames, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::test
