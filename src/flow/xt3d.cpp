/*
 * Computes the flow between neighbouring cells whose conductivity is a full tensor, so that it
 * depends on the heads of both cells' neighbours too. xt3d_side_terms handles one side of a face,
 * xt3d_qnm_terms joins the two sides into c01, c0_ and c1_, and the class adds these to the
 * matrix, the saved arrays, the right-hand side or flowja. Sides and scratch space are members
 * that the next connection overwrites. Setup needs xt3d_df, xt3d_ac, xt3d_mc and xt3d_ar in that
 * order; within an iteration xt3d_fc precedes xt3d_fhfb and xt3d_fn.
 */
#include "flow/xt3d.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "discretization/dis_base.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/smoothing.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// Keeps 1 - c * c at about 2.0e-10 or more in xt3d_side_terms, so the division that normalises V2
// cannot meet zero.
constexpr double PARALLEL = 0.9999999999;   // |u(j) . V1| at or above: no transverse partner
constexpr double TRANSVERSE_MIN = 1.0e-10;  // |r(j, 3)| above: a third direction exists
// At or below this size a0 + a1 counts as zero and is not divided by.
constexpr double SUM_TOL = 2.220446049250313e-16;

double dot3(const double* a, const double* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// nv . (K v)
double normal_k(const double* nv, const double (&k)[3][3], const double* v) {
  double kv[3];
  for (int i = 0; i < 3; ++i) kv[i] = k[i][0] * v[0] + k[i][1] * v[1] + k[i][2] * v[2];
  return dot3(nv, kv);
}

// A thickness t of a cell with bottom b cut to the sill between the two cells of a staggered
// connection.
double clip(double b, double t, double sill_top, double sill_bot) {
  // The result is cut at zero when the water stands below the sill: b = 0 and t = 3 with a sill
  // from 4 to 10 give min(3, 10) - 4 = -1, hence 0.
  return std::max(std::min(b + t, sill_top) - sill_bot, 0.0);
}

}  // namespace

// ---- flux terms of one connection ---------------------------------------------------------------

void xt3d_transverse_weights(int /*nbrmax*/, const Xt3dSide& s, int ix, const Array2<double>& r, double vcthresh,
                             double dir[3], const Array1<double>& w) {
  // Needs r filled with the neighbours' components in the local basis. ix is 2 or 3, and 5 - ix
  // picks the other transverse axis. On return w combines the neighbours' directions into one
  // vector dir with component 1 along ix, so the caller can turn a weighted sum of neighbour
  // gradients into an equation for the gradient along ix.
  const int o = 5 - ix;
  const int i1 = s.i1;
  const double d1 = s.d(i1);
  // The connection's own neighbour is left out because its side enters through the face head. A
  // zero in nb marks an inactive cell whose other entries are not filled in.
  auto counts = [&](int j) { return j != i1 && s.nb(j) != 0; };
  // The distance of each neighbour's connection mid-point from the face point, weighted by
  // the neighbour's component along ix; nearer neighbours then weigh more.
  double e_sum = 0.0, vmax = 0.0;
  for (int j = 1; j <= s.nconn; ++j) {
    w(j) = 0.0;
    if (!counts(j)) continue;
    const double half = 0.5 * (s.d(j) + s.dn(j));
    const double rix = std::fabs(r(j, ix));
    // Law of cosines for the squared length of half * u(j) - d1 * V1, with r(j, 1) as the cosine.
    // Rounding can push it slightly below zero, hence the max before the square root.
    const double dist2 = (d1 - 2.0 * half * r(j, 1)) * d1 + half * half;
    w(j) = rix * std::sqrt(std::max(dist2, 0.0));
    e_sum += w(j);
    vmax = std::max(vmax, rix);
  }
  // The small excess keeps e_sum - w(j) above zero when a single neighbour contributes. For one
  // neighbour with w = 3 the difference is 3.0e-10 instead of 0, and normalising then gives it the
  // weight 1 / r(j, ix).
  e_sum += 1.0e-10 * e_sum;
  double sum = 0.0;
  for (int j = 1; j <= s.nconn; ++j) {
    if (!counts(j)) continue;
    const double rix = std::fabs(r(j, ix));
    // A neighbour is weighted by what the others add to the sum: w = 2 and 3 with both |r(j, ix)|
    // = 1 give e = 3 and 2, which normalise to 0.6 and 0.4.
    const double e = (e_sum - w(j)) * rix;
    // Taking the sign of r(j, ix) keeps each product w(j) * r(j, ix) from being negative, so
    // neighbours on opposite sides of the cell support each other instead of cancelling.
    w(j) = r(j, ix) < 0.0 ? -e : e;
    sum += rix * e;
  }
  // Weights normalised so that sum w(j) r(j, ix) = 1 (none when no neighbour has a component).
  const double rsum = sum > 0.0 ? 1.0 / sum : 0.0;
  double c1 = 0.0, co = 0.0;
  for (int j = 1; j <= s.nconn; ++j) {
    if (!counts(j)) continue;
    w(j) = w(j) * rsum;
    c1 += w(j) * r(j, 1);
    co += w(j) * r(j, o);
  }
  // Below the threshold the weights fade linearly to zero with the largest component, so the
  // coefficients do not jump when a transverse component appears or vanishes. dir[1] stays 1 even
  // when vmax = 0 clears everything else. The division is defined because vcthresh exceeds a vmax
  // that is never negative.
  if (vcthresh > vmax) {
    const double f = vmax / vcthresh;
    c1 *= f;
    co *= f;
    for (int j = 1; j <= s.nconn; ++j) w(j) *= f;
  }
  dir[0] = c1;
  dir[1] = 1.0;
  dir[2] = co;
}

