/*
 * Carries observations from their input file to their output files. Setup reads the options, then
 * the blocks, building an ObserveType for each observation line and an output entry for each file;
 * it then writes the file headings and resolves the IDs through the type entries. In a time step
 * obs_ad resets the values, the owner stores new ones and obs_ot writes them out. The order of
 * obsList ties this together: headings and values both follow it, so columns and names match only
 * while that order is kept.
 */
#include "output/obs.hpp"

#include <set>
#include <sstream>
#include <vector>

#include "discretization/dis_base.hpp"
#include "simulation/tdis.hpp"
#include "utilities/binary_records.hpp"
#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/names_note.hpp"
#include "utilities/number_format.hpp"
#include "utilities/output_files.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

std::string cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

// Pads a single digit with a zero: 5 gives "05" and 12 stays "12".
std::string two_digits(int v) {
  return v < 10 && v >= 0 ? "0" + itoa(v) : itoa(v);
}

}  // namespace

void obs_init(ObsType& obs, int* inunitobs) {
  obs.obs_allocate_scalars();
  obs.inUnitObs = inunitobs;
}

std::unique_ptr<ObsType> obs_cr(int* inunitobs) {
  return obs_make<ObsType>(inunitobs);
}

// Frees the observations, which are created with new and owned by the list, also when obs_da was
// not called.
ObsType::~ObsType() {
  obsList.list_clear(true);
}

void ObsType::obs_allocate_scalars() {
  active = false;
  inputFilename.clear();
  // Gives the registry its full size with empty entries. store_obs_type searches these slots and
  // does not grow the vector, so this has to come first.
  obsData.assign(MAXOBSTYPES, ObsDataType{});
  iprecision = 2;
  idigits = 5;
  npakobs = 0;
  echo = false;
}

void ObsType::stop_with_unit_error() {
  parser.parser_store_error_unit(true);
  throw StopRun(2);  // not reached: the terminating store ends the run
}

void ObsType::obs_df(int iout_in, std::string_view pkgname, std::string_view filtyp_in, DisBaseType* dis_in) {
  iout = iout_in;
  pkgName = cut(std::string(pkgname), 36);
  filtyp = cut(std::string(filtyp_in), 5);
  dis = dis_in;
  // The unit number is copied here, so the owner's variable must already hold it when obs_df is
  // called. Without a variable the parser gets 0.
  parser.parser_initialize(inUnitObs ? *inUnitObs : 0, iout);
}

// Takes the first entry with an empty name, so entries fill without gaps from index 1. A name
// registered twice would take two entries, and obs_find_type would return the first.
void ObsType::store_obs_type(std::string_view obsrvType, bool cumulative, int& indx) {
  if (is_blank(obsrvType)) sim_store_error("Programmer error: Invalid argument in store_obs_type.", true);
  indx = 0;
  for (int i = 1; i <= MAXOBSTYPES; ++i) {
    if (obs_data(i).obs_type_id.empty()) {
      indx = i;
      break;
    }
  }
  if (indx == 0) {
    sim_store_error("Size of obsData array is insufficient; need to increase MAXOBSTYPES.");
    stop_with_unit_error();
  }
  ObsDataType& e = obs_data(indx);
  // Stored trimmed and in upper case, so "flow-ja-face" becomes "FLOW-JA-FACE", the form later
  // comparisons use.
  e.obs_type_id = cut(upper(trim(obsrvType)), 30);
  e.cumulative = cumulative;
}

void ObsType::store_obs_types(std::span<const ObsTypeEntry> types) {
  for (const ObsTypeEntry& t : types) {
    int indx = 0;
    store_obs_type(t.name, t.cumulative, indx);
    // Without a reader the entry keeps its null one, and obs_ar_entries then uses
    // obs_default_id_reader.
    if (t.process_id) obs_data(indx).process_id = t.process_id;
  }
}

void ObsType::obs_ar() {
  // Without an input file npakobs stays 0, which makes the later store and write calls do nothing.
  if (!inUnitObs || *inUnitObs == 0) return;
  obs_ar_options();
  obs_ar_entries();
}

// Options come before the entries because PRINT_INPUT decides whether the input table is built,
// and DIGITS has to be known before the value format is set.
void ObsType::obs_ar_options() {
  active = true;
  unit_write(iout, "");
  unit_write(iout, "The observation utility is active for \"" + rtrim(pkgName) + "\"");
  obs_read_options();
  obs_set_value_format();
}

