/*
 * Builds the file window from docked panes, owns its document and carries every message to the
 * panes on the interface thread. A Send from a worker, a Post and the log and status callbacks all
 * end as posted events that event() unpacks; the callbacks only store a text or raise a flag and
 * post, so no widget is touched off its thread. attached_ is the pointer read on any thread and
 * document_ the owner; TakeDocument sets both and attaches the listing, the status bar and every
 * view in views_. Commands from the bar and the main window go through Command, which keeps the
 * pane toggles and the parse cancel here and hands the rest to the listing.
 */
#include "ui/file_pane.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QThread>

#include "document/file_document.h"
#include "document/messages.h"
#include "platform/lock.h"
#include "foundation/abort_flag.h"
#include "config/command_ids.h"
#include "config/options.h"
#include "session/activities.h"
#include "session/escape_abort.h"
#include "session/main_window_rules.h"
#include "session/saved_state.h"
#include "session/file_window_routing.h"
#include "session/reopen_document.h"
#include "session/status_bar_state.h"
#include "ui/listing/file_button_bar.h"
#include "ui/listing/file_diza_pane.h"
#include "ui/document_view.h"
#include "ui/file_status_bar.h"
#include "ui/lists/result_pane.h"
#include "ui/panes/b_splitter.h"
#include "ui/panes/b_tabber.h"
#include "ui/parsing_popup.h"
#include "ui/qt_text.h"
#include "ui/window_events.h"

