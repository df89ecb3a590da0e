/*
 * Reads starting concentrations from an initial conditions file and checks the array that the
 * model would start from. The fixture class makes a row of three cells, opens the text as tran.ic,
 * creates the package and lets ic_ar fill the array. Bad input ends the run inside that same call,
 * so the error cases wrap it in stop_status.
 */
#include "transport/gwt_ic.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transport/package_fixture.hpp"

namespace qv::gwt_test {
namespace {

class GwtIc : public GwtPackageFixture {
 protected:
  std::unique_ptr<GwtIcType> ic;
  std::vector<double> x_store;
  // A view into x_store, which owns the values; resizing the store calls for a new reset.
  Array1<double> x;
  void read(const std::string& text) {
    make_grid(Row{3});
    // The fill of -7 is no expected result, so a cell that ic_ar fails to write shows up.
    x_store.assign(3, -7.0);
    x.reset(x_store.data(), 3);
    const int u = open_input("tran.ic", text);
    gwt_ic_cr(ic, "TRAN", u, LST, grid.get());
    ic->ic_ar(x);
  }
};

TEST_F(GwtIc, StartingConcentrationsGoIntoTheModel) {
  // The tag is in lower case here and in upper case below; both are accepted.
  read("BEGIN GRIDDATA\n  strt\n    CONSTANT 0.5\nEND GRIDDATA\n");
  EXPECT_EQ(x_store, (std::vector<double>{0.5, 0.5, 0.5}));
  EXPECT_EQ(ic->memoryPath, "TRAN/IC");
  const auto lst = listing();
  EXPECT_NE(std::find(lst.begin(), lst.end(), " PROCESSING GRIDDATA"), lst.end());
  EXPECT_NE(std::find(lst.begin(), lst.end(), " END PROCESSING GRIDDATA"), lst.end());
}

TEST_F(GwtIc, TheLastStrtWins) {
  read(
      "BEGIN OPTIONS\nEND OPTIONS\nBEGIN GRIDDATA\n  STRT\n    CONSTANT 1.0\n  STRT\n    INTERNAL\n    1 2 3\n"
      "END GRIDDATA\n");
  // The second array replaces the first in all cells, leaving nothing of the constant 1.
  EXPECT_EQ(x_store, (std::vector<double>{1.0, 2.0, 3.0}));
}

TEST_F(GwtIc, WithoutStrtEveryCellStartsFromZero) {
  read("BEGIN GRIDDATA\nEND GRIDDATA\n");
  // Zeros instead of -7 show that ic_ar writes the array even when no STRT was read.
  EXPECT_EQ(x_store, (std::vector<double>{0.0, 0.0, 0.0}));
}

struct IcError {
  const char* name;
  std::string text;
  std::vector<std::string> errors;
};

class GwtIcError : public GwtIc, public ::testing::WithParamInterface<IcError> {};

TEST_P(GwtIcError, EndsNamingTheFile) {
  EXPECT_EQ(stop_status([&] { read(GetParam().text); }), 2);
  // The whole list is compared, so an extra message fails the case too.
  EXPECT_EQ(errors(), GetParam().errors);
  EXPECT_EQ(unit_errors().back(), read_error_of("tran.ic"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GwtIcError,
    ::testing::Values(
        IcError{"no_griddata", "BEGIN OPTIONS\nEND OPTIONS\n", {"ERROR.  REQUIRED GRIDDATA BLOCK NOT FOUND."}},
        IcError{"head_tag",
                "BEGIN GRIDDATA\n  HEAD\n    CONSTANT 1.0\nEND GRIDDATA\n",
                {"    ERROR. UNKNOWN GRIDDATA TAG: HEAD", "KEYWORDS OF THE GRIDDATA BLOCK: STRT."}},
        IcError{"option",
                "BEGIN OPTIONS\n  STRT\nEND OPTIONS\n",
                {"    Unknown IC option: STRT", "KEYWORDS OF THE OPTIONS BLOCK: none."}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv::gwt_test
