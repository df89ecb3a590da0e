#pragma once
// The array readers: fill a caller's array of 32-bit integers or 64-bit reals from array
// input, one control record (array_control) followed by the values, for the whole array or
// layer by layer. They apply the factor, close a file opened for the array, echo the constant
// or the values to the listing file (array_echo), and stop the run with the array's name when
// the values cannot be read.
//
// Storage is the caller's (usually registered with the memory manager) and reached through its
// 1-based views; the readers never write past a view's end: a request larger than the view,
// or a binary record announcing more values than remain, stops the run with an error.
// Arguments: the unit being read, the array, its name, the grid dimension code `ndim` (3 numbers
// rows and columns in the echo), the sizes, the listing unit (0 or less: no echo), the layers.
#include <string_view>

#include "utilities/memory/array_views.hpp"

namespace qv {

// Flat arrays of `nval` values; `layer` (0 or less: none) is shown in messages and echoes.
void read_array_int1d(int inunit, const Array1<int>& iarray, std::string_view arrayname, int ndim, int nval, int iout,
                      int layer);
void read_array_int_whole(int inunit, const Array1<int>& iarray, std::string_view arrayname, int ndim, int nval,
                          int iout);
void read_array_dbl1d(int inunit, const Array1<double>& darray, std::string_view arrayname, int ndim, int nval,
                      int iout, int layer);
void read_array_dbl_whole(int inunit, const Array1<double>& darray, std::string_view arrayname, int ndim, int nval,
                          int iout);

// `ii` rows of `jj` values (a view of shape jj x ii); every row starts on a new line.
void read_array_int_rows(int inunit, const Array2<int>& iarray, std::string_view arrayname, int ndim, int jj, int ii,
                         int iout, int layer);
void read_array_dbl2d(int inunit, const Array2<double>& darray, std::string_view arrayname, int ndim, int jj, int ii,
                      int iout, int layer);

// Layers `layer1`..`layer2` of ncol x nrow values, one control record per layer; layer k fills
// values (k-1)*ncol*nrow+1 .. k*ncol*nrow (a layer below 1 fills layer 1 and shows no number).
// Only the view's total size matters: a caller may read all cells as one layer of one row.
void read_array_int3d(int inunit, const Array3<int>& iarray, std::string_view arrayname, int ndim, int ncol, int nrow,
                      int nlay, int iout, int layer1, int layer2);
void read_array_int_layered(int inunit, const Array1<int>& iarray, std::string_view arrayname, int ndim, int ncol,
                            int nrow, int nlay, int nval, int iout, int layer1, int layer2);
void read_array_dbl3d(int inunit, const Array3<double>& darray, std::string_view arrayname, int ndim, int ncol,
                      int nrow, int nlay, int iout, int layer1, int layer2);
void read_array_dbl_layered(int inunit, const Array1<double>& darray, std::string_view arrayname, int ndim, int ncol,
                            int nrow, int nlay, int nval, int iout, int layer1, int layer2);

// Other modules call two members by these names.
inline void read_array_int2d(int inunit, const Array1<int>& iarray, std::string_view arrayname, int ndim, int ncol,
                             int nrow, int nlay, int nval, int iout, int layer1, int layer2) {
  read_array_int_layered(inunit, iarray, arrayname, ndim, ncol, nrow, nlay, nval, iout, layer1, layer2);
}
inline void read_array_dbl1d_layer(int inunit, const Array1<double>& darray, std::string_view arrayname, int ndim,
                                   int nval, int iout) {
  read_array_dbl_whole(inunit, darray, arrayname, ndim, nval, iout);
}

}  // namespace qv
