#pragma once
// Fixture of the transport-package tests: a temporary folder with a listing on a fixed unit
// (input fixture), a grid read from a DIS6 text, the time state registered with a step length,
// and a flow-model interface without flows (saturation 1) on that grid with IBOUND all 1.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "discretization/dis.hpp"
#include "discretization/dis_base.hpp"
#include "output/budget.hpp"
#include "simulation/tdis.hpp"
#include "transport/gwt_fmi.hpp"
#include "transport/transport_fixture.hpp"
#include "utilities/input_fixture.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv::gwt_test {

class GwtPackageFixture : public test::InputFixture {
 protected:
  std::unique_ptr<DisBaseType> grid;
  std::unique_ptr<GwtFmiType> fmi;
  std::vector<int> ibound_store;
  Array1<int> ibound;

  void SetUp() override {
    test::InputFixture::SetUp();
    tdis_allocate_scalars();
    set_step(1.0, 1, 1);
    // The model flags every package starts from.
    for (const char* name : {"INEWTON", "IPRPAK", "IPRFLOW", "IPAKCB"}) {
      int* p = nullptr;
      mem_allocate(p, name, "TRAN");
      *p = 0;
    }
  }
  static void set_step(double delt, int kper, int kstp) {
    *tdis().DELT = delt;
    *tdis().KPER = kper;
    *tdis().KSTP = kstp;
  }
  // The grid of model "TRAN" from the DIS6 text.
  void make_grid(const std::string& dis_text) {
    const int u = open_input("tran.dis", dis_text);
    gwfdis_cr(grid, "TRAN", u, LST);
    grid->dis_df();
    ibound_store.assign(static_cast<std::size_t>(*grid->nodes), 1);
    ibound.reset(ibound_store.data(), *grid->nodes);
  }
  void make_grid(const Row& row) { make_grid(dis_file(row)); }
  // The flow-model interface of the grid without an FMI6 file (or with the text as one);
  // flagged storage arrays are sized before the arrays are allocated.
  void make_fmi(const std::string& fmi_text = "", bool with_storage = false) {
    const int u = fmi_text.empty() ? 0 : open_input("tran.fmi", fmi_text);
    fmi_cr(fmi, "TRAN", u, LST);
    fmi->fmi_df(*grid, 0);
    if (with_storage) *fmi->igwfstrgss = *fmi->igwfstrgsy = 1;
    fmi->fmi_ar(ibound);
  }
  // Concentrations of the cells, held by the fixture.
  std::vector<double> c_store;
  Array1<double> conc;
  void concentrations(const std::vector<double>& c) {
    c_store = c;
    conc.reset(c_store.data(), static_cast<int>(c_store.size()));
  }
  // The position of cell m in the grid's row of cell n (0 when not connected).
  int pos(int n, int m) const {
    const auto& con = *grid->con;
    for (int p = con.ia(n); p < con.ia(n + 1); ++p)
      if (con.ja(p) == m) return p;
    return 0;
  }
  bool listed(const std::string& line) {
    const auto lst = listing();
    return std::find(lst.begin(), lst.end(), line) != lst.end();
  }
  // An empty mass budget of room 10, ready for a step's rows.
  static BudgetType mass_budget() {
    BudgetType b;
    budget_cr(b, "TRAN");
    b.budget_df(10, "MASS", "M");
    b.budget_reset();
    return b;
  }
  // Matrix and right-hand side of the grid's own rows (the model's positions are the grid's).
  struct Rows {
    std::vector<double> amat_store, rhs_store;
    std::vector<int> idx_store;
    Array1<double> amat, rhs;
    Array1<int> idxglo;
  };
  Rows rows() const {
    Rows r;
    const int nja = *grid->nja, nodes = *grid->nodes;
    r.amat_store.assign(static_cast<std::size_t>(nja), 0.0);
    r.rhs_store.assign(static_cast<std::size_t>(nodes), 0.0);
    for (int i = 1; i <= nja; ++i) r.idx_store.push_back(i);
    r.amat.reset(r.amat_store.data(), nja);
    r.rhs.reset(r.rhs_store.data(), nodes);
    r.idxglo.reset(r.idx_store.data(), nja);
    return r;
  }
};

}  // namespace qv::gwt_test
