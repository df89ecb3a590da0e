/*
 * Stores the entries of one flow term in parallel arrays, sums them by sign and moves them to and
 * from budget file records. A package calls budterm_initialize once, then in each step
 * budterm_reset followed by one budterm_update_term per entry, with next_slot marking where the
 * next one goes. A term fed from a file skips those calls: budterm_fill_from_bfr sizes the arrays
 * itself and overwrites them. In both cases entry_count tells the summing and saving methods how
 * much of the arrays is in use.
 */
#include "output/budget_term.hpp"

#include <algorithm>

#include "discretization/dis_base.hpp"
#include "output/binary_input.hpp"
#include "output/budget_file_reader.hpp"
#include "utilities/binary_records.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

constexpr const char* kWhat = "Budget file";

// The reduced node of user node id read from a file: range-checked against the grid first.
int to_reduced(DisBaseType* dis, int id, int unit, const std::string& text) {
  // Without a grid the id passes unchanged. Otherwise the range is tested before the lookup, so
  // that a bad id is reported with its record and file.
  if (!dis) return id;
  if (id < 1 || id > *dis->nodesuser)
    binin::malformed(unit, kWhat, "node " + itoa(id) + " of record " + trim(text) + " is not a cell of the grid");
  return dis->get_nodenumber_idx1(id, 0);
}

}  // namespace

void BudgetTermType::budterm_initialize(std::string_view flowtype, std::string_view text1id1, std::string_view text2id1,
                                        std::string_view text1id2, std::string_view text2id2, int maxlist, bool olconv1,
                                        bool olconv2, int naux, std::span<const std::string> auxtxt, bool ordered_id1) {
  term_text = fixed_len(flowtype, 16);
  source_model = fixed_len(text1id1, 16);
  source_package = fixed_len(text2id1, 16);
  target_model = fixed_len(text1id2, 16);
  target_package = fixed_len(text2id2, 16);
  capacity = maxlist;
  convert_id1 = olconv1;
  convert_id2 = olconv2;
  aux_count = naux;
  entry_count = 0;
  next_slot = 1;
  // Needs capacity and aux_count from above, and blanks the auxiliary names, so the names are
  // copied afterwards. Names beyond naux are dropped; missing ones stay blank.
  budterm_allocate_arrays();
  for (std::size_t k = 0; k < aux_names.size() && k < auxtxt.size(); ++k) aux_names[k] = fixed_len(auxtxt[k], 16);
  id1_sorted = ordered_id1;
}

void BudgetTermType::budterm_allocate_arrays() {
  const auto n = static_cast<std::size_t>(std::max(capacity, 0));
  const auto na = static_cast<std::size_t>(std::max(aux_count, 0));
  source_ids.assign(n, 0);
  target_ids.assign(n, 0);
  flows.assign(n, 0.0);
  aux_values.assign(n * na, 0.0);
  aux_names.assign(na, std::string(16, ' '));
}

// Moves just the count and the slot; the old entries stay in the arrays. An owner that then writes
// fewer than nlist entries leaves those of an earlier step in the sums and the saved record.
void BudgetTermType::budterm_reset(int nlist) {
  if (nlist < 0 || nlist > capacity)
    sim_store_error("Programming error: budget term " + trim(term_text) + " of " + trim(source_package) +
                        " cannot hold " + itoa(nlist) + " entries; its capacity is " + itoa(capacity) + ".",
                    true);
  entry_count = nlist;
  next_slot = 1;
}

void BudgetTermType::budterm_update_term(int id1, int id2, double flow, std::span<const double> auxvar) {
  // The limit is the capacity, not the count given to budterm_reset; entries beyond that count are
  // stored but neither summed nor saved.
  if (next_slot < 1 || next_slot > capacity)
    sim_store_error("Programming error: budget term " + trim(term_text) + " of " + trim(source_package) +
                        " cannot take entry " + itoa(next_slot) + "; its capacity is " + itoa(capacity) + ".",
                    true);
  const auto i = static_cast<std::size_t>(next_slot - 1);
  source_ids[i] = id1;
  target_ids[i] = id2;
  flows[i] = flow;
  // With aux_count = 2, slot 3 has i = 2 and fills aux_values[4] and [5]. Values not supplied keep
  // what the slot held before, and surplus ones are ignored so that they cannot run into the next
  // entry.
  if (!auxvar.empty()) {
    const auto na = static_cast<std::size_t>(aux_count);
    std::copy_n(auxvar.begin(), std::min(na, auxvar.size()), aux_values.begin() + static_cast<long>(i * na));
  }
  ++next_slot;
}

