// File mode of the flow-model interface: the flows and heads of each time step read from the
// binary budget and head files of an earlier flow run on the same grid. Every size is checked
// against the transport grid before anything is copied, and the terms of every step must come
// in the order of the first step, so a file of another grid or another run ends the run with an
// error naming the file instead of filling the arrays with values of other cells. Likewise the
// steps: a file's step serves a transport step only when it belongs to it (a file's only step of
// a period, whatever its number, serves the whole period, with a warning when it ends elsewhere
// than the period; a period of more steps must hold the transport's steps one for one, by
// number and period time).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "discretization/dis_base.hpp"
#include "simulation/tdis.hpp"
#include "transport/gwt_fmi.hpp"
#include "utilities/constants.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

enum TermKind { kFlowja = 0, kSpdis = 1, kSat = 2, kStoSs = 3, kStoSy = 4, kPackage = 5 };

TermKind term_kind(const std::string& text) {
  const std::string t = trim(text);
  if (t == "FLOW-JA-FACE") return kFlowja;
  if (t == "DATA-SPDIS") return kSpdis;
  if (t == "DATA-SAT") return kSat;
  if (t == "STO-SS") return kStoSs;
  if (t == "STO-SY") return kStoSy;
  return kPackage;
}

[[noreturn]] void fail_on_unit(const std::string& message, int iu) {
  sim_store_error(message);
  sim_store_error_unit(iu, true);
  std::abort();  // not reached: the unit error ends the run
}

// Reduced cell of user cell nu of a record read on unit iu (0 for a removed cell); a number
// outside the grid's user cells is a file of another grid.
int reduced_cell(DisBaseType& dis, int nu, int iu, const std::string& text) {
  if (nu < 1 || nu > *dis.nodesuser) {
    fail_on_unit("    ***ERROR.  " + trim(text) + " RECORD OF THE BUDGET FILE NAMES CELL " + itoa(nu) +
                     ", OUTSIDE THE " + itoa(*dis.nodesuser) + " CELLS OF THE TRANSPORT GRID.",
                 iu);
  }
  return dis.get_nodenumber_idx1(nu, 0);
}

// Sets target to v; true when it held v already, bit for bit (a flow of -0 is not one of +0).
bool assign_same(double& target, double v) {
  const bool same = std::bit_cast<std::uint64_t>(target) == std::bit_cast<std::uint64_t>(v);
  target = v;
  return same;
}

}  // namespace

// ---- budget file ----------------------------------------------------------------------------