// Expresses the flux through the face on one side as a * (face head - own head) plus the sum of
// b(j) * (head of j - own head). The head gradient is solved in a local basis, and the flux is the
// face normal times the tensor times that gradient. s must be loaded and s.i1 set to the
// connection's place in it; wk is overwritten.
void xt3d_side_terms(int nbrmax, const Xt3dSide& s, double vcthresh, double area, double& a, const Array1<double>& b,
                     Xt3dScratch& wk) {
  const int i1 = s.i1;
  const int nconn = s.nconn;
  auto counts = [&](int j) { return j != i1 && s.nb(j) != 0; };
  // Cleared before the early returns. Entries of i1 and of inactive neighbours stay 0, and
  // xt3d_add_nbrs_to_saved relies on this, as it does not test nb.
  for (int j = 1; j <= nconn; ++j) b(j) = 0.0;
  const double* v1 = &s.u(1, i1);
  const double* nv = &s.nv(1, i1);
  const double d1 = s.d(i1);

  // The transverse partner: the neighbour closest to perpendicular to the connection.
  int i2 = 0;
  double best = 0.0;
  for (int j = 1; j <= nconn; ++j) {
    if (!counts(j)) continue;
    const double v = std::fabs(dot3(&s.u(1, j), v1));
    // While i2 is 0 the first usable neighbour is taken whatever its v; on a tie the earlier one
    // stays.
    if (v < PARALLEL && (i2 == 0 || v < best)) {
      best = v;
      i2 = j;
    }
  }
  const double s1 = normal_k(nv, s.k, v1);
  // Collinear neighbours define no second axis, and a zero distance to the face cannot be divided
  // by; in the latter case the side passes nothing.
  if (i2 == 0 || d1 == 0.0) {
    // A two-point flux along the connection.
    a = d1 != 0.0 ? area * s1 / d1 : 0.0;
    return;
  }

  // The local basis: V1 along the connection, V2 towards the partner, V3 = V1 x V2.
  const double* up = &s.u(1, i2);
  // c is the cosine between the two directions, so taking c * V1 away leaves a vector of length
  // sqrt(1 - c * c), which rn scales to 1.
  const double c = dot3(up, v1);
  const double rn = 1.0 / std::sqrt(1.0 - c * c);
  const double v2[3] = {(up[0] - c * v1[0]) * rn, (up[1] - c * v1[1]) * rn, (up[2] - c * v1[2]) * rn};
  const double v3[3] = {v1[1] * v2[2] - v1[2] * v2[1], v1[2] * v2[0] - v1[0] * v2[2], v1[0] * v2[1] - v1[1] * v2[0]};
  const Array2<double>& r = wk.r;
  // r(j, k) is the component of neighbour j's direction along Vk. If all directions lie in the
  // plane of V1 and V2, the neighbours say nothing about the gradient along V3 and third stays
  // false.
  bool third = false;
  for (int j = 1; j <= nconn; ++j) {
    if (s.nb(j) == 0) continue;
    const double* uj = &s.u(1, j);
    r(j, 1) = dot3(v1, uj);
    r(j, 2) = dot3(v2, uj);
    r(j, 3) = dot3(v3, uj);
    if (j != i1 && std::fabs(r(j, 3)) > TRANSVERSE_MIN) third = true;
  }

  // The default dir3 gives d31 = d32 = 0. With w3 cleared as well, det = 1, c3 = 0 and a3 = 0, so
  // the equations below drop the gradient along V3 without a case of their own.
  double dir2[3], dir3[3] = {0.0, 1.0, 0.0};
  xt3d_transverse_weights(nbrmax, s, 2, r, vcthresh, dir2, wk.w2);
  if (!s.allhz && third) {
    xt3d_transverse_weights(nbrmax, s, 3, r, vcthresh, dir3, wk.w3);
  } else {
    for (int j = 1; j <= nconn; ++j) wk.w3(j) = 0.0;
  }
  const double d21 = dir2[0], d23 = dir2[2];
  const double d31 = dir3[0], d32 = dir3[2];
  // Two equations hold for the gradients g1, g2, g3 along the axes: d21 * g1 + g2 + d23 * g3
  // equals the w2-weighted sum of the neighbours' gradients, and d31 * g1 + d32 * g2 + g3 the
  // w3-weighted one. det is the determinant of their g2, g3 part.
  const double det = 1.0 - d32 * d23;
  const double s2 = normal_k(nv, s.k, v2);
  const double s3 = normal_k(nv, s.k, v3);
  // b is still all zero at this point, so returning here leaves a plain two-point flux.
  if (det == 0.0) {
    // The two transverse directions coincide: no transverse gradient can be reconstructed.
    a = area * s1 / d1;
    return;
  }
  // Solving for g2 and g3 splits each into a part that follows g1 = (face head - own head) / d1,
  // which is moved into a, and a part that comes from the neighbours' heads, which goes into b.
  const double c2 = (d21 - d31 * d23) / det;
  const double c3 = (d31 - d21 * d32) / det;
  a = area * (s1 - s2 * c2 - s3 * c3) / d1;
  for (int j = 1; j <= nconn; ++j) {
    if (!counts(j)) continue;
    const double a2 = (wk.w2(j) - d23 * wk.w3(j)) / det;
    const double a3 = (wk.w3(j) - d32 * wk.w2(j)) / det;
    // A neighbour's gradient is its head difference over the whole centre distance, hence the
    // division by dl. Coincident centres contribute nothing.
    const double dl = s.d(j) + s.dn(j);
    b(j) = dl > 0.0 ? area * (s2 * a2 + s3 * a3) / dl : 0.0;
  }
}

// Joins both sides into the flow from m to n: c01 * (hm - hn) + sum of c0(j) * (hj - hn) - sum of
// c1(j) * (hj - hm), where s0 is the side of n and s1 that of m. The second side call overwrites
// r, w2 and w3 of the first, so b0 and b1 are kept apart.
void xt3d_qnm_terms(int nbrmax, const Xt3dSide& s0, const Xt3dSide& s1, double ar01, double ar10, double vcthresh,
                    double& c01, const Array1<double>& c0, const Array1<double>& c1, Xt3dScratch& w) {
  // A face without area passes nothing, and the arrays must be cleared because they still hold the
  // previous connection. If ar10 alone is zero, a1 and b1 vanish, wt becomes 1 and all
  // coefficients come out zero as well.
  if (ar01 == 0.0) {
    c01 = 0.0;
    for (int j = 1; j <= s0.nconn; ++j) c0(j) = 0.0;
    for (int j = 1; j <= s1.nconn; ++j) c1(j) = 0.0;
    return;
  }
  double a0 = 0.0, a1 = 0.0;
  xt3d_side_terms(nbrmax, s0, vcthresh, ar01, a0, w.b0, w);
  xt3d_side_terms(nbrmax, s1, vcthresh, ar10, a1, w.b1, w);
  // Equal one-sided fluxes eliminate the head at the face.
  const double sum = a0 + a1;
  // With a0 = 2 and a1 = 6, wt = 0.25 and c01 = 1.5, the series value 1 / (1/2 + 1/6); b0 then
  // counts with 0.75 and b1 with 0.25.
  const double wt = std::fabs(sum) > SUM_TOL ? a0 / sum : 1.0;
  c01 = a1 * wt;
  for (int j = 1; j <= s0.nconn; ++j) c0(j) = (1.0 - wt) * w.b0(j);
  for (int j = 1; j <= s1.nconn; ++j) c1(j) = wt * w.b1(j);
}

// ---- creation -----------------------------------------------------------------------------------

void xt3d_cr(std::unique_ptr<Xt3dType>& xt3d, std::string_view name_model, int inunit, int iout,
             std::optional<bool> ldispersion) {
  xt3d = std::make_unique<Xt3dType>();
  xt3d->memoryPath = create_mem_path(name_model, "XT3D");
  // The scalars are pointers, so they must be allocated before values are written through them
  // below.
  xt3d->xt3d_allocate_scalars();
  *xt3d->inunit = inunit;
  *xt3d->iout = iout;
  // Without the argument the flag keeps the false given by the allocation.
  if (ldispersion) *xt3d->ldispersion = *ldispersion;
}

// Gives all scalars a defined start. With ixt3d at 0 extended_stencil is false, so the variant has
// to be stored before xt3d_ac and xt3d_mc are called.
void Xt3dType::xt3d_allocate_scalars() {
  const std::string& p = memoryPath;
  for (auto [v, name] : {std::pair<int**, const char*>{&ixt3d, "IXT3D"},
                         {&nbrmax, "NBRMAX"},
                         {&inunit, "INUNIT"},
                         {&iout, "IOUT"},
                         {&inewton, "INEWTON"},
                         {&numextnbrs, "NUMEXTNBRS"}}) {
    mem_allocate(*v, name, p);
    **v = 0;
  }
  mem_allocate(nozee, "NOZEE", p);
  *nozee = false;
  // Compared with the largest transverse component in xt3d_transverse_weights; smaller components
  // have their weights scaled down.
  mem_allocate(vcthresh, "VCTHRESH", p);
  *vcthresh = 1.0e-10;
  mem_allocate(lamatsaved, "LAMATSAVED", p);
  *lamatsaved = false;
  mem_allocate(ldispersion, "LDISPERSION", p);
  *ldispersion = false;
}

