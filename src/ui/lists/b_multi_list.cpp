/*
 * Implements the list row window and its pager. ListPager keeps the visible range and the current
 * row, and BMultiList keeps them in step with RowCount. FillRow fills the shared line for each
 * visible row while paintEvent holds the collection's lock. The strip above the rows holds any
 * added widgets and, last, the ListHeader, which draws captions aligned to the line's zones and
 * sends clicks back through HeaderClicked.
 */
#include "ui/lists/b_multi_list.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "config/options.h"
#include "document/file_document.h"
#include "document/messages.h"
#include "platform/lock.h"
#include "ui/listing/zone_paint.h"
#include "ui/qt_text.h"
#include "ui/theme_paint.h"

namespace kv::ui {

void ListPager::SetCount(std::int32_t rows) {
  // The range always starts at 0. Set re-applies the old position so the view is checked against
  // the new range.
  state_.rangeStart = 0;
  state_.rangeEnd = std::max(0, rows);
  Set(state_.position);
  // The current row is pulled into the new range: with current 40 and 10 rows it becomes 9; with
  // no rows it is -1.
  if (rows <= 0) current_ = -1;
  else current_ = std::clamp(current_, 0, rows - 1);
}

void ListPager::SetCurrent(std::int32_t row) {
  const std::int32_t count = Count();
  if (count <= 0) {
    current_ = -1;
    return;
  }
  // A row above the view becomes the top row. A row below the view becomes the last visible one:
  // with page 20, top 10 and row 45, the top becomes 26.
  current_ = std::clamp(row, 0, count - 1);
  if (current_ < TopRow()) Set(current_);
  else if (current_ >= TopRow() + state_.page) Set(std::int64_t{current_} - state_.page + 1);
}

// Defaults are applied before any document so the font, colours and row height exist when
// subclasses add columns.
BMultiList::BMultiList(QWidget* parent) : BMultiZone(parent), top_(new QWidget), topLayout_(new QVBoxLayout(top_)) {
  topLayout_->setContentsMargins(0, 0, 0, 0);
  topLayout_->setSpacing(0);
  header_ = new ListHeader(*this);
  topLayout_->addWidget(header_);
  // The strip starts as tall as the header alone.
  SetPager(&pager_);
  const Options defaults;
  ApplyOptions(defaults);
  top_->setFixedHeight(header_->sizeHint().height());
  SetStrip(top_);
}

BMultiList::~BMultiList() = default;

void BMultiList::AddColumn(const QString& caption, std::shared_ptr<BZone> zone) {
  columns_.push_back({zone->Id(), caption});
  // Every column gets at least a 3-pixel margin and the list's text colour and font. A separator
  // follows each zone.
  zone->SetMargin(std::max(zone->Margin(), 3));
  zone->SetTextColor(text_);
  zone->SetFont(&font_);
  line_.Add(std::move(zone));
  line_.AddSeparator(ThemeColor(kSlotSeparator));
}

void BMultiList::AddTopWidget(QWidget* widget) {
  // Inserting before the last item keeps the header at the bottom of the strip, below every added
  // widget.
  topLayout_->insertWidget(topLayout_->count() - 1, widget);
  int height = 0;
  // Each widget counts as the larger of its hint and its minimum height.
  for (int i = 0; i < topLayout_->count(); ++i) {
    if (QWidget* w = topLayout_->itemAt(i)->widget()) height += std::max(w->sizeHint().height(), w->minimumHeight());
  }
  top_->setFixedHeight(height);
  Relayout();
}

QString BMultiList::Caption(std::uint32_t id) const {
  for (const Column& column : columns_) {
    if (column.id == id) return column.caption;
  }
  return {};
}

std::uint32_t BMultiList::ColumnAt(int x) const {
  // Hidden zones report 0, as if no column were there.
  const BZone* zone = line_.ZoneAt(LineX(x));
  return zone->Hidden() ? 0 : zone->Id();
}

void BMultiList::HeaderClicked(std::uint32_t column) {
  const BZone* zone = line_.ZoneById(column);
  // Only a visible, sortable column sorts. After sorting, the view and current row go back to the
  // first row, and the header repaints to show the pressed caption.
  if (zone->Hidden() || (zone->Flags() & kSortable) == 0) return;
  sortColumn_ = column;
  SortBy(column);
  pager_.ScrollTo(0);
  pager_.SetCurrent(0);
  header_->update();
  AfterMove();
}

void BMultiList::ApplyOptions(const Options& options) {
  // Zones lay text out in character cells: the face is taken when it is
  // fixed-pitch, else the machine's monospace face at the option's size.
  const PFont& font = options.Fonts.ListFont;
  font_.SetFont(FixedFont(ToQString(font.Face()), font.Size(), font.Italic(), font.Bold()));
  const OptionsUIColors& c = options.UIColors;
  background_ = ToQColor(c.ListBk.Color());
  text_ = ToQColor(c.ListTxt.Color());
  infocus_ = ToQColor(c.ListInfocus.Color());
  outfocus_ = ToQColor(c.ListOutfocus.Color());
  for (const auto& zone : line_.Zones()) {
    // Zones with id 0 are skipped. Zones flagged kOwnColor keep their own colour but still take
    // the font.
    if (zone->Id() == 0) continue;
    if ((zone->Flags() & BZone::kOwnColor) == 0) zone->SetTextColor(text_);
    zone->SetFont(&font_);
  }
  ApplyListStyle();
  header_->setFont(font_.Font());
  // The header font may have changed, so the strip height is summed again.
  if (top_ != nullptr) {
    int height = 0;
    for (int i = 0; i < topLayout_->count(); ++i) {
      if (QWidget* w = topLayout_->itemAt(i)->widget()) height += std::max(w->sizeHint().height(), w->minimumHeight());
    }
    top_->setFixedHeight(height);
  }
  SetRowHeight(font_.Height() + 3);
}

void BMultiList::AttachDocument(FileDocument* document) {
  // Attaching the same document does nothing. Detaching (null) still refills, so the list empties.
  if (document == document_) return;
  document_ = document;
  if (document != nullptr) ApplyOptions(document->GetOptions());
  Refill();
}

void BMultiList::OnMessage(const Message& message) {
  if (message.id == kMsgDocumentAttach) {
    // wParam 1 carries the document pointer; any other value detaches.
    AttachDocument(message.wParam == 1 ? ParamPointer<FileDocument>(message.lParam) : nullptr);
  } else if (message.id == kMsgOptions) {
    // Options are taken only when wParam is 1 and a pointer is given. Relayout follows because
    // cell widths depend on the font.
    if (message.wParam == 1 && message.lParam != 0) {
      ApplyOptions(*ParamPointer<Options>(message.lParam));
      Relayout();
    }
  } else if (document_ != nullptr && RefillsOn(message.id)) {
    Refill();
  }
}

void BMultiList::Refill() { UpdateRows(); }

void BMultiList::UpdateRows() {
  pager_.SetCount(RowCount());
  // After an empty list gains rows, the first row becomes current.
  if (pager_.Current() < 0 && pager_.Count() > 0) pager_.SetCurrent(0);
  AfterMove();
}

BZoneLine* BMultiList::FillRow(int row) {
  // row is counted from the top of the view. Past the last row, or when the pane cannot fill the
  // row, no line is drawn.
  const std::int64_t index = pager_.TopRow() + std::int64_t{row};
  if (index >= pager_.Count()) return nullptr;
  return FillListRow(static_cast<std::int32_t>(index)) ? &line_ : nullptr;
}

QColor BMultiList::RowBackground(int row) const {
  if (pager_.IsCursorRow(row)) return hasFocus() ? infocus_ : outfocus_;
  return background_;
}

void BMultiList::PressRow(int row, Qt::KeyboardModifiers) {
  const std::int64_t index = pager_.TopRow() + std::int64_t{row};
  // A click below the last row leaves the current row unchanged.
  if (index < pager_.Count()) pager_.SetCurrent(static_cast<std::int32_t>(index));
}

void BMultiList::paintEvent(QPaintEvent* event) {
  // Every row read holds the collection's lock; one hold for the page.
  ReentrantLock* lock = document_ != nullptr ? Lock() : nullptr;
  // Without a document or lock, the rows are painted unlocked.
  if (lock == nullptr) return BMultiZone::paintEvent(event);
  LockGuard guard(*lock);
  BMultiZone::paintEvent(event);
}

void BMultiList::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const int row = RowAt(p.y());
  if (row < 0 || !RowsRect().contains(p) || document_ == nullptr) return;
  const std::int64_t index = pager_.TopRow() + std::int64_t{row};
  if (index >= pager_.Count()) return;
  // The row becomes current before the handler runs, so the handler sees it. The handler gets the
  // column id and the x inside the line.
  pager_.SetCurrent(static_cast<std::int32_t>(index));
  OnRowDoubleClick(ColumnAt(p.x()), static_cast<std::int32_t>(index), LineX(p.x()));
  AfterMove();
}

