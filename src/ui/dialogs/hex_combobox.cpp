/*
 * Lays a HexEditline over the line edit of an editable QComboBox and routes text and focus to
 * whichever is shown. SetHexMode copies the text into the edit being shown and moves the focus
 * along if the hidden edit had it. resizeEvent keeps the editor exactly over the line edit's
 * geometry. keyPressEvent ignores dialog keys so they propagate to the parent dialog.
 */
#include "ui/dialogs/hex_combobox.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "ui/dialogs/hex_editline.h"

namespace kv::ui {
namespace {

// Ignoring these keys lets the event travel to the dialog; for example, Enter presses its default
// button.
bool GoesToDialog(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      return true;
    default:
      return key >= Qt::Key_F1 && key <= Qt::Key_F12;
  }
}

}  // namespace

HexCombobox::HexCombobox(QWidget* parent) : QComboBox(parent), editor_(nullptr) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  editor_ = new HexEditline(this);
  editor_->hide();
  // A chosen entry's text reaches the editor before the caller looks at it.
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (!hexMode_) return;
    editor_->SetText(itemText(index));
    editor_->setFocus(Qt::OtherFocusReason);
  });
}

void HexCombobox::SetHexMode(bool on) {
  if (on == hexMode_) return;
  hexMode_ = on;
  if (on) {
    // The editor receives the line text before it is shown and placed, so it opens with the
    // current content.
    editor_->SetText(lineEdit()->text());
    PlaceEditor();
    editor_->show();
    editor_->raise();
    if (hasFocus() || lineEdit()->hasFocus()) editor_->setFocus(Qt::OtherFocusReason);
  } else {
    const bool focused = editor_->hasFocus();
    // The editor's text is copied back before hiding, so Text() gives the same content after the
    // switch.
    lineEdit()->setText(editor_->Text());
    editor_->hide();
    if (focused) lineEdit()->setFocus(Qt::OtherFocusReason);
  }
}

QString HexCombobox::Text() const { return hexMode_ ? editor_->Text() : lineEdit()->text(); }

void HexCombobox::SetText(const QString& text) {
  lineEdit()->setText(text);
  editor_->SetText(text);
}

void HexCombobox::SetMaxLength(int length) {
  lineEdit()->setMaxLength(length);
  editor_->SetMaxLength(length);
}

void HexCombobox::hidePopup() {
  QComboBox::hidePopup();
  if (hexMode_) editor_->setFocus(Qt::PopupFocusReason);
}

void HexCombobox::PlaceEditor() { editor_->setGeometry(lineEdit()->geometry()); }

void HexCombobox::resizeEvent(QResizeEvent* event) {
  QComboBox::resizeEvent(event);
  PlaceEditor();
}

void HexCombobox::focusInEvent(QFocusEvent* event) {
  QComboBox::focusInEvent(event);
  // The focus reason is forwarded so the editor sees the same cause of focus.
  if (hexMode_) editor_->setFocus(event->reason());
}

void HexCombobox::keyPressEvent(QKeyEvent* event) {
  if (GoesToDialog(event->key())) {
    event->ignore();
    return;
  }
  // Up and Down step through the list; the shown edit keeps the chosen text.
  QComboBox::keyPressEvent(event);
}

}  // namespace kv::ui
