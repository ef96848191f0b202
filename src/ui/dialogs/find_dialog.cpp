/*
 * Lays out the Find dialog and keeps its controls as a view of a FindDialogModel. Every control is
 * registered by numeric id in controls_, and each check box also in boxes_ with the FindControls
 * flag it shows. A click calls the model, and then Refresh rewrites every box and radio from the
 * model with signals blocked, so the rewrite cannot feed back into the model. Slot rows refresh
 * separately: at construction, after a slot Cancel, and on each find message. accept stores the
 * pattern, lets the model decide, and closes only then, keeping the model's flags.
 */
#include "ui/dialogs/find_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "document/messages.h"
#include "scans/find_flags.h"
#include "session/find_dialog_model.h"
#include "ui/dialogs/hex_combobox.h"
#include "ui/qt_text.h"
#include "ui/theme_paint.h"

namespace kv::ui {
namespace {

// Maximum pattern length, applied to both edits of the combo box.
constexpr int kPatternLimit = 512;

constexpr int kPattern = 11;
constexpr int kModeLine = 21, kModeHex = 22, kModeString = 23;
constexpr int kUp = 41, kDown = 42;
constexpr int kFind1 = 81, kFind2 = 82;
constexpr int kSlotText1 = 83, kSlotCancel1 = 85;

// Binds a check box's control id and caption to the FindControls flag it shows. The tables of
// these drive both construction and Refresh.
struct Box {
  int id;
  const char* caption;
  bool FindControls::* member;
};

constexpr Box kStringBoxes[] = {{31, "Ascii", &FindControls::ascii},
                                {32, "Unicode at odd addresses", &FindControls::unicodeOdd},
                                {33, "Unicode at even addresses", &FindControls::unicodeEven}};
constexpr Box kRangeBoxes[] = {{43, "Start at current", &FindControls::atCurrent},
                               {44, "Selection", &FindControls::selection}};
constexpr Box kSectionBoxes[] = {{51, "Code section(s)", &FindControls::codeSections},
                                 {52, "Data section(s)", &FindControls::dataSections}};
constexpr Box kLineBoxes[] = {{61, "Code", &FindControls::codeLines},
                              {62, "Data", &FindControls::dataLines},
                              {63, "Comments", &FindControls::comments},
                              {71, "Match case", &FindControls::matchCase}};

// Flags with no entry here, which are the three string choices, count as always enabled.
bool EnabledBox(const FindControlsEnabled& e, bool FindControls::* member) {
  if (member == &FindControls::atCurrent) return e.atCurrent;
  if (member == &FindControls::selection) return e.selection;
  if (member == &FindControls::codeSections) return e.codeSections;
  if (member == &FindControls::dataSections) return e.dataSections;
  if (member == &FindControls::codeLines) return e.codeLines;
  if (member == &FindControls::dataLines) return e.dataLines;
  if (member == &FindControls::comments) return e.comments;
  if (member == &FindControls::matchCase) return e.matchCase;
  return true;
}

}  // namespace

QRect FindDialog::placement_;

FindDialog::FindDialog(FindDialogModel& model, QWidget* parent) : ThemeDialog(parent), model_(model) {
  setWindowTitle("Find");
  setObjectName("findDialog");
  SetPlacement(&placement_);
  Build();
  // History entries are listed, then the current index is cleared so the box does not show entry
  // 0. The edit text comes from the model's pattern instead.
  for (std::int32_t i = 0; i < model_.HistoryCount(); ++i) pattern_->addItem(ToQString(model_.HistoryText(i)));
  pattern_->setCurrentIndex(-1);
  pattern_->SetText(ToQString(model_.Controls().pattern));
  // Refresh must follow Build, because it looks up every control by id.
  Refresh();
  RefreshSlots();
  pattern_->setFocus(Qt::OtherFocusReason);
}

QAbstractButton* FindDialog::AddButton(QAbstractButton* button, int id) {
  controls_[id] = button;
  button->setObjectName(QString("control%1").arg(id));
  return button;
}

void FindDialog::Build() {
  auto* layout = new QVBoxLayout(this);
  pattern_ = new HexCombobox(this);
  pattern_->setObjectName(QString("control%1").arg(kPattern));
  pattern_->setFont(MakeFixedFont(FixedFace::kFindEdit));
  pattern_->SetMaxLength(kPatternLimit);
  pattern_->setMinimumWidth(420);
  controls_[kPattern] = pattern_;
  // activated is emitted for a user's choice from the list, not for programmatic index changes.
  connect(pattern_, &QComboBox::activated, this, [this](int index) { ChooseHistory(index); });
  layout->addWidget(pattern_);

  auto addBoxes = [this](QLayout* into, const auto& boxes) {
    for (const Box& box : boxes) {
      auto* check = static_cast<QCheckBox*>(AddButton(new QCheckBox(box.caption), box.id));
      boxes_[box.id] = box.member;
      into->addWidget(check);
      // The member pointer is captured by value, so each box writes its own flag. Refresh
      // afterwards shows any other checked or enabled state the model changed in response.
      connect(check, &QCheckBox::toggled, this, [this, member = box.member](bool on) {
        model_.SetBox(member, on);
        Refresh();
      });
    }
  };
  auto addRadio = [this](QLayout* into, QButtonGroup* group, int id, const char* caption) {
    auto* radio = static_cast<QRadioButton*>(AddButton(new QRadioButton(caption), id));
    group->addButton(radio, id);
    into->addWidget(radio);
  };

  auto* grid = new QGridLayout;
  auto* modeGroup = new QGroupBox("Mode");
  auto* modeLayout = new QVBoxLayout(modeGroup);
  auto* modes = new QButtonGroup(this);
  addRadio(modeLayout, modes, kModeLine, "Line find");
  addRadio(modeLayout, modes, kModeHex, "Hex dump");
  addRadio(modeLayout, modes, kModeString, "String");
  connect(modes, &QButtonGroup::idClicked, this, [this](int id) {
    // Maps the clicked radio id back to a mode constant; any other id counts as line find.
    ChooseMode(id == kModeHex ? kFindModeHex : id == kModeString ? kFindModeString : kFindModeLine);
  });
  grid->addWidget(modeGroup, 0, 0);

  auto* stringGroup = new QGroupBox("String");
  auto* stringLayout = new QVBoxLayout(stringGroup);
  addBoxes(stringLayout, kStringBoxes);
  grid->addWidget(stringGroup, 0, 1);

  auto* directionGroup = new QGroupBox("Direction");
  auto* directionLayout = new QVBoxLayout(directionGroup);
  auto* directions = new QButtonGroup(this);
  addRadio(directionLayout, directions, kUp, "Up");
  addRadio(directionLayout, directions, kDown, "Down");
  addBoxes(directionLayout, kRangeBoxes);
  connect(directions, &QButtonGroup::idClicked, this, [this](int id) {
    // Up and Down share one flag, which is true only when the Up radio was clicked.
    model_.SetBox(&FindControls::up, id == kUp);
    Refresh();
  });
  grid->addWidget(directionGroup, 1, 0);

  auto* sectionGroup = new QGroupBox("Search in");
  auto* sectionLayout = new QVBoxLayout(sectionGroup);
  addBoxes(sectionLayout, kSectionBoxes);
  sectionLayout->addStretch();
  grid->addWidget(sectionGroup, 1, 1);

  auto* lineGroup = new QGroupBox("Lines");
  auto* lineLayout = new QVBoxLayout(lineGroup);
  addBoxes(lineLayout, kLineBoxes);
  lineLayout->addStretch();
  // The Lines group spans both grid rows in the third column.
  grid->addWidget(lineGroup, 0, 2, 2, 1);
  layout->addLayout(grid);

  auto* slotGroup = new QGroupBox("Result");
  auto* slotLayout = new QGridLayout(slotGroup);
  auto* slotButtons = new QButtonGroup(this);
  for (int i = 0; i < 2; ++i) {
    auto* radio = new QRadioButton(i == 0 ? "Find1" : "Find2");
    AddButton(radio, kFind1 + i);
    slotButtons->addButton(radio, kFind1 + i);
    slotText_[i] = new QLabel;
    slotText_[i]->setObjectName(QString("control%1").arg(kSlotText1 + i));
    slotText_[i]->setMinimumWidth(160);
    controls_[kSlotText1 + i] = slotText_[i];
    slotCancel_[i] = static_cast<QPushButton*>(AddButton(new QPushButton("Cancel"), kSlotCancel1 + i));
    // Not auto-default, so Enter still goes to OK even while this Cancel button has the focus.
    slotCancel_[i]->setAutoDefault(false);
    connect(slotCancel_[i], &QPushButton::clicked, this, [this, i] {
      model_.CancelSlot(i);
      RefreshSlots();
    });
    slotLayout->addWidget(radio, i, 0);
    slotLayout->addWidget(slotText_[i], i, 1);
    slotLayout->addWidget(slotCancel_[i], i, 2);
  }
  // The model numbers slots 1 and 2 here, but CancelSlot, SlotStateText and SlotRunning take 0 and
  // 1.
  connect(slotButtons, &QButtonGroup::idClicked, this, [this](int id) { model_.SetSlot(id == kFind2 ? 2 : 1); });
  layout->addWidget(slotGroup);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // Ids 1 and 2 register the standard OK and Cancel buttons so Control can return them.
  AddButton(buttons->button(QDialogButtonBox::Ok), 1);
  AddButton(buttons->button(QDialogButtonBox::Cancel), 2);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &FindDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &FindDialog::reject);
  layout->addWidget(buttons);
}

