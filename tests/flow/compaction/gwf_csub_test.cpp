/*
 * Checks how the CSUB package turns input text into settings, arrays, listing lines and stored
 * errors, and how it sets its initial stresses. Tests write package text with csub_file, load it
 * with make, and compare members or messages; the default grid is one cell 10 thick with its
 * bottom at 0. Input errors are collected during a read and stop the run afterwards, so one case
 * can expect several. Period data are read later by csub_rp, and the initial state is taken by
 * csub_ad once heads are known, so tests of those call them after make. Stress tests swap in a
 * three-layer column or an unstructured grid before the package is built.
 */
#include "flow/compaction/gwf_csub.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "discretization/disu.hpp"
#include "flow/compaction/csub_fixture.hpp"
#include "simulation/tdis.hpp"

namespace qv {
namespace {

using test::csub_file;
using test::CsubTest;
using test::kStoFile;

// ---- options and dimensions -------------------------------------------------------------

TEST_F(CsubTest, DefaultSettingsSummary) {
  // No options are given, so the listing shows the defaults.
  make(csub_file("", "  NINTERBEDS 0\n"));
  const std::vector<std::string> want = {" CSUB PACKAGE SETTINGS",
                                         "    NUMBER OF DELAY CELLS = 19",
                                         "    EFFECTIVE-STRESS FORMULATION",
                                         "    ELASTIC AND INELASTIC SPECIFIC STORAGE COEFFICIENTS WILL BE ",
                                         "      SPECIFIED",
                                         "    THICKNESS AND VOID RATIO WILL NOT BE ADJUSTED DURING THE",
                                         "      SIMULATION",
                                         "    INTERBED THICKNESS WILL BE SPECIFIED AS A THICKNESS",
                                         "    PRECONSOLIDATION STRESS WILL BE SPECIFIED RELATIVE TO INITIAL",
                                         "      STRESS CONDITIONS",
                                         "    DELAY INTERBED HEADS WILL BE SPECIFIED RELATIVE TO INITIAL ",
                                         "      GWF HEADS",
                                         "    SPECIFIC STORAGE VALUES WILL BE CALCULATED USING THE CURRENT",
                                         "      EFFECTIVE STRESS",
                                         "    GAMMAW        = 9806.65",
                                         "    BETA          = 4.6512e-10",
                                         "    GAMMAW * BETA = 4.561269047999999e-06"};
  const auto got = section(" CSUB PACKAGE SETTINGS", "    GAMMAW * BETA = 4.561269047999999e-06");
  EXPECT_EQ(got, want);
  const auto all = listing();
  const auto at = std::find(all.begin(), all.end(), " CSUB PACKAGE SETTINGS");
  // Guards the two steps back from the heading, which would otherwise run before the start of the
  // listing.
  ASSERT_GE(at - all.begin(), 2);
  EXPECT_EQ(*(at - 1), "");
  EXPECT_EQ(*(at - 2), "");
  // The heading for options processing belongs to runs that give options; the "lag" case finds it
  // present.
  EXPECT_EQ(std::find(all.begin(), all.end(), " PROCESSING CSUB OPTIONS"), all.end());
  // Exact equality holds because the product is formed from the same two doubles, here and in the
  // package.
  EXPECT_EQ(*csub->brg, 9806.65 * 4.6512e-10);
  EXPECT_EQ(*csub->ndelaycells, 19);
  EXPECT_EQ(*csub->iupdatestress, 1);
  EXPECT_EQ(*csub->istoragec, 1);
  EXPECT_EQ(*csub->satomega, 0.0);
  EXPECT_EQ(csub->buff.size(), 1);
  EXPECT_EQ(csub->nodelist.size(), 1);
}

struct OptionCase {
  // Becomes part of the GoogleTest test name, so it must be unique in the suite and use only
  // letters, digits and underscores.
  const char* name;
  const char* options;
  bool head_based;
  // ipch is 1 when preconsolidation is given as a head, and ieslag is 1 when specific storage uses
  // the stress of the previous step.
  int ipch, ieslag;
  // The product of GAMMAW and BETA, compared exactly.
  double brg;
  std::vector<std::string> lines;  // each must appear in the listing
};

class CsubOptions : public CsubTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(CsubOptions, SetMembersAndSummary) {
  const OptionCase& c = GetParam();
  make(csub_file(c.options, "  NINTERBEDS 0\n"));
  EXPECT_EQ(*csub->lhead_based, c.head_based);
  EXPECT_EQ(*csub->ipch, c.ipch);
  EXPECT_EQ(*csub->ieslag, c.ieslag);
  EXPECT_EQ(*csub->brg, c.brg);
  const auto all = listing();
  // Lines are matched whole, with leading and trailing blanks, but their order in the listing is
  // not checked.
  for (const auto& l : c.lines) EXPECT_NE(std::find(all.begin(), all.end(), l), all.end()) << l;
}

// HEAD_BASED alone also sets ipch to 1, since preconsolidation is then a head, while
// INITIAL_PRECONSOLIDATION_HEAD sets ipch and leaves the effective-stress formulation in force.
// The lag has no meaning without effective stress, so with HEAD_BASED ieslag stays 0 and the
// listing says so. Keywords are read in either case, as the lower-case head_based shows. Changing
// BETA to 1e-9 changes the product to 9806.65 * 1e-9, and a GAMMAW of 0 makes it 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsubOptions,
    ::testing::Values(
        OptionCase{
            "gammaw_zero", "  GAMMAW 0.0\n", false, 0, 0, 0.0, {"    GAMMAW        = 0", "    GAMMAW * BETA = 0"}},
        OptionCase{"head_based",
                   "  HEAD_BASED\n",
                   true,
                   1,
                   0,
                   9806.65 * 4.6512e-10,
                   {"    HEAD-BASED FORMULATION", "    PRECONSOLIDATION HEAD WILL BE SPECIFIED RELATIVE TO INITIAL"}},
        OptionCase{"head_based_lag",
                   "  head_based\n  EFFECTIVE_STRESS_LAG\n",
                   true,
                   1,
                   0,
                   9806.65 * 4.6512e-10,
                   {"    EFFECTIVE_STRESS_LAG HAS BEEN SPECIFIED BUT HAS NO EFFECT WHEN USING",
                    "      THE HEAD-BASED FORMULATION (HEAD_BASED HAS BEEN SPECIFIED IN THE", "      OPTIONS BLOCK)"}},
        OptionCase{"lag",
                   "  EFFECTIVE_STRESS_LAG\n  BETA 1e-9\n",
                   false,
                   0,
                   1,
                   9806.65 * 1e-9,
                   {" PROCESSING CSUB OPTIONS", " END OF CSUB OPTIONS",
                    "    SPECIFIC STORAGE VALUES WILL BE CALCULATED USING THE EFFECTIVE",
                    "      STRESS FROM THE PREVIOUS TIME STEP"}},
        OptionCase{"specified_state",
                   "  SPECIFIED_INITIAL_INTERBED_STATE\n  INITIAL_PRECONSOLIDATION_HEAD\n",
                   false,
                   1,
                   0,
                   9806.65 * 4.6512e-10,
                   {"    PRECONSOLIDATION HEAD WILL BE SPECIFIED AS ABSOLUTE VALUES",
                    "    DELAY INTERBED HEADS WILL BE SPECIFIED AS ABSOLUTE VALUES INSTEAD"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- input errors -----------------------------------------------------------------------

struct ErrorCase {
  // Used as the test name, so it follows the same rules as in the option cases.
  const char* name;
  std::string text;
  // Text of the storage package file, which is read beside the CSUB file because its specific
  // storage has to be zero.
  std::string sto;
  std::vector<std::string> errors;  // each stored, in one run
  // A case leaves this out unless the run stops on another input; the specific storage case names
  // model.sto.
  const char* file = "model.csub";  // the file the run names
};

class CsubInputErrors : public CsubTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(CsubInputErrors, AreStoredAndStopNamingTheFile) {
  const ErrorCase& c = GetParam();
  // A status of 2 means the run stopped on errors; a call that returns normally gives -1.
  EXPECT_EQ(stop_status([&] { make(c.text, c.sto); }), 2);
  for (const auto& e : c.errors) EXPECT_TRUE(has_error(e)) << e;
  // Exactly one read error is expected, however many messages were stored before the stop.
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of(c.file)});
}

// A valid bed 5 thick in a cell of 10, so the cases using it can fail only through NDELAYCELLS.
const char* const kDelayRow = "  1 1 1 1 DELAY 0.0 5.0 1.0 1e-4 1e-5 0.3 1e-3 0.0\n";

// Some limits depend on the bed type or formulation. An even count such as 18 is refused only with
// effective stress, so the two cases with HEAD_BASED or a negative count show the separate rule
// that the count is above 0. KV must be positive and RNB at least 1 for delay beds. THICK may not
// exceed the cell's 10. In the duplicate case the three rows match NINTERBEDS, yet bed 1 comes
// twice and bed 2 never, and both are reported. Porosity 1 is refused where void ratios are
// needed, as theta / (1 - theta) would divide by zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsubInputErrors,
    ::testing::Values(
        ErrorCase{"no_griddata",
                  "BEGIN DIMENSIONS\n  NINTERBEDS 0\nEND DIMENSIONS\n",
                  kStoFile,
                  {"Required GRIDDATA block not found.", "CG_SKE GRIDDATA must be specified.",
                   "CG_THETA GRIDDATA must be specified."}},
        // An unknown tag is stored and reading goes on with the next line, so the lines of its
        // array are named too, and the tags after it are still read.
        ErrorCase{"unknown_griddata_tag",
                  csub_file("", "  NINTERBEDS 0\n", "", "",
                            "  CG_SKE_CR\n    CONSTANT 1e-5\n  BULK\n    CONSTANT 1.0\n  CG_THETA\n    CONSTANT 0.3\n"),
                  kStoFile,
                  {"Unknown GRIDDATA tag ' BULK'.", "Unknown GRIDDATA tag ' CONSTANT'."}},
        ErrorCase{"even_delay_cells",
                  csub_file("  NDELAYCELLS 18\n", "  NINTERBEDS 1\n", kDelayRow),
                  kStoFile,
                  {"NDELAYCELLS (18) must be an odd number when using the effective stress formulation."}},
        ErrorCase{"no_delay_cells",
                  csub_file("  HEAD_BASED\n  NDELAYCELLS 0\n", "  NINTERBEDS 1\n", kDelayRow),
                  kStoFile,
                  {"NDELAYCELLS (0) must be greater than 0 when delay interbeds are simulated."}},
        ErrorCase{"negative_delay_cells",
                  csub_file("  NDELAYCELLS -3\n", "  NINTERBEDS 1\n", kDelayRow),
                  kStoFile,
                  {"NDELAYCELLS (-3) must be greater than 0 when delay interbeds are simulated."}},
        ErrorCase{"sto_specific_storage",
                  csub_file("", "  NINTERBEDS 0\n"),
                  "BEGIN GRIDDATA\n  ICONVERT\n    CONSTANT 0\n  SS\n    CONSTANT 1e-30\n  SY\n    CONSTANT 0\nEND "
                  "GRIDDATA\n",
                  {"Specific storage values in the storage (STO) package must be zero in all active cells when "
                   "using the CSUB package."},
                  "model.sto"},
        ErrorCase{"interbeds_missing_and_twice",
                  csub_file("", "  NINTERBEDS 3\n",
                            "  1 1 1 1 NODELAY 0.0 1.0 1.0 1e-4 1e-5 0.3 0.0 0.0\n"
                            "  1 1 1 1 NODELAY 0.0 1.0 1.0 1e-4 1e-5 0.3 0.0 0.0\n"
                            "  3 1 1 1 NODELAY 0.0 1.0 1.0 1e-4 1e-5 0.3 0.0 0.0\n"),
                  kStoFile,
                  {"Information specified 2 times for interbed 1.",
                   "Information for interbed 2 not specified in packagedata block."}},
        ErrorCase{"delay_kv_zero_rnb_half",
                  csub_file("", "  NINTERBEDS 2\n",
                            "  1 1 1 1 DELAY 0.0 1.0 1.0 1e-4 1e-5 0.3 0.0 0.0\n"
                            "  2 1 1 1 DELAY 0.0 1.0 0.5 1e-4 1e-5 0.3 1e-3 0.0\n"),
                  kStoFile,
                  {"KV must be greater than 0 for packagedata entry 1.",
                   "RNB (0.5) must be greater than or equal to 1 for packagedata entry 2."}},
        ErrorCase{"cdelay_delayed",
                  csub_file("", "  NINTERBEDS 1\n", "  1 1 1 1 DELAYED 0.0 1.0 1.0 1e-4 1e-5 0.3 1e-3 0.0\n"),
                  kStoFile,
                  {"Invalid CDELAY  DELAYED for packagedata entry 1 ."}},
        ErrorCase{"interbed_number_out_of_range",
                  csub_file("", "  NINTERBEDS 1\n",
                            "  2 1 1 1 NODELAY 0.0 1.0 1.0 1e-4 1e-5 0.3 0.0 0.0\n"
                            "  1 1 1 1 NODELAY 0.0 1.0 1.0 1e-4 1e-5 0.3 0.0 0.0\n"),
                  kStoFile,
                  {"Interbed number ( 2 ) must be greater than 0 and  less than or equal to 1."}},
        ErrorCase{"thick_too_large",
                  csub_file("", "  NINTERBEDS 1\n", "  1 1 1 1 NODELAY 0.0 11.0 1.0 1e-4 1e-5 0.3 0.0 0.0\n"),
                  kStoFile,
                  {"THICK (11) MUST BE greater than or equal to 0  and less than or equal to than 10 for "
                   "packagedata entry 1."}},
        ErrorCase{"porosity_one_effective_stress",
                  csub_file("", "  NINTERBEDS 1\n", "  1 1 1 1 NODELAY 0.0 1.0 1.0 1e-4 1e-5 1.0 0.0 0.0\n", "",
                            "  CG_SKE_CR\n    CONSTANT 1e-5\n  CG_THETA\n    CONSTANT 1.0\n"),
                  kStoFile,
                  {"Coarse-grained material THETA (1) must be less than 1 in cell (1,1,1) when void ratios are "
                   "calculated (effective-stress formulation or UPDATE_MATERIAL_PROPERTIES).",
                   "THETA must be less than 1 when void ratios are calculated (effective-stress formulation or "
                   "UPDATE_MATERIAL_PROPERTIES) for packagedata entry 1."}},
        ErrorCase{"porosity_one_with_updates",
                  csub_file("  HEAD_BASED\n  UPDATE_MATERIAL_PROPERTIES\n", "  NINTERBEDS 0\n", "", "",
                            "  CG_SKE_CR\n    CONSTANT 1e-5\n  CG_THETA\n    CONSTANT 1.0\n"),
                  kStoFile,
                  {"Coarse-grained material THETA (1) must be less than 1 in cell (1,1,1) when void ratios are "
                   "calculated (effective-stress formulation or UPDATE_MATERIAL_PROPERTIES)."}},
        ErrorCase{"unknown_option_and_output_file",
                  csub_file("  FOO\n  COMPACTION comp.bin\n  strain_csv_coarse FILEIN s.csv\n  OBS6 FILE csub.obs\n",
                            "  NINTERBEDS 0\n"),
                  kStoFile,
                  {"Unknown CSUB option ' FOO'.", "Optional COMPACTION keyword must be followed by FILEOUT.",
                   "Optional STRAIN_CSV_COARSE keyword must be followed by fileout.",
                   "OBS6 keyword must be followed by \"FILEIN\" then by filename."}},
        ErrorCase{
            "no_dimensions",
            "BEGIN OPTIONS\nEND OPTIONS\n",
            kStoFile,
            {"Required dimensions block not found.", "NINTERBEDS was not specified or was specified incorrectly."}}),
    [](const auto& info) { return std::string(info.param.name); });

// Bed 1 has an unknown delay type and bed 2 no row at all. The arrays are still readable after the
// stop, and zeros show that neither bed was left with stray values or counted as a delay bed.
TEST_F(CsubTest, UnsetInterbedEntriesStayZero) {
  EXPECT_EQ(stop_status([&] {
              make(csub_file("", "  NINTERBEDS 2\n", "  1 1 1 1 BOGUS 0.0 1.0 1.0 1e-4 1e-5 0.3 0.0 0.0\n"));
            }),
            2);
  EXPECT_EQ(csub->nodelist(2), 0);
  EXPECT_EQ(csub->idelay(1), 0);
  EXPECT_EQ(csub->idelay(2), 0);
  EXPECT_EQ(*csub->ndelaybeds, 0);
}

// Rows at the edge of what is accepted: no-delay beds may have RNB below 1, a negative KV or zero
// thickness, and the type word may be in mixed case or run on past "nodelay".
TEST_F(CsubTest, AcceptedEdgeRows) {
  make(csub_file("", "  NINTERBEDS 3\n",
                 "  1 1 1 1 NODELAY 0.0 1.0 0.5 1e-4 1e-5 0.3 0.0 0.0\n"
                 "  2 1 1 1 NoDelay 0.0 1.0 0.0 1e-5 1e-5 0.5 -1.0 0.0\n"
                 "  3 1 1 1 nodelays 0.0 0.0 1.0 1e-4 1e-5 0.3 0.0 0.0\n",
                 "", "  CG_SKE_CR\n    CONSTANT 1e-5\n  CG_THETA\n    CONSTANT 0.0\n"),
       kStoFile);
  EXPECT_TRUE(errors().empty()) << (errors().empty() ? "" : errors()[0]);
  // RNB values of 0.5 and 0 are replaced by 1 for no-delay beds, where a delay bed with 0.5 is an
  // error.
  EXPECT_EQ(csub->rnb(1), 1.0);
  EXPECT_EQ(csub->rnb(2), 1.0);
  EXPECT_EQ(csub->ielastic(1), 0);
  // Equal compression indices of 1e-5 mark the bed as elastic, since there is no separate
  // inelastic response.
  EXPECT_EQ(csub->ielastic(2), 1);
  EXPECT_EQ(csub->idelay(3), 0);
  // The coarse material gets what the beds leave of the cell: 10 - 1 - 1 - 0 = 8. The full cell
  // thickness stays 10.
  EXPECT_EQ(csub->cg_thickini(1), 8.0);
  EXPECT_EQ(csub->cell_thick(1), 10.0);
}

// The head-based formulation without property updates never forms a void ratio, so the division by
// 1 - theta does not arise and porosity 1 passes. The same value with UPDATE_MATERIAL_PROPERTIES
// is an error.
TEST_F(CsubTest, PorosityOneAcceptedHeadBasedWithoutUpdates) {
  make(csub_file("  HEAD_BASED\n", "  NINTERBEDS 1\n", "  1 1 1 1 NODELAY 0.0 1.0 1.0 1e-4 1e-5 1.0 0.0 0.0\n", "",
                 "  CG_SKE_CR\n    CONSTANT 1e-5\n  CG_THETA\n    CONSTANT 1.0\n"));
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(csub->thetaini(1), 1.0);
}

// ---- stresses ---------------------------------------------------------------------------

class CsubColumn : public CsubTest {
 protected:
  // The base fixture is set up first and its grid then replaced: three layers of 10 with unit
  // area, top at 30. Packages are made in the tests, after the grid they read exists.
  void SetUp() override {
    CsubTest::SetUp();
    grid(3, 1, 1, 1.0, 1.0, {30.0}, {20.0, 10.0, 0.0});
  }
  const char* const sgs2 = "  CG_SKE_CR\n    CONSTANT 1e-5\n  CG_THETA\n    CONSTANT 0.3\n  SGS\n    CONSTANT 2.0\n";
};

// Each full layer adds 10 * 2 = 20 of geostatic stress. With head 30 the water pressure at the
// bottom of layer n is 10n, which leaves an effective stress of 20n - 10n = 10n.
TEST_F(CsubColumn, GeostaticAndEffectiveStressDownTheColumn) {
  make(csub_file("", "  NINTERBEDS 0\n", "", "", sgs2));
  Heads h({30.0, 30.0, 30.0});
  csub->csub_cg_calc_stress(3, h.a);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_DOUBLE_EQ(csub->cg_gs(n), 20.0 * n);
    EXPECT_DOUBLE_EQ(csub->cg_es(n), 10.0 * n);
  }
  // SGM is not in the input, so this is its default, used for material above the water.
  EXPECT_EQ(csub->sgm(1), 1.7);
}

// Two rows load the same cell, 2 and 3. They stay separate entries in nbound but act together as
// 5, which reaches every layer below. The word after the second value is accepted although
// BOUNDNAMES is not set.
TEST_F(CsubColumn, OverlyingStressAddsToTheWholeColumnAndRowsAddUp) {
  make(csub_file("", "  NINTERBEDS 0\n  MAXSIG0 2\n", "", "BEGIN PERIOD 1\n  1 1 1 2.0\n  1 1 1 3.0 name\nEND PERIOD\n",
                 sgs2));
  // The rows must be read before the stresses are computed, as the load is taken from the period
  // data.
  csub->csub_rp();
  EXPECT_EQ(*csub->nbound, 2);
  Heads h({30.0, 30.0, 30.0});
  csub->csub_cg_calc_stress(3, h.a);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_DOUBLE_EQ(csub->cg_gs(n), 20.0 * n + 5.0);
    EXPECT_DOUBLE_EQ(csub->cg_es(n), 10.0 * n + 5.0);
  }
}

