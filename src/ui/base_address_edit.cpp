/*
 * Filters key presses before QLineEdit sees them. Enter never reaches the dialog, and typed
 * characters outside the base-address set are dropped.
 */
#include "ui/base_address_edit.h"

#include <QKeyEvent>

#include "session/open_rules.h"

namespace kv::ui {

BaseAddressEdit::BaseAddressEdit(QWidget* parent) : QLineEdit(parent) { setMaxLength(kBaseAddressMaxLength); }

void BaseAddressEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  const QString text = event->text();
  // Only a single printable character is checked. Control characters below 0x20 and keys with no
  // text fall through to QLineEdit.
  if (text.size() == 1 && text[0].unicode() >= 0x20 && !IsBaseAddressCharacter(text[0].unicode())) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace kv::ui
