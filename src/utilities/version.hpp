#pragma once
// The listing banner and the build information: product lines, version, compile date and
// compiler (from the compiler's own macros), the disclaimer, the command line and the report of
// numeric types.
#include <optional>
#include <string>
#include <string_view>

namespace qv {

inline constexpr const char* QVSIM_VERSION_NUMBER = "6.0.0";
inline constexpr const char* QVSIM_RELEASE_DATE = "12/31/2026";

// "VERSION 6.0.0 12/31/2026"
std::string version_text();
// Compile date and time, "Mmm dd yyyy hh:mm:ss", leading blanks removed.
std::string version_compile_date();
// "AQUIVEN 6 compiled <date> with <NAME> compiler (ver. <x.y.z>)", padded to 80 characters.
std::string version_compiler_text();
int os_kind();
void write_kinds(int unit);
void banner_write(int unit, std::optional<std::string_view> model_text = std::nullopt, bool cmd_flag = true,
                  bool kinds_flag = true);

// The text of the command that started the program (set by the entry point).
void set_command_line_text(std::string text);
const std::string& command_line_text();

}  // namespace qv
