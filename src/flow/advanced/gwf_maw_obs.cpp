// Observations of the multi-aquifer well package: types, identifiers resolved to wells or
// connections in the first stress period, and the values of every step.
#include "discretization/dis_base.hpp"
#include "flow/advanced/gwf_adv_shared.hpp"
#include "flow/advanced/gwf_maw.hpp"
#include "output/obs.hpp"
#include "utilities/input_output.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {

namespace {

// Ties observation names to the package's numbers in three stages. The type table is registered
// together with a callback that parses identifiers, the first stress period turns each identifier
// into indices stored on the observation, and bnd_bd_obs hands those indices to maw_obs_value one
// at a time. The type alone decides whether an index means a well or a connection, so every stage
// has to ask is_conn_type. A value that does not apply to a well or to the options in force is
// reported as 3.0e30.
constexpr AdvObsType kObsTypes[] = {{"head", false},       {"from-mvr", false},     {"maw", true},
                                    {"rate", true},        {"rate-to-mvr", true},   {"fw-rate", true},
                                    {"fw-to-mvr", true},   {"storage", true},       {"constant", true},
                                    {"conductance", true}, {"fw-conductance", true}};

// Expects upper-case text, unlike the table above: a lower-case "maw" would be handled as a well
// type and its index read as a well number.
bool is_conn_type(std::string_view t) {
  return t == "MAW" || t == "CONDUCTANCE";
}

}  // namespace

void MawType::bnd_df_obs() {
  adv_store_obs_types(*obs, kObsTypes, maw_process_obs_id);
}

void MawType::maw_process_obs_id(ObserveType& obsrv, DisBaseType*, int, int) {
  const FeatureId2 id2 = observe_read_feature_ids(obsrv, is_conn_type(trim(obsrv.type_id)));
  // A missing ID2 is an error here, where lakes take it for a blank name.
  if (id2.read && id2.value < 0 && (id2.value != -9 || is_blank(id2.name))) observe_store_missing_id2(obsrv, "icon");
}

void MawType::bnd_rp_obs() {
  // Resolution runs in period 1 only; later periods work with the indices stored then.
  if (npkg_kper() != 1 || !obs) return;
  // Errors still pending are the package file's; those found resolving the observations are the
  // observation file's, which holds their lines.
  if (sim_count_errors() > 0) sim_store_error_unit(*inunit);
  const int nw = *nmawwells;
  auto well_range = [nw](const std::string& type, int value) {
    return type + " multi-aquifer well must be greater than 0  and less than or equal to " + itoa(nw) +
           " (specified value is " + itoa(value) + ").";
  };
  for (int i = 1; i <= obs->npakobs; ++i) {
    ObserveType* o = obs->obs_get_item(i);
    const std::string type = trim(o->type_id);
    const bool conn = is_conn_type(type);
    // A node_number of -9 marks an identifier given as a boundname; a blank name is passed over
    // without an error.
    if (o->node_number == -9) {
      if (is_blank(o->feature_name)) continue;
      const std::string want = rtrim(o->feature_name);
      bool found = false;
      for (int j = 1; j <= nw; ++j) {
        if (conn) {
          // Well j owns the connections iaconn(j) to iaconn(j + 1) - 1. With 3 and 2 connections
          // iaconn is 1, 4, 6, so well 2 owns 4 and 5. Each connection with the wanted name is
          // added, so one observation can cover several.
          for (int k = iaconn(j); k < iaconn(j + 1); ++k) {
            if (*inamedbound != 0 && rtrim(boundname(k)) == want) {
              o->observe_add_index(k);
              found = true;
            }
          }
        } else if (rtrim(cmawname[static_cast<std::size_t>(j - 1)]) == want) {
          o->observe_add_index(j);
          found = true;
        }
      }
      if (!found) {
        sim_store_error("Boundary \"" + want + "\" for observation \"" + trim(o->name) + "\" is invalid in package \"" +
                        trim(packName) + "\"");
      }
    } else if (o->index_count > 0) {
      sim_store_error("Programming error in maw_rp_obs");
    } else if (conn) {
      const int w = o->node_number;
      const int c = o->node_number2;
      // A well outside the package has no connections to look up.
      if (w < 1 || w > nw) {
        sim_store_error(well_range(type, w));
        continue;
      }
      if (c < 1 || c > ngwfnodes(w)) {
        sim_store_error(type + " multi-aquifer well connection number must be greater than 0 and less than " +
                        itoa(ngwfnodes(w)) + " (specified value is " + itoa(c) + ").");
        continue;
      }
      // Turns the well's own connection number into the package-wide index: with iaconn(2) = 4,
      // connection 2 of well 2 becomes 5. Both range checks above must pass first.
      o->observe_add_index(c + iaconn(w) - 1);
    } else {
      // Stored before its range is known; adv_check_obs_indices below is given the well count and
      // the message for it.
      o->observe_add_index(o->node_number);
    }
    // A head belongs to one well, so a name shared by two wells is refused here, while a rate may
    // cover both.
    if (type == "HEAD" && o->index_count > 1) {
      sim_store_error(type + " for observation " + trim(o->name) +
                      " must be assigned to a multi-aquifer well with a unique boundname.");
    }
    if (!conn) adv_check_obs_indices(*o, nw, [&](int j) { return well_range(type, j); });
  }
  if (sim_count_errors() > 0) obs->stop_with_unit_error();
}

