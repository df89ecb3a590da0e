// The whole run of a small flow model and the transport model on its flows (tests/fuzz/model:
// a well, a water mover, a lake with its table, a stream and UZF cells, each but the well with
// its transport package, interbeds, buoyancy, a constant concentration, a mass source and an
// immobile domain) with one of its input files replaced by the fuzzed bytes; built as fuzz_mwt, the
// coupled well transport model of tests/fuzz/mwt with its MWT6 file, the file's observations,
// its time series or the MAW6 file of the flow model replaced. The first byte chooses the file; the rest is its
// content. A run may end in any way the program ends (its status), but never with a sanitizer report, a crash or a
// hang; a file name with a path separator is skipped, so that no run writes outside its folder.
// A run that asks for much work (a million time steps) is asked to stop after two seconds of
// processor time, as a user would: it ends after the step it is in, through the stop path.
// A whole run takes a good part of a second under the sanitizers, and libFuzzer runs every seed
// before it looks at its -max_total_time: once that time has passed, the harness runs nothing
// more, so that the seeds left over cost nothing and the run ends within its budget.
#include <sys/time.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "run/run_driver.hpp"
#include "run/run_state.hpp"
#include "utilities/run_limits.hpp"

namespace {

// The files a fuzzed input may replace, in the order of the selector byte (the other files of
// the model stay as they are); a harness built on another model folder names its own.
#ifdef QVSIM_FUZZ_FILES
const char* const kFiles[] = {QVSIM_FUZZ_FILES};
#else
const char* const kFiles[] = {
    "qvsim.nam", "flow.nam",  "flow.dis", "flow.npf", "flow.wel", "flow.ts",  "flow.oc",  "strt.bin", "sim.tdis",
    "sim.ims",   "flow.ic",   "flow.chd", "flow.sto", "flow.obs", "tran.mvt", "flow.uzf", "tran.nam", "tran.uzt",
    "tran.obs",  "flow.lak",  "flow.sfr", "tran.lkt", "tran.sft", "tran.dis", "tran.ic",  "tran.mst", "tran.ssm",
    "tran.ims",  "flow.csub", "flow.buy", "flow.tab", "tran.fmi", "tran.cnc", "tran.src", "tran.ist", "flow.mvr"};
#endif
constexpr std::size_t kNumFiles = sizeof kFiles / sizeof kFiles[0];

std::map<std::string, std::string>& originals() {
  static std::map<std::string, std::string> m;
  return m;
}

void write_file(const std::string& name, const char* data, std::size_t size) {
  std::ofstream(name, std::ios::binary | std::ios::trunc).write(data, static_cast<std::streamsize>(size));
}

// Removes what the last run wrote and puts the model's files back.
void restore() {
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::current_path())) {
    std::error_code ec;
    if (!originals().count(e.path().filename().string())) std::filesystem::remove_all(e.path(), ec);
  }
  for (const auto& [name, text] : originals()) write_file(name, text.data(), text.size());
}

// The -max_total_time of the command line, in seconds (0: none), and when the harness started.
long long& budget_seconds() {
  static long long s = 0;
  return s;
}
std::chrono::steady_clock::time_point& started() {
  static std::chrono::steady_clock::time_point t = std::chrono::steady_clock::now();
  return t;
}

bool over_budget() {
  return budget_seconds() > 0 && std::chrono::steady_clock::now() - started() > std::chrono::seconds(budget_seconds());
}

extern "C" void on_time_up(int) {
  qv::stop_request(SIGTERM);
}

void arm_time_limit(int seconds) {
  itimerval t{};
  t.it_value.tv_sec = seconds;
  setitimer(ITIMER_VIRTUAL, &t, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  started() = std::chrono::steady_clock::now();
  constexpr std::string_view flag = "-max_total_time=";
  for (int i = 1; i < *argc; ++i) {
    const std::string_view a = (*argv)[i];
    if (a.substr(0, flag.size()) == flag) budget_seconds() = std::atoll(std::string(a.substr(flag.size())).c_str());
  }
  qv::fuzz::setup("run");
  // Every file of the model folder, the fuzzed ones among them.
  for (const auto& e : std::filesystem::directory_iterator(QVSIM_FUZZ_MODEL_DIR)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    originals()[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  restore();
  struct sigaction sa {};
  sa.sa_handler = on_time_up;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGVTALRM, &sa, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || over_budget()) return 0;
  const std::size_t which = data[0] % kNumFiles;
  const char* body = reinterpret_cast<const char*>(data + 1);
  const std::size_t n = size - 1;
  const bool binary = std::string(kFiles[which]) == "strt.bin";
  if (!binary) {
    for (std::size_t i = 0; i < n; ++i)
      if (body[i] == '/' || body[i] == '\\') return 0;
  }
  write_file(kFiles[which], body, n);
  static const char* const argv[] = {"qvsim"};
  arm_time_limit(2);
  qv::fuzz::run_guarded([] { return qv::run_main(1, argv); });
  arm_time_limit(0);
  qv::run_state_reset();
  restore();
  return 0;
}
