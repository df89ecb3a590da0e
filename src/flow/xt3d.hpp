#pragma once
// Xt3dType: the full-tensor formulation of cell-to-cell flow. The flow into cell n across its
// face with neighbour m is formed from a full, rotated conductivity tensor in each of the two
// cells and from the head gradient that each cell reconstructs from all of its neighbours:
//
//   q (L**3/T) = C01 (h(m) - h(n)) + sum_j C0(j) (h(j-th nbr of n) - h(n))
//                                  - sum_j C1(j) (h(j-th nbr of m) - h(m)),
//
// so that a matrix row reaches the neighbours of the cell's neighbours (the extended stencil).
// The flow model owns one object, which the node-property-flow package drives in place of its
// own conductance terms when its option "XT3D" is given (and through which the barrier package
// applies its barriers); a dispersion package may own another, with dispersion coefficients in
// place of conductivities and concentrations in place of heads.
//
// Owns (memory manager, "<model>/XT3D"): the scalars IXT3D, NBRMAX, INUNIT, IOUT, INEWTON,
// NUMEXTNBRS, NOZEE, VCTHRESH, LAMATSAVED, LDISPERSION and the arrays IAX, JAX, IDXGLOX (the
// extended stencil and its matrix positions), RMATCK (3 x 3), QSAT, AMATPC, AMATPCX (saved
// permanent coefficients) and IALLPC. Borrows the grid, the cell status, the principal values
// and their flags, the angles and their flags, the saturations and the cell types of its owner.
// Besides, it keeps work storage of its own (plain containers, sized once in xt3d_ar): the
// two cells of the connection being computed, the geometry of every connection pair, and the
// place of every far-neighbour term in the matrix, so that the fills do no search, no
// allocation and no virtual call per connection.
//
// Phases: xt3d_cr, then the owner sets IXT3D; xt3d_df (grid), xt3d_ac and xt3d_mc (extended
// stencil, matrix variant only), xt3d_ar (owner's arrays, checks, permanent coefficients);
// each outer iteration xt3d_fc (fill), xt3d_fhfb (barriers) and xt3d_fn (Newton terms); after
// the solve xt3d_flowja and xt3d_flowjahfb (flows); xt3d_da.
//
// The type has no parent and no derived type: its operations are plain member functions, so
// that the per-connection helpers inline into the fills.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utilities/memory/array_views.hpp"
#include "utilities/no_copy.hpp"

