/*
 * Remembers the files a simulation has claimed for writing, keyed by resolved path so that two
 * spellings of one path meet in the same entry. A claim is refused, with a stored error and false,
 * when the key is taken or the unit table knows the name as an input; a refused claim leaves the
 * table unchanged.
 */
#include "output/output_files.hpp"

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
  // Taking the error code keeps an unresolvable path from throwing; the key falls back to a less
  // resolved form.
  std::error_code ec;
  const fs::path p = fs::absolute(fs::path(trim(fname)), ec);
  if (ec) return trim(fname);
  const fs::path c = fs::weakly_canonical(p, ec);
  return (ec ? p.lexically_normal() : c).string();
}

bool output_file_claim(std::string_view fname, std::string_view what) {
  const std::string name = trim(fname);
  const std::string key = output_file_key(name);
  if (auto it = claims().find(key); it != claims().end()) {
    sim_store_error("Output file '" + name + "' (" + trim(what) + ") is the file '" + it->second.name + "' (" +
                    it->second.what + ") that this simulation already writes.");
    return false;
  }
  if (const std::string input = unit_input_read(name); !input.empty()) {
    sim_store_error("Output file '" + name + "' (" + trim(what) + ") would replace the input file '" + input + "'.");
    return false;
  }
  claims().emplace(key, Claim{name, trim(what)});
  return true;
}

void output_files_reset() {
  claims().clear();
}

}  // namespace qv
