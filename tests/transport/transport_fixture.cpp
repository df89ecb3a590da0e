/*
 * Writes the input files of small one-row simulations and runs them in this process, one time step
 * at a time. A test first calls write_transport_alone or write_coupled, adds the package files it
 * named itself, and then calls run_stepwise. That call fills state with the final concentrations
 * and budget rows, and errors with the stored messages, for the test to inspect. The simulation
 * keeps its data in global state, so it is reset on both sides of a run.
 */
#include "transport/transport_fixture.hpp"

#include "discretization/dis_base.hpp"
#include "run/command_line.hpp"
#include "run/run_driver.hpp"
#include "simulation/lists.hpp"
#include "simulation/tdis.hpp"
#include "transport/gwt.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/strings.hpp"
#include "utilities/version.hpp"

namespace qv::gwt_test {

namespace {

// std::to_string would keep six decimals, and a value such as 1e-8 would reach the input as
// 0.000000.
std::string num(double v) {
  return fmt_g0(v);
}

}  // namespace

// Equal values become one CONSTANT line, others an INTERNAL array on a single line, which suits a
// grid of one row: {4} or {4, 4} is constant, {4, 0} is not. There must be at least one value,
// since the first is read without a check.
std::string grid_array(const std::string& name, const std::vector<double>& values) {
  bool same = true;
  for (double v : values) same = same && v == values.front();
  std::string s = "  " + name + "\n";
  if (same) return s + "    CONSTANT " + num(values.front()) + "\n";
  s += "    INTERNAL\n     ";
  for (double v : values) s += " " + num(v);
  return s + "\n";
}

std::string dis_file(const Row& row) {
  return "BEGIN DIMENSIONS\n  NLAY 1\n  NROW 1\n  NCOL " + std::to_string(row.ncol) +
         "\nEND DIMENSIONS\nBEGIN GRIDDATA\n  DELR\n    CONSTANT " + num(row.delr) + "\n  DELC\n    CONSTANT " +
         num(row.delc) + "\n  TOP\n    CONSTANT " + num(row.top) + "\n  BOTM\n    CONSTANT " + num(row.bot) +
         "\nEND GRIDDATA\n";
}

// NPER is taken from the number of lines, so the two cannot disagree.
std::string tdis_file(const std::vector<std::string>& periods) {
  std::string s = "BEGIN DIMENSIONS\n  NPER " + std::to_string(periods.size()) + "\nEND DIMENSIONS\n";
  s += "BEGIN PERIODDATA\n";
  for (const auto& p : periods) s += "  " + p + "\n";
  return s + "END PERIODDATA\n";
}

// The closure limits are tight so that solver error stays below the tolerances the tests compare
// with. CG needs a symmetric matrix, which suits the flow model; advection makes the transport
// matrix asymmetric, hence BICGSTAB.
std::string ims_file(bool cg) {
  return std::string("BEGIN NONLINEAR\n  OUTER_DVCLOSE 1.0e-11\n  OUTER_MAXIMUM 100\nEND NONLINEAR\n") +
         "BEGIN LINEAR\n  INNER_MAXIMUM 500\n  INNER_DVCLOSE 1.0e-12\n  INNER_RCLOSE 1.0e-9\n"
         "  LINEAR_ACCELERATION " +
         (cg ? "CG" : "BICGSTAB") + "\nEND LINEAR\n";
}

// May be called again after one of the writers below to replace the name file, for example to add
// OC6. The three required packages are put in each time.
void TransportCase::write_tran_nam(const std::string& options, const std::string& packages) {
  std::string nam;
  if (!options.empty()) nam += "BEGIN OPTIONS\n" + options + "END OPTIONS\n";
  nam += "BEGIN PACKAGES\n  DIS6 tran.dis\n  IC6 tran.ic\n  MST6 tran.mst\n" + packages + "END PACKAGES\n";
  dir.write("tran.nam", nam);
}

void TransportCase::write_transport_alone(const Row& row, const std::string& strt, const std::string& mst,
                                          const std::string& more_packages, const std::vector<std::string>& periods) {
  dir.write("qvsim.nam",
            "BEGIN TIMING\n  TDIS6 sim.tdis\nEND TIMING\nBEGIN MODELS\n  GWT6 tran.nam tran\nEND MODELS\n"
            "BEGIN EXCHANGES\nEND EXCHANGES\nBEGIN SOLUTIONGROUP 1\n  IMS6 tran.ims tran\nEND SOLUTIONGROUP\n");
  dir.write("sim.tdis", tdis_file(periods));
  dir.write("tran.ims", ims_file());
  dir.write("tran.dis", dis_file(row));
  dir.write("tran.ic", "BEGIN GRIDDATA\n" + strt + "END GRIDDATA\n");
  dir.write("tran.mst", mst);
  write_tran_nam("", more_packages);
}

// The caller still has to write flow.ic, flow.npf and the files of the additional packages. Both
// models get their grid from the same row, so their cells match one to one.
void TransportCase::write_coupled(const Row& row, const std::string& flow_more_packages, const std::string& tran_strt,
                                  const std::string& mst, const std::string& tran_more_packages,
                                  const std::vector<std::string>& periods) {
  // The flow solution stands before the transport solution in the group, so that transport finds
  // the flows of the same step.
  dir.write("qvsim.nam",
            "BEGIN TIMING\n  TDIS6 sim.tdis\nEND TIMING\nBEGIN MODELS\n  GWF6 flow.nam flow\n  GWT6 tran.nam tran\n"
            "END MODELS\nBEGIN EXCHANGES\n  GWF6-GWT6 unused.exg flow tran\nEND EXCHANGES\n"
            "BEGIN SOLUTIONGROUP 1\n  IMS6 flow.ims flow\n  IMS6 tran.ims tran\nEND SOLUTIONGROUP\n");
  dir.write("sim.tdis", tdis_file(periods));
  dir.write("flow.ims", ims_file(true));
  dir.write("tran.ims", ims_file());
  dir.write("flow.dis", dis_file(row));
  dir.write("tran.dis", dis_file(row));
  dir.write("flow.nam", "BEGIN PACKAGES\n  DIS6 flow.dis\n  IC6 flow.ic\n  NPF6 flow.npf\n" + flow_more_packages +
                            "END PACKAGES\n");
  dir.write("tran.ic", "BEGIN GRIDDATA\n" + tran_strt + "END GRIDDATA\n");
  dir.write("tran.mst", mst);
  write_tran_nam("", tran_more_packages);
}

// The cast gives null for a flow model, which is then passed over. Without a transport model the
// result is null.
GwtModelType* first_transport_model() {
  for (int i = 1; i <= model_list().list_count(); ++i)
    if (auto* m = dynamic_cast<GwtModelType*>(model_list().list_get_item(i))) return m;
  return nullptr;
}

bool TransportCase::stored(const std::string& text) const {
  for (const auto& e : errors)
    if (e == text) return true;
  return false;
}

// A name that matches no row gives 0, the same as a row whose inflow and outflow cancel.
double TransportState::cumulative(const std::string& row) const {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == row) return cum_in[i] - cum_out[i];
  return 0.0;
}

