#pragma once
// Non-owning views of registered arrays, indexed from 1 with operator(), 2-D and 3-D ones
// column-major (first index fastest), so that x(ja(p)) reads like the equations it codes.
// The memory manager updates a view in place on allocation, reallocation and pointer setting;
// a view is never kept across a reallocation. data()/size() serve contiguous kernels.
#include <cassert>
#include <cstddef>

namespace qv {

template <class T>
class Array1 {
 public:
  Array1() = default;
  Array1(T* p, int n) : p_(p), n1_(n) {}
  T& operator()(int i) const {
    assert(i >= 1 && i <= n1_);
    return p_[i - 1];
  }
  T* data() const { return p_; }
  int size() const { return n1_; }
  bool empty() const { return n1_ == 0; }
  T* begin() const { return p_; }
  T* end() const { return p_ + n1_; }
  void reset(T* p, int n) {
    p_ = p;
    n1_ = n;
  }

 private:
  T* p_ = nullptr;
  int n1_ = 0;
};

// A raw 1-based alias of a view's storage: the same numbers without the bounds assertion that
// Array1 keeps in release builds, for the loops that visit every cell or connection.
template <class T>
struct Raw1 {
  T* p;
  explicit Raw1(const Array1<T>& a) : p(a.data()) {}
  explicit Raw1(T* q) : p(q) {}
  T& operator()(int i) const { return p[i - 1]; }
};

template <class T>
class Array2 {
 public:
  Array2() = default;
  Array2(T* p, int n1, int n2) : p_(p), n1_(n1), n2_(n2) {}
  T& operator()(int i, int j) const {
    assert(i >= 1 && i <= n1_ && j >= 1 && j <= n2_);
    return p_[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n1_)];
  }
  T* data() const { return p_; }
  int size() const { return n1_ * n2_; }
  int size1() const { return n1_; }
  int size2() const { return n2_; }
  void reset(T* p, int n1, int n2) {
    p_ = p;
    n1_ = n1;
    n2_ = n2;
  }

 private:
  T* p_ = nullptr;
  int n1_ = 0, n2_ = 0;
};

template <class T>
class Array3 {
 public:
  Array3() = default;
  Array3(T* p, int n1, int n2, int n3) : p_(p), n1_(n1), n2_(n2), n3_(n3) {}
  T& operator()(int i, int j, int k) const {
    assert(i >= 1 && i <= n1_ && j >= 1 && j <= n2_ && k >= 1 && k <= n3_);
    return p_[static_cast<std::size_t>(i - 1) +
              static_cast<std::size_t>(n1_) *
                  (static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(n2_) * static_cast<std::size_t>(k - 1))];
  }
  T* data() const { return p_; }
  int size() const { return n1_ * n2_ * n3_; }
  int size1() const { return n1_; }
  int size2() const { return n2_; }
  int size3() const { return n3_; }
  void reset(T* p, int n1, int n2, int n3) {
    p_ = p;
    n1_ = n1;
    n2_ = n2;
    n3_ = n3;
  }

 private:
  T* p_ = nullptr;
  int n1_ = 0, n2_ = 0, n3_ = 0;
};

}  // namespace qv