// Overwrites both arguments and returns both as positive amounts: flows 5, -2 and 3 give ratin 8
// and ratout 2.
void BudgetTermType::budterm_accumulate_flow(double& ratin, double& ratout) const {
  ratin = 0.0;
  ratout = 0.0;
  for (int i = 0; i < entry_count; ++i) {
    const double q = flows[static_cast<std::size_t>(i)];
    if (q < 0.0)
      ratout -= q;
    else
      ratin += q;
  }
}

void BudgetTermType::budterm_save_flows(DisBaseType* dis, int ibinun, int kstp, int kper, double delt, double pertim,
                                        double totim, int iout) const {
  int nlist = 0;
  // The header carries the list length ahead of the entries, so they are counted first. This test
  // and the skip in the loop below must agree, or the length would not match what follows. Entries
  // left out here still count in budterm_accumulate_flow.
  for (int i = 0; i < entry_count; ++i)
    if (source_ids[static_cast<std::size_t>(i)] > 0 && target_ids[static_cast<std::size_t>(i)] > 0) ++nlist;
  io_write_budget_list_header(kstp, kper, term_text, source_model, source_package, target_model, target_package, ibinun,
                              aux_count, aux_names, nlist, 1, 1, nlist, iout, delt, pertim, totim);
  const auto na = static_cast<std::size_t>(aux_count);
  for (int i = 0; i < entry_count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (source_ids[k] <= 0 || target_ids[k] <= 0) continue;
    const std::span<const double> aux(aux_values.data() + k * na, na);
    dis->record_srcdst_list_entry(ibinun, source_ids[k], target_ids[k], flows[k], aux_count, aux, convert_id1,
                                  convert_id2);
  }
}

// Growing clears the entries instead of keeping them, which suits its caller,
// budterm_fill_from_bfr, as that rewrites them all.
void BudgetTermType::ensure_capacity(int n) {
  if (capacity >= n && static_cast<int>(source_ids.size()) >= n) return;
  capacity = n;
  const auto un = static_cast<std::size_t>(n);
  source_ids.assign(un, 0);
  target_ids.assign(un, 0);
  flows.assign(un, 0.0);
  aux_values.assign(un * static_cast<std::size_t>(std::max(aux_count, 0)), 0.0);
}

void BudgetTermType::set_aux_count(int naux) {
  if (static_cast<int>(aux_names.size()) != naux)
    aux_names.assign(static_cast<std::size_t>(naux), std::string(16, ' '));
  aux_count = naux;
  // Room for the whole capacity, not just the entries in use: capacity 4 with 3 values needs 12. A
  // new count also changes the stride, so older values no longer belong to their entries until
  // they are refilled.
  const auto need = static_cast<std::size_t>(std::max(capacity, 0)) * static_cast<std::size_t>(naux);
  if (aux_values.size() < need) aux_values.resize(need, 0.0);
}

void BudgetTermType::budterm_fill_from_bfr(const BudgetFileReaderType& bfr, DisBaseType* dis) {
  term_text = bfr.text;
  source_model = bfr.source_model;
  source_package = bfr.source_package;
  target_model = bfr.target_model;
  target_package = bfr.target_package;
  // Comes before ensure_capacity, which sizes aux_values from aux_count; the other way round, a
  // growing list would be sized with the count of the previous record.
  set_aux_count(bfr.aux_count);
  ensure_capacity(bfr.list_length);
  for (std::size_t a = 0; a < aux_names.size() && a < bfr.aux_names.size(); ++a) aux_names[a] = bfr.aux_names[a];
  entry_count = bfr.list_length;
  const auto na = static_cast<std::size_t>(aux_count);
  for (int i = 0; i < entry_count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // The flags belong to the term, not to the record, so they have to be set before the fill.
    source_ids[k] = convert_id1 ? to_reduced(dis, bfr.source_nodes[k], bfr.unit, bfr.text) : bfr.source_nodes[k];
    target_ids[k] = convert_id2 ? to_reduced(dis, bfr.target_nodes[k], bfr.unit, bfr.text) : bfr.target_nodes[k];
    flows[k] = bfr.flows[k];
    for (std::size_t a = 0; a < na; ++a) aux_values[k * na + a] = bfr.aux_values[k * na + a];
  }
}

void BudgetTermType::budterm_da() {
  source_ids.clear();
  target_ids.clear();
  flows.clear();
  aux_values.clear();
  aux_names.clear();
  // With no capacity left, a later budterm_update_term ends in its error instead of writing into
  // the emptied arrays.
  capacity = 0;
  entry_count = 0;
}

}  // namespace qv
