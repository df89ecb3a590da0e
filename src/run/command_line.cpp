#include "run/command_line.hpp"

#include <filesystem>

#include "run/sim_inputs.hpp"
#include "simulation/sim_control.hpp"
#include "utilities/file_units.hpp"
#include "utilities/general.hpp"
#include "utilities/output_files.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"
#include "utilities/version.hpp"

namespace qv {

namespace {

std::vector<std::string> g_pending;

std::string program_name_of(std::string_view arg0) {
  std::string s = ltrim(arg0);
  std::size_t pos = s.rfind('/');
  if (pos == std::string::npos) pos = s.rfind('\\');
  return pos == std::string::npos ? s : s.substr(pos + 1);
}

std::string version_words() {
  return std::string(QVSIM_VERSION_NUMBER) + " " + QVSIM_RELEASE_DATE;
}

void say(const std::string& text) {
  util_write_message(text);
}

// True when the argument is an option: it starts with "-" (a path such as my-run/run.nam is a
// file name, not an option).
bool is_option(const std::string& arg) {
  return !arg.empty() && arg.front() == '-';
}

// The first argument that is neither an option nor the value of the level or mode option: the
// simulation name file named on the command line, or empty.
std::string name_file_argument(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string arg = trim(args[i]);
    if (is_option(arg)) {
      const std::string tag = upper(arg);
      if (tag == "-L" || tag == "--LEVEL" || tag == "-M" || tag == "--MODE") ++i;
      continue;
    }
    if (!arg.empty()) return arg;
  }
  return {};
}

// A run named by its file reads and writes in the folder that holds that file, as when the
// program is started there: every relative path of the input stays relative to that folder.
// False when the file is not there (nothing is changed then).
bool enter_name_file_folder(const std::string& arg) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path path(arg);
  if (!fs::is_regular_file(path, ec)) return false;
  if (path.has_parent_path()) {
    fs::current_path(path.parent_path(), ec);
    if (ec) return false;
  }
  simctl().sim_name_file = path.filename().string();
  return true;
}

}  // namespace

const std::vector<std::string>& cli_pending_errors() {
  return g_pending;
}
void cli_reset() {
  g_pending.clear();
}

void cli_write_usage(std::string_view header, std::string_view cmdname) {
  // Written as they stand: the option table keeps its trailing blanks.
  const int u = simvars().screen_unit;
  const std::string name = trim(cmdname);
  const std::string nam = trim(simctl().sim_name_file);
  unit_write(u, trim(header));
  unit_write(u, "usage: " + name + std::string(15, ' ') + "run AQUIVEN  6 using \"" + nam + "\"");
  // A name file given on the command line is run in the folder that holds it.
  unit_write(u, "   or: " + name + " path/to/run.nam  run AQUIVEN  6 using the name file given, in its folder");
  unit_write(u, "   or: " + name + " [options]" + std::string(5, ' ') + "retrieve program information");
  static const char* const kLines[] = {
      "",
      "Options   GNU long option   Meaning ",
      " -h, -?    --help           Show this message",
      " -v        --version        Display program version information.",
      " -dev      --develop        Display program develop option mode.",
      " -c        --compiler       Display compiler information.",
      " -s        --silent         All STDOUT to qvsim.stdout.",
      " -l <str>  --level <str>    STDOUT output to screen based on <str>.",
      "                            <str>=summary Limited output to STDOUT.",
      "                            <str>=debug   Enhanced output to STDOUT.",
      " -m <str>  --mode <str>     AQUIVEN 6 simulation mode based on <str>.",
      "                            <str>=validate Check model input for",
      "                                           errors but do not assemble or",
      "                                           solve matrix equations or",
      "                                           write solution output.",
  };
  for (const char* l : kLines) unit_write(u, l);
  unit_write(u, std::string(68, ' '));
  static const char* const kBugs[] = {
      "Bug reporting and contributions are welcome from the community. ",
      "Questions can be asked on the issues page[1]. Before creating a new",
      "issue, please take a moment to search and make sure a similar issue",
      "does not already exist. If one does exist, you can comment (most",
      "simply even with just :+1:) to show your support for that issue.",
  };
  for (const char* l : kBugs) unit_write(u, l);
  unit_write(u, std::string(68, ' '));
  unit_write(u, std::string("[1] ") + QVSIM_ISSUES_ADDRESS);
  unit_write(u, "");
}

