/*
 * Copies a document's markup into a MarkupSnapshot, writes a snapshot back into a document, and
 * converts and replays single markup changes. CaptureMarkup reads regions, names, comments,
 * collapses and back history under the markup lock, then bookmarks, found strings and references
 * each under its own lock; ApplyMarkup writes them all under the markup lock alone. ReplayChange
 * applies one StoredChange by kind and op, on top of what ApplyMarkup wrote, and returns false for
 * a pairing it does not handle.
 */
#include "state/markup_snapshot.h"

#include "document/file_document.h"
#include "listing/diza.h"
#include "platform/lock.h"
#include "scans/refer_scan.h"
#include "scans/scan_stringz_thread.h"

namespace kv {
namespace {

void CaptureComments(const BComment& store, std::vector<SavedText>& out) {
  out.reserve(static_cast<std::size_t>(store.Count()));
  for (std::int32_t i = 0; i < store.Count(); ++i) {
    const _COMMENT& comment = store.At(i);
    // Comments carry no value, so 0 fills that field and ApplyComments ignores it.
    out.push_back({comment.address, 0, comment.text});
  }
}

void ApplyComments(BComment& store, const std::vector<SavedText>& saved) {
  // The store is cleared first, so nothing from before the snapshot survives.
  store.Clear();
  for (const SavedText& comment : saved) store.SetComment(comment.address, comment.text.c_str());
}

}  // namespace

MarkupSnapshot CaptureMarkup(const FileDocument& document) {
  MarkupSnapshot snapshot;
  auto& doc = const_cast<FileDocument&>(document);
  {
    LockGuard markup(document.MarkupLock());
    if (const DizaTable* regions = DizaTable::Of(document)) {
      snapshot.regions.reserve(static_cast<std::size_t>(regions->Count()));
      for (std::int32_t i = 0; i < regions->Count(); ++i) {
        const Diza& record = regions->At(i);
        snapshot.regions.push_back({record.address, record.attributes});
      }
    }
    const GlobalName& names = document.Names();
    LockGuard nameLock(names.Lock());
    const std::int32_t count = names.Count();
    snapshot.names.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
      const NAME_DATA name = names.ByAddressAt(i);
      snapshot.names.push_back({name.address, BName::KindOf(name.text), name.text});
    }
    CaptureComments(doc.LineComments(), snapshot.lineComments);
    CaptureComments(doc.OnlineComments(), snapshot.onlineComments);
    const CollapseTable& collapses = document.Collapses();
    for (std::int32_t i = 0; i < collapses.Count(); ++i) {
      const _COLLAPSE& c = collapses.At(i);
      snapshot.collapses.push_back({c.start, c.end, c.flags});
    }
    PositionHistory& history = doc.BackHistory();
    // History is copied from the last index down to 0, so the snapshot holds it reversed;
    // ApplyMarkup records the entries in snapshot order.
    for (std::int32_t i = history.Count() - 1; i >= 0; --i) {
      const DIZA_POS position = history.At(i);
      snapshot.history.push_back({position.address, position.line});
    }
    snapshot.historyRead = history.ReadIndex();
  }
  {
    BookmarkStore& bookmarks = doc.Bookmarks();
    LockGuard guard(bookmarks.Lock());
    for (std::int32_t i = 0; i < bookmarks.Count(); ++i) {
      const BOOKMARK_DATA bookmark = bookmarks.At(i);
      // A bookmark without a note is saved with an empty text.
      snapshot.bookmarks.push_back({bookmark.address, bookmark.colour, bookmark.note != nullptr ? bookmark.note : u""});
    }
  }
  // Strings and references are captured only when their scan object exists, each under its own
  // lock after the markup lock is released.
  if (const ScanStringzThread* strings = ScanStringzThread::Of(document)) {
    LockGuard guard(document.StringsLock());
    const FoundStrings& list = strings->Strings();
    snapshot.strings.reserve(static_cast<std::size_t>(list.Count()));
    for (std::int32_t i = 0; i < list.Count(); ++i) snapshot.strings.push_back({list.At(i).address, list.At(i).lengthType});
  }
  if (const ReferScan* refers = ReferScan::Of(document)) {
    LockGuard guard(document.ReferenceLock());
    const ReferList& pairs = refers->RefsFrom();
    snapshot.references.reserve(static_cast<std::size_t>(pairs.Count()));
    // Only the pairs from RefsFrom are saved, with 0 in the value field.
    for (std::int32_t i = 0; i < pairs.Count(); ++i) snapshot.references.push_back({pairs.At(i).first, pairs.At(i).second, 0});
  }
  return snapshot;
}

