#pragma once
// Fixture of the flow-package tests: the input fixture with binary-file helpers, the time state
// registered, the scalars a flow model registers for its packages (INEWTON, IPRPAK, IPRFLOW,
// IPAKCB, ISS under "GWF"), a structured grid made from arrays, the model's IBOUND and a matrix
// over the grid's own rows (IDXGLO the identity), so that package terms can be read back by
// connection position.
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "discretization/dis.hpp"
#include "output/file_reader_fixture.hpp"
#include "simulation/tdis.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv::test {

class FlowPackageFixture : public FileReaderFixture {
 protected:
  void SetUp() override {
    FileReaderFixture::SetUp();
    tdis_allocate_scalars();
    *tdis().NPER = 1;
    *tdis().KPER = 1;
    *tdis().KSTP = 1;
    *tdis().DELT = 1.0;
    for (auto [p, name] :
         {std::pair{&model_inewton, "INEWTON"}, std::pair{&model_iprpak, "IPRPAK"},
          std::pair{&model_iprflow, "IPRFLOW"}, std::pair{&model_ipakcb, "IPAKCB"}, std::pair{&model_iss, "ISS"}}) {
      mem_allocate(*p, name, "GWF");
      **p = 0;
    }
    *model_iss = 1;
  }
  void TearDown() override {
    if (dis) dis->dis_da();
    FileReaderFixture::TearDown();
  }
  // One layer of nrow x ncol cells of the given widths under a top and above a bottom, or
  // layers from the bottoms given per cell.
  void grid(int nlay, int nrow, int ncol, double delr, double delc, const std::vector<double>& top2d,
            const std::vector<double>& bot3d, std::optional<std::vector<int>> idomain = std::nullopt) {
    const std::vector<double> r(static_cast<std::size_t>(ncol), delr), c(static_cast<std::size_t>(nrow), delc);
    if (idomain) {
      gwfdis_cr_mem(dis, "GWF", LST, nlay, nrow, ncol, r, c, top2d, bot3d, std::span<const int>(*idomain));
    } else {
      gwfdis_cr_mem(dis, "GWF", LST, nlay, nrow, ncol, r, c, top2d, bot3d);
    }
    dis->dis_df();
    const int nodes = *dis->nodes, nja = *dis->nja;
    ibound_.assign(static_cast<std::size_t>(nodes), 1);
    ibound.reset(ibound_.data(), nodes);
    amat_.assign(static_cast<std::size_t>(nja), 0.0);
    amat.reset(amat_.data(), nja);
    rhs_.assign(static_cast<std::size_t>(nodes), 0.0);
    rhs.reset(rhs_.data(), nodes);
    idxglo_.resize(static_cast<std::size_t>(nja));
    for (int p = 1; p <= nja; ++p) idxglo_[static_cast<std::size_t>(p - 1)] = p;
    idxglo.reset(idxglo_.data(), nja);
    flowja_.assign(static_cast<std::size_t>(nja), 0.0);
    flowja.reset(flowja_.data(), nja);
  }
  void clear_system() {
    std::fill(amat_.begin(), amat_.end(), 0.0);
    std::fill(rhs_.begin(), rhs_.end(), 0.0);
    std::fill(flowja_.begin(), flowja_.end(), 0.0);
  }
  // A vector of heads viewed from 1.
  struct Heads {
    std::vector<double> v;
    Array1<double> a;
    explicit Heads(std::vector<double> values) : v(std::move(values)), a(v.data(), static_cast<int>(v.size())) {}
    Heads(const Heads&) = delete;
  };

  int* model_inewton = nullptr;
  int* model_iprpak = nullptr;
  int* model_iprflow = nullptr;
  int* model_ipakcb = nullptr;
  int* model_iss = nullptr;
  std::unique_ptr<DisBaseType> dis;
  Array1<int> ibound;
  Array1<double> amat, rhs, flowja;
  Array1<int> idxglo;

 private:
  std::vector<int> ibound_, idxglo_;
  std::vector<double> amat_, rhs_, flowja_;
};

}  // namespace qv::test
