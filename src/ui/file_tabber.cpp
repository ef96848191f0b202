/*
 * Keeps the main window's file tabs as a tab bar above a stacked widget. tabs_ holds the file
 * windows in the same order as the bar's tabs, and active_ is the index of the shown tab or -1.
 * AddTab and RemoveTab change the stack, tabs_ and the bar together, under the open-document lock
 * and with the bar's signals blocked. ActivateTab then moves the bar, the stack and active_ as one
 * and emits activeTabChanged. CloseTab runs the parse abort and the saved-state question before it
 * closes the document, removes the tab and deletes the window.
 */
#include "ui/file_tabber.h"

#include <QMessageBox>
#include <QMouseEvent>
#include <algorithm>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "document/document_list.h"
#include "document/file_document.h"
#include "foundation/abort_flag.h"
#include "platform/lock.h"
#include "session/activities.h"
#include "session/main_window_rules.h"
#include "session/saved_state.h"
#include "ui/file_pane.h"
#include "ui/lamp_image.h"
#include "ui/theme_paint.h"

namespace kv::ui {

FileTabber::FileTabber(QWidget* parent) : QWidget(parent), bar_(new QTabBar), stack_(new QStackedWidget) {
  // Save keeps the markup and Discard drops it; Cancel, or dismissing the box, returns none, and
  // the file stays open.
  stateQuestion_ = [this](const QString& fileName) -> std::optional<StateCloseChoice> {
    const auto answer = QMessageBox::question(
        this, "Korvane", QString("Keep the names, comments and other markup of '%1' for the next time it is opened?").arg(fileName),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save) return StateCloseChoice::kKeep;
    if (answer == QMessageBox::Discard) return StateCloseChoice::kDiscard;
    return std::nullopt;
  };
  bar_->setObjectName("fileTabs");
  bar_->setDocumentMode(true);
  bar_->setExpanding(false);
  // The filter sees the bar's mouse events before the bar does, for the middle-button close and
  // the double-click requests in eventFilter.
  bar_->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar_);
  layout->addWidget(stack_, 1);
  // A user's tab click goes through ActivateTab. If ActivateTab refuses, as for a disabled tab,
  // the bar is set back to active_ with signals blocked, so this handler does not run again.
  connect(bar_, &QTabBar::currentChanged, this, [this](int index) {
    if (index != active_ && !ActivateTab(index)) {
      const QSignalBlocker blocker(bar_);
      bar_->setCurrentIndex(active_);
    }
  });
}

int FileTabber::AddTab(FilePane* window, const QString& title, bool activate) {
  int index = 0;
  {
    LockGuard guard(OpenDocuments().Lock());
    // Signals are blocked because adding the first tab makes it current in QTabBar, and
    // currentChanged would otherwise activate it here.
    const QSignalBlocker blocker(bar_);
    stack_->addWidget(window);
    tabs_.push_back(window);
    index = bar_->addTab(title);
    bar_->setTabToolTip(index, title);
    bar_->setIconSize(QSize(kLampSize, kLampSize));
    // Adding can move the bar's current tab, so it is set back to the active tab; the new tab is
    // shown only when ActivateTab below runs.
    if (active_ >= 0) bar_->setCurrentIndex(active_);
  }
  // ShowLamp looks up the window's present index on each change, because removing tabs shifts the
  // indices.
  connect(window, &FilePane::lampChanged, this, [this, window] { ShowLamp(window); });
  ShowLamp(window);
  // A new tab is activated only when no tab is active; with one active, the new tab stays behind
  // it even if activate is set.
  if (active_ < 0 && activate) ActivateTab(index);
  return index;
}

void FileTabber::ShowLamp(FilePane* window) {
  const auto found = std::find(tabs_.begin(), tabs_.end(), window);
  if (found == tabs_.end()) return;
  const std::optional<std::uint32_t> lamp = window->Lamp();
  // A window without a lamp gets an empty icon, which removes any earlier lamp.
  bar_->setTabIcon(static_cast<int>(found - tabs_.begin()), lamp ? LampIcon(ToQColor(*lamp)) : QIcon());
}

bool FileTabber::ActivateTab(int index) {
  if (index < 0 || index >= Count() || !bar_->isTabEnabled(index)) return false;
  {
    // The blocker keeps the currentChanged handler from calling ActivateTab again for this index.
    const QSignalBlocker blocker(bar_);
    bar_->setCurrentIndex(index);
  }
  stack_->setCurrentWidget(tabs_[static_cast<std::size_t>(index)]);
  active_ = index;
  emit activeTabChanged(index);
  return true;
}

