#pragma once
// GwfNpfType: the node-property-flow package of a flow model (NPF6 file, package name "NPF").
// It contributes the flow between connected cells, q = C * (hm - hn) into cell n (L**3/T), with
// the intercell conductance C (L**2/T) formed from the cells' hydraulic conductivities, their
// saturated thickness and the connection geometry: the matrix row of n gets C at column m and
// -C on its diagonal, plus the Newton derivative terms in the Newton formulation.
//
// Owns (memory manager, "<model>/NPF"): the option and flag scalars (INAME ... LASTEDGE) and the
// arrays ICELLTYPE, K11, SAT, CONDSAT (one per connection pair), K22, K33 (aliases of K11 when
// not given), WETDRY, ANGLE1-3 (one entry when not given), IBOTNODE, SPDIS, NODEDGE, IHCEDGE,
// PROPSEDGE. Borrows the model's grid, initial conditions (STRT for THICKSTRT), IBOUND, heads and
// INEWTONUR (until the input is prepared), and the full-tensor object the model hands over.
//
// Phases: creation (npf_cr), define (npf_df: options), allocate and read (npf_ar: GRIDDATA,
// checks, preparation, saturated conductances), per iteration npf_cf (saturations), npf_fc,
// npf_fn (Newton), npf_nur (Newton under-relaxation), then npf_cq (flows), the flow output
// (npf_save_model_flows, npf_print_model_flows) and npf_da.
//
// The wetting and drying of cells (npf_ad, npf_rewet_check, npf_rewet_exchange_cell,
// npf_note_wet_dry) is in gwf_npf_wetdry.cpp; specific discharge, the saturation record and the
// exchange edges (npf_calc_spdis, npf_write_spdis, npf_write_sat, npf_add_edge_count,
// npf_store_edge) in gwf_npf_spdis.cpp.
//
// With the option "XT3D" (IXT3D 1, or 2 with "RHS") the package hands its connection steps
// (npf_ac, npf_mc), the end of npf_ar, and npf_fc, npf_fn and npf_cq to the model's full-tensor
// object (flow/xt3d.hpp) instead of its own conductance terms; CONDSAT is then not computed.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/numerical_package.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

class GwfIcType;
class SparseMatrix;
class Xt3dType;

// Options given from outside the package instead of the OPTIONS block.
struct GwfNpfOptionSetType {
  int icellavg = 0;
  int ithickstrt = 0;
  int iperched = 0;
  int ivarcv = 0;
  int idewatcv = 0;
  int irewet = 0;
  double wetfct = 1.0;
  int iwetit = 1;
  int ihdwet = 0;
  int ixt3d = 0;
};

// Arrays given from outside the package instead of the GRIDDATA block, one entry per user cell.
struct GwfNpfGridInputType {
  int ik22 = 0;
  int ik33 = 0;
  int iwetdry = 0;
  int iangle1 = 0;
  int iangle2 = 0;
  int iangle3 = 0;
  std::vector<int> icelltype;
  std::vector<double> k11, k22, k33, wetdry, angle1, angle2, angle3;
};

