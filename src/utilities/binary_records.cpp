/*
 * Serialises the records of binary output files field by field, with the lowest byte first on any
 * machine. A header or entry is collected in a Record and appended to its unit in one write, while
 * bulk arrays go to the unit straight after their header. The three budget headers share one
 * common start and differ in the method number and in what follows it. Nothing is remembered
 * between calls, so the caller must write a list header first and then its entries, with no other
 * output to that unit in between.
 */
#include "utilities/binary_records.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "utilities/number_format.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

// The value is made unsigned before shifting, so negative numbers give their two's complement
// bytes: 258 becomes 02 01 00 00 and -2 becomes FE FF FF FF.
void bin_append_i32(std::string& bytes, int v) {
  const auto u = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
  for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>((u >> (8 * k)) & 0xFFu));
}

namespace {

constexpr std::size_t LENTEXT = 16;

// The bytes of one record, built in memory and appended to the unit in one write.
class Record {
 public:
  void i32(int v) { bin_append_i32(bytes_, v); }
  void f64(double v) {
    // Works on the bit pattern, so NaNs and negative zero are stored unchanged; 1.0 gives six zero
    // bytes, then F0 3F.
    const auto u = std::bit_cast<std::uint64_t>(v);
    for (int k = 0; k < 8; ++k) bytes_.push_back(static_cast<char>((u >> (8 * k)) & 0xFFu));
  }
  void text(std::string_view s) { bytes_ += fixed_len(s, LENTEXT); }
  // n values of v, 0 past its end.
  void values(std::span<const double> v, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) f64(k < v.size() ? v[k] : 0.0);
  }
  void write(int unit) const { unit_write_bytes(unit, bytes_.data(), bytes_.size()); }

 private:
  std::string bytes_;
};

// The bulk values of an array record, straight from the caller's array (no copy on a
// little-endian machine); 0 past its end.
void write_values(int unit, std::span<const double> v, std::size_t n) {
  // Limits the count on both sides: surplus values are not written and a shortfall is filled
  // below. With n = 6 and 4 values, 32 bytes come from the array and 16 zero bytes follow.
  const std::size_t have = std::min(n, v.size());
  if constexpr (std::endian::native == std::endian::little) {
    // An empty span may have a null data pointer, so it is not handed on.
    if (have > 0) unit_write_bytes(unit, v.data(), 8 * have);
  } else {
    // Here the bytes in memory are not in file order, so the values go through a Record that
    // reorders them.
    Record r;
    r.values(v.first(have), have);
    r.write(unit);
  }
  if (have < n) {
    Record r;
    r.values({}, n - have);
    r.write(unit);
  }
}

// KSTP, KPER, TEXT, NDIM1, NDIM2, -NLAY, IMETH, DELT, PERTIM, TOTIM.
void budget_header(Record& r, int kstp, int kper, std::string_view text, int ncol, int nrow, int nlay, int imeth,
                   double delt, double pertim, double totim) {
  r.i32(kstp);
  r.i32(kper);
  r.text(text);
  r.i32(ncol);
  r.i32(nrow);
  // The sign is flipped here, so callers pass the plain layer count; 3 is stored as -3.
  r.i32(-nlay);
  r.i32(imeth);
  r.f64(delt);
  r.f64(pertim);
  r.f64(totim);
}

// NDAT, the auxiliary names, NLIST.
void aux_names(Record& r, int naux, std::span<const std::string> auxtxt, int nlist) {
  // The flow value of an entry is counted along with its auxiliary values: naux = 2 stores 3.
  r.i32(naux + 1);
  for (int k = 0; k < naux; ++k) {
    r.text(static_cast<std::size_t>(k) < auxtxt.size() ? std::string_view(auxtxt[static_cast<std::size_t>(k)])
                                                       : std::string_view());
  }
  r.i32(nlist);
}

// " ON UNIT", unit, " AT TIME STEP", kstp, ", STRESS PERIOD", kper.
std::string echo_tail(int unit, int kstp, int kper) {
  return " ON UNIT" + fmt_i(unit, 7) + " AT TIME STEP" + fmt_i(kstp, 7) + ", STRESS PERIOD" + fmt_i(kper, 7);
}

void cell_entry(int unit, int cell, double q, int naux, std::span<const double> aux) {
  Record r;
  r.i32(cell);
  r.f64(q);
  // A negative naux counts as 0; cast directly to an unsigned size it would become a huge count.
  r.values(aux, static_cast<std::size_t>(std::max(naux, 0)));
  r.write(unit);
}

}  // namespace

