#pragma once
// Specific discharge and saturation output of the node-property-flow package: the reduction of
// the connection flows of every cell (and of the exchange faces handed to the package as edges)
// to one specific-discharge vector (qx, qy, qz) at the cell centre (L/T), and the DATA-SPDIS and
// DATA-SAT list records of the model's budget file. The operations are members of GwfNpfType
// (npf_calc_spdis, npf_write_spdis, npf_write_sat, npf_add_edge_count, npf_store_edge, defined
// in gwf_npf_spdis.cpp); the saturated face thickness below is shared with the flow-to-flow
// exchange, which multiplies it by the face width to get an edge's area.
namespace qv {

// Saturated thickness of the horizontal face between cells n and m: 0 when either is inactive;
// the mean full thickness of two confined cells; in the Newton formulation the upstream cell's
// thickness times its smoothed saturation (both taken over the cell with the higher bottom when
// ibrlnrhc is 1 and the bottoms differ by 0.01 or more); otherwise the mean of the two saturated
// thicknesses, each cut to the vertical overlap of the cells for ihc 2.
double npf_face_sat_thickness(int ibdn, int ibdm, int ictn, int ictm, int inewton, int ihc, int ibrlnrhc, double hn,
                              double hm, double satn, double satm, double topn, double topm, double botn, double botm,
                              double satomega, double satmin = 0.0);

}  // namespace qv
