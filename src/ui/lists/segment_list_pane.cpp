/*
 * Shows the document's segments with one row per segment index, read directly from the document
 * under the markup lock. The address column shows the document's text form of each segment's
 * start. Offset, file size and size are shown as raw hex numbers, and the name column stretches. A
 * double-click on the address reads the start under the lock and navigates after the lock is
 * released.
 */
#include "ui/lists/segment_list_pane.h"

#include "document/file_document.h"
#include "document/messages.h"
#include "platform/lock.h"
#include "ui/lists/list_columns.h"
#include "ui/qt_text.h"

namespace kv::ui {

SegmentListPane::SegmentListPane(QWidget* parent)
    : BMultiList(parent),
      address_(HexColumn(kAddress)),
      offset_(HexColumn(kOffset)),
      fileSize_(HexColumn(kFileSize)),
      size_(HexColumn(kSize)),
      name_(TextColumn(kName, 128, BZone::kStretch)) {
  setObjectName("segmentList");
  AddColumn("address", address_);
  AddColumn("offset", offset_);
  AddColumn("fsize", fileSize_);
  AddColumn("vsize", size_);
  AddColumn("name", name_);
  Relayout();
}

const KSegment* SegmentListPane::RowAt(std::int32_t row) const {
  return document_ != nullptr ? document_->SegmentAt(row) : nullptr;
}

std::int32_t SegmentListPane::RowCount() const { return document_ != nullptr ? document_->SegmentCount() : 0; }

ReentrantLock* SegmentListPane::Lock() const { return document_ != nullptr ? &document_->MarkupLock() : nullptr; }

bool SegmentListPane::RefillsOn(std::uint32_t id) const { return id == kMsgSegments || id == kMsgParseRun; }

bool SegmentListPane::FillListRow(std::int32_t row) {
  const KSegment* segment = RowAt(row);
  if (segment == nullptr) return false;
  // The address is the document's text form of the start, unlike the other three columns, which
  // hold plain values.
  address_->SetHexText(ToQString(document_->TextOf(segment->Start()).Text()));
  offset_->SetValue(static_cast<std::uint64_t>(segment->Offset()));
  fileSize_->SetValue(static_cast<std::uint64_t>(segment->FileSize()));
  size_->SetValue(static_cast<std::uint64_t>(segment->Size()));
  name_->SetText(ToQString(segment->Name()));
  return true;
}

void SegmentListPane::OnRowDoubleClick(std::uint32_t column, std::int32_t row, int) {
  if (column != kAddress) return;
  Address start = kNoAddress;
  {
    // Only the start address leaves the guarded block; the segment pointer is not used once the
    // lock is released.
    LockGuard guard(*Lock());
    if (const KSegment* segment = RowAt(row)) start = segment->Start();
  }
  // The listing takes focus only when navigation succeeded.
  if (start != kNoAddress && document_->GoToAddress(start)) emit listingFocusWanted();
}

}  // namespace kv::ui
