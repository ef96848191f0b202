/*
 * Keeps a sorted list of reference pairs, each pair once, and sends any pair that would not extend
 * the list's end to a pending buffer, where it waits for a linear merge. Flush (reached through
 * Sorted and ReleaseSpare) and the TakePending, MergeTaken, Install sequence both sort the pending
 * pairs and merge them with the list into a second list. After a merge the old list becomes the
 * spare that the next merge erases and refills. inFlight_ and hold_ send every Add to pending
 * until Install clears them. TakeRange, RemoveEach and DropPendingBySecond filter pending in place
 * without sorting it.
 */
#include "scans/refer_index.h"

#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

#include "platform/large_block.h"

namespace kv {

namespace {

// A merge is worth its copy once the pending pairs are half the list, and
// never for fewer than this many (16 MB).
constexpr std::size_t kMinimumPending = 1u << 20;
// Up to this many removals erase in place; more rebuild the list once.
constexpr std::size_t kEraseInPlace = 8;

}  // namespace

ReferIndex::PairBuffer::~PairBuffer() { Free(); }

void ReferIndex::PairBuffer::Free() {
  FreeLargeBlock(data_, capacity_ * sizeof(_REFER_PAIR));
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

void ReferIndex::PairBuffer::Grow() {
  // Capacity starts at as many pairs as fit in kLargeBlockAlignment bytes and then doubles, so n
  // pushes grow the block only about log2(n) times.
  const std::size_t capacity = capacity_ == 0 ? kLargeBlockAlignment / sizeof(_REFER_PAIR) : capacity_ * 2;
  void* grown = GrowLargeBlock(data_, capacity_ * sizeof(_REFER_PAIR), capacity * sizeof(_REFER_PAIR));
  // Fields are assigned only after success, so a failed grow leaves the buffer as it was.
  if (grown == nullptr) throw std::bad_alloc();
  data_ = static_cast<_REFER_PAIR*>(grown);
  capacity_ = capacity;
}

ReferIndex::ReferIndex() : list_(std::make_unique<ReferList>(kReferListChunk)) {}

ReferIndex::~ReferIndex() = default;

void ReferIndex::Add(const _REFER_PAIR& pair) {
  ReferList& list = *list_;
  // Appending keeps the list sorted and unique even while pairs are pending:
  // the merge puts the pending ones among them and drops repeats.
  if (!inFlight_ && !hold_ && (list.Count() == 0 || list.Last() < pair)) {
    list.Append(pair);
    return;
  }
  pending_.PushBack(pair);
}

bool ReferIndex::WantsMerge() const {
  // With 4,000,000 merged pairs a merge waits for 2,000,000 pending; with 1,000,000 the floor of
  // 1,048,576 applies.
  return !inFlight_ && pending_.Size() >= std::max(kMinimumPending, static_cast<std::size_t>(list_->Count()) / 2);
}

void ReferIndex::ReleaseSpare() {
  Flush();
  spare_.reset();
  pending_.Free();
}

const ReferList& ReferIndex::Sorted() const {
  Flush();
  return *list_;
}

void ReferIndex::Flush() const {
  if (pending_.Empty()) return;
  // A fresh list is made only when no spare exists: on the first merge or after ReleaseSpare.
  std::unique_ptr<ReferList> merged = std::move(spare_);
  if (merged == nullptr) merged = std::make_unique<ReferList>(kReferListChunk);
  MergeLists(*list_, pending_, nullptr, *merged);
  pending_.Clear();
  // A reference taken earlier from Sorted or Merged now points at the spare, which the next merge
  // erases and refills.
  spare_ = std::move(list_);
  list_ = std::move(merged);
}

void ReferIndex::TakePending(PairBuffer* batch, std::unique_ptr<ReferList>* spare) {
  batch->Clear();
  // Clearing first means pending_ gets back the batch's empty storage with its capacity, while the
  // caller's batch gets the pairs.
  batch->Swap(pending_);
  *spare = std::move(spare_);
  inFlight_ = true;
}

std::unique_ptr<ReferList> ReferIndex::MergeTaken(PairBuffer& batch, std::unique_ptr<ReferList> spare,
                                              const std::vector<std::pair<Address, Address>>* ranges,
                                              bool bySecond) const {
  if (spare == nullptr) spare = std::make_unique<ReferList>(kReferListChunk);
  // Reads *list_ with no lock held; this relies on the list staying unchanged while inFlight_ is
  // set.
  MergeLists(*list_, batch, nullptr, *spare, ranges, bySecond);
  batch.Clear();
  return spare;
}

void ReferIndex::Install(std::unique_ptr<ReferList> merged) {
  // The spare passed to MergeTaken became the new list, and the replaced list takes its place as
  // spare.
  spare_ = std::move(list_);
  list_ = std::move(merged);
  inFlight_ = false;
  hold_ = false;
}

void ReferIndex::PrepareAppends(std::size_t count, std::vector<std::pair<void*, std::size_t>>* ranges) {
  pending_.Reserve(pending_.Size() + count);
  ranges->push_back(pending_.Room(count));
  // A merge in flight reads the list on the merging thread: it stays as it is.
  if (inFlight_) return;
  ReferList& list = *list_;
  const int from = list.Count();
  // A list already holding INT32_MAX - 1 or more pairs has no further index to reserve.
  if (count == 0 || from > INT32_MAX - 1) return;
  // The appends may run past the end of the last chunk into a new one: that
  // one is made here too, and its first pages prefaulted like the rest.
  const int last = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(from) + count - 1, INT32_MAX - 1));
  list.Reserve(last);
  // Each range runs from at to the end of its chunk or to last + 1, whichever comes first, so
  // appends that cross a chunk boundary give one range per chunk.
  for (int at = from; at <= last;) {
    const TChunkBunker<_REFER_PAIR>& chunk = list.Chunk(list.ChunkOf(at));
    const int end = std::min(last + 1, chunk.BaseIndex() + chunk.Size());
    ranges->emplace_back(chunk.Data() + (at - chunk.BaseIndex()), static_cast<std::size_t>(end - at) * sizeof(_REFER_PAIR));
    at = end;
  }
}

