/*
 * Shows the abort question as a modal Yes/No box, and lets Close answer No from outside while the
 * box runs.
 */
#include "ui/abort_question.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace kv::ui {

bool MessageBoxAbortQuestion::Ask(const char16_t* text, const char16_t* caption) {
  QMessageBox box(QMessageBox::Question, QString::fromUtf16(caption), QString::fromUtf16(text),
                  QMessageBox::Yes | QMessageBox::No, owner_);
  box.setDefaultButton(QMessageBox::Yes);
  // Kept only while exec runs, so Close clicks No on an open box and does nothing otherwise.
  box_ = &box;
  const int answer = box.exec();
  box_ = nullptr;
  return answer == QMessageBox::Yes;
}

void MessageBoxAbortQuestion::Close() {
  if (box_ != nullptr) box_->button(QMessageBox::No)->click();
}

}  // namespace kv::ui