class GwfNpfType : public NumericalPackageType {
 public:
  GwfIcType* ic = nullptr;         // the model's initial conditions (STRT)
  Xt3dType* xt3d = nullptr;        // the model's full-tensor object, when it has one
  const int* ingnc = nullptr;      // the model's INGNC: whether ghost nodes correct the flows
  int* iname = nullptr;            // INAME: number of GRIDDATA names
  std::vector<std::string> aname;  // GRIDDATA names, 24 characters right-justified
  Array1<int> ibound;              // the model's IBOUND
  Array1<double> hnew;             // the model's heads
  int* ixt3d = nullptr;            // IXT3D
  int* iperched = nullptr;         // IPERCHED
  int* ivarcv = nullptr;           // IVARCV
  int* idewatcv = nullptr;         // IDEWATCV
  int* ithickstrt = nullptr;       // ITHICKSTRT
  int* inewtonur = nullptr;        // the model's INEWTONUR, released once the input is prepared
  int* ibrlnrhc = nullptr;         // IBRLNRHC (developer flag, always 0)
  int* icdnupw = nullptr;          // ICDNUPW (developer flag, always 0)
  int* icalcspdis = nullptr;       // ICALCSPDIS
  int* isavspdis = nullptr;        // ISAVSPDIS
  int* isavsat = nullptr;          // ISAVSAT
  double* hnoflo = nullptr;        // HNOFLO
  double* satomega = nullptr;      // SATOMEGA
  int* irewet = nullptr;           // IREWET
  int* iwetit = nullptr;           // IWETIT
  int* ihdwet = nullptr;           // IHDWET
  int* icellavg = nullptr;         // ICELLAVG
  double* wetfct = nullptr;        // WETFCT
  double* hdry = nullptr;          // HDRY
  Array1<int> icelltype;           // ICELLTYPE
  Array1<double> k11;              // K11
  Array1<double> k22;              // K22 (or K11's storage)
  Array1<double> k33;              // K33 (or K11's storage)
  int* iavgkeff = nullptr;         // IAVGKEFF
  int* ik22 = nullptr;             // IK22
  int* ik33 = nullptr;             // IK33
  int* ik22overk = nullptr;        // IK22OVERK
  int* ik33overk = nullptr;        // IK33OVERK
  int* iangle1 = nullptr;          // IANGLE1
  int* iangle2 = nullptr;          // IANGLE2
  int* iangle3 = nullptr;          // IANGLE3
  Array1<double> angle1;           // ANGLE1 (radians once checked)
  Array1<double> angle2;           // ANGLE2
  Array1<double> angle3;           // ANGLE3
  int* iwetdry = nullptr;          // IWETDRY
  Array1<double> wetdry;           // WETDRY
  Array1<double> sat;              // SAT: saturated fraction of each cell
  Array1<double> condsat;          // CONDSAT: saturated conductance of each connection pair
  double* satmin = nullptr;        // SATMIN (always 0)
  Array1<int> ibotnode;            // IBOTNODE: lowest cell of the column below each cell
  Array2<double> spdis;            // SPDIS (3, NODES or 0)
  int* nedges = nullptr;           // NEDGES
  int* lastedge = nullptr;         // LASTEDGE
  Array1<int> nodedge;             // NODEDGE
  Array1<int> ihcedge;             // IHCEDGE
  Array2<double> propsedge;        // PROPSEDGE (5, NEDGES)

  // Scalars of the package base, then the package's own (npkg_scalars) with their initial
  // values; INEWTONUR points at the model's; IASYM = INEWTON.
  void npf_allocate_scalars();
  PackageScalars npkg_scalars() override;

  // Define phase: options from the file (or the option set), their checks, the XT3D link.
  void npf_df(DisBaseType& dis_in, Xt3dType* xt3d_in, int ingnc);
  void npf_df(DisBaseType& dis_in, Xt3dType* xt3d_in, int ingnc, const GwfNpfOptionSetType& options);
  void npkg_df(const ModelStep& s) override;
  void npf_ac(int moffset, SparseMatrix& sparse);
  void npkg_ac(const ModelStep& s) override;
  void npf_mc(int moffset, const Array1<int>& iasln, const Array1<int>& jasln);
  void npkg_mc(const ModelStep& s) override;
  // Allocate and read: arrays from GRIDDATA (or the grid-input record), checks, preparation.
  void npf_ar(GwfIcType* ic_in, const Array1<int>& ibound_in, const Array1<double>& hnew_in);
  void npf_ar(GwfIcType* ic_in, const Array1<int>& ibound_in, const Array1<double>& hnew_in,
              const GwfNpfGridInputType& grid_data);
  void npkg_ar(const ModelStep& s) override;
  // Advance: the treatment of dry wettable cells (wetting and drying; empty until built).
  void npf_ad(int nodes, const Array1<double>& xold, const Array1<double>& x, int irestore);
  void npkg_ad(const ModelStep& s) override;
  // Per outer iteration: the wetting-and-drying pass (non-Newton), then SAT of convertible cells.
  void npf_cf(int kiter, int nodes, const Array1<double>& x);
  void npkg_cf(const ModelStep& s) override;
  void npf_fc(int kiter, int njasln, const Array1<double>& amat, const Array1<int>& idxglo, const Array1<double>& rhs,
              const Array1<double>& x);
  void npkg_fc(const ModelStep& s) override;
  void npf_fn(int kiter, int njasln, const Array1<double>& amat, const Array1<int>& idxglo, const Array1<double>& rhs,
              const Array1<double>& x);
  void npkg_fn(const ModelStep& s) override;
  void npf_cq(const Array1<double>& x, const Array1<double>& flowja);
  void npkg_cq(const ModelStep& s) override;
  void npf_save_model_flows(const Array1<double>& flowja, int icbcfl, int icbcun);
  void npkg_save(const ModelStep& s) override;
  void npf_nur(int neqmod, const Array1<double>& x, const Array1<double>& xtemp, const Array1<double>& dx,
               int& inewtonur_flag, double& dxmax, int& locmax);
  void npkg_nur(const ModelStep& s) override;
  void npf_print_model_flows(int ibudfl, const Array1<double>& flowja);
  void npkg_print(const ModelStep& s) override;
  void npf_da();
  // Conductance of the connection n-m at position ipos of row n, at heads hn and hm, exactly as
  // the matrix terms take it (either cell may come first).
  double npf_pair_conductance(int n, int m, int ipos, double hn, double hm) const;
  // The wetting-and-drying pass of outer iteration kiter (0 while the input is prepared).
  void npf_rewet_check(int kiter, const Array1<double>& x);
  // The cell conversions of one pass, written five to a line.
  struct WetDryNotes {
    int count = 0;
    std::array<std::string, 5> cellids;
    std::array<std::string, 5> codes;
    bool header = false;
  };
  // icode 1 records cell n as dried, 2 as wetted (the line is written when it is full); 0
  // writes what is held.
  void npf_note_wet_dry(int icode, WetDryNotes& notes, int kiter, int n);
  void npf_allocate_arrays(int ncells, int njas);
  void npf_read_options();
  void npf_copy_options(const GwfNpfOptionSetType& options);
  void npf_read_rewet();
  void npf_check_options();
  void npf_read_griddata();
  void npf_set_grid_arrays(const GwfNpfGridInputType& grid_data);
  void npf_check_grid_input();
  void npf_prepare_input();
  // Wetting of dry cell node from one neighbour of head hm and status ibdm across a connection
  // of type ihc; irewet_flag 1 when the cell was wetted (IBOUND 30000 until the pass ends).
  void npf_rewet_exchange_cell(int kiter, int node, double hm, int ibdm, int ihc, const Array1<double>& x,
                               int& irewet_flag);
  // Conductivity of cell n along its connection to m: along vg when given, else along the
  // grid's normal of the connection at position ipos.
  double npf_directional_k(int n, int m, int ihc, std::optional<int> ipos = std::nullopt,
                           std::optional<std::array<double, 3>> vg = std::nullopt);
  // Specific discharge at the cell centres from the flows, and its and the saturation's records.
  void npf_calc_spdis(const Array1<double>& flowja);
  void npkg_bd(const ModelStep& s) override;
  void npf_write_spdis(int ibinun);
  void npf_write_sat(int ibinun);
  void npf_add_edge_count(int nedges_in);
  void npf_store_edge(int node, int ihc, double q, double area, double nx, double ny, double distance);

