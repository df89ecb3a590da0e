// Building the pattern of a 1e6-cell grid with a 7-point stencil: each row gets its diagonal
// first, then its neighbours with the duplicate check, then the sorted compressed rows.
#include <benchmark/benchmark.h>

#include <vector>

#include "utilities/sparse.hpp"

namespace {

constexpr int kN = 100;  // cells per side: 1e6 cells

int node(int i, int j, int k) {
  return (k * kN + j) * kN + i + 1;
}

void build(qv::SparseMatrix& s, int room, std::vector<int>& ia, std::vector<int>& ja) {
  const int n = kN * kN * kN;
  s.sparse_init(n, n, room);
  for (int k = 0; k < kN; ++k)
    for (int j = 0; j < kN; ++j)
      for (int i = 0; i < kN; ++i) {
        const int r = node(i, j, k);
        s.sparse_addconnection(r, r, 1);
        if (k > 0) s.sparse_addconnection(r, node(i, j, k - 1), 1);
        if (j > 0) s.sparse_addconnection(r, node(i, j - 1, k), 1);
        if (i > 0) s.sparse_addconnection(r, node(i - 1, j, k), 1);
        if (i < kN - 1) s.sparse_addconnection(r, node(i + 1, j, k), 1);
        if (j < kN - 1) s.sparse_addconnection(r, node(i, j + 1, k), 1);
        if (k < kN - 1) s.sparse_addconnection(r, node(i, j, k + 1), 1);
      }
  ia.resize(static_cast<std::size_t>(n) + 1);
  ja.resize(static_cast<std::size_t>(s.nnz));
  int ierror = 0;
  s.sparse_filliaja(ia, ja, ierror, true);
  s.sparse_destroy();
}

// Room for the whole stencil from the start (the grids' estimate).
void BM_SparseStencil7(benchmark::State& state) {
  std::vector<int> ia, ja;
  for (auto _ : state) {
    qv::SparseMatrix s;
    build(s, static_cast<int>(state.range(0)), ia, ja);
    benchmark::DoNotOptimize(ja.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ja.size()));
}
BENCHMARK(BM_SparseStencil7)->Arg(7)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