void ApplyMarkup(FileDocument& document, const MarkupSnapshot& snapshot) {
  LockGuard markup(document.MarkupLock());
  if (DizaTable* regions = DizaTable::Of(document)) {
    // The segments' records stay: they are the same parse run's.
    for (std::int32_t i = 0; i < document.SegmentCount(); ++i) {
      const KSegment* segment = document.SegmentAt(i);
      regions->EraseRange(segment->Start(), segment->End());
    }
    for (const SavedRecord& record : snapshot.regions) regions->Put(record.address, record.value);
  }
  GlobalName& names = document.Names();
  names.Clear();
  std::vector<BName::NameLoad> load;
  load.reserve(snapshot.names.size());
  for (const SavedText& name : snapshot.names) {
    // The name's kind travels in the value field and is cast back to the char16_t that LoadNames
    // and AddName take.
    load.push_back({name.address, static_cast<char16_t>(name.value), name.text.c_str()});
  }
  // A state that breaks the name rules (hand-edited, or of an older rule)
  // goes name by name, each refused as the name dialog would refuse it. The
  // index keeps the newest name of an address first: each run of one
  // address goes in from its last entry.
  for (std::size_t i = names.LoadNames(load.data(), load.size()) ? snapshot.names.size() : 0;
       i < snapshot.names.size();) {
    std::size_t j = i;
    while (j < snapshot.names.size() && snapshot.names[j].address == snapshot.names[i].address) ++j;
    // k counts down from j - 1 to i; testing k-- > i before the body avoids an unsigned wrap when
    // i is 0.
    for (std::size_t k = j; k-- > i;) {
      names.AddName(snapshot.names[k].address, snapshot.names[k].text.c_str(), static_cast<char16_t>(snapshot.names[k].value));
    }
    i = j;
  }
  ApplyComments(document.LineComments(), snapshot.lineComments);
  ApplyComments(document.OnlineComments(), snapshot.onlineComments);
  CollapseTable& collapses = document.Collapses();
  collapses.Clear();
  for (const SavedRange& c : snapshot.collapses) collapses.PutCollapse(c.start, c.end, c.value);
  PositionHistory& history = document.BackHistory();
  history.Clear();
  for (const SavedRecord& position : snapshot.history) history.Record(DIZA_POS{position.address, position.value});
  // The read index is set after every Record, so it applies to the fully rebuilt list.
  history.SetReadIndex(snapshot.historyRead);
  BookmarkStore& bookmarks = document.Bookmarks();
  bookmarks.Clear();
  for (const SavedText& bookmark : snapshot.bookmarks) {
    bookmarks.SetBookmark(bookmark.address, bookmark.text.c_str(), BookmarkStore::KindOf(bookmark.value));
  }
  if (ScanStringzThread* strings = ScanStringzThread::Of(document)) {
    strings->ClearStrings();
    for (const SavedRecord& s : snapshot.strings) {
      // The low 28 bits and the top 4 bits are passed as AddString's second and third arguments;
      // e.g. 0x30000010 passes 16 and 3.
      strings->AddString(s.address, static_cast<std::int32_t>(s.value & 0x0FFFFFFF), static_cast<std::int32_t>(s.value >> 28));
    }
  }
  // References are added without clearing first, unlike every other kind here.
  if (ReferScan* refers = ReferScan::Of(document)) {
    for (const SavedRange& pair : snapshot.references) refers->AddReference(pair.start, pair.end);
  }
}

StoredChange StoreChange(const MarkupChange& change) {
  // Null texts become empty strings, so a stored change holds no null pointer for replay.
  StoredChange stored{change.kind, change.op, change.address, change.end, change.value, {}, {}};
  if (change.text != nullptr) stored.text = change.text;
  if (change.newText != nullptr) stored.newText = change.newText;
  return stored;
}

