#include "flow/advanced/uzf_cell_group.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "simulation/tdis.hpp"
#include "test_support.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv {
namespace {

using test::near;

constexpr double kThtr = 0.05;
constexpr double kThts = 0.35;

// Water content whose Brooks-Corey flux is q (VKS 1, EPS 4, the contents above).
double theta_of(double q) {
  return kThtr + (kThts - kThtr) * std::pow(q, 0.25);
}
double flux_of(double theta) {
  return std::pow((theta - kThtr) / (kThts - kThtr), 4.0);
}

// One cell's PACKAGEDATA. The default is a land cell whose profile starts at CELTOP 10 above a
// water table at 0: an unsaturated thickness of 10.
struct CellData {
  double area = 1.0;
  double top = 10.5;
  double bottom = -5.0;
  double surfdep = 1.0;
  double vks = 1.0;
  double thti = kThtr;
  int ntrail = 3;
  int landflag = 1;
  int ivertcon = 0;
  double head = 0.0;
};

// One wave: content, depth of its front and speed; the flux follows from the content.
struct Wave {
  double theta;
  double depth;
  double speed;
};

struct Solved {
  double recharge = -1.0;
  double qterm = -1.0;
  double hcofterm = -1.0;
  double deriv = -1.0;
  double watcont = -1.0;
  int ierr = 0;
};

class UzfCellGroupTest : public test::CleanRun {
 protected:
  void SetUp() override {
    CleanRun::SetUp();
    tdis_allocate_scalars();
    *tdis().DELT = 1.0;
    *tdis().ITMUNI = 4;
  }
  void TearDown() override {
    cells.uzc_da();
    work.uzc_da();
    CleanRun::TearDown();
  }

  void make(const std::vector<CellData>& data, int nwav = 40) {
    const int n = static_cast<int>(data.size());
    cells.uzc_init(n, nwav, std::nullopt);
    work.uzc_init(1, nwav, std::nullopt);
    for (int i = 1; i <= n; ++i) {
      const CellData& d = data[static_cast<std::size_t>(i - 1)];
      cells.uzc_set_data(i, d.area, d.top, d.bottom, d.surfdep, d.vks, kThtr, kThts, d.thti, 4.0, d.ntrail, d.landflag,
                         d.ivertcon);
      cells.uzc_set_watab(i, d.head);
      cells.uzc_init_waves(i);
    }
  }
  void make(const CellData& d, int nwav = 40) { make(std::vector<CellData>{d}, nwav); }

  // Replaces cell i's profile (wave 1 first).
  void set_waves(int i, const std::vector<Wave>& waves) {
    cells.nwavst(i) = static_cast<int>(waves.size());
    for (int k = 1; k <= cells.nwavst(i); ++k) {
      const Wave& w = waves[static_cast<std::size_t>(k - 1)];
      cells.uzthst(k, i) = w.theta;
      cells.uzflst(k, i) = flux_of(w.theta);
      cells.uzdpst(k, i) = w.depth;
      cells.uzspst(k, i) = w.speed;
    }
  }

  // The start of a step as the package makes it.
  void feed(int i, double finf, double pet = 0.0, double extdp = 0.0) {
    cells.uzc_zero_surfseep(i);
    cells.uzc_set_finf(i, finf);
    cells.uzc_set_pet_extdp(i, cells.ivertcon(i), pet, extdp);
  }

  Solved solve(int i, double head, bool trial, int ietflag = 0, int issflag = 0, int iseepflag = 0,
               double mover = 0.0) {
    Solved s;
    cells.uzc_solve(work, cells.ivertcon(i), i, s.recharge, ietflag, issflag, iseepflag, head, mover, s.ierr, trial,
                    &s.qterm, &s.hcofterm, &s.deriv, &s.watcont);
    return s;
  }

  // Water above residual in the cell's profile.
  double storage(int i) {
    double d = cells.uzdpst(1, i);
    return cells.uzc_calc_unsat_storage(i, d);
  }

  std::vector<double> wave_state(int i) {
    std::vector<double> v{static_cast<double>(cells.nwavst(i))};
    for (int k = 1; k <= cells.nwavst(i); ++k) {
      for (double x : {cells.uzthst(k, i), cells.uzflst(k, i), cells.uzdpst(k, i), cells.uzspst(k, i)}) {
        v.push_back(x);
      }
    }
    return v;
  }

