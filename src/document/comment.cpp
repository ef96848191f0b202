/*
 * Stores one pooled text per address in a CommentTable and reports each change through the store's
 * JournalHook. SetComment copies the text into the pool, then either updates the record that Find
 * returns or inserts a new one. CommentTable's inserts, removals, splits and joins keep pages_,
 * firstAddress_ and firstIndex_ in step, with one entry per page. PageOf and At try the lastPage_
 * hint before they fall back to a binary search.
 */
#include "document/comment.h"

#include <algorithm>

namespace kv {

namespace {
// pool_ is constructed with this many bytes times the page size, for example 64 x 512 = 32768 for
// CommentLine.
constexpr std::size_t kPoolBytesPerComment = 64;

bool AddressBelow(const _COMMENT& record, Address address) { return record.address < address; }
}  // namespace

// --- CommentTable -------------------------------------------------------------

CommentTable::CommentTable(std::int32_t pageSize) : pageSize_(std::max(pageSize, 4)) {}

std::size_t CommentTable::PageOf(Address address) const {
  const std::size_t pages = pages_.size();
  const std::size_t hint = lastPage_.load(std::memory_order_relaxed);
  // The hinted page or the one after it (a walk leaving a page).
  for (std::size_t page = hint; page < pages && page <= hint + 1; ++page) {
    // The page < pages bound in the loop skips a hint left past the end after a removal erased a
    // page.
    if ((page == 0 || firstAddress_[page] <= address) && (page + 1 == pages || address < firstAddress_[page + 1])) {
      if (page != hint) lastPage_.store(page, std::memory_order_relaxed);
      return page;
    }
  }
  const auto after = std::upper_bound(firstAddress_.begin(), firstAddress_.end(), address);
  const std::size_t page = after == firstAddress_.begin() ? 0 : static_cast<std::size_t>(after - firstAddress_.begin()) - 1;
  lastPage_.store(page, std::memory_order_relaxed);
  return page;
}

const _COMMENT& CommentTable::At(std::int32_t i) const {
  const std::size_t pages = pages_.size();
  const std::size_t hint = lastPage_.load(std::memory_order_relaxed);
  std::size_t page = hint;
  // The hint is checked against the page count before firstIndex_ is read with it, since a removal
  // may have erased pages.
  if (hint >= pages || i < firstIndex_[hint] || i - firstIndex_[hint] >= static_cast<std::int32_t>(pages_[hint].size())) {
    if (hint + 1 < pages && i >= firstIndex_[hint + 1] &&
        i - firstIndex_[hint + 1] < static_cast<std::int32_t>(pages_[hint + 1].size())) {
      page = hint + 1;
    } else {
      // upper_bound finds the first page that starts after i, so the page before it holds i. With
      // first indexes {0, 256, 400}, i = 300 gives page 2 - 1 = 1 and offset 44.
      page = static_cast<std::size_t>(std::upper_bound(firstIndex_.begin(), firstIndex_.end(), i) - firstIndex_.begin()) - 1;
    }
    lastPage_.store(page, std::memory_order_relaxed);
  }
  return pages_[page][static_cast<std::size_t>(i - firstIndex_[page])];
}

_COMMENT* CommentTable::Find(Address address) {
  // count_ is checked first because PageOf on an empty table returns page 0, which does not exist.
  // An address below every record lands on page 0 and fails the equality test.
  if (count_ == 0) return nullptr;
  Page& page = pages_[PageOf(address)];
  const auto at = std::lower_bound(page.begin(), page.end(), address, AddressBelow);
  return at != page.end() && at->address == address ? &*at : nullptr;
}

// Does not check for an existing record with the same address. SetComment calls Find first, so it
// only inserts new addresses.
void CommentTable::Insert(const _COMMENT& record) {
  if (pages_.empty()) {
    Page first;
    first.reserve(static_cast<std::size_t>(pageSize_));
    first.push_back(record);
    pages_.push_back(std::move(first));
    firstAddress_.push_back(record.address);
    firstIndex_.push_back(0);
    count_ = 1;
    return;
  }
  std::size_t p = PageOf(record.address);
  const bool pastLast = p + 1 == pages_.size() && pages_[p].back().address < record.address;
  if (static_cast<std::int32_t>(pages_[p].size()) >= pageSize_) {
    if (pastLast) {
      // Records added in address order fill whole pages.
      Page next;
      next.reserve(static_cast<std::size_t>(pageSize_));
      next.push_back(record);
      pages_.push_back(std::move(next));
      firstAddress_.push_back(record.address);
      firstIndex_.push_back(count_);
      ++count_;
      return;
    }
    SplitFull(p);
    // After the split, the record goes to the upper half when it is not below that half's first
    // address. Example with page size 4: [10, 20, 30, 40] splits into [10, 20] and [30, 40], and
    // 25 then joins [10, 20].
    if (record.address >= firstAddress_[p + 1]) ++p;
  }
  Page& page = pages_[p];
  page.insert(std::lower_bound(page.begin(), page.end(), record.address, AddressBelow), record);
  ++count_;
  // Only on page 0 can a new record fall below the page's first address, because PageOf picks the
  // last page whose first address is not above it.
  if (page.front().address == record.address) firstAddress_[p] = record.address;
  for (std::size_t later = p + 1; later < pages_.size(); ++later) ++firstIndex_[later];
}

// For an odd size, the upper half takes the extra record. count_ stays the same because the
// records only change pages.
void CommentTable::SplitFull(std::size_t p) {
  Page upper;
  upper.reserve(static_cast<std::size_t>(pageSize_));
  Page& lower = pages_[p];
  const auto half = lower.begin() + static_cast<std::ptrdiff_t>(lower.size() / 2);
  upper.assign(half, lower.end());
  lower.erase(half, lower.end());
  pages_.insert(pages_.begin() + static_cast<std::ptrdiff_t>(p + 1), std::move(upper));
  firstAddress_.insert(firstAddress_.begin() + static_cast<std::ptrdiff_t>(p + 1), 0);
  firstIndex_.insert(firstIndex_.begin() + static_cast<std::ptrdiff_t>(p + 1), 0);
  firstAddress_[p + 1] = pages_[p + 1].front().address;
  firstIndex_[p + 1] = firstIndex_[p] + static_cast<std::int32_t>(pages_[p].size());
}

bool CommentTable::Remove(Address address) {
  if (count_ == 0) return false;
  const std::size_t p = PageOf(address);
  Page& page = pages_[p];
  const auto at = std::lower_bound(page.begin(), page.end(), address, AddressBelow);
  if (at == page.end() || at->address != address) return false;
  page.erase(at);
  --count_;
  // Later indexes drop by one before an emptied page is erased. Erasing that page then needs no
  // index change, since it holds no records.
  for (std::size_t later = p + 1; later < pages_.size(); ++later) --firstIndex_[later];
  if (page.empty()) {
    pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(p));
    firstAddress_.erase(firstAddress_.begin() + static_cast<std::ptrdiff_t>(p));
    firstIndex_.erase(firstIndex_.begin() + static_cast<std::ptrdiff_t>(p));
    return true;
  }
  firstAddress_[p] = page.front().address;
  JoinSmall(p);
  return true;
}

