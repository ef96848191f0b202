// BTextRoll: the text store of a log pane.
//
// Lines are kept one after another in a store of a fixed number of
// characters; one character of it is reserved as the end mark and every line
// costs its text and its terminator. Appending a line that does not fit
// drops the oldest lines until it does; a line that could not fit even into
// an empty store is refused and changes nothing but what its leading
// backspaces removed. A continued append removes the last line's terminator
// first, so its text extends that line. Each leading backspace (8) of a text
// removes one character from the end of the stored text - the last
// terminator included, which joins the text to the line before.
//
// The count of dropped lines runs from the store's making, so a line's
// running number (DroppedCount() + index) never changes while it is kept:
// a pane keeps its selection and its view in running numbers. The costs are
// the document log's, so a pane of the same capacity drops the same lines.
// Not thread-safe; the owner's thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace kv {

class BTextRoll {
 public:
  static constexpr char16_t kBackspace = 8;

  // capacity: characters, at least 2 (the end mark and one terminator).
  explicit BTextRoll(std::int64_t capacity);

  // False when the text was refused (longer than the whole store).
  bool Append(std::u16string_view text, bool continueLine = false);
  // Drops every line (they count as dropped).
  void Clear();
  // A lower capacity drops the oldest lines at once.
  void SetCapacity(std::int64_t capacity);

  std::int64_t Capacity() const { return capacity_; }
  // Characters in use, the end mark included; never above Capacity().
  std::int64_t Used() const { return used_ + 1; }
  std::int32_t LineCount() const { return static_cast<std::int32_t>(lines_.size()); }
  // Line i (0 the oldest kept); empty outside the kept lines.
  std::u16string_view Line(std::int32_t i) const;
  std::int64_t DroppedCount() const { return dropped_; }

 private:
  // Drops the oldest lines, never the last keep of them, until extra more
  // characters fit; false (nothing dropped) when they cannot.
  bool MakeRoom(std::int64_t extra, std::size_t keep);
  void DropFront();

  std::deque<std::u16string> lines_;
  std::int64_t capacity_;
  std::int64_t used_ = 0;  // the lines' text and terminators
  std::int64_t dropped_ = 0;
  bool open_ = false;  // the last line's terminator is removed
};

}  // namespace kv