// An inactive cell still weighs on those below, but as moist material: 10 * 1.7 = 17. It has no
// water pressure, so its effective stress equals its geostatic stress, and layer 2 carries 17 + 20
// = 37.
TEST_F(CsubColumn, InactiveCellIsDry) {
  make(csub_file("", "  NINTERBEDS 0\n", "", "", sgs2));
  ibound(1) = 0;
  Heads h({30.0, 30.0, 30.0});
  csub->csub_cg_calc_stress(3, h.a);
  EXPECT_DOUBLE_EQ(csub->cg_gs(1), 10.0 * 1.7);
  EXPECT_DOUBLE_EQ(csub->cg_es(1), 10.0 * 1.7);
  EXPECT_DOUBLE_EQ(csub->cg_gs(2), 17.0 + 20.0);
}

TEST_F(CsubTest, UnstructuredOverlyingCellContributesByArea) {
  // Two stacked nodes of area 10 and thickness 10. IHC 0 makes their connection vertical, and HWVA
  // is then the shared area, 4, so the upper cell covers only 0.4 of the lower one.
  const int u = open_input(
      "g.disu",
      "BEGIN DIMENSIONS\n  NODES 2\n  NJA 4\nEND DIMENSIONS\nBEGIN GRIDDATA\n  TOP\n    INTERNAL\n    20 10\n"
      "  BOT\n    INTERNAL\n    10 0\n  AREA\n    CONSTANT 10\nEND GRIDDATA\nBEGIN CONNECTIONDATA\n"
      "  IAC\n    CONSTANT 2\n  JA\n    INTERNAL\n    1 2 2 1\n  IHC\n    CONSTANT 0\n"
      "  CL12\n    CONSTANT 5\n  HWVA\n    CONSTANT 4\nEND CONNECTIONDATA\n");
  disu_cr(dis, "GWF", u, LST);
  dis->dis_df();
  // The new grid has two cells, so ibound is resized and then pointed at the data again, because
  // assign may move it.
  ibound_local.assign(2, 1);
  ibound.reset(ibound_local.data(), 2);
  make(csub_file("", "  NINTERBEDS 0\n", "", "",
                 "  CG_SKE_CR\n    CONSTANT 1e-5\n  CG_THETA\n    CONSTANT 0.3\n  SGS\n    CONSTANT 2.0\n"));
  Heads h({20.0, 20.0});
  csub->csub_cg_calc_stress(2, h.a);
  EXPECT_DOUBLE_EQ(csub->cg_gs(1), 20.0);
  // The lower cell's own 20 plus the upper cell's 20 weighted by 4 / 10, giving 28.
  EXPECT_DOUBLE_EQ(csub->cg_gs(2), 20.0 + 0.4 * 20.0);
}

