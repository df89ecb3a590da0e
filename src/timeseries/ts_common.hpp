#pragma once
// Pieces the time series and the time-array series share: the texts of their messages, the
// walk to the latest record at or before a time over a list that grows on demand, and the time
// state of the current step.
#include <string>
#include <string_view>

#include "simulation/tdis.hpp"
#include "utilities/general.hpp"
#include "utilities/list.hpp"
#include "utilities/number_format.hpp"
#include "utilities/strings.hpp"

namespace qv {

// The trimmed text between double quotes.
inline std::string ts_quoted(std::string_view s) {
  return "\"" + trim(s) + "\"";
}
// A time in the general notation of width 12 with 5 digits, without blanks.
inline std::string ts_time_text(double v) {
  return trim(fmt_g(v, 12, 5));
}

// Walks back from n to the nearest node whose time is not greater than t (exact comparison);
// nullptr when the walk passes the first node.
template <class TimeOf>
ListNodeType* ts_back_to_not_later(ListNodeType* n, double t, TimeOf time_of) {
  while (n && time_of(n) > t) n = n->prev;
  return n;
}

// The latest node at or before t of a non-empty list that starts at `first`: forward while the
// next node's time is before t or equals it within the tolerance, reading on (read_more) at the
// last node held while that node is not after t; then back to a node not later than t.
template <class TimeOf, class ReadMore>
ListNodeType* ts_latest_preceding(ListNodeType* first, double t, TimeOf time_of, ReadMore read_more) {
  ListNodeType* c = first;
  for (;;) {
    if (c->next) {
      if (time_of(c->next) < t || util_is_same(time_of(c->next), t)) {
        c = c->next;
        continue;
      }
      break;
    }
    // Only a node at or before t can be followed by one that still precedes t.
    if ((time_of(c) < t || util_is_same(time_of(c), t)) && read_more()) continue;
    break;
  }
  if (time_of(c) > t) c = ts_back_to_not_later(c, t, time_of);
  return c;
}

// The time state the managers read: the step [t0, t1] = [TOTIMC, TOTIMC + DELT], its period
// and step numbers, and the interval [TOTIMSAV, TOTIM] of stress-period input. Without a time
// discretization everything is 0.
struct TsStepTimes {
  double t0 = 0.0, t1 = 0.0;
  int kper = 0, kstp = 0;
  double totimsav = 0.0, totim = 0.0;
};
inline TsStepTimes ts_step_times() {
  const TdisState& t = tdis();
  TsStepTimes s;
  s.t0 = tdis_value(t.TOTIMC);
  s.t1 = s.t0 + tdis_value(t.DELT);
  s.kper = tdis_value(t.KPER);
  s.kstp = tdis_value(t.KSTP);
  s.totimsav = tdis_value(t.TOTIMSAV);
  s.totim = tdis_value(t.TOTIM);
  return s;
}

}  // namespace qv
