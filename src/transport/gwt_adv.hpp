#pragma once
// GwtAdvType: the advection package (ADV6, package name "ADV") of a transport model. For every
// connection between two active cells it adds the advective mass flux q * C_face (M/T), q the
// flow model's face flow (positive into the row's cell) and C_face the concentration at the
// shared face: upstream (default), central (distance-weighted) or upstream plus an explicit
// total-variation-diminishing correction with the van Leer limiter (TVD). After the solve it
// adds the same fluxes to the model's FLOWJA; it has no budget rows of its own.
//
// Owns (memory manager, "<model>/ADV"): the base scalars and IADVWT. Borrows the grid and its
// connections, the model's IBOUND and the flow-model interface (GWFFLOWJA).
//
// Phases: adv_cr (IASYM 1: the rows are asymmetric whatever the scheme), adv_ar (options),
// adv_ad (each step: the flows may be new), adv_fc (every outer iteration), adv_cq (each step),
// adv_da.
#include <memory>
#include <string_view>
#include <vector>

#include "simulation/numerical_package.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

class GwtFmiType;

class GwtAdvType : public NumericalPackageType {
 public:
  int* iadvwt = nullptr;      // IADVWT: 0 upstream, 1 central, 2 TVD
  Array1<int> ibound;         // the model's IBOUND (borrowed)
  GwtFmiType* fmi = nullptr;  // the model's flow-model interface

  // Registers the base scalars, then IADVWT = 0 and IASYM = 1.
  void npkg_allocate_scalars() override;
  PackageScalars npkg_scalars() override;

  void adv_ar(DisBaseType& dis_in, const Array1<int>& ibound_in);
  void npkg_ar(const ModelStep& s) override;
  void adv_fc(int nodes, const Array1<double>& amatsln, const Array1<int>& idxglo, const Array1<double>& cnew,
              const Array1<double>& rhs);
  void npkg_fc(const ModelStep& s) override;
  // The advective flux of every connection between two active cells into FLOWJA; with rows,
  // only those rows' connections (ascending cell numbers).
  void adv_cq(const Array1<double>& cnew, const Array1<double>& flowja, const std::vector<int>* rows = nullptr);
  void npkg_cq(const ModelStep& s) override;
  void adv_da();
  void adv_read_options();
  // The TVD correction flux of connection n-m (position ipos of row n), seen from row n.
  double adv_qtvd(int n, int m, int ipos, const Array1<double>& cnew) const;
  void adv_cq_tvd(const Array1<double>& cnew, const Array1<double>& flowja, const std::vector<int>* rows = nullptr);
  // The weight of cell n's concentration at the face n-m (m's weight is 1 - omega).
  double adv_weight(int iadvwt_in, int ipos, int n, int m, double qnm) const;
  // Adds the TVD corrections of every face between two active cells to the right-hand side,
  // in row order, opposite in the two rows.
  void adv_fc_tvd(const Array1<double>& cnew, const Array1<double>& rhs);
  // A new time step (or a new pass of the solution group): the flows or the active cells may
  // have changed, so the table of TVD faces is checked at the next formulation and built again
  // unless both are the ones it was built for.
  void adv_ad();
  void npkg_ad(const ModelStep& s) override;
  // The position in row n of the active neighbour that delivers the largest inflow into cell n
  // (the cell upstream of an upstream cell in the TVD correction), 0 when none feeds it.
  int adv_tvd_feeder(int n) const;

 private:
  // adv_qtvd with the feeder of its upstream cell already found.
  double adv_qtvd_fed(int n, int m, int ipos, int feeder, const Array1<double>& cnew) const;
  // The TVD flux of face n-m (flow qnm into n) from the concentrations c (1-based): ihigh is
  // the upstream cell's feeder cell (0: none), elupdn and elupdn2 the lengths n-m and
  // upstream-feeder.
  static double tvd_flux(double qnm, int n, int m, int ihigh, double elupdn, double elupdn2, const double* c);
  // The feeder of every active cell, for the current flows.
  void adv_tvd_feeders();
  // The faces of the TVD correction with what does not change while the flows stay: built
  // once per time step rather than in every outer iteration.
  void adv_tvd_faces();
  // The faces of the table in row order. The arithmetic takes a face by its two cells, its
  // flow (whose sign makes m or n the upstream cell: m where q > 0) and the cell whose
  // concentration stands for the feeder's: the feeder cell, or the upstream cell itself where
  // none feeds it, with lengths of 1 (its correction is then 0 whatever the concentrations).
  // The upstream and downstream cells are formed from n, m and q where they are used rather
  // than stored, so that the pass over every face in each outer iteration streams less.
  struct TvdFaces {
    std::vector<int> n, m, pos;     // the face's cells (n < m) and its position in row n
    std::vector<int> high;          // the feeder (or stand-in) cell
    std::vector<double> q, e1, e2;  // the flow into n, the lengths n-m and upstream-feeder
  };
  std::vector<int> feeders_;  // NODES + 1, by cell number
  TvdFaces tvd_;
  bool tvd_faces_current_ = false;
  // What the table was built for: the flow interface's count of flow changes, and which cells
  // were active (by cell number, NODES + 1).
  long long tvd_flow_changes_ = -1;
  std::vector<char> tvd_active_;
  // Builds the table again unless the flow interface kept the flows it was built for and the
  // same cells are active.
  void adv_tvd_check();
};

void adv_cr(std::unique_ptr<GwtAdvType>& adv, std::string_view name_model, int inunit, int iout, GwtFmiType* fmi);

}  // namespace qv
