#include "flow/gwf_buy.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "boundary/bnd_fixture.hpp"
#include "boundary/drn.hpp"
#include "boundary/ghb.hpp"
#include "boundary/riv.hpp"
#include "boundary/wel.hpp"
#include "flow/buy_density_terms.hpp"
#include "flow/flow_package_fixture.hpp"
#include "flow/gwf_hfb.hpp"
#include "flow/npf_fixture.hpp"

namespace qv {
namespace {

// A BUY6 file: OPTIONS lines (no block when empty), the DIMENSIONS block and PACKAGEDATA rows.
std::string buy_file(const std::string& options, const std::string& dims, const std::string& rows) {
  std::string s;
  if (!options.empty()) s += "BEGIN OPTIONS\n" + options + "END OPTIONS\n";
  s += "BEGIN DIMENSIONS\n" + dims + "END DIMENSIONS\n";
  return s + "BEGIN PACKAGEDATA\n" + rows + "END PACKAGEDATA\n";
}

const std::string kOneSpecies = buy_file("", "  NRHOSPECIES 1\n", "  1 0.7 0.0 tran salt\n");

// ---- input and density ------------------------------------------------------------------------

// One row of three cells 10 x 10, from 10 down to 0.
class BuyInput : public test::FlowPackageFixture {
 protected:
  void SetUp() override {
    FlowPackageFixture::SetUp();
    grid(1, 1, 3, 10.0, 10.0, {10.0, 10.0, 10.0}, {0.0, 0.0, 0.0});
  }
  void TearDown() override {
    if (buy) buy->buy_da();
    FlowPackageFixture::TearDown();
  }
  GwfBuyType& make(const std::string& text) {
    unit = open_input("model.buy", text);
    buy_cr(buy, "GWF", unit, LST);
    buy->buy_df(*dis);
    return *buy;
  }
  std::vector<std::string> listing_from(const std::string& first) {
    const auto all = listing();
    return std::vector<std::string>(std::find(all.begin(), all.end(), first), all.end());
  }
  std::unique_ptr<GwfBuyType> buy;
  int unit = 0;
};

TEST_F(BuyInput, FileWithoutOptionsKeepsTheDefaults) {
  make(kOneSpecies);
  EXPECT_EQ(*buy->denseref, 1000.0);
  EXPECT_EQ(*buy->iform, 2);
  EXPECT_EQ(*buy->ioutdense, 0);
  EXPECT_EQ(*buy->iasym, 1);
  EXPECT_EQ(buy->packName, "BUY             ");
  for (double d : buy->dense) EXPECT_EQ(d, 1000.0);
  EXPECT_EQ(buy->cmodelname[0], "TRAN            ");
  EXPECT_EQ(buy->cauxspeciesname[0], "SALT            ");
  const auto lst = listing();
  ASSERT_GE(lst.size(), 2u);
  EXPECT_EQ(lst[1], " BUY -- BUOYANCY PACKAGE, VERSION 1, 5/16/2018 INPUT READ FROM UNIT " + std::to_string(unit));
  const auto summary = listing_from("SUMMARY OF SPECIES INFORMATION IN BUY PACKAGE");
  ASSERT_GE(summary.size(), 3u);
  EXPECT_EQ(summary[1], "    SPECIES           DRHODC          CRHOREF            MODEL   AUXSPECIESNAME");
  EXPECT_EQ(rtrim(summary[2]), "          1    0.700000     0.00000 TRAN SALT");
}

TEST_F(BuyInput, OptionsAreEchoed) {
  make(buy_file("  HHFORMULATION_RHS\n  DENSEREF 1025.\n", "  NRHOSPECIES 1\n", "  1 0.7 0.0 tran salt\n"));
  EXPECT_EQ(*buy->iform, 1);
  EXPECT_EQ(*buy->iasym, 0);
  EXPECT_EQ(*buy->denseref, 1025.0);
  EXPECT_EQ(buy->dense(2), 1025.0);
  const auto lst = listing_from(" PROCESSING BUY OPTIONS");
  ASSERT_GE(lst.size(), 8u);
  EXPECT_EQ(
      std::vector<std::string>(lst.begin(), lst.begin() + 8),
      (std::vector<std::string>{" PROCESSING BUY OPTIONS", "    HYDDRAULIC HEAD FORMULATION SET TO RIGHT-HAND SIDE",
                                "    REFERENCE DENSITY HAS BEEN SET TO:     1025.00    ", " END OF BUY OPTIONS", "",
                                " PROCESSING BUY DIMENSIONS", "    NRHOSPECIES = 1", " END OF BUY DIMENSIONS"}));
}

TEST_F(BuyInput, SpeciesNumberEqualToTheCountIsValidInAnyOrder) {
  make(buy_file("", "  NRHOSPECIES 3\n", "  3 0.3 1.0 c a3\n  1 0.1 2.0 a a1\n  2 0.2 3.0 b a2\n"));
  EXPECT_EQ(std::vector<double>(buy->drhodc.begin(), buy->drhodc.end()), (std::vector<double>{0.1, 0.2, 0.3}));
  EXPECT_EQ(std::vector<double>(buy->crhoref.begin(), buy->crhoref.end()), (std::vector<double>{2.0, 3.0, 1.0}));
  EXPECT_EQ(buy->cmodelname[2], "C               ");
}

struct BuyErrorCase {
  const char* name;
  std::string text;
  std::vector<std::string> errors;
};

class BuyInputErrors : public BuyInput, public ::testing::WithParamInterface<BuyErrorCase> {};

TEST_P(BuyInputErrors, EndTheRunNamingTheFile) {
  const BuyErrorCase& c = GetParam();
  EXPECT_EQ(stop_status([&] { make(c.text); }), 2);
  EXPECT_EQ(errors(), c.errors);
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.buy")});
}

const char* const kIrhospec =
    ") DETECTED IN BUY PACKAGE. IRHOSPEC MUST BE > 0 AND < NRHOSPECIES, AND DUPLICATE VALUES ARE NOT ALLOWED.";

INSTANTIATE_TEST_SUITE_P(
    Cases, BuyInputErrors,
    ::testing::Values(
        BuyErrorCase{"zero_species", buy_file("", "  NRHOSPECIES 0\n", ""), {"NRHOSPECIES MUST BE GREATER THAN ONE."}},
        BuyErrorCase{
            "negative_species", buy_file("", "  NRHOSPECIES -2\n", ""), {"NRHOSPECIES MUST BE GREATER THAN ONE."}},
        BuyErrorCase{"dimensions_without_species", buy_file("", "", ""), {"NRHOSPECIES MUST BE GREATER THAN ONE."}},
        BuyErrorCase{"no_dimensions", "BEGIN OPTIONS\nEND OPTIONS\n", {"REQUIRED BUY DIMENSIONS BLOCK NOT FOUND."}},
        BuyErrorCase{"unknown_option",
                     buy_file("  SAVE_FLOWS\n", "  NRHOSPECIES 1\n", ""),
                     {"    ****ERROR. UNKNOWN BUY OPTION: SAVE_FLOWS",
                      "KEYWORDS OF THE OPTIONS BLOCK: HHFORMULATION_RHS, DENSEREF, DENSITY."}},
        BuyErrorCase{"developer_option",
                     buy_file("  DEV_EFH_FORMULATION\n", "  NRHOSPECIES 1\n", ""),
                     {"Invalid keyword 'DEV_EFH_FORMULATION' detected in block 'OPTIONS'.",
                      "KEYWORDS OF THE OPTIONS BLOCK: HHFORMULATION_RHS, DENSEREF, DENSITY."}},
        BuyErrorCase{"zero_reference_density",
                     buy_file("  DENSEREF 0.0\n", "  NRHOSPECIES 1\n", ""),
                     {"    DENSEREF MUST BE GREATER THAN ZERO."}},
        BuyErrorCase{"unknown_dimension",
                     buy_file("", "  NSPECIES 1\n", ""),
                     {"    UNKNOWN BUY DIMENSION: NSPECIES", "KEYWORDS OF THE DIMENSIONS BLOCK: NRHOSPECIES."}},
        BuyErrorCase{"density_without_fileout",
                     buy_file("  DENSITY PRINT\n", "  NRHOSPECIES 1\n", "  1 0.7 0.0 tran salt\n"),
                     {"OPTIONAL DENSITY KEYWORD MUST BE FOLLOWED BY FILEOUT"}},
        BuyErrorCase{"repeated_species",
                     buy_file("", "  NRHOSPECIES 2\n", "  1 0.7 0.0 a x\n  1 0.7 0.0 b y\n  2 0.1 0.0 c z\n"),
                     {std::string("INVALID VALUE FOR IRHOSPEC (1") + kIrhospec}},
        BuyErrorCase{"species_out_of_range",
                     buy_file("", "  NRHOSPECIES 2\n", "  0 0.7 0.0 a x\n  3 0.7 0.0 b y\n"),
                     {std::string("INVALID VALUE FOR IRHOSPEC (0") + kIrhospec,
                      std::string("INVALID VALUE FOR IRHOSPEC (3") + kIrhospec}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuyInput, RepeatedSpeciesStopsOnlyAfterTheBlock) {
  EXPECT_EQ(stop_status([&] {
              make(buy_file("", "  NRHOSPECIES 2\n", "  1 0.7 0.0 a x\n  1 0.5 0.0 b y\n  2 0.1 0.0 c z\n"));
            }),
            2);
  // The rows after the repeated one were read; the repeated row stored nothing.
  EXPECT_EQ(buy->drhodc(1), 0.7);
  EXPECT_EQ(buy->drhodc(2), 0.1);
  EXPECT_FALSE(listing_from(" END OF BUY PACKAGEDATA").empty());
}

TEST_F(BuyInput, CellDensityFollowsTheLinkedConcentrations) {
  make(kOneSpecies);
  std::vector<double> c = {35.0, 0.0, 10.0};
  std::vector<int> icb = {1, 1, 1};
  const Array1<double> conc(c.data(), 3);
  const Array1<int> icbund(icb.data(), 3);
  buy->buy_set_concentration_pointer("TRAN", conc, icbund);
  EXPECT_EQ(*buy->iconcset, 1);
  buy->buy_ar(nullptr, ibound);
  buy->buy_rp();
  buy->buy_ad();
  EXPECT_DOUBLE_EQ(buy->dense(1), 1024.5);
  EXPECT_DOUBLE_EQ(buy->dense(2), 1000.0);
  EXPECT_DOUBLE_EQ(buy->dense(3), 1007.0);
  // The links are views: the next advance sees the transport model's new concentrations.
  c[1] = 20.0;
  buy->buy_ad();
  EXPECT_DOUBLE_EQ(buy->dense(2), 1014.0);
  EXPECT_EQ(buy_density(1000.0, {}, {}, {}), 1000.0);
}

TEST_F(BuyInput, InactiveTransportCellDropsOnlyThatSpecies) {
  make(buy_file("", "  NRHOSPECIES 2\n", "  1 0.7 0.0 salt none\n  2 0.2 5.0 heat none\n"));
  std::vector<double> c1 = {10.0, 10.0, 10.0}, c2 = {25.0, 25.0, 25.0};
  std::vector<int> ib1 = {1, 0, 1}, ib2 = {1, 1, 0};
  const Array1<double> conc1(c1.data(), 3), conc2(c2.data(), 3);
  const Array1<int> icb1(ib1.data(), 3), icb2(ib2.data(), 3);
  buy->buy_set_concentration_pointer("SALT", conc1, icb1);
  buy->buy_set_concentration_pointer("HEAT", conc2, icb2);
  buy->buy_ar(nullptr, ibound);
  buy->buy_ad();
  EXPECT_DOUBLE_EQ(buy->dense(1), 1000.0 + 7.0 + 4.0);
  // Cell 2: the first species' cell is inactive, the second species keeps its concentration.
  EXPECT_DOUBLE_EQ(buy->dense(2), 1000.0 + 0.0 + 4.0);
  // Cell 3: the second species enters with concentration 0, the first keeps its own.
  EXPECT_DOUBLE_EQ(buy->dense(3), 1000.0 + 7.0 - 1.0);
}

TEST_F(BuyInput, SpeciesWithoutConcentrationStopsTheFirstStep) {
  make(buy_file("", "  NRHOSPECIES 2\n", "  1 0.7 0.0 tran a\n  2 0.7 0.0 tran b\n"));
  std::vector<double> c = {35.0, 0.0, 10.0};
  std::vector<int> icb = {1, 1, 1};
  buy->buy_set_concentration_pointer("TRAN", Array1<double>(c.data(), 3), Array1<int>(icb.data(), 3));
  buy->buy_ar(nullptr, ibound);
  // Only the first step of the first period checks.
  *tdis().KSTP = 2;
  buy->buy_rp();
  EXPECT_TRUE(errors().empty());
  *tdis().KSTP = 1;
  EXPECT_EQ(stop_status([&] { buy->buy_rp(); }), 2);
  // Two species of one model: only the first is linked.
  EXPECT_EQ(errors(), std::vector<std::string>{
                          "BUOYANCY PACKAGE DOES NOT HAVE HAVE A CONCENTRATION SET FOR SPECIES 2. ONE OR MORE MODEL "
                          "NAMES MAY BE SPECIFIED INCORRECTLY IN THE PACKAGEDATA BLOCK OR A GWF-GWT EXCHANGE MAY "
                          "NEED TO BE ACTIVATED."});
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.buy")});
}

TEST_F(BuyInput, DeallocationReleasesTheStorage) {
  make(kOneSpecies);
  buy->buy_da();
  EXPECT_EQ(buy->dense.data(), nullptr);
  EXPECT_EQ(buy->ctemp.data(), nullptr);
  EXPECT_EQ(buy->denseref, nullptr);
  EXPECT_EQ(buy->inunit, nullptr);
  EXPECT_TRUE(buy->modelconc.empty());
  buy.reset();
}

TEST_F(BuyInput, ElevationsAreTheMiddleOfTheCellsWithoutSaturation) {
  make(kOneSpecies);
  buy->buy_ar(nullptr, ibound);
  for (double z : buy->elev) EXPECT_EQ(z, 5.0);
}

// ---- connection terms --------------------------------------------------------------------------

class BuyConnections : public test::NpfFixture {
 protected:
  void TearDown() override {
    if (buy) buy->buy_da();
    NpfFixture::TearDown();
  }
  // A grid, the node-property flow (K 2) and the package with the given options.
  void build(int nlay, int ncol, const std::vector<double>& botm, const std::string& strt, int icelltype = 0,
             const std::string& options = "") {
    register_model();
    tdis_allocate_scalars();
    *tdis().NPER = *tdis().KPER = *tdis().KSTP = 1;
    make_grid(nlay, 1, ncol, 10.0, 10.0, botm, 10.0);
    setup(test::npf_griddata(icelltype, 2.0), strt);
    buy_cr(buy, "GWF", open_input("model.buy", buy_file(options, "  NRHOSPECIES 1\n", "  1 0.7 0.0 tran salt\n")), LST);
    buy->buy_df(*dis);
    buy->buy_ar(npf.get(), ibound);
  }
  double csat(int n, int m) { return npf->condsat(con().jas(pos(n, m))); }
  // Flows of node-property flow and buoyancy at heads h.
  std::vector<double> all_flows(const Array1<double>& h) {
    auto f = flows(h);
    buy->buy_cq(h, Array1<double>(f.data(), nja()));
    return f;
  }
  double at(const std::vector<double>& f, int n, int m) { return f[static_cast<std::size_t>(pos(n, m) - 1)]; }
  // The filled row n times the heads minus its right-hand side: the net inflow the row holds.
  double row_residual(int n, const Array1<double>& h) {
    double s = -rhs(n);
    for (int p = con().ia(n); p < con().ia(n + 1); ++p) s += amat(p) * h(con().ja(p));
    return s;
  }
  std::unique_ptr<GwfBuyType> buy;
};

TEST_F(BuyConnections, UniformDensityScalesTheHorizontalFlow) {
  build(1, 3, {0.0}, "5.0");
  for (double& d : buy->dense) d = 1025.0;
  x(1) = 9.0;
  x(2) = 7.5;
  x(3) = 4.0;
  const auto f = all_flows(x);
  EXPECT_NEAR(at(f, 1, 2), csat(1, 2) * 1.025 * (7.5 - 9.0), 1e-12);
  EXPECT_NEAR(at(f, 3, 2), csat(2, 3) * 1.025 * (7.5 - 4.0), 1e-12);
  EXPECT_EQ(at(f, 2, 1), -at(f, 1, 2));
}

TEST_F(BuyConnections, DenserUpperCellPushesWaterIntoTheLowerOne) {
  // Two cells of one column: 10..5 over 5..0, both at head 12 (confined).
  build(2, 1, {5.0, 0.0}, "12.0");
  buy->dense(1) = 1025.0;
  buy->buy_cf(1);
  const double c = csat(2, 1);
  // zavg = (7.5 + 2.5) / 2; d = (1025 - 1000) / 1000.
  const double want = c * 0.025 * (12.0 - 5.0);
  const auto f = all_flows(x);
  EXPECT_NEAR(at(f, 2, 1), want, 1e-12);
  EXPECT_NEAR(at(f, 1, 2), -want, 1e-12);
  // The filled rows hold the same flows.
  fill(x);
  buy->buy_fc(1, nja(), amat, idxglo, rhs, x);
  EXPECT_NEAR(row_residual(2, x), want, 1e-10);
  EXPECT_NEAR(row_residual(1, x), -want, 1e-10);
  // The default terms are unsymmetric.
  EXPECT_NE(amat(pos(1, 2)), amat(pos(2, 1)));
}

TEST_F(BuyConnections, RightHandSideFormulationIsSymmetricAndReachesTheSameHeads) {
  // A vertical slice of two layers and four columns between fixed heads 9 and 6 at both ends,
  // water of density 1000 above and 1030 below.
  build(2, 4, {5.0, 0.0}, "8.0");
  for (int n : {1, 5}) {
    ibound(n) = -1;
    x(n) = 9.0;
  }
  for (int n : {4, 8}) {
    ibound(n) = -1;
    x(n) = 6.0;
  }
  for (int n = 5; n <= 8; ++n) buy->dense(n) = 1030.0;
  const std::vector<double> start(x.begin(), x.end());
  std::vector<std::vector<double>> heads;
  for (int iform : {2, 1}) {
    *buy->iform = iform;
    std::copy(start.begin(), start.end(), x.begin());
    for (int kiter = 1; kiter <= 200; ++kiter) {
      const std::vector<double> before(x.begin(), x.end());
      buy->buy_cf(kiter);
      fill(x);
      buy->buy_fc(kiter, nja(), amat, idxglo, rhs, x);
      if (iform == 1) {
        for (int n = 1; n <= nodes(); ++n)
          for (int p = con().ia(n) + 1; p < con().ia(n + 1); ++p)
            ASSERT_EQ(amat(p), amat(con().isym(p))) << n << " " << con().ja(p);
      }
      solve();
      double change = 0.0;
      for (int n = 1; n <= nodes(); ++n) change = std::max(change, std::fabs(x(n) - before[n - 1]));
      if (change < 1e-13) break;
    }
    heads.emplace_back(x.begin(), x.end());
  }
  for (std::size_t i = 0; i < heads[0].size(); ++i) EXPECT_NEAR(heads[1][i], heads[0][i], 1e-10) << i;
  // The density drives a circulation: the layers' heads differ.
  EXPECT_GT(std::fabs(heads[0][1] - heads[0][5]), 1e-3);
}

TEST_F(BuyConnections, FullTensorFormulationIsRefused) {
  build(1, 3, {0.0}, "5.0");
  *npf->ixt3d = 1;
  EXPECT_EQ(stop_status([&] { buy->buy_ar(npf.get(), ibound); }), 2);
  EXPECT_EQ(errors(),
            std::vector<std::string>{"Error in model GWF.  The XT3D option cannot be used with the BUY Package."});
  *npf->ixt3d = 0;
}

TEST_F(BuyConnections, ElevationsFollowTheWaterTable) {
  build(1, 3, {0.0}, "5.0", 1);
  x(1) = 4.0;
  npf->npf_cf(1, nodes(), x);
  buy->buy_cf(1);
  EXPECT_DOUBLE_EQ(buy->elev(1), 2.0);
  EXPECT_DOUBLE_EQ(buy->elev(2), 2.5);
}

// A barrier on convertible cells keeps the density terms of its connection: every row of the
// flows balances.
TEST_F(BuyConnections, BarrierInAStratifiedModelKeepsTheBudgetClosed) {
  build(2, 4, {5.0, 0.0}, "8.0", 1);
  for (int n : {1, 5}) {
    ibound(n) = -1;
    x(n) = 9.0;
  }
  for (int n : {4, 8}) {
    ibound(n) = -1;
    x(n) = 6.0;
  }
  for (int n = 5; n <= 8; ++n) buy->dense(n) = 1030.0;
  // Denser water beyond the barrier in the upper layer too.
  buy->dense(3) = buy->dense(4) = 1015.0;
  std::unique_ptr<GwfHfbType> hfb;
  hfb_cr(hfb, "GWF",
         open_input("model.hfb",
                    "BEGIN DIMENSIONS\n  MAXHFB 2\nEND DIMENSIONS\nBEGIN PERIOD 1\n"
                    "  1 1 2  1 1 3  0.05\n  2 1 2  2 1 3  0.05\nEND PERIOD\n"),
         LST);
  hfb->hfb_ar(ibound, nullptr, *dis, npf.get());
  hfb->hfb_rp();
  for (int kiter = 1; kiter <= 200; ++kiter) {
    const std::vector<double> before(x.begin(), x.end());
    npf->npf_cf(kiter, nodes(), x);
    buy->buy_cf(kiter);
    fill(x);
    buy->buy_fc(kiter, nja(), amat, idxglo, rhs, x);
    hfb->hfb_fc(kiter, nja(), amat, idxglo, rhs, x);
    solve();
    double change = 0.0;
    for (int n = 1; n <= nodes(); ++n) change = std::max(change, std::fabs(x(n) - before[n - 1]));
    if (change < 1e-13) break;
  }
  auto f = all_flows(x);
  hfb->hfb_cq(x, Array1<double>(f.data(), nja()));
  double scale = 0.0;
  for (double q : f) scale = std::max(scale, std::fabs(q));
  ASSERT_GT(scale, 0.0);
  for (int n = 1; n <= nodes(); ++n) {
    if (ibound(n) <= 0) continue;
    double sum = 0.0;
    for (int p = con().ia(n) + 1; p < con().ia(n + 1); ++p) sum += f[static_cast<std::size_t>(p - 1)];
    EXPECT_LT(std::fabs(sum), 1e-8 * scale) << n;
  }
  hfb->hfb_da();
}

// A package of file type "MAW" that takes its density terms through the interface (read as a
// general-head list).
class DensityUser : public GhbType, public BuyDensityTermsUser {
 public:
  void buy_density_activate() override {
    ++activations;
    terms_.assign(static_cast<std::size_t>(3 * *maxbound), 0.0);
    terms.reset(terms_.data(), 3, *maxbound);
  }
  Array2<double>& buy_density_terms() override { return terms; }
  int activations = 0;
  Array2<double> terms;

 private:
  std::vector<double> terms_;
};

void density_user_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout,
                     std::string_view namemodel, std::string_view pakname) {
  bnd_make<DensityUser>(packobj, id, ibcnum, inunit, iout, namemodel, pakname, "MAW", 2, 2);
}

void plain_maw_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout,
                  std::string_view namemodel, std::string_view pakname) {
  bnd_make<GhbType>(packobj, id, ibcnum, inunit, iout, namemodel, pakname, "MAW", 2, 2);
}

// ---- boundary packages -------------------------------------------------------------------------

// One row of cells 10 x 20, top 10, bottom 0 (confined), with the package on the fixture's grid.
class BuyBoundaries : public test::BndFixture {
 protected:
  void TearDown() override {
    if (buy) buy->buy_da();
    BndFixture::TearDown();
  }
  void build(const std::string& buy_options = "", const std::string& species = "  1 0.7 0.0 tran salt\n",
             int nspecies = 1) {
    grid(3, 1, 0);
    buy_cr(buy, "GWF",
           open_input("model.buy", buy_file(buy_options, "  NRHOSPECIES " + std::to_string(nspecies) + "\n", species)),
           LST);
    buy->buy_df(*dis);
    buy->buy_ar(nullptr, ibound());
  }
  // The package's rates after its coefficients and the density correction at the heads x.
  std::vector<double> corrected_rates() {
    pkg->bnd_cf(false);
    buy->buy_cf_bnd(*pkg, x());
    pkg->bnd_cq(x(), flowja());
    return rates();
  }
  void package(test::BndCreator cr, const std::string& aux, int nbound, const std::string& rows) {
    std::string opts = aux.empty() ? "" : test::bnd_opts("  AUXILIARY " + aux + "\n");
    make(cr, opts + test::bnd_dims(nbound) + test::bnd_period(1, rows));
    period(1);
    step(1.0);
  }
  std::unique_ptr<GwfBuyType> buy;
};

TEST_F(BuyBoundaries, GeneralHeadWithADensityColumn) {
  build();
  // rho_b 1025, cell 1000, C 1, both heads 10, both elevations 5: 1 * 0.025 * (10 - 5).
  package(ghb_cr, "DENSITY", 1, "  1 1 1  10.0  1.0  1025.0\n");
  x_[0] = 10.0;
  EXPECT_NEAR(corrected_rates()[0], 0.125, 1e-14);
}

TEST_F(BuyBoundaries, GeneralHeadTermsFollowTheConnectionFormula) {
  build();
  package(ghb_cr, "DENSITY ELEVATION", 2, "  1 1 1  12.0  2.0  1010.0  8.0\n  1 1 2  12.0  2.0  1010.0  8.0\n");
  buy->dense(1) = 1020.0;
  x_[0] = 7.0;
  x_[1] = 7.0;
  const auto q = corrected_rates();
  // C [((rho_n + rho_b) / (2 rho0)) (hb - hn) + d ((hb + hn) / 2 - (zb + zn) / 2)].
  EXPECT_NEAR(q[0], 2.0 * (1.015 * 5.0 - 0.010 * (9.5 - 6.5)), 1e-12);
  EXPECT_NEAR(q[1], 2.0 * (1.005 * 5.0 + 0.010 * (9.5 - 6.5)), 1e-12);
  for (int iform : {1, 2}) {
    const BuyGhbTerms t = buy_ghb_coefficients(1000.0, 1010.0, 1020.0, 8.0, 5.0, 12.0, 7.0, 2.0, iform);
    EXPECT_NEAR((-2.0 + t.hcofterm) * 7.0 - (-2.0 * 12.0 - t.rhsterm), q[0], 1e-12) << iform;
  }
}

TEST_F(BuyBoundaries, DensityColumnWinsOverSpeciesColumnsAndNeitherMeansReferenceWater) {
  build("", "  1 0.7 0.0 tran salt\n");
  package(ghb_cr, "SALT DENSITY", 2, "  1 1 1  10.0  1.0  35.0 1050.0\n  1 1 2  10.0  1.0  35.0 1050.0\n");
  x_[0] = x_[1] = 10.0;
  EXPECT_NEAR(corrected_rates()[0], 0.05 * 5.0, 1e-12);
}

TEST_F(BuyBoundaries, SpeciesColumnsGiveTheEntryDensity) {
  build("", "  1 0.7 0.0 tran salt\n");
  package(ghb_cr, "SALT", 1, "  1 1 1  10.0  1.0  35.0\n");
  x_[0] = 10.0;
  EXPECT_NEAR(corrected_rates()[0], 0.0245 * 5.0, 1e-12);
}

TEST_F(BuyBoundaries, SpeciesColumnsCountOnlyWhenEverySpeciesHasOne) {
  build("", "  1 0.7 0.0 tran salt\n  2 0.5 0.0 heat warm\n", 2);
  package(ghb_cr, "SALT", 1, "  1 1 1  10.0  1.0  35.0\n");
  x_[0] = 10.0;
  EXPECT_NEAR(corrected_rates()[0], 0.0, 1e-14);
}

TEST_F(BuyBoundaries, ConstantHeadAndInactiveCellsGetNoCorrection) {
  build();
  package(ghb_cr, "DENSITY", 2, "  1 1 1  10.0  1.0  1025.0\n  1 1 2  10.0  1.0  1025.0\n");
  x_[0] = x_[1] = 10.0;
  ibound_[0] = -1;
  ibound_[1] = 0;
  pkg->bnd_cf(false);
  const std::vector<double> hcof(pkg->hcof.begin(), pkg->hcof.end()), rhs(pkg->rhs.begin(), pkg->rhs.end());
  buy->buy_cf_bnd(*pkg, x());
  EXPECT_EQ(std::vector<double>(pkg->hcof.begin(), pkg->hcof.end()), hcof);
  EXPECT_EQ(std::vector<double>(pkg->rhs.begin(), pkg->rhs.end()), rhs);
}

TEST_F(BuyBoundaries, RiverBelowItsBottomChangesOnlyTheRightHandSide) {
  build();
  package(riv_cr, "DENSITY", 2, "  1 1 1  8.0  2.0  6.0  1025.0\n  1 1 2  8.0  2.0  6.0  1025.0\n");
  x_[0] = 6.0;  // at the bottom
  x_[1] = 7.0;  // above it
  pkg->bnd_cf(false);
  const std::vector<double> hcof(pkg->hcof.begin(), pkg->hcof.end()), rhs(pkg->rhs.begin(), pkg->rhs.end());
  buy->buy_cf_bnd(*pkg, x());
  EXPECT_EQ(pkg->hcof(1), hcof[0]);
  EXPECT_NEAR(pkg->rhs(1), rhs[0] - 0.025 * 2.0 * (8.0 - 6.0), 1e-14);
  const BuyGhbTerms t = buy_ghb_coefficients(1000.0, 1025.0, 1000.0, 5.0, 5.0, 8.0, 7.0, 2.0, 2);
  EXPECT_NEAR(pkg->hcof(2), hcof[1] + t.hcofterm, 1e-14);
  EXPECT_NEAR(pkg->rhs(2), rhs[1] - t.rhsterm, 1e-14);
}

TEST_F(BuyBoundaries, DrainAboveItsElevationTakesTheCellDensity) {
  build();
  package(drn_cr, "DENSITY", 2, "  1 1 1  6.0  2.0  1200.0\n  1 1 2  6.0  2.0  1200.0\n");
  buy->dense(1) = buy->dense(2) = 1020.0;
  x_[0] = 8.0;
  x_[1] = 6.0;
  const auto q = corrected_rates();
  EXPECT_NEAR(q[0], -2.0 * 1.02 * (8.0 - 6.0), 1e-12);
  EXPECT_EQ(q[1], 0.0);
}

TEST_F(BuyBoundaries, AdvancedPackageReceivesItsDensityTable) {
  build();
  package(density_user_cr, "DENSITY", 3, "  1 1 1  10.0  1.0  1025.0\n  1 1 2  10.0  1.0  1010.0\n");
  auto& user = dynamic_cast<DensityUser&>(*pkg);
  buy->buy_ar_bnd(*pkg, x());
  EXPECT_EQ(user.activations, 1);
  buy->dense(2) = 1020.0;
  pkg->bnd_cf(false);
  const std::vector<double> hcof(pkg->hcof.begin(), pkg->hcof.end()), rhs(pkg->rhs.begin(), pkg->rhs.end());
  buy->buy_cf_bnd(*pkg, x());
  EXPECT_EQ(std::vector<double>(user.terms.data(), user.terms.data() + 9),
            (std::vector<double>{1.025, 1.0, 5.0, 1.01, 1.02, 5.0, 0.0, 0.0, 0.0}));
  // Its own terms are left to the package.
  EXPECT_EQ(std::vector<double>(pkg->hcof.begin(), pkg->hcof.end()), hcof);
  EXPECT_EQ(std::vector<double>(pkg->rhs.begin(), pkg->rhs.end()), rhs);
}

TEST_F(BuyBoundaries, PackageOfThatTypeWithoutTheInterfaceIsLeftAlone) {
  build();
  package(plain_maw_cr, "DENSITY", 1, "  1 1 1  10.0  1.0  1025.0\n");
  buy->buy_ar_bnd(*pkg, x());
  x_[0] = 10.0;
  EXPECT_EQ(corrected_rates()[0], 0.0);
}

TEST_F(BuyBoundaries, WellsAreLeftAlone) {
  build();
  package(wel_cr, "DENSITY", 1, "  1 1 1  -3.0  1200.0\n");
  buy->dense(1) = 1020.0;
  EXPECT_EQ(corrected_rates()[0], -3.0);
}

}  // namespace
}  // namespace qv
