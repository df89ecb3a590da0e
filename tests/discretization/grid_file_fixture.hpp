#pragma once
// Fixture of the vertex- and unstructured-grid tests: a grid read from a file written into the
// temporary folder, released at the end, and a reader of the binary grid file's text part.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "discretization/dis_base.hpp"
#include "utilities/input_fixture.hpp"

namespace qv::test {

// The header records and definition lines of a binary grid file, and its data bytes.
struct GrbText {
  std::vector<std::string> header;       // 4 records, without their padding
  std::vector<std::string> definitions;  // NTXT lines, without their padding
  std::string data;

  static std::string unpad(const std::string& rec) {
    std::string s = rec.substr(0, rec.size() - 1);  // the line feed
    return s.erase(s.find_last_not_of(' ') + 1);
  }
  explicit GrbText(const std::string& bytes) {
    for (int r = 0; r < 4; ++r) header.push_back(unpad(bytes.substr(static_cast<std::size_t>(50 * r), 50)));
    const int ntxt = std::stoi(header.at(2).substr(5));
    for (int i = 0; i < ntxt; ++i) {
      definitions.push_back(unpad(bytes.substr(200 + 100 * static_cast<std::size_t>(i), 100)));
    }
    data = bytes.substr(200 + 100 * static_cast<std::size_t>(ntxt));
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& d : definitions) out.push_back(d.substr(0, d.find(' ')));
    return out;
  }
  // The bytes the definition lines announce: 4 per integer, 8 per real.
  std::size_t announced_bytes() const {
    std::size_t n = 0;
    for (const auto& d : definitions) {
      const std::size_t per = d.find(" INTEGER ") != std::string::npos ? 4 : 8;
      const std::size_t count = d.find(" NDIM 0 ") != std::string::npos ? 1 : std::stoul(d.substr(d.rfind(' ') + 1));
      n += per * count * (d.find(" NDIM 2 2 ") != std::string::npos ? 2 : 1);
    }
    return n;
  }
  template <class T>
  std::vector<T> values(std::size_t byte_offset, std::size_t count) const {
    std::vector<T> v(count);
    std::memcpy(v.data(), data.data() + byte_offset, count * sizeof(T));
    return v;
  }
};

class GridFileFixture : public InputFixture {
 protected:
  std::unique_ptr<DisBaseType> dis;
  using Creator = void (*)(std::unique_ptr<DisBaseType>&, std::string_view, int, int);
  void read_grid(Creator cr, const std::string& text, const std::string& name) {
    const int u = open_input(name, text);
    cr(dis, "GWF", u, LST);
    dis->dis_df();
  }
  // The status the run stops with while the grid is read, -1 when it does not stop.
  // A grid whose reading stopped is not released: a run ends after such a stop.
  int read_status(Creator cr, const std::string& text, const std::string& name) {
    const int st = stop_status([&] { read_grid(cr, text, name); });
    if (st != -1) dis.reset();
    return st;
  }
  void TearDown() override {
    if (dis) dis->dis_da();
    InputFixture::TearDown();
  }
  bool has_error(const std::string& text) {
    for (const auto& e : errors())
      if (e == text) return true;
    return false;
  }
  template <class T>
  static std::vector<T> values(const Array1<T>& a) {
    return std::vector<T>(a.begin(), a.end());
  }
};

}  // namespace qv::test
