// Whole transport runs: decay and sorption of one cell against their analytic forms, an initial
// pulse carried by a uniform flow field, a transport model linked to a transient flow model,
// and the transport output (budget tables, concentration and budget files).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "boundary/bnd.hpp"
#include "discretization/dis_base.hpp"
#include "model/gwf.hpp"
#include "simulation/lists.hpp"
#include "solution/numerical_solution.hpp"
#include "transport/gwt.hpp"
#include "transport/gwt_fmi.hpp"
#include "transport/gwt_mst.hpp"
#include "transport/transport_fixture.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"

namespace qv::gwt_test {
namespace {

using test::near;

// ---- one cell: decay and sorption ---------------------------------------------------------

struct CellCase {
  const char* name;
  std::string mst;
  double k;                       // the analytic rate constant of c(t) = c0 exp(-k t)
  std::vector<std::string> rows;  // budget rows the model must report
};

class GwtCellDecay : public TransportCase, public ::testing::WithParamInterface<CellCase> {};

// In a cell without flow, (theta + rhob Kd) dc/dt = -(lambda theta + lambda_s rhob Kd) c: each
// implicit step multiplies c by 1 / (1 + k dt), which tends to exp(-k t) as dt shrinks.
TEST_P(GwtCellDecay, FollowsTheImplicitAndTheAnalyticDecay) {
  const CellCase& c = GetParam();
  const Row row{1, 2.0, 3.0, 5.0, 1.0};  // volume 24
  const int nstp = 200;
  const double perlen = 10.0, dt = perlen / nstp, c0 = 2.0;
  write_transport_alone(row, grid_array("STRT", {c0}), c.mst, "",
                        {fmt_g0(perlen) + " " + std::to_string(nstp) + " 1.0"});
  std::vector<double> conc;
  const auto r = run_stepwise({}, [&](GwtModelType& m) { conc.push_back(m.x(1)); });
  ASSERT_EQ(r.status, 0) << r.screen;
  ASSERT_EQ(conc.size(), static_cast<std::size_t>(nstp));
  for (int k = 1; k <= nstp; k += 37) {
    EXPECT_TRUE(near(c0 / std::pow(1.0 + c.k * dt, k), conc[static_cast<std::size_t>(k - 1)], 1e-12, 1e-10)) << k;
  }
  EXPECT_TRUE(near(c0 * std::exp(-c.k * perlen), conc.back(), 0.0, 0.01));
  EXPECT_EQ(state.rows, c.rows);
  EXPECT_EQ(state.iasym, 0);  // no advection: symmetric rows
  // Whatever left the water and the solid decayed: the budget closes over the whole period.
  double net = 0.0;
  for (const auto& name : c.rows) net += state.cumulative(name);
  EXPECT_TRUE(near(0.0, net, 1e-10, 0.0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GwtCellDecay,
    ::testing::Values(
        CellCase{"first_order",
                 "BEGIN OPTIONS\n  FIRST_ORDER_DECAY\nEND OPTIONS\nBEGIN GRIDDATA\n" + grid_array("POROSITY", {0.25}) +
                     grid_array("DECAY", {0.1}) + "END GRIDDATA\n",
                 0.1,
                 {"STORAGE-AQUEOUS", "DECAY-AQUEOUS"}},
        CellCase{"linear_sorption_and_decay_of_both_phases",
                 "BEGIN OPTIONS\n  SORPTION linear\n  FIRST_ORDER_DECAY\nEND OPTIONS\nBEGIN GRIDDATA\n" +
                     grid_array("POROSITY", {0.3}) + grid_array("BULK_DENSITY", {1.6}) + grid_array("DISTCOEF", {0.5}) +
                     grid_array("DECAY", {0.2}) + grid_array("DECAY_SORBED", {0.05}) + "END GRIDDATA\n",
                 (0.2 * 0.3 + 0.05 * 1.6 * 0.5) / (0.3 + 1.6 * 0.5),
                 {"STORAGE-AQUEOUS", "DECAY-AQUEOUS", "STORAGE-SORBED", "DECAY-SORBED"}},
        CellCase{"sorption_slows_decay_of_the_water_only",
                 "BEGIN OPTIONS\n  SORBTION\n  FIRST_ORDER_DECAY\nEND OPTIONS\nBEGIN GRIDDATA\n" +
                     grid_array("POROSITY", {0.3}) + grid_array("BULK_DENSITY", {1.6}) + grid_array("DISTCOEF", {0.5}) +
                     grid_array("DECAY", {0.2}) + grid_array("DECAY_SORBED", {0.0}) + "END GRIDDATA\n",
                 (0.2 * 0.3) / (0.3 + 1.6 * 0.5),
                 {"STORAGE-AQUEOUS", "DECAY-AQUEOUS", "STORAGE-SORBED", "DECAY-SORBED"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransportCase, ZeroOrderDecayStopsAtZero) {
  // 0.1 per unit time removes c0 = 1 in 10 time units and never drives the cell below zero.
  write_transport_alone(Row{}, grid_array("STRT", {1.0}),
                        "BEGIN OPTIONS\n  ZERO_ORDER_DECAY\nEND OPTIONS\nBEGIN GRIDDATA\n" +
                            grid_array("POROSITY", {0.2}) + grid_array("DECAY", {0.1}) + "END GRIDDATA\n",
                        "", {"15.0 15 1.0"});
  std::vector<double> conc;
  const auto r = run_stepwise({}, [&](GwtModelType& m) { conc.push_back(m.x(1)); });
  ASSERT_EQ(r.status, 0) << r.screen;
  ASSERT_EQ(conc.size(), 15u);
  for (int k = 1; k <= 15; ++k)
    EXPECT_TRUE(near(std::max(1.0 - 0.1 * k, 0.0), conc[static_cast<std::size_t>(k - 1)], 1e-10, 0.0)) << k;
  // The mass decayed is the mass that was there: 0.2 * 1 * 1.
  EXPECT_TRUE(near(-0.2, state.cumulative("DECAY-AQUEOUS"), 1e-10, 0.0));
  EXPECT_TRUE(near(0.2, state.cumulative("STORAGE-AQUEOUS"), 1e-10, 0.0));
}

TEST_F(TransportCase, MassFedFromOutsideAccumulatesInItsCell) {
  // Two cells without flow; a caller outside the simulation feeds 0.3 per unit time into cell 2.
  write_transport_alone(Row{2, 1.0, 1.0, 2.0, 0.0}, grid_array("STRT", {1.0}),
                        "BEGIN GRIDDATA\n" + grid_array("POROSITY", {0.25}) + "END GRIDDATA\n", "  API6 tran.api\n",
                        {"4.0 4 1.0"});
  dir.write("tran.api", "BEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\n");
  const auto r = run_stepwise([](GwtModelType& m) {
    ASSERT_EQ(m.packages.size(), 1u);
    BndType& api = *m.packages[0];
    *api.nbound = 1;
    api.nodelist(1) = 2;
    api.hcof(1) = 0.0;
    api.rhs(1) = -0.3;
  });
  ASSERT_EQ(r.status, 0) << r.screen;
  // theta V = 0.5 per cell: cell 2 gains 0.3 * 4 / 0.5.
  EXPECT_TRUE(near(1.0, state.conc[0], 1e-10, 0.0));
  EXPECT_TRUE(near(1.0 + 0.3 * 4.0 / 0.5, state.conc[1], 1e-10, 0.0));
  ASSERT_EQ(state.rows.size(), 2u);
  EXPECT_EQ(state.rows[0], "STORAGE-AQUEOUS");
  EXPECT_TRUE(near(1.2, state.cumulative(state.rows[1]), 1e-10, 0.0));
  EXPECT_TRUE(near(-1.2, state.cumulative("STORAGE-AQUEOUS"), 1e-10, 0.0));
}

// ---- a pulse in a uniform flow field --------------------------------------------------------

struct PulseCase {
  const char* name;
  const char* scheme;
  bool monotone;  // no concentration below zero
};

class GwtPulse : public TransportCase, public ::testing::WithParamInterface<PulseCase> {
 protected:
  static constexpr double kQ = 0.25, kTheta = 0.25;  // pore velocity 1 cell per unit time

  // Water enters the first cell and leaves the last one; the correction of the flow residual
  // carries the solute in and out there, at the cells' own concentrations.
  static void uniform_flow(GwtModelType& m) {
    const int ncells = *m.dis->nodes;
    GwtFmiType& fmi = *m.fmi;
    const Array1<int>& ia = m.dis->con->ia;
    const Array1<int>& ja = m.dis->con->ja;
    for (int n = 1; n <= ncells; ++n) {
      double sum = 0.0;
      for (int ipos = ia(n) + 1; ipos < ia(n + 1); ++ipos) {
        fmi.gwfflowja(ipos) = ja(ipos) < n ? kQ : -kQ;
        sum += fmi.gwfflowja(ipos);
      }
      fmi.gwfflowja(ia(n)) = sum;
    }
  }
  // Three cells of concentration 1 from cell `first` on (centred at first + 0.5); the default
  // is far enough from both ends of 200 cells for nothing to reach them in 10 steps.
  void write_case(const std::string& scheme, int nstp, int ncells = 200, int first = 100) {
    std::vector<double> strt(static_cast<std::size_t>(ncells), 0.0);
    for (int i = first; i < first + 3; ++i) strt[static_cast<std::size_t>(i - 1)] = 1.0;
    write_case_from(scheme, nstp, strt);
  }
  void write_case_from(const std::string& scheme, int nstp, const std::vector<double>& strt) {
    const int ncells = static_cast<int>(strt.size());
    write_transport_alone(Row{ncells, 1.0, 1.0, 1.0, 0.0}, grid_array("STRT", strt),
                          "BEGIN GRIDDATA\n" + grid_array("POROSITY", {kTheta}) + "END GRIDDATA\n",
                          "  FMI6 tran.fmi\n  ADV6 tran.adv\n",
                          {std::to_string(nstp) + ".0 " + std::to_string(nstp) + " 1.0"});
    dir.write("tran.fmi", "BEGIN OPTIONS\n  FLOW_IMBALANCE_CORRECTION\nEND OPTIONS\n");
    dir.write("tran.adv", "BEGIN OPTIONS\n  SCHEME " + scheme + "\nEND OPTIONS\n");
  }
  static double mass(const GwtModelType& m) {
    double s = 0.0;
    for (int n = 1; n <= *m.dis->nodes; ++n) s += kTheta * m.x(n);
    return s;
  }
  static double centroid(const GwtModelType& m) {
    double s = 0.0, w = 0.0;
    for (int n = 1; n <= *m.dis->nodes; ++n) {
      s += (n - 0.5) * m.x(n);
      w += m.x(n);
    }
    return s / w;
  }
};

TEST_P(GwtPulse, MovesWithThePoreVelocityAndKeepsItsMass) {
  write_case(GetParam().scheme, 10);
  std::vector<double> masses, centroids;
  double peak = 0.0, lowest = 0.0;
  const auto r = run_stepwise(uniform_flow, [&](GwtModelType& m) {
    masses.push_back(mass(m));
    centroids.push_back(centroid(m));
    for (int n = 1; n <= *m.dis->nodes; ++n) {
      peak = std::max(peak, m.x(n));
      lowest = std::min(lowest, m.x(n));
    }
  });
  ASSERT_EQ(r.status, 0) << r.screen;
  ASSERT_EQ(masses.size(), 10u);
  const double m0 = 3.0 * kTheta;
  for (std::size_t k = 0; k < masses.size(); ++k) {
    EXPECT_TRUE(near(m0, masses[k], 1e-10, 0.0)) << k;  // nothing has reached either end yet
    EXPECT_TRUE(near(100.5 + (k + 1.0), centroids[k], 1e-8, 0.0)) << k;
  }
  if (GetParam().monotone) {
    EXPECT_GT(lowest, -1e-10);
    EXPECT_LT(peak, 1.0 + 1e-10);
  }
  // The mass stored equals the initial mass plus what the correction brought in minus what it
  // took out, and the rows of the model's budget say so.
  EXPECT_TRUE(near(m0 - masses.back(), state.cumulative("STORAGE-AQUEOUS"), 1e-10, 0.0));
  EXPECT_TRUE(near(0.0, state.cumulative("STORAGE-AQUEOUS") + state.cumulative("FLOW-CORRECTION"), 1e-10, 0.0));
  EXPECT_EQ(state.iasym, 1);
}

INSTANTIATE_TEST_SUITE_P(Schemes, GwtPulse,
                         ::testing::Values(PulseCase{"upstream", "UPSTREAM", true},
                                           PulseCase{"central", "CENTRAL", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GwtPulse, LeavesThroughTheLastCellAsTheBudgetSays) {
  write_case("UPSTREAM", 60, 50, 31);
  double m_end = 0.0;
  const auto r = run_stepwise(uniform_flow, [&](GwtModelType& m) { m_end = mass(m); });
  ASSERT_EQ(r.status, 0) << r.screen;
  const double m0 = 3.0 * kTheta;
  // After 60 time units the pulse has passed the outlet 17 cells downstream: most of it has
  // left, and total mass = initial mass - outflow.
  EXPECT_LT(m_end, 0.01 * m0);
  EXPECT_TRUE(near(m_end, m0 + state.cumulative("FLOW-CORRECTION"), 1e-10, 0.0));
  double out = 0.0;
  for (std::size_t i = 0; i < state.rows.size(); ++i)
    if (state.rows[i] == "FLOW-CORRECTION") out = state.cum_out[i];
  EXPECT_TRUE(near(m0 - m_end, out, 1e-10, 0.0));
}

TEST_F(GwtPulse, TvdKeepsThePulseSharperThanUpstreamWithoutUndershoot) {
  auto run_scheme = [&](const std::string& scheme, double& peak, double& lowest, double& m_end) {
    write_case(scheme, 10);
    peak = 0.0;
    lowest = 0.0;
    const auto r = run_stepwise(uniform_flow, [&](GwtModelType& m) { m_end = mass(m); });
    ASSERT_EQ(r.status, 0) << r.screen;
    for (double c : state.conc) {
      peak = std::max(peak, c);
      lowest = std::min(lowest, c);
    }
  };
  double peak_up = 0.0, low_up = 0.0, m_up = 0.0, peak_tvd = 0.0, low_tvd = 0.0, m_tvd = 0.0;
  run_scheme("UPSTREAM", peak_up, low_up, m_up);
  run_scheme("TVD", peak_tvd, low_tvd, m_tvd);
  EXPECT_GT(peak_tvd, peak_up + 0.05);
  EXPECT_GT(low_tvd, -1e-9);
  EXPECT_TRUE(near(3.0 * kTheta, m_tvd, 1e-9, 0.0));
  EXPECT_TRUE(near(m_up, m_tvd, 1e-9, 0.0));
}

// The TVD correction of each step follows that step's flows: a pulse carried east for five steps
// and west for five more ends as a run does that starts from the fifth step's concentrations
// with the flow to the west from the start.
TEST_F(GwtPulse, TvdFollowsAFlowThatTurnsBetweenSteps) {
  const auto reverse = [](GwtModelType& m) {
    for (double& q : m.fmi->gwfflowja) q = -q;
  };
  write_case("TVD", 10);
  std::vector<double> at5, at10;
  int k = 0;
  auto r = run_stepwise(uniform_flow, [&](GwtModelType& m) {
    if (++k == 5) {
      at5.assign(m.x.begin(), m.x.begin() + *m.dis->nodes);
      reverse(m);
    }
  });
  ASSERT_EQ(r.status, 0) << r.screen;
  at10 = state.conc;
  ASSERT_EQ(at5.size(), 200u);
  write_case_from("TVD", 5, at5);
  r = run_stepwise([&](GwtModelType& m) {
    uniform_flow(m);
    reverse(m);
  });
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_TRUE(near(state.conc, at10, 1e-9, 0.0));
  EXPECT_GT(*std::min_element(at10.begin(), at10.end()), -1e-9);
}

// Once a step's rows are kept, the model tells the solution which matrix positions and
// right-hand sides its next fill overwrites: that fill gives the same bits whatever those held
// before, as the fill into fully cleared rows does.
TEST_F(GwtPulse, FillOverwritesEveryPositionItSparesFromTheClearing) {
  write_case("TVD", 4);
  bool before_any_fill = true;
  int checked = 0;
  const auto r = run_stepwise(
      [&](GwtModelType& m) {
        uniform_flow(m);
        int f = 0, c = 0, rf = 0, rc = 0;
        before_any_fill = m.nummodel_fill_overwrites(f, c, rf, rc, false);
      },
      [&](GwtModelType& m) {
        NumericalSolutionType* s = sln_get_from_list(solution_list(), 1);
        ASSERT_NE(s, nullptr);
        const int nja = *s->NJA, neq = *s->NEQ;
        auto fill = [&] {
          m.nummodel_cf(2);
          m.nummodel_fc(2, s->AMAT, nja, 1);
          std::vector<double> v(s->AMAT.begin(), s->AMAT.end());
          v.insert(v.end(), s->RHS.begin(), s->RHS.end());
          return v;
        };
        std::fill(s->AMAT.begin(), s->AMAT.end(), 0.0);
        std::fill(s->RHS.begin(), s->RHS.end(), 0.0);
        const std::vector<double> cleared = fill();
        int f = 0, c = 0, rf = 0, rc = 0;
        ASSERT_TRUE(m.nummodel_fill_overwrites(f, c, rf, rc, false));
        EXPECT_EQ(f, 1);
        EXPECT_EQ(c, nja);
        EXPECT_EQ(rf, 1);
        EXPECT_EQ(rc, neq);
        // What the fill overwrites holds a NaN; the rest is cleared as the solution clears it.
        std::fill(s->AMAT.begin(), s->AMAT.end(), std::nan("1"));
        std::fill(s->RHS.begin(), s->RHS.end(), -std::nan("2"));
        const std::vector<double> spared = fill();
        ASSERT_EQ(spared.size(), cleared.size());
        EXPECT_EQ(std::memcmp(spared.data(), cleared.data(), spared.size() * sizeof(double)), 0);
        ++checked;
      });
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_FALSE(before_any_fill);
  EXPECT_EQ(checked, 4);
}

// ---- linked to a flow model ------------------------------------------------------------------

TEST_F(TransportCase, UniformConcentrationStaysUniformUnderTransientFlowWithStorage) {
  // Heads relax from a slope in a closed confined row: water moves between the cells and in
  // and out of storage, and a uniform concentration has nothing to change it.
  const Row row{10, 10.0, 1.0, 10.0, 0.0};
  std::vector<double> h0;
  for (int i = 0; i < row.ncol; ++i) h0.push_back(20.0 - i);
  write_coupled(row, "  STO6 flow.sto\n", grid_array("STRT", {0.5}),
                "BEGIN GRIDDATA\n" + grid_array("POROSITY", {0.3}) + "END GRIDDATA\n", "  ADV6 tran.adv\n",
                {"5.0 5 1.0"});
  dir.write("flow.ic", "BEGIN GRIDDATA\n" + grid_array("STRT", h0) + "END GRIDDATA\n");
  dir.write("flow.npf", "BEGIN GRIDDATA\n" + grid_array("ICELLTYPE", {0}) + grid_array("K", {5.0}) + "END GRIDDATA\n");
  dir.write("flow.sto", "BEGIN GRIDDATA\n" + grid_array("ICONVERT", {0}) + grid_array("SS", {1e-3}) +
                            grid_array("SY", {0.1}) + "END GRIDDATA\nBEGIN PERIOD 1\n  TRANSIENT\nEND PERIOD\n");
  dir.write("tran.adv", "");
  double largest_flow = 0.0, largest_storage = 0.0;
  bool linked = false;
  const auto r = run_stepwise(
      [&](GwtModelType& m) {
        auto* gwf = dynamic_cast<GwfModelType*>(model_list().list_get_item(1));
        ASSERT_NE(gwf, nullptr);
        // No copies: the interface reads the flow model's own arrays.
        linked = m.fmi->gwfflowja.data() == gwf->flowja.data() && m.fmi->gwfhead.data() == gwf->x.data() &&
                 *m.fmi->igwfstrgss == 1 && *m.fmi->igwfstrgsy == 0 && !*m.fmi->flows_from_file;
      },
      [&](GwtModelType& m) {
        for (int n = 1; n <= 10; ++n) {
          EXPECT_TRUE(near(0.5, m.x(n), 1e-10, 0.0)) << n;
          largest_storage = std::max(largest_storage, std::fabs(m.fmi->gwfstrgss(n)));
          const int ipos = m.dis->con->ia(n) + 1;
          largest_flow = std::max(largest_flow, std::fabs(m.fmi->gwfflowja(ipos)));
        }
      });
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_TRUE(linked);
  EXPECT_GT(largest_flow, 1.0);
  EXPECT_GT(largest_storage, 1e-3);
  EXPECT_TRUE(near(0.0, state.rate("STORAGE-AQUEOUS"), 1e-9, 0.0));
}

TEST_F(TransportCase, FlowModelWithBoundaryPackagesNeedsSourceSinkMixing) {
  const Row row{3};
  write_coupled(row, "  CHD6 flow.chd\n", grid_array("STRT", {0.0}),
                "BEGIN GRIDDATA\n" + grid_array("POROSITY", {0.3}) + "END GRIDDATA\n", "", {"1.0 1 1.0"});
  dir.write("flow.ic", "BEGIN GRIDDATA\n" + grid_array("STRT", {1.0}) + "END GRIDDATA\n");
  dir.write("flow.npf", "BEGIN GRIDDATA\n" + grid_array("ICELLTYPE", {0}) + grid_array("K", {1.0}) + "END GRIDDATA\n");
  dir.write("flow.chd", "BEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 1 1.0\nEND PERIOD\n");
  const auto r = run_stepwise();
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(
      stored("FLOW MODEL HAS BOUNDARY PACKAGES, BUT THERE IS NO SSM PACKAGE.  THE SSM PACKAGE MUST BE ACTIVATED."))
      << r.screen;
}

TEST_F(TransportCase, GridsOfDifferentSizeAreRefused) {
  write_coupled(Row{4}, "", grid_array("STRT", {0.0}),
                "BEGIN GRIDDATA\n" + grid_array("POROSITY", {0.3}) + "END GRIDDATA\n", "", {"1.0 1 1.0"});
  dir.write("tran.dis", dis_file(Row{3}));
  dir.write("flow.ic", "BEGIN GRIDDATA\n" + grid_array("STRT", {1.0}) + "END GRIDDATA\n");
  dir.write("flow.npf", "BEGIN GRIDDATA\n" + grid_array("ICELLTYPE", {0}) + grid_array("K", {1.0}) + "END GRIDDATA\n");
  const auto r = run_stepwise();
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(stored(
      "GWF and GWT Models do not have the same discretization for exchange GWF-GWT_1.  GWF Model has 4 user nodes "
      "and 4 reduced nodes.  GWT Model has 3 user nodes and 3 reduced nodes.  Ensure discretization packages, "
      "including IDOMAIN, are identical."))
      << r.screen;
}

// ---- output ---------------------------------------------------------------------------------

TEST_F(TransportCase, BudgetPrintedAtTheFirstAndLastStepAndFilesSaved) {
  write_transport_alone(Row{2}, grid_array("STRT", {1.0, 3.0}),
                        "BEGIN OPTIONS\n  FIRST_ORDER_DECAY\nEND OPTIONS\nBEGIN GRIDDATA\n" +
                            grid_array("POROSITY", {0.5}) + grid_array("DECAY", {0.5}) + "END GRIDDATA\n",
                        "  OC6 tran.oc\n", {"3.0 3 1.0"});
  write_tran_nam("  SAVE_FLOWS\n", "  OC6 tran.oc\n");
  dir.write("tran.oc",
            "BEGIN OPTIONS\n  CONCENTRATION FILEOUT tran.ucn\n  BUDGET FILEOUT tran.cbc\nEND OPTIONS\n"
            "BEGIN PERIOD 1\n  PRINT BUDGET FIRST\n  SAVE CONCENTRATION ALL\n  SAVE BUDGET ALL\nEND PERIOD\n");
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string lst = read_text("tran.lst");
  for (int k : {1, 3}) {
    EXPECT_NE(lst.find("MASS BUDGET FOR ENTIRE MODEL AT END OF TIME STEP    " + std::to_string(k)), std::string::npos)
        << k;
  }
  EXPECT_EQ(lst.find("MASS BUDGET FOR ENTIRE MODEL AT END OF TIME STEP    2"), std::string::npos);
  EXPECT_NE(lst.find("UBDSV1 SAVING     FLOW-JA-FACE ON UNIT"), std::string::npos);

  const auto conc = read_heads("tran.ucn");
  ASSERT_EQ(conc.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(conc[static_cast<std::size_t>(k)].kstp, k + 1);
    EXPECT_TRUE(near(std::vector<double>{1.0 / std::pow(1.5, k + 1), 3.0 / std::pow(1.5, k + 1)},
                     conc[static_cast<std::size_t>(k)].values, 1e-12, 1e-10));
  }
  const auto bud = read_budget("tran.cbc");
  ASSERT_EQ(bud.size(), 3u);
  for (const auto& step : bud) {
    ASSERT_EQ(step.terms.size(), 2u);
    EXPECT_EQ(step.terms[0].text, "STORAGE-AQUEOUS");
    EXPECT_EQ(step.terms[1].text, "DECAY-AQUEOUS");
    EXPECT_EQ(step.flowja.size(), 4u);  // 2 cells, 1 connection
    EXPECT_TRUE(near(0.0, step.percent_discrepancy(), 1e-8, 0.0));
  }
  // Decay in the second step: 0.5 * theta * V * c = 0.25 * (1 + 3) / 1.5^2.
  EXPECT_TRUE(near(1.0 / 2.25, bud[1].terms[1].out(), 1e-12, 1e-10));
}

TEST_F(TransportCase, WithoutSaveFlowsNothingGoesToTheBudgetFile) {
  write_transport_alone(Row{2}, grid_array("STRT", {1.0}),
                        "BEGIN GRIDDATA\n" + grid_array("POROSITY", {0.5}) + "END GRIDDATA\n", "  OC6 tran.oc\n",
                        {"2.0 2 1.0"});
  dir.write("tran.oc",
            "BEGIN OPTIONS\n  BUDGET FILEOUT tran.cbc\nEND OPTIONS\nBEGIN PERIOD 1\n  SAVE BUDGET ALL\nEND PERIOD\n");
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_TRUE(read_text("tran.cbc").empty());
  // Without an OC6 PERIOD setting for it, the budget is printed at the period's last step.
  const std::string lst = read_text("tran.lst");
  EXPECT_EQ(lst.find("AT END OF TIME STEP    1, STRESS PERIOD   1"), std::string::npos);
  EXPECT_NE(lst.find("MASS BUDGET FOR ENTIRE MODEL AT END OF TIME STEP    2, STRESS PERIOD   1"), std::string::npos);
}

TEST_F(TransportCase, UnknownOutputItemIsRefused) {
  write_transport_alone(Row{1}, grid_array("STRT", {1.0}),
                        "BEGIN GRIDDATA\n" + grid_array("POROSITY", {0.5}) + "END GRIDDATA\n", "  OC6 tran.oc\n",
                        {"1.0 1 1.0"});
  dir.write("tran.oc", "BEGIN OPTIONS\n  HEAD FILEOUT tran.hds\nEND OPTIONS\n");
  const auto r = run();
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.screen.find("UNKNOWN OC OPTION 'HEAD'."), std::string::npos) << r.screen;
  EXPECT_NE(r.screen.find("ERROR OCCURRED WHILE READING FILE 'tran.oc'"), std::string::npos) << r.screen;
}

}  // namespace
}  // namespace qv::gwt_test
