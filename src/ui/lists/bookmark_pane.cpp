/*
 * Lists the document's bookmarks in three columns: a colour flag, the address, and the note. Each
 * row is read straight from the bookmark store under the store's own lock. A double-click on the
 * address moves the document there. A double-click on the note opens the edit_ callback and stores
 * what it returns.
 */
#include "ui/lists/bookmark_pane.h"

#include "document/file_document.h"
#include "document/messages.h"
#include "platform/lock.h"
#include "ui/lists/list_columns.h"
#include "ui/qt_text.h"

namespace kv::ui {

BookmarkPane::BookmarkPane(QWidget* parent)
    : BMultiList(parent),
      flag_(std::make_shared<ZoneBookmark>(kFlag)),
      address_(HexColumn(kAddress)),
      note_(TextColumn(kNote, 128, BZone::kStretch)) {
  setObjectName("bookmarks");
  // The note column stretches to fill the width; Relayout sizes the columns once all are added.
  AddColumn("", flag_);
  AddColumn("address", address_);
  AddColumn("note", note_);
  Relayout();
}

BOOKMARK_DATA BookmarkPane::RowAt(std::int32_t row) const {
  // Without a document, the row is a record at kNoAddress, which FillListRow treats as no row.
  return document_ != nullptr ? document_->Bookmarks().At(row) : BOOKMARK_DATA{kNoAddress, nullptr, 0};
}

std::int32_t BookmarkPane::RowCount() const { return document_ != nullptr ? document_->Bookmarks().Count() : 0; }

ReentrantLock* BookmarkPane::Lock() const { return document_ != nullptr ? &document_->Bookmarks().Lock() : nullptr; }

bool BookmarkPane::RefillsOn(std::uint32_t id) const { return id == kMsgParseRun || id == kMsgCurrentLine; }

bool BookmarkPane::FillListRow(std::int32_t row) {
  const BOOKMARK_DATA bookmark = RowAt(row);
  if (bookmark.address == kNoAddress) return false;
  flag_->SetColor(BookmarkStore::ShownColour(bookmark.colour));
  address_->SetHexText(ToQString(document_->TextOf(bookmark.address).Text()));
  // The note is a null-terminated UTF-16 string; a null note shows as empty.
  note_->SetText(bookmark.note != nullptr ? QString(reinterpret_cast<const QChar*>(bookmark.note)) : QString());
  return true;
}

void BookmarkPane::OnRowDoubleClick(std::uint32_t column, std::int32_t row, int) {
  // The record and a copy of its note are taken under the lock. The edit callback and the store
  // update run after the lock is released, so the note pointer is never used after unlocking.
  BOOKMARK_DATA bookmark;
  std::u16string note;
  {
    LockGuard guard(*Lock());
    bookmark = RowAt(row);
    if (bookmark.note != nullptr) note = bookmark.note;
  }
  if (bookmark.address == kNoAddress) return;
  if (column == kAddress) {
    if (document_->GoToAddress(bookmark.address)) emit listingFocusWanted();
    return;
  }
  // The flag column does nothing, nor does any column when no edit callback is set. A cancelled
  // edit changes nothing.
  if (column != kNote || !edit_) return;
  std::int32_t kind = BookmarkStore::KindOf(bookmark.colour);
  if (!edit_(bookmark.address, &note, &kind)) return;
  document_->Bookmarks().SetBookmark(bookmark.address, note.c_str(), kind);
  // The listing's flag column shows the new colour too.
  if (DocumentWindow* window = document_->Window()) {
    window->BookmarksChanged();
    window->Repaint();
  }
  // Refill rebuilds the rows from the updated store.
  Refill();
}

}  // namespace kv::ui
