/*
 * Keeps message texts in a list that grows in blocks, then prints them as a numbered, wrapped
 * report. msg_store drops a text that a held one already covers, only counts a text beyond the
 * maximum, and otherwise appends it. nmessage says how many list entries are in use, so the list
 * is usually longer than that count. msg_print sizes the number column from it and passes each
 * held text to msg_write_numbered, which wraps it and sends the pieces through util_write_message.
 */
#include "utilities/message.hpp"

#include <algorithm>

#include "utilities/array_handlers.hpp"
#include "utilities/constants.hpp"
#include "utilities/general.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/strings.hpp"

namespace qv {

void MessageType::msg_init() {
  nmessage = 0;
  max_message = 1000;
  max_exceeded = 0;
  inc_message = 100;
}

int MessageType::msg_count() const {
  // msg_deallocate leaves nmessage as it was, so a released list has to be answered with 0 here.
  return allocated_ ? nmessage : 0;
}

void MessageType::msg_set_max(int n) {
  max_message = n;
}

void MessageType::msg_store(std::string_view text, std::optional<std::string_view> substring) {
  // The list grows before the tests below, so it grows also for a text that is then refused.
  if (!allocated_ || nmessage >= static_cast<int>(message_.size())) {
    expand_array_str(message_, inc_message);
    allocated_ = true;
    // Each growth step is a tenth larger than the last: from 100 the steps are 100, 110 and 121.
    inc_message = static_cast<int>(static_cast<float>(inc_message) * 1.1f);
  }
  if (substring && nmessage >= 1) {
    // Held texts are blank padded to MAXCHARLEN: a substring ending in blanks also matches
    // where a text's own characters end.
    const std::size_t len = substring->size();
    for (int k = 1; k <= nmessage; ++k) {
      const std::string& m = message_[static_cast<std::size_t>(k - 1)];
      const std::size_t pad = std::min<std::size_t>(len, MAXCHARLEN - std::min<std::size_t>(m.size(), MAXCHARLEN));
      // Padding no longer than the substring is enough for a match that runs past the text's end.
      // A match returns before max_exceeded is touched, so repeats are not reported as unprinted.
      if ((m + std::string(pad, ' ')).find(*substring) != std::string::npos) return;
    }
  }
  // The earliest texts are kept; later ones only raise the count that msg_print reports last.
  if (nmessage + 1 > max_message) {
    ++max_exceeded;
    return;
  }
  ++nmessage;
  message_[static_cast<std::size_t>(nmessage - 1)] =
      rtrim(text.substr(0, std::min<std::size_t>(text.size(), MAXCHARLEN)));
}

void MessageType::msg_replace(int k, std::string_view text) {
  if (k < 1 || k > nmessage) return;
  message_[static_cast<std::size_t>(k - 1)] = rtrim(text.substr(0, std::min<std::size_t>(text.size(), MAXCHARLEN)));
}

void MessageType::msg_print(std::string_view title, std::string_view name, std::optional<int> unit, int level) const {
  if (!allocated_ || nmessage < 1) return;
  // One more than the digits of the largest number: 12 texts give 3, and 5 is padded to end in the
  // same column as 12.
  const int w = static_cast<int>(std::to_string(nmessage).size()) + 1;
  const bool to_unit = unit && *unit > 0;
  auto line = [&](std::string_view t, int u) {
    MsgOptions o;
    o.unit = u;
    o.level = level;
    util_write_message(t, o);
  };
  const int scr = simvars().screen_unit;
  if (to_unit) {
    line("", *unit);
    line(title, *unit);
    line("", *unit);
  }
  line("", scr);
  line(title, scr);
  line("", scr);
  for (int k = 1; k <= nmessage; ++k) {
    msg_write_numbered(message_[static_cast<std::size_t>(k - 1)], k, w, std::nullopt, level);
    if (to_unit) msg_write_numbered(message_[static_cast<std::size_t>(k - 1)], k, w, *unit, level);
  }
  if (max_exceeded >= 1) {
    std::string t = itoa(max_exceeded) + " additional " + rtrim(name) + " detected but not printed.";
    if (t.size() > 300) t.resize(300);
    line("", scr);
    line(" " + t, scr);
    if (to_unit) {
      line("", *unit);
      line(" " + t, *unit);
    }
  }
}

void MessageType::msg_deallocate() {
  if (allocated_) {
    message_.clear();
    message_.shrink_to_fit();
    allocated_ = false;
  }
}

void msg_write_numbered(std::string_view text, int number, int width, std::optional<int> unit, int level) {
  if (is_blank(text)) return;
  std::string work(text.substr(0, std::min<std::size_t>(text.size(), MAXCHARLEN)));
  if (work[0] != ' ') {
    work.insert(work.begin(), ' ');
    if (work.size() > MAXCHARLEN) work.resize(MAXCHARLEN);
  }
  std::string num = std::to_string(number);
  std::string prefix = " ";
  if (static_cast<int>(num.size()) < width) prefix += std::string(static_cast<std::size_t>(width) - num.size(), ' ');
  prefix += num + ".";
  work = prefix + rtrim(work);
  if (work.size() > MAXCHARLEN) work.resize(MAXCHARLEN);
  const int u = (unit && *unit > 0) ? *unit : simvars().screen_unit;
  auto emit = [&](const std::string& l) {
    MsgOptions o;
    o.unit = u;
    o.level = level;
    util_write_message(l, o);
  };
  const int n = static_cast<int>(rtrim_view(work).size());
  if (n <= 78) {
    emit(work);
    return;
  }
  // Continuation lines are indented to where the text starts: width 3 gives a prefix of 5
  // characters and a blank, so d is 6 and 72 columns remain.
  const int d = width + 3;
  int s = 0;
  int e = 78;
  bool first = true;
  while (true) {
    // Columns are 1-based: column c is work[c - 1].
    int b = 0;
    // The last blank that fits ends the piece, so the next one starts on a word; with no blank the
    // text is cut at e.
    for (int c = e; c >= s + 1; --c) {
      if (work[static_cast<std::size_t>(c - 1)] == ' ') {
        b = c;
        break;
      }
    }
    std::string piece;
    if (b > 0) {
      piece = work.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(b - s));
      s = b;
    } else {
      piece = work.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s));
      s = e;
    }
    emit(first ? rtrim(piece) : std::string(static_cast<std::size_t>(d), ' ') + rtrim(piece));
    first = false;
    e = s + 78 - d;
    // Going on only while e is below n keeps the column lookups inside work.
    if (e >= n) {
      emit(std::string(static_cast<std::size_t>(d), ' ') +
           rtrim(work.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(n - s))));
      return;
    }
  }
}

}  // namespace qv
