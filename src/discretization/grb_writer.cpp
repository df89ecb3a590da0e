/*
 * Collects a grid's items in call order, then writes them as one binary stream. Each adding method
 * stores a definition line together with either the scalar's value or a pointer to the caller's
 * array. Writing walks the same list twice, first for the definitions and then for the data, so
 * the two sequences match.
 */
#include "discretization/grb_writer.hpp"

#include "utilities/file_units.hpp"
#include "utilities/number_format.hpp"
#include "utilities/output_files.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {
constexpr std::size_t HEADER_LEN = 50;
constexpr std::size_t LENTXT = 100;

}  // namespace

std::string GrbWriter::text_record(std::string_view text, std::size_t width) {
  std::string r = fixed_len(text, width);
  // The line feed replaces the last byte, so at most width - 1 characters of the text survive: 99
  // in a definition line.
  r[width - 1] = '\n';
  return r;
}

void GrbWriter::scalar(std::string_view name, int value) {
  Item it{std::string(name) + " INTEGER NDIM 0 # " + itoa(value), nullptr, sizeof(int)};
  // The value is kept in the item and its address taken only when writing; a pointer to it stored
  // now would dangle once the vector moves its items.
  it.ival = value;
  it.scalar_int = true;
  items_.push_back(it);
}

void GrbWriter::scalar(std::string_view name, double value) {
  const std::string field =
      exp_digits_ == 2 ? fmt_g(value, real_width_, 15) : fmt_g(value, real_width_, 15, exp_digits_);
  Item it{std::string(name) + " DOUBLE NDIM 0 # " + field, nullptr, sizeof(double)};
  it.dval = value;
  it.scalar_dbl = true;
  items_.push_back(it);
}

void GrbWriter::array(std::string_view name, std::span<const int> values) {
  items_.push_back(Item{std::string(name) + " INTEGER NDIM 1 " + itoa(static_cast<long long>(values.size())),
                        values.data(), values.size_bytes()});
}

void GrbWriter::array(std::string_view name, std::span<const double> values) {
  items_.push_back(Item{std::string(name) + " DOUBLE NDIM 1 " + itoa(static_cast<long long>(values.size())),
                        values.data(), values.size_bytes()});
}

void GrbWriter::vertices(std::string_view name, std::span<const double> values, int nvert) {
  // The definition takes its count from nvert but the data its size from the span, so the span
  // must hold 2 * nvert reals: 4 vertices need 8 reals, 64 bytes.
  items_.push_back(Item{std::string(name) + " DOUBLE NDIM 2 2 " + itoa(nvert), values.data(), values.size_bytes()});
}

void GrbWriter::write(int inunit, int iout, std::string_view grid_word) const {
  const std::string fname = rtrim(unit_file_name(inunit)) + ".grb";
  // An output like every other: no other output of the run may be this file.
  // Its name is made from the grid's file: a clash with an output that a line named is that
  // line's.
  std::string asking;
  if (!output_file_claim_made(fname, "BINARY GRID", unit_file_name(inunit), asking))
    sim_store_error_filename(asking, true);
  int iunit = io_next_free_unit();
  unit_write(iout, "    BINARY GRID INFORMATION WILL BE WRITTEN TO:");
  unit_write(iout, "      UNIT NUMBER: " + itoa(iunit));
  unit_write(iout, "      FILE NAME: " + trim(fname));
  io_open_file(iunit, iout, fname, "DATA(BINARY)", "UNFORMATTED", "STREAM", "REPLACE");
  std::string text = text_record(grid_word, HEADER_LEN);
  text += text_record("VERSION 1", HEADER_LEN);
  // The item count tells a reader where the data begins: with 3 items, at byte 4 * 50 + 3 * 100 =
  // 500.
  text += text_record("NTXT " + itoa(static_cast<long long>(items_.size())), HEADER_LEN);
  text += text_record("LENTXT " + itoa(static_cast<long long>(LENTXT)), HEADER_LEN);
  for (const Item& it : items_) text += text_record(it.definition, LENTXT);
  unit_write_bytes(iunit, text.data(), text.size());
  for (const Item& it : items_) {
    if (it.scalar_int) {
      unit_write_bytes(iunit, &it.ival, sizeof(int));
    } else if (it.scalar_dbl) {
      unit_write_bytes(iunit, &it.dval, sizeof(double));
    } else if (it.nbytes > 0) {
      unit_write_bytes(iunit, it.data, it.nbytes);
    }
  }
  unit_close(iunit);
}

}  // namespace qv
