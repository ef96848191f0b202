/*
 * Resolves go-to text to an address, lists names or go-to history under the go-to edit, opens and
 * accepts name edits with "%A" expansion, and reads and stores comments and bookmarks for their
 * dialogs. GoToTarget parses numbers with ReadGoToNumber, then resolves them with TranslateQuietly
 * under the markup lock; AcceptGoTo adds the text to the history only when it resolves. The accept
 * functions open a UserChangeGroup first; the name and comment ones then take the markup lock.
 * Every remembered text first resizes its history to the current HistorySize option.
 */
#include "session/dialog_rules.h"

#include <algorithm>

#include "document/file_document.h"
#include "document/global_name.h"
#include "document/string_list.h"
#include "parsers/file_parser.h"
#include "platform/lock.h"
#include "session/saved_state.h"

namespace kv {
namespace {

bool IsDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Returns -1 for any non-hex unit, which ReadGoToNumber takes as a rejection of the whole text.
int HexValue(char16_t c) {
  if (IsDecimalDigit(c)) return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// TranslateAddress's steps without its log line (the caller holds the
// markup lock).
Address TranslateQuietly(FileDocument& document, std::int64_t value) {
  // An address already inside a segment is taken as it is, without translation.
  if (document.FindSegment(value) != nullptr) return value;
  ParseRecord* record = document.Record();
  if (record == nullptr) return kNoAddress;
  auto* parser = dynamic_cast<BFileParser*>(document.MainParser());
  const Address translated = parser != nullptr ? parser->TranslateAddress(*record, value) : value;
  // When the parser changes the value, only its translation counts; the base-offset try below runs
  // only when the parser leaves the value unchanged or there is no BFileParser.
  if (translated != value) return document.FindSegment(translated) != nullptr ? translated : kNoAddress;
  Address fromBase = kNoAddress;
  // A base plus value that overflows int64 gives no address rather than a wrapped one.
  if (__builtin_add_overflow(record->BaseAddress(), value, &fromBase)) return kNoAddress;
  return document.FindSegment(fromBase) != nullptr ? fromBase : kNoAddress;
}

// The address text with the backtick of wide addresses left out.
StringW NameAddressText(const FileDocument& document, Address address) {
  StringW result;
  AppendAddressDigits(result, document.TextOf(address).View());
  return result;
}

}  // namespace

bool ReadGoToNumber(std::u16string_view text, std::int64_t& value) {
  // Only a leading decimal digit makes a number, so "A0" goes on to name lookup even though it is
  // valid hex.
  if (text.empty() || !IsDecimalDigit(text[0])) return false;
  std::size_t i = 0;
  // The size must exceed 2, so "0x" alone is not taken as a prefix and then fails on the 'x'.
  if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) i = 2;
  std::uint64_t result = 0;
  bool digits = false;
  for (; i < text.size(); ++i) {
    if (text[i] == u'`') continue;
    const int digit = HexValue(text[i]);
    // Rejects before the shift whenever the top four bits are already in use, so at most 16
    // significant hex digits fit.
    if (digit < 0 || result > (UINT64_MAX >> 4)) return false;
    result = (result << 4) | static_cast<std::uint64_t>(digit);
    digits = true;
  }
  // A text of only a prefix and backticks, such as "0x`", holds no digit and is refused.
  if (!digits) return false;
  value = static_cast<std::int64_t>(result);
  return true;
}

Address GoToTarget(FileDocument& document, std::u16string_view text) {
  if (text.empty()) return kNoAddress;
  // The lock covers both branches, which TranslateQuietly and the name lookup need.
  LockGuard markup(document.MarkupLock());
  // A text starting with a digit never falls back to a name, even when it fails to parse.
  if (IsDecimalDigit(text[0])) {
    std::int64_t value = 0;
    return ReadGoToNumber(text, value) ? TranslateQuietly(document, value) : kNoAddress;
  }
  const StringW name(text);
  const Address address = document.Names().AddressOfName(name.c_str());
  return address != kNoAddress && document.FindSegment(address) != nullptr ? address : kNoAddress;
}

DialogList NamesContaining(const BName& names, std::u16string_view text, std::size_t limit) {
  DialogList list;
  if (text.empty()) return list;
  LockGuard guard(names.Lock());
  const std::int32_t count = names.Count();
  for (std::int32_t i = 0; i < count; ++i) {
    const NAME_DATA entry = names.ByTextAt(i);
    if (entry.text == nullptr) continue;
    const std::u16string_view name(entry.text);
    // The size test skips names too short to contain text before the substring search.
    if (name.size() < text.size() || name.find(text) == std::u16string_view::npos) continue;
    // cut is set only when one more match turns up after the list is full, so exactly limit
    // matches leaves cut false.
    if (list.entries.size() == limit) {
      list.cut = true;
      break;
    }
    list.entries.emplace_back(name);
  }
  return list;
}

DialogList GoToList(FileDocument& document, std::u16string_view text, std::size_t limit) {
  if (!text.empty()) return NamesContaining(document.Names(), text, limit);
  DialogList list;
  const BStringList& history = document.GoToHistory();
  // The history is copied in its own order up to limit, and cut stays false.
  for (std::int32_t i = 0; i < history.Count() && list.entries.size() < limit; ++i) list.entries.push_back(history.At(i));
  return list;
}

void RememberText(const FileDocument& document, BStringList& history, const StringW& text) {
  // The option may have changed since the document started.
  const std::int32_t capacity = document.GetOptions().General.HistorySize.Value();
  // Capacity is checked on each call, so a changed HistorySize takes effect at the next remembered
  // text.
  if (history.Capacity() != capacity) history.SetCapacity(capacity);
  history.Add(text);
}

Address AcceptGoTo(FileDocument& document, std::u16string_view text) {
  const Address address = GoToTarget(document, text);
  if (address != kNoAddress) RememberText(document, document.GoToHistory(), StringW(text));
  return address;
}

StringW ExpandAddressMarks(std::u16string_view typed, std::u16string_view addressText) {
  StringW result;
  result.reserve(typed.size());
  for (std::size_t i = 0; i < typed.size(); ++i) {
    // Only "%A" with a capital A expands: "%a" and a trailing "%" are kept. "sub_%A" with "401000"
    // becomes "sub_401000".
    if (typed[i] == u'%' && i + 1 < typed.size() && typed[i + 1] == u'A') {
      result.append(addressText);
      ++i;
    } else {
      result.push_back(typed[i]);
    }
  }
  return result;
}

NameDialog OpenNameDialog(FileDocument& document, Address address, const DIZA_POS& line) {
  NameDialog dialog;
  dialog.address = address;
  dialog.title.Format(u"Name @ %s", document.TextOf(address).Text());
  dialog.addressText = NameAddressText(document, address);
  // Name lines are group 2; their low byte counts the names from the newest.
  const bool onNameLine = line.address == address && (line.line >> 28) == 2;
  const std::int32_t n = onNameLine ? static_cast<std::int32_t>(line.line & 0xFF) : 0;
  LockGuard markup(document.MarkupLock());
  dialog.oldName = document.Names().NameAt(address, n);
  dialog.proposed = document.Names().ProposedName(address, n, dialog.addressText.c_str());
  return dialog;
}

bool NameDialogAccepts(const BName& names, const NameDialog& dialog, std::u16string_view typed) {
  const StringW text = ExpandAddressMarks(typed, dialog.addressText);
  // An unchanged non-empty name is accepted without asking the store. An empty text is always
  // passed to the store's rules.
  if (!text.empty() && text == dialog.oldName) return true;
  return names.AcceptsDialogText(text.c_str(), !dialog.oldName.empty());
}

bool AcceptNameDialog(FileDocument& document, const NameDialog& dialog, std::u16string_view typed) {
  const StringW text = ExpandAddressMarks(typed, dialog.addressText);
  // The change group is opened before the markup lock, so the name change is recorded as one user
  // change.
  UserChangeGroup group(document);
  LockGuard markup(document.MarkupLock());
  GlobalName& names = document.Names();
  // The raw typed text is passed, and NameDialogAccepts expands it again.
  if (!NameDialogAccepts(names, dialog, typed)) return false;
  // The text goes into the recent-names history even when it equals the old name.
  RememberText(document, names.RecentNames(), text);
  if (text == dialog.oldName) return true;
  return names.ApplyDialogText(dialog.address, dialog.oldName.c_str(), text.c_str());
}

StringW CommentTitle(const FileDocument& document, Address address) {
  StringW title;
  title.Format(u"Comment @ %s", document.TextOf(address).Text());
  return title;
}

StringW CommentForEdit(FileDocument& document, bool online, Address address) {
  StringW text;
  {
    // The braces release the markup lock before the carriage returns are stripped.
    LockGuard markup(document.MarkupLock());
    text = online ? document.OnlineComments().GetComment(address) : document.LineComments().GetComment(address);
  }
  text.erase(std::remove(text.begin(), text.end(), u'\r'), text.end());
  return text;
}

void AcceptCommentDialog(FileDocument& document, bool online, Address address, std::u16string_view text) {
  const StringW comment(text);
  UserChangeGroup group(document);
  LockGuard markup(document.MarkupLock());
  // Both stores are used through BComment, so one SetComment call serves line and on-line
  // comments.
  BComment& store = online ? static_cast<BComment&>(document.OnlineComments())
                           : static_cast<BComment&>(document.LineComments());
  store.SetComment(address, comment.c_str());
}

BookmarkEntry BookmarkForDialog(FileDocument& document, Address address) {
  BookmarkEntry entry;
  BookmarkStore& store = document.Bookmarks();
  LockGuard guard(store.Lock());
  const std::int32_t index = store.IndexOf(address);
  // Without a bookmark at address the default entry (empty note, kind 0) is returned.
  if (index < 0) return entry;
  const BOOKMARK_DATA bookmark = store.At(index);
  if (bookmark.note != nullptr) entry.note = bookmark.note;
  entry.kind = BookmarkStore::KindOf(bookmark.colour);
  return entry;
}

void AcceptBookmarkDialog(FileDocument& document, Address address, std::u16string_view note, std::int32_t kind) {
  // The note is cut to kBookmarkNoteLimit code units, so a 300-unit note keeps its first 256.
  const StringW text(note.substr(0, std::min(note.size(), kBookmarkNoteLimit)));
  UserChangeGroup group(document);
  // No markup lock is taken here. The bookmark store is changed directly inside the user change
  // group.
  document.Bookmarks().SetBookmark(address, text.c_str(), kind);
}

}  // namespace kv
