// The head-file reader on fuzzed bytes.
#include "fuzz_binary_readers.hpp"
#include "output/head_file_reader.hpp"

// Each input goes through in.hds on disk to a new reader.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qv::fuzz::setup("head_file");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return qv::fuzz::read_binary(data, size, "in.hds", [](int u, int lst) {
    qv::HeadFileReaderType r;
    r.hfr_initialize(u, lst);
    // The call itself advances, so the body is empty; read_binary catches any StopRun.
    while (r.hfr_read_record(lst)) {
    }
    r.hfr_finalize();
  });
}