// The grid is borrowed: xt3d_da drops the pointer without releasing the grid, which therefore has
// to stay alive while this object is used. The later setup methods read it through dis.
void Xt3dType::xt3d_df(DisBaseType& dis_in) {
  dis = &dis_in;
}

// ---- extended stencil ---------------------------------------------------------------------------

namespace {
// The stencil reaches the neighbours of neighbours in the matrix variant, and always for a
// dispersion object, whose saved coefficients then all have a place in the matrix.
bool extended_stencil(const Xt3dType& x) {
  return *x.ixt3d == 1 || (*x.ldispersion && *x.ixt3d != 0);
}
}  // namespace

// Adds the neighbours of n's neighbours as columns of row n, because the nbrnbrs methods write
// there. In a chain of cells 1-2-3, row 1 gains column 3. moffset shifts cell numbers to the rows
// of the solution.
void Xt3dType::xt3d_ac(int moffset, SparseMatrix& sparse) {
  if (!extended_stencil(*this)) return;
  const ConnectionsType& con = *dis->con;
  const int nodes = *dis->nodes;
  for (int n = 1; n <= nodes; ++n) {
    for (int j = con.ia(n); j < con.ia(n + 1); ++j) {
      const int k = con.ja(j);
      for (int jj = con.ia(k); jj < con.ia(k + 1); ++jj) {
        int iadded = 0;
        sparse.sparse_addconnection(n + moffset, con.ja(jj) + moffset, 1, iadded);
        *numextnbrs += iadded;
      }
    }
  }
}

// Finds where the far columns of the rows lie in the finished solution matrix. Entries iax(n) to
// iax(n + 1) - 1 belong to cell n; jax holds the cell number and idxglox the matrix position.
// xt3d_ar must come later, as it sizes amatpcx by jax and builds the far codes from iax and jax.
void Xt3dType::xt3d_mc(int moffset, const Array1<int>& iasln, const Array1<int>& jasln) {
  const ConnectionsType& con = *dis->con;
  const int nodes = *dis->nodes;
  const bool ext = extended_stencil(*this);
  // The cells of the grid row of n are marked with n while its solution row is walked.
  std::vector<int> mark(static_cast<std::size_t>(nodes + 1), 0);
  // Marking with n spares a reset between rows, since a mark left by another row differs from the
  // present n.
  auto walk = [&](int n, auto&& take) {
    for (int p = con.ia(n); p < con.ia(n + 1); ++p) mark[static_cast<std::size_t>(con.ja(p))] = n;
    for (int jj = iasln(n + moffset); jj < iasln(n + moffset + 1); ++jj) {
      // Columns outside 1 to nodes are not cells of this grid: with moffset = 100 and 50 nodes,
      // column 120 is cell 20, while 151 gives 51 and is passed over. Marked columns are skipped
      // because idxglo already reaches them.
      const int c = jasln(jj) - moffset;
      if (c >= 1 && c <= nodes && mark[static_cast<std::size_t>(c)] != n) take(c, jj);
    }
  };
  // Counted first: the arrays hold every far column of the rows, whoever added it.
  int count = 0;
  if (ext) {
    for (int n = 1; n <= nodes; ++n) walk(n, [&](int, int) { ++count; });
    *numextnbrs = count;
  }
  // Without the extended stencil the arrays are allocated with size zero: later methods test
  // iax.empty(), and xt3d_da can release them in the same way.
  mem_allocate(iax, ext ? nodes + 1 : 0, "IAX", memoryPath);
  mem_allocate(jax, count, "JAX", memoryPath);
  mem_allocate(idxglox, count, "IDXGLOX", memoryPath);
  mapped_ = true;
  if (!ext) return;
  std::fill(mark.begin(), mark.end(), 0);
  int ipos = 1;
  iax(1) = 1;
  for (int n = 1; n <= nodes; ++n) {
    // The same walk as in the count, so ipos ends one past the last entry.
    walk(n, [&](int c, int jj) {
      jax(ipos) = c;
      idxglox(ipos) = jj;
      ++ipos;
    });
    iax(n + 1) = ipos;
  }
}

// ---- allocate and read --------------------------------------------------------------------------

void Xt3dType::xt3d_ar(const Array1<int>& ibound_in, const Array1<double>& k11_in, const int* ik33_in,
                       const Array1<double>& k33_in, const Array1<double>& sat_in, const int* ik22_in,
                       const Array1<double>& k22_in, const int* iangle1_in, const int* iangle2_in,
                       const int* iangle3_in, const Array1<double>& angle1_in, const Array1<double>& angle2_in,
                       const Array1<double>& angle3_in, std::optional<int> inewton_in,
                       const Array1<int>* icelltype_in) {
  unit_write(*iout, " ");
  unit_write(*iout, " XT3D is active.");
  unit_write(*iout, "");
  unit_write(*iout, "");
  ibound = ibound_in;
  k11 = k11_in;
  ik33 = ik33_in;
  k33 = k33_in;
  sat = sat_in;
  ik22 = ik22_in;
  k22 = k22_in;
  iangle1 = iangle1_in;
  iangle2 = iangle2_in;
  iangle3 = iangle3_in;
  angle1 = angle1_in;
  angle2 = angle2_in;
  angle3 = angle3_in;
  // inewton and icelltype must be in place before xt3d_allocate_arrays, which sizes qsat by the
  // one and chooses the saved cells by the other.
  if (inewton_in) *inewton = *inewton_in;
  if (icelltype_in) icelltype = *icelltype_in;
  // Without a second angle the tensor turns in the horizontal plane alone, the third angle is
  // ignored, and xt3d_load_nbrs leaves the tilt of connections out.
  if (*iangle2 == 0) *nozee = true;

  const ConnectionsType& con = *dis->con;
  const int nodes = *dis->nodes;
  *nbrmax = 0;
  // A row starts with the cell itself, which is not a neighbour: 7 entries make 6 neighbours.
  // bind_work sizes its buffers by this maximum.
  for (int n = 1; n <= nodes; ++n) *nbrmax = std::max(*nbrmax, con.ia(n + 1) - con.ia(n) - 1);

  // The grid must give connection vectors and angles; the run ends naming the owner's file.
  auto stop = [&](const std::string& msg) {
    sim_store_error(msg);
    if (*inunit > 0) sim_store_error_unit(*inunit, false);
    sim_stop_with_error();
  };
  if (*dis->icondir == 0) {
    stop("Vertices not specified for discretization package, but XT3D is active: " + trim(memoryPath) +
         ". Vertices must be specified in discretization package in order to use XT3D.");
  }
  if (*con.ianglex == 0) {
    stop("ANGLDEGX is not specified in the DIS package, but XT3D is active: " + trim(memoryPath) +
         ". ANGLDEGX must be provided in discretization package in order to use XT3D.");
  }
  xt3d_allocate_arrays();
  // Computed once, at full saturation, for the cells xt3d_iallpc has chosen. The saved arrays of a
  // dispersion object stay zero until xt3d_fcpc is called.
  if (*lamatsaved && !*ldispersion) xt3d_fcpc(nodes, true);
}

