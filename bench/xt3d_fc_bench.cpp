// The full-tensor (XT3D) fill of one outer iteration on a 100 x 100 x 10 structured grid (1e5
// cells, about 2.9e5 connection pairs) with a rotated anisotropic tensor: confined cells (the
// saved coefficients only), convertible cells in the matrix variant (every connection computed
// anew, neighbours of neighbours in the matrix), the right-hand-side variant, and convertible
// cells in Newton (fill and Newton terms); and the connection flows. It reports the time per
// pair and the heap allocations made by the timed calls (expected 0).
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
#include "flow/xt3d.hpp"
#include "run/run_state.hpp"
#include "utilities/file_units.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/sparse.hpp"
#include "utilities/unit_table.hpp"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// True only around the timed loops, so the many allocations of the model setup stay out of the
// reported count.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// Global replacement that tallies calls while counting is on. The size is raised from 0 to 1
// because malloc(0) may return null, which here would look like exhausted memory.
void* operator new(std::size_t n) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
// Must match the malloc above as the unsized form does; the compiler may call either one.
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

constexpr int kLay = 10, kRow = 100, kCol = 100;

// The flow package, its full-tensor companion and a solution matrix wider than the grid's pattern.
// The Array1 members are set on the vectors' storage, so no vector may be resized after its reset.
struct Model {
  std::filesystem::path dir;
  std::unique_ptr<qv::DisBaseType> dis;
  std::unique_ptr<qv::GwfNpfType> npf;
  std::unique_ptr<qv::Xt3dType> xt3d;
  std::vector<int> ibuf, idx, sia, sja;
  std::vector<double> xbuf, abuf, rbuf, fbuf;
  qv::Array1<int> ibound, idxglo, iasln, jasln;
  qv::Array1<double> x, amat, rhs, flowja;

