// FileDocument: one open file and everything known about it.
//
// A document is created for a file window (Create), started with the record
// of the open-file dialog (Start: the file is read, the decoder made, the
// main parser run), completed on the interface thread when its parsers
// return (CompleteParserRun, FinishParse), and closed (Close) before its
// window destroys it. Plug-ins and scripts reach it only by its identifier,
// taken from a process-wide counter (the first document gets 1; identifiers
// are never reused and a closed document has 0).
//
// Members, in the order of construction: the parse runner, the identifier,
// the options copy, the window, the log, the file object, the parsers, the
// decoder prototype, the parse record, the segments, the region table, the
// names, the two comment stores, the collapses, the navigation history, the
// bookmarks, the references, the string scan, the find slots, the address
// width, the automatic name count, the flags, the run format and run address,
// and the locks. The objects of later layers come from DocumentServices.
//
// Locks (all re-entrant): the markup lock guards segments, regions, names,
// comments, collapses and every listing walk; the log lock guards the log and
// the error count; the file-read lock guards the parser's ReadVirtual (reads
// of the file itself take no lock: its bytes never change); the bookmark store
// has its own lock; the reference and strings locks guard the scan results.
// Order: the markup lock before a result list's lock and before the reference
// lock; the log lock last, only around a log line. Every change of the markup
// happens under the markup lock; the operations here take it themselves.
//
// Notifications go through the window's message sink: delivered at once on
// the interface thread, posted from any other thread, so no activity waits
// for the interface while it holds a document lock. The closing flag stops
// late completions from touching a document that is being closed.
//
// Deleting a document never waits for its activities. The delete detaches it
// at once (the window, the list, the identifier, which becomes 0 so that the
// exported functions refuse further calls, the closing and find abort flags);
// when an activity still runs (a parser that never looks at anything, a scan
// finishing its unit), the rest of the destruction - which joins the parse
// runner and the scans, then releases the members in reverse order of
// construction - runs on a thread of the reaper (document_reaper.h), so the
// object outlives every activity that uses it. WaitForReleasedDocuments waits
// for those threads (a program or test that frees the parsers afterwards).
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <new>

#include "config/options.h"
#include "decode/decode_engine.h"
#include "decode/decode_host.h"
#include "document/bookmark_store.h"
#include "document/collapse_table.h"
#include "document/comment.h"
#include "document/diza_pos.h"
#include "document/document_log.h"
#include "document/document_parser.h"
#include "document/document_services.h"
#include "document/document_window.h"
#include "document/file_io.h"
#include "document/global_name.h"
#include "document/markup_journal.h"
#include "document/parse_record.h"
#include "document/position_history.h"
#include "document/segment_list.h"
#include "document/string_list.h"
#include "foundation/address_text.h"
#include "foundation/strings.h"
#include "foundation/types.h"
#include "platform/lock.h"

namespace kv {

class DocumentList;

// The stop state of one find slot (the results come from the scans layer).
struct FindSlot {
  std::atomic<bool> abort{false};
  std::atomic<std::int32_t> running{0};
  // The last find of the slot searched the listing text (not the bytes).
  std::atomic<bool> lineFind{false};
};

// Bits of the run format, the word display format of the exported functions.
inline constexpr std::uint32_t kRunFormatPerLine = 0xFF;
inline constexpr std::uint32_t kRunFormatBigEndian = 1u << 28;
inline constexpr std::uint32_t kRunFormatExplicit = 1u << 29;
inline constexpr std::uint32_t kRunFormatDecimal = 1u << 30;
inline constexpr std::uint32_t kRunFormatSigned = 1u << 31;

class FileDocument final : public DecodeHost {
 public:
  // A new document for window (not owned; it owns the document), linked to it
  // both ways, with the next identifier.
  static std::unique_ptr<FileDocument> Create(DocumentWindow* window, const DocumentServices& services = {});
  ~FileDocument() override;
  // delete: detaches the document now and destroys it now or, while an
  // activity still runs, on a reaper thread (see the file comment).
  static void operator delete(FileDocument* document, std::destroying_delete_t);
  // Waits until every document whose destruction went to the reaper is gone.
  static void WaitForReleasedDocuments();
  FileDocument(const FileDocument&) = delete;
  FileDocument& operator=(const FileDocument&) = delete;

