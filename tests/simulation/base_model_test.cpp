/*
 * Takes a bare model through scalar allocation, messages to its listing and release, checking the
 * starting values and how each format places blank lines.
 */
#include "simulation/base_model.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"
#include "utilities/unit_table.hpp"

namespace qv {
namespace {

class BaseModel : public test::CleanRun {};

TEST_F(BaseModel, AllocateScalarsAndMessageFormats) {
  test::TempDir dir;
  BaseModelType m;
  m.memoryPath = "FLOW";
  m.model_allocate_scalars("FLOW");
  EXPECT_EQ(m.name, "FLOW            ");
  EXPECT_EQ(m.macronym, "   ");
  EXPECT_EQ(*m.idsoln, 0);
  EXPECT_FALSE(m.standalone_run);
  *m.iout = 1200;
  unit_open(1200, "m.lst", "FORMATTED", "SEQUENTIAL", "REPLACE", "READWRITE");
  m.model_message("start timestep   ", "(/,a,/)");
  m.model_message("plain");
  m.model_message("solution line", "(/,1x,a,/)");
  unit_close(1200);
  // The slashes of the first format give a blank line on both sides, and the message loses its
  // trailing blanks. Without a format the text gets one leading blank and no empty lines.
  const std::vector<std::string> expected = {"", "start timestep", "", " plain", "", " solution line", ""};
  EXPECT_EQ(test::split_lines(dir.read("m.lst")), expected);
  m.model_da();
  EXPECT_EQ(m.iout, nullptr);
}

}  // namespace
}  // namespace qv