  UzfCellGroupType cells;
  UzfCellGroupType work;
};

// ---- data and set-up ------------------------------------------------------------------------

TEST_F(UzfCellGroupTest, MemoryManagedGroupRegistersItsArraysInOrder) {
  const std::string path = create_mem_path("GWF_1", "UZF-1");
  // The package registers some of the same names under its own path first.
  Array1<double> package_gwet;
  mem_allocate(package_gwet, 3, "GWET", path);
  package_gwet(2) = 7.0;
  const int before = mem_state().memory_list.memlist_count();

  cells.uzc_init(3, 6, path);
  const std::vector<std::string> order = {
      "UZDPST",   "UZTHST",  "UZFLST", "UZSPST",   "NWAVST",  "THTR",    "THTS",     "THTI",
      "EPS",      "HA",      "HROOT",  "ROOTACT",  "EXTWC",   "ETACT",   "NWAV",     "NTRAIL",
      "TOTFLUX",  "SINF",    "FINF",   "FINF_REJ", "GWET",    "UZFAREA", "CELLAREA", "CELTOP",
      "CELBOT",   "LANDTOP", "WATAB",  "WATABOLD", "SURFDEP", "VKS",     "SURFLUX",  "SURFLUXBELOW",
      "SURFSEEP", "GWPET",   "PET",    "PETMAX",   "EXTDP",   "EXTDPUZ", "LANDFLAG", "IVERTCON"};
  ASSERT_EQ(mem_state().memory_list.memlist_count(), before + static_cast<int>(order.size()));
  for (std::size_t k = 0; k < order.size(); ++k) {
    const MemoryType* mt = mem_state().memory_list.memlist_get(before + static_cast<int>(k) + 1);
    EXPECT_EQ(mt->name, order[k]);
    EXPECT_EQ(mt->mem_path, path);
    EXPECT_EQ(mt->element_count, k < 4 ? 18 : 3) << order[k];
  }
  EXPECT_EQ(mem_get_type_text("NWAVST", path), "INTEGER (3)");
  EXPECT_EQ(cells.memory_managed, 1);
  EXPECT_EQ(cells.uzthst.size1(), 6);
  EXPECT_EQ(cells.uzthst.size2(), 3);

  cells.uzc_da();
  EXPECT_EQ(cells.uzthst.size(), 0);
  EXPECT_EQ(cells.gwet.size(), 0);
  // Releasing the group's GWET leaves the package's own.
  Array1<double> found;
  mem_setptr(found, "GWET", path);
  ASSERT_EQ(found.size(), 3);
  EXPECT_EQ(found(2), 7.0);
}

TEST_F(UzfCellGroupTest, PlainGroupStartsWithOneEmptyWavePerCell) {
  const int before = mem_state().memory_list.memlist_count();
  cells.uzc_init(2, 5, std::nullopt);
  EXPECT_EQ(mem_state().memory_list.memlist_count(), before);
  EXPECT_EQ(cells.memory_managed, 0);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(cells.nwavst(i), 1);
    EXPECT_EQ(cells.nwav(i), 5);
    EXPECT_EQ(cells.ntrail(i), 0);
    EXPECT_EQ(cells.landflag(i), 0);
    EXPECT_EQ(cells.ivertcon(i), 0);
    for (int k = 1; k <= 5; ++k) {
      EXPECT_EQ(cells.uzthst(k, i), 0.0);
      EXPECT_EQ(cells.uzdpst(k, i), 0.0);
      EXPECT_EQ(cells.uzflst(k, i), 0.0);
    }
    EXPECT_EQ(cells.watab(i), 0.0);
    EXPECT_EQ(cells.vks(i), 0.0);
  }
  UzfCellGroupType empty;
  empty.uzc_init(-1, 4, std::nullopt);
  EXPECT_EQ(empty.nwavst.size(), 0);
  empty.uzc_da();
}

TEST_F(UzfCellGroupTest, CellDataAndWaterTable) {
  struct Case {
    int landflag;
    double head;
    double celtop, watab;
  };
  // Model top 10, bottom 0, surface depression 1.
  for (const Case& c : {Case{1, 5.0, 9.5, 5.0}, Case{0, 5.0, 10.0, 5.0}, Case{1, -2.0, 9.5, 0.0},
                        Case{1, 12.0, 9.5, 9.5}, Case{0, 12.0, 10.0, 10.0}}) {
    UzfCellGroupType g;
    g.uzc_init(1, 3, std::nullopt);
    g.uzc_set_data(1, 4.0, 10.0, 0.0, 1.0, 0.5, 0.05, 0.3, 0.1, 4.0, 7, c.landflag, 0);
    g.uzc_set_watab(1, c.head);
    EXPECT_EQ(g.celtop(1), c.celtop) << c.landflag << " " << c.head;
    EXPECT_EQ(g.watab(1), c.watab) << c.landflag << " " << c.head;
    EXPECT_EQ(g.watabold(1), c.watab);
    EXPECT_EQ(g.uzfarea(1), 4.0);
    EXPECT_EQ(g.cellarea(1), 4.0);
    EXPECT_EQ(g.ntrail(1), 7);
    // Only a land cell takes the specified infiltration.
    g.uzc_set_finf(1, 0.25);
    EXPECT_EQ(g.sinf(1), c.landflag == 1 ? 0.25 : 0.0);
    EXPECT_EQ(g.finf(1), c.landflag == 1 ? 0.25 : 0.0);
    EXPECT_EQ(g.uzc_set_area_mult(1, 0.5), 2.0);
    EXPECT_EQ(g.cellarea(1), 4.0);
    g.uzc_da();
  }
}

TEST_F(UzfCellGroupTest, EtSettingsOfAStep) {
  // Cell 1: land, model top 10.5 (CELTOP 10), bottom 6, the cell below is 2 (top 6, bottom 0).
  struct Case {
    double extdp;
    double extdpuz1, extdp1, extdpuz2;
  };
  for (const Case& c :
       {Case{0.0, 0.0, 0.0, 0.0}, Case{3.0, 3.0, 3.0, 0.0}, Case{6.0, 4.0, 6.0, 2.0}, Case{20.0, 4.0, 20.0, 6.0}}) {
    UzfCellGroupType g;
    g.uzc_init(2, 3, std::nullopt);
    g.uzc_set_data(1, 1.0, 10.5, 6.0, 1.0, 1.0, 0.05, 0.3, 0.1, 4.0, 3, 1, 2);
    g.uzc_set_data(2, 1.0, 6.0, 0.0, 0.0, 1.0, 0.05, 0.3, 0.1, 4.0, 3, 0, 0);
    g.uzc_set_pet_extdp(1, 2, 0.004, c.extdp);
    g.uzc_set_pet_extdp(2, 0, 0.004, c.extdp);
    EXPECT_EQ(g.extdpuz(1), c.extdpuz1) << c.extdp;
    EXPECT_EQ(g.extdp(1), c.extdp1) << c.extdp;
    EXPECT_EQ(g.extdpuz(2), c.extdpuz2) << c.extdp;
    EXPECT_EQ(g.pet(1), 0.004);
    EXPECT_EQ(g.gwpet(1), 0.004);
    EXPECT_EQ(g.pet(2), 0.0);
    EXPECT_EQ(g.landtop(2), 10.0);
    EXPECT_EQ(g.petmax(2), 0.004);
    g.uzc_da();
  }
  // A lower cell set before its upper cell has handed anything down sees land at 0; its
  // extinction depth becomes the part inside it.
  UzfCellGroupType g;
  g.uzc_init(1, 3, std::nullopt);
  g.uzc_set_data(1, 1.0, 5.0, -10.0, 0.0, 1.0, 0.05, 0.3, 0.1, 4.0, 3, 0, 0);
  g.uzc_set_pet_extdp(1, 0, 0.004, 0.0);
  EXPECT_EQ(g.extdpuz(1), 5.0);
  EXPECT_EQ(g.extdp(1), 5.0);
  g.uzc_da();
}