// ---- delay cells and initial state ------------------------------------------------------

TEST_F(CsubTest, DelayCellElevations) {
  // A bed of 5 in 5 cells puts one unit in each. Cells are numbered from the top, and the bed
  // rests on the cell bottom at 0, so the centres run from 4.5 down to 0.5. The relative
  // elevations are measured from the middle of the bed, at 2.5.
  make(csub_file("  NDELAYCELLS 5\n", "  NINTERBEDS 1\n", "  1 1 1 1 delay 0.0 5.0 1.0 1e-4 1e-5 0.3 1e-3 -1.0\n"));
  EXPECT_EQ(*csub->ndelaybeds, 1);
  const std::vector<double> z = {4.5, 3.5, 2.5, 1.5, 0.5}, zr = {2.0, 1.0, 0.0, -1.0, -2.0};
  for (int i = 1; i <= 5; ++i) {
    // The package's arrays count from 1 and the expected vectors from 0.
    EXPECT_DOUBLE_EQ(csub->dbz(i, 1), z[static_cast<std::size_t>(i - 1)]);
    EXPECT_DOUBLE_EQ(csub->dbrelz(i, 1), zr[static_cast<std::size_t>(i - 1)]);
    EXPECT_DOUBLE_EQ(csub->dbdzini(i, 1), 1.0);
  }
  // With an odd number of cells the middle one lies on the bed's centre, and its offset must be
  // exactly 0, not merely close to it.
  EXPECT_EQ(csub->dbrelz(3, 1), 0.0);
  // The bed takes 5 of the cell's 10, leaving 5 of coarse material.
  EXPECT_EQ(csub->cg_thickini(1), 5.0);
}

