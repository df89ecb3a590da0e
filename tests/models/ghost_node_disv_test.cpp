// Ghost-node corrections on a vertex grid: a contributing place whose cell identifier is all
// zeros ("0 0", layer and cell) is empty, adds nothing and leaves its weight with cell n, while
// "1 0" names no cell and is refused with the file named.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

class GhostNodeDisv : public test::ModelCase {
 protected:
  // A correction between cells 42 and 43 of layer 1 (a row of the 3 x 40 grid) with the places
  // and weights given.
  void write_gnc(int numalphaj, const std::string& places) {
    dir.write("flow.gnc", "BEGIN OPTIONS\n  EXPLICIT\nEND OPTIONS\nBEGIN DIMENSIONS\n  NUMGNC  1\n  NUMALPHAJ  " +
                              std::to_string(numalphaj) + "\nEND DIMENSIONS\nBEGIN GNCDATA\n  1 42  1 43  " + places +
                              "\nEND GNCDATA\n");
  }
  std::vector<double> heads() {
    const test::RunResult r = run();
    EXPECT_EQ(r.status, 0) << r.listing;
    const auto h = read_heads("flow.hds");
    return h.empty() ? std::vector<double>{} : h.back().values;
  }
};

TEST_F(GhostNodeDisv, ZeroCellIdIsAnEmptyPlaceAndOneZeroIsRefused) {
  copy_case("confined_1d_disv");
  const auto plain = heads();
  edit("flow.nam", "  OC6  flow.oc\n", "  GNC6  flow.gnc\n  OC6  flow.oc\n");
  write_gnc(1, "1 41  0.3");
  const auto one_place = heads();
  write_gnc(2, "1 41  0 0  0.3  0.5");
  const auto with_empty = heads();
  ASSERT_EQ(plain.size(), 120u);
  ASSERT_EQ(one_place.size(), plain.size());
  ASSERT_EQ(with_empty.size(), plain.size());
  double moved = 0.0, apart = 0.0;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    moved = std::max(moved, std::fabs(one_place[i] - plain[i]));
    apart = std::max(apart, std::fabs(with_empty[i] - one_place[i]));
  }
  EXPECT_GT(moved, 1e-3);   // the correction acts
  EXPECT_LT(apart, 1e-12);  // the empty place and its weight add nothing

  write_gnc(2, "1 41  1 0  0.3  0.5");
  const test::RunResult r = run();
  EXPECT_EQ(r.status, 2);
  const std::string said = test::listing_words(r.listing);
  EXPECT_NE(said.find("Cell2d number in list is outside of the grid 0"), std::string::npos) << r.listing;
  EXPECT_NE(r.listing.find("ERROR OCCURRED WHILE READING FILE 'flow.gnc'"), std::string::npos) << r.listing;
}

}  // namespace
}  // namespace qv
