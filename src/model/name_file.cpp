#include "model/name_file.hpp"

#include <filesystem>
#include <system_error>

#include "utilities/file_units.hpp"
#include "utilities/general.hpp"
#include "utilities/input_output.hpp"
#include "utilities/names_note.hpp"
#include "utilities/output_files.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// Longest package type word kept from a PACKAGES line.
constexpr std::size_t LENFTYPEWORD = 20;
// Longest package name.
constexpr std::size_t LENPACKAGENAME = 16;

// The file a path names, for comparing two paths given in different forms.
std::filesystem::path same_file_key(const std::string& path) {
  std::error_code ec;
  auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  if (ec) return std::filesystem::path(path).lexically_normal();
  return p;
}

}  // namespace

std::vector<std::string> namefile_words(std::string_view line) {
  int n = 0;
  std::vector<std::string> w;
  // The splitter takes the last character of its text for the line's spare blank.
  io_split_words(std::string(line) + " ", n, w);
  w.resize(static_cast<std::size_t>(n));
  return w;
}

// ---- IunitType ----------------------------------------------------------------------------

void IunitType::iunit_init(int n, std::span<const std::string> codes) {
  niunit = n < 0 ? 0 : n;
  cunit.assign(static_cast<std::size_t>(niunit), std::string(5, ' '));
  for (int i = 0; i < niunit && i < static_cast<int>(codes.size()); ++i)
    cunit[static_cast<std::size_t>(i)] = fixed_len(codes[static_cast<std::size_t>(i)], 5);
  rows.assign(static_cast<std::size_t>(niunit), Row{});
}

int IunitType::find_row(std::string_view ftype) const {
  const std::string want = rtrim(ftype);
  if (want.empty()) return 0;  // the blank rows of a table match no type
  for (int i = 0; i < niunit; ++i)
    if (rtrim(cunit[static_cast<std::size_t>(i)]) == want) return i + 1;
  return 0;
}

const IunitType::Row* IunitType::row(int irow) const {
  if (irow < 1 || irow > niunit) return nullptr;
  return &rows[static_cast<std::size_t>(irow - 1)];
}

void IunitType::iunit_add_file(std::string_view ftype, int unit, int ipos, std::string_view namefile) {
  const int irow = find_row(ftype);
  if (irow == 0) {
    sim_store_error("Package type not supported: " + rtrim(ftype));
    std::vector<std::string> types;
    for (const std::string& c : cunit)
      if (!is_blank(c)) types.push_back(rtrim(c));
    sim_store_error(names_note("PACKAGE TYPES OF THE NAME FILE", types));
    sim_store_error_filename(namefile, true);
    return;
  }
  Row& r = rows[static_cast<std::size_t>(irow - 1)];
  r.iunit.push_back(unit);
  r.ipos.push_back(ipos);
}

void IunitType::iunit_get_unit(std::string_view ftype, int& unit, int iremove) {
  unit = 0;
  const int irow = find_row(ftype);
  if (irow == 0) return;
  Row& r = rows[static_cast<std::size_t>(irow - 1)];
  if (r.iunit.empty()) return;
  unit = r.iunit.back();
  if (iremove > 0) {
    r.iunit.pop_back();
    r.ipos.pop_back();
  }
}

// ---- NameFileType -------------------------------------------------------------------------

void NameFileType::fail(const std::string& msg) const {
  sim_store_error(msg);
  sim_store_error_filename(filename, true);
  util_stop_with_code(2);  // not reached: the terminating store ends the run
}

void NameFileType::read_block(std::string_view name, bool required, std::vector<std::string>& lines, int iout) {
  const bool isfound = parser.parser_open_block(name, true, required);
  if (isfound) {
    while (parser.parser_next_line()) lines.push_back(trim(parser.line));
  }
  if (iout > 0) {
    if (isfound) {
      unit_write(iout, " NON-COMMENTED ENTRIES FOUND IN ");
      unit_write(iout, "    BLOCK: " + std::string(name));
      unit_write(iout, "    FILE: " + trim(filename));
      unit_write(iout, "");
      unit_write(iout, " BEGIN " + std::string(name));
      for (const auto& l : lines) unit_write(iout, "  " + rtrim(l));
      unit_write(iout, " END " + std::string(name));
      unit_write(iout, "");
    } else {
      unit_write(iout, "");
      unit_write(iout, "NO VALID " + std::string(name) + " BLOCK DETECTED");
      unit_write(iout, "");
    }
  }
  if (required && !isfound) {
    sim_store_error("Error reading " + std::string(name) + " from file: " + trim(filename), true);
  }
}

void NameFileType::namefile_read(std::string_view fname, int iout) {
  filename = trim(fname);
  opts.clear();
  input_files.clear();
  int inunit = 0;
  openfile(inunit, iout, filename, "NAM");
  parser.parser_initialize(inunit, iout);
  read_block("OPTIONS", false, opts, iout);
  read_block("PACKAGES", true, input_files, iout);
}

