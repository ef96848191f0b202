// FindParametersList: the flags follow every change of the text list.
#include "scans/find_parameters_list.h"

namespace kv {

std::int32_t FindParametersList::Add(const StringW& text, std::uint32_t flags) {
  const std::int32_t old = IndexOf(text);
  const std::int32_t index = BStringList::Add(text);
  if (index < 0) return index;
  if (old >= 0 && old < static_cast<std::int32_t>(flags_.size())) flags_.erase(flags_.begin() + old);
  flags_.insert(flags_.begin(), flags);
  if (flags_.size() > static_cast<std::size_t>(Count())) flags_.resize(static_cast<std::size_t>(Count()));
  return index;
}

void FindParametersList::RemoveAt(std::int32_t index) {
  if (index < 0 || index >= Count()) return;
  BStringList::RemoveAt(index);
  if (index < static_cast<std::int32_t>(flags_.size())) flags_.erase(flags_.begin() + index);
}

void FindParametersList::SetCapacity(std::int32_t capacity) {
  BStringList::SetCapacity(capacity);
  if (flags_.size() > static_cast<std::size_t>(Count())) flags_.resize(static_cast<std::size_t>(Count()));
}

void FindParametersList::Clear() {
  BStringList::Clear();
  flags_.clear();
}

std::uint32_t FindParametersList::FlagsAt(std::int32_t index) const {
  if (index < 0 || index >= static_cast<std::int32_t>(flags_.size()) || index >= Count()) return 0;
  return flags_[static_cast<std::size_t>(index)];
}

}  // namespace kv