TEST_F(UzfCellGroupTest, ExtinctionWaterContentAndRootsReachTheCellBelow) {
  make({CellData{.ivertcon = 2}, CellData{.landflag = 0}});
  cells.uzc_set_extwc(1, 2, 0.08);
  cells.uzc_set_root_params(1, 2, -0.3, -15.0, 0.7);
  for (int i : {1, 2}) {
    EXPECT_EQ(cells.extwc(i), 0.08);
    EXPECT_EQ(cells.ha(i), -0.3);
    EXPECT_EQ(cells.hroot(i), -15.0);
    EXPECT_EQ(cells.rootact(i), 0.7);
  }
  cells.uzc_set_extwc(2, 0, 0.06);
  EXPECT_EQ(cells.extwc(1), 0.08);
  EXPECT_EQ(cells.extwc(2), 0.06);
}

TEST_F(UzfCellGroupTest, CopyWaveRange) {
  make(CellData{});
  set_waves(1, {{0.1, 10, 0}, {0.2, 8, 1}, {0.3, 6, 2}, {0.25, 4, 3}});
  // Making room at index 1 moves waves 1..4 to 2..5 and keeps the count.
  cells.uzc_copy_wave_range(cells, 1, 1, -1, 5, 2, -1);
  EXPECT_EQ(cells.nwavst(1), 4);
  const double theta[] = {0.1, 0.1, 0.2, 0.3, 0.25};
  const double depth[] = {10, 10, 8, 6, 4};
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(cells.uzthst(k, 1), theta[k - 1]) << k;
    EXPECT_EQ(cells.uzdpst(k, 1), depth[k - 1]) << k;
  }
  // Removing index 3 moves the waves above it down; the count comes from the source.
  cells.uzc_copy_wave_range(cells, 1, 1, 1, 3, 4, 1);
  EXPECT_EQ(cells.uzthst(3, 1), 0.3);
  EXPECT_EQ(cells.uzthst(4, 1), 0.25);
  // Between groups: the source's cell and count.
  work.nwavst(1) = 2;
  work.uzthst(1, 1) = 0.11;
  work.uzthst(2, 1) = 0.22;
  cells.uzc_copy_waves(work, 1, 1, 0, 2);
  EXPECT_EQ(cells.nwavst(1), 2);
  EXPECT_EQ(cells.uzthst(2, 1), 0.22);
  // No entry for a count of zero or less.
  cells.uzc_copy_wave_range(work, 1, 1, 0, 3, 2, 1);
  EXPECT_EQ(cells.uzthst(3, 1), 0.3);
}

// ---- kinematic-wave routing -----------------------------------------------------------------

TEST_F(UzfCellGroupTest, FrontArrivesAtTheWaterTable) {
  make(CellData{});
  double stored = storage(1);
  double speed = 0.0;
  for (int step = 1; step <= 22; ++step) {
    feed(1, 0.1);
    const Solved trial = solve(1, 0.0, true);
    const Solved s = solve(1, 0.0, false);
    ASSERT_EQ(s.ierr, 0);
    EXPECT_EQ(trial.recharge, s.recharge) << step;
    if (step == 1) {
      ASSERT_EQ(cells.nwavst(1), 2);
      EXPECT_TRUE(near(0.218702, cells.uzthst(2, 1), 5e-7, 0));
      EXPECT_TRUE(near(0.592760, cells.uzspst(2, 1), 5e-7, 0));
      speed = cells.uzspst(2, 1);
    }
    const double expected = step <= 16 ? 0.0 : step == 17 ? 0.1 * (17.0 - 10.0 / speed) : 0.1;
    if (step == 17) {
      EXPECT_TRUE(near(0.012976, s.recharge, 5e-7, 0));
    }
    EXPECT_TRUE(near(expected, s.recharge, 1e-12, 0)) << step;
    EXPECT_TRUE(near(s.recharge, cells.totflux(1), 0, 0));
    EXPECT_TRUE(near(1.0 * s.recharge, s.qterm, 1e-15, 0));
    // Infiltrated = stored + recharged.
    const double now = storage(1);
    EXPECT_TRUE(near(0.1, now - stored + s.recharge, 1e-12, 0)) << step;
    stored = now;
    EXPECT_EQ(cells.nwavst(1), step <= 16 ? 2 : 1);
  }
}

TEST_F(UzfCellGroupTest, FluxToleranceFollowsTheTimeUnit) {
  const double base = 1e-9 * 3.2808398544653277;
  const std::pair<int, double> cases[] = {{0, base},        {1, base / 86400.0}, {2, base / 1440.0},
                                          {3, base / 24.0}, {4, base},           {5, base * 365.0}};
  for (auto [itmuni, expected] : cases) EXPECT_TRUE(near(expected, uzc_flux_tolerance(itmuni), 0, 1e-15)) << itmuni;

  // A surface flux 1e-10 above the flux of a single wave is no change in days, a new wave in
  // seconds.
  for (auto [itmuni, nwaves] : {std::pair{4, 1}, std::pair{1, 2}}) {
    *tdis().ITMUNI = itmuni;
    make(CellData{.thti = theta_of(0.1)});
    feed(1, cells.uzflst(1, 1) + 1e-10);
    const Solved s = solve(1, 0.0, false);
    EXPECT_EQ(cells.nwavst(1), nwaves) << itmuni;
    if (nwaves == 1) {
      EXPECT_EQ(s.recharge, cells.uzflst(1, 1));
    }
    cells.uzc_da();
    work.uzc_da();
  }
}