  // Creates a document for window with a copy of options, sends the options
  // message to the window and its panes, adds the document to list and starts
  // it with request. The document is returned also when Start failed (it then
  // stays open, empty and not ready, with the reason in its log).
  static std::unique_ptr<FileDocument> OpenDocument(DocumentWindow* window, const Options& options,
                                                    OpenRequest& request, DocumentList& list,
                                                    const DocumentServices& services = {});
  // Closes old and makes a new document for the same window with old's
  // options, in old's place in its list, and starts it with request. Returns
  // the new document, or null (and keeps old) when old's Close fails.
  static std::unique_ptr<FileDocument> Reopen(std::unique_ptr<FileDocument>& old, OpenRequest& request);

  // --- identity, lifecycle -------------------------------------------------
  std::uint32_t Id() const { return id_.load(std::memory_order_acquire); }
  // The open document of the process with identifier id, or null.
  static FileDocument* FindDocument(std::uint32_t id);

  // Opens the file and starts the main parse run; false when the file
  // cannot be opened.
  bool Start(OpenRequest& request);
  // Ends the document's use; the identifier becomes 0. Returns true.
  bool Close();
  // Interface thread, on kMsgParserDone: logs the outcome of parser index,
  // decides about readiness and runs the second parser.
  void CompleteParserRun(std::int32_t index);
  // Interface thread, on kMsgParseRun with 0: the finish steps (ready check,
  // scans).
  void FinishParse();

  // --- messages and log ----------------------------------------------------
  // message to the window and every descendant (the window first when
  // windowFirst): sent on the interface thread, posted from any other.
  void Notify(std::uint32_t message, std::uint64_t wParam, std::intptr_t lParam, bool windowFirst = true);
  void Log(const char16_t* format, ...);
  void LogShown(const char16_t* format, ...);
  void LogError(const char16_t* format, ...);
  void BeginLine() { log_.BeginLine(); }
  DocumentLog& GetLog() { return log_; }
  const DocumentLog& GetLog() const { return log_; }

  Options& GetOptions() { return options_; }
  const Options& GetOptions() const { return options_; }
  // The window, for the interface thread; other threads reach it only
  // through Notify, DeliverToWindow and WithWindow.
  DocumentWindow* Window() const { return window_; }
  // Any thread: the message to the window (sent on the interface thread,
  // posted from any other); nothing once the window is detached.
  void DeliverToWindow(const Message& message, Route route);

  // --- file access ---------------------------------------------------------
  BFileIO* File() const { return file_.get(); }
  StringW FileName() const;
  // Bytes of the file, -1 while it is not open.
  std::int64_t FileSize() const;
  // Up to count bytes at address, never across a segment's end; the part
  // beyond the segment's file data comes from the main parser.
  int ReadBytes(Address address, void* out, int count) const override;
  std::uint16_t ReadWord(Address address) const;
  std::uint32_t ReadDword(Address address) const;
  // Clears count bytes of buffer, then copies file bytes at offset (none for
  // a negative offset); returns how many were copied.
  std::int32_t ReadFileBytes(std::int64_t offset, void* buffer, std::int32_t count) const;

