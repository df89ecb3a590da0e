// The lake package's observations.
#include <algorithm>
#include <cmath>

#include "discretization/dis_base.hpp"
#include "flow/advanced/gwf_adv_shared.hpp"
#include "flow/advanced/gwf_lak.hpp"
#include "output/obs.hpp"
#include "utilities/binary_records.hpp"
#include "utilities/input_output.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {

namespace {

// Stage is the one row with false, and bnd_rp_obs likewise refuses it more than one index. A new
// type needs a row here and a branch in lak_obs_value, plus an entry in is_conn_type or
// is_outlet_type if its index is not a lake.
constexpr AdvObsType kObsTypes[] = {
    {"stage", false},      {"ext-inflow", true},   {"outlet-inflow", true}, {"inflow", true},      {"from-mvr", true},
    {"rainfall", true},    {"runoff", true},       {"lak", true},           {"evaporation", true}, {"withdrawal", true},
    {"ext-outflow", true}, {"to-mvr", true},       {"storage", true},       {"constant", true},    {"outlet", true},
    {"volume", true},      {"surface-area", true}, {"wetted-area", true},   {"conductance", true}};

// The index of an observation is a connection for these types, an outlet for those of
// is_outlet_type and a lake for the rest. The two lists must stay disjoint, because the code below
// tests them in different orders.
bool is_conn_type(std::string_view t) {
  return t == "LAK" || t == "CONDUCTANCE" || t == "WETTED-AREA";
}
bool is_outlet_type(std::string_view t) {
  return t == "EXT-OUTFLOW" || t == "TO-MVR" || t == "OUTLET";
}

}  // namespace

void LakType::bnd_df_obs() {
  adv_store_obs_types(*obs, kObsTypes, lak_process_obs_id);
}

void LakType::lak_process_obs_id(ObserveType& obsrv, DisBaseType*, int, int) {
  const FeatureId2 id2 = observe_read_feature_ids(obsrv, is_conn_type(trim(obsrv.type_id)));
  // A negative second id other than -9 counts as missing. Zero passes here and is refused in
  // bnd_rp_obs, where a connection number starts at 1.
  if (id2.read && id2.value < 0 && id2.value != -9) observe_store_missing_id2(obsrv, "iconn");
}

void LakType::bnd_rp_obs() {
  // Names and numbers are turned into indices once, in the first stress period; later periods
  // return here.
  if (npkg_kper() != 1 || !obs) return;
  // Errors still pending are the package file's; those found resolving the observations are the
  // observation file's, which holds their lines.
  if (sim_count_errors() > 0) sim_store_error_unit(*inunit);
  for (int i = 1; i <= obs->npakobs; ++i) {
    ObserveType* o = obs->obs_get_item(i);
    const std::string type = trim(o->type_id);
    // A name stands for every item that carries it, so one observation may collect several
    // indices.
    if (o->node_number == -9 && !is_blank(o->feature_name)) {
      const std::string want = rtrim(o->feature_name);
      bool found = false;
      if (is_conn_type(type)) {
        for (int j = 1; j <= *maxbound; ++j) {
          // Without bound names nothing can match, and the observation ends in the error for an
          // invalid boundary.
          if (*inamedbound != 0 && rtrim(boundname(j)) == want) {
            o->observe_add_index(j);
            found = true;
          }
        }
      } else if (is_outlet_type(type)) {
        for (int k = 1; k <= *noutlets; ++k) {
          // An outlet has no name of its own here: it is found by the name of the lake it drains.
          const int n = lakein(k);
          if (n >= 1 && rtrim(lakeboundname[static_cast<std::size_t>(n - 1)]) == want) {
            o->observe_add_index(k);
            found = true;
          }
        }
      } else {
        for (int n = 1; n <= *nlakes; ++n) {
          if (rtrim(lakeboundname[static_cast<std::size_t>(n - 1)]) == want) {
            o->observe_add_index(n);
            found = true;
          }
        }
      }
      if (!found) {
        sim_store_error("Boundary \"" + trim(o->feature_name) + "\" for observation \"" + trim(o->name) +
                        "\" is invalid in package \"" + trim(packName) + "\"");
      }
    } else if (o->index_count > 0) {
      sim_store_error("Programming error in lak_rp_obs");
    } else if (is_conn_type(type)) {
      // The lake is checked before its connections are looked up, the connection against the
      // lake's own count.
      const int n = o->node_number;
      const int c = o->node_number2;
      if (n < 1 || n > *nlakes) {
        sim_store_error(type + "  lake must be > 0 and <= " + itoa(*nlakes) + " (specified value is  " + itoa(n) + ")");
        // Going on would read nlakeconn outside its range.
        continue;
      }
      if (c < 1 || c > nlakeconn(n)) {
        sim_store_error(type + " lake connection number must be > 0 and <= " + itoa(nlakeconn(n)) +
                        " (specified value is  " + itoa(c) + ")");
        continue;
      }
      // Turns the lake's own connection count into the package-wide index: if a lake's connections
      // start at 5, its connection 3 becomes 5 + 3 - 1 = 7.
      o->observe_add_index(idxlakeconn(n) + c - 1);
    } else {
      o->observe_add_index(o->node_number);
    }
    if (type == "STAGE" && o->index_count > 1) {
      sim_store_error(type + " for observation " + trim(o->name) +
                      "  must be assigned to a lake with a unique boundname.");
    }
    // The upper limit follows the kind of index, as lak_obs_value will use it: lakes, outlets or
    // connections. An index given directly as a number is checked against it only here.
    int limit = *nlakes;
    const char* range = " lake must be > 0 and <=";
    if (is_outlet_type(type)) {
      limit = *noutlets;
      range = " outlet must be > 0 and <=";
    } else if (is_conn_type(type)) {
      limit = *maxbound;
      range = "lake connection number must be > 0 and <=";
    }
    adv_check_obs_indices(*o, limit, [&](int j) {
      return type + " " + range + " " + itoa(limit) + " (specified value is  " + itoa(j) + ")";
    });
  }
  // The test stands after the loop, so one run gathers the errors of all observations.
  if (sim_count_errors() > 0) obs->stop_with_unit_error();
}