TEST_F(UzfCellGroupTest, FallingSurfaceFluxMakesTrailingWaves) {
  for (int ntrail : {2, 3, 5}) {
    make(CellData{.thti = theta_of(0.1), .ntrail = ntrail});
    const double top = cells.uzthst(1, 1);
    feed(1, 0.05);
    ASSERT_EQ(solve(1, 0.0, false).ierr, 0);
    // The slot of the surface wave became NTRAIL waves.
    ASSERT_EQ(cells.nwavst(1), 1 + ntrail) << ntrail;
    EXPECT_TRUE(near(top - 1e-9, cells.uzthst(2, 1), 1e-15, 0));
    EXPECT_TRUE(near(theta_of(0.05) - 1e-9, cells.uzthst(1 + ntrail, 1), 1e-13, 0)) << ntrail;
    for (int k = 2; k <= ntrail + 1; ++k) {
      EXPECT_LT(cells.uzthst(k, 1), cells.uzthst(k - 1, 1));
      EXPECT_LT(cells.uzdpst(k, 1), cells.uzdpst(k - 1, 1));
      EXPECT_TRUE(near(flux_of(cells.uzthst(k, 1)), cells.uzflst(k, 1), 1e-15, 0));
    }
    cells.uzc_da();
    work.uzc_da();
  }
}

TEST_F(UzfCellGroupTest, SingleTrailingWaveCarriesTheNewSurfaceFlux) {
  // With one trailing wave per set the profile follows the fall of the flux to 0: no water
  // appears, and one wave is enough for it.
  make(CellData{.thti = theta_of(0.1), .ntrail = 1});
  double stored = storage(1);
  for (int step = 1; step <= 6; ++step) {
    feed(1, 0.0);
    const Solved s = solve(1, 0.0, false);
    ASSERT_EQ(s.ierr, 0);
    EXPECT_EQ(cells.nwavst(1), 2) << step;
    const double now = storage(1);
    EXPECT_TRUE(near(0.0, now - stored + s.recharge, 1e-8, 0)) << step;
    EXPECT_TRUE(near(0.1, s.recharge, 1e-8, 0)) << step;
    stored = now;
  }
  EXPECT_TRUE(near(kThtr + 1e-9, cells.uzthst(2, 1), 1e-15, 0));
}

TEST_F(UzfCellGroupTest, RoutingThatReachesTheWaveCapacityFails) {
  struct Case {
    const char* what;
    int nwav, ntrail;
    double q0, finf, head;
    int nwavst;  // the count left when the limit was hit
  };
  for (const Case& c : {Case{"rising flux", 2, 3, 0.0, 0.1, 0.0, 2}, Case{"trailing waves", 3, 2, 0.1, 0.05, 0.0, 3},
                        Case{"trailing waves past the capacity", 3, 3, 0.1, 0.05, 0.0, 2},
                        Case{"falling water table", 2, 3, 0.1, 0.1, -1.0, 2}}) {
    make(CellData{.thti = theta_of(c.q0), .ntrail = c.ntrail}, c.nwav);
    const double theta1 = cells.uzthst(1, 1);
    feed(1, c.finf);
    const Solved s = solve(1, c.head, true);
    EXPECT_EQ(s.ierr, 1) << c.what;
    EXPECT_EQ(s.recharge, 0.0) << c.what;
    EXPECT_EQ(s.qterm, -1.0) << c.what;  // no output written
    // Not restored: the waves stay as the limit found them.
    EXPECT_EQ(cells.nwavst(1), c.nwavst) << c.what;
    if (c.ntrail == 2) {
      EXPECT_TRUE(near(theta1 - 1e-9, cells.uzthst(2, 1), 1e-15, 0));
      EXPECT_TRUE(near(theta_of(0.05) - 1e-9, cells.uzthst(3, 1), 1e-13, 0));
    }
    cells.uzc_da();
    work.uzc_da();
  }
}

