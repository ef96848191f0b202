/*
 * Works out, for each of the four strip edges, where the strip, the page, each tab and its colour
 * band lie in a tabber's client area. Strip cuts the thickness to the client, and Page takes what
 * is left, never below zero size. Tab places a tab at an offset along the strip, 2 pixels short of
 * the strip's outer side, so that tabs meet the page. ColorStrip lays a band of kColorStrip pixels
 * on that outer side, whatever thickness it is passed. MakeTabberDraw picks the class from the
 * edge constant.
 */
#include "ui/panes/b_tabber_draw.h"

#include <algorithm>

namespace kv::ui {

namespace {
// The colour strip's thickness across a tab.
constexpr int kColorStrip = 3;
}  // namespace

// A thickness greater than the client's height is cut to that height; Page then gives the page
// zero height rather than a negative one.
QRect TabberDrawTop::Strip(QSize client, int thickness) const {
  return QRect(0, 0, client.width(), std::min(thickness, client.height()));
}
QRect TabberDrawTop::Page(QSize client, int thickness) const {
  return QRect(0, thickness, client.width(), std::max(client.height() - thickness, 0));
}
QRect TabberDrawTop::Tab(const QRect& strip, int offset, int length) const {
  return QRect(strip.left() + offset, strip.top() + 2, length, strip.height() - 2);
}
QRect TabberDrawTop::ColorStrip(const QRect& tab, int) const {
  return QRect(tab.left(), tab.top(), tab.width(), kColorStrip);
}

// Example: client height 200 and thickness 24 put the strip at y 176 to 199 and, in Page, the page
// at y 0 with height 176.
QRect TabberDrawBottom::Strip(QSize client, int thickness) const {
  const int t = std::min(thickness, client.height());
  return QRect(0, client.height() - t, client.width(), t);
}
QRect TabberDrawBottom::Page(QSize client, int thickness) const {
  return QRect(0, 0, client.width(), std::max(client.height() - thickness, 0));
}
QRect TabberDrawBottom::Tab(const QRect& strip, int offset, int length) const {
  return QRect(strip.left() + offset, strip.top(), length, strip.height() - 2);
}
QRect TabberDrawBottom::ColorStrip(const QRect& tab, int) const {
  // bottom() is top + height - 1, so for a tab from y 100 with height 20 the band covers y 117 to
  // 119.
  return QRect(tab.left(), tab.bottom() - kColorStrip + 1, tab.width(), kColorStrip);
}

QRect TabberDrawLeft::Strip(QSize client, int thickness) const {
  return QRect(0, 0, std::min(thickness, client.width()), client.height());
}
QRect TabberDrawLeft::Page(QSize client, int thickness) const {
  return QRect(thickness, 0, std::max(client.width() - thickness, 0), client.height());
}
QRect TabberDrawLeft::Tab(const QRect& strip, int offset, int length) const {
  return QRect(strip.left() + 2, strip.top() + offset, strip.width() - 2, length);
}
QRect TabberDrawLeft::ColorStrip(const QRect& tab, int) const {
  return QRect(tab.left(), tab.top(), kColorStrip, tab.height());
}

QRect TabberDrawRight::Strip(QSize client, int thickness) const {
  const int t = std::min(thickness, client.width());
  return QRect(client.width() - t, 0, t, client.height());
}
QRect TabberDrawRight::Page(QSize client, int thickness) const {
  return QRect(0, 0, std::max(client.width() - thickness, 0), client.height());
}
QRect TabberDrawRight::Tab(const QRect& strip, int offset, int length) const {
  return QRect(strip.left(), strip.top() + offset, strip.width() - 2, length);
}
QRect TabberDrawRight::ColorStrip(const QRect& tab, int) const {
  return QRect(tab.right() - kColorStrip + 1, tab.top(), kColorStrip, tab.height());
}

std::unique_ptr<BTabberDraw> MakeTabberDraw(int edge) {
  switch (edge) {
    case kTabStripBottom:
      return std::make_unique<TabberDrawBottom>();
    case kTabStripLeft:
      return std::make_unique<TabberDrawLeft>();
    case kTabStripRight:
      return std::make_unique<TabberDrawRight>();
    default:
      return std::make_unique<TabberDrawTop>();
  }
}

}  // namespace kv::ui
