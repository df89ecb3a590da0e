#pragma once
// Fixture of the ghost-node and exchange tests: flow models on small one-layer structured grids
// (their other built-in parts are test doubles, the ghost-node correction is the real one),
// placed one after another in the rows of a hand-made solution: the solution's vectors, its
// sparse pattern from the models and the given exchanges, and its matrix.
#include <span>
#include <string>
#include <vector>

#include "model/gwf_fixture.hpp"
#include "model/numerical_exchange.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/sparse.hpp"

namespace qv::test {

class SolutionFixture : public GwfFixture {
 protected:
  void SetUp() override {
    GwfFixture::SetUp();
    GwfPackageFactory real;
    gwf_package_factory_fill(real);
    gwf_package_factory()["GNC6"] = real["GNC6"];
    simvars().sim_listing_unit = LST;
  }

  // <stem>.dis (one layer, nrow x ncol cells of 10 x 10, top 10, bottom 0, optional IDOMAIN
  // values) and <stem>.nam listing it with IC6, NPF6 and the further PACKAGES lines.
  void write_grid_model(const std::string& stem, int nrow, int ncol, const std::string& packages = "",
                        const std::string& idomain = "") {
    std::string dis = "BEGIN DIMENSIONS\n  NLAY 1\n  NROW " + std::to_string(nrow) + "\n  NCOL " +
                      std::to_string(ncol) +
                      "\nEND DIMENSIONS\nBEGIN GRIDDATA\n  DELR\n    CONSTANT 10.0\n  DELC\n"
                      "    CONSTANT 10.0\n  TOP\n    CONSTANT 10.0\n  BOTM\n    CONSTANT 0.0\n";
    if (!idomain.empty()) dis += "  IDOMAIN\n    INTERNAL\n    " + idomain + "\n";
    dir.write(stem + ".dis", dis + "END GRIDDATA\n");
    dir.write(stem + ".ic", "# input\n");
    dir.write(stem + ".npf", "# input\n");
    dir.write(stem + ".nam", "BEGIN PACKAGES\n  DIS6 " + stem + ".dis\n  IC6 " + stem + ".ic\n  NPF6 " + stem +
                                 ".npf\n" + packages + "END PACKAGES\n");
  }

  // Creates and defines the model of <stem>.nam.
  GwfModelType& add_model(const std::string& stem, const std::string& name) {
    GwfModelType& m = create(stem + ".nam", name);
    m.model_df();
    models.push_back(&m);
    return m;
  }

  // Gives the models their rows, one after another, and their solution ids (all 1 by default).
  void place(std::vector<int> idsoln = {}) {
    int n = 0;
    for (auto* m : models) n += *m->neq;
    mem_allocate(xsln, n, "X", "SLN_1");
    mem_allocate(rhssln, n, "RHS", "SLN_1");
    mem_allocate(iactive, n, "IACTIVE", "SLN_1");
    for (int& a : iactive) a = 1;
    int offset = 0;
    for (std::size_t k = 0; k < models.size(); ++k) {
      GwfModelType& m = *models[k];
      m.nummodel_set_idsoln(k < idsoln.size() ? idsoln[k] : 1);
      m.nummodel_set_moffset(offset);
      m.nummodel_set_xptr(xsln, "X", "SLN_1");
      m.nummodel_set_rhsptr(rhssln, "RHS", "SLN_1");
      m.nummodel_set_iboundptr(iactive, "IACTIVE", "SLN_1");
      offset += *m.neq;
    }
  }

  // The pattern of the models and the exchanges, the compressed rows and the matrix.
  void connect(const std::vector<NumericalExchangeType*>& exchanges = {}) {
    const int n = xsln.size();
    SparseMatrix sp;
    sp.sparse_init(n, n, 8);
    for (auto* m : models) m->nummodel_ac(sp);
    for (auto* e : exchanges) e->numexg_ac(sp);
    mem_allocate(iasln, n + 1, "IA", "SLN_1");
    mem_allocate(jasln, sp.nnz, "JA", "SLN_1");
    mem_allocate(amat, sp.nnz, "AMAT", "SLN_1");
    int ierr = 0;
    sp.sparse_filliaja(std::span<int>(iasln.data(), static_cast<std::size_t>(iasln.size())),
                       std::span<int>(jasln.data(), static_cast<std::size_t>(jasln.size())), ierr, true);
    ASSERT_EQ(ierr, 0);
    for (auto* m : models) m->nummodel_mc(iasln, jasln);
    for (auto* e : exchanges) e->numexg_mc(iasln, jasln);
  }

  // Position of the entry (row, column) of the solution matrix, 0 when absent.
  int pos(int row, int col) const {
    for (int p = iasln(row); p < iasln(row + 1); ++p)
      if (jasln(p) == col) return p;
    return 0;
  }

  // What the flow package leaves in the matrix: conductance c on every grid connection.
  void fill_grid_conductance(GwfModelType& m, double c) {
    const Array1<int>& ia = m.dis->con->ia;
    for (int n = 1; n <= *m.dis->nodes; ++n) {
      for (int p = ia(n) + 1; p < ia(n + 1); ++p) {
        amat(m.idxglo(p)) += c;
        amat(m.idxglo(ia(n))) -= c;
      }
    }
  }

  void set_heads(const std::vector<double>& h) {
    for (std::size_t i = 0; i < h.size(); ++i) xsln(static_cast<int>(i) + 1) = h[i];
  }

  std::vector<GwfModelType*> models;
  Array1<double> xsln, rhssln, amat;
  Array1<int> iactive, iasln, jasln;
};

}  // namespace qv::test