TEST_F(UzfCellGroupTest, UpperFrontReachingTheWaterTableHalfwayThroughTheStep) {
  make(CellData{});
  const double tb = theta_of(0.02), tu = theta_of(0.1);
  const double speed = uzc_calc_celerity(tb, tu, 0.02, 0.1, kThts, kThtr, 4.0, 1.0);
  set_waves(1, {{tb, 10.0, 0.0}, {tu, 10.0 - 0.5 * speed, speed}});
  cells.surflux(1) = 0.1;
  double recharge = 0.0;
  int ierr = 0;
  cells.uzc_route_waves(recharge, 1.0, 0, 1, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_TRUE(near(0.5 * 0.02 + 0.5 * 0.1, recharge, 1e-12, 0));
  EXPECT_EQ(cells.nwavst(1), 1);
  EXPECT_EQ(cells.uzthst(1, 1), tu);
}

TEST_F(UzfCellGroupTest, FallingWaterTableLeavesADryBottomWave) {
  make(CellData{.thti = theta_of(0.1)});
  const double stored = storage(1);
  feed(1, 0.1);
  const Solved s = solve(1, -1.0, false);
  ASSERT_EQ(s.ierr, 0);
  ASSERT_EQ(cells.nwavst(1), 2);
  EXPECT_EQ(cells.uzthst(1, 1), kThtr);
  EXPECT_EQ(cells.uzflst(1, 1), 0.0);
  EXPECT_EQ(cells.uzdpst(1, 1), 11.0);
  const double speed = 0.1 / (theta_of(0.1) - kThtr);
  EXPECT_TRUE(near(speed, cells.uzspst(2, 1), 1e-12, 0));
  EXPECT_TRUE(near(10.0 + speed, cells.uzdpst(2, 1), 1e-12, 0));
  // The front has not reached the new water table: nothing is recharged, all is stored.
  EXPECT_EQ(s.recharge, 0.0);
  EXPECT_TRUE(near(0.1, storage(1) - stored, 1e-12, 0));
  EXPECT_EQ(cells.watabold(1), -1.0);
}

TEST_F(UzfCellGroupTest, RisingWaterTableRechargesTheWaterItDrowns) {
  // A wet bottom wave (flux 0.02) under a wave carrying the surface flux 0.1, front at depth 3.
  const double tb = theta_of(0.02), tu = theta_of(0.1);
  const double speed = uzc_calc_celerity(tb, tu, 0.02, 0.1, kThts, kThtr, 4.0, 1.0);
  struct Case {
    const char* what;
    bool two_waves;
    double head;
    int nwavst;
    double top_theta;
    double tol;
  };
  // At the cell top all infiltration is rejected: the fall of the flux makes trailing waves,
  // whose first fronts start 1e-9 apart and so hold a little less water than the profile had.
  for (const Case& c :
       {Case{"single wave", false, 0.5, 1, tb, 1e-12}, Case{"below the front", true, 2.0, 2, tu, 1e-12},
        Case{"above the front", true, 8.5, 1, tu, 1e-12}, Case{"to the cell top", true, 10.5, 1, kThtr, 1e-9}}) {
    make(CellData{.thti = tb});
    if (c.two_waves) set_waves(1, {{tb, 10.0, 0.0}, {tu, 3.0, speed}});
    const double stored = storage(1);
    const double surface = c.two_waves ? 0.1 : 0.02;
    feed(1, surface);
    const Solved s = solve(1, c.head, false);
    ASSERT_EQ(s.ierr, 0) << c.what;
    // Every drop that entered is stored or recharged.
    EXPECT_TRUE(near(cells.surflux(1), storage(1) - stored + s.recharge, c.tol, 0)) << c.what;
    EXPECT_EQ(cells.nwavst(1), c.nwavst) << c.what;
    EXPECT_EQ(cells.uzthst(cells.nwavst(1), 1), c.top_theta) << c.what;
    EXPECT_EQ(cells.uzdpst(1, 1), 10.0 - std::min(10.0, c.head)) << c.what;
    if (c.top_theta == kThtr) {
      EXPECT_EQ(cells.uzflst(1, 1), 0.0);
    }
    cells.uzc_da();
    work.uzc_da();
  }
}

TEST_F(UzfCellGroupTest, SteadyStepSpansTheZoneWithOneWaveAtThti) {
  make(CellData{.thti = 0.1});
  set_waves(1, {{0.1, 10.0, 0.0}, {0.2, 4.0, 0.3}});
  feed(1, 0.3);
  const Solved s = solve(1, 2.0, false, 0, 1);
  EXPECT_EQ(s.recharge, 0.3);
  EXPECT_EQ(cells.totflux(1), 0.3);
  EXPECT_EQ(s.qterm, 0.3);
  EXPECT_EQ(cells.nwavst(1), 1);
  EXPECT_EQ(cells.uzthst(1, 1), 0.1);
  EXPECT_TRUE(near(flux_of(0.1), cells.uzflst(1, 1), 1e-15, 0));
  EXPECT_EQ(cells.uzdpst(1, 1), 8.0);
  EXPECT_EQ(cells.watabold(1), 2.0);
}

TEST_F(UzfCellGroupTest, FrontsMeetingTogetherMergeIntoOne) {
  // Four fronts that all reach one point after a time of about 1: the meetings of the upper
  // and the lower pair fall within 1e-9 of each other, that of the middle pair between them.
  make(CellData{.top = 100.0, .surfdep = 0.0, .landflag = 0});
  const double theta[] = {0.05, 0.10, 0.15, 0.20, 0.25};
  const double meet[] = {0, 0, 1.0 + 1.8e-9, 1.0 + 0.9e-9, 1.0};
  std::vector<Wave> waves;
  for (int k = 0; k < 5; ++k) {
    const double sp = k == 0 ? 0.0 : (flux_of(theta[k]) - flux_of(theta[k - 1])) / (theta[k] - theta[k - 1]);
    double d = 100.0;
    if (k == 1) d = 5.0 - sp;
    if (k >= 2) d = waves.back().depth - meet[k] * (sp - waves.back().speed);
    waves.push_back({theta[k], d, sp});
  }
  set_waves(1, waves);
  cells.surflux(1) = flux_of(0.25);
  const double stored = storage(1);
  double time = 0.0, bt = cells.uzthst(1, 1), bf = cells.uzflst(1, 1);
  int single = 0;
  cells.uzc_route_fronts(time, single, 0, bt, bf, 0.0, 1e-9, 1.5, 1);
  // One front between the bottom and the surface wave, moving at their chord speed.
  ASSERT_EQ(cells.nwavst(1), 2);
  EXPECT_EQ(cells.uzthst(2, 1), 0.25);
  EXPECT_TRUE(near(flux_of(0.25) / 0.2, cells.uzspst(2, 1), 1e-12, 0));
  EXPECT_TRUE(near(1.5 * flux_of(0.25), storage(1) - stored, 1e-8, 0));
}

TEST_F(UzfCellGroupTest, CelerityOfAFront) {
  struct Case {
    double ta, tb, qa, qb, expected, rel;
  };
  const double slope = 4.0 / 0.3 * std::pow(std::pow(0.5, 4.0), 3.0);
  // Equal fluxes differ by 1e-15 for the speed, as far as 0.0625 + 1e-15 can show it.
  for (const Case& c : {Case{0.1, 0.2, 0.01, 0.05, 0.4, 1e-12}, Case{0.2, 0.2, 0.0625, 0.0625, slope, 1e-12},
                        Case{0.1, 0.2, 0.0625, 0.0625, 1e-14, 1e-3}, Case{0.1, 0.2, 0.05, 0.01, 1e-30, 0},
                        Case{0.05, 0.05, 0.0, 0.0, 1e-30, 0}}) {
    EXPECT_TRUE(near(c.expected, uzc_calc_celerity(c.ta, c.tb, c.qa, c.qb, kThts, kThtr, 4.0, 1.0), 0, c.rel))
        << c.ta << " " << c.tb << " " << c.qa << " " << c.qb;
  }
}

// ---- the cell solution ----------------------------------------------------------------------

TEST_F(UzfCellGroupTest, TrialSolutionsLeaveTheWavesAsTheyWere) {
  make(CellData{.thti = theta_of(0.02)});
  for (double q : {0.1, 0.2, 0.05, 0.3}) {
    feed(1, q, 0.003, 2.0);
    ASSERT_EQ(solve(1, 0.0, false, 1).ierr, 0);
  }
  const std::vector<double> waves = wave_state(1);
  ASSERT_GT(waves[0], 3.0);
  // A falling flux, a rising water table and ET in the trials.
  feed(1, 0.02, 0.003, 2.0);
  const Solved a = solve(1, 1.5, true, 1);
  EXPECT_EQ(wave_state(1), waves);
  const Solved b = solve(1, 1.5, true, 1);
  EXPECT_EQ(wave_state(1), waves);
  EXPECT_EQ(a.recharge, b.recharge);
  EXPECT_EQ(a.qterm, b.qterm);
  EXPECT_EQ(a.hcofterm, b.hcofterm);
  EXPECT_EQ(a.deriv, b.deriv);
  EXPECT_EQ(a.watcont, b.watcont);
  EXPECT_GT(cells.etact(1), 0.0);
  // The final solution routes the same way and keeps the result.
  const Solved f = solve(1, 1.5, false, 1);
  EXPECT_EQ(f.recharge, a.recharge);
  EXPECT_NE(wave_state(1), waves);
}

TEST_F(UzfCellGroupTest, RejectedInfiltration) {
  struct Case {
    double head, finf, mover;
    double accepted;
  };
  // CELTOP 10, SURFDEP 1, VKS 1, area 2.
  for (const Case& c : {Case{0.0, 0.4, 0.0, 0.4}, Case{9.5, 0.4, 0.0, 0.2}, Case{9.75, 0.4, 0.0, 0.1},
                        Case{0.0, 0.4, 2.0, 1.0}, Case{9.5, 0.4, 2.0, 0.5}}) {
    make(CellData{.area = 2.0, .head = c.head});
    feed(1, c.finf);
    solve(1, c.head, true, 0, 0, 0, c.mover);
    EXPECT_TRUE(near(c.accepted, cells.surflux(1), 1e-14, 0)) << c.head << " " << c.mover;
    EXPECT_TRUE(near(c.finf + c.mover / 2.0 - c.accepted, cells.finf_rej(1), 1e-14, 0)) << c.head << " " << c.mover;
    cells.uzc_da();
    work.uzc_da();
  }
}

TEST_F(UzfCellGroupTest, GroundwaterSeepageToLandSurface) {
  struct Case {
    double head;
    int iseepflag;
    double seep, conductance;
  };
  // CELTOP 10, SURFDEP 1, VKS 1.5, area 2: the full conductance is 3.
  for (const Case& c : {Case{11.0, 1, 3.0, 3.0}, Case{12.0, 1, 6.0, 3.0}, Case{10.5, 1, 0.5 * 0.375 * 3.0, 0.375 * 3.0},
                        Case{9.0, 1, 0.0, 0.0}, Case{11.0, 0, 0.0, 0.0}}) {
    make(CellData{.area = 2.0, .vks = 1.5, .head = c.head});
    feed(1, 0.1);
    const Solved s = solve(1, c.head, true, 0, 0, c.iseepflag);
    EXPECT_TRUE(near(c.seep, cells.surfseep(1), 1e-12, 0)) << c.head;
    if (c.head > 10.0) {
      // Seepage leaves at C (head - CELTOP): qterm + hcofterm * head = -seep.
      EXPECT_TRUE(near(-c.conductance, s.hcofterm, 1e-12, 0)) << c.head;
      EXPECT_TRUE(near(-c.seep, s.qterm + s.hcofterm * c.head, 1e-12, 0)) << c.head;
    }
    cells.uzc_da();
    work.uzc_da();
  }
}

TEST_F(UzfCellGroupTest, RechargePassedToTheCellBelow) {
  struct Case {
    double head, vks_below;
    double below, kept;
  };
  // The upper cell (CELTOP 10, bottom 0) delivers 0.3 to its water table held at its bottom.
  for (const Case& c : {Case{0.0, 1.0, 0.0, 0.3}, Case{-1e-5, 1.0, 0.3, 0.0}, Case{-1.0, 0.1, 0.1, 0.2},
                        Case{-0.5e-5, 1.0, 0.15, 0.15}}) {
    make({CellData{.area = 2.0, .bottom = 0.0, .thti = theta_of(0.3), .ivertcon = 2, .head = c.head},
          CellData{.top = 0.0, .bottom = -10.0, .vks = c.vks_below, .landflag = 0}});
    feed(1, 0.3);
    cells.finf(2) = 0.7;
    const Solved s = solve(1, c.head, true);
    ASSERT_EQ(s.ierr, 0);
    EXPECT_EQ(cells.watab(1), 0.0);
    EXPECT_TRUE(near(c.below, cells.finf(2), 1e-14, 0)) << c.head;
    EXPECT_TRUE(near(c.below, cells.surfluxbelow(1), 1e-14, 0)) << c.head;
    EXPECT_TRUE(near(c.kept, cells.totflux(1), 1e-14, 0)) << c.head;
    EXPECT_TRUE(near(2.0 * c.kept, s.qterm, 1e-14, 0)) << c.head;
    cells.uzc_da();
    work.uzc_da();
  }
}

TEST_F(UzfCellGroupTest, WithoutAnUnsaturatedZoneInfiltrationIsRecharge) {
  make(CellData{.landflag = 0, .head = 12.0});
  feed(1, 0.0);
  cells.finf(1) = 0.2;  // handed down by a cell above
  const Solved s = solve(1, 12.0, false);
  EXPECT_EQ(s.recharge, 0.2);
  EXPECT_EQ(cells.totflux(1), 0.2);
  EXPECT_EQ(s.qterm, 0.0);
  EXPECT_EQ(s.hcofterm, 0.0);
  EXPECT_EQ(s.watcont, 0.0);
  EXPECT_EQ(cells.uzthst(1, 1), kThtr);
}

TEST_F(UzfCellGroupTest, StorageAndWaterContentOfAProfile) {
  make(CellData{});
  // Above residual: 0.25 down to 2, 0.15 down to 6, 0.05 down to the water table at 10.
  set_waves(1, {{0.10, 10.0, 0.0}, {0.20, 6.0, 0.1}, {0.30, 2.0, 0.2}});
  const std::pair<double, double> cases[] = {{1.0, 0.25}, {2.0, 0.5}, {4.0, 0.8}, {10.0, 1.3}, {12.0, 1.3}};
  for (auto [depth, expected] : cases) {
    double d = depth;
    EXPECT_TRUE(near(expected, cells.uzc_calc_unsat_storage(1, d), 1e-14, 0)) << depth;
    EXPECT_EQ(d, std::min(depth, 10.0));
  }
  EXPECT_TRUE(near(0.13 + kThtr, cells.uzc_get_avg_water_content(1), 1e-14, 0));
  EXPECT_TRUE(near(0.20, cells.uzc_get_water_content_at_depth(1, 4.0), 1e-12, 0));
  EXPECT_TRUE(near(0.30, cells.uzc_get_water_content_at_depth(1, 1.0), 1e-12, 0));
  EXPECT_EQ(cells.uzc_get_water_content_at_depth(1, 10.5), kThts);
  // A water table below the deepest front (as in a trial after a fall): both depths around
  // 12 stop at the front, and the content there is the bottom wave's.
  cells.watab(1) = -5.0;
  EXPECT_EQ(cells.uzc_get_water_content_at_depth(1, 12.0), 0.10);
  cells.watab(1) = 10.0;
  EXPECT_EQ(cells.uzc_get_avg_water_content(1), 0.0);
}

// ---- evapotranspiration ---------------------------------------------------------------------

TEST_F(UzfCellGroupTest, GroundwaterEt) {
  struct Case {
    int form;
    double head, fraction;
  };
  // Land at 10, extinction depth 4 (extinction elevation 6), cell bottom 0, area 3.
  for (const Case& c : {Case{1, 10.0, 1.0}, Case{1, 11.0, 1.0}, Case{1, 8.0, 0.5}, Case{1, 7.0, 0.25},
                        Case{1, 6.0, 0.0}, Case{1, 5.0, 0.0}, Case{1, -1.0, 0.0}, Case{2, 6.04, 1.0},
                        Case{2, 6.002, 0.5}, Case{2, 6.0, 0.0}, Case{2, -1.0, 0.0}, Case{3, 10.0, 0.0}}) {
    make(CellData{.area = 3.0, .bottom = 0.0});
    feed(1, 0.0, 0.002, 4.0);
    double rhs = -1.0, hcof = -1.0, deriv = -1.0;
    cells.uzc_gwet(c.form, 1, c.head, rhs, hcof, deriv);
    EXPECT_TRUE(near(3.0 * 0.002 * c.fraction, cells.gwet(1), 1e-15, 0)) << c.form << " " << c.head;
    EXPECT_TRUE(near(cells.gwet(1), rhs - hcof * c.head, 1e-15, 0));
    cells.uzc_da();
    work.uzc_da();
  }
}

TEST_F(UzfCellGroupTest, PotentialEtLeftForGroundwaterAndTheCellBelow) {
  make({CellData{.area = 2.0, .bottom = 5.0, .ivertcon = 2}, CellData{.top = 5.0, .bottom = 0.0, .landflag = 0}});
  cells.pet(1) = 0.01;
  cells.etact(1) = 0.002;
  EXPECT_TRUE(near(0.002, cells.uzc_calc_gwpet(1), 1e-15, 0));
  EXPECT_TRUE(near(0.008, cells.gwpet(1), 1e-15, 0));
  cells.gwet(1) = 0.006;
  for (auto [extdpuz, pet] : {std::pair{0.5, 0.005}, std::pair{0.001, 0.0}}) {
    cells.extdpuz(2) = extdpuz;
    cells.uzc_pass_pet_below(1, 2);
    EXPECT_TRUE(near(pet, cells.pet(2), 1e-15, 0)) << extdpuz;
  }
  cells.etact(1) = 0.02;
  cells.uzc_calc_gwpet(1);
  EXPECT_EQ(cells.gwpet(1), 0.0);
}

TEST_F(UzfCellGroupTest, UnsaturatedEtOfASingleWave) {
  // An ET zone of 4 above a water table at 10 leaves an upper wave 4 deep, dried by
  // DELT * PET / EXTDP: the whole potential ET.
  make(CellData{.thti = 0.3});
  feed(1, 0.0, 0.01, 4.0);
  int ierr = 0;
  cells.uzc_unsat_et(1, 1.0, 1, ierr);
  EXPECT_EQ(ierr, 0);
  ASSERT_EQ(cells.nwavst(1), 2);
  EXPECT_EQ(cells.uzthst(1, 1), 0.3);
  EXPECT_TRUE(near(0.2975, cells.uzthst(2, 1), 1e-15, 0));
  EXPECT_EQ(cells.uzdpst(2, 1), 4.0);
  EXPECT_TRUE(near(flux_of(0.2975), cells.uzflst(2, 1), 1e-15, 0));
  EXPECT_TRUE(near(0.01, cells.etact(1), 1e-14, 0));
}

TEST_F(UzfCellGroupTest, UnsaturatedEtNeverDriesBelowTheLimit) {
  struct Case {
    int form;
    double extwc, limit;
  };
  for (const Case& c :
       {Case{1, 0.1, 0.1}, Case{1, 0.0500005, kThtr + 1e-7}, Case{2, 0.1, 0.1}, Case{2, 0.0, kThtr + 1e-7}}) {
    make(CellData{.thti = 0.3});
    // An ET zone that reaches the water table, and one that ends above it.
    for (double extdp : {12.0, 4.0}) {
      set_waves(1, {{0.3, 10.0, 0.0}, {0.2, 6.0, 0.1}, {0.25, 1.0, 0.1}});
      feed(1, 0.0, 100.0, extdp);
      cells.uzc_set_extwc(1, 0, c.extwc);
      cells.uzc_set_root_params(1, 0, -0.5, -1e6, 1.0);
      int ierr = 0;
      cells.uzc_unsat_et(1, 1.0, c.form, ierr);
      EXPECT_EQ(ierr, 0);
      double lowest = 1.0;
      for (int k = 1; k <= cells.nwavst(1); ++k) lowest = std::min(lowest, cells.uzthst(k, 1));
      EXPECT_TRUE(near(c.limit, lowest, 1e-15, 0)) << c.form << " " << c.extwc << " " << extdp;
      EXPECT_GT(cells.etact(1), 0.0);
    }
    cells.uzc_da();
    work.uzc_da();
  }
}

TEST_F(UzfCellGroupTest, NoUnsaturatedEt) {
  struct Case {
    const char* what;
    double thti, pet, extdp;
  };
  for (const Case& c : {Case{"no ET zone", 0.3, 0.01, 0.0}, Case{"loss below 1e-10", 0.3, 1e-11, 1.0},
                        Case{"too little water", kThtr + 1e-6, 0.01, 4.0}}) {
    make(CellData{.thti = c.thti});
    feed(1, 0.0, c.pet, c.extdp);
    const std::vector<double> before = wave_state(1);
    int ierr = 0;
    cells.uzc_unsat_et(1, 1.0, 1, ierr);
    EXPECT_EQ(cells.etact(1), 0.0) << c.what;
    EXPECT_EQ(wave_state(1), before) << c.what;
    cells.uzc_da();
    work.uzc_da();
  }
}

TEST_F(UzfCellGroupTest, UnsaturatedEtMayFillTheLastWave) {
  for (auto [nwav, ierr_expected] : {std::pair{1, 1}, std::pair{2, 0}}) {
    make(CellData{.thti = 0.3}, nwav);
    feed(1, 0.0, 0.01, 4.0);
    int ierr = 0;
    cells.uzc_unsat_et(1, 1.0, 1, ierr);
    EXPECT_EQ(ierr, ierr_expected);
    EXPECT_EQ(cells.nwavst(1), nwav);
    cells.uzc_da();
    work.uzc_da();
  }
}

TEST_F(UzfCellGroupTest, CapillaryPassThatAddsWaterIsUndone) {
  // Two waves 9e-7 apart merge when the ET zone above them is dried by very little: the pass
  // would add water, and the capillary form then stops like the water-content form.
  make(CellData{.thti = 0.2});
  set_waves(1, {{0.2, 10.0, 0.0}, {0.2 - 9e-7, 5.0, 0.1}});
  feed(1, 0.0, 0.001, 1.0);
  cells.uzc_set_extwc(1, 0, 0.06);
  cells.ha(1) = -0.5;
  // Roots 1e-5 below the capillary head of the upper wave take 6.25e-7 of it; merging the two
  // waves adds 3.6e-6.
  cells.uzc_set_root_params(1, 0, -0.5, cells.uzc_calc_capillary_head(1, 0.2 - 9e-7) - 1e-5, 1.0);
  const std::vector<double> before = wave_state(1);
  int ierr = 0;
  cells.uzc_unsat_et(1, 1.0, 2, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(cells.etact(1), 0.0);
  EXPECT_EQ(wave_state(1), before);
}

TEST_F(UzfCellGroupTest, CapillaryEtAimsAtItsTarget) {
  struct Case {
    const char* what;
    double thti;
    bool two_waves;
    double pet, extdp, rootact;
  };
  // The second case lands 6e-6 above its target after one rescaling.
  for (const Case& c : {Case{"single wave", 0.25, false, 0.002, 3.0, 1.0},
                        Case{"within the tolerance", 0.05 + 0.25 * 7.0 / 41.0, true, 0.0015, 2.3, 0.8}}) {
    make(CellData{.thti = c.thti});
    if (c.two_waves) set_waves(1, {{c.thti, 10.0, 0.0}, {0.102, 1.1, 0.1}});
    feed(1, 0.0, c.pet, c.extdp);
    cells.uzc_set_extwc(1, 0, 0.06);
    cells.uzc_set_root_params(1, 0, -0.5, -20.0, c.rootact);
    int ierr = 0;
    cells.uzc_unsat_et(1, 1.0, 2, ierr);
    EXPECT_EQ(ierr, 0);
    const double target = c.rootact * c.pet;
    EXPECT_GT(cells.etact(1), 0.5 * target) << c.what;
    EXPECT_LE(cells.etact(1), target * (1.0 + 1e-5)) << c.what;
    cells.uzc_da();
    work.uzc_da();
  }
}

TEST_F(UzfCellGroupTest, CapillaryHead) {
  make(CellData{});
  cells.ha(1) = -0.5;
  // EPS 4: lambda 2, head HA / sqrt(Se).
  const std::pair<double, double> cases[] = {
      {kThts, -0.5}, {kThts + 2e-15, 0.0}, {kThtr, -1e-6}, {kThtr + 0.25 * 0.3, -1.0}};
  for (auto [theta, head] : cases) EXPECT_TRUE(near(head, cells.uzc_calc_capillary_head(1, theta), 1e-15, 0)) << theta;
  cells.hroot(1) = -3.0;
  EXPECT_EQ(cells.uzc_calc_root_et_rate(1, 2.0, 0.5, -1.0), 2.0);
  EXPECT_EQ(cells.uzc_calc_root_et_rate(1, 2.0, 0.5, -4.0), 0.0);
}

}  // namespace
}  // namespace qv
