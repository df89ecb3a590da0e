#include "utilities/file_units.hpp"

#include "utilities/general.hpp"
#include "utilities/run_limits.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {
std::string right(int v, std::size_t w) {
  std::string s = std::to_string(v);
  if (s.size() > w) return std::string(w, '*');
  return std::string(w - s.size(), ' ') + s;
}
}  // namespace

void io_find_free_unit(int& unit) {
  auto& sv = simvars();
  int u = sv.next_unit;
  for (; u <= 10000; ++u) {
    if (!unit_is_open(u)) break;
  }
  unit = u;  // 10001 when all are taken: the open that follows decides
  sv.next_unit = u + 1;
}

int io_next_free_unit() {
  int u = 0;
  io_find_free_unit(u);
  return u;
}

namespace {

void open_file(int& unit, int iout, std::string_view fname, std::string_view filetype,
               std::optional<std::string_view> fmtarg, std::optional<std::string_view> accarg,
               std::optional<std::string_view> filstat, std::optional<int> mode_opt, bool shared_input) {
  const std::string name = trim(fname);
  // Validate mode writes its listings and nothing else, so the results of an earlier run in the
  // same folder stay as they are: an output file is neither created nor emptied, and what the
  // run writes to its unit goes nowhere.
  const std::string stat_word = upper(filstat ? trim(*filstat) : std::string("OLD"));
  const std::string type_word = upper(trim(filetype));
  const bool output = stat_word != "OLD" && type_word != "LIST" && type_word != "STDOUT";
  if ((mode_opt && simvars().sim_mode < *mode_opt) || (output && simvars().sim_mode == 0)) {
    if (iout > 0) {
      unit_write(iout, "");
      unit_write(iout, " DID NOT OPEN " + name);
      unit_write(iout, "");
    }
    return;
  }
  const std::string form = fixed_len(upper(fmtarg ? trim(*fmtarg) : std::string("FORMATTED")), 20);
  const std::string access = fixed_len(upper(accarg ? trim(*accarg) : std::string("SEQUENTIAL")), 20);
  const std::string status = fixed_len(upper(filstat ? trim(*filstat) : std::string("OLD")), 20);
  const std::string action = fixed_len(rtrim(status) == "OLD" ? "READ" : "READWRITE", 20);
  if (unit <= 0) io_find_free_unit(unit);
  int iostat;
  // A character device (/dev/null) takes any number of outputs, listings among them; any other
  // file is open once.
  const bool writes = stat_word != "OLD";
  int already = writes && unit_is_char_device(name) ? 0 : unit_find_by_name(name);
  // An input that several readers name is read by each on a unit of its own; a file open for
  // writing is never opened again (and no output opens over a file open for reading).
  if (shared_input && already != 0 && rtrim(status) == "OLD") {
    const UnitFile* open = unit_file(already);
    if (open != nullptr && open->action == "READ") already = 0;
  }
  // A file that the run has read is its input: writing it would destroy it.
  const std::string input = rtrim(status) == "OLD" ? std::string() : unit_input_read(name);
  if (already != 0 || !input.empty()) {
    iostat = -1;
  } else {
    // An output other than a listing is created at its first record: a run refused while it
    // reads its input leaves the last run's results as they were.
    iostat = unit_open(unit, name, rtrim(form), rtrim(access), rtrim(status), rtrim(action), output);
  }
  if (iostat == 0) {
    if (iout > 0) {
      unit_write(iout, "");
      unit_write(iout, " OPENED " + name);
      unit_write(iout, " FILE TYPE:" + std::string(filetype) + "   UNIT " + right(unit, 4) + "   STATUS:" + status);
      unit_write(iout, " FORMAT:" + form + "   ACCESS:" + access);
      unit_write(iout, " ACTION:" + action);
      unit_write(iout, "");
    }
    return;
  }
  sim_store_error("*** ERROR OPENING FILE \"" + name + "\" ON UNIT " + itoa(unit));
  if (already != 0) sim_store_error("*** FILE ALREADY OPEN ON UNIT: " + itoa(already));
  if (already == 0 && !input.empty()) sim_store_error("*** FILE IS AN INPUT FILE OF THIS SIMULATION: " + input);
  sim_store_error("       SPECIFIED FILE STATUS: " + status);
  sim_store_error("       SPECIFIED FILE FORMAT: " + form);
  sim_store_error("       SPECIFIED FILE ACCESS: " + access);
  sim_store_error("       SPECIFIED FILE ACTION: " + action);
  sim_store_error("         IOSTAT ERROR NUMBER: " + itoa(iostat));
  if (const std::string why = unit_open_reason(iostat); !why.empty())
    sim_store_error("        REASON FOR THE ERROR: " + why);
  // The file that asked for this one, named when known: the input of the package whose step
  // is running, else the file that lists it (a name file, or the file of its OPEN/CLOSE or
  // FILEIN line).
  const int asking = run_activity().unit;
  const std::string named_by = asking > 0 ? std::string() : unit_input_named_by(name);
  sim_store_error("  -- STOP EXECUTION (openfile)", asking <= 0 && named_by.empty());
  if (asking > 0) sim_store_error_unit(asking, true);
  sim_store_error_filename(named_by, true);
}

}  // namespace

