/*
 * Reads a binary head file record by record, leaving the latest record in the object's fields.
 * hfr_initialize first scans the opening time step to count its records, then rewinds, so the
 * caller's first hfr_read_record starts again at the first record.
 */
#include "output/head_file_reader.hpp"

#include "output/binary_input.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {
constexpr const char* kWhat = "Binary file";
}

bool HeadFileReaderType::hfr_read_record(int /*iout*/) {
  using namespace binin;
  // At the end of the file these stay zero, while text, times and values keep the previous record.
  kstp = kper = next_kstp = next_kper = 0;
  if (bytes_left(unit) == 0) {
    at_end = true;
    return false;
  }
  int ncol = 0, nrow = 0, ilay = 0;
  if (!(read_int(unit, kstp) && read_int(unit, kper) && read_dbl(unit, pertim) && read_dbl(unit, totim) &&
        read_text(unit, text) && read_int(unit, ncol) && read_int(unit, nrow) && read_int(unit, ilay)))
    malformed(unit, kWhat, "the file ends inside a record header");
  if (ncol < 0 || nrow < 0) malformed(unit, kWhat, "negative dimensions in record " + trim(text));
  // Widened before multiplying: 50000 by 50000 is 2.5e9, beyond a 32-bit int.
  const long long n = static_cast<long long>(ncol) * nrow;
  if (!fits(unit, n, 8)) malformed(unit, kWhat, "record " + trim(text) + " holds fewer values than its header gives");
  values.resize(static_cast<std::size_t>(n));
  read_dbls(unit, values.data(), values.size());
  const double times[] = {pertim, totim};
  require_finite(unit, kWhat, times, 2, "header of " + trim(text));
  require_finite(unit, kWhat, values.data(), values.size(), trim(text));
  peek_step(unit, kWhat, next_kstp, next_kper, at_end);
  return true;
}

void HeadFileReaderType::hfr_initialize(int iu, int iout) {
  unit = iu;
  at_end = false;
  records_per_step = 0;
  hfr_read_record();
  const int kstp1 = kstp, kper1 = kper;
  binin::rewind(unit);
  at_end = false;
  if (iout > 0) unit_write(iout, "Reading binary file to determine number of records per time step.");
  while (hfr_read_record()) {
    // The first record of another step or period ends the count without being counted: three
    // records of step 1 followed by step 2 give 3.
    if (kstp != kstp1 || kper != kper1) break;
    records_per_step += 1;
  }
  binin::rewind(unit);
  // The scan, or the peek after its last record, may have set this.
  at_end = false;
  if (iout > 0) unit_write(iout, "Detected " + itoa(records_per_step) + " unique records in binary file.");
}

void HeadFileReaderType::hfr_finalize() {
  if (unit > 0) unit_close(unit);
  values.clear();
}

}  // namespace qv
