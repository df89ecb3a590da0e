// The flow model's own observations at the end of a run: HEAD and DRAWDOWN equal the saved
// heads, FLOW-JA-FACE equals the face flow of the budget, in both the text and the binary
// continuous output files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "models/model_run.hpp"
#include "utilities/strings.hpp"

namespace qv {
namespace {

class FlowObservations : public test::ModelCase {
 protected:
  void SetUp() override {
    test::ModelCase::SetUp();
    copy_case("confined_1d");
    edit("flow.nam", "  OC6  flow.oc\n", "  OC6  flow.oc\n  OBS6  flow.obs\n");
    // The same three observations in a text file and in a binary file.
    const std::string rows =
        "  h10  HEAD  1 2 10\n"
        "  d10  DRAWDOWN  1 2 10\n"
        "  q10  FLOW-JA-FACE  1 2 10  1 2 11\n";
    dir.write("flow.obs",
              "BEGIN OPTIONS\n  DIGITS 16\nEND OPTIONS\n"
              "BEGIN CONTINUOUS FILEOUT flow.obs.csv\n" +
                  rows +
                  "END CONTINUOUS\n"
                  "BEGIN CONTINUOUS FILEOUT flow.obs.bin BINARY\n" +
                  rows + "END CONTINUOUS\n");
  }

  // The saved head of cell (layer 1, row 2, column col) of the 3 x 40 layers.
  static double saved_head(const std::vector<test::HeadRecord>& heads, int col) {
    return heads.at(0).values.at(static_cast<std::size_t>(40 + col - 1));
  }

  // The face flow saved in FLOW-JA-FACE for the connection from node 50 (layer 1, row 2,
  // column 10) to node 51 of the full 2 x 3 x 40 grid: the diagonal comes first in each row,
  // then the neighbours in increasing order (for node 50: 10, 49, 51, 90, 170).
  static double saved_face_flow(const std::vector<test::BudgetStep>& steps) {
    const int nlay = 2, nrow = 3, ncol = 40;
    auto neighbours = [&](int n) {
      const int k = (n - 1) / (nrow * ncol), i = (n - 1) / ncol % nrow, j = (n - 1) % ncol;
      return (k > 0) + (k < nlay - 1) + (i > 0) + (i < nrow - 1) + (j > 0) + (j < ncol - 1);
    };
    std::size_t pos = 0;  // 0-based position of row 50's diagonal
    for (int n = 1; n < 50; ++n) pos += 1 + static_cast<std::size_t>(neighbours(n));
    return steps.at(0).flowja.at(pos + 3);
  }
};

TEST_F(FlowObservations, TextOutputEqualsSavedHeadsAndFlows) {
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto heads = read_heads("flow.hds");
  const auto budget = read_budget("flow.cbc");
  ASSERT_EQ(heads.size(), 2u);  // one record per layer

  const auto lines = test::split_lines(read_text("flow.obs.csv"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "time,H10,D10,Q10");
  std::vector<double> v;
  std::stringstream row(lines[1]);
  for (std::string cell; std::getline(row, cell, ',');) v.push_back(std::stod(cell));
  ASSERT_EQ(v.size(), 4u);
  const double h = saved_head(heads, 10);
  const double q = -saved_face_flow(budget);
  EXPECT_EQ(v[0], 1.0);
  // Sixteen significant digits of text.
  EXPECT_TRUE(test::near(h, v[1], 0.0, 1e-15));
  EXPECT_TRUE(test::near(75.0 - h, v[2], 1e-13, 1e-15));
  // Water moves from column 10 into column 11: the flow into column 10 across that face is
  // the row's flow with the opposite sign.
  EXPECT_TRUE(test::near(-q, v[3], 0.0, 1e-15));
  EXPECT_GT(q, 100.0);
}

TEST_F(FlowObservations, BinaryOutputHoldsTheExactValues) {
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto heads = read_heads("flow.hds");
  const auto budget = read_budget("flow.cbc");
  const std::string bin = read_text("flow.obs.bin");
  // A 100-byte header, the count, 40-character names, then time and values per step.
  ASSERT_EQ(bin.size(), 100u + 4u + 3u * 40u + 8u * 4u);
  EXPECT_EQ(bin.substr(0, 11), "cont double");
  std::int32_t nobs = 0;
  std::memcpy(&nobs, bin.data() + 100, 4);
  EXPECT_EQ(nobs, 3);
  EXPECT_EQ(rtrim(bin.substr(104, 40)), "H10");
  EXPECT_EQ(rtrim(bin.substr(184, 40)), "Q10");
  double v[4];
  std::memcpy(v, bin.data() + 224, sizeof v);
  const double h = saved_head(heads, 10);
  EXPECT_EQ(v[0], 1.0);
  EXPECT_EQ(v[1], h);
  EXPECT_EQ(v[2], 75.0 - h);
  EXPECT_EQ(v[3], saved_face_flow(budget));
}

}  // namespace
}  // namespace qv
