/*
 * Paints the bar's parts and turns presses into pager moves. The thumb's size and place come from
 * the pager's state, and ThumbAt inverts that mapping for drags. Step performs the press recorded
 * in press_, once at the press and then from the repeat timer until release.
 */
#include "ui/listing/b_scroller.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>

#include "ui/listing/zone_paint.h"

namespace kv::ui {

void BScrollButton::Paint(QPainter& painter, bool enabled) const {
  // A pressed button is filled with the thumb-frame colour.
  painter.fillRect(rect_, pressed_ ? ThemeColor(kSlotScrollThumbFrame) : ThemeColor(kSlotScrollButtonFace));
  const QPoint c = rect_.center();
  QPolygon arrow;
  switch (direction_) {
    // Each arrow is a small triangle around the button's centre, pointing in its direction.
    case kUp: arrow << QPoint(c.x() - 3, c.y() + 1) << QPoint(c.x() + 3, c.y() + 1) << QPoint(c.x(), c.y() - 2); break;
    case kDown: arrow << QPoint(c.x() - 3, c.y() - 1) << QPoint(c.x() + 3, c.y() - 1) << QPoint(c.x(), c.y() + 2); break;
    case kLeft: arrow << QPoint(c.x() + 1, c.y() - 3) << QPoint(c.x() + 1, c.y() + 3) << QPoint(c.x() - 2, c.y()); break;
    case kRight: arrow << QPoint(c.x() - 1, c.y() - 3) << QPoint(c.x() - 1, c.y() + 3) << QPoint(c.x() + 2, c.y()); break;
  }
  // Arrows are drawn in the frame colour when there is nothing to scroll.
  const QColor ink = enabled ? ThemeColor(kSlotScrollArrow) : ThemeColor(kSlotScrollThumbFrame);
  painter.setPen(ink);
  painter.setBrush(ink);
  painter.drawPolygon(arrow);
}

void BScrollSlider::Paint(QPainter& painter) const {
  if (rect_.isEmpty()) return;
  // Inset two pixels; the outline shrinks one more pixel on the right and bottom because Qt
  // strokes a rectangle one pen width larger than its size, so frame and fill end together.
  painter.fillRect(rect_.adjusted(2, 2, -2, -2), ThemeColor(kSlotScrollThumb));
  painter.setPen(ThemeColor(kSlotScrollThumbFrame));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(rect_.adjusted(2, 2, -3, -3));
}

BScroller::BScroller(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent),
      orientation_(orientation),
      back_(orientation == Qt::Vertical ? BScrollButton::kUp : BScrollButton::kLeft),
      on_(orientation == Qt::Vertical ? BScrollButton::kDown : BScrollButton::kRight) {
  // Only the thickness is fixed; the length follows the owner's layout.
  if (orientation == Qt::Vertical) setFixedWidth(kThickness);
  else setFixedHeight(kThickness);
  // paintEvent covers the track and both buttons, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void BScroller::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceButtons();
}

void BScroller::PlaceButtons() {
  if (orientation_ == Qt::Vertical) {
    // The buttons sit at both ends, kButton long and the full thickness across.
    back_.SetRect(QRect(0, 0, width(), kButton));
    on_.SetRect(QRect(0, height() - kButton, width(), kButton));
  } else {
    back_.SetRect(QRect(0, 0, kButton, height()));
    on_.SetRect(QRect(width() - kButton, 0, kButton, height()));
  }
}

QRect BScroller::TrackRect() const {
  // The stretch between the buttons, never of negative length on a bar shorter than two buttons.
  return orientation_ == Qt::Vertical ? QRect(0, kButton, width(), std::max(0, height() - 2 * kButton))
                                      : QRect(kButton, 0, std::max(0, width() - 2 * kButton), height());
}

QRect BScroller::ThumbRect() const {
  const QRect track = TrackRect();
  const int length = orientation_ == Qt::Vertical ? track.height() : track.width();
  // An empty thumb marks a bar with nothing to scroll: no pager, no track, no range, or a page
  // that holds the whole range while at the start.
  if (pager_ == nullptr || length <= 0) return {};
  const ScrollState& state = pager_->State();
  const std::int64_t range = state.rangeEnd - state.rangeStart;
  if (range <= 0) return {};
  // Clamped into [1, range] so the share below never divides by zero and the thumb never outgrows
  // the track.
  const std::int64_t page = std::clamp<std::int64_t>(pager_->PageUnits(), 1, range);
  if (page >= range && state.position <= state.rangeStart) return {};
  // Example: range 1000, page 100, track 200 gives size 20; position 450 gives share 450 / 900 =
  // 0.5 and at = 0.5 * 180 = 90. The size is at least kMinThumb unless the track is shorter.
  const int size = std::clamp(static_cast<int>(static_cast<double>(page) * length / static_cast<double>(range)),
                              std::min(kMinThumb, length), length);
  const double share = static_cast<double>(state.position - state.rangeStart) / static_cast<double>(std::max<std::int64_t>(1, range - page));
  const int at = static_cast<int>(std::clamp(share, 0.0, 1.0) * (length - size));
  return orientation_ == Qt::Vertical ? QRect(0, track.top() + at, width(), size)
                                      : QRect(track.left() + at, 0, size, height());
}

std::int64_t BScroller::ThumbAt(int p) const {
  const QRect track = TrackRect();
  const QRect thumb = ThumbRect();
  if (pager_ == nullptr || thumb.isEmpty()) return 0;
  const ScrollState& state = pager_->State();
  const std::int64_t range = state.rangeEnd - state.rangeStart;
  const std::int64_t page = std::clamp<std::int64_t>(pager_->PageUnits(), 1, range);
  // The thumb's travel, so a thumb start at the far end of the track maps to range - page.
  const int length = orientation_ == Qt::Vertical ? track.height() - thumb.height() : track.width() - thumb.width();
  const int start = orientation_ == Qt::Vertical ? track.top() : track.left();
  if (length <= 0) return 0;
  const double share = std::clamp(static_cast<double>(p - start) / length, 0.0, 1.0);
  // The inverse of ThumbRect: with track start 11 and travel 180, p = 101 gives 0.5, i.e. 450
  // units from the range start, which ScrollPagerPage::ThumbTo adds back to rangeStart.
  return static_cast<std::int64_t>(share * static_cast<double>(range - page));
}

void BScroller::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect track = TrackRect();
  const QRect thumb = ThumbRect();
  painter.fillRect(track, ThemeColor(kSlotScrollTrack));
  // The dotted centre line, one pixel every six, not under the thumb.
  const QColor dots = ThemeColor(kSlotScrollDots);
  if (orientation_ == Qt::Vertical) {
    const int x = width() / 2;
    for (int y = track.top() + 3; y < track.bottom(); y += 6) {
      if (y < thumb.top() || y > thumb.bottom()) painter.fillRect(x, y, 1, 1, dots);
    }
  } else {
    const int y = height() / 2;
    for (int x = track.left() + 3; x < track.right(); x += 6) {
      if (x < thumb.left() || x > thumb.right()) painter.fillRect(x, y, 1, 1, dots);
    }
  }
  // The pager's marks go after the dots and before the thumb, so the thumb covers any mark under
  // it.
  if (pager_ != nullptr) pager_->DrawTrack(painter, track, thumb);
  // The slider's rectangle is refreshed on each paint from the pager's current state.
  slider_.SetRect(thumb);
  slider_.Paint(painter);
  const bool enabled = !thumb.isEmpty();
  back_.Paint(painter, enabled);
  on_.Paint(painter, enabled);
}

