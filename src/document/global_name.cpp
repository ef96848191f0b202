/*
 * Keeps names for addresses. Each text is stored once in a pool with its kind in a prefix and
 * indexed twice: byAddress_ in address order and byText_ sorted by UTF-16 code unit. Lookups by
 * text use a lower-bound search, and a text also matches a stored name that it extends, or that
 * extends it, with a full stop. Adding, renaming, deleting, bulk loading and clearing keep both
 * indexes in step and report to an attached markup journal. Most methods take lock_.
 */
#include "document/global_name.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string_view>
#include <vector>
#include <cstring>
#include <new>

namespace kv {

namespace {

// For example, an expected count of 100 reserves 4800 pool bytes; a count of 0 or less is treated
// as 1.
constexpr std::size_t kPoolBytesPerName = 48;
// Each stored text carries a prefix of this size that holds its kind.
constexpr std::size_t kKindBytes = sizeof(char16_t);

// Allowed ASCII units: letters, digits, the listed punctuation and entry 0x7F; units from 128 up
// fall outside the table.
constexpr std::array<bool, 128> MakeNameCharacters() {
  std::array<bool, 128> allowed{};
  for (char c = 'A'; c <= 'Z'; ++c) allowed[static_cast<std::size_t>(c)] = true;
  for (char c = 'a'; c <= 'z'; ++c) allowed[static_cast<std::size_t>(c)] = true;
  for (char c = '0'; c <= '9'; ++c) allowed[static_cast<std::size_t>(c)] = true;
  for (char c : {'#', '$', '%', '(', ')', '-', '.', '?', '[', ']', '_', '~', '@'}) {
    allowed[static_cast<std::size_t>(c)] = true;
  }
  allowed[0x7F] = true;
  return allowed;
}
constexpr std::array<bool, 128> kNameCharacters = MakeNameCharacters();

std::size_t Length(const char16_t* text) { return std::char_traits<char16_t>::length(text); }

// Sign of entry compared with the key text[0, length) + suffix (no suffix
// when it is 0), by UTF-16 code unit.
int CompareToKey(const char16_t* entry, const char16_t* text, std::size_t length, char16_t suffix) {
  // The suffix adds one unit to the key, so text "foo" with suffix '.' compares as "foo.".
  const std::size_t keyLength = length + (suffix != 0 ? 1 : 0);
  for (std::size_t i = 0; i < keyLength; ++i) {
    const char16_t key = i < length ? text[i] : suffix;
    const char16_t unit = entry[i];
    if (unit != key) return unit < key ? -1 : 1;  // a shorter entry ends in 0
  }
  // When all key units match, the texts are equal only if the entry ends there; a longer entry
  // sorts after the key.
  return entry[keyLength] == 0 ? 0 : 1;
}

bool StartsWith(const char16_t* entry, const char16_t* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (entry[i] != text[i]) return false;
  }
  return true;
}

// True when entry is text[0, length) followed by a full stop and more.
bool ExtendsWithFullStop(const char16_t* entry, const char16_t* text, std::size_t length) {
  // For text "foo", "foo.bar" matches, while "foo." and "foobar" do not.
  return StartsWith(entry, text, length) && entry[length] == u'.' && entry[length + 1] != 0;
}

}  // namespace

BName::BName(std::int32_t expectedCount)
    : pool_(kPoolBytesPerName * static_cast<std::size_t>(expectedCount > 0 ? expectedCount : 1), kKindBytes),
      byAddress_(expectedCount),
      byText_(expectedCount) {}

bool BName::IsValidName(const char16_t* text) {
  // Null, empty and digit-led texts are refused.
  if (text == nullptr || *text == 0 || (*text >= u'0' && *text <= u'9')) return false;
  for (const char16_t* p = text; *p != 0; ++p) {
    // Any unit at 128 or above is refused, so a name is ASCII only.
    if (*p >= kNameCharacters.size() || !kNameCharacters[*p]) return false;
  }
  return true;
}

