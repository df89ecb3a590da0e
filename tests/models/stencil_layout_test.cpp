// The linear solver's two layouts of an ILU0/MILU0 solve on one model, a block of 4 layers of
// 7 x 9 cells with log-normal conductivities (tests/models/stencil_block): the stencil layout
// gives the head file of the compressed rows byte for byte and the same iteration counts, for
// every setting; the fused conjugate-gradient loops give the same heads to the closure.
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "models/model_run.hpp"
#include "solution/ims_linear.hpp"

namespace qv {
namespace {

using test::RunResult;

struct LayoutCase {
  const char* name;
  const char* from;  // text of sim.ims replaced by `to`
  const char* to;
  int status;  // of the run: 1 when it does not converge
};

class StencilLayout : public test::ModelCase, public ::testing::WithParamInterface<LayoutCase> {
 protected:
  struct Outcome {
    std::string heads;           // the head file
    std::string iterations;      // the listing's outer iteration table rows and iteration counts
    std::vector<double> values;  // every head of every record, read back
  };
  Outcome run_with(ImsLayout layout) {
    copy_case("stencil_block");
    if (*GetParam().from != '\0') edit("sim.ims", GetParam().from, GetParam().to);
    ImsLayoutScope scope(layout);
    const RunResult r = run();
    EXPECT_EQ(r.status, GetParam().status) << r.listing;
    Outcome o;
    o.heads = read_text("block.hds");
    for (const test::HeadRecord& h : read_heads("block.hds"))
      o.values.insert(o.values.end(), h.values.begin(), h.values.end());
    const std::string& lst = r.listing;
    std::size_t pos = 0;
    while ((pos = lst.find('\n', pos)) != std::string::npos) {
      const std::size_t end = lst.find('\n', pos + 1);
      const std::string line = lst.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
      if (line.rfind(" Model ", 0) == 0 || line.find("CALLS TO NUMERICAL SOLUTION") != std::string::npos ||
          line.find("TOTAL ITERATIONS") != std::string::npos)
        o.iterations += line + "\n";
      pos = end;
    }
    return o;
  }
};

TEST_P(StencilLayout, GivesTheHeadsOfTheCompressedRowsToTheLastBit) {
  const Outcome rows = run_with(ImsLayout::compressed_rows);
  const Outcome stencil = run_with(ImsLayout::stencil_unfused);
  ASSERT_FALSE(rows.heads.empty());
  ASSERT_FALSE(rows.iterations.empty());
  EXPECT_TRUE(rows.heads == stencil.heads);
  EXPECT_EQ(rows.iterations, stencil.iterations);

  if (GetParam().status != 0) return;
  // The fused loops round rho otherwise: the same heads to well within the closure.
  const Outcome fused = run_with(ImsLayout::automatic);
  const std::vector<double>& a = rows.values;
  const std::vector<double>& b = fused.values;
  ASSERT_EQ(a.size(), b.size());
  ASSERT_EQ(a.size(), 4u * 4u * 63u);  // four steps of four layers
  double worst = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) worst = std::fmax(worst, std::fabs(a[i] - b[i]));
  EXPECT_LT(worst, 1e-6);
  RecordProperty("worst_fused_difference", test::figure(worst));
}

// With a relaxation factor and diagonal scaling the factorization meets a bad pivot in its
// first row of every layer but the top one (the modified factorization is not invariant under
// the scaling), and each matrix is factored again without relaxation.
INSTANTIATE_TEST_SUITE_P(
    Settings, StencilLayout,
    ::testing::Values(LayoutCase{"CgMilu0", "", "", 0},
                      LayoutCase{"CgIlu0", "RELAXATION_FACTOR    0.97", "RELAXATION_FACTOR    0.0", 0},
                      LayoutCase{"BicgstabMilu0", "LINEAR_ACCELERATION  CG", "LINEAR_ACCELERATION  BICGSTAB", 0},
                      LayoutCase{"CgIlu0DiagonalScaling", "RELAXATION_FACTOR    0.97",
                                 "RELAXATION_FACTOR    0.0\n  SCALING_METHOD  DIAGONAL", 0},
                      LayoutCase{"BicgstabIlu0L2Scaling", "LINEAR_ACCELERATION  CG\n  RELAXATION_FACTOR    0.97",
                                 "LINEAR_ACCELERATION  BICGSTAB\n  SCALING_METHOD  L2NORM", 0},
                      LayoutCase{"CgOrthogonalizations", "LINEAR_ACCELERATION  CG",
                                 "LINEAR_ACCELERATION  CG\n  NUMBER_ORTHOGONALIZATIONS  3", 0},
                      LayoutCase{"CgMilu0DiagonalScalingBadPivots", "LINEAR_ACCELERATION  CG",
                                 "LINEAR_ACCELERATION  CG\n  SCALING_METHOD  DIAGONAL", 0}),
    [](const ::testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.name); });

