/*
 * Sorts values together with their positions, and builds distinct-value and largest-value
 * selection on that one routine. Comparisons go through lt, whose order for NaN keeps the
 * unguarded scans in quicksort inside the array. The public functions pick the element type;
 * distinct and select_largest_dbl sort a private copy, whereas qsort reorders the caller's arrays.
 * Messages are used only for errors that stop the run.
 */
#include "utilities/sort.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "utilities/sim_messages.hpp"

namespace qv {

namespace {

constexpr int NSTACK = 50;  // pending bounds, 25 pairs

bool lt(int a, int b) {
  return a < b;
}
// NaN counts as the largest value, so that every scan meets a stopping value.
bool lt(double a, double b) {
  // Two NaNs compare as equal, since neither is less than the other; lt(1, NaN) is true and
  // lt(NaN, 1) is false.
  return a < b || (std::isnan(b) && !std::isnan(a));
}

template <class T>
void quicksort(std::span<int> indx, std::span<T> vals) {
  // Checked before anything is moved, because each exchange touches both arrays at the same
  // position. The call does not return.
  if (indx.size() < vals.size()) {
    sim_store_error("SIZE OF INDX IS LESS THAN SIZE OF V IN SortModule::qsort", true);
  }
  // 1-based access, as the algorithm is written.
  auto v = [&](int p) -> T& { return vals[static_cast<std::size_t>(p - 1)]; };
  auto ix = [&](int p) -> int& { return indx[static_cast<std::size_t>(p - 1)]; };
  auto swap = [&](int p, int q) {
    std::swap(v(p), v(q));
    std::swap(ix(p), ix(q));
  };
  int istack[NSTACK];
  int jstack = 0;
  int l = 1;
  int r = static_cast<int>(vals.size());
  for (;;) {
    // Ranges of up to 15 entries end here. An empty array gives r = 0 and l = 1, so the insertion
    // loop does nothing and the function returns.
    if (r - l < 15) {
      // Straight insertion; equal values keep their order.
      for (int p = l + 1; p <= r; ++p) {
        const T a = v(p);
        const int b = ix(p);
        int q = p - 1;
        for (; q >= l && lt(a, v(q)); --q) {
          v(q + 1) = v(q);
          ix(q + 1) = ix(q);
        }
        v(q + 1) = a;
        ix(q + 1) = b;
      }
      if (jstack == 0) return;
      r = istack[jstack - 1];
      l = istack[jstack - 2];
      jstack -= 2;
      continue;
    }
    // Median of three; v(l) <= v(l+1) <= v(r) then stop both scans.
    const int k = (l + r) / 2;
    swap(k, l + 1);
    if (lt(v(r), v(l))) swap(l, r);
    if (lt(v(r), v(l + 1))) swap(l + 1, r);
    if (lt(v(l + 1), v(l))) swap(l, l + 1);
    // The scans have no bounds check. They rely on the three exchanges above: v(r) stops the
    // upward scan and the pivot at l + 1 stops the downward one.
    int i = l + 1;
    int j = r;
    const T a = v(l + 1);
    const int b = ix(l + 1);
    for (;;) {
      do ++i;
      while (lt(v(i), a));
      do --j;
      while (lt(a, v(j)));
      if (j < i) break;
      swap(i, j);
    }
    // After the scans cross, v(j) is not larger than the pivot, so it can move to l + 1 while the
    // pivot takes its final place at j. What remains is l..j-1 and i..r.
    v(l + 1) = v(j);
    ix(l + 1) = ix(j);
    v(j) = a;
    ix(j) = b;
    jstack += 2;
    // Tested before the bounds are written, so an overflow stops the run instead of writing past
    // istack.
    if (jstack > NSTACK) sim_store_error("JSTACK > NSTACK IN SortModule::qsort", true);
    // Push the larger part and go on with the smaller, so the stack stays shallow.
    if (r - i + 1 >= j - l) {
      istack[jstack - 1] = r;
      istack[jstack - 2] = i;
      r = j - 1;
    } else {
      istack[jstack - 1] = j - 1;
      istack[jstack - 2] = l;
      l = i;
    }
  }
}

template <class T>
void distinct(std::span<const T> a, std::vector<T>& u) {
  // Copying first leaves a unchanged and lets it be a view of u's own memory, which is released
  // below.
  std::vector<T> w(a.begin(), a.end());
  std::vector<int> idx(w.size());
  std::iota(idx.begin(), idx.end(), 1);
  quicksort<T>(idx, w);
  std::vector<T>().swap(u);
  if (w.empty()) return;
  std::size_t count = 1;
  // Counts the rises between neighbours so that u is reserved at its exact size: {3, 1, 3, 2}
  // sorts to 1, 2, 3, 3 and gives 3. Several NaNs collapse into one, at the end.
  for (std::size_t p = 0; p + 1 < w.size(); ++p)
    if (lt(w[p], w[p + 1])) ++count;
  u.reserve(count);
  u.push_back(w[0]);
  for (std::size_t p = 1; p < w.size(); ++p)
    if (lt(u.back(), w[p])) u.push_back(w[p]);
}

}  // namespace

void qsort(std::span<int> indx, std::span<int> v) {
  quicksort<int>(indx, v);
}
void qsort(std::span<int> indx, std::span<double> v) {
  quicksort<double>(indx, v);
}

void distinct_values_int(std::span<const int> a, std::vector<int>& u) {
  distinct<int>(a, u);
}
void distinct_values_dbl(std::span<const double> a, std::vector<double>& u) {
  distinct<double>(a, u);
}

void select_largest_dbl(std::span<int> indx, std::span<const double> v, bool reverse) {
  const int n = static_cast<int>(std::min(indx.size(), v.size()));
  const int m = static_cast<int>(v.size());
  std::span<int> kept = indx.first(static_cast<std::size_t>(n));
  std::vector<double> w(v.begin(), v.begin() + n);
  std::iota(kept.begin(), kept.end(), 1);
  quicksort<double>(kept, w);
  // w is ascending, hence a min-heap over 1..n: w(1) is the smallest value kept.
  auto wv = [&](int p) -> double& { return w[static_cast<std::size_t>(p - 1)]; };
  auto ix = [&](int p) -> int& { return kept[static_cast<std::size_t>(p - 1)]; };
  // Each later value only has to beat the smallest one kept. For v = {5, 1, 9, 7} and n = 2, the
  // heap goes from {1, 5} to {5, 9} to {7, 9}, with positions {4, 3}. Testing n > 0 keeps wv(1)
  // from being read when nothing is kept.
  for (int q = n + 1; n > 0 && q <= m; ++q) {
    const double vq = v[static_cast<std::size_t>(q - 1)];
    if (!lt(wv(1), vq)) continue;
    wv(1) = vq;
    ix(1) = q;
    int t = 1;
    for (int k = 2 * t; k <= n; k = 2 * t) {
      // Takes the smaller child, so that the exchange restores the heap for both; k < n guards the
      // read of k + 1.
      if (k < n && lt(wv(k + 1), wv(k))) ++k;
      if (!lt(wv(k), wv(t))) break;
      std::swap(wv(t), wv(k));
      std::swap(ix(t), ix(k));
      t = k;
    }
  }
  // A heap is only partly ordered, so the kept entries need a final sort before their positions
  // are in order of value.
  quicksort<double>(kept, w);
  if (reverse) std::reverse(kept.begin(), kept.end());
}

}  // namespace qv
