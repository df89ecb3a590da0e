// The transport mover over a flow-mover budget object built here: its set-up from the flow
// mover's terms, the mass each moved water rate carries into a receiving feature, the errors of
// providers and ids, the forced second outer iteration, the options, the budget summary and the
// flow table.
#include "transport/gwt_mvt.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/bnd.hpp"
#include "transport/package_fixture.hpp"
#include "utilities/constants.hpp"
#include "utilities/list.hpp"
#include "utilities/number_format.hpp"

namespace qv::gwt_test {
namespace {

struct MoverEntry {
  int provider, receiver;  // positions among the packages
  int id1, id2;
  double water;  // moved water rate (the flow mover's entry holds its negative)
};

// A flow-package stand-in of the coupled flow model with the budget text of its type.
struct FlowStandIn : BndType {};

class GwtMvt : public GwtPackageFixture {
 protected:
  std::unique_ptr<GwtMvtType> mvt;
  BudgetObjectType mover;
  std::vector<std::string> names;
  // Feature concentrations and received mass of packages served by a transport package.
  std::vector<std::vector<double>> feature_store, mass_store;

  void SetUp() override {
    GwtPackageFixture::SetUp();
    make_grid(Row{3});
    make_fmi();
    concentrations({10.0, 20.0, 30.0});
  }
  // The interface's flow packages; the list packages get the cells given (one per entry).
  void packages(const std::vector<std::string>& pakname, const std::vector<std::vector<int>>& cells) {
    names = pakname;
    const int n = static_cast<int>(pakname.size());
    fmi->fmi_allocate_flow_packages(n);
    feature_store.assign(static_cast<std::size_t>(n), {});
    mass_store.assign(static_cast<std::size_t>(n), {});
    for (int i = 0; i < n; ++i) {
      fmi->package_names[static_cast<std::size_t>(i)] = fixed_len(pakname[static_cast<std::size_t>(i)], 16);
      const std::vector<int>& c = cells[static_cast<std::size_t>(i)];
      const std::vector<double> flows(c.size(), 0.0);
      fmi->package_budgets[static_cast<std::size_t>(i)].pbud_copy_values(pakname[static_cast<std::size_t>(i)], {},
                                                                         static_cast<int>(c.size()), 0, c, flows, {});
    }
  }
  // Package i (1-based) served by a transport package with these feature concentrations.
  void transport_package(int i, const std::vector<double>& conc) {
    const auto k = static_cast<std::size_t>(i - 1);
    feature_store[k] = conc;
    mass_store[k].assign(conc.size(), -99.0);  // the mover sets it afresh
    fmi->iatp(i) = 1;
    fmi->apt_links[k].feature_conc.reset(feature_store[k].data(), static_cast<int>(conc.size()));
    fmi->apt_links[k].mover_mass.reset(mass_store[k].data(), static_cast<int>(conc.size()));
  }
  // The flow mover's budget: one term per ordered pair of the packages, with the entries given.
  void flow_mover(const std::vector<MoverEntry>& entries) {
    const int np = static_cast<int>(names.size());
    mover = BudgetObjectType{};
    mover.budobj_df(0, np * np, 0, 0);
    for (int i = 1; i <= np; ++i) {
      for (int j = 1; j <= np; ++j) {
        BudgetTermType& t = mover.terms[static_cast<std::size_t>((i - 1) * np + j - 1)];
        t.budterm_initialize("      MOVER-FLOW", "FLOW", names[static_cast<std::size_t>(i - 1)], "FLOW",
                             names[static_cast<std::size_t>(j - 1)], 4, false, false, 0, {}, false);
        int n = 0;
        for (const auto& e : entries) n += e.provider == i && e.receiver == j ? 1 : 0;
        t.budterm_reset(n);
        for (const auto& e : entries)
          if (e.provider == i && e.receiver == j) t.budterm_update_term(e.id1, e.id2, -e.water);
      }
    }
    mover.budobj_accumulate_terms();
    fmi->mover_budget = &mover;
  }
  // The package on an MVT6 file of the given OPTIONS lines, defined and set up for step 1.
  int files = 0;
  void make_mvt(const std::string& options = "") {
    const int u = open_input("tran" + std::to_string(++files) + ".mvt", "BEGIN OPTIONS\n" + options + "END OPTIONS\n");
    mvt_cr(mvt, "TRAN", u, LST, fmi.get());
    mvt->mvt_df(*grid);
    mvt->mvt_ar();
    mvt->mvt_rp();
  }
  // The rows of the flow tables in the listing, as words: number, provider model and package,
  // provider id, water rate, transport rate, receiver model and package, receiver id.
  std::vector<std::vector<std::string>> table_rows() {
    std::vector<std::vector<std::string>> rows;
    for (const auto& l : listing()) {
      std::istringstream in(l);
      std::vector<std::string> w;
      for (std::string x; in >> x;) w.push_back(x);
      if (w.size() == 9 && w[1] == "FLOW" && std::isdigit(static_cast<unsigned char>(w[0][0]))) rows.push_back(w);
    }
    return rows;
  }
  double mass(int i, int feature) const {
    return mass_store[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(feature - 1)];
  }
};

TEST_F(GwtMvt, TermsAndPackagesFollowTheFlowMover) {
  struct Case {
    const char* name;
    std::vector<std::string> packages;
  };
  for (const Case& c : {Case{"no packages", {}}, Case{"one", {"WEL-1"}}, Case{"three", {"WEL-1", "SFR-1", "LAK-1"}}}) {
    SCOPED_TRACE(c.name);
    packages(c.packages, std::vector<std::vector<int>>(c.packages.size(), std::vector<int>{1}));
    flow_mover({});
    make_mvt();
    const auto np = c.packages.size();
    EXPECT_EQ(*mvt->maxpackages, static_cast<int>(np));
    ASSERT_EQ(mvt->budobj->terms.size(), np * np);
    ASSERT_EQ(mvt->paknames.size(), np);
    for (std::size_t i = 0; i < np; ++i) EXPECT_EQ(rtrim(mvt->paknames[i]), c.packages[i]);
    for (std::size_t k = 0; k < np * np; ++k) {
      const BudgetTermType& t = mvt->budobj->terms[k];
      EXPECT_EQ(t.term_text, "        MVT-FLOW");
      EXPECT_EQ(rtrim(t.source_package), c.packages[k / np]);
      EXPECT_EQ(rtrim(t.target_package), c.packages[k % np]);
      EXPECT_EQ(rtrim(t.source_model), "FLOW");
    }
    EXPECT_EQ(mvt->budget.max_entries, static_cast<int>(np));
    // Without packages the summary has no rows and prints nothing.
    dir.write("listing.lst", "");
    mvt->mvt_bd(conc);
    mvt->mvt_ot_bdsummary();
    const auto lst = listing();
    const bool printed = std::any_of(lst.begin(), lst.end(), [](const std::string& l) {
      return l.find("TRANSPORT MOVER BUDGET") != std::string::npos;
    });
    EXPECT_EQ(printed, np > 0);
    mvt->mvt_da();
  }
}

TEST_F(GwtMvt, AFlowMoverWhoseTermsAreNoSquareEndsTheRun) {
  packages({"WEL-1", "SFR-1"}, {{1}, {1}});
  flow_mover({});
  mover.terms.pop_back();
  const int u = open_input("tran.mvt", "");
  mvt_cr(mvt, "TRAN", u, LST, fmi.get());
  mvt->mvt_df(*grid);
  EXPECT_EQ(stop_status([&] { mvt->mvt_rp(); }), 2);
  EXPECT_EQ(errors().back(),
            "    ***ERROR. THE WATER MOVER BUDGET HOLDS 3 TERMS, NOT ONE FOR EACH PAIR OF ITS "
            "PACKAGES (A SQUARE NUMBER).");
  ASSERT_FALSE(unit_errors().empty());
  EXPECT_NE(unit_errors().back().find(".mvt"), std::string::npos) << unit_errors().back();
}

// Package 1 a list package (a well, cells 2 and 3, or a reach without cell), package 2 a reach
// with transport (concentrations 4 and 6), package 3 a receiver without transport; 2 is moved.
struct MassCase {
  const char* name;
  MoverEntry entry;
  double mass;  // into the receiving feature (and the MVT-FLOW entry)
};

TEST_F(GwtMvt, MovedWaterCarriesTheProvidersConcentration) {
  const double q = 2.0;
  for (const MassCase& c :
       {MassCase{"well cell to reach", {1, 2, 1, 2, q}, q * 20.0},
        MassCase{"second well entry", {1, 2, 2, 1, q}, q * 30.0}, MassCase{"reach to reach", {2, 2, 2, 1, q}, q * 6.0},
        MassCase{"reach without cell", {1, 2, 3, 1, q}, 0.0},
        MassCase{"receiver without transport", {1, 3, 1, 1, q}, 0.0},
        MassCase{"reach feature to receiver without transport", {2, 3, 1, 1, q}, 0.0}}) {
    SCOPED_TRACE(c.name);
    packages({"WEL-1", "SFR-1", "UZF-1"}, {{2, 3, 0}, {1, 3}, {1}});
    transport_package(2, {4.0, 6.0});
    flow_mover({c.entry});
    make_mvt("  PRINT_FLOWS\n");
    mvt->mvt_fc(conc);
    const bool into_feature = c.entry.receiver == 2;
    for (int f = 1; f <= 2; ++f) EXPECT_EQ(mass(2, f), into_feature && f == c.entry.id2 ? c.mass : 0.0) << f;
    mvt->mvt_bd(conc);
    const auto k = static_cast<std::size_t>((c.entry.provider - 1) * 3 + c.entry.receiver - 1);
    const BudgetTermType& t = mvt->budobj->terms[k];
    ASSERT_EQ(t.budterm_get_nlist(), 1);
    EXPECT_EQ(t.budterm_get_id1(1), c.entry.id1);
    EXPECT_EQ(t.budterm_get_id2(1), c.entry.id2);
    EXPECT_EQ(t.budterm_get_flow(1), c.mass);
    // The flow table shows the water moved whether or not solute moves with it.
    mvt->mvt_ot_printflow(0, 1);
    const auto rows = table_rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][3], std::to_string(c.entry.id1));
    EXPECT_EQ(rows[0][4], "2.00");
    EXPECT_EQ(rows[0][5], trim(fmt_g(c.mass, 11, 3))) << rows[0][5];
    EXPECT_EQ(rows[0][8], std::to_string(c.entry.id2));
    mvt->mvt_da();
    dir.write("listing.lst", "");
  }
}

