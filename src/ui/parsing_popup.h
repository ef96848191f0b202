// ParsingPopup: the small window a file window shows while its document's
// parse runs: "'<file>' is parsing..." (later the stage the parse run
// names) and a button that gives the cancel-parsing command, which asks the
// abort question "parsing". It floats over the middle of the file window, as
// its child, so it moves with the main window. Interface thread.
#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace kv::ui {

class ParsingPopup final : public QFrame {
  Q_OBJECT

 public:
  explicit ParsingPopup(QWidget* parent);

  void SetText(const QString& text);
  QString Text() const;
  QPushButton* CancelButton() const { return cancel_; }
  // Centres the popup in its parent.
  void Place();

 signals:
  void cancelParsing();

 private:
  QLabel* label_;
  QPushButton* cancel_;
};

}  // namespace kv::ui