// The order matters: lamatsaved has to be settled before the saved arrays get their size, and
// nbrmax, iax and jax must already exist for the work buffers and the far codes.
void Xt3dType::xt3d_allocate_arrays() {
  const int nodes = *dis->nodes;
  const int nja = *dis->nja;
  const std::string& p = memoryPath;
  // Holds, for the Newton terms, the flow a connection would carry at its full saturated area;
  // empty without Newton.
  mem_allocate(qsat, *inewton != 0 ? nja : 0, "QSAT", p);
  if (*ldispersion) {
    *lamatsaved = true;
    // A dispersion object saves the coefficients of all cells, so xt3d_fc adds the saved arrays
    // and its connection loop skips them all.
    mem_allocate(iallpc, nodes, "IALLPC", p);
    for (int& v : iallpc) v = 1;
  } else {
    xt3d_iallpc();
  }
  mem_allocate(amatpc, *lamatsaved ? nja : 0, "AMATPC", p);
  mem_allocate(amatpcx, *lamatsaved ? jax.size() : 0, "AMATPCX", p);
  mem_allocate(rmatck, 3, 3, "RMATCK", p);
  arrays_ = true;
  for (double& v : std::span<double>(rmatck.data(), 9)) v = 0.0;
  for (const Array1<double>* a : {&qsat, &amatpc, &amatpcx})
    for (double& v : *a) v = 0.0;
  bind_work();
  build_geometry();
  if (extended_stencil(*this)) build_far_codes();
}

// Decides which cells have coefficients that can be computed once. each_connection looks at the
// flag of the lower-numbered cell n alone, so a 1 has to cover all that n's connections to higher
// cells depend on: n, its neighbours, and the neighbours of those higher cells.
void Xt3dType::xt3d_iallpc() {
  const std::string& p = memoryPath;
  // In this variant the neighbour terms go to the right-hand side at the current heads and change
  // with the iterate, so nothing is saved.
  if (*ixt3d == 2) {
    *lamatsaved = false;
    mem_allocate(iallpc, 0, "IALLPC", p);
    return;
  }
  const ConnectionsType& con = *dis->con;
  const int nodes = *dis->nodes;
  mem_allocate(iallpc, nodes, "IALLPC", p);
  for (int& v : iallpc) v = 1;
  auto convertible = [&](int n) { return !icelltype.empty() && icelltype(n) != 0; };
  auto active = [&](int m) { return ibound(m) != 0; };
  for (int n = 1; n <= nodes; ++n) {
    if (convertible(n)) {
      iallpc(n) = 0;
      continue;
    }
    for (int ii = con.ia(n) + 1; ii < con.ia(n + 1); ++ii) {
      const int m = con.ja(ii);
      if (!active(m)) continue;
      // The cell's own gradient reconstruction uses every neighbour, the lower-numbered ones
      // too: a convertible one (whose saturation and state change) leaves nothing to save.
      if (m < n) {
        if (convertible(m)) iallpc(n) = 0;
        continue;
      }
      if (convertible(m)) {
        iallpc(n) = 0;
        iallpc(m) = 0;
        continue;
      }
      // The far side of the face uses all neighbours of m, so a convertible one changes the
      // coefficients of this connection too. In a chain 1-2-3 where 3 alone is convertible, n = 1
      // finds it through m = 2 and all three flags become 0.
      for (int jj = con.ia(m) + 1; jj < con.ia(m + 1); ++jj) {
        const int mm = con.ja(jj);
        if (active(mm) && convertible(mm)) {
          iallpc(n) = 0;
          iallpc(m) = 0;
          iallpc(mm) = 0;
        }
      }
    }
  }
  *lamatsaved = std::any_of(iallpc.begin(), iallpc.end(), [](int v) { return v == 1; });
  // An empty iallpc goes together with a false lamatsaved, which each_connection tests before it
  // reads a flag.
  if (!*lamatsaved) mem_reallocate(iallpc, 0, "IALLPC", p);
}

// Lays the per-connection arrays over two buffers. The views point into the vectors, so resizing a
// vector later would leave them dangling until they are bound again.
void Xt3dType::bind_work() {
  const int nb = std::max(*nbrmax, 1);
  // Integers: the two neighbour lists. Doubles: per side u, nv (3 each), d, dn; r (3); w2, w3,
  // a2, a3, b0, b1; c0, c1.
  ibuf_.assign(static_cast<std::size_t>(2 * nb), 0);
  // 27 * nb doubles, or 162 for 6 neighbours. The size must match the take calls below, which do
  // not check for the end of the buffer.
  dbuf_.assign(static_cast<std::size_t>(2 * 8 * nb + 3 * nb + 8 * nb), 0.0);
  double* q = dbuf_.data();
  auto take = [&](int n) {
    double* r = q;
    q += n;
    return r;
  };
  int* ib = ibuf_.data();
  for (Xt3dSide* s : {&s0_, &s1_}) {
    s->nb.reset(ib, nb);
    ib += nb;
    s->u.reset(take(3 * nb), 3, nb);
    s->nv.reset(take(3 * nb), 3, nb);
    s->d.reset(take(nb), nb);
    s->dn.reset(take(nb), nb);
  }
  scratch_.r.reset(take(3 * nb), nb, 3);
  for (Array1<double>* a :
       {&scratch_.w2, &scratch_.w3, &scratch_.a2, &scratch_.a3, &scratch_.b0, &scratch_.b1, &c0_, &c1_})
    a->reset(take(nb), nb);
}

// Stores the part of the geometry that does not change with head or saturation, once per pair and
// as seen from the lower-numbered cell. xt3d_load_nbrs reverses the signs and swaps the distance
// shares for the view from the other cell.
void Xt3dType::build_geometry() {
  const ConnectionsType& con = *dis->con;
  const int nodes = *dis->nodes;
  geom_.assign(static_cast<std::size_t>(*dis->njas), PairGeometry{});
  for (int n = 1; n <= nodes; ++n) {
    for (int ii = con.ia(n) + 1; ii < con.ia(n + 1); ++ii) {
      const int m = con.ja(ii);
      if (m < n) continue;
      const int sp = con.jas(ii);
      const int ihc = con.ihc(sp);
      PairGeometry& g = geom_[static_cast<std::size_t>(sp - 1)];
      dis->connection_normal(n, m, ihc, g.nx, g.ny, g.nz, ii);
      // The horizontal direction between the centres; the vertical part, when the second angle
      // is given, follows the saturations at each load.
      dis->connection_vector(n, m, true, 1.0, 1.0, ihc, g.ux, g.uy, g.uz, g.len);
      const double dsum = con.cl1(sp) + con.cl2(sp);
      // Lengths of 2 and 6 give f1 = 0.25, a face a quarter of the way from the lower cell. If
      // both are zero the face is put halfway.
      g.f1 = dsum > 0.0 ? con.cl1(sp) / dsum : 0.5;
    }
  }
}

