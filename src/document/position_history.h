// PositionHistory: the back history of a document's listing.
//
// At most kCapacity positions, most recent first. Push puts a position in
// front and drops the oldest when full; Pop takes the most recent one. A fixed
// array: navigation never allocates.
#pragma once

#include <array>
#include <cstdint>

#include "document/diza_pos.h"

namespace kv {

class PositionHistory {
 public:
  static constexpr std::int32_t kCapacity = 16;

  void Push(const DIZA_POS& position) {
    const std::int32_t keep = count_ < kCapacity ? count_ : kCapacity - 1;
    for (std::int32_t i = keep; i > 0; --i) items_[i] = items_[i - 1];
    items_[0] = position;
    count_ = keep + 1;
  }
  // The most recent position, removed; the empty position when there is none.
  DIZA_POS Pop() {
    if (count_ == 0) return kEmptyPosition;
    DIZA_POS front = items_[0];
    for (std::int32_t i = 1; i < count_; ++i) items_[i - 1] = items_[i];
    --count_;
    return front;
  }
  std::int32_t Count() const { return count_; }
  // Position i (0 the most recent); the empty position outside the count.
  DIZA_POS At(std::int32_t i) const { return i >= 0 && i < count_ ? items_[i] : kEmptyPosition; }
  void Clear() { count_ = 0; }

 private:
  std::array<DIZA_POS, kCapacity> items_{};
  std::int32_t count_ = 0;
};

}  // namespace kv
