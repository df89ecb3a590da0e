// The IDs of the compaction and unsaturated-zone observations, each through a whole run of a
// small model: a boundary name that names nothing and a depth that is not a number end the run
// with status 2, the message and the observation file named; the nearest valid ID runs and
// writes its values.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv::test {
namespace {

struct ObsIdCase {
  const char* label;
  void (*setup)(CaseFolder&);
  int status;
  std::vector<const char*> messages;  // texts the simulation listing must hold (status 2)
  const char* file;                   // the file the unit error names (status 2)
  const char* output;                 // the observation output file (status 0)
};

void PrintTo(const ObsIdCase& c, std::ostream* os) {
  *os << c.label;
}

class ObservationIds : public CaseFolder, public ::testing::WithParamInterface<ObsIdCase> {};

TEST_P(ObservationIds, RefusedWithTheObservationFileOrRun) {
  const ObsIdCase& c = GetParam();
  c.setup(*this);
  if (HasFatalFailure()) return;
  const RunResult r = run_as_program();
  EXPECT_FALSE(r.trapped) << r.screen;
  ASSERT_EQ(r.status, c.status) << r.listing;
  if (c.status == 0) {
    const auto lines = split_lines(text(c.output));
    ASSERT_GE(lines.size(), 2u) << text(c.output);
    EXPECT_EQ(lines[1].find("3e+30"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[1].find("3.0000"), std::string::npos) << lines[1];
    return;
  }
  const std::string said = listing_words(r.listing);
  for (const char* m : c.messages) EXPECT_NE(said.find(listing_words(m)), std::string::npos) << m << "\n" << r.listing;
  EXPECT_NE(r.listing.find(std::string("ERROR OCCURRED WHILE READING FILE '") + c.file + "'"), std::string::npos)
      << r.listing;
}

// ---- the models ---------------------------------------------------------------------------

// The pumped cell with one no-delay interbed named CLAY (and BOUNDNAMES when `names`), observed
// by the ID given.
void csub_observed(CaseFolder& t, const std::string& obs_line, bool names = true) {
  t.base("csub_pumped");
  t.change("cell.csub", "  GAMMAW  0.0\n",
           std::string("  GAMMAW  0.0\n") + (names ? "  BOUNDNAMES\n" : "") + "  OBS6  FILEIN  cell.csub.obs\n");
  t.change("cell.csub", "NINTERBEDS  0", "NINTERBEDS  1");
  t.change("cell.csub", "END GRIDDATA\n",
           std::string("END GRIDDATA\n\nBEGIN PACKAGEDATA\n  1  1 1 1  NODELAY  0.0  1.0  1.0  2.0e-4  1.0e-5  0.40  "
                       "0.0  0.0") +
               (names ? "  clay" : "") + "\nEND PACKAGEDATA\n");
  t.put("cell.csub.obs", "BEGIN CONTINUOUS  FILEOUT  cell.csub.csv\n  " + obs_line + "\nEND CONTINUOUS\n");
}

// The unsaturated-zone column observed by the ID given.
void uzf_observed(CaseFolder& t, const std::string& obs_line) {
  t.base("uzf_column");
  t.change("column.uzf", "  SAVE_FLOWS\n", "  SAVE_FLOWS\n  OBS6  FILEIN  column.uzf.obs\n");
  t.put("column.uzf.obs", "BEGIN CONTINUOUS  FILEOUT  column.uzf.csv\n  " + obs_line + "\nEND CONTINUOUS\n");
}

const ObsIdCase kCases[] = {
    {"csub_name_of_no_interbed",
     [](CaseFolder& t) { csub_observed(t, "comp  interbed-compaction  sand"); },
     2,
     {"Boundary \"SAND\" for observation \"COMP\" is invalid in package \"CSUB\""},
     "cell.csub.obs",
     ""},
    {"csub_name_without_boundnames",
     [](CaseFolder& t) { csub_observed(t, "comp  interbed-compaction  clay", false); },
     2,
     {"Boundary \"CLAY\" for observation \"COMP\" is invalid in package \"CSUB\""},
     "cell.csub.obs",
     ""},
    {"csub_delay_cell_type_by_a_name_of_no_interbed",
     [](CaseFolder& t) { csub_observed(t, "dh  delay-head  sand"); },
     2,
     {"Boundary \"SAND\" for observation \"DH\" is invalid in package \"CSUB\""},
     "cell.csub.obs",
     ""},
    {"csub_name_of_the_interbed",
     [](CaseFolder& t) { csub_observed(t, "comp  interbed-compaction  clay"); },
     0,
     {},
     "",
     "cell.csub.csv"},
    {"uzf_depth_hexadecimal",
     [](CaseFolder& t) { uzf_observed(t, "wc  water-content  1  0x1p0"); },
     2,
     {"Error converting \"0x1p0\" to a real number in following line:"},
     "column.uzf.obs",
     ""},
    {"uzf_depth_nan",
     [](CaseFolder& t) { uzf_observed(t, "wc  water-content  1  nan"); },
     2,
     {"Error converting \"nan\" to a real number in following line:"},
     "column.uzf.obs",
     ""},
    {"uzf_depth_inf",
     [](CaseFolder& t) { uzf_observed(t, "wc  water-content  1  inf"); },
     2,
     {"Error converting \"inf\" to a real number in following line:"},
     "column.uzf.obs",
     ""},
    {"uzf_depth_missing",
     [](CaseFolder& t) { uzf_observed(t, "wc  water-content  1"); },
     2,
     {"Error reading a depth for observation WC: ''."},
     "column.uzf.obs",
     ""},
    {"uzf_depth", [](CaseFolder& t) { uzf_observed(t, "wc  water-content  1  0.5"); }, 0, {}, "", "column.uzf.csv"},
    {"uzf_depth_with_d_exponent",
     [](CaseFolder& t) { uzf_observed(t, "wc  water-content  1  5.0d-1"); },
     0,
     {},
     "",
     "column.uzf.csv"},
};

INSTANTIATE_TEST_SUITE_P(Ids, ObservationIds, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::test
