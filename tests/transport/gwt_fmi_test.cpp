/*
 * Checks how the transport model takes over the results of a flow model: heads, saturations and
 * face flows are written by hand into the arrays of the interface, and its routines are then
 * called one at a time. Every test makes the grid first and the package second. The concentration
 * and IBOUND arrays come from the fixture and are changed in place by fmi_ad, so steps inside one
 * test build on each other. In the correction test fmi_cq has to run before fmi_bd, which gets no
 * concentrations and reports the rates already stored. Input errors end the run with status 2,
 * which stop_status catches.
 */
#include "transport/gwt_fmi.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/budget.hpp"
#include "output/budget_object.hpp"
#include "transport/package_fixture.hpp"
#include "utilities/constants.hpp"
#include "utilities/number_format.hpp"

namespace qv::gwt_test {
namespace {

using test::near;

using GwtFmi = GwtPackageFixture;

TEST_F(GwtFmi, WithoutFlowsEveryCellIsSaturatedAndStill) {
  make_grid(Row{3});
  make_fmi();
  EXPECT_TRUE(*fmi->flows_from_file);
  EXPECT_EQ(*fmi->nflowpack, 0);
  EXPECT_TRUE(fmi->package_budgets.empty());
  // Cells are numbered from 1. Without flow results each one counts as full at head 0, so a start
  // saturation of 1 comes out whatever the step length.
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(fmi->gwfsat(n), 1.0);
    EXPECT_EQ(fmi->gwfhead(n), 0.0);
    EXPECT_EQ(fmi->ibdgwfsat0(n), 1);
    EXPECT_EQ(fmi->fmi_start_saturation(n, 1.0), 1.0);
  }
  for (double q : fmi->gwfflowja) EXPECT_EQ(q, 0.0);
  // Three components for each of the three cells.
  EXPECT_EQ(fmi->gwfspdis.size(), 9);
  // The correction is off here, so its array has one element instead of one per cell; compare the
  // size of 3 when the option is given.
  EXPECT_EQ(fmi->flowcorrect.size(), 1);
  EXPECT_TRUE(listed(" FMI -- FLOW MODEL INTERFACE, VERSION 1, 8/29/2017"));
  EXPECT_TRUE(listed("  FLOWS ARE ASSUMED TO BE ZERO."));
}

TEST_F(GwtFmi, DryCellIsMadeInactiveAndRewetWithTheInflowConcentration) {
  make_grid(Row{4});
  make_fmi();
  concentrations({1.0, 7.0, 4.0, 9.0});
  ibound(4) = -1;  // a fixed concentration counts in the average and is never made dry
  // A head of DHDRY is what marks a cell as dry. Cell 4 gets it as well, to show that a negative
  // IBOUND is left alone.
  fmi->gwfhead(2) = DHDRY;
  fmi->gwfhead(4) = DHDRY;
  fmi->gwfsat(3) = 0.0;
  fmi->fmi_ad(conc);
  EXPECT_EQ(ibound(2), 0);
  EXPECT_EQ(conc(2), DHDRY);
  EXPECT_EQ(ibound(4), -1);
  EXPECT_EQ(conc(4), 9.0);
  // This flag follows the saturation and not the head: cell 3 has saturation 0 and gets 0, while
  // cell 2 has a dry head but keeps 1.
  EXPECT_EQ(fmi->ibdgwfsat0(3), 0);
  EXPECT_EQ(fmi->ibdgwfsat0(2), 1);
  EXPECT_TRUE(listed(" WARNING: DRY CELL ENCOUNTERED AT (1,1,2);  RESET AS INACTIVE WITH DRY CONCENTRATION = " +
                     fmt_g(DHDRY, 13, 5)));

  // Water returns: 2 from cell 1 and 1 from cell 3 flow in, cell 3 is inactive.
  fmi->gwfhead(2) = 5.0;
  // A positive face flow in the row of cell 2 is water entering cell 2 from that neighbour.
  fmi->gwfflowja(pos(2, 1)) = 2.0;
  fmi->gwfflowja(pos(2, 3)) = 1.0;
  fmi->fmi_ad(conc);
  EXPECT_EQ(ibound(2), 1);
  // Average weighted by inflow: (2 * 1 + 1 * 4) / 3 = 2.
  EXPECT_TRUE(near((2.0 * 1.0 + 1.0 * 4.0) / 3.0, conc(2), 1e-15, 0.0));

  // Only active neighbours count, fixed ones included; without inflow the cell starts from 0.
  fmi->gwfhead(2) = DHDRY;
  // The cell must go dry again first, because the starting concentration is worked out only when a
  // dry cell turns wet.
  fmi->fmi_ad(conc);
  ibound(3) = 0;
  fmi->gwfhead(2) = 5.0;
  fmi->fmi_ad(conc);
  // With cell 3 inactive its inflow is left out of both sums, which gives 2 * 1 / 2 = 1.
  EXPECT_TRUE(near(1.0, conc(2), 1e-15, 0.0));
  fmi->gwfhead(3) = DHDRY;
  fmi->gwfhead(2) = DHDRY;
  fmi->fmi_ad(conc);
  // Both flows now leave cell 2, so the sum of inflows is zero and must not be divided by.
  fmi->gwfflowja(pos(2, 1)) = -2.0;
  fmi->gwfflowja(pos(2, 3)) = -1.0;
  fmi->gwfhead(2) = 5.0;
  fmi->fmi_ad(conc);
  EXPECT_EQ(conc(2), 0.0);
  EXPECT_TRUE(listed(" DRY CELL REACTIVATED AT (1,1,2) WITH STARTING CONCENTRATION =" + fmt_g(0.0, 13, 5)));
}

// Follows one residual through the matrix, the cell flows and the budget. The correction rate is
// minus the residual times the cell's concentration.
TEST_F(GwtFmi, FlowImbalanceCorrectionRemovesTheResidualAtTheCellConcentration) {
  make_grid(Row{3});
  make_fmi("BEGIN OPTIONS\n  FLOW_IMBALANCE_CORRECTION\n  SAVE_FLOWS\nEND OPTIONS\n");
  EXPECT_EQ(*fmi->iflowerr, 1);
  EXPECT_EQ(*fmi->ipakcb, -1);
  ASSERT_EQ(fmi->flowcorrect.size(), 3);
  concentrations({2.0, 3.0, 5.0});
  const auto& ia = grid->con->ia;
  // Position ia(n) is the diagonal entry of row n, and the flow array holds the residual of the
  // cell there.
  fmi->gwfflowja(ia(1)) = 0.5;  // the flow solution left 0.5 too much in cell 1
  fmi->gwfflowja(ia(3)) = -0.25;
  ibound(2) = 0;
  auto r = rows();
  fmi->fmi_fc(r.amat, r.idxglo);
  EXPECT_EQ(r.amat(ia(1)), -0.5);
  EXPECT_EQ(r.amat(ia(2)), 0.0);
  EXPECT_EQ(r.amat(ia(3)), 0.25);
  // The whole term depends on the unknown concentration, so it belongs on the diagonal and the
  // right-hand side stays zero.
  for (double v : r.rhs) EXPECT_EQ(v, 0.0);
  std::vector<double> fj(static_cast<std::size_t>(*grid->nja), 0.0);
  Array1<double> flowja(fj.data(), *grid->nja);
  fmi->fmi_cq(conc, flowja);
  // Cell 1 loses 0.5 * 2 = 1, and cell 3 gains 0.25 * 5 = 1.25.
  EXPECT_EQ(fmi->flowcorrect(1), -1.0);
  EXPECT_EQ(fmi->flowcorrect(2), 0.0);
  EXPECT_EQ(fmi->flowcorrect(3), 1.25);
  EXPECT_EQ(flowja(ia(1)), -1.0);
  EXPECT_EQ(flowja(ia(3)), 1.25);
  BudgetType budget = mass_budget();
  // The step length of 2 turns the inflow rate of 1.25 into the cumulative 2.5 checked below.
  set_step(2.0, 1, 1);
  fmi->fmi_bd(0, budget);
  // next_entry is the number, from 1, of the next free entry, so 2 means that one entry was
  // written.
  ASSERT_EQ(budget.next_entry, 2);
  EXPECT_EQ(budget.entry_names[0], " FLOW-CORRECTION");
  EXPECT_EQ(budget.rate_in(1), 1.25);
  EXPECT_EQ(budget.rate_out(1), 1.0);
  EXPECT_EQ(budget.cumulative_in(1), 2.5);
}

TEST_F(GwtFmi, WithoutTheCorrectionNothingIsAdded) {
  make_grid(Row{2});
  make_fmi("BEGIN OPTIONS\nEND OPTIONS\n");
  // A residual of 3 is present, so the zeros below come from the missing option and not from a
  // balanced flow field.
  fmi->gwfflowja(grid->con->ia(1)) = 3.0;
  auto r = rows();
  fmi->fmi_fc(r.amat, r.idxglo);
  for (double v : r.amat) EXPECT_EQ(v, 0.0);
  BudgetType budget = mass_budget();
  fmi->fmi_bd(0, budget);
  EXPECT_EQ(budget.next_entry, 1);
}

TEST_F(GwtFmi, StartSaturationAddsTheWaterStorageReleased) {
  make_grid(Row{1, 2.0, 5.0, 3.0, 1.0});  // volume 20
  make_fmi("", true);
  fmi->gwfsat(1) = 0.5;
  fmi->gwfstrgss(1) = 1.0;
  fmi->gwfstrgsy(1) = 3.0;
  // Half of the volume is 10, and the storage terms release 2 * 1 + 2 * 3 = 8 over the step, so
  // the start saturation is 18 / 20 = 0.9.
  EXPECT_TRUE(near((0.5 * 20.0 + 2.0 * 1.0 + 2.0 * 3.0) / 20.0, fmi->fmi_start_saturation(1, 2.0), 1e-15, 0.0));
  *fmi->igwfstrgsy = 0;
  // With the specific yield term switched off its 6 drops out, although gwfstrgsy still holds 3:
  // 12 / 20 = 0.6.
  EXPECT_TRUE(near((0.5 * 20.0 + 2.0 * 1.0) / 20.0, fmi->fmi_start_saturation(1, 2.0), 1e-15, 0.0));
}

TEST_F(GwtFmi, PackagesAreFoundByTheirBlankPaddedName) {
  make_grid(Row{1});
  make_fmi();
  fmi->fmi_allocate_flow_packages(2);
  // Names are stored padded to 16 characters but looked up without the blanks. The list counts
  // from 0, while get_package_index answers from 1.
  fmi->package_names[0] = "CHD-1           ";
  fmi->package_names[1] = "WELLS           ";
  EXPECT_EQ(*fmi->nflowpack, 2);
  EXPECT_EQ(fmi->iatp.size(), 2);
  EXPECT_EQ(fmi->get_package_index("WELLS"), 2);
  EXPECT_EQ(fmi->get_package_index("CHD-1"), 1);
  EXPECT_EQ(stop_status([&] { fmi->get_package_index("RIV-1"); }), 2);
  const std::vector<std::string> e = errors();
  ASSERT_GE(e.size(), 2u);
  EXPECT_EQ(e[e.size() - 2], "Error in get_package_index.  Could not find RIV-1");
  EXPECT_EQ(e.back(), "FLOW PACKAGES OF THE FLOW MODEL: CHD-1, WELLS.");
  BudgetObjectType* obj = nullptr;
  // Unlike get_package_index, this lookup does not end the run for an unknown name; the pointer
  // stays null.
  fmi->fmi_find_package_budobj("SFR-1", obj);
  EXPECT_EQ(obj, nullptr);
}

TEST_F(GwtFmi, MoverBudgetAndTransportMoverMustComeTogether) {
  make_grid(Row{1});
  make_fmi();
  BudgetObjectType mover;
  // The interface only points at this local object, so the pointer has to be changed before the
  // object goes out of scope.
  fmi->mover_budget = &mover;
  set_step(1.0, 1, 2);
  fmi->fmi_rp(0);  // checked in the first step of the run only
  set_step(1.0, 1, 1);
  // The argument tells whether the transport mover is present: 0 fails with a flow mover budget,
  // and 1 fails without one.
  EXPECT_EQ(stop_status([&] { fmi->fmi_rp(0); }), 2);
  EXPECT_EQ(errors().back(),
            "    GWF WATER MOVER IS ACTIVE BUT THE GWT MVT PACKAGE HAS NOT BEEN SPECIFIED.  ACTIVATE GWT MVT PACKAGE.");
  fmi->mover_budget = nullptr;
  EXPECT_EQ(stop_status([&] { fmi->fmi_rp(1); }), 2);
  EXPECT_EQ(errors().back().substr(0, 70), "    GWF WATER MOVER TERMS ARE NOT AVAILABLE BUT THE GWT MVT PACKAGE HA");
}

struct FmiInputError {
  const char* name;
  std::string text;
  std::string error;
  std::string note{};  // the line after the error that lists the keywords taken, when it has one
};

class GwtFmiInput : public GwtFmi, public ::testing::WithParamInterface<FmiInputError> {};

TEST_P(GwtFmiInput, EndsNamingTheFile) {
  make_grid(Row{1});
  dir.write("flow.cbc", "");  // the empty budget file of the last case
  EXPECT_EQ(stop_status([&] { make_fmi(GetParam().text); }), 2);
  const std::vector<std::string> e = errors();
  // Checked before the list is indexed, since size() - 2 would wrap round on a shorter list.
  ASSERT_GE(e.size(), GetParam().note.empty() ? 1u : 2u);
  if (GetParam().note.empty()) {
    EXPECT_EQ(e.back(), GetParam().error);
  } else {
    EXPECT_EQ(e[e.size() - 2], GetParam().error);
    EXPECT_EQ(e.back(), GetParam().note);
  }
  EXPECT_EQ(unit_errors().back(), read_error_of("tran.fmi"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GwtFmiInput,
    ::testing::Values(
        FmiInputError{"unknown_option", "BEGIN OPTIONS\n  PRINT_FLOWS\nEND OPTIONS\n",
                      "    ***ERROR. UNKNOWN FMI OPTION: PRINT_FLOWS",
                      "KEYWORDS OF THE OPTIONS BLOCK: SAVE_FLOWS, FLOW_IMBALANCE_CORRECTION."},
        FmiInputError{"head_without_filein", "BEGIN PACKAGEDATA\n  GWFHEAD flow.hds\nEND PACKAGEDATA\n",
                      "GWFHEAD KEYWORD MUST BE FOLLOWED BY \"FILEIN\" then by filename."},
        FmiInputError{"package_without_filein", "BEGIN PACKAGEDATA\n  SFR-1 OPEN sfr.bud\nEND PACKAGEDATA\n",
                      "PACKAGE NAME MUST BE FOLLOWED BY \"FILEIN\" then by filename."},
        // An empty budget file holds none of the three required terms; the last error is the face flows'.
        FmiInputError{
            "empty_budget_file", "BEGIN PACKAGEDATA\n  GWFBUDGET FILEIN flow.cbc\nEND PACKAGEDATA\n",
            "    ***ERROR. FLOWJA NOT FOUND IN BUDGET FILE. SAVE_FLOWS MUST BE ACTIVATED IN THE NPF PACKAGE."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv::gwt_test
