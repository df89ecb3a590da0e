// A simulation name file named on the command line: the run reads and writes in the folder
// that holds it, exactly as a run started there with the file named qvsim.nam.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "models/model_run.hpp"
#include "run/run_driver.hpp"
#include "run/run_state.hpp"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

std::string file_text(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// A listing with the lines that must differ made alike: those that carry the clock (run start
// and end, whose hour before ten has one digit, elapsed time) are left out, and the command line and the name file's
// own name are those of the run started in the folder.
std::string comparable(const std::string& text) {
  static const std::regex clock(R"([0-9]{1,2}:[0-9]{2}:[0-9]{2}|Elapsed run time)");
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line)) {
    if (std::regex_search(line, clock)) continue;
    if (line == "qvsim sub/run.nam") line = "qvsim";
    if (line == " OPENED run.nam") line = " OPENED qvsim.nam";
    out += line + "\n";
  }
  return out;
}

int run_with(const std::vector<const char*>& argv) {
  ScreenCapture screen;
  const int status = run_main(static_cast<int>(argv.size()), argv.data());
  run_state_reset();
  return status;
}

class NameFileArgument : public ModelCase {};

TEST_F(NameFileArgument, RunsInTheFolderOfTheNamedFileWithTheSameOutput) {
  copy_case("confined_1d");
  const fs::path top = dir.path();
  const fs::path named = top / "named" / "sub";
  const fs::path plain = top / "plain";
  fs::create_directories(named);
  fs::create_directories(plain);
  for (const auto& e : fs::directory_iterator(top)) {
    if (!e.is_regular_file()) continue;
    const std::string name = e.path().filename().string();
    fs::copy_file(e.path(), plain / name);
    fs::copy_file(e.path(), named / (name == "qvsim.nam" ? "run.nam" : name));
  }

  fs::current_path(plain);
  ASSERT_EQ(run_with({"qvsim"}), 0);
  fs::current_path(top / "named");
  ASSERT_EQ(run_with({"qvsim", "sub/run.nam"}), 0);
  fs::current_path(top);

  EXPECT_FALSE(fs::exists(top / "named" / "qvsim.lst")) << "output written outside the run's folder";
  int compared = 0;
  for (const auto& e : fs::directory_iterator(plain)) {
    const std::string name = e.path().filename().string();
    if (name == "qvsim.nam") continue;
    ASSERT_TRUE(fs::exists(named / name)) << name;
    const std::string a = file_text(e.path()), b = file_text(named / name);
    if (e.path().extension() == ".lst")
      EXPECT_TRUE(comparable(a) == comparable(b)) << name;
    else
      EXPECT_TRUE(a == b) << name;
    ++compared;
  }
  EXPECT_GT(compared, 8);
}

TEST_F(NameFileArgument, AMissingNamedFileEndsWithStatusTwoNamingIt) {
  ScreenCapture screen;
  const char* argv[] = {"qvsim", "nowhere/run.nam"};
  EXPECT_EQ(run_main(2, argv), 2);
  EXPECT_NE(screen.str().find("qvsim: nowhere/run.nam is not present."), std::string::npos) << screen.str();
  run_state_reset();
}

// A simulation name file that is there but no regular file is said to be what it is, named on
// the command line or found in the folder; a FIFO is never waited on.
TEST_F(NameFileArgument, ANameFileThatIsNoRegularFileIsSaidToBeWhatItIs) {
  const fs::path top = dir.path();
  ASSERT_EQ(::mkfifo((top / "run.nam").c_str(), 0600), 0);
  fs::create_directories(top / "qvsim.nam");
  struct Case {
    std::vector<const char*> argv;
    const char* said;
  };
  for (const Case& c : {Case{{"qvsim", "run.nam"}, "qvsim: run.nam is a FIFO (named pipe), not a regular file."},
                        Case{{"qvsim"}, "qvsim: qvsim.nam is a directory, not a regular file."}}) {
    ScreenCapture screen;
    EXPECT_EQ(run_main(static_cast<int>(c.argv.size()), c.argv.data()), 2);
    EXPECT_NE(screen.str().find(c.said), std::string::npos) << screen.str();
    run_state_reset();
  }
  fs::remove(top / "qvsim.nam");
  ASSERT_EQ(::mkfifo((top / "qvsim.nam").c_str(), 0600), 0);
  ScreenCapture screen;
  const char* argv[] = {"qvsim"};
  EXPECT_EQ(run_main(1, argv), 2);
  EXPECT_NE(screen.str().find("qvsim: qvsim.nam is a FIFO (named pipe), not a regular file."), std::string::npos)
      << screen.str();
  run_state_reset();
}

}  // namespace
}  // namespace qv::test
