// The node-property-flow fill of one outer iteration on a 100 x 100 x 10 structured grid
// (1e5 cells, about 2.9e5 connection pairs): confined cells (the saturated conductance),
// convertible cells outside Newton (harmonic averaging of the saturated thicknesses), convertible
// cells in Newton (upstream smoothed saturation, then the Newton terms). It reports the time per
// pair and the heap allocations made by the fills (expected 0), against the floor of the bare
// scatter.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "discretization/connections.hpp"
#include "discretization/dis.hpp"
#include "flow/gwf_npf.hpp"
#include "run/run_state.hpp"
#include "simulation/tdis.hpp"
#include "utilities/file_units.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/unit_table.hpp"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// Gates the counter, so that building the model, which allocates heavily, leaves no trace in it.
// While it is true, an allocation through this operator new from anywhere in the process counts,
// not just one made by the fill.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// Replaces the global allocator of the whole program. Relaxed order is enough because the counter
// is a plain tally that orders no other memory. A request for 0 bytes becomes 1, since malloc(0)
// may return null and that would be thrown as bad_alloc.
void* operator new(std::size_t n) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
// The sized form needs its own replacement: memory from the operator new above comes from malloc,
// so both forms must hand it back to free.
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

constexpr int kLay = 10, kRow = 100, kCol = 100;

// One complete flow package on its own grid. The vectors hold the storage and the Array1 members
// are set on their data pointers, so a vector must have its final size before the matching reset
// and must not be resized afterwards.
struct Model {
  std::filesystem::path dir;
  std::unique_ptr<qv::DisBaseType> dis;
  std::unique_ptr<qv::GwfNpfType> npf;
  std::vector<int> ibuf, idx;
  std::vector<double> xbuf, abuf, rbuf;
  qv::Array1<int> ibound, idxglo;
  qv::Array1<double> x, amat, rhs;

