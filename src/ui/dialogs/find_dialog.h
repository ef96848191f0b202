// FindDialog: the Find command's dialog (resource 1008). The controls mirror
// a FindDialogModel, which holds the rules: each click goes to the model and
// every control is then set from it again, checked state and enabled state.
// The pattern box is a HexCombobox listing the history; Hex dump shows its
// byte editor, line find its tool tip with the pattern language. OK takes
// the model's OK rules; an empty pattern keeps the dialog open. Beside Find1
// and Find2 the slot texts and Cancel buttons show and stop that slot's find
// while the dialog is open; the owner hands it the find messages
// (OnFindMessage) and it refreshes.
//
// Controls are found by their resource ids through Control (11 pattern box,
// 21-23 modes, 31-33 string choices, 41/42 Up/Down, 43 Start at current, 44
// Selection, 51/52 sections, 61-63 line kinds, 71 Match case, 81/82 slots,
// 83/84 slot texts, 85/86 slot Cancel, 1 OK, 2 Cancel). Interface thread.
#pragma once

#include <QRect>
#include <cstdint>
#include <map>

#include "document/message_sink.h"
#include "scans/find_dialog_rules.h"
#include "ui/theme_dialog.h"

class QAbstractButton;
class QLabel;
class QPushButton;

namespace kv {
class FindDialogModel;
}

namespace kv::ui {

class HexCombobox;

class FindDialog final : public ThemeDialog {
  Q_OBJECT

 public:
  FindDialog(FindDialogModel& model, QWidget* parent = nullptr);

  QWidget* Control(int id) const;
  HexCombobox* PatternBox() const { return pattern_; }
  // The flags OK made (valid once the dialog was accepted).
  std::uint32_t Flags() const { return flags_; }

  // A find message of the document: the slot texts and buttons follow.
  void OnFindMessage(const Message& message);

  void accept() override;

 private:
  void Build();
  QAbstractButton* AddButton(QAbstractButton* button, int id);
  // Every control set from the model, signals blocked.
  void Refresh();
  void RefreshSlots();
  void ChooseMode(std::uint32_t mode);
  void ChooseHistory(int index);

  FindDialogModel& model_;
  HexCombobox* pattern_ = nullptr;
  QLabel* slotText_[2] = {nullptr, nullptr};
  QPushButton* slotCancel_[2] = {nullptr, nullptr};
  std::map<int, QWidget*> controls_;
  std::map<int, bool FindControls::*> boxes_;
  std::uint32_t flags_ = 0;
  static QRect placement_;
};

}  // namespace kv::ui
