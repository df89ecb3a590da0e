#pragma once
// GwfBuyType: the buoyancy package (BUY6) of a flow model. Each cell's water has the density
// rho = DENSEREF + sum_i DRHODC(i) * (c_i - CRHOREF(i)) (M/L**3) of the concentrations c_i
// that linked transport models hold at the advance. For every connection n-m with conductance
// C (L**2/T) it adds to the plain flow C * (hm - hn) the variable-density part, so that the
// flow into n is C * [(rho_avg / rho0) * (hm - hn) + ((rho_m - rho_n) / rho0) * (h_avg -
// z_avg)] (L**3/T): in the matrix (IFORM 2, unsymmetric) or with the head part on the
// right-hand side (IFORM 1, HHFORMULATION_RHS). General-head, river and drain entries get the
// same correction of their HCOF and RHS; lake, stream and multi-aquifer-well packages receive
// their density table (buy_density_terms.hpp).
//
// Owns (memory manager, under "<model>/BUY"): the base scalars and IOUTDENSE, IFORM,
// IREADELEV, IREADCONCBUY, ICONCSET, DENSEREF, NRHOSPECIES; the arrays DENSE, CONCBUY (no
// entries), ELEV (one per cell), DRHODC, CRHOREF, CTEMP (one per species); plainly, the
// species' model and auxiliary names and their concentration links. Borrows the grid, the
// node-property-flow package, the model's IBOUND and each linked transport model's
// concentrations and IBOUND.
//
// Phases: buy_cr, buy_df (the whole file), buy_ar (after the node-property-flow package),
// buy_ar_bnd (after each boundary package's), buy_rp (the links are checked at the first
// step), buy_ad (densities), buy_cf (elevations), buy_cf_bnd (after each boundary package's
// coefficients), buy_fc (after the node-property-flow terms), buy_cq (after the
// node-property-flow flows), buy_ot_dv (the density file), buy_da. There is no Newton term.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/numerical_package.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

class BndType;
class GwfNpfType;

// A species' concentration source: a transport model's concentrations and IBOUND.
struct ConcentrationPointer {
  const Array1<double>* conc = nullptr;  // CONC: unset until linked
  const Array1<int>* icbund = nullptr;   // ICBUND: > 0 where the transport cell is active
};

// The three terms of one connection (buy_conn_hh_terms).
struct BuyConnTerms {
  double rhsterm = 0.0;  // right-hand-side term r
  double amatnn = 0.0;   // coefficient of n
  double amatnm = 0.0;   // coefficient of m
};

// The corrections of one general-head entry (buy_ghb_coefficients): HCOF is increased by
// hcofterm, RHS decreased by rhsterm.
struct BuyGhbTerms {
  double rhsterm = 0.0;
  double hcofterm = 0.0;
};

class GwfBuyType : public NumericalPackageType {
 public:
  GwfNpfType* npf = nullptr;
  int* ioutdense = nullptr;                     // IOUTDENSE: unit of the density file, 0 none
  int* iform = nullptr;                         // IFORM: 2 terms in the matrix, 1 head terms on the right-hand side
  int* ireadelev = nullptr;                     // IREADELEV (0)
  int* ireadconcbuy = nullptr;                  // IREADCONCBUY (0)
  int* iconcset = nullptr;                      // ICONCSET: 1 once an exchange linked a transport model
  double* denseref = nullptr;                   // DENSEREF: reference density
  int* nrhospecies = nullptr;                   // NRHOSPECIES
  Array1<double> dense;                         // DENSE (NODES)
  Array1<double> concbuy;                       // CONCBUY (no entries)
  Array1<double> elev;                          // ELEV (NODES)
  Array1<double> drhodc;                        // DRHODC (NRHOSPECIES)
  Array1<double> crhoref;                       // CRHOREF (NRHOSPECIES)
  Array1<double> ctemp;                         // CTEMP (NRHOSPECIES): work array
  Array1<int> ibound;                           // the model's IBOUND (borrowed)
  std::vector<std::string> cmodelname;          // CMODELNAME (16 characters each)
  std::vector<std::string> cauxspeciesname;     // CAUXSPECIESNAME (16 characters each)
  std::vector<ConcentrationPointer> modelconc;  // MODELCONC

  // The base scalars, then the package's own; IASYM 1.
  void npkg_allocate_scalars() override;
  PackageScalars npkg_scalars() override;

  void buy_df(DisBaseType& dis_in);
  void npkg_df(const ModelStep& s) override;
  void buy_ar(GwfNpfType* npf_in, const Array1<int>& ibound_in);
  void npkg_ar(const ModelStep& s) override;
  void buy_ar_bnd(BndType& packobj, const Array1<double>& hnew);
  void buy_rp();
  void npkg_rp(const ModelStep& s) override;
  // Densities from the transport models' concentrations; a repeated attempt of a step keeps them.
  void buy_ad();
  void npkg_ad(const ModelStep& s) override;
  void buy_cf(int kiter);
  void npkg_cf(const ModelStep& s) override;
  void buy_cf_bnd(BndType& packobj, const Array1<double>& hnew);
  void buy_fc(int kiter, int njasln, const Array1<double>& amat, const Array1<int>& idxglo, const Array1<double>& rhs,
              const Array1<double>& hnew);
  void npkg_fc(const ModelStep& s) override;
  void buy_cq(const Array1<double>& hnew, const Array1<double>& flowja);
  void npkg_cq(const ModelStep& s) override;
  void buy_ot_dv(int idvsave);
  void npkg_dv(const ModelStep& s) override;
  void buy_da();
  void buy_read_options();
  void buy_read_dimensions();
  void buy_allocate_arrays(int nodes);
  void buy_read_packagedata();
  void buy_update_density();
  void buy_update_elevation();
  // The terms of connection n-m at position p of row n, with heads hn and hm.
  BuyConnTerms buy_conn_hh_terms(int n, int m, int p, double hn, double hm);
  // modelname: a transport model's name; conc and icbund: its concentrations and IBOUND.
  void buy_set_concentration_pointer(std::string_view modelname, const Array1<double>& conc, const Array1<int>& icbund);

 private:
  // Auxiliary columns of one boundary package.
  struct BndColumns {
    int locdense = 0;
    int locelev = 0;
    std::vector<int> locconc;  // one per species, all 0 unless every species has its column
  };
  BndColumns bnd_columns(const BndType& packobj) const;
  double bnd_density(int i, const BndColumns& cols, const Array2<double>& auxvar);
  void ghb_terms(BndType& packobj, const BndColumns& cols, const Array1<double>& hnew);
  void riv_terms(BndType& packobj, const BndColumns& cols, const Array1<double>& hnew);
  void drn_terms(BndType& packobj, const Array1<double>& hnew);
  void density_terms(BndType& packobj, const BndColumns& cols, Array2<double>& denseterms);
};

// DENSEREF + sum over the species of DRHODC(i) * (conc(i) - CRHOREF(i)).
double buy_density(double denseref, std::span<const double> drhodc, std::span<const double> crhoref,
                   std::span<const double> conc);

// The general-head correction of one entry of density rhob in cell n (density rhon), at
// elevations zb and zn, heads hb and hn, conductance cond.
BuyGhbTerms buy_ghb_coefficients(double denseref, double rhob, double rhon, double zb, double zn, double hb, double hn,
                                 double cond, int iform);

// Creates the package ("BUY", file type "BUY") of model name_model on the given units.
void buy_cr(std::unique_ptr<GwfBuyType>& buy, std::string_view name_model, int inunit, int iout);

}  // namespace qv
