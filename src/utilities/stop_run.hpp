#pragma once
// The one way a run ends early: util_stop_with_code throws StopRun, which only main and tests
// catch. Library code never calls std::exit, so every path stays testable in one process.
#include <exception>

namespace qv {

class StopRun : public std::exception {
 public:
  explicit StopRun(int status) : status_(status) {}
  // The run's exit status (0, 1, 2, 138 or 999).
  int status() const { return status_; }
  // The status as a POSIX process shows it (the low eight bits: 999 becomes 231).
  int process_status() const { return status_ & 0xFF; }
  const char* what() const noexcept override { return "qvsim run stopped"; }

 private:
  int status_;
};

}  // namespace qv
