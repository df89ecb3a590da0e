// The GWF6-GWF6 exchange between two flow models in a hand-made solution: its creation and
// options, a domain split into two models that reproduces the heads of one model, the flows
// and budget entries on both sides, observations, ghost-node corrections across the models,
// and the input errors of the exchange file (each ends the run naming the file).
#include "model/gwf_gwf_exchange.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "flow/gwf_npf.hpp"
#include "model/ghost_node.hpp"
#include "model/solution_fixture.hpp"
#include "output/obs.hpp"
#include "simulation/lists.hpp"
#include "simulation/tdis.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/sim_messages.hpp"

namespace qv {
namespace {

// Two rows of four cells (10 x 10, 10 thick) with fixed heads in the first and last column,
// as one model or split between columns 2 and 3 into model A (columns 1-2) and model B
// (columns 3-4) joined by an exchange of two connections.
class GwfExchange : public test::SolutionFixture {
 public:
  // Public, because the parameter table at the end builds its input texts from outside the
  // fixture, where the protected helper exchange_file_text cannot be reached.
  static std::string exchange_file(const std::string& options, const std::string& rows, int nexg);

 protected:
  // The real creators go into a local table first, and just IC6 and NPF6 are copied over. Every
  // other entry of the global table stays as the base set-up left it, so a test that needs another
  // real package must add its type here.
  void SetUp() override {
    SolutionFixture::SetUp();
    GwfPackageFactory real;
    gwf_package_factory_fill(real);
    for (const char* t : {"IC6", "NPF6"}) gwf_package_factory()[t] = real[t];
    set_time();
  }

  // Makes the run look as if it stands in the first step of the first period, with a step length
  // and a total time of 1. It writes through the TDIS pointers, so the scalars must have been
  // allocated first; restart() calls it again after allocating new ones.
  static void set_time() {
    const auto& t = tdis();
    *t.READNEWDATA = true;
    *t.KPER = 1;
    *t.KSTP = 1;
    *t.DELT = 1.0;
    *t.TOTIM = 1.0;
  }

  // A model of nrow x ncol cells with the hydraulic conductivities k (row by row) and the NPF6
  // options and extra GRIDDATA given.
  void flow_model(const std::string& stem, int nrow, int ncol, const std::vector<double>& k,
                  const std::string& npf_options = "", const std::string& griddata = "",
                  const std::string& icelltype = "0", const std::string& idomain = "") {
    // The options and griddata texts are pasted in directly before the next keyword line, so a
    // text that isn't empty must end with a newline, or it would run together with END OPTIONS or
    // END GRIDDATA.
    write_grid_model(stem, nrow, ncol, "", idomain);
    std::string kv;
    for (double v : k) kv += " " + std::to_string(v);
    dir.write(stem + ".npf", "BEGIN OPTIONS\n" + npf_options +
                                 "END OPTIONS\nBEGIN GRIDDATA\n  ICELLTYPE\n    CONSTANT " + icelltype +
                                 "\n  K\n    INTERNAL\n   " + kv + "\n" + griddata + "END GRIDDATA\n");
    dir.write(stem + ".ic", "BEGIN GRIDDATA\n  STRT\n    CONSTANT 8.0\nEND GRIDDATA\n");
  }

  // NEXG is written as given and not counted from the rows, which lets tests make the two
  // disagree: one row with NEXG 2 is an error, three rows with NEXG 2 a warning. Empty options
  // leave out the whole OPTIONS block; options and rows that are given must end with a newline.
  static std::string exchange_file_text(const std::string& options, const std::string& rows, int nexg) {
    std::string s;
    if (!options.empty()) s += "BEGIN OPTIONS\n" + options + "END OPTIONS\n";
    return s + "BEGIN DIMENSIONS\n  NEXG " + std::to_string(nexg) + "\nEND DIMENSIONS\nBEGIN EXCHANGEDATA\n" + rows +
           "END EXCHANGEDATA\n";
  }
  // A row holds the layer, row and column of the model 1 cell, the same for the model 2 cell, then
  // IHC, CL1, CL2 and HWVA. The two rows join column 2 of A to column 1 of B: nodes 2 and 1 in the
  // first grid row, nodes 4 and 3 in the second.
  static constexpr const char* kRows = "  1 1 2  1 1 1  1  5.0 5.0 10.0\n  1 2 2  1 2 1  1  5.0 5.0 10.0\n";

  // Joins models 1 and 2 of the model list, so both must have been added before. The id is the
  // list count plus one, so the first exchange of a test is GWF-GWF_1, the name that the expected
  // messages contain. The new exchange is then the last item of the list.
  GwfExchangeType& create_exchange(const std::string& text) {
    dir.write("ex.exg", text);
    gwf_gwf_cr("ex.exg", exchange_list().list_count() + 1, 1, 2);
    return *static_cast<GwfExchangeType*>(exchange_list().list_get_item(exchange_list().list_count()));
  }

  // Models A and B joined by the exchange, defined, connected and read.
  GwfExchangeType& split_models(const std::string& exg_text, std::vector<int> idsoln = {},
                                const std::string& npf_options = "", const std::string& griddata = "") {
    // Together the two models hold the conductivities 1 to 8 of the single model: A takes columns
    // 1-2 of each row (1, 2 and 5, 6), B columns 3-4 (3, 4 and 7, 8).
    flow_model("a", 2, 2, {1, 2, 5, 6}, npf_options, griddata);
    flow_model("b", 2, 2, {3, 4, 7, 8}, npf_options, griddata);
    add_model("a", "A");
    add_model("b", "B");
    place(idsoln);
    GwfExchangeType& e = create_exchange(exg_text);
    // The order matters. exg_df reads the exchange file, so the connections are known when
    // connect() builds the solution matrix. exg_ar follows model_ar because it looks at what the
    // models have read, such as K22, to check the exchange and to set the saturated conductances.
    e.exg_df();
    connect({&e});
    for (auto* m : models) m->model_ar();
    e.exg_ar();
    return e;
  }

