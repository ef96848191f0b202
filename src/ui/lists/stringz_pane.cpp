/*
 * Shows the found strings of the document's string scan in a filtered list: records are the scan's
 * indexes, and RebuildRows gives the filter each string's text, cut to kTextChars. Rows map back
 * to records through RecordOfRow. Each filled row also counts the references that fall into the
 * string's byte range. Shift+Delete removes the current string through the scan. The pane then
 * refills and keeps the cursor on the same row number.
 */
#include "ui/lists/stringz_pane.h"

#include <QKeyEvent>

#include "document/file_document.h"
#include "document/messages.h"
#include "platform/lock.h"
#include "scans/refer_scan.h"
#include "scans/scan_stringz_thread.h"
#include "session/found_string_text.h"
#include "ui/lists/list_columns.h"
#include "ui/qt_text.h"

namespace kv::ui {
namespace {

// Control characters have no glyph: shown as '.'.
QString Shown(const std::u16string& text) {
  QString shown = ToQString(text);
  for (QChar& c : shown) {
    // Every code below 32, such as a tab or a newline, is shown as '.', so each character still
    // fills one cell.
    if (c.unicode() < 32) c = u'.';
  }
  return shown;
}

}  // namespace

StringzPane::StringzPane(QWidget* parent)
    : BMultiFilterList(parent),
      address_(HexColumn(kAddress)),
      refs_(std::make_shared<ZoneNumberInt>(kRefs, 5, 0, nullptr)),
      text_(TextColumn(kText, kTextChars, BZone::kStretch)) {
  setObjectName("strings");
  AddColumn("address", address_);
  AddColumn("nrefs", refs_);
  AddColumn("", text_);
  Relayout();
}

ScanStringzThread* StringzPane::Strings() const {
  return document_ != nullptr ? ScanStringzThread::Of(*document_) : nullptr;
}

ReentrantLock* StringzPane::Lock() const { return document_ != nullptr ? &document_->StringsLock() : nullptr; }

bool StringzPane::RefillsOn(std::uint32_t id) const { return id == kMsgStringScan || id == kMsgParseRun; }

std::int32_t StringzPane::RecordCount() const {
  const ScanStringzThread* strings = Strings();
  return strings != nullptr ? strings->Count() : 0;
}

std::int64_t StringzPane::RecordKey(std::int32_t record) const {
  STRINGZ_DATA string{};
  const ScanStringzThread* strings = Strings();
  // A missing scan or a failed lookup gives the key -1.
  return strings != nullptr && strings->StringAt(record, &string) ? string.address : -1;
}

bool StringzPane::RowAt(std::int32_t row, STRINGZ_DATA* out) const {
  const ScanStringzThread* strings = Strings();
  return strings != nullptr && strings->StringAt(RecordOfRow(row), out);
}

void StringzPane::RebuildRows(ListRows& rows) {
  const ScanStringzThread* strings = Strings();
  if (strings == nullptr) {
    // Without a string scan the rows are rebuilt empty.
    rows.Rebuild(0, [](std::int32_t) { return std::u16string_view(); });
    return;
  }
  // Each returned view points into text, so it is valid only until the callback runs again and
  // overwrites it.
  std::u16string text;
  rows.Rebuild(strings->Count(), [&](std::int32_t i) {
    STRINGZ_DATA string{};
    text = strings->StringAt(i, &string) ? FoundStringText(*document_, string, kTextChars) : std::u16string();
    return std::u16string_view(text);
  });
}

bool StringzPane::FillListRow(std::int32_t row) {
  STRINGZ_DATA string{};
  if (!RowAt(row, &string)) return false;
  address_->SetHexText(ToQString(document_->TextOf(string.address).Text()));
  std::int32_t refs = 0;
  if (const ReferScan* scan = ReferScan::Of(*document_)) {
    // A type 2 string counts two bytes per character: 10 characters of type 2 span 20 bytes, while
    // any other type spans 10.
    const std::int64_t bytes = std::int64_t{string.Length()} * (string.Type() == 2 ? 2 : 1);
    LockGuard references(document_->ReferenceLock());
    refs = scan->CountTo(string.address, bytes);
  }
  refs_->SetValue(refs);
  text_->SetText(Shown(FoundStringText(*document_, string, kTextChars)));
  return true;
}

void StringzPane::OnRowDoubleClick(std::uint32_t column, std::int32_t row, int) {
  if (column != kAddress) return;
  STRINGZ_DATA string{};
  if (RowAt(row, &string) && document_->GoToAddress(string.address)) emit listingFocusWanted();
}

bool StringzPane::RemoveCurrent() {
  ScanStringzThread* strings = Strings();
  STRINGZ_DATA string{};
  if (strings == nullptr || !RowAt(Rows().Current(), &string)) return false;
  // The row number is kept rather than the string, because after Refill the removed string no
  // longer has a row.
  const std::int32_t row = Rows().Current();
  if (!strings->RemoveString(string.address)) return false;
  Refill();
  // The string that followed takes the removed one's row.
  Rows().SetCurrent(row);
  AfterMove();
  // The document window is repainted only if the document has one.
  if (DocumentWindow* window = document_->Window()) window->Repaint();
  return true;
}

void StringzPane::keyPressEvent(QKeyEvent* event) {
  // Shift+Delete is handled here; every other key, plain Delete included, goes to the filter list.
  if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ShiftModifier) != 0) {
    RemoveCurrent();
    return;
  }
  BMultiFilterList::keyPressEvent(event);
}

}  // namespace kv::ui
