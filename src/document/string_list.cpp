/*
 * Keeps a most-recent-first vector of texts, cut at a capacity. Add erases an equal entry before
 * putting the text in front, and Load replays the stored entries, oldest first, through Add so
 * they obey the same rules.
 */
#include "document/string_list.h"

#include <algorithm>

#include "config/ini_string_list.h"

namespace kv {

void BStringList::SetCapacity(std::int32_t capacity) {
  capacity_ = std::max<std::int32_t>(capacity, 0);
  if (Count() > capacity_) items_.resize(static_cast<std::size_t>(capacity_));
}

std::int32_t BStringList::Add(const StringW& text) {
  if (capacity_ <= 0 || text.empty()) return -1;
  const std::int32_t existing = IndexOf(text);
  // Erasing the old copy first moves a repeated text to the front instead of duplicating it.
  if (existing >= 0) items_.erase(items_.begin() + existing);
  items_.insert(items_.begin(), text);
  // The cut drops the entries at the back, which are the oldest.
  if (Count() > capacity_) items_.resize(static_cast<std::size_t>(capacity_));
  return 0;
}

void BStringList::RemoveAt(std::int32_t index) {
  if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
}

std::int32_t BStringList::IndexOf(const StringW& text) const {
  auto found = std::find(items_.begin(), items_.end(), text);
  return found == items_.end() ? -1 : static_cast<std::int32_t>(found - items_.begin());
}

StringW BStringList::At(std::int32_t index) const {
  if (index < 0 || index >= Count()) return {};
  return items_[static_cast<std::size_t>(index)];
}

void BStringList::Load(BInifile& ini, std::u16string_view section) {
  // Clearing first means a section with nothing stored leaves an empty list.
  Clear();
  const std::vector<StringW> stored = ReadIniList(ini, section, key_);
  // Oldest first, so that the most recent ends in front and the cut at the
  // capacity drops the oldest.
  for (auto text = stored.rbegin(); text != stored.rend(); ++text) Add(*text);
}

bool BStringList::Save(BInifile& ini, std::u16string_view section) const {
  return WriteIniList(ini, section, key_, items_);
}

}  // namespace kv
