#pragma once
// Fixture of the head- and budget-file reader tests: writes binary files with the program's own
// record writers, reopens them for reading and cuts them short.
#include <filesystem>

#include "utilities/binary_records.hpp"
#include "utilities/input_fixture.hpp"

namespace qv::test {

class FileReaderFixture : public InputFixture {
 protected:
  int open_out(const std::string& name) {
    int u = 0;
    openfile(u, 0, name, "DATA(BINARY)", "UNFORMATTED", "STREAM", "REPLACE");
    return u;
  }
  int open_in(const std::string& name) {
    int u = 0;
    openfile(u, 0, name, "DATA(BINARY)", "UNFORMATTED", "STREAM", "OLD");
    return u;
  }
  // Keeps the first n bytes of the file.
  void cut(const std::string& name, std::uintmax_t n) { std::filesystem::resize_file(dir.path() / name, n); }
  std::uintmax_t size_of(const std::string& name) { return std::filesystem::file_size(dir.path() / name); }
};

}  // namespace qv::test
