// Node-property flow in whole runs through the run driver: a confined row between two constant
// heads solved by the numerical solution, its heads and intercell flows read back from the
// binary head and budget files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "run/run_driver.hpp"
#include "test_support.hpp"

namespace qv {
namespace {

using test::near;

class GwfNpfRun : public test::CleanRun {
 protected:
  test::TempDir dir;

  // A row of n cells of length delr, width w, thickness b (top b, bottom 0), conductivity k,
  // heads h1 and hn held in the first and the last cell.
  void write_row(int n, double delr, double w, double b, const std::string& k, double h1, double hn) {
    dir.write("qvsim.nam",
              "BEGIN TIMING\n  TDIS6 sim.tdis\nEND TIMING\nBEGIN MODELS\n  GWF6 row.nam ROW\nEND MODELS\n"
              "BEGIN EXCHANGES\nEND EXCHANGES\nBEGIN SOLUTIONGROUP 1\n  IMS6 sim.ims ROW\nEND SOLUTIONGROUP\n");
    dir.write("sim.tdis",
              "BEGIN DIMENSIONS\n  NPER 1\nEND DIMENSIONS\nBEGIN PERIODDATA\n  1.0 1 1.0\nEND PERIODDATA\n");
    dir.write("sim.ims",
              "BEGIN NONLINEAR\n  OUTER_DVCLOSE 1.0e-12\n  OUTER_MAXIMUM 5\nEND NONLINEAR\n"
              "BEGIN LINEAR\n  INNER_MAXIMUM 100\n  INNER_DVCLOSE 1.0e-13\n  INNER_RCLOSE 1.0e-10\n"
              "  LINEAR_ACCELERATION CG\nEND LINEAR\n");
    dir.write("row.nam",
              "BEGIN PACKAGES\n  DIS6 row.dis\n  IC6 row.ic\n  NPF6 row.npf\n  CHD6 row.chd\n  OC6 row.oc\n"
              "END PACKAGES\n");
    dir.write("row.dis", "BEGIN DIMENSIONS\n  NLAY 1\n  NROW 1\n  NCOL " + std::to_string(n) +
                             "\nEND DIMENSIONS\nBEGIN GRIDDATA\n  DELR\n    CONSTANT " + std::to_string(delr) +
                             "\n  DELC\n    CONSTANT " + std::to_string(w) + "\n  TOP\n    CONSTANT " +
                             std::to_string(b) + "\n  BOTM\n    CONSTANT 0.0\nEND GRIDDATA\n");
    dir.write("row.ic", "BEGIN GRIDDATA\n  STRT\n    CONSTANT " + std::to_string(0.5 * (h1 + hn)) + "\nEND GRIDDATA\n");
    dir.write("row.npf",
              "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\nBEGIN GRIDDATA\n  ICELLTYPE\n    CONSTANT 0\n"
              "  K\n" +
                  k + "END GRIDDATA\n");
    dir.write("row.chd", "BEGIN DIMENSIONS\n  MAXBOUND 2\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 1 " +
                             std::to_string(h1) + "\n  1 1 " + std::to_string(n) + " " + std::to_string(hn) +
                             "\nEND PERIOD\n");
    dir.write("row.oc",
              "BEGIN OPTIONS\n  HEAD FILEOUT row.hds\n  BUDGET FILEOUT row.cbc\nEND OPTIONS\n"
              "BEGIN PERIOD 1\n  SAVE HEAD ALL\n  SAVE BUDGET ALL\nEND PERIOD\n");
  }
  int run() {
    test::ScreenCapture cap;
    const char* argv[] = {"qvsim"};
    return run_main(1, argv);
  }
  static std::int32_t i32(const std::string& b, std::size_t off) {
    std::int32_t v;
    std::memcpy(&v, b.data() + off, 4);
    return v;
  }
  static double f64(const std::string& b, std::size_t off) {
    double v;
    std::memcpy(&v, b.data() + off, 8);
    return v;
  }
  // The values of the first head record (one layer).
  std::vector<double> heads() {
    const std::string b = dir.read("row.hds");
    const int ncol = i32(b, 40);
    std::vector<double> h;
    for (int j = 0; j < ncol; ++j) h.push_back(f64(b, 52 + 8 * static_cast<std::size_t>(j)));
    return h;
  }
  // The model's FLOW-JA-FACE record, the first of the budget file.
  std::vector<double> flowja() {
    const std::string b = dir.read("row.cbc");
    EXPECT_EQ(b.substr(8, 16), "    FLOW-JA-FACE");
    const int nja = i32(b, 24);
    std::vector<double> f;
    for (int p = 0; p < nja; ++p) f.push_back(f64(b, 64 + 8 * static_cast<std::size_t>(p)));
    return f;
  }
};

TEST_F(GwfNpfRun, ConfinedRowBetweenFixedHeadsIsLinearWithTheExactFlow) {
  const int n = 9;
  write_row(n, 25.0, 4.0, 10.0, "    CONSTANT 3.5\n", 20.0, 6.0);
  ASSERT_EQ(run(), 0);
  const std::vector<double> h = heads();
  ASSERT_EQ(h.size(), static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) EXPECT_TRUE(near(20.0 - i * 14.0 / (n - 1), h[i], 1e-10, 0.0)) << i;
  // Rows of a row of cells: the first cell has its east neighbour, the others west then east.
  const double q = 3.5 * 10.0 * 4.0 * 14.0 / ((n - 1) * 25.0);
  const std::vector<double> f = flowja();
  ASSERT_EQ(f.size(), static_cast<std::size_t>(n + 2 * (n - 1)));
  EXPECT_TRUE(near(-q, f[1], 0.0, 1e-10));  // into cell 1 from cell 2
  for (int i = 2; i <= n - 1; ++i) {
    const std::size_t row = 2 + 3 * static_cast<std::size_t>(i - 2);  // diagonal of cell i
    EXPECT_TRUE(near(q, f[row + 1], 0.0, 1e-10)) << i;                // from the west
    EXPECT_TRUE(near(-q, f[row + 2], 0.0, 1e-10)) << i;               // to the east
  }
}

TEST_F(GwfNpfRun, TwoConductivityZonesMatchTheSeriesSolution) {
  const int n = 8;
  write_row(n, 10.0, 5.0, 4.0, "    INTERNAL\n    1.0 1.0 1.0 1.0 6.0 6.0 6.0 6.0\n", 12.0, 2.0);
  ASSERT_EQ(run(), 0);
  // Half-cell resistances in series from the centre of the first cell.
  std::vector<double> r(n, 0.0);
  auto k = [](int i) { return i < 4 ? 1.0 : 6.0; };
  for (int i = 1; i < n; ++i) r[i] = r[i - 1] + 5.0 / (k(i - 1) * 4.0 * 5.0) + 5.0 / (k(i) * 4.0 * 5.0);
  const double q = 10.0 / r[n - 1];
  const std::vector<double> h = heads();
  ASSERT_EQ(h.size(), static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) EXPECT_TRUE(near(12.0 - q * r[i], h[i], 1e-10, 0.0)) << i;
  EXPECT_TRUE(near(-q, flowja()[1], 0.0, 1e-10));
}

}  // namespace
}  // namespace qv
