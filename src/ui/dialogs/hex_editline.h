// HexEditline: the hexadecimal byte editor of the find dialog. It paints a
// text of digit pairs in the hex edit font with a gap after each pair and a
// caret between digits, and turns keys into the editing rules of
// session/hex_edit_rules.h (typing, byte-wise Backspace and Delete, moves by
// digit, paste with Shift+Insert, Ctrl+V or Ctrl+P).
//
// Tab, Enter, Escape, Page Up, Page Down, Up, Down and F1-F12 are left to
// the parent, so the combo box and the dialog around the editor keep their
// keys. Other printable keys are taken and do nothing: they must not reach a
// hidden edit under the editor. Interface thread.
#pragma once

#include <QString>
#include <QWidget>

#include "session/hex_edit_rules.h"

namespace kv::ui {

class HexEditline final : public QWidget {
  Q_OBJECT

 public:
  explicit HexEditline(QWidget* parent = nullptr);

  // The digits ("9090??E8"), a valid hex pattern or empty.
  QString Text() const;
  // The leading byte items of text; the caret goes to the end.
  void SetText(const QString& text);
  int Caret() const { return state_.caret; }
  void SetCaret(int caret);
  // The most digits the text may hold.
  void SetMaxLength(int digits) { maxLength_ = digits; }
  int MaxLength() const { return maxLength_; }
  // Where the caret is drawn, from the widget's left edge.
  int CaretX() const;

  QSize sizeHint() const override;

 signals:
  void textChanged(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Applies an edit: the text changed signal when the text did, the caret
  // kept in view, a repaint.
  void Changed(const QString& before);
  void ScrollToCaret();
  int CharWidth() const;
  int Margin() const { return 3; }

  HexEditState state_;
  int maxLength_ = 512;
  int scroll_ = 0;  // pixels of text left of the visible part
};

}  // namespace kv::ui
