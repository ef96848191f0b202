// Chunked arrays: every large, growing table of the program.
//
// A TChunk<T> stores its records in separately allocated blocks (chunks,
// TChunkBunker<T>) and keeps a growable table of pointers to them. Appending
// never moves a stored record, so a reference to record i stays valid until
// something is inserted or removed at an index <= i, or the table is Reset.
// The first chunk holds firstSize records, every later one nextSize; chunk k
// (k >= 1) starts at index firstSize + (k - 1) * nextSize, so the chunk of an
// index is one division away.
//
// Records are plain data (trivially copyable, checked at compile time): they
// are moved with memmove and never constructed or destroyed. Slots opened by
// InsertGap or made addressable by Reserve are uninitialised. Pointer tables
// (TChunk<X*>, TChunkPtrSortKey) never delete what they point to.
//
// InsertGap and Erase move records in runs that never cross a chunk border on
// either side, each run with one overlap-safe memmove: InsertGap from the top
// down, Erase from the bottom up.
//
// Sorted tables keep key(i) <= key(i + 1). The key is taken from a record by
// an extractor type and ordered by a less-than type:
//
//   TChunkSortKey<T, K, KeyOf = TChunkFirstField<K>, Less = TChunkLess<K>>
//   TChunkSort<T, Less = TChunkLess<T>>          the record is its own key
//   TChunkPtrSortKey<T*, K, KeyOf = TChunkFirstField<K>, Less = TChunkLess<K>>
//                                                 key read from *pointer
//
//   TChunkFirstField<K>  the record's first field, of type K (the usual
//                        "first field is the 64-bit address");
//   TChunkField<&R::m>   any named field, for example the text pointer of a
//                        name record: TChunkSortKey<NAME_DATA, const char16_t*,
//                        TChunkField<&NAME_DATA::text>>;
//   TChunkLess<K>        operator< of K, except for const char16_t*: text
//                        compared by UTF-16 code unit, unsigned, like wcscmp
//                        ("B" < "a"); a null text is the empty text.
//
// Find(key) is a lower bound: the index of the first record with that key, or
// ~p where p is the insertion point. Add appends without a search when the new
// key is greater than the last one, and otherwise inserts before every record
// with an equal key.
//
// Nothing here locks; owners that share a table between threads guard it.
// Allocation failure throws std::bad_alloc from Reserve (and so from Append,
// InsertGap and Add), leaving the table as it was. Indexes out of range in At
// are a caller error; the other operations ignore out-of-range arguments.
#pragma once

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/types.h"
#include "platform/large_block.h"

namespace kv {

// One chunk: an uninitialised block of `size` records starting at container
// index baseIndex. Frees its block; never runs record destructors.
template <typename T>
class TChunkBunker {
 public:
  TChunkBunker(int baseIndex, int size) : data_(Allocate(Bytes(size))), baseIndex_(baseIndex), size_(size) {}
  ~TChunkBunker() {
    if (data_ == nullptr) return;
    if (IsLarge(Bytes(size_))) {
      FreeLargeBlock(data_, Bytes(size_));
    } else {
      ::operator delete(data_, std::align_val_t{alignof(T)});
    }
  }
  TChunkBunker(TChunkBunker&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), baseIndex_(other.baseIndex_), size_(other.size_) {}
  TChunkBunker& operator=(TChunkBunker&&) = delete;
  TChunkBunker(const TChunkBunker&) = delete;
  TChunkBunker& operator=(const TChunkBunker&) = delete;

  T* Data() const { return data_; }
  int BaseIndex() const { return baseIndex_; }
  int Size() const { return size_; }

 private:
  static std::size_t Bytes(int size) { return sizeof(T) * static_cast<std::size_t>(size); }
  // Chunks of megabytes (the reference lists) come from large blocks, which
  // take far fewer page faults to fill.
  static bool IsLarge(std::size_t bytes) { return bytes >= kLargeBlockAlignment; }
  static T* Allocate(std::size_t bytes) {
    if (!IsLarge(bytes)) return static_cast<T*>(::operator new(bytes, std::align_val_t{alignof(T)}));
    void* block = AllocateLargeBlock(bytes);
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }

