/*
 * The main window stacks the start screen and the tab set of file windows, and routes its menu
 * actions through Command. Opening runs the open dialog, makes a FilePane with its document,
 * attaches saved state and adds a tab. The start pane, the tabber and dropped files all open
 * through the session's shared open settings, filling them before the dialog runs. Closing asks
 * running work to abort, keeps the active window's layout, then closes tabs until none remain or
 * one refuses.
 */
#include "ui/v_app.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenuBar>
#include <QStackedWidget>

#include "config/command_ids.h"
#include "document/document_list.h"
#include "document/messages.h"
#include "document/file_document.h"
#include "foundation/abort_flag.h"
#include "platform/lock.h"
#include "platform/version.h"
#include "session/activities.h"
#include "session/main_window_rules.h"
#include "session/saved_state.h"
#include "session/session.h"
#include "ui/abort_question.h"
#include "ui/file_pane.h"
#include "ui/file_tabber.h"
#include "ui/open_file_dialog.h"
#include "ui/property/options_command.h"
#include "ui/qt_text.h"
#include "ui/stall_watch.h"
#include "ui/tool_tips.h"
#include "ui/start_screen.h"
#include "ui/window_events.h"

namespace kv::ui {

VApp::VApp(Session& session, QWidget* parent)
    : QMainWindow(parent),
      session_(session),
      start_(new StartScreen(session.StartLog(), session.Options())),
      tabber_(new FileTabber),
      abortQuestion_(std::make_unique<MessageBoxAbortQuestion>(this)) {
  setObjectName("VApp");
  setWindowTitle(QString("%1 %2").arg(kProductName).arg(kBuildNumber));
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  // Install does nothing after its first call, so only one policy is ever installed.
  ToolTipPolicy::Install();
  auto* central = new QStackedWidget;
  // The start screen and the tabber share the stack; ShowTabs and ShowStartScreen switch between
  // them by widget, not by index.
  central->addWidget(start_);
  central->addWidget(tabber_);
  setCentralWidget(central);

  QMenu* file = menuBar()->addMenu("&File");
  open_ = file->addAction("&Open...");
  // Each action carries its command number as its data.
  open_->setData(static_cast<int>(kCmdOpen));
  open_->setShortcut(QKeySequence::Open);
  close_ = file->addAction("&Close");
  close_->setData(static_cast<int>(kCmdClose));
  close_->setShortcut(QKeySequence::Close);
  options_ = menuBar()->addAction("&Options");
  options_->setData(static_cast<int>(kCmdOptions));
  connect(open_, &QAction::triggered, this, [this] { Command(kCmdOpen); });
  connect(close_, &QAction::triggered, this, [this] { Command(kCmdClose); });
  connect(options_, &QAction::triggered, this, [this] { Command(kCmdOptions); });

  connect(start_->Pane(), &StartPane::openRequested, this, [this] { Open(true); });
  connect(start_->Pane(), &StartPane::fileDropped, this, [this](const QString& path) {
    // The dropped path replaces the open settings' file name before the dialog reads it.
    session_.Open().fileName = ToStringW(path);
    // As a posted command, so the drop ends before the dialog runs.
    QMetaObject::invokeMethod(this, [this] { Open(true); }, Qt::QueuedConnection);
  });
  connect(tabber_, &FileTabber::openRequested, this, [this] { Open(true); });
  connect(tabber_, &FileTabber::reopenRequested, this, [this](int index) { Reopen(index); });
  // The layout of a file window that closes is the one the next file window
  // gets and the options file keeps.
  connect(tabber_, &FileTabber::closing, this, [this](FilePane* window) {
    // Skipped while closeEvent closes all tabs, because the active window's layout was already
    // kept there.
    if (!exiting_) KeepLayout(*window);
  });
  connect(tabber_, &FileTabber::activeTabChanged, this, [this](int index) {
    // A negative index means no tab is active, which brings the start screen back; the menu is
    // refreshed either way.
    if (index < 0) ShowStartScreen();
    UpdateMenu();
  });
  // The question is cleared again in the destructor, before abortQuestion_ is destroyed.
  ProcessAbortFlag().SetQuestion(abortQuestion_.get());
  ShowStartScreen();
  UpdateMenu();
}

VApp::~VApp() {
  ProcessAbortFlag().SetQuestion(nullptr);
  // The file windows (and their documents) go before the session's parsers.
  while (tabber_->Count() > 0) {
    FilePane* window = tabber_->Window(0);
    if (FileDocument* document = window->Document()) document->Close();
    // The tab is removed before its window is deleted, so the tabber never holds a deleted window.
    tabber_->RemoveTab(0);
    delete window;
  }
}

// Posted rather than called, so OnStart runs only once the event loop is delivering events.
void VApp::PostStart() { QCoreApplication::postEvent(this, new QEvent(kStartEvent)); }

bool VApp::event(QEvent* event) {
  if (event->type() == kStartEvent) {
    OnStart();
    return true;
  }
  return QMainWindow::event(event);
}

void VApp::OnStart() {
  // Each start file goes through the open dialog in turn, with its name already filled in.
  for (const QString& file : startFiles_) OpenFile(file, true);
  emit startFinished();
}

bool VApp::OpenFile(const QString& path, bool activate) {
  session_.Open().fileName = ToStringW(path);
  return Open(activate);
}

bool VApp::RunOpenDialog() {
  DOpenfile dialog(session_.Parsers(), session_.Open(), this);
  dialog.SetPlacement(&openDialogPlace_);
  dialog.OfferStateRestore(session_.Options());
  // dialog_ points at an object on the stack and is set only while Run is in progress.
  dialog_ = &dialog;
  const bool confirmed = dialog.Run();
  dialog_ = nullptr;
  return confirmed;
}

bool VApp::Reopen(int index) {
  FilePane* window = tabber_->Window(index);
  if (window == nullptr || window->Document() == nullptr) return false;
  session_.Open().fileName = window->Document()->FileName();
  // The tab keeps its window; its title changes only after both the dialog and the window's reopen
  // succeed.
  if (!RunOpenDialog() || !window->Reopen(session_)) return false;
  tabber_->SetTitle(index, QFileInfo(ToQString(session_.Open().fileName)).fileName());
  return true;
}

void VApp::ApplyOptions() {
  // The file windows' panes read the options when they are made and when a
  // document's options change; the start log is the pane that outlives them.
  start_->LogPane()->ApplyOptions();
}

bool VApp::Command(std::uint32_t id) {
  // The scope names this command in the stall log's line for the event being handled.
  const StallWatch::Scope scope("command", static_cast<int>(id));
  switch (id) {
    case kCmdOpen:
      return Open(true);
    case kCmdClose:
      return tabber_->CloseActiveTab();
    case kCmdOptions:
      return RunOptionsCommand(this, session_, *tabber_, [this] { ApplyOptions(); });
    default: {
      // Any other number goes to the active file window; with no active window the command returns
      // false.
      FilePane* window = tabber_->ActiveWindow();
      return window != nullptr && window->Command(id);
    }
  }
}

bool VApp::Open(bool activate) {
  if (!RunOpenDialog()) return false;
  auto* window = new FilePane;
  std::unique_ptr<FileDocument> document = session_.OpenDocument(window);
  if (document == nullptr) {
    // With no document the new window was never added to a tab, so it is deleted here.
    delete window;
    return false;
  }
  // The file's saved state: restored over the parse run when there is one,
  // and kept up to date from here on.
  StateChoice choice;
  choice.restore = session_.Open().restoreState;
  AttachSavedState(*document, choice);
  // The window owns the document from here on.
  window->TakeDocument(std::move(document));
  ShowTabs();
  connect(window, &FilePane::mainWindowCommand, this, [this](std::uint32_t id) { Command(id); });
  const int index = tabber_->AddTab(window, QFileInfo(ToQString(session_.Open().fileName)).fileName(), true);
  if (activate) tabber_->ActivateTab(index);
  // Focus goes only to a tab that became active; with activate false another tab may stay active.
  if (tabber_->ActiveIndex() == index) window->setFocus();
  UpdateMenu();
  return true;
}

void VApp::KeepLayout(FilePane& window) {
  // The message carries the session's options by pointer; this is called from the closing handler
  // and from closeEvent.
  window.Send(Message{kMsgOptions, 2, PointerParam(&session_.Options())}, Route::kWindowFirst);
}

void VApp::Rectangle(std::int32_t& x, std::int32_t& y, std::int32_t& width, std::int32_t& height) const {
  // normalGeometry is the window's place when neither maximized nor minimized, so the reported
  // rectangle is the restorable one.
  const QRect frame = normalGeometry();
  x = frame.x();
  y = frame.y();
  width = frame.width();
  height = frame.height();
}

bool VApp::StartScreenShown() const {
  return static_cast<QStackedWidget*>(centralWidget())->currentWidget() == start_;
}

void VApp::ShowTabs() { static_cast<QStackedWidget*>(centralWidget())->setCurrentWidget(tabber_); }

void VApp::ShowStartScreen() { static_cast<QStackedWidget*>(centralWidget())->setCurrentWidget(start_); }

void VApp::UpdateMenu() {
  // Menu enablement depends only on whether any tab is active.
  const MainMenuState state = MainMenuStateFor(tabber_->ActiveIndex() >= 0);
  open_->setEnabled(state.open);
  close_->setEnabled(state.close);
}

void VApp::closeEvent(QCloseEvent* event) {
  if (AnyActivityRunning(OpenDocuments())) {
    // If the abort is not confirmed, the window stays open.
    if (!ProcessAbortFlag().RequestAbort(kAbortAllOperations)) {
      event->ignore();
      return;
    }
    // Under the document list's lock, finds 0 and 1 of every open document are flagged to abort.
    LockGuard guard(OpenDocuments().Lock());
    for (std::int32_t i = 0; i < OpenDocuments().Count(); ++i) {
      FileDocument* document = OpenDocuments().At(i);
      document->Find(0).abort = true;
      document->Find(1).abort = true;
    }
  }
  // The window the user looks at when the program ends keeps its layout, not
  // whichever tab happens to close last.
  if (FilePane* active = tabber_->ActiveWindow()) KeepLayout(*active);
  // exiting_ stops the closing handler from keeping each tab's layout; the loop runs until closing
  // the active tab fails.
  exiting_ = true;
  while (tabber_->CloseActiveTab()) {
  }
  exiting_ = false;
  // A tab that is left over means a close was refused, so the window stays open.
  if (tabber_->Count() > 0) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace kv::ui