 private:
  void define(DisBaseType& dis_in, Xt3dType* xt3d_in, int ingnc, const GwfNpfOptionSetType* options);
  void allocate_and_read(GwfIcType* ic_in, const Array1<int>& ibound_in, const Array1<double>& hnew_in,
                         const GwfNpfGridInputType* grid_data);
  // The conductivity along a connection, without a virtual call when the tensor is isotropic in
  // the connection's plane.
  double dir_k(int n, int m, int ihc, int ipos, const std::array<double, 3>* vg) const;
  // Whether every cell is confined (ICELLTYPE 0), so that the fill and the flows may take each
  // row on its own.
  bool all_confined() const;
  // Saturated fraction of cell n at head h (smoothed in the Newton formulation).
  double sat_fraction(int n, double h) const;
  // Conductance of the pair n < m at position ipos (pair number jj, type ihc) at heads hn, hm.
  // Both rules give a pair with an inactive cell nothing and an active confined pair its
  // saturated conductance: the common case stays inline.
  double pair_cond(int n, int m, int ipos, int jj, int ihc, double hn, double hm) const {
    if (ibound(n) == 0 || ibound(m) == 0) return 0.0;
    if (icelltype(n) == 0 && icelltype(m) == 0) return condsat(jj);
    return pair_cond_convertible(n, m, ipos, jj, ihc, hn, hm);
  }
  double pair_cond_convertible(int n, int m, int ipos, int jj, int ihc, double hn, double hm) const;
  // Flow into n across its connection to m at position ipos (n < m), at heads hn and hm.
  double conn_flow(int n, int m, double hn, double hm, int ipos) const;
  void calc_condsat();
  void fill_ibotnode();
  // Messages of a GRIDDATA array whose values must be positive (the first 20 cells named).
  void check_positive(const Array1<double>& a, std::string_view name);
  // Ends the run after stored input errors, naming the NPF file when there is one.
  [[noreturn]] void stop_input_error();
};

// Creates the package of model name_model on the NPF6 file open on inunit, its listing on iout.
void npf_cr(std::unique_ptr<GwfNpfType>& npf, std::string_view name_model, int inunit, int iout);

}  // namespace qv