// Works out in advance, for each connection x-y, where the columns of y's neighbours lie in row x,
// so the nbrnbrs methods need no search. A positive code is a position in the grid row, a negative
// one a position in jax with its sign reversed, and 0 means that the row has no such column.
void Xt3dType::build_far_codes() {
  const ConnectionsType& con = *dis->con;
  const int nodes = *dis->nodes;
  const int nja = *dis->nja;
  nnstart_.assign(static_cast<std::size_t>(nja + 1), 0);
  for (int x = 1; x <= nodes; ++x) {
    for (int p = con.ia(x); p < con.ia(x + 1); ++p) {
      const int y = con.ja(p);
      // The codes of entry p start at nnstart_[p - 1] and end before nnstart_[p]; a diagonal entry
      // has none. For a chain 1-2-3 with rows starting at 1, 3 and 6, nnstart_ becomes 0, 0, 2, 2,
      // 3, 4, 4, 6.
      const int count = p == con.ia(x) ? 0 : con.ia(y + 1) - con.ia(y) - 1;
      nnstart_[static_cast<std::size_t>(p)] = nnstart_[static_cast<std::size_t>(p - 1)] + count;
    }
  }
  nncode_.assign(static_cast<std::size_t>(nnstart_.back()), 0);
  // Where each column of row x goes, marked for the row and cleared after it.
  std::vector<int> mark(static_cast<std::size_t>(nodes + 1), 0);
  for (int x = 1; x <= nodes; ++x) {
    for (int p = con.ia(x); p < con.ia(x + 1); ++p) mark[static_cast<std::size_t>(con.ja(p))] = p;
    if (!iax.empty())
      for (int e = iax(x); e < iax(x + 1); ++e) mark[static_cast<std::size_t>(jax(e))] = -e;
    // In the same chain, row 1 and y = 2 give code 1 for cell 1, the diagonal at entry 1, and -1
    // for cell 3, the first entry of jax.
    for (int p = con.ia(x) + 1; p < con.ia(x + 1); ++p) {
      const int y = con.ja(p);
      int* code = &nncode_[static_cast<std::size_t>(nnstart_[static_cast<std::size_t>(p - 1)])];
      for (int j = 1; j < con.ia(y + 1) - con.ia(y); ++j)
        code[j - 1] = mark[static_cast<std::size_t>(con.ja(con.ia(y) + j))];
    }
    for (int p = con.ia(x); p < con.ia(x + 1); ++p) mark[static_cast<std::size_t>(con.ja(p))] = 0;
    if (!iax.empty())
      for (int e = iax(x); e < iax(x + 1); ++e) mark[static_cast<std::size_t>(jax(e))] = 0;
  }
}

// ---- cells and connections ----------------------------------------------------------------------

void Xt3dType::xt3d_fillrmatck(int n) {
  // Builds the rotation whose columns are the principal directions of cell n's conductivity;
  // angles are in radians. With angle1 alone the first column is (cos, sin, 0) and the third (0,
  // 0, 1), a turn in the horizontal plane. rmatck is shared and holds the last cell it was filled
  // for.
  const double a1 = *iangle1 != 0 ? angle1(n) : 0.0;
  double a2 = 0.0, a3 = 0.0;
  if (!*nozee) {
    a2 = angle2(n);
    a3 = *iangle3 != 0 ? angle3(n) : 0.0;
  }
  auto cs = [](double a, double& c, double& s) {
    if (a == 0.0) {
      c = 1.0;
      s = 0.0;
    } else {
      c = std::cos(a);
      s = std::sin(a);
    }
  };
  double c1, s1, c2, s2, c3, s3;
  cs(a1, c1, s1);
  cs(a2, c2, s2);
  cs(a3, c3, s3);
  rmatck(1, 1) = c1 * c2;
  rmatck(1, 2) = c1 * s2 * s3 - s1 * c3;
  rmatck(1, 3) = -c1 * s2 * c3 - s1 * s3;
  rmatck(2, 1) = s1 * c2;
  rmatck(2, 2) = s1 * s2 * s3 + c1 * c3;
  rmatck(2, 3) = c1 * s3 - s1 * s2 * c3;
  rmatck(3, 1) = s2;
  rmatck(3, 2) = -c2 * s3;
  rmatck(3, 3) = c2 * c3;
}

// Fills one side with the tensor of cell n and, for its active neighbours, the direction, the face
// normal and the distances to and beyond the face. It reads the current saturations, so a side is
// out of date once they change. s.i1 is left to load_pair.
void Xt3dType::xt3d_load_nbrs(int /*nodes*/, int n, Xt3dSide& s) {
  const ConnectionsType& con = *dis->con;
  const Array1<double>& top = dis->top;
  const Array1<double>& bot = dis->bot;
  const int ia_n = con.ia(n);
  s.nconn = con.ia(n + 1) - ia_n - 1;
  // Directions without their own value use k11. A cell with k11 alone is isotropic, and its angles
  // then have no effect beyond rounding.
  const double kd[3] = {k11(n), *ik22 != 0 ? k22(n) : k11(n), *ik33 != 0 ? k33(n) : k11(n)};
  xt3d_fillrmatck(n);
  for (int i = 0; i < 3; ++i)
    for (int j = i; j < 3; ++j) {
      // Element (i, j) of R * diag(kd) * R transposed. Mirroring the upper half keeps the tensor
      // exactly symmetric.
      double v = 0.0;
      for (int k = 0; k < 3; ++k) v += rmatck(i + 1, k + 1) * kd[k] * rmatck(j + 1, k + 1);
      s.k[i][j] = v;
      s.k[j][i] = v;
    }
  s.allhz = true;
  const bool flat = *nozee;
  const double zn = bot(n) + 0.5 * sat(n) * (top(n) - bot(n));
  for (int j = 1; j <= s.nconn; ++j) {
    const int ii = ia_n + j;
    const int m = con.ja(ii);
    if (ibound(m) == 0) {
      // The other entries keep what an earlier cell left there, so they must not be read where nb
      // is 0.
      s.nb(j) = 0;
      continue;
    }
    s.nb(j) = m;
    const int sp = con.jas(ii);
    const int ihc = con.ihc(sp);
    const PairGeometry& g = geom_[static_cast<std::size_t>(sp - 1)];
    const double sg = n < m ? 1.0 : -1.0;
    s.nv(1, j) = sg * g.nx;
    s.nv(2, j) = sg * g.ny;
    s.nv(3, j) = sg * g.nz;
    double len = g.len;
    if (ihc == 0 || flat) {
      s.u(1, j) = sg * g.ux;
      s.u(2, j) = sg * g.uy;
      s.u(3, j) = sg * g.uz;
    } else {
      // Each end at the cell's bottom plus half its saturated thickness.
      const double dx = sg * g.ux * g.len, dy = sg * g.uy * g.len;
      const double dz = bot(m) + 0.5 * sat(m) * (top(m) - bot(m)) - zn;
      len = std::sqrt(dx * dx + dy * dy + dz * dz);
      const double rl = len > 0.0 ? 1.0 / len : 0.0;
      s.u(1, j) = dx * rl;
      s.u(2, j) = dy * rl;
      s.u(3, j) = dz * rl;
    }
    // The face divides the centre distance as CL1 : CL2 (CL1 on the lower cell's side).
    const double f = n < m ? g.f1 : 1.0 - g.f1;
    // With f1 = 0.25 and len = 8 the lower cell sees d = 2 and dn = 6, the higher one d = 6 and dn
    // = 2.
    s.d(j) = len * f;
    s.dn(j) = len * (1.0 - f);
    if (ihc == 0) s.allhz = false;
  }
}

// A light form of xt3d_load_nbrs for xt3d_fn, which needs no geometry; nconn and the rest of the
// side are not updated.
void Xt3dType::xt3d_load_inbr(int n, int nconn, const Array1<int>& nb) const {
  const ConnectionsType& con = *dis->con;
  for (int j = 1; j <= nconn; ++j) {
    const int m = con.ja(con.ia(n) + j);
    nb(j) = ibound(m) != 0 ? m : 0;
  }
}

// l counts n's neighbours from 1. In a chain 1-2-3 with rows starting at 1, 3 and 6, n = 1, m = 2,
// l = 1 give p_nm = 2, p_mn = 4, l_mn = 4 - 3 = 1, p_nn = 1 and p_mm = 3.
void Xt3dType::xt3d_indices(int n, int m, int l, int& p_nm, int& sp, int& l_nm, int& l_mn, int& p_nn, int& p_mm,
                            int& p_mn) const {
  const ConnectionsType& con = *dis->con;
  p_nm = con.ia(n) + l;
  sp = con.jas(p_nm);
  l_nm = l;
  // The reverse entry is the position of n in m's row.
  p_mn = con.isym(p_nm);
  l_mn = p_mn - con.ia(m);
  p_nn = con.ia(n);
  p_mm = con.ia(m);
}

