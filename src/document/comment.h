// BComment and its two stores: the line comments and the on-line comments
// of a document.
//
// A store keeps one text per address, sorted by address in a CommentTable,
// with the texts in a pool (64 bytes of block per expected comment). A
// replaced or removed text stays in the pool until the store is destroyed, so
// a text pointer taken from the table stays readable.
//
// A parser may comment every few bytes of a large file, so a store can hold
// millions of comments while the user adds one in the middle: the table is a
// list of pages of sorted records, each at most pageSize long, and an insert
// or removal moves the records of one page only. A page that is full splits
// in two halves, except that a record past the last one starts a new page, so
// that comments added in address order fill their pages. A page that falls
// under a quarter joins a neighbour when the two fit in half a page; an
// emptied page goes. Beside the pages the table keeps each page's first
// address (the page of an address is one binary search over them) and its
// first record's index (record i is another); an insert or removal shifts
// the indexes of the later pages, one integer per page.
//
// Line rules: a text is split at line feeds, a run of line feeds counting as
// one separator, and carriage returns are dropped from each line (GetLine);
// LineCount is 1 plus the line feeds followed by another character, so a
// trailing line feed does not start a line, while "a\n\nb" counts three lines
// of which GetLine(1) is "b". The on-line store shows its first line on the
// address's own listing line: its lines are shifted by one.
//
// Nothing here locks: the document's markup lock guards both stores.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "document/markup_journal.h"
#include "foundation/memory_cluster.h"
#include "foundation/strings.h"
#include "foundation/types.h"

namespace kv {

struct _COMMENT {
  Address address;
  const char16_t* text;
};

// The sorted pages of one comment store (see the top of the file). Addresses
// are unique; a record's text is the caller's.
class CommentTable {
 public:
  explicit CommentTable(std::int32_t pageSize);

  std::int32_t Count() const { return count_; }
  // Record i, 0 <= i < Count(). Walking i upwards costs one page lookup
  // per page.
  const _COMMENT& At(std::int32_t i) const;
  // The record of the address, or null.
  _COMMENT* Find(Address address);
  const _COMMENT* Find(Address address) const { return const_cast<CommentTable*>(this)->Find(address); }
  // Adds a record whose address is not in the table yet.
  void Insert(const _COMMENT& record);
  // Removes the address's record; false when there is none.
  bool Remove(Address address);
  void Clear();

  std::int32_t PageSize() const { return pageSize_; }
  std::int32_t PageCount() const { return static_cast<std::int32_t>(pages_.size()); }
  std::int32_t PageLength(std::int32_t page) const {
    return static_cast<std::int32_t>(pages_[static_cast<std::size_t>(page)].size());
  }

 private:
  using Page = std::vector<_COMMENT>;
  // The page whose range holds the address: the last page whose first
  // address is not above it, or page 0.
  std::size_t PageOf(Address address) const;
  void SplitFull(std::size_t page);
  void JoinSmall(std::size_t page);

  std::int32_t pageSize_;
  std::int32_t count_ = 0;
  std::vector<Page> pages_;
  std::vector<Address> firstAddress_;
  std::vector<std::int32_t> firstIndex_;
  // The page of the last lookup, tried first: a listing walk asks about
  // rising addresses. Only a hint, checked before use; atomic because
  // readers on several threads may look up at once.
  mutable std::atomic<std::size_t> lastPage_{0};
};

class BComment {
 public:
  // kind says which store this is in the changes it reports; chunkSize is
  // the table's page size.
  BComment(std::int32_t chunkSize, MarkupKind kind);
  virtual ~BComment() = default;
  BComment(const BComment&) = delete;
  BComment& operator=(const BComment&) = delete;

  // A non-empty text replaces or adds the address's comment; a null or
  // empty text removes it.
  void SetComment(Address address, const char16_t* text);
  // Removes every comment.
  void Clear();
  StringW GetComment(Address address) const;
  // The pooled text of the address, or null.
  const char16_t* TextAt(Address address) const;

  virtual StringW GetLine(Address address, std::int32_t i) const;
  virtual std::int32_t LineCount(Address address) const;

  std::int32_t Count() const { return table_.Count(); }
  const _COMMENT& At(std::int32_t i) const { return table_.At(i); }

  // The listener of this store's changes (markup_journal.h).
  JournalHook& Journal() { return journal_; }

  // The line rules over one text.
  static StringW LineOf(const char16_t* text, std::int32_t i);
  static std::int32_t LinesIn(const char16_t* text);

 private:
  CommentTable table_;
  TStringMemory<char16_t> pool_;
  MarkupKind kind_;
  JournalHook journal_;
};

class CommentLine final : public BComment {
 public:
  static constexpr std::int32_t kChunkSize = 512;
  CommentLine() : BComment(kChunkSize, MarkupKind::kLineComment) {}
};

class CommentOnline final : public BComment {
 public:
  static constexpr std::int32_t kChunkSize = 256;
  CommentOnline() : BComment(kChunkSize, MarkupKind::kOnlineComment) {}

  // Line i + 1 of the text: line 0 stands on the body line itself.
  StringW GetLine(Address address, std::int32_t i) const override;
  // The text's lines minus the one on the body line (0 without a comment).
  std::int32_t LineCount(Address address) const override;
};

}  // namespace kv
