#include "utilities/output_files.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

struct Claim {
  std::string name;  // as the input gave it
  std::string what;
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
// input of the run; false after storing the error.
bool claim(const std::string& name, std::string_view what, bool check_input) {
  const std::string key = output_file_key(name);
  auto same = claims().find(key);
  if (same == claims().end()) {
    // Another name of a file that exists: compared by identity, as the claimed files are now
    // (an output claimed before it was created has one by now).
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) {
      for (auto it = claims().begin(); it != claims().end() && same == claims().end(); ++it) {
        struct stat other {};
        if (::stat(it->second.name.c_str(), &other) == 0 && other.st_dev == st.st_dev && other.st_ino == st.st_ino)
          same = it;
      }
    }
  }
  if (same != claims().end()) {
    sim_store_error("Output file '" + name + "' (" + trim(what) + ") is the file '" + same->second.name + "' (" +
                    same->second.what + ") that this simulation already writes.");
    return false;
  }
  if (const std::string input = check_input ? unit_input_read(name) : std::string(); !input.empty()) {
    sim_store_error("Output file '" + name + "' (" + trim(what) + ") would replace the input file '" + input + "'.");
    return false;
  }
  claims().emplace(key, Claim{name, trim(what)});
  return true;
}

}  // namespace

bool output_file_claim(std::string_view fname, std::string_view what) {
  return claim(trim(fname), what, true);
}

bool output_file_claim_among_outputs(std::string_view fname, std::string_view what) {
  return claim(trim(fname), what, false);
}

void output_files_reset() {
  claims().clear();
}

}  // namespace qv
