// EditLine: the in-place edit line of the property grid.
//
// An edit field over the grid cell with the text, focused and selected. A
// local event loop runs until Enter (accepted) or Escape (refused); while it
// runs, mouse presses and wheel turns meant for any other widget are
// swallowed, so the grid, the tabs and the dialog's buttons stay still, and
// a close of the window is refused. With the hexadecimal option only the
// digits, a-f, A-F and Backspace are typed; pasted text is held to the same
// characters. Interface thread.
#pragma once

#include <QLineEdit>
#include <QRect>
#include <QString>

namespace kv::ui {

class EditLine final : public QLineEdit {
  Q_OBJECT

 public:
  struct Options {
    bool hexadecimal = false;
  };

  // Runs the edit over cell (in parent's coordinates); text is the current
  // text on entry and the typed one on return. True unless ended by Escape.
  static bool Run(QWidget* parent, const QRect& cell, QString& text, Options options);

 signals:
  void finished(bool accepted);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Tab does not leave the line while its loop runs.
  bool focusNextPrevChild(bool) override { return true; }

 private:
  EditLine(QWidget* parent, Options options);

  Options options_;
};

}  // namespace kv::ui
