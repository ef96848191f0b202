/*
 * Turns Qt key, mouse and paint events into the hex edit rules. Each edit runs one HexEdit
 * function on state_, and Changed then compares the text with the copy taken before the edit,
 * emitting textChanged only when the two differ. Painting, CaretX and mousePressEvent share one
 * coordinate rule: a text position appears at Margin() minus scroll_ plus the rules' digit or
 * caret offset. ScrollToCaret moves scroll_ so the caret stays within the visible width, and
 * Changed and SetCaret call it after every edit.
 */
#include "ui/dialogs/hex_editline.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/qt_text.h"
#include "ui/theme_paint.h"

namespace kv::ui {
namespace {

// Keys the editor ignores so that Qt passes them on to the parent. F1 to F12 are matched by a
// range check, which relies on Qt's function key codes being consecutive.
bool PassedToParent(int key) {
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
      return true;
    default:
      return key >= Qt::Key_F1 && key <= Qt::Key_F12;
  }
}

bool IsPaste(const QKeyEvent& event) {
  // Only Shift, Ctrl and Alt are compared, so Meta or keypad modifiers do not stop a paste.
  // Ctrl+Shift+V is not a paste, because the masked set must equal Ctrl alone.
  const Qt::KeyboardModifiers mods = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (event.key() == Qt::Key_Insert) return mods == Qt::ShiftModifier;
  return mods == Qt::ControlModifier && (event.key() == Qt::Key_V || event.key() == Qt::Key_P);
}

}  // namespace

HexEditline::HexEditline(QWidget* parent) : QWidget(parent) {
  setObjectName("hexEditline");
  setFont(MakeFixedFont(FixedFace::kHexEdit));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::IBeamCursor);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QString HexEditline::Text() const { return ToQString(state_.text); }

// HexEditTextOf with maxLength_ may keep less than the argument. The old text is read first so
// that Changed emits textChanged only on a real change.
void HexEditline::SetText(const QString& text) {
  const QString before = Text();
  state_.text = HexEditTextOf(ToStringW(text), maxLength_);
  state_.caret = static_cast<int>(state_.text.size());
  Changed(before);
}

void HexEditline::SetCaret(int caret) {
  // Clamped into 0 to the text size; SetCaret(99) on a 6-digit text puts the caret at 6. No signal
  // is emitted, because the text is unchanged.
  state_.caret = std::clamp(caret, 0, static_cast<int>(state_.text.size()));
  ScrollToCaret();
  update();
}

int HexEditline::CharWidth() const { return QFontMetrics(font()).horizontalAdvance(QLatin1Char('0')); }

// Uses the same mapping that paintEvent uses for the caret bar.
int HexEditline::CaretX() const { return Margin() - scroll_ + HexEditCaretX(state_.caret, CharWidth()); }

QSize HexEditline::sizeHint() const {
  const QFontMetrics metrics(font());
  // Wide enough for the rules' caret position 32 plus a margin on each side, and one font line
  // plus margins high.
  return {HexEditCaretX(32, CharWidth()) + 2 * Margin(), metrics.height() + 2 * Margin()};
}

void HexEditline::Changed(const QString& before) {
  ScrollToCaret();
  update();
  const QString after = Text();
  if (after != before) emit textChanged(after);
}

void HexEditline::ScrollToCaret() {
  const int x = HexEditCaretX(state_.caret, CharWidth());
  // The last character's width is kept free for the caret bar, with at least one character left
  // visible. For example, width 200, margin 3 and character 8 give 200 - 6 - 8 = 186 pixels.
  const int visible = std::max(width() - 2 * Margin() - CharWidth(), CharWidth());
  if (x < scroll_) scroll_ = x;
  if (x > scroll_ + visible) scroll_ = x - visible;
  // Never scrolls left of the text start.
  scroll_ = std::max(scroll_, 0);
}

void HexEditline::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colors = palette();
  // A disabled editor paints with the Disabled palette group.
  const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
  painter.fillRect(rect(), colors.color(group, QPalette::Base));
  painter.setPen(colors.color(group, QPalette::Text));
  painter.setFont(font());
  const QFontMetrics metrics(font());
  const int width = CharWidth();
  // Centres one font line vertically and draws the glyphs on its baseline.
  const int baseline = (height() - metrics.height()) / 2 + metrics.ascent();
  for (int i = 0; i < static_cast<int>(state_.text.size()); ++i) {
    const int x = Margin() - scroll_ + HexEditDigitX(i, width);
    // Skips digits wholly left of the view and stops at the first digit past the right edge. The
    // stop relies on the digit x growing with i.
    if (x + width < 0) continue;
    if (x > this->width()) break;
    painter.drawText(x, baseline, QString(QChar(state_.text[static_cast<std::size_t>(i)])));
  }
  // The caret bar is drawn only while focused; the focus handlers repaint so it appears and
  // disappears.
  if (hasFocus()) {
    const int top = (height() - metrics.height()) / 2;
    painter.fillRect(QRect(CaretX(), top, 2, metrics.height()), colors.color(group, QPalette::Text));
  }
}

void HexEditline::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // An ignored key event propagates to the parent widget.
  if (PassedToParent(key)) {
    event->ignore();
    return;
  }
  // Snapshot for Changed, so textChanged fires only if this key altered the text.
  const QString before = Text();
  if (IsPaste(*event)) {
    // The clipboard text is handed to the rules, which limit it with maxLength_.
    HexEditPaste(state_, ToStringW(QGuiApplication::clipboard()->text()), maxLength_);
    Changed(before);
    return;
  }
  switch (key) {
    case Qt::Key_Backspace: HexEditPress(state_, HexEditKey::kBackspace); break;
    case Qt::Key_Delete: HexEditPress(state_, HexEditKey::kDelete); break;
    case Qt::Key_Home: HexEditPress(state_, HexEditKey::kHome); break;
    case Qt::Key_End: HexEditPress(state_, HexEditKey::kEnd); break;
    case Qt::Key_Left: HexEditPress(state_, HexEditKey::kLeft); break;
    case Qt::Key_Right: HexEditPress(state_, HexEditKey::kRight); break;
    default: {
      const QString typed = event->text();
      // Keys without a character (Shift, Ctrl+letter) are the parent's.
      if (typed.size() != 1 || typed[0].unicode() < u' ' || (event->modifiers() & Qt::ControlModifier) != 0) {
        event->ignore();
        return;
      }
      // The event stays accepted whether or not the rules insert the character.
      HexEditType(state_, typed[0].unicode(), maxLength_);
      break;
    }
  }
  Changed(before);
}

void HexEditline::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  // Inverse of CaretX: removes the margin and adds scroll_ to get a text x. The caret is set
  // directly, without ScrollToCaret or textChanged.
  const int x = event->position().toPoint().x() - Margin() + scroll_;
  state_.caret = HexEditCaretAt(state_, x, CharWidth());
  update();
}

// Repaints to show the caret bar.
void HexEditline::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

// Repaints to remove the caret bar.
void HexEditline::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

}  // namespace kv::ui
