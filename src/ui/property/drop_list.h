// DropList: the in-place drop-down list of the property grid.
//
// A combo box over the grid cell, filled with the '|'-separated items, the
// current text selected and its list opened at once. A local event loop runs
// until the list closes: Enter or a click on an item chooses it, Escape or a
// click elsewhere chooses nothing, so an item that was only highlighted never
// counts. The combo box lives as long as the call. Interface thread.
#pragma once

#include <QComboBox>
#include <QRect>
#include <QString>

namespace kv::ui {

class DropList final : public QComboBox {
  Q_OBJECT

 public:
  // Runs the list over cell (in parent's coordinates); text is the current
  // text on entry and the chosen one on return. True when the text changed.
  static bool Run(QWidget* parent, const QRect& cell, const QString& items, QString& text);

  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  void closed();

 private:
  explicit DropList(QWidget* parent);
};

}  // namespace kv::ui
