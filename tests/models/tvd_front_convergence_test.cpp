// A sharp salt front under TVD advection with buoyancy: sea water enters a fresh vertical slice
// of 80 x 40 cells through one face, with little diffusion and no dispersivities. Under
// COMPLEXITY MODERATE the transport solution converges in every step, as the advection page
// advises for TVD runs that do not converge under SIMPLE.
#include <gtest/gtest.h>

#include <string>

#include "models/model_run.hpp"

namespace qv {
namespace {

class TvdFrontConvergence : public test::ModelCase {
 protected:
  static constexpr int kCols = 80, kLayers = 40;

  // The slice, two metres long and one deep: fresh water pumped in at the first column, the
  // sea (head 1, concentration 35) held at the last; `nstp` steps over half a day.
  void write_slice(int nstp, const std::string& transport_ims) {
    dir.write("qvsim.nam",
              "BEGIN TIMING\n  TDIS6  sim.tdis\nEND TIMING\nBEGIN MODELS\n  GWF6  flow.nam  flow\n"
              "  GWT6  tran.nam  tran\nEND MODELS\nBEGIN EXCHANGES\n  GWF6-GWT6  unused.exg  flow  tran\n"
              "END EXCHANGES\nBEGIN SOLUTIONGROUP 1\n  IMS6  flow.ims  flow\n  IMS6  tran.ims  tran\n"
              "END SOLUTIONGROUP\n");
    dir.write("sim.tdis", "BEGIN DIMENSIONS\n  NPER  1\nEND DIMENSIONS\nBEGIN PERIODDATA\n  0.5  " +
                              std::to_string(nstp) + "  1.0\nEND PERIODDATA\n");
    std::string botm;
    for (int k = 1; k <= kLayers; ++k) botm += "    CONSTANT  " + std::to_string(1.0 - k * (1.0 / kLayers)) + "\n";
    const std::string dis = "BEGIN DIMENSIONS\n  NLAY  " + std::to_string(kLayers) + "\n  NROW  1\n  NCOL  " +
                            std::to_string(kCols) +
                            "\nEND DIMENSIONS\nBEGIN GRIDDATA\n  DELR\n    CONSTANT  0.025\n  DELC\n"
                            "    CONSTANT  1.0\n  TOP\n    CONSTANT  1.0\n  BOTM  LAYERED\n" +
                            botm + "END GRIDDATA\n";
    dir.write("flow.dis", dis);
    dir.write("tran.dis", dis);
    std::string chd, wel, cnc;
    for (int k = 1; k <= kLayers; ++k) {
      const std::string layer = "  " + std::to_string(k) + " 1 ";
      chd += layer + std::to_string(kCols) + "  1.0\n";
      wel += layer + "1  " + std::to_string(5.7024 / kLayers) + "  0.0\n";
      cnc += layer + std::to_string(kCols) + "  35.0\n";
    }
    const std::string maxbound = "BEGIN DIMENSIONS\n  MAXBOUND  " + std::to_string(kLayers) + "\nEND DIMENSIONS\n";
    dir.write("flow.nam",
              "BEGIN PACKAGES\n  DIS6  flow.dis\n  IC6  flow.ic\n  NPF6  flow.npf\n  BUY6  flow.buy\n"
              "  CHD6  flow.chd\n  WEL6  flow.wel\n  OC6  flow.oc\nEND PACKAGES\n");
    dir.write("flow.ic", "BEGIN GRIDDATA\n  STRT\n    CONSTANT  1.0\nEND GRIDDATA\n");
    dir.write("flow.npf", "BEGIN GRIDDATA\n  ICELLTYPE\n    CONSTANT  0\n  K\n    CONSTANT  864.0\nEND GRIDDATA\n");
    dir.write("flow.buy",
              "BEGIN DIMENSIONS\n  NRHOSPECIES  1\nEND DIMENSIONS\nBEGIN PACKAGEDATA\n  1  0.7  0.0  tran  salt\n"
              "END PACKAGEDATA\n");
    dir.write("flow.chd", maxbound + "BEGIN PERIOD 1\n" + chd + "END PERIOD\n");
    dir.write("flow.wel", "BEGIN OPTIONS\n  AUXILIARY  CONCENTRATION\nEND OPTIONS\n" + maxbound + "BEGIN PERIOD 1\n" +
                              wel + "END PERIOD\n");
    dir.write("flow.oc", "BEGIN PERIOD 1\nEND PERIOD\n");
    dir.write("flow.ims",
              "BEGIN NONLINEAR\n  OUTER_DVCLOSE  1e-8\n  OUTER_MAXIMUM  100\nEND NONLINEAR\nBEGIN LINEAR\n"
              "  INNER_MAXIMUM  300\n  INNER_DVCLOSE  1e-9\n  INNER_RCLOSE  1e-6\n  LINEAR_ACCELERATION  BICGSTAB\n"
              "END LINEAR\n");
    dir.write("tran.nam",
              "BEGIN PACKAGES\n  DIS6  tran.dis\n  IC6  tran.ic\n  MST6  tran.mst\n  ADV6  tran.adv\n"
              "  DSP6  tran.dsp\n  SSM6  tran.ssm\n  CNC6  tran.cnc\n  OC6  tran.oc\nEND PACKAGES\n");
    dir.write("tran.ic", "BEGIN GRIDDATA\n  STRT\n    CONSTANT  0.0\nEND GRIDDATA\n");
    dir.write("tran.mst", "BEGIN GRIDDATA\n  POROSITY\n    CONSTANT  0.35\nEND GRIDDATA\n");
    dir.write("tran.adv", "BEGIN OPTIONS\n  SCHEME  TVD\nEND OPTIONS\n");
    dir.write("tran.dsp", "BEGIN GRIDDATA\n  DIFFC\n    CONSTANT  0.0001\nEND GRIDDATA\n");
    dir.write("tran.ssm", "BEGIN SOURCES\n  WEL-1  AUX  CONCENTRATION\nEND SOURCES\n");
    dir.write("tran.cnc", maxbound + "BEGIN PERIOD 1\n" + cnc + "END PERIOD\n");
    dir.write("tran.oc",
              "BEGIN OPTIONS\n  CONCENTRATION  FILEOUT  tran.ucn\nEND OPTIONS\nBEGIN PERIOD 1\n"
              "  SAVE  CONCENTRATION  ALL\n"
              "END PERIOD\n");
    dir.write("tran.ims", transport_ims);
  }
};

TEST_F(TvdFrontConvergence, ModerateComplexityConvergesEveryStep) {
  for (int nstp : {20, 5}) {
    write_slice(nstp, "BEGIN OPTIONS\n  COMPLEXITY  MODERATE\nEND OPTIONS\n");
    const test::RunResult r = run();
    ASSERT_EQ(r.status, 0) << nstp << " steps\n" << r.listing;
    EXPECT_EQ(r.listing.find("did not converge"), std::string::npos);
    // Every step saved, one record per layer; the front has entered from the sea face.
    const auto conc = read_heads("tran.ucn");
    ASSERT_EQ(conc.size(), static_cast<std::size_t>(nstp * kLayers));
    const auto& bottom = conc.back().values;
    ASSERT_EQ(bottom.size(), static_cast<std::size_t>(kCols));
    EXPECT_GT(bottom[kCols - 2], 1.0);
    EXPECT_LT(bottom[0], 1e-6);
  }
}

}  // namespace
}  // namespace qv
