#pragma once
// GhostNodeType: the GNC6 ghost-node correction of a flow model or of a flow-to-flow exchange.
// For a connection n-m whose cell centres are not aligned with the shared face, the flow is
// taken from a ghost node on the face line whose head is interpolated from cell n and a set of
// contributing cells j with weights alpha_j. Term (L**3/T) added to the flow into n:
//   cond * sum_j alpha_j * (h_n - h_j)
// and taken from m. Implicit: the terms go into the matrix (rows n and m, columns n and j),
// which makes it asymmetric. Explicit: they go to the right-hand side from the current heads.
// A single-model correction has n, m and j in one model; an exchange correction has n and j in
// model 1 and m in model 2.
//
// Owns (memory manager, under "<owner>/GNC"): SMGNC, IMPLICIT, I2KN, NEXG, NUMJS and the arrays
// NODEM1, NODEM2, COND, IDXGLO, IDIAGN, IDIAGM, IDXSYMGLO (NEXG), NODESJ, ALPHASJ (NUMJS by
// NEXG), JPOSINROWN, JPOSINROWM (NUMJS by NEXG when implicit, else empty). Borrows the two
// models (their grids, X, RHS, IBOUND and MOFFSET) and the solution's matrix values.
//
// Phases: gnc_cr; gnc_df in the owner's define step; gnc_ac and gnc_mc while the solution builds
// its matrix; gnc_fc (and gnc_fn with Newton) in every outer iteration; gnc_cq after the solve
// (single model; an exchange takes gnc_conn_correction for its own flows); gnc_ot; gnc_da.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "simulation/numerical_package.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

class GwfNpfType;
class NumericalModelType;
class SparseMatrix;

class GhostNodeType : public NumericalPackageType {
 public:
  bool* smgnc = nullptr;             // SMGNC: single-model correction
  bool* implicit = nullptr;          // IMPLICIT: terms in the matrix (false after EXPLICIT)
  bool* i2kn = nullptr;              // I2KN: second-order correction asked for (stored only)
  int* nexg = nullptr;               // NEXG: number of corrections (NUMGNC)
  int* numjs = nullptr;              // NUMJS: contributing cells per correction (NUMALPHAJ)
  NumericalModelType* m1 = nullptr;  // model of cells n and j
  NumericalModelType* m2 = nullptr;  // model of cells m
  Array1<int> nodem1;                // NODEM1: cell n (reduced node of model 1)
  Array1<int> nodem2;                // NODEM2: cell m (reduced node of model 2)
  Array2<int> nodesj;                // NODESJ (NUMJS, NEXG): contributing cells, 0 = none
  Array2<double> alphasj;            // ALPHASJ (NUMJS, NEXG): weights
  Array1<double> cond;               // COND: conductance of the n-m connection
  Array1<int> idxglo;                // IDXGLO: position of (n, m) in the solution matrix
  Array1<int> idiagn;                // IDIAGN: diagonal of row n
  Array1<int> idiagm;                // IDIAGM: diagonal of row m
  Array1<int> idxsymglo;             // IDXSYMGLO: position of (m, n)
  Array2<int> jposinrown;            // JPOSINROWN (NUMJS, NEXG): position of (n, j); empty when explicit
  Array2<int> jposinrowm;            // JPOSINROWM (NUMJS, NEXG): position of (m, j); empty when explicit
  // Partners of a single-model correction, set by its model before the phases: the model it
  // defines itself in (npkg_df), and the model's node-property flow, whose saturated
  // conductances, cell types and Newton flag the Newton terms take (npkg_fn).
  NumericalModelType* owner = nullptr;
  const GwfNpfType* npf = nullptr;

  // Registers the common scalars, then SMGNC, IMPLICIT, I2KN, NEXG, NUMJS.
  PackageScalars npkg_scalars() override;

  // Defines a single-model correction (model 2 is model 1) or an exchange correction.
  void gnc_df(NumericalModelType& model1);
  void gnc_df(NumericalModelType& model1, NumericalModelType& model2);
  void npkg_df(const ModelStep& s) override;
  // Implicit only: adds the (m, j), (j, m), (n, j), (j, n) entries to the pattern.
  void gnc_ac(SparseMatrix& sparse);
  void npkg_ac(const ModelStep& s) override;
  // Records the matrix positions; a correction whose cells are not connected ends the run.
  void gnc_mc(const Array1<int>& iasln, const Array1<int>& jasln);
  void npkg_mc(const ModelStep& s) override;
  // Takes COND from the matrix value at IDXGLO.
  void gnc_cf(int kiter, const Array1<double>& amat);
  // Adds the correction terms (a single-model correction calls gnc_cf first).
  void gnc_fc(int kiter, const Array1<double>& amat);
  void npkg_fc(const ModelStep& s) override;
  // Adds the Newton terms. ihc: connection types of an exchange (absent for a single model);
  // ivarcv: variable vertical conductance (0 when absent); icelltype1/2: cell types of the two
  // models (every cell convertible when absent).
  void gnc_fn(int kiter, int njasln, const Array1<double>& amat, const Array1<double>& condsat, const Array1<int>* ihc,
              std::optional<int> ivarcv, const Array1<int>* icelltype1, const Array1<int>* icelltype2);
  void npkg_fn(const ModelStep& s) override;
  // Single model: adds each correction flow to FLOWJA(n->m), takes it from FLOWJA(m->n).
  void gnc_cq(const Array1<double>& flowja);
  void npkg_cq(const ModelStep& s) override;
  // Prints the correction table when ibudfl and PRINT_FLOWS.
  void gnc_ot(int ibudfl);
  void npkg_print(const ModelStep& s) override;
  // Releases everything.
  void gnc_da();
  // The flow of correction i: c * sum_j alpha_j (h_n - h_j) over the active contributing cells;
  // 0 when n or m is inactive.
  double gnc_conn_correction(int i);
  // Registers the arrays and reads the OPTIONS, DIMENSIONS and GNCDATA blocks.
  void gnc_allocate_arrays();
  void gnc_read_options();
  void gnc_read_dimensions();
  void gnc_read_data();
  // Reduced node of a user node of the model's grid; a user node outside the grid is stored as
  // an error and gives 0.
  void gnc_check_node(int nodeu, int& noder, NumericalModelType& model);

 private:
  void define(NumericalModelType& model1, NumericalModelType& model2);
  // Stores the message and ends the run with the error naming the GNC6 file.
  [[noreturn]] void fail(std::string_view msg);
  std::string filename_;  // the GNC6 file, kept for errors found after it was closed
};

// Creates the correction of a model (or of an exchange, named by the exchange's name) with
// package number 1, file type and package name "GNC".
void gnc_cr(std::unique_ptr<GhostNodeType>& gnc, std::string_view name_model, int inunit, int iout);

}  // namespace qv