void ReferIndex::Prefault(const std::vector<std::pair<void*, std::size_t>>& ranges) {
#ifdef MADV_POPULATE_WRITE
  const auto page = static_cast<std::uintptr_t>(4096);
  for (const auto& [at, bytes] : ranges) {
    if (at == nullptr || bytes == 0) continue;
    // madvise needs a page-aligned start: at 0x1234 with 0x100 bytes gives start 0x1000 and length
    // 0x334.
    const auto start = reinterpret_cast<std::uintptr_t>(at) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(at) + bytes;
    madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);  // a hint: failure is harmless
  }
#else
  (void)ranges;
#endif
}

void ReferIndex::MergeLists(const ReferList& old, PairBuffer& pending, const std::vector<_REFER_PAIR>* removed,
                            ReferList& merged, const std::vector<std::pair<Address, Address>>* ranges,
                            bool bySecond) {
  // Only repeats within pending are dropped here; a pending pair equal to one in old is dropped by
  // append.
  std::sort(pending.begin(), pending.end());
  pending.Resize(static_cast<std::size_t>(std::unique(pending.begin(), pending.end()) - pending.begin()));
  // The list of the previous merge is reused: its chunks are already
  // allocated and touched.
  merged.Erase(0, merged.Count());
  std::size_t p = 0;
  std::size_t r = 0;
  std::int32_t i = 0;
  auto append = [&](const _REFER_PAIR& pair) {
    if (merged.Count() == 0 || merged.Last() < pair) merged.Append(pair);
  };
  auto keepOld = [&](const _REFER_PAIR& pair) {
    // removed must be sorted; r only moves forward because old is visited in ascending order.
    if (removed != nullptr) {
      while (r < removed->size() && (*removed)[r] < pair) ++r;
      if (r < removed->size() && (*removed)[r] == pair) return;
    }
    if (ranges != nullptr) {
      const Address at = bySecond ? pair.second : pair.first;
      // Each range is half-open, and every kept pair is tested against all ranges.
      for (const auto& [start, end] : *ranges) {
        if (at >= start && at < end) return;
      }
    }
    append(pair);
  };
  while (i < old.Count() || p < pending.Size()) {
    // On a tie the old pair goes first, so the equal pending pair fails Last() < pair and is
    // dropped.
    if (p == pending.Size() || (i < old.Count() && old.At(i) <= pending[p])) {
      keepOld(old.At(i++));
    } else {
      append(pending[p++]);
    }
  }
}

