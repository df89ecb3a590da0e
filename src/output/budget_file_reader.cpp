/*
 * Reads a binary budget file one record at a time into the reader's fields, each call overwriting
 * what the last one left. bfr_initialize goes first: it reads the records of the first step
 * through bfr_read_record, builds the per-term index from them and rewinds, so that the caller's
 * own reads start again at the first record. Sizes taken from a header are checked against the
 * bytes left before arrays are sized from them. After each record the header of the next is peeked
 * at, which tells callers where a step ends.
 */
#include "output/budget_file_reader.hpp"

#include <algorithm>

#include "output/binary_input.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {
constexpr const char* kWhat = "Budget file";
}

// Returns false when no record is left. at_end can already be true after a good read, because the
// peek at the end sets it along with the last record, so the return value, not at_end, tells
// whether the fields hold a record.
bool BudgetFileReaderType::bfr_read_record(int iout) {
  using namespace binin;
  kstp = kper = dim1 = dim2 = dim3 = aux_count = next_kstp = next_kper = 0;
  text = source_model = source_package = target_model = target_package = std::string(16, ' ');
  has_ids_ = false;

  // Running out of bytes exactly between two records is the normal end of the file; running out
  // later, inside a header, is an error.
  if (bytes_left(unit) == 0) {
    at_end = true;
    return false;
  }
  if (!(read_int(unit, kstp) && read_int(unit, kper) && read_text(unit, text) && read_int(unit, dim1) &&
        read_int(unit, dim2) && read_int(unit, dim3)))
    malformed(unit, kWhat, "the file ends inside a record header");
  if (!(read_int(unit, method) && read_dbl(unit, delt) && read_dbl(unit, pertim) && read_dbl(unit, totim)))
    malformed(unit, kWhat, "the file ends inside the header of record " + trim(text));
  const double times[] = {delt, pertim, totim};
  require_finite(unit, kWhat, times, 3, "header of " + trim(text));

  if (method == 1) {
    if (dim1 < 0 || dim2 < 0) malformed(unit, kWhat, "negative dimensions in record " + trim(text));
    // Each dimension is below 2^31, so the first product fits 64 bits; the second is checked.
    long long n = 0;
    // The sign of dim3 is ignored, so 10, 20 and -3 give 600 values. The upper bound is the
    // largest int, since n is stored back into dim1 below.
    if (__builtin_mul_overflow(static_cast<long long>(dim1) * dim2, std::abs(static_cast<long long>(dim3)), &n) ||
        n > 0x7fffffffLL)
      malformed(unit, kWhat, "the dimensions of record " + trim(text) + " give more values than a record can hold");
    if (!fits(unit, n, 8)) malformed(unit, kWhat, "record " + trim(text) + " holds fewer values than its header gives");
    const auto count = static_cast<std::size_t>(n);
    // This record keeps its own array and its dimensions, and has_ids_ stays false because
    // source_nodes may still hold the ids of an earlier record.
    if (trim(text) == "FLOW-JA-FACE") {
      flowja.assign(count, 0.0);
      read_dbls(unit, flowja.data(), count);
      require_finite(unit, kWhat, flowja.data(), flowja.size(), trim(text));
      flowja_read = true;
    } else {
      // Other full arrays are turned into a flat list: dim1 becomes the total count and the ids
      // run from 1 to n, so that they can be used like the entries of a list record.
      dim1 = static_cast<int>(n);
      flows.assign(count, 0.0);
      source_nodes.resize(count);
      // The result can be ignored because fits has already shown that all n values are there.
      read_dbls(unit, flows.data(), count);
      require_finite(unit, kWhat, flows.data(), flows.size(), trim(text));
      for (std::size_t i = 0; i < count; ++i) source_nodes[i] = static_cast<int>(i) + 1;
      has_ids_ = true;
    }
  } else if (method == 6) {
    if (!(read_text(unit, source_model) && read_text(unit, source_package) && read_text(unit, target_model) &&
          read_text(unit, target_package) && read_int(unit, data_columns)))
      malformed(unit, kWhat, "the file ends inside the list header of record " + trim(text));
    // In 64 bits: the most negative column count has no predecessor in 32.
    const long long naux = static_cast<long long>(data_columns) - 1;
    // The flow itself is one of the data columns, so 3 columns mean 2 auxiliary names of 16
    // characters each. A count of 0 gives -1 and is refused.
    if (naux < 0 || !fits(unit, naux, 16))
      malformed(unit, kWhat, "invalid count of data columns in record " + trim(text));
    aux_count = static_cast<int>(naux);
    aux_names.assign(static_cast<std::size_t>(aux_count), std::string());
    for (auto& a : aux_names) read_text(unit, a);
    if (!read_int(unit, list_length))
      malformed(unit, kWhat, "the file ends inside the list header of record " + trim(text));
    // An entry takes 4 + 4 bytes of ids, 8 of flow and 8 per auxiliary value, so 32 bytes with two
    // of them. A negative list length is refused here too, before it is turned into an unsigned
    // size.
    if (!fits(unit, list_length, 16 + 8LL * aux_count))
      malformed(unit, kWhat, "record " + trim(text) + " holds fewer entries than its header gives");
    const auto n = static_cast<std::size_t>(list_length);
    source_nodes.assign(n, 0);
    target_nodes.assign(n, 0);
    flows.assign(n, 0.0);
    // Stored entry after entry: value k of entry i is at i * aux_count + k, so with two columns
    // the second value of the fourth entry is at 3 * 2 + 1 = 7.
    aux_values.assign(n * static_cast<std::size_t>(aux_count), 0.0);
    // The entries in one read: two ids, the flow and the auxiliary values each.
    const std::size_t naux_values = static_cast<std::size_t>(aux_count);
    const std::size_t entry = 16 + 8 * naux_values;
    read_block(unit, block_, n * entry);
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char* e = block_.data() + i * entry;
      source_nodes[i] = int_at(e);
      target_nodes[i] = int_at(e + 4);
      flows[i] = dbl_at(e + 8);
      for (std::size_t k = 0; k < naux_values; ++k) aux_values[i * naux_values + k] = dbl_at(e + 16 + 8 * k);
    }
    require_finite(unit, kWhat, flows.data(), flows.size(), trim(text));
    require_finite(unit, kWhat, aux_values.data(), aux_values.size(), trim(text) + " (auxiliary values)");
    has_ids_ = true;
  } else {
    sim_store_error("ERROR READING: " + rtrim(text));
    sim_store_error("INVALID METHOD CODE DETECTED: " + itoa(method));
    sim_store_error_unit(unit, true);
    return false;
  }

  if (iout > 0) unit_write(iout, fmt_g(totim, 15, 6) + fixed_len(text, 16) + " " + fixed_len(target_package, 16));

  // At the end of the file next_kstp and next_kper keep the zeros set at the top, which differ
  // from the numbers of a step counted from 1.
  if (!at_end) peek_step(unit, kWhat, next_kstp, next_kper, at_end);
  return true;
}