char16_t BName::KindOf(const char16_t* storedText) {
  char16_t kind;
  std::memcpy(&kind, TStringMemory<char16_t>::PrefixOf(storedText, kKindBytes), kKindBytes);
  return kind;
}

const char16_t* BName::StoreText(const char16_t* text, char16_t kind) {
  // Kinds outside printable ASCII 32..126 are stored as kNameKindUser.
  if (kind < 32 || kind > 126) kind = kNameKindUser;
  const char16_t* stored = pool_.Store(text);
  std::memcpy(TStringMemory<char16_t>::PrefixOf(stored, kKindBytes), &kind, kKindBytes);
  return stored;
}

// Binary search for the first byText_ entry not below text[0, length) plus the suffix; returns
// Count() when every entry is below.
std::int32_t BName::TextLowerBound(const char16_t* text, std::size_t length, char16_t suffix) const {
  std::int32_t lo = 0;
  std::int32_t hi = byText_.Count();
  while (lo < hi) {
    const std::int32_t mid = lo + (hi - lo) / 2;
    if (CompareToKey(byText_.At(mid).text, text, length, suffix) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// Returns the byText_ index of an exact or full-stop match. Otherwise it returns the bitwise
// complement of the insertion point, which is negative: ~3 is -4 when the text would go at index
// 3. A null or empty text gives ~0, which is -1.
std::int32_t BName::FindByText(const char16_t* text) const {
  LockGuard guard(lock_);
  if (text == nullptr || *text == 0) return ~0;
  const std::int32_t count = byText_.Count();
  const std::size_t length = Length(text);
  const std::int32_t at = TextLowerBound(text, length, 0);
  if (at < count && CompareToKey(byText_.At(at).text, text, length, 0) == 0) return at;

  // A stored name that is text, a full stop and more: the first entries not
  // below text + "." (the entry equal to text + "." itself does not match).
  // Names that begin with text follow each other from the lower bound on, so
  // when the entry there does not begin with text there is none.
  std::int32_t longer = at < count && StartsWith(byText_.At(at).text, text, length) ? TextLowerBound(text, length, u'.') : count;
  // For "foo" with "foo." and "foo.a" stored, the search lands on "foo." and steps on to "foo.a",
  // which matches.
  if (longer < count && CompareToKey(byText_.At(longer).text, text, length, u'.') == 0) ++longer;
  if (longer < count && ExtendsWithFullStop(byText_.At(longer).text, text, length)) return longer;
  // A stored name that text extends with a full stop and more.
  for (std::size_t k = 1; k + 1 < length; ++k) {
    if (text[k] != u'.') continue;
    const std::int32_t shorter = TextLowerBound(text, k, 0);
    if (shorter < count && CompareToKey(byText_.At(shorter).text, text, k, 0) == 0) return shorter;
  }
  return ~at;
}

bool BName::NameExists(const char16_t* text) const { return FindByText(text) >= 0; }

Address BName::AddressOfName(const char16_t* text) const {
  LockGuard guard(lock_);
  // FindByText takes lock_ again while this call holds it.
  const std::int32_t found = FindByText(text);
  return found >= 0 ? byText_.At(found).address : kNoAddress;
}

bool BName::AddName(Address address, const char16_t* text, char16_t kind) {
  LockGuard guard(lock_);
  // Refuses negative addresses, invalid texts and any text FindByText matches, full-stop relatives
  // included; with "foo" stored, "foo.bar" is refused.
  if (address < 0 || !IsValidName(text) || NameExists(text)) return false;
  const char16_t* stored = StoreText(text, kind);
  const std::int32_t entry = byAddress_.Add(NAME_DATA{address, stored});
  // If the by-text insert throws, the by-address entry is erased again so the two indexes stay in
  // step; the pooled text is not released.
  try {
    byText_.Add(NAME_DATA{address, stored});
  } catch (const std::bad_alloc&) {
    byAddress_.Erase(entry, 1);
    throw;
  }
  if (MarkupJournal* journal = journal_.Listener()) {
    journal->OnMarkupChange({MarkupKind::kName, MarkupOp::kSet, address, kNoAddress, kind, stored, nullptr});
  }
  return true;
}

std::int32_t BName::NameCountAt(Address address) const {
  LockGuard guard(lock_);
  // Entries with the same address are counted forward from the one Find returns.
  std::int32_t i = byAddress_.Find(address);
  if (i < 0) return 0;
  std::int32_t n = 0;
  while (i + n < byAddress_.Count() && byAddress_.At(i + n).address == address) ++n;
  return n;
}

const char16_t* BName::NameTextAt(Address address, std::int32_t n) const {
  LockGuard guard(lock_);
  const std::int32_t i = byAddress_.Find(address);
  // n counts forward from that entry; landing on another address gives nullptr.
  if (i < 0 || n < 0 || n >= byAddress_.Count() - i) return nullptr;
  const NAME_DATA& entry = byAddress_.At(i + n);
  return entry.address == address ? entry.text : nullptr;
}

const char16_t* BName::ScatteredNameText(Address address) const {
  LockGuard guard(lock_);
  const std::int32_t i = byAddress_.FindScattered(address);
  return i >= 0 ? byAddress_.At(i).text : nullptr;
}

StringW BName::NameAt(Address address, std::int32_t n) const {
  const char16_t* text = NameTextAt(address, n);
  return text != nullptr ? StringW(text) : StringW();
}

// Matches the pooled pointer itself, not its text, among the entries at the address; returns -1
// when none holds it. Both callers hold lock_.
std::int32_t BName::AddressEntryOf(Address address, const char16_t* storedText) const {
  std::int32_t i = byAddress_.Find(address);
  if (i < 0) return -1;
  for (; i < byAddress_.Count() && byAddress_.At(i).address == address; ++i) {
    if (byAddress_.At(i).text == storedText) return i;
  }
  return -1;
}

bool BName::RenameName(const char16_t* oldText, const char16_t* newText) {
  LockGuard guard(lock_);
  // A null or empty new text deletes the name instead.
  if (newText == nullptr || *newText == 0) return DeleteName(oldText);
  const std::int32_t found = FindByText(oldText);
  // The new text is not checked against existing names here, unlike AddName.
  if (found < 0 || !IsValidName(newText)) return false;
  const NAME_DATA old = byText_.At(found);
  const std::int32_t entry = AddressEntryOf(old.address, old.text);
  // The new text keeps the old kind; the old pooled text is not released.
  const char16_t* stored = StoreText(newText, KindOf(old.text));
  byText_.Add(NAME_DATA{old.address, stored});
  // The new entry may have landed before the old one.
  byText_.Erase(byText_.At(found).text == old.text ? found : found + 1, 1);
  // The by-address entry is changed in place, so its place among equal addresses stays the same.
  if (entry >= 0) byAddress_.At(entry).text = stored;
  if (MarkupJournal* journal = journal_.Listener()) {
    journal->OnMarkupChange({MarkupKind::kName, MarkupOp::kRename, old.address, kNoAddress, 0, old.text, stored});
  }
  return true;
}

bool BName::DeleteName(const char16_t* text) {
  LockGuard guard(lock_);
  const std::int32_t found = FindByText(text);
  if (found < 0) return false;
  const NAME_DATA old = byText_.At(found);
  const std::int32_t entry = AddressEntryOf(old.address, old.text);
  byText_.Erase(found, 1);
  if (entry >= 0) byAddress_.Erase(entry, 1);
  if (MarkupJournal* journal = journal_.Listener()) {
    journal->OnMarkupChange({MarkupKind::kName, MarkupOp::kRemove, old.address, kNoAddress, 0, old.text, nullptr});
  }
  return true;
}

// Fills an empty set in one pass. The input must be in address order, with only valid texts, no
// duplicates and no full-stop relatives; a failed check returns false before anything is stored.
bool BName::LoadNames(const NameLoad* names, std::size_t count) {
  LockGuard guard(lock_);
  // The cap keeps every index within the int32 range the indexes use.
  if (byText_.Count() != 0 || byAddress_.Count() != 0 || count > static_cast<std::size_t>(INT32_MAX)) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (names[i].address < 0 || !IsValidName(names[i].text)) return false;
    if (i > 0 && names[i].address < names[i - 1].address) return false;
  }
  std::vector<std::u16string_view> texts(count);
  for (std::size_t i = 0; i < count; ++i) texts[i] = names[i].text;
  std::vector<std::uint32_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::uint32_t>(i);
  // u16string_view compares its units unsigned, a prefix first: the order of
  // the by-text index.
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return texts[a] < texts[b]; });
  auto exists = [&](std::u16string_view text) {
    const auto at = std::lower_bound(order.begin(), order.end(), text,
                                     [&](std::uint32_t i, std::u16string_view key) { return texts[i] < key; });
    return at != order.end() && texts[*at] == text;
  };
  for (std::size_t i = 0; i < count; ++i) {
    // After the sort, duplicates sit next to each other.
    if (i > 0 && texts[order[i]] == texts[order[i - 1]]) return false;
    // foo.bar matches a stored foo (the text match of FindByText).
    const std::u16string_view text = texts[i];
    for (std::size_t k = 1; k + 1 < text.size(); ++k) {
      if (text[k] == u'.' && exists(text.substr(0, k))) return false;
    }
  }
  std::vector<const char16_t*> stored(count);
  for (std::size_t i = 0; i < count; ++i) {
    stored[i] = StoreText(names[i].text, names[i].kind);
    byAddress_.Append(NAME_DATA{names[i].address, stored[i]});
  }
  // byAddress_ is appended in input order and byText_ in sorted order, so neither needs a search.
  for (const std::uint32_t i : order) byText_.Append(NAME_DATA{names[i].address, stored[i]});
  if (MarkupJournal* journal = journal_.Listener()) {
    for (std::size_t i = 0; i < count; ++i) {
      journal->OnMarkupChange({MarkupKind::kName, MarkupOp::kSet, names[i].address, kNoAddress,
                               KindOf(stored[i]), stored[i], nullptr});
    }
  }
  return true;
}

