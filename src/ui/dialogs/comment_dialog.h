// DComment: the comment dialog (dialog 1004, commands 371 and 372).
//
// A multi-line edit in "Arial" 10 points that fills the dialog, with OK and
// Cancel keeping their distance from the bottom-right corner. Enter starts a
// new line; Ctrl+Enter is OK. Resizable, never below 108 × 120 dialog units.
// The caller sets the comment from Text() on OK. Interface thread.
#pragma once

#include <QString>

#include "ui/theme_dialog.h"

class QPlainTextEdit;
class QPushButton;

namespace kv::ui {

inline constexpr int kCommentDialogId = 1004;

class DComment final : public ThemeDialog {
  Q_OBJECT

 public:
  DComment(const QString& title, const QString& text, QWidget* parent = nullptr);

  QString Text() const;
  QPlainTextEdit* Edit() const { return edit_; }
  QPushButton* OkButton() const { return ok_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPlainTextEdit* edit_;
  QPushButton* ok_;
};

}  // namespace kv::ui