namespace kv::ui {

namespace {

// Pane ids of the file window.
constexpr std::uint32_t kMainPaneId = 210;
constexpr std::uint32_t kOncommentPaneId = 212;
constexpr std::uint32_t kButtonBarId = 201;
constexpr std::uint32_t kStatusBarId = 213;
constexpr std::uint32_t kLowPaneId = 230;
constexpr std::uint32_t kSidePaneId = 220;
// The largest sizes the options allow for the side and low panes (80 %)
// and the on-line comment pane (50 %).
constexpr std::int32_t kPaneMaxFraction = 8000;
constexpr std::int32_t kOncommentMaxFraction = 5000;

}  // namespace

// BuildPanes must run before ApplyLayout, which sizes and shows side_, low_ and oncomment_, and
// before any onlinePaneWanted signal, whose handler uses oncomment_.
FilePane::FilePane(QWidget* parent)
    : QWidget(parent), bar_(new FileButtonBar), listing_(new FileDizaPane), status_(new FileStatusBar) {
  connect(bar_, &FileButtonBar::command, this, [this](std::uint32_t id) { Command(id); });
  connect(listing_, &FileDizaPane::statesChanged, bar_, &FileButtonBar::ApplyStates);
  // Only a left click acts on a status field; other clicks are dropped.
  connect(status_, &FileStatusBar::fieldClicked, this, [this](int field, StatusClick click) {
    if (click == StatusClick::kLeft) StatusFieldClicked(field);
  });
  // The listing tells its other panes of a new selection only; every move
  // ends in a fresh set of command states, which the cursor field follows.
  connect(listing_, &FileDizaPane::statesChanged, this, [this] { ShowCursorInStatus(); });
  BuildPanes();
  // The docked pane and the listing are given the same shown state, so the listing knows whether
  // its comment pane is visible.
  connect(listing_, &FileDizaPane::onlinePaneWanted, this, [this](bool shown) {
    oncomment_->SetShown(shown);
    listing_->SetOnlinePaneShown(shown);
  });
  // A default FileLayout stands until an options message with wParam 1 applies the saved one.
  ApplyLayout(FileLayout{});
  // Escape is the window's before any pane's key handling sees it.
  qApp->installEventFilter(this);
}

void FilePane::BuildPanes() {
  // Creation order decides the layout: every pane docks into what the panes
  // made before it left.
  main_ = new BPane(this, kMainPaneId);
  // The listing fills the main pane; the comment pane then docks on its right inside it.
  listing_->setParent(main_);
  oncomment_ = new BPane(main_, kOncommentPaneId);
  oncomment_->SetDock(DockEdge::kRight);
  oncomment_->SetMaxFraction(kOncommentMaxFraction);
  // Its view joins views_ here, so it gets the document and messages like the tab panes.
  const FilePaneTab oncomment = MakeOncommentPane(listing_);
  oncomment_->SetContent(oncomment.widget);
  views_.push_back(oncomment.view);
  oncomment_->EnableDivider(true);
  oncomment_->SetShown(false);

  barPane_ = new BPane(this, kButtonBarId);
  barPane_->SetDock(DockEdge::kTop);
  barPane_->SetContent(bar_);
  statusPane_ = new BPane(this, kStatusBarId);
  statusPane_->SetDock(DockEdge::kBottom);
  statusPane_->SetContent(status_);

  // longTab_ on the first side holds the dump tab, shortTab_ on the second the log, details and
  // ShowAs tabs.
  low_ = new BSplitter(this, kLowPaneId, Qt::Horizontal);
  low_->SetDock(DockEdge::kBottom);
  low_->SetMaxFraction(kPaneMaxFraction);
  low_->EnableDivider(true);
  longTab_ = new BTabber(nullptr, 0);
  low_->First()->SetContent(longTab_);
  shortTab_ = new BTabber(nullptr, 0);
  low_->Second()->SetContent(shortTab_);
  longTab_->SetStripEdge(kTabStripBottom);
  shortTab_->SetStripEdge(kTabStripBottom);
  // The tabs are made after their tabbers exist; AddTabs adds them and collects their views.
  dumpTabs_ = MakeDumpTabs(listing_);
  lowTabs_ = MakeLowTabs(listing_);
  AddTabs(longTab_, dumpTabs_, &TabShade::Dump);
  AddTabs(shortTab_, lowTabs_, &TabShade::Low);

  // No dock is set here: ApplyLayout puts the side tabs on the left or right.
  side_ = new BTabber(this, kSidePaneId);
  side_->SetMaxFraction(kPaneMaxFraction);
  side_->EnableDivider(true);
  // Parented to the window, so Qt deletes it with the window.
  findPanes_ = new ActiveFindPanes;
  findPanes_->setParent(this);
  sideTabs_ = MakeSideTabs(listing_, *findPanes_);
  // The tab of the find pane the listing follows shows the active image.
  connect(findPanes_, &ActiveFindPanes::tabImageChanged, this, [this](FindPane* pane, const QPixmap& image) {
    // Only the tab whose widget is that find pane gets the image.
    for (const FilePaneTab& tab : sideTabs_) {
      if (tab.widget == pane) side_->SetTabImage(tab.id, image);
    }
  });
  AddTabs(side_, sideTabs_, &TabShade::Side);
  // At 0 % the strip still shows, so the tabs can be reached.
  side_->SetMinimum(side_->StripThickness());
}

// Each tab takes its colour from the TabShade member passed in (&TabShade::Dump, ::Low or ::Side);
// tabs with a view join views_, the list TakeDocument and OnMessage walk.
void FilePane::AddTabs(BTabber* tabber, const std::vector<FilePaneTab>& tabs, std::uint32_t (TabShade::*color)()) {
  for (const FilePaneTab& tab : tabs) {
    tabber->AddTab(tab.widget, tab.caption, false, tab.id);
    tabber->SetTabColor(tab.id, (shade_.*color)());
    if (tab.view != nullptr) views_.push_back(tab.view);
  }
}

BPane* FilePane::PaneById(std::uint32_t id) const {
  // The splitter and tabbers are BPanes too; tab ids such as 242 match none of the six, giving
  // null.
  for (BPane* pane : {main_, oncomment_, barPane_, statusPane_, static_cast<BPane*>(low_), static_cast<BPane*>(side_)}) {
    if (pane->Id() == id) return pane;
  }
  return nullptr;
}

FileLayout FilePane::CurrentLayout() const {
  FileLayout layout;
  // isVisibleTo(this) reports the pane's own shown state even while the window itself is hidden.
  layout.sideShow = side_->isVisibleTo(this);
  layout.sideRight = side_->Dock() == DockEdge::kRight;
  layout.sideSize = PercentOfFraction(side_->SizeFraction());
  layout.lowShow = low_->isVisibleTo(this);
  layout.lowSize = PercentOfFraction(low_->SizeFraction());
  layout.lowSplit = PercentOfFraction(low_->SplitFraction());
  layout.mainSplit = PercentOfFraction(oncomment_->SizeFraction());
  return layout;
}

// The side strip is put on the same edge as the dock. lowSplit is a percent while SetSplitFraction
// takes hundredths of one, so 40 becomes 4000.
void FilePane::ApplyLayout(const FileLayout& layout) {
  side_->SetDock(layout.sideRight ? DockEdge::kRight : DockEdge::kLeft);
  side_->SetStripEdge(layout.sideRight ? kTabStripRight : kTabStripLeft);
  side_->SetSizePercent(layout.sideSize);
  side_->SetShown(layout.sideShow);
  low_->SetSizePercent(layout.lowSize);
  low_->SetSplitFraction(layout.lowSplit * 100);
  low_->SetShown(layout.lowShow);
  oncomment_->SetSizePercent(layout.mainSplit);
}

void FilePane::OnOptions(const Message& message) {
  // A zero lParam carries no Options and is ignored; wParam 2 saves the live layout into them, 1
  // reads and applies theirs, other codes do nothing.
  if (message.lParam == 0) return;
  if (message.wParam == 2) {
    WriteFileLayout(CurrentLayout(), *ParamPointer<Options>(message.lParam));
  } else if (message.wParam == 1) {
    ApplyLayout(ReadFileLayout(*ParamPointer<const Options>(message.lParam)));
  }
}

FilePane::~FilePane() {
  // The document detaches from this window before the widgets go; events it
  // posted meanwhile are dropped with the window.
  document_.reset();
}

void FilePane::TakeDocument(std::unique_ptr<FileDocument> document) {
  // The move assignment destroys any previous document; attached_ is set before the panes attach
  // so messages handled meanwhile see the new one.
  document_ = std::move(document);
  attached_.store(document_.get());
  // The listing and status bar are not in views_, so they are attached one by one.
  listing_->AttachDocument(document_.get());
  status_->AttachDocument(document_.get());
  for (DocumentView* view : views_) view->AttachDocument(document_.get());
}

bool FilePane::Reopen(Session& session) {
  // ReopenDocument is given the current document; only a non-null result replaces it.
  std::unique_ptr<FileDocument> reopened = ReopenDocument(session, document_);
  if (reopened == nullptr) return false;
  TakeDocument(std::move(reopened));
  return true;
}

QString FilePane::StatusText() const { return status_->FieldText(kStatusMessageField); }

QStringList FilePane::SegmentRows() const { return SegmentRowsOf(sideTabs_); }

QString FilePane::LogText() const { return LogTextOf(lowTabs_); }

// thread() is the thread the widget belongs to, the one its event loop runs on.
bool FilePane::OnInterfaceThread() const { return QThread::currentThread() == thread(); }

void FilePane::Send(const Message& message, Route route) {
  // Off the interface thread a Send turns into a Post, so OnMessage and the panes run only on the
  // widget's thread.
  if (!OnInterfaceThread()) {
    Post(message, route);
    return;
  }
  OnMessage(message, route);
}

void FilePane::Post(const Message& message, Route route) {
  // Qt takes ownership of the posted event and deletes it after event() has handled it.
  QCoreApplication::postEvent(this, new MessageEvent(message, route));
}

// Only attached_ changes; document_ keeps ownership, and the panes are attached by TakeDocument or
// detached by kMsgDocumentAttach.
void FilePane::AttachDocument(FileDocument* document, std::uint32_t) { attached_.store(document); }

void FilePane::OnLogLine(std::int32_t, const LogLine&, bool) { PostLogChanged(); }

void FilePane::OnLogLinesDropped(std::int32_t) { PostLogChanged(); }

// Each call posts its own event, but each event reads the newest text, so two texts before the
// loop runs show the second one twice.
void FilePane::OnStatusText(const StringW& text) {
  {
    std::lock_guard<std::mutex> guard(statusMutex_);
    pendingStatus_ = text;
  }
  QCoreApplication::postEvent(this, new QEvent(kStatusTextEvent));
}

void FilePane::PostLogChanged() {
  // exchange returns the old flag, so only the first line of a burst posts: 100 lines before the
  // loop runs give one kLogChangedEvent.
  if (!logChangePosted_.exchange(true)) QCoreApplication::postEvent(this, new QEvent(kLogChangedEvent));
}

bool FilePane::event(QEvent* event) {
  switch (static_cast<int>(event->type())) {
    case kMessageEvent: {
      const auto* posted = static_cast<MessageEvent*>(event);
      OnMessage(posted->GetMessage(), posted->GetRoute());
      return true;
    }
    case kLogChangedEvent:
      // Cleared before the log refreshes, so lines arriving during the refresh post a new event
      // instead of being missed.
      logChangePosted_.store(false);
      LogChanged(lowTabs_);
      return true;
    case kStatusTextEvent: {
      StringW text;
      {
        std::lock_guard<std::mutex> guard(statusMutex_);
        text = pendingStatus_;
      }
      // The highlight's timer starts here, on the bar's own thread.
      status_->SetMessage(ToQString(text));
      // Without a document the text is shown with no highlight.
      if (FileDocument* document = attached_.load()) status_->Highlight(StatusHighlightSeconds(document->GetOptions()));
      return true;
    }
    default:
      return QWidget::event(event);
  }
}

bool FilePane::Command(std::uint32_t id) {
  if (IsMainWindowCommand(id)) {
    // A file window's Open button and key close its file: a file is opened
    // from the main window's menu only.
    emit mainWindowCommand(id == kCmdOpen ? kCmdClose : id);
    return true;
  }
  // The two pane toggles act on the pane's own shown state; any other id goes to the listing,
  // whose result is returned.
  switch (id) {
    case kCmdSidePane:
      side_->SetShown(!side_->isVisibleTo(this));
      return true;
    case kCmdLowPane:
      // The pane keeps its fraction while hidden: it comes back as large.
      low_->SetShown(!low_->isVisibleTo(this));
      return true;
    case kCmdCancelParse:
      AskCancelParse();
      return true;
    default:
      return listing_->Command(id);
  }
}

void FilePane::AskCancelParse() {
  FileDocument* parsing = attached_.load();
  // With no document or no parse running nothing is requested.
  if (parsing != nullptr && ActivitiesOf(*parsing).parse) ProcessAbortFlag().RequestAbort(kAbortParsing);
}

// Installed on the whole application, it sees every key press; only Escape aimed at this window or
// a widget inside it is looked at, and it is swallowed only when EscapeAsksAbort says so,
// otherwise the key goes on.
bool FilePane::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || (widget != this && !isAncestorOf(widget))) return false;
  FileDocument* document = attached_.load();
  return document != nullptr && EscapeAsksAbort(*document);
}