  T* data_;
  int baseIndex_;
  int size_;
};

template <typename T>
class TChunk {
  static_assert(std::is_trivially_copyable_v<T>, "chunk records are moved with memmove");

 public:
  explicit TChunk(int chunkSize)
      : firstSize_(std::max(chunkSize, 0)), nextSize_(std::max(chunkSize, 1)), nextShift_(ShiftOf(nextSize_)) {}
  virtual ~TChunk() = default;
  TChunk(const TChunk&) = delete;
  TChunk& operator=(const TChunk&) = delete;

  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  int FirstSize() const { return firstSize_; }
  int NextSize() const { return nextSize_; }
  int ChunkCount() const { return static_cast<int>(chunks_.size()); }
  const TChunkBunker<T>& Chunk(int k) const { return chunks_[static_cast<std::size_t>(k)]; }

  // The chunk that holds index i (0 <= i). Most chunk sizes are powers of
  // two; for them the division is a shift.
  int ChunkOf(int i) const {
    if (i < firstSize_) return 0;
    const int rest = i - firstSize_;
    return (nextShift_ >= 0 ? rest >> nextShift_ : rest / nextSize_) + 1;
  }

  // Makes index i addressable; count does not change.
  void Reserve(int i) {
    while (i >= capacity_) {
      if (firstSize_ == 0) firstSize_ = nextSize_;
      const int size = capacity_ == 0 ? firstSize_ : nextSize_;
      if (size > INT_MAX - capacity_) throw std::bad_alloc();
      chunks_.emplace_back(capacity_, size);
      capacity_ += size;
    }
  }

  T& At(int i) {
    const TChunkBunker<T>& chunk = chunks_[static_cast<std::size_t>(ChunkOf(i))];
    return chunk.Data()[i - chunk.BaseIndex()];
  }
  const T& At(int i) const { return const_cast<TChunk*>(this)->At(i); }
  T& Last() { return At(count_ - 1); }
  const T& Last() const { return At(count_ - 1); }

  T& Append(const T& record) {
    const T copy = record;  // record may live in this table
    if (count_ == INT_MAX) throw std::bad_alloc();
    Reserve(count_);
    T& slot = At(count_);
    slot = copy;
    ++count_;
    return slot;
  }

  // Opens n uninitialised slots at index i (i may equal Count()). Returns n,
  // or 0 when i < 0, i > Count() or n <= 0.
  int InsertGap(int i, int n) {
    if (i < 0 || n <= 0 || i > count_) return 0;
    if (n > INT_MAX - count_) throw std::bad_alloc();
    Reserve(count_ + n - 1);
    int srcEnd = count_;
    int dstEnd = count_ + n;
    int remaining = count_ - i;
    while (remaining > 0) {
      const auto [src, srcRoom] = RunBelow(srcEnd);
      const auto [dst, dstRoom] = RunBelow(dstEnd);
      const int run = std::min({remaining, srcRoom, dstRoom});
      std::memmove(static_cast<void*>(dst - run), static_cast<const void*>(src - run),
                   sizeof(T) * static_cast<std::size_t>(run));
      srcEnd -= run;
      dstEnd -= run;
      remaining -= run;
    }
    count_ += n;
    return n;
  }

  // Removes n records at index i. Returns the number removed: 0 when i is
  // at or past the end, Count() - i when the range reaches the end.
  int Erase(int i, int n) {
    if (i < 0 || n <= 0 || i >= count_) return 0;
    if (n >= count_ - i) {
      const int removed = count_ - i;
      count_ = i;
      return removed;
    }
    int srcBegin = i + n;
    int dstBegin = i;
    int remaining = count_ - srcBegin;
    while (remaining > 0) {
      const auto [src, srcRoom] = RunFrom(srcBegin);
      const auto [dst, dstRoom] = RunFrom(dstBegin);
      const int run = std::min({remaining, srcRoom, dstRoom});
      std::memmove(static_cast<void*>(dst), static_cast<const void*>(src), sizeof(T) * static_cast<std::size_t>(run));
      srcBegin += run;
      dstBegin += run;
      remaining -= run;
    }
    count_ -= n;
    return n;
  }

