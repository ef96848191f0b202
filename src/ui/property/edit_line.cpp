/*
 * Places a line edit over a grid cell, and Run spins a nested event loop until keyPressEvent emits
 * finished on Enter or Escape. While the loop runs, the edit is an application-wide event filter,
 * so it sees every event first and eats mouse and wheel input meant for other widgets and any
 * close of its own window. The hexadecimal option adds a validator for whole texts and a key
 * filter for single keys.
 */
#include "ui/property/edit_line.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include "config/property_edit.h"
#include "ui/theme_paint.h"

namespace kv::ui {
namespace {

constexpr int kEditFrameSlot = 29;
constexpr int kEditBackgroundSlot = 14;
constexpr int kEditTextSlot = 5;

}  // namespace

EditLine::EditLine(QWidget* parent, Options options) : QLineEdit(parent), options_(options) {
  setObjectName("EditLine");
  setFrame(false);
  // The one-pixel frame that marks the cell under edit.
  setStyleSheet(QString("QLineEdit { border: 1px solid %1; background: %2; color: %3; }")
                    .arg(ThemeColor(kEditFrameSlot).name(), ThemeColor(kEditBackgroundSlot).name(),
                         ThemeColor(kEditTextSlot).name()));
  // The validator rejects any text with a non-hex character, so pasted text is held to the same
  // set as typed keys.
  if (options_.hexadecimal) {
    setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9A-Fa-f]*"), this));
  }
}

void EditLine::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The key is not passed on to QLineEdit; the signal alone ends the loop in Run.
      emit finished(true);
      return;
    case Qt::Key_Escape:
      emit finished(false);
      return;
    default:
      break;
  }
  // Ctrl and Alt combinations pass so shortcuts such as select-all and paste still work. Any other
  // key whose text is not one accepted character is dropped, e.g. "g".
  if (options_.hexadecimal && (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
    const QString typed = event->text();
    if (!typed.isEmpty() && (typed.size() != 1 || !AcceptsHexKey(typed.at(0).unicode()))) {
      // Keys that type nothing (arrows, Delete) still move and delete.
      if (event->key() != Qt::Key_Delete) return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

bool EditLine::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel: {
      auto* widget = qobject_cast<QWidget*>(watched);
      // True swallows the event. The edit and its own children still get theirs, and receivers
      // that are not widgets pass.
      return widget != nullptr && widget != this && !isAncestorOf(widget);
    }
    case QEvent::Close:
      // Only a close aimed at the edit's top-level window is refused.
      return watched == window();
    default:
      return false;
  }
}

bool EditLine::Run(QWidget* parent, const QRect& cell, QString& text, Options options) {
  EditLine edit(parent, options);
  edit.setFont(parent->font());
  edit.setText(text);
  edit.selectAll();
  edit.setGeometry(cell);
  edit.show();
  edit.setFocus();
  // An application-wide filter sees events for every object before their receivers do.
  qApp->installEventFilter(&edit);

  bool accepted = false;
  QEventLoop loop;
  // The lambda captures locals by reference; that holds because loop.exec() returns before they go
  // out of scope.
  connect(&edit, &EditLine::finished, &loop, [&](bool ok) {
    accepted = ok;
    loop.quit();
  });
  loop.exec();
  qApp->removeEventFilter(&edit);
  edit.hide();
  // After Escape the caller's text is left as it was on entry.
  if (accepted) text = edit.text();
  return accepted;
}

}  // namespace kv::ui

