// DMakerArray: the array dialog (dialog 1002) a data maker shows before it
// makes elements over a selection.
//
// Shows the selection's bytes and whole elements, takes the elements per line
// and the three check boxes that the whole run shares. OK is enabled only
// when the selection holds an element; on OK the elements per line, kept
// within 1 to 255, and the check boxes go back to the caller's values (Cancel
// leaves them as they were). The rules are listing/show_as_array.h.
// Interface thread.
#pragma once

#include "listing/show_as_array.h"
#include "ui/theme_dialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kv::ui {

inline constexpr int kArrayDialogId = 1002;

class DMakerArray final : public ThemeDialog {
  Q_OBJECT

 public:
  DMakerArray(ArrayDialogValues& values, ArrayDialogChecks& checks, QWidget* parent = nullptr);

  QLineEdit* BytesField() const { return bytes_; }
  QLineEdit* ElementsField() const { return elements_; }
  QLineEdit* PerLineEdit() const { return perLine_; }
  QCheckBox* DecimalBox() const { return decimal_; }
  QCheckBox* SignedBox() const { return signed_; }
  QCheckBox* CollapsedBox() const { return collapsed_; }
  QPushButton* OkButton() const { return ok_; }

  void accept() override;

 private:
  ArrayDialogValues& values_;
  ArrayDialogChecks& checks_;
  QLineEdit* bytes_;
  QLineEdit* elements_;
  QLineEdit* perLine_;
  QCheckBox* decimal_;
  QCheckBox* signed_;
  QCheckBox* collapsed_;
  QPushButton* ok_;
};

}  // namespace kv::ui
