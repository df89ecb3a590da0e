#include "output/print_save_manager.hpp"

#include <algorithm>
#include <string>

#include "utilities/input_output.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

constexpr int kValuesPerLine = 50;

// A schedule line that cannot be read ends the run, naming the file it came from when known.
[[noreturn]] void bad_line(const std::string& msg, int inunit) {
  if (inunit > 0) {
    sim_store_error(msg);
    sim_store_error_unit(inunit, true);
  }
  sim_store_error(msg, true);
  throw StopRun(2);  // not reached: the terminating store ends the run
}

// LAST follows the time discretization's end of the period, not the step count NSTP: an
// adaptive period may take more or fewer steps than its NSTP.
bool selected(int kstp, bool endofperiod, bool every, bool first, bool last, int freq, const std::vector<int>& steps) {
  if (every) return true;
  if (kstp == 1 && first) return true;
  if (endofperiod && last) return true;
  if (freq > 0 && kstp % freq == 0) return true;
  return std::find(steps.begin(), steps.end(), kstp) != steps.end();
}

}  // namespace

void PrintSaveManagerType::psm_init() {
  *this = PrintSaveManagerType{};
}

void PrintSaveManagerType::psm_rp(std::string_view linein, int iout, int inunit) {
  std::string line = std::string(linein) + " ";
  const std::string text = trim(linein);
  int pos = 1, ws = 0, we = 0, ival = 0;
  double rval = 0.0;
  auto next_upper = [&] {
    io_read_word(line, pos, ws, we, WORD_UPPER, ival, rval, iout, inunit);
    return rtrim(line.substr(static_cast<std::size_t>(ws - 1), static_cast<std::size_t>(we - ws + 1)));
  };
  auto next_int = [&] {
    io_read_word(line, pos, ws, we, WORD_INTEGER, ival, rval, iout, inunit);
    return ival;
  };
  // A number the line stops short of (or a quoted empty word) reads as 0; where a number must
  // stand, that is the missing-value error, not a selection of no step.
  auto require_number = [&] {
    if (ws == we && we == static_cast<int>(line.size())) {
      bad_line("Could not read variable of type INTEGER from the following line: '" + text + "'.", inunit);
    }
  };
  auto say = [iout](const std::string& s) {
    if (iout > 0) unit_write(iout, std::string(6, ' ') + s);
  };

  const std::string action = next_upper();
  const bool lp = action == "PRINT";
  const bool ls = action == "SAVE";
  if (!lp && !ls) bad_line("Looking for PRINT or SAVE. Found:" + text, inunit);
  print_requested = lp;
  save_requested = ls;
  const std::string verb = lp ? "PRINTED" : "SAVED";

  const std::string sel = next_upper();
  if (sel == "ALL") {
    (lp ? print_every_step : save_every_step) = true;
    say("ALL TIME STEPS WILL BE " + verb);
  } else if (sel == "STEPS") {
    std::vector<int>& steps = lp ? steps_to_print : steps_to_save;
    // The list ends at a number of 0 or below, at the line's end or at the first word that is
    // no number, so that a note may follow it. The first step number must stand (STEPS without
    // one would select nothing); a number that is no integer (2.5) is the conversion error.
    int k = next_int();
    require_number();
    while (k > 0) {
      steps.push_back(k);
      const int at = pos;
      io_read_word(line, pos, ws, we, WORD_TEXT, ival, rval, iout, inunit);
      const std::string word = line.substr(static_cast<std::size_t>(ws - 1), static_cast<std::size_t>(we - ws + 1));
      double number = 0.0;
      if (is_blank(word) || !io_convert_real(word, number)) break;
      pos = at;
      k = next_int();
    }
    if (iout > 0) {
      std::string out = std::string(6, ' ') + "THE FOLLOWING STEPS WILL BE " + verb + ": ";
      int on_line = 0;
      for (int k : steps) {
        if (on_line == kValuesPerLine) {
          unit_write(iout, out);
          out.clear();
          on_line = 0;
        }
        out += itoa(k) + " ";
        ++on_line;
      }
      unit_write(iout, out);
    }
  } else if (sel == "FREQUENCY") {
    int& every = lp ? print_every : save_every;
    every = next_int();
    require_number();  // no number is no frequency (it would read as 0, never)
    say("THE FOLLOWING FREQUENCY WILL BE " + verb + ": " + itoa(every));
  } else if (sel == "FIRST") {
    (lp ? print_at_first : save_at_first) = true;
    say("THE FIRST TIME STEP WILL BE " + verb);
  } else if (sel == "LAST") {
    (lp ? print_at_last : save_at_last) = true;
    say("THE LAST TIME STEP WILL BE " + verb);
  } else {
    bad_line("Looking for ALL, STEPS, FIRST, LAST, OR FREQUENCY. Found: " + text, inunit);
  }
}

bool PrintSaveManagerType::psm_kstp_to_print(int kstp, bool endofperiod) const {
  return selected(kstp, endofperiod, print_every_step, print_at_first, print_at_last, print_every, steps_to_print);
}

bool PrintSaveManagerType::psm_kstp_to_save(int kstp, bool endofperiod) const {
  return selected(kstp, endofperiod, save_every_step, save_at_first, save_at_last, save_every, steps_to_save);
}

}  // namespace qv
