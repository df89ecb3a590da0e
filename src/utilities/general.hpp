#pragma once
// General utilities every subsystem uses: the one writer of message lines (to a unit or the
// screen, by output level), centred lines for banners, the relative equality test of reals and
// the routine that ends the run with an exit status.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// How a message line is laid out: literal lines before it, a literal prefix in front of the
// text, literal lines after it. A blank text writes the literal parts alone.
struct MsgLayout {
  std::vector<std::string> before;
  std::string prefix;
  std::vector<std::string> after;
};

namespace layouts {
extern const MsgLayout plain;                 // the text from column 1
extern const MsgLayout one_blank;             // one leading blank, then the text
extern const MsgLayout heading;               // empty line, the text, empty line
extern const MsgLayout empty_then_one_blank;  // empty line, then one blank and the text
extern const MsgLayout error_report;          // empty line, "ERROR REPORT:", then one blank and the text
// A layout of literal text only, written with a blank text.
MsgLayout literal(std::string text);
}  // namespace layouts

struct MsgOptions {
  std::optional<int> unit;            // default: screen_unit
  const MsgLayout* layout = nullptr;  // default: plain
  int level = 0;                      // written only when not above screen_level
  int skipbefore = 0;                 // empty lines before, whatever the level
  int skipafter = 0;                  // empty lines after, whatever the level
  bool advance = true;                // false leaves the line open
};

void util_write_message(std::string_view text, const MsgOptions& opt = {});
void util_write_message(std::string_view text, int unit);
void util_write_centered(std::string_view text, int width, std::optional<int> unit = std::nullopt);
bool util_is_same(double a, double b, double rtol = 2.220446049250313e-14);
// Ends the run: throws StopRun with the code when it is 0, 1, 2 or 138, else with 999.
[[noreturn]] void util_stop_with_code(int code = 0);

}  // namespace qv
