#pragma once
// The simulation's four message stores (notes, warnings, errors, unit errors), the rules by
// which a run ends, and the end-of-run summaries and exit status.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "utilities/message.hpp"

namespace qv {

struct SimMessages {
  MessageType sim_errors;
  MessageType sim_unit_errors;
  MessageType sim_warnings;
  MessageType sim_notes;
  // Where the run first failed to converge (solution, models, period, step), "" before; and
  // the first failure of the step in progress, which counts once the step is done with.
  std::string first_failure;
  std::string step_failure;
};
SimMessages& sim_messages();
void sim_messages_reset();

void sim_init_messages();
void sim_set_max_errors(int n);
int sim_count_errors();
int sim_count_warnings();
int sim_count_notes();

void sim_store_note(std::string_view text);
void sim_store_warning(std::string_view text, std::optional<std::string_view> substring = std::nullopt);
// A warning whose text the run keeps up to date (a count that grows step by step): stores it
// and returns its number among the warnings held, 0 when the store refused it; the text of a
// number given back can then be replaced.
int sim_store_warning_kept(std::string_view text);
void sim_update_warning(int k, std::string_view text);
// The two together: stores the warning when `first` (k becomes its number), else replaces the
// text of warning k when the store took it.
void sim_keep_warning(int& k, bool first, std::string_view text);
void sim_store_deprecation(std::string_view block, std::string_view varname, std::string_view version,
                           std::optional<std::string_view> more = std::nullopt, std::optional<int> unit = std::nullopt);
void sim_store_error(std::string_view text, bool terminate = false);
void sim_store_error_unit(int unit, bool terminate = true);
void sim_store_error_filename(std::string_view filename, bool terminate = true);
// A block that gives each of its items one line: stores an error for each item it gave no line or more than
// one. counts[i - 1] holds the lines read for item i; missing(i) and repeated(i, count) word the errors.
void sim_store_line_count_errors(std::span<const int> counts, const std::function<std::string(int)>& missing,
                                 const std::function<std::string(int, int)>& repeated);
// The name of the file open on the unit without its directory part.
std::string sim_write_basename(int unit);

void sim_set_converged();
// Notes a step that a solution did not converge in, worded by the solution. The first of the
// first step that fails for good (not solved again shorter) is named after the count of failed
// steps at the end of the run.
void sim_note_convergence_failure(std::string_view text);
bool sim_check_convergence();
void sim_write_summaries(std::optional<std::string_view> stop_message = std::nullopt);
void sim_close_files();
[[noreturn]] void sim_stop_with_error();
[[noreturn]] void sim_final_message();

}  // namespace qv
