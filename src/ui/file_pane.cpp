#include "ui/file_pane.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QMenu>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QThread>
#include <QVBoxLayout>

#include "document/file_document.h"
#include "document/messages.h"
#include "platform/lock.h"
#include "foundation/abort_flag.h"
#include "config/command_ids.h"
#include "session/activities.h"
#include "session/main_window_rules.h"
#include "session/saved_state.h"
#include "session/file_window_routing.h"
#include "session/reopen_document.h"
#include "session/status_bar_state.h"
#include "ui/listing/file_button_bar.h"
#include "ui/listing/file_diza_pane.h"
#include "ui/file_status_bar.h"
#include "ui/parsing_popup.h"
#include "ui/qt_text.h"
#include "ui/window_events.h"

namespace kv::ui {

FilePane::FilePane(QWidget* parent)
    : QWidget(parent),
      segments_(new QListWidget(this)),
      bar_(new FileButtonBar),
      listing_(new FileDizaPane),
      log_(new QPlainTextEdit),
      status_(new FileStatusBar) {
  auto* splitter = new QSplitter(Qt::Vertical);
  segments_->hide();
  connect(bar_, &FileButtonBar::command, this, [this](std::uint32_t id) { Command(id); });
  connect(listing_, &FileDizaPane::statesChanged, bar_, &FileButtonBar::ApplyStates);
  segments_->setObjectName("segments");
  log_->setObjectName("log");
  log_->setReadOnly(true);
  log_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  segments_->setFont(mono);
  log_->setFont(mono);
  splitter->addWidget(listing_);
  splitter->addWidget(log_);
  splitter->setStretchFactor(0, 4);
  splitter->setStretchFactor(1, 1);
  connect(status_, &FileStatusBar::fieldClicked, this, [this](int field, StatusClick click) {
    if (click == StatusClick::kLeft) StatusFieldClicked(field);
  });
  // The listing tells its other panes of a new selection only; every move
  // ends in a fresh set of command states, which the cursor field follows.
  connect(listing_, &FileDizaPane::statesChanged, this, [this] { ShowCursorInStatus(); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar_);
  layout->addWidget(splitter, 1);
  layout->addWidget(status_);
}

FilePane::~FilePane() {
  // The document detaches from this window before the widgets go; events it
  // posted meanwhile are dropped with the window.
  document_.reset();
}

void FilePane::TakeDocument(std::unique_ptr<FileDocument> document) {
  document_ = std::move(document);
  attached_.store(document_.get());
  listing_->AttachDocument(document_.get());
  status_->AttachDocument(document_.get());
  RefreshSegments();
  RefreshLog();
}

bool FilePane::Reopen(Session& session) {
  std::unique_ptr<FileDocument> reopened = ReopenDocument(session, document_);
  if (reopened == nullptr) return false;
  TakeDocument(std::move(reopened));
  return true;
}

QString FilePane::StatusText() const { return status_->FieldText(kStatusMessageField); }

QStringList FilePane::SegmentRows() const {
  QStringList rows;
  for (int i = 0; i < segments_->count(); ++i) rows << segments_->item(i)->text();
  return rows;
}

QString FilePane::LogText() const { return log_->toPlainText(); }

bool FilePane::OnInterfaceThread() const { return QThread::currentThread() == thread(); }

void FilePane::Send(const Message& message, Route route) {
  if (!OnInterfaceThread()) {
    Post(message, route);
    return;
  }
  OnMessage(message, route);
}

void FilePane::Post(const Message& message, Route route) {
  QCoreApplication::postEvent(this, new MessageEvent(message, route));
}

void FilePane::AttachDocument(FileDocument* document, std::uint32_t) { attached_.store(document); }

void FilePane::OnLogLine(std::int32_t, const LogLine&, bool) { PostLogChanged(); }

void FilePane::OnLogLinesDropped(std::int32_t) { PostLogChanged(); }

void FilePane::OnStatusText(const StringW& text) {
  {
    std::lock_guard<std::mutex> guard(statusMutex_);
    pendingStatus_ = text;
  }
  QCoreApplication::postEvent(this, new QEvent(kStatusTextEvent));
}

void FilePane::PostLogChanged() {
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
      logChangePosted_.store(false);
      RefreshLog();
      return true;
    case kStatusTextEvent: {
      StringW text;
      {
        std::lock_guard<std::mutex> guard(statusMutex_);
        text = pendingStatus_;
      }
      // The highlight's timer starts here, on the bar's own thread.
      status_->SetMessage(ToQString(text));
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
  return listing_->Command(id);
}

void FilePane::OnMessage(const Message& message, Route route) {
  FileDocument* document = attached_.load();
  if (route == Route::kListing) {
    listing_->OnMessage(message);
    return;
  }
  if (document == nullptr) return;
  RouteFileWindowMessage(*document, message);
  if (lamps_.OnMessage(message)) emit lampChanged();
  // What the scans found reaches the saved state once the last of them ends.
  if ((message.id == kMsgReferScan || message.id == kMsgStringScan || message.id == kMsgParseRun) &&
      message.wParam == 0 && !ActivitiesOf(*document).Any()) {
    SaveStateWhenIdle(*document);
  }
  if (route != Route::kWindow) listing_->OnMessage(message);
  status_->OnMessage(message, message.id == kMsgFind ? StatusFindSlot(*document, message) : 0);
  switch (message.id) {
    case kMsgSegments:
      // A parser may add thousands of segments: one refresh per burst.
      if (!segmentsRefreshQueued_) {
        segmentsRefreshQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
              segmentsRefreshQueued_ = false;
              RefreshSegments();
            },
            Qt::QueuedConnection);
      }
      break;
    case kMsgParseRun:
      if (message.wParam == 0) RefreshSegments();
      break;
    case kMsgDocumentAttach:
      if (message.wParam == 0) {
        status_->AttachDocument(nullptr);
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
      for (std::int32_t i = 0; i < codepage.ItemCount(); ++i) {
        QAction* item = menu.addAction(ToQString(codepage.Item(i)));
        item->setData(i);
        item->setCheckable(true);
        item->setChecked(i == codepage.Index());
      }
      QPoint at = QCursor::pos();
      at.ry() -= menu.sizeHint().height();
      const QAction* chosen = menu.exec(at);
      if (chosen == nullptr) return;
      codepage.SetIndex(chosen->data().toInt());
      status_->OnMessage({kMsgOptions, 1, PointerParam(&document->GetOptions())}, 0);
      Repaint();
      break;
    }
    case kStatusAddressField: {
      const Address cursor = listing_->CursorAddress();
      if (cursor != kNoAddress) listing_->GoToAddress(cursor);
      break;
    }
    case kStatusSelectionField: {
      Address start = kNoAddress;
      std::int64_t length = 0;
      if (listing_->SelectionFixed() && listing_->Selection(&start, &length)) listing_->GoToAddress(start);
      break;
    }
    default:
      break;
  }
}

void FilePane::OpenParsingPopup() {
  FileDocument* document = attached_.load();
  if (popup_ == nullptr) {
    popup_ = new ParsingPopup(this);
    connect(popup_, &ParsingPopup::cancelParsing, this, [this] {
      FileDocument* parsing = attached_.load();
      if (parsing != nullptr && ActivitiesOf(*parsing).parse) ProcessAbortFlag().RequestAbort(kAbortParsing);
    });
  }
  segments_->setEnabled(false);
  listing_->setEnabled(false);
  log_->setEnabled(false);
  popup_->SetText(QString("'%1' is parsing...").arg(ToQString(document->FileName())));
  popup_->show();
  popup_->raise();
  popup_->CancelButton()->setFocus();
}

void FilePane::SetParsingStage(const StringW& text) {
  if (popup_ != nullptr) popup_->SetText(ToQString(text));
}

void FilePane::CloseParsingPopup() {
  segments_->setEnabled(true);
  listing_->setEnabled(true);
  log_->setEnabled(true);
  if (popup_ == nullptr) return;
  popup_->deleteLater();
  popup_ = nullptr;
}

std::intptr_t FilePane::ShowPosition(const DIZA_POS& position) { return listing_->ShowPosition(position); }

void FilePane::Repaint() { listing_->Refill(); }

void FilePane::ShowListing() {
  listing_->Refill();
  listing_->setFocus();
}

void FilePane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (popup_ != nullptr) popup_->Place();
}