  // Fixes the head of row r of the solution.
  void fix(int r, double h) {
    // solve() treats every value of 0 or below as a row that keeps its head. The value -1 marks a
    // cell with a fixed head that still exchanges water, unlike 0, which marks an inactive cell
    // whose connections carry no flow.
    iactive(r) = -1;
    xsln(r) = h;
  }

  // One time step: advance, outer iterations assembled by the exchanges and models and solved
  // directly (rows that are not active keep their heads), then flows and budgets.
  void step(const std::vector<GwfExchangeType*>& exgs, int iterations = 3) {
    // Pass an empty list to run models without an exchange. All calls of one stage are made for
    // all objects before the next stage begins, since exchanges and models share one matrix and
    // one head vector.
    for (auto* e : exgs) e->exg_rp();
    for (auto* e : exgs) e->numexg_ad();
    for (auto* m : models) m->nummodel_ad();
    for (int k = 1; k <= iterations; ++k) {
      // The exchanges and the models both add into the same matrix and right-hand side, on the
      // diagonal even into the same entry. Without clearing, the terms of the previous iteration
      // would be counted again.
      std::fill_n(amat.data(), amat.size(), 0.0);
      std::fill_n(rhssln.data(), rhssln.size(), 0.0);
      for (auto* e : exgs) e->numexg_cf(k);
      for (auto* m : models) m->nummodel_cf(k);
      for (auto* e : exgs) e->numexg_fc(k, iasln, amat, rhssln, 1);
      for (auto* m : models) m->nummodel_fc(k, amat, amat.size(), 1);
      solve();
    }
    // The flows are computed from the heads that the last solve() left in xsln. The exchange has
    // one flow call before and one after that of the models, and its budget call comes after
    // theirs; keep that order when adding a stage.
    int icnvg = 1;
    for (auto* e : exgs) e->numexg_cq(icnvg, 0, 1);
    for (auto* m : models) m->nummodel_cq(1, 0);
    for (auto* e : exgs) e->numexg_cq_late(icnvg, 0, 1);
    for (auto* m : models) m->nummodel_bd(1, 0);
    for (auto* e : exgs) e->numexg_bd(icnvg, 0, 1);
  }

  // Gaussian elimination with partial pivoting on the dense copy of the matrix.
  void solve() {
    // The matrix is expanded to n rows of n + 1 columns, the last column holding the right-hand
    // side, so that row operations and swaps carry it along.
    const int n = xsln.size();
    std::vector<std::vector<double>> a(static_cast<std::size_t>(n),
                                       std::vector<double>(static_cast<std::size_t>(n) + 1));
    for (int r = 1; r <= n; ++r) {
      auto& row = a[static_cast<std::size_t>(r - 1)];
      // A row that isn't active becomes the equation 1 * x = current head. The neighbours keep
      // their coefficients for this cell, so a fixed head reaches them through the elimination
      // while its own value comes out unchanged.
      if (iactive(r) <= 0) {
        row[static_cast<std::size_t>(r - 1)] = 1.0;
        row[static_cast<std::size_t>(n)] = xsln(r);
        continue;
      }
      // Solution rows and columns count from 1, the dense copy from 0, hence the shifts by one.
      for (int p = iasln(r); p < iasln(r + 1); ++p) row[static_cast<std::size_t>(jasln(p) - 1)] += amat(p);
      row[static_cast<std::size_t>(n)] = rhssln(r);
    }
    for (int c = 0; c < n; ++c) {
      int piv = c;
      // Takes the row with the largest absolute value in column c as the pivot row. Only rows are
      // swapped, never columns, so the unknowns keep their order and need no sorting back.
      for (int r = c + 1; r < n; ++r)
        if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
      std::swap(a[c], a[piv]);
      for (int r = c + 1; r < n; ++r) {
        const double f = a[r][c] / a[c][c];
        for (int k = c; k <= n; ++k) a[r][k] -= f * a[c][k];
      }
    }
    // Back substitution from the last row up. It writes straight into xsln: the entries k > r read
    // here are already new, and the old heads that were needed have been copied into the dense
    // matrix above.
    for (int r = n - 1; r >= 0; --r) {
      double s = a[r][n];
      for (int k = r + 1; k < n; ++k) s -= a[r][k] * xsln(k + 1);
      xsln(r + 1) = s / a[r][r];
    }
  }

  // The heads of the single model of two rows of four cells, fixed in columns 1 and 4.
  std::vector<double> single_model_heads() {
    flow_model("s", 2, 4, {1, 2, 3, 4, 5, 6, 7, 8});
    add_model("s", "S");
    place();
    connect();
    models[0]->model_ar();
    // Cells are numbered row by row, so rows 1 and 5 of the solution are the first column and rows
    // 4 and 8 the last one.
    fix(1, 10.0);
    fix(5, 12.0);
    fix(4, 5.0);
    fix(8, 4.0);
    step({});
    // The heads are copied out because restart() discards the run state before the split models
    // are built.
    std::vector<double> h(xsln.data(), xsln.data() + xsln.size());
    return h;
  }

  // Resets the run state for a second set of models (the package table stays as it is).
  void restart() {
    // The list of models must be emptied along with the run state, or step() would go on to call
    // the models of the first run. The listing unit is opened again with REPLACE and the time
    // scalars are allocated anew before set_time() writes to them.
    run_state_reset();
    models.clear();
    ASSERT_EQ(unit_open(LST, "listing.lst", "FORMATTED", "SEQUENTIAL", "REPLACE", "WRITE"), 0);
    simvars().sim_listing_unit = LST;
    tdis_allocate_scalars();
    set_time();
  }

