#include "ui/property/drop_list.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QEventLoop>

#include "config/property_edit.h"
#include "ui/qt_text.h"

namespace kv::ui {

DropList::DropList(QWidget* parent) : QComboBox(parent) {
  setObjectName("DropList");
  setEditable(false);
}

// The list's window hides however it closes: Enter, a click, Escape (which
// closes the pop-up window without the combo box knowing), a click outside.
bool DropList::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Hide && watched == view()->window()) emit closed();
  return QComboBox::eventFilter(watched, event);
}

bool DropList::Run(QWidget* parent, const QRect& cell, const QString& items, QString& text) {
  DropList list(parent);
  for (const StringW& item : SplitItems(ToStringW(items))) list.addItem(ToQString(item));
  const int current = list.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  list.setCurrentIndex(current);
  list.setMaxVisibleItems(20);
  list.setGeometry(cell);
  list.show();
  list.setFocus();

  QString chosen;
  bool taken = false;
  QEventLoop loop;
  // For Enter and for a click the list hides first and the choice follows
  // in the same call: the quit is queued so that the choice is seen.
  connect(&list, &QComboBox::activated, &list, [&](int index) {
    chosen = list.itemText(index);
    taken = true;
  });
  connect(&list, &DropList::closed, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  list.showPopup();
  list.view()->window()->installEventFilter(&list);
  if (list.view()->isVisible()) loop.exec();
  list.view()->window()->removeEventFilter(&list);
  list.hide();
  if (!DropListChanged(ToStringW(text), ToStringW(chosen), !taken)) return false;
  text = chosen;
  return true;
}

}  // namespace kv::ui
