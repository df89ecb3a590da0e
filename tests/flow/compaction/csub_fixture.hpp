#pragma once
// Fixture of the compaction-package tests: a storage package without specific storage on the
// grid of the flow-package fixture (one cell of area 1 between 0 and 10 unless a test made
// another), then the compaction package read from a CSUB6 text.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "flow/compaction/gwf_csub.hpp"
#include "flow/flow_package_fixture.hpp"
#include "flow/gwf_sto.hpp"
#include "simulation/tdis.hpp"

namespace qv::test {

inline constexpr const char* kStoFile =
    "BEGIN GRIDDATA\n  ICONVERT\n    CONSTANT 0\n  SS\n    CONSTANT 0\n  SY\n    CONSTANT 0\nEND GRIDDATA\n";

// The text of a CSUB6 file: options (without the block when empty), dimensions, the coarse-grained
// arrays, interbed rows (without the block when empty) and whatever follows.
inline std::string csub_file(const std::string& options, const std::string& dims, const std::string& packagedata = "",
                             const std::string& rest = "", const std::string& griddata = "") {
  std::string s;
  if (!options.empty()) s += "BEGIN OPTIONS\n" + options + "END OPTIONS\n";
  s += "BEGIN DIMENSIONS\n" + dims + "END DIMENSIONS\n";
  s += "BEGIN GRIDDATA\n" +
       (griddata.empty() ? std::string("  CG_SKE_CR\n    CONSTANT 1e-5\n  CG_THETA\n    CONSTANT 0.3\n") : griddata) +
       "END GRIDDATA\n";
  if (!packagedata.empty()) s += "BEGIN PACKAGEDATA\n" + packagedata + "END PACKAGEDATA\n";
  return s + rest;
}

class CsubTest : public FlowPackageFixture {
 protected:
  // One cell of area 1 between 0 and 10, unless a grid was made; the storage package first.
  GwfCsubType& make(const std::string& text, const std::string& sto_text = kStoFile) {
    if (!dis) grid(1, 1, 1, 1.0, 1.0, {10.0}, {0.0});
    const int sunit = open_input("model.sto", sto_text);
    sto_cr(sto, "GWF", sunit, LST);
    sto->sto_ar(*dis, ibound);
    unit = open_input("model.csub", text);
    csub_cr(csub, "GWF", sunit, "STO", unit, LST);
    csub->csub_ar(*dis, ibound);
    return *csub;
  }
  std::vector<std::string> section(const std::string& first, const std::string& last) {
    const auto all = listing();
    auto b = std::find(all.begin(), all.end(), first);
    auto e = std::find(b, all.end(), last);
    return std::vector<std::string>(b, e == all.end() ? e : e + 1);
  }
  bool has_error(const std::string& e) {
    const auto all = errors();
    return std::find(all.begin(), all.end(), e) != all.end();
  }
  void set_period(int kper, int nper) {
    *tdis().KPER = kper;
    *tdis().NPER = nper;
  }
  void TearDown() override {
    if (csub) csub->csub_da();
    if (sto) sto->sto_da();
    FlowPackageFixture::TearDown();
  }

  std::unique_ptr<GwfStoType> sto;
  std::unique_ptr<GwfCsubType> csub;
  std::vector<int> ibound_local;
  int unit = 0;
};

}  // namespace qv::test
