#pragma once
// MessageType: a store of message texts with a count, a maximum kept and the count of texts
// refused when full; printed as a numbered report wrapped at 78 columns. The simulation keeps
// four of them (notes, warnings, errors, unit errors).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class MessageType {
 public:
  int nmessage = 0;
  int max_message = 1000;
  int max_exceeded = 0;
  int inc_message = 100;

  void msg_init();
  int msg_count() const;
  void msg_set_max(int n);
  void msg_store(std::string_view text, std::optional<std::string_view> substring = std::nullopt);
  // Replaces held text k (1-based) by text, cut and trimmed as msg_store would; nothing when
  // no text k is held.
  void msg_replace(int k, std::string_view text);
  void msg_print(std::string_view title, std::string_view name, std::optional<int> unit = std::nullopt,
                 int level = 0) const;
  void msg_deallocate();

  bool allocated() const { return allocated_; }
  // Text k (1-based) of those held.
  const std::string& text(int k) const { return message_.at(static_cast<std::size_t>(k - 1)); }
  // Entries the list has room for.
  int list_size() const { return static_cast<int>(message_.size()); }

 private:
  bool allocated_ = false;
  // The list of texts (grown by inc_message entries when full); entries 1..nmessage are held,
  // trailing blanks removed.
  std::vector<std::string> message_;
};

// Writes one text with its number in front, wrapped at 78 columns, to the unit when it is given
// and above 0, else to the screen unit.
void msg_write_numbered(std::string_view text, int number, int width, std::optional<int> unit = std::nullopt,
                        int level = 0);

}  // namespace qv