void cli_read_arguments(int argc, const char* const* argv) {
  auto& sv = simvars();
  const std::string name = argc > 0 && argv[0] ? program_name_of(argv[0]) : std::string("qvsim");
  const std::string header =
      name + " - AQUIVEN " + version_words() + " (compiled " + trim(version_compile_date()) + ")";
  const std::string version_kind = "Release";
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");

  // The folder of a named simulation name file is entered first, so that silent mode's
  // qvsim.stdout is written there like every other output of the run.
  const std::string name_arg = name_file_argument(args);
  const bool name_found = name_arg.empty() || enter_name_file_folder(name_arg);

  for (const auto& a : args) {
    const std::string ua = upper(rtrim(a));
    if (ua == "-S" || ua == "--SILENT") {
      // The screen file replaces what it names: never a file the simulation reads.
      sim_inputs_note(trim(simctl().sim_name_file));
      sim_inputs_refuse_over_input("qvsim.stdout", "Screen output file");
      std::string asking;
      if (!output_file_claim_made("qvsim.stdout", "STDOUT", "", asking)) sim_stop_with_error();
      int unit = 0;
      openfile(unit, 0, "qvsim.stdout", "STDOUT", std::nullopt, std::nullopt, "REPLACE");
      sv.screen_unit = unit;
      break;
    }
  }

  bool exit_after = false;
  const std::size_t n = args.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::string arg = rtrim(args[i]);
    std::string tag = upper(arg);
    if (!is_option(trim(arg))) continue;
    std::string level_word, mode_word;
    if (tag.find("--LEVEL=") != std::string::npos) {
      const auto eq = tag.find('=');
      level_word = trim(tag.substr(eq + 1));
      tag = tag.substr(0, eq);
    } else if (tag.find("--MODE=") != std::string::npos) {
      const auto eq = tag.find('=');
      mode_word = trim(tag.substr(eq + 1));
      tag = tag.substr(0, eq);
    }
    auto value_from_next = [&](std::string& word) {
      if (!word.empty()) return;
      if (i + 1 < n) {
        ++i;
        word = upper(trim(args[i]));
      }
    };
    if (tag == "-H" || tag == "-?" || tag == "--HELP") {
      cli_write_usage(header, name);
      exit_after = true;
    } else if (tag == "-V" || tag == "--VERSION") {
      say(name + ": " + version_words() + " " + version_kind);
      exit_after = true;
    } else if (tag == "-DEV" || tag == "--DEVELOP") {
      say(name + ": develop version F");
      exit_after = true;
    } else if (tag == "-C" || tag == "--COMPILER") {
      say(name + ": " + trim(version_compiler_text()));
      exit_after = true;
    } else if (tag == "-S" || tag == "--SILENT") {
      say(name + ": all screen output sent to qvsim.stdout");
    } else if (tag == "-L" || tag == "--LEVEL") {
      value_from_next(level_word);
      if (level_word == "SUMMARY") {
        sv.screen_level = 0;
      } else if (level_word == "DEBUG") {
        sv.screen_level = 2;
      } else {
        cli_write_usage(header, name);
        const std::string err = name + ": illegal STDOUT level option - " + level_word;
        sim_store_error(err);
        g_pending.push_back(err);
      }
      say(name + ": stdout output level " + level_word);
    } else if (tag == "-M" || tag == "--MODE") {
      value_from_next(mode_word);
      if (mode_word == "VALIDATE") {
        sv.sim_mode = 0;
        say(name + ": AQUIVEN 6 simulation mode " + mode_word +
            ". Model input will be checked for all stress periods but the matrix equations will not be "
            "assembled or solved.");
      } else {
        cli_write_usage(header, name);
        sim_store_error(name + ": illegal AQUIVEN 6 simulation mode option - " + mode_word, true);
      }
    } else {
      cli_write_usage(header, name);
      sim_store_error(name + ": illegal option - " + trim(arg), true);
    }
  }

  if (exit_after) sim_stop_with_error();
  // A name file that is there but no regular file (a FIFO would wait for a writer) is said to
  // be what it is.
  if (!name_found) {
    const std::string kind = unit_file_kind(name_arg);
    sim_store_error(
        name + ": " + name_arg + (kind.empty() ? " is not present." : " is " + kind + ", not a regular file."), true);
  }
  const std::string nam = trim(simctl().sim_name_file);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(nam, ec)) {
    const std::string kind = unit_file_kind(nam);
    sim_store_error(
        name + ": " + nam +
            (kind.empty() ? " is not present in working directory." : " is " + kind + ", not a regular file."),
        true);
  }
  if (!args.empty()) say("");
}

}  // namespace qv
