// Observations of the stream package: 13 types of one reach or of the reaches sharing a
// boundary name, resolved in the first stress period and valued after every time step.
#include <cmath>

#include "flow/advanced/gwf_adv_shared.hpp"
#include "flow/advanced/gwf_sfr.hpp"
#include "utilities/constants.hpp"
#include "utilities/input_output.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {

// A leading integer is kept as the reach number. A value of -9 marks a boundary name, which is
// upper-cased and padded to LENBOUNDNAME. Nothing is range-checked here; bnd_rp_obs does that once
// the number of reaches can be used.
void sfr_process_obs_id(ObserveType& obsrv, DisBaseType*, int, int) {
  std::string line = fixed_len(obsrv.id_text, 300);
  int pos = 1, wstart = 0, wend = 0, nn1 = 0;
  std::string name;
  io_read_int_or_name(line, pos, wstart, wend, nn1, name);
  if (nn1 == -9) obsrv.feature_name = fixed_len(upper(name), LENBOUNDNAME);
  obsrv.node_number = nn1;
}

// A type listed here also needs its own branch in sfr_obs_value, which reports any type it does
// not match as an error.
void SfrType::bnd_df_obs() {
  constexpr AdvObsType types[] = {
      {"stage", false},      {"inflow", true},        {"ext-inflow", true},     {"rainfall", true}, {"runoff", true},
      {"evaporation", true}, {"outflow", true},       {"ext-outflow", true},    {"to-mvr", true},   {"from-mvr", true},
      {"sfr", true},         {"upstream-flow", true}, {"downstream-flow", true}};
  adv_store_obs_types(*obs, types, sfr_process_obs_id);
}

void SfrType::bnd_rp_obs() {
  // Resolving once is enough, since the indices are kept for the whole run. A second pass would
  // find index_count above zero for numbered reaches and raise the programming error below.
  if (npkg_kper() != 1 || !obs) return;
  // Errors still pending are the package file's; those found resolving the observations are the
  // observation file's, which holds their lines.
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  const int nr = *maxbound;
  auto range_message = [nr](const ObserveType& o, int value) {
    return trim(o.type_id) + " reach must be greater than 0 and less than or equal to " + itoa(nr) +
           " (specified value is " + itoa(value) + ")";
  };
  for (int i = 1; i <= obs->npakobs; ++i) {
    ObserveType* o = obs->obs_get_item(i);
    if (o->node_number == -9) {
      if (!is_blank(o->feature_name)) {
        const std::string want = fixed_len(o->feature_name, LENBOUNDNAME);
        bool found = false;
        if (*inamedbound != 0) {
          // The search does not stop at the first match: with reaches 3, 4 and 7 sharing a name,
          // all three indices are added. When the package has no boundary names the loop is
          // skipped and the name is reported as invalid.
          for (int j = 1; j <= nr; ++j) {
            if (fixed_len(boundname(j), LENBOUNDNAME) == want) {
              o->observe_add_index(j);
              found = true;
            }
          }
        }
        if (!found) {
          sim_store_error("Boundary \"" + trim(o->feature_name) + "\" for observation \"" + trim(o->name) +
                          "\" is invalid in package \"" + trim(packName) + "\"");
        }
      } else {
        sim_store_error("Boundary name not provided for observation \"" + trim(o->name) + "\" in package \"" +
                        trim(packName) + "\"");
      }
    } else if (o->node_number < 1 || o->node_number > nr) {
      sim_store_error(range_message(*o, o->node_number));
    } else if (o->index_count > 0) {
      sim_store_error("Programming error in sfr_rp_obs");
    } else {
      o->observe_add_index(o->node_number);
    }
    // Stage is a level rather than a flow, so a name shared by several reaches is refused for it,
    // while the flow types accept such a group.
    if (trim(o->type_id) == "STAGE" && o->node_number == -9 && o->index_count > 1) {
      sim_store_error(trim(o->type_id) + " for observation " + trim(o->name) +
                      "  must be assigned to a reach with a unique boundname.");
    }
    adv_check_obs_indices(*o, nr, [&](int j) { return range_message(*o, j); });
  }
  // Waiting until the loop ends lets one run list the errors of all observations.
  if (sim_count_errors() > 0) obs->stop_with_unit_error();
}

void SfrType::bnd_bd_obs() {
  if (!obs || obs->npakobs == 0) return;
  adv_store_obs_values(
      *obs, [this](const ObserveType&, const std::string& type, int n) { return sfr_obs_value(type, n); }, false);
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

// Reads the value of one reach for one type. To-mover and downstream flows are made negative here,
// while OUTFLOW and EXT-OUTFLOW already carry a negative sign from bnd_cq.
double SfrType::sfr_obs_value(const std::string& type, int n) {
  // Both tests are needed before mover_buffers is dereferenced. Without a mover, TO-MVR and
  // FROM-MVR give DNODATA, but UPSTREAM-FLOW just adds zero.
  const bool mover = *imover == 1 && mover_buffers;
  double v = 0.0;
  if (type == "STAGE") {
    v = stage(n);
  } else if (type == "TO-MVR") {
    v = mover ? -std::abs(mover_buffers->pakmvr_get_qtomvr(n)) : DNODATA;
  } else if (type == "FROM-MVR") {
    v = mover ? mover_buffers->pakmvr_get_qfrommvr(n) : DNODATA;
  } else if (type == "EXT-INFLOW") {
    v = inflow(n);
  } else if (type == "INFLOW") {
    v = usflow(n);
  } else if (type == "OUTFLOW") {
    v = qoutflow(n);
  } else if (type == "EXT-OUTFLOW") {
    v = qextoutflow(n);
  } else if (type == "RAINFALL") {
    v = rain(n);
  } else if (type == "RUNOFF") {
    v = simrunoff(n);
  } else if (type == "EVAPORATION") {
    v = simevap(n);
  } else if (type == "SFR") {
    v = gwflow(n);
  } else if (type == "UPSTREAM-FLOW") {
    // With 5.0 arriving from upstream reaches and 1.5 from the mover, the value is 6.5.
    v = usflow(n) + (mover ? mover_buffers->pakmvr_get_qfrommvr(n) : 0.0);
  } else if (type == "DOWNSTREAM-FLOW") {
    v = -std::abs(dsflow(n));
  } else {
    // The value stays 0.0 and the error is only stored; bnd_bd_obs acts on the count after all
    // values are set.
    sim_store_error(fixed_len("Unrecognized observation type: " + type, 100));
  }
  return v;
}

}  // namespace qv
