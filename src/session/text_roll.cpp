/*
 * Stores a log pane's lines in a deque against a character budget: each line costs its length plus
 * one terminator, used_ sums those costs and one more character of capacity is held back. Append
 * applies leading backspaces first, then asks MakeRoom how many front lines must go before
 * dropping any, so a refused append leaves the kept lines untouched.
 */
#include "session/text_roll.h"

#include <algorithm>

namespace kv {

BTextRoll::BTextRoll(std::int64_t capacity) : capacity_(std::max<std::int64_t>(2, capacity)) {}

std::u16string_view BTextRoll::Line(std::int32_t i) const {
  if (i < 0 || i >= LineCount()) return {};
  return lines_[static_cast<std::size_t>(i)];
}

void BTextRoll::DropFront() {
  used_ -= static_cast<std::int64_t>(lines_.front().size()) + 1;
  lines_.pop_front();
  ++dropped_;
}

bool BTextRoll::MakeRoom(std::int64_t extra, std::size_t keep) {
  const std::int64_t room = capacity_ - 1;
  std::int64_t used = used_;
  std::size_t drop = 0;
  // The drop is counted first without touching lines_; e.g. capacity 10 (room 9), lines of 3 and 2
  // characters (used 7), extra 4: 7 + 4 > 9, dropping the first leaves 3 + 4 = 7, so one line
  // goes.
  while (used + extra > room) {
    if (lines_.size() - drop <= keep) return false;
    used -= static_cast<std::int64_t>(lines_[drop].size()) + 1;
    ++drop;
  }
  for (std::size_t i = 0; i < drop; ++i) DropFront();
  return true;
}

bool BTextRoll::Append(std::u16string_view text, bool continueLine) {
  // The open line's terminator is counted as removed while it is open.
  if (continueLine && !lines_.empty() && !open_) {
    open_ = true;
    --used_;
  }
  while (!text.empty() && text.front() == kBackspace) {
    text.remove_prefix(1);
    if (lines_.empty()) continue;
    if (!open_) {
      open_ = true;
      --used_;
    } else if (!lines_.back().empty()) {
      lines_.back().pop_back();
      --used_;
    } else {
      // An open empty line holds nothing: the line before loses its
      // terminator instead.
      lines_.pop_back();
      open_ = !lines_.empty();
      if (open_) --used_;
    }
  }
  const std::int64_t cost = static_cast<std::int64_t>(text.size()) + 1;
  if (open_) {
    if (static_cast<std::int64_t>(lines_.back().size()) + cost > capacity_ - 1 || !MakeRoom(cost, 1)) {
      open_ = false;
      ++used_;
      return false;
    }
    lines_.back().append(text);
    open_ = false;
    used_ += cost;
    return true;
  }
  if (cost > capacity_ - 1 || !MakeRoom(cost, 0)) return false;
  lines_.emplace_back(text);
  used_ += cost;
  return true;
}

void BTextRoll::Clear() {
  while (!lines_.empty()) DropFront();
  used_ = 0;
  open_ = false;
}

void BTextRoll::SetCapacity(std::int64_t capacity) {
  capacity_ = std::max<std::int64_t>(2, capacity);
  while (!lines_.empty() && used_ > capacity_ - 1) DropFront();
}

}  // namespace kv