TEST_F(CsubTest, InitialStateHeadBased) {
  make(csub_file("  HEAD_BASED\n  NDELAYCELLS 3\n", "  NINTERBEDS 2\n",
                 "  1 1 1 1 NODELAY 2.0 1.0 1.0 1e-4 1e-5 0.3 0.0 0.0\n"
                 "  2 1 1 1 DELAY 0.0 3.0 1.0 1e-4 1e-5 0.3 1e-3 -1.0\n"));
  *model_iss = 0;
  Heads h({10.0});
  csub->csub_ad(1, h.a);
  // The advance in a transient period takes the initial state and marks it as done.
  EXPECT_EQ(*csub->initialized, 1);
  // Head-based storage does not depend on the stress, so the update flag is off here, where the
  // effective-stress test finds it on.
  EXPECT_EQ(*csub->iupdatestress, 0);
  // Full cell: CG_GS = 10 * 2, CG_ES = 20 - 10; a head 2 above the initial one lowers PCS by 2.
  EXPECT_DOUBLE_EQ(csub->cg_gs(1), 20.0);
  EXPECT_DOUBLE_EQ(csub->cg_es(1), 10.0);
  EXPECT_DOUBLE_EQ(csub->pcs(1), 10.0);  // max(CG_ES, CG_ES - 2) at the advance
  for (int i = 1; i <= 3; ++i) {
    // The bed's initial head of -1 is relative to the cell head of 10, so both the current and the
    // old delay heads start at 9.
    EXPECT_DOUBLE_EQ(csub->dbh(i, 1), 9.0);
    EXPECT_DOUBLE_EQ(csub->dbh0(i, 1), 9.0);
  }
  EXPECT_DOUBLE_EQ(csub->ci(1), 1e-4);  // specific storages kept as given
  EXPECT_DOUBLE_EQ(csub->cg_ske_cr(1), 1e-5);
}

