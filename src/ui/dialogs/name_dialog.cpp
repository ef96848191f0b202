/*
 * Builds the name dialog around a NameDialog state and the document's name store. The combo box
 * lists the store's recent names, Validate re-enables OK on every change of the edit text, and
 * accept stores the name through AcceptNameDialog. When storing fails, the dialog stays open and
 * validates again instead of closing.
 */
#include "ui/dialogs/name_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/file_document.h"
#include "ui/dialogs/dialog_units.h"
#include "ui/qt_text.h"

namespace kv::ui {
namespace {

QRect& Placement() {
  static QRect placement;
  return placement;
}

}  // namespace

DName::DName(FileDocument& document, NameDialog state, QWidget* parent)
    : ThemeDialog(parent), document_(document), state_(std::move(state)), combo_(new QComboBox) {
  setObjectName("DName");
  setWindowTitle(ToQString(state_.title));
  setFont(DialogFont());
  SetPlacement(&Placement());
  combo_->setObjectName("combo11");
  combo_->setEditable(true);
  // NoInsert stops Enter from adding the typed text to the list; the list is only the store's
  // history.
  combo_->setInsertPolicy(QComboBox::NoInsert);
  combo_->setMinimumWidth(DialogUnits(font(), 180, 0).width());
  const BStringList& history = document_.Names().RecentNames();
  for (std::int32_t i = 0; i < history.Count(); ++i) combo_->addItem(ToQString(history.At(i)));
  // Set after the items are added, so the proposed name replaces the first history entry in the
  // edit. It is selected so typing replaces it.
  combo_->setEditText(ToQString(state_.proposed));
  combo_->lineEdit()->selectAll();

  auto* buttons = new QDialogButtonBox;
  ok_ = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  ok_->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(combo_);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(buttons, &QDialogButtonBox::accepted, this, &DName::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &DName::reject);
  connect(combo_, &QComboBox::editTextChanged, this, &DName::Validate);
  // The proposed text was set before this connection existed, so its signal was missed and OK is
  // checked here once.
  Validate();
  combo_->setFocus();
}

void DName::Validate() {
  // OK follows the rules' verdict on the current edit text against the name store.
  ok_->setEnabled(NameDialogAccepts(document_.Names(), state_, ToStringW(combo_->currentText())));
}

void DName::accept() {
  if (!AcceptNameDialog(document_, state_, ToStringW(combo_->currentText()))) {
    Validate();  // the store changed under the dialog: stay open
    return;
  }
  ThemeDialog::accept();
}

}  // namespace kv::ui
