// Observations of the compaction package: storage rates, storage coefficients, stresses,
// compactions, thicknesses and porosities of interbeds, cells and delay cells.
#include <array>
#include <string>
#include <string_view>

#include "discretization/dis_base.hpp"
#include "flow/compaction/gwf_csub.hpp"
#include "output/obs.hpp"
#include "utilities/input_output.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {

namespace {

// Stored when an observation has no usable index, when a steady_nodata type meets a steady-state
// period, or when a combined delay-cell index is out of range.
constexpr double kNoData = 3.0e30;

// How the ID of a type names its place and what its list holds.
enum class ObsKind {
  Interbed,       // interbed number or boundary name; the list holds interbeds
  Cell,           // one cell
  CellInterbeds,  // the cell, then every interbed of the cell
  CellOnlyBeds,   // every interbed of the cell
  DelayCell,      // interbed number and delay cell; the list holds a combined delay-cell index
  DelayBed,       // interbed number or boundary name; delay interbeds only
};

// One row steers a type through every stage: its kind decides how the ID is parsed and which
// indices are listed, and its name selects the value. Names must be lower case, because find_type
// lowers the ID before it compares.
struct CsubObsType {
  std::string_view name;
  // Handed to store_obs_type only; csub_bd_obs does not consult it and stores each list entry
  // separately.
  bool cumulative;
  ObsKind kind;
  bool steady_nodata;  // no value in a steady-state period
};

// The array size must follow the number of rows: too many rows do not compile, too few leave rows
// with an empty name that would be registered as well. A new row also needs a branch in
// csub_obs_value, otherwise it ends in the delay-cell tail and yields no value.
constexpr std::array<CsubObsType, 35> kObsTypes = {{
    {"csub", true, ObsKind::Interbed, false},
    {"inelastic-csub", true, ObsKind::Interbed, false},
    {"elastic-csub", true, ObsKind::Interbed, false},
    {"coarse-csub", false, ObsKind::Cell, false},
    {"csub-cell", true, ObsKind::CellInterbeds, false},
    {"wcomp-csub-cell", false, ObsKind::Cell, false},
    {"ske", true, ObsKind::Interbed, true},
    {"sk", true, ObsKind::Interbed, true},
    {"ske-cell", true, ObsKind::CellInterbeds, true},
    {"sk-cell", true, ObsKind::CellInterbeds, true},
    {"gstress-cell", false, ObsKind::Cell, false},
    {"estress-cell", false, ObsKind::Cell, false},
    {"interbed-compaction", true, ObsKind::Interbed, false},
    {"inelastic-compaction", true, ObsKind::Interbed, false},
    {"elastic-compaction", true, ObsKind::Interbed, false},
    {"coarse-compaction", false, ObsKind::Cell, false},
    {"inelastic-compaction-cell", true, ObsKind::CellInterbeds, false},
    {"elastic-compaction-cell", true, ObsKind::CellInterbeds, false},
    {"compaction-cell", true, ObsKind::CellInterbeds, false},
    {"thickness", true, ObsKind::Interbed, false},
    {"coarse-thickness", false, ObsKind::Cell, false},
    {"thickness-cell", false, ObsKind::Cell, false},
    {"theta", true, ObsKind::Interbed, false},
    {"coarse-theta", false, ObsKind::Cell, false},
    {"theta-cell", true, ObsKind::CellInterbeds, false},
    {"preconstress-cell", false, ObsKind::CellOnlyBeds, true},
    {"delay-preconstress", false, ObsKind::DelayCell, true},
    {"delay-head", false, ObsKind::DelayCell, true},
    {"delay-gstress", false, ObsKind::DelayCell, true},
    {"delay-estress", false, ObsKind::DelayCell, true},
    {"delay-compaction", false, ObsKind::DelayCell, false},
    {"delay-thickness", false, ObsKind::DelayCell, false},
    {"delay-theta", false, ObsKind::DelayCell, false},
    {"delay-flowtop", true, ObsKind::DelayBed, false},
    {"delay-flowbot", true, ObsKind::DelayBed, false},
}};

// The pointer refers to the constant table, so it stays valid for the whole run; an unknown type
// gives nullptr, which callers must test.
const CsubObsType* find_type(std::string_view type_id) {
  const std::string t = lower(trim(type_id));
  for (const auto& o : kObsTypes)
    if (o.name == t) return &o;
  return nullptr;
}

}  // namespace

