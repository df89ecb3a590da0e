// The transport base's observations.
#include <algorithm>
#include <cmath>
#include <utility>

#include "discretization/dis_base.hpp"
#include "simulation/sim_control.hpp"
#include "timeseries/time_series_manager.hpp"
#include "transport/advanced/gwt_apt.hpp"
#include "transport/gwt_fmi.hpp"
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

// Handles observations in three stages that have to run in order. First the type names are
// registered, each with the routine that reads its feature numbers. Then each observation's name
// or number is turned into a list of positions, and after a solution one value per position is
// stored. What a position means depends on the type: an entry of a flow budget term for the
// exchange, FLOW-JA-FACE and TO-MVR types, and a feature number for the other base types. The
// stages for preparing and storing must agree on this. Pair types take a second number, read
// together with the first.
bool is_pair_type(std::string_view t) {
  return t == "LKT" || t == "SFT" || t == "MWT" || t == "UZT" || t == "FLOW-JA-FACE";
}

}  // namespace

void GwtAptType::bnd_df_obs() {
  const std::string exchange = short_name();
  // The flag marks rates as cumulative; concentration is a state, not a rate, and is the one type
  // here with false.
  for (auto [name, cumulative] : {std::pair<std::string_view, bool>{"concentration", false},
                                  {"flow-ja-face", true},
                                  {"from-mvr", true},
                                  {exchange, true},
                                  {"to-mvr", true},
                                  {"storage", true},
                                  {"constant", true}}) {
    int indx = 0;
    obs->store_obs_type(name, cumulative, indx);
    obs->obs_data(indx).process_id = apt_process_obs_id;
  }
  // The variant's own terms are added after the base's types, through the same registration.
  pak_df_obs();
}

void GwtAptType::apt_process_obs_id(ObserveType& obsrv, DisBaseType*, int, int) {
  const FeatureId2 id2 = observe_read_feature_ids(obsrv, is_pair_type(trim(obsrv.type_id)));
  // Without its second number the observation would name no entry and never be given a value.
  if (id2.read && id2.value == -9 && is_blank(id2.name)) observe_store_missing_id2(obsrv, "ID2");
}

