#pragma once
// GrbWriter: the binary grid file of a grid (post-processors read the grid's sizes, geometry,
// user-numbered connection rows and cell types from it). The file is a byte stream: four 50-byte
// header records, one 100-byte definition line per item, then the items' data in the same order
// (4-byte integers, 8-byte reals, little-endian). Every text record is blank-padded and ends in a
// line feed. Each grid lists its items (names, order and data are the grid's), then `write`
// opens "<grid input file>.grb", writes everything and closes it.
//
// The data of array items is referenced, not copied: it must stay alive until `write` returns.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class GrbWriter {
 public:
  // Real scalars in definition lines: G(real_width, 15) with exp_digits exponent digits.
  explicit GrbWriter(int real_width = 24, int exp_digits = 2) : real_width_(real_width), exp_digits_(exp_digits) {}

  void scalar(std::string_view name, int value);
  void scalar(std::string_view name, double value);
  void array(std::string_view name, std::span<const int> values);
  void array(std::string_view name, std::span<const double> values);
  // The vertex table: 2 x nvert reals (x then y of every vertex).
  void vertices(std::string_view name, std::span<const double> values, int nvert);

  // Writes "<name of the file on inunit>.grb" (the name is never cut): the listing lines to
  // iout, then the header records (grid_word such as "GRID DIS"), definition lines and data.
  void write(int inunit, int iout, std::string_view grid_word) const;

  // A text in a record of `width` bytes: blank-padded (or cut), the last byte a line feed.
  static std::string text_record(std::string_view text, std::size_t width);

 private:
  struct Item {
    std::string definition;  // without padding
    const void* data;
    std::size_t nbytes;
    int ival = 0;
    double dval = 0.0;
    bool scalar_int = false, scalar_dbl = false;
  };
  std::vector<Item> items_;
  int real_width_;
  int exp_digits_;
};

}  // namespace qv
