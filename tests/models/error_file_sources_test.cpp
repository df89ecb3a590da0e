// Every input error names the file that holds the fault: an observation file opened from a
// package's OPTIONS, the storage file a compaction package relies on, the name file that lacks
// a package or gives one name twice, a transport grid that differs from its flow grid, a TS6
// file with a series without METHOD. Each case is a whole run that ends with status 2, the
// message, the right file named and the wrong one not named.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv::test {
namespace {

using SourceFolder = CaseFolder;

struct SourceCase {
  const char* label;
  void (*setup)(SourceFolder&);
  const char* message;  // a text of the error report
  const char* file;     // the file the report names
  const char* not_in;   // a text the report must not hold (the wrong file, a misleading message)
};

void PrintTo(const SourceCase& c, std::ostream* os) {
  *os << c.label;
}

class ErrorFileSources : public SourceFolder, public ::testing::WithParamInterface<SourceCase> {};

std::string named(const std::string& file) {
  return "ERROR OCCURRED WHILE READING FILE '" + file + "'";
}

TEST_P(ErrorFileSources, NameTheFileThatHoldsTheFault) {
  const SourceCase& c = GetParam();
  c.setup(*this);
  if (HasFatalFailure()) return;
  const RunResult r = run_as_program();
  EXPECT_FALSE(r.trapped) << r.screen;
  EXPECT_EQ(r.status, 2) << error_report(r.listing);
  const std::string report = error_report(r.listing);
  EXPECT_NE(listing_words(report).find(listing_words(c.message)), std::string::npos) << c.message << "\n" << report;
  EXPECT_NE(report.find(named(c.file)), std::string::npos) << report;
  EXPECT_EQ(report.find(c.not_in), std::string::npos) << c.not_in << "\n" << report;
}

// ---- the models ---------------------------------------------------------------------------

// The pumped compaction cell with an observation file named in the compaction OPTIONS.
void csub_with_obs(SourceFolder& t, const std::string& obs_lines) {
  t.base("csub_pumped");
  t.change("cell.csub", "  GAMMAW  0.0\n", "  GAMMAW  0.0\n  OBS6  FILEIN  cell.csub.obs\n");
  t.put("cell.csub.obs", "BEGIN CONTINUOUS FILEOUT cell.csub.csv\n" + obs_lines + "END CONTINUOUS\n");
}

void maw_with_obs(SourceFolder& t, const std::string& obs_lines) {
  t.base("thiem");
  t.base("thiem_maw");
  t.change("flow.maw", "  SAVE_FLOWS\n", "  SAVE_FLOWS\n  OBS6  FILEIN  flow.maw.obs\n");
  t.put("flow.maw.obs", "BEGIN CONTINUOUS FILEOUT flow.maw.csv\n" + obs_lines + "END CONTINUOUS\n");
}

void uzf_with_obs(SourceFolder& t, const std::string& obs_lines) {
  t.base("uzf_column");
  t.change("column.uzf", "  SAVE_FLOWS\n", "  SAVE_FLOWS\n  OBS6  FILEIN  column.uzf.obs\n");
  t.put("column.uzf.obs", "BEGIN CONTINUOUS FILEOUT column.uzf.csv\n" + obs_lines + "END CONTINUOUS\n");
}

// The pumping well of the Thiem case with an observation file; `names` gives it BOUNDNAMES and
// the name "pump".
void wel_with_obs(SourceFolder& t, bool names, const std::string& obs_lines) {
  t.base("thiem");
  t.change("flow.wel", "BEGIN DIMENSIONS",
           std::string("BEGIN OPTIONS\n") + (names ? "  BOUNDNAMES\n" : "") +
               "  OBS6  FILEIN  flow.wel.obs\nEND OPTIONS\n\nBEGIN DIMENSIONS");
  if (names) t.change("flow.wel", "  1 51 51  -1000.0\n", "  1 51 51  -1000.0  pump\n");
  t.put("flow.wel.obs", "BEGIN CONTINUOUS FILEOUT flow.wel.csv\n" + obs_lines + "END CONTINUOUS\n");
}

// The transport column, run for a few steps.
void column(SourceFolder& t) {
  t.base("ogata_banks");
  t.change("sim.tdis", "30.0  600  1.0", "0.5  10  1.0");
}

// ---- the cases ----------------------------------------------------------------------------

const SourceCase kCases[] = {
    // Compaction with its observation file named in its OPTIONS.
    {"csub_griddata_error_with_obs_option",
     [](SourceFolder& t) {
       csub_with_obs(t, "  c1  compaction-cell  1 1 1\n");
       t.change("cell.csub", "CONSTANT  0.3", "CONSTANT  -0.3");
     },
     "Coarse-grained material THETA (-0.3) is less than zero or greater than 1 in cell (1,1,1).", "cell.csub",
     "cell.csub.obs"},
    {"csub_observation_error",
     [](SourceFolder& t) {
       t.base("csub_terzaghi");
       t.change("cell.csub", "  SAVE_FLOWS\n", "  SAVE_FLOWS\n  OBS6  FILEIN  cell.csub.obs\n");
       t.put("cell.csub.obs", "BEGIN CONTINUOUS FILEOUT cell.csub.csv2\n  h20  delay-head  1  20\nEND CONTINUOUS\n");
     },
     "DELAY-HEAD interbed cell must be  greater than 0 and less than or equal to 19 (specified value is 20).",
     "cell.csub.obs", "'cell.csub'"},
    {"sto_specific_storage_under_csub",
     [](SourceFolder& t) {
       csub_with_obs(t, "  c1  compaction-cell  1 1 1\n");
       t.change("cell.sto", "  SS\n    CONSTANT  0.0", "  SS\n    CONSTANT  1.0e-5");
     },
     "Specific storage values in the storage (STO) package must be zero in all active cells when using the CSUB "
     "package.",
     "cell.sto", "cell.csub.obs"},
    {"csub_without_sto",
     [](SourceFolder& t) {
       t.base("csub_pumped");
       t.change("cell.nam", "  STO6   cell.sto\n", "");
     },
     " ERROR. STORAGE (STO6) PACKAGE NOT SPECIFIED. THE COMPACTION (CSUB6) PACKAGE REQUIRES IT.", "cell.nam",
     "Programming error"},

    // Observations of the advanced packages: the observation file holds the line.
    {"maw_observation_of_well_zero", [](SourceFolder& t) { maw_with_obs(t, "  q01  maw  0  1\n"); },
     "MAW multi-aquifer well must be greater than 0  and less than or equal to 1 (specified value is 0).",
     "flow.maw.obs", "'flow.maw'"},
    {"lak_observation_of_connection_nine",
     [](SourceFolder& t) {
       t.base("lake_row");
       t.change("row.lak.obs", "  leakage  lak      1 1\n", "  leakage  lak      1 9\n");
     },
     "LAK lake connection number must be > 0 and <= 1 (specified value is  9)", "row.lak.obs", "'row.lak'"},
    {"sfr_observation_of_an_unknown_name",
     [](SourceFolder& t) {
       t.base("stream_losing");
       t.change("flow.sfr.obs", "  loss     sfr              upper\n", "  loss     sfr              uppr\n");
     },
     "Boundary \"UPPR\" for observation \"LOSS\" is invalid in package \"STREAM\"", "flow.sfr.obs", "'flow.sfr'"},
    {"uzf_observation_below_the_cell", [](SourceFolder& t) { uzf_with_obs(t, "  wc  water-content  1  25.0\n"); },
     "WATER-CONTENT for observation WC specified depth ( 25 ) must be greater than 0.0 and less than  20.",
     "column.uzf.obs", "'column.uzf'"},

    // Observations of the standard boundary packages by a name that no entry has.
    {"wel_observation_of_an_unknown_name", [](SourceFolder& t) { wel_with_obs(t, true, "  q  wel  pmp\n"); },
     "Boundary \"PMP\" for observation \"Q\" is invalid in package \"WEL-1\"", "flow.wel.obs", "'flow.wel'"},
    {"wel_observation_of_a_name_without_boundnames",
     [](SourceFolder& t) { wel_with_obs(t, false, "  q  wel  pump\n"); },
     "Boundary \"PUMP\" for observation \"Q\" is invalid in package \"WEL-1\"", "flow.wel.obs", "'flow.wel'"},
    {"cnc_observation_of_an_unknown_name",
     [](SourceFolder& t) {
       column(t);
       t.change("tran.cnc", "  SAVE_FLOWS\n", "  SAVE_FLOWS\n  BOUNDNAMES\n  OBS6  FILEIN  tran.cnc.obs\n");
       t.change("tran.cnc", "  1 1 1  1.0\n", "  1 1 1  1.0  inlet\n");
       t.put("tran.cnc.obs", "BEGIN CONTINUOUS FILEOUT tran.cnc.csv\n  m  cnc  inlt\nEND CONTINUOUS\n");
     },
     "Boundary \"INLT\" for observation \"M\" is invalid in package \"CNC-1\"", "tran.cnc.obs", "'tran.cnc'"},

    // A series without METHOD: the TS6 file.
    {"time_series_without_method",
     [](SourceFolder& t) {
       wel_with_obs(t, false, "  q  wel  1 51 51\n");
       t.change("flow.wel", "  OBS6", "  TS6  FILEIN  rates.ts\n  OBS6");
       t.change("flow.wel", "  1 51 51  -1000.0\n", "  1 51 51  rate\n");
       t.put("rates.ts",
             "BEGIN ATTRIBUTES\n  NAME  rate\nEND ATTRIBUTES\n\nBEGIN TIMESERIES\n  0.0  -1000.0\n  1.0e6  -1000.0\n"
             "END TIMESERIES\n");
     },
     "Interpolation method not specified for time series RATE in file: rates.ts", "rates.ts", "'flow.wel'"},

    // Name files: a default name taken by a given one, SSM6 missing.
    {"flow_default_name_taken",
     [](SourceFolder& t) {
       t.base("thiem");
       t.put("second.wel", t.text("flow.wel"));
       t.change("flow.nam", "  WEL6", "  WEL6  second.wel  wel-2\n  WEL6");
     },
     "Cannot create package.  Package name  already exists: WEL-2", "flow.nam", "'second.wel'"},
    {"transport_default_name_taken",
     [](SourceFolder& t) {
       column(t);
       t.put("second.cnc", t.text("tran.cnc"));
       t.change("tran.nam", "  CNC6  tran.cnc\n", "  CNC6  tran.cnc  cnc-2\n  CNC6  second.cnc\n");
     },
     "Cannot create package.  Package name  already exists: CNC-2", "tran.nam", "'second.cnc'"},
    {"transport_without_ssm",
     [](SourceFolder& t) {
       column(t);
       t.change("tran.nam", "  SSM6  tran.ssm\n", "");
     },
     "FLOW MODEL HAS BOUNDARY PACKAGES, BUT THERE IS NO SSM PACKAGE.  THE SSM PACKAGE MUST BE ACTIVATED.", "tran.nam",
     "'flow.nam'"},

    // The transport grid differs from the flow grid.
    {"transport_grid_of_another_size",
     [](SourceFolder& t) {
       column(t);
       t.change("tran.dis", "NCOL  101", "NCOL  100");
     },
     "GWF and GWT Models do not have the same discretization for exchange", "tran.dis", "'flow.dis'"},

    // An output a package's OPTIONS name that cannot be opened: the package file asked for it.
    {"sfr_stage_file_over_an_input",
     [](SourceFolder& t) {
       t.base("stream_losing");
       t.change("flow.sfr", "STAGE   FILEOUT  flow.stage", "STAGE   FILEOUT  flow.chd");
     },
     "ERROR OPENING FILE \"flow.chd\"", "flow.sfr", "'flow.chd'"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ErrorFileSources, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::test
