#include "utilities/general.hpp"

#include <cmath>

#include "utilities/sim_variables.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace layouts {
const MsgLayout plain{};
const MsgLayout one_blank{{}, " ", {}};
const MsgLayout heading{{""}, "", {""}};
const MsgLayout empty_then_one_blank{{""}, " ", {}};
const MsgLayout error_report{{"", "ERROR REPORT:"}, " ", {}};
MsgLayout literal(std::string text) {
  return MsgLayout{{}, std::move(text), {}};
}
}  // namespace layouts

void util_write_message(std::string_view text, const MsgOptions& opt) {
  const int unit = opt.unit.value_or(simvars().screen_unit);
  const MsgLayout& lay = opt.layout ? *opt.layout : layouts::plain;
  for (int i = 0; i < opt.skipbefore; ++i) unit_write(unit, "");
  if (opt.level <= simvars().screen_level) {
    for (const auto& l : lay.before) unit_write(unit, l);
    std::string line = lay.prefix;
    line += rtrim_view(text);
    unit_write(unit, line, opt.advance);
    for (const auto& l : lay.after) unit_write(unit, l);
  }
  for (int i = 0; i < opt.skipafter; ++i) unit_write(unit, "");
}

void util_write_message(std::string_view text, int unit) {
  MsgOptions o;
  o.unit = unit;
  util_write_message(text, o);
}

void util_write_centered(std::string_view text, int width, std::optional<int> unit) {
  const int u = unit.value_or(simvars().screen_unit);
  if (u < 1) return;
  std::string t = rtrim(ltrim(text));
  if (t.size() > 300) t.resize(300);
  const int n = static_cast<int>(t.size());
  if (n == 0) {
    unit_write(u, "");
    return;
  }
  int start = (width - n) / 2 + 1;
  if (start < 1) start = 1;
  unit_write(u, std::string(static_cast<std::size_t>(start - 1), ' ') + t);
}

bool util_is_same(double a, double b, double rtol) {
  if (a == b) return true;
  double denom;
  if (std::fabs(b) > std::fabs(a)) {
    denom = b;
  } else if (a != 0.0) {
    denom = a;
  } else {
    denom = 2.220446049250313e-16;
  }
  return std::fabs((a - b) / denom) <= rtol;
}

void util_stop_with_code(int code) {
  const int status = (code == 0 || code == 1 || code == 2 || code == 138) ? code : 999;
  throw StopRun(status);
}

}  // namespace qv
