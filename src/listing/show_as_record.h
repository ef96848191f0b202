// The record change of the data display pane (message 0x5E14).
//
// Applying a row of the pane gives its region the form the row shows: the
// pane finds the region record that holds the row's address and, when that
// record still has the kind of the row's line word, sends the file window
// the message with the record's address and the row's line word (lParam
// points at a DIZA_POS holding both; the message is sent, never posted, so
// the pointer outlives its handling). The window replaces the record's
// attributes under the markup lock and moves the listing page's top position
// to the new form when it stands at that record.
//
// The window checks again, under the lock, that a record of the same kind
// stands at the address, since the markup may have changed between the
// pane's look and the window's handling; an end mark is never replaced.
#pragma once

#include "document/diza_pos.h"
#include "document/message_sink.h"
#include "listing/show_as_rows.h"

namespace kv {

class DizaTable;
class FileDocument;

// The pane's side: the change that applies row (the record's address and the
// row's line word); false when no region holds the row's address or its
// record's kind differs from the row's.
bool ShowAsChangeOf(const DizaTable& table, const SHOWAS_DATA& row, DIZA_POS* change);

// The message that carries change to the file window.
Message ShowAsMessage(const DIZA_POS* change);

// Finds the change of row under the document's markup lock and sends its
// message to the document's window; false when there is nothing to apply.
bool SendShowAsChange(FileDocument& document, const SHOWAS_DATA& row);

// The window's side, on the message: under the markup lock, the record at
// change.address takes change.line as its attributes. False (nothing
// changed) when no record of the same kind stands there.
bool ApplyShowAsChange(FileDocument& document, const DIZA_POS& change);

// A listing position standing on the changed record's body line takes the
// new attributes (the page's top position); true when it changed.
bool FollowShowAsChange(DIZA_POS& position, const DIZA_POS& change);

}  // namespace kv
