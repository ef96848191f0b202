/*
 * Implements the result panes: BResultPane reads every row from whichever list List() returns, so
 * RefersPane and FindPane only choose the list and the messages that refill it. The strip's copy
 * command passes the document and the list to CopyResults, aimed at an injected target or at a
 * clipboard adapter. ActiveFindPanes keeps a guarded pointer to the FindPane that was shown last.
 * When that pane changes, it signals the tab images and the active slot.
 */
#include "ui/lists/result_pane.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

#include "config/command_ids.h"
#include "config/options.h"
#include "ui/theme_paint.h"
#include "document/file_document.h"
#include "document/messages.h"
#include "platform/lock.h"
#include "scans/find_state.h"
#include "scans/refer_scan.h"
#include "ui/lists/list_columns.h"
#include "ui/listing/b_button.h"
#include "ui/qt_text.h"

namespace kv::ui {

bool ClipboardTarget::PutText(std::u16string_view text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // A null clipboard makes the copy report that nothing was put.
  if (clipboard == nullptr) return false;
  clipboard->setText(ToQString(text));
  return true;
}

BResultPane::BResultPane(QWidget* parent)
    : BMultiList(parent), strip_(new BButtonParade), address_(HexColumn(kAddress)),
      result_(TextColumn(kResult, 256, BZone::kStretch)) {
  strip_->AddClick(kCmdCopyToClipboard, "Copy to clipboard");
  connect(strip_, &BButtonParade::command, this, [this](std::uint32_t id) {
    if (id == kCmdCopyToClipboard) CopyToClipboard();
  });
  AddTopWidget(strip_);
  AddColumn("address", address_);
  AddColumn("result", result_);
  // The marker colour comes from a default-constructed Options, so the match highlight uses the
  // default MarkerMk code colour.
  const Options defaults;
  result_->SetMarkerColor(ToQColor(defaults.CodeColors.MarkerMk.Color()));
  Relayout();
}

std::int32_t BResultPane::RowCount() const {
  const BResultDiza* list = List();
  return list != nullptr ? list->Count() : 0;
}

ReentrantLock* BResultPane::Lock() const {
  const BResultDiza* list = List();
  return list != nullptr ? &list->Lock() : nullptr;
}

bool BResultPane::RowAt(std::int32_t row, ResultLine* out) const {
  const BResultDiza* list = List();
  return list != nullptr && list->CopyLine(row, out);
}

bool BResultPane::FillListRow(std::int32_t row) {
  const BResultDiza* list = List();
  // At is indexed directly, so it is reached only with a row in 0..Count()-1.
  if (list == nullptr || row < 0 || row >= list->Count()) return false;
  const _RESULT_DIZA& line = list->At(row);
  const Address address = line.position.address;
  // A result without an address shows an empty address cell.
  address_->SetHexText(address == kNoAddress ? QString() : ToQString(document_->TextOf(address).Text()));
  result_->SetText(line.text != nullptr ? QString(reinterpret_cast<const QChar*>(line.text)) : QString());
  // Highlights the match inside the result text, starting at matchStart and running for
  // matchLength characters.
  result_->SetMarker(line.matchStart, line.matchLength);
  return true;
}

void BResultPane::OnRowDoubleClick(std::uint32_t column, std::int32_t row, int) {
  if (column != kAddress) return;
  ResultLine line;
  // The copied line supplies the position for GoTo; a missing row or a result without an address
  // does nothing.
  if (!RowAt(row, &line) || line.position.address == kNoAddress) return;
  document_->GoTo(line.position);
  emit listingFocusWanted();
}

bool BResultPane::CopyToClipboard() {
  const BResultDiza* list = List();
  if (list == nullptr) return false;
  ClipboardTarget clipboard;
  // The local adapter is built on every call but receives the text only when no target was set.
  return CopyResults(*document_, *list, target_ != nullptr ? *target_ : clipboard);
}

RefersPane::RefersPane(QWidget* parent) : BResultPane(parent) { setObjectName("refers"); }

BResultDiza* RefersPane::List() const {
  ReferScan* scan = document_ != nullptr ? ReferScan::Of(*document_) : nullptr;
  return scan != nullptr ? &scan->Result() : nullptr;
}

bool RefersPane::RefillsOn(std::uint32_t id) const { return id == kMsgReferScan || id == kMsgParseRun; }

FindPane::FindPane(int slot, ActiveFindPanes& panes, QWidget* parent)
    : BResultPane(parent), slot_(slot & 1), panes_(panes) {
  setObjectName(slot_ == 0 ? "find1" : "find2");
}

BResultDiza* FindPane::List() const {
  FindState* state = document_ != nullptr ? FindState::Of(*document_) : nullptr;
  return state != nullptr ? &state->Result(slot_) : nullptr;
}

bool FindPane::RefillsOn(std::uint32_t id) const { return id == kMsgFind || id == kMsgParseRun; }

bool FindPane::IsActive() const { return panes_.Active() == this; }

void FindPane::showEvent(QShowEvent* event) {
  // Showing a pane activates it, so switching between the Find1 and Find2 tabs moves the active
  // marker.
  BResultPane::showEvent(event);
  panes_.Activate(this);
}

QPixmap ActiveFindPanes::ActiveImage() {
  // The icon is drawn once, on the first call, and reused after that: a 9-pixel filled circle with
  // a darker outline inside a transparent 12-pixel square.
  static const QPixmap image = [] {
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0, 90, 0));
    painter.setBrush(QColor(40, 180, 60));
    painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    return pixmap;
  }();
  return image;
}

void ActiveFindPanes::Activate(FindPane* pane) {
  // Showing the pane that is already active emits nothing.
  if (pane == active_) return;
  // The old pane's tab loses its image through a null pixmap; being a QPointer, active_ reads null
  // once that pane has been destroyed, and then no signal is sent for it.
  if (active_ != nullptr) emit tabImageChanged(active_, QPixmap());
  active_ = pane;
  emit tabImageChanged(pane, ActiveImage());
  // pane is dereferenced here; its slot tells the listing which find results to follow.
  emit activeSlotChanged(pane->Slot());
}

}  // namespace kv::ui