void LakType::bnd_bd_obs() {
  if (!obs || obs->npakobs == 0) return;
  adv_store_obs_values(
      *obs, [this](const ObserveType&, const std::string& type, int jj) { return lak_obs_value(type, jj); }, true);
  if (sim_count_errors() > 0) sim_store_error_unit(*inunit);
}

double LakType::lak_obs_value(const std::string& type, int jj) {
  // This value is returned unchanged when no branch sets one: for an inactive lake, for a mover
  // type without a mover, or for EXT-OUTFLOW on an outlet that leads to a lake.
  double v = 3.0e30;
  // The lake of the index: a lake, an outlet's draining lake or a connection's lake.
  const int n = is_outlet_type(type) ? lakein(jj) : is_conn_type(type) ? imap(jj) : jj;
  // A constant-stage lake has a negative iboundpak and counts as active.
  const bool active = iboundpak(n) != 0;
  const bool mover = *imover == 1;
  auto head_of = [&](int j) { return xnew(cellid(j)); };
  if (type == "STAGE") {
    if (active) v = xnewpak(n);
  } else if (type == "EXT-INFLOW") {
    if (active) v = lak_calc_inflow(n);
  } else if (type == "OUTLET-INFLOW") {
    // Outlet rates are negative for their own lake, so the sum changes their sign and takes off
    // the mover's share: a rate of -10 with 4 sent to the mover brings 6.
    if (active) v = lak_calc_outlet_inflow(n);
  } else if (type == "INFLOW") {
    if (active) v = lak_calc_inflow(n) + lak_calc_outlet_inflow(n);
  } else if (type == "FROM-MVR") {
    if (active && mover) v = mover_buffers->pakmvr_get_qfrommvr(n);
  } else if (type == "RAINFALL") {
    if (active) v = precip(n);
  } else if (type == "RUNOFF") {
    if (active) v = runoff(n);
  } else if (type == "LAK") {
    // When the exchange was cut to the water available, lak_solve stores it whole in rhs and sets
    // hcof to 0, so it must be read from there. Otherwise it follows from the stage and head: hcof
    // -2, stage 5 and head 3 give 4.
    if (active) v = hcof(jj) != 0.0 ? -(xnewpak(n) - head_of(jj)) * hcof(jj) : -rhs(jj);
  } else if (type == "EVAPORATION") {
    if (active) v = evap(n);
  } else if (type == "WITHDRAWAL") {
    if (active) v = withr(n);
  } else if (type == "EXT-OUTFLOW") {
    if (active && lakeout(jj) == 0) {
      v = simoutrate(jj);
      // The mover's share is no longer external outflow: -10 with 4 sent to the mover leaves -6.
      if (v < 0.0 && mover) v += mover_buffers->pakmvr_get_qtomvr(jj);
    }
  } else if (type == "TO-MVR") {
    // The sign is forced, so water given to the mover is reported as a loss.
    if (active && mover) v = -std::abs(mover_buffers->pakmvr_get_qtomvr(jj));
  } else if (type == "STORAGE") {
    if (active) v = qsto(n);
  } else if (type == "CONSTANT") {
    if (active) v = chterm(n);
  } else if (type == "OUTLET") {
    if (active) v = simoutrate(jj);
  } else if (type == "VOLUME") {
    if (active) v = lak_calc_volume(n, xnewpak(n));
  } else if (type == "SURFACE-AREA") {
    if (active) v = lak_calc_surface_area(n, xnewpak(n));
  } else if (type == "WETTED-AREA") {
    if (active) v = lak_calc_conn_wetted_area(n, jj, xnewpak(n), head_of(jj));
  } else if (type == "CONDUCTANCE") {
    if (active) v = lak_calc_conn_conductance(n, jj, xnewpak(n), head_of(jj));
  } else {
    sim_store_error("Unrecognized observation type: " + type);
  }
  return v;
}

}  // namespace qv