  // Fixed heads of the split models in the same places as in single_model_heads.
  void fix_split() {
    fix(1, 10.0);  // A (1,1,1)
    fix(3, 12.0);  // A (1,2,1)
    fix(6, 5.0);   // B (1,1,2)
    fix(8, 4.0);   // B (1,2,2)
  }

  // Reorders the heads so that they can be compared entry by entry with single_model_heads(). The
  // third value, for example, is row 1, column 3 of the whole domain, which is the first cell of B
  // and therefore solution row 5.
  std::vector<double> split_heads_in_single_order() const {
    // A: rows 1-4 are (r1c1, r1c2, r2c1, r2c2); B: rows 5-8 are (r1c3, r1c4, r2c3, r2c4).
    return {xsln(1), xsln(2), xsln(5), xsln(6), xsln(3), xsln(4), xsln(7), xsln(8)};
  }

  // Flow into cell n from the other cells of its model.
  static double internal_inflow(GwfModelType& m, int n) {
    // The first entry of a cell's row in the connection list is its diagonal, so the sum starts
    // one position later. Flows through the exchange are not part of it; the tests add simvals to
    // close the balance.
    const Array1<int>& ia = m.dis->con->ia;
    double q = 0.0;
    for (int p = ia(n) + 1; p < ia(n + 1); ++p) q += m.flowja(p);
    return q;
  }

