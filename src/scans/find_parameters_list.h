// FindParametersList: the history of find patterns, each with its flags.
//
// A BStringList (most recent first, no duplicates, cut at its capacity) that
// keeps one flags word per entry in the same order: adding a text puts it and
// its flags first (an equal entry moves to the front with the new flags);
// removing an entry removes its flags. Choosing an entry in the Find dialog
// restores its text and flags. Not locked: the history belongs to the
// interface thread.
//
// Stored as an ini list (ini_string_list.h) whose texts are "flags,pattern"
// with the flags in hexadecimal ("2000010,mov e?x"), so that a pattern and its
// flags can never part. A stored text without that prefix is a pattern with
// the flags 0.
#pragma once

#include <cstdint>
#include <vector>

#include "document/string_list.h"

namespace kv {

class FindParametersList : public BStringList {
 public:
  FindParametersList() = default;
  FindParametersList(StringW key, std::int32_t capacity) : BStringList(std::move(key), capacity) {}

  // Puts text with flags first; the index (0), or -1 when nothing was kept.
  std::int32_t Add(const StringW& text, std::uint32_t flags);
  // A text added without flags keeps the flags 0.
  std::int32_t Add(const StringW& text) override { return Add(text, 0); }
  void RemoveAt(std::int32_t index) override;
  void SetCapacity(std::int32_t capacity) override;
  void Clear() override;
  void Load(BInifile& ini, std::u16string_view section) override;
  bool Save(BInifile& ini, std::u16string_view section) const override;

  // The flags of entry index; 0 outside the list.
  std::uint32_t FlagsAt(std::int32_t index) const;

 private:
  std::vector<std::uint32_t> flags_;
};

}  // namespace kv