void BName::Clear() {
  LockGuard guard(lock_);
  byAddress_.Reset();
  byText_.Reset();
  // Both indexes are emptied; the pooled texts are not released here.
  journal_.Report({MarkupKind::kName, MarkupOp::kClear});
}

StringW BName::ProposedName(Address address, std::int32_t n, const char16_t* addressText) const {
  StringW name = NameAt(address, n);
  // Without a name, the proposal is the default prefix followed by the address text.
  if (name.empty()) name.Format(u"%s%s", DefaultPrefix(), addressText != nullptr ? addressText : u"");
  return name;
}

bool BName::AcceptsDialogText(const char16_t* text, bool addressHadName) const {
  // An empty text is acceptable only when it removes a name the address already had.
  if (text == nullptr || *text == 0) return addressHadName;
  return IsValidName(text) && !NameExists(text);
}

bool BName::ApplyDialogText(Address address, const char16_t* oldText, const char16_t* text) {
  // With an old name this renames it, or deletes it for an empty text; otherwise it adds a user
  // name.
  if (oldText != nullptr && *oldText != 0) return RenameName(oldText, text);
  return AddName(address, text, kNameKindUser);
}

std::int32_t BName::Count() const {
  LockGuard guard(lock_);
  return byText_.Count();
}

NAME_DATA BName::ByAddressAt(std::int32_t i) const {
  LockGuard guard(lock_);
  if (i < 0 || i >= byAddress_.Count()) return NAME_DATA{kNoAddress, nullptr};
  return byAddress_.At(i);
}

NAME_DATA BName::ByTextAt(std::int32_t i) const {
  LockGuard guard(lock_);
  if (i < 0 || i >= byText_.Count()) return NAME_DATA{kNoAddress, nullptr};
  return byText_.At(i);
}

// Start calls this with the HistorySize option as the capacity.
void BName::SetRecentNames(const char16_t* key, std::int32_t capacity) {
  LockGuard guard(lock_);
  recent_.SetKey(StringW(key != nullptr ? key : u""));
  recent_.SetCapacity(capacity);
}

}  // namespace kv
