// The budget-file reader on fuzzed bytes.
#include "fuzz_binary_readers.hpp"
#include "output/budget_file_reader.hpp"

// Each input is written to in.cbc and walked by a fresh reader.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qv::fuzz::setup("budget_file");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return qv::fuzz::read_binary(data, size, "in.cbc", [](int u, int lst) {
    qv::BudgetFileReaderType r;
    r.bfr_initialize(u, lst);
    // The condition does the reading; a StopRun from it skips bfr_finalize.
    while (r.bfr_read_record(lst)) {
    }
    r.bfr_finalize();
  });
}
