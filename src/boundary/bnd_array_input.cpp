/*
 * Feeds a boundary package's entries either from a list or, with READASARRAYS, from arrays holding
 * one value per cell position of a layer. bnd_rp reads the PERIOD block, turns rates per unit area
 * into volumetric rates and settles whether the auxiliary multiplier is applied once or at each
 * step. Time-array series fill arrays by cell position, which bnd_ad carries over to the entries
 * of BOUND and AUXVAR before it forms products with the multiplier. Without FIXED_CELL,
 * nodes_on_top keeps the cells as given while receiving_cell may move NODELIST to lower ones.
 * Links, saved rates and the multiplier flags live on between stress periods, so a period that
 * reads nothing goes on with them.
 */
#include "boundary/bnd_array_input.hpp"

#include <algorithm>

#include "discretization/dis_base.hpp"
#include "timeseries/time_array.hpp"
#include "utilities/array_handlers.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

// The search downward starts only when IBOUND is exactly 0, so a cell with a negative value keeps
// the entry. The caller must pass a cell number of at least 1, since IBOUND is indexed with it.
int bnd_highest_active_cell(DisBaseType& dis, const Array1<int>& ibound, int top) {
  int n = top;
  if (ibound(n) == 0) dis.dis_first_active_below(n, ibound);
  return n;
}

std::string BndArrayInputType::pkg_text() const {
  return ltrim(text);
}

void BndArrayInputType::npkg_allocate_scalars() {
  BndType::npkg_allocate_scalars();
  fixed_cell = false;
}

// The flag's registered name comes from texts_, so texts_ must be set before the scalars are
// allocated.
PackageScalars BndArrayInputType::npkg_scalars() {
  return {{ini_flag, texts_->flag_name}};
}

void BndArrayInputType::bnd_da() {
  // The base goes first because its time-array-series manager was given slices of the value arrays
  // that tas_links_ owns; those arrays are freed only afterwards.
  BndType::bnd_da();
  nodes_on_top.clear();
  nodes_on_top.shrink_to_fit();
  tas_links_.clear();
  rates_as_read_.clear();
  rates_as_read_.shrink_to_fit();
  rates_follow_multiplier_ = false;
}

// ---- options and dimensions -----------------------------------------------------------------

bool BndArrayInputType::array_option(const std::string& option, std::string_view conflict) {
  if (option == "FIXED_CELL") {
    fixed_cell = true;
    unit_write(*iout, texts_->fixed_cell_line);
    return true;
  }
  if (option == "READASARRAYS") {
    if (dis && dis->supports_layers()) {
      read_as_arrays = true;
    } else {
      parser.parser_fail("READASARRAYS option is not compatible with selected discretization type.");
    }
    // The caller passes the message of an option that rules out READASARRAYS, or an empty text
    // when there is none; FIXED_CELL does not look at it.
    if (!conflict.empty()) {
      parser.parser_fail(conflict);
    }
    unit_write(*iout, texts_->arrays_line);
    return true;
  }
  return false;
}

void BndArrayInputType::read_array_dimensions(const std::function<bool(const std::string&)>& extra,
                                              const std::vector<std::string>& extra_words) {
  // With arrays no DIMENSIONS block is read: there can be one entry for each cell position of a
  // layer, so the grid itself gives MAXBOUND.
  if (read_as_arrays) {
    *maxbound = dis->get_ncpl();
  } else {
    const std::string t = pkg_text();
    parser.parser_require_block("DIMENSIONS", "Required DIMENSIONS block not found.");
    unit_write(*iout, "");
    unit_write(*iout, " PROCESSING " + t + " DIMENSIONS");
    const CountOption counts[] = {{"MAXBOUND", maxbound, "    MAXBOUND = ", 7}};
    std::string keyword;
    while (parser.parser_next_keyword(keyword)) {
      // The child's reader is asked only about keywords the count table did not take. extra_words
      // decides nothing; it only completes the list of words in the error.
      if (!parser.parser_count_keyword(keyword, counts, *iout) && !extra(keyword)) {
        std::vector<std::string> words = keywords_of(counts);
        words.insert(words.end(), extra_words.begin(), extra_words.end());
        parser.parser_fail_unknown("    Unknown " + t + " DIMENSION: " + keyword, words);
      }
    }
    unit_write(*iout, " END OF " + t + " DIMENSIONS");
  }
  if (*maxbound < 1) parser.parser_fail(" MAXBOUND must be an integer greater than zero.");
  bnd_define_listlabel();
}