// Registers the table with obs, which must already exist here, as the pointer is not tested.
void GwfCsubType::csub_df_obs() {
  for (const auto& t : kObsTypes) {
    int indx = 0;
    obs->store_obs_type(t.name, t.cumulative, indx);
    // The lambda captures nothing, so parsing has no access to the package's arrays. It can only
    // record numbers and names; checking them against interbeds and cells waits for csub_rp_obs.
    obs->obs_data(indx).process_id = [](ObserveType& o, DisBaseType* d, int inunitobs, int iout_in) {
      csub_process_obs_id(o, d, inunitobs, iout_in);
    };
  }
}

void GwfCsubType::csub_process_obs_id(ObserveType& obsrv, DisBaseType* dis_in, int inunitobs, int iout_in) {
  const CsubObsType* t = find_type(obsrv.type_id);
  // The added blank makes sure that the last word of the ID is followed by a separator, even after
  // the cut to 200 characters.
  std::string strng = obsrv.id_text.substr(0, 200) + " ";
  int icol = 1, istart = 0, istop = 0, nn1 = 0;
  std::string bndname;
  if (t && (t->kind == ObsKind::Cell || t->kind == ObsKind::CellInterbeds || t->kind == ObsKind::CellOnlyBeds)) {
    // Without a discretization the node becomes 0, which csub_rp_obs finds out of range, so the
    // observation ends up without an index.
    nn1 = dis_in ? dis_in->dis_noder_from_string(icol, istart, istop, inunitobs, iout_in, strng, false) : 0;
  } else {
    io_read_int_or_name(strng, icol, istart, istop, nn1, bndname);
  }
  // A value of -9 marks that a name was read instead of a number.
  if (nn1 == -9) {
    obsrv.feature_name = bndname;
  } else if (t && t->kind == ObsKind::DelayCell) {
    // The second read goes on from the icol left by the first. An ID of "3 5" gives interbed 3 in
    // node_number and delay cell 5 in node_number2; a name in second place turns the whole
    // observation into a named one.
    int nn2 = 0;
    std::string name2;
    io_read_int_or_name(strng, icol, istart, istop, nn2, name2);
    if (nn2 == -9) {
      obsrv.feature_name = name2;
      nn1 = -9;
    } else {
      obsrv.node_number2 = nn2;
    }
  }
  obsrv.node_number = nn1;
}

