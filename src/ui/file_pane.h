// FilePane: the file window of one tab, the Qt side of the core's
// DocumentWindow.
//
// It owns its document and destroys it before itself. Messages sent on the
// interface thread are handled at once; messages posted from workers (or a
// Send that arrives on a worker) become MessageEvents handled by the event
// loop. Every message for the window first goes through
// RouteFileWindowMessage, which runs the document's parse completion, the
// finish steps and the finds' reports, then the window's own panes follow.
// Log lines and status texts arrive on any thread under the document's log
// lock: they only mark the log as changed (one event per burst) or store the
// text, and the event loop shows them later, outside every lock.
//
// While the parse runs (when the document's ParsingPopup option is on) a
// popup names the file and offers to cancel the parse; the panes are
// disabled meanwhile. The file window shows its button bar, the listing
// above the log and the status bar below; messages for the listing (and every
// message for the window's descendants) go on to it. Interface thread,
// except where a member says otherwise.
#pragma once

#include <QWidget>
#include <atomic>
#include <memory>
#include <mutex>

#include "document/document_window.h"
#include "session/tab_lamps.h"

class QListWidget;
class QPlainTextEdit;

namespace kv {
class FileDocument;
class Session;
}

namespace kv::ui {

class ParsingPopup;
class FileDizaPane;
class FileButtonBar;
class FileStatusBar;

class FilePane final : public QWidget, public DocumentWindow {
  Q_OBJECT

 public:
  explicit FilePane(QWidget* parent = nullptr);
  ~FilePane() override;

  // The document made for this window (it was attached while it was made).
  void TakeDocument(std::unique_ptr<FileDocument> document);
  // Reopen: the document is replaced by a new one over the session's
  // confirmed record; false (the old one kept) when that fails.
  bool Reopen(Session& session);
  FileDocument* Document() const { return attached_.load(); }

  // What the panes show (for the tests and the tab list).
  QString StatusText() const;
  QStringList SegmentRows() const;
  QString LogText() const;

  // MessageSink; OnInterfaceThread and Post on any thread.
  bool OnInterfaceThread() const override;
  void Send(const Message& message, Route route) override;
  void Post(const Message& message, Route route) override;
  // DocumentWindow.
  void AttachDocument(FileDocument* document, std::uint32_t id) override;
  // LogListener: any thread, under the log lock.
  void OnLogLine(std::int32_t index, const LogLine& line, bool completed) override;
  void OnLogLinesDropped(std::int32_t count) override;
  void OnStatusText(const StringW& text) override;
  void SetParsingStage(const StringW& text) override;
  void CloseParsingPopup() override;

  FileDizaPane* Listing() const { return listing_; }
  FileButtonBar* ButtonBar() const { return bar_; }
  FileStatusBar* StatusBar() const { return status_; }

  std::intptr_t ShowPosition(const DIZA_POS& position) override;
  void Repaint() override;
  void ShowListing() override;

  // The parsing popup while it is shown, else null.
  ParsingPopup* Popup() const { return popup_; }
  // The lamp colour the tab shows while the document's work runs.
  std::optional<std::uint32_t> Lamp() const { return lamps_.Shown(); }

  // A command on its way down from the main window or up from the button
  // bar: the main window's own go up as mainWindowCommand (Open and Close
  // both as Close, which closes this file), the rest to the listing. False
  // when nobody ran it.
  bool Command(std::uint32_t id);

 signals:
  void lampChanged();
  void mainWindowCommand(std::uint32_t id);

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnMessage(const Message& message, Route route);
  void PostLogChanged();
  void RefreshLog();
  void RefreshSegments();
  void OpenParsingPopup();
  void ShowCursorInStatus();
  void StatusFieldClicked(int field);

  std::atomic<FileDocument*> attached_{nullptr};
  std::unique_ptr<FileDocument> document_;
  QListWidget* segments_;  // kept for the tab list and the tests; not shown
  FileButtonBar* bar_;
  FileDizaPane* listing_;
  QPlainTextEdit* log_;
  FileStatusBar* status_;
  ParsingPopup* popup_ = nullptr;
  TabLamps lamps_;
  bool segmentsRefreshQueued_ = false;
  std::atomic<bool> logChangePosted_{false};
  std::mutex statusMutex_;
  StringW pendingStatus_;
};

}  // namespace kv::ui
