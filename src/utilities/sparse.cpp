/*
 * Builds the non-zero pattern of a matrix and writes it out as compressed rows with 1-based ia and
 * ja. A pattern is either rows of its own, kept as slots into one shared pool, or a view of the
 * caller's start arrays, and reading_start_ tells which. An addition the view lacks, or a sort of
 * rows not yet in order, first copies the view into the pool through own_start_rows. An init call
 * comes first, then the additions, then sparse_filliaja. The free functions at the end work on
 * single rows and on values stored in compressed order.
 */
#include "utilities/sparse.hpp"

#include <algorithm>
#include <cassert>

#include "utilities/run_limits.hpp"

namespace qv {

namespace {

// Columns of a row are few (a cell's connections); insertion sort beats anything else there.
// Long rows (a feature connected to many cells) take std::sort: integers give the same result.
void sort_columns(int* first, int n) {
  if (n < 2) return;
  if (n > 32) {
    std::sort(first, first + n);
    return;
  }
  for (int p = 1; p < n; ++p) {
    const int v = first[p];
    int q = p;
    for (; q > 0 && first[q - 1] > v; --q) first[q] = first[q - 1];
    first[q] = v;
  }
}

bool holds(const int* cols, int n, int j) {
  return std::find(cols, cols + n, j) != cols + n;
}

}  // namespace

// Lays the rows end to end in the pool: rooms of 3, 2 and 4 give starts 0, 3 and 5 and a pool of 9
// entries.
void SparseMatrix::sparse_init(int nrow_in, int ncol_in, std::span<const int> rowmaxnnz) {
  nrow = std::max(nrow_in, 0);
  ncol = ncol_in;
  nnz = 0;
  start_ia_ = start_ja_ = nullptr;
  reading_start_ = false;
  rows_.assign(static_cast<std::size_t>(nrow), Slot{});
  std::size_t total = 0;
  for (int i = 0; i < nrow; ++i) {
    const int cap = static_cast<std::size_t>(i) < rowmaxnnz.size() ? std::max(rowmaxnnz[i], 0) : 0;
    Slot& s = rows_[static_cast<std::size_t>(i)];
    s.start = total;
    s.cap = cap;
    s.room = cap;
    total += static_cast<std::size_t>(cap);
  }
  const AllocationNote making("the sparse pattern of the solution's matrix",
                              static_cast<long long>(total * sizeof(int) + rows_.size() * sizeof(Slot)));
  pool_.assign(total, 0);
}

void SparseMatrix::sparse_init(int nrow_in, int ncol_in, int rowmaxnnz) {
  nrow = std::max(nrow_in, 0);
  ncol = ncol_in;
  nnz = 0;
  start_ia_ = start_ja_ = nullptr;
  reading_start_ = false;
  const int cap = std::max(rowmaxnnz, 0);
  const AllocationNote making("the sparse pattern of the solution's matrix",
                              static_cast<long long>(nrow) *
                                  (cap * static_cast<long long>(sizeof(int)) + static_cast<long long>(sizeof(Slot))));
  rows_.resize(static_cast<std::size_t>(nrow));
  for (int i = 0; i < nrow; ++i) {
    // Equal rooms make the start a plain product: with cap 5, the row at index 3 starts at 15. It
    // is taken in size_t because nrow times cap may pass the range of int.
    rows_[static_cast<std::size_t>(i)] = Slot{static_cast<std::size_t>(i) * static_cast<std::size_t>(cap), 0, cap, cap};
  }
  pool_.assign(static_cast<std::size_t>(nrow) * static_cast<std::size_t>(cap), 0);
}

void SparseMatrix::sparse_init_rows(int nrow_in, int ncol_in, const int* ia, const int* ja) {
  nrow = std::max(nrow_in, 0);
  ncol = ncol_in;
  // Only the difference counts, so ia need not begin at 1: first value 5 and last value 12 give 7
  // entries.
  nnz = nrow > 0 ? ia[nrow] - ia[0] : 0;
  // Swapping with an empty vector gives back the memory of an earlier pattern, which clear() would
  // keep.
  std::vector<Slot>().swap(rows_);
  std::vector<int>().swap(pool_);
  start_ia_ = ia;
  start_ja_ = ja;
  reading_start_ = true;
}

// Compares addresses, not contents. It stays true after own_start_rows, which keeps both pointers,
// because additions never remove an entry.
bool SparseMatrix::sparse_holds_rows(const int* ia, const int* ja) const {
  return start_ia_ != nullptr && start_ia_ == ia && start_ja_ == ja;
}

bool SparseMatrix::sparse_is_start_rows() const {
  return reading_start_;
}

// The rows as sparse_init with each row's length as its room and the columns added in order
// leaves them: one pool holding the rows one after the other.
void SparseMatrix::own_start_rows() {
  reading_start_ = false;
  rows_.resize(static_cast<std::size_t>(nrow));
  for (int i = 0; i < nrow; ++i) {
    const int len = start_ia_[i + 1] - start_ia_[i];
    // Offsets count from the first row's start: when ia begins at 5, a row whose ia value is 8
    // starts at offset 3. The total nnz needs no update, as sparse_init_rows already counted these
    // entries.
    rows_[static_cast<std::size_t>(i)] = Slot{static_cast<std::size_t>(start_ia_[i] - start_ia_[0]), len, len, len};
  }
  pool_.assign(start_ja_ + (start_ia_[0] - 1), start_ja_ + (start_ia_[nrow] - 1));
}

// A full row (also one started without room) grows by one entry; when that passes the room
// reserved behind it, the row moves to the end of the pool with room to spare.
void SparseMatrix::grow(Slot& s) {
  ++s.cap;
  if (s.cap <= s.room) return;
  // A full row of capacity 8 gets capacity 9 and room 13, so its next four growths only raise cap.
  const int room = std::max(s.cap + s.cap / 2, 4);
  // The row at the end of the pool is lengthened where it stands. Any other would run into its
  // neighbour, so it is copied to the end and its old entries stay behind unused.
  if (s.start + static_cast<std::size_t>(s.room) == pool_.size()) {
    pool_.resize(s.start + static_cast<std::size_t>(room), 0);
  } else {
    const std::size_t start = pool_.size();
    pool_.resize(start + static_cast<std::size_t>(room), 0);
    std::copy_n(pool_.begin() + static_cast<std::ptrdiff_t>(s.start), s.nnz,
                pool_.begin() + static_cast<std::ptrdiff_t>(start));
    s.start = start;
  }
  s.room = room;
}

int SparseMatrix::add(int i, int j, int inodup) {
  assert(i >= 1 && i <= nrow);
  if (reading_start_) {
    // A duplicate is settled on the start rows themselves, without the cost of copying them.
    if (inodup == 1) {
      const int* first = start_ja_ + (start_ia_[i - 1] - 1);
      if (holds(first, start_ia_[i] - start_ia_[i - 1], j)) return 0;
    }
    own_start_rows();
  }
  Slot& s = rows_[static_cast<std::size_t>(i - 1)];
  // Room is made before the duplicate test, so a refused duplicate in a full row still raises its
  // capacity by one.
  if (s.nnz == s.cap) [[unlikely]]
    grow(s);
  // Taken after grow, which may reallocate the pool and would leave an earlier pointer dangling.
  int* cols = pool_.data() + s.start;
  if (inodup == 1) {
    for (int k = 0; k < s.nnz; ++k)
      if (cols[k] == j) return 0;
  }
  cols[s.nnz++] = j;
  ++nnz;
  return 1;
}

void SparseMatrix::sparse_addconnection(int i, int j, int inodup) {
  add(i, j, inodup);
}

void SparseMatrix::sparse_addconnection(int i, int j, int inodup, int& iadded) {
  iadded = add(i, j, inodup);
}

void SparseMatrix::sparse_filliaja(std::span<int> ia, std::span<int> ja, int& ierror, bool sort) {
  ierror = 0;
  // The sizes are checked before the sort, so a failed call leaves the stored order alone too.
  if (ia.size() != static_cast<std::size_t>(nrow) + 1) ierror += 1;
  if (ja.size() != static_cast<std::size_t>(std::max(nnz, 0))) ierror += 2;
  if (ierror != 0) return;
  if (sort) sparse_sort();
  int pos = 1;
  ia[0] = 1;
  // Tested after the sort, which may have replaced the view by rows in the pool.
  if (reading_start_) {
    const int first = start_ia_[0];
    // Shifts the row starts so that they begin at 1: 5, 8, 10 becomes 1, 4, 6.
    for (int i = 0; i <= nrow; ++i) ia[static_cast<std::size_t>(i)] = start_ia_[i] - first + 1;
    std::copy_n(start_ja_ + (first - 1), nnz, ja.data());
    return;
  }
  for (int i = 0; i < nrow; ++i) {
    const Slot& s = rows_[static_cast<std::size_t>(i)];
    std::copy_n(pool_.data() + s.start, s.nnz, ja.data() + (pos - 1));
    pos += s.nnz;
    ia[static_cast<std::size_t>(i) + 1] = pos;
  }
}

void SparseMatrix::sparse_sort() {
  if (reading_start_) {
    if (rows_diagonal_first_ascending(nrow, start_ia_, start_ja_)) return;
    own_start_rows();
  }
  for (const Slot& s : rows_) {
    // With fewer than three columns at most one follows the diagonal, so there is nothing to
    // order.
    if (s.nnz >= 3) sort_columns(pool_.data() + s.start + 1, s.nnz - 1);
  }
}

// nrow, ncol and nnz keep their values although the rows are gone, so an init call must come
// before rows are used again.
void SparseMatrix::sparse_destroy() {
  std::vector<Slot>().swap(rows_);
  std::vector<int>().swap(pool_);
  start_ia_ = start_ja_ = nullptr;
  reading_start_ = false;
}

int SparseMatrix::row_nnz(int i) const {
  assert(i >= 1 && i <= nrow);
  if (reading_start_) return start_ia_[i] - start_ia_[i - 1];
  return rows_[static_cast<std::size_t>(i - 1)].nnz;
}

int SparseMatrix::row_capacity(int i) const {
  assert(i >= 1 && i <= nrow);
  if (reading_start_) return start_ia_[i] - start_ia_[i - 1];
  return rows_[static_cast<std::size_t>(i - 1)].cap;
}

// The span points into pool_ or the start array, so a later addition, sort or sparse_destroy can
// invalidate or change it.
std::span<const int> SparseMatrix::row_columns(int i) const {
  assert(i >= 1 && i <= nrow);
  if (reading_start_)
    return {start_ja_ + (start_ia_[i - 1] - 1), static_cast<std::size_t>(start_ia_[i] - start_ia_[i - 1])};
  const Slot& s = rows_[static_cast<std::size_t>(i - 1)];
  return {pool_.data() + s.start, static_cast<std::size_t>(s.nnz)};
}

// For row 2 the columns 2, 1, 3 pass, while an empty row or 2, 1, 1 fails. In sparse_sort a false
// result costs a copy, not a wrong order.
bool rows_diagonal_first_ascending(int nrow, const int* ia, const int* ja) {
  for (int i = 1; i <= nrow; ++i) {
    const int k0 = ia[i - 1], k1 = ia[i];
    if (k1 <= k0 || ja[k0 - 1] != i) return false;
    for (int k = k0 + 1; k < k1; ++k) {
      if (ja[k - 1] == i || (k > k0 + 1 && ja[k - 1] <= ja[k - 2])) return false;
    }
  }
  return true;
}

void sparse_row_addconnection(int j, RowType& row, int inodup, int& iadded) {
  iadded = 0;
  auto& cols = row.icolarray;
  row.nnz = std::clamp(row.nnz, 0, static_cast<int>(cols.size()));
  // Room is added before the duplicate test, so a refused duplicate can leave one spare 0 entry,
  // which the next addition fills.
  if (row.nnz == static_cast<int>(cols.size())) cols.push_back(0);
  if (inodup == 1 && holds(cols.data(), row.nnz, j)) return;
  cols[static_cast<std::size_t>(row.nnz++)] = j;
  iadded = 1;
}

void sparse_sort_intarray(int n, std::span<int> a) {
  const int m = std::clamp(n, 0, static_cast<int>(a.size()));
  sort_columns(a.data(), m);
}

namespace {

// Row i (0-based) of sparse_csr_diagsum.
void diagsum_row(std::span<const int> ia, std::size_t i, std::span<double> flowja) {
  const long long nja = static_cast<long long>(flowja.size());
  const long long diag = ia[i];
  // Capped at the size of flowja, so row ends in ia that reach past it are not followed.
  const long long last = std::min<long long>(ia[i + 1] - 1, nja);
  if (diag < 1 || diag > nja) return;
  // Accumulated one entry at a time into the diagonal, in row order.
  double& d = flowja[static_cast<std::size_t>(diag - 1)];
  // Values 0, 2, -5 in one row turn the first into -3. The diagonal's own value stays in the sum,
  // so a second call without resetting it counts the other entries twice.
  for (long long p = diag + 1; p <= last; ++p) d += flowja[static_cast<std::size_t>(p - 1)];
}

}  // namespace

void sparse_csr_diagsum(std::span<const int> ia, std::span<double> flowja) {
  // Written as i + 1 < size because size - 1 would wrap around for an empty ia.
  for (std::size_t i = 0; i + 1 < ia.size(); ++i) diagsum_row(ia, i, flowja);
}

void sparse_csr_diagsum(std::span<const int> ia, std::span<const int> rows, std::span<double> flowja) {
  for (int r : rows) {
    // Row r needs ia[r] as its end, hence r below the size of ia; other numbers are skipped. A row
    // listed twice is summed twice.
    if (r >= 1 && static_cast<std::size_t>(r) < ia.size()) diagsum_row(ia, static_cast<std::size_t>(r - 1), flowja);
  }
}

}  // namespace qv
