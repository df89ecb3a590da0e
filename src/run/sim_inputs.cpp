#include "run/sim_inputs.hpp"

#include <sys/stat.h>

#include <fstream>
#include <vector>

#include "model/name_file.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

bool g_noted = false;

// One block of a block file: its name (upper case) and the words of its data lines.
struct Block {
  std::string name;
  std::vector<std::vector<std::string>> lines;
};

bool regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The words of an input line, none for a blank or comment line.
std::vector<std::string> data_words(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::string t = trim(line);
  if (t.empty() || t[0] == '#' || t[0] == '!' || t.rfind("//", 0) == 0) return {};
  return namefile_words(line);
}

// The data lines of every block of a file as the block parser reads them, those of an
// OPEN/CLOSE line taken from the file it names.
std::vector<Block> read_blocks(const std::string& path) {
  std::vector<Block> out;
  if (!regular_file(path)) return out;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  bool open = false;
  while (std::getline(in, line)) {
    if (line.find('\0') != std::string::npos) break;  // not text
    const auto w = data_words(line);
    if (w.empty()) continue;
    const std::string key = upper(w[0]);
    if (key == "BEGIN") {
      out.push_back(Block{w.size() > 1 ? upper(w[1]) : std::string(), {}});
      open = true;
    } else if (key == "END") {
      open = false;
    } else if (open && key == "OPEN/CLOSE") {
      if (w.size() < 2 || !regular_file(w[1])) continue;
      std::ifstream ext(w[1], std::ios::binary);
      std::string extline;
      while (std::getline(ext, extline)) {
        if (extline.find('\0') != std::string::npos) break;
        if (auto ew = data_words(extline); !ew.empty()) out.back().lines.push_back(std::move(ew));
      }
    } else if (open) {
      out.back().lines.push_back(w);
    }
  }
  return out;
}

void note_model_inputs(const std::string& namfile) {
  for (const Block& b : read_blocks(namfile)) {
    if (b.name != "PACKAGES") continue;
    for (const auto& w : b.lines)
      if (w.size() >= 2) unit_note_input(w[1], namfile);
  }
}

}  // namespace

void sim_inputs_note(const std::string& sim_name_file) {
  if (g_noted) return;
  g_noted = true;
  const std::string simnam = trim(sim_name_file);
  unit_note_input(simnam, "");
  for (const Block& b : read_blocks(simnam)) {
    for (const auto& w : b.lines) {
      if (w.size() < 2) continue;
      const std::string key = upper(w[0]);
      if (b.name == "TIMING" && key == "TDIS6") {
        unit_note_input(w[1], simnam);
      } else if (b.name == "MODELS") {
        unit_note_input(w[1], simnam);
        note_model_inputs(w[1]);
      } else if (b.name == "EXCHANGES" && key != "GWF6-GWT6") {
        // The flow-to-transport coupling reads no file: its file name is only a word.
        unit_note_input(w[1], simnam);
      } else if (b.name == "SOLUTIONGROUP" && key == "IMS6") {
        unit_note_input(w[1], simnam);
      }
    }
  }
}

void sim_inputs_refuse_over_input(const std::string& fname, const std::string& what) {
  const std::string input = unit_input_described(fname);
  if (input.empty()) return;
  const std::string by = unit_input_named_by(fname);
  sim_store_error(what + " '" + fname + "' would replace " + input + ".");
  sim_store_error_filename(by.empty() ? unit_input_read(fname) : by, true);
}

void sim_inputs_reset() {
  g_noted = false;
}

}  // namespace qv