  // Frees every chunk and empties the table; the first chunk allocated later
  // holds at least minFirstSize records.
  void Reset(int minFirstSize = 0) {
    chunks_.clear();
    chunks_.shrink_to_fit();
    capacity_ = 0;
    count_ = 0;
    firstSize_ = std::max(firstSize_, minFirstSize);
  }

 protected:
  struct Run {
    T* at;
    int room;
  };
  // The slot after index end - 1 and how many slots lie below it in its chunk.
  Run RunBelow(int end) {
    const TChunkBunker<T>& chunk = chunks_[static_cast<std::size_t>(ChunkOf(end - 1))];
    const int room = end - chunk.BaseIndex();
    return {chunk.Data() + room, room};
  }
  // The slot of index begin and how many slots from it to its chunk's end.
  Run RunFrom(int begin) {
    const TChunkBunker<T>& chunk = chunks_[static_cast<std::size_t>(ChunkOf(begin))];
    const int offset = begin - chunk.BaseIndex();
    return {chunk.Data() + offset, chunk.Size() - offset};
  }

  static int ShiftOf(int size) {
    for (int shift = 0; shift < 31; ++shift) {
      if ((1 << shift) == size) return shift;
    }
    return -1;
  }

  // The chunks by value: the table of chunks is small and stays in cache, so
  // reaching a record costs one dependent load.
  std::vector<TChunkBunker<T>> chunks_;
  int firstSize_;
  int nextSize_;
  int nextShift_;
  int capacity_ = 0;
  int count_ = 0;
};

// --- keys -------------------------------------------------------------------

// The record's first field, of type K, read from the record's first bytes.
template <typename K>
struct TChunkFirstField {
  template <typename R>
  K operator()(const R& record) const {
    static_assert(std::is_standard_layout_v<R> && sizeof(R) >= sizeof(K),
                  "the first-field key needs a standard-layout record that starts with the key");
    K key;
    std::memcpy(&key, &record, sizeof(K));
    return key;
  }
};

// A named field of the record.
template <auto Member>
struct TChunkField;
template <typename R, typename K, K R::*Member>
struct TChunkField<Member> {
  K operator()(const R& record) const { return record.*Member; }
};

// The record itself.
struct TChunkWholeRecord {
  template <typename R>
  const R& operator()(const R& record) const {
    return record;
  }
};

template <typename K>
struct TChunkLess {
  bool operator()(const K& a, const K& b) const { return a < b; }
};

// Ordinal UTF-16 comparison; char16_t is unsigned, so units compare unsigned.
inline int CompareUnits(const char16_t* a, const char16_t* b) {
  if (a == nullptr) a = u"";
  if (b == nullptr) b = u"";
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return static_cast<int>(*a) - static_cast<int>(*b);
}

template <>
struct TChunkLess<const char16_t*> {
  bool operator()(const char16_t* a, const char16_t* b) const { return CompareUnits(a, b) < 0; }
};

// --- sorted tables ------------------------------------------------------------

// Shared search and insertion over a TChunk<E>; `key(e)` gives the key of an
// element (for pointer tables, of the record it points to).
template <typename E, typename K, typename KeyOfElement, typename Less>
class TChunkSorted : public TChunk<E> {
 public:
  using TChunk<E>::TChunk;

  K KeyAt(int i) const { return KeyOfElement{}(this->At(i)); }

  // Lower bound: the first index whose key equals key, else ~insertionPoint.
  // Lookups come in runs over rising keys (a listing walk asks every table
  // about each line in turn), often mixed with scattered ones (the targets
  // the walk's instructions name): two remembered lower bounds, each with the
  // index after it, are tried before a binary search. A binary search leaves
  // its result in the second; a lookup that the second answers is a run, and
  // moves to the first, where scattered lookups no longer displace it.
  int Find(const K& key) const {
    const Less less{};
    const int count = this->count_;
    for (int slot = 0; slot < 2; ++slot) {
      int lo = lowerBounds_[slot].load(std::memory_order_relaxed);
      for (int step = 0; step < 2 && lo <= count; ++step, ++lo) {
        if ((lo == 0 || less(KeyAt(lo - 1), key)) && (lo == count || !less(KeyAt(lo), key))) {
          if (slot != 0 || step != 0) lowerBounds_[0].store(lo, std::memory_order_relaxed);
          return lo < count && !less(key, KeyAt(lo)) ? lo : ~lo;
        }
      }
    }
    const int found = FindScattered(key);
    lowerBounds_[1].store(found >= 0 ? found : ~found, std::memory_order_relaxed);
    return found;
  }