QWidget* FindDialog::Control(int id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

void FindDialog::Refresh() {
  const FindControls& c = model_.Controls();
  const FindControlsEnabled enabled = model_.Enabled();
  for (const auto& [id, member] : boxes_) {
    // AddButton stored every id of boxes_ in controls_ too, so this lookup finds a button.
    auto* box = static_cast<QAbstractButton*>(Control(id));
    const QSignalBlocker block(box);
    box->setChecked(c.*member);
    box->setEnabled(EnabledBox(enabled, member));
  }
  const int modeId = c.mode == kFindModeHex ? kModeHex : c.mode == kFindModeString ? kModeString : kModeLine;
  for (const int id : {kModeLine, kModeHex, kModeString, kUp, kDown, kFind1, kFind2}) {
    auto* radio = static_cast<QAbstractButton*>(Control(id));
    const QSignalBlocker block(radio);
    const bool on = id == modeId || (id == kUp && c.up) || (id == kDown && !c.up) ||
                    (id == kFind1 && model_.Slot() == 1) || (id == kFind2 && model_.Slot() == 2);
    // A radio button can only be unchecked by checking another of its group.
    if (on) radio->setChecked(true);
  }
  // Hex mode follows the mode alone, so switching mode moves the text between the combo's two
  // edits.
  pattern_->SetHexMode(c.mode == kFindModeHex);
  // The pattern-language help appears as a tool tip only in line find; other modes clear it.
  pattern_->setToolTip(c.mode == kFindModeLine ? ToQString(kFindPatternHelp) : QString());
}

void FindDialog::RefreshSlots() {
  for (int i = 0; i < 2; ++i) {
    slotText_[i]->setText(ToQString(model_.SlotStateText(i)));
    // A slot's Cancel is enabled only while the model reports that slot's find as running.
    slotCancel_[i]->setEnabled(model_.SlotRunning(i));
  }
}

void FindDialog::ChooseMode(std::uint32_t mode) {
  model_.ChooseMode(mode);
  Refresh();
}

void FindDialog::ChooseHistory(int index) {
  // If the model rejects the index, nothing changes. Otherwise the controls and then the edit text
  // are set from the model's state after the choice.
  if (!model_.ChooseHistory(index)) return;
  Refresh();
  pattern_->SetText(ToQString(model_.Controls().pattern));
}

// Messages other than kMsgFind are ignored.
void FindDialog::OnFindMessage(const Message& message) {
  if (message.id == kMsgFind) RefreshSlots();
}

void FindDialog::accept() {
  // The visible edit's text is stored first, because the model's Accept judges that pattern.
  model_.SetPattern(ToStringW(pattern_->Text()));
  std::uint32_t flags = 0;
  // On refusal the dialog stays open, the focus returns to the pattern, and flags_ keeps its
  // previous value.
  if (!model_.Accept(&flags)) {
    pattern_->setFocus(Qt::OtherFocusReason);
    return;
  }
  flags_ = flags;
  ThemeDialog::accept();
}

}  // namespace kv::ui
