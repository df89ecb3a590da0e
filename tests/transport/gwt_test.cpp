/*
 * Checks how a transport model is created from its name file, without running a time step. Each
 * test of the fixture writes a name file and small input files, calls gwt_cr and then looks at the
 * new model, its listing or the stored errors. Stress packages can be replaced by doubles through
 * the package factory, which is shared by the whole program and is therefore saved before and put
 * back after each test. One separate test compares the factory with the table of package types,
 * whose order decides the order of creation.
 */
#include "transport/gwt.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "boundary/bnd.hpp"
#include "simulation/lists.hpp"
#include "transport/gwt_adv.hpp"
#include "transport/gwt_fmi.hpp"
#include "transport/gwt_ic.hpp"
#include "transport/gwt_mst.hpp"
#include "transport/gwt_oc.hpp"
#include "utilities/input_fixture.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv {
namespace {

// A stress package that only has its names, for the order and the names of creation.
class GwtStressDouble : public BndType {
 public:
  // Takes the place of a real stress package, so creation can be tested without reading any
  // package input. Names are set before the scalars are allocated, and id, inunit and iout are
  // pointers that can be written only after that allocation.
  GwtStressDouble(const PackageSpec& s, std::string_view name_model, std::string_view ftype) {
    npkg_set_names(s.ipaknum, name_model, s.pakname, ftype);
    npkg_allocate_scalars();
    *id = s.ipakid;
    *inunit = s.inunit;
    *iout = s.iout;
  }
};

// The smallest set that passes the checks: a grid, initial conditions and mass storage. The error
// cases add to it or leave a part out.
const char* const kRequired = "  DIS6 tran.dis\n  IC6 tran.ic\n  MST6 tran.mst\n";

class GwtCreate : public test::InputFixture {
 protected:
  std::vector<std::string> created;  // "<type> id <ipakid> num <ipaknum>"

  void SetUp() override {
    test::InputFixture::SetUp();
    // A full copy, because with_stress_doubles and one test below change entries of the shared
    // factory.
    saved_ = gwt_package_factory();
  }
  void TearDown() override {
    // The doubles' creators hold a pointer to this fixture, so they must be gone from the factory
    // before the fixture is.
    gwt_package_factory() = saved_;
    test::InputFixture::TearDown();
  }
  // Stress packages of the types given are made by a double that logs its creation.
  void with_stress_doubles(std::initializer_list<const char*> types) {
    for (const char* t : types) {
      // "CNC6" becomes "CNC", the form that default names such as CNC-1 are built from.
      const std::string ftype = std::string(t).substr(0, 3);
      gwt_package_factory()[t] = {
          true, [this, ftype](GwtModelType& m, const PackageSpec& s) {
            // Logged before anything else happens in the creator, so a package that is absent from
            // the log never got as far as its creator.
            created.push_back(s.ftype + " id " + std::to_string(s.ipakid) + " num " + std::to_string(s.ipaknum));
            m.nummodel_append_package(std::make_unique<GwtStressDouble>(s, m.name, ftype));
          }};
    }
  }
  // Writes the name file and a one-line file for every input name the tests use, so that no case
  // stops on a file that does not exist. An empty options text leaves the OPTIONS block out
  // altogether.
  void write_model(const std::string& packages, const std::string& options = "") {
    for (const char* f : {"tran.dis", "tran.disu", "tran.disv", "tran.ic", "tran.mst", "tran.adv", "a.dsp", "b.dsp",
                          "a.fmi", "b.fmi", "a.mvt", "b.mvt", "a.cnc", "b.cnc", "a.src", "a.lkt", "a.lst"})
      dir.write(f, "# input\n");
    std::string nam;
    if (!options.empty()) nam += "BEGIN OPTIONS\n" + options + "END OPTIONS\n";
    dir.write("tran.nam", nam + "BEGIN PACKAGES\n" + packages + "END PACKAGES\n");
  }
  // The new model's number is the current count plus one. The list counts from 1 and gwt_cr adds
  // at its end, so the last item is the model just made, which is what the cast relies on.
  GwtModelType& create() {
    gwt_cr("tran.nam", model_list().list_count() + 1, "TRAN");
    return static_cast<GwtModelType&>(*model_list().list_get_item(model_list().list_count()));
  }
  std::vector<std::string> model_listing(const std::string& file = "tran.lst") {
    // Lines still in a buffer would be missing from the file, so the listing of every model is
    // flushed before reading.
    for (int i = 1; i <= model_list().list_count(); ++i) unit_flush(*model_list().list_get_item(i)->iout);
    return test::split_lines(dir.read(file));
  }
  static std::vector<std::string> names(GwtModelType& m) {
    std::vector<std::string> out;
    // The stored package names are padded with blanks, which are cut off here for comparison.
    for (int i = 1; i <= m.bndlist.list_count(); ++i) out.push_back(rtrim(bnd_get_from_list(m.bndlist, i)->packName));
    return out;
  }

