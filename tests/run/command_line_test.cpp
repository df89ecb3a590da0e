/*
 * Checks how the program's arguments set the screen level, the run mode and the name file, and
 * when they end the program. read_args builds an argv, calls cli_read_arguments and keeps the
 * screen text together with the status of a StopRun, if one was thrown. The tests then compare
 * these with the state in simvars and simctl. The temporary folder serves as the working directory
 * and has a name file only when a test writes one. Output sent to a file is read after
 * sim_close_files.
 */
#include "run/command_line.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "simulation/sim_control.hpp"
#include "test_support.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/stop_run.hpp"

namespace qv {
namespace {

// Status 0 means that the reader ended the program normally, which differs from returning so that
// the run can go on; a plain int could not tell the two apart.
struct CliResult {
  std::optional<int> status;  // empty when the reader returned
  std::string screen;
};

CliResult read_args(std::vector<std::string> args) {
  test::ScreenCapture screen;
  // A full path comes first, while the expected messages begin with "qvsim:", so the folder part
  // has to be cut off.
  args.insert(args.begin(), "/usr/local/bin/qvsim");
  std::vector<const char*> argv;
  // The pointers refer to the strings in args, which must not change after this loop.
  for (auto& a : args) argv.push_back(a.c_str());
  CliResult r;
  try {
    cli_read_arguments(static_cast<int>(argv.size()), argv.data());
  } catch (const StopRun& stop) {
    r.status = stop.status();
  }
  // Taken after the catch, so text written before a stop is kept.
  r.screen = screen.str();
  return r;
}

// The search goes on one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int count_of(const std::string& s, const std::string& part) {
  int n = 0;
  for (auto p = s.find(part); p != std::string::npos; p = s.find(part, p + 1)) ++n;
  return n;
}

class CommandLine : public test::CleanRun {
 protected:
  test::TempDir dir;
  // Must be called before read_args when the reader is to return, because a missing name file ends
  // it with status 2.
  void with_name_file() { dir.write("qvsim.nam", "BEGIN TIMING\nEND TIMING\n"); }
};

struct LevelCase {
  std::vector<std::string> args;
  int level;
};

class CommandLineLevel : public CommandLine, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(CommandLineLevel, SetsTheScreenLevel) {
  with_name_file();
  const auto r = read_args(GetParam().args);
  EXPECT_FALSE(r.status.has_value()) << r.screen;
  EXPECT_EQ(simvars().screen_level, GetParam().level);
}

// The long form takes its value after "=" or as the next word, the short form only as the next
// word. Summary is 0, debug is 2, and 1 remains when no level is given.
INSTANTIATE_TEST_SUITE_P(Forms, CommandLineLevel,
                         ::testing::Values(LevelCase{{"--level=debug"}, 2}, LevelCase{{"-l", "debug"}, 2},
                                           LevelCase{{"-L", "DEBUG"}, 2}, LevelCase{{"--level", "debug"}, 2},
                                           LevelCase{{"-l", "summary"}, 0}, LevelCase{{"-l", "debug", "qvsim.nam"}, 2},
                                           LevelCase{{}, 1}));

TEST_F(CommandLine, NoArgumentsWriteNothing) {
  with_name_file();
  const auto r = read_args({});
  EXPECT_FALSE(r.status.has_value());
  EXPECT_EQ(r.screen, "");
  EXPECT_EQ(simvars().sim_mode, 1);
}

// Each option writes its line in the order given, and the stop comes after the last one. No name
// file is written here, so these options must work without it.
TEST_F(CommandLine, InformationOptionsEndWithZeroAfterAllArguments) {
  const auto r = read_args({"-v", "-c", "-dev"});
  ASSERT_EQ(r.status, 0);
  const auto l = test::split_lines(r.screen);
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], "qvsim: 6.0.0 12/31/2026 Release");
  EXPECT_EQ(l[1].rfind("qvsim: AQUIVEN 6 compiled ", 0), 0u);
  EXPECT_EQ(l[2], "qvsim: develop version F");
}

// The checked positions pin the layout of the help text, including the line of 68 blanks and the
// empty last line.
TEST_F(CommandLine, HelpWithoutNameFile) {
  const auto r = read_args({"-h"});
  ASSERT_EQ(r.status, 0);
  const auto l = test::split_lines(r.screen);
  ASSERT_EQ(l.size(), 28u);
  EXPECT_EQ(l[0].rfind("qvsim - AQUIVEN 6.0.0 12/31/2026 (compiled ", 0), 0u);
  EXPECT_EQ(l[1], "usage: qvsim               run AQUIVEN  6 using \"qvsim.nam\"");
  EXPECT_EQ(l[2], "   or: qvsim path/to/run.nam  run AQUIVEN  6 using the name file given, in its folder");
  EXPECT_EQ(l[3], "   or: qvsim [options]     retrieve program information");
  EXPECT_EQ(l[5], "Options   GNU long option   Meaning ");
  EXPECT_EQ(l[19], std::string(68, ' '));
  EXPECT_EQ(l[26], "[1] https://example.org/qvsim/issues");
  EXPECT_EQ(l[27], "");
}