void FilePane::RefreshSegments() {
  segments_->clear();
  FileDocument* document = attached_.load();
  if (document == nullptr) return;
  LockGuard guard(document->MarkupLock());
  for (std::int32_t i = 0; i < document->SegmentCount(); ++i) {
    const KSegment* segment = document->SegmentAt(i);
    const QString kind = segment->IsCode() ? QString("code%1").arg(segment->CodeSize()) : QString("data");
    segments_->addItem(QString("%1  %2  %3  %4")
                           .arg(ToQString(document->TextOf(segment->Start()).View()))
                           .arg(ToQString(document->TextOf(segment->End()).View()))
                           .arg(kind, -6)
                           .arg(ToQString(segment->Name())));
  }
}

void FilePane::RefreshLog() {
  FileDocument* document = attached_.load();
  if (document == nullptr) return;
  const std::vector<LogLine> lines = document->GetLog().Lines();
  log_->clear();
  QTextCharFormat plain;
  QTextCharFormat error;
  error.setForeground(QColor(255, 0, 0));
  QTextCursor cursor(log_->document());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) cursor.insertBlock();
    cursor.insertText(ToQString(lines[i].text), lines[i].style == kLogStyleError ? error : plain);
  }
  log_->moveCursor(QTextCursor::End);
}

}  // namespace kv::ui