void FilePane::OnMessage(const Message& message, Route route) {
  FileDocument* document = attached_.load();
  // Listing-route messages go to the listing alone, skipping routing, lamps, status and views.
  if (route == Route::kListing) {
    listing_->OnMessage(message);
    return;
  }
  // Options are handled before the document check, so a layout is applied or saved even with no
  // document.
  if (message.id == kMsgOptions) OnOptions(message);
  if (document == nullptr) return;
  // Routing runs first, so the document's completion steps are done before any pane reacts.
  RouteFileWindowMessage(*document, message);
  if (lamps_.OnMessage(message)) emit lampChanged();
  // What the scans found reaches the saved state once the last of them ends.
  if ((message.id == kMsgReferScan || message.id == kMsgStringScan || message.id == kMsgParseRun) &&
      message.wParam == 0 && !ActivitiesOf(*document).Any()) {
    SaveStateWhenIdle(*document);
  }
  // A ShowAs pane's choice goes to the window; the listing's line kind acts on it.
  if (route != Route::kWindow || message.id == kMsgShowAs) listing_->OnMessage(message);
  // Only a find message carries a slot for the status bar; every other message gets 0.
  status_->OnMessage(message, message.id == kMsgFind ? StatusFindSlot(*document, message) : 0);
  for (DocumentView* view : views_) view->OnMessage(message);
  switch (message.id) {
    case kMsgDocumentAttach:
      // A zero wParam detaches the status bar and views; a nonzero one opens the parsing popup
      // when the document's ParsingPopup option is on.
      if (message.wParam == 0) {
        status_->AttachDocument(nullptr);
        for (DocumentView* view : views_) view->AttachDocument(nullptr);
      } else if (document->GetOptions().General.ParsingPopup.Value()) {
        OpenParsingPopup();
      }
      break;
    case kMsgCurrentLine:
    case kMsgCursorAddress:
      ShowCursorInStatus();
      break;
    default:
      break;
  }
}

