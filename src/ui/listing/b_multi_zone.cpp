/*
 * Implements a scrolled view of rows made of zones. The vertical position belongs to a pager set
 * from outside and the sideways position to hpager_. The rows area is the widget less the optional
 * strip on top and the scroll bars on the right and bottom. Relayout measures the lines, sets the
 * sideways range and the pager's row count, and then AfterMove syncs the thumb, calls the
 * subclass's Moved and repaints. Painting asks the subclass for each row's background and zones,
 * keeping the first frozenZones_ zones at the left edge. Input moves the pager between
 * BeforeNavigation and AfterNavigation, or passes rows and clicks to the subclass and the zone
 * under the pointer.
 */
#include "ui/listing/b_multi_zone.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "listing/page_moves.h"

namespace kv::ui {

BMultiZone::BMultiZone(QWidget* parent)
    : QWidget(parent), vbar_(new VScroller(this)), hbar_(new HScroller(this)), corner_(new BScrollCorner(this)) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  // Sideways scrolling moves kSideStep pixels per line.
  hpager_.State().lineStep = kSideStep;
  hbar_->SetPager(&hpager_);
  // A vertical scroll goes through AfterMove so the subclass sees it; a sideways scroll only
  // repaints.
  connect(vbar_, &BScroller::scrolled, this, &BMultiZone::AfterMove);
  connect(hbar_, &BScroller::scrolled, this, [this] { update(); hbar_->update(); });
}

void BMultiZone::SetPager(BScrollPager* pager) {
  pager_ = pager;
  vbar_->SetPager(pager);
}

void BMultiZone::SetRowHeight(int height) {
  // The height is at least 1 because RowAt, Relayout and PaintRows divide by it.
  rowHeight_ = std::max(1, height);
  Relayout();
}

void BMultiZone::SetStrip(QWidget* strip) {
  strip_ = strip;
  // The strip becomes a child, so PlaceChildren can lay it across the top.
  if (strip_ != nullptr) strip_->setParent(this);
  PlaceChildren();
}

QRect BMultiZone::RowsRect() const {
  // A 400x300 widget with a 20-pixel strip and a kThickness of 16 has rows at (0,20), 384 wide and
  // 264 high.
  const int top = strip_ != nullptr ? strip_->height() : 0;
  return QRect(0, top, std::max(0, width() - BScroller::kThickness),
               std::max(0, height() - top - BScroller::kThickness));
}

int BMultiZone::RowAt(int y) const {
  const int offset = y - RowsRect().top() - topMargin_;
  // Offsets above the first row give -1. So does a partly shown bottom row, since visibleRows_
  // counts only whole rows.
  if (offset < 0) return -1;
  const int row = offset / rowHeight_;
  return row < visibleRows_ ? row : -1;
}

QRect BMultiZone::RowRect(int row) const {
  const QRect rows = RowsRect();
  return QRect(rows.left(), rows.top() + topMargin_ + row * rowHeight_, rows.width(), rowHeight_);
}

void BMultiZone::PlaceChildren() {
  const QRect rows = RowsRect();
  if (strip_ != nullptr) strip_->setGeometry(0, 0, width(), strip_->height());
  vbar_->setGeometry(rows.right() + 1, rows.top(), BScroller::kThickness, rows.height());
  hbar_->setGeometry(0, rows.bottom() + 1, rows.width(), BScroller::kThickness);
  corner_->move(rows.right() + 1, rows.bottom() + 1);
}

void BMultiZone::Relayout() {
  PlaceChildren();
  const QRect rows = RowsRect();
  // Only whole rows count as visible, but at least one.
  visibleRows_ = std::max(1, rows.height() / rowHeight_);
  // Lines are laid out for the view's width. If they need more, layout runs again at that width,
  // which may change the zone widths. lineWidth_ is never less than the rows' width.
  lineWidth_ = std::max(rows.width(), LayoutLines(rows.width()));
  if (lineWidth_ > rows.width()) lineWidth_ = std::max(rows.width(), LayoutLines(lineWidth_));
  frozenWidth_ = 0;
  if (BZoneLine* first = FirstLine()) {
    const auto& zones = first->Zones();
    // The frozen width is the sum of the visible widths of the first line's first frozenZones_
    // zones.
    for (int i = 0; i < frozenZones_ && i < static_cast<int>(zones.size()); ++i) frozenWidth_ += zones[static_cast<std::size_t>(i)]->VisibleWidth();
  }
  ScrollState& side = hpager_.State();
  side.rangeStart = 0;
  // Only the part right of the frozen zones scrolls, and a page is the unfrozen view width in
  // steps. The position is clamped so the line's end stays in view: a 1000-pixel line in a
  // 600-pixel view scrolls to at most 400.
  side.rangeEnd = std::max(0, lineWidth_ - frozenWidth_);
  side.page = std::max(1, (rows.width() - frozenWidth_) / kSideStep);
  side.position = std::clamp<std::int64_t>(side.position, 0, std::max<std::int64_t>(0, lineWidth_ - rows.width()));
  hbar_->update();
  // The pager learns the row count before AfterMove syncs its thumb.
  if (pager_ != nullptr) pager_->SetRows(visibleRows_);
  AfterMove();
}

