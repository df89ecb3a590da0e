/*
 * Creates flow models from small name files and checks the packages, names, options, listing and
 * error messages that come out. Most tests write the input with write_model and call create(),
 * reading the doubles' log in plog() or the model itself; input that must be refused runs inside
 * stop_status, and the stored errors are compared afterwards. Tests that alter
 * gwf_package_factory() do so before create(), which takes its creators from there. Two tests fill
 * a factory of their own and need no model, and the last one goes through the whole program with
 * run_main.
 */
#include "model/gwf.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "model/gwf_fixture.hpp"
#include "run/run_driver.hpp"

namespace qv {
namespace {

using test::plog;

// Gives two views of the same result: creations() shows from the log what was asked for, and
// names() shows what ended up in the model's package list.
class GwfCreate : public test::GwfFixture {
 protected:
  // Stress packages are logged with an id, as in "create WEL6 id 1 num 1 name ''", and built-in
  // parts with a unit, as in "create NPF6 unit 1". Asking for " id " therefore keeps the stress
  // packages, in the order they were created.
  std::vector<std::string> creations() const {
    std::vector<std::string> out;
    for (const auto& c : plog().calls)
      if (c.rfind("create ", 0) == 0 && c.find(" id ") != std::string::npos) out.push_back(c);
    return out;
  }
  static std::vector<std::string> names(GwfModelType& m) {
    std::vector<std::string> out;
    // The list counts from 1, and names are trimmed of their padding so that they compare equal to
    // plain strings.
    for (int i = 1; i <= m.bndlist.list_count(); ++i) out.push_back(rtrim(bnd_get_from_list(m.bndlist, i)->packName));
    return out;
  }
};

TEST(GwfFactory, ListsEveryTypeOfThePackageTableOnce) {
  const std::set<std::string> stress = {"CHD6", "WEL6", "DRN6", "RIV6", "GHB6", "RCH6",
                                        "EVT6", "API6", "MAW6", "SFR6", "LAK6", "UZF6"};
  GwfPackageFactory f;
  gwf_package_factory_fill(f);
  std::set<std::string> codes;
  // The table has 100 slots padded with blanks, many of them empty. Blank slots are dropped and
  // codes trimmed, because the factory's keys carry no padding.
  for (const auto& c : gwf_package_types())
    if (!is_blank(c)) codes.insert(rtrim(c));
  EXPECT_EQ(codes.size(), 25u);
  // Equal sizes together with each code being found below mean that the factory holds exactly the
  // table's types, with none extra.
  ASSERT_EQ(f.size(), codes.size());
  for (const auto& c : codes) {
    // Has to be an ASSERT, since f.at on the next line throws for a type that is not there.
    ASSERT_EQ(f.count(c), 1u) << c;
    EXPECT_EQ(f.at(c).stress, stress.count(c) == 1) << c;
  }
  EXPECT_EQ(gwf_package_types().size(), 100u);
  EXPECT_EQ(gwf_package_types()[16], "CHD6 ");
  EXPECT_EQ(gwf_package_types()[17], "     ");
  EXPECT_EQ(gwf_package_types()[28], "BUY6 ");
}

// CHD6 is listed first but created last, because the table's order decides and not the name
// file's. The id runs on over all types, while num starts again at 1 for each type and makes the
// default name: CHD6 has id 3 and num 1, so it is CHD-1.
TEST_F(GwfCreate, StressPackagesComeInTableOrderNamedByTypeAndNumber) {
  write_model(std::string(kRequired) + "  CHD6 c.chd\n  WEL6 a.wel\n  WEL6 b.wel\n");
  GwfModelType& m = create();
  EXPECT_EQ(creations(), (std::vector<std::string>{"create WEL6 id 1 num 1 name ''", "create WEL6 id 2 num 2 name ''",
                                                   "create CHD6 id 3 num 1 name ''"}));
  EXPECT_EQ(names(m), (std::vector<std::string>{"WEL-1", "WEL-2", "CHD-1"}));
  ASSERT_EQ(m.packages.size(), 3u);
  EXPECT_EQ(unit_file_name(*m.packages[0]->inunit), "a.wel");
  EXPECT_EQ(unit_file_name(*m.packages[2]->inunit), "c.chd");
  EXPECT_EQ(*m.packages[1]->iout, *m.iout);
  EXPECT_EQ(m.packages[0]->memoryPath, "GWF_1/WEL-1");
  EXPECT_EQ(m.macronym, "GWF");
  EXPECT_EQ(*m.id, 1);
  EXPECT_EQ(m.filename, "gwf.nam");
  EXPECT_NE(m.dis, nullptr);
  EXPECT_EQ(model_list().list_count(), 1);
}

// The expected list fixes both the order of creation and the rule for parts that are not listed:
// they are still created, with unit 0. Just NPF6 and IC6, which kRequired lists, have a unit.
TEST_F(GwfCreate, BuiltInPartsAreCreatedWhetherListedOrNot) {
  write_model(kRequired);
  create();
  std::vector<std::string> built;
  for (const auto& c : plog().calls) built.push_back(c);
  EXPECT_EQ(built, (std::vector<std::string>{"create NPF6 unit 1", "create BUY6 unit 0", "create GNC6 unit 0",
                                             "create HFB6 unit 0", "create STO6 unit 0", "create CSUB6 unit 0",
                                             "create IC6 unit 1", "create MVR6 unit 0", "create OC6 unit 0",
                                             "create OBS6 unit 0"}));
}

// Given names are turned to upper case. A named package still uses up its number, so the second
// well is WEL-2 and not WEL-1.
TEST_F(GwfCreate, NamedPackagesKeepTheirNames) {
  write_model(std::string(kRequired) + "  WEL6 a.wel pumping\n  WEL6 b.wel\n");
  GwfModelType& m = create();
  EXPECT_EQ(names(m), (std::vector<std::string>{"PUMPING", "WEL-2"}));
}

// DRN6 comes before RIV6 in the table, so it takes the name although it is listed second, and RIV6
// is the one refused. RIV6 does not appear in the log, which shows that the name is checked before
// the package is created.
TEST_F(GwfCreate, RepeatedPackageNameStopsAtTheLaterTypeInTableOrder) {
  write_model(std::string(kRequired) + "  RIV6 d.riv rivers\n  DRN6 e.drn RIVERS\n");
  EXPECT_EQ(stop_status([&] { create(); }), 2);
  EXPECT_EQ(creations(), std::vector<std::string>{"create DRN6 id 1 num 1 name 'RIVERS'"});
  EXPECT_EQ(errors(), std::vector<std::string>{"Cannot create package.  Package name  already exists: RIVERS"});
}

// A name the name file gave an earlier package is refused also as the default name of a later
// unnamed one (the second well would take WEL-2 and share the first one's memory path).
TEST_F(GwfCreate, DefaultNameTakenByAGivenNameStopsNamingTheNameFile) {
  write_model(std::string(kRequired) + "  WEL6 a.wel wel-2\n  WEL6 b.wel\n");
  EXPECT_EQ(stop_status([&] { create(); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{"Cannot create package.  Package name  already exists: WEL-2"});
  // Besides the message, the stop has to name the file being read, so that the user knows where
  // the clashing name stands.
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("gwf.nam")});
}

// The reverse case: the unnamed first well has already become WEL-1 when the given name arrives,
// and wel-1 matches it once it is in upper case.
TEST_F(GwfCreate, GivenNameTakenStopsNamingTheNameFile) {
  write_model(std::string(kRequired) + "  WEL6 a.wel\n  WEL6 b.wel wel-1\n");
  EXPECT_EQ(stop_status([&] { create(); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{"Cannot create package.  Package name  already exists: WEL-1"});
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("gwf.nam")});
}

// Both missing packages are reported before the run stops, so a user can mend the name file in one
// go. The grid is not among the errors, since write_model lists one itself.
TEST_F(GwfCreate, MissingRequiredPackagesAreAllListedInOneRun) {
  write_model("  WEL6 a.wel\n");
  EXPECT_EQ(stop_status([&] { create(); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{" ERROR. INITIAL CONDITIONS (IC6) PACKAGE NOT SPECIFIED.",
                                                " ERROR.  NODE PROPERTY FLOW (NPF6) PACKAGE NOT SPECIFIED.",
                                                " ERROR. REQUIRED PACKAGE(S) NOT SPECIFIED.",
                                                "Error occurred while reading file: gwf.nam"}));
  // The check comes before any creation, so no double has been called.
  EXPECT_TRUE(plog().calls.empty());
}

TEST_F(GwfCreate, NoGridIsReported) {
  // These files are written by hand because write_model would add the grid whose absence is tested
  // here.
  dir.write("gwf.ic", "");
  dir.write("gwf.npf", "");
  dir.write("gwf.nam", std::string("BEGIN PACKAGES\n") + kRequired + "END PACKAGES\n");
  EXPECT_EQ(stop_status([&] { create(); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{" ERROR. DISCRETIZATION (DIS6, DISV6, or DISU6) PACKAGE NOT SPECIFIED.",
                                                " ERROR. REQUIRED PACKAGE(S) NOT SPECIFIED.",
                                                "Error occurred while reading file: gwf.nam"}));
}

// The text in packages is appended to the required ones, and errors is the full list expected, in
// order. The name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores.
struct DuplicateCase {
  const char* name;
  const char* packages;
  std::vector<std::string> errors;
};

// Adds the parameter through WithParamInterface, because GwfCreate already brings in testing::Test
// and TestWithParam would bring it in a second time.
class GwfDuplicates : public GwfCreate, public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(GwfDuplicates, AreReportedByType) {
  write_model(std::string(kRequired) + GetParam().packages);
  // The two grid cases list this file next to the usual grid, so it is put in place before
  // create() reads the name file.
  dir.write("gwf2.dis", "");
  EXPECT_EQ(stop_status([&] { create(); }), 2);
  EXPECT_EQ(errors(), GetParam().errors);
}

// In two_npf_two_ic the NPF6 line comes first but IC6 is reported first, so the messages follow
// the order of the checks and not of the file, and one duplicate does not hide the other. A second
// BUY6 is refused on another path, with its own message and no line naming the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, GwfDuplicates,
    ::testing::Values(DuplicateCase{"dis_and_disv",
                                    "  DISV6 gwf2.dis\n",
                                    {" DUPLICATE ENTRIES FOR FTYPE DISV6 NOT ALLOWED FOR GWF MODEL.",
                                     "Error occurred while reading file: gwf.nam"}},
                      DuplicateCase{"two_dis",
                                    "  DIS6 gwf2.dis\n",
                                    {" DUPLICATE ENTRIES FOR FTYPE DIS6 NOT ALLOWED FOR GWF MODEL.",
                                     "Error occurred while reading file: gwf.nam"}},
                      DuplicateCase{"two_npf_two_ic",
                                    "  NPF6 b.wel\n  IC6 a.wel\n",
                                    {" DUPLICATE ENTRIES FOR FTYPE IC6 NOT ALLOWED FOR GWF MODEL.",
                                     " DUPLICATE ENTRIES FOR FTYPE NPF6 NOT ALLOWED FOR GWF MODEL.",
                                     "Error occurred while reading file: gwf.nam"}},
                      DuplicateCase{"second_buy", "  BUY6 g.buy\n  BUY6 f.maw\n", {" Invalid package type: BUY6"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GwfCreate, UnknownPackageTypeNamesTheNameFile) {
  write_model(std::string(kRequired) + "  XYZ6 a.wel\n");
  EXPECT_EQ(stop_status([&] { create(); }), 2);
  // Guards the indexing of errors() below. For the second message just the beginning is compared,
  // so the rest of the list of types can change without breaking this test.
  ASSERT_EQ(errors().size(), 2u);
  EXPECT_EQ(errors()[0], "Package type not supported: XYZ6");
  // The types the flow model's name file takes follow.
  EXPECT_EQ(errors()[1].rfind("PACKAGE TYPES OF THE NAME FILE: IC6, DIS6, DISU6, ", 0), 0u) << errors()[1];
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("gwf.nam")});
}

class GwfNotBuilt : public GwfCreate, public ::testing::WithParamInterface<const char*> {};

TEST_P(GwfNotBuilt, TypeWithoutCreatorIsAnInputErrorNamingTheNameFile) {
  const std::string type = GetParam();
  // Only the creator is cleared; the type keeps its entry in the factory. It is therefore still a
  // known type and gets the "not available" message, not the "not supported" one of an unknown
  // type.
  gwf_package_factory()[type].create = nullptr;
  write_model(std::string(kRequired) + "  " + type + " f.maw\n");
  EXPECT_EQ(stop_status([&] { create(); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{"Package type not available in this version of the program: " + type});
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("gwf.nam")});
}

// Half of these are stress packages (API6, MAW6, SFR6, LAK6, UZF6) and half are built-in parts, so
// both ways of creating a package are covered.
INSTANTIATE_TEST_SUITE_P(Types, GwfNotBuilt,
                         ::testing::Values("API6", "MVR6", "BUY6", "MAW6", "SFR6", "LAK6", "UZF6", "CSUB6", "STO6",
                                           "OBS6"));

TEST_F(GwfCreate, BuiltInPartWithoutCreatorIsSkippedWhenNotListed) {
  gwf_package_factory()["BUY6"].create = nullptr;
  write_model(kRequired);
  GwfModelType& m = create();
  EXPECT_FALSE(m.buy);
  EXPECT_EQ(*m.inbuy, 0);
}

// f.at throws for a type that has no entry, so the loop also requires each type of the table to be
// present, whether or not it has a creator.
TEST(GwfShippedFactory, NamesEveryPackageThatIsNotBuiltYet) {
  GwfPackageFactory f;
  gwf_package_factory_fill(f);
  std::vector<std::string> missing;
  for (const auto& c : gwf_package_types())
    if (!is_blank(c) && !f.at(rtrim(c)).create) missing.push_back(rtrim(c));
  // A type whose package is built gets its creator; the grid of DIS6 is built.
  EXPECT_TRUE(f.at("DIS6").create);
  EXPECT_EQ(std::count(missing.begin(), missing.end(), "DIS6"), 0);
}

// Without a LIST option the listing takes the name file's name with the extension replaced:
// gwf.nam gives gwf.lst.
TEST_F(GwfCreate, ListingIsTheNameFilesNameWithLst) {
  write_model(kRequired);
  GwfModelType& m = create();
  EXPECT_EQ(unit_file_name(*m.iout), "gwf.lst");
  const auto lst = model_listing();
  EXPECT_NE(
      std::find_if(lst.begin(), lst.end(),
                   [](const std::string& l) { return l.find("GROUNDWATER FLOW MODEL (GWF)") != std::string::npos; }),
      lst.end());
}

TEST_F(GwfCreate, ListOptionNamesTheListing) {
  write_model(kRequired, "  LIST flow.out\n");
  GwfModelType& m = create();
  EXPECT_EQ(unit_file_name(*m.iout), "flow.out");
  const auto lst = model_listing("flow.out");
  // LIST by itself does not count as an option to report, so the heading must not appear.
  EXPECT_EQ(std::count(lst.begin(), lst.end(), " NAMEFILE OPTIONS:"), 0);
}

TEST_F(GwfCreate, ListingEqualToAnInputFileIsAnError) {
  write_model(kRequired, "  LIST gwf.npf\n");
  EXPECT_EQ(stop_status([&] { create(); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{"Listing file 'gwf.npf' is also the input file of package type NPF6."});
  // The input file still has its text, which shows that the clash is found before the listing is
  // opened for writing; opening it first would have emptied the file.
  EXPECT_EQ(dir.read("gwf.npf"), "# input\n");
}

// The options are written in mixed case and with extra words after PRINT_FLOWS, both of which are
// accepted. The Newton and save settings must also reach the packages, where SAVE_FLOWS shows as
// ipakcb -1.
TEST_F(GwfCreate, OptionsSetTheModelsFlagsAndThePackagesDefaults) {
  write_model(std::string(kRequired) + "  WEL6 a.wel\n",
              "  newton under_relaxation\n  PRINT_INPUT\n  PRINT_FLOWS extra words\n  SAVE_FLOWS\n");
  GwfModelType& m = create();
  EXPECT_EQ(*m.inewton, 1);
  EXPECT_EQ(*m.inewtonur, 1);
  EXPECT_EQ(*m.iprpak, 1);
  EXPECT_EQ(*m.iprflow, 1);
  EXPECT_EQ(*m.ipakcb, -1);
  EXPECT_EQ(*m.iss, 1);
  EXPECT_EQ(*m.packages[0]->inewton, 1);
  EXPECT_EQ(*m.packages[0]->ipakcb, -1);
  auto lst = model_listing();
  const auto at = std::find(lst.begin(), lst.end(), " NAMEFILE OPTIONS:");
  ASSERT_NE(at, lst.end());
  // One heading and five lines: NEWTON and its second word give a line each, and the other three
  // options one each. The order is that of the block.
  EXPECT_EQ(std::vector<std::string>(at, at + 6),
            (std::vector<std::string>{
                " NAMEFILE OPTIONS:", "    NEWTON-RAPHSON method enabled for the model.",
                "    NEWTON-RAPHSON UNDER-RELAXATION based on the bottom elevation of the model will be applied to the "
                "model.",
                "    STRESS PACKAGE INPUT WILL BE PRINTED FOR ALL MODEL STRESS PACKAGES",
                "    PACKAGE FLOWS WILL BE PRINTED FOR ALL MODEL PACKAGES",
                "    FLOWS WILL BE SAVED TO BUDGET FILE SPECIFIED IN OUTPUT CONTROL"}));
}

// A word after NEWTON other than UNDER_RELAXATION is passed over without an error, and
// under-relaxation stays off.
TEST_F(GwfCreate, NewtonWithAnotherWordSetsOnlyNewton) {
  write_model(kRequired, "  NEWTON SOMETHING\n");
  GwfModelType& m = create();
  EXPECT_EQ(*m.inewton, 1);
  EXPECT_EQ(*m.inewtonur, 0);
}

// Keywords are matched as whole words, so NEWTONX is not taken for NEWTON. The second message
// lists the keywords that would have been accepted.
TEST_F(GwfCreate, UnknownOptionStopsTheRun) {
  write_model(kRequired, "  NEWTONX\n");
  EXPECT_EQ(stop_status([&] { create(); }), 2);
  EXPECT_EQ(errors(),
            (std::vector<std::string>{"    Unknown GWF namefile (gwf.nam) option: NEWTONX",
                                      "KEYWORDS OF THE OPTIONS BLOCK: PRINT_INPUT, PRINT_FLOWS, SAVE_FLOWS, NEWTON."}));
}

TEST_F(GwfCreate, ModelScalarsAreRegisteredUnderTheModelsPath) {
  write_model(kRequired);
  GwfModelType& m = create();
  int* iss = nullptr;
  int* innpf = nullptr;
  mem_setptr(iss, "ISS", "GWF_1");
  mem_setptr(innpf, "INNPF", "GWF_1");
  // Compares addresses, not values: a lookup by path must reach the very scalar the model uses, or
  // a change made through one would not be seen through the other.
  EXPECT_EQ(iss, m.iss);
  EXPECT_EQ(innpf, m.innpf);
  EXPECT_EQ(unit_file_name(*m.innpf), "gwf.npf");
  EXPECT_EQ(unit_file_name(*m.inic), "gwf.ic");
  // None of these eight parts is in the name file, so their units stay 0; the sum checks them in
  // one line.
  EXPECT_EQ(*m.inoc + *m.inbuy + *m.insto + *m.incsub + *m.inmvr + *m.inhfb + *m.ingnc + *m.inobs, 0);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The flow model as the simulation creates it from qvsim.nam.
class GwfInSimulation : public test::CleanRun {
 protected:
  // Runs the program in-process with no arguments beyond its name, so the simulation name file is
  // found by its default name. The captured text is copied into screen before cap goes out of
  // scope, as the test reads it after the run.
  int run() {
    test::ScreenCapture cap;
    const char* argv[] = {"qvsim"};
    const int status = run_main(1, argv);
    screen = cap.str();
    return status;
  }
  test::TempDir dir;
  std::string screen;
};

TEST_F(GwfInSimulation, ModelNameFileErrorsEndTheRunWithStatusTwo) {
  dir.write("qvsim.nam",
            "BEGIN TIMING\n  TDIS6 sim.tdis\nEND TIMING\nBEGIN MODELS\n  GWF6 flow.nam FLOW\nEND MODELS\n"
            "BEGIN EXCHANGES\nEND EXCHANGES\nBEGIN SOLUTIONGROUP 1\n  IMS6 sim.ims FLOW\nEND SOLUTIONGROUP\n");
  dir.write("sim.tdis", "BEGIN DIMENSIONS\n  NPER 1\nEND DIMENSIONS\nBEGIN PERIODDATA\n  1.0 1 1.0\nEND PERIODDATA\n");
  dir.write("flow.dis", "");
  // Lists nothing but the grid, so both IC6 and NPF6 are missing and both messages must appear in
  // the one run.
  dir.write("flow.nam", "BEGIN PACKAGES\n  DIS6 flow.dis\nEND PACKAGES\n");
  EXPECT_EQ(run(), 2);
  // The screen also holds the program's other output, so each message is searched for and not
  // compared as a whole.
  EXPECT_NE(screen.find("ERROR. INITIAL CONDITIONS (IC6) PACKAGE NOT SPECIFIED."), std::string::npos);
  EXPECT_NE(screen.find("ERROR.  NODE PROPERTY FLOW (NPF6) PACKAGE NOT SPECIFIED."), std::string::npos);
  EXPECT_NE(screen.find("Error occurred while reading file: flow.nam"), std::string::npos);
  // The model's listing was opened from its name file's name.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "flow.lst"));
}

}  // namespace
}  // namespace qv