namespace qv {

class DisBaseType;
class SparseMatrix;

// The data of one side of a connection: a cell, its neighbours and its tensor, as gathered by
// xt3d_load_nbrs. Local indices j run from 1 to nconn (the cell's grid connections in row
// order); nb(j) is 0 for an inactive neighbour, whose geometry is not set.
struct Xt3dSide {
  int nconn = 0;
  int i1 = 0;           // local index of the connection being computed
  Array1<int> nb;       // NBRMAX: neighbour cell, 0 when inactive
  Array2<double> u;     // 3 x NBRMAX: unit vector from the cell's centre towards the neighbour's
  Array2<double> nv;    // 3 x NBRMAX: unit face normal, from the cell towards the neighbour
  Array1<double> d;     // NBRMAX: centre of the cell to the face
  Array1<double> dn;    // NBRMAX: face to the neighbour's centre
  double k[3][3] = {};  // the tensor in model coordinates (symmetric)
  bool allhz = true;    // no active connection of the cell is vertical
};

// Work storage of the flux terms of one connection (NBRMAX entries per array).
struct Xt3dScratch {
  Array2<double> r;       // NBRMAX x 3: r(j, k) = Vk . u(j)
  Array1<double> w2, w3;  // transverse weights of directions 2 and 3
  Array1<double> a2, a3;  // solved weights
  Array1<double> b0, b1;  // neighbour coefficients of the two sides
};

// The flux terms of one connection (side 0: cell n with s0.i1 the local index of m; side 1:
// cell m with s1.i1 the local index of n) with the face areas ar01 (n's side) and ar10 (m's
// side): C01 and the neighbour coefficients C0, C1 (NBRMAX entries each).
void xt3d_qnm_terms(int nbrmax, const Xt3dSide& s0, const Xt3dSide& s1, double ar01, double ar10, double vcthresh,
                    double& c01, const Array1<double>& c0, const Array1<double>& c1, Xt3dScratch& w);
// One side: the normal coefficient a and the neighbour coefficients b (NBRMAX entries).
void xt3d_side_terms(int nbrmax, const Xt3dSide& s, double vcthresh, double area, double& a, const Array1<double>& b,
                     Xt3dScratch& w);
// The weights w of transverse direction ix (2 or 3) and the direction: dir[0] its component
// along V1, dir[1] = 1 (along ix), dir[2] the other transverse component.
void xt3d_transverse_weights(int nbrmax, const Xt3dSide& s, int ix, const Array2<double>& r, double vcthresh,
                             double dir[3], const Array1<double>& w);

class Xt3dType : private NoCopy {
 public:
  std::string memoryPath;        // "<model>/XT3D"
  int* inunit = nullptr;         // INUNIT: input unit of the owner's file
  int* iout = nullptr;           // IOUT
  int* inewton = nullptr;        // INEWTON
  Array1<int> ibound;            // cell status (borrowed); 0 takes no part
  Array1<int> iax;               // IAX (NODES + 1): extended-stencil row starts
  Array1<int> jax;               // JAX (NUMEXTNBRS): cells of the extended entries
  Array1<int> idxglox;           // IDXGLOX (NUMEXTNBRS): their matrix positions
  int* numextnbrs = nullptr;     // NUMEXTNBRS
  int* ixt3d = nullptr;          // IXT3D: 0 off, 1 matrix variant, 2 right-hand-side variant
  bool* nozee = nullptr;         // NOZEE: no second angle given
  double* vcthresh = nullptr;    // VCTHRESH (1e-10)
  Array2<double> rmatck;         // RMATCK (3 x 3): rotation of the cell being loaded
  Array1<double> qsat;           // QSAT (NJA in Newton mode): flows at saturated areas
  int* nbrmax = nullptr;         // NBRMAX: most connections of any cell
  Array1<double> amatpc;         // AMATPC (NJA when LAMATSAVED)
  Array1<double> amatpcx;        // AMATPCX (NUMEXTNBRS when LAMATSAVED)
  Array1<int> iallpc;            // IALLPC (NODES when LAMATSAVED): all connections permanent
  bool* lamatsaved = nullptr;    // LAMATSAVED
  DisBaseType* dis = nullptr;    // the model's grid (borrowed)
  Array1<double> k11, k22, k33;  // principal values (borrowed)
  const int* ik22 = nullptr;     // second value given (borrowed)
  const int* ik33 = nullptr;     // third value given (borrowed)
  Array1<double> sat;            // saturation of each cell (borrowed)
  Array1<int> icelltype;         // cell types (flow only; borrowed)
  const int* iangle1 = nullptr;  // angle flags (borrowed)
  const int* iangle2 = nullptr;
  const int* iangle3 = nullptr;
  Array1<double> angle1, angle2, angle3;  // angles in radians (borrowed)
  bool* ldispersion = nullptr;            // LDISPERSION

