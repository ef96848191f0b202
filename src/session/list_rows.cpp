#include "session/list_rows.h"

#include "document/global_name.h"
#include "platform/lock.h"

namespace kv {
namespace {

// The lowered filter starts at text; both run until the filter ends.
template <typename Unit>
bool MatchesAt(const Unit* text, std::u16string_view lowered) {
  for (std::size_t k = 1; k < lowered.size(); ++k) {
    if (FilterLower(text[k]) != lowered[k]) return false;
  }
  return true;
}

}  // namespace

std::u16string LowerFilterText(std::u16string_view text) {
  std::u16string lowered(text);
  for (char16_t& c : lowered) c = FilterLower(c);
  return lowered;
}

bool FilterMatches(std::u16string_view text, std::u16string_view lowered) {
  if (lowered.empty()) return true;
  if (text.size() < lowered.size()) return false;
  const char16_t first = lowered[0];
  const std::size_t last = text.size() - lowered.size();
  for (std::size_t i = 0; i <= last; ++i) {
    if (FilterLower(text[i]) == first && MatchesAt(text.data() + i, lowered)) return true;
  }
  return false;
}

bool FilterMatches(const char16_t* text, std::u16string_view lowered) {
  if (lowered.empty()) return true;
  if (text == nullptr) return false;
  // One pass without measuring the text first: a candidate's comparison
  // stops at the text's terminator, which no lowered filter unit equals.
  const char16_t first = lowered[0];
  for (; *text != 0; ++text) {
    if (FilterLower(*text) != first) continue;
    std::size_t k = 1;
    while (k < lowered.size() && text[k] != 0 && FilterLower(text[k]) == lowered[k]) ++k;
    if (k == lowered.size()) return true;
    if (text[k] == 0) return false;  // too short from here on
  }
  return false;
}

bool ListRows::SetFilter(std::u16string_view typed) {
  std::u16string lowered = LowerFilterText(typed);
  if (lowered == filter_) return false;
  filter_ = std::move(lowered);
  return true;
}

void ListRows::KeepCurrent() {
  // A list made for a filter the new one no longer contains is of no use to
  // a later Backspace chain: the chain keeps only the filters of one line of
  // typing, widest first.
  while (!kept_.empty() && builtFor_.find(kept_.back().filter) == std::u16string::npos) kept_.pop_back();
  if (!kept_.empty() && kept_.back().filter == builtFor_) return;
  if (kept_.size() == kKeptLists) kept_.erase(kept_.begin());
  kept_.push_back({builtFor_, matches_});
}

bool ListRows::TakeKept() {
  // The narrowest kept list whose filter the new one contains; lists narrower
  // than it were made for other text and go.
  while (!kept_.empty() && filter_.find(kept_.back().filter) == std::u16string::npos) kept_.pop_back();
  if (kept_.empty()) return false;
  if (kept_.back().filter == filter_) {
    matches_ = std::move(kept_.back().matches);
    builtFor_ = std::move(kept_.back().filter);
    kept_.pop_back();
  } else {
    matches_ = kept_.back().matches;
    builtFor_ = kept_.back().filter;
  }
  return true;
}

std::int32_t ListRows::RecordOf(std::int32_t row, std::int32_t count) const {
  if (row < 0) return -1;
  if (!Filtered()) return row < count ? row : -1;
  if (row >= static_cast<std::int32_t>(matches_.size())) return -1;
  const std::int32_t record = matches_[static_cast<std::size_t>(row)];
  return record < count ? record : -1;
}

std::int32_t ListRows::RowNear(std::int32_t record, std::int32_t count) const {
  if (!Filtered()) return std::clamp(record, 0, count);
  return static_cast<std::int32_t>(std::lower_bound(matches_.begin(), matches_.end(), record) - matches_.begin());
}

char16_t NameKindMark(const char16_t* storedText) {
  return storedText != nullptr && BName::KindOf(storedText) == kNameKindFunction ? kNameKindFunction : u' ';
}

std::int32_t RebuildNameRows(ListRows& rows, const BName& names, NameOrder order) {
  LockGuard guard(names.Lock());
  const std::int32_t count = names.Count();
  if (order == NameOrder::kAddress) {
    rows.Rebuild(count, [&](std::int32_t i) { return names.ByAddressAt(i).text; });
  } else {
    rows.Rebuild(count, [&](std::int32_t i) { return names.ByTextAt(i).text; });
  }
  return count;
}

}  // namespace kv