TEST_F(GwtMvt, FlowTableAndSummaryOfAStep) {
  packages({"WEL-1", "SFR-1"}, {{2}, {1, 3}});
  transport_package(2, {4.0, 6.0});
  flow_mover({{1, 2, 1, 2, 2.0}, {2, 2, 2, 1, 0.5}});
  make_mvt("  PRINT_FLOWS\n");
  mvt->mvt_fc(conc);
  EXPECT_EQ(mass(2, 1), 0.5 * 6.0);
  EXPECT_EQ(mass(2, 2), 2.0 * 20.0);
  mvt->mvt_bd(conc);
  // A step that saves but does not print budgets prints no table.
  mvt->mvt_ot_printflow(1, 0);
  EXPECT_TRUE(table_rows().empty());
  mvt->mvt_ot_printflow(0, 1);
  mvt->mvt_ot_bdsummary();
  // The well gives 40 to the mover; the reach gives 3 and receives 43.
  ASSERT_EQ(mvt->budget.next_entry - 1, 2);
  EXPECT_EQ(mvt->budget.rate_in(1), 40.0);
  EXPECT_EQ(mvt->budget.rate_out(1), 0.0);
  EXPECT_EQ(mvt->budget.rate_in(2), 3.0);
  EXPECT_EQ(mvt->budget.rate_out(2), 43.0);
  const auto lst = listing();
  EXPECT_NE(
      std::find(lst.begin(), lst.end(), " TRANSPORT MOVER PACKAGE (MVT) FLOW RATES   PERIOD      1   STEP        1"),
      lst.end());
  EXPECT_NE(std::find(lst.begin(), lst.end(),
                      "  TRANSPORT MOVER BUDGET FOR ENTIRE MODEL AT END OF TIME STEP    1, STRESS PERIOD   1"),
            lst.end());
  // One row per entry, terms in order: the well's entry, then the reach's.
  EXPECT_EQ(table_rows(), (std::vector<std::vector<std::string>>{
                              {"1", "FLOW", "WEL-1", "1", "2.00", "40.0", "FLOW", "SFR-1", "2"},
                              {"2", "FLOW", "SFR-1", "2", "0.500", "3.00", "FLOW", "SFR-1", "1"}}));
}

