#include "utilities/unit_table.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "utilities/run_limits.hpp"

namespace qv {

namespace {

std::map<int, std::unique_ptr<UnitFile>>& table() {
  static std::map<int, std::unique_ptr<UnitFile>> t;
  return t;
}

std::ostream* g_screen = nullptr;
bool g_screen_line_open = false;

std::string normalised(const std::string& name) {
  std::error_code ec;
  auto p = std::filesystem::absolute(std::filesystem::path(name), ec);
  if (ec) return name;
  return p.lexically_normal().string();
}

// The files the run opened for reading, by resolved path (links followed), with the name given.
std::map<std::string, std::string>& inputs_read() {
  static std::map<std::string, std::string> m;
  return m;
}

// The files the run names as its input (after OPEN/CLOSE or FILEIN in a file it read), read or
// not yet, by resolved path, with the name given.
std::map<std::string, std::string>& inputs_named() {
  static std::map<std::string, std::string> m;
  return m;
}

// Every input above that exists, by file identity, so that another path to the same file
// (a hard link, a link the path resolution missed) is the same input.
std::map<std::pair<dev_t, ino_t>, std::string>& input_ids() {
  static std::map<std::pair<dev_t, ino_t>, std::string> m;
  return m;
}

// The file that names each input above (a name file, or the file of its OPEN/CLOSE or FILEIN),
// by resolved path.
std::map<std::string, std::string>& inputs_named_by() {
  static std::map<std::string, std::string> m;
  return m;
}

// The resolved paths already searched for the input files they name.
std::set<std::string>& inputs_searched() {
  static std::set<std::string> s;
  return s;
}

// Names of the files once open on units closed since (unit numbers are not given out twice).
std::map<int, std::string>& closed_names() {
  static std::map<int, std::string> m;
  return m;
}

// The files whose output was lost, in the order the loss was seen.
std::vector<std::string>& failed_writes() {
  static std::vector<std::string> v;
  return v;
}

// The size of an output's buffer: large records (a layer of heads) go to the system directly.
constexpr std::size_t kOutBuffer = std::size_t{64} << 10;

// Records the file once when output to it could not be written.
void note_failed(UnitFile& f) {
  if (!f.write_failed) {
    f.write_failed = true;
    failed_writes().push_back(f.name);
  }
}

// The kind of an existing file that is not a regular file, "" for a regular one.
std::string kind_of(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return "";
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISFIFO(st.st_mode)) return "a FIFO (named pipe)";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  if (S_ISCHR(st.st_mode)) return "a character device";
  if (S_ISBLK(st.st_mode)) return "a block device";
  return "not a regular file";
}

// The open status of an existing file an output may not be written to, 0 when it may.
int output_kind_status(const struct stat& st) {
  if (S_ISREG(st.st_mode) || S_ISCHR(st.st_mode)) return 0;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  return S_ISFIFO(st.st_mode) ? kOpenFifo : S_ISSOCK(st.st_mode) ? kOpenSocket : kOpenDevice;
}

// Opens the output's descriptor: 0, or the open status. The file is opened without waiting (a
// FIFO with no reader would block the open) and its kind checked on the descriptor itself, so
// that a FIFO put in the place of the path since it was checked is refused too.
int open_output(UnitFile& f) {
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK;
  if (f.truncate) flags |= O_TRUNC;
  errno = 0;
  const int fd = ::open(f.name.c_str(), flags, 0666);
  if (fd < 0) {
    // A FIFO without a reader refuses a write-only open that does not wait.
    const int why = errno != 0 ? errno : EACCES;
    struct stat st {};
    return why == ENXIO && ::stat(f.name.c_str(), &st) == 0 && S_ISFIFO(st.st_mode) ? kOpenFifo : why;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || output_kind_status(st) != 0) {
    const int why = output_kind_status(st);
    ::close(fd);
    return why != 0 ? why : EACCES;
  }
  // Writes to a device wait as usual (a stop request interrupts them).
  if (const int fl = ::fcntl(fd, F_GETFL); fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  f.fd = fd;
  f.device = S_ISCHR(st.st_mode);
  return 0;
}

// Hands bytes to the system. A write the system refuses (a full disk, a file-size limit) loses
// the file's output, which the end of the step reports; a write interrupted while a stop is
// requested (one blocked on a device) gives the file's output up, and the run ends on the stop.
void out_send(UnitFile& f, const char* p, std::size_t n) {
  if (f.write_failed || f.abandoned || n == 0) return;
  if (f.fd < 0 && open_output(f) != 0) {
    note_failed(f);
    return;
  }
  while (n > 0) {
    const ssize_t w = ::write(f.fd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<std::size_t>(w);
      // A signal ends a write that waits on a device with the count written so far.
      if (n > 0 && f.device && stop_requested() != 0) {
        f.abandoned = true;
        return;
      }
    } else if (w < 0 && errno == EINTR) {
      if (stop_requested() != 0) {
        f.abandoned = true;
        return;
      }
    } else {
      note_failed(f);
      return;
    }
  }
}

// Hands the buffer to the system; a deferred file that holds only a heading waits.
void out_flush(UnitFile& f) {
  if (f.buf.empty() || (f.fd < 0 && !f.records)) return;
  out_send(f, f.buf.data(), f.buf.size());
  f.buf.clear();
}

// The slow path of a write that does not fit the buffer.
[[gnu::noinline]] void out_overflow(UnitFile& f, const char* p, std::size_t n) {
  if (f.fd < 0 && !f.records) {
    f.buf.append(p, n);  // a heading waits for the first record, whatever its size
    return;
  }
  out_flush(f);
  if (n <= kOutBuffer) {
    f.buf.append(p, n);
  } else {
    out_send(f, p, n);
  }
}

inline void out_put(UnitFile& f, const char* p, std::size_t n) {
  if (f.buf.size() + n <= kOutBuffer) {
    f.buf.append(p, n);
  } else {
    out_overflow(f, p, n);
  }
}

// Closes the file; a close that cannot write out the buffered output counts as a lost write.
// A deferred file that holds no record is not created.
void close_file(UnitFile& f) {
  if (!f.output) {
    f.fs.close();
    return;
  }
  if (f.line_open) out_put(f, "\n", 1);
  f.line_open = false;
  out_flush(f);
  if (f.fd >= 0) {
    if (::close(f.fd) != 0 && errno != EINTR) note_failed(f);
    f.fd = -1;
  }
  f.buf.clear();
}

std::string resolved(const std::string& name) {
  std::error_code ec;
  const auto c = std::filesystem::weakly_canonical(std::filesystem::path(normalised(name)), ec);
  return ec ? normalised(name) : c.string();
}

void note_input_id(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0) input_ids().emplace(std::make_pair(st.st_dev, st.st_ino), name);
}

char upper_char(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The words of an input line as the block parser splits them: blanks and commas separate, a
// quoted word keeps its blanks.
std::vector<std::string> line_words(const std::string& line) {
  std::vector<std::string> w;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
      ++i;
    } else if (c == '\'' || c == '"') {
      const std::size_t end = line.find(c, i + 1);
      w.push_back(line.substr(i + 1, (end == std::string::npos ? line.size() : end) - i - 1));
      i = end == std::string::npos ? line.size() : end + 1;
    } else {
      std::size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != ',' && line[end] != '\r') ++end;
      w.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return w;
}

// True when the line holds OPEN/CLOSE or FILEIN in any case (a quick test before splitting).
bool names_a_file(const std::string& line) {
  // Lines of numbers, most of a large input, hold neither.
  if (line.find_first_of("/Ff") == std::string::npos) return false;
  std::string up = line;
  for (char& c : up) c = upper_char(c);
  return up.find("OPEN/CLOSE") != std::string::npos || up.find("FILEIN") != std::string::npos;
}

// Notes every file that an input file names for reading, before the run gets to read it, so
// that no output can be opened over it first (an OPEN/CLOSE file of a later stress period, the
// file of a package read later). Files named after FILEIN may name further files and are
// searched in turn; OPEN/CLOSE files hold data only.
void note_named_inputs(const std::string& first) {
  std::vector<std::string> todo{first};
  while (!todo.empty()) {
    const std::string name = todo.back();
    todo.pop_back();
    if (!inputs_searched().insert(resolved(name)).second) continue;
    // Only a regular file is read: a FIFO would wait for a writer, a device would not end.
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::ifstream in(name, std::ios::binary);
    if (!in) continue;
    std::string line;
    while (std::getline(in, line)) {
      if (line.find('\0') != std::string::npos) break;  // not text
      if (!names_a_file(line)) continue;
      const auto w = line_words(line);
      if (w.empty() || w[0][0] == '#' || w[0][0] == '!' || w[0].rfind("//", 0) == 0) continue;
      for (std::size_t i = 0; i + 1 < w.size(); ++i) {
        std::string key;
        for (char c : w[i]) key += upper_char(c);
        if (key != "OPEN/CLOSE" && key != "FILEIN") continue;
        const std::string& named = w[i + 1];
        inputs_named().emplace(resolved(named), named);
        inputs_named_by().emplace(resolved(named), name);
        note_input_id(named);
        if (key == "FILEIN") {
          todo.push_back(named);
        } else {
          inputs_searched().insert(resolved(named));
        }
        ++i;
      }
    }
  }
}

}  // namespace

