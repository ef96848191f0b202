// BStringList: a history list of texts, most recent first, no duplicates.
//
// Used for the recent names of the name dialog (key "MRUGlobalName"), the
// go-to entries and the recent files. Add puts a text in front (an equal entry
// moves to the front) and cuts the list at its capacity; a capacity of 0 keeps
// nothing. The key names the list where its owner stores it: Save writes the
// entries as the ini list Key() of a section (ini_string_list.h), most recent
// first, and Load reads them back through Add, so a loaded list obeys the
// capacity set before Load and holds no empty or duplicate text, whatever the
// file says. Not locked: a history belongs to the interface thread.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/strings.h"

namespace kv {

class BInifile;

class BStringList {
 public:
  BStringList() = default;
  BStringList(StringW key, std::int32_t capacity) : key_(std::move(key)), capacity_(capacity) {}
  virtual ~BStringList() = default;

  void SetKey(StringW key) { key_ = std::move(key); }
  const StringW& Key() const { return key_; }
  // Negative capacities count as 0; the list is cut at once.
  virtual void SetCapacity(std::int32_t capacity);
  std::int32_t Capacity() const { return capacity_; }

  // Puts text first; returns its index (0), or -1 when the capacity is 0 or
  // the text is empty.
  virtual std::int32_t Add(const StringW& text);
  virtual void RemoveAt(std::int32_t index);
  // Index of an entry equal to text, or -1.
  std::int32_t IndexOf(const StringW& text) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  // Entry i; an empty text outside the list.
  StringW At(std::int32_t index) const;
  virtual void Clear() { items_.clear(); }

  // Replaces the entries by the ini list Key() of section (nothing stored:
  // an empty list). The capacity must be set first.
  virtual void Load(BInifile& ini, std::u16string_view section);
  // Stores the entries as the ini list Key() of section; false when the ini
  // text is not loaded or the key cannot name a list.
  virtual bool Save(BInifile& ini, std::u16string_view section) const;

 private:
  StringW key_;
  std::int32_t capacity_ = 0;
  std::vector<StringW> items_;
};

}  // namespace kv
