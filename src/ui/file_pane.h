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
// disabled meanwhile.
//
// The window is made of docked panes, in this order: the main pane (210:
// the listing, and the on-line comment pane on its right, hidden at first),
// the button bar (201, top), the status bar (213, bottom), the low pane (230,
// bottom: the dump tab beside the log tabs) and the side tabs (220, left or
// right, their strip on the window's outer edge). The panes behind the tabs
// come from file_pane_tabs.h; those that are DocumentViews get the document
// and the window's messages. Messages for the listing (and every message for
// the window's descendants) go on to it. Escape asks to cancel a running
// parse or find before any pane sees the key.
// Interface thread, except where a member says otherwise.
#pragma once

#include <QWidget>
#include <atomic>
#include <memory>
#include <mutex>

#include <vector>

#include "document/document_window.h"
#include "session/pane_layout.h"
#include "session/tab_lamps.h"
#include "ui/file_pane_tabs.h"

namespace kv {
class FileDocument;
class Session;
}

namespace kv::ui {

class ParsingPopup;
class BPane;
class BSplitter;
class BTabber;
class DocumentView;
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

  // The panes by their ids (210, 212, 201, 213, 230, 220), else null.
  BPane* PaneById(std::uint32_t id) const;
  BTabber* SideTabs() const { return side_; }
  BSplitter* LowPane() const { return low_; }
  BTabber* DumpTabs() const { return longTab_; }
  BTabber* LogTabs() const { return shortTab_; }
  // The layout as the options keep it (what 0x5E20 code 2 writes).
  FileLayout CurrentLayout() const;
  void ApplyLayout(const FileLayout& layout);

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
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnMessage(const Message& message, Route route);
  void PostLogChanged();
  void BuildPanes();
  void AddTabs(BTabber* tabber, const std::vector<FilePaneTab>& tabs, std::uint32_t (TabShade::*color)());
  void SetPanesEnabled(bool enabled);
  void OnOptions(const Message& message);
  void AskCancelParse();
  void OpenParsingPopup();
  void ShowCursorInStatus();
  void StatusFieldClicked(int field);

  std::atomic<FileDocument*> attached_{nullptr};
  std::unique_ptr<FileDocument> document_;
  FileButtonBar* bar_;
  FileDizaPane* listing_;
  FileStatusBar* status_;
  BPane* main_ = nullptr;
  BPane* oncomment_ = nullptr;
  BPane* barPane_ = nullptr;
  BPane* statusPane_ = nullptr;
  BSplitter* low_ = nullptr;
  BTabber* longTab_ = nullptr;
  BTabber* shortTab_ = nullptr;
  BTabber* side_ = nullptr;
  std::vector<FilePaneTab> dumpTabs_;
  std::vector<FilePaneTab> lowTabs_;
  std::vector<FilePaneTab> sideTabs_;
  std::vector<DocumentView*> views_;
  ActiveFindPanes* findPanes_ = nullptr;
  TabShade shade_;
  ParsingPopup* popup_ = nullptr;
  TabLamps lamps_;
  std::atomic<bool> logChangePosted_{false};
  std::mutex statusMutex_;
  StringW pendingStatus_;
};

}  // namespace kv::ui
