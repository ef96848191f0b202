/*
 * Draws a tab bar in which each tab, after the normal painting, gets a coloured strip kStripHeight
 * pixels tall along its top. The colour is kept as the tab's data by AddTab.
 */
#include "ui/property/tab_view.h"

#include <QPainter>

#include "ui/theme_paint.h"

namespace kv::ui {
namespace {

constexpr int kTextSlot = 49;

}  // namespace

TabView::TabView(QWidget* parent) : QTabBar(parent) {
  setFont(MakeFixedFont(FixedFace::kMainTabs));
  setDrawBase(true);
  setExpanding(false);
  setUsesScrollButtons(true);
  QPalette colors = palette();
  colors.setColor(QPalette::WindowText, ThemeColor(kTextSlot));
  colors.setColor(QPalette::ButtonText, ThemeColor(kTextSlot));
  setPalette(colors);
}

int TabView::AddTab(const QString& caption, const QColor& strip) {
  const int index = addTab(caption);
  setTabData(index, strip);
  return index;
}

// A tab added through addTab instead of AddTab has no data, which yields an invalid QColor.
QColor TabView::StripColor(int index) const { return tabData(index).value<QColor>(); }

void TabView::paintEvent(QPaintEvent* event) {
  // The strips are painted over the finished base painting.
  QTabBar::paintEvent(event);
  QPainter painter(this);
  for (int i = 0; i < count(); ++i) {
    const QRect tab = tabRect(i);
    // The current tab's strip sits on its top edge and the others' 2 pixels lower: for a tab at
    // top 0, rows 0 to 2 or 2 to 4. The strip is also inset 1 pixel on each side.
    const int inset = i == currentIndex() ? 0 : 2;
    painter.fillRect(QRect(tab.left() + 1, tab.top() + inset, tab.width() - 2, kStripHeight), StripColor(i));
  }
}

}  // namespace kv::ui
