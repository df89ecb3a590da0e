// Node-property flow: options, GRIDDATA input and its checks, the arrays given by record, and the
// preparation of the input (eliminated cells, THICKSTRT, saturated conductances, column bottoms).
#include "flow/gwf_npf.hpp"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "flow/npf_fixture.hpp"
#include "flow/xt3d.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv {
namespace {

using test::npf_griddata;

// Drives the package from input text or from records to the arrays it prepares, and checks
// settings, messages and derived values. A test first calls model or register_model with
// make_grid. After that, read_npf goes as far as the options, whereas setup also takes in GRIDDATA
// and prepares the conductances, so errors in the arrays show up only with setup. Refused input is
// run inside stop_status, which yields the stop code, and the stored messages are read afterwards.
// Integer and real settings are looked up by their registered names as well as through the
// members.
class GwfNpf : public test::NpfFixture {
 protected:
  // Model and a 1 x 2 x 3 grid: cells 10 x 20, top 10, bottom 0.
  void SetUp() override { NpfFixture::SetUp(); }
  // Cells 1 to 3 form the first row and 4 to 6 the second, so pos(1, 2) is a connection along a
  // row and pos(1, 4) one along a column. Without arguments the model is not a Newton one.
  void model(int inewton = 0, int inewtonur = 0) {
    register_model(inewton, inewtonur);
    make_grid(1, 2, 3, 10.0, 20.0, {0.0});
  }
  // Each option line has to bring its own newline; an empty string gives a block that is present
  // but has no entries.
  static std::string options(const std::string& lines) { return "BEGIN OPTIONS\n" + lines + "END OPTIONS\n"; }
  // Goes through the memory manager instead of the member, so the registered name and path are
  // tested along with the value.
  int ival(const char* name) {
    int* p = nullptr;
    mem_setptr(p, name, "GWF/NPF");
    return *p;
  }
  // The same lookup for real settings such as WETFCT.
  double dval(const char* name) {
    double* p = nullptr;
    mem_setptr(p, name, "GWF/NPF");
    return *p;
  }
};

TEST_F(GwfNpf, WithoutOptionsEverySettingKeepsItsDefault) {
  model();
  // The text has no OPTIONS block at all, unlike the Newton test below, where the block is there
  // but empty.
  read_npf(npf_griddata(0, 1.0));
  EXPECT_EQ(npf->memoryPath, "GWF/NPF");
  EXPECT_EQ(ival("ICELLAVG"), 0);
  EXPECT_EQ(ival("IXT3D"), 0);
  EXPECT_EQ(ival("IREWET"), 0);
  EXPECT_EQ(dval("WETFCT"), 1.0);
  EXPECT_EQ(ival("IWETIT"), 1);
  EXPECT_EQ(ival("IHDWET"), 0);
  EXPECT_EQ(dval("SATOMEGA"), 0.0);
  EXPECT_EQ(dval("HNOFLO"), 1.0e30);
  EXPECT_EQ(dval("HDRY"), -1.0e30);
  EXPECT_EQ(ival("INAME"), 8);
  EXPECT_EQ(*npf->iasym, 0);
  // The package header is followed by two blank lines.
  const auto lst = listing_from(" NPF -- NODE PROPERTY FLOW PACKAGE, VERSION 1, 3/30/2015 INPUT READ FROM UNIT 1001");
  ASSERT_GE(lst.size(), 3u);
  EXPECT_EQ(lst[1], "");
  EXPECT_EQ(lst[2], "");
  // Without the block, neither its opening nor its closing line may appear in the listing.
  for (const auto& l : listing()) EXPECT_EQ(l.find("NPF OPTIONS"), std::string::npos);
}

TEST_F(GwfNpf, NewtonModelSmoothsOverOneMillionthAndDeclaresAsymmetry) {
  model(1);
  // The block is empty, so its closing line follows the opening line directly in the listing.
  read_npf(options("") + npf_griddata(1, 1.0));
  EXPECT_EQ(dval("SATOMEGA"), 1.0e-6);
  EXPECT_EQ(*npf->iasym, 1);
  EXPECT_EQ(listing_from(" PROCESSING NPF OPTIONS").at(1), " END OF NPF OPTIONS");
}

// One option line with a setting it must leave behind and a line it must write to the listing.
struct OptionCase {
  const char* line;
  const char* var;  // registered integer under GWF/NPF
  int value;
  const char* echo;  // a listing line the option writes
};

// Adds the table parameter to the GwfNpf fixture, so the cases can use its model, options and ival
// helpers.
class GwfNpfOptions : public GwfNpf, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(GwfNpfOptions, SetTheirFlagAndEchoIt) {
  const OptionCase& c = GetParam();
  model();
  // read_npf is enough here, and the REWET case depends on it: its text gives no WETDRY, which
  // setup would refuse.
  read_npf(options(std::string("  ") + c.line + "\n") + npf_griddata(0, 1.0));
  EXPECT_EQ(ival(c.var), c.value);
  const auto lst = listing();
  // The echo has to equal a whole listing line, leading and trailing blanks included.
  EXPECT_NE(std::find(lst.begin(), lst.end(), c.echo), lst.end()) << c.echo;
}

// Keywords are accepted in lower case too. SAVE_FLOWS stores -1 rather than 1. An unknown word
// after VARIABLECV is no error: IDEWATCV stays 0 and the plain VARIABLECV line is written. An
// IWETIT of 0 is raised to 1 before it is echoed.
INSTANTIATE_TEST_SUITE_P(
    Table, GwfNpfOptions,
    ::testing::Values(
        OptionCase{"PRINT_FLOWS", "IPRFLOW", 1,
                   "    CELL-BY-CELL FLOW INFORMATION WILL BE PRINTED TO LISTING FILE WHENEVER ICBCFL IS NOT ZERO."},
        OptionCase{"SAVE_FLOWS", "IPAKCB", -1,
                   "    CELL-BY-CELL FLOW INFORMATION WILL BE SAVED TO BINARY FILE WHENEVER ICBCFL IS NOT ZERO."},
        OptionCase{"ALTERNATIVE_CELL_AVERAGING LOGARITHMIC", "ICELLAVG", 1,
                   "    ALTERNATIVE CELL AVERAGING HAS BEEN SET TO LOGARITHMIC"},
        OptionCase{"alternative_cell_averaging amt-lmk", "ICELLAVG", 2,
                   "    CELL AVERAGING METHOD HAS BEEN SET TO: AMT-LMK"},
        OptionCase{"ALTERNATIVE_CELL_AVERAGING amt-hmk", "ICELLAVG", 3,
                   "    CELL AVERAGING METHOD HAS BEEN SET TO: AMT-HMK"},
        OptionCase{"THICKSTRT", "ITHICKSTRT", 1, "    THICKSTRT OPTION HAS BEEN ACTIVATED."},
        OptionCase{"PERCHED", "IPERCHED", 1, "    VERTICAL FLOW WILL BE ADJUSTED FOR PERCHED CONDITIONS."},
        OptionCase{"VARIABLECV DEWATERED", "IDEWATCV", 1,
                   "    VERTICAL CONDUCTANCE ACCOUNTS FOR DEWATERED PORTION OF AN UNDERLYING CELL."},
        OptionCase{"VARIABLECV SOMETHING", "IDEWATCV", 0, "    VERTICAL CONDUCTANCE VARIES WITH WATER TABLE."},
        OptionCase{"VARIABLECV", "IVARCV", 1, "    VERTICAL CONDUCTANCE VARIES WITH WATER TABLE."},
        OptionCase{"SAVE_SPECIFIC_DISCHARGE", "ICALCSPDIS", 1,
                   "    SPECIFIC DISCHARGE WILL BE CALCULATED AT CELL CENTERS AND WRITTEN TO DATA-SPDIS IN BUDGET FILE "
                   "WHEN REQUESTED."},
        OptionCase{"SAVE_SATURATION", "ISAVSAT", 1,
                   "    SATURATION WILL BE WRITTEN TO DATA-SAT IN BUDGET FILE WHEN REQUESTED."},
        OptionCase{
            "K22OVERK", "IK22OVERK", 1,
            "    VALUES SPECIFIED FOR K22 ARE ANISOTROPY RATIOS AND WILL BE MULTIPLIED BY K BEFORE BEING USED IN "
            "CALCULATIONS."},
        OptionCase{
            "K33OVERK", "IK33OVERK", 1,
            "    VALUES SPECIFIED FOR K33 ARE ANISOTROPY RATIOS AND WILL BE MULTIPLIED BY K BEFORE BEING USED IN "
            "CALCULATIONS."},
        // IWETIT is at least 1.
        OptionCase{"REWET WETFCT 0.5 IWETIT 0 IHDWET 1", "IWETIT", 1, "    IWETIT HAS BEEN SET TO:     1"}));

TEST_F(GwfNpf, RewetRecordEchoesItsSettings) {
  model();
  read_npf(options("  REWET WETFCT 0.5 IWETIT 3 IHDWET 1\n") + npf_griddata(1, 1.0, "  WETDRY\n    CONSTANT 0.1\n"));
  EXPECT_EQ(dval("WETFCT"), 0.5);
  EXPECT_EQ(ival("IWETIT"), 3);
  EXPECT_EQ(ival("IHDWET"), 1);
  const auto lst = listing_from("    REWETTING IS ACTIVE.");
  // Each setting is echoed as it is read and then once more in a closing summary, so the three
  // values occur twice in different layouts.
  EXPECT_EQ(std::vector<std::string>(lst.begin(), lst.begin() + 8),
            (std::vector<std::string>{"    REWETTING IS ACTIVE.", "    WETTING FACTOR HAS BEEN SET TO:    0.500000    ",
                                      "    IWETIT HAS BEEN SET TO:     3", "    IHDWET HAS BEEN SET TO:     1",
                                      "    THE FOLLOWING REWET SETTINGS WILL BE USED.",
                                      "        WETFCT =    0.500000    ", "        IWETIT = 3", "        IHDWET = 1"}));
}

// An option text the package must refuse, with the messages it must end on.
struct ErrorCase {
  const char* text;                 // the OPTIONS lines
  std::vector<std::string> errors;  // the last errors stored
};

class GwfNpfOptionErrors : public GwfNpf, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(GwfNpfOptionErrors, StopTheRunNamingTheFile) {
  const ErrorCase& c = GetParam();
  model();
  EXPECT_EQ(stop_status([&] { read_npf(options(c.text) + npf_griddata(0, 1.0)); }), 2);
  const auto e = errors();
  // Guards the iterator arithmetic of the next comparison, which steps back from the end by the
  // number of expected messages.
  ASSERT_GE(e.size(), c.errors.size());
  // Only the tail is compared, so a case need not list messages stored earlier.
  EXPECT_EQ(std::vector<std::string>(e.end() - static_cast<long>(c.errors.size()), e.end()), c.errors);
  // The unit error is what ties the stop to the input file by name.
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.npf")});
}

// Unknown keywords and the DEV_ keywords are refused with different wording but the same list of
// valid words. The REWET settings must come as WETFCT, IWETIT, IHDWET: leaving one out is reported
// by the next one found, or by the missing IHDWET at the end of the line.
INSTANTIATE_TEST_SUITE_P(
    Table, GwfNpfOptionErrors,
    ::testing::Values(
        ErrorCase{
            "  GEOMETRIC_MEAN\n",
            {"    Unknown NPF option: GEOMETRIC_MEAN",
             "KEYWORDS OF THE OPTIONS BLOCK: PRINT_FLOWS, THICKSTRT, PERCHED, SAVE_SATURATION, K22OVERK, K33OVERK, "
             "SAVE_FLOWS, ALTERNATIVE_CELL_AVERAGING, VARIABLECV, REWET, XT3D, SAVE_SPECIFIC_DISCHARGE."}},
        ErrorCase{
            "  DEV_OMEGA 0.1\n",
            {"Invalid keyword 'DEV_OMEGA' detected in block 'OPTIONS'.",
             "KEYWORDS OF THE OPTIONS BLOCK: PRINT_FLOWS, THICKSTRT, PERCHED, SAVE_SATURATION, K22OVERK, K33OVERK, "
             "SAVE_FLOWS, ALTERNATIVE_CELL_AVERAGING, VARIABLECV, REWET, XT3D, SAVE_SPECIFIC_DISCHARGE."}},
        ErrorCase{
            "  DEV_NO_NEWTON\n",
            {"Invalid keyword 'DEV_NO_NEWTON' detected in block 'OPTIONS'.",
             "KEYWORDS OF THE OPTIONS BLOCK: PRINT_FLOWS, THICKSTRT, PERCHED, SAVE_SATURATION, K22OVERK, K33OVERK, "
             "SAVE_FLOWS, ALTERNATIVE_CELL_AVERAGING, VARIABLECV, REWET, XT3D, SAVE_SPECIFIC_DISCHARGE."}},
        ErrorCase{"  ALTERNATIVE_CELL_AVERAGING GEOMETRIC\n",
                  {"    UNKNOWN CELL AVERAGING METHOD: GEOMETRIC",
                   "KEYWORDS AFTER ALTERNATIVE_CELL_AVERAGING: LOGARITHMIC, AMT-LMK, AMT-HMK."}},
        ErrorCase{"  REWET WETFCT 1.0 IHDWET 0\n",
                  {"    NPF rewetting flags must be specified in order. Found ihdwet but iwetit not specified."}},
        ErrorCase{"  REWET IWETIT 2\n",
                  {"    NPF rewetting flags must be specified in order. Found iwetit but wetfct not specified."}},
        ErrorCase{"  REWET\n",
                  {"    ****ERROR. NPF REWETTING FLAGS MUST BE SPECIFIED IN ORDER. DID NOT FIND IHDWET AS LAST REWET "
                   "SETTING."}},
        ErrorCase{"  REWET WETFCT 1.0 IWETIT 1 IHDWET 0 SPEED 2\n",
                  {"    Unknown NPF rewet option: SPEED", "KEYWORDS AFTER REWET: WETFCT, IWETIT, IHDWET."}},
        ErrorCase{"  REWET WETFCT 1.0 IWETIT 1 IHDWET 0\n  REWET WETFCT 1.0 IWETIT 1 IHDWET 0\n",
                  {"ERROR WITH NPF REWET OPTION.  REWET WAS ALREADY SET.  REMOVE DUPLICATE REWET ENTRIES FROM NPF "
                   "OPTIONS BLOCK."}}));

// The three conflicts are collected and reported together, so one run shows the user all of them.
TEST_F(GwfNpf, NewtonRefusesEveryIncompatibleOptionBeforeStopping) {
  model(1);
  EXPECT_EQ(stop_status([&] {
              read_npf(options("  PERCHED\n  VARIABLECV\n  REWET WETFCT 1 IWETIT 1 IHDWET 0\n") + npf_griddata(1, 1.0));
            }),
            2);
  EXPECT_EQ(errors(),
            (std::vector<std::string>{"ERROR IN NPF OPTIONS. NEWTON OPTION CANNOT BE USED WITH PERCHED OPTION.",
                                      "ERROR IN NPF OPTIONS. NEWTON OPTION CANNOT BE USED WITH VARIABLECV OPTION.",
                                      "ERROR IN NPF OPTIONS. NEWTON OPTION CANNOT BE USED WITH REWET OPTION."}));
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.npf")});
}

TEST_F(GwfNpf, OptionSetIsCheckedLikeTheFile) {
  model();
  // There is no input file here: the unit is 0 and the options reach npf_df as a filled record.
  npf_cr(npf, "GWF", 0, LST);
  GwfNpfOptionSetType o;
  o.ixt3d = 1;
  o.ithickstrt = 1;
  o.iperched = 1;
  // THICKSTRT and PERCHED each conflict with XT3D, and both are reported before the stop.
  EXPECT_EQ(stop_status([&] { npf->npf_df(*dis, nullptr, 0, o); }), 2);
  EXPECT_EQ(errors(),
            (std::vector<std::string>{"ERROR IN NPF OPTIONS. THICKSTRT OPTION CANNOT BE USED WITH XT3D OPTION.",
                                      "ERROR IN NPF OPTIONS. PERCHED OPTION CANNOT BE USED WITH XT3D OPTION."}));
}

TEST_F(GwfNpf, OptionSetIsCopiedWithTheFullTensorFlag) {
  model();
  npf_cr(npf, "GWF", 0, LST);
  GwfNpfOptionSetType o;
  o.icellavg = 2;
  o.wetfct = 0.25;
  o.iwetit = 4;
  npf->npf_df(*dis, nullptr, 0, o);
  EXPECT_EQ(*npf->icellavg, 2);
  EXPECT_EQ(*npf->wetfct, 0.25);
  EXPECT_EQ(*npf->iwetit, 4);
  // A fresh record drops the values set above before the second definition of the same package.
  o = GwfNpfOptionSetType{};
  o.ixt3d = 2;
  std::unique_ptr<Xt3dType> xt3d;
  // The test creates this object and lends npf_df a plain pointer, so it also has to release it
  // through xt3d_da at the end.
  xt3d_cr(xt3d, "GWF", 0, LST);
  npf->npf_df(*dis, xt3d.get(), 0, o);
  EXPECT_EQ(*npf->ixt3d, 2);
  // The value 2 must arrive in the Xt3d object as well as in the package, since both keep their
  // own flag.
  EXPECT_EQ(*xt3d->ixt3d, 2);
  xt3d->xt3d_da();
}

// ---- GRIDDATA ---------------------------------------------------------------------------------

TEST_F(GwfNpf, MissingK22AndK33ReadK) {
  model();
  setup(npf_griddata(0, 3.5), "5.0");
  const auto lst = listing_from(" PROCESSING GRIDDATA");
  EXPECT_NE(std::find(lst.begin(), lst.end(), " K33 not provided.  Assuming K33 = K."), lst.end());
  EXPECT_NE(std::find(lst.begin(), lst.end(), " K22 not provided.  Assuming K22 = K."), lst.end());
  EXPECT_NE(std::find(lst.begin(), lst.end(), " END PROCESSING GRIDDATA"), lst.end());
  // The flags stay 0 when the arrays are not given, although k22 and k33 can be read.
  EXPECT_EQ(*npf->ik22, 0);
  EXPECT_EQ(*npf->ik33, 0);
  // One storage: what K holds, K22 and K33 read.
  EXPECT_EQ(npf->k22.data(), npf->k11.data());
  EXPECT_EQ(npf->k33.data(), npf->k11.data());
  // A write to K shows through K33, so code that changes one of them changes the other whenever
  // K33 was not given.
  npf->k11(4) = 9.0;
  EXPECT_EQ(npf->k33(4), 9.0);
  // Arrays not given hold one entry.
  EXPECT_EQ(npf->wetdry.size(), 1);
  EXPECT_EQ(npf->angle1.size(), 1);
  EXPECT_EQ(npf->angle3.size(), 1);
  EXPECT_EQ(npf->ibotnode.size(), 0);
  EXPECT_EQ(npf->spdis.size2(), 0);
}

TEST_F(GwfNpf, RatioOptionsMultiplyByK) {
  model();
  setup(
      options("  K33OVERK\n  K22OVERK\n") + npf_griddata(0, 10.0, "  K33\n    CONSTANT 0.1\n  K22\n    CONSTANT 0.5\n"),
      "5.0");
  EXPECT_EQ(*npf->ik33, 1);
  for (int n = 1; n <= nodes(); ++n) {
    // The product replaces the ratio in the array: 0.1 * 10 is 1 and 0.5 * 10 is 5.
    EXPECT_DOUBLE_EQ(npf->k33(n), 1.0);
    EXPECT_DOUBLE_EQ(npf->k22(n), 5.0);
  }
}

TEST_F(GwfNpf, AnglesAreHeldInRadians) {
  model();
  setup(npf_griddata(0, 1.0, "  K22\n    CONSTANT 0.5\n  ANGLE1\n    CONSTANT 90.0\n"), "5.0");
  EXPECT_EQ(*npf->iangle1, 1);
  // 90 degrees from the input are held as half of pi.
  EXPECT_EQ(npf->angle1(3), 1.5707963267948966);
  // K22 along x once the axes are turned by 90 degrees; K along y.
  EXPECT_NEAR(npf->npf_directional_k(1, 2, 1, pos(1, 2)), 0.5, 1e-12);
  EXPECT_NEAR(npf->npf_directional_k(1, 4, 1, pos(1, 4)), 1.0, 1e-12);
  // With no connection position the direction comes from the vector. It points along +y, where K
  // lies after the turn.
  EXPECT_NEAR(npf->npf_directional_k(1, 2, 1, std::nullopt, std::array<double, 3>{0.0, 1.0, 0.0}), 1.0, 1e-12);
}

// Options are given apart from the array lines, because some errors arise only from the two
// together, such as K33OVERK without K33.
struct GridErrorCase {
  const char* options;
  const char* griddata;             // lines inside GRIDDATA
  std::vector<std::string> errors;  // the last errors stored
};

// Pairs the GwfNpf fixture with the cases that fail while the arrays are read or checked.
class GwfNpfGridErrors : public GwfNpf, public ::testing::WithParamInterface<GridErrorCase> {};

TEST_P(GwfNpfGridErrors, StopTheRunNamingTheFile) {
  const GridErrorCase& c = GetParam();
  model();
  // The case supplies only the inner lines, so even an empty entry still has a GRIDDATA block and
  // tests missing arrays rather than a missing block.
  const std::string text = options(c.options) + "BEGIN GRIDDATA\n" + c.griddata + "END GRIDDATA\n";
  // setup is needed here, since read_npf returns before the arrays are checked.
  EXPECT_EQ(stop_status([&] { setup(text, "5.0"); }), 2);
  const auto e = errors();
  ASSERT_GE(e.size(), c.errors.size());
  EXPECT_EQ(std::vector<std::string>(e.end() - static_cast<long>(c.errors.size()), e.end()), c.errors);
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.npf")});
}

// Messages are compared from the end. The K33 case therefore lists cells (1,2,2) and (1,2,3), the
// last two of the six that hold zero. ANGLE2 and ANGLE3 need each other and both need ANGLE1, so
// ANGLE3 alone gives two messages.
INSTANTIATE_TEST_SUITE_P(
    Table, GwfNpfGridErrors,
    ::testing::Values(
        GridErrorCase{"", "  K\n    CONSTANT 1.0\n", {"Error in GRIDDATA block: ICELLTYPE not found."}},
        GridErrorCase{
            "", "", {"Error in GRIDDATA block: ICELLTYPE not found.", "Error in GRIDDATA block: K not found."}},
        GridErrorCase{"  K33OVERK\n",
                      "  ICELLTYPE\n    CONSTANT 0\n  K\n    CONSTANT 1.0\n",
                      {"K33OVERK option specified but K33 not specified."}},
        GridErrorCase{"  K22OVERK\n",
                      "  ICELLTYPE\n    CONSTANT 0\n  K\n    CONSTANT 1.0\n",
                      {"K22OVERK option specified but K22 not specified."}},
        GridErrorCase{"",
                      "  ICELLTYPE\n    CONSTANT 0\n  K\n    CONSTANT 1.0\n  KH\n    CONSTANT 1.0\n",
                      {"    ERROR. UNKNOWN GRIDDATA TAG: KH",
                       "KEYWORDS OF THE GRIDDATA BLOCK: ICELLTYPE, K, K33, K22, WETDRY, ANGLE1, ANGLE2, ANGLE3."}},
        GridErrorCase{"",
                      "  ICELLTYPE\n    CONSTANT 0\n  K\n    CONSTANT 1.0\n  K33\n    CONSTANT 0.0\n",
                      {" Hydraulic property K33 is <= 0 for cell (1,2,2)     0.00000",
                       " Hydraulic property K33 is <= 0 for cell (1,2,3)     0.00000"}},
        GridErrorCase{"",
                      "  ICELLTYPE\n    CONSTANT 0\n  K\n    CONSTANT 1.0\n  K22\n    CONSTANT 1.0\n"
                      "  ANGLE1\n    CONSTANT 0.0\n  ANGLE2\n    CONSTANT 0.0\n",
                      {"ANGLE2 SPECIFIED BUT NOT ANGLE3. SPECIFY BOTH OR NEITHER ONE."}},
        GridErrorCase{"",
                      "  ICELLTYPE\n    CONSTANT 0\n  K\n    CONSTANT 1.0\n  ANGLE3\n    CONSTANT 0.0\n",
                      {"ANGLE3 SPECIFIED BUT NOT ANGLE1. ANGLE3 REQUIRES ANGLE1.",
                       "ANGLE3 SPECIFIED BUT NOT ANGLE2. SPECIFY BOTH OR NEITHER ONE."}},
        GridErrorCase{"  REWET WETFCT 1.0 IWETIT 1 IHDWET 0\n",
                      "  ICELLTYPE\n    CONSTANT 1\n  K\n    CONSTANT 1.0\n",
                      {"Error in GRIDDATA block: WETDRY not found."}}));

TEST_F(GwfNpf, MissingGriddataBlockStopsAtOnce) {
  model();
  EXPECT_EQ(stop_status([&] { setup(options(""), "5.0"); }), 2);
  // The missing block is the single message; the required arrays are not reported one by one as
  // they are for an empty block.
  EXPECT_EQ(errors(), std::vector<std::string>{"Required GRIDDATA block not found."});
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.npf")});
}

TEST_F(GwfNpf, TwentyCellsAreNamedThenTheRestCounted) {
  register_model();
  // The usual six cells would not reach the limit of 20 messages, so this grid has 25.
  make_grid(1, 5, 5, 10.0, 10.0, {0.0});
  EXPECT_EQ(stop_status([&] { setup(npf_griddata(0, 0.0), "5.0"); }), 2);
  const auto e = errors();
  ASSERT_EQ(e.size(), 21u);
  EXPECT_EQ(e[0], " Hydraulic property K is <= 0 for cell (1,1,1)     0.00000");
  // Cell (1,4,5) is the twentieth, 3 * 5 + 5. The remaining five are only counted, which makes 21
  // messages in all.
  EXPECT_EQ(e[19], " Hydraulic property K is <= 0 for cell (1,4,5)     0.00000");
  EXPECT_EQ(e[20], " ... 5 additional errors not shown for K");
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.npf")});
}

// ---- arrays given by record ---------------------------------------------------------------------

class GwfNpfRecord : public GwfNpf {
 protected:
  // Takes the package through definition and preparation without any input file: default options
  // go to npf_df and the arrays to npf_ar. The model comes first, and start must precede npf_ar,
  // which is handed the initial conditions, ibound and heads.
  void define_with_record(const GwfNpfGridInputType& g) {
    model();
    npf_cr(npf, "GWF", 0, LST);
    npf->npf_df(*dis, nullptr, 0, GwfNpfOptionSetType{});
    start("5.0");
    npf->npf_ar(ic.get(), ibound, x, g);
  }
  // Values for the six cells of the model grid with zero conductivity in cell 3. K22 and K33 are
  // left out, so they follow K.
  static GwfNpfGridInputType record() {
    GwfNpfGridInputType g;
    g.icelltype.assign(6, 0);
    g.k11 = {1.0, 2.0, 0.0, 4.0, 5.0, 6.0};
    return g;
  }
};

// A zero conductivity given by record takes the cell out of the model without an error, whereas
// the same value read from the file stops the run.
TEST_F(GwfNpfRecord, CellWithoutConductivityIsEliminated) {
  define_with_record(record());
  EXPECT_EQ(ibound(3), 0);
  // The eliminated cell shows the default HNOFLO value as its head.
  EXPECT_EQ(x(3), 1.0e30);
  EXPECT_EQ(ibound(2), 1);
  EXPECT_EQ(npf->k11(4), 4.0);
  EXPECT_EQ(npf->k33.data(), npf->k11.data());
  EXPECT_TRUE(errors().empty());
  const auto lst = listing();
  EXPECT_NE(
      std::find(lst.begin(), lst.end(), " CELL (1,1,3) ELIMINATED BECAUSE ALL HYDRAULIC CONDUCTIVITIES TO NODE ARE 0."),
      lst.end());
  // Its connections carry no flow.
  fill(x);
  // Cells 2 and 6 are the neighbours of cell 3, so these two positions cover its connections.
  EXPECT_EQ(amat(pos(2, 3)), 0.0);
  EXPECT_EQ(amat(pos(3, 6)), 0.0);
}

TEST_F(GwfNpfRecord, AnglesMustComeTogetherAndCoverTheGrid) {
  GwfNpfGridInputType g = record();
  // Positive values everywhere keep the zero in cell 3 from bringing cell elimination into this
  // test.
  g.k11.assign(6, 1.0);
  g.iangle2 = 1;
  g.angle2.assign(6, 0.0);
  g.iangle3 = 1;
  g.angle3.assign(6, 0.0);
  g.ik22 = 1;
  // One value short of the six cells.
  g.k22.assign(5, 1.0);
  EXPECT_EQ(stop_status([&] { define_with_record(g); }), 2);
  // The size error and both angle errors are gathered before the stop. ANGLE2 and ANGLE3 are both
  // present, so only the absence of ANGLE1 is reported.
  EXPECT_EQ(errors(), (std::vector<std::string>{"Error in NPF grid input: K22 has 5 values; 6 are required.",
                                                "ANGLE2 SPECIFIED BUT NOT ANGLE1. ANGLE2 REQUIRES ANGLE1.",
                                                "ANGLE3 SPECIFIED BUT NOT ANGLE1. ANGLE3 REQUIRES ANGLE1."}));
}

// ---- preparation --------------------------------------------------------------------------------

TEST_F(GwfNpf, ThickstrtConfinesTheCellAtItsStartingThickness) {
  model();
  // An ICELLTYPE of -1 marks the cells that THICKSTRT acts on. A starting head of 5 in a cell from
  // 0 to 10 fixes the saturation at 0.5, after which the cell type becomes 0.
  setup(options("  THICKSTRT\n") + npf_griddata(-1, 1.0), "5.0");
  for (int n = 1; n <= nodes(); ++n) {
    EXPECT_EQ(npf->sat(n), 0.5);
    EXPECT_EQ(npf->icelltype(n), 0);
  }
  // Horizontal: the saturated conductance of half the thickness, 1 * 5 * 20 / 10.
  EXPECT_DOUBLE_EQ(npf->condsat(con().jas(pos(1, 2))), 10.0);
}

TEST_F(GwfNpf, ThickstrtBelowTheBottomInNewtonStops) {
  model(1);
  EXPECT_EQ(stop_status([&] { setup(options("  THICKSTRT\n") + npf_griddata(-1, 1.0), "-1.0"); }), 2);
  const auto e = errors();
  // Two messages for each of the six cells, since the head of -1 lies below the bottom of 0
  // everywhere.
  ASSERT_EQ(e.size(), 12u);
  EXPECT_EQ(e[0], " Negative cell thickness at cell (1,1,1)");
  EXPECT_EQ(e[1], " Initial head, bottom elevation:  -1.0000       0.0000");
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.npf")});
}

TEST_F(GwfNpf, ConvertibleCellsWithoutThickstrtStartFull) {
  model();
  setup(npf_griddata(1, 2.0), "3.0");
  // The starting head of 3 would fill only 0.3 of the cell, but it does not enter here: the
  // saturated conductances below need the full thickness.
  for (int n = 1; n <= nodes(); ++n) EXPECT_EQ(npf->sat(n), 1.0);
  EXPECT_EQ(npf->icelltype(1), 1);
  // Full thickness: K b W / L = 2 * 10 * 20 / 10 along a row, 2 * 10 * 10 / 20 along a column.
  EXPECT_DOUBLE_EQ(npf->condsat(con().jas(pos(1, 2))), 40.0);
  EXPECT_DOUBLE_EQ(npf->condsat(con().jas(pos(1, 4))), 10.0);
}

TEST_F(GwfNpf, VerticalSaturatedConductanceIsInSeries) {
  register_model();
  make_grid(2, 1, 1, 10.0, 10.0, {6.0, 0.0});  // thicknesses 4 and 6, area 100
  setup(npf_griddata(0, 1.0, "  K33\n    INTERNAL\n    0.5 3.0\n"), "8.0");
  // Half of each cell counts as a resistance: 2 / 0.5 = 4 for the upper and 3 / 3 = 1 for the
  // lower, so the conductance is 100 / 5 = 20.
  EXPECT_DOUBLE_EQ(npf->condsat(1), 100.0 / (0.5 * 4.0 / 0.5 + 0.5 * 6.0 / 3.0));
}

TEST_F(GwfNpf, ColumnBottomsForUnderRelaxation) {
  // The second argument turns on under-relaxation, and ibotnode is filled for it; the non-Newton
  // model above leaves that array empty.
  register_model(1, 1);
  make_grid(3, 1, 2, 10.0, 10.0, {5.0, 0.0, -5.0});
  setup(npf_griddata(1, 1.0), "8.0");
  ASSERT_EQ(npf->ibotnode.size(), 6);
  // Each entry names the lowest cell of its column. With two columns in three layers, cells 1, 3
  // and 5 point to 5, and cells 2, 4 and 6 to 6.
  EXPECT_EQ(values(npf->ibotnode), (std::vector<int>{5, 6, 5, 6, 5, 6}));
  EXPECT_EQ(npf->inewtonur, nullptr);  // read only while preparing
}

}  // namespace
}  // namespace qv