void ObsType::obs_read_options() {
  inputFilename = unit_file_name(*inUnitObs);
  bool found = false;
  int ierr = 0;
  parser.parser_get_block("OPTIONS", found, ierr, true, false);
  // Reaching the end of the file is an error, whereas a missing OPTIONS block only means that the
  // defaults apply.
  if (ierr < 0) {
    sim_store_error("End-of-file encountered while searching for OPTIONS in OBS input file \"" + rtrim(inputFilename) +
                    "\"");
    stop_with_unit_error();
  }
  if (!found) {
    unit_write(iout, "No options block found in OBS input. Defaults will be used.");
    return;
  }
  unit_write(iout, "");
  unit_write(iout, "Processing observation options:");
  unit_write(iout, "");
  bool digits_read = false;
  std::string key;
  // A faulty option leaves the loop, so at most one option error is stored before the run stops
  // below.
  while (parser.parser_next_keyword(key)) {
    key = cut(key, 40);
    if (key == "DIGITS") {
      if (digits_read) {
        sim_store_error("Error in OBS input: DIGITS has already been defined");
        break;
      }
      digits_read = true;
      const int n = parser.parser_get_integer();
      if (n <= 0) {
        sim_store_error("Error in OBS input: Invalid value for DIGITS option");
        break;
      }
      // Zero and negative numbers were rejected above; other values are brought into range, so 1
      // becomes 2 and 20 becomes 16.
      idigits = std::clamp(n, 2, 16);
      unit_write(iout, "Text output number of digits of precision set to: " + fmt_i(idigits, 2));
    } else if (key == "PRINT_INPUT") {
      echo = true;
      unit_write(iout, "The PRINT_INPUT option has been specified.");
    } else {
      sim_store_error("Error in OBS input: Unrecognized option: " + key);
      parser.parser_store_keywords_note({"DIGITS", "PRINT_INPUT"});
      break;
    }
  }
  if (sim_count_errors() > 0) stop_with_unit_error();
  unit_write(iout, " ");
}

// The width is the number of digits plus 7: 5 digits give "(g12.05)". obs_format_digits later
// takes the digits back out of this text.
void ObsType::obs_set_value_format() {
  obsfmtcont = "(g" + two_digits(idigits + 7) + "." + two_digits(idigits) + ")";
}

void ObsType::obs_ar_entries() {
  obs_read_input();
  // Has to follow the reading of the blocks, as npakobs and obsArray are a snapshot of the
  // finished list.
  obs_get_obs_array(npakobs, obsArray);
  for (ObserveType* o : obsArray) {
    ObsDataType* entry = obs_find_type(o->type_id);
    // This points into obsData, so that vector must not be resized or cleared while values are
    // still being stored. The entry is not null: an unknown type ends the run inside
    // obs_find_type.
    o->type_entry = entry;
    if (entry->process_id)
      entry->process_id(*o, dis, *inUnitObs, iout);
    else
      obs_default_id_reader(*o, dis, *inUnitObs, iout);
  }
  if (sim_count_errors() > 0) stop_with_unit_error();
}

void ObsType::obs_read_input() {
  obs_read_blocks();
  // Headings need the final number of observations of each file, which is known only once the
  // blocks are read.
  obs_write_file_headers();
}

