/*
 * Checks that the initial-conditions package reads starting heads from GRIDDATA and copies them
 * into the model's head vector, and that faulty input stops the run with the expected messages.
 * The GwfIc fixture prepares a grid of three cells, and read_ic takes the package through creation
 * and reading. The error cases reuse that path, with one table entry for each faulty file.
 */
#include "flow/gwf_ic.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow/flow_fixture.hpp"

namespace qv {
namespace {

class GwfIc : public test::FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    register_model();
    make_grid(1, 1, 3, 10.0, 10.0, {0.0});
    // A value no test file supplies, so heads that were never copied would be noticed.
    make_heads(-99.0);
  }
  void TearDown() override {
    // The package is released before the base fixture is torn down, and only if the test created
    // one.
    if (ic) ic->ic_da();
    FlowFixture::TearDown();
  }
  // Creates the package on an IC6 file of that text and runs its allocate-and-read phase.
  void read_ic(const std::string& text) {
    ic_cr(ic, "GWF", open_input("model.ic", text), LST, dis.get());
    ic->ic_ar(x);
  }
  std::unique_ptr<GwfIcType> ic;
};

TEST_F(GwfIc, CopiesStartingHeadsIntoTheHeadVector) {
  read_ic("BEGIN GRIDDATA\n  strt\n    INTERNAL\n    1.5 2.5 3.5\nEND GRIDDATA\n");
  EXPECT_EQ(values(x), (std::vector<double>{1.5, 2.5, 3.5}));
  EXPECT_EQ(values(ic->strt), (std::vector<double>{1.5, 2.5, 3.5}));
  EXPECT_EQ(ic->memoryPath, "GWF/IC");
  const auto lst = listing_from(" IC -- INITIAL CONDITIONS PACKAGE, VERSION 8, 3/28/2015 INPUT READ FROM UNIT 1001");
  ASSERT_GE(lst.size(), 3u);
  EXPECT_EQ(lst[1], " PROCESSING GRIDDATA");
  EXPECT_EQ(lst.back(), " END PROCESSING GRIDDATA");
  // Without an OPTIONS block the listing must not mention options at all.
  for (const auto& l : listing()) EXPECT_EQ(l.find("IC OPTIONS"), std::string::npos) << l;
}

TEST_F(GwfIc, EmptyOptionsBlockAndRepeatedArray) {
  read_ic("BEGIN OPTIONS\nEND OPTIONS\nBEGIN GRIDDATA\n STRT\n CONSTANT 4.0\n STRT\n CONSTANT 7.0\nEND GRIDDATA\n");
  // The later STRT wins: 7 replaces 4, and repeating the array is no error.
  EXPECT_EQ(values(x), (std::vector<double>{7.0, 7.0, 7.0}));
  const auto lst = listing_from(" PROCESSING IC OPTIONS");
  ASSERT_GE(lst.size(), 2u);
  EXPECT_EQ(lst[1], " END OF IC OPTIONS");
}

struct IcError {
  const char* text;
  const char* error;
  const char* note = "";  // the line after the error that lists the keywords taken, when it has one
};

class GwfIcErrors : public GwfIc, public ::testing::WithParamInterface<IcError> {};

TEST_P(GwfIcErrors, StopTheRunNamingTheFile) {
  EXPECT_EQ(stop_status([&] { read_ic(GetParam().text); }), 2);
  const std::vector<std::string> e = errors();
  const bool noted = *GetParam().note != '\0';
  ASSERT_GE(e.size(), noted ? 2u : 1u);
  // The error is counted from the end: last without a note, second to last with one. Earlier
  // messages are not compared.
  EXPECT_EQ(e[e.size() - (noted ? 2 : 1)], GetParam().error);
  if (noted) {
    EXPECT_EQ(e.back(), GetParam().note);
  }
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.ic")});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GwfIcErrors,
    ::testing::Values(
        IcError{"BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\nBEGIN GRIDDATA\n STRT\n CONSTANT 1\nEND GRIDDATA\n",
                "    Unknown IC option: SAVE_FLOWS", "KEYWORDS OF THE OPTIONS BLOCK: none."},
        IcError{"BEGIN GRIDDATA\n STRT\n CONSTANT 1\n HEAD\n CONSTANT 1\nEND GRIDDATA\n",
                "    Unknown GRIDDATA tag: HEAD", "KEYWORDS OF THE GRIDDATA BLOCK: STRT."},
        IcError{"BEGIN OPTIONS\nEND OPTIONS\n", "Required GRIDDATA block not found."},
        // Without STRT the heads would be left undefined.
        IcError{"BEGIN GRIDDATA\nEND GRIDDATA\n", "Error in GRIDDATA block: STRT not found."}));

}  // namespace
}  // namespace qv
