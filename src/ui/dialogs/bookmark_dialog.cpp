/*
 * Builds the bookmark dialog from a note edit and four columns, each a clickable flag image above
 * a radio button, one column per colour kind. The constructor checks the radio for the incoming
 * kind, and Kind() reads back whichever radio is checked. The event filter installed on every flag
 * turns a left click on it into checking and focusing the radio below. The window placement lives
 * in a function-local static handed to SetPlacement.
 */
#include "ui/dialogs/bookmark_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/dialogs/dialog_units.h"
#include "ui/listing/listing_images.h"

namespace kv::ui {
namespace {

// The static rectangle is shared by every DBookmark and outlives each dialog instance.
QRect& Placement() {
  static QRect placement;
  return placement;
}

constexpr int kFlagSide = 24;

// The flags as the dialog names them: red, green, blue, yellow.
const QColor kFlagColours[4] = {QColor(255, 0, 0), QColor(0, 160, 0), QColor(0, 0, 255), QColor(255, 215, 0)};
// The ampersand makes the following letter the radio's mnemonic, so Alt+R, Alt+G, Alt+B and Alt+Y
// pick a colour.
const char* const kRadioTexts[4] = {"&r", "&g", "&b", "&y"};

}  // namespace

DBookmark::DBookmark(const QString& note, std::int32_t kind, QWidget* parent)
    : ThemeDialog(parent), note_(new QLineEdit) {
  setObjectName("DBookmark");
  setWindowTitle("Bookmark");
  setFont(DialogFont());
  SetPlacement(&Placement());
  note_->setObjectName("edit11");
  note_->setMaxLength(kBookmarkNoteLimit);
  note_->setText(note);
  note_->setMinimumWidth(DialogUnits(font(), 160, 0).width());
  auto* noteGroup = new QGroupBox("&Note");
  auto* noteLayout = new QVBoxLayout(noteGroup);
  noteLayout->addWidget(note_);

  auto* colourGroup = new QGroupBox("Color");
  auto* colourLayout = new QGridLayout(colourGroup);
  auto* radios = new QButtonGroup(this);
  // Column k holds flag k above radio k, and the group id k equals the kind number. The same index
  // therefore serves flags_, radios_, Kind() and the event filter.
  for (int k = 0; k < 4; ++k) {
    QLabel* flag = new QLabel;
    flag->setObjectName(QString("image%1").arg(21 + k));
    flag->setPixmap(FlagImage(kFlagSide, kFlagColours[k]));
    flag->setAlignment(Qt::AlignCenter);
    flag->setCursor(Qt::PointingHandCursor);
    flag->installEventFilter(this);
    QRadioButton* radio = new QRadioButton(kRadioTexts[k]);
    radio->setObjectName(QString("radio%1").arg(31 + k));
    radios->addButton(radio, k);
    colourLayout->addWidget(flag, 0, k, Qt::AlignCenter);
    colourLayout->addWidget(radio, 1, k, Qt::AlignCenter);
    flags_[static_cast<std::size_t>(k)] = flag;
    radios_[static_cast<std::size_t>(k)] = radio;
  }
  // A kind outside 0 to 3 falls back to 0; for example, kind 7 checks the r radio.
  radios_[static_cast<std::size_t>(kind >= 0 && kind < 4 ? kind : 0)]->setChecked(true);
  note_->setFocus();

  auto* buttons = new QDialogButtonBox;
  ok_ = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  ok_->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(noteGroup);
  layout->addWidget(colourGroup);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(buttons, &QDialogButtonBox::accepted, this, &DBookmark::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &DBookmark::reject);
}

QString DBookmark::Note() const { return note_->text(); }

std::int32_t DBookmark::Kind() const {
  for (int k = 0; k < 4; ++k) {
    if (radios_[static_cast<std::size_t>(k)]->isChecked()) return k;
  }
  // Only reached if no radio is checked, which the constructor's initial check prevents.
  return 0;
}

bool DBookmark::eventFilter(QObject* watched, QEvent* event) {
  // Returning true swallows the press. Other events, other buttons and objects that are not flags
  // go on to ThemeDialog.
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    for (int k = 0; k < 4; ++k) {
      if (watched != flags_[static_cast<std::size_t>(k)]) continue;
      radios_[static_cast<std::size_t>(k)]->setChecked(true);
      radios_[static_cast<std::size_t>(k)]->setFocus();
      return true;
    }
  }
  return ThemeDialog::eventFilter(watched, event);
}

}  // namespace kv::ui
