// FindParametersList: the flags follow every change of the text list.
#include "scans/find_parameters_list.h"

#include <cstdio>

#include "config/ini_string_list.h"

namespace kv {
namespace {

// "flags,pattern" -> flags and pattern; a text without a hexadecimal prefix
// and a comma is all pattern.
void SplitEntry(const StringW& entry, std::uint32_t& flags, StringW& pattern) {
  // At most 8 digits are read, so a 32-bit value always fits; Save writes at most 8 digits.
  std::uint64_t value = 0;
  std::size_t i = 0;
  for (; i < entry.size() && i < 8; ++i) {
    const char16_t c = entry[i];
    int digit;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else if (c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else {
      break;
    }
    value = value * 16 + static_cast<std::uint64_t>(digit);
  }
  // Example: "2000101,ab" gives flags 0x2000101 and pattern "ab"; "ff" (no comma), ",x" (no digit)
  // and "123456789,x" (a ninth digit) are each taken whole as the pattern with flags 0.
  if (i > 0 && i < entry.size() && entry[i] == u',') {
    flags = static_cast<std::uint32_t>(value);
    pattern = StringW(entry.substr(i + 1));
  } else {
    flags = 0;
    pattern = entry;
  }
}

}  // namespace

void FindParametersList::Load(BInifile& ini, std::u16string_view section) {
  Clear();
  const std::vector<StringW> stored = ReadIniList(ini, section, Key());
  // Add puts each entry's flags at the front of flags_, so adding from last to first leaves the
  // first stored entry first.
  for (auto entry = stored.rbegin(); entry != stored.rend(); ++entry) {
    std::uint32_t flags = 0;
    StringW pattern;
    SplitEntry(*entry, flags, pattern);
    Add(pattern, flags);
  }
}

bool FindParametersList::Save(BInifile& ini, std::u16string_view section) const {
  std::vector<StringW> entries;
  entries.reserve(static_cast<std::size_t>(Count()));
  for (std::int32_t i = 0; i < Count(); ++i) {
    char prefix[16];
    // The flags are written in upper-case hexadecimal without leading zeros, the form SplitEntry
    // reads back.
    std::snprintf(prefix, sizeof prefix, "%X,", FlagsAt(i));
    entries.push_back(StringW::FromUtf8(prefix) + At(i));
  }
  return WriteIniList(ini, section, Key(), entries);
}

std::int32_t FindParametersList::Add(const StringW& text, std::uint32_t flags) {
  // The old index is taken before the add, so that when the text was already listed its old flags
  // can be removed.
  const std::int32_t old = IndexOf(text);
  const std::int32_t index = BStringList::Add(text);
  // A negative index means the text was not added, and flags_ is left as it was.
  if (index < 0) return index;
  if (old >= 0 && old < static_cast<std::int32_t>(flags_.size())) flags_.erase(flags_.begin() + old);
  flags_.insert(flags_.begin(), flags);
  // Trimming to Count() keeps flags_ no longer than the list when the add pushed an entry out.
  if (flags_.size() > static_cast<std::size_t>(Count())) flags_.resize(static_cast<std::size_t>(Count()));
  return index;
}

void FindParametersList::RemoveAt(std::int32_t index) {
  if (index < 0 || index >= Count()) return;
  BStringList::RemoveAt(index);
  // flags_ can be shorter than the list, so an index past its end removes no flags.
  if (index < static_cast<std::int32_t>(flags_.size())) flags_.erase(flags_.begin() + index);
}

void FindParametersList::SetCapacity(std::int32_t capacity) {
  BStringList::SetCapacity(capacity);
  // A smaller capacity can drop entries from the list, so flags_ is trimmed to the new count.
  if (flags_.size() > static_cast<std::size_t>(Count())) flags_.resize(static_cast<std::size_t>(Count()));
}

void FindParametersList::Clear() {
  BStringList::Clear();
  flags_.clear();
}

std::uint32_t FindParametersList::FlagsAt(std::int32_t index) const {
  // Any index outside either the list or flags_ gives 0, the flags of an entry without a prefix.
  if (index < 0 || index >= static_cast<std::int32_t>(flags_.size()) || index >= Count()) return 0;
  return flags_[static_cast<std::size_t>(index)];
}

}  // namespace kv
