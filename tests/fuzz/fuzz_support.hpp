#pragma once
// What the harnesses share: a scratch folder of their own, a screen that swallows what a run
// writes there, and the bookkeeping that keeps a run the floating-point trap ended from being
// reported as a leak.
//
// A trap ends a run by jumping out of it (the program would end the process instead), so what
// the abandoned stack frames held is never freed. The harness notes every block allocated while
// a run goes on and, when a trap ended it, tells the leak checker to ignore the blocks still
// held: those are what the jump abandoned, or storage kept for the process (caches), which is
// no leak either. Runs that end without a trap are checked as usual.
#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>

#include "run/run_driver.hpp"
#include "utilities/unit_table.hpp"

namespace qv::fuzz {

// Blocks allocated while a run goes on, by address (open addressing; 0 is empty, 1 freed).
class LiveBlocks {
 public:
  static LiveBlocks& get() {
    static LiveBlocks b;
    return b;
  }
  void start() {
    for (std::size_t k = 0; k < ntouched_; ++k) slots_[touched_[k]] = 0;
    ntouched_ = 0;
    overflow_ = false;
    active_ = true;
  }
  void stop() { active_ = false; }
  void on_malloc(const volatile void* p) {
    if (!active_ || !p) return;
    const auto key = reinterpret_cast<std::uintptr_t>(p);
    for (std::size_t i = hash(key), n = 0; n < kProbe; i = (i + 1) & (kSlots - 1), ++n) {
      if (slots_[i] == 0 || slots_[i] == 1) {
        if (slots_[i] == 0) {
          if (ntouched_ == kTouched) break;
          touched_[ntouched_++] = i;
        }
        slots_[i] = key;
        return;
      }
    }
    overflow_ = true;
  }
  void on_free(const volatile void* p) {
    if (!active_ || !p) return;
    const auto key = reinterpret_cast<std::uintptr_t>(p);
    for (std::size_t i = hash(key), n = 0; n < kProbe && slots_[i] != 0; i = (i + 1) & (kSlots - 1), ++n) {
      if (slots_[i] == key) {
        slots_[i] = 1;
        return;
      }
    }
  }
  // After a trap: the blocks the run still holds are no leaks.
  void ignore_held() {
    for (std::size_t k = 0; k < ntouched_; ++k) {
      const std::uintptr_t v = slots_[touched_[k]];
      if (v > 1) __lsan_ignore_object(reinterpret_cast<const void*>(v));
    }
  }

 private:
  static constexpr std::size_t kSlots = std::size_t{1} << 21;
  static constexpr std::size_t kTouched = kSlots / 2;
  static constexpr std::size_t kProbe = 64;
  static std::size_t hash(std::uintptr_t k) { return static_cast<std::size_t>((k >> 4) * 0x9E3779B97F4A7C15ULL >> 43); }
  std::uintptr_t slots_[kSlots] = {};
  std::size_t touched_[kTouched] = {};
  std::size_t ntouched_ = 0;
  bool active_ = false;
  bool overflow_ = false;
};

inline void on_malloc_hook(const volatile void* p, std::size_t) {
  LiveBlocks::get().on_malloc(p);
}
inline void on_free_hook(const volatile void* p) {
  LiveBlocks::get().on_free(p);
}

// A stream buffer that drops everything.
class NullBuf : public std::streambuf {
 protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Makes and enters a scratch folder under the system's temporary folder, several levels deep
// so that a name with ".." in it still lands inside; sends the screen nowhere; installs the
// allocation hooks. Returns the folder.
inline std::filesystem::path setup(const char* name) {
  static NullBuf buf;
  static std::ostream null_screen(&buf);
  set_screen_stream(&null_screen);
  LiveBlocks::get();
  __sanitizer_install_malloc_and_free_hooks(on_malloc_hook, on_free_hook);
  auto dir = std::filesystem::temp_directory_path() /
             (std::string("qvsim_fuzz_") + name + "_" + std::to_string(::getpid())) / "a" / "b" / "c" / "d" / "e" /
             "f" / "g" / "h";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  return dir;
}

// Runs the body as the program would (floating-point traps on); a trap's abandoned storage is
// kept from the leak report.
inline int run_guarded(const std::function<int()>& body) {
  auto& live = LiveBlocks::get();
  live.start();
  bool trapped = false;
  const int status = run_trapped(body, trapped);
  live.stop();
  if (trapped) live.ignore_held();
  return status;
}

}  // namespace qv::fuzz
