/*
 * Turns the flows through the faces of each cell into one velocity vector at its centre, and
 * writes these vectors and the saturated fractions as lists with one entry per cell.
 * npf_calc_spdis gathers a cell's faces from its connections and from the stored edges, divides
 * each flow by its area, and reduces the vertical and horizontal faces separately. Edges are extra
 * faces that callers count with npf_add_edge_count and hand over with npf_store_edge. They must be
 * stored before the velocities are calculated, and the velocities calculated before
 * npf_write_spdis, which writes whatever SPDIS holds.
 */
#include "flow/gwf_npf_spdis.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "discretization/dis_base.hpp"
#include "flow/gwf_npf.hpp"
#include "flow/npf_conductance.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/smoothing.hpp"
#include "utilities/strings.hpp"

namespace qv {

namespace {

// Zero counts as positive; this does no harm, since a face with a zero direction component also
// gets a zero weight.
double sign_of(double v) {
  return v < 0.0 ? -1.0 : 1.0;
}

// A face of a cell as the reduction sees it: for a horizontal face the direction (a, b) of
// positive velocity, the distance from the cell centre and the velocity; for a vertical face
// only the distance and the upward velocity.
struct Face {
  double a = 0.0, b = 0.0, d = 0.0, v = 0.0;
};

// Velocity through a face of the given area; a face without area passes none.
double face_velocity(double q, double area) {
  return area > 0.0 ? q / area : 0.0;
}

// Weighted mean of the upward velocities, nearer faces weighing more. The weights (1 - d/dsum)/(k
// - 1) add up to 1: two faces at distances 1 and 3 get 0.75 and 0.25.
double vertical_component(const std::vector<Face>& faces) {
  const std::size_t k = faces.size();
  if (k == 0) return 0.0;
  // A lone face gives its velocity unchanged; the general weight would divide by k - 1 = 0.
  if (k == 1) return faces[0].v;
  double dsum = 0.0;
  for (const Face& f : faces) dsum += f.d;
  dsum *= 1.0 + 1.0e-10;
  if (dsum <= 0.0) return 0.0;
  double qz = 0.0;
  for (const Face& f : faces) qz += (1.0 - f.d / dsum) / static_cast<double>(k - 1) * f.v;
  return qz;
}

// The horizontal components: the face velocities weighted so that nearer faces weigh more, with
// the coupling of faces that are not aligned with an axis removed.
void horizontal_components(const std::vector<Face>& faces, std::vector<double>& bx, std::vector<double>& by, double& qx,
                           double& qy) {
  qx = qy = 0.0;
  const std::size_t n = faces.size();
  if (n == 0) return;
  bx.assign(n, 0.0);
  by.assign(n, 0.0);
  double sx = 0.0, sy = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    bx[i] = std::fabs(faces[i].a) * faces[i].d;
    by[i] = std::fabs(faces[i].b) * faces[i].d;
    sx += bx[i];
    sy += by[i];
  }
  // The slight stretch keeps sx above bx[i] even for a lone face, whose weight would otherwise be
  // 0 and its velocity lost; the division by dx then brings that weight back to 1.
  sx *= 1.0 + 1.0e-10;
  sy *= 1.0 + 1.0e-10;
  double dx = 0.0, dy = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    // Distance lowers the weight and alignment with the axis raises it. Faces with a = 1 and -1 at
    // distances 1 and 3 give sx = 4 and weights 3 and 1, hence signed weights 0.75 and -0.25 after
    // the division by dx = 4.
    const double wx = (sx - bx[i]) * std::fabs(faces[i].a);
    const double wy = (sy - by[i]) * std::fabs(faces[i].b);
    bx[i] = sign_of(faces[i].a) * wx;
    by[i] = sign_of(faces[i].b) * wy;
    dx += std::fabs(faces[i].a) * wx;
    dy += std::fabs(faces[i].b) * wy;
  }
  double cxy = 0.0, cyx = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    bx[i] = dx > 0.0 ? bx[i] / dx : 0.0;
    by[i] = dy > 0.0 ? by[i] / dy : 0.0;
    // With v = a * qx + b * qy at each face, the x-weighted sum of v is qx + cxy * qy and the
    // y-weighted sum is cyx * qx + qy. The loop below and the division by e solve this pair of
    // equations; for faces aligned with the axes both coefficients are 0.
    cxy += bx[i] * faces[i].b;
    cyx += by[i] * faces[i].a;
  }
  for (std::size_t i = 0; i < n; ++i) {
    qx += (bx[i] - cxy * by[i]) * faces[i].v;
    qy += (by[i] - cyx * bx[i]) * faces[i].v;
  }
  const double e = 1.0 - cxy * cyx;
  if (e != 0.0) {
    qx /= e;
    qy /= e;
  }
}

}  // namespace