void BMultiZone::AfterMove() {
  if (pager_ != nullptr) pager_->SyncThumb();
  Moved();
  vbar_->update();
  update();
}

void BMultiZone::ZoneHighlight(const QString& word) {
  highlight_ = word;
  update();
}

void BMultiZone::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
}

void BMultiZone::paintEvent(QPaintEvent* event) {
  const QRect rows = RowsRect();
  // Only the dirty part inside the rows is painted here; the strip and the scroll bars paint
  // themselves.
  const QRect dirty = event->rect() & rows;
  if (dirty.isEmpty()) return;
  // Rows go straight into the window's backing store, which is already off
  // screen: a bitmap of the pane's own would add a copy of every pixel, and
  // fresh memory to fault in each time the pane grows.
  QPainter painter(this);
  const int offset = HorizontalOffset();
  const int frozen = std::min(frozenWidth_, rows.width());
  // Without a sideways offset or frozen zones, one pass draws the whole line shifted left by the
  // offset.
  if (offset == 0 || frozen == 0) {
    PaintRows(painter, dirty, rows.left() - offset, 0, lineWidth_);
    return;
  }
  // Scrolled sideways: the frozen zones stay at the left edge and the rest
  // of the line moves under them.
  const QRect frozenPart(rows.left(), rows.top(), frozen, rows.height());
  // The moving part is clipped to the right of the frozen width and drawn from line pixel frozen
  // on. The frozen part is drawn unshifted for line pixels 0 to frozen over the same rows.
  PaintRows(painter, dirty & rows.adjusted(frozen, 0, 0, 0), rows.left() - offset, frozen, lineWidth_);
  PaintRows(painter, dirty & frozenPart, rows.left(), 0, frozen);
}

void BMultiZone::PaintRows(QPainter& painter, const QRect& clip, int lineLeft, int from, int to) {
  if (clip.isEmpty()) return;
  const QRect rows = RowsRect();
  painter.setClipRect(clip);
  // With a row height of 16, no top margin and a clip from 40 to 70 below the rows' top, rows 2 to
  // 4 are painted.
  const int firstRow = std::max(0, (clip.top() - rows.top() - topMargin_) / rowHeight_);
  const int endRow = (clip.bottom() - rows.top() - topMargin_) / rowHeight_ + 1;
  // Rows that start below the rows area are never painted.
  for (int row = firstRow; row < endRow && row * rowHeight_ < rows.height(); ++row) {
    const int top = rows.top() + topMargin_ + row * rowHeight_;
    const QColor background = RowBackground(row);
    painter.fillRect(QRect(clip.left(), top, clip.width(), rowHeight_), background);
    // Rows beyond visibleRows_, such as the partial bottom row, get only their background.
    if (row >= visibleRows_) continue;
    BZoneLine* zones = FillRow(row);
    if (zones == nullptr) continue;
    // The highlight word is handed to each filled row on every paint.
    zones->SetHighlightText(highlight_);
    ZonePaint paint{painter, background};
    zones->Draw(paint, QRect(lineLeft, top, lineWidth_, rowHeight_), from, to);
  }
}

void BMultiZone::Navigate(bool shift, void (BScrollPager::*move)()) {
  if (pager_ == nullptr) return;
  // BeforeNavigation gets the Shift state before the pager moves, and AfterNavigation runs after
  // it, so the subclass can track the move.
  BeforeNavigation(shift);
  (pager_->*move)();
  AfterNavigation();
  AfterMove();
}

void BMultiZone::keyPressEvent(QKeyEvent* event) {
  const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
  ScrollState& side = hpager_.State();
  switch (event->key()) {
    case Qt::Key_PageUp: return Navigate(shift, &BScrollPager::PageUp);
    case Qt::Key_PageDown: return Navigate(shift, &BScrollPager::PageDown);
    case Qt::Key_Up: return Navigate(shift, &BScrollPager::LineUp);
    case Qt::Key_Down: return Navigate(shift, &BScrollPager::LineDown);
    case Qt::Key_Home:
      // Home without Ctrl goes to the left edge of the line; with Ctrl the pager goes to the top.
      if (ctrl) return Navigate(shift, &BScrollPager::Top);
      side.position = 0;
      break;
    case Qt::Key_End:
      if (ctrl) return Navigate(shift, &BScrollPager::Bottom);
      // End without Ctrl scrolls to where the line's end meets the view's right edge.
      side.position = std::max(0, lineWidth_ - RowsRect().width());
      break;
    case Qt::Key_Left:
      side.position = std::max<std::int64_t>(0, side.position - kSideStep);
      break;
    case Qt::Key_Right:
      side.position = std::min<std::int64_t>(std::max(0, lineWidth_ - RowsRect().width()), side.position + kSideStep);
      break;
    default:
      return QWidget::keyPressEvent(event);
  }
  // Only the sideways keys reach this point; vertical moves have returned through Navigate.
  hbar_->update();
  update();
}