ListHeader::ListHeader(BMultiList& list) : QWidget(&list), list_(list) {}

QSize ListHeader::sizeHint() const { return QSize(100, fontMetrics().height() + 6); }

void ListHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor face = ThemeColor(kSlotScrollButtonFace);
  const QColor frame = ThemeColor(kSlotButtonFrame);
  painter.fillRect(rect(), face);
  painter.setFont(font());
  // Cells are moved by the list's horizontal scroll so each caption stays over its zone. The extra
  // pixel covers the separator.
  const int offset = list_.HorizontalOffset();
  for (const auto& zone : list_.Line().Zones()) {
    if (zone->Id() == 0 || zone->Hidden()) continue;
    const QRect cell(zone->Left() - offset, 0, zone->Width() + 1, height());
    const bool pressed = zone->Id() == list_.SortColumn() && (zone->Flags() & BMultiList::kSortable) != 0;
    if (pressed) {
      // Sunken: the face a shade darker, the shadow along the top and left.
      painter.fillRect(cell.adjusted(0, 0, 0, -1), face.darker(112));
      painter.setPen(face.darker(160));
      painter.drawLine(cell.left(), cell.top(), cell.right(), cell.top());
      painter.drawLine(cell.left(), cell.top(), cell.left(), cell.bottom());
    }
    painter.setPen(frame);
    painter.drawLine(cell.topRight(), cell.bottomRight());
    painter.setPen(palette().color(QPalette::ButtonText));
    // A pressed caption's text is shifted one pixel right and down.
    painter.drawText(cell.adjusted(4 + (pressed ? 1 : 0), pressed ? 1 : 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     list_.Caption(zone->Id()));
  }
  painter.setPen(frame);
  painter.drawLine(0, height() - 1, width(), height() - 1);
}

void ListHeader::mousePressEvent(QMouseEvent* event) {
  // Only the left button sorts.
  if (event->button() != Qt::LeftButton) return;
  list_.HeaderClicked(list_.ColumnAt(static_cast<int>(event->position().x())));
}

}  // namespace kv::ui