// ---- node lists -----------------------------------------------------------------------------

void BndArrayInputType::bnd_read_initial_attr() {
  // Gives array input a usable node list before any layer array is read. NODELIST must already be
  // allocated with MAXBOUND entries.
  if (read_as_arrays) default_nodelist();
}

void BndArrayInputType::default_nodelist() {
  // The user node of layer 1 at cell position p of a layer is p, in every layered grid.
  const int ncpl = dis->get_ncpl();
  // Positions without a cell in the model are skipped and the entries packed. With four positions
  // of which the second has no cell, NBOUND is 3 and entry 2 stands for position 3, so an entry
  // number must not be used as a cell position.
  int nb = 0;
  for (int p = 1; p <= ncpl && nb < *maxbound; ++p) {
    const int r = dis->get_nodenumber_idx1(p, 0);
    if (r > 0) nodelist(++nb) = r;
  }
  *nbound = nb;
  *ini_flag = 1;
  if (!fixed_cell) set_nodesontop();
}

void BndArrayInputType::set_nodesontop() {
  // The array is sized only while empty, so whoever changes MAXBOUND must clear it first, as
  // rp_list does.
  if (nodes_on_top.empty()) nodes_on_top.assign(static_cast<std::size_t>(std::max(*maxbound, 0)), 0);
  const int n = std::min(*nbound, static_cast<int>(nodes_on_top.size()));
  for (int i = 1; i <= n; ++i) nodes_on_top[static_cast<std::size_t>(i - 1)] = nodelist(i);
}

int BndArrayInputType::receiving_cell(int i) {
  // An entry with no stored top cell stays where NODELIST has it.
  if (fixed_cell || i > static_cast<int>(nodes_on_top.size())) return nodelist(i);
  const int top = nodes_on_top[static_cast<std::size_t>(i - 1)];
  // A top cell below 1 is not in the model and would index IBOUND out of range. The value returned
  // can then be below 1 too, so callers have to test it.
  if (top < 1) return nodelist(i);
  // The search starts from the stored top cell, not from the last result in NODELIST. If top cell
  // 5 is inactive and the entry went to cell 105, it returns to 5 as soon as 5 is active again.
  const int n = bnd_highest_active_cell(*dis, ibound, top);
  nodelist(i) = n;
  return n;
}

// ---- stress periods -------------------------------------------------------------------------

void BndArrayInputType::bnd_rp() {
  if (*inunit == 0) return;
  const int kper = npkg_kper();
  // Another block where a PERIOD block should be gets this package's own messages.
  npkg_next_period_block({.supportopenclose = false, .hint = read_as_arrays ? texts_->period_hint : ""});
  // Tells where this period's rates came from: 0 none were read, 1 values from the input, 2 a
  // time-array series. The steps after reading depend on it.
  int rate_state = 0;
  if (*ionper == kper) {
    // The managers are reset before reset_tas_links, which frees the arrays the time-array-series
    // manager writes into.
    ts_manager->tsmgr_reset(packName);
    tas_manager->tasmgr_reset(packName);
    reset_tas_links();
    if (read_as_arrays) {
      std::string line;
      rp_array(line, rate_state);
    } else {
      rp_list(rate_state);
      bnd_rp_ts();
    }
  } else {
    unit_write(*iout, " ");
    unit_write(*iout, " REUSING " + rtrim(filtyp) + "S FROM LAST STRESS PERIOD");
  }
  // Input rates are per unit area: 0.002 on a cell of area 10000 becomes 20. Series rates (state
  // 2) are left out because apply_tas_links multiplies them by the area at every step.
  if (rate_state == 1) {
    for (int i = 1; i <= *nbound; ++i) {
      const int n = nodelist(i);
      if (n > 0) bound(*iscloc, i) *= dis->get_area(n);
    }
  }
  if (rate_state != 0) {
    // Taken after the area has been applied, so apply_rate_multiplier has only the multiplier left
    // to bring in. A period that reads no rates skips this and keeps the earlier copy.
    rates_as_read_.clear();
    if (rates_follow_multiplier_) {
      rates_as_read_.resize(static_cast<std::size_t>(std::max(*maxbound, 0)));
      for (int i = 1; i <= *maxbound; ++i) rates_as_read_[static_cast<std::size_t>(i - 1)] = bound(*iscloc, i);
    }
  }
}