// Searches the grid row, diagonal included. Positions start at 1, so 0 can stand for not found.
int Xt3dType::xt3d_get_iinm(int n, int m) const {
  const ConnectionsType& con = *dis->con;
  for (int p = con.ia(n); p < con.ia(n + 1); ++p)
    if (con.ja(p) == m) return p;
  return 0;
}

// The same search among the far columns; without the extended stencil iax is empty and must not be
// indexed.
int Xt3dType::xt3d_get_iinmx(int n, int m) const {
  if (iax.empty()) return 0;
  for (int e = iax(n); e < iax(n + 1); ++e)
    if (jax(e) == m) return e;
  return 0;
}

// Gives the areas on the sides of n and m; lsat true means at full thickness. With Newton and lsat
// false, ar01 is also an input for a face that is not vertical: it must hold the area from a
// preceding call with lsat true. Other cases ignore the values passed in.
void Xt3dType::xt3d_get_conn_area(int /*nodes*/, int n, int m, int sp, bool lsat, double& ar01, double& ar10,
                                  const Array1<double>* hnew) const {
  const ConnectionsType& con = *dis->con;
  const Array1<double>& top = dis->top;
  const Array1<double>& bot = dis->bot;
  const int ihc = con.ihc(sp);
  const double hw = con.hwva(sp);
  if (ihc == 0) {
    ar01 = ar10 = hw;
    return;
  }
  double tn = top(n) - bot(n);
  double tm = top(m) - bot(m);
  const double sill_top = std::min(top(n), top(m));
  const double sill_bot = std::max(bot(n), bot(m));
  if (*inewton != 0) {
    if (lsat) {
      // Only the height shared by both cells is open: cells from 0 to 10 and from 4 to 14 both get
      // 6.
      if (ihc == 2) {
        tn = clip(bot(n), tn, sill_top, sill_bot);
        tm = clip(bot(m), tm, sill_top, sill_bot);
      }
      ar01 = ar10 = hw * 0.5 * (tn + tm);
    } else {
      // The saturated area passed in, times the saturation of the upstream cell.
      const int u = hnew ? upstream(n, m, *hnew) : m;
      ar01 = ar01 * sat(u);
      ar10 = ar01;
    }
    return;
  }
  if (!lsat) {
    tn *= sat(n);
    tm *= sat(m);
  }
  // The cut to the sill follows the saturation, so a water level below the sill gives area 0; in
  // the reverse order a positive area would remain.
  if (ihc == 2) {
    tn = clip(bot(n), tn, sill_top, sill_bot);
    tm = clip(bot(m), tm, sill_top, sill_bot);
  }
  ar01 = tn * hw;
  ar10 = tm * hw;
}

// ---- row operations ---------------------------------------------------------------------------

double Xt3dType::xt3d_qnbrs(const Xt3dSide& s, int x, const Array1<double>& c, const Array1<double>& h) const {
  // The flow into x that the neighbour coefficients bring; equal heads give 0.
  double q = 0.0;
  const double hx = h(x);
  for (int j = 1; j <= s.nconn; ++j) {
    const int z = s.nb(j);
    if (z != 0) q += c(j) * (h(z) - hx);
  }
  return q;
}

// Adds c(j) * (h(j) - h(x)) to row x. The diagonal loses the sum of what the other columns gain,
// so a uniform head causes no flow. p_xx is the diagonal position, with neighbour j at p_xx + j.
void Xt3dType::xt3d_add_nbrs_to_matrix(const Xt3dSide& sx, int p_xx, const Array1<double>& c,
                                       const Array1<double>& amat, const Array1<int>& idxglo) const {
  double sum = 0.0;
  for (int j = 1; j <= sx.nconn; ++j) {
    if (sx.nb(j) == 0) continue;
    amat(idxglo(p_xx + j)) += c(j);
    sum += c(j);
  }
  amat(idxglo(p_xx)) -= sum;
}

// Works in grid positions, which xt3d_fc later maps through idxglo. Inactive neighbours need no
// test because their c(j) is 0.
void Xt3dType::xt3d_add_nbrs_to_saved(const Xt3dSide& sx, int p_xx, const Array1<double>& c) {
  for (int j = 1; j <= sx.nconn; ++j) {
    amatpc(p_xx) -= c(j);
    amatpc(p_xx + j) += c(j);
  }
}

// Puts the terms of side y into row x with reversed sign, because what enters y through the face
// leaves x. The columns are y's neighbours, found through the codes, and the balancing sum goes to
// column y. x is itself a neighbour of y, and its code leads to the diagonal.
void Xt3dType::xt3d_add_nbrnbrs_to_matrix(const Xt3dSide& sy, int p_xy, const Array1<double>& c,
                                          const Array1<double>& amat, const Array1<int>& idxglo) const {
  const int* code = &nncode_[static_cast<std::size_t>(nnstart_[static_cast<std::size_t>(p_xy - 1)])];
  double sum = 0.0;
  for (int j = 1; j <= sy.nconn; ++j) {
    if (sy.nb(j) == 0) continue;
    sum += c(j);
    const int t = code[j - 1];
    if (t > 0) {
      amat(idxglo(t)) -= c(j);
    } else if (t < 0) {
      amat(idxglox(-t)) -= c(j);
    }
  }
  amat(idxglo(p_xy)) += sum;
}

void Xt3dType::xt3d_add_nbrnbrs_to_saved(const Xt3dSide& sy, int p_xy, const Array1<double>& c) {
  const int* code = &nncode_[static_cast<std::size_t>(nnstart_[static_cast<std::size_t>(p_xy - 1)])];
  for (int j = 1; j <= sy.nconn; ++j) {
    amatpc(p_xy) += c(j);
    const int t = code[j - 1];
    if (t > 0) {
      amatpc(t) -= c(j);
    } else if (t < 0) {
      amatpcx(-t) -= c(j);
    }
  }
}

// Puts the flow at known heads on the right-hand side of both rows with opposite signs, so that
// the pair stays in balance. rhs and h are indexed by cell number, without the offset of the
// solution.
void Xt3dType::xt3d_move_nbrs_to_rhs(const Xt3dSide& sx, int x, int y, const Array1<double>& c, const Array1<double>& h,
                                     const Array1<double>& rhs) const {
  const double t = xt3d_qnbrs(sx, x, c, h);
  rhs(x) -= t;
  rhs(y) += t;
}

// ---- one connection -----------------------------------------------------------------------------

int Xt3dType::local_index(const Xt3dSide& s, int m) const {
  // Compares with nb, where an inactive neighbour is 0, so an inactive m is not found.
  for (int j = 1; j <= s.nconn; ++j)
    if (s.nb(j) == m) return j;
  return 0;
}

// Leaves the terms of the loaded pair in c01, c0_ and c1_. With Newton newton_scale has to follow,
// or the caller must multiply the flow by the area itself.
void Xt3dType::fill_terms(int n, int m, int sp, const Array1<double>* hnew, double& c01) {
  double ar01 = 1.0, ar10 = 1.0;  // Newton: per unit area, scaled afterwards
  if (*inewton == 0) xt3d_get_conn_area(*dis->nodes, n, m, sp, false, ar01, ar10, hnew);
  xt3d_qnm_terms(*nbrmax, s0_, s1_, ar01, ar10, *vcthresh, c01, c0_, c1_, scratch_);
}

