/*
 * Keeps one schedule per output item and answers from it whether the current step is printed or
 * saved. oc_init must run before oc_ar_items, which creates the items and then reads the OPTIONS
 * that refer to them; oc_rp then updates the schedules at each stress period. The questions asked
 * during output combine an item's schedule with the step number and end-of-period flag held by the
 * time discretization. Items are found by name, and an unknown name answers no, or unit 0.
 */
#include "output/output_control.hpp"

#include <utility>

#include "simulation/tdis.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/names_note.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// A time variable that is not allocated yet reads as 0.
int current(int* p) {
  return p ? *p : 0;
}

// The current time step and whether it ends its period. The end of a period is the time
// discretization's flag, set by the fixed steps at step NSTP and by adaptive stepping when the
// period's time is used up: NSTP does not count the steps of an adaptive period.
struct StepOfPeriod {
  int kstp = 0;
  bool endofperiod = false;
};
StepOfPeriod current_step() {
  const TdisState& t = tdis();
  return {current(t.KSTP), t.ENDOFPERIOD && *t.ENDOFPERIOD};
}

}  // namespace

void oc_init(OutputControlType& oc, std::string_view name_model, int inunit, int iout) {
  // The scalars are null pointers until this call, so it has to precede the assignments through
  // them.
  oc.oc_allocate_scalars(name_model);
  *oc.inunit = inunit;
  *oc.iout = iout;
  oc.parser.parser_initialize(inunit, iout);
}

void OutputControlType::oc_allocate_scalars(std::string_view name_model_in) {
  // The path is built first because the four scalars below are registered under it.
  memoryPath = create_mem_path(name_model_in, "OC");
  name_model = std::string(name_model_in);
  mem_allocate(inunit, "INUNIT", memoryPath);
  mem_allocate(iout, "IOUT", memoryPath);
  mem_allocate(iperoc, "IPEROC", memoryPath);
  mem_allocate(iocrep, "IOCREP", memoryPath);
  *inunit = *iout = *iperoc = *iocrep = 0;
}

OutputControlDataType* OutputControlType::oc_find_item(std::string_view cname) {
  const std::string want = rtrim(cname);
  for (auto& item : items)
    if (rtrim(item->item_name) == want) return item.get();
  return nullptr;
}

void OutputControlType::oc_read_options() {
  if (!parser.parser_open_block("OPTIONS")) return;
  const int lst = *iout;
  unit_write(lst, "");
  unit_write(lst, " PROCESSING OC OPTIONS");
  unit_write(lst, "");
  std::string keyword;
  while (parser.parser_next_keyword(keyword)) {
    // The first word of an option line is an item name, not an option: in "HEAD FILEOUT out.hds"
    // HEAD selects the item and the rest of the line goes to ocd_set_option.
    OutputControlDataType* item = oc_find_item(keyword);
    if (!item) {
      std::vector<std::string> words;
      for (const auto& it : items) words.push_back(rtrim(it->item_name));
      parser.parser_fail_unknown("UNKNOWN OC OPTION '" + rtrim(keyword) + "'.", words);
    }
    std::string rest;
    parser.parser_get_remaining_line(rest);
    item->ocd_set_option(rest, parser.parser_get_unit(), lst);
  }
  unit_write(lst, " END OF OC OPTIONS");
}