  Model(int icelltype, int inewton, const char* variant) {
    qv::run_state_reset();
    dir = std::filesystem::temp_directory_path() / ("qvsim_xt3d_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::string d = "BEGIN DIMENSIONS\n NLAY " + std::to_string(kLay) + "\n NROW " + std::to_string(kRow) + "\n NCOL " +
                    std::to_string(kCol) +
                    "\nEND DIMENSIONS\nBEGIN GRIDDATA\n DELR\n CONSTANT 10\n DELC\n CONSTANT 10\n TOP\n "
                    "CONSTANT 100\n BOTM LAYERED\n";
    for (int k = 1; k <= kLay; ++k) d += " CONSTANT " + std::to_string(100 - 10 * k) + "\n";
    std::ofstream("b.dis") << d << "END GRIDDATA\n";
    // The variant text becomes the single line of the options block. K and K22 differ on purpose:
    // with equal horizontal values a rotation by ANGLE1 would change nothing.
    std::ofstream("b.npf") << "BEGIN OPTIONS\n " << variant << "\nEND OPTIONS\nBEGIN GRIDDATA\n ICELLTYPE\n CONSTANT "
                           << icelltype
                           << "\n K\n CONSTANT 2.5\n K22\n CONSTANT 0.5\n K33\n CONSTANT 0.25\n ANGLE1\n CONSTANT 30\n"
                              "END GRIDDATA\n";
    qv::unit_open(900, "b.lst", "FORMATTED", "SEQUENTIAL", "REPLACE", "WRITE");
    // The packages expect these model scalars to be registered already, so this comes before their
    // creation. Only INEWTON can be nonzero.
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
    qv::xt3d_cr(xt3d, "GWF", u, 900);
    // Hands the tensor object to the package, so it has to exist by now and must outlive the
    // package's use of it.
    npf->npf_df(*dis, xt3d.get(), 0);
    // The solution's pattern: diagonals first, the grid's rows, the extended stencil.
    qv::SparseMatrix sp;
    // The 4 is just the starting room per row; an interior row already needs 7 entries before
    // neighbours of neighbours are added.
    sp.sparse_init(n, n, 4);
    for (int r = 1; r <= n; ++r) sp.sparse_addconnection(r, r, 1);
    dis->dis_ac(0, sp);
    npf->npf_ac(0, sp);
    // Sorting comes after both packages have added their connections, and before the maps below
    // look up positions in the finished rows.
    sp.sparse_sort();
    sia.assign(n + 1, 0);
    sja.assign(sp.nnz, 0);
    int ierr = 0;
    sp.sparse_filliaja(sia, sja, ierr);
    iasln.reset(sia.data(), n + 1);
    jasln.reset(sja.data(), sp.nnz);
    // One slot per grid connection, filled by dis_mc with the place of that connection in the
    // solution matrix. The extended stencil makes rows longer, so an identity map would not do
    // here.
    idx.assign(nja, 0);
    idxglo.reset(idx.data(), nja);
    dis->dis_mc(0, idxglo, iasln, jasln);
    // Needs the final iasln and jasln: the package locates its own extra entries in the same
    // pattern.
    npf->npf_mc(0, iasln, jasln);
    ibuf.assign(n, 1);
    xbuf.resize(n);
    for (int i = 0; i < n; ++i)
      xbuf[i] = 95.0 - 10.0 * (i / (kRow * kCol)) - 0.0004 * (i % (kRow * kCol));  // inside the cells
    ibound.reset(ibuf.data(), n);
    x.reset(xbuf.data(), n);
    npf->npf_ar(nullptr, ibound, x);
    // The matrix has the solution's nnz entries, while flowja below has one value per grid
    // connection, nja in all.
    abuf.assign(sp.nnz, 0.0);
    rbuf.assign(n, 0.0);
    fbuf.assign(nja, 0.0);
    amat.reset(abuf.data(), sp.nnz);
    rhs.reset(rbuf.data(), n);
    flowja.reset(fbuf.data(), nja);
  }
  // The package is released before the tensor object and the grid it was given in npf_df. The
  // directory is left before it is removed, and errors there are ignored instead of thrown.
  ~Model() {
    npf->npf_da();
    xt3d->xt3d_da();
    dis->dis_da();
    qv::run_state_reset();
    std::error_code ec;
    std::filesystem::current_path("/", ec);
    std::filesystem::remove_all(dir, ec);
  }
};

// Call this after counting is switched off, since adding counters allocates. The inverted rate is
// in seconds per pair: 288000 pairs in 2.88 ms give 1e-8, that is 10 ns.
void report(benchmark::State& state, const Model& m) {
  state.counters["allocations"] = static_cast<double>(allocations.load());
  state.counters["pairs"] = *m.dis->njas;
  state.counters["ns_per_pair"] = benchmark::Counter(static_cast<double>(*m.dis->njas) * state.iterations(),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The library may call a benchmark several times with different iteration counts; each call builds
// a new model and zeroes the tally, so the figures belong to that call alone. npf_cf runs once,
// before timing starts.
void fill(benchmark::State& state, int icelltype, int inewton, const char* variant) {
  Model m(icelltype, inewton, variant);
  m.npf->npf_cf(1, *m.dis->nodes, m.x);
  allocations = 0;
  counting = true;
  for (auto _ : state) {
    // The upper bound passed is the size of the solution matrix, not the grid's nja, because the
    // fill also reaches entries of the extended stencil.
    m.npf->npf_fc(1, m.amat.size(), m.amat, m.idxglo, m.rhs, m.x);
    // The Newton terms follow the fill in the same iteration, so the time per pair covers both.
    if (inewton) m.npf->npf_fn(1, m.amat.size(), m.amat, m.idxglo, m.rhs, m.x);
    benchmark::DoNotOptimize(m.abuf.data());
  }
  counting = false;
  report(state, m);
}

void BM_Xt3dFc_ConfinedSaved(benchmark::State& state) {
  fill(state, 0, 0, "XT3D");
}
void BM_Xt3dFc_Convertible(benchmark::State& state) {
  fill(state, 1, 0, "XT3D");
}
void BM_Xt3dFc_ConvertibleRhs(benchmark::State& state) {
  fill(state, 1, 0, "XT3D RHS");
}
void BM_Xt3dFcFn_Newton(benchmark::State& state) {
  fill(state, 1, 1, "XT3D");
}

// Times the flows between cells from given heads on convertible cells. No matrix is filled first:
// npf_cq gets the heads and the flow array, and npf_cf has prepared the cells beforehand.
void BM_Xt3dFlowja(benchmark::State& state) {
  Model m(1, 0, "XT3D");
  m.npf->npf_cf(1, *m.dis->nodes, m.x);
  allocations = 0;
  counting = true;
  for (auto _ : state) {
    m.npf->npf_cq(m.x, m.flowja);
    benchmark::DoNotOptimize(m.fbuf.data());
  }
  counting = false;
  report(state, m);
}

BENCHMARK(BM_Xt3dFc_ConfinedSaved)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xt3dFc_Convertible)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xt3dFc_ConvertibleRhs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xt3dFcFn_Newton)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xt3dFlowja)->Unit(benchmark::kMillisecond);

}  // namespace