TEST_F(CsubTest, InitialStateEffectiveStressConvertsSpecificStorages) {
  make(csub_file("  PRINT_INPUT\n  BOUNDNAMES\n  NDELAYCELLS 3\n", "  NINTERBEDS 2\n  MAXSIG0 1\n",
                 "  1 1 1 1 NODELAY 1.5 1.0 1.0 1e-4 2e-5 0.5 0.0 0.0 bed_a\n"
                 "  2 1 1 1 DELAY 0.0 3.0 1.0 1e-4 1e-5 0.3 1e-3 0.0 bed_b\n",
                 "BEGIN PERIOD 1\n  1 1 1 0.0\nEND PERIOD\n",
                 "  CG_SKE_CR\n    CONSTANT 1e-5\n  CG_THETA\n    CONSTANT 0.3\n  SGS\n    CONSTANT 2.0\n"));
  // The period row is a load of 0, which leaves the stresses unchanged but gives the period table
  // something to print.
  csub->csub_rp();
  *model_iss = 0;
  Heads h({10.0});
  csub->csub_ad(1, h.a);
  // Full cell: CG_GS 20, CG_ES 10; at the centre of the saturated part (5) the stress is 5.
  EXPECT_DOUBLE_EQ(csub->cg_ske_cr(1), 1e-5 * (1.0 + 0.3 / 0.7) * 5.0);
  // Specific storages become indices by multiplying with one plus the void ratio and the stress at
  // the centre. Porosity 0.5 has void ratio 1, so 1e-4 * 2 * 5 = 1e-3; the coarse porosity 0.3
  // gives the factor 1 + 0.3 / 0.7 above.
  EXPECT_DOUBLE_EQ(csub->ci(1), 1e-4 * 2.0 * 5.0);
  EXPECT_DOUBLE_EQ(csub->rci(1), 2e-5 * 2.0 * 5.0);
  // The input of 1.5 is relative to the initial effective stress at the cell bottom: 10 + 1.5.
  EXPECT_DOUBLE_EQ(csub->pcs(1), 11.5);
  EXPECT_EQ(*csub->iupdatestress, 1);
  // Names are stored in upper case and padded, so only the first five characters are compared.
  EXPECT_EQ(csub->boundname(1).substr(0, 5), "BED_A");
  // Delay bed of 3 on the cell bottom, heads at the cell head: stresses at the cell's rate.
  const double dbgeo3 = csub->dbgeo(3, 1), dbes3 = csub->dbes(3, 1);
  EXPECT_DOUBLE_EQ(dbgeo3, 20.0);
  EXPECT_DOUBLE_EQ(dbes3, 10.0);
  EXPECT_DOUBLE_EQ(csub->dbpcs(3, 1), 10.0);
  // Delay stresses are taken at the bottom of each delay cell. The first of three ends at
  // elevation 2: 8 of material weighs 16, the water pressure is 10 - 2 = 8, and 8 remains.
  EXPECT_DOUBLE_EQ(csub->dbpcs(1, 1), 8.0);
  const auto all = listing();
  for (const char* t :
       {"CSUB PACKAGE INTERBED DATA", "CSUB PACKAGE CALCULATED INITIAL INTERBED STRESSES AT THE CELL BOTTOM",
        "CSUB PACKAGE CALCULATED INITIAL DELAY INTERBED STRESSES", "CSUB PACKAGE COMPRESSION INDICES",
        "CSUB PACKAGE (CSUB) DATA FOR PERIOD      1"}) {
    // PRINT_INPUT asks for these tables. Titles are searched for inside lines, since a line can
    // hold more than the title.
    EXPECT_NE(
        std::find_if(all.begin(), all.end(), [&](const std::string& l) { return l.find(t) != std::string::npos; }),
        all.end())
        << t;
  }
}