void openfile(int& unit, int iout, std::string_view fname, std::string_view filetype,
              std::optional<std::string_view> fmtarg, std::optional<std::string_view> accarg,
              std::optional<std::string_view> filstat, std::optional<int> mode_opt) {
  open_file(unit, iout, fname, filetype, fmtarg, accarg, filstat, mode_opt, false);
}

void openfile_shared_input(int& unit, int iout, std::string_view fname, std::string_view filetype,
                           std::optional<std::string_view> fmtarg, std::optional<std::string_view> accarg) {
  open_file(unit, iout, fname, filetype, fmtarg, accarg, std::nullopt, std::nullopt, true);
}

void io_describe_unit(int unit) {
  UnitFile* f = unit_file(unit);
  std::string name = f ? f->name : "";
  std::string access = f ? f->access : "UNDEFINED";
  std::string action = f ? f->action : "UNDEFINED";
  std::string formatted = f ? (f->formatted() ? "YES" : "NO") : "UNKNOWN";
  std::string sequential = f ? (f->access == "SEQUENTIAL" ? "YES" : "NO") : "UNKNOWN";
  std::string unformatted = f ? (f->formatted() ? "NO" : "YES") : "UNKNOWN";
  std::string form = f ? f->form : "UNDEFINED";
  util_write_message("unit:" + right(unit, 4) + "  name:" + trim(name) + "  access:" + trim(access) +
                     "  action:" + trim(action));
  util_write_message("    formatted:" + formatted + "  sequential:" + sequential + "  unformatted:" + unformatted +
                     "  form:" + trim(form));
}

int io_fseek_stream(int unit, long long offset, int origin) {
  UnitFile* f = unit_file(unit);
  if (!f) return 1;
  auto& fs = f->fs;
  fs.clear();
  f->read_pos = -1;
  const auto cur = static_cast<long long>(fs.tellg());
  fs.seekg(0, std::ios::end);
  const auto size = static_cast<long long>(fs.tellg());
  // Positions are 1-based: position p is the byte at 0-based offset p - 1.
  long long pos;
  switch (origin) {
    case 0:
      pos = offset;
      break;
    case 1:
      pos = cur + 1 + offset;
      break;
    case 2:
      pos = size + offset;
      break;
    default:
      pos = size;
  }
  const long long target0 = pos - 1;
  if (target0 < 0) return 1;
  fs.clear();
  fs.seekg(target0, std::ios::beg);
  fs.seekp(target0, std::ios::beg);
  return fs.fail() ? 1 : 0;
}

}  // namespace qv