std::ostream& screen_stream() {
  return g_screen ? *g_screen : std::cout;
}
void set_screen_stream(std::ostream* os) {
  g_screen = os;
}

bool unit_is_open(int unit) {
  if (unit == 6) return true;
  return table().count(unit) > 0;
}

UnitFile* unit_file(int unit) {
  auto it = table().find(unit);
  return it == table().end() ? nullptr : it->second.get();
}

std::string unit_file_name(int unit) {
  auto* f = unit_file(unit);
  return f ? f->name : std::string();
}

int unit_find_by_name(const std::string& name) {
  const std::string want = normalised(name);
  for (auto& [u, f] : table()) {
    if (f->full_name == want) return u;
  }
  return 0;
}

bool unit_holds_file(int unit, const std::string& name) {
  const UnitFile* f = unit_file(unit);
  return f != nullptr && f->full_name == normalised(name);
}

int unit_open(int unit, const std::string& name, const std::string& form, const std::string& access,
              const std::string& status, const std::string& action, bool deferred) {
  if (unit == 6 || unit_is_open(unit)) return 1;
  // The system's own reason: a link loop, a name over the length limit or a path through a
  // file are not "no such file".
  struct stat st {};
  const bool exists = ::stat(name.c_str(), &st) == 0;
  const int stat_errno = exists ? 0 : errno;
  if (exists && S_ISDIR(st.st_mode)) return EISDIR;
  if (!exists && stat_errno != ENOENT) return stat_errno != 0 ? stat_errno : ENOENT;
  if (status == "OLD" && !exists) return ENOENT;
  // An existing file is read only when it is a regular file: a FIFO would wait for a writer, a
  // device or socket has no end.
  if (status == "OLD" && !S_ISREG(st.st_mode))
    return S_ISFIFO(st.st_mode) ? kOpenFifo : S_ISSOCK(st.st_mode) ? kOpenSocket : kOpenDevice;
  if (status == "NEW" && exists) return EEXIST;
  auto f = std::make_unique<UnitFile>();
  f->name = name;
  f->full_name = normalised(name);
  f->form = form;
  f->access = access;
  f->status = status;
  f->action = action;
  if (status != "OLD") {
    // An output: a regular file or a character device (a FIFO would block the run).
    if (exists) {
      if (const int why = output_kind_status(st); why != 0) return why;
    }
    f->output = true;
    f->deferred = deferred;
    f->truncate = status == "REPLACE" || status == "SCRATCH" || status == "NEW" || !exists;
    if (deferred) {
      // Checked now, created at the first record: the folder must be there and writable, an
      // existing file writable.
      std::string folder = std::filesystem::path(name).parent_path().string();
      if (folder.empty()) folder = ".";
      struct stat dst {};
      if (exists) {
        if (::access(name.c_str(), W_OK) != 0) return errno != 0 ? errno : EACCES;
      } else if (::stat(folder.c_str(), &dst) != 0) {
        return errno != 0 ? errno : ENOENT;
      } else if (!S_ISDIR(dst.st_mode)) {
        return ENOTDIR;
      } else if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return errno != 0 ? errno : EACCES;
      }
    } else if (const int why = open_output(*f); why != 0) {
      return why;
    }
    f->buf.reserve(kOutBuffer);
    table()[unit] = std::move(f);
    return 0;
  }
  std::ios::openmode mode = std::ios::in;
  if (form != "FORMATTED") mode |= std::ios::binary;
  errno = 0;
  f->fs.open(name, mode);
  if (!f->fs.is_open()) return errno != 0 ? errno : EACCES;
  inputs_read().emplace(resolved(name), name);
  note_input_id(name);
  if (form == "FORMATTED") note_named_inputs(name);
  table()[unit] = std::move(f);
  return 0;
}