  // Registers the scalars in their order with their initial values.
  void xt3d_allocate_scalars();
  void xt3d_df(DisBaseType& dis_in);
  // Adds every cell within two connections of each cell to the pattern (matrix variant).
  void xt3d_ac(int moffset, SparseMatrix& sparse);
  // IAX, JAX, IDXGLOX from the solution's rows.
  void xt3d_mc(int moffset, const Array1<int>& iasln, const Array1<int>& jasln);
  // Keeps the owner's arrays, checks the grid, allocates, saves the permanent coefficients.
  void xt3d_ar(const Array1<int>& ibound_in, const Array1<double>& k11_in, const int* ik33_in,
               const Array1<double>& k33_in, const Array1<double>& sat_in, const int* ik22_in,
               const Array1<double>& k22_in, const int* iangle1_in, const int* iangle2_in, const int* iangle3_in,
               const Array1<double>& angle1_in, const Array1<double>& angle2_in, const Array1<double>& angle3_in,
               std::optional<int> inewton_in = std::nullopt, const Array1<int>* icelltype_in = nullptr);
  void xt3d_fc(int kiter, int njasln, const Array1<double>& amat, const Array1<int>& idxglo, const Array1<double>& rhs,
               const Array1<double>& hnew);
  // Recomputes AMATPC and AMATPCX for the permanent cells, with saturated face areas when lsat.
  void xt3d_fcpc(int nodes, bool lsat);
  // The terms of one barrier on the connection n < m: condhfb is the barrier's conductance
  // (> 0) or a factor (<= 0).
  void xt3d_fhfb(int kiter, int nodes, int nja, int njasln, const Array1<double>& amat, const Array1<int>& idxglo,
                 const Array1<double>& rhs, const Array1<double>& hnew, int n, int m, double condhfb);
  // The barrier's correction of the flows of the connection n < m.
  void xt3d_flowjahfb(int n, int m, const Array1<double>& hnew, const Array1<double>& flowja, double condhfb);
  void xt3d_fn(int kiter, int nodes, int nja, int njasln, const Array1<double>& amat, const Array1<int>& idxglo,
               const Array1<double>& rhs, const Array1<double>& hnew);
  // Adds the flow of every connection to FLOWJA.
  void xt3d_flowja(const Array1<double>& hnew, const Array1<double>& flowja);
  void xt3d_da();
  // Allocates the arrays and decides the permanent cells.
  void xt3d_allocate_arrays();

  // Tensor and neighbour geometry of cell n into side (side.nconn is set here).
  void xt3d_load_nbrs(int nodes, int n, Xt3dSide& side);
  // The active-neighbour list of cell n (nb(j) = 0 for an inactive neighbour).
  void xt3d_load_inbr(int n, int nconn, const Array1<int>& nb) const;
  // Positions and local indices of the connection from n to its l-th neighbour m.
  void xt3d_indices(int n, int m, int l, int& p_nm, int& sp, int& l_nm, int& l_mn, int& p_nn, int& p_mm,
                    int& p_mn) const;
  // The face areas of the connection n - m (pair sp): on n's side (in/out: the saturated area
  // passed in, in Newton mode with lsat false) and on m's side.
  void xt3d_get_conn_area(int nodes, int n, int m, int sp, bool lsat, double& ar01, double& ar10,
                          const Array1<double>* hnew = nullptr) const;
  void xt3d_iallpc();
  // Position of cell m in the grid row of n (the diagonal when m = n), 0 when none.
  int xt3d_get_iinm(int n, int m) const;
  // Entry of cell m in the extended row of n, 0 when none.
  int xt3d_get_iinmx(int n, int m) const;
  void xt3d_fillrmatck(int n);
  // qnb(x; C): the flow part carried by the neighbour coefficients c of the cell of side s.
  double xt3d_qnbrs(const Xt3dSide& s, int x, const Array1<double>& c, const Array1<double>& h) const;

  // Row operations (x the row's cell; C with NBRMAX entries).
  void xt3d_add_nbrs_to_matrix(const Xt3dSide& sx, int p_xx, const Array1<double>& c, const Array1<double>& amat,
                               const Array1<int>& idxglo) const;
  void xt3d_add_nbrs_to_saved(const Xt3dSide& sx, int p_xx, const Array1<double>& c);
  // sy is the side of y, p_xy the position of y in the grid row of x.
  void xt3d_add_nbrnbrs_to_matrix(const Xt3dSide& sy, int p_xy, const Array1<double>& c, const Array1<double>& amat,
                                  const Array1<int>& idxglo) const;
  void xt3d_add_nbrnbrs_to_saved(const Xt3dSide& sy, int p_xy, const Array1<double>& c);
  void xt3d_move_nbrs_to_rhs(const Xt3dSide& sx, int x, int y, const Array1<double>& c, const Array1<double>& h,
                             const Array1<double>& rhs) const;

