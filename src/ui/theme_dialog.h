// ThemeDialog: the base of the program's dialogs. It colours them from the
// theme (the dialog and its labels slot 0, edit fields slot 14, every text
// slot 5) and, given a placement that the caller keeps, opens where that
// placement says and stores its window's place back on OK, so that each
// dialog reopens where it was left. Interface thread.
#pragma once

#include <QDialog>
#include <QRect>

namespace kv::ui {

class ThemeDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ThemeDialog(QWidget* parent = nullptr);

  // The caller's placement (may be null); an empty one leaves the dialog
  // where the window system puts it.
  void SetPlacement(QRect* placement) { placement_ = placement; }

  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QRect* placement_ = nullptr;
  bool placed_ = false;
};

}  // namespace kv::ui
