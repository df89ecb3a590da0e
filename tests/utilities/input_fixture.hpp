#pragma once
// Fixture of the input-reading tests: a temporary folder for the input files, a listing file on
// a fixed unit, the screen captured, and readers for the message stores.
#include <functional>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "utilities/file_units.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv::test {

class InputFixture : public CleanRun {
 protected:
  static constexpr int LST = 900;
  void SetUp() override {
    CleanRun::SetUp();
    ASSERT_EQ(unit_open(LST, "listing.lst", "FORMATTED", "SEQUENTIAL", "REPLACE", "WRITE"), 0);
  }
  // Writes an input file and opens it on a new unit (units are handed out from 1000).
  int open_input(const std::string& name, const std::string& text) {
    dir.write(name, text);
    int u = 0;
    openfile(u, 0, name, "TEST");
    return u;
  }
  std::vector<std::string> listing() {
    unit_flush(LST);
    return split_lines(dir.read("listing.lst"));
  }
  static std::vector<std::string> texts(const MessageType& m) {
    std::vector<std::string> out;
    for (int k = 1; k <= m.msg_count(); ++k) out.push_back(m.text(k));
    return out;
  }
  std::vector<std::string> errors() { return texts(sim_messages().sim_errors); }
  std::vector<std::string> unit_errors() { return texts(sim_messages().sim_unit_errors); }
  // The status the run stops with inside f, or -1 when it does not stop.
  static int stop_status(const std::function<void()>& f) {
    try {
      f();
    } catch (const StopRun& s) {
      return s.status();
    }
    return -1;
  }
  static std::string read_error_of(const std::string& file) {
    return "ERROR OCCURRED WHILE READING FILE '" + file + "'";
  }

  TempDir dir;
  ScreenCapture screen;
};

}  // namespace qv::test