void ObsType::obs_read_blocks() {
  // Without PRINT_INPUT obstab stays null, which the end of this method tests before finalizing
  // the table.
  if (echo) {
    // The columns keep the table's default alignment (centred), headings and cells alike.
    table_cr(obstab, "OBSERVATIONS READ FROM FILE", "OBSERVATIONS READ FROM FILE \"" + rtrim(inputFilename) + "\"");
    obstab->table_df(1, 5, iout, false, true, ' ', false);
    obstab->table_initialize_column("NAME", 40);
    obstab->table_initialize_column("TYPE", 42);
    obstab->table_initialize_column("TIME", 12);
    obstab->table_initialize_column("LOCATION DATA", 42);
    obstab->table_initialize_column("OUTPUT FILENAME", 80);
  }
  for (;;) {
    bool found = false;
    int ierr = 0;
    std::string blockname;
    // The "*" accepts a block of any name and returns it in blockname, which is checked further
    // down. The loop ends when no block is found.
    parser.parser_get_block("*", found, ierr, true, false, &blockname);
    if (!found) break;
    std::string fname;
    if (!parser.parser_get_file_after("FILEOUT", fname)) {
      sim_store_error("CONTINUOUS keyword must be followed by \"FILEOUT\" then by filename.");
      continue;
    }
    if (is_blank(fname)) {
      sim_store_error("Error reading OBS input file, likely due to bad block or missing file name.");
      continue;
    }
    if (obsOutputList.obsoutlist_contains_file(fname)) {
      sim_store_error("OBS outfile \"" + rtrim(fname) + "\" is provided more than once.");
      continue;
    }
    if (!output_file_claim(fname, "OBS OUTPUT")) continue;
    const bool binary = parser.parser_get_string_caps() == "BINARY";
    int numunit = 0;
    if (binary)
      openfile(numunit, 0, fname, "OBS OUTPUT", "UNFORMATTED", "STREAM", "REPLACE");
    else
      openfile(numunit, 0, fname, "OBS OUTPUT", "FORMATTED", "SEQUENTIAL", "REPLACE");
    obsOutputList.obsoutlist_add(fname, numunit);
    // The file just added is the last one, so the count is its 1-based index. Observations keep
    // this index to find their output entry.
    const int indx = obsOutputList.obsoutlist_count();
    ObsOutputType* out = obsOutputList.obsoutlist_get(indx);
    out->formatted = !binary;
    if (blockname != "CONTINUOUS") {
      sim_store_error("Error: Observation block type not recognized: " + blockname);
      continue;
    }
    // An observation is known by its name alone in its output file (a column, or a record).
    std::set<std::string> names;
    while (parser.parser_next_line()) {
      std::string line;
      parser.parser_get_current_line(line);
      // Ownership passes to obsList at list_add below. The pointer is used by obsArray too, which
      // does not own it.
      auto* obsrv = new ObserveType();
      observe_create(*obsrv, line, obsData);
      const std::string name = rtrim(obsrv->name);
      // insert reports false for a name already present in this block. The same name may appear in
      // another output file, since the set is new for each block.
      if (!names.insert(name).second) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        // Tells a clash caused by cutting from a true repeat: two 45-character names alike in
        // their first 40 characters differ in the input but not in the output.
        if (first.size() > 40) {
          sim_store_error("Observation name \"" + first + "\" is cut to its first 40" + " characters, \"" + name +
                          "\", the name of another observation.");
        } else {
          sim_store_error("Observation name \"" + name + "\" is given to more than one observation.");
        }
      }
      obsrv->unit_number = numunit;
      obsrv->formatted = !binary;
      obsrv->output_index = indx;
      out->nobs += 1;
      obsList.list_add(obsrv);
      if (echo) obsrv->observe_write_row(*obstab, blockname, fname);
    }
  }
  if (obstab && obstab->rows_written() > 0) obstab->table_finalize();
  // Errors from the blocks are gathered up to here, so several can be reported in one run, and no
  // heading is written after one.
  if (sim_count_errors() > 0) stop_with_unit_error();
}

void ObsType::obs_write_file_headers() {
  // The header of each file is its heading, not a record: the file is created with the first
  // step's values, so a run refused before them leaves the last run's file as it was.
  int idx = 0;
  // idx runs on from file to file, because obsList holds the observations of one file next to each
  // other. With 2 and 3 observations, the first file takes items 1 to 2 and the second 3 to 5.
  for (int i = 1; i <= obsOutputList.obsoutlist_count(); ++i) {
    ObsOutputType* out = obsOutputList.obsoutlist_get(i);
    const int u = out->nunit;
    if (out->formatted) {
      std::string head = "time";
      for (int k = 1; k <= out->nobs; ++k) head += "," + rtrim(obs_get_item(++idx)->name);
      unit_write_heading(u, head, out->nobs > 0);
    } else {
      // The binary heading is 100 characters of text, a 4-byte count and 40 characters for each
      // name: 3 observations take 100 + 4 + 120 = 224 bytes.
      std::string head = iprecision == 1 ? "cont single" : "cont double";
      head += fmt_i(40, 4);
      head = fixed_len(head, 100);
      bin_append_i32(head, out->nobs);
      for (int k = 1; k <= out->nobs; ++k) head += fixed_len(obs_get_item(++idx)->name, 40);
      unit_write_heading_bytes(u, head.data(), head.size());
    }
  }
}

int ObsType::obs_count() {
  return obsList.list_count();
}

ObserveType* ObsType::obs_get_item(int i) {
  return obsList.list_get_item<ObserveType>(i);
}

void ObsType::obs_get_obs_array(int& nobs, std::vector<ObserveType*>& array) {
  nobs = obs_count();
  obs_collect_pointers(array);
}

void ObsType::obs_collect_pointers(std::vector<ObserveType*>& array) {
  array.clear();
  for (int i = 1; i <= obs_count(); ++i) array.push_back(obs_get_item(i));
}