void BndArrayInputType::rp_list(int& rate_state) {
  const int maxbound_before = *maxbound;
  int nlist = -1;
  const std::optional<int> fluxcol = flux_column > 0 ? std::optional<int>(flux_column) : std::nullopt;
  dis->read_list(parser.parser_get_unit(), *iout, *iprpak, nlist, *inamedbound, *iauxmultcol, nodelist, bound, auxvar,
                 auxname, boundname, *listlabel, packName, ts_manager.get(), *iscloc, fluxcol);
  *nbound = nlist;
  // The multiplier column is handed to the list reader, so no product is left for
  // apply_rate_multiplier to form.
  rates_follow_multiplier_ = false;
  // Reading the list can change MAXBOUND; the top cells must then be dropped so that
  // set_nodesontop allocates them at the new size.
  if (*maxbound != maxbound_before) nodes_on_top.clear();
  if (!fixed_cell) set_nodesontop();
  rate_state = 1;
  parser.parser_terminate_block();
}

void BndArrayInputType::rp_array(std::string& line, int& rate_state) {
  rate_state = 0;
  const int in = parser.parser_get_unit();
  int handled = 0;
  std::string keyword;
  while (parser.parser_next_keyword(keyword)) {
    // Value keywords are matched before auxiliary names, so an auxiliary variable with the same
    // name as one of them cannot be given as an array.
    const auto value_kw = std::find_if(texts_->values.begin(), texts_->values.end(),
                                       [&](const ArrayValueKeyword& v) { return v.keyword == keyword; });
    // The next word names a time-array series when it is "TIMEARRAYSERIES"; anything else there
    // is ignored and the array's control record is the next line.
    auto series_name = [&](std::string& name) {
      std::string word;
      parser.parser_get_string_caps(word);
      if (word != "TIMEARRAYSERIES") return false;
      parser.parser_get_string_caps(name);
      name = name.substr(0, std::min<std::size_t>(name.size(), 40));
      return true;
    };
    if (keyword == texts_->layer_keyword) {
      // Layer arrays are placed through NODELIST, so values read before a new node list would
      // belong to the old cells.
      if (handled > 0) {
        parser.parser_fail(texts_->layer_not_first);
      }
      dis->nlarray_to_nodelist(nodelist, *maxbound, *nbound, "     LAYER OR NODE INDEX", in, *iout);
      *ini_flag = 1;
      if (!fixed_cell) set_nodesontop();
    } else if (value_kw != texts_->values.end()) {
      const ArrayValueKeyword& v = *value_kw;
      if (!v.refused.empty()) {
        parser.parser_fail(v.refused);
      }
      const bool is_rate = v.column == *iscloc;
      std::string name;
      // The order of the test matters: series_name consumes a word of the line, so it is not
      // called for a column that cannot follow a series.
      if (!v.tas_text.empty() && series_name(name)) {
        make_tas_link(false, v.column, v.tas_text, true, is_rate, name);
        if (is_rate) rate_state = 2;
      } else {
        dis->read_layer_array(nodelist, bound, *ncolbnd, *maxbound, v.column, v.label, in, *iout);
        if (is_rate) rate_state = 1;
      }
    } else if (const int j =
                   ifind_str(std::span<const std::string>(auxname.data(), static_cast<std::size_t>(*naux)), keyword);
               j > 0) {
      std::string name;
      if (series_name(name)) {
        make_tas_link(true, j, rtrim(auxname(j)), false, false, name);
      } else {
        dis->read_layer_array(nodelist, auxvar, *naux, *maxbound, j, keyword, in, *iout);
      }
      if (*iauxmultcol > 0 && j == *iauxmultcol) {
        // Naming the multiplier again, by array or by series, ends the zeroed state that
        // reset_tas_links may have set earlier in this period.
        multiplier_given_ = true;
        multiplier_zeroed_ = false;
      }
    } else {
      parser.parser_get_current_line(line);
      sim_store_error(texts_->unknown_keyword);
      sim_store_error(rtrim(line));
      parser.parser_store_error_unit();
    }
    ++handled;
  }

  // A multiplier column left at 0 (never given, or zeroed with the series it followed) makes
  // every rate it scales in this period 0: the rates read now, rates that follow a series
  // (multiplied once a multiplier has been given) and earlier rates that follow the multiplier.
  if (*iauxmultcol > 0) {
    if (rate_state == 1 && !multiplier_given_) {
      warn_zero_multiplier(true);
    } else if (multiplier_zeroed_ && (rate_state == 1 || (rate_state == 2 && multiplier_given_) ||
                                      (rate_state == 0 && rates_follow_multiplier_))) {
      warn_zero_multiplier(false);
    }
  }
  if (rate_state == 1 && *iauxmultcol > 0) {
    const int m = *iauxmultcol;
    unit_write(*iout, "    " + std::string(texts_->multiplier_message) + rtrim(auxname(m)));
    // A multiplier linked to a series holds no values yet: its product is formed every step.
    rates_follow_multiplier_ = std::any_of(tas_links_.begin(), tas_links_.end(),
                                           [&](const auto& link) { return link->aux && link->column == m; });
    // Done after the whole block is read, so the rate and multiplier may come in either order. A
    // fixed multiplier goes into BOUND once: 0.002 times 0.5 is stored as 0.001, and a later
    // period that gives only a new multiplier array leaves that rate unchanged.
    if (!rates_follow_multiplier_) {
      for (int i = 1; i <= *nbound; ++i) bound(*iscloc, i) *= auxvar(m, i);
    }
  } else if (rate_state != 0) {
    // Series rates get their multiplier in apply_tas_links. When no rates were read the flag is
    // kept, so earlier rates go on following the multiplier.
    rates_follow_multiplier_ = false;
  }
}

