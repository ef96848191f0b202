// The record change of the data display pane.
#include "listing/show_as_record.h"

#include "document/file_document.h"
#include "document/messages.h"
#include "listing/diza.h"

namespace kv {

// The region is looked up by the row's address, but the change carries the region's start address
// with the row's line word. An end mark or a kind that no longer matches the row's means the row
// no longer fits the markup.
bool ShowAsChangeOf(const DizaTable& table, const SHOWAS_DATA& row, DIZA_POS* change) {
  const Diza* region = table.RegionOf(row.position.address);
  if (region == nullptr || IsDizaEnd(region->attributes) ||
      DizaKind(region->attributes) != DizaKind(row.position.line)) {
    return false;
  }
  if (change != nullptr) *change = DIZA_POS{region->address, row.position.line};
  return true;
}

Message ShowAsMessage(const DIZA_POS* change) { return Message{kMsgShowAs, 0, PointerParam(change)}; }

// The lock is held only while the change is worked out. It is released before sending, since the
// window's ApplyShowAsChange takes the markup lock itself.
bool SendShowAsChange(FileDocument& document, const SHOWAS_DATA& row) {
  DIZA_POS change;
  {
    LockGuard markup(document.MarkupLock());
    const DizaTable* table = DizaTable::Of(document);
    if (table == nullptr || !ShowAsChangeOf(*table, row, &change)) return false;
  }
  DocumentWindow* window = document.Window();
  if (window == nullptr) return false;
  // The message carries the address of the local change.
  window->Send(ShowAsMessage(&change), Route::kWindow);
  return true;
}

bool ApplyShowAsChange(FileDocument& document, const DIZA_POS& change) {
  LockGuard markup(document.MarkupLock());
  DizaTable* table = DizaTable::Of(document);
  if (table == nullptr) return false;
  // Find looks for a record at exactly this address, unlike RegionOf. The change's address is a
  // region start, so a record that has since moved or gone gives nothing.
  const std::int32_t i = table->Find(change.address);
  if (i < 0) return false;
  const std::uint32_t old = table->At(i).attributes;
  if (IsDizaEnd(old) || IsDizaEnd(change.line) || DizaKind(old) != DizaKind(change.line)) return false;
  table->Put(change.address, change.line);
  return true;
}

// Returns false when the position already holds the new word, so true always means the line word
// really changed.
bool FollowShowAsChange(DIZA_POS& position, const DIZA_POS& change) {
  if (position.address != change.address || DizaKind(position.line) != DizaKind(change.line) ||
      position.line == change.line) {
    return false;
  }
  position.line = change.line;
  return true;
}

}  // namespace kv
