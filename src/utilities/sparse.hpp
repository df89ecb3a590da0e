#pragma once
// SparseMatrix: collects the non-zero pattern of a matrix row by row while the connections are
// discovered, then writes it out as compressed rows (ia: row starts, ja: column numbers; both
// hold 1-based values). Each row keeps its columns in the order they were added;
// callers add the row's own index (the diagonal) first, and sparse_sort orders every row after
// its first column, so that ia(n) points at the diagonal of row n.
//
// Storage: the rows share one contiguous pool of column numbers instead of one array each, so a
// pattern of a million rows costs two allocations, not a million. A row's capacity (the size of
// its column array) grows by exactly one entry when a column is added to a full row; the pool
// keeps spare room behind a grown row so that repeated growth of one row moves it only
// O(log n) times. The ia/ja arrays belong to the caller.
#include <cstddef>
#include <span>
#include <vector>

namespace qv {

// One row of a pattern kept on its own: its column numbers in positions 1..nnz (icolarray[0]
// holds position 1); icolarray.size() is the row's capacity, positions beyond nnz hold 0.
struct RowType {
  int nnz = 0;
  std::vector<int> icolarray;
};

class SparseMatrix {
 public:
  int nrow = 0;
  int ncol = 0;  // kept, not used by the operations
  int nnz = 0;   // columns added so far, over all rows

  // Row i starts with room for max(rowmaxnnz(i), 0) columns (an entry missing from a short
  // rowmaxnnz counts as 0). A row without room grows when its first column is added.
  void sparse_init(int nrow, int ncol, std::span<const int> rowmaxnnz);
  // The same room for every row.
  void sparse_init(int nrow, int ncol, int rowmaxnnz);
  // The pattern starts as the compressed rows ia (nrow + 1 entries) and ja, as if each row had
  // been started at its length and given its columns in order. The rows are read where they
  // are, not copied, until an addition or the sort would change them; the arrays must outlive
  // the pattern and stay unchanged while it is built.
  void sparse_init_rows(int nrow, int ncol, const int* ia, const int* ja);
  // True when the pattern started from these very rows (sparse_init_rows), so it holds each of
  // their entries.
  bool sparse_holds_rows(const int* ia, const int* ja) const;
  // True when the pattern is still exactly the rows it started from: nothing was added that
  // they did not hold and the sort left them as they were.
  bool sparse_is_start_rows() const;
  // Adds column j to row i (1 <= i <= nrow). With inodup == 1 a column already in the row is
  // not added again; any other value adds unconditionally. iadded is 1 when j was added, else 0.
  void sparse_addconnection(int i, int j, int inodup);
  void sparse_addconnection(int i, int j, int inodup, int& iadded);
  // Writes the compressed rows into ia (nrow + 1 entries) and ja (nnz entries). ierror is 0, plus
  // 1 when ia has the wrong size, plus 2 when ja has the wrong size; then nothing is written.
  // With sort, sparse_sort runs first.
  void sparse_filliaja(std::span<int> ia, std::span<int> ja, int& ierror, bool sort = false);
  // In every row with at least 3 columns, positions 2..nnz are put in increasing order; the
  // first column stays in place.
  void sparse_sort();
  // Releases the rows and their columns.
  void sparse_destroy();

  // Inspection of row i (1-based).
  int row_nnz(int i) const;
  int row_capacity(int i) const;
  std::span<const int> row_columns(int i) const;  // the nnz columns in stored order

 private:
  struct Slot {
    std::size_t start = 0;  // 0-based offset of the row's first column in pool_
    int nnz = 0;
    int cap = 0;   // the row's capacity: its expected count, one more at each add to a full row
    int room = 0;  // entries reserved in pool_ from start (room >= cap)
  };
  int add(int i, int j, int inodup);
  void grow(Slot& s);
  // Copies the start rows into rows of their own, which then change as any other.
  void own_start_rows();
  std::vector<Slot> rows_;
  std::vector<int> pool_;
  const int* start_ia_ = nullptr;  // the rows sparse_init_rows started from
  const int* start_ja_ = nullptr;
  bool reading_start_ = false;  // the pattern is those rows, read where they are
};

// True when every row i of the compressed rows (nrow rows) starts with column i and its other
// columns ascend, none repeated and none equal to i: the rows sparse_sort leaves unchanged.
bool rows_diagonal_first_ascending(int nrow, const int* ia, const int* ja);

// The same addition on one row kept on its own; iadded is set to 0, then to 1 when j is added.
void sparse_row_addconnection(int j, RowType& row, int inodup, int& iadded);
// Sorts the first n entries of a into increasing order, in place.
void sparse_sort_intarray(int n, std::span<int> a);
// For every row i of the compressed rows ia (size(ia) - 1 rows), adds the row's entries after its
// first position into its first (diagonal) position: flowja(ia(i)) += flowja(ia(i)+1 .. ia(i+1)-1).
void sparse_csr_diagsum(std::span<const int> ia, std::span<double> flowja);
// The same for the listed rows only (1-based row numbers).
void sparse_csr_diagsum(std::span<const int> ia, std::span<const int> rows, std::span<double> flowja);

}  // namespace qv
