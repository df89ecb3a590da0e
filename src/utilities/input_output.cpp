#include "utilities/input_output.hpp"

#include <cerrno>
#include <cfenv>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// Longest word the numeric modes convert: the width of the number field.
constexpr std::size_t NUMBER_FIELD = 30;

bool is_sep(char c) {
  return c == ' ' || c == '\t' || c == ',';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::string right_aligned(int v, std::size_t w) {
  std::string s = std::to_string(v);
  if (s.size() > w) return std::string(w, '*');
  return std::string(w - s.size(), ' ') + s;
}

bool is_comment(std::string_view s) {
  if (is_blank(s)) return true;
  return s[0] == '#' || s[0] == '!' || s.substr(0, 2) == "//";
}

// The word without blanks around it (quoted words may hold them).
std::string_view strip_blanks(std::string_view w) {
  std::size_t a = 0, b = w.size();
  while (a < b && w[a] == ' ') ++a;
  while (b > a && w[b - 1] == ' ') --b;
  return w.substr(a, b - a);
}

// Counts the digits from position i on.
std::size_t digits_at(std::string_view w, std::size_t i) {
  std::size_t n = 0;
  while (i + n < w.size() && is_digit(w[i + n])) ++n;
  return n;
}

void conversion_error(std::string& line, std::string_view word, int mode, int iout, int inunit) {
  const bool integer = mode == WORD_INTEGER;
  const std::string kind = integer ? "AN INTEGER" : "A REAL NUMBER";
  const std::string w(word);
  if (iout > 0) {
    const std::string head = inunit > 0 ? "FILE UNIT " + right_aligned(inunit, 4) + " : ERROR CONVERTING \""
                                        : std::string("KEYBOARD INPUT : ERROR CONVERTING \"");
    unit_write(iout, "");
    unit_write(iout, " " + head + w + "\" TO " + kind + " IN LINE:");
    unit_write(iout, " " + rtrim(line));
  }
  const std::string start = inunit > 0 ? "File unit " + itoa(inunit) + ": Error converting \""
                                       : std::string("Keyboard input: Error converting \"");
  sim_store_error(start + w + "\" to " + lower(kind) + " in following line:");
  sim_store_error(rtrim(line));
  sim_store_error_unit(inunit);
}

}  // namespace

bool io_convert_integer(std::string_view word, int& value) {
  std::string_view w = strip_blanks(word);
  value = 0;
  if (w.empty()) return false;  // no word is no number
  std::size_t i = 0;
  if (w[0] == '+' || w[0] == '-') ++i;
  const std::size_t nd = digits_at(w, i);
  if (nd == 0 || i + nd != w.size()) return false;
  long long v = 0;
  const char* first = w.data() + (w[0] == '+' ? 1 : 0);
  auto [p, ec] = std::from_chars(first, w.data() + w.size(), v);
  if (ec != std::errc() || p != w.data() + w.size()) return false;
  if (v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

bool io_convert_real(std::string_view word, double& value) {
  const HeldFpTraps held;
  return io_convert_real_held(word, value);
}

bool io_convert_real_held(std::string_view word, double& value) {
  std::string_view w = strip_blanks(word);
  value = 0.0;
  if (w.empty()) return false;  // no word is no number
  // Grammar: [sign] (digits [. [digits]] | . digits) [(E|e|D|d) [sign] digits]
  std::size_t i = 0;
  if (w[i] == '+' || w[i] == '-') ++i;
  const std::size_t nint = digits_at(w, i);
  i += nint;
  std::size_t nfrac = 0;
  if (i < w.size() && w[i] == '.') {
    ++i;
    nfrac = digits_at(w, i);
    i += nfrac;
  }
  if (nint + nfrac == 0) return false;
  const std::size_t mantissa = i;
  bool e_exponent = true;  // no exponent, or one with E or e: the word converts as it stands
  if (i < w.size()) {
    const char e = w[i];
    if (e != 'E' && e != 'e' && e != 'D' && e != 'd') return false;
    e_exponent = e == 'E' || e == 'e';
    ++i;
    std::size_t j = i;
    if (j < w.size() && (w[j] == '+' || w[j] == '-')) ++j;
    const std::size_t nexp = digits_at(w, j);
    if (nexp == 0 || j + nexp != w.size()) return false;
  }
  // A number beyond the range of reals ("1e400") converts to an infinity and raises the
  // overflow flag; with the traps held (by the caller), that is a conversion error naming the
  // file, not a trap. The text is checked against the grammar above; from_chars converts it
  // correctly rounded, as strtod does, without a locale. What it declines (a value beyond the
  // range of a double, or one that underflows) goes through strtod as before.
  auto converted = [&value](std::string_view t) {
    const char* first = t.data() + (t[0] == '+' ? 1 : 0);
    const char* last = t.data() + t.size();
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ec != std::errc() || ptr != last || !std::isfinite(v)) return false;
    value = v;
    return true;
  };
  // The common case, read in place.
  if (e_exponent && converted(w)) return true;
  // A D exponent becomes an e, and strtod needs a terminated text.
  std::string text(w.substr(0, mantissa));
  if (mantissa < w.size()) {
    text += 'e';
    text += w.substr(mantissa + 1);
  }
  if (!e_exponent && converted(text)) return true;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || std::isinf(v) || std::isnan(v)) return false;
  value = v;
  return true;
}

