#pragma once
// Fixture of the transport-model tests: whole simulations written into a temporary folder and
// run in-process, either through run_main or through the run driver's stretches with a hook
// after the allocate-and-read phase (to give a transport model without a flow model a flow
// field of the test's choice) and the state of the first transport model kept before the final
// phase.
#include <functional>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
class GwtModelType;
}

namespace qv::gwt_test {

// A row of ncol cells (one layer, one row) of width delr, depth delc, from bot to top.
struct Row {
  int ncol = 1;
  double delr = 1.0;
  double delc = 1.0;
  double top = 1.0;
  double bot = 0.0;
};

std::string dis_file(const Row& row);
// A TDIS6 file of periods given as "PERLEN NSTP TSMULT" lines.
std::string tdis_file(const std::vector<std::string>& periods);
// An IMS6 file with tight closure; BICGSTAB unless cg is asked for.
std::string ims_file(bool cg = false);
// A GRIDDATA array with a CONSTANT or an INTERNAL control record.
std::string grid_array(const std::string& name, const std::vector<double>& values);

// What a run kept of the first transport model, just before the final phase.
struct TransportState {
  std::vector<double> conc;       // concentrations by reduced cell
  std::vector<double> flowja;     // the model's FLOWJA
  std::vector<std::string> rows;  // budget row names (trimmed)
  std::vector<double> cum_in, cum_out, rate_in, rate_out;
  std::vector<int> ibound;
  int iasym = 0;
  // Cumulative in minus out of the row of that name (0 when absent).
  double cumulative(const std::string& row) const;
  double rate(const std::string& row) const;
};

class TransportCase : public test::ModelCase {
 protected:
  // The transport model "tran" alone (no flow model), its files named tran.*: the name file
  // lists DIS6, IC6, MST6 and the further PACKAGES lines given.
  void write_transport_alone(const Row& row, const std::string& strt, const std::string& mst,
                             const std::string& more_packages, const std::vector<std::string>& periods);
  // A flow model "flow" (flow.*) and the transport model "tran" (tran.*) on the same row,
  // joined by a GWF6-GWT6 exchange, in one solution group (flow solved first).
  void write_coupled(const Row& row, const std::string& flow_more_packages, const std::string& tran_strt,
                     const std::string& mst, const std::string& tran_more_packages,
                     const std::vector<std::string>& periods);
  // The name file of the transport model and of the simulation, as written.
  void write_tran_nam(const std::string& options, const std::string& packages);

  // A run through the stretches: hook after allocate-and-read, step after every time step.
  test::RunResult run_stepwise(const std::function<void(GwtModelType&)>& hook = {},
                               const std::function<void(GwtModelType&)>& step = {});
  TransportState state;             // filled by run_stepwise
  std::vector<std::string> errors;  // the errors the run stored (run_stepwise)
  // True when a stored error equals the text.
  bool stored(const std::string& text) const;
};

// The first transport model of the simulation's model list.
GwtModelType* first_transport_model();

}  // namespace qv::gwt_test
