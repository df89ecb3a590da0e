/*
 * Exercises the water mover one line at a time: first the bare rate rule from a table of numbers,
 * then the reading of a text line, then the transfer between buffers. The fixture sets up the
 * buffers of two packages and views that point at them, so a parsed mover holds references
 * straight into the owners' arrays. A transfer therefore shows up in the provider's and the
 * receiver's own buffers. The last table covers lines that end the run, with the texts they store.
 */
#include "boundary/mvr.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "boundary/package_mover.hpp"
#include "utilities/input_fixture.hpp"

namespace qv {
namespace {

// ---- the four rules -------------------------------------------------------------------------

struct RuleCase {
  // Doubles as the generated test name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* label;
  // Codes as the parser sets them from the keyword: 3 for THRESHOLD, 4 for UPTO. The table also
  // uses 0, which matches no rule and moves nothing.
  int type;
  double value;
  double available;
  double total;
  double moved;
};

class MoverRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(MoverRule, MovesTheRateOfItsType) {
  const RuleCase& c = GetParam();
  MvrType m;
  m.mover_type = c.type;
  m.value = c.value;
  EXPECT_DOUBLE_EQ(m.mvr_qrcalc(c.available, c.total), c.moved) << c.label;
}

// Half of a total of 10 is 5, but with only 3 left FACTOR moves 3. EXCESS moves what lies above
// its value, 10 - 4 = 6. THRESHOLD is all or nothing: 3.9 against 4 moves 0, while exactly 4 moves
// the whole 4. UPTO moves the smaller of its value and what is available.
INSTANTIATE_TEST_SUITE_P(
    Table, MoverRule,
    ::testing::Values(
        // FACTOR takes a fraction of the total offer, never more than is left.
        RuleCase{"factor_left_short", 1, 0.5, 3.0, 10.0, 3.0}, RuleCase{"factor_of_total", 1, 0.5, 8.0, 10.0, 5.0},
        RuleCase{"factor_no_total", 1, 1.0, 4.0, 0.0, 0.0}, RuleCase{"factor_negative_total", 1, 1.0, 4.0, -2.0, 0.0},
        RuleCase{"excess_above", 2, 4.0, 10.0, 10.0, 6.0}, RuleCase{"excess_at", 2, 4.0, 4.0, 10.0, 0.0},
        RuleCase{"excess_negative_value", 2, -1.0, 5.0, 5.0, 6.0}, RuleCase{"threshold_below", 3, 4.0, 3.9, 10.0, 0.0},
        RuleCase{"threshold_at", 3, 4.0, 4.0, 10.0, 4.0}, RuleCase{"upto_short", 4, 4.0, 2.5, 10.0, 2.5},
        RuleCase{"upto_capped", 4, 4.0, 10.0, 10.0, 4.0}, RuleCase{"upto_negative_value", 4, -1.0, 5.0, 5.0, -1.0},
        RuleCase{"no_type", 0, 1.0, 5.0, 5.0, 0.0}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- reading a line ---------------------------------------------------------------------------

// Two packages with mover buffers, as the water mover sees them: GWF/DRN-1 with two providers
// and GWF/INJ-1 with two receivers (and one provider), each pointed at by a record of its own.
class MoverLine : public test::InputFixture {
 protected:
  PackageMoverType drn, inj;
  // Parallel to views: entry i of both describes the same package, and a name read from a line is
  // looked up here.
  std::vector<std::string> paths{"GWF/DRN-1", "GWF/INJ-1"};
  std::vector<PackageMoverType> views = std::vector<PackageMoverType>(2);
  int unit = 0;
  MvrType m;

  void SetUp() override {
    InputFixture::SetUp();
    drn.pakmvr_ar(2, 0, "GWF/DRN-1");
    inj.pakmvr_ar(1, 2, "GWF/INJ-1");
    // Must follow the pakmvr_ar calls, which register the arrays under these paths; the views then
    // share that storage.
    for (std::size_t i = 0; i < 2; ++i) pakmvr_set_pointer(views[i], paths[i]);
    // The mover lines are passed as strings. This file only supplies an open unit whose name the
    // read errors can report.
    unit = open_input("flow.mvr", "BEGIN PERIOD 1\nEND PERIOD\n");
  }
  // With a model name given, the line holds bare package names; an empty name means that the line
  // itself puts a model before each package.
  void set(std::string line, std::string_view mname = "GWF") {
    line += " ";
    m.mvr_set(line, unit, LST, mname, paths, views);
  }
};

TEST_F(MoverLine, ReadsAModelLineAndPointsAtBothBuffers) {
  set("drn-1 2 inj-1 1 upto 7.5");
  EXPECT_EQ(m.provider_path, "GWF/DRN-1");
  EXPECT_EQ(m.receiver_path, "GWF/INJ-1");
  EXPECT_EQ(m.provider_id, 2);
  EXPECT_EQ(m.receiver_id, 1);
  EXPECT_EQ(m.mover_type, 4);
  EXPECT_EQ(m.value, 7.5);
  // Addresses are compared, not values: the mover must refer to the owner's element itself, or its
  // draws would never reach the package.
  EXPECT_EQ(m.provider_offer_ref, &drn.qformvr(2));
  EXPECT_EQ(m.provider_total_ref, &drn.qtformvr(2));
  EXPECT_EQ(m.provider_taken_ref, &drn.qtomvr(2));
  EXPECT_EQ(m.receiver_given_ref, &inj.qfrommvr(1));
}

TEST_F(MoverLine, ExchangeLinesNameTheModelOfEachPackage) {
  set("GWF DRN-1 1 GWF INJ-1 2 THRESHOLD 2.0", "");
  EXPECT_EQ(m.provider_path, "GWF/DRN-1");
  EXPECT_EQ(m.receiver_path, "GWF/INJ-1");
  EXPECT_EQ(m.receiver_id, 2);
  EXPECT_EQ(m.mover_type, 3);
}

// Only an equal package together with an equal number is refused. INJ-1 has one provider and two
// receivers, so 1 to 2 is a valid pair.
TEST_F(MoverLine, SamePackageWithAnotherNumberIsAccepted) {
  set("INJ-1 1 INJ-1 2 FACTOR 1.0");
  EXPECT_EQ(m.provider_path, m.receiver_path);
  EXPECT_EQ(m.receiver_given_ref, &inj.qfrommvr(2));
}

// Two movers on one provider that offers 10 in all: the first has the first claim.
TEST_F(MoverLine, MoversSharingAProviderDrawInInputOrder) {
  for (const bool upto_first : {true, false}) {
    MvrType upto, factor;
    std::string l1 = "DRN-1 1 INJ-1 1 UPTO 7.0 ", l2 = "DRN-1 1 INJ-1 2 FACTOR 1.0 ";
    upto.mvr_set(l1, unit, LST, "GWF", paths, views);
    factor.mvr_set(l2, unit, LST, "GWF", paths, views);
    drn.pakmvr_fc();
    // The offer has to be in place before pakmvr_cf, which turns it into the total that FACTOR
    // works from. The buffers are reused by the second pass, so the amount taken must start from
    // zero again, or it would end at 20 and not 10.
    drn.pakmvr_accumulate_qformvr(1, 10.0);
    drn.pakmvr_cf();
    inj.pakmvr_cf();
    MvrType& first = upto_first ? upto : factor;
    MvrType& second = upto_first ? factor : upto;
    first.mvr_transfer_rate();
    second.mvr_transfer_rate();
    // With UPTO first, it takes 7 and leaves 3, so FACTOR wants 1.0 * 10 but gets 3. With FACTOR
    // first, it takes all 10 and UPTO gets nothing.
    EXPECT_EQ(upto.rate_provided, upto_first ? 7.0 : 0.0);
    EXPECT_EQ(factor.rate_provided, upto_first ? 3.0 : 10.0);
    EXPECT_EQ(second.rate_available, upto_first ? 3.0 : 0.0);
    EXPECT_EQ(drn.qtomvr(1), 10.0);
    EXPECT_EQ(drn.qformvr(1), 0.0);
    EXPECT_EQ(drn.qtformvr(1), 10.0);
    EXPECT_EQ(inj.qfrommvr(1), upto.rate_provided);
    EXPECT_EQ(inj.qfrommvr(2), factor.rate_provided);
  }
}

TEST_F(MoverLine, EchoAndFlowLine) {
  set("DRN-1 1 INJ-1 2 EXCESS 1.5");
  // The rates are set by hand, so no transfer is needed before printing; they agree with the rule,
  // 10 - 1.5 = 8.5.
  m.rate_available = 10.0;
  m.rate_provided = 8.5;
  m.mvr_echo(LST);
  m.mvr_writeflow(LST);
  const auto l = listing();
  ASSERT_GE(l.size(), 5u);
  const std::vector<std::string> tail(l.end() - 5, l.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "    FROM PACKAGE: GWF/DRN-1 FROM ID: 1", "    TO PACKAGE: GWF/INJ-1 TO ID: 2",
                      "    MOVER TYPE: EXCESS     1.50000    ", "",
                      " GWF/DRN-1 ID 1 AVAILABLE     10.0000     PROVIDED     8.50000     TO GWF/INJ-1 ID 2"}));
}

struct BadLine {
  const char* label;
  const char* line;
  // Left empty, it means that only the stop and the named file are checked, not the text.
  std::vector<std::string> errors;  // the stored errors, in order
};

class MoverLineErrors : public MoverLine, public ::testing::WithParamInterface<BadLine> {};

TEST_P(MoverLineErrors, EndTheRunNamingTheFile) {
  const BadLine& c = GetParam();
  EXPECT_EQ(stop_status([&] { set(c.line); }), 2) << c.label;
  const auto e = errors();
  // Only the last entries are compared. Taking the smaller size keeps the iterator in range, and a
  // store that is too short then fails the comparison.
  const auto tail = static_cast<std::ptrdiff_t>(std::min(e.size(), c.errors.size()));
  if (!c.errors.empty()) {
    EXPECT_EQ(std::vector<std::string>(e.end() - tail, e.end()), c.errors);
  }
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("flow.mvr")});
}