void GwtFmiType::fmi_open_budget_file() {
  budget_reader.bfr_initialize(*iubud, *iout);
  const int nterms = budget_reader.terms_per_step;
  term_kinds_.assign(static_cast<std::size_t>(nterms), kPackage);
  bool found_flowja = false, found_spdis = false, found_sat = false;
  int npack = 0;
  for (int i = 0; i < nterms; ++i) {
    const TermKind k = term_kind(budget_reader.step_texts[static_cast<std::size_t>(i)]);
    term_kinds_[static_cast<std::size_t>(i)] = k;
    if (k == kFlowja) found_flowja = true;
    if (k == kSpdis) found_spdis = true;
    if (k == kSat) found_sat = true;
    if (k == kStoSs) *igwfstrgss = 1;
    if (k == kStoSy) *igwfstrgsy = 1;
    if (k == kPackage) ++npack;
  }
  fmi_allocate_flow_packages(npack);
  int p = 0;
  for (int i = 0; i < nterms; ++i) {
    if (term_kinds_[static_cast<std::size_t>(i)] != kPackage) continue;
    const std::string& pname = budget_reader.step_target_packages[static_cast<std::size_t>(i)];
    const int naux = budget_reader.step_aux_counts[static_cast<std::size_t>(i)];
    const auto& aux = budget_reader.step_aux_names[static_cast<std::size_t>(i)];
    PackageBudgetType& pb = package_budgets[static_cast<std::size_t>(p)];
    pb.pbud_initialize(pname);
    pb.pbud_set_aux(naux, std::span<const std::string>(aux.data(), static_cast<std::size_t>(naux)));
    package_names[static_cast<std::size_t>(p)] = fixed_len(pname, LENPACKAGENAME);
    // A further record of a package (UZF-GWD after UZF-GWRCH) is one of its further terms.
    for (int q = 0; q < p; ++q) {
      if (package_names[static_cast<std::size_t>(q)] != package_names[static_cast<std::size_t>(p)]) continue;
      term_owner[static_cast<std::size_t>(p)] = q + 1;
      package_terms[static_cast<std::size_t>(p)] =
          fixed_len(budget_reader.step_texts[static_cast<std::size_t>(i)], LENPACKAGENAME);
      break;
    }
    ++p;
  }
  if (!found_spdis) {
    sim_store_error(
        "    ***ERROR. SPECIFIC DISCHARGE NOT FOUND IN BUDGET FILE. SAVE_SPECIFIC_DISCHARGE AND SAVE_FLOWS MUST BE "
        "ACTIVATED IN THE NPF PACKAGE.");
  }
  if (!found_sat) {
    sim_store_error(
        "    ***ERROR. SATURATION NOT FOUND IN BUDGET FILE. SAVE_SATURATION AND SAVE_FLOWS MUST BE ACTIVATED IN THE "
        "NPF PACKAGE.");
  }
  if (!found_flowja) {
    sim_store_error("    ***ERROR. FLOWJA NOT FOUND IN BUDGET FILE. SAVE_FLOWS MUST BE ACTIVATED IN THE NPF PACKAGE.");
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

bool GwtFmiType::fmi_reuse_step(bool at_end, int next_kper) {
  const int kstp = *tdis().KSTP, kper = *tdis().KPER;
  if (kstp * kper <= 1) return false;
  // The next record may be of any step of a later period: a flow run that saved only the LAST
  // step of each period.
  return at_end || next_kper > kper;
}

bool GwtFmiType::fmi_announce_step(bool at_end, int next_kper, int file_kstp, int file_kper, std::string_view terms,
                                   std::string_view source) {
  const int kstp = *tdis().KSTP, kper = *tdis().KPER;
  const std::string what(terms);
  unit_write(*iout, " ");
  if (fmi_reuse_step(at_end, next_kper)) {
    unit_write(*iout, " FMI SETTING " + what + " FOR KSTP " + itoa(kstp) + " AND KPER " + itoa(kper) + " TO " +
                          std::string(source) + " FROM KSTP " + itoa(file_kstp) + " AND KPER " + itoa(file_kper));
    return true;
  }
  unit_write(*iout, " FMI READING " + what + " FOR KSTP " + itoa(kstp) + " KPER " + itoa(kper));
  return false;
}

void GwtFmiType::fmi_reuse_past_end(int iu, std::string_view kind, int file_kstp, int file_kper) {
  // Going on with the last step is what a steady flow run feeding a longer transport run needs,
  // but a flow run that stopped early gives files that end the same way: the run says so once,
  // and the warning counts the steps that used the last step again.
  EndedFile& e = ended_files_[iu];
  if (e.steps == 0) {
    e.from_kstp = *tdis().KSTP;
    e.from_kper = *tdis().KPER;
  }
  ++e.steps;
  const std::string text = std::string(kind) + " '" + trim(unit_file_name(iu)) + "' ENDS WITH TIME STEP " +
                           itoa(file_kstp) + " OF STRESS PERIOD " + itoa(file_kper) + ": TRANSPORT MODEL " +
                           trim(name_model) + " REUSES THAT STEP FROM TIME STEP " + itoa(e.from_kstp) +
                           " OF STRESS PERIOD " + itoa(e.from_kper) + " ON, IN " + itoa(e.steps) + " TIME STEP(S).";
  sim_keep_warning(e.warning, e.steps == 1, text);
}

bool GwtFmiType::fmi_user_values(const std::vector<double>& values, Array1<double>& target, int iu,
                                 std::string_view what) {
  const int nodesuser = *dis->nodesuser;
  bool same = true;
  if (static_cast<int>(values.size()) != nodesuser) {
    fail_on_unit("    ***ERROR.  " + std::string(what) + " RECORD OF THE BUDGET FILE HOLDS " +
                     itoa(static_cast<long long>(values.size())) + " VALUES; THE TRANSPORT GRID HAS " +
                     itoa(nodesuser) + " CELLS.",
                 iu);
  }
  for (int nu = 1; nu <= nodesuser; ++nu) {
    const int n = dis->get_nodenumber_idx1(nu, 0);
    if (n > 0) same = assign_same(target(n), values[static_cast<std::size_t>(nu - 1)]) && same;
  }
  return same;
}

void GwtFmiType::fmi_read_budget_step() {
  BudgetFileReaderType& r = budget_reader;
  const int kper = *tdis().KPER;
  const int lst = *iout;
  const int iu = *iubud;
  if (fmi_announce_step(r.at_end, r.next_kper, r.kstp, r.kper, "BUDGET TERMS", "BUDGET FILE TERMS")) {
    *iflowsupdated = 0;
    budget_flows_kept_ = true;
    fmi_file_step_reused(iu, "BUDGET FILE", file_position(r));
    return;
  }
  // Whether every cell flow read is the one held, bit for bit (a file whose records repeat).
  bool same = true;
  int p = 0;
  StepRecords step;
  for (std::size_t i = 0; i < term_kinds_.size(); ++i) {
    if (!r.bfr_read_record(lst)) fail_on_unit("    ***ERROR.  GWF BUDGET READ NOT SUCCESSFUL", iu);
    if (r.kper < kper) fmi_file_step_too_many(iu, "BUDGET FILE", r.kstp, r.kper);
    if (r.kper != kper) {
      fail_on_unit("    ***ERROR.  PERIOD NUMBER IN BUDGET FILE DOES NOT MATCH PERIOD NUMBER IN TRANSPORT MODEL.", iu);
    }
    fmi_step_record_number(iu, file_position(r), i == 0, i + 1 == term_kinds_.size(), step,
                           "    ***ERROR.  IF THERE IS MORE THAN ONE TIME STEP IN THE BUDGET FILE, THEN BUDGET FILE "
                           "TIME STEPS MUST MATCH GWT MODEL TIME STEPS ONE-FOR-ONE.");
    // The records of every step must be the terms of the first step, in its order: package
    // records are matched to package budgets by their position.
    const int k = term_kinds_[i];
    const std::string& expected = budget_reader.step_texts[i];
    if (trim(r.text) != trim(expected) ||
        (k == kPackage && trim(r.target_package) != trim(budget_reader.step_target_packages[i]))) {
      fail_on_unit("    ***ERROR.  BUDGET FILE TERM " + trim(r.text) + " " + trim(r.target_package) + " FOUND WHERE " +
                       trim(expected) + " " + trim(budget_reader.step_target_packages[i]) +
                       " WAS EXPECTED: THE TERMS OF EVERY TIME STEP MUST BE THOSE OF THE FIRST.",
                   iu);
    }
    switch (k) {
      case kFlowja: {
        if (static_cast<int>(r.flowja.size()) != *dis->nja) {
          fail_on_unit("    ***ERROR.  FLOW-JA-FACE RECORD OF THE BUDGET FILE HOLDS " +
                           itoa(static_cast<long long>(r.flowja.size())) + " VALUES; THE TRANSPORT GRID HAS " +
                           itoa(*dis->nja) + " CONNECTION POSITIONS.",
                       iu);
        }
        const std::size_t bytes = r.flowja.size() * sizeof(double);
        if (same && bytes > 0 && std::memcmp(gwfflowja.data(), r.flowja.data(), bytes) != 0) same = false;
        for (int ipos = 1; ipos <= *dis->nja; ++ipos) gwfflowja(ipos) = r.flowja[static_cast<std::size_t>(ipos - 1)];
        break;
      }
      case kSpdis:
      case kSat: {
        const int need = k == kSpdis ? 3 : 1;
        if (r.aux_count < need) {
          fail_on_unit("    ***ERROR.  " + trim(r.text) + " RECORD OF THE BUDGET FILE HOLDS " + itoa(r.aux_count) +
                           " VALUES PER ENTRY; " + itoa(need) + " ARE NEEDED.",
                       iu);
        }
        for (int j = 1; j <= r.list_length; ++j) {
          const int nu = r.source_nodes[static_cast<std::size_t>(j - 1)];
          const int n = reduced_cell(*dis, nu, iu, r.text);
          if (n < 1) continue;
          if (k == kSpdis) {
            for (int c = 1; c <= 3; ++c) same = assign_same(gwfspdis(c, n), r.aux(c, j)) && same;
          } else {
            same = assign_same(gwfsat(n), r.aux(1, j)) && same;
          }
        }
        break;
      }
      case kStoSs:
        same = fmi_user_values(r.flows, gwfstrgss, iu, "STO-SS") && same;
        break;
      case kStoSy:
        same = fmi_user_values(r.flows, gwfstrgsy, iu, "STO-SY") && same;
        break;
      default: {
        PackageBudgetType& pb = package_budgets[static_cast<std::size_t>(p)];
        ++p;
        const auto n = static_cast<std::size_t>(r.list_length);
        pb.pbud_copy_values(r.target_package, std::span<const std::string>(r.aux_names.data(), r.aux_names.size()),
                            r.list_length, r.aux_count, std::span<const int>(r.source_nodes.data(), n),
                            std::span<const double>(r.flows.data(), n),
                            std::span<const double>(r.aux_values.data(), r.aux_values.size()));
        for (int j = 1; j <= r.list_length; ++j) pb.nodes(j) = reduced_cell(*dis, pb.nodes(j), iu, r.text);
        // The record leaves out the entries without a cell: each entry keeps its own number.
        pb.pbud_set_entry_ids(std::span<const int>(r.target_nodes.data(), n));
        break;
      }
    }
  }
  budget_flows_kept_ = same;
  fmi_file_step_read(iu, "BUDGET FILE", file_position(r));
}

void GwtFmiType::fmi_close_budget_file() {
  budget_reader.bfr_finalize();
}

// ---- head file ------------------------------------------------------------------------------

void GwtFmiType::fmi_open_head_file() {
  head_reader.hfr_initialize(*iuhds, *iout);
  // A file without a head record (an empty one) would leave every head at 0 for the whole run.
  if (head_reader.records_per_step < 1) fail_on_unit("    ***ERROR.  THE HEAD FILE HOLDS NO HEAD RECORD.", *iuhds);
}

void GwtFmiType::fmi_read_head_step() {
  HeadFileReaderType& r = head_reader;
  const int kper = *tdis().KPER;
  const int lst = *iout;
  const int iu = *iuhds;
  if (fmi_announce_step(r.at_end, r.next_kper, r.kstp, r.kper, "HEAD", "BINARY FILE HEADS")) {
    fmi_file_step_reused(iu, "HEAD FILE", file_position(r));
    return;
  }
  const int nodesuser = *dis->nodesuser;
  StepRecords step;
  for (int rec = 1; rec <= r.records_per_step; ++rec) {
    if (!r.hfr_read_record(lst)) fail_on_unit("    GWF HEAD READ NOT SUCCESSFUL", iu);
    if (r.kper < kper) fmi_file_step_too_many(iu, "HEAD FILE", r.kstp, r.kper);
    if (r.kper != kper)
      fail_on_unit("    PERIOD NUMBER IN HEAD FILE DOES NOT MATCH PERIOD NUMBER IN TRANSPORT MODEL.", iu);
    fmi_step_record_number(iu, file_position(r), rec == 1, rec == r.records_per_step, step,
                           "    IF THERE IS MORE THAN ONE TIME STEP IN THE HEAD FILE, THEN HEAD FILE TIME STEPS MUST "
                           "MATCH GWT MODEL TIME STEPS ONE-FOR-ONE.");
    // The records of a step hold the user cells, layer after layer.
    const long long c = static_cast<long long>(r.values.size());
    if (c * r.records_per_step != nodesuser) {
      fail_on_unit("    HEAD RECORD OF THE HEAD FILE HOLDS " + itoa(c) + " VALUES; " + itoa(r.records_per_step) +
                       " SUCH RECORDS DO NOT MAKE THE " + itoa(nodesuser) + " CELLS OF THE TRANSPORT GRID.",
                   iu);
    }
    for (long long j = 1; j <= c; ++j) {
      const int nu = static_cast<int>(c * (rec - 1) + j);
      const int n = dis->get_nodenumber_idx1(nu, 0);
      if (n > 0) gwfhead(n) = r.values[static_cast<std::size_t>(j - 1)];
    }
  }
  fmi_file_step_read(iu, "HEAD FILE", file_position(r));
}

void GwtFmiType::fmi_close_head_file() {
  head_reader.hfr_finalize();
}

// ---- the files' steps against the transport's --------------------------------------------

namespace {

// The start of every error of a flow file whose steps do not serve the transport's.
std::string one_for_one(std::string_view kind, int iu, std::string_view holds, int kper, std::string_view model) {
  return "    ***ERROR.  " + std::string(kind) + " '" + trim(unit_file_name(iu)) + "' HOLDS " + std::string(holds) +
         " IN STRESS PERIOD " + itoa(kper) + ", SO ITS TIME STEPS MUST MATCH THOSE OF TRANSPORT MODEL " + trim(model) +
         " ONE FOR ONE: ";
}

std::string number(double v) {
  return trim(fmt_g0(v));
}

}  // namespace

bool GwtFmiType::fmi_first_in_period(int iu, int kper) const {
  const auto it = file_steps_.find(iu);
  return it == file_steps_.end() || it->second.period_steps == 0 || it->second.kper != kper;
}

void GwtFmiType::fmi_step_record_number(int iu, const FilePosition& at, bool first, bool last, StepRecords& s,
                                        std::string_view message) {
  if (first) s = {at.kstp, false};
  if (at.kstp > 1 && at.kstp != *tdis().KSTP) s.off = true;
  if (!s.off) return;
  // A step of another number is right only as the file's only step of the period: every record
  // of the step carries that number, and after the step's last record the file ends or goes on
  // with another period.
  const bool only_step =
      at.kstp == s.kstp && fmi_first_in_period(iu, at.kper) && (!last || at.at_end || at.next_kper != at.kper);
  if (!only_step) fail_on_unit(std::string(message), iu);
}

void GwtFmiType::fmi_file_step_read(int iu, std::string_view kind, const FilePosition& at) {
  const int kper = *tdis().KPER;
  if (at.kper < kper) fmi_file_step_too_many(iu, kind, at.kstp, at.kper);
  if (at.kper != kper) {
    fail_on_unit(
        "    ***ERROR.  PERIOD NUMBER IN " + std::string(kind) + " DOES NOT MATCH PERIOD NUMBER IN TRANSPORT MODEL.",
        iu);
  }
  FileSteps& f = file_steps_[iu];
  f.kind = kind;
  f.period_steps = f.period_steps > 0 && at.kper == f.kper ? f.period_steps + 1 : 1;
  f.kstp = at.kstp;
  f.kper = at.kper;
  f.pertim = at.pertim;
  // A period of one step in the file (a steady flow period, or the LAST step saved) serves every
  // transport step of the period; a period of more steps holds the flows of steps of its own
  // lengths.
  f.matched = f.period_steps > 1 || (!at.at_end && at.next_kper == at.kper);
  if (f.matched) {
    fmi_file_step_time(iu, f, false);
  } else {
    fmi_lone_step_end(iu, f);
  }
}

void GwtFmiType::fmi_lone_step_end(int iu, const FileSteps& f) {
  const double perlen = tdis().PERLEN(f.kper);
  // The same tolerance as the steps matched one for one.
  if (std::fabs(f.pertim - perlen) <= 1e-6 * std::fabs(perlen)) return;
  // The flows of a time inside the period (a flow run that saved its FIRST step, or stopped
  // after it) or past it, where the period's own are not in the file: the run goes on with
  // them, and says so once per file, counting the periods.
  LoneStepFile& l = lone_step_files_[iu];
  ++l.periods;
  if (l.periods == 1) {
    l.text = f.kind + " '" + trim(unit_file_name(iu)) + "' HOLDS ONE TIME STEP OF STRESS PERIOD " + itoa(f.kper) +
             ", TIME STEP " + itoa(f.kstp) + ", WHICH ENDS AT PERIOD TIME " + number(f.pertim) +
             (f.pertim < perlen ? " BEFORE" : " AFTER") + " THE PERIOD ENDS AT " + number(perlen) +
             ": TRANSPORT MODEL " + trim(name_model) + " USES THAT STEP FOR THE WHOLE PERIOD, IN ";
  }
  const std::string text = l.text + itoa(l.periods) + " STRESS PERIOD(S).";
  sim_keep_warning(l.warning, l.periods == 1, text);
}

void GwtFmiType::fmi_file_step_reused(int iu, std::string_view kind, const FilePosition& at) {
  const int kstp = *tdis().KSTP, kper = *tdis().KPER;
  FileSteps& f = file_steps_[iu];
  f.kind = kind;
  f.matched = false;
  if (at.kper == kper) {
    if (f.period_steps <= 1) return;
    // The file goes on with a later period: it holds fewer steps in this one than the transport.
    if (!at.at_end) {
      fail_on_unit(one_for_one(kind, iu, itoa(f.period_steps) + " TIME STEPS", kper, name_model) +
                       "THE TRANSPORT MODEL HAS A TIME STEP " + itoa(kstp) + " IN THAT PERIOD.",
                   iu);
    }
  } else if (!at.at_end) {
    fail_on_unit("    ***ERROR.  " + std::string(kind) + " '" + trim(unit_file_name(iu)) +
                     "' HOLDS NO TIME STEP OF STRESS PERIOD " + itoa(kper) + " OF TRANSPORT MODEL " + trim(name_model) +
                     ": TIME STEP " + itoa(at.next_kstp) + " OF STRESS PERIOD " + itoa(at.next_kper) +
                     " FOLLOWS TIME STEP " + itoa(at.kstp) + " OF STRESS PERIOD " + itoa(at.kper) + ".",
                 iu);
  }
  // Past the last step the file shows: what a flow run that stopped early leaves.
  fmi_reuse_past_end(iu, kind, at.kstp, at.kper);
}

void GwtFmiType::fmi_file_step_too_many(int iu, std::string_view kind, int file_kstp, int file_kper) {
  const std::string steps = read_kper_ == file_kper ? itoa(read_kstp_) : std::string("FEWER");
  fail_on_unit(one_for_one(kind, iu, "MORE THAN ONE TIME STEP", file_kper, name_model) + "ITS TIME STEP " +
                   itoa(file_kstp) + " FOLLOWS, BUT THE TRANSPORT MODEL HAS " + steps + " TIME STEPS IN THAT PERIOD.",
               iu);
}

void GwtFmiType::fmi_file_step_time(int iu, const FileSteps& f, bool retried) const {
  const int kstp = *tdis().KSTP;
  const double pertim = *tdis().PERTIM;
  // Both runs add up the same step lengths; a relative 1e-6 leaves room for lengths written
  // with fewer digits.
  if (f.kstp == kstp && std::fabs(f.pertim - pertim) <= 1e-6 * std::fabs(pertim)) return;
  fail_on_unit(one_for_one(f.kind, iu, "MORE THAN ONE TIME STEP", f.kper, name_model) + "ITS TIME STEP " +
                   itoa(f.kstp) + " ENDS AT PERIOD TIME " + number(f.pertim) + ", TRANSPORT TIME STEP " + itoa(kstp) +
                   (retried ? ", RETRIED WITH A SHORTER LENGTH," : "") + " AT " + number(pertim) + ".",
               iu);
}

void GwtFmiType::fmi_check_retried_step() const {
  for (const auto& [iu, f] : file_steps_) {
    if (f.matched) fmi_file_step_time(iu, f, true);
  }
}

void GwtFmiType::fmi_advance_file_budget(BudgetObjectType& b) {
  const BudgetFileReaderType& r = *b.file_reader;
  const bool first = *tdis().KSTP * *tdis().KPER == 1;
  // The first step of the file was read with the object.
  const bool keeps = !first && b.budobj_bfr_keeps();
  const FilePosition before = file_position(r);
  if (keeps) fmi_file_step_reused(r.unit, "BUDGET FILE", before);
  b.budobj_bfr_advance(dis, *iout);
  if (!keeps) {
    fmi_file_step_read(r.unit, "BUDGET FILE", file_position(r));
  }
}

}  // namespace qv
