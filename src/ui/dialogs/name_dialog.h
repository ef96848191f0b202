// DName: the name dialog (dialog 1005, command 351).
//
// An editable combo box titled "Name @ %s" that opens with the name of the
// address (or the proposed one) and lists the recent names. Each change of
// the text asks the name rules whether OK may store it ("%A" stands for the
// address); OK stores the text as the name of the address through the name
// store, which also removes a name whose text was cleared, and keeps it in the
// history. The rules are session/dialog_rules.h. Interface thread.
#pragma once

#include "session/dialog_rules.h"
#include "ui/theme_dialog.h"

class QComboBox;
class QPushButton;

namespace kv::ui {

inline constexpr int kNameDialogId = 1005;

class DName final : public ThemeDialog {
  Q_OBJECT

 public:
  DName(FileDocument& document, NameDialog state, QWidget* parent = nullptr);

  QComboBox* Combo() const { return combo_; }
  QPushButton* OkButton() const { return ok_; }

  void accept() override;

 private:
  void Validate();

  FileDocument& document_;
  NameDialog state_;
  QComboBox* combo_;
  QPushButton* ok_;
};

}  // namespace kv::ui
