// BComment and its two stores: the line comments and the on-line comments
// of a document.
//
// A store keeps one text per address, sorted by address in a chunk table,
// with the texts in a pool (64 bytes of block per expected comment). A
// replaced or removed text stays in the pool until the store is destroyed, so
// a text pointer taken from the table stays readable.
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

#include <cstdint>

#include "document/markup_journal.h"
#include "foundation/chunk.h"
#include "foundation/memory_cluster.h"
#include "foundation/strings.h"
#include "foundation/types.h"

namespace kv {

struct _COMMENT {
  Address address;
  const char16_t* text;
};

class BComment {
 public:
  // kind says which store this is in the changes it reports.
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
  TChunkSortKey<_COMMENT, Address> table_;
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
