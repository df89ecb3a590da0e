#pragma once
// GwtDspType: the dispersion package (DSP6, package name "DSP") of a transport model. Every time
// step it builds one dispersion tensor per wet cell from the flow model's specific discharge,
// the dispersivities and the diffusion coefficient of its file and the mobile porosity of the
// storage package; when the flows change it turns the tensors into one two-point conductance
// per connection (the value of each cell's tensor along the face normal, combined harmonically
// over the two half cells). The terms are symmetric and implicit; after the solve the package
// adds the dispersive fluxes to the model's FLOWJA and has no budget rows of its own.
//
// By default the tensors enter through the owned full-tensor object (its matrix variant, or
// with XT3D_RHS its right-hand-side variant); XT3D_OFF selects the two-point conductances.
//
// Owns (memory manager, "<model>/DSP"): the base scalars, IDIFFC, IDISP, IXT3D, ID22, ID33,
// IANGLE1..3, the input arrays DIFFC, ALH, ALV, ATH1, ATH2, ATV (size 0 until read), the tensor
// arrays D11, D22, D33, ANGLE1..3 and DISPCOEF (one per symmetric connection pair). Borrows the
// grid, the flow-model interface (GWFSPDIS, GWFSAT, IBDGWFSAT0, IFLOWSUPDATED) and POROSITY.
#include <memory>
#include <string_view>

#include "flow/npf_conductance.hpp"
#include "flow/xt3d.hpp"
#include "simulation/numerical_package.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

class GwtFmiType;
class GwtMstType;

class GwtDspType : public NumericalPackageType {
 public:
  int* idiffc = nullptr;  // IDIFFC: 1 when DIFFC was read
  int* idisp = nullptr;   // IDISP: how many of ALH, ALV, ATH1, ATH2 were read
  int* ixt3d = nullptr;   // IXT3D: 0 two-point form, 1 full tensor, 2 its right-hand-side variant
  int* id22 = nullptr;    // ID22, ID33, IANGLE1..3: the tensor has all its values and angles
  int* id33 = nullptr;
  int* iangle1 = nullptr;
  int* iangle2 = nullptr;
  int* iangle3 = nullptr;
  Array1<double> diffc, alh, alv, ath1, ath2, atv;       // input arrays (registered)
  Array1<double> d11, d22, d33, angle1, angle2, angle3;  // cell tensors (NODES)
  Array1<double> dispcoef;                               // DISPCOEF (NJAS)
  Array1<int> ibound;                                    // the model's IBOUND (kept, not consulted)
  Array1<double> porosity;                               // the storage package's POROSITY
  GwtFmiType* fmi = nullptr;                             // the model's flow-model interface
  const GwtMstType* mst = nullptr;  // the model's storage package, whose porosity the allocation takes
  std::unique_ptr<Xt3dType> xt3d;   // the full-tensor object (IXT3D > 0)

  // Registers the base scalars and the package's own, with their values at creation.
  PackageScalars npkg_scalars() override;

  void dsp_df(DisBaseType& dis_in);
  void npkg_df(const ModelStep& s) override;
  void dsp_ac(int moffset, SparseMatrix& sparse);
  void npkg_ac(const ModelStep& s) override;
  void dsp_mc(int moffset, const Array1<int>& iasln, const Array1<int>& jasln);
  void npkg_mc(const ModelStep& s) override;
  void dsp_ar(const Array1<int>& ibound_in, const Array1<double>& porosity_in);
  void npkg_ar(const ModelStep& s) override;
  void dsp_ad();
  void npkg_ad(const ModelStep& s) override;
  void dsp_fc(int kiter, int nodes, int nja, int njasln, const Array1<double>& amatsln, const Array1<int>& idxglo,
              const Array1<double>& rhs, const Array1<double>& cnew);
  void npkg_fc(const ModelStep& s) override;
  // The dispersive flux of every connection into FLOWJA; with rows, only those rows' connections
  // (XT3D forms them all).
  void dsp_cq(const Array1<double>& cnew, const Array1<double>& flowja, const std::vector<int>* rows = nullptr);
  void npkg_cq(const ModelStep& s) override;
  void dsp_da();
  void dsp_allocate_arrays(int nodes);
  void dsp_read_options();
  void dsp_read_data();
  void dsp_calc_dispcoef();
  void dsp_calc_dispcond();

 private:
  // The dispersivities used by the tensor: missing ALV, ATH2 and ATV take ALH, ATH1 and ATH2
  // (views on the read arrays, not copies).
  Array1<double> alv_use, ath2_use, atv_use;
  bool xt3d_linked = false;      // the full-tensor object has the tensor (once, even if step 1 is repeated)
  long long flow_changes_ = -1;  // the flow interface's count of flow changes the tensors were made for
  // The dispersive conductance of the face n-m (position ipos of row n, m > n), with cell n's
  // tensor axes (npf_tensor_axes of its angles) formed once for all its faces.
  double dispcond_pair(int n, int m, int ipos, const TensorAxes& axes_n) const;
};

void dsp_cr(std::unique_ptr<GwtDspType>& dsp, std::string_view name_model, int inunit, int iout, GwtFmiType* fmi);

}  // namespace qv
