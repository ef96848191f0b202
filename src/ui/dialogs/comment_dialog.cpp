/*
 * Builds a resizable comment dialog around one plain-text edit that takes all the layout's
 * stretch, with the initial size worked out from dialog units. An event filter on the edit turns
 * Ctrl+Return or Ctrl+Enter into accept, so a plain Enter still reaches the edit as a newline.
 * Text() reads the edit back for the caller.
 */
#include "ui/dialogs/comment_dialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialogs/dialog_units.h"
#include "ui/theme_paint.h"

namespace kv::ui {
namespace {

QRect& Placement() {
  static QRect placement;
  return placement;
}

}  // namespace

DComment::DComment(const QString& title, const QString& text, QWidget* parent)
    : ThemeDialog(parent), edit_(new QPlainTextEdit) {
  setObjectName("DComment");
  setWindowTitle(title);
  setFont(DialogFont());
  setSizeGripEnabled(true);
  SetPlacement(&Placement());
  edit_->setObjectName("edit11");
  edit_->setFont(MakeFont(u"Arial", 10));
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit_->setPlainText(text);
  // The caret starts after the existing text, so typing appends to it.
  edit_->moveCursor(QTextCursor::End);
  edit_->installEventFilter(this);
  const QSize editSize = DialogUnits(font(), 292, 72);

  auto* buttons = new QDialogButtonBox;
  ok_ = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edit_, 1);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &DComment::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &DComment::reject);
  setMinimumSize(DialogUnits(font(), 108, 120));
  // The first size is the 292 × 72 unit edit area plus the layout margins, one spacing and the
  // button row's height, so the edit itself opens at that size while the minimum still applies.
  resize(editSize.width() + layout->contentsMargins().left() + layout->contentsMargins().right(),
         editSize.height() + layout->spacing() + buttons->sizeHint().height() + layout->contentsMargins().top() +
             layout->contentsMargins().bottom());
  edit_->setFocus();
}

QString DComment::Text() const { return edit_->toPlainText(); }

bool DComment::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier) != 0) {
      accept();
      return true;
    }
  }
  return ThemeDialog::eventFilter(watched, event);
}

}  // namespace kv::ui
