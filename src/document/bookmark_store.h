// BookmarkStore: the coloured bookmarks of a document, each with a note.
//
// Bookmarks are kept sorted by address in a chunk table; their notes live in
// a pool (a replaced note stays there until the store is destroyed, so a note
// pointer read under the lock stays readable). The store has its own lock
// because the bookmark pane reads it without walking the listing; every
// operation takes it.
//
// A kind is one of the four radio buttons r, g, b, y of the bookmark dialog;
// the colour stored is 0x00BBGGRR. KindOf maps a colour back (any other
// colour is kind 0), and a kind outside 0..3 is stored as kind 0.
#pragma once

#include <array>
#include <cstdint>

#include "document/markup_journal.h"
#include "foundation/chunk.h"
#include "foundation/memory_cluster.h"
#include "foundation/types.h"
#include "platform/lock.h"

namespace kv {

struct BOOKMARK_DATA {
  Address address;
  const char16_t* note;
  std::uint32_t colour;
};

class BookmarkStore {
 public:
  static constexpr int kChunkSize = 1024;
  static constexpr std::size_t kPoolBlock = 32768;
  // Colours of the kinds r, g, b, y, in that order.
  static constexpr std::array<std::uint32_t, 4> kKindColours{0x0000FF, 0xFF0000, 0x00FF00, 0x00FFFF};

  BookmarkStore();
  BookmarkStore(const BookmarkStore&) = delete;
  BookmarkStore& operator=(const BookmarkStore&) = delete;

  static std::int32_t KindOf(std::uint32_t colour);
  static std::uint32_t ColourOf(std::int32_t kind);
  // The colour a bookmark is painted in (0x00BBGGRR): the hue its kind is
  // named after. The stored colours of g and b are the other way round
  // (0xFF0000 reads blue, 0x00FF00 green); saved files and scripts keep
  // those values, so only the painting maps them.
  static std::uint32_t ShownColour(std::uint32_t stored);

  // Adds a bookmark, or replaces the note and colour of the one at address.
  void SetBookmark(Address address, const char16_t* note, std::int32_t kind);
  bool RemoveBookmark(Address address);
  // The toggle command: adds a kind-0 bookmark with an empty note where there
  // is none (true), else removes the one there (false).
  bool ToggleBookmark(Address address);
  // Erases every bookmark in [start, end); returns how many.
  std::int32_t RemoveBookmarks(Address start, Address end);
  // Removes every bookmark.
  void Clear();
  // The colour of the bookmark at address, else of the first bookmark above
  // it when that lies below address + length; -1 when there is none.
  std::int64_t BookmarkColour(Address address, std::int64_t length) const;

  // The address of the nearest bookmark below (BookmarkBefore) or above
  // (BookmarkAfter) address, never one at address; -1 when there is none.
  // The listing's previous and next bookmark commands step with them.
  Address BookmarkBefore(Address address) const;
  Address BookmarkAfter(Address address) const;

  std::int32_t Count() const;
  // Bookmark i (a copy); a record with address -1 outside the table.
  BOOKMARK_DATA At(std::int32_t i) const;
  // Index of the bookmark at address, or -1.
  std::int32_t IndexOf(Address address) const;

  ReentrantLock& Lock() const { return lock_; }
  // The listener of this store's changes (markup_journal.h); a change is
  // reported with the colour (KindOf gives the kind back).
  JournalHook& Journal() { return journal_; }

 private:
  mutable ReentrantLock lock_;
  TStringMemory<char16_t> pool_{kPoolBlock};
  TChunkSortKey<BOOKMARK_DATA, Address> table_{kChunkSize};
  JournalHook journal_;
};

}  // namespace kv
