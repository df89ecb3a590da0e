/*
 * Passes the command line to run_program and returns its exit status.
 */
#include "run/run_driver.hpp"

int main(int argc, char** argv) {
  return qv::run_program(argc, argv);
}