// Formats the listing's cursor and selection with the document's TextOf; kNoAddress gives an empty
// address field, and no selection or a zero length clears the selection field.
void FilePane::ShowCursorInStatus() {
  FileDocument* document = attached_.load();
  if (document == nullptr) return;
  const Address cursor = listing_->CursorAddress();
  status_->ShowCursorAddress(cursor == kNoAddress ? QString() : ToQString(document->TextOf(cursor).View()));
  Address start = kNoAddress;
  std::int64_t length = 0;
  if (listing_->Selection(&start, &length) && length > 0) {
    status_->ShowSelection(std::make_pair(ToQString(document->TextOf(start).View()), length));
  } else {
    status_->ShowSelection(std::nullopt);
  }
}

void FilePane::StatusFieldClicked(int field) {
  FileDocument* document = attached_.load();
  if (document == nullptr) return;
  switch (field) {
    case kStatusCodepageField: {
      PList& codepage = document->GetOptions().File.StringCodepage;
      QMenu menu(this);
      menu.setObjectName("codepageMenu");
      // One checkable item per codepage, its data the index, the current one checked.
      for (std::int32_t i = 0; i < codepage.ItemCount(); ++i) {
        QAction* item = menu.addAction(ToQString(codepage.Item(i)));
        item->setData(i);
        item->setCheckable(true);
        item->setChecked(i == codepage.Index());
      }
      QPoint at = QCursor::pos();
      // The menu opens above the pointer by its own height, as the status bar docks at the
      // window's bottom.
      at.ry() -= menu.sizeHint().height();
      const QAction* chosen = menu.exec(at);
      // Closing the menu without a choice changes nothing.
      if (chosen == nullptr) return;
      codepage.SetIndex(chosen->data().toInt());
      // An options message with wParam 1 makes the status bar reread the new codepage; Repaint
      // refills the listing with it.
      status_->OnMessage({kMsgOptions, 1, PointerParam(&document->GetOptions())}, 0);
      Repaint();
      break;
    }
    case kStatusAddressField: {
      const Address cursor = listing_->CursorAddress();
      // Clicking the address field takes the listing back to its cursor.
      if (cursor != kNoAddress) listing_->GoToAddress(cursor);
      break;
    }
    case kStatusSelectionField: {
      Address start = kNoAddress;
      std::int64_t length = 0;
      // The selection field goes to the selection's start only when the selection is fixed.
      if (listing_->SelectionFixed() && listing_->Selection(&start, &length)) listing_->GoToAddress(start);
      break;
    }
    default:
      break;
  }
}

