// UZF observations.
#include <algorithm>
#include <cmath>
#include <span>

#include "discretization/connections.hpp"
#include "discretization/dis_base.hpp"
#include "flow/advanced/gwf_adv_convergence.hpp"
#include "flow/advanced/gwf_adv_shared.hpp"
#include "flow/advanced/gwf_uzf.hpp"
#include "output/budget.hpp"
#include "simulation/sim_control.hpp"
#include "timeseries/time_series_manager.hpp"
#include "utilities/binary_records.hpp"
#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/input_output.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// The observation types in their registration order; all but the last are cumulative.
constexpr AdvObsType kObsTypes[] = {{"uzf-gwrch", true}, {"uzf-gwd", true},          {"uzf-gwd-to-mvr", true},
                                    {"uzf-gwet", true},  {"infiltration", true},     {"from-mvr", true},
                                    {"rej-inf", true},   {"rej-inf-to-mvr", true},   {"uzet", true},
                                    {"storage", true},   {"net-infiltration", true}, {"water-content", false}};

}  // namespace

void UzfType::bnd_df_obs() {
  adv_store_obs_types(*obs, kObsTypes, [this](ObserveType& o, DisBaseType* grid, int inunitobs, int iout_obs) {
    uzf_process_obs_id(o, grid, inunitobs, iout_obs);
  });
}

void UzfType::uzf_process_obs_id(ObserveType& obsrv, DisBaseType*, int inunitobs, int iout_obs) {
  // The ID words are read as every word and number of an input file is: a UZF cell number is an
  // integer word of at most 10 characters, anything else a boundary name; a depth is a number
  // (no hexadecimal, inf or nan), whose conversion error names the observation file.
  std::string strng = obsrv.id_text.substr(0, 200) + " ";
  const int len = static_cast<int>(strng.size());
  int icol = 1, istart = 0, istop = 0, ival = 0;
  double rval = 0.0;
  io_read_word(strng, icol, istart, istop, WORD_UPPER, ival, rval, 0, 0);
  const bool none = istart == istop && istop == len;
  const std::string first = none ? std::string() : strng.substr(istart - 1, istop - istart + 1);
  int n = 0;
  if (!first.empty() && first.size() <= 10 && io_convert_integer(first, n)) {
    obsrv.node_number = n;
  } else {
    obsrv.feature_name = first.substr(0, LENBOUNDNAME);
    obsrv.node_number = -9;
  }
  if (obsrv.type_id == "WATER-CONTENT") {
    int at = icol;
    io_read_word(strng, at, istart, istop, WORD_TEXT, ival, rval, 0, 0);
    if (istart == istop && istop == len) {
      sim_store_error("Error reading a depth for observation " + trim(obsrv.name) + ": ''.");
      sim_store_error_unit(inunitobs);
    }
    io_read_word(strng, icol, istart, istop, WORD_REAL, ival, rval, iout_obs, inunitobs);
    obs_depth_[&obsrv] = rval;
  }
}

void UzfType::bnd_rp_obs() {
  if (npkg_kper() != 1 || !obs) return;
  // Errors still pending are the package file's; those found resolving the observations are the
  // observation file's, which holds their lines.
  if (sim_count_errors() > 0) sim_store_error_unit(*inunit);
  for (int i = 1; i <= obs->npakobs; ++i) {
    ObserveType* o = obs->obs_get_item(i);
    if (o->node_number == -9) {
      const std::string want = rtrim(o->feature_name);
      if (*inamedbound != 0) {
        for (int j = 1; j <= *nodes; ++j) {
          if (rtrim(boundname(j)) == want) {
            o->step_value = 0.0;
            o->observe_add_index(j);
          }
        }
      }
      // A name that matches no cell (a misspelt one, or any name without BOUNDNAMES) would give
      // an observation of no cell, written as 0 every step; the other packages refuse it too.
      if (o->index_count == 0) {
        sim_store_error("Boundary \"" + want + "\" for observation \"" + trim(o->name) + "\" is invalid in package \"" +
                        trim(packName) + "\"");
      }
    } else {
      if (o->node_number < 1 || o->node_number > *nodes) {
        sim_store_error("Invalid node number in OBS input: " + itoa(o->node_number));
      }
      o->step_value = 0.0;
      o->observe_add_index(o->node_number);
    }
    if (o->type_id == "WATER-CONTENT") {
      if (o->index_count != 1) {
        sim_store_error(trim(o->type_id) + " for observation " + trim(o->name) +
                            " must be assigned to a UZF cell with a unique boundname.",
                        true);
      }
      const int k = o->index_list[0];
      const double d = obs_depth_[o];
      if (k >= 1 && k <= *nodes) {
        const double thick = cellgroup.celtop(k) - cellgroup.celbot(k);
        if (d <= 0.0 || d > thick) {
          sim_store_error(trim(o->type_id) + " for observation " + trim(o->name) + " specified depth ( " + fmt_g0(d) +
                          " ) must be greater than 0.0 and less than  " + fmt_g0(thick) + ".");
        }
      }
    } else {
      adv_check_obs_indices(*o, *maxbound, [&](int u) {
        return trim(o->type_id) + " uzfno must be greater than 0  and less than or equal to " + itoa(*maxbound) +
               " (specified value is  " + itoa(u) + ").";
      });
    }
  }
  if (sim_count_errors() > 0) obs->stop_with_unit_error();
}

void UzfType::bnd_bd_obs() {
  // The one solution of the step that moves the waves on, whether or not there are
  // observations.
  uzf_solve(false);
  if (!obs || obs->npakobs == 0) return;
  adv_store_obs_values(
      *obs, [this](const ObserveType& o, const std::string& t, int n) { return uzf_obs_value(o, t, n); }, false);
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

double UzfType::uzf_obs_value(const ObserveType& o, const std::string& t, int n) {
  const auto c = static_cast<std::size_t>(n - 1);
  double v = DNODATA;
  if (t == "UZF-GWRCH") {
    v = rch(n);
  } else if (t == "UZF-GWD") {
    v = -std::fabs(gwd_net[c]);
  } else if (t == "UZF-GWD-TO-MVR") {
    if (*imover == 1) v = -std::fabs(gwdtomvr(n));
  } else if (t == "UZF-GWET") {
    if (*igwetflag > 0) v = -std::fabs(gwet(n));
  } else if (t == "INFILTRATION") {
    v = appliedinf(n);
  } else if (t == "FROM-MVR") {
    if (*imover == 1) v = mover_buffers->pakmvr_get_qfrommvr(n);
  } else if (t == "REJ-INF") {
    v = -std::fabs(rejinf_net[c]);
  } else if (t == "REJ-INF-TO-MVR") {
    if (*imover == 1) v = -std::fabs(rejinftomvr(n));
  } else if (t == "UZET") {
    if (*ietflag != 0) v = -std::fabs(uzet(n));
  } else if (t == "STORAGE") {
    v = -qsto(n);
  } else if (t == "NET-INFILTRATION") {
    v = infiltration(n);
  } else if (t == "WATER-CONTENT") {
    v = cellgroup.uzc_get_water_content_at_depth(n, obs_depth_[&o]);
  } else {
    sim_store_error("Unrecognized observation type: " + trim(t));
  }
  return v;
}

}  // namespace qv
