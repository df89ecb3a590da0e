#include "simulation/numerical_package.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utilities/input_fixture.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv {
namespace {

class NumericalPackage : public test::InputFixture {
 protected:
  // The four model scalars every package copies, registered as a model registers them.
  void register_model(const std::string& model, int inewton, int iprpak, int iprflow, int ipakcb) {
    int *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    mem_allocate(a, "INEWTON", model);
    mem_allocate(b, "IPRPAK", model);
    mem_allocate(c, "IPRFLOW", model);
    mem_allocate(d, "IPAKCB", model);
    *a = inewton;
    *b = iprpak;
    *c = iprflow;
    *d = ipakcb;
  }
  NumericalPackageType pkg;
};

struct NameCase {
  int number;
  const char* given;
  const char* ftype;
  const char* name;
  const char* path;
};

class PackageNames : public NumericalPackage, public ::testing::WithParamInterface<NameCase> {};

TEST_P(PackageNames, DefaultNameIsTypeAndNumber) {
  const NameCase& c = GetParam();
  pkg.npkg_set_names(c.number, "GWF_1", c.given, c.ftype);
  EXPECT_EQ(rtrim(pkg.packName), c.name);
  EXPECT_EQ(pkg.memoryPath, c.path);
  EXPECT_EQ(pkg.memoryPathModel, "GWF_1");
  EXPECT_EQ(pkg.filtyp.size(), 5u);
  EXPECT_EQ(pkg.name_model, "GWF_1           ");
}

INSTANTIATE_TEST_SUITE_P(Cases, PackageNames,
                         ::testing::Values(NameCase{3, "", "GHB", "GHB-3", "GWF_1/GHB-3"},
                                           NameCase{12, "   ", "WEL", "WEL-12", "GWF_1/WEL-12"},
                                           NameCase{1, "RIVERS", "RIV", "RIVERS", "GWF_1/RIVERS"},
                                           NameCase{1, "NPF", "NPF", "NPF", "GWF_1/NPF"}));

TEST_F(NumericalPackage, NameWithABlankStopsTheRun) {
  EXPECT_EQ(stop_status([&] { pkg.npkg_set_names(1, "GWF_1", "PUMP WEST", "WEL"); }), 2);
  EXPECT_EQ(errors(),
            (std::vector<std::string>{"Package name contains spaces: PUMP WEST", "Remove spaces from name."}));
}

TEST_F(NumericalPackage, ScalarsStartFromTheModelsOptions) {
  register_model("GWF_1", 1, 1, 0, -1);
  pkg.npkg_set_names(2, "GWF_1", "", "WEL");
  pkg.npkg_allocate_scalars();
  EXPECT_EQ(*pkg.inewton, 1);
  EXPECT_EQ(*pkg.iprpak, 1);
  EXPECT_EQ(*pkg.iprflow, 0);
  EXPECT_EQ(*pkg.ipakcb, -1);
  EXPECT_EQ(*pkg.id + *pkg.inunit + *pkg.iout + *pkg.iasym + *pkg.ionper + *pkg.lastonper, 0);
  // Others find the scalars by name under the package's path.
  int* ipakcb = nullptr;
  mem_setptr(ipakcb, "IPAKCB", "GWF_1/WEL-2");
  EXPECT_EQ(ipakcb, pkg.ipakcb);
  pkg.npkg_da();
  EXPECT_EQ(pkg.inewton, nullptr);
}

TEST_F(NumericalPackage, ModelWithoutItsScalarsStopsTheRun) {
  pkg.npkg_set_names(1, "GWF_1", "", "WEL");
  EXPECT_EQ(stop_status([&] { pkg.npkg_allocate_scalars(); }), 2);
}

struct PeriodCase {
  const char* name;
  std::vector<int> periods;
  int accepted;  // blocks read before the run stops (all when it does not)
};

class PeriodNumbers : public NumericalPackage, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(PeriodNumbers, MustIncrease) {
  const PeriodCase& c = GetParam();
  std::string text;
  for (int p : c.periods) text += "BEGIN PERIOD " + itoa(p) + "\nEND PERIOD\n";
  register_model("GWF_1", 0, 0, 0, 0);
  pkg.npkg_set_names(1, "GWF_1", "", "WEL");
  pkg.npkg_allocate_scalars();
  pkg.parser.parser_initialize(open_input("w.wel", text), 0);
  int read = 0;
  const int status = stop_status([&] {
    for (std::size_t i = 0; i < c.periods.size(); ++i) {
      bool found = false;
      int ierr = 0;
      pkg.parser.parser_get_block("PERIOD", found, ierr, true, false);
      ASSERT_TRUE(found);
      pkg.npkg_read_check_ionper();
      ++read;
      bool end = false;
      pkg.parser.parser_get_next_line(end);
      ASSERT_TRUE(end);
    }
  });
  EXPECT_EQ(read, c.accepted);
  EXPECT_EQ(status, c.accepted == static_cast<int>(c.periods.size()) ? -1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, PeriodNumbers,
                         ::testing::Values(PeriodCase{"increasing", {1, 3, 4}, 3},
                                           PeriodCase{"first_above_one", {5}, 1}, PeriodCase{"repeated", {1, 3, 3}, 2},
                                           PeriodCase{"decreasing", {2, 1}, 1}, PeriodCase{"first_zero", {0}, 0},
                                           PeriodCase{"first_negative", {-1}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NumericalPackage, NonIncreasingPeriodNamesBothNumbersAndTheFile) {
  register_model("GWF_1", 0, 0, 0, 0);
  pkg.npkg_set_names(1, "GWF_1", "", "WEL");
  pkg.npkg_allocate_scalars();
  pkg.parser.parser_initialize(open_input("w.wel", "BEGIN PERIOD 4\nEND PERIOD\nBEGIN PERIOD 2\nEND PERIOD\n"), 0);
  bool found = false;
  int ierr = 0;
  pkg.parser.parser_get_block("PERIOD", found, ierr, true, false);
  pkg.npkg_read_check_ionper();
  bool end = false;
  pkg.parser.parser_get_next_line(end);
  ASSERT_TRUE(end);
  pkg.parser.parser_get_block("PERIOD", found, ierr, true, false);
  EXPECT_EQ(stop_status([&] { pkg.npkg_read_check_ionper(); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"ERROR IN STRESS PERIOD 0", "PERIOD NUMBERS NOT INCREASING.  FOUND 2",
                                                "BUT LAST PERIOD BLOCK WAS ASSIGNED 4"}));
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("w.wel")});
}

}  // namespace
}  // namespace qv