// Turns the parsed IDs into index lists, once, in the first period; csub_bd_obs then reuses the
// lists. Errors are gathered over all observations before the run is stopped, so the user sees
// them together.
void GwfCsubType::csub_rp_obs() {
  if (!obs || obs->npakobs == 0 || npkg_kper() != 1) return;
  // Errors still pending are the package file's; those found resolving the observations are the
  // observation file's, which holds their lines.
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  const int nib_ = *ninterbeds;
  for (int i = 1; i <= obs->npakobs; ++i) {
    ObserveType& o = *obs->obs_get_item(i);
    o.observe_reset_index();
    const CsubObsType* t = find_type(o.type_id);
    if (!t) continue;
    const std::string type = trim(o.type_id);
    const int id = o.node_number;
    if (!o.feature_name.empty()) {
      const std::string want = upper(trim(o.feature_name));
      bool found = false;
      // The search does not end at the first match, since several interbeds may share a boundary
      // name and each must enter the list.
      for (int j = 1; j <= nib_; ++j) {
        if (*inamedbound == 0 || upper(trim(boundname(j))) != want) continue;
        found = true;
        // A delay-cell type named by a boundary name gives no delay cell: it stays unresolved.
        if (t->kind != ObsKind::DelayCell) o.observe_add_index(j);
      }
      // A name that matches no interbed (a misspelt one, or any name without BOUNDNAMES) would
      // give an observation of nothing, written as 3e30 every step; the other packages refuse
      // it too.
      if (!found) {
        sim_store_error("Boundary \"" + trim(o.feature_name) + "\" for observation \"" + trim(o.name) +
                        "\" is invalid in package \"" + trim(packName) + "\"");
      }
      // A named observation carries -9 as its number, which would fail the range checks below.
      continue;
    }
    const auto range_error = [&](std::string_view lead, int v) {
      sim_store_error(type + " " + std::string(lead) + " than 0 and less than or equal to " + itoa(nib_) +
                      " (specified value is " + itoa(v) + ").");
    };
    switch (t->kind) {
      case ObsKind::Cell:
        // A cell outside the grid raises no error here; the list stays empty and the no-data value
        // is stored.
        if (id >= 1 && id <= *dis->nodes) o.observe_add_index(id);
        break;
      case ObsKind::DelayCell:
        // An interbed number outside the interbeds, or one without delay bed, gives no value.
        if (nib_ > 0 && id >= 1 && id <= nib_ && idelay(id) != 0) {
          const int ncell = o.node_number2;
          if (ncell < 1 || ncell > *ndelaycells) {
            sim_store_error(type + " interbed cell must be  greater than 0 and less than or equal to " +
                            itoa(*ndelaycells) + " (specified value is " + itoa(ncell) + ").");
          } else {
            // Delay beds are laid end to end: with 19 delay cells per bed, cell 3 of delay bed 2
            // becomes (2 - 1) * 19 + 3 = 22. csub_obs_value undoes this, so both must change
            // together.
            o.observe_add_index((idelay(id) - 1) * *ndelaycells + ncell);
          }
        }
        break;
      case ObsKind::Interbed:
        if (nib_ > 0) {
          if (id < 1 || id > nib_) {
            range_error("interbed cell must be greater", id);
          } else {
            o.observe_add_index(id);
          }
        }
        break;
      case ObsKind::DelayBed:
        if (nib_ > 0) {
          if (id < 1 || id > nib_) {
            range_error("interbed cell must be greater ", id);
          } else if (idelay(id) != 0) {
            // An interbed without a delay bed is left out when given by number, but the name
            // branch above adds it, and csub_obs_value then returns 0 for it.
            o.observe_add_index(id);
          }
        }
        break;
      case ObsKind::CellInterbeds:
      case ObsKind::CellOnlyBeds:
        if (id < 1 || id > *dis->nodes) break;
        // The cell must come first, because csub_obs_value reads entry 1 as a cell and later ones
        // as interbeds. Cell 7 with interbeds 2 and 5 gives the list 7, 2, 5.
        if (t->kind == ObsKind::CellInterbeds) o.observe_add_index(id);
        for (int j = 1; j <= nib_; ++j)
          if (nodelist(j) == id) o.observe_add_index(j);
        break;
    }
  }
  if (sim_count_errors() > 0) obs->stop_with_unit_error();
}

