// GRIDDATA reading of the package base, through a structured grid.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "discretization/dis_fixture.hpp"
#include "simulation/numerical_package.hpp"

namespace qv {
namespace {

class PackageGriddata : public test::DisFixture {
 protected:
  void SetUp() override {
    DisFixture::SetUp();
    read_dis(test::dis_file(1, 1, 3, test::constant_griddata(1)));
    int *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    for (auto [p, n] : {std::pair{&a, "INEWTON"}, {&b, "IPRPAK"}, {&c, "IPRFLOW"}, {&d, "IPAKCB"}}) {
      mem_allocate(*p, n, "GWF");
      **p = 0;
    }
    pkg.npkg_set_names(1, "GWF", "NPF", "NPF");
    pkg.npkg_allocate_scalars();
    *pkg.iout = LST;
    pkg.dis = dis.get();
    mem_allocate(icelltype, 3, "ICELLTYPE", pkg.memoryPath);
    mem_allocate(k, 3, "K", pkg.memoryPath);
    mem_allocate(k33, 3, "K33", pkg.memoryPath);
  }
  // Reads the block text with the tags ICELLTYPE, K, K33; returns the found flags.
  std::array<bool, 3> read(const std::string& lines) {
    pkg.parser.parser_initialize(open_input("x.npf", "BEGIN GRIDDATA\n" + lines + "END GRIDDATA\n"), LST);
    bool isfound = false;
    int ierr = 0;
    pkg.parser.parser_get_block("GRIDDATA", isfound, ierr);
    std::array<bool, 3> found{false, false, false};
    pkg.npkg_read_griddata(tags, found);
    return found;
  }
  const std::array<std::string, 3> tags = {"               ICELLTYPE", "K", "K33"};
  NumericalPackageType pkg;
  Array1<int> icelltype;
  Array1<double> k, k33;
};

TEST_F(PackageGriddata, TagsInAnyOrderAndCase) {
  const auto found = read("  k\n    CONSTANT 5.0\n\tIcellType\n    INTERNAL\n      1 0 1\n");
  EXPECT_EQ(found, (std::array<bool, 3>{true, true, false}));
  EXPECT_EQ(values(k), (std::vector<double>{5.0, 5.0, 5.0}));
  EXPECT_EQ(values(icelltype), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(values(k33), (std::vector<double>{0.0, 0.0, 0.0}));
}

TEST_F(PackageGriddata, ALaterTagReplacesTheEarlierValues) {
  read("  K\n    CONSTANT 5.0\n  K33\n    CONSTANT 1.0\n  K\n    CONSTANT 7.0\n");
  EXPECT_EQ(values(k), (std::vector<double>{7.0, 7.0, 7.0}));
  EXPECT_EQ(values(k33), (std::vector<double>{1.0, 1.0, 1.0}));
}

TEST_F(PackageGriddata, VariableNamesMayDifferFromTheTags) {
  Array1<double> k22;
  mem_allocate(k22, 3, "K22", pkg.memoryPath);
  const std::array<std::string, 1> tag = {"K22OVERK"};
  const std::array<std::string, 1> var = {"K22"};
  pkg.parser.parser_initialize(open_input("y.npf", "BEGIN GRIDDATA\n  K22OVERK\n    CONSTANT 0.5\nEND GRIDDATA\n"),
                               LST);
  bool isfound = false;
  int ierr = 0;
  pkg.parser.parser_get_block("GRIDDATA", isfound, ierr);
  std::array<bool, 1> found{false};
  pkg.npkg_read_griddata(tag, found, std::span<const std::string>(var));
  EXPECT_TRUE(found[0]);
  EXPECT_EQ(values(k22), (std::vector<double>{0.5, 0.5, 0.5}));
}

TEST_F(PackageGriddata, AnotherPackagesTagStopsTheRun) {
  EXPECT_EQ(stop_status([&] { read("  K\n    CONSTANT 5.0\n  wetdry\n    CONSTANT 1.0\n"); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{"    ERROR. UNKNOWN GRIDDATA TAG: WETDRY"});
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("x.npf")});
}

}  // namespace
}  // namespace qv