void BndArrayInputType::warn_zero_multiplier(bool never_given) {
  const std::string reason =
      never_given ? "has not been given"
                  : "followed a time-array series that stress period " + itoa(npkg_kper()) + " does not name again";
  sim_store_warning("The auxiliary multiplier " + trim(auxname(*iauxmultcol)) + " of the " + pkg_text() + " package (" +
                    trim(packName) + ") " + reason + ": every rate of stress period " + itoa(npkg_kper()) +
                    " is multiplied by 0, in file '" + trim(unit_file_name(*inunit)) + "'.");
}

// ---- time-array series ----------------------------------------------------------------------

void BndArrayInputType::make_tas_link(bool aux, int column, std::string_view link_text, bool flux, bool rate,
                                      std::string_view tas_name) {
  // The manager keeps writing into this array, so its storage must stay in place: values must not
  // be resized, and holding the link by pointer keeps it put while tas_links_ grows.
  auto link = std::make_unique<PositionLink>();
  link->values.assign(static_cast<std::size_t>(dis->get_ncpl()), 0.0);
  link->aux = aux;
  link->column = column;
  link->flux = flux;
  link->rate = rate;
  // The area and the multiplier are applied entry by entry in apply_tas_links, not by the
  // manager, which works on cell positions.
  tas_manager->tasmgr_make_link(packName, DoubleSlice(link->values.data(), static_cast<int>(link->values.size())),
                                *iprpak, tas_name, link_text, false, Array1<int>{}, parser.parser_get_unit());
  tas_links_.push_back(std::move(link));
}

