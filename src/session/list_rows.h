// ListRows: which records of a collection a list pane shows, and where its
// current row goes when the collection or the filter changes.
//
// While the filter text is empty the rows are the collection itself (row i is
// record i, and the count follows the collection as it grows). A filter keeps
// the records whose text, lower-cased, contains the filter text; the
// matching record indexes are kept in ascending order. Typing one more
// character narrows the previous matches instead of reading the whole
// collection again, as long as the collection did not change meanwhile
// (Invalidate says it did). The wider lists that were narrowed are kept
// (kKeptLists at most), so a Backspace takes the earlier list back and a
// filter that only shares a kept filter narrows from that one: on a store of
// hundreds of thousands of names, neither reads the whole store again.
//
// Keeping the place: before a rebuild the pane remembers the record and key
// (address) of its current row; afterwards the row nearest to that record is
// looked up and the key is searched for within kPlaceReach rows on either
// side, nearest first. Remembering the record rather than the row lets the
// place survive a filter that matched nothing: clearing it finds the old
// record again.
//
// Lower-casing covers what names and found strings hold: ASCII and the
// Cyrillic letters of the UTF-16 string table. No locks here: the pane holds
// the collection's lock around Rebuild and the key look-ups.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class BName;

inline constexpr char16_t FilterLower(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  if (c >= 0x0410 && c <= 0x042F) return static_cast<char16_t>(c + 0x20);
  if (c == 0x0401) return 0x0451;
  return c;
}

std::u16string LowerFilterText(std::u16string_view text);
// Whether the lower-cased text contains lowered (already lower-case).
bool FilterMatches(std::u16string_view text, std::u16string_view lowered);
// The same for a zero-terminated text.
bool FilterMatches(const char16_t* text, std::u16string_view lowered);

class ListRows {
 public:
  static constexpr std::int32_t kPlaceReach = 1024;
  static constexpr std::size_t kKeptLists = 32;

  // Sets the filter from the typed text; false when the lower-cased text is
  // the one in force (nothing to rebuild).
  bool SetFilter(std::u16string_view typed);
  const std::u16string& Filter() const { return filter_; }
  bool Filtered() const { return !filter_.empty(); }
  // The collection changed (records added, removed or reordered).
  void Invalidate() { valid_ = false; }

  // Rebuilds the matching records over count records; text(i) gives record
  // i's text (a zero-terminated char16_t pointer or a u16string_view).
  template <typename TextOf>
  void Rebuild(std::int32_t count, TextOf text);

  // Rows shown over a collection of count records.
  std::int32_t Count(std::int32_t count) const {
    return Filtered() ? static_cast<std::int32_t>(matches_.size()) : count;
  }
  // The record of row, -1 when there is none.
  std::int32_t RecordOf(std::int32_t row, std::int32_t count) const;
  // The first row whose record is not below record (Count when none).
  std::int32_t RowNear(std::int32_t record, std::int32_t count) const;

  // The row that holds key again after a rebuild: searched within
  // kPlaceReach rows of the row nearest to record, nearest first; -1 when
  // not found.
  template <typename KeyOf>
  std::int32_t FindPlace(std::int32_t count, std::int32_t record, std::int64_t key, KeyOf keyOf) const;

  const std::vector<std::int32_t>& Matches() const { return matches_; }
  // How many wider lists are kept (for tests).
  std::size_t KeptLists() const { return kept_.size(); }

 private:
  struct KeptList {
    std::u16string filter;
    std::vector<std::int32_t> matches;
  };

  // Sets matches_ from the kept lists when one was made for filter_ or
  // contains it; false when the whole collection must be read.
  bool TakeKept();
  // Keeps the current list before it is narrowed.
  void KeepCurrent();

  std::u16string filter_;
  std::u16string builtFor_;  // the filter matches_ was made for
  std::vector<std::int32_t> matches_;
  // Wider lists, widest first: each kept filter is contained in the next
  // one's, and all were built over builtCount_ records.
  std::vector<KeptList> kept_;
  std::int32_t builtCount_ = -1;
  bool valid_ = false;
};

template <typename TextOf>
void ListRows::Rebuild(std::int32_t count, TextOf text) {
  if (!valid_ || count != builtCount_) kept_.clear();
  if (!Filtered()) {
    // The kept lists stay for the next filter, while the collection holds.
    if (valid_ && count == builtCount_ && !builtFor_.empty()) KeepCurrent();
    matches_.clear();
    builtFor_.clear();
    return;
  }
  const bool usable = valid_ && count == builtCount_;
  if (usable && !builtFor_.empty() && filter_.find(builtFor_) != std::u16string::npos) {
    KeepCurrent();
    std::erase_if(matches_, [&](std::int32_t i) { return !FilterMatches(text(i), filter_); });
  } else if (usable && TakeKept()) {
    if (builtFor_ != filter_) {
      std::erase_if(matches_, [&](std::int32_t i) { return !FilterMatches(text(i), filter_); });
    }
  } else {
    kept_.clear();
    matches_.clear();
    for (std::int32_t i = 0; i < count; ++i) {
      if (FilterMatches(text(i), filter_)) matches_.push_back(i);
    }
  }
  builtFor_ = filter_;
  builtCount_ = count;
  valid_ = true;
}

template <typename KeyOf>
std::int32_t ListRows::FindPlace(std::int32_t count, std::int32_t record, std::int64_t key, KeyOf keyOf) const {
  const std::int32_t rows = Count(count);
  if (rows == 0 || record < 0) return -1;
  const std::int32_t near = std::min(RowNear(record, count), rows - 1);
  for (std::int32_t d = 0; d <= kPlaceReach; ++d) {
    if (near - d < 0 && near + d >= rows) break;
    if (near + d < rows && keyOf(RecordOf(near + d, count)) == key) return near + d;
    if (d > 0 && near - d >= 0 && keyOf(RecordOf(near - d, count)) == key) return near - d;
  }
  return -1;
}

// The rows of the names pane: its two orders are the store's two indexes.
enum class NameOrder : std::uint8_t { kAddress, kText };

// The kind mark of the names pane for a stored name text: 'F' for a
// function the reference scan named, blank otherwise.
char16_t NameKindMark(const char16_t* storedText);
// Rebuilds rows over names in order, under the name lock; returns the
// number of names the rows were built over.
std::int32_t RebuildNameRows(ListRows& rows, const BName& names, NameOrder order);

}  // namespace kv
