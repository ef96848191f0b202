// DProperty: the options dialog.
//
// One tab per section given (its name as caption, its colour as the tab's
// strip) over one property grid per tab (child ids 100 + tab index), each
// grid editing the section it is given: the caller hands in clones, so that
// the dialog never touches the options themselves. Three buttons end it:
// save-as-defaults (6), "&Apply" (1) and "&Cancel" (2, the default); closing
// the window is Cancel. While a grid's cell editor is open, Apply and Cancel
// are disabled and the window does not close; afterwards Cancel comes back
// and Apply is enabled once any grid has changed a value. The dialog is 480
// pixels wide and as high as the section with the most rows needs. What each
// result does is the caller's (config/options_edit.h). Interface thread.
#pragma once

#include <QDialog>
#include <vector>

class QPushButton;
class QStackedWidget;

namespace kv {
class BPropertySection;
}

namespace kv::ui {

class BPropertyView;
class TabView;

inline constexpr int kPropertyViewId = 100;
inline constexpr int kSaveDefaultsButtonId = 6;
inline constexpr int kPropertyDialogWidth = 480;

class DProperty final : public QDialog {
  Q_OBJECT

 public:
  DProperty(const std::vector<BPropertySection*>& sections, QWidget* parent = nullptr);

  TabView* Tabs() const { return tabs_; }
  int ViewCount() const { return static_cast<int>(views_.size()); }
  BPropertyView* View(int index) const { return views_[static_cast<std::size_t>(index)]; }
  BPropertyView* CurrentView() const;
  QPushButton* DefaultsButton() const { return defaults_; }
  QPushButton* ApplyButton() const { return apply_; }
  QPushButton* CancelButton() const { return cancel_; }

  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool Editing() const;
  void EditStarted();
  void EditFinished();

  TabView* tabs_;
  QStackedWidget* pages_;
  std::vector<BPropertyView*> views_;
  QPushButton* defaults_;
  QPushButton* apply_;
  QPushButton* cancel_;
};

}  // namespace kv::ui