void OutputControlType::oc_rp() {
  // Without an OC6 file the items keep the schedules they were created with.
  if (!inunit || *inunit <= 0) return;
  const TdisState& t = tdis();
  const int kper = current(t.KPER);
  const int nper = current(t.NPER);
  const int lst = *iout;
  if (!period_beyond_checked) {
    period_beyond_checked = true;
    parser.parser_warn_period_beyond(nper, "OC package (OC)");
  }
  // Only the block's header is read here; its lines wait until kper reaches iperoc. With blocks
  // for periods 1 and 3, period 2 reads the header of 3 and repeats the old settings, and period 3
  // skips this part and reads the lines. At the end of the file iperoc becomes NPER + 1, which no
  // period reaches, so nothing more is read.
  if (*iperoc < kper) {
    bool found = false;
    int ierr = 0;
    parser.parser_get_block("PERIOD", found, ierr, true, false);
    if (ierr < 0) {
      *iperoc = nper + 1;
      unit_write(lst, "");
      unit_write(lst, " END OF FILE DETECTED IN OUTPUT CONTROL.");
      unit_write(lst, " CURRENT OUTPUT CONTROL SETTINGS WILL BE ");
      unit_write(lst, " REPEATED UNTIL THE END OF THE SIMULATION.");
    } else if (!found) {
      // Another block where a PERIOD block belongs: its settings would be lost without a word.
      std::string line;
      parser.parser_get_current_line(line);
      parser.parser_fail("Looking for BEGIN PERIOD in output control. Found: " + trim(line));
    } else {
      const int iper = parser.parser_get_integer();
      std::string line;
      parser.parser_get_current_line(line);
      // A block beyond the last period is the warning above, as in every package; the settings
      // in force hold to the end.
      if (iper < 1) {
        sim_store_error("PERIOD NOT VALID IN OUTPUT CONTROL: " + itoa(iper));
        sim_store_error("LINE: " + trim(line));
      }
      // Blocks have to come in ascending order, as a period already passed can no longer take
      // effect. The messages are stored before the unit error, so a block for period 0 reports
      // both this and the invalid number.
      if (iper < kper) {
        sim_store_error(" CURRENT STRESS PERIOD GREATER THAN PERIOD IN OUTPUT CONTROL.");
        sim_store_error(" CURRENT STRESS PERIOD: " + itoa(kper) + " SPECIFIED STRESS PERIOD: " + itoa(iper));
        sim_store_error("LINE: " + trim(line));
      }
      if (sim_count_errors() > 0) parser.parser_store_error_unit();
      *iperoc = iper;
    }
  }
  if (*iperoc == kper) {
    // Every schedule is emptied before the lines are read, so an item that the block does not name
    // loses its earlier requests: a block with only SAVE HEAD ALL stops the printing of BUDGET by
    // schedule.
    for (auto& item : items) item->schedule.psm_init();
    unit_write(lst, "");
    unit_write(lst, " BEGIN READING OUTPUT CONTROL FOR STRESS PERIOD " + itoa(*iperoc));
    std::string action;
    while (parser.parser_next_keyword(action)) {
      std::string name;
      parser.parser_get_string_caps(name);
      OutputControlDataType* item = oc_find_item(name);
      if (!item) {
        std::string line;
        parser.parser_get_current_line(line);
        sim_store_error(" ERROR READING OUTPUT CONTROL PERIOD BLOCK: ");
        sim_store_error("UNRECOGNIZED KEYWORD: " + rtrim(name));
        std::vector<std::string> words;
        for (const auto& it : items) words.push_back(rtrim(it->item_name));
        sim_store_error(keywords_after_note(rtrim(action), words));
        parser.parser_fail(trim(line));
        return;
      }
      std::string rest;
      parser.parser_get_remaining_line(rest);
      // The item name is taken out and the action put back in front, so "SAVE HEAD LAST" reaches
      // the schedule as "SAVE LAST".
      item->schedule.psm_rp(rtrim(action) + " " + rest, lst, parser.parser_get_unit());
      // This can be checked line by line because the OPTIONS, which set the save units, were read
      // when the items were made.
      item->ocd_check_save_file(parser.parser_get_unit());
    }
    unit_write(lst, "");
    unit_write(lst, " END READING OUTPUT CONTROL FOR STRESS PERIOD " + itoa(*iperoc));
  } else {
    unit_write(lst, "");
    unit_write(lst, " OUTPUT CONTROL FOR STRESS PERIOD " + itoa(kper) +
                        " IS REPEATED USING SETTINGS FROM A PREVIOUS STRESS PERIOD.");
  }
}