bool unit_is_char_device(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

std::string unit_file_kind(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return "";
  return kind_of(st);
}

std::string unit_open_reason(int status) {
  switch (status) {
    case kOpenFifo:
      return "The file is a FIFO (named pipe), not a regular file";
    case kOpenSocket:
      return "The file is a socket, not a regular file";
    case kOpenDevice:
      return "The file is a device, not a regular file";
    default:
      break;
  }
  if (status <= 1) return "";
  return std::strerror(status);
}

void unit_note_input(const std::string& name, const std::string& named_by) {
  const std::string key = resolved(name);
  inputs_named().emplace(key, name);
  inputs_named_by().emplace(key, named_by);
  note_input_id(name);
  note_named_inputs(name);
}

std::string unit_input_named_by(const std::string& name) {
  std::string key = resolved(name);
  if (inputs_named_by().count(key) == 0) {
    // Another path to an input: the name under which the input is known.
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) return "";
    auto it = input_ids().find(std::make_pair(st.st_dev, st.st_ino));
    if (it == input_ids().end()) return "";
    key = resolved(it->second);
  }
  auto it = inputs_named_by().find(key);
  return it == inputs_named_by().end() ? std::string() : it->second;
}

std::string unit_input_described(const std::string& name) {
  const std::string input = unit_input_read(name);
  if (input.empty()) return "";
  const std::string by = unit_input_named_by(name);
  return "the input file '" + input + "'" + (by.empty() ? std::string() : " listed in '" + by + "'");
}

