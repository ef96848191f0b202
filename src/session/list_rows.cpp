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
