#pragma once
// Fixture of the time-series tests: the input-reading fixture with TS6 files written into the
// temporary folder, the time state of a run, and helpers that read a series' records.
#include <string>
#include <utility>
#include <vector>

#include "simulation/tdis.hpp"
#include "timeseries/time_series.hpp"
#include "timeseries/time_series_file.hpp"
#include "utilities/input_fixture.hpp"

namespace qv::test {

// The time state of a run at the start of a step [t0, t0 + delt], as the time discretization
// leaves it for the advance phase; the interval of stress-period input, [TOTIMSAV, TOTIM], is
// set to the same step.
inline void set_step_times(int kper, int kstp, double t0, double delt) {
  if (!tdis().allocated) tdis_allocate_scalars();
  TdisState& t = tdis();
  *t.KPER = kper;
  *t.KSTP = kstp;
  *t.TOTIMC = t0;
  *t.DELT = delt;
  *t.TOTIMSAV = t0;
  *t.TOTIM = t0 + delt;
}

class TsFixture : public InputFixture {
 protected:
  // Writes a TS6 file and reads it as a manager's file list does (up to its first row).
  TimeSeriesFileType& open_ts6(const std::string& text, const std::string& name = "series.ts6") {
    // The unit of an earlier file stays open in a run; a test that reads another one closes it.
    if (file && unit_is_open(file->inunit)) unit_close(file->inunit);
    dir.write(name, text);
    file = std::make_unique<TimeSeriesFileType>();
    file->tsf_initialize(name, LST, true);
    return *file;
  }
  // The (time, value) records a series holds.
  static std::vector<std::pair<double, double>> records(const TimeSeriesType& ts) {
    std::vector<std::pair<double, double>> out;
    for (ListNodeType* n = ts.records.first; n; n = n->next) {
      const TimeSeriesRecordType* r = cast_as_ts_record(n->item);
      out.emplace_back(r->time, r->value);
    }
    return out;
  }
  static void set_step(int kper, int kstp, double t0, double delt) { set_step_times(kper, kstp, t0, delt); }
  std::unique_ptr<TimeSeriesFileType> file;
};

}  // namespace qv::test
