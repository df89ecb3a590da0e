#pragma once
// The linear solver's hot loops index registered arrays from 1, as the system numbers them, but
// without the bounds assertion of Array1: a raw 1-based alias of a view's storage.
#include "utilities/memory/array_views.hpp"

namespace qv::ims {

template <class T>
struct Raw1 {
  T* p;
  explicit Raw1(const Array1<T>& a) : p(a.data()) {}
  explicit Raw1(T* q) : p(q) {}
  T& operator()(int i) const { return p[i - 1]; }
};

}  // namespace qv::ims