// Joins only when page p holds fewer than a quarter of pageSize_ and the pair fits in half. The
// constructor's minimum of 4 keeps the quarter at least 1. With page size 256, p at 60 and p - 1
// at 68 make 128, so p is appended to p - 1. The lower page of the pair absorbs the upper, so its
// first address and index stay valid.
void CommentTable::JoinSmall(std::size_t p) {
  if (static_cast<std::int32_t>(pages_[p].size()) >= pageSize_ / 4) return;
  const auto fits = [&](std::size_t a) {
    return static_cast<std::int32_t>(pages_[a].size() + pages_[a + 1].size()) <= pageSize_ / 2;
  };
  std::size_t lower;
  if (p > 0 && fits(p - 1)) {
    lower = p - 1;
  } else if (p + 1 < pages_.size() && fits(p)) {
    lower = p;
  } else {
    return;
  }
  Page& into = pages_[lower];
  Page& from = pages_[lower + 1];
  into.insert(into.end(), from.begin(), from.end());
  pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(lower + 1));
  firstAddress_.erase(firstAddress_.begin() + static_cast<std::ptrdiff_t>(lower + 1));
  firstIndex_.erase(firstIndex_.begin() + static_cast<std::ptrdiff_t>(lower + 1));
}

void CommentTable::Clear() {
  pages_.clear();
  pages_.shrink_to_fit();
  firstAddress_.clear();
  firstIndex_.clear();
  count_ = 0;
  lastPage_.store(0, std::memory_order_relaxed);
}

