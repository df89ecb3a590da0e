// A transport model that gets no flows (no GWF6-GWT6 exchange, no budget file named in FMI6)
// runs on zero flows. The packages that carry solute with the flows then have nothing to do,
// which the run says in a warning on the screen and in the simulation listing; a model without
// them (storage and decay, pure diffusion) gets no warning, nor does one with flows.
#include <cctype>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

using test::RunResult;

const char* const kWarning = "HAS NO GWF6-GWT6 EXCHANGE AND NO GWFBUDGET FILE IN FMI6: FLOWS ARE ASSUMED TO BE ZERO";

struct Case {
  const char* name;
  void (*setup)(test::CaseFolder&);
  int status;
  const char* warning;  // words of the warning ("" for none)
};

// The single cell without flow, with further packages in its name file.
void cell_with(test::CaseFolder& t, const std::string& packages) {
  t.base("batch_cell");
  t.change("cell.nam", "  OC6   cell.oc\n", "  OC6   cell.oc\n" + packages);
  t.put("cell.adv", "BEGIN OPTIONS\n  SCHEME  UPSTREAM\nEND OPTIONS\n");
  t.put("cell.ssm", "BEGIN SOURCES\nEND SOURCES\n");
  t.put("cell.dsp", "BEGIN GRIDDATA\n  DIFFC\n    CONSTANT  1.0e-4\nEND GRIDDATA\n");
  t.put("cell.fmi", "BEGIN OPTIONS\n  FLOW_IMBALANCE_CORRECTION\nEND OPTIONS\n");
}

class ZeroFlows : public test::CaseFolder, public ::testing::WithParamInterface<Case> {};

TEST_P(ZeroFlows, WarnOnlyWhenAPackageNeedsTheFlows) {
  const Case& c = GetParam();
  c.setup(*this);
  const RunResult r = run();
  EXPECT_EQ(r.status, c.status) << test::error_report(r.listing);
  const std::string listing = test::listing_words(r.listing);
  const std::string screen = test::listing_words(r.screen);
  if (!*c.warning) {
    EXPECT_EQ(listing.find(kWarning), std::string::npos) << listing;
    EXPECT_EQ(screen.find(kWarning), std::string::npos);
    return;
  }
  const std::string want = test::listing_words(c.warning);
  const auto report = listing.find("WARNING REPORT:");
  ASSERT_NE(report, std::string::npos) << listing;
  EXPECT_NE(listing.find(want, report), std::string::npos) << want << "\n" << listing.substr(report);
  EXPECT_NE(screen.find(want), std::string::npos) << screen;
}

const Case kCases[] = {
    {"advection", [](test::CaseFolder& t) { cell_with(t, "  ADV6  cell.adv\n"); }, 0,
     "TRANSPORT MODEL CELL HAS NO GWF6-GWT6 EXCHANGE AND NO GWFBUDGET FILE IN FMI6: FLOWS ARE ASSUMED TO BE ZERO, SO "
     "ADV6 HAS NO FLOWS TO USE."},
    // Source-sink mixing without flows also stops the run, naming its file.
    {"source-sink mixing", [](test::CaseFolder& t) { cell_with(t, "  SSM6  cell.ssm\n"); }, 2,
     "FLOWS ARE ASSUMED TO BE ZERO, SO SSM6 HAS NO FLOWS TO USE."},
    {"both, and dispersion",
     [](test::CaseFolder& t) { cell_with(t, "  ADV6  cell.adv\n  DSP6  cell.dsp\n  SSM6  cell.ssm\n"); }, 2,
     "FLOWS ARE ASSUMED TO BE ZERO, SO ADV6 AND SSM6 HAVE NO FLOWS TO USE."},
    {"an FMI6 file of options only", [](test::CaseFolder& t) { cell_with(t, "  FMI6  cell.fmi\n  ADV6  cell.adv\n"); },
     0,
     "TRANSPORT MODEL CELL HAS NO GWF6-GWT6 EXCHANGE AND NO GWFBUDGET FILE IN FMI6: FLOWS ARE ASSUMED TO BE ZERO, SO "
     "ADV6 HAS NO FLOWS TO USE."},
    {"a stream's transport, which then finds no stream",
     [](test::CaseFolder& t) {
       cell_with(t, "  SSM6  cell.ssm\n  SFT6  cell.sft\n");
       t.put("cell.sft",
             "BEGIN OPTIONS\n  FLOW_PACKAGE_NAME  stream\nEND OPTIONS\nBEGIN PACKAGEDATA\n  1  0.0\nEND PACKAGEDATA\n");
     },
     2, "FLOWS ARE ASSUMED TO BE ZERO, SO SSM6 AND SFT6 SFT-1 HAVE NO FLOWS TO USE."},
    {"storage and decay alone", [](test::CaseFolder& t) { cell_with(t, ""); }, 0, ""},
    {"pure diffusion", [](test::CaseFolder& t) { cell_with(t, "  DSP6  cell.dsp\n"); }, 0, ""},
    {"advection with the flows of a flow model", [](test::CaseFolder& t) { t.base("ogata_banks"); }, 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, ZeroFlows, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string n;
  for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
});

}  // namespace
}  // namespace qv
