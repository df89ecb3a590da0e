/*
 * Copies one model's matrix entries and right-hand sides out of the solution's arrays and later
 * writes them back without forming them again. keep_rhs and keep_matrix take their copies at two
 * points of one fill; only keep_matrix raises the kept flag, so it has to come last. Model entry k
 * lies at solution position idxglo(k). When these positions have no gap, copying, restoring and
 * block() work on a single range starting at first_.
 */
#include "transport/gwt_kept_fill.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "solution/ims_raw_view.hpp"

namespace qv {

bool GwtKeptFill::rows_blank(int nodes, const Array1<int>& ia, const Array1<int>& idxglo, const Array1<double>& amatsln,
                             const Array1<double>& rhs) {
  const ims::Raw1 iav(ia), glo(idxglo);
  const ims::Raw1 a(amatsln), b(rhs);
  std::uint64_t bits = 0;  // +0 has no bit set; -0 and any other value have some
  for (int n = 1; n <= nodes; ++n)
    bits |= std::bit_cast<std::uint64_t>(a(glo(iav(n)))) | std::bit_cast<std::uint64_t>(b(n));
  return bits == 0;
}

void GwtKeptFill::keep_rhs(int nodes, const Array1<double>& rhs) {
  r_.assign(rhs.data(), rhs.data() + nodes);
}

void GwtKeptFill::keep_matrix(int nja, const Array1<int>& idxglo, const Array1<double>& amatsln) {
  const ims::Raw1 glo(idxglo);
  const ims::Raw1 a(amatsln);
  // A model alone in its solution, or first in it, has its entries in one run of positions:
  // they are kept and go back as one block.
  first_ = nja > 0 ? glo(1) : 0;
  contiguous_ = true;
  // The scan stops at the first gap: positions 11, 12, 14 fail at k = 3, since 14 is not 11 + 2.
  for (int k = 2; k <= nja && contiguous_; ++k) contiguous_ = glo(k) == first_ + k - 1;
  if (contiguous_ && nja > 0) {
    a_.assign(&a(first_), &a(first_) + nja);
  } else {
    a_.resize(static_cast<std::size_t>(nja));
    for (int k = 1; k <= nja; ++k) a_[static_cast<std::size_t>(k - 1)] = a(glo(k));
  }
  kept_ = true;
}

void GwtKeptFill::restore(const Array1<int>& idxglo, const Array1<double>& amatsln, const Array1<double>& rhs) const {
  const ims::Raw1 glo(idxglo);
  const ims::Raw1 a(amatsln);
  const int nja = static_cast<int>(a_.size());
  if (contiguous_ && nja > 0) {
    std::copy(a_.begin(), a_.end(), &a(first_));
  } else {
    for (int k = 1; k <= nja; ++k) a(glo(k)) = a_[static_cast<std::size_t>(k - 1)];
  }
  std::copy(r_.begin(), r_.end(), rhs.data());
}

void GwtKeptFill::restore_at(const std::vector<int>& positions, const Array1<int>& idxglo,
                             const Array1<double>& amatsln, const Array1<double>& rhs) const {
  if (!contiguous_) {
    restore(idxglo, amatsln, rhs);
    return;
  }
  const ims::Raw1 a(amatsln);
  const std::size_t nja = a_.size();
  for (int p : positions) {
    // A position before first_ wraps to a huge unsigned value, so the single test k < nja rejects
    // both sides: with first_ 101, position 100 is skipped and 103 takes a_[2].
    const std::size_t k = static_cast<std::size_t>(p - first_);
    if (k < nja) a(p) = a_[k];
  }
  std::copy(r_.begin(), r_.end(), rhs.data());
}

bool GwtKeptFill::block(int& first, int& count, int& rcount) const {
  if (!kept_ || !contiguous_ || a_.empty()) return false;
  first = first_;
  count = static_cast<int>(a_.size());
  rcount = static_cast<int>(r_.size());
  return true;
}

void GwtKeptFill::release() {
  // Swapping with an empty vector gives the memory back, which clear() does not do.
  std::vector<double>().swap(a_);
  std::vector<double>().swap(r_);
  kept_ = false;
}

}  // namespace qv
