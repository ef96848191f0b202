// FileDocument: Start, the completion of its parse runs, the finish steps,
// Close, and the application-level OpenDocument and Reopen.
#include "document/document_list.h"
#include "document/file_document.h"
#include "document/messages.h"
#include "foundation/abort_flag.h"
#include "foundation/timemeter.h"

namespace kv {

namespace {

// Names a parser slot for the log: index 0 gives the main parser, every other index the second.
const char16_t* RoleText(std::int32_t index) { return index == 0 ? u"Main parser" : u"Second parser"; }

}  // namespace

// Takes the record and both parser pointers from the request, opens the file, builds the decoder
// and run format, then hands the main parser to the runner. Returns false only when the file fails
// to open or there is no main parser. Once the run is handed off it returns true, even if the
// runner refused it.
bool FileDocument::Start(OpenRequest& request) {
  // Every way to a started document (OpenDocument, Reopen) passes here with
  // its options copy in place: the log and the histories take their sizes.
  log_.SetCapacity(DocumentLog::CapacityForShift(options_.General.LogSizeShift.Value()));
  names_.SetRecentNames(u"MRUGlobalName", options_.General.HistorySize.Value());
  goToHistory_.SetCapacity(options_.General.HistorySize.Value());

  record_ = std::move(request.record);
  parsers_[0] = request.mainParser;
  parsers_[1] = request.secondParser;
  // Cleared so the request no longer refers to the parsers that parsers_ now holds.
  request.mainParser = nullptr;
  request.secondParser = nullptr;
  // A request without a record gets one with an empty name, so the steps below always have a
  // record.
  if (record_ == nullptr) record_ = std::make_unique<ParseRecord>(u"");
  // The id stays 0 until the main parser has seen OnFileOpen; the real id is set right after that
  // call.
  record_->SetDocumentId(0);

  const bool bigEndian = (record_->Flags() & kFileFlagBigEndian) != 0;
  // The record's flag picks the data order: index 1 for big-endian, 0 for little-endian.
  options_.File.DataOrder.SetIndex(bigEndian ? 1 : 0);
  if (DocumentWindow* window = window_) window->ResetPanes();

  if (file_ == nullptr) file_ = std::make_unique<BFileIO>();
  file_->SetFileName(record_->FileName());
  Log(u"The file: '%s'", file_->FileName().c_str());
  if (!file_->Open()) {
    Log(u"Open file error: %s", file_->ErrorText().c_str());
    return false;
  }

  DocumentParser* main = parsers_[0];
  if (main == nullptr) {
    LogError(u"No main parser");
    return false;
  }
  Log(u"Main parser: '%s'", main->Title().c_str());

  decoder_.reset();
  // A decoder is made only for a record with code, an x86 processor and a factory in the services;
  // otherwise decoder_ stays empty.
  if (record_->CodeSize() != 0 && record_->Processor() == kProcessorX86 && services_.makeDecoder) {
    decoder_ = services_.makeDecoder(*this, record_->CodeSize());
  }
  // References are enabled only when the record asks for them and a decoder exists.
  referencesEnabled_.store((record_->Flags() & kFileFlagRefers) != 0 && decoder_ != nullptr);

  // The four format bits are cleared and then set again only from the current options and the
  // record, so none survives from an earlier run. For example, DataDecimal on with a big-endian
  // record gives kRunFormatDecimal | kRunFormatBigEndian plus the other bits unchanged.
  std::uint32_t format = RunFormat() & ~(kRunFormatBigEndian | kRunFormatExplicit | kRunFormatDecimal | kRunFormatSigned);
  if (options_.File.DataDecimal.Value()) format |= kRunFormatDecimal;
  if (options_.File.DataSigned.Value()) format |= kRunFormatSigned;
  if (bigEndian) format |= kRunFormatBigEndian;
  SetRunFormat(format);

  // Close sends the matching notice with 0.
  Notify(kMsgDocumentAttach, 1, PointerParam(this));
  main->OnFileOpen(*record_);
  record_->SetDocumentId(Id());

  if (DocumentWindow* window = window_) window->RepaintTabs();
  ready_.store(false);
  // Param 1 announces that a parse run has started. The 0 counterpart comes from RunParser on
  // refusal, or from CompleteParserRun when no further stage follows.
  Notify(kMsgParseRun, 1, PointerParam(this));
  RunParser(*main, 0);
  return true;
}

// Returns true only when runner_ exists and accepted the run.
bool FileDocument::RunParser(DocumentParser& parser, std::int32_t index) {
  if (runner_ != nullptr && runner_->RunParser(parser, index)) return true;
  // Nothing will report back: the run ends here, failed.
  LogError(u"%s '%s' could not be started", RoleText(index), parser.Title().c_str());
  Notify(kMsgParseRun, 0, PointerParam(this));
  return false;
}

// Judges the runner's outcome under the log lock and sets ready_. It then either starts the second
// parser after the main one or announces the end of the parse run.
void FileDocument::CompleteParserRun(std::int32_t index) {
  ProcessAbortFlag().CloseAbortQuestion();
  // A closing document or a missing runner returns here without the kMsgParseRun 0 notice.
  if (IsClosing() || runner_ == nullptr) return;
  const ParseOutcome outcome = runner_->Outcome();
  const char16_t* role = RoleText(index);
  // Taken before the log lock: the markup lock never comes after it.
  const bool noSegment = SegmentCount() == 0;
  // Only a completion of the main parser (index 0) can chain to a second one; a completion of
  // index 1 always ends the run.
  DocumentParser* next = index == 0 ? parsers_[1] : nullptr;
  bool startNext = false;
  {
    LockGuard logLock(log_.Lock());
    if (outcome.exceptionCode != 0) {
      log_.LogErrorShown(u"Exception code %.8lX at %s", outcome.exceptionCode,
                         StringW::Printf(u"%08llX", static_cast<unsigned long long>(outcome.exceptionAddress)).c_str());
    }
    if (noSegment) LogError(u"No segment defined.");
    if (!outcome.result) {
      Log(u"%s return false.", role);
      // A false result counts as an error even when the parser logged none, so the run is marked
      // failed and not ready.
      log_.CountError();
    }
    const std::int32_t errors = log_.ErrorCount();
    if (errors != 0) Log(u"%s error(s): %d", role, errors);
    char16_t duration[HTimemeter::kTextUnits];
    HTimemeter::DurationText(outcome.elapsedMs, duration);
    Log(u"%s is %s in %s", role, errors != 0 ? u"failed" : u"successed", duration);

    // Ready only if no abort was requested and no errors were counted. Only a ready main run leads
    // on to the second stage.
    ready_.store(!ProcessAbortFlag().IsSet() && errors == 0);
    if (next != nullptr && IsReady()) {
      Log(u"%s: '%s'", RoleText(index + 1), next->Title().c_str());
      // A busy second parser is not started: the document is left not ready and the run ends with
      // the 0 notice.
      if (next->IsBusy()) {
        Log(u"%s is BUSY.", next->Title().c_str());
        ready_.store(false);
      } else {
        startNext = true;
      }
    }
  }
  // The second stage is started only after the log lock has been released.
  if (startNext) {
    if (DocumentWindow* window = window_) {
      window->SetParsingStage(
          StringW::Printf(u"'%s' is parsing... (stage: %s)", FileName().c_str(), RoleText(index + 1)));
    }
    next->OnFileOpen(*record_);
    RunParser(*next, index + 1);
    // No end notice here, because the run goes on with the second parser.
    return;
  }
  Notify(kMsgParseRun, 0, PointerParam(this));
}

// Shows the listing when segments exist. On a ready document it then either logs that the file was
// restored or starts the reference and string scans.
void FileDocument::FinishParse() {
  // The abort flag is cleared even for a closing document.
  ProcessAbortFlag().ClearAbort();
  if (IsClosing()) return;
  if (DocumentWindow* window = window_) {
    if (SegmentCount() > 0) window->ShowListing();
    window->CloseParsingPopup();
  }
  if (IsReady() && savedState_ != nullptr) savedState_->OnParseReady();
  if (!IsReady()) {
    Log(u"The file is not ready");
  } else if (IsRestored()) {
    Log(u"The file is restored");
  } else {
    if (ReferencesEnabled() && references_ != nullptr) {
      Log(u"Scan refers is starting...");
      references_->StartScan();
    }
    if (record_ != nullptr && (record_->Flags() & kFileFlagStringScans) != 0 && stringScan_ != nullptr) {
      Log(u"Scan stringz is starting...");
      stringScan_->StartScan();
    }
  }
  log_.ShowLastLine();
  if (DocumentWindow* window = window_) window->Repaint();
}

// Stops both finds, marks the document closing, tells each parser the file is closing, detaches,
// closes the file and zeroes the id; it always returns true.
bool FileDocument::Close() {
  finds_[0].abort = true;
  finds_[1].abort = true;
  // Set before the window and parsers are told, so CompleteParserRun and FinishParse return early
  // once their IsClosing check sees it.
  closing_.store(true, std::memory_order_release);
  if (DocumentWindow* window = window_) window->HideDocument();
  if (record_ != nullptr) {
    for (DocumentParser* parser : parsers_) {
      if (parser != nullptr) parser->OnFileClose(*record_);
    }
  }
  Notify(kMsgDocumentAttach, 0, PointerParam(this));
  if (file_ != nullptr) file_->Close();
  id_.store(0, std::memory_order_release);
  ReleaseWindow();
  // File state is released only through the main parser, after the window has been released.
  if (parsers_[0] != nullptr && record_ != nullptr) parsers_[0]->ReleaseFileState(*record_);
  Log(u"File '%s' is close.", FileName().c_str());
  Log(u"--- --- ---");
  return true;
}

// Creates a document with its own copy of the options and delivers the options to the window
// first. The document is added to the list before Start. Start's result is not checked, so a
// document is returned even when the file failed to open.
std::unique_ptr<FileDocument> FileDocument::OpenDocument(DocumentWindow* window, const Options& options,
                                                         OpenRequest& request, DocumentList& list,
                                                         const DocumentServices& services) {
  std::unique_ptr<FileDocument> document = Create(window, services);
  document->options_.Assign(options);
  if (window != nullptr) {
    window->Deliver(Message{kMsgOptions, 1, PointerParam(&options)}, Route::kWindowFirst);
  }
  list.Add(document.get());
  document->Start(request);
  return document;
}

// Closes the old document and builds a new one on the same window, services and options. The new
// one takes the old one's place in the list. Returns nullptr when there is no old document or
// Close fails.
std::unique_ptr<FileDocument> FileDocument::Reopen(std::unique_ptr<FileDocument>& old, OpenRequest& request) {
  if (old == nullptr) return nullptr;
  DocumentWindow* window = old->window_.load();
  DocumentList* list = old->list_;
  if (!old->Close()) return nullptr;
  std::unique_ptr<FileDocument> document = Create(window, old->services_);
  document->options_.Assign(old->options_);
  if (list != nullptr) list->Replace(old.get(), document.get());
  // The old document is destroyed before Start, so only the new one is alive while the file is
  // opened again.
  old.reset();
  document->Start(request);
  if (window != nullptr) window->Repaint();
  return document;
}

}  // namespace kv
