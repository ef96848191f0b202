// MarkupJournal: the listener that hears every change of a document's markup.
//
// Each store of the markup (regions, names, the two comment stores,
// bookmarks, collapses, found strings, the back history) reports a change it
// has made - never one it refused - as one MarkupChange, with everything a
// replay needs: calling the store's own operation with the same arguments on
// the same prior content gives the same result. A store holds a JournalHook;
// with no listener attached a change costs one atomic load and a branch.
//
// Threads: a change is reported on the thread that made it, while that
// thread still holds the store's lock (the markup lock, the name lock, the
// bookmark lock or the strings lock), so the listener sees changes in the
// order the store applied them. A listener therefore must not take a
// document lock itself and must be quick; one that writes somewhere slow
// should do so only for the thread it owns and merely note the others.
// The text pointers of a change are valid only during the call.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/types.h"

namespace kv {

enum class MarkupKind : std::uint8_t {
  kRegion,         // address, value = attributes
  kName,           // address, text, value = kind character
  kLineComment,    // address, text
  kOnlineComment,  // address, text
  kBookmark,       // address, text = note, value = colour
  kCollapse,       // address = start, end, value = flags
  kString,         // address, value = length and type word of the found-strings list
  kHistory,        // address, value = line word
};
inline constexpr int kMarkupKindCount = 8;

enum class MarkupOp : std::uint8_t {
  kSet,          // added or replaced (a collapse's flags included)
  kRemove,       // the one at address (a name: the one whose text is text)
  kRemoveRange,  // every one in [address, end) (collapses: every one that overlaps)
  kRename,       // names: text becomes newText
  kClear,        // every one
  kStep,         // history: a go-back moved the read index
};

struct MarkupChange {
  MarkupKind kind;
  MarkupOp op;
  Address address = kNoAddress;
  Address end = kNoAddress;
  std::uint32_t value = 0;
  const char16_t* text = nullptr;
  const char16_t* newText = nullptr;
};

class MarkupJournal {
 public:
  virtual ~MarkupJournal() = default;
  virtual void OnMarkupChange(const MarkupChange& change) = 0;
};

// The listener slot of one store.
class JournalHook {
 public:
  void Attach(MarkupJournal* journal) { journal_.store(journal, std::memory_order_release); }
  MarkupJournal* Listener() const { return journal_.load(std::memory_order_acquire); }
  void Report(const MarkupChange& change) const {
    if (MarkupJournal* journal = Listener()) journal->OnMarkupChange(change);
  }

 private:
  std::atomic<MarkupJournal*> journal_{nullptr};
};

}  // namespace kv