void NameFileType::namefile_init_iunit(int n, std::span<const std::string> codes) {
  iunit_obj.iunit_init(n, codes);
}

std::string NameFileType::default_listing_name(std::string_view namefile) {
  const std::string path = trim(namefile);
  const std::size_t sep = path.find_last_of("/\\");
  const std::size_t base = sep == std::string::npos ? 0 : sep + 1;
  const std::size_t dot = path.rfind('.');
  // Only a "." inside the file's own name, after its first character, starts an extension:
  // "./a/gwf" and "./b/gwf" must not both become ".lst", and ".nam" is a name, not a suffix.
  if (dot != std::string::npos && dot > base) return path.substr(0, dot) + ".lst";
  return path + ".lst";
}

void NameFileType::namefile_open_listfile(int& iout) {
  std::string listpath;
  for (std::size_t i = 0; i < opts.size(); ++i) {
    const auto w = namefile_words(opts[i]);
    if (w.empty() || upper(w[0]) != "LIST") continue;
    if (w.size() < 2) fail("LIST option without a file name in name file: " + trim(filename));
    listpath = w[1];
    opts.erase(opts.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  // Without a LIST line the program makes the name, and a clash with an output that a line of
  // another file names is that line's.
  const bool named = !listpath.empty();
  if (!named) listpath = default_listing_name(filename);
  // The listing file is opened to be replaced: it may not be one of the files the model reads.
  const auto key = same_file_key(listpath);
  if (key == same_file_key(filename)) {
    fail("Listing file '" + listpath + "' is the name file itself.");
  }
  for (const auto& line : input_files) {
    const auto w = namefile_words(line);
    if (w.size() >= 2 && key == same_file_key(w[1])) {
      fail("Listing file '" + listpath + "' is also the input file of package type " + upper(w[0]) + ".");
    }
  }
  // Nor any other file of the run, also one that a name file read later lists.
  if (const std::string input = unit_input_described(listpath); !input.empty()) {
    fail("Listing file '" + listpath + "' would replace " + input + ".");
  }
  std::string asking = filename;
  if (named ? !output_file_claim_among_outputs(listpath, "LIST", filename)
            : !output_file_claim_made(listpath, "LIST", filename, asking))
    sim_store_error_filename(asking, true);
  int unit = 0;
  openfile(unit, 0, listpath, "LIST", "FORMATTED", "SEQUENTIAL", "REPLACE");
  iout = unit;
  opened_listfile = true;
}

void NameFileType::namefile_open_files(int iout) {
  for (std::size_t i = 0; i < input_files.size(); ++i) {
    const auto w = namefile_words(input_files[i]);
    if (w.empty()) continue;
    std::string ftype = upper(w[0]);
    if (ftype.size() > LENFTYPEWORD) ftype.resize(LENFTYPEWORD);
    int unit = io_next_free_unit();
    iunit_obj.iunit_add_file(ftype, unit, static_cast<int>(i) + 1, filename);
    if (w.size() < 2) fail("Missing file name in PACKAGES block entry: " + rtrim(input_files[i]));
    // Known as listed here, so that a file that cannot be opened is reported with this name file.
    unit_note_input(trim(w[1]), filename);
    openfile(unit, iout, trim(w[1]), ftype);
  }
}

void NameFileType::namefile_get_unitnumber(std::string_view ftype, int& unit, int iremove) {
  iunit_obj.iunit_get_unit(ftype, unit, iremove);
}

int NameFileType::namefile_get_nval_for_row(int irow) const {
  const auto* r = iunit_obj.row(irow);
  return r ? r->nval() : 0;
}

int NameFileType::namefile_get_unitnumber_rowcol(int irow, int jcol) const {
  const auto* r = iunit_obj.row(irow);
  if (!r || jcol < 1 || jcol > r->nval()) return 0;
  return r->iunit[static_cast<std::size_t>(jcol - 1)];
}

void NameFileType::namefile_get_pakname(int irow, int jcol, std::string& pakname) const {
  pakname.clear();
  const auto* r = iunit_obj.row(irow);
  if (!r || jcol < 1 || jcol > r->nval()) return;
  const int ipos = r->ipos[static_cast<std::size_t>(jcol - 1)];
  if (ipos < 1 || ipos > static_cast<int>(input_files.size())) return;
  const std::string& line = input_files[static_cast<std::size_t>(ipos - 1)];
  const auto w = namefile_words(line);
  if (w.size() < 3) return;
  const std::string name = ltrim(w[2]);
  if (rtrim(name).size() > LENPACKAGENAME) {
    sim_store_error("ERROR.  PACKAGENAME MUST NOT BE GREATER THAN " + itoa(static_cast<long long>(LENPACKAGENAME)) +
                    " CHARACTERS.");
    sim_store_error(rtrim(line));
    sim_store_error("Error in PACKAGES block in file: " + trim(filename), true);
  }
  pakname = upper(rtrim(name));
}

}  // namespace qv
