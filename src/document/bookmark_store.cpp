/*
 * Keeps a document's bookmarks sorted by address, each with a note copied into the pool and a
 * stored colour, behind one reentrant lock that every method takes. Changes update the table first
 * and then report to the journal hook. Lookups use Find's result, an index on a hit or else the
 * complement of the insertion point, which the neighbour queries turn into the first entry above
 * an address. Kinds and stored colours convert through kKindColours, and ShownColour maps a stored
 * colour to the one that is painted.
 */
#include "document/bookmark_store.h"

namespace kv {

BookmarkStore::BookmarkStore() = default;

std::int32_t BookmarkStore::KindOf(std::uint32_t colour) {
  // Starts at 1, so the colour of kind 0 and any unknown colour both give kind 0.
  for (std::int32_t kind = 1; kind < static_cast<std::int32_t>(kKindColours.size()); ++kind) {
    if (kKindColours[static_cast<std::size_t>(kind)] == colour) return kind;
  }
  return 0;
}

std::uint32_t BookmarkStore::ColourOf(std::int32_t kind) {
  if (kind < 0 || kind >= static_cast<std::int32_t>(kKindColours.size())) kind = 0;
  return kKindColours[static_cast<std::size_t>(kind)];
}

std::uint32_t BookmarkStore::ShownColour(std::uint32_t stored) {
  // Red, green, blue, yellow, by kind.
  static constexpr std::array<std::uint32_t, 4> kShown{0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
  // Example: a stored 0xFF0000 is kind 1, which is painted 0x00FF00.
  return kShown[static_cast<std::size_t>(KindOf(stored))];
}

void BookmarkStore::SetBookmark(Address address, const char16_t* note, std::int32_t kind) {
  LockGuard guard(lock_);
  // The note is copied before the lookup, so both branches store the pool copy; a replaced note's
  // older copy stays in the pool.
  const char16_t* stored = pool_.Store(note);
  const std::uint32_t colour = ColourOf(kind);
  const int found = table_.Find(address);
  if (found >= 0) {
    table_.At(found).note = stored;
    table_.At(found).colour = colour;
  } else {
    table_.Add(BOOKMARK_DATA{address, stored, colour});
  }
  if (MarkupJournal* journal = journal_.Listener()) {
    journal->OnMarkupChange({MarkupKind::kBookmark, MarkupOp::kSet, address, kNoAddress, colour, stored, nullptr});
  }
}

bool BookmarkStore::RemoveBookmark(Address address) {
  LockGuard guard(lock_);
  const int found = table_.Find(address);
  if (found < 0) return false;
  table_.Erase(found, 1);
  journal_.Report({MarkupKind::kBookmark, MarkupOp::kRemove, address});
  return true;
}

bool BookmarkStore::ToggleBookmark(Address address) {
  LockGuard guard(lock_);
  // The lock is reentrant, so the nested calls take it again and the whole toggle happens under
  // one hold.
  if (RemoveBookmark(address)) return false;
  SetBookmark(address, u"", 0);
  return true;
}

std::int32_t BookmarkStore::RemoveBookmarks(Address start, Address end) {
  LockGuard guard(lock_);
  if (end <= start) return 0;
  int first = table_.Find(start);
  // Complementing a miss gives the first index whose address is at or above start.
  if (first < 0) first = ~first;
  int last = table_.Find(end);
  // A bookmark exactly at end keeps its own index and so is not erased. Example: with 10, 20, 30
  // and the range [15, 30), first is 1 and last is 2, so only 20 goes.
  if (last < 0) last = ~last;
  const std::int32_t removed = table_.Erase(first, last - first);
  if (removed > 0) journal_.Report({MarkupKind::kBookmark, MarkupOp::kRemoveRange, start, end});
  return removed;
}

void BookmarkStore::Clear() {
  LockGuard guard(lock_);
  table_.Reset();
  journal_.Report({MarkupKind::kBookmark, MarkupOp::kClear});
}

std::int64_t BookmarkStore::BookmarkColour(Address address, std::int64_t length) const {
  LockGuard guard(lock_);
  int found = table_.Find(address);
  if (found >= 0) return table_.At(found).colour;
  found = ~found;
  if (found < table_.Count() && length > 0) {
    const BOOKMARK_DATA& above = table_.At(found);
    // The entry at found lies above address, so the unsigned gap is positive. Example: address
    // 0x100, length 4, bookmark at 0x102 gives a gap of 2 < 4, so its colour is returned.
    const std::uint64_t gap = static_cast<std::uint64_t>(above.address) - static_cast<std::uint64_t>(address);
    if (gap < static_cast<std::uint64_t>(length)) return above.colour;
  }
  return -1;
}

Address BookmarkStore::BookmarkBefore(Address address) const {
  LockGuard guard(lock_);
  int found = table_.Find(address);
  if (found < 0) found = ~found;
  // The entry at found is at or above address, so found - 1 is the last one strictly below it.
  return found > 0 ? table_.At(found - 1).address : kNoAddress;
}

Address BookmarkStore::BookmarkAfter(Address address) const {
  LockGuard guard(lock_);
  int found = table_.Find(address);
  // A hit steps past itself; a miss's insertion point is already the first entry above.
  found = found >= 0 ? found + 1 : ~found;
  return found < table_.Count() ? table_.At(found).address : kNoAddress;
}

std::int32_t BookmarkStore::Count() const {
  LockGuard guard(lock_);
  return table_.Count();
}

BOOKMARK_DATA BookmarkStore::At(std::int32_t i) const {
  LockGuard guard(lock_);
  if (i < 0 || i >= table_.Count()) return BOOKMARK_DATA{kNoAddress, u"", 0};
  return table_.At(i);
}

std::int32_t BookmarkStore::IndexOf(Address address) const {
  LockGuard guard(lock_);
  const int found = table_.Find(address);
  return found >= 0 ? found : -1;
}

}  // namespace kv