// ---- period input and rules -------------------------------------------------------------

TEST_F(CsubTest, SteadyMiddlePeriodWithInterbedsStops) {
  make(csub_file("", "  NINTERBEDS 1\n", "  1 1 1 1 NODELAY 0.0 1.0 1.0 1e-4 1e-5 0.3 0.0 0.0\n"));
  // Period 2 of 3 is neither first nor last, the only places where a steady period is allowed with
  // interbeds.
  set_period(2, 3);
  *model_iss = 1;
  Heads h({10.0});
  EXPECT_EQ(stop_status([&] { csub->csub_ad(1, h.a); }), 2);
  EXPECT_TRUE(
      has_error("Only the first and last (3) stress period can be steady if interbeds are simulated. "
                "Stress period 2 has been defined to be steady state."));
}

TEST_F(CsubTest, SteadyMiddlePeriodWithoutInterbedsRuns) {
  make(csub_file("", "  NINTERBEDS 0\n"));
  set_period(2, 3);
  *model_iss = 1;
  Heads h({10.0});
  EXPECT_EQ(stop_status([&] { csub->csub_ad(1, h.a); }), -1);
  // The status of -1 shows that the advance returned. A steady period without interbeds leaves the
  // initial state untaken, so the flag stays 0.
  EXPECT_EQ(*csub->initialized, 0);
}