void BScroller::mousePressEvent(QMouseEvent* event) {
  if (pager_ == nullptr || event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  const QRect thumb = ThumbRect();
  // Kept for Step, which pages only while the mouse is beyond the thumb.
  pressAt_ = Along(p);
  if (back_.Rect().contains(p)) {
    press_ = Press::kLineBack;
    back_.SetPressed(true);
  } else if (on_.Rect().contains(p)) {
    press_ = Press::kLineOn;
    on_.SetPressed(true);
  } else if (thumb.contains(p)) {
    press_ = Press::kThumb;
    // A thumb press neither steps nor repeats; mouseMoveEvent moves the pager, keeping the mouse
    // at the same distance from the thumb's start.
    grabOffset_ = pressAt_ - Along(thumb.topLeft());
    return;
  } else if (thumb.isEmpty()) {
    // With no thumb a track press does nothing.
    return;
  } else {
    // Pages towards the side of the thumb the mouse is on.
    press_ = pressAt_ < Along(thumb.topLeft()) ? Press::kPageBack : Press::kPageOn;
  }
  // The first step happens at once; the timer repeats it after kFirstRepeatMs.
  Step();
  repeating_ = false;
  repeat_.start(kFirstRepeatMs, this);
}

void BScroller::mouseMoveEvent(QMouseEvent* event) {
  if (pager_ == nullptr) return;
  // Updated even when not dragging, so a held track press stops paging where the mouse is now.
  pressAt_ = Along(event->position().toPoint());
  if (press_ != Press::kThumb) return;
  pager_->ThumbTo(ThumbAt(pressAt_ - grabOffset_));
  emit scrolled();
}

void BScroller::mouseReleaseEvent(QMouseEvent*) {
  // Ends any press and repeat, and repaints so the arrows show unpressed.
  press_ = Press::kNone;
  repeat_.stop();
  back_.SetPressed(false);
  on_.SetPressed(false);
  update();
}

void BScroller::timerEvent(QTimerEvent* event) {
  if (event->timerId() != repeat_.timerId()) return QWidget::timerEvent(event);
  // The first firing switches the timer to kRepeatMs; later firings only step.
  if (!repeating_) {
    repeating_ = true;
    repeat_.start(kRepeatMs, this);
  }
  Step();
}

void BScroller::Step() {
  if (pager_ == nullptr) return;
  const QRect thumb = ThumbRect();
  switch (press_) {
    case Press::kLineBack: pager_->LineUp(); break;
    case Press::kLineOn: pager_->LineDown(); break;
    case Press::kPageBack:
      // Paging stops once the thumb's start has reached the mouse; arrow moves have no such stop
      // and keep repeating until release.
      if (thumb.isEmpty() || pressAt_ >= Along(thumb.topLeft())) return repeat_.stop();
      pager_->PageUp();
      break;
    case Press::kPageOn:
      // The same stop from the other side, once the thumb's end has reached the mouse.
      if (thumb.isEmpty() || pressAt_ <= Along(thumb.bottomRight())) return repeat_.stop();
      pager_->PageDown();
      break;
    default:
      // No press, or a thumb drag: nothing moves and no signal is sent.
      return;
  }
  emit scrolled();
}

BScrollCorner::BScrollCorner(QWidget* parent) : QWidget(parent) {
  // Square, so it matches the thickness of both bars.
  setFixedSize(BScroller::kThickness, BScroller::kThickness);
}

void BScrollCorner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ThemeColor(kSlotScrollCorner));
}

}  // namespace kv::ui
