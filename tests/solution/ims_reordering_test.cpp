/*
 * Small graphs, a grid and seeded random graphs are run through the row orderings, then vectors
 * and a matrix are moved by such an order and back. Edge lists become symmetric matrices, and one
 * helper computes the order for them and checks it against its inverse. Orders are 1-based:
 * `lorder` gives the old row at a new position, `iorder` the new position of an old row. Results
 * are compared with known permutations, with the sequence 1..n, or by the fill they cause.
 */
#include "solution/ims_reordering.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "solution/ims_test_systems.hpp"

namespace qv {
namespace {

using test::Csr;
using test::view;

// A symmetric pattern from an edge list (nodes 1..n), diagonal first, columns ascending.
Csr graph(int n, const std::vector<std::pair<int, int>>& edges) {
  // Slot 0 stays empty so that node numbers index directly. The sets merge repeated edges and
  // yield ascending neighbours. An edge from a node to itself must not be passed in: it would add
  // a second diagonal entry to the row.
  std::vector<std::set<int>> nb(n + 1);
  for (auto [a, b] : edges) {
    nb[a].insert(b);
    nb[b].insert(a);
  }
  return test::csr_from_rows(n, [&](int i, std::vector<std::pair<int, double>>& row, double& diag) {
    diag = 1.0 + nb[i].size();
    for (int j : nb[i]) row.push_back({j, -1.0});
  });
}

// Only the pattern is handed over, so the matrix values have no influence on the order.
std::vector<int> order(int iord, Csr& m) {
  std::vector<int> lorder(m.neq), iorder(m.neq);
  imslinearsub_calc_order(iord, m.neq, m.nja(), m.IA(), m.JA(), view(lorder), view(iorder));
  for (int k = 1; k <= m.neq; ++k) EXPECT_EQ(iorder[lorder[k - 1] - 1], k);
  return lorder;
}

std::vector<std::pair<int, int>> chain(const std::vector<int>& nodes) {
  std::vector<std::pair<int, int>> e;
  // Starting at 1 pairs a node with its predecessor, so {2, 1, 3} gives edges 2-1 and 1-3, and a
  // list of one node or none gives no edges.
  for (std::size_t i = 1; i < nodes.size(); ++i) e.push_back({nodes[i - 1], nodes[i]});
  return e;
}

// `rcm` and `md` are expected `lorder` arrays, old rows listed by new position.
struct OrderCase {
  const char* name;
  int n;
  std::vector<std::pair<int, int>> edges;
  std::vector<int> rcm, md;
};

class ImsOrdering : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ImsOrdering, GivesTheExpectedPermutation) {
  const OrderCase& c = GetParam();
  Csr m = graph(c.n, c.edges);
  EXPECT_EQ(order(IORD_RCM, m), c.rcm) << c.name;
  EXPECT_EQ(order(IORD_MD, m), c.md) << c.name;
}

// The RCM column is a breadth-first numbering read backwards. For the star, root 3 gives 3, 1, 2,
// 4, 5, hence {5, 4, 2, 1, 3}.
INSTANTIATE_TEST_SUITE_P(Graphs, ImsOrdering,
                         ::testing::Values(
                             // A chain in order: numbered from the far end.
                             OrderCase{"chain", 5, chain({1, 2, 3, 4, 5}), {5, 4, 3, 2, 1}, {5, 4, 3, 2, 1}},
                             // Node 1 in the middle of the chain 2-1-3-4-5: the root search moves to the end node 5.
                             OrderCase{
                                 "chain from the middle", 5, chain({2, 1, 3, 4, 5}), {2, 1, 3, 4, 5}, {5, 4, 3, 1, 2}},
                             // Two blocks 1-3-5 and 2-4: the block holding row 1 first, each reversed by itself.
                             OrderCase{"two blocks",
                                       5,
                                       [] {
                                         auto e = chain({1, 3, 5});
                                         e.push_back({2, 4});
                                         return e;
                                       }(),
                                       {5, 3, 1, 4, 2},
                                       {5, 3, 1, 4, 2}},
                             // No connections: every node a component of its own.
                             OrderCase{"diagonal", 4, {}, {1, 2, 3, 4}, {4, 3, 2, 1}},
                             // A star: RCM roots at a leaf; MD takes the highest-numbered leaves first, then the
                             // centre once its degree has fallen to that of the last leaf.
                             OrderCase{"star", 5, {{1, 2}, {1, 3}, {1, 4}, {1, 5}}, {5, 4, 2, 1, 3}, {5, 4, 3, 1, 2}}),
                         [](const auto& info) {
                           std::string s = info.param.name;
                           // GoogleTest rejects parameter names containing spaces.
                           std::replace(s.begin(), s.end(), ' ', '_');
                           return s;
                         });

// Nonzeros of the Cholesky factor of the symmetric pattern taken in the given order.
long long fill(const Csr& m, const std::vector<int>& lorder) {
  const int n = m.neq;
  std::vector<int> inv(n + 1);
  // `inv` maps a 1-based old row to its 0-based elimination step, so `lorder` must be a true
  // permutation.
  for (int k = 0; k < n; ++k) inv[lorder[k]] = k;
  std::vector<std::set<int>> adj(n);
  for (int i = 0; i < n; ++i)
    for (int k = m.ia[i] - 1; k < m.ia[i + 1] - 1; ++k)
      if (m.ja[k] - 1 != i) adj[inv[i + 1]].insert(inv[m.ja[k]]);
  long long count = 0;
  for (int v = 0; v < n; ++v) {
    std::vector<int> higher;
    // Eliminated neighbours remain in the sets, hence the filter on later nodes.
    for (int u : adj[v])
      if (u > v) higher.push_back(u);
    count += static_cast<long long>(higher.size());
    // Eliminating v connects its remaining neighbours pairwise. Both directions get inserted,
    // which keeps the pattern symmetric for later steps.
    for (std::size_t a = 0; a < higher.size(); ++a)
      for (std::size_t b = 0; b < higher.size(); ++b)
        if (a != b) adj[higher[a]].insert(higher[b]);
  }
  return count;
}

TEST(ImsOrdering, OrdersOfAGridAreValidAndReduceFill) {
  Csr m = test::laplacian_grid(12, 10, 1, 0.0);
  std::vector<int> natural(m.neq);
  std::iota(natural.begin(), natural.end(), 1);
  for (int iord : {IORD_RCM, IORD_MD}) {
    std::vector<int> lo = order(iord, m);
    std::vector<int> sorted = lo;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, natural);
    if (iord == IORD_MD) {
      // The multiplication comes first, in integers: a natural fill of 1000 would require at most
      // 749.
      EXPECT_LT(fill(m, lo), fill(m, natural) * 3 / 4);
    }
  }
}