// The file has blocks for periods 1 and 3 only. The calls go through the periods in order, as the
// file is read forward: period 2 keeps the load of 4 and its row count and says so in the listing,
// and period 3 replaces the load with 6.
TEST_F(CsubTest, PeriodBlocksAreReusedUntilTheNext) {
  make(csub_file("", "  NINTERBEDS 0\n  MAXSIG0 1\n", "",
                 "BEGIN PERIOD 1\n  1 1 1 4.0\nEND PERIOD\nBEGIN PERIOD 3\n  1 1 1 6.0\nEND PERIOD\n"));
  set_period(1, 3);
  csub->csub_rp();
  EXPECT_EQ(csub->sig0(1), 4.0);
  set_period(2, 3);
  csub->csub_rp();
  EXPECT_EQ(csub->sig0(1), 4.0);
  EXPECT_EQ(*csub->nbound, 1);
  const auto all = listing();
  EXPECT_NE(std::find(all.begin(), all.end(), " REUSING CSUBS FROM LAST STRESS PERIOD"), all.end());
  set_period(3, 3);
  csub->csub_rp();
  EXPECT_EQ(csub->sig0(1), 6.0);
}

TEST_F(CsubTest, TooManyPeriodRows) {
  // MAXSIG0 is 1 but the block has two rows. Loading succeeds, because period blocks are read only
  // by csub_rp, which then counts both rows and stops.
  make(csub_file("", "  NINTERBEDS 0\n  MAXSIG0 1\n", "", "BEGIN PERIOD 1\n  1 1 1 4.0\n  1 1 1 5.0\nEND PERIOD\n"));
  EXPECT_EQ(stop_status([&] { csub->csub_rp(); }), 2);
  EXPECT_TRUE(
      has_error("The number of stress period entries (2) exceeds the maximum number of stress period "
                "entries (1)."));
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.csub")});
}

TEST_F(CsubTest, ListLabelOfAStructuredGrid) {
  make(csub_file("", "  NINTERBEDS 0\n"));
  // The label has a fixed length, so trailing blanks are trimmed before comparing. A structured
  // grid gets layer, row and column headings.
  EXPECT_EQ(rtrim(*csub->listlabel), "CSUB NO.  LAYER    ROW    COL            SIG0");
}

}  // namespace
}  // namespace qv
