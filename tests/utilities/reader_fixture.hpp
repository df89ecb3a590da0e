#pragma once
// A fixture shared by the tests of the array and list readers: input files written into a
// temporary folder and opened on fixed units, a listing file, the stored messages, the status
// of a run that stops, and little-endian binary files built byte by byte.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "utilities/input_output.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv::test {

inline constexpr int IN = 1001;
inline constexpr int LST = 1500;

// Little-endian bytes of a binary file.
class Bytes {
 public:
  Bytes& i32(std::int32_t v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int k = 0; k < 4; ++k) s_.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
    return *this;
  }
  Bytes& f64(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int k = 0; k < 8; ++k) s_.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
    return *this;
  }
  Bytes& text(const std::string& t, std::size_t n) {
    std::string f = t.substr(0, n);
    f.resize(n, ' ');
    s_ += f;
    return *this;
  }
  // The 52-byte header of a binary array record.
  Bytes& header(int kstp, int kper, double pertim, double totim, const std::string& txt, int m1, int m2, int m3) {
    return i32(kstp).i32(kper).f64(pertim).f64(totim).text(txt, 16).i32(m1).i32(m2).i32(m3);
  }
  Bytes& cut(std::size_t n) {
    s_.resize(s_.size() - n);
    return *this;
  }
  const std::string& str() const { return s_; }

 private:
  std::string s_;
};

class ReaderTest : public CleanRun {
 protected:
  void SetUp() override {
    CleanRun::SetUp();
    sim_messages().sim_errors.msg_init();
    sim_messages().sim_unit_errors.msg_init();
    sim_messages().sim_warnings.msg_init();
    ASSERT_EQ(unit_open(LST, "listing.lst", "FORMATTED", "SEQUENTIAL", "REPLACE", "WRITE"), 0);
  }
  // Writes the input file and opens it on IN.
  void open_input(const std::string& text, const std::string& name = "input.txt") {
    dir.write(name, text);
    ASSERT_EQ(unit_open(IN, name, "FORMATTED", "SEQUENTIAL", "OLD", "READ"), 0);
  }
  void write_binary(const std::string& name, const Bytes& b) const {
    std::ofstream(dir.path() / name, std::ios::binary) << b.str();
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
  std::vector<std::string> errors() const { return texts(sim_messages().sim_errors); }
  std::vector<std::string> unit_errors() const { return texts(sim_messages().sim_unit_errors); }
  std::vector<std::string> warnings() const { return texts(sim_messages().sim_warnings); }
  // The next data line of the input (comments skipped), trimmed.
  std::string next_line(int unit = IN) {
    std::string line;
    int ierr = 0;
    u8rdcom(unit, 0, line, ierr);
    return ierr == 0 ? rtrim(line) : "<eof>";
  }
  // Runs f and returns the status it stopped with, or -1 when it returned.
  template <class F>
  static int stop_status(F f) {
    try {
      f();
    } catch (const StopRun& s) {
      return s.status();
    }
    return -1;
  }
  static std::string unit_error_for(const std::string& name) {
    return "ERROR OCCURRED WHILE READING FILE '" + name + "'";
  }

  TempDir dir;
  ScreenCapture screen;
};

}  // namespace qv::test

