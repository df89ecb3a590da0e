#pragma once
// The fixture of the array and list reader tests: the input-reading fixture with the main input
// file on a fixed unit (so that messages name a known unit), little-endian binary files built
// byte by byte, and the stored warnings.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "input_fixture.hpp"
#include "utilities/input_output.hpp"

namespace qv::test {

inline constexpr int IN = 1001;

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

class ReaderTest : public InputFixture {
 protected:
  // Writes the main input file and opens it on IN.
  void open_in(const std::string& text, const std::string& name = "input.txt") {
    dir.write(name, text);
    ASSERT_EQ(unit_open(IN, name, "FORMATTED", "SEQUENTIAL", "OLD", "READ"), 0);
  }
  void write_binary(const std::string& name, const Bytes& b) const {
    std::ofstream(dir.path() / name, std::ios::binary) << b.str();
  }
  std::vector<std::string> warnings() { return texts(sim_messages().sim_warnings); }
  // The next data line of a unit (comments skipped), trailing blanks removed.
  static std::string next_line(int unit = IN) {
    std::string line;
    int ierr = 0;
    u8rdcom(unit, 0, line, ierr);
    return ierr == 0 ? rtrim(line) : "<eof>";
  }
};

}  // namespace qv::test