  // Entries count from 1 and next_entry is the first free one, so the search stops before it. The
  // result 0 means that the budget has no such row, which the callers check before they use it as
  // an index.
  static int entry_of(const BudgetType& b, const std::string& label) {
    for (int i = 1; i < b.next_entry; ++i)
      if (rtrim(b.row_labels[static_cast<std::size_t>(i - 1)]) == label) return i;
    return 0;
  }
};

TEST_F(GwfExchange, NameMemoryPathAndDefaultsWithoutOptions) {
  flow_model("a", 2, 2, {1, 2, 5, 6});
  flow_model("b", 2, 2, {3, 4, 7, 8});
  add_model("a", "A");
  add_model("b", "B");
  place();
  dir.write("ex.exg", exchange_file("", kRows, 2));
  // Twelve exchanges are created from the same file to get an id of two digits in the name and the
  // memory path. Only the last one is defined and examined.
  for (int id = 1; id <= 12; ++id) gwf_gwf_cr("ex.exg", id, 1, 2);
  auto& e = *static_cast<GwfExchangeType*>(exchange_list().list_get_item(12));
  EXPECT_EQ(rtrim(e.name), "GWF-GWF_12");
  EXPECT_EQ(e.memoryPath, "GWF-GWF_12");
  EXPECT_EQ(e.typeName, "GWF-GWF");
  e.exg_df();
  int* p = nullptr;
  // Looking the variable up by its path must give the very pointer the exchange holds, which shows
  // that it is registered under the exchange's own path.
  mem_setptr(p, "ICELLAVG", "GWF-GWF_12");
  EXPECT_EQ(p, e.icellavg);
  for (int* v : {e.iprpak, e.iprflow, e.ipakcb, e.icellavg, e.ivarcv, e.inewton, e.ingnc, e.inobs, e.inamedbound})
    EXPECT_EQ(*v, 0);
  EXPECT_EQ(*e.satomega, 0.0);
  EXPECT_EQ(*e.nexg, 2);
  EXPECT_TRUE(e.exg_connects_model(*models[0]));
  EXPECT_TRUE(e.exg_connects_model(*models[1]));
}

TEST_F(GwfExchange, OptionsSetTheirFlags) {
  // CDIST and ANGLDEGX come second and third after an unrelated auxiliary XX, so that icdist and
  // ianglex must be found by name as the positions 2 and 3. The boundary names differ in case in
  // the file, but both are stored as EDGE.
  GwfExchangeType& e = split_models(exchange_file(
      "  NEWTON\n  AUXILIARY XX CDIST ANGLDEGX\n  ALTERNATIVE_CELL_AVERAGING AMT-LMK\n  VARIABLECV DEWATERED\n"
      "  BOUNDNAMES\n  SAVE_FLOWS\n  PRINT_INPUT\n",
      "  1 1 2  1 1 1  1  5.0 5.0 10.0  0 10 0 edge\n  1 2 2  1 2 1  1  5.0 5.0 10.0  0 10 0 Edge\n", 2));
  EXPECT_EQ(*e.naux, 3);
  EXPECT_EQ(*e.icdist, 2);
  EXPECT_EQ(*e.ianglex, 3);
  EXPECT_EQ(*e.icellavg, 2);
  EXPECT_EQ(*e.ivarcv, 1);
  EXPECT_EQ(*e.idewatcv, 1);
  EXPECT_EQ(*e.inewton, 1);
  // This value comes with NEWTON; without the option satomega stays at 0, as the test of the
  // defaults checks.
  EXPECT_EQ(*e.satomega, 1.0e-6);
  EXPECT_EQ(*e.ipakcb, -1);
  EXPECT_EQ(rtrim(e.boundname[1]), "EDGE");
  EXPECT_EQ(e.numexg_get_iasym(), 1);
  const auto lst = listing();
  EXPECT_NE(std::find(lst.begin(), lst.end(), " Creating exchange: GWF-GWF_1"), lst.end());
  EXPECT_NE(std::find(lst.begin(), lst.end(), "    CELL AVERAGING METHOD HAS BEEN SET TO: AMT-LMK"), lst.end());
  // PRINT_INPUT writes the connections as a table. The texts are compared as whole lines, so
  // widths and trailing blanks count as well.
  EXPECT_NE(std::find(lst.begin(), lst.end(),
                      "         NODEM1    NODEM2       IHC             CL1             CL2            HWVA      "
                      "        XX           CDIST        ANGLDEGX BOUNDNAME      "),
            lst.end());
  EXPECT_NE(std::find(lst.begin(), lst.end(),
                      "     (1,1,2) (1,1,1)         1     5.00000         5.00000         10.0000         "
                      "0.00000         10.0000         0.00000     EDGE"),
            lst.end());
}

TEST_F(GwfExchange, SplitDomainReproducesTheSingleModelHeads) {
  const std::vector<double> single = single_model_heads();
  // The cells between the fixed ones take heads between them.
  for (int k : {1, 2, 5, 6}) {
    EXPECT_GT(single[static_cast<std::size_t>(k)], 4.0);
    EXPECT_LT(single[static_cast<std::size_t>(k)], 12.0);
  }
  // Both runs use solution rows, units and lists from 1, so the state of the first one must go
  // before A and B are built.
  restart();
  GwfExchangeType& e = split_models(exchange_file("", kRows, 2));
  fix_split();
  step({&e});
  EXPECT_TRUE(test::near(single, split_heads_in_single_order(), 1e-10, 0.0));
  // Confined cells: the conductance of every iteration is the saturated one, harmonic in the
  // transmissivities 20 and 30 of A (1,1,2) and B (1,1,1).
  EXPECT_NEAR(e.condsat(1), 10.0 * 20.0 * 30.0 / (20.0 * 5.0 + 30.0 * 5.0), 1e-12);
  EXPECT_DOUBLE_EQ(e.cond(1), e.condsat(1));
  // Water moves from A (high heads) to B: negative flows into the model-1 cells.
  for (int i = 1; i <= 2; ++i) {
    EXPECT_LT(e.simvals(i), 0.0);
    // The flow is head 2 minus head 1, times the conductance: positive into model 1, negative when
    // A loses water to B.
    EXPECT_NEAR(e.simvals(i), (e.model2->x(e.nodem2(i)) - e.model1->x(e.nodem1(i))) * e.cond(i), 1e-12);
  }
  // Both budgets carry the exchange's row under its name, with the rates swapped.
  const BudgetType& ba = static_cast<GwfModelType*>(models[0])->budget;
  const BudgetType& bb = static_cast<GwfModelType*>(models[1])->budget;
  // The row label is the exchange's name, while the entry name is FLOW-JA-FACE. The same label is
  // looked up in each model's budget, where the entry number may differ.
  const int ia = entry_of(ba, "GWF-GWF_1"), ib = entry_of(bb, "GWF-GWF_1");
  ASSERT_GT(ia, 0);
  ASSERT_GT(ib, 0);
  EXPECT_EQ(trim(ba.entry_names[static_cast<std::size_t>(ia - 1)]), "FLOW-JA-FACE");
  const double out = -(e.simvals(1) + e.simvals(2));
  EXPECT_NEAR(ba.rate_out(ia), out, 1e-12);
  EXPECT_EQ(ba.rate_in(ia), 0.0);
  EXPECT_NEAR(bb.rate_in(ib), out, 1e-12);
  EXPECT_EQ(bb.rate_out(ib), 0.0);
}

TEST_F(GwfExchange, InactiveCellGivesNoConductanceAndNoFlow) {
  GwfExchangeType& e = split_models(exchange_file("", kRows, 2));
  fix_split();
  // Connection 1 ends in this cell, connection 2 doesn't. The flow of the second is checked too,
  // so that a step in which nothing flows at all can't pass.
  iactive(5) = 0;  // B (1,1,1)
  step({&e});
  EXPECT_EQ(e.cond(1), 0.0);
  EXPECT_EQ(e.simvals(1), 0.0);
  EXPECT_NE(e.simvals(2), 0.0);
}

TEST_F(GwfExchange, DuplicatedPairCarriesBothConnectionsConsistently) {
  // The same pair listed twice is two parallel connections: the heads of a doubled face.
  const std::string twice = std::string(kRows) + "  1 1 2  1 1 1  1  5.0 5.0 10.0\n";
  // Connections 1 and 3 join the same two cells and so share one matrix entry in each direction.
  // If the second overwrote the first instead of adding to it, the entry would hold half the
  // conductance and the heads would no longer fit the sum of both flows.
  GwfExchangeType& e = split_models(exchange_file("", twice, 3));
  fix_split();
  step({&e});
  const int r1 = 2, r2 = 5;  // A (1,1,2), B (1,1,1)
  const double c = e.cond(1) + e.cond(3);
  EXPECT_NEAR(amat(pos(r1, r2)), c, 1e-12);
  EXPECT_NEAR(amat(pos(r2, r1)), c, 1e-12);
  // The flows of both connections balance the flows within each model at the two cells.
  EXPECT_NEAR(internal_inflow(*models[0], 2) + e.simvals(1) + e.simvals(3), 0.0, 1e-9);
  // simvals counts water into model 1 as positive, so for the cell of B the same flows enter the
  // balance with the opposite sign.
  EXPECT_NEAR(internal_inflow(*models[1], 1) - e.simvals(1) - e.simvals(3), 0.0, 1e-9);
}

TEST_F(GwfExchange, DirectionalConductivityAlongTheExchangeAngle) {
  // With K22 and an angle of 90 degrees the connection uses K22 of both cells.
  const std::string rows = "  1 1 2  1 1 1  1  5.0 5.0 10.0  90.0\n  1 2 2  1 2 1  1  5.0 5.0 10.0  90.0\n";
  GwfExchangeType& e =
      split_models(exchange_file("  AUXILIARY ANGLDEGX\n", rows, 2), {}, "", "  K22\n    CONSTANT 0.5\n");
  // K22 of 0.5 over a thickness of 10 gives 5 on both sides, so the conductance is 10 * 25 / 50 =
  // 5. Had the connection used K (2 and 3) instead, it would have been 24.
  const double t = 0.5 * 10.0;
  EXPECT_NEAR(e.condsat(1), 10.0 * t * t / (t * 5.0 + t * 5.0), 1e-9);
  fix_split();
  step({&e});
  EXPECT_NEAR(e.cond(1), e.condsat(1), 1e-12);
}

TEST_F(GwfExchange, VerticalConductanceIgnoresTheLengths) {
  // IHC 0 makes the connections vertical, and the last number is then the area 100. The lengths
  // differ between the rows and sides on purpose, as none of them may show up in the result.
  const std::string rows = "  1 1 2  1 1 1  0  1.0 3.0 100.0\n  1 2 2  1 2 1  0  7.0 2.0 100.0\n";
  GwfExchangeType& e = split_models(exchange_file("", rows, 2));
  // Half-cell resistances 5 / k of the two cells: (1,1,2) of A (k 2) with (1,1,1) of B (k 3).
  EXPECT_NEAR(e.condsat(1), 100.0 / (5.0 / 2.0 + 5.0 / 3.0), 1e-9);
  EXPECT_NEAR(e.condsat(2), 100.0 / (5.0 / 6.0 + 5.0 / 7.0), 1e-9);
}

TEST_F(GwfExchange, NewtonTermsOfAConvertibleUpstreamCellUnlessTheCallerTurnsThemOff) {
  // The models are built by hand here because split_models() has no way to pass ICELLTYPE 1, which
  // makes the cells convertible.
  flow_model("a", 2, 2, {1, 2, 5, 6}, "", "", "1");
  flow_model("b", 2, 2, {3, 4, 7, 8}, "", "", "1");
  add_model("a", "A");
  add_model("b", "B");
  place();
  GwfExchangeType& e = create_exchange(exchange_file("  NEWTON\n", kRows, 2));
  e.exg_df();
  connect({&e});
  for (auto* m : models) m->model_ar();
  e.exg_ar();
  // A (1,1,2) at 6 is upstream of B (1,1,1) at 4; both cells 10 thick from 0.
  set_heads({6.0, 6.0, 6.0, 6.0, 4.0, 4.0, 4.0, 4.0});
  const int r1 = 2, r2 = 5;
  const double cs = e.condsat(1);
  // The derivative of the flow with respect to the upstream head. The saturated conductance is 24,
  // the head difference 2, and a cell 10 thick gains 0.1 of saturation per unit of head, which
  // makes about -4.8. The divisor is the slight steepening by the smoothing with satomega 1e-6.
  const double t = -cs * (6.0 - 4.0) * 0.1 / (1.0 - 1.0e-6);
  for (int flag : {1, 0}) {
    // Cleared for each flag, so that the second pass doesn't see the Newton terms of the first.
    // The models add nothing here, hence the matrix holds the exchange's terms alone.
    std::fill_n(amat.data(), amat.size(), 0.0);
    std::fill_n(rhssln.data(), rhssln.size(), 0.0);
    e.numexg_fc(1, iasln, amat, rhssln, flag);
    const double c = e.cond(1);
    // The upstream cell is filled to 6 of 10, so the conductance is 0.6 * 24 = 14.4.
    EXPECT_NEAR(c, cs * 0.6, 1e-5 * cs);
    const double tt = flag == 1 ? t : 0.0;
    // With the Newton term the diagonal is -14.4 - 4.8 = -19.2 and the entry in B's row 14.4 + 4.8
    // = 19.2. The entry for the downstream head stays at 14.4, as the conductance doesn't depend
    // on that head.
    EXPECT_NEAR(amat(iasln(r1)), -c + tt, 1e-5 * cs) << "flag " << flag;
    EXPECT_NEAR(amat(pos(r2, r1)), c - tt, 1e-5 * cs) << "flag " << flag;
    EXPECT_NEAR(amat(pos(r1, r2)), c, 1e-5 * cs) << "flag " << flag;
    // The right-hand side holds the term times the current head, -4.8 * 6 = -28.8. At that head it
    // cancels the extra matrix term, so Newton changes the path to the solution but not the
    // solution itself.
    EXPECT_NEAR(rhssln(r1), tt * 6.0, 1e-5 * cs) << "flag " << flag;
    EXPECT_NEAR(rhssln(r2), -tt * 6.0, 1e-5 * cs) << "flag " << flag;
  }
}

TEST_F(GwfExchange, ObservationsByNumberAndSummedByBoundaryName) {
  dir.write("ex.obs",
            "BEGIN CONTINUOUS FILEOUT ex.obs.csv\n  q1 flow-ja-face 1\n  q2 flow-ja-face 2\n"
            "  both flow-ja-face edge\nEND CONTINUOUS\n");
  const std::string rows = "  1 1 2  1 1 1  1  5.0 5.0 10.0 edge\n  1 2 2  1 2 1  1  5.0 5.0 10.0 EDGE\n";
  GwfExchangeType& e = split_models(exchange_file("  BOUNDNAMES\n  OBS6 FILEIN ex.obs\n", rows, 2));
  fix_split();
  step({&e});
  e.exg_ot();
  // The output unit is still open, so its buffer must be written out before the file is read back.
  unit_flush(e.obs->obsOutputList.obsoutlist_get(1)->nunit);
  const auto lines = test::split_lines(dir.read("ex.obs.csv"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "time,Q1,Q2,BOTH");
  std::vector<double> v;
  std::string s = lines[1];
  // Each pass cuts the line after its next comma and converts what follows; std::stod stops at the
  // following comma. The time in front of the first comma is skipped that way.
  for (std::size_t p; (p = s.find(',')) != std::string::npos;) {
    s = s.substr(p + 1);
    v.push_back(std::stod(s));
  }
  ASSERT_EQ(v.size(), 3u);
  // The values come back from text, so they are compared with a relative tolerance and not to full
  // precision.
  EXPECT_NEAR(v[0], e.simvals(1), 1e-4 * std::fabs(e.simvals(1)));
  EXPECT_NEAR(v[1], e.simvals(2), 1e-4 * std::fabs(e.simvals(2)));
  EXPECT_NEAR(v[2], e.simvals(1) + e.simvals(2), 1e-4 * std::fabs(v[2]));
}

TEST_F(GwfExchange, ObservationNumberOutsideTheConnectionsIsAnError) {
  dir.write("ex.obs", "BEGIN CONTINUOUS FILEOUT ex.obs.csv\n  q7 flow-ja-face 7\nEND CONTINUOUS\n");
  GwfExchangeType& e = split_models(exchange_file("  OBS6 FILEIN ex.obs\n", kRows, 2));
  // The number is checked when the observations are prepared in exg_rp, so split_models() still
  // succeeds. The message that ends the run names the observation file, not the exchange file.
  EXPECT_EQ(stop_status([&] { e.exg_rp(); }), 2);
  EXPECT_EQ(errors().back(),
            "Error: Exchange number 7 for observation \"Q7\" is outside 1 to 2 in package \"GWF-GWF_1\"");
  EXPECT_EQ(unit_errors().back(), read_error_of("ex.obs"));
}

TEST_F(GwfExchange, UnknownBoundaryNameOfAnObservationIsAnError) {
  dir.write("ex.obs", "BEGIN CONTINUOUS FILEOUT ex.obs.csv\n  q flow-ja-face nowhere\nEND CONTINUOUS\n");
  const std::string rows = "  1 1 2  1 1 1  1  5.0 5.0 10.0 edge\n  1 2 2  1 2 1  1  5.0 5.0 10.0 edge\n";
  GwfExchangeType& e = split_models(exchange_file("  BOUNDNAMES\n  OBS6 FILEIN ex.obs\n", rows, 2));
  // Both connections have the name EDGE, so the lookup has names to search and fails just for this
  // one.
  EXPECT_EQ(stop_status([&] { e.exg_rp(); }), 2);
  EXPECT_EQ(errors().back(), "Error: Boundary \"NOWHERE\" for observation \"Q\" is invalid in package \"GWF-GWF_1\"");
}

TEST_F(GwfExchange, ModelsInDifferentSolutionsEndTheRun) {
  flow_model("a", 2, 2, {1, 2, 5, 6});
  flow_model("b", 2, 2, {3, 4, 7, 8});
  add_model("a", "A");
  add_model("b", "B");
  // A goes to solution 1 and B to solution 2. The check belongs to exg_df, before any matrix is
  // built.
  place({1, 2});
  GwfExchangeType& e = create_exchange(exchange_file("", kRows, 2));
  EXPECT_EQ(stop_status([&] { e.exg_df(); }), 2);
  EXPECT_EQ(errors().back(),
            "ERROR.  TWO MODELS ARE CONNECTED IN A GWF EXCHANGE BUT THEY ARE IN DIFFERENT SOLUTIONS. GWF MODELS MUST "
            "BE IN SAME SOLUTION: A B");
  EXPECT_EQ(unit_errors().back(), read_error_of("ex.exg"));
}

TEST_F(GwfExchange, AnisotropyWithoutTheAngleEndsTheRun) {
  // K22 in one of the two models is enough for the error. It can't be found before exg_ar, since
  // the models read their conductivities in model_ar; exg_df must pass.
  flow_model("a", 2, 2, {1, 2, 5, 6}, "", "  K22\n    CONSTANT 0.5\n");
  flow_model("b", 2, 2, {3, 4, 7, 8});
  add_model("a", "A");
  add_model("b", "B");
  place();
  GwfExchangeType& e = create_exchange(exchange_file("", kRows, 2));
  e.exg_df();
  connect({&e});
  for (auto* m : models) m->model_ar();
  EXPECT_EQ(stop_status([&] { e.exg_ar(); }), 2);
  EXPECT_EQ(errors().back(),
            "GWF-GWF requires that ANGLDEGX be specified as an auxiliary variable because K22 was specified in one or "
            "both groundwater models.");
  EXPECT_EQ(unit_errors().back(), read_error_of("ex.exg"));
}

TEST_F(GwfExchange, SpecificDischargeNeedsBothAuxiliaries) {
  flow_model("a", 2, 2, {1, 2, 5, 6}, "  SAVE_SPECIFIC_DISCHARGE\n");
  flow_model("b", 2, 2, {3, 4, 7, 8});
  add_model("a", "A");
  add_model("b", "B");
  place();
  // ANGLDEGX is given, so that the check of the angle passes and the missing CDIST is what ends
  // the run. Specific discharge is switched on in A only.
  const std::string rows = "  1 1 2  1 1 1  1  5.0 5.0 10.0  0.0\n  1 2 2  1 2 1  1  5.0 5.0 10.0  0.0\n";
  GwfExchangeType& e = create_exchange(exchange_file("  AUXILIARY ANGLDEGX\n", rows, 2));
  e.exg_df();
  connect({&e});
  for (auto* m : models) m->model_ar();
  EXPECT_EQ(stop_status([&] { e.exg_ar(); }), 2);
  EXPECT_EQ(errors().back(),
            "GWF-GWF requires that CDIST be specified as an auxiliary variable because specific discharge is being "
            "calculated in one or both groundwater models.");
}

TEST_F(GwfExchange, CellsOutsideTheActiveGridAreEachReported) {
  // This IDOMAIN removes column 2 of A, the side of both connections in model 1.
  flow_model("a", 2, 2, {1, 2, 5, 6}, "", "", "0", "1 0 1 0");
  flow_model("b", 2, 2, {3, 4, 7, 8});
  add_model("a", "A");
  add_model("b", "B");
  place();
  GwfExchangeType& e = create_exchange(exchange_file("", kRows, 2));
  EXPECT_EQ(stop_status([&] { e.exg_df(); }), 2);
  const std::vector<std::string> expect = {"A Cell is outside active grid domain 1 1 2.",
                                           "A Cell is outside active grid domain 1 2 2.",
                                           "Errors encountered in exchange input file."};
  // The whole list is compared: both rows are reported before the run ends with the closing
  // message, so the user sees all bad cells at once.
  EXPECT_EQ(errors(), expect);
  EXPECT_EQ(unit_errors().back(), read_error_of("ex.exg"));
}

TEST_F(GwfExchange, ExtraRowsAreAWarningAndNotRead) {
  GwfExchangeType& e = split_models(exchange_file("", std::string(kRows) + "  1 1 1  1 1 2  1 5.0 5.0 10.0\n", 2));
  EXPECT_EQ(*e.nexg, 2);
  ASSERT_EQ(sim_count_warnings(), 1);
  EXPECT_NE(sim_messages().sim_warnings.text(1).find("has 1 rows beyond NEXG = 2"), std::string::npos);
}

TEST_F(GwfExchange, AModelThatIsNoFlowModelIsRejectedAtCreation) {
  flow_model("a", 2, 2, {1, 2, 5, 6});
  add_model("a", "A");
  // A plain numerical model that was never a flow model. It needs no grid, because gwf_gwf_cr
  // rejects it by its type before anything of it is used. The list takes over its ownership.
  auto other = std::make_unique<NumericalModelType>();
  other->memoryPath = create_mem_path("T");
  other->model_allocate_scalars("T");
  other->name = fixed_len("T", 16);
  model_list().list_add(std::move(other));
  dir.write("ex.exg", exchange_file("", kRows, 2));
  EXPECT_EQ(stop_status([&] { gwf_gwf_cr("ex.exg", 1, 1, 2); }), 2);
  EXPECT_EQ(errors().back(), "ERROR.  GWF-GWF EXCHANGE GWF-GWF_1 JOINS MODEL 2 (T), WHICH IS NOT A GWF MODEL.");
  EXPECT_EQ(unit_errors().back(), read_error_of("ex.exg"));
}

TEST_F(GwfExchange, ImplicitGhostNodesMakeTheExchangeAsymmetric) {
  // The correction of connection 1 interpolates model A's side from A (2,2).
  dir.write("ex.gnc",
            "BEGIN DIMENSIONS\n  NUMGNC 2\n  NUMALPHAJ 1\nEND DIMENSIONS\nBEGIN GNCDATA\n"
            "  1 1 2  1 1 1  1 2 2  0.25\n  1 2 2  1 2 1  0 0 0  0.0\nEND GNCDATA\n");
  GwfExchangeType& e = split_models(exchange_file("  GNC6 FILEIN ex.gnc\n", kRows, 2));
  EXPECT_EQ(e.numexg_get_iasym(), 1);
  ASSERT_GT(pos(5, 4), 0);  // B (1,1,1) with A (2,2): an entry of the correction only
  fix_split();
  step({&e});
  // The ghost node has the head h2 - 0.25 * (h2 - h4). Putting it in place of h2 in (h5 - h2) *
  // cond adds exactly this term to the flow.
  const double dq = e.cond(1) * 0.25 * (xsln(2) - xsln(4));
  EXPECT_NEAR(e.gnc->gnc_conn_correction(1), dq, 1e-12);
  EXPECT_NEAR(e.simvals(1), (xsln(5) - xsln(2)) * e.cond(1) + dq, 1e-10);
  // The corrected flow leaves A (1,1,2) as it enters B (1,1,1): the flows within each model
  // balance it, so the matrix terms and the flow agree.
  EXPECT_NEAR(internal_inflow(*models[0], 2) + e.simvals(1), 0.0, 1e-9);
  EXPECT_NEAR(internal_inflow(*models[1], 1) - e.simvals(1), 0.0, 1e-9);
  EXPECT_NEAR(internal_inflow(*models[0], 4) + e.simvals(2), 0.0, 1e-9);
}

TEST_F(GwfExchange, ExplicitGhostNodesWithNewtonEndTheRun) {
  dir.write("ex.gnc",
            "BEGIN OPTIONS\n  EXPLICIT\nEND OPTIONS\nBEGIN DIMENSIONS\n  NUMGNC 2\n  NUMALPHAJ 1\n"
            "END DIMENSIONS\nBEGIN GNCDATA\n  1 1 2  1 1 1  1 2 2  0.25\n  1 2 2  1 2 1  0 0 0  0.0\n"
            "END GNCDATA\n");
  // The stop comes while the models are being joined, so the whole set-up runs inside the lambda.
  // The closing message names the ghost-node file.
  EXPECT_EQ(stop_status([&] { split_models(exchange_file("  NEWTON\n  GNC6 FILEIN ex.gnc\n", kRows, 2)); }), 2);
  EXPECT_EQ(errors().back(), "ADD IMPLICIT OPTION TO GNC OR REMOVE NEWTON FROM GWF EXCHANGE.");
  EXPECT_EQ(unit_errors().back(), read_error_of("ex.gnc"));
}

TEST_F(GwfExchange, GhostNodeCountMustMatchTheExchange) {
  dir.write("ex.gnc",
            "BEGIN DIMENSIONS\n  NUMGNC 1\n  NUMALPHAJ 1\nEND DIMENSIONS\nBEGIN GNCDATA\n"
            "  1 1 2  1 1 1  1 2 2  0.25\nEND GNCDATA\n");
  EXPECT_EQ(stop_status([&] { split_models(exchange_file("  GNC6 FILEIN ex.gnc\n", kRows, 2)); }), 2);
  EXPECT_EQ(errors().back(), "NUMBER OF EXCHANGES DOES NOT MATCH NUMBER OF GNCs");
}

TEST_F(GwfExchange, GhostNodeCellsMustBeTheExchangeCells) {
  // The cells are the right pairs in the wrong order: the first row names nodes 4 and 3, but
  // connection 1 joins nodes 2 and 1. The rows are matched by position and not searched.
  dir.write("ex.gnc",
            "BEGIN DIMENSIONS\n  NUMGNC 2\n  NUMALPHAJ 1\nEND DIMENSIONS\nBEGIN GNCDATA\n"
            "  1 2 2  1 2 1  1 1 1  0.25\n  1 1 2  1 1 1  0 0 0  0.0\nEND GNCDATA\n");
  EXPECT_EQ(stop_status([&] { split_models(exchange_file("  GNC6 FILEIN ex.gnc\n", kRows, 2)); }), 2);
  // The second row is out of place too, so the first error is the one examined.
  EXPECT_EQ(errors().front(), "EXCHANGE NODES 2 AND 1 NOT CONSISTENT WITH GNC NODES 4 AND 3");
}

// One faulty exchange file with the message it must cause; the label tells the cases apart when
// one fails.
struct ExchangeErrorCase {
  const char* label;
  std::string text;
  const char* error;
};

std::string GwfExchange::exchange_file(const std::string& options, const std::string& rows, int nexg) {
  return exchange_file_text(options, rows, nexg);
}

class GwfExchangeErrors : public GwfExchange, public ::testing::WithParamInterface<ExchangeErrorCase> {};

TEST_P(GwfExchangeErrors, EndTheRunNamingTheExchangeFile) {
  const ExchangeErrorCase& c = GetParam();
  // The set-up runs as a whole, because the faults show up at different stages of it.
  EXPECT_EQ(stop_status([&] { split_models(c.text); }), 2) << c.label;
  const auto e = errors();
  // The message is searched among all errors, since others, such as the closing summary, may
  // follow it.
  EXPECT_NE(std::find(e.begin(), e.end(), std::string(c.error)), e.end())
      << c.label << ": no error '" << c.error << "'";
  ASSERT_FALSE(unit_errors().empty());
  EXPECT_EQ(unit_errors().back(), read_error_of("ex.exg"));
}

// A valid DIMENSIONS block and nothing after it. The option cases append it to a faulty OPTIONS
// block, and the case without data uses it alone to reach the missing EXCHANGEDATA block.
const std::string kDims = "BEGIN DIMENSIONS\n  NEXG 2\nEND DIMENSIONS\n";

// The cases width and summary use the same input on purpose: each case looks for a single message,
// so one checks the error of the row and the other the closing line that follows it.
INSTANTIATE_TEST_SUITE_P(
    Table, GwfExchangeErrors,
    ::testing::Values(
        ExchangeErrorCase{"option", "BEGIN OPTIONS\n  FOO\nEND OPTIONS\n" + kDims,
                          "Unknown gwf exchange option 'FOO'."},
        ExchangeErrorCase{"averaging", "BEGIN OPTIONS\n  ALTERNATIVE_CELL_AVERAGING AMT-HMK\nEND OPTIONS\n" + kDims,
                          "Unknown cell averaging method 'AMT-HMK'."},
        ExchangeErrorCase{"gnc filein", "BEGIN OPTIONS\n  GNC6 ex.gnc\nEND OPTIONS\n" + kDims,
                          "GNC6 KEYWORD MUST BE FOLLOWED BY \"FILEIN\" then by filename."},
        ExchangeErrorCase{"gnc blank", "BEGIN OPTIONS\n  GNC6 FILEIN\nEND OPTIONS\n" + kDims,
                          "NO GNC6 FILE SPECIFIED."},
        ExchangeErrorCase{"obs filein", "BEGIN OPTIONS\n  OBS6 FILE x\nEND OPTIONS\n" + kDims,
                          "OBS6 KEYWORD MUST BE FOLLOWED BY \"FILEIN\" then by filename."},
        ExchangeErrorCase{"mover filein", "BEGIN OPTIONS\n  MVR6 ex.mvr\nEND OPTIONS\n" + kDims,
                          "MVR6 KEYWORD MUST BE FOLLOWED BY \"FILEIN\" then by filename."},
        ExchangeErrorCase{"mover blank", "BEGIN OPTIONS\n  MVR6 FILEIN\nEND OPTIONS\n" + kDims,
                          "NO MVR6 FILE SPECIFIED."},
        ExchangeErrorCase{"dimension", "BEGIN DIMENSIONS\n  NCON 2\nEND DIMENSIONS\n", "Unknown dimension 'NCON'."},
        ExchangeErrorCase{"no dimensions", "BEGIN OPTIONS\nEND OPTIONS\n", "Required dimensions block not found."},
        ExchangeErrorCase{"negative", "BEGIN DIMENSIONS\n  NEXG -1\nEND DIMENSIONS\n", "NEXG MUST NOT BE NEGATIVE: -1"},
        ExchangeErrorCase{"no data", kDims, "Required exchangedata block not found."},
        ExchangeErrorCase{"short data", GwfExchange::exchange_file("", "  1 1 2  1 1 1  1  5.0 5.0 10.0\n", 2),
                          "ERROR.  EXCHANGEDATA BLOCK HAS 1 ROWS BUT NEXG IS 2."},
        ExchangeErrorCase{
            "lengths", GwfExchange::exchange_file("", "  1 1 2  1 1 1  1  0.0 0.0 10.0\n  1 2 2  1 2 1  1 5 5 10\n", 2),
            "ERROR.  EXCHANGE CONNECTION 1: CL1 + CL2 MUST BE GREATER THAN ZERO."},
        ExchangeErrorCase{
            "width", GwfExchange::exchange_file("", "  1 1 2  1 1 1  1  5.0 5.0 10.0\n  1 2 2  1 2 1  1 5 5 -1\n", 2),
            "ERROR.  EXCHANGE CONNECTION 2: HWVA MUST NOT BE NEGATIVE."},
        ExchangeErrorCase{
            "summary", GwfExchange::exchange_file("", "  1 1 2  1 1 1  1  5.0 5.0 10.0\n  1 2 2  1 2 1  1 5 5 -1\n", 2),
            "Errors encountered in exchange input file."}));

}  // namespace
}  // namespace qv
