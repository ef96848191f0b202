/*
 * Builds the options dialog: one BPropertyView page per section in a stacked widget, with a
 * TabView tab for each, and the tab bar's current index choosing the page. Each of the three
 * buttons ends exec() with its OptionsDialogResult as the return code. The views' editStarted and
 * editFinished signals turn Apply and Cancel off and on. Editing() asks every view whether a cell
 * editor is open, and while one is, Escape and closing the window are refused. The initial height
 * comes from the section with the most rows.
 */
#include "ui/property/d_property.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "config/options_edit.h"
#include "config/property_section.h"
#include "ui/property/b_property_view.h"
#include "ui/property/tab_view.h"
#include "ui/qt_text.h"
#include "ui/theme_paint.h"

namespace kv::ui {
namespace {

// What the dialog needs beside the rows: the buttons, their margins and
// the gaps between the parts.
constexpr int kButtonArea = 52;

// The object name is the result's integer value, so a button can be found by that text.
// Auto-default is off so that a focused button never takes Enter; only cancel_ is made the
// default.
QPushButton* MakeButton(const QString& text, OptionsDialogResult id) {
  auto* button = new QPushButton(text);
  button->setObjectName(QString::number(static_cast<int>(id)));
  button->setAutoDefault(false);
  return button;
}

}  // namespace

// The widgets start without a parent; adding them to the layout installed on the dialog reparents
// them, so the dialog owns them.
DProperty::DProperty(const std::vector<BPropertySection*>& sections, QWidget* parent)
    : QDialog(parent),
      tabs_(new TabView),
      pages_(new QStackedWidget),
      defaults_(MakeButton("Save as &defaults", OptionsDialogResult::kSaveDefaults)),
      apply_(MakeButton("&Apply", OptionsDialogResult::kApply)),
      cancel_(MakeButton("&Cancel", OptionsDialogResult::kCancel)) {
  setObjectName("DProperty");
  setWindowTitle("Options");
  int rows = 0;
  // Tab i, page i and view i match because addTab and addWidget both append in the same order; the
  // link at the next connect relies on that. View i is named kPropertyViewId + i, so the third
  // section's view is "102". rows keeps the largest count: sections of 12, 20 and 8 rows give 20.
  for (std::size_t i = 0; i < sections.size(); ++i) {
    auto* view = new BPropertyView(*sections[i]);
    view->setObjectName(QString::number(kPropertyViewId + static_cast<int>(i)));
    connect(view, &BPropertyView::editStarted, this, &DProperty::EditStarted);
    connect(view, &BPropertyView::editFinished, this, &DProperty::EditFinished);
    views_.push_back(view);
    pages_->addWidget(view);
    tabs_->AddTab(ToQString(sections[i]->Name()), ToQColor(sections[i]->Color()));
    rows = std::max(rows, view->RowCount());
  }
  connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
  // done() ends exec() and makes it return this integer code.
  connect(defaults_, &QPushButton::clicked, this, [this] { done(static_cast<int>(OptionsDialogResult::kSaveDefaults)); });
  connect(apply_, &QPushButton::clicked, this, [this] { done(static_cast<int>(OptionsDialogResult::kApply)); });
  connect(cancel_, &QPushButton::clicked, this, [this] { done(static_cast<int>(OptionsDialogResult::kCancel)); });
  cancel_->setDefault(true);
  // Nothing has changed yet; EditFinished enables Apply once a view reports a change.
  apply_->setEnabled(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(defaults_);
  buttons->addStretch(1);
  buttons->addWidget(apply_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(0);
  layout->addWidget(tabs_);
  layout->addWidget(pages_, 1);
  layout->addSpacing(8);
  layout->addLayout(buttons);

  // The first view's row height is used for all rows, and 0 when there are no sections. For
  // example, 20 rows of 18 pixels with a 24-pixel tab bar give 360 + 24 + 52 = 436 pixels.
  const int rowHeight = views_.empty() ? 0 : views_.front()->RowHeight();
  resize(kPropertyDialogWidth, rows * rowHeight + tabs_->sizeHint().height() + kButtonArea);
  if (!views_.empty()) views_.front()->setFocus();
}

BPropertyView* DProperty::CurrentView() const {
  const int index = tabs_->currentIndex();
  // currentIndex() is -1 when the bar has no tabs.
  return index < 0 ? nullptr : View(index);
}

bool DProperty::Editing() const {
  return std::any_of(views_.begin(), views_.end(), [](const BPropertyView* view) { return view->Editing(); });
}

// No result can be chosen while a cell is being edited.
void DProperty::EditStarted() {
  apply_->setEnabled(false);
  cancel_->setEnabled(false);
}

void DProperty::EditFinished() {
  cancel_->setEnabled(true);
  // Recomputed at the end of each edit, so Apply is on exactly when some view holds a change.
  apply_->setEnabled(std::any_of(views_.begin(), views_.end(), [](const BPropertyView* view) { return view->Changed(); }));
}

void DProperty::reject() {
  // Escape goes through reject(); returning without done() keeps the dialog open.
  if (Editing()) return;
  done(static_cast<int>(OptionsDialogResult::kCancel));
}

void DProperty::closeEvent(QCloseEvent* event) {
  if (Editing()) {
    // An ignored close event leaves the window open.
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace kv::ui
