// The listing commands that step between marks, show references and add or
// remove collapses, decided here so that the Qt listing and korvane-cli do
// the same.
//
// The steps (previous / next bookmark, previous / next find result) go to the
// nearest mark below or above the cursor address through the document's
// go-to (the listing records the position it leaves in the back history).
// References of the cursor line fill the references list with the sources of
// every reference into the line's bytes and log "Target refer address %s".
// Add/Remove collapse: with a selection, a collapse over it replaces the
// collapses that overlap it, closed (and the listing sent to its start) with
// Ctrl held; without one, the collapse at the cursor line is removed, or, when
// there is none, a collapse from the line to the end of its region is added
// when that region runs beyond the line (closed with Ctrl held). A collapse
// that holds the whole new range is kept: the new one nests inside it.
//
// Interface thread; the caller has checked that the command is enabled
// (ListingCommandStates). The collapse command holds the markup lock while it
// changes the table and repaints the window afterwards.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "session/command_states.h"

namespace kv {

class FileDocument;

// Go to the nearest bookmark below / above the cursor address; false when
// there is none.
bool GoToBookmarkBefore(FileDocument& document, const ListingCursor& cursor);
bool GoToBookmarkAfter(FileDocument& document, const ListingCursor& cursor);
// Go to the nearest result of the active find pane's list below / above the
// cursor address; false when there is none.
bool GoToResultBefore(FileDocument& document, const ListingCursor& cursor);
bool GoToResultAfter(FileDocument& document, const ListingCursor& cursor);

// The references into the cursor line's bytes; returns how many sources the
// references list shows (0 as well when the document has no references).
std::int32_t ShowLineReferences(FileDocument& document, const ListingCursor& cursor);

enum class CollapseChange { kNone, kAdded, kRemoved };
CollapseChange AddRemoveCollapse(FileDocument& document, const ListingCursor& cursor, bool ctrl);

}  // namespace kv