void BndArrayInputType::reset_tas_links() {
  // The manager zeroed its own arrays; the columns they fed are zeroed here.
  for (const auto& link : tas_links_) {
    Array2<double>& target = link->aux ? auxvar : bound;
    // Runs to MAXBOUND, not NBOUND, because the new block may use more entries than the last one.
    // A column that is not named again therefore stays 0.
    for (int i = 1; i <= *maxbound; ++i) target(link->column, i) = 0.0;
    if (link->aux && link->column == *iauxmultcol) multiplier_zeroed_ = true;
  }
  tas_links_.clear();
}

void BndArrayInputType::apply_tas_links() {
  if (tas_links_.empty()) return;
  const int ncpl = dis->get_ncpl();
  for (const auto& link : tas_links_) {
    Array2<double>& target = link->aux ? auxvar : bound;
    for (int i = 1; i <= *nbound; ++i) {
      const int n = nodelist(i);
      double v = 0.0;
      if (n > 0) {
        // Finds the position within a layer from the user node, whichever layer the entry has
        // moved to. With 100 cells per layer, node 205 gives 204 % 100 + 1 = 5, and node 200 gives
        // 100 rather than 0.
        const int p = (dis->get_nodeuser(n) - 1) % ncpl + 1;
        v = link->values[static_cast<std::size_t>(p - 1)];
        if (link->flux) v *= dis->get_area(n);
      }
      target(link->column, i) = v;
    }
  }
  // Multipliers after every column is filled, so a linked multiplier is this step's.
  if (*iauxmultcol > 0 && multiplier_given_) {
    for (const auto& link : tas_links_) {
      // The loop above has just rewritten these columns from the series, so the multiplier is
      // applied once per step and does not build up.
      if (!link->rate) continue;
      for (int i = 1; i <= *nbound; ++i) bound(link->column, i) *= auxvar(*iauxmultcol, i);
    }
  }
}

void BndArrayInputType::apply_rate_multiplier() {
  if (!rates_follow_multiplier_ || *iauxmultcol <= 0) return;
  // Each product starts from the saved rate, not from BOUND, which holds the last step's product.
  // A rate of 20 with multipliers 0.5 and then 0.8 gives 10 and then 16; starting from BOUND would
  // give 8.
  const int n = std::min(*nbound, static_cast<int>(rates_as_read_.size()));
  for (int i = 1; i <= n; ++i)
    bound(*iscloc, i) = rates_as_read_[static_cast<std::size_t>(i - 1)] * auxvar(*iauxmultcol, i);
}

void BndArrayInputType::bnd_ad() {
  BndType::bnd_ad();
  // The links come first because they fill the auxiliary column that apply_rate_multiplier then
  // reads.
  apply_tas_links();
  apply_rate_multiplier();
}

// ---- fill -----------------------------------------------------------------------------------

void BndArrayInputType::bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
                               const Array1<double>& amatsln) {
  for (int i = 1; i <= *nbound; ++i) {
    const int n = nodelist(i);
    // The cell number is tested before IBOUND is indexed. Under a lake both terms are set to 0 as
    // well as kept out of the matrix, so a rate computed as HCOF * h - RHS is 0 too.
    if (n >= 1 && ibound(n) == IBOUND_UNDER_LAKE) {
      hcof(i) = 0.0;
      rhs(i) = 0.0;
      continue;
    }
    bnd_fc_entry(i, rhs_model, ia, idxglo, amatsln);
  }
}

}  // namespace qv
