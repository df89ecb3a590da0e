#pragma once
// A reader of a binary output file (head or budget file) on fuzzed bytes: every record is read
// to the end of the file or to the error that names it.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_support.hpp"
#include "run/run_state.hpp"
#include "utilities/file_units.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/stop_run.hpp"

namespace qv::fuzz {

template <class Read>
int read_binary(const std::uint8_t* data, std::size_t size, const char* file, Read read) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  run_guarded([&] {
    run_state_reset();
    try {
      sim_init_messages();
      int lst = 0;
      openfile(lst, 0, "reader.lst", "LIST", "FORMATTED", "SEQUENTIAL", "REPLACE");
      int u = 0;
      openfile(u, lst, file, "DATA(BINARY)", "UNFORMATTED", "STREAM", "OLD");
      read(u, lst);
    } catch (const StopRun& s) {
      return s.process_status();
    }
    return 0;
  });
  run_state_reset();
  return 0;
}

}  // namespace qv::fuzz
