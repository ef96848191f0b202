// PositionHistory: the back history of a document's listing.
//
// A ring of kCapacity positions, most recent first, with a read index. A
// jump records the position it leaves: a position already in the ring (same
// address and line word) is not recorded again and leaves the read index
// where it is; a new one goes in front, the oldest falls off when the ring is
// full, and the read index returns to the front. GoBack hands out the entry at
// the read index and moves the index one entry older, wrapping to the front
// after the oldest, so repeated go-backs cycle through the whole history
// instead of using it up. GoBack does not record anything itself.
//
// A fixed array: navigation never allocates. Used on the interface thread
// only (the listing window's go-to and go-back), so nothing locks.
#pragma once

#include <array>
#include <cstdint>

#include "document/diza_pos.h"
#include "document/markup_journal.h"

namespace kv {

class PositionHistory {
 public:
  static constexpr std::int32_t kCapacity = 16;

  // Records position in front unless it is empty or already held; true when
  // it was added.
  bool Record(const DIZA_POS& position) {
    if (position.IsEmpty() || IndexOf(position) >= 0) return false;
    head_ = (head_ + kCapacity - 1) % kCapacity;
    items_[static_cast<std::size_t>(head_)] = position;
    if (count_ < kCapacity) ++count_;
    read_ = 0;
    journal_.Report({MarkupKind::kHistory, MarkupOp::kSet, position.address, kNoAddress, position.line});
    return true;
  }
  // The entry at the read index, which then moves one entry older (back to
  // the front after the oldest); the empty position when nothing is held.
  DIZA_POS GoBack() {
    if (count_ == 0) return kEmptyPosition;
    const DIZA_POS entry = At(read_);
    read_ = (read_ + 1) % count_;
    journal_.Report({MarkupKind::kHistory, MarkupOp::kStep, entry.address, kNoAddress, entry.line});
    return entry;
  }

  std::int32_t Count() const { return count_; }
  std::int32_t ReadIndex() const { return read_; }
  // Entry i (0 the most recent); the empty position outside the count.
  DIZA_POS At(std::int32_t i) const {
    if (i < 0 || i >= count_) return kEmptyPosition;
    return items_[static_cast<std::size_t>((head_ + i) % kCapacity)];
  }
  // The entry that equals position, or -1.
  std::int32_t IndexOf(const DIZA_POS& position) const {
    for (std::int32_t i = 0; i < count_; ++i) {
      if (At(i) == position) return i;
    }
    return -1;
  }
  void Clear() {
    count_ = 0;
    head_ = 0;
    read_ = 0;
    journal_.Report({MarkupKind::kHistory, MarkupOp::kClear});
  }
  // Sets the read index as a saved state gives it (kept inside the count).
  void SetReadIndex(std::int32_t read) { read_ = count_ > 0 && read >= 0 && read < count_ ? read : 0; }

  // The listener of the history's changes (markup_journal.h).
  JournalHook& Journal() { return journal_; }

 private:
  std::array<DIZA_POS, kCapacity> items_{};
  std::int32_t head_ = 0;   // slot of entry 0
  std::int32_t count_ = 0;
  std::int32_t read_ = 0;   // entry GoBack hands out next
  JournalHook journal_;
};

}  // namespace kv
