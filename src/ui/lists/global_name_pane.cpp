/*
 * Lists the document's global names through the filtered-list base: records are indexes into the
 * name store, read in address or text order depending on order_. Rows map to records through
 * RecordOfRow, and RebuildRows gives the filter the store in that same order. A caption click
 * switches the order and reorders. A double-click on the address copies the address under the name
 * lock and navigates after the lock is released.
 */
#include "ui/lists/global_name_pane.h"

#include "document/file_document.h"
#include "document/messages.h"
#include "platform/lock.h"
#include "ui/lists/list_columns.h"
#include "ui/qt_text.h"

namespace kv::ui {

GlobalNamePane::GlobalNamePane(QWidget* parent)
    : BMultiFilterList(parent),
      address_(HexColumn(kAddress, kSortable)),
      mark_(TextColumn(kMark, 1, BZone::kNoResize | BZone::kNoClipMarks)),
      name_(TextColumn(kName, 256, BZone::kStretch | kSortable)) {
  setObjectName("names");
  AddColumn("address", address_);
  AddColumn("", mark_);
  AddColumn("name", name_);
  SetSortColumn(kAddress);
  Relayout();
}

ReentrantLock* GlobalNamePane::Lock() const { return document_ != nullptr ? &document_->Names().Lock() : nullptr; }

bool GlobalNamePane::RefillsOn(std::uint32_t id) const {
  return id == kMsgParseRun || id == kMsgReferScan || id == kMsgNamesAdded;
}

std::int32_t GlobalNamePane::RecordCount() const { return document_ != nullptr ? document_->Names().Count() : 0; }

NAME_DATA GlobalNamePane::Record(std::int32_t record) const {
  // A negative record, for instance a row that maps to no record, yields an empty name with
  // kNoAddress, which FillListRow rejects.
  if (document_ == nullptr || record < 0) return {kNoAddress, nullptr};
  const GlobalName& names = document_->Names();
  return order_ == NameOrder::kAddress ? names.ByAddressAt(record) : names.ByTextAt(record);
}

std::int64_t GlobalNamePane::RecordKey(std::int32_t record) const { return Record(record).address; }

NAME_DATA GlobalNamePane::RowAt(std::int32_t row) const { return Record(RecordOfRow(row)); }

void GlobalNamePane::RebuildRows(ListRows& rows) { RebuildNameRows(rows, document_->Names(), order_); }

void GlobalNamePane::SortBy(std::uint32_t column) {
  // Every column except kName sorts by address, the mark column included; an unchanged order skips
  // the reorder.
  const NameOrder order = column == kName ? NameOrder::kText : NameOrder::kAddress;
  if (order == order_) return;
  order_ = order;
  Reorder();
}

bool GlobalNamePane::AcceptsChar(char16_t c) const {
  // Digits and the characters of names, the first character's rule aside.
  const char16_t text[] = {u'a', c, 0};
  return c != 0 && BName::IsValidName(text);
}

bool GlobalNamePane::FillListRow(std::int32_t row) {
  const NAME_DATA name = RowAt(row);
  // A row without an address or without text is left unfilled.
  if (name.address == kNoAddress || name.text == nullptr) return false;
  address_->SetHexText(ToQString(document_->TextOf(name.address).Text()));
  mark_->SetText(QString(QChar(NameKindMark(name.text))));
  name_->SetText(QString(reinterpret_cast<const QChar*>(name.text)));
  return true;
}

void GlobalNamePane::OnRowDoubleClick(std::uint32_t column, std::int32_t row, int) {
  if (column != kAddress) return;
  Address address = kNoAddress;
  {
    // Only the address is read under the lock; GoToAddress runs after the guard has ended.
    LockGuard guard(*Lock());
    address = RowAt(row).address;
  }
  if (address != kNoAddress && document_->GoToAddress(address)) emit listingFocusWanted();
}

}  // namespace kv::ui
