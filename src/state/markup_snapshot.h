// MarkupSnapshot: the whole markup of a document as plain values, and the
// replay of one journalled change.
//
// Capture copies the markup out of a document under its locks (regions and
// names in index order, the comment stores, bookmarks, collapses, found
// strings, reference pairs, the back history oldest first with its read
// index). Apply lays a snapshot over a document whose parse run made the
// same segments: every store is emptied first, then filled, so what a parser
// made and the user later removed stays removed. Region records are written
// through the table (a record outside every segment, or at an end mark, is
// dropped as a maker's would be); the segments' own records and end marks
// come from the parse run. Nothing is reported to a journal while applying:
// the caller attaches its journal afterwards.
//
// ReplayChange calls the store operation that made a journalled change with
// the same arguments. Called on the interface thread; takes the markup lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/diza_pos.h"
#include "document/markup_journal.h"
#include "foundation/types.h"

namespace kv {

class FileDocument;

struct SavedRecord {
  Address address;
  std::uint32_t value;
  friend bool operator==(const SavedRecord&, const SavedRecord&) = default;
};

struct SavedText {
  Address address;
  std::uint32_t value;  // names: the kind character; bookmarks: the colour
  std::u16string text;
  friend bool operator==(const SavedText&, const SavedText&) = default;
};

struct SavedRange {
  Address start;
  Address end;
  std::uint32_t value;
  friend bool operator==(const SavedRange&, const SavedRange&) = default;
};

struct MarkupSnapshot {
  std::vector<SavedRecord> regions;  // attributes
  std::vector<SavedText> names;      // in the by-address index's order
  std::vector<SavedText> lineComments;
  std::vector<SavedText> onlineComments;
  std::vector<SavedText> bookmarks;
  std::vector<SavedRange> collapses;  // flags
  std::vector<SavedRecord> strings;   // length and type word
  std::vector<SavedRange> references; // source, target (value unused)
  std::vector<SavedRecord> history;   // line word; oldest first
  std::int32_t historyRead = 0;
  friend bool operator==(const MarkupSnapshot&, const MarkupSnapshot&) = default;
};

MarkupSnapshot CaptureMarkup(const FileDocument& document);
void ApplyMarkup(FileDocument& document, const MarkupSnapshot& snapshot);

// A journalled change with its own copies of the texts.
struct StoredChange {
  MarkupKind kind;
  MarkupOp op;
  Address address = kNoAddress;
  Address end = kNoAddress;
  std::uint32_t value = 0;
  std::u16string text;
  std::u16string newText;
  friend bool operator==(const StoredChange&, const StoredChange&) = default;
};

StoredChange StoreChange(const MarkupChange& change);
// False when the change names a kind or operation this version does not
// know (the state is then damaged or foreign).
bool ReplayChange(FileDocument& document, const StoredChange& change);

}  // namespace kv