// Saturated thickness of the face between n and m; times the connection width it gives the flow
// area. An inactive cell on either side gives 0, and two confined cells give the mean of their
// full thicknesses whatever the heads.
double npf_face_sat_thickness(int ibdn, int ibdm, int ictn, int ictm, int inewton, int ihc, int ibrlnrhc, double hn,
                              double hm, double satn, double satm, double topn, double topm, double botn, double botm,
                              double satomega, double satmin) {
  if (ibdn == 0 || ibdm == 0) return 0.0;
  if (ictn == 0 && ictm == 0) return 0.5 * (topn - botn + topm - botm);
  if (inewton == 1) {
    double sn, sm;
    if (std::fabs(botm - botn) >= 0.01 && ibrlnrhc == 1) {
      const bool n_higher = botn >= botm;
      const double tp = n_higher ? topn : topm;
      const double bt = n_higher ? botn : botm;
      sn = smooth_sat_quad(tp, bt, hn, satomega, satmin);
      sm = smooth_sat_quad(tp, bt, hm, satomega, satmin);
    } else {
      sn = smooth_sat_quad(topn, botn, hn, satomega, satmin);
      sm = smooth_sat_quad(topm, botm, hm, satomega, satmin);
    }
    // The Newton formulation takes the thickness of the upstream cell alone, from its head rather
    // than from satn or satm; equal heads take cell m.
    return hn > hm ? (topn - botn) * sn : (topm - botm) * sm;
  }
  double tn = 0.0, tm = 0.0;
  npf_sat_thickness(ihc, satn, satm, topn, topm, botn, botm, tn, tm);
  return 0.5 * (tn + tm);
}

void GwfNpfType::npf_calc_spdis(const Array1<double>& flowja) {
  if (*icalcspdis == 0) return;
  const ConnectionsType& con = *dis->con;
  // The horizontal faces need the direction of their normals, which comes from these angles.
  if (*con.ianglex == 0) {
    sim_store_error(
        "Error.  ANGLDEGX not provided in discretization file.  ANGLDEGX required for calculation of specific "
        "discharge.",
        true);
  }
  const int nodes = *dis->nodes;
  // A coupling that asks for the velocities after allocation finds the array sized here.
  if (spdis.size2() != nodes) npkg_resize(spdis, 3, nodes);

  // The edges of each cell, in the order stored: those of cell n are order[start[n]] up to
  // order[start[n + 1]] (entries not yet stored are left out).
  const int nedge = std::min(*nedges, nodedge.size());
  const auto un = static_cast<std::size_t>(nodes);
  // Counting sort by cell. Counts go in one place late, so that the running sum leaves start[n] at
  // the first entry of cell n. Edges on cells 2, 1, 2 of a two-cell grid give start = 0, 0, 1, 3
  // and order = 2, 1, 3.
  std::vector<int> start(un + 2, 0), order;
  for (int e = 1; e <= nedge; ++e) {
    const int n = nodedge(e);
    if (n >= 1 && n <= nodes) ++start[static_cast<std::size_t>(n) + 1];
  }
  for (std::size_t n = 1; n <= un + 1; ++n) start[n] += start[n - 1];
  order.assign(static_cast<std::size_t>(start[un + 1]), 0);
  {
    // The fill advances a copy, because edges_of still needs the unchanged starts.
    std::vector<int> next(start);
    for (int e = 1; e <= nedge; ++e) {
      const int n = nodedge(e);
      if (n >= 1 && n <= nodes) order[static_cast<std::size_t>(next[static_cast<std::size_t>(n)]++)] = e;
    }
  }
  auto edges_of = [&](int n) {
    return std::pair{start[static_cast<std::size_t>(n)], start[static_cast<std::size_t>(n) + 1]};
  };
  // The work lists, sized once by the largest face count of any cell.
  std::size_t maxfaces = 0;
  for (int n = 1; n <= nodes; ++n) {
    const auto [e0, e1] = edges_of(n);
    maxfaces = std::max(maxfaces, static_cast<std::size_t>(con.ia(n + 1) - con.ia(n) - 1 + e1 - e0));
  }
  std::vector<Face> vert, horz;
  std::vector<double> bx, by;
  vert.reserve(maxfaces);
  horz.reserve(maxfaces);
  bx.reserve(maxfaces);
  by.reserve(maxfaces);

  const Array1<double>& top = dis->top;
  const Array1<double>& bot = dis->bot;
  for (int n = 1; n <= nodes; ++n) {
    vert.clear();
    horz.clear();
    // The first entry of a row is the diagonal, not a face, so it is passed over.
    for (int p = con.ia(n) + 1; p < con.ia(n + 1); ++p) {
      const int m = con.ja(p);
      const int s = con.jas(p);
      const int ihc = con.ihc(s);
      const double w = con.hwva(s);
      double vx = 0.0, vy = 0.0, vz = 0.0, len = 0.0;
      dis->connection_vector(n, m, true, sat(n), sat(m), ihc, vx, vy, vz, len);
      const double cl = con.cl1(s) + con.cl2(s);
      const double d = cl > 0.0 ? len * con.cl1(s) / cl : 0.0;
      if (ihc == 0) {
        // Flow is positive into n. From a higher-numbered neighbour, taken as the cell below,
        // inflow is upward and keeps its sign; from a lower-numbered one it is downward and is
        // reversed.
        const double q = n < m ? flowja(p) : -flowja(p);
        vert.push_back(Face{0.0, 0.0, d, face_velocity(q, w)});
      } else {
        // A face to an inactive cell gets area 0 and so velocity 0, but it stays in the list and
        // still takes its share of the weight.
        const double area =
            npf_face_sat_thickness(ibound(n), ibound(m), icelltype(n), icelltype(m), *inewton, ihc, *ibrlnrhc, hnew(n),
                                   hnew(m), sat(n), sat(m), top(n), top(m), bot(n), bot(m), *satomega, *satmin) *
            w;
        double xn = 0.0, yn = 0.0, zn = 0.0;
        dis->connection_normal(n, m, ihc, xn, yn, zn, p);
        // The normal points from n towards m while a positive flow enters n, so the direction of
        // positive velocity is the reversed normal.
        horz.push_back(Face{-xn, -yn, d, face_velocity(flowja(p), area)});
      }
    }
    const auto [e0, e1] = edges_of(n);
    for (int k = e0; k < e1; ++k) {
      const int e = order[static_cast<std::size_t>(k)];
      const double v = face_velocity(propsedge(1, e), propsedge(2, e));
      // No neighbour number tells up from down here, so the flow of a vertical edge must already
      // be stored as positive upward.
      if (ihcedge(e) == 0) {
        vert.push_back(Face{0.0, 0.0, propsedge(5, e), v});
      } else {
        // As for connections, a horizontal edge is stored with its flow positive into the cell and
        // its normal pointing outward.
        horz.push_back(Face{-propsedge(3, e), -propsedge(4, e), propsedge(5, e), v});
      }
    }
    double qx = 0.0, qy = 0.0;
    horizontal_components(horz, bx, by, qx, qy);
    spdis(1, n) = qx;
    spdis(2, n) = qy;
    spdis(3, n) = vertical_component(vert);
  }
}