// Reached only with a document attached; the popup is made once and its cancel runs the same path
// as kCmdCancelParse.
void FilePane::OpenParsingPopup() {
  FileDocument* document = attached_.load();
  if (popup_ == nullptr) {
    popup_ = new ParsingPopup(this);
    connect(popup_, &ParsingPopup::cancelParsing, this, [this] { Command(kCmdCancelParse); });
  }
  // The panes stay disabled until CloseParsingPopup.
  SetPanesEnabled(false);
  popup_->SetText(QString("'%1' is parsing...").arg(ToQString(document->FileName())));
  popup_->show();
  popup_->raise();
  popup_->CancelButton()->setFocus();
}

void FilePane::SetParsingStage(const StringW& text) {
  // Without a popup the stage text is dropped.
  if (popup_ != nullptr) popup_->SetText(ToQString(text));
}

void FilePane::SetPanesEnabled(bool enabled) {
  listing_->setEnabled(enabled);
  // The comment pane and the bars are not in these lists and keep their state.
  for (const std::vector<FilePaneTab>* tabs : {&dumpTabs_, &lowTabs_, &sideTabs_}) {
    for (const FilePaneTab& tab : *tabs) tab.widget->setEnabled(enabled);
  }
}

void FilePane::CloseParsingPopup() {
  // The panes are enabled again even when no popup was shown.
  SetPanesEnabled(true);
  if (popup_ == nullptr) return;
  // deleteLater lets the popup finish any event it is handling; the null then tells Popup() and
  // the next OpenParsingPopup that it is gone.
  popup_->deleteLater();
  popup_ = nullptr;
}

std::intptr_t FilePane::ShowPosition(const DIZA_POS& position) { return listing_->ShowPosition(position); }

// Only the listing is refilled.
void FilePane::Repaint() { listing_->Refill(); }

void FilePane::ShowListing() {
  listing_->Refill();
  listing_->setFocus();
}

void FilePane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The docked panes are laid out again for the new size before the popup is placed over them.
  BPane::Relayout(this);
  if (popup_ != nullptr) popup_->Place();
}

}  // namespace kv::ui