// Returns the largest source node among the records whose source and target model are the same, or
// 0 when there is none. Full-array records leave both model names blank and so count as well: one
// of 100 values gives 100.
int BudgetFileReaderType::bfr_initialize(int iu, int iout) {
  unit = iu;
  at_end = false;
  terms_per_step = 0;
  int ncrmax = 0;
  if (iout > 0) unit_write(iout, "Reading budget file to determine number of terms per time step.");
  // One pass over the records of the first step: what the index keeps of each, and the line
  // each would list, written once the step has been read whole (a bad record ends the run
  // before any of them).
  int maxaux = 0;
  std::vector<std::vector<std::string>> aux_of_term;
  std::vector<std::string> lines;
  step_texts.clear();
  step_methods.clear();
  step_target_packages.clear();
  step_aux_counts.clear();
  for (;;) {
    if (!bfr_read_record()) break;
    maxaux = std::max(maxaux, aux_count);
    terms_per_step += 1;
    step_texts.push_back(text);
    step_methods.push_back(method);
    step_target_packages.push_back(target_package);
    step_aux_counts.push_back(aux_count);
    aux_of_term.push_back(aux_names);
    // has_ids_ keeps ids left over from an earlier record from being counted again.
    if (source_model == target_model && has_ids_ && !source_nodes.empty())
      ncrmax = std::max(ncrmax, *std::max_element(source_nodes.begin(), source_nodes.end()));
    if (iout > 0) lines.push_back(fmt_g(totim, 15, 6) + fixed_len(text, 16) + " " + fixed_len(target_package, 16));
    // The first record of another step is only peeked at, so terms_per_step covers the first step
    // alone.
    if (next_kstp != kstp || next_kper != kper) break;
  }
  const auto nterms = static_cast<std::size_t>(terms_per_step);
  // Sized after the loop because the widest auxiliary count is known only then; each term gets a
  // row of that width, filled with blanks first.
  step_aux_names.assign(nterms, std::vector<std::string>(static_cast<std::size_t>(maxaux), std::string(16, ' ')));
  for (std::size_t j = 0; j < nterms; ++j) {
    const std::size_t naux = std::min(aux_of_term[j].size(), static_cast<std::size_t>(maxaux));
    for (std::size_t k = 0; k < naux; ++k) step_aux_names[j][k] = aux_of_term[j][k];
  }
  for (const auto& line : lines) unit_write(iout, line);
  binin::rewind(unit);
  // The first step may have been the only one, in which case the last peek set this flag.
  at_end = false;
  if (iout > 0) unit_write(iout, "Detected " + itoa(terms_per_step) + " unique flow terms in budget file.");
  return ncrmax;
}

void BudgetFileReaderType::bfr_finalize() {
  if (unit > 0) unit_close(unit);
  aux_names.clear();
  flowja.clear();
  source_nodes.clear();
  target_nodes.clear();
  flows.clear();
  aux_values.clear();
  // Swapping with an empty vector gives the buffer's memory back, whereas clear would keep its
  // capacity.
  std::vector<unsigned char>().swap(block_);
}

}  // namespace qv