void GwfNpfType::npf_write_spdis(int ibinun) {
  const int nodes = *dis->nodes;
  // Gives the loop below an entry to read for each cell even when the array was not sized at
  // allocation.
  if (spdis.size2() != nodes) npkg_resize(spdis, 3, nodes);
  const std::array<std::string, 3> aux = {right_field("qx", 16), right_field("qy", 16), right_field("qz", 16)};
  dis->record_srcdst_list_header(right_field("DATA-SPDIS", 16), name_model, packName, name_model, packName, 3, aux,
                                 ibinun, nodes, *iout);
  for (int n = 1; n <= nodes; ++n) {
    const std::array<double, 3> q = {spdis(1, n), spdis(2, n), spdis(3, n)};
    // The flow term of each entry is 0; the velocities travel as the three auxiliary values, with
    // the cell as both source and destination.
    dis->record_srcdst_list_entry(ibinun, n, n, 0.0, 3, q);
  }
}

void GwfNpfType::npf_write_sat(int ibinun) {
  const int nodes = *dis->nodes;
  const std::array<std::string, 1> aux = {right_field("sat", 16)};
  dis->record_srcdst_list_header(right_field("DATA-SAT", 16), name_model, packName, name_model, packName, 1, aux,
                                 ibinun, nodes, *iout);
  for (int n = 1; n <= nodes; ++n) {
    const std::array<double, 1> s = {sat(n)};
    dis->record_srcdst_list_entry(ibinun, n, n, 0.0, 1, s);
  }
}

// Only raises the count and does not enlarge the edge arrays, so it has to be called before they
// are allocated for the new edges to have room.
void GwfNpfType::npf_add_edge_count(int nedges_in) {
  *nedges += nedges_in;
}

// Fills the edge arrays in rounds: LASTEDGE is the slot last filled, or 0 when a round is
// complete. With NEDGES 3 the calls fill slots 1, 2, 3 and then 1 again. Callers together must
// store NEDGES edges per round, since a missing call shifts the slots of those that follow and
// leaves old values in the round.
void GwfNpfType::npf_store_edge(int node, int ihc, double q, double area, double nx, double ny, double distance) {
  // The edge arrays exist only when specific discharge was asked for at allocation.
  const int capacity = nodedge.size();
  if (capacity == 0) return;
  int e = *lastedge + 1;
  if (e > capacity) e = 1;
  nodedge(e) = node;
  ihcedge(e) = ihc;
  propsedge(1, e) = q;
  propsedge(2, e) = area;
  propsedge(3, e) = nx;
  propsedge(4, e) = ny;
  propsedge(5, e) = distance;
  // The next step overwrites the same entries in the same order.
  *lastedge = e >= std::min(*nedges, capacity) ? 0 : e;
}

}  // namespace qv