  Model(int icelltype, int inewton) {
    qv::run_state_reset();
    // The process id keeps two benchmark processes apart. The directory becomes the current one
    // because the input files below are opened by relative name.
    dir = std::filesystem::temp_directory_path() / ("qvsim_npf_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::string d = "BEGIN DIMENSIONS\n NLAY " + std::to_string(kLay) + "\n NROW " + std::to_string(kRow) + "\n NCOL " +
                    std::to_string(kCol) +
                    "\nEND DIMENSIONS\nBEGIN GRIDDATA\n DELR\n CONSTANT 10\n DELC\n CONSTANT 10\n TOP\n "
                    "CONSTANT 100\n BOTM LAYERED\n";
    // Layer bottoms run from 90 (k = 1) down to 0 (k = 10); with the top at 100 each layer is 10
    // thick.
    for (int k = 1; k <= kLay; ++k) d += " CONSTANT " + std::to_string(100 - 10 * k) + "\n";
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before openfile reads it.
    std::ofstream("b.dis") << d << "END GRIDDATA\n";
    std::ofstream("b.npf") << "BEGIN GRIDDATA\n ICELLTYPE\n CONSTANT " << icelltype
                           << "\n K\n CONSTANT 2.5\n K33\n CONSTANT 0.25\nEND GRIDDATA\n";
    qv::unit_open(900, "b.lst", "FORMATTED", "SEQUENTIAL", "REPLACE", "WRITE");
    qv::tdis_allocate_scalars();  // the step numbers the wetting-and-drying pass reads
    // These scalars must be registered under GWF before the packages are created. INEWTON takes
    // the argument and the other four are 0.
    for (const char* name : {"INEWTON", "IPRPAK", "IPRFLOW", "IPAKCB", "INEWTONUR"}) {
      int* p = nullptr;
      qv::mem_allocate(p, name, "GWF");
      *p = std::string(name) == "INEWTON" ? inewton : 0;
    }
    int u = 0;
    qv::openfile(u, 0, "b.dis", "DIS6");
    qv::gwfdis_cr(dis, "GWF", u, 900);
    dis->dis_df();
    const int n = *dis->nodes, nja = *dis->nja;
    u = 0;
    qv::openfile(u, 0, "b.npf", "NPF6");
    qv::npf_cr(npf, "GWF", u, 900);
    npf->npf_df(*dis, nullptr, 0);
    ibuf.assign(n, 1);
    xbuf.resize(n);
    // The integer division gives the layer: cell 0 starts at 95, cell 10000, the first of the
    // second layer, at 85. The last term adds a slight fall from cell to cell, so neighbours never
    // have equal heads.
    for (int i = 0; i < n; ++i) xbuf[i] = 95.0 - 10.0 * (i / (kRow * kCol)) - 0.001 * (i % (kRow * kCol));
    ibound.reset(ibuf.data(), n);
    x.reset(xbuf.data(), n);
    npf->npf_ar(nullptr, ibound, x);
    abuf.assign(nja, 0.0);
    rbuf.assign(n, 0.0);
    idx.resize(nja);
    // A one-based identity map: the matrix has exactly the grid's own pattern, so connection i
    // goes to entry i.
    for (int i = 0; i < nja; ++i) idx[i] = i + 1;
    amat.reset(abuf.data(), nja);
    rhs.reset(rbuf.data(), n);
    idxglo.reset(idx.data(), nja);
  }
  // The package goes before the grid it was defined on. The process then leaves the directory
  // before deleting it, and the error_code overloads keep file system errors from throwing out of
  // a destructor.
  ~Model() {
    npf->npf_da();
    dis->dis_da();
    qv::run_state_reset();
    std::error_code ec;
    std::filesystem::current_path("/", ec);
    std::filesystem::remove_all(dir, ec);
  }
};

void run(benchmark::State& state, int icelltype, int inewton) {
  Model m(icelltype, inewton);
  // Runs once, outside the timed loop, so its cost is not part of the figure.
  m.npf->npf_cf(1, *m.dis->nodes, m.x);
  allocations = 0;
  counting = true;
  for (auto _ : state) {
    m.npf->npf_fc(1, *m.dis->nja, m.amat, m.idxglo, m.rhs, m.x);
    if (inewton) m.npf->npf_fn(1, *m.dis->nja, m.amat, m.idxglo, m.rhs, m.x);
    benchmark::DoNotOptimize(m.abuf.data());
  }
  // Counting stops before the counters are filled in, because inserting into that map allocates.
  counting = false;
  state.counters["allocations"] = static_cast<double>(allocations.load());
  state.counters["pairs"] = *m.dis->njas;
  // kIsRate divides the pairs by the elapsed time and kInvert turns the result over, giving
  // seconds per pair. The grid has 198000 horizontal and 90000 vertical pairs, 288000 in all; 100
  // iterations in 0.288 s would give 1e-8, that is 10 ns.
  state.counters["ns_per_pair"] = benchmark::Counter(static_cast<double>(*m.dis->njas) * state.iterations(),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The floor: the same four scattered additions of the saturated conductance per pair over raw
// arrays, with no rule applied.
void BM_NpfFc_ScatterFloor(benchmark::State& state) {
  Model m(0, 0);
  const qv::ConnectionsType& con = *m.dis->con;
  const int n = *m.dis->nodes;
  const int *ia = con.ia.data(), *ja = con.ja.data(), *jas = con.jas.data(), *isym = con.isym.data();
  const int* idx = m.idx.data();
  const double* cs = m.npf->condsat.data();
  double* a = m.abuf.data();
  for (auto _ : state) {
    for (int r = 1; r <= n; ++r) {
      // The index arrays are one-based and the diagonal leads its row: if ia starts 1, 4, row 1
      // has its diagonal at 1 and its neighbours at 2 and 3.
      const int d = ia[r - 1];
      for (int ii = d + 1; ii < ia[r]; ++ii) {
        const int c = ja[ii - 1];
        // Each pair appears in both rows; taking it from the lower-numbered cell alone handles it
        // once.
        if (c < r) continue;
        const double v = cs[jas[ii - 1] - 1];
        a[idx[ii - 1] - 1] += v;
        a[idx[d - 1] - 1] -= v;
        // isym leads to the same connection seen from the other cell, so this is entry (c, r), and
        // the next line updates the diagonal of row c.
        a[idx[isym[ii - 1] - 1] - 1] += v;
        a[idx[ia[c - 1] - 1] - 1] -= v;
      }
    }
    benchmark::DoNotOptimize(a);
  }
}

void BM_NpfFc_Confined(benchmark::State& state) {
  run(state, 0, 0);
}
void BM_NpfFc_Convertible(benchmark::State& state) {
  run(state, 1, 0);
}
void BM_NpfFcFn_Newton(benchmark::State& state) {
  run(state, 1, 1);
}

BENCHMARK(BM_NpfFc_Confined)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NpfFc_Convertible)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NpfFcFn_Newton)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NpfFc_ScatterFloor)->Unit(benchmark::kMillisecond);

}  // namespace
