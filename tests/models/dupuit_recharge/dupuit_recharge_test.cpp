// End-to-end: recharge on an unconfined aquifer between two fixed heads (Dupuit), run through
// the run driver from the name files; the heads saved by output control match the analytic
// solution.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "model/gwf.hpp"
#include "run/run_driver.hpp"
#include "test_support.hpp"

namespace qv {
namespace {

// Solves steady flow along a row of 101 cells between two fixed heads under uniform recharge, and
// compares the saved heads with the closed-form Dupuit curve. A test first writes the input files
// into the fixture's temporary directory, then runs the driver, then reads the binary head file
// back; the comparison relies on that order. The package factory is global, so it is saved before
// each test and restored afterwards.
class DupuitRecharge : public test::CleanRun {
 protected:
  test::TempDir dir;
  std::string screen;
  GwfPackageFactory saved_;

  // The run uses the packages the program ships, whatever another test left in the factory.
  void SetUp() override {
    test::CleanRun::SetUp();
    saved_ = gwf_package_factory();
    gwf_package_factory_fill(gwf_package_factory());
  }
  void TearDown() override {
    gwf_package_factory() = saved_;
    test::CleanRun::TearDown();
  }

  int run() {
    test::ScreenCapture cap;
    const char* argv[] = {"qvsim"};
    const int status = run_main(1, argv);
    // Copied while the capture is still alive, so that a failed assertion can print what the run
    // wrote.
    screen = cap.str();
    return status;
  }
  // The values of the last array record of a binary head file.
  std::vector<double> last_heads(const std::string& file) {
    const std::string b = dir.read(file);
    std::vector<double> h;
    std::size_t p = 0;
    // A record is a 52-byte header, with the column and row counts at bytes 40 and 44, then 8
    // bytes per value: 101 cells take 52 + 808 = 860 bytes. A truncated final record is dropped
    // and the previous one kept; with no whole record the result is empty.
    while (p + 52 <= b.size()) {
      std::int32_t ncol = 0, nrow = 0;
      std::memcpy(&ncol, b.data() + p + 40, 4);
      std::memcpy(&nrow, b.data() + p + 44, 4);
      const auto n = static_cast<std::size_t>(ncol) * static_cast<std::size_t>(nrow);
      if (p + 52 + 8 * n > b.size()) break;
      h.assign(n, 0.0);
      std::memcpy(h.data(), b.data() + p + 52, 8 * n);
      p += 52 + 8 * n;
    }
    return h;
  }
  // Both arguments go in verbatim, so a non-empty `npf_options` must end with a newline or it runs
  // into END OPTIONS.
  void write_model(const std::string& rch, const std::string& npf_options) {
    dir.write("qvsim.nam",
              "BEGIN TIMING\n  TDIS6 sim.tdis\nEND TIMING\nBEGIN MODELS\n  GWF6 gwf.nam GWF_1\nEND MODELS\n"
              "BEGIN EXCHANGES\nEND EXCHANGES\nBEGIN SOLUTIONGROUP 1\n  IMS6 sim.ims GWF_1\nEND SOLUTIONGROUP\n");
    dir.write("sim.tdis",
              "BEGIN DIMENSIONS\n  NPER 1\nEND DIMENSIONS\nBEGIN PERIODDATA\n  1.0 1 1.0\nEND PERIODDATA\n");
    dir.write("sim.ims",
              "BEGIN NONLINEAR\n  OUTER_DVCLOSE 1e-9\n  OUTER_MAXIMUM 200\nEND NONLINEAR\n"
              "BEGIN LINEAR\n  INNER_DVCLOSE 1e-11\n  INNER_RCLOSE 1e-9\n  INNER_MAXIMUM 500\nEND LINEAR\n");
    dir.write("gwf.nam",
              "BEGIN PACKAGES\n  DIS6 gwf.dis\n  IC6 gwf.ic\n  NPF6 gwf.npf\n  CHD6 gwf.chd\n  RCH6 gwf.rch\n"
              "  OC6 gwf.oc\nEND PACKAGES\n");
    dir.write("gwf.dis",
              "BEGIN DIMENSIONS\n  NLAY 1\n  NROW 1\n  NCOL 101\nEND DIMENSIONS\nBEGIN GRIDDATA\n  DELR\n"
              "    CONSTANT 10.0\n  DELC\n    CONSTANT 10.0\n  TOP\n    CONSTANT 50.0\n  BOTM\n    CONSTANT 0.0\n"
              "END GRIDDATA\n");
    dir.write("gwf.ic", "BEGIN GRIDDATA\n  STRT\n    CONSTANT 15.0\nEND GRIDDATA\n");
    dir.write("gwf.npf", "BEGIN OPTIONS\n" + npf_options +
                             "END OPTIONS\nBEGIN GRIDDATA\n  ICELLTYPE\n    CONSTANT 1\n  K\n    CONSTANT 10.0\n"
                             "END GRIDDATA\n");
    dir.write("gwf.chd",
              "BEGIN DIMENSIONS\n  MAXBOUND 2\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 1 20.0\n  1 1 101 10.0\n"
              "END PERIOD\n");
    dir.write("gwf.rch", rch);
    dir.write("gwf.oc",
              "BEGIN OPTIONS\n  HEAD FILEOUT gwf.hds\nEND OPTIONS\nBEGIN PERIOD 1\n  SAVE HEAD LAST\n"
              "END PERIOD\n");
  }
  // h^2 = h1^2 - (h1^2 - h2^2) x / L + (W / K) x (L - x), x from the centre of the first cell.
  static double dupuit(double x) {
    // The length is 1000, not 1010, because the fixed heads act at cell centres, 100 spacings of
    // 10 apart. At x = 500 the square is 400 - 150 + 25 = 275, a head of about 16.58.
    const double h1 = 20.0, h2 = 10.0, w = 0.001, k = 10.0, l = 1000.0;
    return std::sqrt(h1 * h1 - (h1 * h1 - h2 * h2) * x / l + w / k * x * (l - x));
  }
  void expect_dupuit(double rel) {
    const std::vector<double> h = last_heads("gwf.hds");
    // Also guards the indexing below against a short or empty result.
    ASSERT_EQ(h.size(), 101u) << screen;
    for (int i = 0; i < 101; ++i)
      EXPECT_TRUE(test::near(dupuit(10.0 * i), h[static_cast<std::size_t>(i)], 0.0, rel)) << i;
  }
};

const char* kArrays =
    "BEGIN OPTIONS\n  READASARRAYS\nEND OPTIONS\nBEGIN PERIOD 1\n  RECHARGE\n    CONSTANT 0.001\nEND PERIOD\n";

TEST_F(DupuitRecharge, ArrayRechargeMatchesTheAnalyticHeads) {
  write_model(kArrays, "");
  ASSERT_EQ(run(), 0) << screen;
  expect_dupuit(0.005);
}

// With the bottom at 0 and uniform K, the arithmetic mean thickness makes the flow between cells K
// (ha^2 - hb^2) / (2 dx) per unit width. The cell equations are then linear in h^2, which the
// quadratic solution satisfies exactly at the centres, hence 1e-6 here against 0.005 above.
TEST_F(DupuitRecharge, ArithmeticThicknessMeanIsExactAndListInputAgrees) {
  std::string list = "BEGIN DIMENSIONS\n  MAXBOUND 101\nEND DIMENSIONS\nBEGIN PERIOD 1\n";
  for (int j = 1; j <= 101; ++j) list += "  1 1 " + std::to_string(j) + " 0.001\n";
  list += "END PERIOD\n";
  write_model(list, "  ALTERNATIVE_CELL_AVERAGING AMT-LMK\n");
  ASSERT_EQ(run(), 0) << screen;
  expect_dupuit(1e-6);
}

}  // namespace
}  // namespace qv
