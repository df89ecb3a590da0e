/*
 * Turns rows of cell neighbours into a symmetric connection table and releases that table again. A
 * builder registers the scalars, sets the sizes, allocates the arrays and fills the rows;
 * con_finalize then checks them and folds values given per entry into values per connection.
 * con_fill_isym must run before con_fill_jas, because the numbering of the lower entries goes
 * through the reverse positions. The array views use 1-based indices and the work vectors 0-based
 * ones. Errors are collected through the simulation's error store and checked between steps, since
 * later steps index with values that earlier ones verified. The list of shareable paths is state
 * common to all grids in the process.
 */
#include "discretization/connections.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "utilities/array_readers.hpp"
#include "utilities/constants.hpp"
#include "utilities/general.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"

namespace qv {

namespace {

constexpr double DEGREES_TO_RADIANS = 0.017453292519943295;
// Fills ANGLEX in con_finalize when IANGLEX is 0; the value lies far outside any angle in radians.
constexpr double ANGLEX_NODATA = 3.0e30;

std::string array_error(std::string_view name) {
  return "Error in array: " + std::string(name) + ".";
}
// Pads on the left to 24 characters, so IAC gets 21 blanks. The name must not be longer than 24,
// because the blank count is an unsigned subtraction.
std::string rjust24(std::string_view name) {
  return std::string(24 - name.size(), ' ') + std::string(name);
}

// A value of an asymmetry message: 15 characters, integers right-justified, reals G(15,6).
std::string f15(int v) {
  return fmt_i(v, 15);
}
std::string f15(double v) {
  return fmt_g(v, 15, 6);
}

// T is int for IHC and double for HWVA, and the matching f15 overload picks the number format. ii
// and jj are positions in JA, while n and m are cell numbers.
template <class T>
std::string asymmetry_error(std::string_view name, int ii, int jj, T v1, T v2, int n, int m) {
  return array_error(name) + " Array is not symmetric in positions: " + itoa(ii) + " and " + itoa(jj) + "." +
         " Values in these positions are: " + f15(v1) + " and " + f15(v2) + " For node " + itoa(n) +
         " connected to node " + itoa(m);
}

// Frees a registered array unless it shares the storage of `target` (an alias is detached; so
// is the alias of an empty target, which has no storage and no record of its own).
template <class V>
void release_unless_alias(V& a, const V& target, std::string_view name, std::string_view path) {
  // Size is compared as well as address, so that two views count as the same only when they cover
  // the same entries. Resetting the view drops the reference and leaves the storage to target.
  if (a.data() == target.data() && a.size() == target.size()) {
    a = V{};
  } else {
    mem_deallocate(a, name, path);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Module procedures.

void con_fill_isym(int neq, int /*nja*/, const Array1<int>& ia, const Array1<int>& ja, const Array1<int>& isym) {
  // Looks up each entry n -> m by scanning row m for n. For three cells in a line, IA = 1,3,6,8
  // and JA = 1,2, 2,1,3, 3,2 give ISYM = 1,4,3,2,7,6,5: position 5 (2 -> 3) pairs with position 7
  // (3 -> 2).
  for (int n = 1; n <= neq; ++n) {
    for (int ii = ia(n); ii < ia(n + 1); ++ii) {
      const int m = ja(ii);
      if (m == n) {
        isym(ii) = ii;
        continue;
      }
      // Zero stays in place when the scan of row m finds no n, and callers test for it to detect
      // an asymmetric JA.
      isym(ii) = 0;
      // A cell number outside the rows has no reverse entry; the caller reports it.
      if (m < 1 || m > neq) continue;
      for (int jj = ia(m); jj < ia(m + 1); ++jj) {
        if (ja(jj) == n) {
          isym(ii) = jj;
          break;
        }
      }
    }
  }
}

void con_fill_jas(int neq, int /*nja*/, const Array1<int>& ia, const Array1<int>& ja, const Array1<int>& isym,
                  const Array1<int>& jas) {
  // Upper entries take the next number in row order, and lower entries then copy the number of
  // their reverse entry. For the three cells in a line, JAS becomes 0,1,0,1,2,0,2, so both
  // directions of a connection lead to one slot of the NJAS arrays.
  int k = 1;
  for (int n = 1; n <= neq; ++n) {
    jas(ia(n)) = 0;
    // Starts one past the row start because the first entry is the cell itself.
    for (int ii = ia(n) + 1; ii < ia(n + 1); ++ii) {
      if (ja(ii) > n) jas(ii) = k++;
    }
  }
  for (int n = 1; n <= neq; ++n) {
    for (int ii = ia(n); ii < ia(n + 1); ++ii) {
      // A lower entry without a reverse gets 0 instead of reading JAS at position 0, so this can
      // run before the caller has rejected an asymmetric JA.
      if (ja(ii) < n) jas(ii) = isym(ii) >= 1 ? jas(isym(ii)) : 0;
    }
  }
}

void con_counts_to_ia(const Array1<int>& ia) {
  // The array holds one entry more than there are counts; that last entry is only written here,
  // not read as a count.
  const int n = ia.size() - 1;
  // Running totals first: counts 2,3,2 become 2,5,7.
  for (int i = 2; i <= n; ++i) ia(i) += ia(i - 1);
  // Goes downwards because each total moves one place up; going upwards would overwrite a total
  // before it was read. Totals 2,5,7 become starts 1,3,6,8, the last being one past the final
  // entry.
  for (int i = n; i >= 1; --i) ia(i + 1) = ia(i) + 1;
  ia(1) = 1;
}

// ---------------------------------------------------------------------------------------------
// Allocation and release.

void ConnectionsType::con_allocate_scalars(std::string_view model_name) {
  name_model = std::string(model_name);
  mem_path = create_mem_path(model_name, "CON");
  mem_allocate(nodes, "NODES", mem_path);
  mem_allocate(nja, "NJA", mem_path);
  mem_allocate(njas, "NJAS", mem_path);
  mem_allocate(ianglex, "IANGLEX", mem_path);
  *nodes = 0;
  *nja = 0;
  *njas = 0;
  *ianglex = 0;
}

// The sizes are read from the scalars at this moment, so changing NODES, NJA or NJAS afterwards
// does not resize anything.
void ConnectionsType::con_allocate_arrays(bool angles) {
  mem_allocate(ia, *nodes + 1, "IA", mem_path);
  mem_allocate(ja, *nja, "JA", mem_path);
  mem_allocate(isym, *nja, "ISYM", mem_path);
  mem_allocate(jas, *nja, "JAS", mem_path);
  mem_allocate(hwva, *njas, "HWVA", mem_path);
  mem_allocate(anglex, angles ? *njas : 0, "ANGLEX", mem_path);
  mem_allocate(ihc, *njas, "IHC", mem_path);
  mem_allocate(cl1, *njas, "CL1", mem_path);
  mem_allocate(cl2, *njas, "CL2", mem_path);
  // One-entry placeholders give IAUSR and JAUSR records of their own, which con_iajausr later
  // frees or resizes.
  mem_allocate(iausr, 1, "IAUSR", mem_path);
  mem_allocate(jausr, 1, "JAUSR", mem_path);
  // con_set_mask recognises an unset mask by this shared address, so MASK must be pointed at JA
  // again whenever JA moves to other storage.
  mask = ja;
}

namespace {

// The memory paths of the connections built so far that another grid may share.
std::vector<std::string>& shareable_paths() {
  static std::vector<std::string> paths;
  return paths;
}

// True when the array `name` of the connections at `path` is registered and equals a bit for
// bit.
template <class T>
bool same_array(const Array1<T>& a, std::string_view name, const std::string& path) {
  MemoryType* mt = nullptr;
  bool found = false;
  mem_get_record(name, path, mt, found, false);
  if (!found) return false;
  Array1<T> b;
  mem_setptr(b, name, path);
  // Equal sizes are required before memcmp, which reads the same number of bytes from both arrays.
  if (b.size() != a.size() || (a.size() > 0 && !b.data())) return false;
  return a.size() == 0 || std::memcmp(a.data(), b.data(), sizeof(T) * static_cast<std::size_t>(a.size())) == 0;
}

}  // namespace

// Searches the noted paths for a grid with equal IANGLEX and nine equal arrays, and takes over the
// first one that matches. A grid that takes over another's arrays is not added to the list, so
// later grids compare against the one that kept its own.
void ConnectionsType::share_identical_arrays() {
  auto& paths = shareable_paths();
  for (const std::string& p : paths) {
    if (p == mem_path) continue;
    MemoryType* mt = nullptr;
    bool found = false;
    mem_get_record("IANGLEX", p, mt, found, false);
    if (!found) continue;
    int* other_ianglex = nullptr;
    mem_setptr(other_ianglex, "IANGLEX", p);
    if (!other_ianglex || *other_ianglex != *ianglex) continue;
    // The row starts are compared first, and the chain stops at the first difference, so grids of
    // different shape are rejected without reading the remaining arrays.
    if (!same_array(ia, "IA", p) || !same_array(ja, "JA", p) || !same_array(isym, "ISYM", p) ||
        !same_array(jas, "JAS", p) || !same_array(ihc, "IHC", p) || !same_array(cl1, "CL1", p) ||
        !same_array(cl2, "CL2", p) || !same_array(hwva, "HWVA", p) || !same_array(anglex, "ANGLEX", p))
      continue;
    for (auto [a, name] : {std::pair{&ia, "IA"}, {&ja, "JA"}, {&isym, "ISYM"}, {&jas, "JAS"}, {&ihc, "IHC"}})
      mem_reassignptr(*a, name, mem_path, name, p);
    for (auto [a, name] : {std::pair{&cl1, "CL1"}, {&cl2, "CL2"}, {&hwva, "HWVA"}, {&anglex, "ANGLEX"}})
      mem_reassignptr(*a, name, mem_path, name, p);
    // JA now refers to the other grid's storage, and MASK still points to the former one until it
    // is renewed here.
    mask = ja;
    return;
  }
  paths.push_back(mem_path);
}

void ConnectionsType::con_da() {
  if (nodes == nullptr) return;  // never built
  auto& paths = shareable_paths();
  // Withdraws this grid from the shareable list before its arrays go, so that a grid built later
  // does not match against released storage.
  paths.erase(std::remove(paths.begin(), paths.end(), mem_path), paths.end());
  mem_deallocate(nodes);
  mem_deallocate(nja);
  mem_deallocate(njas);
  mem_deallocate(ianglex);
  // The three possible aliases are handled while IA and JA still have their storage, because the
  // alias test compares addresses with them. Freeing IA or JA first would make that test
  // meaningless.
  release_unless_alias(iausr, ia, "IAUSR", mem_path);
  release_unless_alias(jausr, ja, "JAUSR", mem_path);
  release_unless_alias(mask, ja, "MASK", mem_path);
  const std::pair<Array1<int>*, const char*> ints[] = {
      {&ia, "IA"}, {&ja, "JA"}, {&isym, "ISYM"}, {&jas, "JAS"}, {&ihc, "IHC"}};
  for (const auto& [a, name] : ints) mem_deallocate(*a, name, mem_path);
  const std::pair<Array1<double>*, const char*> reals[] = {
      {&hwva, "HWVA"}, {&anglex, "ANGLEX"}, {&cl1, "CL1"}, {&cl2, "CL2"}};
  for (const auto& [a, name] : reals) mem_deallocate(*a, name, mem_path);
}

// Placed after each group of checks: errors of one group are gathered and shown together, and the
// next group can rely on what was checked.
void ConnectionsType::stop_if_errors() {
  if (sim_count_errors() <= 0) return;
  // The grid that builds from user arrays may have pointed the parser at its file; without a
  // file the stored errors alone end the run.
  if (parser.parser_get_unit() > 0) {
    parser.parser_store_error_unit();
  } else {
    sim_stop_with_error();
  }
}

// ---------------------------------------------------------------------------------------------
// Checking and converting user rows.

void ConnectionsType::con_finalize(const Array1<int>& ihc_in, const Array1<double>& cl12_in,
                                   const Array1<double>& hwva_in, const Array1<double>& angldegx_in) {
  const int n_nodes = *nodes;
  // The angles are only required when IANGLEX is set, since they are not read otherwise.
  if (ihc_in.size() < *nja || cl12_in.size() < *nja || hwva_in.size() < *nja ||
      (*ianglex != 0 && angldegx_in.size() < *nja)) {
    sim_store_error("Program error: con_finalize needs " + itoa(*nja) + " values in every input array.", true);
  }
  // The row starts must describe NJA entries, each row holding at least its own cell, before
  // any row is read.
  if (ia(1) != 1 || ia(n_nodes + 1) != *nja + 1) {
    sim_store_error(array_error("IA") + " Row starts must run from 1 to NJA + 1 = " + itoa(*nja + 1) + ". Found " +
                    itoa(ia(1)) + " and " + itoa(ia(n_nodes + 1)) + ".");
  }
  for (int n = 1; n <= n_nodes; ++n) {
    if (ia(n + 1) <= ia(n)) sim_store_error(array_error("IA") + " Row " + itoa(n) + " has no entries.");
  }
  stop_if_errors();

  // A negative cell number is accepted and means the same cell as its absolute value. This happens
  // before the tests for own cell, range and order, which work on positive numbers.
  for (int ii = 1; ii <= *nja; ++ii) {
    if (ja(ii) < 0) ja(ii) = -ja(ii);
  }
  for (int n = 1; n <= n_nodes; ++n) {
    if (ja(ia(n)) != n) {
      sim_store_error(array_error("JA") + " First value for cell : " + itoa(n) + " must equal " + itoa(n) + "." +
                      " Found " + itoa(ja(ia(n))) + " instead.");
    }
    for (int ii = ia(n) + 1; ii < ia(n + 1); ++ii) {
      const int m = ja(ii);
      if (m < 1 || m > n_nodes || m == n) {
        sim_store_error(array_error("JA") + " Cell " + itoa(n) + " has invalid connection in position " + itoa(ii) +
                        ": " + itoa(m) + ".");
      }
    }
    // Strictly increasing: a repeated neighbour would count one connection twice.
    for (int ii = ia(n) + 1; ii <= ia(n + 1) - 2; ++ii) {
      if (ja(ii + 1) <= ja(ii)) {
        sim_store_error(array_error("JA") + " Entries not sorted for row: " + itoa(n) + "." +
                        " Offending entries are: " + itoa(ja(ii)) + " and " + itoa(ja(ii + 1)));
      }
    }
  }
  stop_if_errors();

  // Needs rows that passed the range checks. After the test for zeros below, ISYM can be used as
  // an index without further checks.
  con_fill_isym(n_nodes, *nja, ia, ja, isym);
  for (int n = 1; n <= n_nodes; ++n) {
    for (int ii = ia(n); ii < ia(n + 1); ++ii) {
      if (isym(ii) == 0) {
        sim_store_error(array_error("JA") + " Array does not have symmetric counterpart in position " + itoa(ii) +
                        " for cell " + itoa(n) + " connected to cell " + itoa(ja(ii)));
      }
    }
  }
  stop_if_errors();

  con_fill_jas(n_nodes, *nja, ia, ja, isym, jas);

  for (int n = 1; n <= n_nodes; ++n) {
    // Both directions of a connection are visited, so an unequal pair is reported twice, once from
    // each cell.
    for (int ii = ia(n) + 1; ii < ia(n + 1); ++ii) {
      const int jj = isym(ii);
      if (ihc_in(ii) == ihc_in(jj)) {
        ihc(jas(ii)) = ihc_in(ii);
      } else {
        sim_store_error(asymmetry_error("IHC", ii, jj, ihc_in(ii), ihc_in(jj), n, ja(ii)));
      }
    }
  }
  stop_if_errors();

  for (int n = 1; n <= n_nodes; ++n) {
    for (int ii = ia(n) + 1; ii < ia(n + 1); ++ii) {
      const int m = ja(ii);
      // The two directions carry different lengths here, so there is no symmetry test. The entry
      // in the lower cell's row supplies CL1 and its reverse supplies CL2, both in the same slot:
      // in the three-cell line, position 5 (2 -> 3) sets CL1(2) and position 7 (3 -> 2) sets
      // CL2(2).
      if (m > n) cl1(jas(ii)) = cl12_in(ii);
      if (m < n) cl2(jas(ii)) = cl12_in(ii);
    }
  }

  for (int n = 1; n <= n_nodes; ++n) {
    for (int ii = ia(n) + 1; ii < ia(n + 1); ++ii) {
      const int jj = isym(ii);
      // The comparison is exact, with no tolerance, so both directions must be given as the same
      // number.
      if (hwva_in(ii) != hwva_in(jj)) {
        sim_store_error(asymmetry_error("HWVA", ii, jj, hwva_in(ii), hwva_in(jj), n, ja(ii)));
      }
      if (ihc_in(ii) < 0 || ihc_in(ii) > 2) sim_store_error("IHC must be 0, 1, or 2.  Found: " + itoa(ihc_in(ii)));
      hwva(jas(ii)) = hwva_in(ii);
    }
  }
  stop_if_errors();

  if (*ianglex != 0) {
    for (int n = 1; n <= n_nodes; ++n) {
      for (int ii = ia(n) + 1; ii < ia(n + 1); ++ii) {
        // Only the lower cell's entry is used, so the angle given for the reverse direction is
        // ignored and not compared. An input of 90 degrees is stored as about 1.5708.
        if (ja(ii) > n) anglex(jas(ii)) = angldegx_in(ii) * DEGREES_TO_RADIANS;
      }
    }
  } else {
    for (double& a : anglex) a = ANGLEX_NODATA;
  }
}

// ---------------------------------------------------------------------------------------------
// Builders and queries.

void ConnectionsType::con_disu_connections(std::string_view model_name, int nodes_in, int nodesuser, int nrsize,
                                           const Array1<int>& nodereduced, const Array1<int>& nodeuser,
                                           const Array1<int>& iainp, const Array1<int>& jainp,
                                           const Array1<int>& ihcinp, const Array1<double>& cl12inp,
                                           const Array1<double>& hwvainp, const Array1<double>& angldegxinp) {
  con_allocate_scalars(model_name);
  *nodes = nodes_in;
  const int njainp = jainp.size();
  // Without an angle for every entry the structure holds no angles.
  *ianglex = angldegxinp.size() >= njainp ? 1 : 0;

  // With every cell active, user and reduced numbers coincide, so the rows are copied as they are
  // and con_finalize does the checking.
  if (nrsize == 0) {
    *nja = njainp;
    *njas = (*nja - *nodes) / 2;
    con_allocate_arrays();
    for (int i = 1; i <= *nodes + 1; ++i) ia(i) = iainp(i);
    for (int i = 1; i <= *nja; ++i) ja(i) = jainp(i);
    con_finalize(ihcinp, cl12inp, hwvainp, angldegxinp);
  } else {
    // The user rows are read through their starts: they must lie inside JAINP, name cells of
    // the grid and be sorted, so that the values copied in user order line up with the sorted
    // reduced rows.
    for (int u = 1; u <= nodesuser; ++u) {
      if (iainp(u) < 1 || iainp(u + 1) < iainp(u) || iainp(u + 1) > njainp + 1) {
        sim_store_error(array_error("IA") + " Row " + itoa(u) + " does not lie within the " + itoa(njainp) +
                        " entries of JA.");
      }
    }
    stop_if_errors();
    // Rows of inactive cells are skipped, as nothing is copied from them. Neighbour numbers are
    // checked against the user grid because they index NODEREDUCED below.
    for (int u = 1; u <= nodesuser; ++u) {
      if (nodereduced(u) <= 0) continue;
      for (int ii = iainp(u) + 1; ii < iainp(u + 1); ++ii) {
        const int mu = jainp(ii) < 0 ? -jainp(ii) : jainp(ii);
        if (mu < 1 || mu > nodesuser) {
          sim_store_error(array_error("JA") + " Cell " + itoa(u) + " has invalid connection in position " + itoa(ii) +
                          ": " + itoa(jainp(ii)) + ".");
        } else if (ii + 1 < iainp(u + 1) && jainp(ii + 1) <= jainp(ii)) {
          sim_store_error(array_error("JA") + " Entries not sorted for row: " + itoa(u) + "." +
                          " Offending entries are: " + itoa(jainp(ii)) + " and " + itoa(jainp(ii + 1)));
        }
      }
    }
    stop_if_errors();

    // The length of the user row is an upper bound for the reduced row, which can only lose
    // entries.
    std::vector<int> rowmaxnnz(static_cast<std::size_t>(*nodes));
    for (int n = 1; n <= *nodes; ++n) {
      const int u = nodeuser(n);
      rowmaxnnz[static_cast<std::size_t>(n - 1)] = iainp(u + 1) - iainp(u);
    }
    SparseMatrix sparse;
    sparse.sparse_init(*nodes, *nodes, rowmaxnnz);
    // Gives the reduced number of the cell at user position ii; zero or less means the cell is
    // inactive and the entry is dropped.
    auto reduced_of = [&](int ii) {
      const int mu = jainp(ii) < 0 ? -jainp(ii) : jainp(ii);
      return nodereduced(mu);
    };
    // Take four cells in a line with cell 2 inactive, so NODEREDUCED = 1,0,2,3. The rows 1,2 /
    // 2,1,3 / 3,2,4 / 4,3 shrink to 1 / 2,3 / 3,2, giving NJA = 5 and NJAS = (5 - 3) / 2 = 1.
    for (int u = 1; u <= nodesuser; ++u) {
      const int nr = nodereduced(u);
      if (nr <= 0) continue;
      sparse.sparse_addconnection(nr, nr, 1);
      for (int ii = iainp(u) + 1; ii < iainp(u + 1); ++ii) {
        const int m = reduced_of(ii);
        if (m > 0) sparse.sparse_addconnection(nr, m, 1);
      }
    }
    *nja = sparse.nnz;
    *njas = (*nja - *nodes) / 2;
    con_allocate_arrays();
    int ierr = 0;
    sparse.sparse_filliaja(ia, ja, ierr, true);
    sparse.sparse_destroy();

    // Per-entry values of the kept entries, in the order of the user rows (the diagonal
    // included). A neighbour listed twice is kept once in the rows; its values once as well.
    std::vector<int> ihc_w(static_cast<std::size_t>(*nja));
    std::vector<double> cl12_w(ihc_w.size()), hwva_w(ihc_w.size()), ang_w(ihc_w.size());
    // p runs over the kept entries and must stay in step with the positions of the reduced JA,
    // which relies on reduced numbers rising with user numbers. In the four-cell example the
    // values come from user positions 1, 6, 8, 9 and 10.
    std::size_t p = 0;
    for (int u = 1; u <= nodesuser; ++u) {
      if (nodereduced(u) <= 0) continue;
      // The bound on p keeps the writes inside the work vectors when more entries qualify than the
      // reduced rows hold.
      for (int ii = iainp(u); ii < iainp(u + 1) && p < ihc_w.size(); ++ii) {
        if (reduced_of(ii) > 0) {
          ihc_w[p] = ihcinp(ii);
          cl12_w[p] = cl12inp(ii);
          hwva_w[p] = hwvainp(ii);
          // The 0.0 is only a filler: without a full set of angles IANGLEX is 0 and con_finalize
          // does not read it.
          ang_w[p] = angldegxinp.size() >= ii ? angldegxinp(ii) : 0.0;
          ++p;
        }
      }
    }
    const int nw = static_cast<int>(ihc_w.size());
    // The views are built on the vectors' memory, so the vectors have to outlive this call;
    // con_finalize copies the values it needs into the registered arrays.
    con_finalize(Array1<int>(ihc_w.data(), nw), Array1<double>(cl12_w.data(), nw), Array1<double>(hwva_w.data(), nw),
                 Array1<double>(ang_w.data(), nw));
  }
  // Comes last because it reads the finished IA and JA, or makes aliases of them.
  con_iajausr(nrsize, nodesuser, nodereduced, nodeuser);
}

void ConnectionsType::con_iajausr(int nrsize, int nodesuser, const Array1<int>& nodereduced,
                                  const Array1<int>& nodeuser) {
  if (nrsize < 1) {
    // The placeholders are freed before the views are redirected; in the other order, the release
    // would act on views that already refer to IA and JA.
    mem_deallocate(iausr, "IAUSR", mem_path);
    mem_deallocate(jausr, "JAUSR", mem_path);
    mem_setptr(iausr, "IA", mem_path);
    mem_setptr(jausr, "JA", mem_path);
    return;
  }
  mem_reallocate(iausr, nodesuser + 1, "IAUSR", mem_path);
  iausr(nodesuser + 1) = ia(*nodes + 1);
  // Runs from the last cell down because an inactive cell copies the start of the next one, which
  // makes its row empty. With NODEREDUCED = 1,0,2,3 and IA = 1,2,4,6, IAUSR becomes 1,2,2,4,6.
  for (int u = nodesuser; u >= 1; --u) {
    const int r = nodereduced(u);
    iausr(u) = r > 0 ? ia(r) : iausr(u + 1);
  }
  mem_reallocate(jausr, *nja, "JAUSR", mem_path);
  // Translates the cell at each entry back to its user number: JA = 1,2,3,3,2 with NODEUSER =
  // 1,3,4 gives 1,3,4,4,3.
  for (int ii = 1; ii <= *nja; ++ii) jausr(ii) = nodeuser(ja(ii));
}

// Scans one row, so the cost grows with the number of neighbours of node1. A result is usable as a
// position only when it is above zero.
int ConnectionsType::con_get_jaindex(int node1, int node2) const {
  if (node1 < 1 || node1 > *nodes) return -1;
  if (node2 < 1 || node2 > *nodes) return -1;
  if (node1 == node2) return ia(node1);
  for (int ii = ia(node1) + 1; ii < ia(node1 + 1); ++ii) {
    if (ja(ii) == node2) return ii;
  }
  return 0;
}

void ConnectionsType::con_set_mask(int ipos, int maskval) {
  // While the addresses match, a write to MASK would change JA itself, so separate storage is
  // allocated first. The ones keep the entries that are never set switched on.
  if (mask.data() == ja.data()) {
    mem_allocate(mask, *nja, "MASK", mem_path);
    for (int& v : mask) v = 1;
  }
  mask(ipos) = maskval;
}

void ConnectionsType::con_set_cl_from_length(const Array1<double>& length) {
  for (int n = 1; n <= *nodes; ++n) {
    for (int ii = ia(n) + 1; ii < ia(n + 1); ++ii) {
      const int m = ja(ii);
      // Taking only upper entries writes each connection once. Lengths of 10 for cell n and 4 for
      // cell m give CL1 = 5 and CL2 = 2.
      if (m > n) {
        cl1(jas(ii)) = 0.5 * length(n);
        cl2(jas(ii)) = 0.5 * length(m);
      }
    }
  }
}

void ConnectionsType::con_read_connectivity(std::string_view model_name, int nodes_in, int nja_in, int iout) {
  con_allocate_scalars(model_name);
  *nodes = nodes_in;
  *nja = nja_in;
  *njas = (*nja - *nodes) / 2;
  con_allocate_arrays();

  bool found_iac = false, found_ja = false;
  parser.parser_require_block("CONNECTIONDATA", "REQUIRED CONNECTIONDATA BLOCK NOT FOUND.", false);
  util_write_message(" PROCESSING CONNECTIONDATA", iout);
  std::string keyword;
  // The two arrays may come in either order, as neither is interpreted until the block has been
  // read.
  while (parser.parser_next_keyword(keyword)) {
    if (keyword == "IAC") {
      // IA has one entry more than the counts read into it.
      read_array_int1d(parser.parser_get_unit(), ia, "IAC", 1, *nodes, iout, 0);
      found_iac = true;
    } else if (keyword == "JA") {
      read_array_int1d(parser.parser_get_unit(), ja, "JA", 1, *nja, iout, 0);
      found_ja = true;
    } else {
      parser.parser_fail_unknown("    UNKNOWN CONNECTIONDATA TAG: " + keyword, {"IAC", "JA"});
    }
  }
  util_write_message(" END PROCESSING CONNECTIONDATA", iout);
  if (!found_iac) sim_store_error(" REQUIRED INPUT WAS NOT SPECIFIED: " + rjust24("IAC"));
  if (!found_ja) sim_store_error(" REQUIRED INPUT WAS NOT SPECIFIED: " + rjust24("JA"));
  if (sim_count_errors() > 0) parser.parser_store_error_unit();

  // Every row holds at least its own cell, and the rows fill JA exactly.
  for (int n = 1; n <= *nodes; ++n) {
    // Must be tested while IA still holds counts; con_counts_to_ia overwrites them in place.
    if (ia(n) < 1) sim_store_error(array_error("IAC") + " Cell " + itoa(n) + " has " + itoa(ia(n)) + " entries.");
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  con_counts_to_ia(ia);
  // Counts 2,3,2 end with a start of 8, which fits NJA = 7. Any other total would let the row
  // loops run past JA or leave entries outside the rows.
  if (ia(*nodes + 1) != *nja + 1) {
    parser.parser_fail(array_error("IAC") + " The counts add up to " + itoa(ia(*nodes + 1) - 1) +
                       " entries, not NJA = " + itoa(*nja) + ".");
  }
  for (int ii = 1; ii <= *nja; ++ii) {
    if (ja(ii) < 0) ja(ii) = -ja(ii);
  }
  con_fill_isym(*nodes, *nja, ia, ja, isym);
  con_fill_jas(*nodes, *nja, ia, ja, isym, jas);
  for (int ii = 1; ii <= *nja; ++ii) {
    // Catches a missing reverse entry and also a neighbour number outside 1..NODES, because
    // con_fill_isym leaves 0 for both.
    if (isym(ii) == 0) {
      util_write_message("");
      util_write_message("Error in array: " + rjust24("JA"));
      util_write_message("Array is not symmetric in positions: " + fmt_i(ii, 9) + fmt_i(isym(ii), 9));
      util_write_message("Values in these positions are: ");
      parser.parser_store_error_unit();
    }
  }
}

}  // namespace qv
