/*
 * Runs the go-to dialog as an edit over a list, with the rules left to GoToList, GoToTarget and
 * AcceptGoTo. textEdited refills the list from the typed text. textChanged, which also fires when
 * Choose copies an entry, re-validates and enables OK only for a text that names an address. An
 * event filter on the edit moves the list's current row on Up and Down. accept closes only when
 * AcceptGoTo yields an address.
 */
#include "ui/dialogs/goto_dialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "session/dialog_rules.h"
#include "ui/dialogs/dialog_units.h"
#include "ui/qt_text.h"

namespace kv::ui {
namespace {

QRect& Placement() {
  static QRect placement;
  return placement;
}

}  // namespace

DGoto::DGoto(FileDocument& document, QWidget* parent)
    : ThemeDialog(parent), document_(document), edit_(new QLineEdit), list_(new QListWidget) {
  setObjectName("DGoto");
  setWindowTitle("Goto");
  setFont(DialogFont());
  SetPlacement(&Placement());
  edit_->setObjectName("edit11");
  list_->setObjectName("list11");
  // The list never takes the focus, so keys stay in the edit and reach the event filter.
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setUniformItemSizes(true);
  const QSize combo = DialogUnits(font(), 252, 174);
  edit_->setMinimumWidth(combo.width());
  // Together the edit and list fill the 252 × 174 unit combo area, so the list gets the height
  // left under the edit.
  list_->setMinimumSize(combo.width(), combo.height() - edit_->sizeHint().height());
  edit_->installEventFilter(this);

  auto* buttons = new QDialogButtonBox;
  ok_ = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
  cancel_ = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  ok_->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  layout->addWidget(edit_);
  layout->addWidget(list_, 1);
  layout->addSpacing(DialogUnits(font(), 0, 6).height());
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &DGoto::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &DGoto::reject);
  // Only typing refills the list; a chosen entry keeps the list it came from.
  connect(edit_, &QLineEdit::textEdited, this, &DGoto::Refill);
  connect(edit_, &QLineEdit::textChanged, this, &DGoto::Validate);
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { Choose(list_->row(item)); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    Choose(list_->row(item));
    if (ok_->isEnabled()) accept();
  });
  Refill(QString());
  Validate();
  edit_->setFocus();
}

void DGoto::Refill(const QString& text) {
  const DialogList list = GoToList(document_, ToStringW(text));
  cut_ = list.cut;
  // Painting is paused while the list is cleared and refilled, so it repaints once rather than per
  // item.
  list_->setUpdatesEnabled(false);
  list_->clear();
  QStringList entries;
  entries.reserve(static_cast<qsizetype>(list.entries.size()));
  for (const StringW& entry : list.entries) entries.push_back(ToQString(entry));
  list_->addItems(entries);
  list_->setUpdatesEnabled(true);
}

void DGoto::Validate() { ok_->setEnabled(GoToTarget(document_, ToStringW(edit_->text())) != kNoAddress); }

void DGoto::Choose(int row) {
  // Rows outside the list, such as -1 from a missing item, are ignored.
  if (row < 0 || row >= list_->count()) return;
  list_->setCurrentRow(row);
  edit_->setText(list_->item(row)->text());  // textChanged validates
}

bool DGoto::eventFilter(QObject* watched, QEvent* event) {
  // With an empty list, Up and Down go on to the edit unchanged.
  if (watched == edit_ && event->type() == QEvent::KeyPress && list_->count() > 0) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
      const int row = list_->currentRow();
      // Down from no current row goes to row 0, and both directions stop at the ends. With 5 rows,
      // Down from row 4 stays on 4, and Up from row 0 or from no row gives 0.
      const int next = key == Qt::Key_Down ? (row < 0 ? 0 : std::min(row + 1, list_->count() - 1)) : std::max(row - 1, 0);
      Choose(next);
      return true;
    }
  }
  return ThemeDialog::eventFilter(watched, event);
}

void DGoto::accept() {
  const Address target = AcceptGoTo(document_, ToStringW(edit_->text()));
  // A text that names no address keeps the dialog open and leaves target_ unchanged.
  if (target == kNoAddress) return;
  target_ = target;
  ThemeDialog::accept();
}

}  // namespace kv::ui
