/*
 * Carries one named quantity from its options to the listing and its binary file. ocd_init_dbl
 * sets the default schedule and layout, ocd_set_option may then open a save file or change the
 * layout, and ocd_ot turns the schedule's answer for a step into a print flag and a unit for the
 * grid's record_array. The array and grid are borrowed and have to stay alive until ocd_da.
 */
#include "output/output_control_data.hpp"

#include "discretization/dis_base.hpp"
#include "utilities/file_units.hpp"
#include "utilities/input_output.hpp"
#include "utilities/output_files.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

std::string cut16(std::string_view s) {
  return std::string(s.substr(0, std::min<std::size_t>(s.size(), 16)));
}

// The record text of the item's binary file: its name right-adjusted in 16 characters.
std::string record_text(const std::string& name) {
  const std::string t = trim(name);
  // The name is padded on the left to exactly 16 characters: "HEAD" gets 12 blanks in front. A
  // longer name gets no padding and is cut to its first 16, and the min keeps the unsigned
  // subtraction from wrapping.
  return std::string(16 - std::min<std::size_t>(t.size(), 16), ' ') + cut16(t);
}

}  // namespace

std::unique_ptr<OutputControlDataType> ocd_cr() {
  auto ocd = std::make_unique<OutputControlDataType>();
  ocd->ocd_allocate();
  return ocd;
}

void OutputControlDataType::ocd_allocate() {
  *this = OutputControlDataType{};
}

void OutputControlDataType::init_common(std::string_view name, DisBaseType* dis, std::string_view cprp,
                                        std::string_view cpra, int iout) {
  item_name = cut16(trim(name));
  grid = dis;
  schedule.psm_init();
  // The schedule is emptied first, so a blank cprp leaves the item without any request, while
  // "PRINT LAST " gives it that single one.
  if (!is_blank(cprp)) schedule.psm_rp(cprp, iout);
  io_read_print_format(cpra, print_format, edit_letter, values_per_line, field_width, 0);
}

void OutputControlDataType::ocd_init_dbl(std::string_view name, const Array1<double>* dblptr, DisBaseType* dis,
                                         std::string_view cprp, std::string_view cpra, int iout, double dnodata) {
  real_values = dblptr;
  no_data_value = dnodata;
  init_common(name, dis, cprp, cpra, iout);
}

void OutputControlDataType::ocd_set_option(std::string_view linein, int inunit, int iout) {
  // The added blank closes the last word, so a word that ends the line is read like the others.
  std::string line = std::string(linein) + " ";
  int pos = 1, ws = 0, we = 0, iv = 0;
  double rv = 0.0;
  auto word = [&](int mode) {
    io_read_word(line, pos, ws, we, mode, iv, rv, iout, inunit);
    return rtrim(line.substr(static_cast<std::size_t>(ws - 1), static_cast<std::size_t>(we - ws + 1)));
  };
  const std::string keyword = word(WORD_UPPER);
  if (keyword == "FILEOUT") {
    // The file name is read as text, unlike the keyword, which is upper-cased: "fileout Out.hds"
    // is accepted and the name stays "Out.hds".
    const std::string fname = word(WORD_TEXT);
    // Without a name there is no file to open: the line is the error.
    if (is_blank(fname)) {
      sim_store_error("NO " + trim(item_name) + " FILE SPECIFIED AFTER FILEOUT.");
      sim_store_error(trim(linein));
      sim_store_error_unit(inunit, true);
    }
    // The name is claimed before openfile, because opening with REPLACE discards what a file of
    // that name already holds.
    if (!output_file_claim(fname, trim(item_name))) sim_store_error_unit(inunit, true);
    save_unit = io_next_free_unit();
    unit_write(iout, "    " + trim(item_name) + " INFORMATION WILL BE WRITTEN TO:");
    unit_write(iout, "      UNIT NUMBER: " + itoa(save_unit));
    unit_write(iout, "      FILE NAME: " + fname);
    openfile(save_unit, iout, fname, "DATA(BINARY)", "UNFORMATTED", "STREAM", "REPLACE");
  } else if (keyword == "PRINT_FORMAT") {
    // pos is 1-based and stands behind the keyword. When it lies past the end of the line the
    // layout text is empty, which also keeps substr within its range.
    const std::string rest = pos <= static_cast<int>(line.size()) ? line.substr(static_cast<std::size_t>(pos - 1)) : "";
    io_read_print_format(rest, print_format, edit_letter, values_per_line, field_width, inunit);
  } else {
    sim_store_error("Looking for FILEOUT or PRINT_FORMAT.  Found:");
    sim_store_error(trim(linein));
    sim_store_error_unit(inunit, true);
  }
}

void OutputControlDataType::ocd_check_save_file(int inunit) {
  // Unit 0 means that no FILEOUT was given for the item, so a save request would have nowhere to
  // go.
  if (schedule.save_requested && save_unit == 0) {
    const std::string n = trim(item_name);
    sim_store_error(" REQUESTING TO SAVE " + n + " BUT " + n + " SAVE FILE NOT SPECIFIED. " + n +
                    " SAVE FILE MUST BE SPECIFIED IN OUTPUT CONTROL OPTIONS.");
  }
  // The count covers all errors stored so far, so earlier ones stop the run here too, even if this
  // item is in order.
  if (sim_count_errors() > 0) sim_store_error_unit(inunit, true);
}

void OutputControlDataType::ocd_ot(int& ipflg, int kstp, bool endofperiod, int iout, std::optional<int> iprint_opt,
                                   std::optional<int> isav_opt) {
  // A forced decision replaces the schedule's answer completely: a given 0 suppresses a scheduled
  // print, and any other value prints at an unscheduled step.
  const bool print = iprint_opt ? *iprint_opt != 0 : schedule.psm_kstp_to_print(kstp, endofperiod);
  ipflg = print ? 1 : 0;
  int idataun = 0;
  // idataun stays 0 when the step is not to be saved, and also when the item has no save file.
  if (isav_opt ? *isav_opt != 0 : schedule.psm_kstp_to_save(kstp, endofperiod)) idataun = save_unit;
  // ipflg is set before this return, so an item without an array, such as BUDGET, still reports
  // its print decision.
  if (!real_values || !grid) return;
  grid->record_array(*real_values, iout, ipflg, idataun, record_text(item_name), print_format, values_per_line,
                     field_width, edit_letter, no_data_value);
}

void OutputControlDataType::ocd_da() {
  // With both pointers null, a later ocd_ot returns before it touches the array or the grid.
  real_values = nullptr;
  grid = nullptr;
  schedule.psm_init();
}

}  // namespace qv