// The error is a part of the screen text; usage tells whether the help text must appear with it.
struct ErrorCase {
  std::vector<std::string> args;
  bool name_file;
  std::string error;
  bool usage;
};

class CommandLineError : public CommandLine, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(CommandLineError, EndsWithStatusTwo) {
  const auto& c = GetParam();
  if (c.name_file) with_name_file();
  const auto r = read_args(c.args);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.screen.find(c.error), std::string::npos) << r.screen;
  // Compares two truth values, so a usage text that appears where none is expected fails as well.
  EXPECT_EQ(r.screen.find("usage:") != std::string::npos, c.usage);
}

// Illegal options and values show the usage, missing files do not. Values are repeated in upper
// case. For "--mode" without a value the message ends right after the dash, which the line break
// in the expected text pins down.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineError,
    ::testing::Values(ErrorCase{{"-x"}, true, " 1. qvsim: illegal option - -x", true},
                      ErrorCase{{"my-model.nam"}, true, "qvsim: my-model.nam is not present.", false},
                      ErrorCase{{"-m", "validate", "sub/run.nam"}, true, "qvsim: sub/run.nam is not present.", false},
                      ErrorCase{{"-l=debug"}, true, "qvsim: illegal option - -l=debug", true},
                      ErrorCase{
                          {"-m", "normal"}, true, "qvsim: illegal AQUIVEN 6 simulation mode option - NORMAL", true},
                      ErrorCase{{"--mode"}, true, "qvsim: illegal AQUIVEN 6 simulation mode option -\n", true},
                      ErrorCase{{}, false, "qvsim: qvsim.nam is not present in working directory.", false},
                      ErrorCase{{"-h", "-l", "loud"}, false, "qvsim: illegal STDOUT level option - LOUD", true}));

// The usage appears once for -h and once for the illegal level, as the help does not end the
// reading at once. The error status 2 then wins over the 0 of the help.
TEST_F(CommandLine, HelpWithIllegalLevelWritesUsageTwice) {
  const auto r = read_args({"-h", "-l", "loud"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(count_of(r.screen, "usage: qvsim"), 2);
  EXPECT_NE(r.screen.find("qvsim: stdout output level LOUD"), std::string::npos);
}

// Without an information option the reader returns, leaves the level at 1 and stores the error for
// the run to report.
TEST_F(CommandLine, IllegalLevelIsKeptForTheRun) {
  with_name_file();
  const auto r = read_args({"--level=loud"});
  EXPECT_FALSE(r.status.has_value());
  EXPECT_EQ(simvars().screen_level, 1);
  ASSERT_EQ(cli_pending_errors().size(), 1u);
  EXPECT_EQ(cli_pending_errors()[0], "qvsim: illegal STDOUT level option - LOUD");
}

TEST_F(CommandLine, ValidateMode) {
  with_name_file();
  const auto r = read_args({"--mode=validate"});
  EXPECT_FALSE(r.status.has_value());
  EXPECT_EQ(simvars().sim_mode, 0);
  EXPECT_EQ(r.screen,
            "qvsim: AQUIVEN 6 simulation mode VALIDATE. Model input will be checked for all stress periods but the "
            "matrix equations will not be assembled or solved.\n\n");
}

// The line for "-l debug" belongs in the file although -s comes later, so nothing may reach the
// screen while arguments are still being read.
TEST_F(CommandLine, SilentSendsEarlierLinesToTheFile) {
  with_name_file();
  const auto r = read_args({"-l", "debug", "-s"});
  EXPECT_FALSE(r.status.has_value());
  EXPECT_EQ(r.screen, "");
  sim_close_files();
  EXPECT_EQ(dir.read("qvsim.stdout"),
            "qvsim: stdout output level DEBUG\nqvsim: all screen output sent to qvsim.stdout\n\n");
}

// The move into the folder has to come before qvsim.stdout is opened, or the file would land in
// the starting folder. The second name, other.nam, does not exist and has no effect.
TEST_F(CommandLine, NamedFileMovesTheRunIntoItsFolder) {
  dir.write("sub/run.nam", "BEGIN TIMING\nEND TIMING\n");
  const auto r = read_args({"-s", "-m", "validate", "sub/run.nam", "other.nam"});
  EXPECT_FALSE(r.status.has_value()) << r.screen;
  EXPECT_EQ(simctl().sim_name_file, "run.nam");
  // The canonical path is compared because the temporary folder may be reached through a symbolic
  // link, which the current path shows resolved.
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.path() / "sub"));
  EXPECT_EQ(simvars().sim_mode, 0);
  sim_close_files();
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "sub" / "qvsim.stdout"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "qvsim.stdout"));
}

// A program name without a folder is used as it stands in front of the message.
TEST_F(CommandLine, BareProgramName) {
  std::vector<const char*> argv = {"runner", "-v"};
  test::ScreenCapture screen;
  EXPECT_THROW(cli_read_arguments(2, argv.data()), StopRun);
  EXPECT_EQ(screen.str(), "runner: 6.0.0 12/31/2026 Release\n");
}

}  // namespace
}  // namespace qv