 private:
  // Work sides and coefficients of one connection (NBRMAX entries each).
  Xt3dSide s0_, s1_;
  Xt3dScratch scratch_;
  Array1<double> c0_, c1_;
  std::vector<int> ibuf_;
  std::vector<double> dbuf_;
  // Geometry of each connection pair (by JAS number), seen from its lower-numbered cell: the
  // face normal, the unit vector between the centres (horizontal for a horizontal pair), the
  // centre distance, and the share of that distance on the lower cell's side of the face.
  struct PairGeometry {
    double nx = 0.0, ny = 0.0, nz = 0.0;
    double ux = 0.0, uy = 0.0, uz = 0.0;
    double len = 0.0;
    double f1 = 0.5;
  };
  std::vector<PairGeometry> geom_;
  // Matrix variant: for each grid position p (cell x to its neighbour y) and each local index
  // j of y, where the term of column z = JA(IA(y) + j) in row x goes: a grid position (> 0,
  // through the position map), an extended entry (< 0, its negative) or nowhere (0).
  std::vector<int> nnstart_;  // NJA + 1 offsets into nncode_
  std::vector<int> nncode_;
  bool mapped_ = false;
  bool arrays_ = false;

  // The connection n - m being computed: its cells and the indices of xt3d_indices.
  struct Pair {
    int n = 0, m = 0, p_nm = 0, sp = 0, l_nm = 0, l_mn = 0, p_nn = 0, p_mm = 0, p_mn = 0;
  };

  void build_geometry();
  void build_far_codes();
  void bind_work();
  // With n loaded in the first side: m in the second, the indices, the local indices.
  void load_pair(int n, int m, int l, Pair& c);
  // The connections owned by the active cells (except those with IALLPC equal to skip_iallpc
  // when coefficients are saved; -1 skips none), each once, past the mask when masked.
  template <class Body>
  void each_connection(bool masked, int skip_iallpc, Body&& body);
  // The connection coefficients of n - m with the face areas of a fill (Newton: per unit area).
  void fill_terms(int n, int m, int sp, const Array1<double>* hnew, double& c01);
  // Scales the connection's coefficients.
  void scale_terms(double f, double& c01);
  // Newton: QSAT of the connection from the per-area coefficients (added to it when add_qsat),
  // then the coefficients times the saturated area and the upstream saturation.
  void newton_scale(const Pair& c, const Array1<double>& hnew, bool add_qsat, double& c01);
  // The fill coefficients of connection n - m reduced by a barrier; false when m is not an
  // active neighbour of n.
  bool barrier_terms(int n, int m, double condhfb, const Array1<double>& hnew, Pair& c, double& c01);
  // The connection's terms into the matrix (and right-hand side in the right-hand-side variant).
  void add_terms(const Pair& c, double c01, const Array1<double>& amat, const Array1<int>& idxglo,
                 const Array1<double>& rhs, const Array1<double>& hnew) const;
  double conn_flow(int n, int m, double c01, const Array1<double>& hnew) const;
  // The first local index of n whose neighbour is m, 0 when none.
  int local_index(const Xt3dSide& s, int m) const;
  int upstream(int n, int m, const Array1<double>& hnew) const { return hnew(n) > hnew(m) ? n : m; }
};

// Creates the object of model name_model (memory path "<model>/XT3D") for the owner's input
// unit and listing unit; ldispersion marks the object of a dispersion package.
void xt3d_cr(std::unique_ptr<Xt3dType>& xt3d, std::string_view name_model, int inunit, int iout,
             std::optional<bool> ldispersion = std::nullopt);

}  // namespace qv
