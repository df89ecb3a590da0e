#pragma once
// Fixture of the grid tests: the input-reading fixture with a structured grid read from a DIS6
// file written into the temporary folder (or made from arrays), released at the end, and the
// time state of one step registered as the time discretization registers it.
#include <memory>
#include <string>
#include <vector>

#include "discretization/dis.hpp"
#include "utilities/input_fixture.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv::test {

// The text of a DIS6 file: an optional OPTIONS block, DIMENSIONS, and the GRIDDATA lines.
inline std::string dis_file(int nlay, int nrow, int ncol, const std::string& griddata,
                            const std::string& options = "") {
  std::string s;
  if (!options.empty()) s += "BEGIN OPTIONS\n" + options + "END OPTIONS\n";
  s += "BEGIN DIMENSIONS\n  NLAY " + std::to_string(nlay) + "\n  NROW " + std::to_string(nrow) + "\n  NCOL " +
       std::to_string(ncol) + "\nEND DIMENSIONS\n";
  s += "BEGIN GRIDDATA\n" + griddata + "END GRIDDATA\n";
  return s;
}

// GRIDDATA of constant widths, a top of 10 and layer bottoms 10 - 10 k, with IDOMAIN lines.
inline std::string constant_griddata(int nlay, const std::string& idomain = "") {
  std::string s = "  DELR\n    CONSTANT 10.0\n  DELC\n    CONSTANT 20.0\n  TOP\n    CONSTANT 10.0\n  BOTM LAYERED\n";
  for (int k = 1; k <= nlay; ++k) s += "    CONSTANT " + std::to_string(10 - 10 * k) + ".0\n";
  return s + idomain;
}

class DisFixture : public InputFixture {
 protected:
  std::unique_ptr<DisBaseType> dis;
  GwfDisType& g() { return static_cast<GwfDisType&>(*dis); }
  void read_dis(const std::string& text, const std::string& name = "model.dis") {
    const int u = open_input(name, text);
    gwfdis_cr(dis, "GWF", u, LST);
    dis->dis_df();
  }
  void TearDown() override {
    if (dis) dis->dis_da();
    InputFixture::TearDown();
  }
  // KSTP, KPER, DELT, PERTIM and TOTIM of the current step.
  void set_step(int kstp, int kper, double delt, double pertim, double totim) {
    int *ks = nullptr, *kp = nullptr;
    double *dt = nullptr, *pt = nullptr, *tt = nullptr;
    mem_allocate(ks, "KSTP", "TDIS");
    mem_allocate(kp, "KPER", "TDIS");
    mem_allocate(dt, "DELT", "TDIS");
    mem_allocate(pt, "PERTIM", "TDIS");
    mem_allocate(tt, "TOTIM", "TDIS");
    *ks = kstp;
    *kp = kper;
    *dt = delt;
    *pt = pertim;
    *tt = totim;
  }
  template <class T>
  static std::vector<T> values(const Array1<T>& a) {
    return std::vector<T>(a.begin(), a.end());
  }
  // Lines of the listing from the first one equal to `first`.
  std::vector<std::string> listing_from(const std::string& first) {
    auto all = listing();
    auto it = std::find(all.begin(), all.end(), first);
    return std::vector<std::string>(it, all.end());
  }
};

}  // namespace qv::test