void io_write_binary_array(std::span<const double> values, std::string_view text, int kstp, int kper, double pertim,
                           double totim, int ncol, int nrow, int ilay, int unit) {
  // Widened before multiplying, because a product such as 50000 * 50000 does not fit a 32-bit int.
  const std::size_t n = static_cast<std::size_t>(std::max(ncol, 0)) * static_cast<std::size_t>(std::max(nrow, 0));
  Record r;
  r.i32(kstp);
  r.i32(kper);
  r.f64(pertim);
  r.f64(totim);
  r.text(text);
  r.i32(ncol);
  r.i32(nrow);
  r.i32(ilay);
  r.write(unit);
  write_values(unit, values, n);
}

void io_write_budget_array(int kstp, int kper, std::string_view text, int unit, std::span<const double> values,
                           int ncol, int nrow, int nlay, int iout, double delt, double pertim, double totim) {
  if (iout >= 1) unit_write(iout, " UBDSV1 SAVING " + fixed_len(text, LENTEXT) + echo_tail(unit, kstp, kper));
  Record r;
  budget_header(r, kstp, kper, text, ncol, nrow, nlay, 1, delt, pertim, totim);
  r.write(unit);
  // The count comes from the span, not from ncol * nrow * nlay.
  write_values(unit, values, values.size());
}

void io_write_budget_list_header(int kstp, int kper, std::string_view text, std::string_view txt1id1,
                                 std::string_view txt2id1, std::string_view txt1id2, std::string_view txt2id2, int unit,
                                 int naux, std::span<const std::string> auxtxt, int ncol, int nrow, int nlay, int nlist,
                                 int iout, double delt, double pertim, double totim) {
  if (iout >= 1) {
    unit_write(iout, " UBDSV06 SAVING " + fixed_len(text, LENTEXT) + " IN MODEL " + fixed_len(txt1id1, LENTEXT) +
                         " PACKAGE " + fixed_len(txt2id1, LENTEXT) + "CONNECTED TO MODEL " +
                         fixed_len(txt1id2, LENTEXT) + " PACKAGE " + fixed_len(txt2id2, LENTEXT) +
                         echo_tail(unit, kstp, kper));
  }
  Record r;
  budget_header(r, kstp, kper, text, ncol, nrow, nlay, 6, delt, pertim, totim);
  r.text(txt1id1);
  r.text(txt2id1);
  r.text(txt1id2);
  r.text(txt2id2);
  // Must come after the four names; with naux = 2 the header is 64 + 64 + 4 + 32 + 4 = 168 bytes.
  aux_names(r, naux, auxtxt, nlist);
  r.write(unit);
}

void io_write_budget_list_entry(int unit, int id1, int id2, double q, int naux, std::span<const double> aux) {
  Record r;
  r.i32(id1);
  r.i32(id2);
  r.f64(q);
  // An entry with naux = 1 takes 4 + 4 + 8 + 8 = 24 bytes.
  r.values(aux, static_cast<std::size_t>(std::max(naux, 0)));
  r.write(unit);
}

void io_write_budget_aux_header(int kstp, int kper, std::string_view text, int naux,
                                std::span<const std::string> auxtxt, int unit, int ncol, int nrow, int nlay, int nlist,
                                int iout, double delt, double pertim, double totim) {
  if (iout >= 1) unit_write(iout, " UBDSV4 SAVING " + fixed_len(text, LENTEXT) + echo_tail(unit, kstp, kper));
  Record r;
  budget_header(r, kstp, kper, text, ncol, nrow, nlay, 5, delt, pertim, totim);
  aux_names(r, naux, auxtxt, nlist);
  r.write(unit);
}

void io_write_budget_cell_entry(int unit, int cell, double q, int naux, std::span<const double> aux) {
  cell_entry(unit, cell, q, naux, aux);
}

void io_write_budget_cell_entry_from_row(int unit, int cell, double q, std::span<const double> values, int nvalues,
                                         int naux, int first) {
  // Positions outside the nvalues values handed in are written as 0.
  const long long have = std::min<long long>(std::max(nvalues, 0), static_cast<long long>(values.size()));
  std::vector<double> aux(static_cast<std::size_t>(std::max(naux, 0)), 0.0);
  for (std::size_t k = 0; k < aux.size(); ++k) {
    // Added in 64 bits, so a large first cannot overflow. With first = 4, naux = 3 and 5 values,
    // positions 4 and 5 are copied and position 6 stays 0.
    const long long p = static_cast<long long>(first) + static_cast<long long>(k);
    if (p >= 1 && p <= have) aux[k] = values[static_cast<std::size_t>(p - 1)];
  }
  cell_entry(unit, cell, q, naux, aux);
}

}  // namespace qv
