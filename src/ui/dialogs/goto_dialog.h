// DGoto: the go-to dialog (dialog 1006, command 311).
//
// An edit over a permanent list, as a simple combo box shows them. The list
// opens with the document's go-to history and OK disabled; each key
// re-validates the text and refills the list with the names that contain it
// (the history again for an empty text). Choosing an entry (a click, or Up
// and Down in the edit) copies it into the edit without refilling the list;
// a double click also presses OK. OK remembers the text in the history and
// closes with the address it names. The rules are session/dialog_rules.h.
// Interface thread.
#pragma once

#include "foundation/types.h"
#include "ui/theme_dialog.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace kv {
class FileDocument;
}

namespace kv::ui {

inline constexpr int kGoToDialogId = 1006;

class DGoto final : public ThemeDialog {
  Q_OBJECT

 public:
  explicit DGoto(FileDocument& document, QWidget* parent = nullptr);

  // The address OK chose (kNoAddress before OK).
  Address Target() const { return target_; }

  QLineEdit* Edit() const { return edit_; }
  QListWidget* List() const { return list_; }
  QPushButton* OkButton() const { return ok_; }
  // The list shows fewer names than contain the text.
  bool ListCut() const { return cut_; }

  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Refill(const QString& text);
  void Validate();
  void Choose(int row);

  FileDocument& document_;
  QLineEdit* edit_;
  QListWidget* list_;
  QPushButton* ok_;
  QPushButton* cancel_;
  Address target_ = kNoAddress;
  bool cut_ = false;
};

}  // namespace kv::ui
