#pragma once
// Fixture of the stream-package tests: the boundary-package fixture with the model's ISS
// registered, and the blocks of an SFR6 file built from reach lines.
#include <string>

#include "boundary/bnd_fixture.hpp"
#include "flow/advanced/gwf_sfr.hpp"

namespace qv::test {

inline std::string sfr_dims(int nreaches) {
  return "BEGIN DIMENSIONS\n  NREACHES " + std::to_string(nreaches) + "\nEND DIMENSIONS\n";
}
inline std::string sfr_block(const std::string& name, const std::string& lines) {
  return "BEGIN " + name + "\n" + lines + "END " + name + "\n";
}

class SfrFixture : public BndFixture {
 protected:
  int* model_iss = nullptr;
  void SetUp() override {
    BndFixture::SetUp();
    mem_allocate(model_iss, "ISS", "GWF");
    *model_iss = 0;
  }
  SfrType& sfr() { return static_cast<SfrType&>(*pkg); }
  // Creates the package from its blocks (options lines, reach lines, connection lines,
  // optional diversion lines and the rest of the file).
  void make_sfr(const std::string& options, int nreaches, const std::string& packagedata,
                const std::string& connections, const std::string& rest = "") {
    make(sfr_cr,
         bnd_opts(options) + sfr_dims(nreaches) + sfr_block("PACKAGEDATA", packagedata) +
             sfr_block("CONNECTIONDATA", connections) + rest,
         "model.sfr", "SFR-1");
  }
  // The status of a run of f that should stop, with the listing flushed.
  int stops(const std::function<void()>& f) { return stop_status(f); }
  bool has_error(const std::string& text) {
    for (const std::string& e : errors())
      if (e.find(text) != std::string::npos) return true;
    return false;
  }
  bool has_warning(const std::string& text) {
    for (const std::string& e : texts(sim_messages().sim_warnings))
      if (e.find(text) != std::string::npos) return true;
    return false;
  }
};

}  // namespace qv::test