  // Find for lookups that come in no order (the targets of instructions): a
  // plain binary search that leaves the remembered lower bounds to the runs.
  int FindScattered(const K& key) const {
    const Less less{};
    int lo = 0;
    int hi = this->count_ - 1;
    while (hi >= lo) {
      const int mid = lo + (hi - lo) / 2;
      if (!less(KeyAt(mid), key)) hi = mid - 1;
      else lo = mid + 1;
    }
    if (lo < this->count_ && !less(key, KeyAt(lo))) return lo;
    return ~lo;
  }

  // Inserts keeping the order; returns the index of the new element. Equal
  // keys already stored stay after it.
  int Add(const E& element) {
    const E copy = element;  // element may live in this table
    const K key = KeyOfElement{}(copy);
    if (this->count_ == 0 || Less{}(KeyAt(this->count_ - 1), key)) {
      this->Append(copy);
      return this->count_ - 1;
    }
    int p = Find(key);
    if (p < 0) p = ~p;
    this->InsertGap(p, 1);
    this->At(p) = copy;
    return p;
  }

  // The index of an element with the same key, or of the element added.
  int AddUnique(const E& element, bool* added = nullptr) {
    const int found = Find(KeyOfElement{}(element));
    if (added != nullptr) *added = found < 0;
    if (found >= 0) return found;
    return Add(element);
  }

 private:
  // Only hints, checked before use, so any values are safe; atomic because
  // readers on several threads may look up at once.
  mutable std::atomic<int> lowerBounds_[2] = {0, 0};
};

namespace chunk_detail {
template <typename KeyOf>
struct OfPointee {
  template <typename P>
  decltype(auto) operator()(P pointer) const {
    return KeyOf{}(*pointer);
  }
};
}  // namespace chunk_detail

template <typename T, typename K, typename KeyOf = TChunkFirstField<K>, typename Less = TChunkLess<K>>
class TChunkSortKey : public TChunkSorted<T, K, KeyOf, Less> {
 public:
  using TChunkSorted<T, K, KeyOf, Less>::TChunkSorted;
  ~TChunkSortKey() override = default;

  // For tables ordered first by the address in the record's first field: the
  // number of consecutive records, from the insertion point of `from`, whose
  // address lies in [from, from + length).
  int CountInRange(Address from, Address length) const {
    if (length <= 0) return 0;
    const TChunkFirstField<Address> address;
    int lo = 0;
    int hi = this->count_ - 1;
    while (hi >= lo) {
      const int mid = lo + (hi - lo) / 2;
      if (address(this->At(mid)) >= from) hi = mid - 1;
      else lo = mid + 1;
    }
    int n = 0;
    for (int i = lo; i < this->count_; ++i, ++n) {
      const Address a = address(this->At(i));
      if (static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(from) >= static_cast<std::uint64_t>(length)) break;
    }
    return n;
  }
};

template <typename T, typename Less = TChunkLess<T>>
class TChunkSort : public TChunkSortKey<T, T, TChunkWholeRecord, Less> {
 public:
  using TChunkSortKey<T, T, TChunkWholeRecord, Less>::TChunkSortKey;
  ~TChunkSort() override = default;
};

template <typename P, typename K, typename KeyOf = TChunkFirstField<K>, typename Less = TChunkLess<K>>
class TChunkPtrSortKey : public TChunkSorted<P, K, chunk_detail::OfPointee<KeyOf>, Less> {
  static_assert(std::is_pointer_v<P>, "TChunkPtrSortKey holds pointers: TChunkPtrSortKey<Record*, Key>");

 public:
  using TChunkSorted<P, K, chunk_detail::OfPointee<KeyOf>, Less>::TChunkSorted;
  ~TChunkPtrSortKey() override = default;
};

}  // namespace kv
