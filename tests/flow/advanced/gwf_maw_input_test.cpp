/*
 * Checks how the multi-aquifer well package turns its input text into stored values, and which
 * error ends the run when the text is wrong. Small helpers assemble the blocks for one or two
 * wells, and make_maw reads them on a grid of two cells. Valid input is checked through the
 * package's arrays, the warnings and the listing. Invalid input comes from the bad_inputs table,
 * where a flag tells whether the run stops while the package is made or when period 1 starts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "flow/advanced/maw_fixture.hpp"
#include "utilities/sim_messages.hpp"

namespace qv {
namespace {

using test::bnd_period;
using test::maw_block;
using test::maw_dims;

// Well 1, radius 0.1, bottom 0, starting head 5, with the given equation and connection lines.
std::string one_well(const std::string& eqn, int nconn, const std::string& conns, const std::string& options = "") {
  // nconn is written independently of the connection lines, so a case can promise two connections
  // and give one to provoke the missing-connection error.
  return (options.empty() ? "" : maw_block("OPTIONS", options)) + maw_dims(1) +
         maw_block("PACKAGEDATA", "  1 0.1 0.0 5.0 " + eqn + " " + std::to_string(nconn) + "\n") +
         maw_block("CONNECTIONDATA", conns);
}

class MawInput : public test::MawFixture {
 protected:
  void SetUp() override {
    MawFixture::SetUp();
    maw_grid(2);
  }
};

TEST_F(MawInput, ThiemConductanceOfAConfinedCell) {
  make_maw(one_well("THIEM", 1, "  1 1 1 1 1 8.0 2.0 0.0 0.0\n"));
  // The effective radius is sqrt(dx dy / (8 pi)): for a cell 100 by 100 this is sqrt(10000 /
  // 25.133) = 19.947.
  const double reff = std::sqrt(100.0 * 100.0 / (8.0 * 3.141592653589793));
  EXPECT_NEAR(reff, 19.9471, 1e-4);
  // Thiem conductance is 2 pi K b / ln(reff / r), with conductivity 10 and thickness 10: 628.32 /
  // ln(199.47) = 628.32 / 5.2957 = 118.648.
  EXPECT_NEAR(maw().satcond(1), 6.283185307179586 * 10.0 * 10.0 / std::log(reff / 0.1), 1e-9);
  EXPECT_NEAR(maw().satcond(1), 118.648, 1e-3);
  // A THIEM screen is the cell's thickness, whatever the line says.
  EXPECT_EQ(maw().topscrn(1), 10.0);
  EXPECT_EQ(maw().botscrn(1), 0.0);
  EXPECT_EQ(*maw().npakeq, 1);
  EXPECT_EQ(*maw().maxbound, 1);
  EXPECT_EQ(maw().head(1), 5.0);
  EXPECT_EQ(maw().well_ibound(1), 1);
  EXPECT_EQ(*maw().ioffset, 0);
  // The well heads are not a separate array: they lie in the model's solution vector right after
  // the two cell heads, so a head written by the solver is the package's head at once.
  EXPECT_EQ(maw().head.data(), x_.data() + 2);
  EXPECT_EQ(*maw().listlabel, "MAW NO.  LAYER    ROW    COL     STRESS RATE");
}

// One CONDEQN word as written in PACKAGEDATA and the number the package must store for it.
struct CondeqnWord {
  const char* word;
  int code;  // IEQN
};

class MawCondeqn : public test::MawFixture, public ::testing::WithParamInterface<CondeqnWord> {};

// Each CONDEQN keyword keeps its code; THEIM is read as THIEM.
TEST_P(MawCondeqn, WordKeepsItsCode) {
  const CondeqnWord& c = GetParam();
  maw_grid(2);
  // The same connection line serves all the words, so it has to pass the strictest check: for SKIN
  // the radius 0.5 must exceed the well radius 0.1 and the skin conductivity 1 must stay below the
  // aquifer's 10.
  make_maw(one_well(c.word, 1, "  1 1 1 1 1 8.0 2.0 1.0 0.5\n"));
  EXPECT_TRUE(errors().empty()) << ::testing::PrintToString(errors());
  EXPECT_EQ(maw().ieqn(1), c.code);
}

INSTANTIATE_TEST_SUITE_P(Words, MawCondeqn,
                         ::testing::Values(CondeqnWord{"SPECIFIED", 0}, CondeqnWord{"THIEM", 1},
                                           CondeqnWord{"THEIM", 1}, CondeqnWord{"skin", 2},
                                           CondeqnWord{"CUMULATIVE", 3}, CondeqnWord{"MEAN", 4}));

TEST_F(MawInput, MeanWellKeepsItsScreenAndResetsOnlyWhatLeavesTheCell) {
  // Screen 1 from 8 to 2 lies inside the cell and is kept. Screen 2 from 12 to 1 starts above the
  // cell top of 10, so its top becomes 10 while its bottom of 1 stays. For connection 1 the
  // conductance is 0.3 * 2 pi * 1 * 6 / 0.4 = 28.27.
  make_maw(one_well("MEAN", 2, "  1 1 1 1 1 8.0 2.0 1.0 0.5\n  1 2 1 1 2 12.0 1.0 1.0 0.5\n"));
  EXPECT_EQ(maw().topscrn(1), 8.0);
  EXPECT_EQ(maw().botscrn(1), 2.0);
  EXPECT_EQ(maw().topscrn(2), 10.0);
  EXPECT_EQ(maw().botscrn(2), 1.0);
  // (r + rs) / 2 * 2 pi * hk * b / (rs - r)
  EXPECT_NEAR(maw().satcond(1), 0.3 * 6.283185307179586 * 6.0 / 0.4, 1e-12);
  // The one warning belongs to the screen top that was moved from 12 to 10.
  EXPECT_EQ(sim_count_warnings(), 1);
}

TEST_F(MawInput, WellBottomIsLoweredToTheCellBottomOfAThiemWell) {
  // The well bottom is given as 4, but a THIEM screen reaches down to the cell bottom at 0, so the
  // well bottom has to follow it, with a warning.
  make_maw(maw_dims(1) + maw_block("PACKAGEDATA", "  1 0.1 4.0 5.0 THIEM 1\n") +
           maw_block("CONNECTIONDATA", "  1 1 1 1 1 0 0 0 0\n"));
  EXPECT_EQ(maw().bot(1), 0.0);
  EXPECT_EQ(sim_count_warnings(), 1);
}

TEST_F(MawInput, NamesAreNumberedUnlessBoundnamesGiveThem) {
  make_maw(maw_block("OPTIONS", "  BOUNDNAMES\n") + maw_dims(2) +
           maw_block("PACKAGEDATA", "  1 0.1 0.0 5.0 SPECIFIED 1 east\n  2 0.1 0.0 5.0 SPECIFIED 1\n") +
           maw_block("CONNECTIONDATA", "  1 1 1 1 1 0 0 2.5 0\n  2 1 1 1 2 0 0 0 0\n"));
  EXPECT_EQ(maw().cmawname[0], "EAST");
  // A well without a name gets MAWWELL and its number padded with zeros to nine digits, 16
  // characters in all.
  EXPECT_EQ(maw().cmawname[1], "MAWWELL000000002");
  EXPECT_EQ(maw().boundname(1), "EAST");
  EXPECT_EQ(maw().satcond(1), 2.5);
  EXPECT_EQ(maw().satcond(2), 0.0);
  // iaconn holds the first connection of each well plus one closing entry: with one connection per
  // well it reads 1, 2, 3, and the last entry is the number of connections plus one.
  EXPECT_EQ(maw().iaconn(3), 3);
  EXPECT_EQ(maw().imap(2), 2);
}

TEST_F(MawInput, OptionsAreEchoed) {
  make_maw(one_well("SPECIFIED", 1, "  1 1 1 1 1 0 0 1 0\n",
                    "  SHUTDOWN_THETA 0.5\n  NO_WELL_STORAGE\n  FLOW_CORRECTION\n  PRINT_HEAD\n"));
  EXPECT_EQ(*maw().theta, 0.5);
  // SHUTDOWN_KAPPA is not given, so kappa keeps its default while theta takes the value from the
  // options.
  EXPECT_EQ(*maw().kappa, 1.0e-4);
  EXPECT_EQ(*maw().imawissopt, 1);
  EXPECT_TRUE(*maw().correct_flow);
  EXPECT_TRUE(listing_has("    SHUTDOWN THETA VALUE (  0.5000000    ) SPECIFIED."));
  EXPECT_TRUE(listing_has("    MAW heads will be printed to listing file."));
  EXPECT_TRUE(listing_has("    WELL STORAGE WILL NOT BE SIMULATED."));
}

std::string two_wells(const std::string& periods) {
  return maw_dims(2) + maw_block("PACKAGEDATA", "  1 0.1 0.0 5.0 SPECIFIED 1\n  2 0.1 0.0 5.0 SPECIFIED 1\n") +
         maw_block("CONNECTIONDATA", "  1 1 1 1 1 0 0 1 0\n  2 1 1 1 2 0 0 2 0\n") + periods;
}

struct BadInput {
  const char* what;
  std::string text;
  // Need not be the whole error text; some cases end in the middle of a sentence.
  const char* message;
  int count = 1;           // times the message is stored
  bool in_period = false;  // stops at the start of period 1 instead of while the package is made
  double width = 100.0;    // cell width of the grid
};

std::vector<BadInput> bad_inputs() {
  // A cell of area 8 pi r^2 makes the effective radius the well radius.
  char r8pi[32];
  // Written with 17 significant digits so that the radius reads back as the same double. On a cell
  // of width 1 it is sqrt(1 / (8 pi)) = 0.19947, equal to the effective radius, so the logarithm
  // in the Thiem formula is zero. std::to_string would keep six decimals and miss this case.
  std::snprintf(r8pi, sizeof r8pi, "%.17g", std::sqrt(1.0 / 25.132741228718345));
  // The last three values of a case are count, in_period and width, left at their defaults where
  // the case does not need them. Two THIEM connections to one cell store the message twice. In the
  // skin case, conductivity 100 against the aquifer's 10 gives the reported contrast of 0.1.
  return {
      {"THIEM cell of area 8 pi r2",
       maw_dims(1) + maw_block("PACKAGEDATA", "  1 " + std::string(r8pi) + " 0.0 5.0 THIEM 1\n") +
           maw_block("CONNECTIONDATA", "  1 1 1 1 1 0 0 0 0\n"),
       "Invalid calculated negative conductance (-3E+30) for maw well 1 connection 1. this happens", 1, false, 1.0},
      {"two THIEM connections to one cell", one_well("THIEM", 2, "  1 1 1 1 1 0 0 0 0\n  1 2 1 1 1 0 0 0 0\n"),
       "Only one connection can be specified for maw well 1 connection", 2},
      {"starting head below the bottom",
       maw_dims(1) + maw_block("PACKAGEDATA", "  1 0.1 3.0 2.0 SPECIFIED 1\n") +
           maw_block("CONNECTIONDATA", "  1 1 1 1 1 0 0 1 0\n"),
       "STRT  for MAW well 1 well head (2) must be greater than or equal to the               BOTTOM_ELEVATION (3)."},
      {"DIMENSIONS without NMAWWELLS", maw_block("DIMENSIONS", ""),
       "NMAWWELLS was not specified or was specified incorrectly."},
      {"unknown dimension", maw_block("DIMENSIONS", "  NMAWWELLS 1\n  MAXBOUND 10\n"),
       "Unknown              MAW dimension: MAXBOUND."},
      {"no DIMENSIONS block", maw_block("OPTIONS", ""), "Required dimensions block not found."},
      {"unknown condeqn", one_well("CONDUCTANCE", 1, "  1 1 1 1 1 0 0 1 0\n"),
       "CONDEQN for well 1 must be 'SPECIFIED', 'THIEM', 'SKIN', 'CUMULATIVE', or 'MEAN'."},
      {"a well listed twice",
       maw_dims(1) + maw_block("PACKAGEDATA", "  1 0.1 0.0 5.0 SPECIFIED 1\n  1 0.1 0.0 5.0 SPECIFIED 1\n"),
       "Data for maw well 1 specified 2 times."},
      {"a connection never given", one_well("SPECIFIED", 2, "  1 1 1 1 1 0 0 1 0\n"),
       "No data specified for maw well 1 connection 2."},
      {"a skin radius equal to the radius", one_well("SKIN", 1, "  1 1 1 1 1 0 0 1 0.1\n"),
       "Screen radius for maw well 1 connection 1 (0.1) is less than or equal to the well radius (0.1)."},
      {"a negative SPECIFIED conductance", one_well("SPECIFIED", 1, "  1 1 1 1 1 0 0 -1 0\n"),
       "HK_SKIN  for MAW well 1 skin hyraulic conductivity must be greater than or equal to zero"},
      {"a skin more permeable than the aquifer", one_well("SKIN", 1, "  1 1 1 1 1 0 0 100 0.5\n"),
       "Invalid calculated transmissivity contrast (0.1) for maw well 1 connection 1. This happens"},
      {"a connection number out of range", one_well("SPECIFIED", 1, "  1 2 1 1 1 0 0 1 0\n"),
       "JCONN for well  1 must be greater than 1 and less than or equal to 1."},
      {"HEAD_LIMIT off", two_wells(bnd_period(1, "  1 HEAD_LIMIT off\n")), "Could not read HEAD_LIMIT value. off", 1,
       true},
      {"well 0 in a period", two_wells(bnd_period(1, "  0 RATE 1.0\n")),
       "IMAW must be greater than 0 and less than or equal to  2.", 1, true},
      {"negative scaling length", two_wells(bnd_period(1, "  1 RATE_SCALING 1.0 -1.0\n")),
       "RATE_SCALING  for MAW well 1 must be greater than or equal to 0.", 1, true},
      {"well head below the bottom", two_wells(bnd_period(1, "  1 WELL_HEAD -1.0\n")),
       "WELL HEAD  for MAW well 1 well head (-1) must be >= BOTTOM_ELEVATION (0).", 1, true},
      {"unknown status", two_wells(bnd_period(1, "  1 STATUS OPEN\n")),
       "Unknown              MAW maw status keyword: 'OPEN'.", 1, true},
      {"unknown keyword", two_wells(bnd_period(1, "  1 PUMP 1.0\n")),
       "Unknown              MAW maw data keyword: 'PUMP'.", 1, true},
      // The attribute checks stop the run before the period is solved with invalid settings.
      {"shut-off limits reversed", two_wells(bnd_period(1, "  1 SHUT_OFF 0.5 0.2\n")),
       "SHUT_OFF  for MAW well 1 shutoffmax must be greater than shutoffmin.", 1, true},
  };
}

class MawBadInput : public test::MawFixture, public ::testing::WithParamInterface<BadInput> {};

TEST_P(MawBadInput, StopsTheRunWithItsMessage) {
  const BadInput& c = GetParam();
  maw_grid(2, c.width);
  if (c.in_period) {
    // The package must be made without a stop first, so that the status checked next can come from
    // the period alone.
    make_maw(c.text);
    EXPECT_EQ(stop_status([&] { period(1); }), 2);
  } else {
    EXPECT_EQ(make_fails(c.text), 2);
  }
  // Counts the matches instead of looking for one, so a message stored more often than expected
  // fails as well.
  EXPECT_EQ(count_errors(c.message), c.count) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, MawBadInput, ::testing::ValuesIn(bad_inputs()));

// Runs over three periods, so a setting can be followed into a period that has no block of its
// own.
class MawPeriod : public MawInput {
 protected:
  void SetUp() override {
    MawInput::SetUp();
    *tdis().NPER = 3;
  }
};

TEST_F(MawPeriod, SettingsFillTheListAndHoldUntilChanged) {
  make_maw(two_wells(bnd_period(2,
                                "  1 RATE -3.5\n  2 STATUS INACTIVE\n  1 RATE_SCALING 1.0 2.0\n"
                                "  1 HEAD_LIMIT 3.0\n  1 SHUT_OFF 0.1 0.2\n  2 WELL_HEAD 7.0\n")));
  // The first block is for period 2, so period 1 runs on the initial values: rate 0 and the
  // conductance from CONNECTIONDATA in row 2 of bound.
  period(1);
  EXPECT_TRUE(listing_has(" REUSING MAWS FROM LAST STRESS PERIOD"));
  EXPECT_EQ(maw().bound(4, 1), 0.0);
  EXPECT_EQ(maw().bound(2, 2), 2.0);
  EXPECT_EQ(maw().nodelist(2), 2);
  period(2);
  EXPECT_EQ(maw().bound(4, 1), -3.5);
  // Well 2 has no RATE line, so its rate stays 0; its lines change its status and its head.
  EXPECT_EQ(maw().bound(4, 2), 0.0);
  EXPECT_EQ(maw().well_ibound(2), 0);
  // WELL_HEAD is written both to the solution vector and to row 1 of bound.
  EXPECT_EQ(maw().head(2), 7.0);
  EXPECT_EQ(maw().bound(1, 2), 7.0);
  // RATE_SCALING gives two values, the pump elevation 1 and then the length 2 over which the rate
  // is scaled.
  EXPECT_EQ(maw().pumpelev(1), 1.0);
  EXPECT_EQ(maw().reduction_length(1), 2.0);
  EXPECT_EQ(maw().shutofflevel(1), 3.0);
  EXPECT_EQ(maw().shutoffmax(1), 0.2);
  // Period 3 has no block, so the settings of period 2 stay in force.
  period(3);
  EXPECT_EQ(maw().bound(4, 1), -3.5);
}

// The word is matched in capitals; bad_inputs holds the lower-case form, which is an error.
TEST_F(MawPeriod, HeadLimitOffInCapitalsTurnsTheLimitOff) {
  make_maw(two_wells(bnd_period(1, "  1 HEAD_LIMIT 2.0\n") + bnd_period(2, "  1 HEAD_LIMIT OFF\n")));
  period(1);
  EXPECT_EQ(maw().shutofflevel(1), 2.0);
  period(2);
  // A limit that is turned off is stored as 1e20, in place of the earlier 2.0.
  EXPECT_EQ(maw().shutofflevel(1), 1.0e20);
}

}  // namespace
}  // namespace qv