TEST(ImsOrdering, RandomGraphsGiveValidPermutations) {
  // The engine's sequence for a given seed is fixed by the C++ standard, and plain remainders keep
  // the graphs identical across libraries.
  std::mt19937 rng(7);
  for (int trial = 0; trial < 60; ++trial) {
    const int n = 1 + static_cast<int>(rng() % 60);
    std::vector<std::pair<int, int>> e;
    // Between 0 and 3n edges are drawn, so isolated nodes and disconnected graphs can occur.
    const int ne = static_cast<int>(rng() % (3 * n + 1));
    for (int k = 0; k < ne; ++k) {
      const int a = 1 + static_cast<int>(rng() % n), b = 1 + static_cast<int>(rng() % n);
      if (a != b) e.push_back({a, b});
    }
    Csr m = graph(n, e);
    for (int iord : {IORD_RCM, IORD_MD}) {
      std::vector<int> lo = order(iord, m);
      std::sort(lo.begin(), lo.end());
      for (int k = 0; k < n; ++k) ASSERT_EQ(lo[k], k + 1) << "trial " << trial << " order " << iord;
    }
  }
}

TEST(ImsPermutation, VectorThereAndBackAgain) {
  std::vector<int> lorder = {3, 1, 4, 5, 2}, iorder(5);
  for (int k = 1; k <= 5; ++k) iorder[lorder[k - 1] - 1] = k;
  std::vector<double> x = {10, 20, 30, 40, 50};
  // Passing `iorder` sends entry i to position iorder(i): 10 goes to position 2 and 20 to position
  // 5.
  ims_permute_vec_inplace(5, view(x), view(iorder));
  // Position k holds the old row lorder(k).
  EXPECT_EQ(x, (std::vector<double>{30, 10, 40, 50, 20}));
  EXPECT_EQ(iorder, (std::vector<int>{2, 5, 1, 3, 4}));  // returned unchanged
  // The inverse permutation undoes the move: 30, now at position 1, returns to position lorder(1)
  // = 3.
  ims_permute_vec_inplace(5, view(x), view(lorder));
  EXPECT_EQ(x, (std::vector<double>{10, 20, 30, 40, 50}));
}

TEST(ImsPermutation, MatrixRowsAndColumnsMoveTogether) {
  Csr m = test::convection_diffusion(3, 3, 1.0);
  std::vector<int> lorder = order(IORD_MD, m), iorder(m.neq);
  for (int k = 1; k <= m.neq; ++k) iorder[lorder[k - 1] - 1] = k;
  std::vector<int> iao(m.neq + 1), jao(m.nja()), work(m.neq);
  std::vector<double> ao(m.nja());
  ims_permute_matrix(m.neq, m.nja(), m.A(), m.JA(), m.IA(), view(ao), view(jao), view(iao), view(iorder), view(work),
                     1);
  // `p` holds its own copies, so it still serves as the reference after `jao` and `iao` are
  // written again below.
  Csr p{m.neq, iao, jao, ao};
  const auto a = m.dense(), b = p.dense();
  for (int i = 0; i < m.neq; ++i) {
    EXPECT_EQ(p.ja[p.ia[i] - 1], i + 1);  // the diagonal stays first
    // Rows and columns use the same order, so new entry (i, j) is old entry (lorder(i),
    // lorder(j)).
    for (int j = 0; j < m.neq; ++j) EXPECT_EQ(b[i][j], a[lorder[i] - 1][lorder[j] - 1]);
  }
  // And back: the original layout, entry for entry.
  std::vector<int> ia2(m.neq + 1), ja2(m.nja());
  std::vector<double> a2(m.nja());
  // Swapping in `lorder` inverts the permutation. Values are moved and not recomputed, so exact
  // comparison is valid.
  ims_permute_matrix(m.neq, m.nja(), view(ao), view(jao), view(iao), view(a2), view(ja2), view(ia2), view(lorder),
                     view(work), 1);
  EXPECT_EQ(ia2, m.ia);
  EXPECT_EQ(ja2, m.ja);
  EXPECT_EQ(a2, m.a);
  // Job 2 moves the pattern alone.
  std::vector<double> untouched(m.nja(), -7.0);
  // The -7.0 filling makes a write to the value array visible.
  ims_permute_matrix(m.neq, m.nja(), m.A(), m.JA(), m.IA(), view(untouched), view(jao), view(iao), view(iorder),
                     view(work), 2);
  EXPECT_EQ(untouched, std::vector<double>(m.nja(), -7.0));
  EXPECT_EQ(jao, p.ja);
}

}  // namespace
}  // namespace qv