// A lake or multi-aquifer well gives its feature numbers as ids: without its transport package
// no cell gives their concentration, which is an error naming the MVT6 file; other providers
// without one take their cell's.
TEST_F(GwtMvt, LakeOrWellProviderNeedsItsTransportPackage) {
  struct Case {
    const char* type;
    bool error;
  };
  for (const Case& c : {Case{"LAK", true}, Case{"MAW", true}, Case{"SFR", false}}) {
    SCOPED_TRACE(c.type);
    sim_messages_reset();
    const std::string provider = std::string(c.type) + "-1";
    packages({provider, "SFR-2"}, {{1}, {1}});
    transport_package(2, {4.0});
    FlowStandIn p1, p2;
    p1.text = fixed_len("", 13) + c.type;
    p1.packName = provider;
    p2.text = "             SFR";
    p2.packName = "SFR-2";
    ListType list;
    list.list_add(static_cast<BndType*>(&p1));
    list.list_add(static_cast<BndType*>(&p2));
    fmi->flow_package_list = &list;
    const bool from_files = *fmi->flows_from_file;
    *fmi->flows_from_file = false;
    flow_mover({{1, 2, 1, 1, 2.0}});
    make_mvt();
    if (c.error) {
      EXPECT_EQ(stop_status([&] { mvt->mvt_fc(conc); }), 2);
      EXPECT_EQ(errors().back(), "    ***ERROR. WATER MOVER PROVIDER " + provider + " IS A " + c.type +
                                     " PACKAGE WITHOUT ITS TRANSPORT PACKAGE: THE SOLUTE IT MOVES NEEDS THE "
                                     "CONCENTRATIONS OF ITS " +
                                     (std::string(c.type) == "LAK" ? "LAKES (LKT6)." : "WELLS (MWT6)."));
      ASSERT_FALSE(unit_errors().empty());
      EXPECT_NE(unit_errors().back().find(".mvt"), std::string::npos) << unit_errors().back();
    } else {
      mvt->mvt_fc(conc);
      EXPECT_EQ(mass(2, 1), 2.0 * 10.0);
    }
    // Moved into a receiver without transport, nothing is asked of the provider.
    fmi->iatp(2) = 0;
    mvt->mvt_fc(conc);
    mvt->mvt_bd(conc);
    EXPECT_EQ(mvt->budobj->terms[1].budterm_get_flow(1), 0.0);
    fmi->flow_package_list = nullptr;
    *fmi->flows_from_file = from_files;
    mvt->mvt_da();
  }
}

