#include "utilities/version.hpp"

#include <cstring>

#include "utilities/general.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {
std::string g_command_line;

const char* const kDisclaimer[12] = {
    "This software is provided as is, without warranty of any kind, express",
    "or implied, including but not limited to the warranties of fitness for",
    "a particular purpose. Results depend on the input given and on how the",
    "model represents the system studied; the user is responsible for the",
    "choice of parameters, grids and solver settings, and for checking that",
    "the budgets close and the answers are reasonable for the purpose.",
    "The authors shall not be liable for any claim, damages or other",
    "liability arising from the use of this software or of its results.",
    "Numerical results may differ slightly between builds, compilers and",
    "machines because of the order of floating-point operations and of",
    "the settings of the iterative solvers used for the linear systems.",
    "Check every model result.",
};
}  // namespace

void set_command_line_text(std::string text) { g_command_line = std::move(text); }
const std::string& command_line_text() { return g_command_line; }

std::string version_text() { return std::string("VERSION ") + QVSIM_VERSION_NUMBER + " " + QVSIM_RELEASE_DATE; }

std::string version_compile_date() {
#if defined(__GNUC__) && !defined(__clang__)
  // __DATE__ is "Mmm dd yyyy" with a blank in place of a leading zero of the day.
  std::string d = __DATE__;
  if (d.size() >= 6 && d[4] == ' ') d[4] = '0';
  return d + " " + __TIME__;
#else
  return "??? ?? ???? ??:??:??";
#endif
}

std::string version_compiler_text() {
  std::string name = "UNKNOWN";
  std::string ver = "??.??";
#if defined(__GNUC__) && !defined(__clang__)
  name = "GCC";
  ver = std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." + std::to_string(__GNUC_PATCHLEVEL__);
#endif
  std::string t = "AQUIVEN 6 compiled " + rtrim(ltrim(version_compile_date())) + " with " + trim(name) +
                  " compiler (ver. " + trim(ver) + ")";
  return fixed_len(t, 80);
}

int os_kind() {
#if defined(_WIN32)
  return 3;
#elif defined(__APPLE__)
  return 2;
#elif defined(__linux__) || defined(__unix__)
  return 1;
#else
  return 0;
#endif
}

void write_kinds(int unit) {
  // Written by the print-format module's general notation; kept local here to stay at the
  // bottom of the module graph. The two magnitudes are shown in exponent form.
  auto line = [&](const std::string& s) { unit_write(unit, s); };
  line("");
  line("Real Variables");
  line("  KIND: 8");
  line("  TINY (smallest non-zero value):    2.225074-308");
  line("  HUGE (largest value):    1.797693+308");
  line("  PRECISION: 15");
  line("  BIT SIZE: 64");
  line("");
  line("Integer Variables");
  line("  KIND: 4");
  line("  HUGE (largest value): 2147483647");
  line("  BIT SIZE: 32");
  line("");
  line("Long Integer Variables");
  line("  KIND: 8");
  line("  HUGE (largest value): 9223372036854775807");
  line("  BIT SIZE: 64");
  line("");
  line("Logical Variables");
  line("  KIND: 4");
  line("  BIT SIZE: 32");
}

void banner_write(int unit, std::optional<std::string_view> model_text, bool cmd_flag, bool kinds_flag) {
  util_write_centered("AQUIVEN 6", 80, unit);
  util_write_centered("VELTHARN MODULAR HYDROLOGIC MODEL", 80, unit);
  if (model_text) util_write_centered(*model_text, 80, unit);
  util_write_centered(version_text(), 80, unit);
  unit_write(unit, "");
  util_write_centered(version_compiler_text(), 80, unit);
  unit_write(unit, "");
  for (const char* l : kDisclaimer) unit_write(unit, l);
  unit_write(unit, "");
  if (cmd_flag) {
    unit_write(unit, "");
    unit_write(unit, "System command used to initiate simulation:");
    std::string c = g_command_line.substr(0, std::min<std::size_t>(g_command_line.size(), 5000));
    unit_write(unit, rtrim(c));
  }
  if (kinds_flag) {
    unit_write(unit, "");
    unit_write(unit, "AQUIVEN was compiled using uniform precision.");
    write_kinds(unit);
  }
  unit_write(unit, "");
}

}  // namespace qv