void io_read_record(int iu, std::string& line, int& ierr) {
  ierr = unit_read_record(iu, line);
  if (ierr == 0) line += ' ';
}

void read_line(int iu, std::string& line, int& ierr) {
  line.clear();
  if (iu <= 0) {
    sim_store_error("Programming error in call to read_line: Attempt to read from unit number <= 0");
    sim_store_error_unit(iu);
    return;
  }
  UnitFile* f = unit_file(iu);
  if (!f) {
    sim_store_error("Error in read_line: File " + itoa(iu) + " is not open.");
    sim_store_error_unit(iu);
    return;
  }
  if (!f->formatted()) {
    sim_store_error("Error in read_line: Attempting to read text from unformatted file: \"" + trim(f->name) + "\"");
    sim_store_error_unit(iu);
    return;
  }
  ierr = unit_read_record(iu, line);
  if (ierr > 0) {
    sim_store_error("Error reading from file \"" + trim(f->name) + "\" opened on unit " + itoa(iu) + " in read_line.");
    sim_store_error_unit(iu);
  }
}

void u8rdcom(int iin, int iout, std::string& line, int& ierr) {
  const std::size_t len = std::max<std::size_t>(line.size(), LINELENGTH);
  line = "//";
  std::string rec;
  for (;;) {
    ierr = unit_read_record(iin, rec);
    if (ierr < 0) {
      line.assign(len, ' ');
      return;
    }
    if (ierr > 0) {
      io_describe_unit(iin);
      sim_store_error("u8rdcom: Could not read from unit: " + itoa(iin), true);
    }
    if (is_blank(rec)) continue;  // blank lines are never echoed
    // Left-adjust; leading tabs count as blanks. Tabs and commas further on stay.
    std::size_t i = 0;
    while (i < rec.size() && (rec[i] == ' ' || rec[i] == '\t')) ++i;
    std::string_view adj = std::string_view(rec).substr(i);
    if (is_comment(adj)) {
      if (iout > 0) unit_write(iout, " " + rtrim(adj));
      continue;
    }
    line.assign(adj);
    // Blank padded to the fixed length, always with a spare blank and never cut.
    line.resize(std::max(len, line.size() + 1), ' ');
    return;
  }
}

void u9rdcom(int iin, int iout, std::string& line, int& ierr) {
  std::string rec;
  for (;;) {
    io_read_record(iin, rec, ierr);
    if (ierr < 0) {
      line = " ";
      return;
    }
    if (ierr > 0) {
      io_describe_unit(iin);
      sim_store_error("u9rdcom: Could not read from unit: " + itoa(iin), true);
    }
    std::size_t i = 0;
    while (i < rec.size() && is_sep(rec[i])) ++i;
    std::string_view adj = std::string_view(rec).substr(i);
    if (is_blank(adj)) continue;  // only blanks, tabs and commas: never echoed
    if (is_comment(adj)) {
      if (iout > 0) unit_write(iout, " " + rtrim(adj));
      continue;
    }
    line.assign(adj);  // ends with the blank the record reader appended
    return;
  }
}