TEST_F(GwtMvt, IdsOutsideTheirPackageEndTheRun) {
  struct Case {
    const char* name;
    MoverEntry entry;
    std::string error;
  };
  for (const Case& c : {Case{"provider entry",
                             {1, 2, 2, 1, 1.0},
                             "PROVIDER ID 2 OF THE WATER MOVER IS OUTSIDE THE 1 ENTRIES OF PACKAGE "
                             "WEL-1."},
                        Case{"provider feature",
                             {2, 2, 3, 1, 1.0},
                             "PROVIDER ID 3 OF THE WATER MOVER IS OUTSIDE THE 2 ENTRIES OF "
                             "PACKAGE SFR-1."},
                        Case{"receiver feature",
                             {1, 2, 1, 0, 1.0},
                             "RECEIVER ID 0 OF THE WATER MOVER IS OUTSIDE THE 2 ENTRIES OF "
                             "PACKAGE SFR-1."}}) {
    SCOPED_TRACE(c.name);
    sim_messages_reset();
    packages({"WEL-1", "SFR-1"}, {{1}, {1, 2}});
    transport_package(2, {4.0, 6.0});
    flow_mover({c.entry});
    make_mvt();
    EXPECT_EQ(stop_status([&] { mvt->mvt_fc(conc); }), 2);
    EXPECT_EQ(errors().back(), "    ***ERROR. " + c.error);
    mvt->mvt_da();
  }
}