std::string unit_input_read(const std::string& name) {
  const std::string key = resolved(name);
  if (auto it = inputs_read().find(key); it != inputs_read().end()) return it->second;
  if (auto it = inputs_named().find(key); it != inputs_named().end()) return it->second;
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0) {
    if (auto it = input_ids().find(std::make_pair(st.st_dev, st.st_ino)); it != input_ids().end()) return it->second;
  }
  return "";
}

void unit_close(int unit) {
  auto it = table().find(unit);
  if (it == table().end()) return;
  close_file(*it->second);
  closed_names()[unit] = it->second->name;
  table().erase(it);
}

std::string unit_file_name_kept(int unit) {
  if (auto* f = unit_file(unit)) return f->name;
  auto it = closed_names().find(unit);
  return it == closed_names().end() ? std::string() : it->second;
}

std::vector<std::string> unit_check_writes() {
  for (auto& [u, f] : table()) {
    if (f->output) out_flush(*f);
  }
  return failed_writes();
}

void unit_create_unwritten() {
  for (auto& [u, f] : table()) {
    if (!f->output || f->fd >= 0 || f->write_failed) continue;
    f->records = true;
    if (open_output(*f) != 0) {
      note_failed(*f);
      continue;
    }
    out_flush(*f);
  }
}

void unit_table_reset() {
  for (auto& [u, f] : table()) close_file(*f);
  table().clear();
  inputs_read().clear();
  inputs_named().clear();
  inputs_named_by().clear();
  input_ids().clear();
  inputs_searched().clear();
  closed_names().clear();
  failed_writes().clear();
  g_screen_line_open = false;
}

