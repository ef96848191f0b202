// BaseAddressEdit: the base-address field of the open-file dialog.
//
// At most 17 characters; while it has the focus it swallows the Enter key
// (so the dialog's default button does not fire) and refuses every typed
// character that the open rules do not take (IsBaseAddressCharacter):
// hexadecimal digits, the backtick separator and backspace. Keys that type
// nothing (arrows, Delete, shortcuts) pass. A pasted text may still hold
// other characters: the model then finds the address invalid. Interface
// thread.
#pragma once

#include <QLineEdit>

namespace kv::ui {

inline constexpr int kBaseAddressMaxLength = 17;

class BaseAddressEdit final : public QLineEdit {
  Q_OBJECT

 public:
  explicit BaseAddressEdit(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace kv::ui