void BMultiZone::keyReleaseEvent(QKeyEvent* event) {
  // A Shift release is reported to the subclass, and the event is still passed on.
  if (event->key() == Qt::Key_Shift) ShiftReleased();
  QWidget::keyReleaseEvent(event);
}

void BMultiZone::wheelEvent(QWheelEvent* event) {
  if (pager_ == nullptr) return;
  // Deltas add up across events until WheelLines yields at least one whole line, so fine-stepped
  // wheels still scroll.
  wheelRest_ += event->angleDelta().y();
  const std::int32_t lines = PageMoves::WheelLines(wheelRest_);
  if (lines == 0) return;
  // What those lines were worth leaves the rest for the next event.
  wheelRest_ += lines * PageMoves::kWheelNotch / PageMoves::kWheelLines;
  BeforeNavigation((event->modifiers() & Qt::ShiftModifier) != 0);
  pager_->Lines(lines);
  AfterNavigation();
  AfterMove();
  event->accept();
}

void BMultiZone::mousePressEvent(QMouseEvent* event) {
  // Any button press takes the focus, even one that starts nothing else.
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  const int row = RowAt(p.y());
  // A press outside the rows, or on the partial bottom row, does nothing more.
  if (row < 0 || !RowsRect().contains(p)) return;
  const int x = LineX(p.x());
  if (BZoneLine* first = FirstLine()) {
    // The first line's zone at x decides whether a resize starts, whatever row was pressed.
    if (auto* separator = dynamic_cast<ZoneSeparator*>(first->ZoneAt(x)); separator != nullptr && separator->Resized()) {
      resizing_ = separator;
      resizeStart_ = p.x();
      resizeWidth_ = separator->Resized()->Width();
      return;
    }
  }
  // pressed_ makes later moves drag rows instead of hovering.
  pressed_ = true;
  PressRow(row, event->modifiers());
  BZoneLine* line = FillRow(row);
  // The subclass handles the row press first, and then the zone under the pointer in that row gets
  // the click.
  if (line != nullptr) line->ZoneAt(x)->OnClick(*this, row, x, event->modifiers());
  AfterMove();
}

void BMultiZone::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (resizing_ != nullptr) {
    // SetWidth stops at the zone's maximum width.
    BZone* zone = resizing_->Resized();
    // The width follows the pointer from the width at press time and never drops below
    // kMinDragWidth: a 20-pixel drag to the left on a 100-pixel zone gives 80.
    zone->SetWidth(std::max(kMinDragWidth, resizeWidth_ + p.x() - resizeStart_));
    Relayout();
    return;
  }
  if (!pressed_) {
    // Without a press, the cursor shape comes from the first line's zone under the pointer, or is
    // an arrow outside the rows; HoverRow gets -1 there.
    Qt::CursorShape shape = Qt::ArrowCursor;
    BZoneLine* first = FirstLine();
    const int row = RowsRect().contains(p) ? RowAt(p.y()) : -1;
    if (first != nullptr && row >= 0) first->ZoneAt(LineX(p.x()))->OnSetCursor(&shape);
    setCursor(shape);
    HoverRow(row, LineX(p.x()), event->modifiers());
    return;
  }
  const QRect rows = RowsRect();
  dragX_ = LineX(p.x());
  // A drag above the rows or below the last whole row starts a timer that moves one line per tick
  // in that direction; a running timer is left as it is.
  if (p.y() < rows.top() || p.y() >= rows.top() + visibleRows_ * rowHeight_) {
    autoDirection_ = p.y() < rows.top() ? -1 : 1;
    if (!autoScroll_.isActive()) autoScroll_.start(kAutoScrollMs, this);
    return;
  }
  // Coming back inside the rows stops the automatic scrolling.
  autoScroll_.stop();
  const int row = RowAt(p.y());
  if (row >= 0) {
    DragRow(row, dragX_);
    AfterMove();
  }
}

void BMultiZone::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // Leaving the widget clears the hover with row -1.
  HoverRow(-1, 0, Qt::NoModifier);
}

void BMultiZone::mouseReleaseEvent(QMouseEvent*) {
  pressed_ = false;
  // A release ends any press, resize and automatic scrolling.
  resizing_ = nullptr;
  autoScroll_.stop();
}

void BMultiZone::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const int row = RowAt(p.y());
  if (row < 0 || !RowsRect().contains(p)) return;
  const int x = LineX(p.x());
  if (BZoneLine* line = FillRow(row)) line->ZoneAt(x)->OnDoubleClick(*this, row, x, event->modifiers());
  AfterMove();
}

void BMultiZone::timerEvent(QTimerEvent* event) {
  if (event->timerId() != autoScroll_.timerId()) return QWidget::timerEvent(event);
  // A tick after the press has ended, or without a pager, stops the timer.
  if (pager_ == nullptr || !pressed_) return autoScroll_.stop();
  if (autoDirection_ < 0) pager_->LineUp();
  else pager_->LineDown();
  // After each line moved, the drag reaches the first or last visible row at the last dragged x.
  DragRow(autoDirection_ < 0 ? 0 : visibleRows_ - 1, dragX_);
  AfterMove();
}

void BMultiZone::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void BMultiZone::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

}  // namespace kv::ui
