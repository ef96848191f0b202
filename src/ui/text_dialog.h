// DText: a resizable window that shows a longer text read-only (control
// 60695) in "Courier" 10 points on the dialog grey, with one button ("&Ok"
// unless the caller names another, as the crash report's "&Terminate").
// Without a placement it sizes itself to the text, within the screen, and
// centres itself; it can open scrolled to the end. A double click in the
// text copies all of it to the clipboard. Interface thread.
#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace kv::ui {

inline constexpr int kTextDialogEditId = 60695;

class DText final : public QDialog {
  Q_OBJECT

 public:
  DText(const QString& title, const QString& text, QWidget* parent = nullptr, const QString& button = "&Ok",
        bool scrollToEnd = false);

  QPlainTextEdit* Edit() const { return edit_; }
  QPushButton* Button() const { return button_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SizeToText();

  QPlainTextEdit* edit_;
  QPushButton* button_;
};

}  // namespace kv::ui
