// The transport model's own observations in whole runs: concentrations and face mass flows
// written every step, compared with the model's arrays, and the errors of their identifiers.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "discretization/dis_base.hpp"
#include "transport/gwt.hpp"
#include "transport/transport_fixture.hpp"

namespace qv::gwt_test {
namespace {

using test::near;

// Runs a small transport model that writes its own observations to a CSV file, then checks that
// file against the model's arrays. The fixture writes the input files around an observation block
// chosen by the test, and its reader turns the CSV into rows of numbers. One test collects
// expected values step by step during the run and compares them afterwards; the parameterized one
// feeds a bad identifier and expects the run to fail.
class GwtObs : public TransportCase {
 protected:
  // Three cells, diffusion from a constant first cell, and the model's OBS6 file.
  void write_case(const std::string& obs) {
    // The period "3.0 3 1.0" is three steps of length 1, so a full run yields three data rows at
    // times 1, 2 and 3.
    write_transport_alone(Row{3, 1.0, 1.0, 1.0, 0.0}, grid_array("STRT", {0.0}),
                          "BEGIN GRIDDATA\n  POROSITY\n    CONSTANT 0.25\nEND GRIDDATA\n",
                          "  DSP6 tran.dsp\n  CNC6 tran.cnc\n  OBS6 tran.obs\n", {"3.0 3 1.0"});
    dir.write("tran.dsp",
              "BEGIN OPTIONS\n  XT3D_OFF\nEND OPTIONS\nBEGIN GRIDDATA\n  DIFFC\n    CONSTANT 0.4\nEND GRIDDATA\n");
    dir.write("tran.cnc", "BEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 1 2.0\nEND PERIOD\n");
    dir.write("tran.obs", obs);
  }
  // The numbers of each data line of a comma-separated file.
  std::vector<std::vector<double>> csv(const std::string& file) {
    std::vector<std::vector<double>> rows;
    std::istringstream in(read_text(file));
    std::string line;
    // The header must go first, since std::stod throws on a column name.
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
      std::vector<double> row;
      std::istringstream ls(line);
      std::string cell;
      while (std::getline(ls, cell, ',')) row.push_back(std::stod(cell));
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(GwtObs, ConcentrationsAndFaceFlowsAreTheModelsEveryStep) {
  write_case(
      "BEGIN OPTIONS\n  DIGITS 16\nEND OPTIONS\nBEGIN CONTINUOUS FILEOUT tran.csv\n"
      "  c2 CONCENTRATION 1 1 2\n  held concentration 1 1 1\n  f32 flow-ja-face 1 1 3 1 1 2\n"
      "END CONTINUOUS\n");
  std::vector<std::vector<double>> expect;
  const auto r = run_stepwise({}, [&](GwtModelType& m) {
    // The row cell comes first, as in the f32 line: entry (3, 2) is positive when mass enters cell
    // 3.
    const int ja = m.dis->con->con_get_jaindex(3, 2);
    // The order follows the observation lines, so value j here pairs with CSV column j + 1; column
    // 0 is the time.
    expect.push_back({m.x(2), m.x(1), m.flowja(ja)});
  });
  ASSERT_EQ(r.status, 0) << r.screen;
  const auto got = csv("tran.csv");
  ASSERT_EQ(got.size(), 3u);
  for (std::size_t k = 0; k < got.size(); ++k) {
    ASSERT_EQ(got[k].size(), 4u);
    EXPECT_TRUE(near(k + 1.0, got[k][0], 1e-14, 0.0));
    for (std::size_t j = 0; j < 3; ++j) EXPECT_TRUE(near(expect[k][j], got[k][j + 1], 1e-14, 1e-300)) << k << " " << j;
    EXPECT_EQ(got[k][2], 2.0);  // the constant cell
    EXPECT_GT(got[k][3], 0.0);  // mass enters cell 3 from cell 2
  }
}

// The line carries its own newline because END CONTINUOUS is appended directly to it. The name
// becomes part of the test name, so it must be unique and use only letters, digits and
// underscores.
struct ObsError {
  const char* name;
  std::string line;
  std::string error;
};

class GwtObsError : public GwtObs, public ::testing::WithParamInterface<ObsError> {};

TEST_P(GwtObsError, EndsTheRunNamingTheFile) {
  write_case("BEGIN CONTINUOUS FILEOUT tran.csv\n" + GetParam().line + "END CONTINUOUS\n");
  const auto r = run_stepwise();
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(stored(GetParam().error)) << r.screen;
  EXPECT_NE(r.screen.find("tran.obs"), std::string::npos) << r.screen;
}

// In a row of three cells, 1 and 3 both touch only cell 2, so no face joins them.
INSTANTIATE_TEST_SUITE_P(Cases, GwtObsError,
                         ::testing::Values(ObsError{"not_connected", "  f13 flow-ja-face 1 1 1 1 1 3\n",
                                                    "Error: No connection exists between cells identified in text: "
                                                    "1 1 1 1 1 3"},
                                           ObsError{"unknown_type", "  h head 1 1 1\n",
                                                    "Observation type not found: HEAD"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv::gwt_test