// --- BComment -----------------------------------------------------------------

BComment::BComment(std::int32_t chunkSize, MarkupKind kind)
    : table_(chunkSize),
      pool_(kPoolBytesPerComment * static_cast<std::size_t>(std::max(chunkSize, 1))),
      kind_(kind) {}

void BComment::SetComment(Address address, const char16_t* text) {
  // A null or empty text reports a removal only when a record was actually removed. A non-empty
  // text is pooled again even when it replaces an existing comment, and the record then points at
  // the new copy.
  if (text == nullptr || *text == 0) {
    if (!table_.Remove(address)) return;
    journal_.Report({kind_, MarkupOp::kRemove, address});
    return;
  }
  const char16_t* stored = pool_.Store(text);
  if (_COMMENT* found = table_.Find(address)) {
    found->text = stored;
  } else {
    table_.Insert(_COMMENT{address, stored});
  }
  if (MarkupJournal* journal = journal_.Listener()) {
    journal->OnMarkupChange({kind_, MarkupOp::kSet, address, kNoAddress, 0, stored, nullptr});
  }
}

void BComment::Clear() {
  table_.Clear();
  journal_.Report({kind_, MarkupOp::kClear});
}

const char16_t* BComment::TextAt(Address address) const {
  // Every line of a walk asks; most documents have few comments or none.
  if (table_.Count() == 0) return nullptr;
  const _COMMENT* found = table_.Find(address);
  return found != nullptr ? found->text : nullptr;
}

StringW BComment::GetComment(Address address) const {
  const char16_t* text = TextAt(address);
  return text != nullptr ? StringW(text) : StringW();
}

StringW BComment::GetLine(Address address, std::int32_t i) const { return LineOf(TextAt(address), i); }

std::int32_t BComment::LineCount(Address address) const { return LinesIn(TextAt(address)); }

StringW BComment::LineOf(const char16_t* text, std::int32_t i) {
  StringW line;
  if (!line.GetField(text, i, u'\n')) return {};
  line.erase(std::remove(line.begin(), line.end(), u'\r'), line.end());
  return line;
}

// Example: "x\r\ny\n" counts 2, because the final line feed is followed by the terminator.
std::int32_t BComment::LinesIn(const char16_t* text) {
  if (text == nullptr || *text == 0) return 0;
  std::int32_t lines = 1;
  for (const char16_t* p = text; *p != 0; ++p) {
    if (*p == u'\n' && p[1] != 0) ++lines;
  }
  return lines;
}

StringW CommentOnline::GetLine(Address address, std::int32_t i) const {
  if (i < 0) return {};
  return BComment::GetLine(address, i + 1);
}

std::int32_t CommentOnline::LineCount(Address address) const {
  const std::int32_t lines = BComment::LineCount(address);
  // One line fewer than the text has, never below 0: "a" gives 0 and "a\nb" gives 1.
  return lines > 0 ? lines - 1 : 0;
}

}  // namespace kv