void FileTabber::RemoveTab(int index) {
  if (index < 0 || index >= Count()) return;
  int next = -1;
  {
    LockGuard guard(OpenDocuments().Lock());
    // The enabled flags are read before the removal, so the main window's rules choose among the
    // tabs as they were, given the removed index.
    std::vector<bool> enabled;
    for (int i = 0; i < Count(); ++i) enabled.push_back(bar_->isTabEnabled(i));
    const bool wasActive = index == active_;
    if (wasActive) {
      next = TabToActivateAfterRemoval(enabled, index);
      active_ = -1;
    } else if (index < active_) {
      // Removing a tab before the active one shifts the active tab left: removing tab 1 while tab
      // 3 is active leaves tab 2 active.
      --active_;
    }
    const QSignalBlocker blocker(bar_);
    stack_->removeWidget(tabs_[static_cast<std::size_t>(index)]);
    tabs_.erase(tabs_.begin() + index);
    bar_->removeTab(index);
    if (active_ >= 0) bar_->setCurrentIndex(active_);
    // Removing an inactive tab ends here with no signal; the guard and the blocker are released as
    // the scope ends.
    if (!wasActive) return;
  }
  // The next tab is activated after the lock is released and the signals are unblocked. When no
  // tab can be activated, listeners learn that none is active.
  if (next < 0 || !ActivateTab(next)) emit activeTabChanged(-1);
}

bool FileTabber::CloseTab(int index) {
  FilePane* window = Window(index);
  if (window == nullptr) return false;
  FileDocument* document = window->Document();
  bool askedAbort = false;
  // While a parse runs, an abort must be granted before anything closes, and a refused abort keeps
  // the tab. askedAbort records whether this call set the flag, so that only this call clears it.
  if (document != nullptr && ActivitiesOf(*document).parse) {
    askedAbort = !ProcessAbortFlag().IsSet();
    if (!ProcessAbortFlag().RequestAbort(kAbortParsing)) return false;
  }
  if (document != nullptr && CloseAsksAboutState(*document)) {
    const std::optional<StateCloseChoice> answer = stateQuestion_(Title(index));
    // A cancelled question keeps the tab and clears the abort that this call requested, so the
    // parse is not stopped.
    if (!answer) {
      if (askedAbort) ProcessAbortFlag().ClearAbort();
      return false;
    }
    CloseSavedState(*document, *answer);
  } else if (document != nullptr) {
    // Without a question, the document's saved state is closed in its default way.
    CloseSavedState(*document);
  }
  // closing is emitted while the document is still open and the window is still in tabs_.
  emit closing(window);
  if (document != nullptr) document->Close();
  // The tab is removed before the delete, so the stack no longer holds the window when it is
  // destroyed.
  RemoveTab(index);
  delete window;
  // The parse of the closed document never reports its end to a window, so
  // the flag its question set is cleared here.
  if (askedAbort) ProcessAbortFlag().ClearAbort();
  return true;
}

bool FileTabber::CloseActiveTab() { return active_ >= 0 && CloseTab(active_); }

void FileTabber::SetTabEnabled(int index, bool enabled) {
  if (index >= 0 && index < Count()) bar_->setTabEnabled(index, enabled);
}

void FileTabber::SetTitle(int index, const QString& title) {
  if (index < 0 || index >= Count()) return;
  bar_->setTabText(index, title);
  bar_->setTabToolTip(index, title);
}

FilePane* FileTabber::Window(int index) const {
  return index >= 0 && index < Count() ? tabs_[static_cast<std::size_t>(index)] : nullptr;
}

QString FileTabber::Title(int index) const { return bar_->tabText(index); }

QIcon FileTabber::Lamp(int index) const { return bar_->tabIcon(index); }

bool FileTabber::eventFilter(QObject* watched, QEvent* event) {
  if (watched == bar_) {
    if (event->type() == QEvent::MouseButtonRelease) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::MiddleButton) {
        const int index = bar_->tabAt(mouse->position().toPoint());
        if (index >= 0) CloseTab(index);
        // A middle-button release is consumed even when it is not over any tab.
        return true;
      }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
      // A double click anywhere on the bar is consumed.
      if (active_ >= 0) {
        emit reopenRequested(active_);
      } else {
        emit openRequested();
      }
      return true;
    }
  }
  // All other events, and events of other objects, go to the base filter.
  return QWidget::eventFilter(watched, event);
}

}  // namespace kv::ui
