#pragma once
// Program run: reads the command line, sets up the message stores, builds and runs the
// simulation and returns the exit status (as the process shows it).
namespace qv {

int run_main(int argc, const char* const* argv);

}  // namespace qv