void ReferIndex::DropPendingBySecond(Address start, Address end) {
  std::size_t kept = 0;
  for (std::size_t k = 0; k < pending_.Size(); ++k) {
    const _REFER_PAIR pair = pending_[k];
    // Compacts in place and keeps the order of the pairs that stay.
    if (pair.second < start || pair.second >= end) pending_.begin()[kept++] = pair;
  }
  pending_.Resize(kept);
}

std::int32_t ReferIndex::MergedInRange(Address start, Address end) const {
  const ReferList& list = *list_;
  // {start, LLONG_MIN} sorts before every pair whose first is start; a negative result is read as
  // the complement of the insertion position. Firsts 5, 7, 7, 9 with [7, 9) give 1 and 3, so the
  // count is 2.
  std::int32_t first = list.Find({start, LLONG_MIN});
  if (first < 0) first = ~first;
  std::int32_t last = list.Find({end, LLONG_MIN});
  if (last < 0) last = ~last;
  return last - first;
}

void ReferIndex::TakeRange(Address start, Address end, std::vector<_REFER_PAIR>* taken, bool pendingOnly) {
  const std::size_t from = taken->size();
  if (!pendingOnly) {
    ReferList& list = *list_;
    std::int32_t first = list.Find({start, LLONG_MIN});
    if (first < 0) first = ~first;
    std::int32_t last = first;
    for (; last < list.Count() && list.At(last).first < end; ++last) taken->push_back(list.At(last));
    // The whole run is erased at once, not pair by pair.
    if (last > first) list.Erase(first, last - first);
  }
  // The pending pairs are filtered, not sorted.
  std::size_t kept = 0;
  bool unsorted = false;
  for (std::size_t k = 0; k < pending_.Size(); ++k) {
    const _REFER_PAIR pair = pending_[k];
    if (pair.first >= start && pair.first < end) {
      taken->push_back(pair);
      unsorted = true;
    } else {
      pending_.begin()[kept++] = pair;
    }
  }
  pending_.Resize(kept);
  // Only the appended tail is sorted; unique also drops a pending pair that repeats a merged one.
  if (unsorted) {
    std::sort(taken->begin() + static_cast<std::ptrdiff_t>(from), taken->end());
    taken->erase(std::unique(taken->begin() + static_cast<std::ptrdiff_t>(from), taken->end()), taken->end());
  }
}

void ReferIndex::RemoveEach(const std::vector<_REFER_PAIR>& pairs) {
  if (pairs.empty()) return;
  std::size_t kept = 0;
  for (std::size_t k = 0; k < pending_.Size(); ++k) {
    const _REFER_PAIR pair = pending_[k];
    // binary_search needs pairs sorted.
    if (!std::binary_search(pairs.begin(), pairs.end(), pair)) pending_.begin()[kept++] = pair;
  }
  pending_.Resize(kept);
  // More than eight removals cost one copy through MergeLists; up to eight cost one Find and Erase
  // each.
  if (pairs.size() > kEraseInPlace) {
    std::unique_ptr<ReferList> rebuilt = std::move(spare_);
    if (rebuilt == nullptr) rebuilt = std::make_unique<ReferList>(kReferListChunk);
    // An empty buffer turns the merge into a copy of the list without the removed pairs.
    PairBuffer none;
    MergeLists(*list_, none, &pairs, *rebuilt);
    spare_ = std::move(list_);
    list_ = std::move(rebuilt);
    return;
  }
  ReferList& list = *list_;
  for (const _REFER_PAIR& pair : pairs) {
    const std::int32_t at = list.Find(pair);
    // A pair the list does not hold is ignored.
    if (at >= 0) list.Erase(at, 1);
  }
}

}  // namespace kv
