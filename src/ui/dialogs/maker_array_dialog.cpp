/*
 * Builds the array dialog over references to the caller's values and checks. The byte and element
 * counts are shown read-only, while the per-line field and three check boxes are editable, and
 * only accept writes anything back. Placement keeps one static rectangle that every instance hands
 * to SetPlacement. accept repeats the OK-enabled test, so it stores nothing when the selection
 * holds no element, whatever calls it.
 */
#include "ui/dialogs/maker_array_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialogs/dialog_units.h"

namespace kv::ui {
namespace {

// One rectangle for the life of the program, shared by every DMakerArray.
QRect& Placement() {
  static QRect placement;
  return placement;
}

// Read-only and NoFocus, so Tab skips the field. The layout takes ownership of it once added.
QLineEdit* ReadOnlyNumber(const char* name, std::int64_t value) {
  auto* field = new QLineEdit(QString::number(value));
  field->setObjectName(name);
  field->setReadOnly(true);
  field->setFocusPolicy(Qt::NoFocus);
  return field;
}

}  // namespace

// values_ and checks_ are references, so the caller's objects must outlive the dialog.
DMakerArray::DMakerArray(ArrayDialogValues& values, ArrayDialogChecks& checks, QWidget* parent)
    : ThemeDialog(parent),
      values_(values),
      checks_(checks),
      bytes_(ReadOnlyNumber("edit11", values.bytes)),
      elements_(ReadOnlyNumber("edit12", values.elements)),
      perLine_(new QLineEdit(QString::number(values.elementsPerLine))),
      decimal_(new QCheckBox("&Decimal")),
      signed_(new QCheckBox("&Signed")),
      collapsed_(new QCheckBox("&Collapsed")) {
  setObjectName("DMakerArray");
  setWindowTitle("Array");
  setFont(DialogFont());
  SetPlacement(&Placement());
  perLine_->setObjectName("edit13");
  // A number field: digits only; the limit to 1..255 is applied on OK.
  perLine_->setValidator(new QIntValidator(0, 99999, perLine_));
  decimal_->setObjectName("check14");
  signed_->setObjectName("check15");
  collapsed_->setObjectName("check16");
  decimal_->setChecked(checks.decimal);
  signed_->setChecked(checks.isSigned);
  collapsed_->setChecked(checks.collapsed);
  // All three fields get the same fixed width of 48 horizontal dialog units.
  const int fieldWidth = DialogUnits(font(), 48, 0).width();
  for (QLineEdit* field : {bytes_, elements_, perLine_}) field->setFixedWidth(fieldWidth);

  auto* form = new QFormLayout;
  form->addRow("Bytes:", bytes_);
  form->addRow("Elements:", elements_);
  auto* perLineLabel = new QLabel("&Elements per line:");
  perLineLabel->setBuddy(perLine_);
  form->addRow(perLineLabel, perLine_);
  auto* buttons = new QDialogButtonBox;
  ok_ = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  ok_->setDefault(true);
  // The test reads only values, which nothing changes while the dialog is open, so it is set once.
  ok_->setEnabled(ArrayDialogOkEnabled(values));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(decimal_);
  layout->addWidget(signed_);
  layout->addWidget(collapsed_);
  layout->addWidget(buttons);
  // The dialog keeps its layout's size and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(buttons, &QDialogButtonBox::accepted, this, &DMakerArray::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &DMakerArray::reject);
  // The per-line field takes focus with its text selected, so typing replaces the number.
  perLine_->setFocus();
  perLine_->selectAll();
}

void DMakerArray::accept() {
  if (!ArrayDialogOkEnabled(values_)) return;
  // An empty field parses as 0 and, like any other value, is left to LimitElementsPerLine.
  values_.elementsPerLine = LimitElementsPerLine(perLine_->text().toLongLong());
  checks_.decimal = decimal_->isChecked();
  checks_.isSigned = signed_->isChecked();
  checks_.collapsed = collapsed_->isChecked();
  ThemeDialog::accept();
}

}  // namespace kv::ui