bool ReplayChange(FileDocument& document, const StoredChange& change) {
  LockGuard markup(document.MarkupLock());
  const Address a = change.address;
  switch (change.kind) {
    case MarkupKind::kRegion: {
      DizaTable* regions = DizaTable::Of(document);
      // Without a region table a region change is accepted and ignored, so replay goes on.
      if (regions == nullptr) return true;
      switch (change.op) {
        case MarkupOp::kSet: regions->Put(a, change.value); return true;
        case MarkupOp::kRemove: regions->EraseAt(a); return true;
        case MarkupOp::kRemoveRange: regions->EraseRange(a, change.end); return true;
        case MarkupOp::kClear: regions->Clear(); return true;
        default: return false;
      }
    }
    case MarkupKind::kName:
      switch (change.op) {
        case MarkupOp::kSet: document.Names().AddName(a, change.text.c_str(), static_cast<char16_t>(change.value)); return true;
        // A rename is keyed by the old and the new text only; the address is not used.
        case MarkupOp::kRename: document.Names().RenameName(change.text.c_str(), change.newText.c_str()); return true;
        case MarkupOp::kRemove: document.Names().DeleteName(change.text.c_str()); return true;
        case MarkupOp::kClear: document.Names().Clear(); return true;
        default: return false;
      }
    case MarkupKind::kLineComment:
    case MarkupKind::kOnlineComment: {
      // Both comment kinds share set, remove and clear; removal is SetComment with a null text.
      BComment& store = change.kind == MarkupKind::kLineComment ? static_cast<BComment&>(document.LineComments())
                                                                : static_cast<BComment&>(document.OnlineComments());
      switch (change.op) {
        case MarkupOp::kSet: store.SetComment(a, change.text.c_str()); return true;
        case MarkupOp::kRemove: store.SetComment(a, nullptr); return true;
        case MarkupOp::kClear: store.Clear(); return true;
        default: return false;
      }
    }
    case MarkupKind::kBookmark:
      switch (change.op) {
        case MarkupOp::kSet:
          document.Bookmarks().SetBookmark(a, change.text.c_str(), BookmarkStore::KindOf(change.value));
          return true;
        case MarkupOp::kRemove: document.Bookmarks().RemoveBookmark(a); return true;
        case MarkupOp::kRemoveRange: document.Bookmarks().RemoveBookmarks(a, change.end); return true;
        case MarkupOp::kClear: document.Bookmarks().Clear(); return true;
        default: return false;
      }
    case MarkupKind::kCollapse:
      switch (change.op) {
        case MarkupOp::kSet: document.Collapses().PutCollapse(a, change.end, change.value); return true;
        case MarkupOp::kRemove: document.Collapses().RemoveCollapseAt(a); return true;
        case MarkupOp::kRemoveRange: document.Collapses().RemoveCollapses(a, change.end); return true;
        case MarkupOp::kClear: document.Collapses().Clear(); return true;
        default: return false;
      }
    case MarkupKind::kString:
      // Without a string scan the change returns true, as region changes do; kRemove returns
      // RemoveString's own result.
      if (ScanStringzThread* strings = ScanStringzThread::Of(document)) {
        if (change.op == MarkupOp::kClear) {
          strings->ClearStrings();
          return true;
        }
        if (change.op == MarkupOp::kRemove) return strings->RemoveString(a);
        if (change.op != MarkupOp::kSet) return false;
        strings->AddString(a, static_cast<std::int32_t>(change.value & 0x0FFFFFFF),
                           static_cast<std::int32_t>(change.value >> 28));
      }
      return true;
    case MarkupKind::kHistory:
      switch (change.op) {
        case MarkupOp::kSet: document.BackHistory().Record(DIZA_POS{a, change.value}); return true;
        // kStep replays one GoBack; kSet records the address with value as its line.
        case MarkupOp::kStep: document.BackHistory().GoBack(); return true;
        case MarkupOp::kClear: document.BackHistory().Clear(); return true;
        default: return false;
      }
  }
  // A kind outside the switch ends here with false, as an unhandled op does.
  return false;
}

}  // namespace kv
