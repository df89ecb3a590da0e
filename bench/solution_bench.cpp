// The numerical solution's row kernels, which run once or more per outer iteration over every
// row of the assembled system: the matrix reset, the residual norm, the preparation of the rows
// before a linear solve and the largest-change search. The system is the 7-point pattern of
// 100x100x100 cells (one million rows, about seven million entries) with every tenth row
// inactive. Each benchmark reports the bytes it streams per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "solution/solution_matrix.hpp"
#include "utilities/sparse.hpp"

namespace {

// A compressed-row system with one-based ia and ja, the diagonal first in each row. An active
// value of 0 marks a row as inactive.
struct System {
  int neq = 0;
  std::vector<int> ia, ja, active;
  std::vector<double> amat, rhs, x, xtemp;
};

// Built on the first call and shared from then on, so the costly assembly happens once per
// process. Benchmarks that modify the arrays must take a copy.
const System& grid() {
  static const System s = [] {
    constexpr int n = 100;
    System g;
    g.neq = n * n * n;
    qv::SparseMatrix sp;
    sp.sparse_init(g.neq, g.neq, 7);
    // One-based cell number with i running fastest: (0, 0, 0) gives 1 and (99, 99, 99) gives 1 +
    // 99 + 100 * 9999 = 1000000.
    auto id = [](int i, int j, int k) { return 1 + i + n * (j + n * k); };
    for (int k = 0; k < n; ++k)
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          const int r = id(i, j, k);
          sp.sparse_addconnection(r, r, 1);
          if (i > 0) sp.sparse_addconnection(r, id(i - 1, j, k), 1);
          if (i < n - 1) sp.sparse_addconnection(r, id(i + 1, j, k), 1);
          if (j > 0) sp.sparse_addconnection(r, id(i, j - 1, k), 1);
          if (j < n - 1) sp.sparse_addconnection(r, id(i, j + 1, k), 1);
          if (k > 0) sp.sparse_addconnection(r, id(i, j, k - 1), 1);
          if (k < n - 1) sp.sparse_addconnection(r, id(i, j, k + 1), 1);
        }
    // nnz is final only after the last connection. Faces lack neighbours, so it is 7000000 - 6 *
    // 10000 = 6940000.
    g.ia.resize(static_cast<std::size_t>(g.neq) + 1);
    g.ja.resize(static_cast<std::size_t>(sp.nnz));
    int ierr = 0;
    sp.sparse_filliaja(g.ia, g.ja, ierr, true);
    g.amat.assign(g.ja.size(), 1.0);
    // Relies on the diagonal being the first entry of its row. With 1 elsewhere, an interior row
    // sums to 0 and a row on a face to less.
    for (int r = 0; r < g.neq; ++r) g.amat[static_cast<std::size_t>(g.ia[r] - 1)] = -6.0;
    g.rhs.assign(static_cast<std::size_t>(g.neq), 0.5);
    g.x.assign(static_cast<std::size_t>(g.neq), 1.0);
    g.xtemp.assign(static_cast<std::size_t>(g.neq), 0.75);
    g.active.assign(static_cast<std::size_t>(g.neq), 1);
    // Switches off rows 1, 11, 21 and so on in one-based numbers, 100000 in all, so the inactive
    // branch is taken regularly.
    for (int r = 0; r < g.neq; r += 10) g.active[static_cast<std::size_t>(r)] = 0;
    return g;
  }();
  return s;
}

void BM_Reset(benchmark::State& state) {
  // A copy, because the kernel overwrites both arrays and the shared system must keep its values
  // for the other benchmarks.
  System s = grid();
  for (auto _ : state) {
    qv::slnmat::zero(s.amat.data(), static_cast<int>(s.amat.size()));
    qv::slnmat::zero(s.rhs.data(), s.neq);
    // Makes the compiler treat the zeros as observed, so the repeated stores cannot be dropped.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long long>((s.amat.size() + s.rhs.size()) * 8));
}

void BM_Residual(benchmark::State& state) {
  const System& s = grid();
  for (auto _ : state) {
    double r = qv::slnmat::residual_l2(s.neq, s.ia.data(), s.ja.data(), s.active.data(), s.amat.data(), s.rhs.data(),
                                       s.x.data());
    benchmark::DoNotOptimize(r);
  }
  // 12 bytes per entry are the coefficient (8) and its column (4); 24 per row are ia and active (4
  // each) and rhs and x (8 each). One pass comes to about 107 MB.
  state.SetBytesProcessed(state.iterations() *
                          static_cast<long long>(s.amat.size() * 12 + static_cast<std::size_t>(s.neq) * 24));
}

void BM_PrepareRows(benchmark::State& state) {
  // The kernel gets writable arrays, so it works on a private copy. The copy is not restored
  // between iterations: each pass starts from what the previous one left.
  System s = grid();
  for (auto _ : state) {
    qv::slnmat::prepare_rows(s.neq, s.ia.data(), s.active.data(), s.amat.data(), s.rhs.data(), s.x.data(),
                             s.xtemp.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(static_cast<std::size_t>(s.neq) * 36));
}

void BM_Dxmax(benchmark::State& state) {
  const System& s = grid();
  for (auto _ : state) {
    // Reset in each iteration so that no search starts from an earlier maximum. Since x is 1.0 and
    // xtemp 0.75 throughout, every active row shows the same change of 0.25.
    double v = 0.0;
    int row = 0;
    qv::slnmat::dxmax(s.neq, s.active.data(), s.x.data(), s.xtemp.data(), v, row);
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(row);
  }
  // 20 bytes per row: active (4), x (8) and xtemp (8).
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(static_cast<std::size_t>(s.neq) * 20));
}

BENCHMARK(BM_Reset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Residual)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dxmax)->Unit(benchmark::kMillisecond);

}  // namespace
