/*
 * Builds the open-file dialog's controls and keeps them in step with an OpenDialogModel, which
 * holds every rule. User changes flow one way: each control's signal calls a model setter. State
 * flows back the other way through MirrorMain, which calls MirrorSelection, which calls
 * MirrorChecks, which ends in UpdateOk. Each step rewrites its controls under QSignalBlocker, or
 * through setters that emit no user signal, so mirroring never feeds back into the model. A typed
 * file name arms a single-shot timer, and the name reaches the model only through Refresh, which
 * also rebuilds the parser lists.
 */
#include "ui/open_file_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "parsers/sture_definitions.h"
#include "ui/base_address_edit.h"
#include "ui/file_filter.h"
#include "ui/qt_text.h"
#include "ui/text_dialog.h"

namespace kv::ui {
namespace {

// The group box takes the layout through setLayout. The box itself gets its parent when the grid
// is installed on the dialog.
QGroupBox* Group(const QString& title, QLayout* layout) {
  auto* group = new QGroupBox(title);
  group->setLayout(layout);
  return group;
}

}  // namespace

// The widgets are created without a parent and become the dialog's children once the grid's layout
// is set on it below. The timer is parented to the dialog at once.
DOpenfile::DOpenfile(const FileParserList& parsers, OpenRecord& open, QWidget* parent)
    : ThemeDialog(parent),
      model_(parsers, open),
      typingTimer_(new QTimer(this)),
      file_(new QComboBox),
      browse_(new QPushButton("...")),
      mainParser_(new QComboBox),
      base_(new BaseAddressEdit),
      code16_(new QRadioButton("&16")),
      code32_(new QRadioButton("3&2")),
      code64_(new QRadioButton("6&4")),
      codeData_(new QRadioButton("&Data")),
      bigEndian_(new QCheckBox("&Big-endian")),
      refers_(new QCheckBox("&Refers")),
      wideOdd_(new QCheckBox("W&ide@odd")),
      wideEven_(new QCheckBox("&Wide@even")),
      ascii_(new QCheckBox("&Ascii")),
      secondParser_(new QComboBox),
      restore_(new QCheckBox("&Restore saved state")) {
  setObjectName("DOpenfile");
  setWindowTitle("Open file");
  file_->setEditable(true);
  // NoInsert keeps typed names out of the drop-down list, so the list shows only the recent files
  // added below.
  file_->setInsertPolicy(QComboBox::NoInsert);
  file_->setMinimumContentsLength(48);
  file_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // The button is just wide enough for its "..." caption plus 24 pixels of padding.
  browse_->setFixedWidth(browse_->fontMetrics().horizontalAdvance("...") + 24);
  auto* buttons = new QDialogButtonBox;
  ok_ = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
  cancel_ = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  ok_->setDefault(true);

  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(file_, 1);
  fileRow->addWidget(browse_);
  auto* mainRow = new QHBoxLayout;
  mainRow->addWidget(mainParser_, 1);
  auto* baseRow = new QHBoxLayout;
  baseRow->addWidget(base_);
  auto* codeRow = new QHBoxLayout;
  for (QRadioButton* radio : {code16_, code32_, code64_, codeData_}) codeRow->addWidget(radio);
  auto* codeGroup = new QButtonGroup(this);
  // The QButtonGroup joins the four radios into one exclusive set.
  for (QRadioButton* radio : {code16_, code32_, code64_, codeData_}) codeGroup->addButton(radio);
  auto* optionsRow = new QVBoxLayout;
  optionsRow->addWidget(bigEndian_);
  optionsRow->addWidget(refers_);
  auto* stringsRow = new QVBoxLayout;
  for (QCheckBox* box : {wideOdd_, wideEven_, ascii_}) stringsRow->addWidget(box);
  auto* secondRow = new QHBoxLayout;
  secondRow->addWidget(secondParser_, 1);

  auto* grid = new QGridLayout;
  // Row 0 holds the file field across all three columns. The string-scan group in column 2 spans
  // rows 2 and 3, beside the code-size, options and second-parser groups.
  grid->addWidget(Group("The &File", fileRow), 0, 0, 1, 3);
  grid->addWidget(Group("&Main parser", mainRow), 1, 0, 1, 2);
  grid->addWidget(Group("&Base address", baseRow), 1, 2);
  grid->addWidget(Group("Codesize", codeRow), 2, 0);
  grid->addWidget(Group("Options", optionsRow), 2, 1);
  grid->addWidget(Group("Scan stringz", stringsRow), 2, 2, 2, 1);
  grid->addWidget(Group("&Second parser", secondRow), 3, 0, 1, 2);
  grid->addWidget(restore_, 4, 0, 1, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);

  // Each edit restarts the single-shot timer, so a burst of keystrokes causes one Refresh,
  // kFileRefreshDelayMs after the last key.
  typingTimer_->setSingleShot(true);
  typingTimer_->setTimerType(Qt::PreciseTimer);
  typingTimer_->setInterval(kFileRefreshDelayMs);
  connect(typingTimer_, &QTimer::timeout, this, &DOpenfile::Refresh);
  // textEdited fires only on user edits, not on setEditText. Programmatic changes to the field
  // therefore never disable OK or arm the timer.
  connect(file_->lineEdit(), &QLineEdit::textEdited, this, [this] {
    typing_ = true;
    ok_->setEnabled(false);
    typingTimer_->start();
  });
  // activated fires when the user picks a recent file from the list, so that name is refreshed
  // without the delay.
  connect(file_, &QComboBox::activated, this, [this] { Refresh(); });
  connect(browse_, &QPushButton::clicked, this, &DOpenfile::Browse);
  // The main parser decides the second-parser list and the option controls, so all of these are
  // mirrored again after the model takes the new index.
  connect(mainParser_, &QComboBox::currentIndexChanged, this, [this](int index) {
    model_.SelectMain(index);
    MirrorSelection();
  });
  connect(secondParser_, &QComboBox::currentIndexChanged, this, [this](int index) {
    model_.SelectSecond(index);
    UpdateOk();
  });
  // textChanged also fires on setText, which is why MirrorSelection blocks base_'s signals while
  // it writes the model's base text.
  connect(base_, &QLineEdit::textChanged, this, [this](const QString& text) {
    model_.SetBaseText(ToStringW(text));
    UpdateOk();
  });
  // The radios are paired with the code size each one stands for. The Data radio carries
  // kCodeSizeData.
  const std::pair<QRadioButton*, std::uint16_t> radios[] = {
      {code16_, 16}, {code32_, 32}, {code64_, 64}, {codeData_, kCodeSizeData}};
  for (const auto& [radio, size] : radios) {
    // The size is copied into the lambda by an init-capture, because a structured binding cannot
    // be captured by name before C++20.
    connect(radio, &QRadioButton::clicked, this, [this, size = size] {
      model_.ChooseCodeSize(size);
      // Choosing a code size can change which options are enabled or checked, so the checks are
      // mirrored again.
      MirrorChecks();
    });
  }
  // clicked is not emitted by setChecked, so MirrorChecks can set these boxes without calling back
  // into the model.
  connect(bigEndian_, &QCheckBox::clicked, this, [this](bool checked) { model_.SetBigEndian(checked); });
  connect(refers_, &QCheckBox::clicked, this, [this](bool checked) { model_.SetRefers(checked); });
  for (QCheckBox* box : {wideOdd_, wideEven_, ascii_}) {
    connect(box, &QCheckBox::clicked, this, [this] {
      // All three scan flags are passed together whenever any one box is clicked.
      model_.SetStringScans(wideOdd_->isChecked(), wideEven_->isChecked(), ascii_->isChecked());
    });
  }
  connect(restore_, &QCheckBox::clicked, this, [this](bool checked) { model_.SetRestoreState(checked); });
  connect(ok_, &QPushButton::clicked, this, &DOpenfile::OnOk);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // The model is begun before the file field and the controls read their first state from it.
  model_.Begin();
  {
    // The blocker keeps the initial fill of the combo box from reaching any handler.
    const QSignalBlocker blocker(file_);
    for (std::int32_t i = 0; i < open.recentFiles.Count(); ++i) file_->addItem(ToQString(open.recentFiles.At(i)));
    file_->setEditText(ToQString(model_.FileName()));
  }
  MirrorMain();
}

DOpenfile::~DOpenfile() = default;

// Any size other than 16, 32 or 64 maps to the Data radio, kCodeSizeData included.
QRadioButton* DOpenfile::CodeRadio(std::uint16_t codeSize) const {
  switch (codeSize) {
    case 16:
      return code16_;
    case 32:
      return code32_;
    case 64:
      return code64_;
    default:
      return codeData_;
  }
}

void DOpenfile::OfferStateRestore(const Options& options) {
  // The model keeps the address of options, so the options must outlive its use here. The controls
  // are mirrored again because the restore box and the model's state can change.
  model_.SetStateOptions(&options);
  MirrorMain();
}

void DOpenfile::Refresh() {
  // Stopping the timer keeps a pending timeout from refreshing a second time when this is reached
  // from activated, Browse or OnOk. typing_ is cleared before mirroring so that the final UpdateOk
  // can enable OK again.
  typingTimer_->stop();
  typing_ = false;
  model_.SetFileName(ToStringW(file_->currentText()));
  MirrorMain();
  emit refreshed();
}

void DOpenfile::Browse() {
  const QString current = file_->currentText();
  // A name containing a slash opens the file chooser at that path. For example, "/tmp/a.bin"
  // starts there, while "a.bin" starts in the working directory.
  const QString start = current.contains(u'/') ? current : QDir::currentPath();
  const QString chosen = QFileDialog::getOpenFileName(this, QString(), start, QtFileFilter(ToQString(kOpenFileFilter)));
  // Cancelling the chooser returns an empty string, which leaves the field and the model
  // untouched.
  if (chosen.isEmpty()) return;
  // setEditText emits no textEdited, so Refresh is called directly instead of waiting for the
  // timer.
  file_->setEditText(chosen);
  focusNextChild();
  Refresh();
}

void DOpenfile::OnOk() {
  // A typed name whose delay has not yet run out is refreshed first, so Accept judges the name the
  // user sees.
  if (typing_) Refresh();
  if (model_.Accept()) {
    accept();
    return;
  }
  if (!model_.StructureErrors().empty()) {
    // Shown over the dialog, which stays open so that the user can mend the
    // file and confirm again.
    auto* report = new DText(ToQString(kStureReportTitle), ToQString(model_.StructureErrors()), this);
    // The report deletes itself on close, and report_ is a QPointer, so StructureReport returns
    // null afterwards.
    report->setAttribute(Qt::WA_DeleteOnClose);
    report_ = report;
    // open() shows the report window-modally over the dialog, without blocking here.
    report->open();
  }
  // After a refused OK, the button's state is re-read from the model.
  UpdateOk();
}

// Rebuilds the main-parser list. When the file is missing, the list holds only the not-found item
// and is disabled. The tooltip carries the model's problem text in either case.
void DOpenfile::MirrorMain() {
  {
    const QSignalBlocker blocker(mainParser_);
    mainParser_->clear();
    if (model_.FileExists()) {
      for (const MainParserItem& item : model_.MainItems()) mainParser_->addItem(ToQString(item.text));
      // The blocker stops this index change from calling SelectMain again.
      mainParser_->setCurrentIndex(model_.SelectedMain());
    } else {
      mainParser_->addItem(ToQString(kFileNotFoundItem));
    }
    mainParser_->setEnabled(model_.FileExists());
    mainParser_->setToolTip(QString::fromStdString(model_.FileProblem()));
  }
  // The second list and the option controls depend on the main selection, so they are mirrored
  // next.
  MirrorSelection();
}

void DOpenfile::MirrorSelection() {
  {
    const QSignalBlocker blocker(secondParser_);
    secondParser_->clear();
    for (const SecondParserItem& item : model_.SecondItems()) secondParser_->addItem(ToQString(item.text));
    // An empty second-parser list still shows a placeholder item, so the box is never blank.
    if (model_.SecondItems().empty()) secondParser_->addItem(ToQString(kNoSecondParserItem));
    secondParser_->setCurrentIndex(model_.SelectedSecond());
    secondParser_->setEnabled(model_.SecondListEnabled());
  }
  restore_->setEnabled(model_.StateOffered());
  // The box is checked only while a saved state is offered, so a disabled box never shows a stale
  // check.
  restore_->setChecked(model_.StateOffered() && model_.RestoreState());
  const OpenControls& controls = model_.Controls();
  {
    const QSignalBlocker blocker(base_);
    // Blocked so that writing the base text does not call SetBaseText with the value the model
    // just supplied.
    base_->setText(ToQString(controls.baseText));
  }
  base_->setEnabled(controls.baseEditable);
  MirrorChecks();
}

void DOpenfile::MirrorChecks() {
  const OpenControls& controls = model_.Controls();
  // With a parse record, the radio for the code size is checked. Without one, it is set unchecked,
  // and the loop below clears the rest.
  CodeRadio(controls.codeSize)->setChecked(model_.Record() != nullptr);
  if (model_.Record() == nullptr) {
    // No offer: no radio stands for anything.
    for (QRadioButton* radio : {code16_, code32_, code64_, codeData_}) {
      // An auto-exclusive radio does not clear its own check, so exclusivity is switched off
      // around each setChecked(false).
      radio->setAutoExclusive(false);
      radio->setChecked(false);
      radio->setAutoExclusive(true);
    }
  }
  codeData_->setEnabled(controls.dataEnabled);
  code16_->setEnabled(controls.bits16Enabled);
  code32_->setEnabled(controls.bits32Enabled);
  code64_->setEnabled(controls.bits64Enabled);
  bigEndian_->setChecked(controls.bigEndian);
  bigEndian_->setEnabled(controls.bigEndianEnabled);
  refers_->setChecked(controls.refers);
  refers_->setEnabled(controls.refersEnabled);
  wideOdd_->setChecked(controls.wideOdd);
  wideEven_->setChecked(controls.wideEven);
  ascii_->setChecked(controls.ascii);
  UpdateOk();
}

// OK needs both no typed name waiting for its refresh and the model's consent.
void DOpenfile::UpdateOk() { ok_->setEnabled(!typing_ && model_.OkEnabled()); }

}  // namespace kv::ui