  // --- segments and address space -----------------------------------------
  bool AddSegment(std::int32_t codeSize, Address start, std::int64_t offset, std::int64_t fileSize,
                  std::int64_t virtualSize);
  bool SetSegmentName(Address address, const char16_t* name);
  // The list itself, for callers that hold the markup lock.
  const SegmentList& Segments() const { return segments_; }
  std::int32_t SegmentCount() const;
  // Segments are never removed, so a segment pointer stays valid.
  const KSegment* FindSegment(Address address) const;
  std::int32_t SegmentIndex(Address address) const;
  const KSegment* SegmentAt(std::int32_t i) const;
  std::int64_t AddressToOffset(Address address) const;
  Address OffsetToAddress(std::int64_t offset) const;
  std::int64_t FileBytesFrom(Address address) const;
  std::int64_t BytesToEnd(Address address) const;
  bool SameSegment(Address a, Address b) const;
  bool IsInSpan(Address address) const;
  Address MoveAddress(Address address, std::int64_t delta) const;
  std::int64_t Distance(Address from, Address to) const;
  // FindSegment, logging "Address %s not found" when there is none.
  bool CheckAddress(Address address);
  // CheckAddress, then the go-to message to the listing.
  bool GoToAddress(Address address);
  // Positions the listing at position, opening the collapses that hide it.
  void GoTo(const DIZA_POS& position);

  // The text width of this document's addresses (0 until a segment exists).
  int AddressWidth() const { return addressWidth_.load(std::memory_order_acquire); }
  // The address in this document's address text.
  AddressText TextOf(Address address) const { return AddressText(address, AddressWidth()); }

  // DecodeHost.
  bool IsInSegment(Address address) const override { return FindSegment(address) != nullptr; }
  int NameAt(Address address, char16_t* out, int capacity) const override;

  // --- names, comments, bookmarks, collapses -----------------------------
  GlobalName& Names() { return names_; }
  const GlobalName& Names() const { return names_; }
  CommentLine& LineComments() { return lineComments_; }
  CommentOnline& OnlineComments() { return onlineComments_; }
  CollapseTable& Collapses() { return collapses_; }
  const CollapseTable& Collapses() const { return collapses_; }
  BookmarkStore& Bookmarks() { return bookmarks_; }
  // Adds a collapse over [start, start + size) with the checks and messages
  // of the exported KvnFileMakeCollapse.
  bool AddCollapse(Address start, std::int64_t size, bool closed);
  // Before a range is made anew: removes its collapses, bookmarks,
  // reference pairs and line-find results.
  void ClearRange(Address start, Address end);
  PositionHistory& BackHistory() { return backHistory_; }
  // The saved state of the file, or null (document_services.h).
  void SetSavedState(std::unique_ptr<DocumentSavedState> state) { savedState_ = std::move(state); }
  DocumentSavedState* SavedState() const { return savedState_.get(); }
  // Attaches journal (null: none) to every store of the markup: regions,
  // names, comments, bookmarks, collapses, found strings, back history.
  void AttachJournal(MarkupJournal* journal);
  BStringList& GoToHistory() { return goToHistory_; }

  // --- parse state -----------------------------------------------------------
  ParseRecord* Record() const { return record_.get(); }
  DocumentParser* MainParser() const { return parsers_[0]; }
  DocumentParser* SecondParser() const { return parsers_[1]; }
  BDecodeEngine* Decoder() const { return decoder_.get(); }
  ParseRunner* Runner() const { return runner_.get(); }
  DocumentRegions* Regions() const { return regions_.get(); }
  DocumentReferences* References() const { return references_.get(); }
  DocumentStringScan* StringScan() const { return stringScan_.get(); }
  DocumentFindResults* FindResults() const { return findResults_.get(); }
  FindSlot& Find(std::int32_t slot) { return finds_[slot & 1]; }

  bool IsReady() const { return ready_.load(std::memory_order_acquire); }
  bool IsClosing() const { return closing_.load(std::memory_order_acquire); }
  bool IsRestored() const { return restored_.load(std::memory_order_acquire); }
  void SetRestored(bool restored) { restored_.store(restored, std::memory_order_release); }
  bool ReferencesEnabled() const { return referencesEnabled_.load(std::memory_order_acquire); }

  std::uint32_t RunFormat() const { return runFormat_.load(std::memory_order_acquire); }
  void SetRunFormat(std::uint32_t format) { runFormat_.store(format, std::memory_order_release); }
  Address RunAddress() const { return runAddress_.load(std::memory_order_acquire); }
  void SetRunAddress(Address address) { runAddress_.store(address, std::memory_order_release); }

