// The linear solver's two layouts of an ILU0/MILU0 solve on one model, a block of 4 layers of
// 7 x 9 cells with log-normal conductivities (tests/models/stencil_block): the stencil layout
// gives the head file of the compressed rows byte for byte and the same iteration counts, for
// every setting; the fused conjugate-gradient loops give the same heads to the closure.
#include <cmath>
#include <cstring>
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
// first row of every layer but the top one, the stencil layout hands the solve to the compressed
// rows, and the run does not converge (the modified factorization is not invariant under the
// scaling).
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
                                 "LINEAR_ACCELERATION  CG\n  SCALING_METHOD  DIAGONAL", 1}),
    [](const ::testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qv