 private:
  GwtPackageFactory saved_;
};

// Compares three things: the codes of the table, the keys of the factory, and for each code
// whether it is a stress package and has a creator. API6 belongs to both sets.
TEST(GwtFactory, ListsEveryTypeOfThePackageTableOnce) {
  const std::set<std::string> stress = {"CNC6", "SRC6", "IST6", "LKT6", "SFT6", "MWT6", "UZT6", "API6"};
  const std::set<std::string> built = {"DIS6", "DISV6", "DISU6", "IC6",  "MST6", "ADV6", "DSP6",
                                       "SSM6", "OC6",   "FMI6",  "API6", "CNC6", "SRC6", "OBS6",
                                       "IST6", "LKT6",  "SFT6",  "MVT6", "MWT6", "UZT6"};
  GwtPackageFactory f;
  gwt_package_factory_fill(f);
  std::set<std::string> codes;
  // The table has blank slots between its groups and pads its codes to five characters, so blanks
  // are skipped and the rest trimmed.
  for (const auto& c : gwt_package_types())
    if (!is_blank(c)) codes.insert(rtrim(c));
  EXPECT_EQ(codes.size(), 20u);
  ASSERT_EQ(f.size(), codes.size());
  for (const auto& c : codes) {
    ASSERT_EQ(f.count(c), 1u) << c;
    EXPECT_EQ(f.at(c).stress, stress.count(c) == 1) << c;
    EXPECT_EQ(static_cast<bool>(f.at(c).create), built.count(c) == 1) << c;
  }
  // The positions matter because packages are created in table order. The stretch from CNC6 at
  // index 9 to API6 at index 20 has a blank slot on either side.
  EXPECT_EQ(gwt_package_types().size(), 100u);
  EXPECT_EQ(gwt_package_types()[8], "     ");
  EXPECT_EQ(gwt_package_types()[9], "CNC6 ");
  EXPECT_EQ(gwt_package_types()[20], "API6 ");
  EXPECT_EQ(gwt_package_types()[21], "     ");
}

TEST_F(GwtCreate, EveryPackageObjectExistsAndOnlyListedOnesHaveAUnit) {
  write_model(std::string(kRequired) + "  ADV6 tran.adv\n");
  GwtModelType& m = create();
  EXPECT_EQ(m.macronym, "GWT");
  EXPECT_EQ(m.filename, "tran.nam");
  EXPECT_EQ(*m.id, 1);
  ASSERT_NE(m.dis, nullptr);
  // FMI and OC are not in the name file, yet their objects must exist. A unit of 0 is what marks a
  // package as not listed.
  ASSERT_TRUE(m.ic && m.fmi && m.mst && m.adv && m.oc);
  EXPECT_GT(*m.inic, 0);
  EXPECT_GT(*m.inmst, 0);
  EXPECT_GT(*m.inadv, 0);
  EXPECT_EQ(*m.infmi, 0);
  EXPECT_EQ(*m.fmi->inunit, 0);
  EXPECT_EQ(*m.oc->inunit, 0);
  EXPECT_EQ(*m.adv->inunit, *m.inadv);
  // Both packages point to the one interface object that the model owns; a second one would leave
  // them with different flows.
  EXPECT_EQ(m.adv->fmi, m.fmi.get());
  EXPECT_EQ(m.mst->fmi, m.fmi.get());
  EXPECT_EQ(m.fmi->memoryPath, "TRAN/FMI");
  EXPECT_EQ(m.mst->memoryPath, "TRAN/MST");
  // The units are found by name under the model's memory path.
  for (const char* name : {"INIC", "INFMI", "INMVT", "INMST", "INADV", "INDSP", "INSSM", "INOC", "INOBS"}) {
    int* p = nullptr;
    mem_setptr(p, name, "TRAN");
    ASSERT_NE(p, nullptr) << name;
  }
  EXPECT_EQ(m.bndlist.list_count(), 0);
  const auto lst = model_listing();
  EXPECT_NE(std::find(lst.begin(), lst.end(), "                       GROUNDWATER TRANSPORT MODEL (GWT)"), lst.end());
}

TEST_F(GwtCreate, OptionsSetTheFlagsEveryPackageStartsFrom) {
  // The keyword in small letters and the words after it check that case is ignored and the rest of
  // the line is skipped.
  write_model(kRequired, "  print_flows and more words\n  PRINT_INPUT\n  SAVE_FLOWS\n");
  GwtModelType& m = create();
  EXPECT_EQ(*m.iprflow, 1);
  EXPECT_EQ(*m.iprpak, 1);
  // SAVE_FLOWS is stored as -1, not 1, and the packages take over the same value.
  EXPECT_EQ(*m.ipakcb, -1);
  EXPECT_EQ(*m.mst->ipakcb, -1);
  EXPECT_EQ(*m.adv->iprflow, 1);
  const auto lst = model_listing();
  for (const char* line : {" NAMEFILE OPTIONS:", "    PACKAGE FLOWS WILL BE PRINTED FOR ALL MODEL PACKAGES",
                           "    STRESS PACKAGE INPUT WILL BE PRINTED FOR ALL MODEL STRESS PACKAGES",
                           "    FLOWS WILL BE SAVED TO BUDGET FILE SPECIFIED IN OUTPUT CONTROL"}) {
    EXPECT_NE(std::find(lst.begin(), lst.end(), line), lst.end()) << line;
  }
}

TEST_F(GwtCreate, ListingFileOptionAloneWritesNoOptionsHeading) {
  write_model(kRequired, "  LIST a.lst\n");
  create();
  const auto lst = model_listing("a.lst");
  EXPECT_FALSE(lst.empty());
  EXPECT_EQ(std::find(lst.begin(), lst.end(), " NAMEFILE OPTIONS:"), lst.end());
}

// The message for a missing grid names DIS6 and DISU6 only, but DISV6 alone must satisfy that
// check too.
TEST_F(GwtCreate, OnlyDisvAsGridPassesTheChecks) {
  write_model("  DISV6 tran.disv\n  IC6 tran.ic\n  MST6 tran.mst\n");
  GwtModelType& m = create();
  EXPECT_NE(m.dis, nullptr);
  EXPECT_TRUE(errors().empty());
}

TEST_F(GwtCreate, StressPackagesComeInTableOrderNamedByTypeAndNumber) {
  with_stress_doubles({"CNC6", "SRC6"});
  // SRC6 comes first in the file and must still be created last.
  write_model(std::string(kRequired) + "  SRC6 a.src\n  CNC6 a.cnc\n  CNC6 b.cnc inflow\n");
  GwtModelType& m = create();
  // The id runs on across types, 1 to 3, while the number starts again with each type. Default
  // names use the latter, which gives SRC-1 and not SRC-3.
  EXPECT_EQ(created, (std::vector<std::string>{"CNC6 id 1 num 1", "CNC6 id 2 num 2", "SRC6 id 3 num 1"}));
  EXPECT_EQ(names(m), (std::vector<std::string>{"CNC-1", "INFLOW", "SRC-1"}));
}

TEST_F(GwtCreate, RepeatedPackageNameEndsTheRun) {
  with_stress_doubles({"CNC6", "SRC6"});
  // The given name cnc-1 is turned into capitals and then equals the default name of the CNC6
  // package, which was created earlier. The log shows that the clash is found before the SRC6
  // creator is called.
  write_model(std::string(kRequired) + "  SRC6 a.src cnc-1\n  CNC6 a.cnc\n");
  EXPECT_EQ(stop_status([&] { create(); }), 2);
  EXPECT_EQ(created, std::vector<std::string>{"CNC6 id 1 num 1"});
  EXPECT_EQ(errors(), std::vector<std::string>{"Cannot create package.  Package name  already exists: CNC-1"});
}

TEST_F(GwtCreate, DefaultNameTakenByAGivenNameStopsNamingTheNameFile) {
  with_stress_doubles({"CNC6", "SRC6"});
  // Here the clash comes from the default name: the second CNC6 package would be called CNC-2,
  // which the first one was given.
  write_model(std::string(kRequired) + "  CNC6 a.cnc cnc-2\n  CNC6 b.cnc\n");
  EXPECT_EQ(stop_status([&] { create(); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{"Cannot create package.  Package name  already exists: CNC-2"});
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("tran.nam")});
}

struct CreateError {
  const char* name;
  std::string packages;
  std::string options;
  std::vector<std::string> errors;
};

class GwtCreateError : public GwtCreate, public ::testing::WithParamInterface<CreateError> {};

TEST_P(GwtCreateError, EndsTheRun) {
  write_model(GetParam().packages, GetParam().options);
  EXPECT_EQ(stop_status([&] { create(); }), 2);
  // The whole list is compared, so an additional, missing or reordered message fails the case.
  EXPECT_EQ(errors(), GetParam().errors);
}

// Closes the list in the cases where the error is reported together with the name file. The cases
// two_fmi, two_mvt and newton end without it.
const char* const kReadError = "ERROR OCCURRED WHILE READING FILE: tran.nam";

// Missing packages are gathered before the stop, so nothing_required lists all three. Two
// different grid types count as duplicates, and the message names the later one: DISU6 after DIS6,
// DISV6 after DISU6.
INSTANTIATE_TEST_SUITE_P(
    Cases, GwtCreateError,
    ::testing::Values(
        CreateError{"no_ic",
                    "  DIS6 tran.dis\n  MST6 tran.mst\n",
                    "",
                    {" ERROR. INITIAL CONDITIONS (IC6) PACKAGE NOT SPECIFIED.",
                     " ERROR. REQUIRED PACKAGE(S) NOT SPECIFIED.", kReadError}},
        CreateError{"nothing_required",
                    "  ADV6 tran.adv\n",
                    "",
                    {" ERROR. INITIAL CONDITIONS (IC6) PACKAGE NOT SPECIFIED.",
                     " ERROR. DISCRETIZATION (DIS6 or DISU6) PACKAGE NOT SPECIFIED.",
                     " ERROR. MASS STORAGE AND TRANSFER (MST6) PACKAGE NOT SPECIFIED.",
                     " ERROR. REQUIRED PACKAGE(S) NOT SPECIFIED.", kReadError}},
        CreateError{"dis_and_disu",
                    std::string(kRequired) + "  DISU6 tran.disu\n",
                    "",
                    {" DUPLICATE ENTRIES FOR FTYPE DISU6 NOT ALLOWED FOR GWT MODEL.", kReadError}},
        CreateError{"disu_and_disv",
                    "  DISU6 tran.disu\n  DISV6 tran.disv\n  IC6 tran.ic\n  MST6 tran.mst\n",
                    "",
                    {" DUPLICATE ENTRIES FOR FTYPE DISV6 NOT ALLOWED FOR GWT MODEL.", kReadError}},
        CreateError{"two_dsp",
                    std::string(kRequired) + "  DSP6 a.dsp\n  DSP6 b.dsp\n",
                    "",
                    {" DUPLICATE ENTRIES FOR FTYPE DSP6 NOT ALLOWED FOR GWT MODEL.", kReadError}},
        CreateError{
            "two_fmi", std::string(kRequired) + "  FMI6 a.fmi\n  FMI6 b.fmi\n", "", {" Invalid package type: FMI6"}},
        CreateError{
            "two_mvt", std::string(kRequired) + "  MVT6 a.mvt\n  MVT6 b.mvt\n", "", {" Invalid package type: MVT6"}},
        CreateError{"newton",
                    kRequired,
                    "  NEWTON\n",
                    {"UNKNOWN GWT NAMEFILE (tran.nam) OPTION: NEWTON",
                     "KEYWORDS OF THE OPTIONS BLOCK: PRINT_INPUT, PRINT_FLOWS, SAVE_FLOWS."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GwtCreate, UnbuiltTypeNamesTheNameFile) {
  // A type of the table without a creator, whichever types are built.
  gwt_package_factory()["LKT6"] = {true, {}};
  write_model(std::string(kRequired) + "  LKT6 a.lkt\n");
  EXPECT_EQ(stop_status([&] { create(); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{"Package type not available in this version of the program: LKT6"});
  const auto ue = unit_errors();
  // Calling back() on an empty list is undefined, so the test has to stop here if there is none.
  ASSERT_FALSE(ue.empty());
  EXPECT_NE(ue.back().find("tran.nam"), std::string::npos) << ue.back();
}

}  // namespace
}  // namespace qv
