// BMultiZone: the row window that hosts zone lines. It turns keys, the
// wheel and the mouse into pager moves and zone clicks, and paints its rows
// into the window's backing store: the frozen columns unscrolled, the rest
// of each line from the horizontal offset on.
//
// Keys: Page Up/Down, Up/Down move by page and line, Left/Right scroll one
// step sideways, Home/End to the sideways start and end, Ctrl+Home/End to
// the first line and the last page; any other key goes on. The wheel moves
// three lines a notch (120 units). A press makes the row under the mouse the
// cursor and clicks its zone; on a separator it starts resizing the zone
// before it (never beyond the zone's maximum width). Dragging over the rows
// passes them to DragRow; above or below them a timer scrolls a line a tick
// and drags to the edge row, until the mouse is back over the rows or the
// button is released. Moves without a button go to HoverRow. A paint
// redraws only the rows it has to, so a window that changes one row updates
// that row's rectangle (RowRect). Subclasses say which line draws a row,
// with which background, and what a navigation does to their selection.
// Interface thread.
#pragma once

#include <QBasicTimer>
#include <QWidget>
#include <cstdint>

#include "ui/listing/b_scroll_pager.h"
#include "ui/listing/b_scroller.h"
#include "ui/listing/b_zone_line.h"
#include "ui/listing/zone_host.h"

namespace kv::ui {

class BMultiZone : public QWidget, public ZoneHost {
  Q_OBJECT

 public:
  static constexpr int kAutoScrollMs = 50;
  static constexpr int kSideStep = 16;
  // The narrowest a separator drag leaves a zone.
  static constexpr int kMinDragWidth = 4;

  explicit BMultiZone(QWidget* parent = nullptr);

  BScrollPager* Pager() const { return pager_; }
  VScroller* VerticalBar() const { return vbar_; }
  HScroller* HorizontalBar() const { return hbar_; }
  int RowHeight() const { return rowHeight_; }
  int VisibleRows() const { return visibleRows_; }
  int FrozenWidth() const { return frozenWidth_; }
  int HorizontalOffset() const { return static_cast<int>(hpager_.State().position); }
  const QString& HighlightText() const { return highlight_; }
  // The area the rows are drawn in (without bars and strip).
  QRect RowsRect() const;
  // The row under widget y, or -1.
  int RowAt(int y) const;
  // The widget rectangle of visible row.
  QRect RowRect(int row) const;
  // The auto-scroll timer runs (the button is held beyond the rows).
  bool AutoScrolling() const { return autoScroll_.isActive(); }
  // Line x for widget x (the frozen columns do not scroll).
  int LineX(int x) const { return x < frozenWidth_ ? x : x + HorizontalOffset(); }

  // After any move: refill, sync the bars, repaint.
  void AfterMove();
  // Recomputes the rows, the line width and the frozen width.
  void Relayout();

  void ZoneHighlight(const QString& word) override;
  int ZoneScrollOffset() const override { return HorizontalOffset(); }

 protected:
  void SetPager(BScrollPager* pager);
  void SetRowHeight(int height);
  // The widget above the rows (a button strip), or null.
  void SetStrip(QWidget* strip);
  // How many zones of the first line stay in place when the rest scrolls.
  void SetFrozenZones(int count) { frozenZones_ = count; }

  // The line that draws row, filled with the row's values.
  virtual BZoneLine* FillRow(int row) = 0;
  // The line whose first zones are frozen and whose width sets the line's.
  virtual BZoneLine* FirstLine() = 0;
  // Lays the lines out over [0, width); returns the widest natural width.
  virtual int LayoutLines(int width) = 0;
  virtual QColor RowBackground(int row) const = 0;
  // Around keyboard and wheel navigation (the Shift selection).
  virtual void BeforeNavigation(bool shift) { (void)shift; }
  virtual void AfterNavigation() {}
  // The mouse made row the cursor (before its zone is clicked).
  virtual void PressRow(int row, Qt::KeyboardModifiers keys) { (void)row, (void)keys; }
  // Dragging with the button held over row.
  virtual void DragRow(int row, int x) { (void)row, (void)x; }
  // Shift was released.
  virtual void ShiftReleased() {}
  // The mouse moved with no button held over row at line x (row -1: it is
  // over no row, or left the window).
  virtual void HoverRow(int row, int x, Qt::KeyboardModifiers keys) { (void)row, (void)x, (void)keys; }
  // Called by AfterMove before the repaint (state of the buttons).
  virtual void Moved() {}

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void PlaceChildren();
  void Navigate(bool shift, void (BScrollPager::*move)());
  // Paints the rows that cross clip, each line starting at x = lineLeft,
  // with the zones that lie in line columns [from, to).
  void PaintRows(QPainter& painter, const QRect& clip, int lineLeft, int from, int to);

  BScrollPager* pager_ = nullptr;
  ScrollPagerPage hpager_;
  VScroller* vbar_;
  HScroller* hbar_;
  BScrollCorner* corner_;
  QWidget* strip_ = nullptr;
  int rowHeight_ = 16;
  int topMargin_ = 0;
  int visibleRows_ = 1;
  int frozenZones_ = 0;
  int frozenWidth_ = 0;
  int lineWidth_ = 0;
  QString highlight_;
  QBasicTimer autoScroll_;  // id 15
  int autoDirection_ = 0;
  int dragX_ = 0;  // line x of the last drag move
  bool pressed_ = false;
  ZoneSeparator* resizing_ = nullptr;
  int resizeStart_ = 0;
  int resizeWidth_ = 0;
  int wheelRest_ = 0;
};

}  // namespace kv::ui