// Net rate of the last step: a row with 0 in and 4 out gives -4.
double TransportState::rate(const std::string& row) const {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == row) return rate_in[i] - rate_out[i];
  return 0.0;
}

test::RunResult TransportCase::run_stepwise(const std::function<void(GwtModelType&)>& hook,
                                            const std::function<void(GwtModelType&)>& step) {
  test::RunResult r;
  // Results of an earlier run in the same test must not survive if this one stops early.
  state = TransportState{};
  errors.clear();
  {
    test::ScreenCapture screen;
    run_state_reset();
    set_command_line_text("qvsim");
    const char* const argv[] = {"qvsim"};
    try {
      cli_read_arguments(1, argv);
      run_initialize();
      GwtModelType* m = first_transport_model();
      // Runs after initialization and before the first step, so a test can still look at or change
      // the model.
      if (m && hook) hook(*m);
      const auto& t = tdis();
      while (*t.TOTALSIMTIME > *t.TOTIM) {
        const bool go_on = run_do_timestep();
        // Called before the loop may end, so the last step is seen as well.
        if (m && step) step(*m);
        if (!go_on) break;
      }
      // The results are copied out before run_finalize, after which the model is not touched
      // again.
      if (m) {
        for (int n = 1; n <= *m->dis->nodes; ++n) {
          state.conc.push_back(m->x(n));
          state.ibound.push_back(m->ibound(n));
        }
        state.flowja.assign(m->flowja.begin(), m->flowja.end());
        // Budget entries count from 1 and next_entry is the first free one, while the vector of
        // names counts from 0.
        for (int i = 1; i < m->budget.next_entry; ++i) {
          state.rows.push_back(trim(m->budget.entry_names[static_cast<std::size_t>(i - 1)]));
          state.cum_in.push_back(m->budget.cumulative_in(i));
          state.cum_out.push_back(m->budget.cumulative_out(i));
          state.rate_in.push_back(m->budget.rate_in(i));
          state.rate_out.push_back(m->budget.rate_out(i));
        }
        state.iasym = m->nummodel_get_iasym();
      }
      run_finalize();
      r.status = 0;
    } catch (const StopRun& stop) {
      // A stop during a step skips the copying above, so state stays empty and the test has the
      // status and messages to go by.
      r.status = stop.process_status();
    }
    const MessageType& store = sim_messages().sim_errors;
    // Must come before the final reset, and is done for finished and stopped runs alike.
    for (int k = 1; k <= store.msg_count(); ++k) errors.push_back(store.text(k));
    r.screen = screen.str();
  }
  r.listing = dir.read("qvsim.lst");
  run_state_reset();
  return r;
}

}  // namespace qv::gwt_test