TEST_F(GwtMvt, FirstOuterIterationNeverConvergesWithAFlowMover) {
  struct Case {
    const char* name;
    bool mover;
    int kiter, icnvg;
    bool reset;
  };
  packages({"WEL-1"}, {{1}});
  flow_mover({});
  make_mvt();
  const std::string note =
      " MOVER PACKAGE REQUIRES AT LEAST TWO OUTER ITERATIONS. CONVERGE FLAG HAS BEEN RESET TO FALSE.";
  for (const Case& c : {Case{"first, converged", true, 1, 1, true}, Case{"second", true, 2, 1, false},
                        Case{"first, not converged", true, 1, 0, false}, Case{"no flow mover", false, 1, 1, false}}) {
    SCOPED_TRACE(c.name);
    fmi->mover_budget = c.mover ? &mover : nullptr;
    dir.write("listing.lst", "");
    int icnvg = c.icnvg;
    std::string cpak;
    double dpak = 0.0;
    mvt->mvt_cc(c.kiter, 0, icnvg, cpak, dpak);
    EXPECT_EQ(dpak, c.reset ? DNODATA : 0.0);
    EXPECT_EQ(cpak, c.reset ? "MVT" : "");
    EXPECT_EQ(icnvg, c.icnvg);  // the solution resets it from the change
    EXPECT_EQ(listed(note), c.reset);
  }
  fmi->mover_budget = &mover;
}

TEST_F(GwtMvt, OptionsAreEchoedAndUnknownOnesEndTheRun) {
  packages({"WEL-1"}, {{1}});
  flow_mover({});
  make_mvt("  SAVE_FLOWS\n  PRINT_INPUT\n  PRINT_FLOWS\n  BUDGET FILEOUT tran.mvt.cbc\n");
  EXPECT_EQ(*mvt->ipakcb, -1);
  EXPECT_EQ(*mvt->iprpak, 1);
  EXPECT_EQ(*mvt->iprflow, 1);
  EXPECT_GT(*mvt->ibudgetout, 0);
  ASSERT_TRUE(mvt->outputtab);
  for (const std::string& line :
       {" MVT -- MOVER TRANSPORT PACKAGE, VERSION 1, 4/15/2020 INPUT READ FROM UNIT " + std::to_string(*mvt->inunit),
        std::string(" PROCESSING MVT OPTIONS"), std::string("    FLOWS WILL BE SAVED TO BUDGET FILE"),
        std::string("    MVT INPUT WILL BE PRINTED."), std::string("    MVT FLOWS WILL BE PRINTED TO LISTING FILE."),
        std::string("    MVT BUDGET  WILL BE SAVED TO FILE: tran.mvt.cbc"),
        "    OPENED ON UNIT: " + fmt_i(*mvt->ibudgetout, 7), std::string(" END OF MVT OPTIONS")})
    EXPECT_TRUE(listed(line)) << line;
  mvt->mvt_da();

  struct Case {
    const char* name;
    std::string option;
    std::vector<std::string> errors;  // the last errors stored
    bool stops;
  };
  for (const Case& c : {Case{"unknown",
                             "  STORAGE\n",
                             {"    ***ERROR. UNKNOWN MVT OPTION: STORAGE",
                              "KEYWORDS OF THE OPTIONS BLOCK: SAVE_FLOWS, PRINT_INPUT, PRINT_FLOWS, BUDGET."},
                             true},
                        Case{"budget without fileout",
                             "  BUDGET tran.cbc\n",
                             {"OPTIONAL BUDGET KEYWORD MUST BE FOLLOWED BY FILEOUT"},
                             false}}) {
    SCOPED_TRACE(c.name);
    sim_messages_reset();
    EXPECT_EQ(stop_status([&] { make_mvt(c.option); }), c.stops ? 2 : -1);
    const std::vector<std::string> e = errors();
    ASSERT_GE(e.size(), c.errors.size());
    EXPECT_EQ(std::vector<std::string>(e.end() - static_cast<long>(c.errors.size()), e.end()), c.errors);
    if (c.stops) {
      EXPECT_NE(unit_errors().back().find(".mvt"), std::string::npos);
    }
    mvt->mvt_da();
  }
}

}  // namespace
}  // namespace qv::gwt_test
