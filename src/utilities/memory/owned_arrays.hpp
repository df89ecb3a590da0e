#pragma once
// PackageArray and OwnedArrays: the arrays an owner declares once, with name, shape and starting
// value, registered in the order given and released together.
//
// Owns (memory manager): the records of the arrays handed to add, under the path given there.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "utilities/memory/array_views.hpp"

namespace qv {

// One array an owner (a package, a grid) declares: its view, its name, its shape and its
// starting value (text arrays start blank, with their length of text). The owner hands a list
// of them to OwnedArrays::add in its allocate step, which registers them in that order, every
// value set to the starting value; OwnedArrays::release releases them. An array whose size is
// known only in a later phase is declared with the size it has until then (often 0) and
// resized through OwnedArrays::resize.
struct PackageArray {
  PackageArray(Array1<int>& a, std::string_view name_in, int nrow_in, int value = 0)
      : name(name_in), target(&a), nrow(nrow_in), int_value(value) {}
  PackageArray(Array1<double>& a, std::string_view name_in, int nrow_in, double value = 0.0)
      : name(name_in), target(&a), nrow(nrow_in), double_value(value) {}
  PackageArray(Array2<int>& a, std::string_view name_in, int ncol_in, int nrow_in, int value = 0)
      : name(name_in), target(&a), ncol(ncol_in), nrow(nrow_in), int_value(value) {}
  PackageArray(Array2<double>& a, std::string_view name_in, int ncol_in, int nrow_in, double value = 0.0)
      : name(name_in), target(&a), ncol(ncol_in), nrow(nrow_in), double_value(value) {}
  PackageArray(Array3<int>& a, std::string_view name_in, int ncol_in, int nrow_in, int nlay_in, int value = 0)
      : name(name_in), target(&a), ncol(ncol_in), nrow(nrow_in), nlay(nlay_in), int_value(value) {}
  PackageArray(Array3<double>& a, std::string_view name_in, int ncol_in, int nrow_in, int nlay_in, double value = 0.0)
      : name(name_in), target(&a), ncol(ncol_in), nrow(nrow_in), nlay(nlay_in), double_value(value) {}
  // A text array: ilen characters in each of nrow texts.
  static PackageArray text(Array1<std::string>& a, std::string_view name_in, int ilen, int nrow_in) {
    PackageArray r(a, name_in, nrow_in);
    r.ncol = ilen;
    return r;
  }
  std::string name;
  std::variant<Array1<int>*, Array1<double>*, Array2<int>*, Array2<double>*, Array3<int>*, Array3<double>*,
               Array1<std::string>*>
      target;
  int ncol = 1;  // columns of a two-dimensional array, the text length of a text array
  int nrow = 0;
  int nlay = 1;  // layers of a three-dimensional array
  int int_value = 0;
  double double_value = 0.0;
  std::string path;  // the memory path, set when registered

 private:
  PackageArray(Array1<std::string>& a, std::string_view name_in, int nrow_in)
      : name(name_in), target(&a), nrow(nrow_in) {}
};
using PackageArrays = std::vector<PackageArray>;

class OwnedArrays {
 public:
  // Registers the arrays in their order under `path`, each filled with its starting value, and
  // keeps them for release.
  void add(const PackageArrays& arrays, std::string_view path);
  // Gives an array registered through add its new shape, keeping the values it had in the part
  // both shapes share (a text array keeps its text length). Stops the run when the array was
  // not registered so.
  void resize(Array1<int>& a, int nrow);
  void resize(Array1<double>& a, int nrow);
  void resize(Array2<int>& a, int ncol, int nrow);
  void resize(Array2<double>& a, int ncol, int nrow);
  void resize(Array1<std::string>& a, int nrow);
  // Releases every array registered through add, by name: what is freed is the record's
  // storage, whatever the view was set to since.
  void release();

 private:
  // The record of the array whose view is `target`; stops the run when there is none.
  PackageArray* record_of(const void* target);

  PackageArrays arrays_;
};

}  // namespace qv
