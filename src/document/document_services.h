// DocumentServices: what the layers above the document plug into it.
//
// A document is created with one DocumentServices value; each factory makes
// the document's own object of a later layer (its parse runner, its decoder
// prototype, its region table, its references, its string scan, its find
// results). An empty factory means the program has no such layer: the
// document then works without it (no decoder, no scans) and never pretends
// that one ran. The objects are owned by the document and destroyed before
// the rest of it, so a running activity ends while the document still stands;
// IsActive tells the document whether destroying an object would wait for a
// thread (the document then has the reaper destroy it, file_document.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "decode/decode_engine.h"
#include "document/document_parser.h"
#include "document/markup_journal.h"
#include "foundation/types.h"

namespace kv {

class FileDocument;
class KSegment;

// The region table (listing layer) as the document sees it.
class DocumentRegions {
 public:
  virtual ~DocumentRegions() = default;
  // A segment was added: its start becomes a code or data position and its
  // end a boundary.
  virtual void OnSegmentAdded(const KSegment& segment) = 0;
  // True when a listing line starts at address (collapse checks).
  virtual bool IsLineStart(Address address) = 0;
  // The listener of the records' changes (markup_journal.h), or null.
  virtual void AttachJournal(MarkupJournal* journal) { (void)journal; }
};

// The reference pairs and their scan (scans layer).
class DocumentReferences {
 public:
  virtual ~DocumentReferences() = default;
  virtual void StartScan() = 0;
  // Removes the pairs whose source lies in [start, end); returns how many and
  // refreshes the references pane when that is not 0.
  virtual std::int32_t RemoveRange(Address start, Address end) = 0;
  // True while the scan works on a range that overlaps [start, end); a maker
  // refuses to change such a range instead of waiting.
  virtual bool IsBusy(Address start, Address end) {
    (void)start;
    (void)end;
    return false;
  }
  // The markup of [start, end) was made anew: its references are scanned
  // again (called only while references are enabled).
  virtual void RescanRange(Address start, Address end) {
    (void)start;
    (void)end;
  }
  // True while the scan runs on its own thread.
  virtual bool IsActive() const { return false; }
};

// The string scan (scans layer).
class DocumentStringScan {
 public:
  virtual ~DocumentStringScan() = default;
  virtual void StartScan() = 0;
  // A string maker made a string: it enters the found-strings list (type 1
  // ANSI, 2 UTF-16, 3 OEM, 4 UTF-8; length in characters) unless a string
  // stands at address already.
  virtual void AddString(Address address, std::int32_t length, std::int32_t type) {
    (void)address;
    (void)length;
    (void)type;
  }
  // True while the scan runs on its own thread.
  virtual bool IsActive() const { return false; }
  // The listener of the found-strings list's additions (markup_journal.h),
  // or null.
  virtual void AttachJournal(MarkupJournal* journal) { (void)journal; }
};

// The result lists of the two find slots (scans layer).
class DocumentFindResults {
 public:
  virtual ~DocumentFindResults() = default;
  // Removes the results of slot (0 or 1) in [start, end); returns how many
  // and refreshes the slot's pane when that is not 0.
  virtual std::int32_t RemoveRange(std::int32_t slot, Address start, Address end) = 0;
  // True while a find of either slot runs.
  virtual bool IsActive() const { return false; }
};

// The saved state of the document's file (state layer), set by the open
// flow when the file is to be saved. Destroyed after the activities, before
// the markup it listens to.
class DocumentSavedState {
 public:
  virtual ~DocumentSavedState() = default;
  // Interface thread: the parse run ended and the document is ready, before
  // the finish steps decide about the scans. A state to restore lays its
  // markup over the parse run's now (and flags the document restored when it
  // holds the scans' results); otherwise the parse run's markup is saved.
  virtual void OnParseReady() = 0;
};

struct DocumentServices {
  std::function<std::unique_ptr<ParseRunner>(FileDocument&)> makeParseRunner;
  // A decoder prototype of codeSize (16, 32 or 64) bits for the document.
  std::function<std::unique_ptr<BDecodeEngine>(FileDocument&, std::int32_t codeSize)> makeDecoder;
  std::function<std::unique_ptr<DocumentRegions>(FileDocument&)> makeRegions;
  std::function<std::unique_ptr<DocumentReferences>(FileDocument&)> makeReferences;
  std::function<std::unique_ptr<DocumentStringScan>(FileDocument&)> makeStringScan;
  std::function<std::unique_ptr<DocumentFindResults>(FileDocument&)> makeFindResults;
};

}  // namespace kv