// Rebuilds the position list of each observation from the current flow terms. Errors are collected
// over all observations, so one pass reports them together before the input file is named at the
// end.
void GwtAptType::bnd_rp_obs() {
  if (!obs) return;
  const std::string exchange = short_name();
  const BudgetTermType& gwf = flow_term(*idxbudgwf);
  const int ngwf = gwf.budterm_get_nlist();
  const int nfjf = flow_nlist(*idxbudfjf);
  const int ntmvr = flow_nlist(*idxbudtmvr);
  for (int i = 1; i <= obs->npakobs; ++i) {
    ObserveType* o = obs->obs_get_item(i);
    // Emptying the list first keeps a repeated call from adding the same positions twice.
    o->index_count = 0;
    o->index_list.clear();
    const std::string type = trim(o->type_id);
    // A node number of -9 means that the observation was given by name; with a blank name as well
    // there is nothing to look up.
    if (o->node_number == -9) {
      if (is_blank(o->feature_name)) continue;
      // Both sides of the comparison go through fixed_len with the same length, so trailing blanks
      // cannot make equal names differ.
      const std::string want = fixed_len(o->feature_name, LENBOUNDNAME);
      auto name_of = [&](int n) { return fixed_len(featurename(n), LENBOUNDNAME); };
      bool found = false;
      if (type == exchange) {
        // A name can match many entries: a feature with three connections gives three positions,
        // as do features that share a boundname.
        for (int j = 1; j <= ngwf; ++j)
          if (name_of(gwf.budterm_get_id1(j)) == want) {
            o->observe_add_index(j);
            found = true;
          }
      } else if (type == "FLOW-JA-FACE") {
        for (int j = 1; j <= nfjf; ++j)
          if (name_of(flow_term(*idxbudfjf).budterm_get_id1(j)) == want) {
            o->observe_add_index(j);
            found = true;
          }
      } else {
        for (int j = 1; j <= *ncv; ++j)
          if (name_of(j) == want) {
            o->observe_add_index(j);
            found = true;
          }
      }
      if (!found)
        sim_store_error("Boundary \"" + trim(o->feature_name) + "\" for observation \"" + trim(o->name) +
                        "\" is invalid in package \"" + trim(packName) + "\"");
    } else {
      const int f = o->node_number, k = o->node_number2;
      if (type == exchange) {
        // The connection number counts from the feature's first entry, so a feature's entries must
        // lie together in the term. If feature 2 holds entries 4 to 6, connection 2 gives 4 + 2 -
        // 1 = 5. Connection 4 gives 7, which belongs to another feature or lies past the end, and
        // is refused. The range test comes before the entry is read.
        int j0 = 0;
        for (int j = 1; j <= ngwf && j0 == 0; ++j)
          if (gwf.budterm_get_id1(j) == f) j0 = j;
        const int jj = j0 + k - 1;
        if (j0 > 0 && jj >= 1 && jj <= ngwf && gwf.budterm_get_id1(jj) == f) {
          o->observe_add_index(jj);
        } else {
          sim_store_error("    ERROR: " + type + "  connection number = " + std::to_string(k) +
                          " (does not correspond to control volume  " + std::to_string(f) + " )");
        }
      } else if (type == "FLOW-JA-FACE") {
        int jj = 0;
        // The pair is ordered: f must be the entry's first feature and k its second, so the entry
        // from k to f does not match.
        for (int j = 1; j <= nfjf && jj == 0; ++j)
          if (flow_term(*idxbudfjf).budterm_get_id1(j) == f && flow_term(*idxbudfjf).budterm_get_id2(j) == k) jj = j;
        if (jj > 0) {
          o->observe_add_index(jj);
        } else {
          sim_store_error("    ERROR: " + type + "  lake number = " + std::to_string(f) +
                          " (is not connected to lake  " + std::to_string(k) + " )");
        }
      } else {
        // The number is taken as it stands here; the loop over the positions below checks its
        // range.
        o->observe_add_index(f);
      }
    }
    // Several features have no single concentration, so a name shared by more than one is an error
    // for this type.
    if (type == "CONCENTRATION" && o->index_count > 1)
      sim_store_error("    ERROR: " + type + " for observation " + trim(o->name) +
                      "  must be assigned to a feature with a unique boundname.");
    for (int m = 1; m <= o->index_count; ++m) {
      const int jj = o->index_list[static_cast<std::size_t>(m - 1)];
      // TO-MVR positions are entries of the flow package's TO-MVR term; without that term they
      // are never read (the values are no-data). A running flow package fills the term only in
      // its own budget, after this: its positions are then checked when they are read.
      // EXT-OUTFLOW positions are features.
      if (type == "TO-MVR") {
        if (ntmvr > 0) apt_check_tmvr_position(jj, ntmvr);
      } else if (type == exchange || type == "FLOW-JA-FACE") {
        // Exchange positions also index hcof and rhs, which is why their limit is maxbound.
        const int bound = type == exchange ? *maxbound : nfjf;
        if (jj < 1 || jj > bound)
          sim_store_error("    ERROR: " + type + "  connection number must be > 0 and <= " + std::to_string(bound) +
                          " (specified value is  " + std::to_string(jj) + " )");
      } else if (jj < 1 || jj > *ncv) {
        sim_store_error("    ERROR: " + type + "  control volume must be > 0 and <= " + std::to_string(*ncv) +
                        " (specified value is  " + std::to_string(jj) + " )");
      }
    }
  }
  if (sim_count_errors() > 0) sim_store_error_unit(*inobspkg);
}

// Returns false besides storing the error, so that the caller can avoid reading the entry. With
// three entries, position 4 is refused.
bool GwtAptType::apt_check_tmvr_position(int jj, int ntmvr) {
  if (jj >= 1 && jj <= ntmvr) return true;
  sim_store_error("TO-MVR must be > 0 or <= " + std::to_string(ntmvr) + ". (specified value is " + std::to_string(jj) +
                  ").");
  return false;
}