// A word in place of a number reads as -9 and so fails the range check like any other bad ID. Two
// unlisted packages are both reported before the run stops, followed by the list of known ones.
INSTANTIATE_TEST_SUITE_P(
    Table, MoverLineErrors,
    ::testing::Values(
        BadLine{"type", "DRN-1 1 INJ-1 1 MOST 1.0", {"INVALID MOVER TYPE: MOST"}},
        BadLine{
            "same", "INJ-1 1 INJ-1 1 FACTOR 1.0", {"PROVIDER AND RECEIVER ARE THE SAME: INJ-1 1 INJ-1 1 FACTOR 1.0"}},
        BadLine{"both_unlisted",
                "WEL-1 1 SFR-1 1 FACTOR 1.0",
                {"NO PACKAGE NAMED GWF/WEL-1 IN THE PACKAGES BLOCK OF THE MVR FILE.",
                 "NO PACKAGE NAMED GWF/SFR-1 IN THE PACKAGES BLOCK OF THE MVR FILE.",
                 "PACKAGES OF THE MVR PACKAGES BLOCK: GWF/DRN-1, GWF/INJ-1."}},
        BadLine{"provider_named",
                "DRN-1 first INJ-1 1 FACTOR 1.0",
                {"PROVIDER ID < 1 OR GREATER THAN PACKAGE SIZE", "    PROVIDER ID = -9; PACKAGE SIZE = 2"}},
        BadLine{"provider_high",
                "DRN-1 3 INJ-1 1 FACTOR 1.0",
                {"PROVIDER ID < 1 OR GREATER THAN PACKAGE SIZE", "    PROVIDER ID = 3; PACKAGE SIZE = 2"}},
        // A list package has providers only.
        BadLine{"receiver_list_package",
                "INJ-1 1 DRN-1 1 FACTOR 1.0",
                {"RECEIVER ID < 1 OR GREATER THAN PACKAGE SIZE", "    RECEIVER ID = 1; PACKAGE SIZE = 0"}},
        BadLine{"receiver_zero",
                "DRN-1 1 INJ-1 0 FACTOR 1.0",
                {"RECEIVER ID < 1 OR GREATER THAN PACKAGE SIZE", "    RECEIVER ID = 0; PACKAGE SIZE = 2"}},
        BadLine{"no_value",
                "DRN-1 1 INJ-1 1 FACTOR",
                {"Error in block PERIOD. Could not read variable of type DOUBLE PRECISION from the following line: "
                 "'DRN-1 1 INJ-1 1 FACTOR'."}},
        BadLine{"bad_value", "DRN-1 1 INJ-1 1 FACTOR half", {}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv
