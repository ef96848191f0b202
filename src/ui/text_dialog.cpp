/*
 * Builds a read-only text window: a fixed-font edit on the theme's dialog colour above a single
 * default button that accepts the dialog. The window is sized from the text's widest line and its
 * line count, then centred on the screen. A filter on the edit's viewport turns a double click
 * into copying the whole text.
 */
#include "ui/text_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/theme_paint.h"

namespace kv::ui {
namespace {

constexpr int kDialogSlot = 0;
constexpr int kMinimumWidth = 240;
constexpr int kMinimumHeight = 120;

}  // namespace

DText::DText(const QString& title, const QString& text, QWidget* parent, const QString& button, bool scrollToEnd)
    : QDialog(parent), edit_(new QPlainTextEdit), button_(new QPushButton(button)) {
  setWindowTitle(title);
  setObjectName("DText");
  setSizeGripEnabled(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ThemeColor(kDialogSlot));
  setPalette(palette);
  // The edit's object name is the control number written in decimal.
  edit_->setObjectName(QString::number(kTextDialogEditId));
  edit_->setReadOnly(true);
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit_->setFont(MakeFixedFont(FixedFace::kTextWindow));
  QPalette editPalette = edit_->palette();
  editPalette.setColor(QPalette::Base, ThemeColor(kDialogSlot));
  edit_->setPalette(editPalette);
  edit_->setPlainText(text);
  edit_->viewport()->installEventFilter(this);
  // As the default button it is pressed by Enter, so Enter closes the dialog.
  button_->setDefault(true);
  connect(button_, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(button_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edit_, 1);
  layout->addLayout(buttons);
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  SizeToText();
  if (scrollToEnd) edit_->verticalScrollBar()->setValue(edit_->verticalScrollBar()->maximum());
}

void DText::SizeToText() {
  const QFontMetrics metrics(edit_->font());
  int width = 0;
  int lines = 0;
  // split gives one more entry than there are newlines, so a text ending in a newline counts an
  // empty last line.
  for (const QString& line : edit_->toPlainText().split('\n')) {
    width = std::max(width, metrics.horizontalAdvance(line));
    ++lines;
  }
  // frame covers the edit's border on both sides plus the document margin on both sides.
  const int frame = 2 * edit_->frameWidth() + 2 * static_cast<int>(edit_->document()->documentMargin());
  const int scrollBar = edit_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // 24 pixels of slack on each axis; the height also adds the button row.
  QSize wanted(width + frame + scrollBar + 24, lines * metrics.lineSpacing() + frame + scrollBar + 24 +
                                                   button_->sizeHint().height());
  const QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  // Without any screen the area is taken as 1024 by 768.
  const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // The size is at least the minimum and at most nine tenths of the available area; on a 1920 by
  // 1080 area the cap is 1728 by 972.
  wanted = wanted.expandedTo(minimumSize()).boundedTo(area.size() * 9 / 10);
  resize(wanted);
  // The top-left is the area's centre less half the size, which centres the window.
  move(area.center() - QPoint(wanted.width() / 2, wanted.height() / 2));
}

bool DText::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    QApplication::clipboard()->setText(edit_->toPlainText());
    // Consumed so that the double click does not also select text.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace kv::ui