// Stores one value for each position found by bnd_rp_obs, so an observation with three positions
// makes three calls to obs_store_value.
void GwtAptType::bnd_bd_obs() {
  if (!obs || obs->npakobs == 0) return;
  obs->obs_reset_output_lines();
  const std::string exchange = short_name();
  int n1 = 0, n2 = 0;
  for (int i = 1; i <= obs->npakobs; ++i) {
    ObserveType* o = obs->obs_get_item(i);
    const std::string type = trim(o->type_id);
    for (int m = 1; m <= o->index_count; ++m) {
      const int jj = o->index_list[static_cast<std::size_t>(m - 1)];
      // This value is stored unchanged when the feature is inactive or the mover term is absent.
      double v = 3.0e30;
      if (type == "CONCENTRATION") {
        if (iboundfeat(jj) != 0) v = xnewpak(jj);
      } else if (type == exchange) {
        const BudgetTermType& gwf = flow_term(*idxbudgwf);
        // The cell's rate is negated to give the feature's view, positive into the feature. It
        // relies on hcof and rhs from apt_cfupdate_terms: a flow of -2 at feature concentration 5
        // leaves hcof 0 and rhs -10, and the value is -10.
        if (iboundfeat(gwf.budterm_get_id1(jj)) != 0) v = -(hcof(jj) * xnew(gwf.budterm_get_id2(jj)) - rhs(jj));
      } else if (type == "FLOW-JA-FACE") {
        if (iboundfeat(flow_term(*idxbudfjf).budterm_get_id1(jj)) != 0) apt_fjf_term(jj, n1, n2, &v, nullptr, nullptr);
      } else if (type == "STORAGE") {
        if (iboundfeat(jj) != 0) v = qsto(jj);
      } else if (type == "CONSTANT") {
        if (iboundfeat(jj) != 0) v = ccterm(jj);
      } else if (type == "FROM-MVR") {
        if (iboundfeat(jj) != 0 && *idxbudfmvr > 0) v = qmfrommvr(jj);
      } else if (type == "TO-MVR") {
        // The order of the tests matters: the term must exist and the position must lie in it
        // before its feature number is read.
        if (*idxbudtmvr > 0 && apt_check_tmvr_position(jj, flow_nlist(*idxbudtmvr)) &&
            iboundfeat(flow_term(*idxbudtmvr).budterm_get_id1(jj)) != 0)
          apt_tmvr_term(jj, n1, n2, &v, nullptr, nullptr);
      } else {
        bool found = false;
        // Types the base does not know go to the variant; only when that does not claim them
        // either are they an error.
        pak_bd_obs(type, jj, v, found);
        if (!found)
          sim_store_error(
              "Unrecognized observation type \"" + type + "\" for " + short_name() + " package " + trim(packName),
              true);
      }
      obs->obs_store_value(*o, v);
    }
  }
  if (sim_count_errors() > 0) sim_store_error_unit(*inobspkg);
}

void GwtAptType::pak_df_obs() {
  for (const VariantTerm& t : variant_terms_) {
    int indx = 0;
    obs->store_obs_type(lower(t.text), true, indx);
    obs->obs_data(indx).process_id = apt_process_obs_id;
  }
}

// Sets found once the type's text matches, even if the entry is out of range or its feature
// inactive. In that case v keeps the value the caller gave it.
void GwtAptType::pak_bd_obs(const std::string& obstypeid, int jj, double& v, bool& found) {
  found = false;
  for (std::size_t k = 0; k < variant_terms_.size(); ++k) {
    const VariantTerm& t = variant_terms_[k];
    if (obstypeid != t.text) continue;
    found = true;
    // The flow package writes these terms with one entry per feature, in feature order.
    if (jj >= 1 && jj <= flow_nlist(**t.idx) && iboundfeat(jj) != 0) {
      int n1 = 0, n2 = 0;
      // k is the term's place in variant_terms_, and pak_term picks its term by the same number,
      // so both lists must keep the same order.
      pak_term(static_cast<int>(k), jj, n1, n2, &v, nullptr, nullptr);
    }
    return;
  }
}

}  // namespace qv
