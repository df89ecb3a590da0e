// The advanced-package transport base driven over a flow budget object built here, through a
// variant double that adds no terms of its own: the feature rows in the matrix, the step
// recurrence of a mixed feature, the package budget, the offsets of a second package, retried
// steps and the common period keywords.
#include "transport/advanced/gwt_apt.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "output/budget_object.hpp"
#include "simulation/sim_control.hpp"
#include "transport/advanced/apt_fixture.hpp"
#include "transport/gwt_mvt.hpp"
#include "transport/package_fixture.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sparse.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv::gwt_test {
namespace {

// A variant (with the lake texts) without terms of its own, following the budget object it is given.
class AptDouble : public GwtAptType {
 public:
  // Not owned: the test keeps the budget and sets this before bnd_df. Left null, the lookup finds
  // nothing and bnd_df stops the run.
  BudgetObjectType* follow = nullptr;
  bool from_model = false;  // look the flow package up in the coupled flow model instead
  void pak_find_flow_package() override;
  // Empty, so whatever stands in a feature's row of the matrix was put there by the base.
  void pak_fc_expanded(const Array1<double>&, const Array1<int>&, const Array1<int>&, const Array1<double>&) override {}
  // Refusing the keyword hands it back to the base, which is how "2 INFLOW 3.0" ends in the
  // unknown keyword message.
  void pak_set_stressperiod(int, const std::string&, bool& found) override { found = false; }
  // With no terms added here, the package budget holds just what the base books, so the tests can
  // compare the whole list of term texts.
  int pak_get_nbudterms() override { return 0; }
  void pak_setup_budobj(int&) override {}
  void pak_fill_budobj(int&, const Array1<double>&, double&, double&) override {}
  // One type of its own whose positions are features.
  void pak_df_obs() override {
    // store_obs_type returns the position of the new type in indx, and the process routine has to
    // be attached to that same entry.
    int indx = 0;
    obs->store_obs_type("ext-outflow", true, indx);
    obs->obs_data(indx).process_id = apt_process_obs_id;
  }
  // The value encodes the feature number the base passed in, so feature 2 must be observed as 102.
  // The type is compared in upper case although it was registered in lower case.
  void pak_bd_obs(const std::string& type, int jj, double& v, bool& found) override {
    found = type == "EXT-OUTFLOW";
    if (found) v = 100.0 + jj;
  }
};

// Stand-ins of the coupled flow model's packages: the followed type, with its budget object once
// built, and a package of another type.
struct FlowStandIn : BndType {
  // Null means that the package exists in the flow model but has not built its budget yet, which
  // the lookup has to tell apart from an unknown name.
  BudgetObjectType* b = nullptr;
};
struct OtherStandIn : BndType {};

// Gives null both for a package of another type and for a followed one without its budget; of_type
// separates the two cases.
BudgetObjectType* budobj_of(BndType& p) {
  auto* s = dynamic_cast<FlowStandIn*>(&p);
  return s ? s->b : nullptr;
}
bool of_type(const BndType& p) {
  return dynamic_cast<const FlowStandIn*>(&p) != nullptr;
}

void AptDouble::pak_find_flow_package() {
  if (from_model)
    apt_find_flow_package("LAK", of_type, budobj_of);
  else
    flowbudobj = follow;
}

class GwtApt : public AptRowsFixture {
 protected:
  // Counts on over the whole test, so file names stay distinct even where a loop clears pkgs and
  // the package names start again at APT-1.
  int files = 0;
  AptDouble& add_package(BudgetObjectType& flow) { return add_package(flow, apt_file(flow)); }
  // Takes the package through its define phase, where bnd_df adds its features to neq. The order
  // of calls therefore fixes the rows: packages added earlier have the lower ones. connect() must
  // come after the last call, since it sizes the arrays from neq.
  AptDouble& add_package(BudgetObjectType& flow, const std::string& file) {
    auto p = std::make_unique<AptDouble>();
    const std::string name = "APT-" + std::to_string(pkgs.size() + 1);
    const int u = open_input(name + "-" + std::to_string(++files) + ".apt", file);
    // The package number and the name both follow from the packages already held, so the first is
    // APT-1 and the second APT-2.
    p->bnd_create(1, static_cast<int>(pkgs.size()) + 1, u, LST, "TRAN", name, "LKT", "LKT", 1, 1);
    p->dis = grid.get();
    p->npf_path.clear();  // as the transport model's factory does
    p->follow = &flow;
    p->bnd_df(neq, grid.get());
    // The reference stays valid after the move and as pkgs grows, because the vector moves the
    // owning pointers and not the packages. If bnd_df throws, the package never reaches pkgs.
    AptDouble& added = *p;
    pkgs.push_back(std::move(p));
    return added;
  }
};

// Feature 1 (constant at cin) sends q to feature 2, which loses q to the one cell.
constexpr double kQ = 2.0, kV = 5.0, kCin = 10.0;

// Each exchange is written twice, once from either side: feature 1 loses 2 and feature 2 gains 2.
// Feature 2 passes the same 2 on to cell 1, so its volume of 5 stays constant.
std::unique_ptr<BudgetObjectType> two_features(int fjf_room = 2) {
  static const std::vector<FlowEntry> fjf{{1, 2, -kQ}, {2, 1, kQ}};
  return flow_budget(2, &fjf, fjf_room, {{2, 1, -kQ}}, {kV, kV});
}

// Compares the solved concentration of feature 2 with the implicit balance V/dt * (new - old) = q
// * cin - q * new, and checks that the booked rates of both features cancel in each step.
TEST_F(GwtApt, MixedFeatureFollowsItsStepRecurrenceAndBudgetsBalance) {
  auto flow = two_features();
  auto& p = add_package(*flow);
  connect();
  ib(1) = -1;  // the cell holds 0
  // A negative status holds the feature: its row is skipped in the solve and its concentration
  // comes from concfeat.
  p.iboundfeat(1) = -1;
  p.concfeat(1) = kCin;
  p.xnewpak(1) = kCin;
  p.xnewpak(2) = 0.0;
  const double delt = 0.5;
  set_step(delt, 1, 1);
  // The share of the volume renewed per step, 2 * 0.5 / 5 = 0.2.
  const double r = kQ * delt / kV;
  double c2 = 0.0;
  for (int k = 1; k <= 6; ++k) {
    step();
    // From 0 the first step gives (0 + 0.2 * 10) / 1.2 = 1.667 and the second (1.667 + 2) / 1.2 =
    // 3.056. The expected value feeds on itself and not on the package, so an error in one step is
    // not carried into the expectation.
    c2 = (c2 + r * kCin) / (1.0 + r);
    EXPECT_NEAR(p.xnewpak(2), c2, 1e-10) << "step " << k;
    EXPECT_DOUBLE_EQ(p.xnewpak(1), kCin);
    // A held feature keeps one concentration in an unchanged volume, so its storage rate must be
    // exactly zero.
    EXPECT_EQ(term(p, "         STORAGE").budterm_get_flow(1), 0.0);
    // CONSTANT of feature 1 is minus its other booked rates: it sends q at cin.
    EXPECT_NEAR(term(p, "        CONSTANT").budterm_get_flow(1), kQ * kCin, 1e-10);
    // Feature 1 books -20 to feature 2 and +20 as CONSTANT. For feature 2 the inflow of 20 is
    // balanced by the loss to the cell and the change in storage.
    for (int n = 1; n <= 2; ++n) {
      double scale = 0.0;
      const double s = feature_sum(p, n, scale);
      // The tolerance grows with the sum of the absolute rates, with a floor of 1 so that a
      // feature with tiny rates is not held to an impossible limit.
      EXPECT_LE(std::abs(s), 1e-10 * std::max(scale, 1.0)) << "feature " << n << " step " << k;
    }
  }
  EXPECT_EQ(term_texts(p),
            (std::vector<std::string>{"    FLOW-JA-FACE", "             GWF", "         STORAGE", "        CONSTANT"}));
  // Feature 2 loses q to the cell at its own concentration.
  EXPECT_NEAR(term(p, "             GWF").budterm_get_flow(1), -kQ * p.xnewpak(2), 1e-10);
}

// The matrix pattern must follow the entries written to FLOW-JA-FACE and not the room reserved for
// them: room for 6 with 2 entries gives the same 7 positions as room for 2.
TEST_F(GwtApt, PatternHasFeatureFeatureEntriesOnlyForWrittenFlowJaFaceEntries) {
  struct Case {
    const char* name;
    bool with_fjf;
    int room;
    int nnz;  // cell diag, 2 feature diags, cell-feature 2 pair, feature-feature pair
  };
  for (const Case c : {Case{"none", false, 0, 5}, Case{"written", true, 2, 7}, Case{"larger room", true, 6, 7}}) {
    SCOPED_TRACE(c.name);
    static const std::vector<FlowEntry> fjf{{1, 2, -kQ}, {2, 1, kQ}};
    auto flow = flow_budget(2, c.with_fjf ? &fjf : nullptr, c.room, {{2, 1, -kQ}}, {kV, kV});
    // bnd_df adds the two features to neq in each case, so it must go back to the one cell first,
    // or the rows of the next case would start too far down.
    neq = *grid->nodes;
    auto& p = add_package(*flow);
    connect();
    // The row pointers count from 1, so the one past the last row, less 1, is the number of
    // positions.
    EXPECT_EQ(ia(neq + 1) - 1, c.nnz);
    EXPECT_EQ(p.idxffoff.size(), c.with_fjf ? 2 : 0);
    EXPECT_EQ(*p.idxbudfjf != 0, c.with_fjf);
    if (c.with_fjf) {
      // Column 3 is the one cell plus feature number 2.
      EXPECT_EQ(ja(p.idxffoff(1)), 3);  // row of feature 1, column of feature 2
      EXPECT_EQ(term_texts(p).front(), "    FLOW-JA-FACE");
    } else {
      EXPECT_EQ(term_texts(p).front(), "             GWF");
    }
    // The case's budget goes at the end of the loop body, so the package following it is released
    // first. Clearing pkgs also keeps TearDown from releasing it a second time.
    p.bnd_da();
    pkgs.clear();
    idx_store.clear();
  }
}

// Row 1 is the cell, rows 2 and 3 are the features of the first package and rows 4 to 6 those of
// the second, whose offset is therefore the first one's feature count of 2.
TEST_F(GwtApt, SecondPackageRowsFollowTheFirstPackagesFeatures) {
  auto flow1 = two_features();
  // Feature 2 has no entry to the cell, so its row holds nothing but the diagonal.
  auto flow2 = flow_budget(3, nullptr, 0, {{1, 1, 1.0}, {3, 1, -1.0}}, {1.0, 1.0, 1.0});
  auto& p1 = add_package(*flow1);
  auto& p2 = add_package(*flow2);
  EXPECT_EQ(*p1.ioffset, 0);
  EXPECT_EQ(*p2.ioffset, *p1.ncv);
  EXPECT_EQ(neq, 1 + 2 + 3);
  connect();
  EXPECT_EQ(p2.idxfeatrow(1), 1 + 2 + 1);
  // Feature 3 lies in row 6, and the diagonal is the first position of its row.
  EXPECT_EQ(p2.idxfeatdiag(3), ia(6));
  // xnewpak is a window on the model's X starting at the package's first row, so a write to
  // feature 3 must show up in row 6.
  p2.xnewpak(3) = 7.0;
  EXPECT_EQ(x(6), 7.0);
}

// A first try saves the starting concentrations, and a retry must go back to them. From 3 the step
// gives (3 + 2) / 1.2 = 4.167; a retry that started from this result would give 5.139 instead.
TEST_F(GwtApt, RetriedStepStartsFromTheSavedConcentrations) {
  auto flow = two_features();
  auto& p = add_package(*flow);
  connect();
  ib(1) = -1;
  p.iboundfeat(1) = -1;
  p.concfeat(1) = kCin;
  p.xnewpak(2) = 3.0;
  set_step(0.5, 1, 1);
  step();
  const double after_first = p.xnewpak(2);
  EXPECT_EQ(p.xoldpak(2), 3.0);
  // A count above 0 marks the next advance as a repeat of the same step.
  simctl().retry_count = 1;
  p.xnewpak(1) = 99.0;  // what a failed solve may leave
  step();
  EXPECT_EQ(p.xoldpak(2), 3.0);
  EXPECT_DOUBLE_EQ(p.xnewpak(2), after_first);
  // The held feature is set again from concfeat, so the 99 does not survive the retry.
  EXPECT_DOUBLE_EQ(p.xnewpak(1), kCin);
  simctl().retry_count = 0;
}

// Both a budget without a STORAGE term and one with a volume for just one of its two features must
// be refused in the define phase, with a message naming package and term.
TEST_F(GwtApt, FlowBudgetWithoutFullStorageIsAnErrorNamingThePackage) {
  struct Case {
    const char* name;
    bool with_storage;
    std::vector<double> volume;
  };
  for (const Case& c : {Case{"missing", false, {}}, Case{"short", true, {kV}}}) {
    SCOPED_TRACE(c.name);
    sim_messages_reset();
    auto flow = flow_budget(2, nullptr, 0, {{2, 1, -kQ}}, c.volume, c.with_storage);
    EXPECT_THROW(add_package(*flow), StopRun);
    const auto e = texts(sim_messages().sim_errors);
    ASSERT_FALSE(e.empty());
    EXPECT_NE(e.front().find("APT-"), std::string::npos) << e.front();
    EXPECT_NE(e.front().find("STORAGE"), std::string::npos) << e.front();
    pkgs.clear();
  }
}

TEST_F(GwtApt, MissingFlowBudgetStopsWithTheFlowPackageName) {
  sim_messages_reset();
  // Built by hand because add_package would set follow. Here it stays null, as if no flow package
  // had matched the name.
  auto p = std::make_unique<AptDouble>();
  const int u = open_input("a.apt", "BEGIN OPTIONS\n  FLOW_PACKAGE_NAME lake-9\nEND OPTIONS\n");
  p->bnd_create(1, 1, u, LST, "TRAN", "APT-1", "LKT", "LKT", 1, 1);
  p->dis = grid.get();
  EXPECT_THROW(p->bnd_df(neq, grid.get()), StopRun);
  const auto e = texts(sim_messages().sim_errors);
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e.front(), "COULD NOT FIND FLOW PACKAGE WITH NAME LAKE-9.");
  // This package is not in pkgs, so TearDown does not reach it.
  p->bnd_da();
}

