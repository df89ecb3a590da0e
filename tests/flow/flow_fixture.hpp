#pragma once
// Fixture of the flow-package tests: a structured grid of model "GWF" read from a DIS6 file,
// the model scalars that every package copies at creation, and the model's head vector.
#include <string>
#include <vector>

#include "discretization/dis_fixture.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv::test {

class FlowFixture : public DisFixture {
 protected:
  // The model's INEWTON, IPRPAK, IPRFLOW, IPAKCB and INEWTONUR, as the flow model registers them.
  void register_model(int inewton = 0, int inewtonur = 0, int ipakcb = 0) {
    int *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr;
    mem_allocate(a, "INEWTON", "GWF");
    mem_allocate(b, "IPRPAK", "GWF");
    mem_allocate(c, "IPRFLOW", "GWF");
    mem_allocate(d, "IPAKCB", "GWF");
    mem_allocate(e, "INEWTONUR", "GWF");
    *a = inewton;
    *b = 0;
    *c = 0;
    *d = ipakcb;
    *e = inewtonur;
  }
  // A grid of nlay x nrow x ncol cells of constant widths delr and delc, top 10 and bottoms
  // given per layer.
  void make_grid(int nlay, int nrow, int ncol, double delr, double delc, const std::vector<double>& botm,
                 double top = 10.0, const std::string& extra = "") {
    std::string g = "  DELR\n    CONSTANT " + std::to_string(delr) + "\n  DELC\n    CONSTANT " + std::to_string(delc) +
                    "\n  TOP\n    CONSTANT " + std::to_string(top) + "\n  BOTM LAYERED\n";
    for (double b : botm) g += "    CONSTANT " + std::to_string(b) + "\n";
    read_dis(dis_file(nlay, nrow, ncol, g + extra));
  }
  std::vector<double> xbuf;
  Array1<double> x;
  void make_heads(double value) {
    xbuf.assign(static_cast<std::size_t>(*dis->nodes), value);
    x.reset(xbuf.data(), *dis->nodes);
  }
};

}  // namespace qv::test