// One factor is enough for an area because, with Newton, both sides share the same one and all
// terms are proportional to it.
void Xt3dType::scale_terms(double f, double& c01) {
  c01 *= f;
  for (int j = 1; j <= s0_.nconn; ++j) c0_(j) *= f;
  for (int j = 1; j <= s1_.nconn; ++j) c1_(j) *= f;
}

// Positive when n gains. The c1_ part is subtracted because it describes flow into m.
double Xt3dType::conn_flow(int n, int m, double c01, const Array1<double>& hnew) const {
  return c01 * (hnew(m) - hnew(n)) + xt3d_qnbrs(s0_, n, c0_, hnew) - xt3d_qnbrs(s1_, m, c1_, hnew);
}

// Writes one flow into two rows, n gaining what m loses.
void Xt3dType::add_terms(const Pair& c, double c01, const Array1<double>& amat, const Array1<int>& idxglo,
                         const Array1<double>& rhs, const Array1<double>& hnew) const {
  amat(idxglo(c.p_nn)) -= c01;
  amat(idxglo(c.p_nm)) += c01;
  amat(idxglo(c.p_mm)) -= c01;
  amat(idxglo(c.p_mn)) += c01;
  if (*ixt3d == 1) {
    xt3d_add_nbrs_to_matrix(s0_, c.p_nn, c0_, amat, idxglo);
    xt3d_add_nbrnbrs_to_matrix(s1_, c.p_nm, c1_, amat, idxglo);
    xt3d_add_nbrs_to_matrix(s1_, c.p_mm, c1_, amat, idxglo);
    xt3d_add_nbrnbrs_to_matrix(s0_, c.p_mn, c0_, amat, idxglo);
  } else {
    // The neighbour terms at the heads of the current iterate.
    xt3d_move_nbrs_to_rhs(s0_, c.n, c.m, c0_, hnew, rhs);
    xt3d_move_nbrs_to_rhs(s1_, c.m, c.n, c1_, hnew, rhs);
  }
}

// ---- fill, saved coefficients, Newton terms, flows -------------------------------------------

void Xt3dType::load_pair(int n, int m, int l, Pair& c) {
  // s0_ must already hold n; this replaces s1_ and sets the place of the connection in both sides.
  xt3d_load_nbrs(*dis->nodes, m, s1_);
  xt3d_indices(n, m, l, c.p_nm, c.sp, c.l_nm, c.l_mn, c.p_nn, c.p_mm, c.p_mn);
  c.n = n;
  c.m = m;
  s0_.i1 = c.l_nm;
  s1_.i1 = c.l_mn;
}

// Calls body once per pair of active cells, from the lower-numbered one, with both sides and the
// indices loaded. skip_iallpc leaves out cells with that flag, and -1 takes them all: xt3d_fc
// passes 1 and xt3d_fcpc 0, so no connection is counted twice. The body must not reload s0_, which
// the loop keeps reading.
template <class Body>
void Xt3dType::each_connection(bool masked, int skip_iallpc, Body&& body) {
  const ConnectionsType& con = *dis->con;
  const int nodes = *dis->nodes;
  const bool saved = *lamatsaved;
  Pair c;
  for (int n = 1; n <= nodes; ++n) {
    if (ibound(n) == 0 || (skip_iallpc >= 0 && saved && iallpc(n) == skip_iallpc)) continue;
    xt3d_load_nbrs(nodes, n, s0_);
    for (int l = 1; l <= s0_.nconn; ++l) {
      const int m = s0_.nb(l);
      if (m == 0 || m < n || (masked && con.mask(con.ia(n) + l) == 0)) continue;
      load_pair(n, m, l, c);
      body(c);
    }
  }
}

// Turns terms per unit area into those of the iterate. qsat receives the flow at full area,
// computed before the terms are scaled; the second area call then multiplies the ar01 of the first
// by the upstream saturation, so their order is fixed. For a barrier add_qsat is true and the
// correction joins the value already stored.
void Xt3dType::newton_scale(const Pair& c, const Array1<double>& hnew, bool add_qsat, double& c01) {
  const double t = conn_flow(c.n, c.m, c01, hnew);
  double ar01 = 0.0, ar10 = 0.0;
  xt3d_get_conn_area(*dis->nodes, c.n, c.m, c.sp, true, ar01, ar10, &hnew);
  qsat(c.p_nm) = (add_qsat ? qsat(c.p_nm) : 0.0) + ar01 * t;
  xt3d_get_conn_area(*dis->nodes, c.n, c.m, c.sp, false, ar01, ar10, &hnew);
  scale_terms(ar01, c01);
}

// Adds the saved coefficients first and then computes the connections of the cells that are not
// saved, at the present heads and saturations. The matrix is added to, not cleared.
void Xt3dType::xt3d_fc(int /*kiter*/, int /*njasln*/, const Array1<double>& amat, const Array1<int>& idxglo,
                       const Array1<double>& rhs, const Array1<double>& hnew) {
  if (*lamatsaved) {
    const int nja = amatpc.size();
    for (int ii = 1; ii <= nja; ++ii) amat(idxglo(ii)) += amatpc(ii);
    for (int i = 1; i <= amatpcx.size(); ++i) amat(idxglox(i)) += amatpcx(i);
  }
  const bool newton = *inewton != 0;
  each_connection(true, 1, [&](const Pair& c) {
    double c01 = 0.0;
    fill_terms(c.n, c.m, c.sp, &hnew, c01);
    if (newton) newton_scale(c, hnew, false, c01);
    add_terms(c, c01, amat, idxglo, rhs, hnew);
  });
}

// Starts from zero, so a repeated call replaces the saved values instead of doubling them. The
// neighbour terms all take matrix positions here, none the right-hand side, which is why the
// extended stencil must exist.
void Xt3dType::xt3d_fcpc(int nodes, bool lsat) {
  for (double& v : amatpc) v = 0.0;
  for (double& v : amatpcx) v = 0.0;
  if (iallpc.empty()) return;
  each_connection(true, 0, [&](const Pair& c) {
    double ar01 = 0.0, ar10 = 0.0;
    xt3d_get_conn_area(nodes, c.n, c.m, c.sp, lsat, ar01, ar10);
    double c01 = 0.0;
    xt3d_qnm_terms(*nbrmax, s0_, s1_, ar01, ar10, *vcthresh, c01, c0_, c1_, scratch_);
    amatpc(c.p_nn) -= c01;
    amatpc(c.p_nm) += c01;
    amatpc(c.p_mm) -= c01;
    amatpc(c.p_mn) += c01;
    xt3d_add_nbrs_to_saved(s0_, c.p_nn, c0_);
    xt3d_add_nbrnbrs_to_saved(s1_, c.p_nm, c1_);
    xt3d_add_nbrs_to_saved(s1_, c.p_mm, c1_);
    xt3d_add_nbrnbrs_to_saved(s0_, c.p_mn, c0_);
  });
}