void OutputControlType::oc_ot(int& ipflg) {
  const StepOfPeriod s = current_step();
  ipflg = 0;
  // Each item overwrites ipflg. With the order of oc_ar_items the last one is the dependent
  // variable, so its decision is what the caller gets.
  for (auto& item : items) item->ocd_ot(ipflg, s.kstp, s.endofperiod, *iout);
}

bool OutputControlType::oc_save(std::string_view cname) {
  OutputControlDataType* item = oc_find_item(cname);
  if (!item) return false;
  const StepOfPeriod s = current_step();
  // Only the schedule is asked, not whether a save file exists; oc_save_unit tells that.
  return item->schedule.psm_kstp_to_save(s.kstp, s.endofperiod);
}

bool OutputControlType::oc_print(std::string_view cname) {
  OutputControlDataType* item = oc_find_item(cname);
  if (!item) return false;
  const StepOfPeriod s = current_step();
  return item->schedule.psm_kstp_to_print(s.kstp, s.endofperiod);
}

int OutputControlType::oc_save_unit(std::string_view cname) {
  OutputControlDataType* item = oc_find_item(cname);
  return item ? item->save_unit : 0;
}

bool OutputControlType::oc_set_print_flag(std::string_view cname, int icnvg, bool endofperiod) {
  bool flag = oc_print(cname);
  // A failed step (icnvg 0) is printed even if the schedule leaves it out, unless the run was told
  // to continue. With PRINT LAST, a failure at step 3 of 10 is thus printed at step 3. The two
  // tests only ever switch the flag on, so a scheduled print is never suppressed.
  if (simvars().sim_continue == 0 && icnvg == 0) flag = true;
  if (endofperiod) flag = true;
  return flag;
}

OcStepFlags OutputControlType::oc_step_flags(std::string_view dv_name, int icnvg) {
  const TdisState& t = tdis();
  const bool endofperiod = t.ENDOFPERIOD && *t.ENDOFPERIOD;
  OcStepFlags f;
  f.idvsave = oc_save(dv_name) ? 1 : 0;
  f.icbcfl = oc_save("BUDGET") ? 1 : 0;
  // The unit is handed over whether or not this step is saved, so it has to be read together with
  // icbcfl.
  f.icbcun = oc_save_unit("BUDGET");
  f.ibudfl = oc_set_print_flag("BUDGET", icnvg, endofperiod) ? 1 : 0;
  f.idvprint = oc_set_print_flag(dv_name, icnvg, endofperiod) ? 1 : 0;
  return f;
}

void OutputControlType::oc_ar_items(std::string_view dv_name, const Array1<double>* dv, DisBaseType* dis,
                                    double dnodata) {
  // BUDGET carries no array, so ocd_ot only reports its print decision, while the dependent
  // variable is also written through the grid. The order matters to oc_ot, whose ipflg comes from
  // the last item.
  const std::pair<std::string_view, const Array1<double>*> named[] = {{"BUDGET", nullptr}, {dv_name, dv}};
  for (const auto& [name, values] : named) {
    auto item = ocd_cr();
    item->ocd_init_dbl(name, values, dis, "PRINT LAST ", "COLUMNS 10 WIDTH 11 DIGITS 4 GENERAL ", *iout, dnodata);
    items.push_back(std::move(item));
  }
  // The items must already exist, since oc_read_options looks up each option line by item name and
  // fails on an unknown one. FILEOUT and PRINT_FORMAT then override the defaults just set.
  if (*inunit > 0) oc_read_options();
}

void OutputControlType::oc_da() {
  // The items let go of the borrowed array and grid before they are destroyed. From then on
  // oc_find_item returns nullptr, so oc_save and oc_print answer false.
  for (auto& item : items) item->ocd_da();
  items.clear();
  name_model.clear();
  mem_deallocate(inunit);
  mem_deallocate(iout);
  mem_deallocate(iperoc);
  mem_deallocate(iocrep);
}

}  // namespace qv