// The same bad pivots under the usual closures and RELATIVE_RCLOSE, whose inner iterations
// end on the change alone: a factorization stopped at the bad pivot gave small changes far from
// the solution, and the run ended normally with a budget 14-38 % out. Now the run gives the heads
// of the same settings without relaxation, bit for bit, those heads are the solution to the
// closure, and a warning counts the factorizations done again.
class RelaxedScaledSolve : public test::ModelCase {
 protected:
  RunResult run_with(const char* relaxation, const char* scaling) {
    copy_case("stencil_block");
    edit("sim.ims", "OUTER_DVCLOSE  1.0e-9", "OUTER_DVCLOSE  1.0e-4");
    edit("sim.ims", "INNER_DVCLOSE        1.0e-10", "INNER_DVCLOSE        1.0e-4");
    edit("sim.ims", "INNER_RCLOSE         1.0e-8", std::string("INNER_RCLOSE  1.0e-6  RELATIVE_RCLOSE\n") + scaling);
    edit("sim.ims", "RELAXATION_FACTOR    0.97", relaxation);
    const RunResult r = run();
    EXPECT_EQ(r.status, 0) << r.listing;
    return r;
  }
};

TEST_F(RelaxedScaledSolve, EndsWithTheHeadsOfTheUnrelaxedFactorization) {
  const RunResult relaxed = run_with("RELAXATION_FACTOR  0.97", "SCALING_METHOD  DIAGONAL");
  const std::string relaxed_heads = read_text("block.hds");
  // The warning report folds its lines.
  std::string words;
  {
    std::istringstream in(relaxed.listing.substr(relaxed.listing.find("WARNING REPORT:")));
    for (std::string w; in >> w;) words += w + " ";
  }
  EXPECT_NE(words.find("(RELAXATION_FACTOR 0.97) met a pivot of the wrong sign in 4 factorization(s), the first in "
                       "outer iteration 1 of time step 1 of stress period 1; each was done again without relaxation."),
            std::string::npos)
      << relaxed.listing;
  run_with("RELAXATION_FACTOR  0.0", "SCALING_METHOD  DIAGONAL");
  EXPECT_TRUE(relaxed_heads == read_text("block.hds"));
  const std::vector<test::HeadRecord> got = read_heads("block.hds");

  copy_case("stencil_block");  // the tight closure of the case itself
  edit("sim.ims", "RELAXATION_FACTOR    0.97", "RELAXATION_FACTOR    0.0");
  ASSERT_EQ(run().status, 0);
  const std::vector<test::HeadRecord> want = read_heads("block.hds");
  ASSERT_EQ(got.size(), want.size());
  double worst = 0.0;
  for (std::size_t r = 0; r < got.size(); ++r)
    for (std::size_t i = 0; i < got[r].values.size(); ++i)
      worst = std::fmax(worst, std::fabs(got[r].values[i] - want[r].values[i]));
  EXPECT_LT(worst, 1e-3);
  RecordProperty("worst_head_difference", test::figure(worst));
}

}  // namespace
}  // namespace qv
