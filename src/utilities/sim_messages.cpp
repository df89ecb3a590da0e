/*
 * Collects messages in process-wide stores and turns them into the end-of-run reports and exit
 * code. Messages pile up during the run, and sim_write_summaries prints them and then closes the
 * files. Two paths lead to the end: an error stored with terminate set stops at once through
 * terminate_run, while a run that reaches its end goes through sim_final_message. Convergence
 * works in steps: sim_note_convergence_failure holds a text, sim_check_convergence counts and
 * consumes it, and sim_final_message reports the total. The exit code travels in
 * simvars().return_code, so the order in which these functions write it matters.
 */
#include "utilities/sim_messages.hpp"

#include "utilities/general.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"
#include "utilities/version.hpp"

namespace qv {

namespace {
SimMessages g_msgs;

// A terminating path never ends with status 0: an error was asked to stop the run even when
// the error store refused or lost its text.
[[noreturn]] void terminate_run() {
  sim_write_summaries();
  // The summaries set code 2 only for entries in sim_errors. A run stopped by a unit error alone
  // still has 0 here, and this line makes it 2; a nonzero code set earlier is kept.
  if (simvars().return_code == 0) simvars().return_code = 2;
  util_stop_with_code(simvars().return_code);
}
}  // namespace

SimMessages& sim_messages() {
  return g_msgs;
}
void sim_messages_reset() {
  // Assigns in place, so references handed out by sim_messages() stay valid and see the emptied
  // stores.
  g_msgs = SimMessages{};
}

void sim_init_messages() {
  g_msgs.sim_errors.msg_init();
  g_msgs.sim_unit_errors.msg_init();
  g_msgs.sim_warnings.msg_init();
  g_msgs.sim_notes.msg_init();
  banner_write(simvars().screen_unit, std::nullopt, false, false);
}

void sim_set_max_errors(int n) {
  g_msgs.sim_errors.msg_set_max(n);
}
int sim_count_errors() {
  return g_msgs.sim_errors.msg_count();
}
int sim_count_warnings() {
  return g_msgs.sim_warnings.msg_count();
}
int sim_count_notes() {
  return g_msgs.sim_notes.msg_count();
}

void sim_store_note(std::string_view text) {
  g_msgs.sim_notes.msg_store(text);
}

void sim_store_warning(std::string_view text, std::optional<std::string_view> substring) {
  g_msgs.sim_warnings.msg_store(text, substring);
}

// Comparing the count before and after shows whether the store took the text: 3 then 4 returns 4,
// while 3 then 3 returns 0.
int sim_store_warning_kept(std::string_view text) {
  const int before = g_msgs.sim_warnings.msg_count();
  g_msgs.sim_warnings.msg_store(text);
  const int after = g_msgs.sim_warnings.msg_count();
  return after > before ? after : 0;
}

void sim_update_warning(int k, std::string_view text) {
  g_msgs.sim_warnings.msg_replace(k, text);
}

// The caller owns k and must keep it between calls. If the first store was refused, k is 0 and
// later calls do nothing.
void sim_keep_warning(int& k, bool first, std::string_view text) {
  if (first) {
    k = sim_store_warning_kept(text);
  } else if (k > 0) {
    sim_update_warning(k, text);
  }
}

void sim_store_deprecation(std::string_view block, std::string_view varname, std::string_view version,
                           std::optional<std::string_view> more, std::optional<int> unit) {
  // Builds one sentence from optional parts, for example: OPTIONS BLOCK VARIABLE 'X' IN FILE
  // 'a.txt' WAS DEPRECATED IN VERSION 1.2.
  std::string t = rtrim(block) + " BLOCK VARIABLE '" + rtrim(varname) + "'";
  if (unit) t += " IN FILE '" + rtrim(fixed_len(sim_write_basename(*unit), 300)) + "'";
  t += " WAS DEPRECATED IN VERSION " + rtrim(version) + ".";
  if (more) t += " " + rtrim(*more) + ".";
  g_msgs.sim_warnings.msg_store(t);
}

void sim_store_error(std::string_view text, bool terminate) {
  g_msgs.sim_errors.msg_store(text);
  if (terminate) terminate_run();
}

void sim_store_line_count_errors(std::span<const int> counts, const std::function<std::string(int)>& missing,
                                 const std::function<std::string(int, int)>& repeated) {
  // Errors are stored without stopping, so one pass reports every bad item and the caller decides
  // when to end. Counts of {1, 0, 3} call missing(2) and repeated(3, 3).
  for (std::size_t k = 0; k < counts.size(); ++k) {
    const int i = static_cast<int>(k) + 1;
    if (counts[k] == 0) {
      sim_store_error(missing(i));
    } else if (counts[k] > 1) {
      sim_store_error(repeated(i, counts[k]));
    }
  }
}

// The text goes to sim_unit_errors, which sim_count_errors does not count. Termination is the
// default here, unlike in sim_store_error.
void sim_store_error_unit(int unit, bool terminate) {
  std::string t = "ERROR OCCURRED WHILE READING FILE '" + trim(unit_file_name(unit)) + "'";
  // The cut applies to the whole sentence, so a very long file name also loses the closing quote.
  if (t.size() > 300) t.resize(300);
  g_msgs.sim_unit_errors.msg_store(t);
  if (terminate) terminate_run();
}

void sim_store_error_filename(std::string_view filename, bool terminate) {
  std::string t = "ERROR OCCURRED WHILE READING FILE '" + trim(filename) + "'";
  if (t.size() > 300) t.resize(300);
  g_msgs.sim_unit_errors.msg_store(t);
  if (terminate) terminate_run();
}

std::string sim_write_basename(int unit) {
  std::string name = unit_file_name(unit);
  const int kind = os_kind();
  std::size_t pos = std::string::npos;
  // Kind 3 splits at backslashes only, and kinds 1 and 2 at slashes only. Any other kind tries the
  // slash first and the backslash if there is none. A name without a separator comes back whole.
  if (kind == 3) {
    pos = name.rfind('\\');
  } else if (kind == 1 || kind == 2) {
    pos = name.rfind('/');
  } else {
    pos = name.rfind('/');
    if (pos == std::string::npos) pos = name.rfind('\\');
  }
  if (pos != std::string::npos) name = name.substr(pos + 1);
  return name;
}

void sim_set_converged() {
  simvars().sim_converged = 1;
}

bool sim_check_convergence() {
  auto& sv = simvars();
  std::string failure;
  // The swap empties step_failure whatever the outcome, so a text from this step cannot be blamed
  // on a later one.
  failure.swap(g_msgs.step_failure);
  if (sv.sim_converged == 0) {
    ++sv.sim_failed_steps;
    if (g_msgs.first_failure.empty()) g_msgs.first_failure = failure;
    // With CONTINUE the flag is set back to 1 so that the run goes on. The failure survives only
    // in sim_failed_steps and first_failure, so both must be updated before this point.
    if (sv.sim_continue == 1) {
      sv.sim_converged = 1;
      return true;
    }
    static const MsgLayout fail =
        layouts::literal(" Simulation convergence failure. Simulation will terminate after output and deallocation.");
    MsgOptions o;
    o.unit = sv.sim_listing_unit;
    o.layout = &fail;
    if (sv.sim_listing_unit > 0) util_write_message("", o);
    // sim_converged stays 0 on this path; sim_final_message reads it to choose the closing line
    // and exit code 1.
    return false;
  }
  return true;
}

void sim_write_summaries(std::optional<std::string_view> stop_message) {
  auto& sv = simvars();
  std::optional<int> lst;
  if (sv.sim_listing_unit > 0) lst = sv.sim_listing_unit;
  // The reports and the stop line must come before sim_close_files, which may close the listing
  // unit they are written to.
  g_msgs.sim_notes.msg_print("NOTES:", "note(s)", lst, 1);
  g_msgs.sim_warnings.msg_print("WARNING REPORT:", "warning(s)", lst, 1);
  g_msgs.sim_errors.msg_print("ERROR REPORT:", "error(s)", lst, 0);
  g_msgs.sim_unit_errors.msg_print("UNIT ERROR REPORT:", "file unit error(s)", lst, 0);
  const std::string stop = stop_message ? rtrim(*stop_message) : std::string();
  if (!stop.empty()) {
    if (sv.sim_listing_unit > 0) util_write_message(" " + stop, sv.sim_listing_unit);
    util_write_message(" " + stop, sv.screen_unit);
  }
  if (sim_count_errors() >= 1) {
    sv.return_code = 2;
    // The stop line once: a second copy after the report says nothing more.
    if (stop.empty()) {
      if (sv.sim_listing_unit > 0) util_write_message(" ", sv.sim_listing_unit);
      util_write_message(" ", sv.screen_unit);
    }
  }
  sim_close_files();
}

void sim_close_files() {
  auto& sv = simvars();
  // Covers the numbers from the counter's start value, 1000, up to but not including next_unit.
  // Unit 6 lies outside that range and is flushed, not closed.
  for (int u = 1000; u < sv.next_unit; ++u) {
    if (unit_is_open(u)) unit_close(u);
  }
  unit_flush(6);
}

void sim_stop_with_error() {
  sim_write_summaries();
  util_stop_with_code(simvars().return_code);
}

void sim_note_convergence_failure(std::string_view text) {
  // Keeps the first text of a step; later ones are dropped until sim_check_convergence takes it.
  if (g_msgs.step_failure.empty()) g_msgs.step_failure = trim(text);
}

void sim_final_message() {
  auto& sv = simvars();
  if (sv.sim_failed_steps > 0) {
    const std::string t = " Simulation convergence failure occurred " + itoa(sv.sim_failed_steps) + " time(s).";
    // The choice of store affects the exit code: an entry in sim_errors makes sim_write_summaries
    // set 2, whereas a warning leaves the code alone. Both lines must be stored before the
    // summaries are printed.
    MessageType& store = sv.sim_continue != 0 ? g_msgs.sim_warnings : g_msgs.sim_errors;
    store.msg_store(t);
    // Where to look: the count alone does not say which solution, model and step failed.
    if (!g_msgs.first_failure.empty())
      store.msg_store(std::string(sv.sim_failed_steps > 1 ? " First failure: " : " Failure: ") + g_msgs.first_failure);
  }
  sim_write_summaries(sv.sim_converged != 0 ? "Normal termination of simulation."
                                            : "Premature termination of simulation.");
  // Runs after the summaries so that 1 replaces the 2 they may have set. Three failed steps
  // without CONTINUE, ending unconverged, thus exit with 1; with CONTINUE the code is left as it
  // was.
  if (sv.sim_converged == 0 && sv.sim_continue == 0) sv.return_code = 1;
  g_msgs.sim_errors.msg_deallocate();
  g_msgs.sim_unit_errors.msg_deallocate();
  g_msgs.sim_warnings.msg_deallocate();
  g_msgs.sim_notes.msg_deallocate();
  util_stop_with_code(sv.return_code);
}

}  // namespace qv
