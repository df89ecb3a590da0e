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
// adv_fc (every outer iteration), adv_cq (each step), adv_da. The face weight and the TVD flux
// are not virtual: they run once per connection in every outer iteration.
#include <memory>
#include <string_view>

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

  virtual void adv_ar(DisBaseType& dis_in, const Array1<int>& ibound_in);
  virtual void adv_fc(int nodes, const Array1<double>& amatsln, const Array1<int>& idxglo, const Array1<double>& cnew,
                      const Array1<double>& rhs);
  virtual void adv_cq(const Array1<double>& cnew, const Array1<double>& flowja);
  virtual void adv_da();
  virtual void adv_read_options();
  // The TVD correction flux of connection n-m (position ipos of row n), seen from row n.
  double adv_qtvd(int n, int m, int ipos, const Array1<double>& cnew) const;
  virtual void adv_cq_tvd(const Array1<double>& cnew, const Array1<double>& flowja);
  // The weight of cell n's concentration at the face n-m (m's weight is 1 - omega).
  double adv_weight(int iadvwt_in, int ipos, int n, int m, double qnm) const;
  virtual void adv_fc_tvd(int n, const Array1<double>& cnew, const Array1<double>& rhs);
};

void adv_cr(std::unique_ptr<GwtAdvType>& adv, std::string_view name_model, int inunit, int iout, GwtFmiType* fmi);

}  // namespace qv