// The meaning of j depends on the type: a cell, an interbed or a combined delay-cell index. The
// entry, counted from 1, matters only to types that list a cell ahead of its interbeds.
double GwfCsubType::csub_obs_value(std::string_view type, int entry, int j) const {
  const bool first = entry == 1;
  if (type == "csub") return storagee(j) + storagei(j);
  if (type == "inelastic-csub") return storagei(j);
  if (type == "elastic-csub") return storagee(j);
  if (type == "coarse-csub") return cg_stor(j);
  if (type == "csub-cell") return first ? cg_stor(j) : storagee(j) + storagei(j);
  if (type == "wcomp-csub-cell") return cell_wcstor(j);
  if (type == "ske") return ske(j);
  if (type == "sk") return sk(j);
  if (type == "ske-cell") return first ? cg_ske(j) : ske(j);
  if (type == "sk-cell") return first ? cg_sk(j) : sk(j);
  if (type == "gstress-cell") return cg_gs(j);
  if (type == "estress-cell") return cg_es(j);
  if (type == "interbed-compaction") return tcomp(j);
  if (type == "inelastic-compaction") return tcompi(j);
  if (type == "elastic-compaction") return tcompe(j);
  if (type == "coarse-compaction") return cg_tcomp(j);
  // Coarse material counts as wholly elastic: it adds nothing here and its full compaction in the
  // elastic type, so the two together match compaction-cell.
  if (type == "inelastic-compaction-cell") return first ? 0.0 : tcompi(j);
  if (type == "elastic-compaction-cell") return first ? cg_tcomp(j) : tcompe(j);
  if (type == "compaction-cell") return first ? cg_tcomp(j) : tcomp(j);
  if (type == "thickness") return csub_calc_interbed_thickness(j);
  if (type == "coarse-thickness") return cg_thick(j);
  if (type == "thickness-cell") return cell_thick(j);
  if (type == "theta") return theta(j);
  if (type == "coarse-theta") return cg_theta(j);
  // Each entry is a porosity weighted by its share of the cell thickness. In a cell 10 thick,
  // coarse material 6 thick at 0.3 gives 0.18 and an interbed 4 thick at 0.45 gives 0.18, which
  // add up to 0.36.
  if (type == "theta-cell") {
    if (first) return cg_thick(j) / cell_thick(j) * cg_theta(j);
    return csub_calc_interbed_thickness(j) / cell_thick(nodelist(j)) * theta(j);
  }
  if (type == "preconstress-cell") return pcs(j);
  if (type == "delay-flowtop" || type == "delay-flowbot") {
    if (idelay(j) == 0) return 0.0;
    return type == "delay-flowtop" ? dbflowtop(idelay(j)) : dbflowbot(idelay(j));
  }
  // Delay cells: a combined index of delay bed and delay cell.
  const int nd = *ndelaycells;
  // Testing nd first also protects the division below from a zero count.
  if (nd < 1 || j < 1 || j > nd * *ndelaybeds) return kNoData;
  // Subtracting 1 before dividing keeps the last cell in its own bed: with nd = 19, index 19 gives
  // bed 1, cell 19, and index 22 gives bed 2, cell 3.
  const int k = (j - 1) / nd + 1, n = j - (k - 1) * nd;
  if (type == "delay-preconstress") return dbpcs(n, k);
  if (type == "delay-head") return dbh(n, k);
  if (type == "delay-gstress") return dbgeo(n, k);
  if (type == "delay-estress") return dbes(n, k);
  if (type == "delay-compaction") return dbtcomp(n, k);
  if (type == "delay-thickness") return dbdz(n, k);
  if (type == "delay-theta") return dbtheta(n, k);
  return kNoData;
}

void GwfCsubType::csub_bd_obs() {
  if (!obs || obs->npakobs == 0) return;
  obs->obs_reset_output_lines();
  for (int i = 1; i <= obs->npakobs; ++i) {
    ObserveType& o = *obs->obs_get_item(i);
    const CsubObsType* t = find_type(o.type_id);
    // An unresolved observation still stores a value, so it is not left without one for the step.
    if (!t || o.index_count == 0) {
      obs->obs_store_value(o, kNoData);
      continue;
    }
    if (t->steady_nodata && *iss != 0) {
      obs->obs_store_value(o, kNoData);
      continue;
    }
    // Entries of a name are interbeds, whatever the type.
    const bool named = !o.feature_name.empty();
    for (int e = 1; e <= o.index_count; ++e) {
      const int j = o.index_list[static_cast<std::size_t>(e - 1)];
      // Passing 2 for named observations keeps the first interbed from being taken for a cell. The
      // table's name is used rather than the user's spelling, since csub_obs_value compares
      // exactly.
      obs->obs_store_value(o, csub_obs_value(t->name, named ? 2 : e, j));
    }
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

// Only the pointer is tested, so obs_ot is also called when the package has no observations.
void GwfCsubType::csub_ot_obs() {
  if (obs) obs->obs_ot();
}

}  // namespace qv
