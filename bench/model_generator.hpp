#pragma once
// Writes the whole-run benchmark model into a folder: a steady confined flow model of
// NLAY x NROW x NCOL cells of 10 m x 10 m x 1 m with a log-normal conductivity (ln K normal with
// mean 0 and standard deviation 1, independent from cell to cell, given as an input array in
// its own file), fixed heads on the two faces x = 0 (100 m) and x = end (90 m), and a few wells;
// one solution with CG and ILU0. Output control saves the heads and the budget of the step.
// With `transport`, a transport model on the same grid joins it (mobile storage with porosity
// 0.3, upstream advection, sources and sinks at concentration 0, concentration 1 in the upper half of the layers and 0
// below), solved by a second solution with BiCGSTAB and ILU0 after the flow, over `nstp` steps of the period.
// With `save_for_transport` the flow model also saves the specific discharge and the saturation,
// so that a later transport run can read its files (generate_transport_from_files).
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace qv::bench {

struct GeneratedModel {
  int nlay = 100, nrow = 100, ncol = 100;
  int nwells = 5;
  unsigned seed = 20240601u;
  bool transport = false;
  bool save_for_transport = false;
  int nstp = 1;
  double perlen = 1.0;
  long long cells() const { return static_cast<long long>(nlay) * nrow * ncol; }
};

inline void write_text(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

inline std::string dis_text(const GeneratedModel& g) {
  std::string dis = "BEGIN OPTIONS\n  LENGTH_UNITS  meters\nEND OPTIONS\n\nBEGIN DIMENSIONS\n  NLAY  " +
                    std::to_string(g.nlay) + "\n  NROW  " + std::to_string(g.nrow) + "\n  NCOL  " +
                    std::to_string(g.ncol) +
                    "\nEND DIMENSIONS\n\nBEGIN GRIDDATA\n  DELR\n    CONSTANT  10.0\n  DELC\n    CONSTANT  10.0\n"
                    "  TOP\n    CONSTANT  0.0\n  BOTM  LAYERED\n";
  for (int k = 1; k <= g.nlay; ++k) dis += "    CONSTANT  " + std::to_string(-k) + ".0\n";
  return dis + "END GRIDDATA\n";
}

inline void generate_model(const std::filesystem::path& dir, const GeneratedModel& g) {
  std::filesystem::create_directories(dir);
  if (g.transport) {
    write_text(dir / "qvsim.nam",
               "BEGIN TIMING\n  TDIS6  sim.tdis\nEND TIMING\n\n"
               "BEGIN MODELS\n  GWF6  big.nam  big\n  GWT6  tran.nam  tran\nEND MODELS\n\n"
               "BEGIN EXCHANGES\n  GWF6-GWT6  unused.exg  big  tran\nEND EXCHANGES\n\n"
               "BEGIN SOLUTIONGROUP 1\n  IMS6  sim.ims  big\n  IMS6  tran.ims  tran\nEND SOLUTIONGROUP\n");
  } else {
    write_text(dir / "qvsim.nam",
               "BEGIN TIMING\n  TDIS6  sim.tdis\nEND TIMING\n\n"
               "BEGIN MODELS\n  GWF6  big.nam  big\nEND MODELS\n\n"
               "BEGIN EXCHANGES\nEND EXCHANGES\n\n"
               "BEGIN SOLUTIONGROUP 1\n  IMS6  sim.ims  big\nEND SOLUTIONGROUP\n");
  }
  write_text(dir / "sim.tdis",
             "BEGIN OPTIONS\n  TIME_UNITS  days\nEND OPTIONS\n\n"
             "BEGIN DIMENSIONS\n  NPER  1\nEND DIMENSIONS\n\n"
             "BEGIN PERIODDATA\n  " +
                 std::to_string(g.perlen) + "  " + std::to_string(g.nstp) + "  1.0\nEND PERIODDATA\n");
  write_text(dir / "sim.ims",
             "BEGIN OPTIONS\n  COMPLEXITY  SIMPLE\nEND OPTIONS\n\n"
             "BEGIN NONLINEAR\n  OUTER_DVCLOSE  1.0e-4\n  OUTER_MAXIMUM  10\nEND NONLINEAR\n\n"
             "BEGIN LINEAR\n  INNER_MAXIMUM  2000\n  INNER_DVCLOSE  1.0e-4\n"
             "  INNER_RCLOSE  1.0e-6  RELATIVE_RCLOSE\n  LINEAR_ACCELERATION  CG\nEND LINEAR\n");
  write_text(dir / "big.nam",
             "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\n\n"
             "BEGIN PACKAGES\n  DIS6  big.dis\n  IC6  big.ic\n  NPF6  big.npf\n  CHD6  big.chd\n"
             "  WEL6  big.wel\n  OC6  big.oc\nEND PACKAGES\n");
  const std::string dis = dis_text(g);
  write_text(dir / "big.dis", dis);
  if (g.transport) {
    write_text(dir / "tran.dis", dis);
    std::string ic = "BEGIN GRIDDATA\n  STRT  LAYERED\n";
    for (int k = 1; k <= g.nlay; ++k) ic += k <= g.nlay / 2 ? "    CONSTANT  1.0\n" : "    CONSTANT  0.0\n";
    write_text(dir / "tran.ic", ic + "END GRIDDATA\n");
    write_text(dir / "tran.mst", "BEGIN GRIDDATA\n  POROSITY\n    CONSTANT  0.3\nEND GRIDDATA\n");
    write_text(dir / "tran.adv", "BEGIN OPTIONS\n  SCHEME  UPSTREAM\nEND OPTIONS\n");
    write_text(dir / "tran.nam",
               "BEGIN PACKAGES\n  DIS6  tran.dis\n  IC6  tran.ic\n  MST6  tran.mst\n  ADV6  tran.adv\n"
               "  SSM6  tran.ssm\nEND PACKAGES\n");
    write_text(dir / "tran.ssm", "BEGIN SOURCES\nEND SOURCES\n");
    write_text(dir / "tran.ims",
               "BEGIN OPTIONS\n  COMPLEXITY  SIMPLE\nEND OPTIONS\n\n"
               "BEGIN NONLINEAR\n  OUTER_DVCLOSE  1.0e-6\n  OUTER_MAXIMUM  10\nEND NONLINEAR\n\n"
               "BEGIN LINEAR\n  INNER_MAXIMUM  2000\n  INNER_DVCLOSE  1.0e-6\n"
               "  INNER_RCLOSE  1.0e-6  RELATIVE_RCLOSE\n  LINEAR_ACCELERATION  BICGSTAB\nEND LINEAR\n");
  }
  write_text(dir / "big.ic", "BEGIN GRIDDATA\n  STRT\n    CONSTANT  95.0\nEND GRIDDATA\n");
  write_text(
      dir / "big.npf",
      std::string(g.save_for_transport
                      ? "BEGIN OPTIONS\n  SAVE_FLOWS\n  SAVE_SPECIFIC_DISCHARGE\n  SAVE_SATURATION\nEND OPTIONS\n\n"
                      : "") +
          "BEGIN GRIDDATA\n  ICELLTYPE\n    CONSTANT  0\n  K\n    OPEN/CLOSE  k.dat\nEND GRIDDATA\n");

  // ln K ~ N(0, 1), ten values a line.
  {
    std::mt19937_64 rng(g.seed);
    std::normal_distribution<double> lnk(0.0, 1.0);
    std::ofstream k(dir / "k.dat", std::ios::binary);
    std::vector<char> buf;
    buf.reserve(1 << 20);
    char num[32];
    for (long long c = 0; c < g.cells(); ++c) {
      auto [end, ec] = std::to_chars(num, num + sizeof num, std::exp(lnk(rng)), std::chars_format::scientific, 8);
      buf.insert(buf.end(), num, end);
      buf.push_back(c % 10 == 9 ? '\n' : ' ');
      if (buf.size() > (1u << 20) - 64) {
        k.write(buf.data(), static_cast<std::streamsize>(buf.size()));
        buf.clear();
      }
    }
    buf.push_back('\n');
    k.write(buf.data(), static_cast<std::streamsize>(buf.size()));
  }

  std::string chd =
      "BEGIN DIMENSIONS\n  MAXBOUND  " + std::to_string(2 * g.nlay * g.nrow) + "\nEND DIMENSIONS\n\nBEGIN PERIOD 1\n";
  for (int k = 1; k <= g.nlay; ++k)
    for (int i = 1; i <= g.nrow; ++i) {
      chd += "  " + std::to_string(k) + " " + std::to_string(i) + " 1  100.0\n";
      chd += "  " + std::to_string(k) + " " + std::to_string(i) + " " + std::to_string(g.ncol) + "  90.0\n";
    }
  chd += "END PERIOD\n";
  write_text(dir / "big.chd", chd);

  // Wells spread over the interior, in the middle layers.
  std::string wel =
      "BEGIN DIMENSIONS\n  MAXBOUND  " + std::to_string(g.nwells) + "\nEND DIMENSIONS\n\nBEGIN PERIOD 1\n";
  for (int w = 1; w <= g.nwells; ++w) {
    const int k = g.nlay / 2 + (w % 3) - 1;
    const int i = g.nrow * w / (g.nwells + 1);
    const int j = g.ncol * (g.nwells + 1 - w) / (g.nwells + 1);
    wel += "  " + std::to_string(k < 1 ? 1 : k) + " " + std::to_string(i < 1 ? 1 : i) + " " +
           std::to_string(j < 1 ? 1 : j) + "  -50.0\n";
  }
  wel += "END PERIOD\n";
  write_text(dir / "big.wel", wel);
  write_text(dir / "big.oc",
             "BEGIN OPTIONS\n  HEAD  FILEOUT  big.hds\n  BUDGET  FILEOUT  big.cbc\nEND OPTIONS\n\n"
             "BEGIN PERIOD 1\n  SAVE  HEAD  LAST\n  SAVE  BUDGET  LAST\n  PRINT  BUDGET  LAST\nEND PERIOD\n");
}

// The transport benchmark's two runs. In `dir/flow` the steady flow model above (one step of
// `perlen` days), saving face flows, specific discharge, saturation and heads. In
// `dir/transport` a simulation of a transport model alone on the same grid that reads those
// files through FMI6 over `nstp` steps of the same period: porosity 0.3, SSM6 (the fixed heads
// and wells bring water at concentration 0), TVD advection, dispersion in the two-point form
// (XT3D_OFF; dispersivities 10 m along the flow, 1 m across it, 0.1 m vertical), the inflow
// face x = 0 held at concentration 1 (CNC6), clean water at the start, BiCGSTAB with ILU0.
// Output control saves the concentrations and the budget of the last step.
inline void generate_transport_from_files(const std::filesystem::path& dir, GeneratedModel g, int nstp) {
  namespace fs = std::filesystem;
  g.transport = false;
  g.save_for_transport = true;
  g.nstp = 1;
  generate_model(dir / "flow", g);
  const fs::path t = dir / "transport";
  fs::create_directories(t);
  write_text(t / "qvsim.nam",
             "BEGIN TIMING\n  TDIS6  sim.tdis\nEND TIMING\n\n"
             "BEGIN MODELS\n  GWT6  tran.nam  tran\nEND MODELS\n\n"
             "BEGIN EXCHANGES\nEND EXCHANGES\n\n"
             "BEGIN SOLUTIONGROUP 1\n  IMS6  tran.ims  tran\nEND SOLUTIONGROUP\n");
  write_text(t / "sim.tdis",
             "BEGIN OPTIONS\n  TIME_UNITS  days\nEND OPTIONS\n\n"
             "BEGIN DIMENSIONS\n  NPER  1\nEND DIMENSIONS\n\n"
             "BEGIN PERIODDATA\n  " +
                 std::to_string(g.perlen) + "  " + std::to_string(nstp) + "  1.0\nEND PERIODDATA\n");
  write_text(t / "tran.nam",
             "BEGIN PACKAGES\n  DIS6  tran.dis\n  IC6  tran.ic\n  MST6  tran.mst\n  FMI6  tran.fmi\n"
             "  ADV6  tran.adv\n  DSP6  tran.dsp\n  SSM6  tran.ssm\n  CNC6  tran.cnc\n  OC6  tran.oc\nEND PACKAGES\n");
  write_text(t / "tran.dis", dis_text(g));
  write_text(t / "tran.ic", "BEGIN GRIDDATA\n  STRT\n    CONSTANT  0.0\nEND GRIDDATA\n");
  write_text(t / "tran.mst", "BEGIN GRIDDATA\n  POROSITY\n    CONSTANT  0.3\nEND GRIDDATA\n");
  write_text(t / "tran.fmi",
             "BEGIN PACKAGEDATA\n  GWFBUDGET  FILEIN  ../flow/big.cbc\n  GWFHEAD  FILEIN  ../flow/big.hds\n"
             "END PACKAGEDATA\n");
  write_text(t / "tran.adv", "BEGIN OPTIONS\n  SCHEME  TVD\nEND OPTIONS\n");
  write_text(t / "tran.dsp",
             "BEGIN OPTIONS\n  XT3D_OFF\nEND OPTIONS\n\nBEGIN GRIDDATA\n  ALH\n    CONSTANT  10.0\n"
             "  ATH1\n    CONSTANT  1.0\n  ATV\n    CONSTANT  0.1\nEND GRIDDATA\n");
  write_text(t / "tran.ssm", "BEGIN SOURCES\nEND SOURCES\n");
  std::string cnc =
      "BEGIN DIMENSIONS\n  MAXBOUND  " + std::to_string(g.nlay * g.nrow) + "\nEND DIMENSIONS\n\nBEGIN PERIOD 1\n";
  for (int k = 1; k <= g.nlay; ++k)
    for (int i = 1; i <= g.nrow; ++i) cnc += "  " + std::to_string(k) + " " + std::to_string(i) + " 1  1.0\n";
  write_text(t / "tran.cnc", cnc + "END PERIOD\n");
  write_text(t / "tran.ims",
             "BEGIN OPTIONS\n  COMPLEXITY  SIMPLE\nEND OPTIONS\n\n"
             "BEGIN NONLINEAR\n  OUTER_DVCLOSE  1.0e-4\n  OUTER_MAXIMUM  50\nEND NONLINEAR\n\n"
             "BEGIN LINEAR\n  INNER_MAXIMUM  2000\n  INNER_DVCLOSE  1.0e-6\n"
             "  INNER_RCLOSE  1.0e-6  RELATIVE_RCLOSE\n  LINEAR_ACCELERATION  BICGSTAB\n"
             "  PRECONDITIONER_LEVELS  0\n  PRECONDITIONER_DROP_TOLERANCE  0.0\n  RELAXATION_FACTOR  0.0\n"
             "END LINEAR\n");
  write_text(t / "tran.oc",
             "BEGIN OPTIONS\n  CONCENTRATION  FILEOUT  tran.ucn\n  BUDGET  FILEOUT  tran.cbc\nEND OPTIONS\n\n"
             "BEGIN PERIOD 1\n  SAVE  CONCENTRATION  LAST\n  SAVE  BUDGET  LAST\n  PRINT  BUDGET  LAST\n"
             "END PERIOD\n");
}

// The adaptive model of the retry benchmark: one confined layer of nrow x ncol cells of 10 m x
// 10 m x 10 m (K 1, SS 1e-4, transient), a fixed head of 5 m at cell (1, 1) and a well of
// -1 m3/d at the centre, one period of 1 d in adaptive steps of 0.1 d (ATS6: DT0 0.1, DTMIN 0.01,
// DTMAX 0.1, DTADJ 1) that all converge at their first attempt, and DTFAILADJ `dtfailadj`: 1
// retries nothing, 2 makes every step one that may be tried again.
inline void generate_adaptive_layer(const std::filesystem::path& dir, int nrow, int ncol,
                                    const std::string& dtfailadj) {
  std::filesystem::create_directories(dir);
  write_text(dir / "qvsim.nam",
             "BEGIN TIMING\n  TDIS6  sim.tdis\nEND TIMING\nBEGIN MODELS\n  GWF6  flow.nam  flow\nEND MODELS\n"
             "BEGIN EXCHANGES\nEND EXCHANGES\nBEGIN SOLUTIONGROUP 1\n  IMS6  flow.ims  flow\nEND SOLUTIONGROUP\n");
  write_text(dir / "sim.tdis",
             "BEGIN OPTIONS\n  ATS6  FILEIN  sim.ats\nEND OPTIONS\nBEGIN DIMENSIONS\n  NPER  1\nEND DIMENSIONS\n"
             "BEGIN PERIODDATA\n  1.0  10  1.0\nEND PERIODDATA\n");
  write_text(dir / "sim.ats",
             "BEGIN DIMENSIONS\n  MAXATS  1\nEND DIMENSIONS\nBEGIN PERIODDATA\n  1  0.1  0.01  0.1  1.0  " + dtfailadj +
                 "\nEND PERIODDATA\n");
  write_text(dir / "flow.nam",
             "BEGIN PACKAGES\n  DIS6  flow.dis\n  NPF6  flow.npf\n  STO6  flow.sto\n  IC6   flow.ic\n"
             "  CHD6  flow.chd\n  WEL6  flow.wel\n  OC6   flow.oc\nEND PACKAGES\n");
  write_text(dir / "flow.dis",
             "BEGIN DIMENSIONS\n  NLAY 1\n  NROW " + std::to_string(nrow) + "\n  NCOL " + std::to_string(ncol) +
                 "\nEND DIMENSIONS\nBEGIN GRIDDATA\n  DELR\n    CONSTANT 10.0\n  DELC\n"
                 "    CONSTANT 10.0\n  TOP\n    CONSTANT 10.0\n  BOTM\n    CONSTANT 0.0\nEND GRIDDATA\n");
  write_text(dir / "flow.npf", "BEGIN GRIDDATA\n  ICELLTYPE\n    CONSTANT 0\n  K\n    CONSTANT 1.0\nEND GRIDDATA\n");
  write_text(dir / "flow.sto",
             "BEGIN GRIDDATA\n  ICONVERT\n    CONSTANT 0\n  SS\n    CONSTANT 1.0e-4\n  SY\n    CONSTANT 0.1\n"
             "END GRIDDATA\nBEGIN PERIOD 1\n  TRANSIENT\nEND PERIOD\n");
  write_text(dir / "flow.ic", "BEGIN GRIDDATA\n  STRT\n    CONSTANT 5.0\nEND GRIDDATA\n");
  write_text(dir / "flow.chd",
             "BEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 1 5.0\nEND PERIOD\n");
  write_text(dir / "flow.wel", "BEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 " +
                                   std::to_string((nrow + 1) / 2) + " " + std::to_string((ncol + 1) / 2) +
                                   " -1.0\nEND PERIOD\n");
  write_text(dir / "flow.oc",
             "BEGIN OPTIONS\n  HEAD FILEOUT flow.hds\nEND OPTIONS\nBEGIN PERIOD 1\n  SAVE HEAD LAST\nEND PERIOD\n");
  write_text(dir / "flow.ims",
             "BEGIN NONLINEAR\n  OUTER_DVCLOSE 1.0e-6\n  OUTER_MAXIMUM 50\nEND NONLINEAR\nBEGIN LINEAR\n"
             "  INNER_MAXIMUM 500\n  INNER_DVCLOSE 1.0e-8\n  INNER_RCLOSE 1.0e-6\nEND LINEAR\n");
}

}  // namespace qv::bench
