/*
 * Checks the banner at the head of the screen and of a model listing, and the build texts it is
 * made from. The banner tests capture the screen and compare lines by position, so a line added to
 * the banner shifts the indexes after it. Texts that change from build to build are taken from the
 * version functions or matched by pattern, while fixed lines are compared literally.
 */
#include "utilities/version.hpp"

#include <regex>

#include "test_support.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {
namespace {

using test::CleanRun;
using test::ScreenCapture;

// Column (1-based) of the first non-blank character.
std::size_t first_column(const std::string& line) {
  // A line of blanks gives 0, since npos is the largest value of its type and adding 1 wraps
  // round.
  return line.find_first_not_of(' ') + 1;
}

class Banner : public CleanRun {};

TEST_F(Banner, ScreenBannerFromMessageSetUp) {
  ScreenCapture cap;
  sim_init_messages();
  const auto lines = cap.lines();
  // 2 product lines, version, empty, build line, empty, 12 disclaimer lines, empty, final empty.
  ASSERT_EQ(lines.size(), 20u);
  // Centred in 80 columns: 9 characters leave (80 - 9) / 2 = 35 blanks in front, and the 33
  // characters of the next line leave 23.
  EXPECT_EQ(lines[0], std::string(35, ' ') + "AQUIVEN 6");
  EXPECT_EQ(lines[1], std::string(23, ' ') + "VELTHARN MODULAR HYDROLOGIC MODEL");
  EXPECT_EQ(trim(lines[2]), version_text());
  EXPECT_EQ(first_column(lines[2]), static_cast<std::size_t>((80 - version_text().size()) / 2 + 1));
  EXPECT_EQ(lines[3], "");
  // The build text comes padded to 80 characters, so it has to be trimmed before its centring can
  // be worked out.
  const std::string build = trim(version_compiler_text());
  EXPECT_EQ(lines[4], std::string((80 - build.size()) / 2, ' ') + build);
  EXPECT_EQ(lines[5], "");
  // Eleven full disclaimer lines, starting in the first column; the short twelfth is checked by
  // itself below.
  for (int i = 6; i < 17; ++i) {
    EXPECT_GE(lines[i].size(), 61u) << lines[i];
    EXPECT_LE(lines[i].size(), 69u) << lines[i];
    EXPECT_NE(lines[i][0], ' ');
  }
  EXPECT_EQ(lines[17].size(), 29u) << lines[17];
  EXPECT_EQ(lines[18], "");
  EXPECT_EQ(lines[19], "");
  // The command line and the numeric types belong to the model listing banner and must not appear
  // on the screen at start.
  EXPECT_EQ(cap.str().find("System command"), std::string::npos);
  EXPECT_EQ(cap.str().find("uniform precision"), std::string::npos);
}

TEST_F(Banner, ModelListingBanner) {
  ScreenCapture cap;
  // The blanks at the end are dropped, while the two inside the command stay, as the expected text
  // shows.
  set_command_line_text("qvsim  model.nam   ");
  banner_write(6, std::string_view("GROUNDWATER FLOW MODEL (GWF)"));
  const auto lines = cap.lines();
  // The model name takes an extra line after the product lines, so the version and all that
  // follows stand one line lower than in the screen banner.
  EXPECT_EQ(lines[2], std::string(26, ' ') + "GROUNDWATER FLOW MODEL (GWF)");
  EXPECT_EQ(trim(lines[3]), version_text());
  // After the disclaimer and its empty line: the command, then the numeric types.
  const std::vector<std::string> tail(lines.begin() + 20, lines.end());
  // The exponents of three digits are printed without the letter E: 2.225074-308 stands for
  // 2.225074E-308.
  const std::vector<std::string> want = {"",
                                         "System command used to initiate simulation:",
                                         "qvsim  model.nam",
                                         "",
                                         "AQUIVEN was compiled using uniform precision.",
                                         "",
                                         "Real Variables",
                                         "  KIND: 8",
                                         "  TINY (smallest non-zero value):    2.225074-308",
                                         "  HUGE (largest value):    1.797693+308",
                                         "  PRECISION: 15",
                                         "  BIT SIZE: 64",
                                         "",
                                         "Integer Variables",
                                         "  KIND: 4",
                                         "  HUGE (largest value): 2147483647",
                                         "  BIT SIZE: 32",
                                         "",
                                         "Long Integer Variables",
                                         "  KIND: 8",
                                         "  HUGE (largest value): 9223372036854775807",
                                         "  BIT SIZE: 64",
                                         "",
                                         "Logical Variables",
                                         "  KIND: 4",
                                         "  BIT SIZE: 32",
                                         ""};
  EXPECT_EQ(tail, want);
}

TEST_F(Banner, NothingToAUnitBelowOne) {
  ScreenCapture cap;
  // Unit numbers start at 1 here; for 0 the call returns without writing, whatever the other
  // arguments ask for.
  banner_write(0, std::nullopt, false, false);
  EXPECT_EQ(cap.str(), "");
}

TEST(BuildInformation, FromTheCompilerMacros) {
  const std::string date = version_compile_date();
  // The pattern wants two digits for the day, whereas the standard __DATE__ macro fills a day
  // below ten with a blank. A ninth of March must therefore come out as "Mar 09".
  EXPECT_TRUE(std::regex_match(date, std::regex(R"([A-Z][a-z]{2} \d\d \d{4} \d\d:\d\d:\d\d)"))) << date;
  EXPECT_EQ(date.size(), 20u);
  const std::string text = version_compiler_text();
  EXPECT_EQ(text.size(), 80u);
#if defined(__GNUC__) && !defined(__clang__)
  // Clang defines __GNUC__ too, so it is ruled out above; its build text would name another
  // compiler.
  const std::string ver =
      std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." + std::to_string(__GNUC_PATCHLEVEL__);
  EXPECT_EQ(rtrim(text), "AQUIVEN 6 compiled " + date + " with GCC compiler (ver. " + ver + ")");
#endif
}

TEST(BuildInformation, VersionTextAndOsKind) {
  EXPECT_TRUE(std::regex_match(version_text(), std::regex(R"(VERSION [0-9.]+ \d\d/\d\d/\d{4})")));
  // The bound keeps the version text well inside the 80 columns in which the banner centres it.
  EXPECT_LE(version_text().size(), 48u);
#if defined(__linux__)
  EXPECT_EQ(os_kind(), 1);
#endif
}

}  // namespace
}  // namespace qv
