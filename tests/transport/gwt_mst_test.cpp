/*
 * Checks storage, sorption and decay of solute in a single cell, mostly against hand-worked
 * values. The fixture creates the flow interface, then the package on top of it, and hands out the
 * matrix row that mst_fc fills. Rates computed afterwards by mst_cq are stored in the package,
 * where mst_bd picks them up for the budget. The decay limit and the isotherms are free functions
 * and are tested without any package. The last groups check which combinations of options and
 * arrays give errors or warnings.
 */
#include "transport/gwt_mst.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "output/budget.hpp"
#include "transport/package_fixture.hpp"
#include "utilities/sim_messages.hpp"

namespace qv::gwt_test {
namespace {

using test::near;

// Holds the package and the concentrations of its one cell. The Array1 members are views into the
// two vectors, so concentrations() must reset them after each assignment.
class GwtMst : public GwtPackageFixture {
 protected:
  std::unique_ptr<GwtMstType> mst;
  std::vector<double> cold_store, cnew_store;
  Array1<double> cold, cnew;

  void SetUp() override {
    GwtPackageFixture::SetUp();
    // The area is 2 * 3 and the thickness 5 - 1, which gives the 24 used in the expected values
    // below.
    make_grid(Row{1, 2.0, 3.0, 5.0, 1.0});  // one cell of volume 24
  }
  void make_mst(const std::string& text, bool with_storage = false) {
    // The interface has to exist first because mst_cr is handed a pointer to it. with_storage adds
    // the flow model's storage terms, which some tests then fill in.
    make_fmi("", with_storage);
    const int u = open_input("tran.mst", text);
    mst_cr(mst, "TRAN", u, LST, fmi.get());
    mst->mst_ar(*grid, ibound);
  }
  void concentrations(double c_old, double c_new) {
    cold_store = {c_old};
    cnew_store = {c_new};
    cold.reset(cold_store.data(), 1);
    cnew.reset(cnew_store.data(), 1);
  }
  // The diagonal and right-hand side that the package adds to the cell's row.
  std::pair<double, double> fill(int kiter = 1) {
    // A fresh row is taken on each call, because the package adds to what is already there.
    auto r = rows();
    mst->mst_fc(1, cold, *grid->nja, *grid->nja, r.amat, r.idxglo, cnew, r.rhs, kiter);
    return {r.amat(1), r.rhs(1)};
  }
  std::vector<std::string> warnings() { return texts(sim_messages().sim_warnings); }
  // The OPTIONS block is left out when empty, but a GRIDDATA block is always written, even with
  // nothing in it.
  static std::string block(const std::string& options, const std::string& griddata) {
    std::string s;
    if (!options.empty()) s += "BEGIN OPTIONS\n" + options + "END OPTIONS\n";
    return s + "BEGIN GRIDDATA\n" + griddata + "END GRIDDATA\n";
  }
};

struct OptionCase {
  const char* name;
  std::string options;
  int isrb, idcy;
  std::string line;
};

class GwtMstOptions : public GwtMst, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(GwtMstOptions, SetSorptionAndDecay) {
  const OptionCase& c = GetParam();
  // All the arrays that any of the cases needs are given, so no case stops on a missing one.
  // Arrays that a case does not use lead at most to warnings.
  const std::string data = grid_array("POROSITY", {0.3}) + grid_array("BULK_DENSITY", {1.0}) +
                           grid_array("DISTCOEF", {1.0}) + grid_array("SP2", {1.0}) + grid_array("DECAY", {1.0}) +
                           grid_array("DECAY_SORBED", {1.0});
  make_mst(block(c.options, data));
  EXPECT_EQ(*mst->isrb, c.isrb);
  EXPECT_EQ(*mst->idcy, c.idcy);
  const auto lst = listing();
  EXPECT_NE(std::find(lst.begin(), lst.end(), c.line), lst.end());
}

// SORPTION without a keyword and with an unknown one both mean linear (1), SORBTION is taken as a
// second spelling, and of two decay options the last one counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, GwtMstOptions,
    ::testing::Values(OptionCase{"sorption_alone", "  SORPTION\n", 1, 0, "    LINEAR SORPTION IS ACTIVE. "},
                      OptionCase{"unknown_isotherm", "  SORPTION bogus\n", 1, 0, "    LINEAR SORPTION IS ACTIVE. "},
                      OptionCase{"sorbtion_freundlich", "  sorbtion FREUNDLICH\n", 2, 0,
                                 "    FREUNDLICH SORPTION IS ACTIVE. "},
                      OptionCase{"langmuir", "  SORPTION LANGMUIR\n", 3, 0, "    LANGMUIR SORPTION IS ACTIVE. "},
                      OptionCase{"later_decay_wins", "  FIRST_ORDER_DECAY\n  ZERO_ORDER_DECAY\n", 0, 2,
                                 "    ZERO-ORDER DECAY IS ACTIVE. "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GwtMst, WithoutOptionsOnlyAqueousStorage) {
  make_mst(block("", grid_array("POROSITY", {0.25})));
  EXPECT_EQ(*mst->isrb, 0);
  EXPECT_EQ(*mst->idcy, 0);
  EXPECT_EQ(mst->decay.size(), 1);
  EXPECT_EQ(mst->distcoef.size(), 1);
  concentrations(2.0, 1.5);
  set_step(4.0, 1, 1);
  // The factor is 24 * 0.25 / 4 = 1.5, so the diagonal is -1.5 and the right-hand side -1.5 * 2 =
  // -3.
  const auto [h, r] = fill();
  // h = -V theta / dt, r = -V theta c_old / dt.
  EXPECT_TRUE(near(-24.0 * 0.25 / 4.0, h, 1e-15, 0.0));
  EXPECT_TRUE(near(-24.0 * 0.25 * 2.0 / 4.0, r, 1e-15, 0.0));
  std::vector<double> fj(1, 0.0);
  Array1<double> flowja(fj.data(), 1);
  // mst_cq takes the new concentration before the old one, while mst_fc takes the old one first.
  // Both have the same type, so swapping them would compile.
  mst->mst_cq(1, cnew, cold, flowja);
  // Positive when storage gives up mass: the concentration falls from 2 to 1.5, and 1.5 * 0.5 =
  // 0.75 is released per unit of time.
  EXPECT_TRUE(near(24.0 * 0.25 * (2.0 - 1.5) / 4.0, mst->ratesto(1), 1e-15, 0.0));
  EXPECT_EQ(flowja(1), mst->ratesto(1));
  BudgetType budget = mass_budget();
  mst->mst_bd(0, budget);
  ASSERT_EQ(budget.next_entry, 2);
  EXPECT_EQ(budget.entry_names[0], " STORAGE-AQUEOUS");
  // The package name is padded to 16 characters, as the budget stores its row labels.
  EXPECT_EQ(budget.row_labels[0], "MST             ");
}

TEST_F(GwtMst, WaterReleasedFromStorageCarriesItsMass) {
  make_mst(block("", grid_array("POROSITY", {0.25})), true);
  fmi->gwfstrgss(1) = 0.5;
  fmi->gwfstrgsy(1) = 0.25;
  concentrations(3.0, 3.0);
  set_step(2.0, 1, 1);
  const auto [h, r] = fill();
  // The water volume at the start of the step is rebuilt from the storage rates: 6 at the end plus
  // 2 * 0.75 released gives 7.5.
  const double vnew = 24.0 * 0.25, vold = vnew + 2.0 * (0.5 + 0.25);
  EXPECT_TRUE(near(-vnew / 2.0, h, 1e-15, 0.0));
  EXPECT_TRUE(near(-vold * 3.0 / 2.0, r, 1e-15, 0.0));
  std::vector<double> fj(1, 0.0);
  Array1<double> flowja(fj.data(), 1);
  mst->mst_cq(1, cnew, cold, flowja);
  // The concentration does not change, yet 3 * 0.75 = 2.25 leaves storage with the water. The
  // matrix terms agree: -3 * 3 + 11.25 = 2.25.
  EXPECT_TRUE(near(3.0 * (0.5 + 0.25), mst->ratesto(1), 1e-14, 0.0));
}

TEST_F(GwtMst, SorbedDecayGoesToTheDiagonalForLinearAndToTheRightHandSideOtherwise) {
  const std::string data = grid_array("POROSITY", {0.5}) + grid_array("BULK_DENSITY", {2.0}) +
                           grid_array("DISTCOEF", {0.5}) + grid_array("SP2", {0.7}) + grid_array("DECAY", {0.0}) +
                           grid_array("DECAY_SORBED", {0.1});
  make_mst(block("  SORPTION\n  FIRST_ORDER_DECAY\n", data));
  concentrations(2.0, 2.0);
  set_step(1.0, 1, 1);
  auto r = rows();
  // The sorbed decay routine is called on its own, so storage and aqueous decay do not mix into
  // the row.
  mst->mst_fc_dcy_srb(cold, r.amat, r.idxglo, cnew, r.rhs, 1);
  const double m = 2.0 * 24.0;  // f_m rhob V S
  // Linear sorption makes the decay proportional to the unknown concentration, so it can go on the
  // diagonal: -0.1 * 0.5 * 48 = -2.4.
  EXPECT_TRUE(near(-0.1 * 0.5 * m, r.amat(1), 1e-14, 0.0));
  EXPECT_EQ(r.rhs(1), 0.0);
  *mst->isrb = 2;
  // A new row clears the earlier -2.4; without this the diagonal check below would still see it.
  r = rows();
  mst->mst_fc_dcy_srb(cold, r.amat, r.idxglo, cnew, r.rhs, 1);
  EXPECT_EQ(r.amat(1), 0.0);
  // The Freundlich power is evaluated at the current concentration of 2 and the result goes to the
  // right-hand side as a known amount.
  EXPECT_TRUE(near(0.1 * m * 0.5 * std::pow(2.0, 0.7), r.rhs(1), 1e-14, 0.0));
  // Zero order: a cell whose solid holds nothing (Kd 0) has no sorbed decay.
  *mst->idcy = 2;
  *mst->isrb = 1;
  mst->distcoef(1) = 0.0;
  r = rows();
  mst->mst_fc_dcy_srb(cold, r.amat, r.idxglo, cnew, r.rhs, 1);
  EXPECT_EQ(r.amat(1), 0.0);
  EXPECT_EQ(r.rhs(1), 0.0);
}

TEST_F(GwtMst, ImmobilePorosityLowersTheMobileFraction) {
  make_mst(block("", grid_array("POROSITY", {0.3})));
  EXPECT_EQ(mst->mst_get_mobile_fraction(1), 1.0);
  std::vector<double> im = {0.1};
  // Each call adds to the immobile porosity already collected. Two calls with 0.1 bring the total
  // porosity to 0.3 + 0.2 = 0.5, giving fractions of 0.6 mobile and 0.2 for each immobile part.
  mst->mst_add_immobile_porosity(Array1<double>(im.data(), 1));
  mst->mst_add_immobile_porosity(Array1<double>(im.data(), 1));
  EXPECT_TRUE(near(0.3 / 0.5, mst->mst_get_mobile_fraction(1), 1e-15, 0.0));
  EXPECT_TRUE(near(0.1 / 0.5, mst->mst_get_immobile_fraction(1, 0.1), 1e-15, 0.0));
  // With both porosities zero the fraction would be 0 / 0; the expected answer is 0.
  mst->porosity(1) = 0.0;
  mst->prsity2(1) = 0.0;
  EXPECT_EQ(mst->mst_get_mobile_fraction(1), 0.0);
}

// One call of the limiter: the user's rate, the rate of the previous iteration, the iteration
// number, the old and new concentrations, and the rate expected back.
struct LimitCase {
  double user, last;
  int kiter;
  double cold, cnew, expected;
};

TEST(GwtMstZeroOrderLimit, LimitsDecayToWhatThereIs) {
  // The step length is 1 in every row, so concentrations and rates can be added directly. Falling
  // below zero gives 0.5 - 0.1 = 0.4, and rising gives 0.3 + 0.6 = 0.9, while 0.5 + 0.7 = 1.2 is
  // cut to the user's 1.
  const LimitCase cases[] = {
      {1.0, 0.0, 1, 0.5, 0.0, 0.5},   // first iteration: at most c_old / dt
      {0.2, 0.0, 1, 0.5, 0.0, 0.2},   // a small rate is applied whole
      {1.0, 0.5, 2, 0.5, 0.2, 0.5},   // the concentration fell but stays positive: kept
      {1.0, 0.5, 2, 0.5, -0.1, 0.4},  // below zero: lowered by the shortfall
      {1.0, 0.3, 2, 0.5, 0.6, 0.9},   // rising: the last rate plus c_new / dt, at most the user's
      {1.0, 0.5, 2, 0.5, 0.7, 1.0},  {-0.3, 0.0, 1, 0.0, 0.0, -0.3},  // production is never limited
      {1.0, 0.1, 2, 0.5, -0.4, 0.0},                                  // never below zero
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(near(c.expected, mst_zero_order_decay_limit(c.user, c.last, c.kiter, c.cold, c.cnew, 1.0), 1e-15, 0.0))
        << c.user << " " << c.last << " " << c.kiter << " " << c.cold << " " << c.cnew;
  }
}

TEST(GwtMstIsotherms, SorptionTermIsItsLinearisedRate) {
  struct Case {
    int isrb;
    double cnew, cold, snew, sold;
  };
  // The rows cover all three isotherms with rising and falling concentrations, a start from zero,
  // and a negative new value for the linear one.
  const Case cases[] = {{1, 1.5, 1.0, 0.9, 1.0}, {2, 1.5, 1.0, 0.9, 1.0}, {3, 1.5, 1.0, 1.0, 0.8},
                        {2, 0.2, 3.0, 1.0, 1.0}, {3, 4.0, 0.0, 0.5, 0.6}, {1, -1.0, 2.0, 1.0, 1.0}};
  for (const auto& c : cases) {
    double rate = 0.0, h = 0.0, r = 0.0;
    mst_srb_term(c.isrb, 0.8, 1.7, 6.0, 0.5, c.cnew, c.cold, c.snew, c.sold, 0.4, 0.6, &rate, &h, &r);
    // The solver sees h and r while the budget sees the rate. They must describe the same mass, so
    // rate = h * cnew - r has to hold for every isotherm.
    EXPECT_TRUE(near(h * c.cnew - r, rate, 1e-14, 0.0)) << c.isrb << " " << c.cnew;
  }
  double rate = 0.0, h = 0.0, r = 0.0;
  mst_srb_term(1, 1.0, 2.0, 3.0, 0.5, 1.5, 1.0, 0.9, 1.0, 0.4, 0.0, &rate, &h, &r);
  // Product of the first four factors, here 3. With Kd 0.4 this gives h = -3 * 0.4 * 0.9 = -1.08
  // and r = -3 * 0.4 = -1.2.
  const double k = 1.0 * 2.0 * 3.0 * 0.5;
  EXPECT_TRUE(near(-k * 0.4 * 0.9, h, 1e-15, 0.0));
  EXPECT_TRUE(near(-k * 0.4 * 1.0 * 1.0, r, 1e-15, 0.0));
  // Nonlinear isotherms see nothing to sorb when neither concentration is positive.
  for (int isrb : {2, 3}) {
    // h and r still hold the nonzero values of the linear call, so the zeros show that the
    // function writes its outputs in this case too.
    mst_srb_term(isrb, 1.0, 2.0, 3.0, 0.5, -1.0, 0.0, 0.5, 1.0, 0.4, 0.6, &rate, &h, &r);
    EXPECT_EQ(h, 0.0);
    EXPECT_EQ(r, 0.0);
  }
  EXPECT_TRUE(near(0.4 * std::pow(2.0, 0.6), mst_freundlich_conc(2.0, 0.4, 0.6), 1e-15, 0.0));
  // The exponent 0.6 - 1 = -0.4 makes this slope grow without bound towards zero concentration.
  EXPECT_TRUE(near(0.4 * 0.6 * std::pow(2.0, -0.4), mst_freundlich_deriv(2.0, 0.4, 0.6), 1e-15, 0.0));
  // Langmuir with 0.4 and 5 at concentration 2 has the denominator 1 + 0.4 * 2 = 1.8; its slope
  // divides by the square of that.
  EXPECT_TRUE(near(0.4 * 5.0 * 2.0 / 1.8, mst_langmuir_conc(2.0, 0.4, 5.0), 1e-15, 0.0));
  EXPECT_TRUE(near(0.4 * 5.0 / (1.8 * 1.8), mst_langmuir_deriv(2.0, 0.4, 5.0), 1e-15, 0.0));
  EXPECT_EQ(mst_freundlich_conc(0.0, 0.4, 0.6), 0.0);
  // A concentration that is not positive gives slope 0 instead of the value of the formula.
  EXPECT_EQ(mst_langmuir_deriv(-1.0, 0.4, 5.0), 0.0);
}

struct MstInputCase {
  const char* name;
  std::string options, griddata;
  std::vector<std::string> errors;    // stored errors, in order (empty: the package is read)
  std::vector<std::string> warnings;  // stored warnings, in order
};

class GwtMstInput : public GwtMst, public ::testing::WithParamInterface<MstInputCase> {};

TEST_P(GwtMstInput, ReportsMissingAndUnusedArrays) {
  const auto& c = GetParam();
  // stop_status gives -1 when the call returns normally and 2 when the input ended the run.
  const int status = stop_status([&] { make_mst(block(c.options, c.griddata)); });
  // Complete lists are compared in order, so a case also proves that nothing else was reported.
  // The texts are matched character by character and must change together with those of the
  // package.
  EXPECT_EQ(errors(), c.errors);
  EXPECT_EQ(warnings(), c.warnings);
  if (c.errors.empty()) {
    EXPECT_EQ(status, -1);
  } else {
    EXPECT_EQ(status, 2);
    EXPECT_EQ(unit_errors().back(), read_error_of("tran.mst"));
  }
  // A stored warning also has to appear in the listing file, behind its prefix.
  for (const auto& w : c.warnings) {
    const auto lst = listing();
    EXPECT_NE(std::find(lst.begin(), lst.end(), " WARNING.  " + w), lst.end()) << w;
  }
}

const std::string kPor = grid_array("POROSITY", {0.3});

// Missing arrays are collected before the run ends, so one case can expect two errors, or an error
// next to a warning. SP2 is accepted silently with linear sorption, and DECAY_SORBED is required
// only when decay and sorption are both active.
INSTANTIATE_TEST_SUITE_P(
    Cases, GwtMstInput,
    ::testing::Values(
        MstInputCase{"porosity_alone", "", kPor, {}, {}},
        MstInputCase{"no_porosity",
                     "",
                     grid_array("DECAY", {1.0}),
                     {"POROSITY NOT SPECIFIED IN GRIDDATA BLOCK."},
                     {"FIRST OR ZERO ORER DECAY IS NOT ACTIVE BUT DECAY WAS SPECIFIED.  DECAY WILL HAVE NO AFFECT ON "
                      "SIMULATION RESULTS."}},
        MstInputCase{"sorption_without_porosity_and_density",
                     "  SORPTION\n",
                     grid_array("DISTCOEF", {1.0}),
                     {"POROSITY NOT SPECIFIED IN GRIDDATA BLOCK.",
                      "SORPTION IS ACTIVE BUT BULK_DENSITY NOT SPECIFIED.  BULK_DENSITY MUST BE SPECIFIED IN GRIDDATA "
                      "BLOCK."},
                     {}},
        MstInputCase{"freundlich_without_sp2",
                     "  SORPTION FREUNDLICH\n",
                     kPor + grid_array("BULK_DENSITY", {1.0}) + grid_array("DISTCOEF", {1.0}),
                     {"FREUNDLICH OR LANGMUIR SORPTION IS ACTIVE BUT SP2 NOT SPECIFIED.  SP2 MUST BE SPECIFIED IN "
                      "GRIDDATA BLOCK."},
                     {}},
        MstInputCase{
            "linear_with_sp2",
            "  SORPTION LINEAR\n",
            kPor + grid_array("BULK_DENSITY", {1.0}) + grid_array("DISTCOEF", {1.0}) + grid_array("SP2", {2.0}),
            {},
            {}},
        MstInputCase{
            "decay_and_sorption_without_decay_sorbed",
            "  SORPTION\n  FIRST_ORDER_DECAY\n",
            kPor + grid_array("BULK_DENSITY", {1.0}) + grid_array("DISTCOEF", {1.0}) + grid_array("DECAY", {1.0}),
            {"DECAY_SORBED not provided in GRIDDATA block but decay and sorption are active.  Specify "
             "DECAY_SORBED in GRIDDATA block."},
            {}},
        MstInputCase{"decay_without_rate",
                     "  ZERO_ORDER_DECAY\n",
                     kPor,
                     {"FIRST OR ZERO ORDER DECAY IS ACTIVE BUT THE FIRST RATE COEFFICIENT IS NOT SPECIFIED.  DECAY "
                      "MUST BE SPECIFIED IN GRIDDATA BLOCK."},
                     {}},
        MstInputCase{"decay_without_sorption_needs_no_decay_sorbed",
                     "  FIRST_ORDER_DECAY\n",
                     kPor + grid_array("DECAY", {1.0}),
                     {},
                     {}},
        MstInputCase{"sorption_arrays_without_sorption",
                     "",
                     kPor + grid_array("BULK_DENSITY", {1.0}) + grid_array("DISTCOEF", {1.0}) +
                         grid_array("SP2", {1.0}) + grid_array("DECAY_SORBED", {1.0}),
                     {},
                     {"SORPTION IS NOT ACTIVE BUT BULK_DENSITY WAS SPECIFIED.  BULK_DENSITY WILL HAVE NO AFFECT ON "
                      "SIMULATION RESULTS.",
                      "SORPTION IS NOT ACTIVE BUT DISTRIBUTION COEFFICIENT WAS SPECIFIED.  DISTCOEF WILL HAVE NO "
                      "AFFECT ON SIMULATION RESULTS.",
                      "SORPTION IS NOT ACTIVE BUT SP2 WAS SPECIFIED.  SP2 WILL HAVE NO AFFECT ON SIMULATION RESULTS.",
                      "FIRST OR ZERO ORER DECAY IS NOT ACTIVE BUT DECAY_SORBED WAS SPECIFIED.  DECAY_SORBED WILL HAVE "
                      "NO AFFECT ON SIMULATION RESULTS."}},
        MstInputCase{
            "unknown_option",
            "  PRINT_FLOWS\n",
            kPor,
            {"UNKNOWN MST OPTION: PRINT_FLOWS",
             "KEYWORDS OF THE OPTIONS BLOCK: SAVE_FLOWS, SORPTION, SORBTION, FIRST_ORDER_DECAY, ZERO_ORDER_DECAY."},
            {}},
        MstInputCase{"unknown_tag",
                     "",
                     kPor + grid_array("ICELLTYPE", {1.0}),
                     {"UNKNOWN GRIDDATA TAG: ICELLTYPE",
                      "KEYWORDS OF THE GRIDDATA BLOCK: POROSITY, BULK_DENSITY, DISTCOEF, DECAY, DECAY_SORBED, SP2."},
                     {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GwtMst, MissingGriddataBlockEndsTheRun) {
  // The text is written out here because block() would add a GRIDDATA block.
  EXPECT_EQ(stop_status([&] { make_mst("BEGIN OPTIONS\nEND OPTIONS\n"); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{"REQUIRED GRIDDATA BLOCK NOT FOUND."});
  EXPECT_EQ(unit_errors().back(), read_error_of("tran.mst"));
}

// The option checks of a GRIDDATA block: each row gives its warning when the array is unused
// and its error when it is missing, in the order of the rows; a row neither unused nor
// missing says nothing.
TEST_F(GwtMst, GriddataOptionChecksSayTheirMessagesInRowOrder) {
  struct Case {
    const char* name;
    std::vector<GriddataOptionCheck> checks;
    std::vector<std::string> warned, errors;
  };
  // Each check lists the unused flag, the missing flag, the warning text and the error text, in
  // that order.
  const std::vector<Case> cases{
      {"nothing to say", {{false, false, "w1", "e1"}, {false, false, "w2", "e2"}}, {}, {}},
      {"unused only", {{true, false, "w1", "e1"}, {false, false, "w2", "e2"}}, {"w1"}, {}},
      {"missing only", {{false, false, "w1", "e1"}, {false, true, "w2", "e2"}}, {}, {"e2"}},
      {"rows in order",
       {{false, true, "w1", "e1"}, {true, false, "w2", "e2"}, {false, true, "w3", "e3"}},
       {"w2"},
       {"e1", "e3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stored messages are global, so errors of the case before would otherwise be counted again.
    sim_messages_reset();
    std::vector<std::string> warned;
    check_griddata_options(c.checks, [&](const std::string& text) { warned.push_back(text); });
    EXPECT_EQ(warned, c.warned);
    EXPECT_EQ(errors(), c.errors);
    // Warnings go only to the callback passed in. Storing them is left to the caller, so the
    // global list stays empty.
    EXPECT_TRUE(warnings().empty());
  }
}

}  // namespace
}  // namespace qv::gwt_test
