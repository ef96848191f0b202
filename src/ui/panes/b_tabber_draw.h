// BTabberDraw: the geometry of a tab strip at one edge of its tabber. The
// strip edge picks the subclass: 0x2000 top, 0x8000 bottom, 0x1000 left,
// 0x4000 right. Tabs run along the strip from its start; the colour strip of
// the TabVS2003 style lies on a tab's outer edge (away from the page).
// Text on a left or right strip reads along the strip. Interface thread.
#pragma once

#include <QRect>
#include <QSize>
#include <memory>

namespace kv::ui {

inline constexpr int kTabStripTop = 0x2000;
inline constexpr int kTabStripBottom = 0x8000;
inline constexpr int kTabStripLeft = 0x1000;
inline constexpr int kTabStripRight = 0x4000;

class BTabberDraw {
 public:
  virtual ~BTabberDraw() = default;
  virtual int Edge() const = 0;
  // The strip and the page in a client of size, the strip thickness across.
  virtual QRect Strip(QSize client, int thickness) const = 0;
  virtual QRect Page(QSize client, int thickness) const = 0;
  // The tab at offset along strip, length long.
  virtual QRect Tab(const QRect& strip, int offset, int length) const = 0;
  virtual QRect ColorStrip(const QRect& tab, int thickness) const = 0;
  // The strip's length and the position of a point along it.
  virtual int Length(const QRect& strip) const = 0;
  virtual int Along(const QRect& strip, QPoint at) const = 0;
  // Degrees the caption is turned (0 for top and bottom strips).
  virtual int TextRotation() const { return 0; }
};

class TabberDrawTop final : public BTabberDraw {
 public:
  int Edge() const override { return kTabStripTop; }
  QRect Strip(QSize client, int thickness) const override;
  QRect Page(QSize client, int thickness) const override;
  QRect Tab(const QRect& strip, int offset, int length) const override;
  QRect ColorStrip(const QRect& tab, int thickness) const override;
  int Length(const QRect& strip) const override { return strip.width(); }
  int Along(const QRect& strip, QPoint at) const override { return at.x() - strip.left(); }
};

class TabberDrawBottom final : public BTabberDraw {
 public:
  int Edge() const override { return kTabStripBottom; }
  QRect Strip(QSize client, int thickness) const override;
  QRect Page(QSize client, int thickness) const override;
  QRect Tab(const QRect& strip, int offset, int length) const override;
  QRect ColorStrip(const QRect& tab, int thickness) const override;
  int Length(const QRect& strip) const override { return strip.width(); }
  int Along(const QRect& strip, QPoint at) const override { return at.x() - strip.left(); }
};

class TabberDrawLeft final : public BTabberDraw {
 public:
  int Edge() const override { return kTabStripLeft; }
  QRect Strip(QSize client, int thickness) const override;
  QRect Page(QSize client, int thickness) const override;
  QRect Tab(const QRect& strip, int offset, int length) const override;
  QRect ColorStrip(const QRect& tab, int thickness) const override;
  int Length(const QRect& strip) const override { return strip.height(); }
  int Along(const QRect& strip, QPoint at) const override { return at.y() - strip.top(); }
  int TextRotation() const override { return -90; }
};

class TabberDrawRight final : public BTabberDraw {
 public:
  int Edge() const override { return kTabStripRight; }
  QRect Strip(QSize client, int thickness) const override;
  QRect Page(QSize client, int thickness) const override;
  QRect Tab(const QRect& strip, int offset, int length) const override;
  QRect ColorStrip(const QRect& tab, int thickness) const override;
  int Length(const QRect& strip) const override { return strip.height(); }
  int Along(const QRect& strip, QPoint at) const override { return at.y() - strip.top(); }
  int TextRotation() const override { return 90; }
};

// The geometry of edge; the top strip for an unknown edge.
std::unique_ptr<BTabberDraw> MakeTabberDraw(int edge);

}  // namespace kv::ui
