#pragma once
// GwfHfbType: the horizontal-flow-barrier package (HFB6) of a flow model. A barrier of
// hydraulic characteristic c (1/T: barrier conductivity over barrier thickness) on a horizontal
// connection acts in series with the node-property-flow conductance C of that connection:
// B = c * width * face height (L**2/T), C' = C * B / (C + B); a characteristic of 0 or below is
// a factor instead, C' = -c * C. The list of barriers is replaced period by period.
//
// Between two confined cells, and for every barrier in the Newton formulation, the barrier is
// folded once per period into the node-property-flow package's CONDSAT, so that its terms and
// flows include it. A barrier touching a convertible cell (ICELLTYPE not 0) without Newton
// replaces, in every outer iteration, the node-property-flow conductance A of the connection
// (at the current heads) by the combined one G with the current wetted face height: G - A is
// added to the off-diagonal coefficients and to the flows after the solve, so that terms other
// packages filled on the connection (buoyancy) stay.
//
// Owns (memory manager, under "<model>/HFB"): the base scalars, MAXHFB, NHFB and the arrays
// NODEN, NODEM, HYDCHR, IDXLOC, CSATSAV, CONDSAV (MAXHFB each). Borrows by name: ICELLTYPE,
// CONDSAT (written: barriers applied and restored) of "<model>/NPF"; IHC, IA, JA, JAS,
// ISYM, HWVA of "<model>/CON"; TOP, BOT of "<model>/DIS"; and the model's IBOUND.
//
// Phases: hfb_cr, hfb_ar (after the node-property-flow package's), hfb_rp (each period that
// reads new input), hfb_fc (each outer iteration, after the node-property-flow terms), hfb_cq
// (after the node-property-flow flows), hfb_da. With the full-tensor formulation active, every
// barrier between active cells is handed to its barrier terms (xt3d_fhfb) in every outer
// iteration and to its flow correction (xt3d_flowjahfb) instead of the per-iteration path.
#include <memory>
#include <string_view>

#include "simulation/numerical_package.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

class GwfNpfType;
class Xt3dType;

class GwfHfbType : public NumericalPackageType {
 public:
  int* maxhfb = nullptr;   // MAXHFB: most barriers of one period
  int* nhfb = nullptr;     // NHFB: barriers of the current period
  Array1<int> noden;       // NODEN: first cell of each barrier
  Array1<int> nodem;       // NODEM: second cell
  Array1<int> idxloc;      // IDXLOC: position of NODEN -> NODEM in JA
  Array1<double> hydchr;   // HYDCHR: hydraulic characteristic, or a factor when <= 0
  Array1<double> csatsav;  // CSATSAV: CONDSAT before the barrier was applied
  Array1<double> condsav;  // CONDSAV: combined conductance of the last outer iteration
  Xt3dType* xt3d = nullptr;
  GwfNpfType* npf = nullptr;  // the model's node-property flow: the conductance a barrier replaces
  // Borrowed.
  Array1<int> ibound;
  Array1<int> icelltype;
  Array1<int> ihc;
  Array1<int> ia;
  Array1<int> ja;
  Array1<int> jas;
  Array1<int> isym;
  Array1<double> condsat;
  Array1<double> top;
  Array1<double> bot;
  Array1<double> hwva;

  // Registers the base scalars, then MAXHFB and NHFB (0).
  PackageScalars npkg_scalars() override;

  void hfb_ar(const Array1<int>& ibound_in, Xt3dType* xt3d_in, DisBaseType& dis_in, GwfNpfType* npf_in = nullptr);
  void npkg_ar(const ModelStep& s) override;
  void hfb_rp();
  void npkg_rp(const ModelStep& s) override;
  void hfb_fc(int kiter, int njasln, const Array1<double>& amat, const Array1<int>& idxglo, const Array1<double>& rhs,
              const Array1<double>& hnew);
  void npkg_fc(const ModelStep& s) override;
  void hfb_cq(const Array1<double>& hnew, const Array1<double>& flowja);
  void npkg_cq(const ModelStep& s) override;
  void hfb_da();
  void hfb_allocate_arrays();
  void hfb_read_options();
  void hfb_read_dimensions();
  void hfb_read_data();
  void hfb_check_data();
  // Restores CONDSAT of the barriers in force, the last one first, so that a connection named
  // by several barriers gets back its conductance from before the first.
  void hfb_condsat_reset();
  void hfb_condsat_modify();

 private:
  // The barrier's own conductance with the given tops (0 when the faces do not overlap).
  double barrier_conductance(int i, double topn, double topm) const;
  // The barrier corrects the matrix each iteration (and its flows afterwards).
  bool per_iteration(int n, int m) const;
  // The model's full-tensor formulation is in use.
  bool xt3d_active() const;
  // The barrier's conductance with the tops of convertible cells lowered to their heads.
  double wetted_conductance(int i, const Array1<double>& hnew) const;
  // What the full-tensor barrier terms get: a conductance, a per-area characteristic in the
  // Newton formulation, or a factor (<= 0).
  double xt3d_barrier_value(int i, const Array1<double>& hnew) const;
};

// C * B / (C + B), 0 when the sum is not positive.
double hfb_series_conductance(double c, double b);

// Creates the package ("HFB", file type "HFB") on the given input and listing units.
void hfb_cr(std::unique_ptr<GwfHfbType>& hfb, std::string_view name_model, int inunit, int iout);

}  // namespace qv
