// BResultDiza: the base of every result list (find slots, references).
//
// A result list holds lines that name a listing position, a text and the part
// of the text that matched. Lines are kept in key order with at most one line
// per key, so a pane shows results in file order whatever order a search
// produced them in. The key is the address (signed), then the line group
// (line word bits 28-31), then, for line comments and names (groups below 6)
// and on-line comment lines (group 15), the line index (bits 0-7). Body lines
// of one address (groups 6-14) share one key whatever their other bits.
//
// Texts live in the list's pool until ClearResults; a line's text pointer is
// valid only while the list lock is held. Every operation takes the list lock
// (a re-entrant lock); readers that hold a line across calls (the panes)
// enter Lock() themselves. Lock order: the document's markup lock before a
// list lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/diza_pos.h"
#include "foundation/chunk.h"
#include "foundation/memory_cluster.h"
#include "foundation/types.h"
#include "platform/lock.h"

namespace kv {

// One result line. matchStart/matchLength are -1 when nothing is marked; a
// hex-find line has matchStart -1 and matchLength = the number of matched bytes.
struct _RESULT_DIZA {
  DIZA_POS position;
  const char16_t* text = nullptr;
  std::int32_t matchStart = -1;
  std::int32_t matchLength = -1;
};

// The key of a result line as one comparable value.
struct ResultKey {
  Address address = kNoAddress;
  std::uint32_t group = 0;
  std::uint32_t index = 0;

  static ResultKey Of(const DIZA_POS& position);
  friend auto operator<=>(const ResultKey&, const ResultKey&) = default;
};

struct ResultKeyLess {
  bool operator()(const _RESULT_DIZA& a, const _RESULT_DIZA& b) const {
    return ResultKey::Of(a.position) < ResultKey::Of(b.position);
  }
};

// A line copied out of a list, owning its text.
struct ResultLine {
  DIZA_POS position;
  std::u16string text;
  std::int32_t matchStart = -1;
  std::int32_t matchLength = -1;
};

class BResultDiza {
 public:
  static constexpr std::size_t kPoolBlockSize = 131072;
  static constexpr int kChunkSize = 4096;

  BResultDiza();
  virtual ~BResultDiza();
  BResultDiza(const BResultDiza&) = delete;
  BResultDiza& operator=(const BResultDiza&) = delete;

  // Pools the text, then inserts the line at its key unless a line with that
  // key is there; returns the index of the new or the existing line (which
  // keeps its own text and match).
  int AddResult(const DIZA_POS& position, std::u16string_view text, std::int32_t matchStart,
                std::int32_t matchLength);
  // A hex-find line: position (address, 0), nothing marked, match length = length.
  int AddBytes(Address address, std::int32_t length, std::u16string_view text);
  // Erases every line and frees the text pool.
  void ClearResults();
  // Erases the lines whose address lies in [start, end); returns how many.
  int DropResults(Address start, Address end);

  int Count() const;
  // Line i; the caller holds Lock() while it uses the line's text.
  const _RESULT_DIZA& At(int i) const { return lines_.At(i); }
  // A copy of line i, or false when i is out of range.
  bool CopyLine(int i, ResultLine* out) const;
  // The index of the line with the key of position, or -1.
  int FindLine(const DIZA_POS& position) const;
  // The position of the last line whose address lies below address
  // (ResultBefore), of the first line whose address lies above it
  // (ResultAfter); lines at address itself count for neither. The empty
  // position when there is none. The previous and next result commands of
  // the listing step with them.
  DIZA_POS ResultBefore(Address address) const;
  DIZA_POS ResultAfter(Address address) const;
  // Bytes in use in the text pool (the copy text form sizes its buffer by it).
  std::size_t PoolBytes() const;

  ReentrantLock& Lock() const { return lock_; }

 private:
  // Index of the first line whose address is at least address (the caller
  // holds the lock).
  int FirstAtOrAbove(Address address) const;

  TStringMemory<char16_t> pool_;
  TChunkSort<_RESULT_DIZA, ResultKeyLess> lines_;
  mutable ReentrantLock lock_;
};

}  // namespace kv