// The flow is qsat times a saturation that depends on the upstream head hu, so its derivative g
// goes to column u and g * hu to the right-hand side, with opposite signs in rows n and m. It
// reads the qsat left by xt3d_fc and xt3d_fhfb, which therefore come first.
void Xt3dType::xt3d_fn(int /*kiter*/, int nodes, int /*nja*/, int /*njasln*/, const Array1<double>& amat,
                       const Array1<int>& idxglo, const Array1<double>& rhs, const Array1<double>& hnew) {
  const ConnectionsType& con = *dis->con;
  const Array1<double>& top = dis->top;
  const Array1<double>& bot = dis->bot;
  const bool saved = *lamatsaved;
  for (int n = 1; n <= nodes; ++n) {
    if (ibound(n) == 0 || (saved && iallpc(n) == 1)) continue;
    const int nconn = con.ia(n + 1) - con.ia(n) - 1;
    xt3d_load_inbr(n, nconn, s0_.nb);
    for (int l = 1; l <= nconn; ++l) {
      const int m = s0_.nb(l);
      if (m == 0 || m < n || con.mask(con.ia(n) + l) == 0) continue;
      int p_nm, sp, l_nm, l_mn, p_nn, p_mm, p_mn;
      xt3d_indices(n, m, l, p_nm, sp, l_nm, l_mn, p_nn, p_mm, p_mn);
      // A vertical face keeps its full area whatever the saturation: its flow has no
      // saturation derivative.
      if (con.ihc(sp) == 0) continue;
      const int u = upstream(n, m, hnew);
      const bool confined = icelltype.empty() || icelltype(u) == 0;
      if (confined && *ixt3d == 1) continue;
      double topu = top(u), botu = bot(u);
      // Saturation is measured over the height between the sills instead of over the whole cell.
      if (con.ihc(sp) == 2) {
        topu = std::min(top(n), top(m));
        botu = std::max(bot(n), bot(m));
      }
      const double g = smooth_sat_quad_deriv(topu, botu, hnew(u)) * qsat(p_nm);
      // With g = 4 and an upstream head of 10, row n gets 4 in the matrix and 40 on the right, and
      // row m -4 and -40.
      if (u == n) {
        amat(idxglo(p_nn)) += g;
        rhs(n) += g * hnew(n);
        amat(idxglo(p_mn)) -= g;
        rhs(m) -= g * hnew(n);
      } else {
        amat(idxglo(p_nm)) += g;
        rhs(n) += g * hnew(m);
        amat(idxglo(p_mm)) -= g;
        rhs(m) -= g * hnew(m);
      }
    }
  }
}

// Recomputes the terms of all connections between active cells, saved and masked ones included,
// and adds the flow to both entries of a pair with opposite signs. Diagonal entries are not
// touched.
void Xt3dType::xt3d_flowja(const Array1<double>& hnew, const Array1<double>& flowja) {
  const ConnectionsType& con = *dis->con;
  const int nodes = *dis->nodes;
  const bool newton = *inewton != 0;
  each_connection(false, -1, [&](const Pair& c) {
    double ar01 = 0.0, ar10 = 0.0;
    // Newton: the saturated area times the upstream saturation.
    if (newton) xt3d_get_conn_area(nodes, c.n, c.m, c.sp, true, ar01, ar10, &hnew);
    xt3d_get_conn_area(nodes, c.n, c.m, c.sp, false, ar01, ar10, &hnew);
    double c01 = 0.0;
    xt3d_qnm_terms(*nbrmax, s0_, s1_, ar01, ar10, *vcthresh, c01, c0_, c1_, scratch_);
    const double q = conn_flow(c.n, c.m, c01, hnew);
    flowja(c.p_nm) += q;
    flowja(con.isym(c.p_nm)) -= q;
  });
}

// ---- barriers -----------------------------------------------------------------------------------

namespace {
// The fraction of the connection's coefficients that a barrier removes.
double barrier_fraction(double c01, double condhfb) {
  if (condhfb <= 0.0) return -condhfb;
  // c01 = 6 and condhfb = 3 give 2/3; the 2 that remains of c01 is the series value 6 * 3 / 9.
  const double sum = c01 + condhfb;
  // The series combination of a connection that passes nothing, or of a negative sum, is 0.
  return sum > 0.0 ? c01 / sum : 1.0;
}
}  // namespace

// Fills c01, c0_ and c1_ with the correction a barrier makes to a connection that has already been
// counted in full. When it returns false, c and c01 are unchanged.
bool Xt3dType::barrier_terms(int n, int m, double condhfb, const Array1<double>& hnew, Pair& c, double& c01) {
  xt3d_load_nbrs(*dis->nodes, n, s0_);
  const int l = local_index(s0_, m);
  if (l == 0) return false;  // the barrier package passes active, connected cells only
  load_pair(n, m, l, c);
  fill_terms(n, m, c.sp, &hnew, c01);
  // Added to the terms already filled, this leaves every coefficient times (1 - f).
  scale_terms(-barrier_fraction(c01, condhfb), c01);
  return true;
}

// Has to follow xt3d_fc in the iteration, as it adds a correction to the terms and, with Newton,
// to the qsat stored there.
void Xt3dType::xt3d_fhfb(int /*kiter*/, int /*nodes*/, int /*nja*/, int /*njasln*/, const Array1<double>& amat,
                         const Array1<int>& idxglo, const Array1<double>& rhs, const Array1<double>& hnew, int n, int m,
                         double condhfb) {
  Pair c;
  double c01 = 0.0;
  if (!barrier_terms(n, m, condhfb, hnew, c, c01)) return;
  if (*inewton != 0) newton_scale(c, hnew, true, c01);
  add_terms(c, c01, amat, idxglo, rhs, hnew);
}

// The counterpart of xt3d_fhfb for flows, meant to correct what xt3d_flowja has added.
void Xt3dType::xt3d_flowjahfb(int n, int m, const Array1<double>& hnew, const Array1<double>& flowja, double condhfb) {
  Pair c;
  double c01 = 0.0;
  if (!barrier_terms(n, m, condhfb, hnew, c, c01)) return;
  double q = conn_flow(n, m, c01, hnew);
  // The terms are per unit area here. The first call gives the full area, and the second
  // multiplies it by the upstream saturation.
  if (*inewton != 0) {
    double ar01 = 0.0, ar10 = 0.0;
    xt3d_get_conn_area(*dis->nodes, n, m, c.sp, true, ar01, ar10, &hnew);
    xt3d_get_conn_area(*dis->nodes, n, m, c.sp, false, ar01, ar10, &hnew);
    q *= ar01;
  }
  flowja(c.p_nm) += q;
  flowja(dis->con->isym(c.p_nm)) -= q;
}

// ---- release ------------------------------------------------------------------------------------

void Xt3dType::xt3d_da() {
  // The two flags record which arrays were allocated, so an object that never reached xt3d_mc or
  // xt3d_ar can be released as well.
  if (mapped_) {
    for (const auto& [a, name] : {std::pair{&iax, "IAX"}, {&jax, "JAX"}, {&idxglox, "IDXGLOX"}})
      mem_deallocate(*a, name, memoryPath);
    mapped_ = false;
  }
  if (arrays_) {
    mem_deallocate(rmatck, "RMATCK", memoryPath);
    for (const auto& [a, name] : {std::pair{&qsat, "QSAT"}, {&amatpc, "AMATPC"}, {&amatpcx, "AMATPCX"}})
      mem_deallocate(*a, name, memoryPath);
    mem_deallocate(iallpc, "IALLPC", memoryPath);
    arrays_ = false;
  }
  for (int** p : {&ixt3d, &nbrmax, &inunit, &iout, &inewton, &numextnbrs})
    if (*p) mem_deallocate(*p);
  for (bool** p : {&nozee, &lamatsaved, &ldispersion})
    if (*p) mem_deallocate(*p);
  if (vcthresh) mem_deallocate(vcthresh);
  geom_.clear();
  nnstart_.clear();
  nncode_.clear();
  ibuf_.clear();
  dbuf_.clear();
  dis = nullptr;
  ibound = {};
  icelltype = {};
}

}  // namespace qv
