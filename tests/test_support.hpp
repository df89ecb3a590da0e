/*
 * The comparisons return a gtest AssertionResult, so a test wraps them in EXPECT_TRUE and gets the
 * failure text with the numbers. The folder and screen helpers switch process-wide state in their
 * constructors and undo it in their destructors, so a test controls them by scope.
 */
#pragma once
// Shared helpers of the test suite: number comparison that names the failing index, a temporary
// working folder, capture of screen output, and a clean run state for every test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run/run_state.hpp"
#include "utilities/unit_table.hpp"

namespace qv::test {

inline ::testing::AssertionResult near(double expected, double actual, double abs_tol, double rel_tol) {
  const double err = std::fabs(expected - actual);
  const double rel = expected != 0.0 ? err / std::fabs(expected) : err;
  if (err <= abs_tol || rel <= rel_tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual << " (abs error " << err
                                       << ", rel error " << rel << ")";
}

template <class A, class B>
::testing::AssertionResult near(const A& expected, const B& actual, double abs_tol, double rel_tol) {
  const std::size_t n = std::size(expected);
  // Sizes are compared first because the loop below tests the end of expected alone.
  if (n != static_cast<std::size_t>(std::size(actual)))
    return ::testing::AssertionFailure() << "sizes differ: " << n << " vs " << std::size(actual);
  std::size_t i = 0;
  for (auto ia = std::begin(expected), ib = std::begin(actual); ia != std::end(expected); ++ia, ++ib, ++i) {
    const double e = *ia, a = *ib;
    const double err = std::fabs(e - a);
    const double rel = e != 0.0 ? err / std::fabs(e) : err;
    // Written as a negation so that a NaN fails: its comparisons are false, and a test for an
    // error above the tolerance would let it through.
    if (!(err <= abs_tol || rel <= rel_tol))
      return ::testing::AssertionFailure() << "index " << i << ": expected " << e << ", got " << a << " (abs error "
                                           << err << ", rel error " << rel << ")";
  }
  return ::testing::AssertionSuccess();
}

// Makes and enters a fresh temporary folder; leaves and removes it at the end.
class TempDir {
 public:
  TempDir() : old_(std::filesystem::current_path()) {
    static int counter = 0;
    // The process id separates test programs running at the same time, and the counter separates
    // folders within one program.
    path_ = std::filesystem::temp_directory_path() /
            ("qvsim_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    // The error_code overloads report failures without a filesystem exception, which would end the
    // program if it left a destructor. The old folder is entered first so that the process does
    // not stay in a deleted one.
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const std::string& text) const {
    auto p = path_ / name;
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // the code under test opens it.
    std::ofstream(p) << text;
  }
  std::string read(const std::string& name) const {
    // Binary mode keeps the line ends as written. A file that cannot be opened reads as an empty
    // string.
    std::ifstream f(path_ / name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }

 private:
  std::filesystem::path old_, path_;
};

// Sends unit 6 (the screen) into a string while alive.
class ScreenCapture {
 public:
  ScreenCapture() { set_screen_stream(&ss_); }
  // Sets the stream to null, not to an earlier one, so captures should not overlap.
  ~ScreenCapture() { set_screen_stream(nullptr); }
  std::string str() const { return ss_.str(); }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::string l;
    std::istringstream in(ss_.str());
    while (std::getline(in, l)) out.push_back(l);
    return out;
  }

 private:
  std::ostringstream ss_;
};

// A final newline adds no empty line, but blank lines in the middle are kept.
inline std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> out;
  std::string l;
  std::istringstream in(s);
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

// A test fixture that starts and ends with a clean run state.
class CleanRun : public ::testing::Test {
 protected:
  void SetUp() override { run_state_reset(); }
  void TearDown() override { run_state_reset(); }
};

}  // namespace qv::test
