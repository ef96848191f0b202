// ListingCommandStates: the rules of the class comment, one Set per command.
#include "session/command_states.h"

#include "config/command_ids.h"
#include "document/file_document.h"
#include "listing/diza.h"
#include "listing/diza_line_set.h"
#include "listing/walk_page.h"
#include "platform/lock.h"
#include "scans/find_state.h"

namespace kv {
namespace {

// The first and last byte of a selection lie in the same innermost collapse
// and no collapse starts at the first byte: a collapse over the selection
// would nest cleanly and would not replace one.
bool SelectionTakesACollapse(FileDocument& document, Address first, Address last) {
  // The markup lock guards the collapse table for both lookups.
  LockGuard markup(document.MarkupLock());
  const CollapseTable& collapses = document.Collapses();
  if (collapses.HasCollapseAt(first)) return false;
  const _COLLAPSE* outer = collapses.Innermost(first);
  const _COLLAPSE* inner = collapses.Innermost(last);
  // If either end lies in no collapse, both must lie in none.
  if (outer == nullptr || inner == nullptr) return outer == inner;
  // Innermost collapses are compared by start address, so both ends must have the same innermost
  // collapse.
  return outer->start == inner->start;
}

bool CollapseStartsAt(FileDocument& document, Address address) {
  LockGuard markup(document.MarkupLock());
  return document.Collapses().HasCollapseAt(address);
}

}  // namespace

bool ListingCursor::OnBytesLine() const {
  return !line.IsEmpty() && IsDizaBodyGroup(DizaLineGroup(line.line));
}

ListingCursor CursorOfPage(FileDocument& document, const WalkPage& page, Address clickAddress,
                           const PageSelection* selection, std::int64_t rowBytes) {
  ListingCursor cursor;
  // ByteRange must succeed before the state is copied; otherwise the selection stays kNone.
  if (selection != nullptr &&
      selection->ByteRange(document, &cursor.selectionStart, &cursor.selectionLength)) {
    cursor.selection = selection->State();
  }
  cursor.line = page.Row(page.Cursor());
  if (cursor.line.IsEmpty()) return cursor;
  cursor.address = cursor.line.address;
  // A click before the row's start, or no click, leaves the row's own address.
  if (clickAddress == kNoAddress || clickAddress < cursor.line.address) return cursor;
  std::int64_t length = rowBytes;
  // A negative rowBytes means the caller has no count. The region table supplies one, and with no
  // table the length 0 keeps the click from ever being taken.
  if (length < 0) {
    LockGuard markup(document.MarkupLock());
    DizaTable* table = DizaTable::Of(document);
    length = table != nullptr ? table->LineLength(cursor.line.address) : 0;
  }
  // Row at 0x1000 with 4 bytes: a click at 0x1003 becomes the address, and a click at 0x1004
  // leaves 0x1000.
  if (clickAddress - cursor.line.address < length) cursor.address = clickAddress;
  return cursor;
}

ListingCommandStates::ListingCommandStates() {
  constexpr std::array<std::uint32_t, kCount> ids = {
      kCmdBookmarkPrev, kCmdBookmarkNext, kCmdFindPrev,  kCmdFindNext, kCmdCode,    kCmdByte,
      kCmdWord,         kCmdDword,        kCmdQword,     kCmdDump,     kCmdByteline, kCmdAsciiz,
      kCmdUnicode,      kCmdShowDumpBytes, kCmdShowOnlineComments, kCmdCollapse};
  // Every command starts enabled and not pushed. Compute then overwrites each entry.
  for (std::size_t i = 0; i < kCount; ++i) states_[i] = State{ids[i], true, false};
}

// An id outside the table is ignored, leaving it at the defaults IsEnabled and IsPushed report.
void ListingCommandStates::Set(std::uint32_t id, bool enabled, bool pushed) {
  for (State& state : states_) {
    if (state.id == id) {
      state.enabled = enabled;
      state.pushed = pushed;
      return;
    }
  }
}

const ListingCommandStates::State* ListingCommandStates::Find(std::uint32_t id) const {
  for (const State& state : states_) {
    if (state.id == id) return &state;
  }
  return nullptr;
}

bool ListingCommandStates::IsEnabled(std::uint32_t id) const {
  const State* state = Find(id);
  return state == nullptr || state->enabled;
}

bool ListingCommandStates::IsPushed(std::uint32_t id) const {
  const State* state = Find(id);
  return state != nullptr && state->pushed;
}

ListingCommandStates ListingCommandStates::Compute(FileDocument& document, const ListingCursor& cursor) {
  ListingCommandStates states;
  const Address at = cursor.address;
  const bool hasCursor = at != kNoAddress;

  const BookmarkStore& bookmarks = document.Bookmarks();
  states.Set(kCmdBookmarkPrev, hasCursor && bookmarks.BookmarkBefore(at) != kNoAddress);
  states.Set(kCmdBookmarkNext, hasCursor && bookmarks.BookmarkAfter(at) != kNoAddress);

  bool resultBefore = false;
  bool resultAfter = false;
  FindState* finds = FindState::Of(document);
  // Only slots 0 and 1 name a find pane; -1 or any other value disables both find commands.
  if (hasCursor && finds != nullptr && (cursor.activeFindSlot == 0 || cursor.activeFindSlot == 1)) {
    const FindResult& list = finds->Result(cursor.activeFindSlot);
    resultBefore = !list.ResultBefore(at).IsEmpty();
    resultAfter = !list.ResultAfter(at).IsEmpty();
  }
  states.Set(kCmdFindPrev, resultBefore);
  states.Set(kCmdFindNext, resultAfter);

  // A fixed selection counts only when it names at least one byte.
  const bool fixedSelection = cursor.selection == SelectionState::kFixed && cursor.SelectionValid();
  states.Set(kCmdCode, (fixedSelection || cursor.OnBytesLine()) && document.Decoder() != nullptr);

  // With a selection, an invalid range disables these commands even when the cursor is on a bytes
  // line.
  const bool makeData = cursor.HasSelection() ? cursor.SelectionValid() : cursor.OnBytesLine();
  for (std::uint32_t id : {kCmdByte, kCmdWord, kCmdDword, kCmdQword, kCmdDump, kCmdAsciiz, kCmdUnicode}) {
    states.Set(id, makeData);
  }
  // A selection of 2 bytes disables Byteline; 3 through 65535 enable it.
  states.Set(kCmdByteline, cursor.SelectionValid() && cursor.selectionLength >= kBytelineMinBytes &&
                               cursor.selectionLength <= kBytelineMaxBytes);

  bool collapse = false;
  if (cursor.HasSelection()) {
    // The last byte is start + length - 1. Start 0x100 with length 4 checks 0x100 and 0x103.
    collapse = cursor.SelectionValid() &&
               SelectionTakesACollapse(document, cursor.selectionStart,
                                       cursor.selectionStart + (cursor.selectionLength - 1));
  } else if (hasCursor) {
    collapse = CollapseStartsAt(document, at);
  }
  states.Set(kCmdCollapse, collapse);

  const Options& options = document.GetOptions();
  // Both toggles are always enabled. Only their pushed state varies.
  states.Set(kCmdShowDumpBytes, true, options.File.FileShowDumpBytes.Value());
  states.Set(kCmdShowOnlineComments, true, cursor.onlinePaneShown);
  return states;
}

}  // namespace kv