TEST_F(GwtApt, WithoutFlowPackageNameThePackagesOwnNameIsFollowed) {
  auto flow = two_features();
  auto& p = add_package(*flow);
  EXPECT_EQ(trim(p.flowpackagename), "APT-1");
  EXPECT_TRUE(listed("    THE FLOW PACKAGE NAME FOR LKT WAS NOT SPECIFIED.  SETTING FLOW PACKAGE NAME TO APT-1"));
  // The default name is the word Feature and the number padded to nine digits, 16 characters in
  // all.
  EXPECT_EQ(p.featurename(2), "Feature000000002");
}

TEST_F(GwtApt, FaultyOptionsAndPackageDataStopTheRun) {
  struct Case {
    const char* name;
    std::string options, packagedata;
    std::vector<std::string> errors;
  };
  // The messages are compared as a complete list in order. In the second case both faults, feature
  // 1 given twice and feature 2 left out, must be reported before the run stops.
  const std::vector<Case> cases{
      {"developer option",
       "  DEV_NONEXPANDING_MATRIX\n",
       "  1 0.0\n  2 0.0\n",
       {"Invalid keyword 'DEV_NONEXPANDING_MATRIX' detected in block 'OPTIONS'.",
        "KEYWORDS OF THE OPTIONS BLOCK: AUX, AUXILIARY, SAVE_FLOWS, PRINT_INPUT, PRINT_FLOWS, BOUNDNAMES, TS6, "
        "AUXMULTNAME, OBS6, FLOW_PACKAGE_NAME, FLOW_PACKAGE_AUXILIARY_NAME, PRINT_CONCENTRATION, CONCENTRATION, "
        "BUDGET."}},
      {"missing and repeated feature",
       "",
       "  1 0.0\n  1 2.0\n",
       {"ERROR.  DATA FOR FEATURE 1 SPECIFIED 2 TIMES", "ERROR.  NO DATA SPECIFIED FOR FEATURE 2"}},
      {"feature out of range", "", "  1 0.0\n  2 0.0\n  3 0.0\n", {"    ****ERROR. itemno MUST BE > 0 and <=       2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim_messages_reset();
    auto flow = two_features();
    const std::string file =
        "BEGIN OPTIONS\n" + c.options + "END OPTIONS\nBEGIN PACKAGEDATA\n" + c.packagedata + "END PACKAGEDATA\n";
    EXPECT_THROW(add_package(*flow, file), StopRun);
    EXPECT_EQ(texts(sim_messages().sim_errors), c.errors);
    // However many messages there are, the input file is named once.
    EXPECT_EQ(texts(sim_messages().sim_unit_errors).size(), 1u);
  }
}

TEST_F(GwtApt, PeriodLinesSetStatusOrStopWithTheirMessage) {
  struct Case {
    const char* name;
    std::string line;
    std::string error;  // empty: accepted
  };
  // Out-of-range numbers are tried just outside both ends of 1 to 2. INFLOW reaches the variant,
  // which refuses it, while a wrong status word is refused by the base.
  const std::vector<Case> cases{
      {"status constant in lower case", "  1 status constant\n", ""},
      {"feature 0", "  0 STATUS ACTIVE\n", "    ****ERROR. FEATURENO       0 MUST BE > 0 and <=       2"},
      {"feature NCV + 1", "  3 CONCENTRATION 1.0\n", "    ****ERROR. FEATURENO       3 MUST BE > 0 and <=       2"},
      {"unknown keyword", "  2 INFLOW 3.0\n", "Unknown LKT data keyword: INFLOW."},
      {"unknown status", "  2 STATUS ACTIVEX\n", "Unknown LKT status keyword: ACTIVEX."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim_messages_reset();
    auto flow = two_features();
    neq = *grid->nodes;
    auto& p = add_package(*flow, apt_file(*flow, "", "BEGIN PERIOD 1\n" + c.line + "END PERIOD\n"));
    // bnd_rp writes into the feature arrays, which exist after connect, so period data cannot be
    // read earlier.
    connect();
    set_step(1.0, 1, 1);
    if (c.error.empty()) {
      p.bnd_rp();
      // The keyword was given in lower case, yet the status text is kept in upper case and the
      // number is -1.
      EXPECT_EQ(p.iboundfeat(1), -1);
      EXPECT_EQ(p.status(1), "CONSTANT");
    } else {
      EXPECT_THROW(p.bnd_rp(), StopRun);
      ASSERT_FALSE(texts(sim_messages().sim_errors).empty());
      EXPECT_EQ(texts(sim_messages().sim_errors).front(), c.error);
      EXPECT_EQ(texts(sim_messages().sim_unit_errors).size(), 1u);
    }
    p.bnd_da();
    pkgs.clear();
    idx_store.clear();
  }
}

// Until the first block comes due, each period reports reuse of the data and the features stay
// active. The block of period 3 then holds on into period 4.
TEST_F(GwtApt, FirstBlockForPeriodThreeIsReusedBefore) {
  *tdis().NPER = 4;
  auto flow = two_features();
  auto& p = add_package(
      *flow, apt_file(*flow, "", "BEGIN PERIOD 3\n  2 CONCENTRATION 4.5\n  2 STATUS CONSTANT\nEND PERIOD\n"));
  connect();
  const std::string reuse = " REUSING LKTS FROM LAST STRESS PERIOD";
  auto count_reuse = [&] {
    const auto lst = listing();
    return std::count(lst.begin(), lst.end(), reuse);
  };
  for (int kper = 1; kper <= 4; ++kper) {
    set_step(1.0, kper, 1);
    p.bnd_rp();
    // The line is counted over the whole listing so far: 1 and 2 after the first two periods,
    // still 2 in period 3, which reads its block, and 3 after period 4.
    EXPECT_EQ(count_reuse(), kper < 3 ? kper : kper - 1) << "period " << kper;
    EXPECT_EQ(p.iboundfeat(2), kper < 3 ? 1 : -1);
  }
  EXPECT_EQ(p.concfeat(2), 4.5);
  // The budget's one GWF entry ties feature 2 to cell 1, so the package's first boundary entry
  // lies in that cell.
  EXPECT_EQ(p.nodelist(1), 1);
}

TEST_F(GwtApt, PrintedPeriodTableHasOneRowPerLine) {
  auto flow = two_features();
  auto& p = add_package(*flow, apt_file(*flow, "  PRINT_INPUT\n",
                                        "BEGIN PERIOD 1\n  2 STATUS CONSTANT\n  1 CONCENTRATION 2.5\nEND PERIOD\n"));
  connect();
  set_step(1.0, 1, 1);
  p.bnd_rp();
  // Buffered lines must reach the file before the listing is read back.
  unit_flush(LST);
  const auto lst = listing();
  const auto at = std::find_if(lst.begin(), lst.end(), [](const std::string& l) {
    return l.find("LKT PACKAGE (APT-1) DATA FOR PERIOD      1") != std::string::npos;
  });
  ASSERT_NE(at, lst.end()) << dir.read("listing.lst");
  // Counting starts at the table's title, so keywords listed further up do not add to the rows.
  int rows = 0;
  for (auto it = at; it != lst.end(); ++it)
    if (it->find("STATUS") != std::string::npos || it->find("CONCENTRATION") != std::string::npos) ++rows;
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(trim(*p.listlabel), "LKT NO.  LAYER    ROW    COL     STRESS RATE");
}

// Follows the concentrations to their three outputs: the auxiliary variable of the flow package,
// the binary file and the printed table. The last two treat an inactive feature differently.
TEST_F(GwtApt, ConcentrationFileMarksInactiveFeaturesAndAuxiliaryGetsTheConcentrations) {
  auto flow = two_features();
  // A stand-in for the flow package: a package with the auxiliary variable CONC on the same entries.
  auto& flowpak = add_package(*flow, apt_file(*flow, "  AUXILIARY conc\n"));
  auto& p = add_package(
      *flow,
      apt_file(*flow, "  FLOW_PACKAGE_AUXILIARY_NAME conc\n  CONCENTRATION FILEOUT apt.conc\n  PRINT_CONCENTRATION\n"));
  // Must be set before connect, which looks up the auxiliary variable in this package. The
  // double's own lookup sets the budget but not the package.
  p.flowpackage = &flowpak;
  connect();
  EXPECT_EQ(*p.iauxfpconc, 1);
  // The flag marks the variable as filled by transport, so that the flow package's own update
  // leaves it alone.
  EXPECT_EQ(flowpak.noupdateauxvar(1), 1);
  ib(1) = -1;
  p.iboundfeat(1) = -1;
  p.concfeat(1) = kCin;
  flowpak.iboundfeat(1) = flowpak.iboundfeat(2) = 0;  // the stand-in's own rows stay put
  set_step(0.5, 1, 1);
  step();
  const double c2 = p.xnewpak(2);
  EXPECT_GT(c2, 0.0);
  EXPECT_EQ(flowpak.auxvar(1, 1), c2);  // the one GWF entry belongs to feature 2
  // Switched off after the solve, so the feature has a real concentration that the output has to
  // mask.
  p.iboundfeat(2) = 0;
  p.bnd_ot_dv(1, 1);
  unit_flush(*p.iconcout);
  const std::string b = dir.read("apt.conc");
  // A record is a header of 52 bytes and one 8-byte value per feature, 68 bytes here. The text
  // starts at byte 24, the number of values at byte 40 and the values at byte 52.
  ASSERT_EQ(b.size(), 52u + 2 * 8u);
  EXPECT_EQ(b.substr(24, 16), "   CONCENTRATION");
  int32_t ncol = 0;
  std::memcpy(&ncol, b.data() + 40, 4);
  EXPECT_EQ(ncol, 2);
  double v[2];
  std::memcpy(v, b.data() + 52, sizeof v);
  EXPECT_EQ(v[0], kCin);
  // In the file an inactive feature carries the mark 1.0e30 in place of its concentration.
  EXPECT_EQ(v[1], 1.0e30);
  EXPECT_EQ(p.xnewpak(2), c2);  // the held value itself is kept
  // The printed table shows the held value of the inactive feature.
  unit_flush(LST);
  const std::string lst = dir.read("listing.lst");
  const auto at = lst.find("LKT PACKAGE (APT-2) CONCENTRATION FOR EACH CONTROL VOLUME");
  ASSERT_NE(at, std::string::npos);
  // The search begins at the table's title, so text before it cannot decide the check.
  EXPECT_EQ(lst.find("E+30", at), std::string::npos);
  EXPECT_NE(lst.find(fmt_g(c2, 12, 4).substr(0, 6), at), std::string::npos) << lst.substr(at);
}

TEST_F(GwtApt, UnknownFlowPackageAuxiliaryStopsTheRun) {
  sim_messages_reset();
  auto flow = two_features();
  auto& flowpak = add_package(*flow, apt_file(*flow, "  AUXILIARY conc\n"));
  auto& p = add_package(*flow, apt_file(*flow, "  FLOW_PACKAGE_AUXILIARY_NAME other\n  FLOW_PACKAGE_NAME lake-1\n"));
  // connect fails in the lookup of the variable. The message uses the name from the options,
  // LAKE-1, and not that of the package assigned here.
  p.flowpackage = &flowpak;
  EXPECT_THROW(connect(), StopRun);
  const auto said = texts(sim_messages().sim_errors);
  ASSERT_GE(said.size(), 2u);
  // The last two messages are taken from the end: first the refusal, then the names that would
  // have been accepted.
  EXPECT_EQ(said[said.size() - 2], "COULD NOT FIND AUXILIARY VARIABLE OTHER IN FLOW PACKAGE LAKE-1");
  EXPECT_EQ(said.back(), "AUXILIARY VARIABLES OF FLOW PACKAGE LAKE-1: CONC.");
}

// A match needs the name, the followed type and a finished budget. A refusal lists the packages of
// the right type, so OTHER-1 is left out of the list although it is in the model.
TEST_F(GwtApt, FlowPackageIsFoundByNameAndTypeInTheCoupledModel) {
  struct Case {
    const char* name;
    std::string flow_name;
    bool found;
    std::vector<std::string> after;  // the lines that follow the refusal
  };
  auto flow = two_features();
  FlowStandIn lake1, lake2;
  OtherStandIn other;
  lake1.packName = "LAKE-1";
  lake1.b = flow.get();
  lake2.packName = "LAKE-2";  // its budget object not built yet
  other.packName = "OTHER-1";
  ListType list;
  list.list_add(static_cast<BndType*>(&other));
  list.list_add(static_cast<BndType*>(&lake1));
  list.list_add(static_cast<BndType*>(&lake2));
  make_fmi();
  fmi->flow_package_list = &list;
  const bool from_files = *fmi->flows_from_file;
  *fmi->flows_from_file = false;  // coupled to a flow model
  const std::string lakes = "LAK PACKAGES OF THE FLOW MODEL: LAKE-1, LAKE-2.";
  for (const Case& c :
       {Case{"followed type", "lake-1", true, {}}, Case{"another type", "other-1", false, {lakes}},
        Case{"budget not built",
             "lake-2",
             false,
             {lakes,
              "FLOW PACKAGE LAKE-2 IS NOT DEFINED YET: ITS FLOW MODEL MUST COME BEFORE TRANSPORT MODEL TRAN IN "
              "THE MODELS BLOCK OF THE SIMULATION NAME FILE."}},
        Case{"unknown name", "pond", false, {lakes}}}) {
    SCOPED_TRACE(c.name);
    sim_messages_reset();
    // Built by hand because the package needs fmi and from_model before bnd_df, which add_package
    // calls itself.
    auto p = std::make_unique<AptDouble>();
    const int u = open_input("find-" + c.flow_name + ".apt",
                             "BEGIN OPTIONS\n  FLOW_PACKAGE_NAME " + c.flow_name +
                                 "\nEND OPTIONS\nBEGIN PACKAGEDATA\n  1 0.0\n  2 0.0\nEND PACKAGEDATA\n");
    p->bnd_create(1, 1, u, LST, "TRAN", "APT-1", "LKT", "LKT", 1, 1);
    p->dis = grid.get();
    p->npf_path.clear();
    p->fmi = fmi.get();
    p->from_model = true;
    // bnd_df raises the count it is given. With a copy, the fixture's neq stays at the one cell
    // for the next case.
    int n = neq;
    if (c.found) {
      p->bnd_df(n, grid.get());
      EXPECT_EQ(p->flowbudobj, flow.get());
      EXPECT_EQ(p->flowpackage, &lake1);
    } else {
      EXPECT_THROW(p->bnd_df(n, grid.get()), StopRun);
      std::vector<std::string> expected{"COULD NOT FIND FLOW PACKAGE WITH NAME " + upper(c.flow_name) + "."};
      expected.insert(expected.end(), c.after.begin(), c.after.end());
      const std::vector<std::string> e = texts(sim_messages().sim_errors);
      // Just the tail of the messages is compared, since other lines may come before the refusal.
      ASSERT_GE(e.size(), expected.size());
      EXPECT_EQ(std::vector<std::string>(e.end() - static_cast<std::ptrdiff_t>(expected.size()), e.end()), expected);
    }
    p->bnd_da();
  }
  // The list is local to this test, so the interface must not keep pointing at it.
  fmi->flow_package_list = nullptr;
  *fmi->flows_from_file = from_files;
}

// A well of the flow model (its one entry in the held cell 1, at kCin) moves kQ into the one
// feature, which loses kQ to the cell: the transport mover gives the feature kQ * kCin through
// the link the package registered with the interface, which the base puts into the feature's row
// and its FROM-MVR term, and the mover's MVT-FLOW entry shows it.
TEST_F(GwtApt, TransportMoverMassEntersTheReceivingFeature) {
  auto flow = flow_budget(1, nullptr, 0, {{1, 1, -kQ}}, {kV});
  // The budget was built without mover water, so the term is added behind the others and its
  // single entry brings kQ into feature 1. This balances the loss to the cell.
  BudgetTermType& from = flow->terms.emplace_back();
  from.budterm_initialize("        FROM-MVR", "GWF", "FLOWPAK", "GWF", "FLOWPAK", 1, false, false, 0);
  from.budterm_reset(1);
  from.budterm_update_term(1, 1, kQ);
  // budobj_df set the count for the terms it was given, so the added one has to be counted here.
  ++flow->term_count;
  make_fmi();
  fmi->fmi_allocate_flow_packages(2);
  // The order fixes the package numbers used below: WEL-1 is 1 and SFR-1 is 2.
  fmi->package_names = {fixed_len("WEL-1", 16), fixed_len("SFR-1", 16)};
  const std::vector<int> well_cells{1};
  const std::vector<double> well_flows{-kQ};
  fmi->package_budgets[0].pbud_copy_values("WEL-1", {}, 1, 0, well_cells, well_flows, {});
  // The name ties this package to flow package 2 in the interface. The budget it follows is still
  // the one handed to add_package.
  auto& p = add_package(*flow, apt_file(*flow, "  FLOW_PACKAGE_NAME SFR-1\n"));
  // Needed before connect, where the package enters itself in iatp: 0 for the well, which has no
  // transport package, and 1 for SFR-1.
  p.fmi = fmi.get();
  connect();
  EXPECT_EQ(fmi->iatp(1), 0);
  EXPECT_EQ(fmi->iatp(2), 1);
  // The flow mover's terms (WEL-1, WEL-1), (WEL-1, SFR-1), (SFR-1, WEL-1), (SFR-1, SFR-1).
  BudgetObjectType mover;
  mover.budobj_df(0, 4, 0, 0);
  for (int k = 0; k < 4; ++k) {
    BudgetTermType& t = mover.terms[static_cast<std::size_t>(k)];
    // The first two terms have WEL-1 as provider, and odd k has SFR-1 as receiver. So k = 1 is the
    // pair from the well to the feature, and it alone gets an entry.
    t.budterm_initialize("      MOVER-FLOW", "FLOW", k < 2 ? "WEL-1" : "SFR-1", "FLOW", k % 2 == 0 ? "WEL-1" : "SFR-1",
                         1, false, false, 0, {}, false);
    t.budterm_reset(k == 1 ? 1 : 0);
  }
  // Negative because the flow is written as the provider sees it, as water leaving the well.
  mover.terms[1].budterm_update_term(1, 1, -kQ);
  fmi->mover_budget = &mover;
  std::unique_ptr<GwtMvtType> mvt;
  mvt_cr(mvt, "TRAN", open_input("tran.mvt", ""), LST, fmi.get());
  mvt->mvt_df(*grid);
  mvt->mvt_rp();
  ib(1) = -1;
  // The well's entry lies in cell 1, so its water carries the concentration held there.
  x(1) = kCin;
  const double delt = 0.5, r = kQ * delt / kV;
  set_step(delt, 1, 1);
  double c = 0.0;
  for (int k = 1; k <= 4; ++k) {
    // Has to run before step, whose fill puts qmfrommvr into the feature's row. It amounts to 2 *
    // 10 = 20 in each step, because the cell's concentration is held.
    mvt->mvt_fc(x);
    EXPECT_DOUBLE_EQ(p.qmfrommvr(1), kQ * kCin);
    step();
    // The same recurrence as with a held feature upstream, since the mover brings the same mass of
    // 20 per unit time: 1.667 after the first step.
    c = (c + r * kCin) / (1.0 + r);
    EXPECT_NEAR(p.xnewpak(1), c, 1e-10) << "step " << k;
    mvt->mvt_bd(x);
    // Index 1 is again the pair from WEL-1 to SFR-1; the mass is booked as positive although the
    // water flow was entered as negative.
    EXPECT_DOUBLE_EQ(mvt->budobj->terms[1].budterm_get_flow(1), kQ * kCin);
    EXPECT_DOUBLE_EQ(term(p, "        FROM-MVR").budterm_get_flow(1), kQ * kCin);
  }
  mvt->mvt_da();
  // The mover budget is local to this test, so the interface lets go of it.
  fmi->mover_budget = nullptr;
}

// The package file with an OBS6 file of the given continuous observations.
class GwtAptObs : public GwtApt {
 protected:
  int obs_files = 0;
  // Without packagedata, the rows come from apt_file with every feature at 0. Own rows are needed
  // where bound names are to be given.
  AptDouble& with_obs(BudgetObjectType& flow, const std::string& obs_lines, const std::string& options = "",
                      const std::string& packagedata = "") {
    const std::string name = "apt-" + std::to_string(++obs_files) + ".obs";
    dir.write(name, "BEGIN CONTINUOUS FILEOUT " + name + ".csv\n" + obs_lines + "END CONTINUOUS\n");
    const std::string obs6 = "  OBS6 FILEIN " + name + "\n";
    std::string file = "BEGIN OPTIONS\n" + obs6 + options + "END OPTIONS\n";
    if (packagedata.empty()) return add_package(flow, apt_file(flow, obs6 + options));
    return add_package(flow, file + "BEGIN PACKAGEDATA\n" + packagedata + "END PACKAGEDATA\n");
  }
  // Observations are numbered from 1 in the order of their lines in the file.
  static double value(const GwtAptType& p, int i) { return p.obs->obs_get_item(i)->step_value; }
};

TEST_F(GwtAptObs, ValuesOfActiveAndInactiveFeatures) {
  auto flow = two_features();
  auto& p = with_obs(*flow,
                     "  c2 concentration 2\n  s2 storage 2\n  k1 constant 1\n  x2 lkt 2 1\n  f21 flow-ja-face 2 1\n"
                     "  e2 ext-outflow 2\n  m1 to-mvr 1\n");
  connect();
  set_step(0.5, 1, 1);
  ib(1) = -1;
  p.iboundfeat(1) = -1;
  p.concfeat(1) = kCin;
  // Turns the identifiers into positions, so it has to come before the values are gathered.
  p.bnd_rp_obs();
  step();
  p.bnd_bd_obs();
  const double c2 = p.xnewpak(2);
  EXPECT_EQ(value(p, 1), c2);
  EXPECT_NEAR(value(p, 2), term(p, "         STORAGE").budterm_get_flow(2), 1e-12);
  // Feature 1 is held and sends 2 * 10 to feature 2, so CONSTANT must supply +20. The same 20
  // arrives as observation 5, seen from feature 2.
  EXPECT_NEAR(value(p, 3), kQ * kCin, 1e-10);
  // The identifier 2 1 is the first cell connection of feature 2, a loss at that feature's own
  // concentration.
  EXPECT_NEAR(value(p, 4), -kQ * c2, 1e-10);
  EXPECT_NEAR(value(p, 5), kQ * kCin, 1e-10);
  EXPECT_EQ(value(p, 6), 102.0);
  EXPECT_EQ(value(p, 7), 3.0e30);  // no TO-MVR term: never read
  p.iboundfeat(2) = 0;
  step();
  p.bnd_bd_obs();
  // These four belong to the inactive feature 2 and turn into the no-value mark. Observation 3 is
  // left out because it reads feature 1, which is still held.
  for (int i : {1, 2, 4, 5}) EXPECT_EQ(value(p, i), 3.0e30) << i;
}

TEST_F(GwtAptObs, FaultyIdentifiersStopTheRunWithTheirMessage) {
  struct Case {
    const char* name;
    std::string obs;
    std::string error;
  };
  // The identifiers are checked against two_features: one cell connection for feature 2, none for
  // feature 1, and a link between 1 and 2 but not from 1 to itself.
  const std::vector<Case> cases{
      {"shared boundname", "  c concentration pond\n",
       "    ERROR: CONCENTRATION for observation C  must be assigned to a feature with a unique boundname."},
      {"connection beyond the feature's", "  x lkt 2 2\n",
       "    ERROR: LKT  connection number = 2 (does not correspond to control volume  2 )"},
      {"features not connected", "  f flow-ja-face 1 1\n",
       "    ERROR: FLOW-JA-FACE  lake number = 1 (is not connected to lake  1 )"},
      {"feature beyond NCV", "  s storage 3\n",
       "    ERROR: STORAGE  control volume must be > 0 and <= 2 (specified value is  3 )"},
      {"ext-outflow beyond NCV", "  e ext-outflow 3\n",
       "    ERROR: EXT-OUTFLOW  control volume must be > 0 and <= 2 (specified value is  3 )"},
      {"unknown boundname", "  c concentration river\n",
       "Boundary \"RIVER\" for observation \"C\" is invalid in package \"APT-1\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim_messages_reset();
    auto flow = two_features();
    neq = *grid->nodes;
    // Both features get the name pond, so a concentration asked for by that name cannot be
    // assigned to a single feature.
    auto& p = with_obs(*flow, c.obs, "  BOUNDNAMES\n", "  1 0.0 pond\n  2 0.0 pond\n");
    connect();
    // The faults come to light here and not in the define phase, because the identifiers are
    // resolved when bnd_rp_obs runs.
    EXPECT_THROW(p.bnd_rp_obs(), StopRun);
    ASSERT_FALSE(texts(sim_messages().sim_errors).empty());
    EXPECT_EQ(texts(sim_messages().sim_errors).front(), c.error);
    p.bnd_da();
    pkgs.clear();
    idx_store.clear();
  }
}

}  // namespace
}  // namespace qv::gwt_test
