#include "scans/refer_index.h"

#include <algorithm>
#include <climits>
#include <new>

#include "platform/large_block.h"

namespace kv {

namespace {

// Below this many pending pairs (128 MB) no merge happens before a read: one
// sort at the end of a scan costs less than merges into a growing list.
constexpr std::size_t kMinimumPending = 1u << 23;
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
  const std::size_t capacity = capacity_ == 0 ? kLargeBlockAlignment / sizeof(_REFER_PAIR) : capacity_ * 2;
  void* grown = GrowLargeBlock(data_, capacity_ * sizeof(_REFER_PAIR), capacity * sizeof(_REFER_PAIR));
  if (grown == nullptr) throw std::bad_alloc();
  data_ = static_cast<_REFER_PAIR*>(grown);
  capacity_ = capacity;
}

ReferIndex::ReferIndex() : list_(std::make_unique<ReferList>(kReferListChunk)) {}

void ReferIndex::Add(const _REFER_PAIR& pair) {
  ReferList& list = *list_;
  // Appending keeps the list sorted and unique even while pairs are pending:
  // the merge puts the pending ones among them and drops repeats.
  if (list.Count() == 0 || list.Last() < pair) {
    list.Append(pair);
    return;
  }
  pending_.PushBack(pair);
  if (pending_.Size() >= std::max(kMinimumPending, static_cast<std::size_t>(list.Count()))) Merge(nullptr);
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
  if (!pending_.Empty()) Merge(nullptr);
}

void ReferIndex::Merge(const std::vector<_REFER_PAIR>* removed) const {
  std::sort(pending_.begin(), pending_.end());
  pending_.Resize(static_cast<std::size_t>(std::unique(pending_.begin(), pending_.end()) - pending_.begin()));

  const ReferList& old = *list_;
  // The list of the previous merge is reused: its chunks are already
  // allocated and touched.
  std::unique_ptr<ReferList> merged = std::move(spare_);
  if (merged == nullptr) merged = std::make_unique<ReferList>(kReferListChunk);
  merged->Erase(0, merged->Count());
  std::size_t p = 0;
  std::size_t r = 0;
  std::int32_t i = 0;
  auto keep = [&](const _REFER_PAIR& pair) {
    if (removed != nullptr) {
      while (r < removed->size() && (*removed)[r] < pair) ++r;
      if (r < removed->size() && (*removed)[r] == pair) return;
    }
    if (merged->Count() == 0 || merged->Last() < pair) merged->Append(pair);
  };
  while (i < old.Count() || p < pending_.Size()) {
    if (p == pending_.Size() || (i < old.Count() && old.At(i) <= pending_[p])) {
      keep(old.At(i++));
    } else {
      keep(pending_[p++]);
    }
  }
  spare_ = std::move(list_);
  list_ = std::move(merged);
  pending_.Clear();
}

void ReferIndex::TakeRange(Address start, Address end, std::vector<_REFER_PAIR>* taken) {
  Flush();
  ReferList& list = *list_;
  std::int32_t first = list.Find({start, LLONG_MIN});
  if (first < 0) first = ~first;
  std::int32_t last = first;
  for (; last < list.Count() && list.At(last).first < end; ++last) taken->push_back(list.At(last));
  if (last > first) list.Erase(first, last - first);
}

void ReferIndex::RemoveEach(const std::vector<_REFER_PAIR>& pairs) {
  if (pairs.empty()) return;
  if (pairs.size() > kEraseInPlace) {
    Merge(&pairs);
    return;
  }
  Flush();
  ReferList& list = *list_;
  for (const _REFER_PAIR& pair : pairs) {
    const std::int32_t at = list.Find(pair);
    if (at >= 0) list.Erase(at, 1);
  }
}

}  // namespace kv
