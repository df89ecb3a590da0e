/*
 * Tests the streamflow routing package from input text to matrix terms. Most tests build a grid,
 * write the package input through make_sfr or a helper on top of it, then run period, step and
 * fill in that order, because each phase works on what the one before has set; tests of a single
 * formula call the package's routine directly after construction. All share the fixture's state:
 * heads in x_, cell activity in ibound_, the package, and the collected errors and listing. Nearly
 * all expected numbers follow from one reach geometry, which gives a streambed bottom of 4 and a
 * conductance of 1.
 */
#include "flow/advanced/gwf_sfr.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "flow/advanced/sfr_fixture.hpp"

namespace qv {
namespace {

using test::bnd_period;
using test::sfr_block;

// One reach line: cell id (or NONE), geometry of the reach used throughout (length 100, width 10,
// slope 1e-4, streambed top 5, thickness 1, conductivity 1e-3, roughness 0.03), connections,
// upstream fraction and diversions.
std::string reach(int rno, const std::string& cell, int ncon, double ustrf = 1.0, int ndv = 0,
                  const std::string& extra = "") {
  // std::to_string writes a double with six decimals, so a fraction such as 0.25 reaches the
  // parser as 0.250000. The extra text goes behind the diversion count, where a reach name is
  // read, and must bring its own leading blank.
  return std::to_string(rno) + " " + cell + " 100.0 10.0 1.0e-4 5.0 1.0 1.0e-3 0.03 " + std::to_string(ncon) + " " +
         std::to_string(ustrf) + " " + std::to_string(ndv) + extra + "\n";
}

// With width 10, slope 1e-4 and roughness 0.03 the flow is 10 x d^(5/3) x 0.01 / 0.03, which at d
// = 1 is 10/3.
const std::string kInflow = "3.3333333333333335";  // 10/3: depth 1 by Manning's equation

class SfrTest : public test::SfrFixture {
 protected:
  // Reaches 1..n in a chain without cells: i lists i-1 upstream and i+1 downstream.
  void make_chain(int n, const std::string& options = "", const std::string& rest = "") {
    std::string pd, cd;
    for (int i = 1; i <= n; ++i) {
      // The end reaches have one neighbour and the inner ones two; a chain of one has none. The
      // count must agree with the numbers written to the connection line below.
      const int ncon = (i > 1 ? 1 : 0) + (i < n ? 1 : 0);
      pd += reach(i, "NONE", ncon);
      cd += std::to_string(i) + (i > 1 ? " " + std::to_string(i - 1) : "") +
            (i < n ? " -" + std::to_string(i + 1) : "") + "\n";
    }
    make_sfr(options, n, pd, cd, rest);
  }
  // Reads one row of a compressed sparse array. Reaches and positions count from 1, and the row of
  // n ends just before the row of n + 1 starts, so ia needs an entry past the last reach.
  std::vector<int> row(const Array1<int>& a, int n) {
    std::vector<int> v;
    for (int j = sfr().ia(n); j < sfr().ia(n + 1); ++j) v.push_back(a(j));
    return v;
  }
};

// ---- static input ---------------------------------------------------------------------------

TEST_F(SfrTest, ConnectionRowsAreSortedWithTheirDirections) {
  grid(3);
  // Reach 3 lists its neighbours as "-4 2" on purpose: the stored row has the reach itself first
  // and the neighbours in ascending order, and each direction has to move along with its
  // neighbour.
  make_sfr("", 4, reach(1, "NONE", 1) + reach(2, "NONE", 2) + reach(3, "NONE", 2) + reach(4, "NONE", 1),
           "1 -2\n2 1 -3\n3 -4 2\n4 3\n");
  EXPECT_EQ(row(sfr().ja, 3), (std::vector<int>{3, 2, 4}));
  EXPECT_EQ(row(sfr().idir, 3), (std::vector<int>{0, 1, -1}));
  EXPECT_EQ(row(sfr().ja, 1), (std::vector<int>{1, 2}));
  // Direction 0 marks the reach itself, 1 an upstream and -1 a downstream neighbour.
  EXPECT_EQ(row(sfr().idir, 1), (std::vector<int>{0, -1}));
  // Each of the three links is counted from both of its ends, and the reach's own entries are not
  // counted: 3 x 2 = 6.
  EXPECT_EQ(*sfr().nconn, 6);
  // Cell id NONE: no cell, counted, no error.
  EXPECT_LE(sfr().igwfnode(2), 0);
  EXPECT_LE(sfr().nodelist(2), 0);
  EXPECT_EQ(*sfr().ianynone, 4);
  EXPECT_TRUE(errors().empty());
}

// Only reach 3 brings a name, which is stored in upper case and doubles as its boundname. The
// others get "Reach" and their number padded to ten digits. All seven sit on the same cell, which
// is accepted, and lack of connections is a warning, not an error.
TEST_F(SfrTest, DefaultAndGivenReachNames) {
  grid(3);
  std::string pd, cd;
  for (int i = 1; i <= 7; ++i) {
    pd += reach(i, "1 1 1", 0, 1.0, 0, i == 3 ? " st1" : "");
    cd += std::to_string(i) + "\n";
  }
  make_sfr("  BOUNDNAMES\n", 7, pd, cd);
  EXPECT_EQ(trim(sfr().sfrname(7)), "Reach0000000007");
  EXPECT_EQ(trim(sfr().sfrname(3)), "ST1");
  EXPECT_EQ(trim(sfr().boundname(3)), "ST1");
  EXPECT_EQ(sfr().nodelist(7), 1);
  EXPECT_TRUE(has_warning("SFR Package SFR-1 has 7 reach(es) with zero connections."));
}

TEST_F(SfrTest, DefaultOptionValues) {
  grid(3);
  make_chain(2, "  MAXIMUM_DEPTH_CHANGE 1.0e-4\n");
  EXPECT_EQ(*sfr().maxsfrpicard, 100);
  EXPECT_EQ(*sfr().maxsfrit, 100);
  EXPECT_EQ(*sfr().unitconv, 1.0);
  EXPECT_DOUBLE_EQ(*sfr().dmaxchg, 1.0e-4);
  // The perturbation stays just below the permitted depth change: 0.999 x 1.0e-4 = 9.99e-5.
  EXPECT_DOUBLE_EQ(*sfr().deps, 9.99e-5);
  EXPECT_EQ(*sfr().icheck, 1);
  EXPECT_EQ(*sfr().iconvchk, 1);
  EXPECT_EQ(*pkg->isadvpak, 1);
  EXPECT_EQ(sfr().dbuff.size(), 0);
}

struct InputErrorCase {
  // Becomes the last part of the test's name, so it has to be unique among the cases and made of
  // letters, digits or underscores, as GoogleTest demands.
  const char* name;
  std::string options;
  std::string packagedata;
  std::string connections;
  std::string rest;
  std::string message;
};

class SfrInputError : public SfrTest, public ::testing::WithParamInterface<InputErrorCase> {};

// Builds the grid by hand instead of with grid(3), since it needs an inactive cell. Each case must
// stop while the package is being constructed; no period is started.
TEST_P(SfrInputError, StopsWithTheMessage) {
  const InputErrorCase& c = GetParam();
  // Cell 2 is inactive.
  read_dis(test::dis_file(1, 1, 3, test::constant_griddata(1, "  IDOMAIN\n    INTERNAL\n      1 0 1\n")));
  const int n = *dis->nodes;
  ibound_.assign(static_cast<std::size_t>(n), 1);
  x_.assign(static_cast<std::size_t>(n), 5.0);
  xold_ = x_;
  flowja_.assign(static_cast<std::size_t>(*dis->nja), 0.0);
  Array1<int> ict;
  mem_allocate(ict, n, "ICELLTYPE", "GWF/NPF");
  // The number of reaches is the number of packagedata lines, not of distinct reaches.
  // MissingReach relies on this: two lines for reach 1 declare two reaches and leave reach 2
  // without data.
  const int count = static_cast<int>(std::count(c.packagedata.begin(), c.packagedata.end(), '\n'));
  EXPECT_EQ(stops([&] { make_sfr(c.options, count, c.packagedata, c.connections, c.rest); }), 2);
  EXPECT_TRUE(has_error(c.message)) << c.message;
  EXPECT_FALSE(unit_errors().empty());
}

// Apart from its one mistake, each case keeps its input consistent so that the expected message is
// the one reached. SameReachTwice states two connections and lists two, so the count is right and
// only the repeated neighbour fails. The reaches meant to be fed by a diversion have an upstream
// fraction of 0.0, since their water does not come from the split.
INSTANTIATE_TEST_SUITE_P(
    Cases, SfrInputError,
    ::testing::Values(InputErrorCase{"InactiveCell", "", reach(1, "1 1 2", 0), "1\n", "",
                                     "Cell ID (1 1 2) for unconnected reach 1 must be NONE"},
                      InputErrorCase{"DevNoCheck", "  DEV_NO_CHECK\n", reach(1, "NONE", 0), "1\n", "",
                                     "Invalid keyword 'DEV_NO_CHECK' detected in block 'OPTIONS'."},
                      InputErrorCase{"DiversionsWithoutDiversions", "", reach(1, "NONE", 0), "1\n",
                                     sfr_block("DIVERSIONS", "1 1 1 UPTO\n"),
                                     "A diversions block should not be specified if diversions are not specified."},
                      InputErrorCase{"NegativeDiversions", "", reach(1, "NONE", 0, 1.0, -1), "1\n", "",
                                     "NDV for reach 1 must be greater than or equal to 0 (-1)."},
                      InputErrorCase{"SameReachTwice", "", reach(1, "NONE", 2) + reach(2, "NONE", 1), "1 -2 -2\n2 1\n",
                                     "", "Could not fill SFR-1 package IA and JA connection data."},
                      InputErrorCase{"MissingReach", "", reach(1, "NONE", 0) + reach(1, "NONE", 0), "1\n2\n", "",
                                     "Information for reach 2 not specified in packagedata block."},
                      InputErrorCase{"InvalidRule", "", reach(1, "NONE", 1, 1.0, 1) + reach(2, "NONE", 1, 0.0),
                                     "1 -2\n2 1\n", sfr_block("DIVERSIONS", "1 1 2 PERCENT\n"),
                                     "Invalid cprior type PERCENT."},
                      InputErrorCase{"DiversionTarget", "", reach(1, "NONE", 1, 1.0, 1) + reach(2, "NONE", 1, 0.0),
                                     "1 -2\n2 1\n", sfr_block("DIVERSIONS", "1 1 0 UPTO\n"),
                                     "Diversion target reach number should be between 1 and 2."},
                      InputErrorCase{"StageWithoutFileout", "  STAGE s.bin\n", reach(1, "NONE", 0), "1\n", "",
                                     "Optional stage keyword must be followed by fileout."}),
    [](const auto& info) { return std::string(info.param.name); });

// Both messages are expected from one stop: the unknown keyword does not end the reading of the
// block, and a count of 0 is treated like a missing one.
TEST_F(SfrTest, DimensionsErrors) {
  grid(3);
  EXPECT_EQ(stops([&] {
              make(sfr_cr, "BEGIN DIMENSIONS\n  NREACHES 0\n  MAXBOUND 3\nEND DIMENSIONS\n", "model.sfr", "SFR-1");
            }),
            2);
  EXPECT_TRUE(has_error("Unknown              SFR dimension: MAXBOUND"));
  EXPECT_TRUE(has_error("NREACHES was not specified or was specified incorrectly."));
}

// ---- flow terms -----------------------------------------------------------------------------

TEST_F(SfrTest, ManningFlowAndDepthAreInverse) {
  // Doubling as a check of the inverse, the depth found from the flow at depth 1 must be 1 again.
  // At depth 8 the flow grows by 8^(5/3) = 32. Zero and negative flows give depth 0 instead of a
  // fractional power of a negative number.
  grid(3);
  make_chain(1);
  double q = 0.0, d = 0.0;
  sfr().sfr_calc_manning_flow(1, 1.0, q);
  EXPECT_NEAR(q, 10.0 / 3.0, 1e-12);
  sfr().sfr_calc_manning_depth(1, q, d);
  EXPECT_NEAR(d, 1.0, 1e-12);
  sfr().sfr_calc_manning_flow(1, 8.0, q);
  EXPECT_NEAR(q, 32.0 * 10.0 / 3.0, 1e-9);
  sfr().sfr_calc_manning_flow(1, 0.0, q);
  EXPECT_EQ(q, 0.0);
  sfr().sfr_calc_manning_depth(1, 0.0, d);
  EXPECT_EQ(d, 0.0);
  sfr().sfr_calc_manning_depth(1, -1.0, d);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(sfr().sfr_calc_wetted_top_width(1, 0.0), 0.0);
  // The section is rectangular, so the top width is the full 10 as soon as there is a little
  // water.
  EXPECT_EQ(sfr().sfr_calc_wetted_top_width(1, 1.0e-5), 10.0);
}

// With no cell there is no exchange, so the whole inflow leaves: depth 1 by Manning's equation,
// stage 5 + 1 = 6, and no terms for the groundwater matrix.
TEST_F(SfrTest, ReachWithoutCellCarriesItsInflow) {
  grid(3);
  make_chain(1, "", bnd_period(1, "1 INFLOW " + kInflow + "\n"));
  period(1);
  step(1.0);
  fill();
  EXPECT_NEAR(sfr().depth(1), 1.0, 1e-9);
  EXPECT_NEAR(sfr().stage(1), 6.0, 1e-9);
  EXPECT_NEAR(sfr().dsflow(1), 10.0 / 3.0, 1e-12);
  EXPECT_EQ(sfr().gwflow(1), 0.0);
  EXPECT_EQ(pkg->hcof(1), 0.0);
  EXPECT_EQ(pkg->rhs(1), 0.0);
}

// Leaves the fill phase to the tests, so they can change the head, the Newton flag or the
// iteration limit first. x_ counts from 0 and the package's arrays from 1, so x_[0] is the head of
// cell 1.
class SfrLosing : public SfrTest {
 protected:
  // The reach over cell 1, whose head is below the streambed bottom (4).
  void make_losing(const std::string& options = "") {
    grid(3);
    x_[0] = 3.0;
    make_sfr(options, 1, reach(1, "1 1 1", 0), "1\n", bnd_period(1, "1 INFLOW " + kInflow + "\n"));
    period(1);
    step(1.0);
  }
};

TEST_F(SfrLosing, HeadBelowTheBedGivesAFixedLoss) {
  make_losing();
  double cond = 0.0;
  sfr().sfr_calc_streambed_cond(1, cond);
  // Conductivity x length x width / thickness = 1e-3 x 100 x 10 / 1 = 1.
  EXPECT_DOUBLE_EQ(cond, 1.0);
  fill();
  // Depth and loss are solved together. The loss is 1 x (5 + d - 4) = 1.825341, and the depth fits
  // the flow halfway along the reach: 10/3 - 0.5 x 1.825341 = 2.42066, which equals 10/3 x
  // 0.825341^(5/3).
  EXPECT_NEAR(sfr().depth(1), 0.825341, 1e-5);
  EXPECT_NEAR(sfr().gwflow(1), 1.825341, 1e-5);
  EXPECT_NEAR(sfr().dsflow(1), 1.507992, 1e-5);
  EXPECT_NEAR(sfr().gwflow(1) + sfr().dsflow(1), 10.0 / 3.0, 1e-12);
  EXPECT_EQ(pkg->hcof(1), 0.0);
  // A loss that does not depend on the head goes wholly to the right-hand side, with its sign
  // reversed, and leaves the diagonal alone.
  EXPECT_NEAR(pkg->rhs(1), -1.825341, 1e-5);
  EXPECT_NEAR(rhs(1), -1.825341, 1e-5);
  EXPECT_EQ(diag(1), 0.0);
  // Any head below the bottom gives the same terms.
  x_[0] = -20.0;
  const double rhs_before = pkg->rhs(1);
  fill();
  EXPECT_NEAR(pkg->rhs(1), rhs_before, 1e-9);
  EXPECT_EQ(pkg->hcof(1), 0.0);
}

// Between the streambed bottom 4 and the stage the exchange follows the head: hcof is minus the
// conductance and rhs minus conductance times stage. Then hcof x head - rhs = stage - 4.5, which
// is the loss to the cell.
TEST_F(SfrLosing, HeadAboveTheBedBottomIsHeadDependent) {
  make_losing();
  x_[0] = 4.5;
  fill();
  const double st = sfr().stage(1);
  EXPECT_NEAR(pkg->hcof(1), -1.0, 1e-12);
  EXPECT_NEAR(pkg->rhs(1), -st, 1e-12);
  EXPECT_NEAR(pkg->hcof(1) * 4.5 - pkg->rhs(1), sfr().gwflow(1), 1e-9);
}

TEST_F(SfrLosing, NewtonTermsOfAFixedLossAreZero) {
  make_losing();
  *pkg->inewton = 1;
  fill(false);
  // Reference values from a fill without Newton terms. The loss below the bed has a zero
  // derivative with respect to the head, so the second fill must reproduce them exactly.
  const double d0 = diag(1), r0 = rhs(1);
  fill(true);
  EXPECT_EQ(diag(1), d0);
  EXPECT_EQ(rhs(1), r0);
}

// One iteration is too few for the coupled depth and loss. The fill phase runs repeatedly within a
// time step, so the warning must not be repeated for the same reach and step.
TEST_F(SfrLosing, ExhaustedIterationsWarnOnce) {
  make_losing("  MAXIMUM_ITERATIONS 1\n");
  fill();
  fill();
  int n = 0;
  for (const std::string& w : texts(sim_messages().sim_warnings))
    if (w.find("reach 1 did not converge in 1 iterations in stress period 1, time step 1") != std::string::npos) ++n;
  EXPECT_EQ(n, 1);
  // The values of an unconverged solution: no loss, the sources flow on.
  EXPECT_EQ(sfr().gwflow(1), 0.0);
  EXPECT_NEAR(sfr().dsflow(1), 10.0 / 3.0, 1e-12);
}

TEST_F(SfrTest, ReachOnAnInactiveCellFollowsTheCellBelow) {
  read_dis(test::dis_file(2, 1, 1, test::constant_griddata(2)));
  ibound_.assign(2, 1);
  x_.assign(2, 5.0);
  xold_ = x_;
  flowja_.assign(static_cast<std::size_t>(*dis->nja), 0.0);
  Array1<int> ict;
  mem_allocate(ict, 2, "ICELLTYPE", "GWF/NPF");
  make_sfr("", 1, reach(1, "1 1 1", 0), "1\n", bnd_period(1, "1 INFLOW " + kInflow + "\n"));
  period(1);
  step(1.0);
  ibound_[0] = 0;
  x_[1] = -3.0;
  // The reach moves to cell 2 while cell 1 is inactive. The head there, -3, is below the streambed
  // bottom, so the loss is fixed and appears entirely in the right-hand side of row 2.
  fill();
  EXPECT_EQ(sfr().igwfnode(1), 2);
  EXPECT_EQ(pkg->nodelist(1), 2);
  EXPECT_NEAR(rhs(2), -sfr().gwflow(1), 1e-12);
  ibound_[0] = 1;
  // The move is not permanent: the cell is looked up again from the original one, so the reach
  // returns once cell 1 is active.
  fill();
  EXPECT_EQ(sfr().igwfnode(1), 1);
}

// ---- sources and routing --------------------------------------------------------------------

struct SourceCase {
  double upstream, evap_rate, runoff, expected;
};

class SfrSources : public SfrTest, public ::testing::WithParamInterface<SourceCase> {};

// The sources are upstream flow plus runoff minus evaporation, never less than zero. Evaporation
// of 8 from 5 takes only 5, and a runoff of -5 takes only the 2 that are there; 5 - 1 - 1 = 3
// needs no cut.
TEST_P(SfrSources, NegativeSumsAreCutBack) {
  const SourceCase& c = GetParam();
  grid(3);
  make_chain(1);
  sfr().usflow(1) = c.upstream;
  sfr().evap(1) = c.evap_rate / 1000.0;  // the surface is 1000
  sfr().runoff(1) = c.runoff;
  // Starts at -1 so that an expected 0 proves the routine has written its result.
  double q = -1.0;
  sfr().sfr_calc_sources(1, 0.0, q);
  EXPECT_NEAR(q, c.expected, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cases, SfrSources,
                         ::testing::Values(SourceCase{5.0, 8.0, 0.0, 0.0}, SourceCase{2.0, 0.0, -5.0, 0.0},
                                           SourceCase{5.0, 3.0, 0.0, 2.0}, SourceCase{5.0, 1.0, -1.0, 3.0}));

// A diversion line holds the reach, the diversion's number, the target and the rule. Targets 4 and
// 5 have upstream fraction 0.0, so the fractions below reach 1 add up to 0.25 + 0.75 = 1, as the
// check at the start of a period requires.
class SfrNetwork : public SfrTest {
 protected:
  // Reach 1 sends to reaches 2 and 3 (fractions 0.25, 0.75) and diverts to 4 and 5 by two
  // diversions of the given rules.
  void make_network(const std::string& rule1, const std::string& rule2, const std::string& period_lines) {
    grid(3);
    make_sfr("", 5,
             reach(1, "NONE", 4, 1.0, 2) + reach(2, "NONE", 1, 0.25) + reach(3, "NONE", 1, 0.75) +
                 reach(4, "NONE", 1, 0.0) + reach(5, "NONE", 1, 0.0),
             "1 -2 -3 -4 -5\n2 1\n3 1\n4 1\n5 1\n",
             sfr_block("DIVERSIONS", "1 1 4 " + rule1 + "\n1 2 5 " + rule2 + "\n") + bnd_period(1, period_lines));
    period(1);
    step(1.0);
  }
  // QCONN of reach 1 towards reach m.
  double sent_to(int m) {
    // Starts one past ia(1) to skip the entry of reach 1 itself. The -1 returned for an
    // unconnected reach cannot be mistaken for a connection that carries 0.
    for (int j = sfr().ia(1) + 1; j < sfr().ia(2); ++j)
      if (sfr().ja(j) == m) return sfr().qconn(j);
    return -1.0;
  }
};

TEST_F(SfrNetwork, DiversionsFirstThenTheSplit) {
  // The inflow of 20 equals the flow routed by hand below, so the later fill phase comes to the
  // same distribution. Rules given in lower case are stored in upper case.
  make_network("upto", "fraction", "1 DIVERSION 1 4.0\n1 DIVERSION 2 0.5\n1 INFLOW 20.0\n");
  EXPECT_EQ(sfr().diversion_priority[0], "UPTO");
  EXPECT_DOUBLE_EQ(sfr().ftotnd(1), 1.0);
  double qd = 20.0;
  // Diversions are served in order of their number, each from what the one before has left: 20 - 4
  // = 16, then 0.5 x 16 = 8. The remaining 8 is split into 0.25 x 8 = 2 and 0.75 x 8 = 6.
  sfr().sfr_route_downstream(1, qd, 0.0);
  EXPECT_DOUBLE_EQ(sent_to(4), 4.0);
  EXPECT_DOUBLE_EQ(sent_to(5), 8.0);  // half of what the first diversion left
  EXPECT_DOUBLE_EQ(sfr().divq(1), 4.0);
  EXPECT_DOUBLE_EQ(sfr().divq(2), 8.0);
  EXPECT_DOUBLE_EQ(sent_to(2), 2.0);
  EXPECT_DOUBLE_EQ(sent_to(3), 6.0);
  // The flow is passed by reference and comes back reduced by the diversions, while dsflow keeps
  // the full 20 that left the reach.
  EXPECT_DOUBLE_EQ(qd, 8.0);
  EXPECT_DOUBLE_EQ(sfr().dsflow(1), 20.0);
  // The fill phase solves reach 2 with what reach 1 sent it.
  fill();
  EXPECT_DOUBLE_EQ(sfr().usflow(2), 2.0);
  EXPECT_DOUBLE_EQ(sfr().usflow(5), 8.0);
  // No outflow: every connection and diversion flow is 0.
  qd = 0.0;
  // Routing zero must overwrite the flows of the call before; otherwise the receiving reaches
  // would keep getting old water.
  sfr().sfr_route_downstream(1, qd, 0.0);
  for (int m = 2; m <= 5; ++m) EXPECT_EQ(sent_to(m), 0.0);
  EXPECT_EQ(sfr().divq(1), 0.0);
  EXPECT_EQ(sfr().divq(2), 0.0);
}

struct DiversionCase {
  const char* rule;
  double value, available, diverted;
};

class SfrDiversion : public SfrNetwork, public ::testing::WithParamInterface<DiversionCase> {};

// Calls the rule directly for diversion 1 of reach 1. The routine both returns the diverted flow
// and takes it off the available flow, so the two always add up to what was there.
TEST_P(SfrDiversion, RuleTakesItsShare) {
  const DiversionCase& c = GetParam();
  make_network(c.rule, "UPTO", "1 DIVERSION 1 " + std::to_string(c.value) + "\n");
  double qd = c.available, qdiv = -1.0;
  sfr().sfr_calc_diversion(1, 1, qd, qdiv);
  EXPECT_DOUBLE_EQ(qdiv, c.diverted);
  EXPECT_DOUBLE_EQ(qd, c.available - c.diverted);
}

// With 10 available, FRACTION 0.3 takes 3. THRESHOLD takes its full value or nothing: 4 fits, 12
// does not. EXCESS takes what lies above its value, 10 - 4 = 6, and 0 when the value is 12. UPTO
// takes the smaller of the two, 4 or 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, SfrDiversion,
    ::testing::Values(DiversionCase{"FRACTION", 0.3, 10.0, 3.0}, DiversionCase{"THRESHOLD", 12.0, 10.0, 0.0},
                      DiversionCase{"THRESHOLD", 4.0, 10.0, 4.0}, DiversionCase{"EXCESS", 4.0, 10.0, 6.0},
                      DiversionCase{"EXCESS", 12.0, 10.0, 0.0}, DiversionCase{"UPTO", 4.0, 10.0, 4.0},
                      DiversionCase{"UPTO", 12.0, 10.0, 10.0}));

TEST_F(SfrTest, InactiveDownstreamReachLeavesNothingToSplit) {
  grid(3);
  make_chain(2, "", bnd_period(1, "2 STATUS INACTIVE\n1 INFLOW 10.0\n"));
  period(1);
  step(1.0);
  // The total counts only active receivers, so it is 0 here, although the start of the period
  // accepts the given fractions. The split must not divide by it: the 10 still leaves reach 1, but
  // none is sent over the connection.
  EXPECT_EQ(sfr().ftotnd(1), 0.0);
  fill();
  EXPECT_DOUBLE_EQ(sfr().dsflow(1), 10.0);
  EXPECT_EQ(sfr().qconn(sfr().ia(1) + 1), 0.0);
  EXPECT_FALSE(std::isnan(sfr().qconn(sfr().ia(1) + 1)));
  // The inactive reach: depth 0, stage at its streambed top, nothing sent on.
  EXPECT_EQ(sfr().depth(2), 0.0);
  EXPECT_EQ(sfr().stage(2), 5.0);
}

// A diversion to an inactive reach takes nothing, and its 4 stays in the stream: 20 - 3 = 17 is
// left for reaches 2 and 3.
TEST_F(SfrNetwork, InactiveReachesReceiveNothing) {
  make_network("UPTO", "UPTO", "1 DIVERSION 1 4.0\n1 DIVERSION 2 3.0\n4 STATUS INACTIVE\n");
  double qd = 20.0;
  sfr().sfr_route_downstream(1, qd, 0.0);
  EXPECT_EQ(sent_to(4), 0.0);
  EXPECT_EQ(sfr().divq(1), 0.0);
  EXPECT_DOUBLE_EQ(sent_to(5), 3.0);
  EXPECT_DOUBLE_EQ(sent_to(2) + sent_to(3), 17.0);
}

// ---- period input ---------------------------------------------------------------------------

TEST_F(SfrTest, PeriodWithoutBlockReusesTheSettings) {
  // Blocks exist for periods 1 and 3 only. Period 2 keeps the inflow of 1.0 and says so in the
  // listing.
  grid(3);
  make_chain(1, "", bnd_period(1, "1 INFLOW 1.0\n") + bnd_period(3, "1 INFLOW 3.0\n"));
  period(1);
  EXPECT_EQ(sfr().inflow(1), 1.0);
  period(2);
  EXPECT_EQ(sfr().inflow(1), 1.0);
  const auto lines = listing();
  EXPECT_NE(std::find(lines.begin(), lines.end(), " REUSING SFRS FROM LAST STRESS PERIOD"), lines.end());
  period(3);
  EXPECT_EQ(sfr().inflow(1), 3.0);
}

TEST_F(SfrTest, UpstreamFractionsMustSumToOne) {
  grid(3);
  make_sfr("", 3, reach(1, "NONE", 2) + reach(2, "NONE", 1, 0.5) + reach(3, "NONE", 1, 0.4), "1 -2 -3\n2 1\n3 1\n",
           bnd_period(1, "1 INFLOW 1.0\n"));
  // Construction succeeds; the sum 0.5 + 0.4 = 0.9 is only rejected when the period starts,
  // because period data may still change the fractions. The message names the upstream reach, not
  // the receivers.
  EXPECT_EQ(stops([&] { period(1); }), 2);
  EXPECT_TRUE(
      has_error("Upstream fractions for reach  1 is not equal to one (0.9). Check SFR-1 package reach "
                "connectivity and package data."));
}

TEST_F(SfrTest, FractionDiversionOutOfRange) {
  grid(3);
  make_sfr("", 2, reach(1, "NONE", 1, 1.0, 1) + reach(2, "NONE", 1, 0.0), "1 -2\n2 1\n",
           sfr_block("DIVERSIONS", "1 1 2 FRACTION\n") + bnd_period(1, "1 DIVERSION 1 1.5\n"));
  EXPECT_EQ(stops([&] { period(1); }), 2);
  // The value is stored before its range is checked, so it can be read after the stop.
  EXPECT_EQ(sfr().divflow(1), 1.5);
  EXPECT_TRUE(has_error("cprior is type FRACTION for diversion no. 1, but divflow not within the range 0.0 to 1.0"));
}

// Each of the four lines has a different mistake, and all four messages must appear: a bad line
// does not stop the reading of those after it. Reach 2 is refused a diversion because it declares
// none.
TEST_F(SfrTest, PeriodKeywordErrors) {
  grid(3);
  make_chain(2, "", bnd_period(1, "1 STATUS ASLEEP\n1 WIDTH 3.0\n3 INFLOW 1.0\n2 DIVERSION 1 1.0\n"));
  EXPECT_EQ(stops([&] { period(1); }), 2);
  EXPECT_TRUE(has_error("Unknown              SFR sfr status keyword: ASLEEP"));
  EXPECT_TRUE(has_error("Unknown              SFR sfr data keyword: WIDTH."));
  EXPECT_TRUE(has_error("Reach number (RNO) must be greater than 0 and less than or equal to 2."));
  EXPECT_TRUE(has_error("diversions cannot be specified for reach 2"));
}

TEST_F(SfrTest, SimpleReachHoldsItsStage) {
  grid(3);
  x_[0] = 3.0;
  make_sfr("", 1, reach(1, "1 1 1", 0), "1\n", bnd_period(1, "1 STATUS SIMPLE\n1 STAGE 10.3\n1 INFLOW 100.0\n"));
  period(1);
  step(1.0);
  // The given stage is in place after the step, before any fill. Depth follows from it, 10.3 - 5 =
  // 5.3, and the outflow is what the loss leaves: 100 - 6.3 = 93.7.
  EXPECT_EQ(sfr().stage(1), 10.3);
  fill();
  EXPECT_DOUBLE_EQ(sfr().stage(1), 10.3);
  EXPECT_NEAR(sfr().depth(1), 5.3, 1e-12);
  EXPECT_NEAR(sfr().gwflow(1), 6.3, 1e-12);  // 1 x (10.3 - 4), not iterated
  EXPECT_NEAR(sfr().dsflow(1), 93.7, 1e-12);
}

TEST_F(SfrTest, TimeSeriesFractionsAreCheckedEveryStep) {
  grid(3);
  dir.write("f.ts6",
            "BEGIN ATTRIBUTES\nNAMES f\nMETHODS stepwise\nEND ATTRIBUTES\n"
            "BEGIN TIMESERIES\n0 1.0\n1 1.0\n2 0.6\n10 0.6\nEND TIMESERIES\n");
  make_chain(2, "  TS6 FILEIN f.ts6\n", bnd_period(1, "2 UPSTREAM_FRACTION f\n"));
  period(1);
  step(1.0);
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(stops([&] { step(3.0, 1.0); }), 2);
  EXPECT_TRUE(has_error("Upstream fractions for reach  1 is not equal to one (0.6)"));
}

TEST_F(SfrTest, TimeSeriesDiversionFractionsAreRangeChecked) {
  grid(3);
  dir.write("f.ts6",
            "BEGIN ATTRIBUTES\nNAMES f\nMETHODS stepwise\nEND ATTRIBUTES\n"
            "BEGIN TIMESERIES\n0 0.5\n1 0.5\n2 1.5\n10 1.5\nEND TIMESERIES\n");
  // Reach 2 takes the whole split and reach 3 only the diversion, so the upstream fractions are
  // valid and only the diversion's value, 0.5 and later 1.5, can fail.
  make_sfr("  TS6 FILEIN f.ts6\n", 3, reach(1, "NONE", 2, 1.0, 1) + reach(2, "NONE", 1) + reach(3, "NONE", 1, 0.0),
           "1 -2 -3\n2 1\n3 1\n", sfr_block("DIVERSIONS", "1 1 3 FRACTION\n") + bnd_period(1, "1 DIVERSION 1 f\n"));
  period(1);
  step(1.0);
  EXPECT_EQ(sfr().divflow(1), 0.5);
  EXPECT_EQ(stops([&] { step(3.0, 1.0); }), 2);
  EXPECT_TRUE(has_error("cprior is type FRACTION for diversion no. 1"));
}

// ---- convergence ----------------------------------------------------------------------------

TEST_F(SfrTest, ConvergenceReportsTheLargestChange) {
  grid(3);
  make_chain(7, "  PACKAGE_CONVERGENCE FILEOUT sfr.csv\n");
  period(1);
  step(1.0);
  // Levels out all previous and current values, so the two differences set below are the only
  // changes.
  for (int n = 1; n <= 7; ++n) {
    sfr().stage0(n) = sfr().stage(n) = 5.0;
    sfr().usflow0(n) = sfr().usflow(n) = 1.0;
  }
  sfr().stage0(7) = 4.98;         // change -0.02
  sfr().usflow0(3) = 1.0 + 50.0;  // 50 x delt / 1000 = 0.05
  std::string cpak = "OTHER";
  int ipak = 9, icnvg = 1;
  double dpak = 0.01;
  // The incoming values stand for another package's largest change. The inflow change, 0.05, beats
  // both the stage change of -0.02, compared by size, and the incoming 0.01, so name, number and
  // value are all replaced.
  pkg->bnd_cc(4, 2, 1, icnvg, cpak, ipak, dpak);
  EXPECT_EQ(ipak, 3);
  EXPECT_NEAR(dpak, 0.05, 1e-12);
  EXPECT_EQ(cpak, "SFR-1-inflow");
  // The file is still open in the package; without the flush the text might not be on disk when it
  // is read back.
  unit_flush(*sfr().ipakcsv);
  const auto lines = test::split_lines(dir.read("sfr.csv"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(trim(lines[0]).substr(0, 28), "total_inner_iterations,totim");
  std::vector<std::string> cells;
  std::string cell;
  // The added comma ends the last cell, which would otherwise never be pushed.
  for (char ch : lines[1] + ",") {
    if (ch == ',') {
      cells.push_back(trim(cell));
      cell.clear();
    } else {
      cell += ch;
    }
  }
  ASSERT_GE(cells.size(), 9u);
  // The file keeps the sign of a change and has its own pair of columns, value and reach, for
  // stage and for inflow, so the smaller stage change is visible too.
  EXPECT_NEAR(std::stod(cells[5]), -0.02, 1e-12);
  EXPECT_EQ(cells[6], "7");
  EXPECT_NEAR(std::stod(cells[7]), 0.05, 1e-12);
  EXPECT_EQ(cells[8], "3");
}

// Without a convergence file the package skips its check while icnvg is 0, leaving the caller's
// values untouched, and runs it once the model itself has converged.
TEST_F(SfrTest, ConvergenceWithoutFileWaitsForTheModel) {
  grid(3);
  make_chain(2);
  period(1);
  step(1.0);
  sfr().stage0(1) = 4.0;
  std::string cpak = "X";
  int ipak = 0, icnvg = 0;
  double dpak = 0.0;
  pkg->bnd_cc(1, 1, 0, icnvg, cpak, ipak, dpak);
  EXPECT_EQ(cpak, "X");
  EXPECT_EQ(dpak, 0.0);
  icnvg = 1;
  pkg->bnd_cc(1, 1, 0, icnvg, cpak, ipak, dpak);
  EXPECT_EQ(cpak, "SFR-1-stage");
  EXPECT_EQ(ipak, 1);
}

// ---- density --------------------------------------------------------------------------------

class SfrDensity : public SfrTest {
 protected:
  void make_dense() {
    grid(3);
    make_sfr("", 1, reach(1, "1 1 1", 0), "1\n");
    sfr().sfr_activate_density();
  }
};

TEST_F(SfrDensity, ActivationAllocatesZeroTerms) {
  make_dense();
  EXPECT_EQ(*sfr().idense, 1);
  // Three terms for the one reach: the density ratio of the reach, that of the groundwater, and an
  // elevation on the groundwater side.
  ASSERT_EQ(sfr().denseterms.size(), 3);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(sfr().denseterms(k, 1), 0.0);
  const auto lines = listing();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "");
  EXPECT_EQ(lines.back(), " DENSITY TERMS HAVE BEEN ACTIVATED FOR SFR PACKAGE: SFR-1");
  // Terms not filled yet: the constant-density exchange.
  double q = 0.0, hc = 0.0, rh = 0.0;
  // Zero terms count as unset and do not enter the weight. At depth 1 the stage is 6, so the flow
  // is 1 x (7 - 6) = 1. It is positive into the reach here, the opposite sign of gwflow.
  sfr().sfr_calc_gwf_exchange(1, 1.0, 7.0, q, &hc, &rh);
  EXPECT_DOUBLE_EQ(q, 1.0);
  EXPECT_DOUBLE_EQ(hc, -1.0);
  EXPECT_DOUBLE_EQ(rh, -6.0);
}

TEST_F(SfrDensity, HeadBelowTheTopGetsOnlyTheWeight) {
  make_dense();
  sfr().denseterms(1, 1) = 1.02;
  sfr().denseterms(2, 1) = 1.01;
  sfr().denseterms(3, 1) = 3.0;
  double q = 0.0, hc = 0.0, rh = 0.0;
  sfr().sfr_calc_gwf_exchange(1, 1.0, 4.5, q, &hc, &rh);
  // Below the streambed top only the reach's ratio counts, so the weight is 1.02 - 1 = 0.02. Its
  // share of the flow is taken from the top, not from the head: 0.02 x (5 - 6) = -0.02, beside 4.5
  // - 6 = -1.5.
  EXPECT_NEAR(q, -1.5 - 0.02, 1e-12);
  EXPECT_NEAR(hc, -1.02, 1e-12);
  EXPECT_NEAR(rh, -6.0 - 0.02 * 6.0, 1e-12);
}

TEST_F(SfrDensity, BothAboveTheTopAddTheElevationTerm) {
  make_dense();
  sfr().denseterms(1, 1) = 1.02;
  sfr().denseterms(2, 1) = 1.01;
  sfr().denseterms(3, 1) = 3.0;
  double q = 0.0, hc = 0.0, rh = 0.0;
  // Head 7 and stage 6 are both above the top, so the ratios are averaged: (1.02 + 1.01) / 2 - 1 =
  // 0.015. In the elevation term 13 is stage plus head and 8 is top plus the third term, 5 + 3.
  // That term has no coefficient and goes whole into rh: -1.015 x 7 + 6.115 = -0.99, the flow with
  // its sign reversed.
  sfr().sfr_calc_gwf_exchange(1, 1.0, 7.0, q, &hc, &rh);
  // weight 0.015, elevation term 0.5 x (13 - 8) x (1.01 - 1.02) = -0.025
  EXPECT_NEAR(q, 1.0 + 0.015 - 0.025, 1e-12);
  EXPECT_NEAR(hc, -1.015, 1e-12);
  EXPECT_NEAR(rh, -6.0 - 0.015 * 6.0 - 0.025, 1e-12);
}

}  // namespace
}  // namespace qv
