/*
 * Builds and prints the banner of the listing. banner_write puts it together on one output unit:
 * titles, version, compiler line and disclaimer, then, by flag, the command that started the run
 * and the report of numeric types from write_kinds. The compiler and the operating system are
 * settled by predefined macros when the program is built, and the compile date depends on the
 * compiler being recognised. The command text is kept in a string shared through
 * set_command_line_text, which has to run before banner_write for the command to appear.
 */
#include "utilities/version.hpp"

#include <cstdint>
#include <limits>

#include "utilities/general.hpp"
#include "utilities/number_format.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {
// Empty until set_command_line_text runs; a later call replaces the text.
std::string g_command_line;

// Twelve lines: eleven of 61 to 69 characters and a closing one of 29.
const char* const kDisclaimer[12] = {
    "This software is provided as is, without warranty of any kind,",
    "express or implied, including but not limited to warranties of",
    "fitness for a particular purpose. Results depend on the input",
    "given and on how well the model represents the system studied;",
    "the user is responsible for the choice of parameters, grids and",
    "solver settings, and for checking that the budgets close and the",
    "answers are reasonable for the purpose of the study. The authors",
    "shall not be liable for any claim, damages or other liability",
    "arising from the use of this software or of its results. Results",
    "may differ slightly between builds, compilers and machines because",
    "of the order of floating-point operations and of solver settings.",
    "Check every result with care.",
};
}  // namespace

void set_command_line_text(std::string text) {
  g_command_line = std::move(text);
}
const std::string& command_line_text() {
  return g_command_line;
}

std::string version_text() {
  // The leading std::string makes each + join text; the constants are plain character pointers,
  // which cannot be added to each other.
  return std::string("VERSION ") + QVSIM_VERSION_NUMBER + " " + QVSIM_RELEASE_DATE;
}

namespace {
// The compiler that built the program, from its own predefined macros.
struct CompilerInfo {
  // When false, version_compile_date gives question marks instead of a date.
  bool recognised;
  std::string name;     // upper case, up to 10 characters
  std::string version;  // major.minor.update
};

// Clang is tested first because it defines __GNUC__ as well, and would otherwise be reported as
// GCC.
CompilerInfo compiler_info() {
  auto ver = [](int major, int minor, int update) {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(update);
  };
#if defined(__clang__)
  return {true, "CLANG", ver(__clang_major__, __clang_minor__, __clang_patchlevel__)};
#elif defined(__GNUC__)
  return {true, "GCC", ver(__GNUC__, __GNUC_MINOR__, __GNUC_PATCHLEVEL__)};
#else
  (void)ver;
  return {false, "UNKNOWN", "??.??"};
#endif
}
}  // namespace

std::string version_compile_date() {
  if (!compiler_info().recognised) return "??? ?? ???? ??:??:??";
  // __DATE__ is "Mmm dd yyyy" with a blank in place of a leading zero of the day.
  std::string d = __DATE__;
  // Index 4 is the tens digit of the day, so "Jan  5 2026" becomes "Jan 05 2026". The date is the
  // day this source file was compiled, not the day the program was linked.
  if (d.size() >= 6 && d[4] == ' ') d[4] = '0';
  return trim(d + " " + __TIME__);
}

std::string version_compiler_text() {
  const CompilerInfo c = compiler_info();
  const std::string t = "AQUIVEN 6 compiled " + trim(version_compile_date()) + " with " + trim(c.name) +
                        " compiler (ver. " + trim(c.version) + ")";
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
  auto line = [&](const std::string& s) { unit_write(unit, s); };
  auto heading = [&](const char* s) {
    line("");
    line(s);
  };
  heading("Real Variables");
  line("  KIND: " + itoa(sizeof(double)));
  // For a floating-point type min() is the smallest positive normal value, about 2.2E-308, not the
  // most negative one as for integers.
  line("  TINY (smallest non-zero value): " + fmt_g(std::numeric_limits<double>::min(), 15, 6));
  line("  HUGE (largest value): " + fmt_g(std::numeric_limits<double>::max(), 15, 6));
  // digits10 counts the decimal digits that survive a trip through the type, 15 for an 8-byte IEEE
  // double.
  line("  PRECISION: " + itoa(std::numeric_limits<double>::digits10));
  line("  BIT SIZE: " + itoa(8 * sizeof(double)));
  heading("Integer Variables");
  line("  KIND: " + itoa(sizeof(std::int32_t)));
  line("  HUGE (largest value): " + itoa(std::numeric_limits<std::int32_t>::max()));
  line("  BIT SIZE: " + itoa(8 * sizeof(std::int32_t)));
  heading("Long Integer Variables");
  line("  KIND: " + itoa(sizeof(std::int64_t)));
  line("  HUGE (largest value): " + itoa(std::numeric_limits<std::int64_t>::max()));
  line("  BIT SIZE: " + itoa(8 * sizeof(std::int64_t)));
  // Logical values are stored as 32-bit integers.
  heading("Logical Variables");
  line("  KIND: " + itoa(sizeof(std::int32_t)));
  line("  BIT SIZE: " + itoa(8 * sizeof(std::int32_t)));
}

void banner_write(int unit, std::optional<std::string_view> model_text, bool cmd_flag, bool kinds_flag) {
  util_write_centered("AQUIVEN 6", 80, unit);
  util_write_centered("VELTHARN MODULAR HYDROLOGIC MODEL", 80, unit);
  // Without a model text the line is left out altogether, not written blank.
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
    // A command of 6000 characters loses its last 1000. Trimming comes after the cut, so blanks
    // that the cut leaves at the end go too.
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
