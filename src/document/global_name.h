// BName and GlobalName: the names of a document.
//
// Each name is one pooled text and two NAME_DATA entries that point to it:
// one in the index by address (among equal addresses the newest first) and
// one in the index by text (ordinal UTF-16 order). The 16-bit word before a
// pooled text is the name's kind character: blank for names the user gave, F
// for functions found by the reference scan. Texts are never freed before the
// store is, so a text pointer read from the store stays readable; the common
// case (names arriving in ascending order) appends to both indexes.
//
// Name rules: a non-empty text of letters, digits and # $ % ( ) - . ? [ ] _ ~
// @ and 0x7F whose first character is not a digit.
//
// Text match: two texts match when they are equal or when one is the other
// followed by a full stop and more characters (foo and foo.bar). FindByText
// finds a matching entry in either direction, so no two stored names ever
// match each other (looking only at the entry at the lower bound would miss a
// stored foo for foo.bar, and a stored foo.bar when foo-x sorts between them).
//
// Every operation takes the name lock; callers that also hold the markup lock
// take it first.
#pragma once

#include <cstdint>

#include "document/markup_journal.h"
#include "document/string_list.h"
#include "foundation/chunk.h"
#include "foundation/memory_cluster.h"
#include "foundation/strings.h"
#include "foundation/types.h"
#include "platform/lock.h"

namespace kv {

struct NAME_DATA {
  Address address;
  const char16_t* text;
};

inline constexpr char16_t kNameKindUser = u' ';
inline constexpr char16_t kNameKindFunction = u'F';

class BName {
 public:
  explicit BName(std::int32_t expectedCount);
  virtual ~BName() = default;
  BName(const BName&) = delete;
  BName& operator=(const BName&) = delete;

  // The text that prefixes an address to propose a new name.
  virtual const char16_t* DefaultPrefix() const = 0;

  static bool IsValidName(const char16_t* text);
  // The kind character of a text taken from this store.
  static char16_t KindOf(const char16_t* storedText);

  bool AddName(Address address, const char16_t* text, char16_t kind = kNameKindUser);
  bool NameExists(const char16_t* text) const;
  // Index of a matching entry in the by-text index, or ~insertionPoint.
  std::int32_t FindByText(const char16_t* text) const;
  Address AddressOfName(const char16_t* text) const;
  std::int32_t NameCountAt(Address address) const;
  // Name n (0 the newest) of address, or the empty text.
  StringW NameAt(Address address, std::int32_t n) const;
  // The same as a pointer into the pool (readable for the store's life), or null.
  const char16_t* NameTextAt(Address address, std::int32_t n) const;
  // The newest name of address as NameTextAt gives it, for lookups in no
  // order (operand targets): they leave the index's memory of the listing's
  // run of lookups alone.
  const char16_t* ScatteredNameText(Address address) const;
  bool RenameName(const char16_t* oldText, const char16_t* newText);
  bool DeleteName(const char16_t* text);
  // Removes every name (the pool keeps its texts until the store goes).
  void Clear();
  // Fills an empty store at once with names listed in the by-address
  // index's order (ascending addresses, an address's newest name first):
  // both indexes are appended to instead of inserted into, which a million
  // names in no text order need. False, with the store left empty, when the
  // store is not empty, the list is out of order, or a name is invalid or
  // matches another; the caller then adds the names one by one.
  struct NameLoad {
    Address address;
    char16_t kind;
    const char16_t* text;
  };
  bool LoadNames(const NameLoad* names, std::size_t count);

  // The listener of this store's changes (markup_journal.h).
  JournalHook& Journal() { return journal_; }

  // The name dialog's rules. The text first shown for name n of address:
  // the name, or the default prefix followed by addressText.
  StringW ProposedName(Address address, std::int32_t n, const char16_t* addressText) const;
  // Whether OK may store text: a valid name no address carries, or an empty
  // text when the address had a name (which removes it).
  bool AcceptsDialogText(const char16_t* text, bool addressHadName) const;
  // Stores the confirmed text: renames oldText (an empty text deletes it),
  // or, without an old name, adds text as a user name of address.
  bool ApplyDialogText(Address address, const char16_t* oldText, const char16_t* text);

  std::int32_t Count() const;
  NAME_DATA ByAddressAt(std::int32_t i) const;
  NAME_DATA ByTextAt(std::int32_t i) const;

  // The name dialog's history ("MRUGlobalName", capacity HistorySize).
  BStringList& RecentNames() { return recent_; }
  void SetRecentNames(const char16_t* key, std::int32_t capacity);

  ReentrantLock& Lock() const { return lock_; }

 private:
  using ByAddress = TChunkSortKey<NAME_DATA, Address>;
  using ByText = TChunkSortKey<NAME_DATA, const char16_t*, TChunkField<&NAME_DATA::text>>;

  // First by-text index whose entry is not below the key (a prefix of text
  // of length units, followed by `suffix` when not 0).
  std::int32_t TextLowerBound(const char16_t* text, std::size_t length, char16_t suffix) const;
  // By-address index of the entry of address that points to text, or -1.
  std::int32_t AddressEntryOf(Address address, const char16_t* storedText) const;
  const char16_t* StoreText(const char16_t* text, char16_t kind);

  mutable ReentrantLock lock_;
  TStringMemory<char16_t> pool_;
  ByAddress byAddress_;
  ByText byText_;
  BStringList recent_;
  JournalHook journal_;
};

class GlobalName final : public BName {
 public:
  static constexpr std::int32_t kDocumentCapacity = 10240;
  explicit GlobalName(std::int32_t expectedCount = kDocumentCapacity) : BName(expectedCount) {}
  const char16_t* DefaultPrefix() const override { return u"addr_"; }
};

}  // namespace kv
