// Validate mode reads every input and writes its listings, but leaves the output files of an
// earlier run in the same folder exactly as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "models/model_run.hpp"
#include "run/run_driver.hpp"
#include "run/run_state.hpp"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

class ValidateMode : public ModelCase {
 protected:
  // Every file of the folder that is neither input nor a listing, with its contents.
  std::map<std::string, std::string> outputs(const std::map<std::string, std::string>& inputs) const {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      if (inputs.count(name) || e.path().extension() == ".lst") continue;
      out[name] = dir.read(name);
    }
    return out;
  }
};

TEST_F(ValidateMode, KeepsTheOutputOfAnEarlierRun) {
  copy_case("confined_1d");
  std::map<std::string, std::string> inputs;
  for (const auto& e : fs::directory_iterator(dir.path())) inputs[e.path().filename().string()] = "";

  ASSERT_EQ(run().status, 0);
  const auto before = outputs(inputs);
  ASSERT_TRUE(before.count("flow.hds") && before.count("flow.cbc") && before.count("flow.dis.grb"));

  const char* argv[] = {"qvsim", "-m", "validate"};
  int status;
  {
    ScreenCapture screen;
    status = run_main(3, argv);
  }
  run_state_reset();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(outputs(inputs) == before) << "validate mode changed an output file";
  const std::string listing = dir.read("flow.lst");
  EXPECT_NE(listing.find(" DID NOT OPEN flow.hds"), std::string::npos);
  EXPECT_NE(listing.find(" DID NOT OPEN flow.dis.grb"), std::string::npos);
}

TEST_F(ValidateMode, CreatesNoOutputInAnEmptyFolder) {
  copy_case("confined_1d");
  const char* argv[] = {"qvsim", "--mode=validate"};
  int status;
  {
    ScreenCapture screen;
    status = run_main(2, argv);
  }
  run_state_reset();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(fs::exists(dir.path() / "qvsim.lst"));
  EXPECT_TRUE(fs::exists(dir.path() / "flow.lst"));
  EXPECT_FALSE(fs::exists(dir.path() / "flow.hds"));
  EXPECT_FALSE(fs::exists(dir.path() / "flow.cbc"));
  EXPECT_FALSE(fs::exists(dir.path() / "flow.dis.grb"));
}

}  // namespace
}  // namespace qv::test