namespace {

void screen_write(std::string_view text, bool advance) {
  auto& os = screen_stream();
  // A write to the screen that a stop request interrupted (a pipe or terminal that nobody
  // reads) leaves the stream failed: the screen is given up then, as a file would be, so that
  // the run ends; a stream failed otherwise is tried again.
  if (!os) {
    if (stop_requested() != 0) return;
    os.clear();
  }
  os << text;
  if (advance) os << '\n';
  g_screen_line_open = !advance;
}

}  // namespace

namespace {

// A line or a piece of one to the unit; `record` says it is more than the file's heading.
void write_text(int unit, std::string_view text, bool advance, bool record) {
  if (unit == 6) {
    screen_write(text, advance);
    return;
  }
  auto* f = unit_file(unit);
  if (!f || !f->output) return;
  if (record) f->records = true;
  out_put(*f, text.data(), text.size());
  if (advance) out_put(*f, "\n", 1);
  f->line_open = !advance;
}

void write_bytes(int unit, const void* data, std::size_t nbytes, bool record) {
  auto* f = unit_file(unit);
  if (!f || !f->output) return;
  if (record) f->records = true;
  out_put(*f, static_cast<const char*>(data), nbytes);
}

}  // namespace

void unit_write(int unit, std::string_view text, bool advance) {
  write_text(unit, text, advance, true);
}

void unit_write_bytes(int unit, const void* data, std::size_t nbytes) {
  write_bytes(unit, data, nbytes, true);
}

void unit_write_heading(int unit, std::string_view text, bool advance) {
  write_text(unit, text, advance, false);
}

void unit_write_heading_bytes(int unit, const void* data, std::size_t nbytes) {
  write_bytes(unit, data, nbytes, false);
}

void unit_flush(int unit) {
  if (unit == 6) {
    screen_stream().flush();
    return;
  }
  if (auto* f = unit_file(unit); f && f->output) out_flush(*f);
}

int unit_read_record(int unit, std::string& record) {
  // Every line of text input passes here: while the run reads its input, a stop request ends
  // it at the next line, and the unit is the file being read should an error arise outside
  // the readers.
  stop_check_reading_input();
  note_input_line(unit);
  record.clear();
  UnitFile* f = unit_file(unit);
  if (!f) return 9;
  if (!f->formatted()) return 5;
  if (f->action == "WRITE") return 5;
  auto& fs = f->fs;
  fs.clear();
  if (f->read_pos < 0) f->read_pos = static_cast<std::streamoff>(fs.tellg());
  f->record_start = f->read_pos;
  std::getline(fs, record);
  if (fs.bad()) {
    fs.clear();
    f->read_pos = -1;
    return 5;
  }
  if (fs.fail() && record.empty()) {
    // Nothing left: stay at the end, so that a further read meets the end again.
    fs.clear();
    fs.seekg(0, std::ios::end);
    f->record_start = static_cast<std::streamoff>(fs.tellg());
    f->read_pos = f->record_start;
    f->hit_eof = true;
    return -1;
  }
  // The record and its line feed, unless the file ended without one.
  f->read_pos += static_cast<std::streamoff>(record.size()) + (fs.eof() ? 0 : 1);
  fs.clear();
  if (!record.empty() && record.back() == '\r') record.pop_back();
  f->hit_eof = false;
  return 0;
}

void unit_backspace(int unit) {
  UnitFile* f = unit_file(unit);
  if (!f || f->record_start < 0) return;
  f->fs.clear();
  f->fs.seekg(f->record_start, std::ios::beg);
  f->read_pos = f->record_start;
}

}  // namespace qv
