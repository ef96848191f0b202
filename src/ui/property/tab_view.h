// TabView: a tab strip whose tabs each carry a strip of their own colour
// along their top edge (the options dialog's sections), in the program's
// tab font and the theme's tab colours. Interface thread.
#pragma once

#include <QColor>
#include <QTabBar>

namespace kv::ui {

class TabView final : public QTabBar {
  Q_OBJECT

 public:
  static constexpr int kStripHeight = 3;

  explicit TabView(QWidget* parent = nullptr);

  int AddTab(const QString& caption, const QColor& strip);
  QColor StripColor(int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace kv::ui
