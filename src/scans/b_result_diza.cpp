// BResultDiza: insertion by key, range drops and copies under the list lock.
//
// Lines are ordered by address first, so the lines of an address range form
// one run and DropResults erases it with a single move of the tail.
#include "scans/b_result_diza.h"

#include <limits>

namespace kv {

ResultKey ResultKey::Of(const DIZA_POS& position) {
  const std::uint32_t group = position.line >> 28;
  const bool indexed = group < 6 || group == 15;
  return {position.address, group, indexed ? (position.line & 0xFFu) : 0u};
}

BResultDiza::BResultDiza() : pool_(kPoolBlockSize, 0), lines_(kChunkSize) {}

BResultDiza::~BResultDiza() = default;

int BResultDiza::AddResult(const DIZA_POS& position, std::u16string_view text, std::int32_t matchStart,
                           std::int32_t matchLength) {
  LockGuard guard(lock_);
  _RESULT_DIZA line;
  line.position = position;
  line.text = pool_.Store(text);
  line.matchStart = matchStart;
  line.matchLength = matchLength;
  return lines_.AddUnique(line);
}

int BResultDiza::AddBytes(Address address, std::int32_t length, std::u16string_view text) {
  return AddResult(DIZA_POS{address, 0}, text, -1, length);
}

void BResultDiza::ClearResults() {
  LockGuard guard(lock_);
  lines_.Reset();
  pool_.Clear();
}

int BResultDiza::DropResults(Address start, Address end) {
  LockGuard guard(lock_);
  if (start >= end) return 0;
  _RESULT_DIZA probe;
  probe.position = DIZA_POS{start, 0};
  int first = lines_.Find(probe);
  // On a miss, Find gives the bitwise complement of the insertion point. The key (start, 0) sorts
  // before every line at start, so first is the lowest line at or above start.
  if (first < 0) first = ~first;
  int last = first;
  while (last < lines_.Count() && lines_.At(last).position.address < end) ++last;
  return lines_.Erase(first, last - first);
}

int BResultDiza::Count() const {
  LockGuard guard(lock_);
  return lines_.Count();
}

bool BResultDiza::CopyLine(int i, ResultLine* out) const {
  LockGuard guard(lock_);
  if (i < 0 || i >= lines_.Count() || out == nullptr) return false;
  const _RESULT_DIZA& line = lines_.At(i);
  out->position = line.position;
  // The text is copied while the lock is held, so the copy stays valid after ClearResults.
  out->text = line.text != nullptr ? std::u16string(line.text) : std::u16string();
  out->matchStart = line.matchStart;
  out->matchLength = line.matchLength;
  return true;
}

int BResultDiza::FindLine(const DIZA_POS& position) const {
  LockGuard guard(lock_);
  _RESULT_DIZA probe;
  probe.position = position;
  const int i = lines_.Find(probe);
  // The negative insertion point that Find returns on a miss is folded to -1.
  return i >= 0 ? i : -1;
}

int BResultDiza::FirstAtOrAbove(Address address) const {
  // Line word 0 has the lowest key of an address.
  _RESULT_DIZA probe;
  probe.position = DIZA_POS{address, 0};
  const int found = lines_.Find(probe);
  return found >= 0 ? found : ~found;
}

DIZA_POS BResultDiza::ResultBefore(Address address) const {
  LockGuard guard(lock_);
  const int i = FirstAtOrAbove(address);
  // i is the first line at or above address, so i - 1, if there is one, is the last line below it.
  return i > 0 ? lines_.At(i - 1).position : kEmptyPosition;
}

DIZA_POS BResultDiza::ResultAfter(Address address) const {
  LockGuard guard(lock_);
  // address + 1 would overflow at the largest address, and no line can lie above it.
  if (address == std::numeric_limits<Address>::max()) return kEmptyPosition;
  const int i = FirstAtOrAbove(address + 1);
  return i < lines_.Count() ? lines_.At(i).position : kEmptyPosition;
}

std::size_t BResultDiza::PoolBytes() const {
  LockGuard guard(lock_);
  return pool_.UsedBytes();
}

}  // namespace kv