  // Counts a name added by the reference scan; returns the new count.
  std::int32_t CountAutomaticName() { return automaticNames_.fetch_add(1) + 1; }
  std::int32_t AutomaticNameCount() const { return automaticNames_.load(); }

  ReentrantLock& MarkupLock() const { return markupLock_; }
  ReentrantLock& FileReadLock() const { return fileReadLock_; }
  ReentrantLock& ReferenceLock() const { return referenceLock_; }
  ReentrantLock& StringsLock() const { return stringsLock_; }

 private:
  friend class DocumentList;

  FileDocument(DocumentWindow* window, const DocumentServices& services);
  // Calls call(window) while a window is attached: directly on the thread
  // that made the document (the interface thread, where the window is also
  // let go), under the window lock on any other.
  template <typename Call>
  void WithWindow(Call&& call) {
    if (std::this_thread::get_id() == interfaceThread_) {
      if (DocumentWindow* window = window_.load(std::memory_order_acquire)) call(*window);
      return;
    }
    std::lock_guard<std::mutex> guard(windowMutex_);
    if (DocumentWindow* window = window_.load(std::memory_order_acquire)) call(*window);
  }
  // Lets the window go (interface thread).
  void ReleaseWindow();
  // The part of a delete that cannot wait: nothing reaches the window, the
  // list or the document's identifier afterwards, and every activity is told
  // to stop.
  void Detach();
  // True while the parse runner, a scan or a find still runs.
  bool ActivitiesRunning() const;
  // Starts parser index on the runner; false (with an error line) when there
  // is no runner or it refuses.
  bool RunParser(DocumentParser& parser, std::int32_t index);

  // Everything below in the order of the class comment.
  DocumentServices services_;
  std::unique_ptr<ParseRunner> runner_;
  std::atomic<std::uint32_t> id_{0};
  Options options_;
  std::atomic<DocumentWindow*> window_;
  // A worker reaches the window only under this lock, which Detach and Close
  // take to let the window go: once they return, no worker is inside a call
  // to a window that its owner may destroy next. It is a leaf lock: the calls
  // made under it only post.
  mutable std::mutex windowMutex_;
  std::thread::id interfaceThread_ = std::this_thread::get_id();
  DocumentLog log_;
  std::unique_ptr<BFileIO> file_;
  DocumentParser* parsers_[2] = {nullptr, nullptr};
  std::unique_ptr<BDecodeEngine> decoder_;
  std::unique_ptr<ParseRecord> record_;
  SegmentList segments_;
  std::unique_ptr<DocumentRegions> regions_;
  GlobalName names_;
  CommentLine lineComments_;
  CommentOnline onlineComments_;
  CollapseTable collapses_;
  PositionHistory backHistory_;
  BStringList goToHistory_;
  BookmarkStore bookmarks_;
  std::unique_ptr<DocumentReferences> references_;
  std::unique_ptr<DocumentStringScan> stringScan_;
  FindSlot finds_[2];
  std::unique_ptr<DocumentFindResults> findResults_;
  std::atomic<int> addressWidth_{0};
  std::atomic<std::int32_t> automaticNames_{0};
  std::atomic<bool> restored_{false};
  std::atomic<bool> ready_{false};
  std::atomic<bool> closing_{false};
  std::atomic<bool> referencesEnabled_{false};
  std::atomic<std::uint32_t> runFormat_{1};
  std::atomic<Address> runAddress_{kNoAddress};
  mutable ReentrantLock markupLock_;
  mutable ReentrantLock fileReadLock_;
  mutable ReentrantLock referenceLock_;
  mutable ReentrantLock stringsLock_;

  DocumentList* list_ = nullptr;  // the list the document is in, guarded by its lock
  // Listens to the markup above: let go before it (see the destructor).
  std::unique_ptr<DocumentSavedState> savedState_;
};

}  // namespace kv