double MawType::maw_obs_value(const std::string& type, int jj) {
  const bool conn = is_conn_type(type);
  // For connection types jj is a connection index and imap gives its well; n then serves the
  // status and per-well arrays, while jj stays the index for qleak and simcond.
  const int n = conn ? imap(jj) : jj;
  if (n < 1 || n > *nmawwells || well_ibound(n) == 0) return 3.0e30;
  const bool mover = *imover == 1;
  const bool fw = *iflowingwells > 0;
  auto qtomvr = [&] { return mover ? mover_buffers->pakmvr_get_qtomvr(n) : 0.0; };
  // Gives one outflow its share of the water handed to the mover, as a negative number. With part
  // -30, qout -40 and 20 to the mover, the share is 0.75 and the result -15. Requiring both flows
  // to be negative also rules out a division by zero.
  auto to_mvr = [&](double part) {
    const double f = part < 0.0 && qout(n) < 0.0 ? part / qout(n) : 0.0;
    const double a = qtomvr() * f;
    return a > 0.0 ? -a : a;
  };
  if (type == "HEAD") return head(n);
  if (type == "FROM-MVR") return mover ? mover_buffers->pakmvr_get_qfrommvr(n) : 3.0e30;
  if (type == "MAW") return qleak(jj);
  if (type == "RATE") {
    double v = ratesim(n);
    // Leaves the pumping that was not passed to the mover: -30 + 0.75 * 20 = -15 for the numbers
    // above.
    if (v < 0.0 && qout(n) < 0.0 && mover) v += (ratesim(n) / qout(n)) * qtomvr();
    return v;
  }
  if (type == "RATE-TO-MVR") return mover ? to_mvr(ratesim(n)) : 3.0e30;
  // Negative while the head is above the flowing elevation. fwcondsim is the conductance stored by
  // the matrix fill, already scaled by its ramp.
  const double q = (fwelev(n) - head(n)) * fwcondsim(n);
  if (type == "FW-RATE") {
    if (!fw) return 3.0e30;
    return q < 0.0 && qout(n) < 0.0 && mover ? q + (q / qout(n)) * qtomvr() : q;
  }
  if (type == "FW-TO-MVR") return fw && mover ? to_mvr(q) : 3.0e30;
  if (type == "STORAGE") return *imawissopt != 1 ? qsto(n) : 3.0e30;
  if (type == "CONSTANT") return qconst(n);
  if (type == "CONDUCTANCE") return simcond(jj);
  if (type == "FW-CONDUCTANCE") return fwcondsim(n);
  sim_store_error("Unrecognized observation type: " + type);
  return 3.0e30;
}

void MawType::bnd_bd_obs() {
  if (obs && obs->npakobs > 0) {
    adv_store_obs_values(
        *obs, [this](const ObserveType&, const std::string& type, int jj) { return maw_obs_value(type, jj); }, false);
    if (sim_count_errors() > 0) sim_store_error_unit(*inunit);
  }
  if (*ioutredflowcsv > 0) maw_write_redflow_csv();
}

}  // namespace qv