// Returns a valid entry or does not return: an unknown type is reported together with the
// registered names, then the run stops. Callers therefore need no null test.
ObsDataType* ObsType::obs_find_type(std::string_view obsrvType) {
  const std::string want = rtrim(obsrvType);
  for (auto& e : obsData)
    if (!e.obs_type_id.empty() && e.obs_type_id == want) return &e;
  sim_store_error("Observation type not found: " + want);
  std::vector<std::string> types;
  for (const auto& e : obsData)
    if (!e.obs_type_id.empty()) types.push_back(e.obs_type_id);
  sim_store_error(names_note("OBSERVATION TYPES OF THE PACKAGE", types));
  stop_with_unit_error();
}

// Has to run before the step's values are stored, since cumulative types add to what step_value
// already holds.
void ObsType::obs_ad() {
  for (int i = 1; i <= obs_count(); ++i) obs_get_item(i)->observe_reset_value();
}

void ObsType::obs_store_each(const std::function<bool(const ObserveType&, double&)>& value_of) {
  // Clears the mark that the time has been written, so the next row begins with its own time. An
  // owner that calls obs_store_value directly has to do this itself.
  obs_reset_output_lines();
  for (int i = 1; i <= npakobs; ++i) {
    ObserveType& o = *obs_get_item(i);
    double value = 0.0;
    // When value_of returns false, the observation keeps the value it had before.
    if (value_of(o, value)) obs_store_value(o, value);
  }
}

void ObsType::obs_reset_output_lines() {
  obsOutputList.obsoutlist_reset_empty_lines();
}

void ObsType::obs_store_value(ObserveType& obsrv, double value) {
  const TdisState& t = tdis();
  // The time is stored with the value, because the writers take the row's time from the first
  // observation written to a file.
  obsrv.step_time = t.TOTIM ? *t.TOTIM : 0.0;
  const bool cumulative = obsrv.type_entry && obsrv.type_entry->cumulative;
  // A sum that holds the no-data value stays no data: adding to it would hide the gap.
  if (cumulative && value != DNODATA) {
    // Contributions within a step add up: 2.0 and then 1.5 onto a zero sum give 3.5.
    if (obsrv.step_value != DNODATA) obsrv.step_value += value;
  } else {
    // Other types keep the last value stored. A no-data value of a cumulative type also lands here
    // and replaces the sum, after which further contributions in the step are ignored.
    obsrv.step_value = value;
  }
}

void ObsType::obs_ot() {
  // With no observations nothing is written, not even line ends.
  if (npakobs == 0) return;
  obs_write_step();
}

void ObsType::obs_write_step() {
  for (ObserveType* o : obsArray) {
    if (o->formatted)
      obsout_write_value_text(obsfmtcont, *o, obsOutputList, o->step_value);
    else
      obsout_write_value_binary(*o, iprecision, obsOutputList, o->step_value);
  }
  // Values are written without ending the line, so the rows are closed only after the last
  // observation.
  obsOutputList.obsoutlist_write_line_ends();
}

void ObsType::obs_da() {
  active = false;
  inputFilename.clear();
  obsData.clear();
  table_release(obstab);
  // Has to precede clearing the list, which destroys the observations. obsArray is emptied before
  // that as well, as it points to the same objects.
  for (int i = 1; i <= obs_count(); ++i) obs_get_item(i)->observe_reset_index();
  obsArray.clear();
  obsOutputList.obsoutlist_da();
  obsList.list_clear(true);
  npakobs = 0;
  // With the pointer gone, a later obs_ar returns at once.
  inUnitObs = nullptr;
}

void obs_default_id_reader(ObserveType& obsrv, DisBaseType* dis, int inunitobs, int iout) {
  std::string line = obsrv.id_text + " ";
  int lloc = 1, istart = 0, istop = 0;
  // The last argument allows a name in place of a cell id, reported as -2. A missing grid gives 0,
  // which ends in the error branch.
  const int n = dis ? dis->dis_noder_from_string(lloc, istart, istop, inunitobs, iout, line, true) : 0;
  if (n >= 1) {
    obsrv.node_number = n;
  } else if (n == -2) {
    // istart and istop are 1-based and inclusive: a name in columns 1 to 6 is taken from offset 0
    // with length 6.
    obsrv.feature_name =
        cut(line.substr(static_cast<std::size_t>(istart - 1), static_cast<std::size_t>(istop - istart + 1)), 40);
    obsrv.node_number = -9;
  } else {
    sim_store_error("Error reading data from ID string");
    sim_store_error_unit(inunitobs, true);
  }
}

}  // namespace qv
