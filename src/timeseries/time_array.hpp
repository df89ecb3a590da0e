#pragma once
// TimeArrayType: one array of a time-array series, one value per cell of a grid layer, at the
// time its TIME block gives. DoubleSlice: the view through which the time-array series fill a
// package's array — a whole 1-D array or one row of a column-major 2-D array (BOUND(1, :)).
#include <cstddef>
#include <vector>

#include "utilities/list.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

class LayerGrid;

// n doubles stride apart, indexed from 1.
class DoubleSlice {
 public:
  DoubleSlice() = default;
  DoubleSlice(double* p, int n, int stride = 1) : p_(p), n_(n), stride_(stride) {}
  // A whole array.
  DoubleSlice(const Array1<double>& a) : p_(a.data()), n_(a.size()) {}
  // Row i of a 2-D array: a(i, 1 .. size2).
  static DoubleSlice row(const Array2<double>& a, int i) {
    return DoubleSlice(a.data() + (i - 1), a.size2(), a.size1());
  }
  double& operator()(int j) const { return p_[static_cast<std::ptrdiff_t>(j - 1) * stride_]; }
  int size() const { return n_; }
  bool empty() const { return n_ == 0; }
  double* data() const { return p_; }

 private:
  double* p_ = nullptr;
  int n_ = 0;
  int stride_ = 1;
};

struct TimeArrayType {
  double time = 0.0;
  std::vector<double> values;  // get_ncpl() values, already scaled
};

// A time array sized for one layer of the grid; a grid without layers ends the run.
TimeArrayType* ta_cr(LayerGrid& dis);
void ta_da(TimeArrayType& ta);
TimeArrayType* cast_as_time_array(const ListItem& item);

}  // namespace qv
