// MessageBoxAbortQuestion: the process-wide abort question as a Qt message
// box.
//
// Ask shows a modal Yes/No box with the question icon, owned by the main
// window and captioned "Ask confirm abort"; Close ends an open box as if No
// was answered (a finished activity needs no answer). Interface thread.
#pragma once

#include <QPointer>

#include "foundation/abort_flag.h"

#include <QMessageBox>
class QWidget;

namespace kv::ui {

class MessageBoxAbortQuestion final : public BAbortQuestion {
 public:
  explicit MessageBoxAbortQuestion(QWidget* owner) : owner_(owner) {}

  bool Ask(const char16_t* text, const char16_t* caption) override;
  void Close() override;
  // The box while it is open (for the tests), else null.
  QMessageBox* OpenBox() const { return box_; }

 private:
  QWidget* owner_;
  QPointer<QMessageBox> box_;
};

}  // namespace kv::ui
