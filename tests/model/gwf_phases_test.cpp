// The flow model's phases with test doubles for its packages: what each phase calls, in which
// order, and what the model itself computes (advance, pseudo-transient factor, Newton
// under-relaxation offsets, flows, budget, failure line, deallocation).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "model/gwf.hpp"
#include "model/gwf_fixture.hpp"
#include "simulation/sim_control.hpp"
#include "utilities/sparse.hpp"

namespace qv {
namespace {

using test::plog;

// A structured grid whose first cell has no storage volume.
class NoVolumeCellDis : public GwfDisType {
 public:
  // Cells are numbered from 1, so only the first cell is changed; every other cell gets the base
  // class's volume for the same x.
  double get_cell_volume(int n, double x) override { return n == 1 ? 0.0 : GwfDisType::get_cell_volume(n, x); }
};

// Tests call define() first and, when they need matrix positions or coefficients, connect() after
// it, because connect() takes its row count from the arrays define() allocates. The arrays are
// fixture members, since the model's x, rhs and ibound are views into them and must stay valid for
// the whole test.
class GwfPhases : public test::GwfFixture {
 protected:
  // A model of 2 x 3 cells with a WEL6 (no extra equations) and a MAW6 package of 3 extra
  // equations, defined and placed in a solution at the given row offset.
  GwfModelType& define(int offset = 0, const std::string& options = "") {
    // One entry for each package in the order they are created: none for the well, 3 for MAW. It
    // is set before the model exists, and model_df then arrives at 6 + 3 = 9 equations.
    plog().npakeq_of = {0, 3};
    write_model(std::string(kRequired) + "  WEL6 a.wel\n  MAW6 f.maw\n", options);
    GwfModelType& m = create();
    m.model_df();
    // The solution has `offset` rows in front that are not the model's. With offset 25 it has 25 +
    // 9 = 34 rows, and the model owns 26 to 34.
    const int n = offset + *m.neq;
    mem_allocate(xsln, n, "X", "SLN_1");
    mem_allocate(rhssln, n, "RHS", "SLN_1");
    mem_allocate(iactive, n, "IACTIVE", "SLN_1");
    for (int& a : iactive) a = 1;
    m.nummodel_set_idsoln(1);
    // The offset goes in before the three pointers, because the views they set up begin at
    // solution row offset + 1.
    m.nummodel_set_moffset(offset);
    m.nummodel_set_xptr(xsln, "X", "SLN_1");
    m.nummodel_set_rhsptr(rhssln, "RHS", "SLN_1");
    m.nummodel_set_iboundptr(iactive, "IACTIVE", "SLN_1");
    return m;
  }
  // The solution's pattern over the model's rows (and identity rows before them).
  void connect(GwfModelType& m) {
    const int n = xsln.size();
    SparseMatrix sp;
    sp.sparse_init(n, n, 8);
    for (int r = 1; r <= *m.moffset; ++r) sp.sparse_addconnection(r, r, 1);
    // The package rows follow the cells and get just a diagonal here. With offset 2 these are rows
    // 9 to 11, after the cells in rows 3 to 8, so together with the loop above no row outside the
    // cells is empty.
    for (int r = *m.moffset + *m.dis->nodes + 1; r <= n; ++r) sp.sparse_addconnection(r, r, 1);
    m.nummodel_ac(sp);
    mem_allocate(iasln, n + 1, "IA", "SLN_1");
    mem_allocate(jasln, sp.nnz, "JA", "SLN_1");
    mem_allocate(amat, sp.nnz, "AMAT", "SLN_1");
    int ierr = 0;
    // The spans cover the arrays' own storage, so the pattern is written in place. The row
    // pointers need n + 1 entries, the last one closing the final row.
    sp.sparse_filliaja(std::span<int>(iasln.data(), static_cast<std::size_t>(iasln.size())),
                       std::span<int>(jasln.data(), static_cast<std::size_t>(jasln.size())), ierr, true);
    // An ASSERT inside a helper returns from the helper alone, so a failed fill skips the mapping
    // below but does not end the calling test.
    ASSERT_EQ(ierr, 0);
    // The mapping looks up positions in the finished ia and ja, so it has to come last.
    m.nummodel_mc(iasln, jasln);
  }
  // Matches the name plus a space, so that WEL-1 does not also collect the calls of a WEL-10, and
  // cuts that prefix off: "WEL-1 cq" becomes "cq". The order of the log is kept.
  std::vector<std::string> calls_of(const std::string& pkg) const {
    std::vector<std::string> out;
    for (const auto& c : plog().calls)
      if (c.rfind(pkg + " ", 0) == 0) out.push_back(c.substr(pkg.size() + 1));
    return out;
  }
  Array1<double> xsln, rhssln, amat;
  Array1<int> iactive, iasln, jasln;
};

// The 3 MAW equations raise neq to 9, but the arrays for old heads, flows and matrix positions are
// sized by the cells and their connections alone. The MAW offset is 0 because the well before it
// adds no equations.
TEST_F(GwfPhases, DefineCountsThePackagesEquationsAfterTheCells) {
  GwfModelType& m = define();
  EXPECT_EQ(*m.dis->nodes, 6);
  EXPECT_EQ(*m.neq, 9);
  EXPECT_EQ(*m.nja, *m.dis->nja);
  EXPECT_EQ(m.xold.size(), 6);
  EXPECT_EQ(m.flowja.size(), *m.dis->nja);
  EXPECT_EQ(m.idxglo.size(), *m.dis->nja);
  EXPECT_EQ(*m.packages[1]->ioffset, 0);
  EXPECT_EQ(m.ia.size(), 7);
  EXPECT_EQ(calls_of("WEL-1"), std::vector<std::string>{"df"});
}

// Cell 5 of the 2 x 3 grid is row 2, column 2. Rows 7 to 9 belong to MAW and are numbered within
// the package; 0 gives the bare prefix and 10, one past neq, the error text.
TEST_F(GwfPhases, RowsTextsAndUserNodes) {
  GwfModelType& m = define();
  std::string s;
  m.nummodel_get_node_string(5, s);
  EXPECT_EQ(s, "1_GWF-(1,2,2)");
  m.nummodel_get_node_string(0, s);
  EXPECT_EQ(s, "1_GWF-");
  m.nummodel_get_node_string(7, s);
  EXPECT_EQ(s, "1_GWF-(MAW_1-1)");
  m.nummodel_get_node_string(9, s);
  EXPECT_EQ(s, "1_GWF-(MAW_1-3)");
  m.nummodel_get_node_string(10, s);
  EXPECT_EQ(s, "1_GWF-***ERROR***");
  int nodeu = 0;
  m.nummodel_get_nodenumber(4, nodeu);
  EXPECT_EQ(nodeu, 4);
  // Rows beyond the 6 cells come back as the negative distance past them: 10 - 6 = 4 gives -4.
  // This call has no upper limit, unlike the text above.
  m.nummodel_get_nodenumber(10, nodeu);
  EXPECT_EQ(nodeu, -4);
  m.nummodel_get_nodenumber(0, nodeu);
  EXPECT_EQ(nodeu, 0);
}

TEST_F(GwfPhases, ViewsCoverTheModelsRowsOfTheSolution) {
  GwfModelType& m = define(25);
  int first = 0, last = 0;
  m.nummodel_get_mrange(first, last);
  EXPECT_EQ(first, 26);
  EXPECT_EQ(last, 34);
  ASSERT_EQ(m.x.size(), 9);
  // Writing through the solution and reading through the model, then comparing addresses, shows
  // that the model holds views and not copies.
  xsln(26) = 4.5;
  EXPECT_EQ(m.x(1), 4.5);
  EXPECT_EQ(&m.rhs(9), &rhssln(34));
  EXPECT_EQ(&m.ibound(1), &iactive(26));
  Array1<double> x;
  // The memory manager's record for the model's X has to point at the shared rows too, or code
  // that looks X up by path would read other values.
  mem_setptr(x, "X", "GWF_1");
  EXPECT_EQ(x.data(), &xsln(26));
  EXPECT_EQ(*m.idsoln, 1);
}

TEST_F(GwfPhases, MappedPositionsPointAtTheModelsRows) {
  GwfModelType& m = define(2);
  connect(m);
  // Each model entry sits in its row of the solution, the diagonal first.
  for (int n = 1; n <= 6; ++n) {
    // With offset 2, cell n is solution row n + 2, so cell 1's diagonal maps to the first entry of
    // row 3. Checking the column as well catches a mapping that hits the right position in a wrong
    // pattern.
    EXPECT_EQ(m.idxglo(m.ia(n)), iasln(n + 2));
    EXPECT_EQ(jasln(m.idxglo(m.ia(n))), n + 2);
  }
}

// With retry_count 0 the advance copies x to xold; with 1 it copies xold back to x, so the -1
// values are replaced by the saved heads. Just the 6 cells are restored, which is why row 7 keeps
// -1.
TEST_F(GwfPhases, AdvanceSavesTheHeadsAndARepeatRestoresThem) {
  GwfModelType& m = define();
  for (int n = 1; n <= 9; ++n) m.x(n) = n;
  simctl().retry_count = 0;
  m.nummodel_ad();
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(m.xold(n), n);
  for (int n = 1; n <= 9; ++n) m.x(n) = -1.0;
  simctl().retry_count = 1;
  m.nummodel_ad();
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(m.x(n), n);
  EXPECT_EQ(m.x(7), -1.0);
  EXPECT_EQ(calls_of("WEL-1"), (std::vector<std::string>{"df", "ad", "ck", "ad", "ck"}));
  // With sim_check at 0 the packages' ck is left out, so the last call logged is ad.
  simctl().sim_check = 0;
  m.nummodel_ad();
  EXPECT_EQ(calls_of("MAW-1").back(), "ad");
}

// The log still holds the df call from define(), so an unchanged log after the first model_rp
// means that no package read anything.
TEST_F(GwfPhases, ReadAndPrepareOnlyInTheFirstStepOfAPeriod) {
  GwfModelType& m = define();
  *tdis().READNEWDATA = false;
  m.model_rp();
  EXPECT_EQ(calls_of("WEL-1"), std::vector<std::string>{"df"});
  *tdis().READNEWDATA = true;
  m.model_rp();
  EXPECT_EQ(calls_of("WEL-1"), (std::vector<std::string>{"df", "rp", "rp_obs"}));
}

TEST_F(GwfPhases, NewtonTermsFollowEveryPackagesTerms) {
  GwfModelType& m = define();
  connect(m);
  *m.packages[1]->inewton = 1;  // only the MAW package uses the Newton formulation
  // Drops the df calls, so that the whole log can be compared below.
  plog().calls.clear();
  m.nummodel_cf(1);
  m.nummodel_fc(1, amat, amat.size(), 1);
  EXPECT_EQ(plog().calls, (std::vector<std::string>{"WEL-1 cf", "MAW-1 cf", "WEL-1 fc", "MAW-1 fc", "MAW-1 fn"}));
  plog().calls.clear();
  // The last argument switches the Newton terms: with 0 there is no fn call, although the MAW
  // package still has its flag set.
  m.nummodel_fc(1, amat, amat.size(), 0);
  EXPECT_EQ(plog().calls, (std::vector<std::string>{"WEL-1 fc", "MAW-1 fc"}));
}

TEST_F(GwfPhases, PseudoTransientCheckFollowsSteadyStateAndNewton) {
  GwfModelType& m = define();
  // Starts at a value the check never gives in this test, so that a result of 0 must have been
  // written by the call.
  int iptc = 5;
  m.nummodel_ptcchk(iptc);
  EXPECT_EQ(iptc, 0);  // steady, but no Newton formulation
  *m.inewton = 1;
  m.nummodel_ptcchk(iptc);
  EXPECT_EQ(iptc, 1);
  *m.iss = 0;
  m.nummodel_ptcchk(iptc);
  EXPECT_EQ(iptc, 0);
}

TEST_F(GwfPhases, PseudoTransientFactorBoundByTheDiagonals) {
  GwfModelType& m = define(0, "  NEWTON\n");
  connect(m);
  for (int r = 1; r <= xsln.size(); ++r) {
    xsln(r) = r;
    rhssln(r) = 0.5 * r;
  }
  // Row r gets a diagonal of -2r and 0.5 elsewhere, so the cells' diagonals run from 2 to 12 in
  // size.
  for (int r = 1; r <= xsln.size(); ++r)
    for (int j = iasln(r); j < iasln(r + 1); ++j) amat(j) = j == iasln(r) ? -2.0 * r : 0.5;
  double expected = 0.0;
  for (int n = 1; n <= 6; ++n) {
    double s = 0.0;
    for (int j = iasln(n); j < iasln(n + 1); ++j) s += amat(j) * xsln(n);
    expected = std::max(expected, std::fabs(s - rhssln(n)) / (10.0 * 10.0 * 10.0));
  }
  // The largest term above comes from cell 6: (-12 + 2 * 0.5) * 6 - 3 = -69, and 69 / 1000 =
  // 0.069. That is below the lower limit 0.1 * 2 = 0.2, so 0.2 is the factor expected here.
  expected = std::min(0.1 * 12.0, std::max(0.1 * 2.0, expected));
  int iptc = 0;
  double ptcf = 0.0;
  m.nummodel_ptc(1, xsln.size(), amat.size(), iasln, jasln, xsln, rhssln, amat, iptc, ptcf);
  EXPECT_EQ(iptc, 1);
  EXPECT_TRUE(test::near(expected, ptcf, 0.0, 1e-14));
}

// With no active cell there is nothing to derive a factor from, so the caller's 7.0 must come back
// unchanged, while iptc is still set to 1.
TEST_F(GwfPhases, PseudoTransientWithEveryCellInactiveKeepsTheFactor) {
  GwfModelType& m = define(0, "  NEWTON\n");
  connect(m);
  for (int& a : iactive) a = 0;
  int iptc = 0;
  double ptcf = 7.0;
  m.nummodel_ptc(1, xsln.size(), amat.size(), iasln, jasln, xsln, rhssln, amat, iptc, ptcf);
  EXPECT_EQ(ptcf, 7.0);
  EXPECT_EQ(iptc, 1);
}

TEST_F(GwfPhases, PseudoTransientSkipsACellWithoutVolume) {
  // Must be replaced before define(), which creates the grid through this entry. The creator
  // allocates the scalars first, since inunit and iout are written through pointers, and ends by
  // giving the model ownership of the grid.
  gwf_package_factory()["DIS6"].create = [](GwfModelType& m, const PackageSpec& s) {
    auto g = std::make_unique<NoVolumeCellDis>();
    g->dis_allocate_scalars(m.name);
    *g->inunit = s.inunit;
    *g->iout = s.iout;
    g->parser.parser_initialize(s.inunit, s.iout);
    m.dis_owner = std::move(g);
  };
  GwfModelType& m = define(0, "  NEWTON\n");
  connect(m);
  for (int& a : iactive) a = 0;
  // Dividing by this cell's zero volume would make the factor infinite or NaN. Skipping the cell
  // leaves no candidate, so the starting 0.25 stays.
  iactive(1) = 1;  // the only active cell has no volume
  for (int j = 1; j <= amat.size(); ++j) amat(j) = 1.0;
  xsln(1) = 3.0;
  int iptc = 0;
  double ptcf = 0.25;
  m.nummodel_ptc(1, xsln.size(), amat.size(), iasln, jasln, xsln, rhssln, amat, iptc, ptcf);
  EXPECT_TRUE(std::isfinite(ptcf));
  EXPECT_EQ(ptcf, 0.25);
  EXPECT_EQ(iptc, 1);
}

TEST_F(GwfPhases, NewtonUnderRelaxationGivesPackagesTheirOwnRows) {
  GwfModelType& m = define(0, "  NEWTON UNDER_RELAXATION\n");
  for (int n = 1; n <= 9; ++n) m.x(n) = 10.0 * n;
  int flag = 0, loc = 0;
  double dxmax = 0.0;
  plog().calls.clear();
  m.nummodel_nur(9, m.x, m.x, m.x, flag, dxmax, loc);
  EXPECT_EQ(plog().calls, std::vector<std::string>{"MAW-1 nur 3"});
  // x is 10 times the row number and MAW starts at row 7, so the first value it is given must be
  // 70. The well has no equations and is not called.
  EXPECT_EQ(static_cast<test::StressDouble&>(*m.packages[1]).nur_first, 70.0);
}

TEST_F(GwfPhases, NewtonWithoutUnderRelaxationChangesNothing) {
  GwfModelType& m = define(0, "  NEWTON\n");
  int flag = 0, loc = 0;
  double dxmax = 0.0;
  // The log is cleared so that an empty log proves no package was called; without UNDER_RELAXATION
  // even MAW with its own equations is passed over.
  plog().calls.clear();
  m.nummodel_nur(9, m.x, m.x, m.x, flag, dxmax, loc);
  EXPECT_TRUE(plog().calls.empty());
  EXPECT_EQ(flag, 0);
}

// One package with its flag set is enough to make the whole model asymmetric; the other package
// keeps its own value.
TEST_F(GwfPhases, AsymmetryComesFromAnyPackage) {
  GwfModelType& m = define();
  EXPECT_EQ(m.nummodel_get_iasym(), 0);
  *m.packages[0]->iasym = 1;
  EXPECT_EQ(m.nummodel_get_iasym(), 1);
}

TEST_F(GwfPhases, FlowsRecomputeTheCoefficientsThenTheRates) {
  GwfModelType& m = define();
  // Fills the flows with a value that must vanish, which shows that they are cleared before the
  // packages add theirs.
  for (double& q : m.flowja) q = 9.0;
  plog().calls.clear();
  m.nummodel_cq(1, 0);
  for (double q : m.flowja) EXPECT_EQ(q, 0.0);
  // Here each package finishes cf and cq before the next one starts, unlike the formulate phase,
  // where all cf calls come before the first fc.
  EXPECT_EQ(plog().calls, (std::vector<std::string>{"WEL-1 cf final", "WEL-1 cq", "MAW-1 cf final", "MAW-1 cq"}));
}

TEST_F(GwfPhases, BudgetPutsTheNetFlowOfEachCellOnItsDiagonal) {
  GwfModelType& m = define();
  for (int n = 1; n <= 6; ++n)
    for (int j = m.ia(n); j < m.ia(n + 1); ++j) m.flowja(j) = j == m.ia(n) ? 100.0 : n;
  plog().calls.clear();
  m.nummodel_bd(0, 0);
  // Each connection of cell n carries n, and the bracket counts the connections without the
  // diagonal. Cell 5 has three neighbours, so its diagonal becomes 100 + 5 * 3 = 115.
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(m.flowja(m.ia(n)), 100.0 + n * (m.ia(n + 1) - m.ia(n) - 1));
  EXPECT_EQ(*m.icnvg, 0);
  EXPECT_EQ(m.budget.next_entry, 1);
  EXPECT_EQ(plog().calls, (std::vector<std::string>{"WEL-1 bd", "MAW-1 bd"}));
  *tdis().DELT = 2.0;
  // A rate of 3 over a step of length 2 adds 6 to the cumulative volume; the entry also moves
  // next_entry on from 1 to 2.
  m.nummodel_bdentry(3.0, 1.0, "  GWF-GWF", "GWF_2");
  EXPECT_EQ(m.budget.next_entry, 2);
  EXPECT_EQ(m.budget.rate_in(1), 3.0);
  EXPECT_EQ(m.budget.cumulative_in(1), 6.0);
}

// The same model is written twice, first converged and then failed, so that the line can be tied
// to icnvg being 0.
TEST_F(GwfPhases, FailedStepWritesTheFailureLine) {
  GwfModelType& m = define();
  *tdis().KSTP = 3;
  *tdis().KPER = 2;
  *m.icnvg = 1;
  m.model_ot();
  auto lst = model_listing();
  EXPECT_EQ(std::count_if(lst.begin(), lst.end(),
                          [](const std::string& l) { return l.find("****FAILED") != std::string::npos; }),
            0);
  *m.icnvg = 0;
  m.model_ot();
  lst = model_listing();
  // Without this guard, size() - 2 would wrap around for a listing of fewer than two lines.
  ASSERT_GE(lst.size(), 2u);
  EXPECT_EQ(lst[lst.size() - 2], " ");
  EXPECT_EQ(lst.back(),
            "         ****FAILED TO MEET SOLVER CONVERGENCE CRITERIA IN TIME STEP 3 OF STRESS PERIOD 2****");
}

// model_da releases the model's memory but not the object itself, so m can still be read
// afterwards. Its pointers must be null and its views empty.
TEST_F(GwfPhases, DeallocationReleasesTheModelAndItsPackages) {
  GwfModelType& m = define(0);
  m.model_ar();
  m.model_da();
  EXPECT_EQ(m.iss, nullptr);
  EXPECT_EQ(m.neq, nullptr);
  EXPECT_EQ(m.x.size(), 0);
  EXPECT_EQ(calls_of("WEL-1").back(), "da");
  EXPECT_EQ(calls_of("MAW-1"), (std::vector<std::string>{"df", "ar", "da"}));
  MemoryType* mt = nullptr;
  bool found = true;
  mem_get_record("X", "GWF_1", mt, found, false);
  // Either outcome is accepted: the record is gone, or it remains without an associated array.
  EXPECT_TRUE(!found || !mt->memtype_mt_associated());
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Runs the phases with the shipped output control and observation packages in place of their
// doubles, while the other types keep what the base fixture set up.
class GwfOutput : public GwfPhases {
 protected:
  void SetUp() override {
    GwfPhases::SetUp();
    // Filling a separate factory lets two creators be picked out; filling the global one would
    // replace the other doubles too.
    GwfPackageFactory shipped;
    gwf_package_factory_fill(shipped);
    gwf_package_factory()["OC6"] = shipped["OC6"];
    gwf_package_factory()["OBS6"] = shipped["OBS6"];
    *tdis().NPER = 1;
    // Sizes the timing arrays from NPER, so NPER is set before it and NSTP(1) can be written only
    // after it.
    tdis_allocate_arrays();
    tdis().NSTP(1) = 2;  // step 1 is not the period's last
    *tdis().KPER = 1;
    *tdis().KSTP = 1;
  }
  static long count_with(const std::vector<std::string>& lines, const std::string& part) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
};

// bd leaves icnvg at 0, which marks the step as failed. That alone must bring out the budget table
// and time summary, and the failure line must still be the last one.
TEST_F(GwfOutput, FailedStepPrintsTheBudgetBeforeTheFailureLine) {
  GwfModelType& m = define();
  ASSERT_TRUE(m.oc);
  m.model_ar();
  *tdis().ENDOFPERIOD = false;  // printing comes from the failure alone
  *tdis().DELT = 1.0;
  m.nummodel_bd(0, 0);
  m.nummodel_bdentry(2.0, 1.0, "         GWF-GWF", "GWF_2");
  m.model_ot();
  const auto lst = model_listing();
  EXPECT_EQ(count_with(lst, "VOLUME BUDGET FOR ENTIRE MODEL"), 1);
  EXPECT_EQ(count_with(lst, "TIME SUMMARY AT END OF TIME STEP    1 IN STRESS PERIOD    1"), 1);
  EXPECT_EQ(lst.back(),
            "         ****FAILED TO MEET SOLVER CONVERGENCE CRITERIA IN TIME STEP 1 OF STRESS PERIOD 1****");
}

TEST_F(GwfOutput, ConvergedStepInsideAPeriodPrintsNothing) {
  GwfModelType& m = define();
  m.model_ar();
  // Creating the model and model_ar write to the listing themselves, so the size is taken after
  // them and just before the step's output.
  const auto before = model_listing().size();
  *tdis().ENDOFPERIOD = false;
  *m.icnvg = 1;
  m.model_ot();
  EXPECT_EQ(model_listing().size(), before);
}

}  // namespace
}  // namespace qv