void io_read_word(std::string& line, int& pos, int& wstart, int& wend, int mode, int& ival, double& rval, int iout,
                  int inunit) {
  if (line.empty()) line = " ";
  const int len = static_cast<int>(line.size());
  line[len - 1] = ' ';
  bool empty = false;
  if (pos < 1 || pos > len - 1) {
    empty = true;
  } else {
    int i = pos;
    while (i <= len && is_sep(line[i - 1])) ++i;
    if (i > len) {
      empty = true;
      pos = len;
    } else if (line[i - 1] == '\'') {
      ++i;
      int j = i;
      while (j <= len && line[j - 1] != '\'') ++j;
      if (j > len) {
        // No closing quote: the word runs to the end of the line's text.
        int e = len;
        while (e >= i && line[e - 1] == ' ') --e;
        wstart = i;
        wend = e;
        pos = len + 1;
      } else {
        wstart = i;
        wend = j - 1;
        pos = j + 1;
      }
      empty = wstart > wend;
    } else {
      int j = i;
      while (j <= len && !is_sep(line[j - 1])) ++j;
      wstart = i;
      wend = j - 1;
      pos = j + 1;
    }
  }
  if (empty) {
    wstart = len;
    wend = len;
  }
  if (mode == WORD_UPPER) {
    for (int k = wstart; k <= wend; ++k) {
      char& c = line[k - 1];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return;
  }
  if (mode != WORD_INTEGER && mode != WORD_REAL) return;
  const std::string_view word = std::string_view(line).substr(wstart - 1, wend - wstart + 1);
  // The word parser reads no word as 0: the callers that need a number test for the empty
  // result themselves (the block parser's numbers, for one).
  if (empty || is_blank(word)) {
    ival = 0;
    rval = 0.0;
    return;
  }
  bool ok = word.size() <= NUMBER_FIELD;
  if (ok) ok = mode == WORD_INTEGER ? io_convert_integer(word, ival) : io_convert_real(word, rval);
  if (ok) return;
  if (iout < 0) {
    ival = 0;
    rval = 0.0;
    line[len - 1] = 'E';
    return;
  }
  const std::string w(word);
  conversion_error(line, w, mode, iout, inunit);
}

void io_split_words(std::string_view text, int& nwords, std::vector<std::string>& words) {
  std::string line(text);
  if (line.empty()) line = " ";
  line.back() = ' ';
  words.clear();
  const int len = static_cast<int>(line.size());
  int pos = 1, ws = 0, we = 0, iv = 0;
  double rv = 0.0;
  while (pos >= 1 && pos <= len - 1) {
    io_read_word(line, pos, ws, we, WORD_TEXT, iv, rv, 0, 0);
    if (ws == len && we == len) continue;  // no word (or an empty quoted one): pos has moved on
    words.push_back(line.substr(ws - 1, we - ws + 1));
  }
  nwords = static_cast<int>(words.size());
}

bool io_same_word(std::string_view a, std::string_view b) {
  return same_text(upper(a.substr(0, std::min<std::size_t>(a.size(), 200))),
                   upper(b.substr(0, std::min<std::size_t>(b.size(), 200))));
}

void io_make_upper(std::string& s) {
  s = upper(s);
}
void io_make_lower(std::string& s) {
  s = lower(s);
}

void io_file_basename(std::string_view path, std::string& name) {
  std::string_view p = rtrim_view(path);
  auto sep = [](char c) { return c == '/' || c == '\\'; };
  while (!p.empty() && sep(p.back())) p.remove_suffix(1);
  std::size_t k = p.size();
  while (k > 0 && !sep(p[k - 1])) --k;
  name = std::string(p.substr(k));
}

void io_read_int_or_name(std::string& line, int& pos, int& wstart, int& wend, int& value, std::string& name) {
  int iv = 0;
  double rv = 0.0;
  io_read_word(line, pos, wstart, wend, WORD_TEXT, iv, rv, 0, 0);
  const bool none = wstart == wend && wend == static_cast<int>(line.size());
  const std::string word = none ? std::string() : line.substr(wstart - 1, wend - wstart + 1);
  name.clear();
  if (!none && word.size() <= NUMBER_FIELD && !is_blank(word) && io_convert_integer(word, value)) return;
  value = -9;
  name = rtrim(upper(word.substr(0, std::min<std::size_t>(word.size(), LENBOUNDNAME))));
}

void io_read_aux_names(int& naux, int inunit, int iout, int& pos, int& wstart, int& wend,
                       std::vector<std::string>& auxname, std::string& line, std::string_view text) {
  if (naux > 0) {
    sim_store_error(
        "Auxiliary variables already specified. Auxiliary variables must be specified on one line in the "
        "options block.");
    sim_store_error_unit(inunit);
  }
  const std::string owner = trim(text);
  int iv = 0;
  double rv = 0.0;
  for (;;) {
    io_read_word(line, pos, wstart, wend, WORD_UPPER, iv, rv, iout, inunit);
    if (wstart == wend && wend == static_cast<int>(line.size())) break;
    std::string name = line.substr(wstart - 1, wend - wstart + 1);
    if (name.size() > static_cast<std::size_t>(LENAUXNAME)) {
      const std::string cut = name.substr(0, LENAUXNAME);
      sim_store_warning("Auxiliary variable name '" + name + "' is longer than " + itoa(LENAUXNAME) +
                        " characters and was cut to '" + cut + "' in file '" + trim(unit_file_name(inunit)) + "'.");
      name = cut;
    }
    auxname.push_back(rtrim(name));
    ++naux;
    if (iout > 0) unit_write(iout, "    AUXILIARY " + owner + " VARIABLE: " + auxname.back());
  }
}

void io_read_word_two_units(int unit2, int unit1, int iout, std::string& line, int& pos, int& wstart, int& wend) {
  int ierr = 0, iv = 0;
  double rv = 0.0;
  u8rdcom(unit1, iout, line, ierr);
  pos = 1;
  io_read_word(line, pos, wstart, wend, WORD_UPPER, iv, rv, iout, unit1);
  if (is_blank(line) && unit1 != unit2) {
    u8rdcom(unit2, iout, line, ierr);
    pos = 1;
    io_read_word(line, pos, wstart, wend, WORD_UPPER, iv, rv, iout, unit2);
  }
}

}  // namespace qv
