// ListingCommandStates: which buttons of the listing and the file window are
// enabled or pushed, as the document and the listing's cursor and selection
// decide it.
//
// The listing window recomputes the states whenever its message loop is idle
// and hands them to its button strips; every command handler of the listing
// asks IsEnabled first and does nothing for a disabled command, so a key or a
// zone click can never run what the button would refuse. The rules:
//  - previous / next bookmark: a bookmark lies below / above the cursor
//    address;
//  - previous / next find result: the active find pane's list has a result
//    below / above the cursor address (none without an active find pane);
//  - Code: a fixed selection or the cursor on a line that shows bytes, and
//    the document has a decoder;
//  - Byte, Word, Dword, Qword, Dump, Asciiz, Unicode: with a selection, the
//    selection is a byte range; without one, the cursor is on a line that
//    shows bytes;
//  - Byteline: a selection of 3 to 65535 bytes (a byte line of fewer bytes is
//    no different from a dump line);
//  - Add/Remove collapse: with a selection, its first and last byte lie in
//    the same innermost collapse (or in none) and no collapse starts at its
//    first byte; without one, a collapse starts at the cursor address;
//  - "Show dump bytes" and "Show online comments" are pushed while the
//    document's options show the dump zone and the on-line comment pane.
// Every other command is enabled and not pushed.
//
// Interface thread. Compute takes the markup lock (collapses), the bookmark
// lock and the active result list's lock, one after another.
#pragma once

#include <array>
#include <cstdint>

#include "document/diza_pos.h"
#include "foundation/types.h"
#include "listing/page_selection.h"

namespace kv {

class FileDocument;
class WalkPage;

// What the listing window knows when it refreshes its buttons.
struct ListingCursor {
  // The address commands use: the click address when it lies on the cursor
  // row, else the cursor row's address; -1 without a cursor.
  Address address = kNoAddress;
  // The cursor row's position (the empty position without a cursor).
  DIZA_POS line;
  SelectionState selection = SelectionState::kNone;
  // The selection's byte range: its lower end and its length in bytes.
  Address selectionStart = kNoAddress;
  std::int64_t selectionLength = 0;
  // The slot (0 or 1) of the active find pane, -1 when none is active.
  std::int32_t activeFindSlot = -1;
  // The on-line comment pane beside the listing is shown.
  bool onlinePaneShown = false;

  bool HasSelection() const { return selection != SelectionState::kNone; }
  // A selection that names at least one byte.
  bool SelectionValid() const { return HasSelection() && selectionStart >= 0 && selectionLength > 0; }
  // The cursor stands on a body line (line groups 6 to 14), the lines that
  // show bytes at their address.
  bool OnBytesLine() const;
};

// The cursor of page as the commands see it (the active find pane is the
// caller's to add): the cursor row's position, and as the address the click
// address when it lies in the bytes of the cursor row's line, else the row's
// address (-1 without a cursor row); the selection's state and byte range
// when one is given. rowBytes is the number of bytes the painted cursor row
// shows, when the caller has it: a line of no region record (a segment's
// default dump) has no length in the region table.
ListingCursor CursorOfPage(FileDocument& document, const WalkPage& page, Address clickAddress,
                           const PageSelection* selection = nullptr, std::int64_t rowBytes = -1);

class ListingCommandStates {
 public:
  // The commands whose state depends on the document or the cursor.
  static constexpr std::size_t kCount = 16;

  static ListingCommandStates Compute(FileDocument& document, const ListingCursor& cursor);

  // Commands outside the table are always enabled and never pushed.
  bool IsEnabled(std::uint32_t id) const;
  bool IsPushed(std::uint32_t id) const;

  struct State {
    std::uint32_t id;
    bool enabled;
    bool pushed;
  };
  const std::array<State, kCount>& States() const { return states_; }

 private:
  ListingCommandStates();
  void Set(std::uint32_t id, bool enabled, bool pushed = false);
  const State* Find(std::uint32_t id) const;

  std::array<State, kCount> states_;
};

// The byte count a byte-line selection must have.
inline constexpr std::int64_t kBytelineMinBytes = 3;
inline constexpr std::int64_t kBytelineMaxBytes = 65535;

}  // namespace kv
