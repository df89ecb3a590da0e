#include "utilities/output_files.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "utilities/run_limits.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

struct Claim {
  std::string name;  // as the input gave it
  std::string what;
  std::string named_in;  // the input whose line named it, or that the program made it for
  bool made = false;     // a name the program made
};

std::map<std::string, Claim>& claims() {
  static std::map<std::string, Claim> c;
  return c;
}

}  // namespace

std::string output_file_key(std::string_view fname) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p = fs::absolute(fs::path(trim(fname)), ec);
  if (ec) return trim(fname);
  const fs::path c = fs::weakly_canonical(p, ec);
  return (ec ? p.lexically_normal() : c).string();
}

namespace {

// Claims the file when no earlier output is that file and, with check_input, when it is no
// input of the run; false after storing the error. `asking` becomes the file the refusal is
// laid on when that is not the caller's own.
bool claim(const std::string& name, std::string_view what, bool check_input, Claim made_by, std::string* asking) {
  struct stat st {};
  const bool exists = ::stat(name.c_str(), &st) == 0;
  // Only a regular file or a character device is written: a FIFO would block the run until a
  // reader came, and stop it for good once the reader stopped reading.
  if (exists && !S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) {
    sim_store_error("Output file '" + name + "' (" + trim(what) + ") is " + unit_file_kind(name) +
                    ", not a regular file or a character device.");
    return false;
  }
  // A device such as /dev/null takes every output sent to it.
  if (exists && S_ISCHR(st.st_mode)) return true;
  const std::string key = output_file_key(name);
  auto same = claims().find(key);
  if (same == claims().end() && exists) {
    // Another name of a file that exists: compared by identity with the claimed files that
    // exist (one not created yet can be this file only by its path, compared above).
    for (auto it = claims().begin(); it != claims().end() && same == claims().end(); ++it) {
      struct stat other {};
      if (::stat(it->second.name.c_str(), &other) == 0 && other.st_dev == st.st_dev && other.st_ino == st.st_ino)
        same = it;
    }
  }
  if (same != claims().end()) {
    const Claim& was = same->second;
    if (made_by.made && !was.made && !was.named_in.empty()) {
      // The line that named the earlier output asked for a file the program makes later.
      sim_store_error("Output file '" + was.name + "' (" + was.what + ") is the file '" + name + "' (" + trim(what) +
                      ") that this simulation writes for '" + made_by.named_in + "'.");
      if (asking) *asking = was.named_in;
      return false;
    }
    sim_store_error("Output file '" + name + "' (" + trim(what) + ") is the file '" + was.name + "' (" + was.what +
                    ") that this simulation already writes.");
    return false;
  }
  if (const std::string input = check_input ? unit_input_read(name) : std::string(); !input.empty()) {
    sim_store_error("Output file '" + name + "' (" + trim(what) + ") would replace the input file '" + input + "'.");
    return false;
  }
  made_by.name = name;
  made_by.what = trim(what);
  claims().emplace(key, std::move(made_by));
  return true;
}

// The claim of a path named by a line of `named_in`, or of the file the last line came from.
Claim named_by_line(std::string_view named_in) {
  Claim c;
  c.named_in = trim(named_in);
  if (c.named_in.empty()) c.named_in = unit_file_name_kept(input_line_unit());
  return c;
}

}  // namespace

bool output_file_claim(std::string_view fname, std::string_view what, std::string_view named_in) {
  return claim(trim(fname), what, true, named_by_line(named_in), nullptr);
}

bool output_file_claim_among_outputs(std::string_view fname, std::string_view what, std::string_view named_in) {
  return claim(trim(fname), what, false, named_by_line(named_in), nullptr);
}

bool output_file_claim_made(std::string_view fname, std::string_view what, std::string_view made_for,
                            std::string& asking) {
  Claim c;
  c.named_in = trim(made_for);
  c.made = true;
  asking = c.named_in;
  return claim(trim(fname), what, false, std::move(c), &asking);
}

void output_files_reset() {
  claims().clear();
}

}  // namespace qv
