// The solution reads its only model's grid rows where its pattern is exactly those rows, and
// keeps rows of its own where exchanges or packages add entries; either way the run ends
// normally.
#include <gtest/gtest.h>

#include <string>

#include "models/model_run.hpp"
#include "run/command_line.hpp"
#include "run/run_driver.hpp"
#include "simulation/tdis.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/unit_table.hpp"

namespace qv {
namespace {

struct Rows {
  bool shared_ia = false, shared_ja = false;
  int nja = 0, status = -1;
  bool idxglo_finds_columns = false;  // every connection's position holds its column
  bool idxglo_identity = false;       // every connection is at its own position
};

class SolutionRows : public test::ModelCase {
 protected:
  // Creates and reads the simulation, compares the solution's rows with the model's grid
  // rows, then runs it to the end.
  Rows initialize_and_run(const std::string& model) {
    Rows r;
    test::ScreenCapture screen;
    try {
      const char* argv[] = {"qvsim"};
      cli_read_arguments(1, argv);
      run_initialize();
      Array1<int> sia, sja, mia, mja;
      mem_setptr(sia, "IA", "SLN_1");
      mem_setptr(sja, "JA", "SLN_1");
      mem_setptr(mia, "IA", model + "/CON");
      mem_setptr(mja, "JA", model + "/CON");
      r.shared_ia = sia.data() == mia.data();
      r.shared_ja = sja.data() == mja.data();
      r.nja = sja.size();
      Array1<int> idxglo;
      mem_setptr(idxglo, "IDXGLO", model);
      r.idxglo_finds_columns = r.idxglo_identity = idxglo.size() == mja.size();
      for (int ii = 1; ii <= idxglo.size() && r.idxglo_finds_columns; ++ii) {
        const int k = idxglo(ii);
        r.idxglo_finds_columns = k >= 1 && k <= sja.size() && sja(k) == mja(ii);
        r.idxglo_identity = r.idxglo_identity && k == ii;
      }
      const auto& t = tdis();
      while (*t.TOTALSIMTIME > *t.TOTIM)
        if (!run_do_timestep()) break;
      run_finalize();
      r.status = 0;
    } catch (const StopRun& s) {
      r.status = s.process_status();
    }
    return r;
  }
};

struct RowsCase {
  const char* folder;
  const char* model;
  bool shared;
};

class SolutionRowsOf : public SolutionRows, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(SolutionRowsOf, AreTheGridRowsOnlyWhereNothingAddsEntries) {
  const RowsCase c = GetParam();
  copy_case(c.folder);
  const Rows r = initialize_and_run(c.model);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.shared_ia, c.shared);
  EXPECT_EQ(r.shared_ja, c.shared);
  // The model's coefficients go where the solution keeps their columns; on the grid's own rows
  // that is each connection's own position.
  EXPECT_TRUE(r.idxglo_finds_columns);
  EXPECT_EQ(r.idxglo_identity, c.shared);
}

// One model alone (on a structured, a vertex and an unstructured grid); two models and their
// exchange; one model whose full-tensor formulation adds the neighbours' neighbours to the rows.
INSTANTIATE_TEST_SUITE_P(Cases, SolutionRowsOf,
                         ::testing::Values(RowsCase{"confined_1d", "FLOW", true},
                                           RowsCase{"confined_1d_disv", "FLOW", true},
                                           RowsCase{"confined_1d_disu", "FLOW", true},
                                           RowsCase{"exchange_1d", "LEFT", false},
                                           RowsCase{"xt3d_tensor", "FLOW", false}),
                         [](const auto& info) { return std::string(info.param.folder); });

}  // namespace
}  // namespace qv
