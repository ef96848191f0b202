// The program's own scroll bars: BScroller with its parts (BScrollButton at
// both ends, BScrollSlider the thumb), HScroller and VScroller, and
// BScrollCorner where two bars meet.
//
// A bar is 15 pixels thick with 11-pixel arrow buttons; the thumb's length
// is the page's share of the range. Every request goes to the pager (line,
// page, thumb); the bar then tells its owner, which refills, syncs the thumb
// and repaints. Pressing the track outside the thumb pages towards the mouse
// and repeats after 500 ms, then every 100 ms, until the thumb reaches the
// mouse or the button is released; the arrows repeat the same way.
// Interface thread.
#pragma once

#include <QBasicTimer>
#include <QWidget>
#include <cstdint>

#include "ui/listing/b_scroll_pager.h"

namespace kv::ui {

// An arrow button of a bar; it points up, down, left or right.
class BScrollButton {
 public:
  enum Direction { kUp, kDown, kLeft, kRight };
  explicit BScrollButton(Direction direction) : direction_(direction) {}
  void SetRect(const QRect& rect) { rect_ = rect; }
  const QRect& Rect() const { return rect_; }
  void SetPressed(bool pressed) { pressed_ = pressed; }
  void Paint(QPainter& painter, bool enabled) const;

 private:
  Direction direction_;
  QRect rect_;
  bool pressed_ = false;
};

// The thumb.
class BScrollSlider {
 public:
  void SetRect(const QRect& rect) { rect_ = rect; }
  const QRect& Rect() const { return rect_; }
  void Paint(QPainter& painter) const;

 private:
  QRect rect_;
};

class BScroller : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kThickness = 15;
  static constexpr int kButton = 11;
  static constexpr int kMinThumb = 8;
  static constexpr int kFirstRepeatMs = 500;
  static constexpr int kRepeatMs = 100;

  BScroller(Qt::Orientation orientation, QWidget* parent = nullptr);
  void SetPager(BScrollPager* pager) { pager_ = pager; update(); }
  BScrollPager* Pager() const { return pager_; }
  Qt::Orientation Orientation() const { return orientation_; }
  // The thumb's rectangle for the pager's current state.
  QRect ThumbRect() const;
  QRect TrackRect() const;
  // The thumb position (units of the range) for a thumb start at pixel p.
  std::int64_t ThumbAt(int p) const;

 signals:
  // The pager moved; the owner refills and repaints.
  void scrolled();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  enum class Press { kNone, kLineBack, kLineOn, kPageBack, kPageOn, kThumb };
  int Along(const QPoint& p) const { return orientation_ == Qt::Vertical ? p.y() : p.x(); }
  void Step();
  void PlaceButtons();

  Qt::Orientation orientation_;
  BScrollPager* pager_ = nullptr;
  BScrollButton back_;
  BScrollButton on_;
  BScrollSlider slider_;
  Press press_ = Press::kNone;
  int pressAt_ = 0;     // the mouse along the bar
  int grabOffset_ = 0;  // the mouse from the thumb's start while dragging
  QBasicTimer repeat_;  // id 513 of the paging timer
  bool repeating_ = false;
};

class VScroller final : public BScroller {
  Q_OBJECT
 public:
  explicit VScroller(QWidget* parent = nullptr) : BScroller(Qt::Vertical, parent) {}
};

class HScroller final : public BScroller {
  Q_OBJECT
 public:
  explicit HScroller(QWidget* parent = nullptr) : BScroller(Qt::Horizontal, parent) {}
};

class BScrollCorner final : public QWidget {
  Q_OBJECT
 public:
  explicit BScrollCorner(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace kv::ui
